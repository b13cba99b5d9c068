#include "brep/prep/touching_loops.h"

#include <cmath>
#include <new>
#include <vector>

#include "brep/check/face_split_points.h"
#include "brep/check/topo_records.h"
#include "brep/check/topology_edit.h"
#include "brep/faces/face_boundary.h"
#include "brep/faces/face_uv_ops.h"
#include "brep/faces/iso_split.h"
#include "gco/attributes.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/vertex.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"

namespace {

using positions = std::vector<int>;  // use positions in a face's whole list, in loop order

int use_end_vertex(const gco::edge* e, int direction) {
  return direction > 0 ? e->vertid[1] : e->vertid[0];
}

// The end vertex of the use at list position pos; -1 when its edge is not an edge.
int end_vertex_of(gco_block* block, const gco::face* f, int pos) {
  const gco::edge* e = topo::edge_at(block, f->edgeptr[pos]);
  return e ? use_end_vertex(e, f->direction[pos]) : -1;
}

// The loop measure of the uses: their curves' area measures, plus the steps from each
// curve's end to the next one's start (closing the run) when with_gaps. False when a use
// has no uv curve or one cannot be evaluated.
bool loop_measure(const gco::face* f, const positions& uses, bool with_gaps, double* S) {
  double sum = 0.0;
  const size_t n = uses.size();
  for (size_t i = 0; i < n; ++i) {
    gco::pcurve* pc = f->edgecurve[uses[i]];
    double a = 0.0;
    if (!pc || pcurve_uv_area(pc, &a) != 0) return false;
    sum += a;
    if (!with_gaps) continue;
    double here[6], next[6];
    gco::pcurve* nc = f->edgecurve[uses[(i + 1) % n]];
    if (!nc || get_pcurve_end_points(pc, here) != 0 || get_pcurve_end_points(nc, next) != 0)
      return false;
    sum += (next[0] - here[3]) * (here[4] + next[1]);
  }
  *S = sum;
  return true;
}

// The uv polygon of the uses' curves in order.
bool part_polygon(const gco::face* f, const positions& uses, std::vector<double>* pts) {
  std::vector<gco::pcurve*> curves;
  for (int p : uses) curves.push_back(f->edgecurve[p]);
  return face_outer_uv_polygon((int)curves.size(), curves.data(), pts) == 0 && pts->size() >= 4;
}

bool inside(const std::vector<double>& poly, const double uv[2]) {
  return uv_point_in_loop((int)(poly.size() / 2), poly.data(), uv) == 0;
}

// 1 when the inner loop lies in part 1, 2 in part 2, 0 when no test point tells.
int place_inner_loop(const gco::face* f, const positions& loop, const std::vector<double>& p1,
                     const std::vector<double>& p2) {
  static const double fractions[2] = {0.3333, 0.6666};
  for (int pos : loop) {
    gco::pcurve* pc = f->edgecurve[pos];
    if (!pc) continue;
    for (double t : fractions) {
      double xyz[3];
      if (eval_pcurve_points(pc, 1, &t, 1, xyz) != 0) continue;
      const bool in1 = inside(p1, xyz), in2 = inside(p2, xyz);
      if (in1 && !in2) return 1;
      if (in2 && !in1) return 2;
    }
  }
  return 0;
}

// The uses of loop d of the face; empty for a bad loop.
positions loop_uses(const gco::face* f, int d) {
  positions out;
  const int s = topo::domain_start(f, d);
  if (s < 0) return out;
  for (int j = 0; j < f->nedges[d]; ++j) out.push_back(s + j);
  return out;
}

// Use arrays of a face made of loops of old positions; the curves are the old face's own
// pointers, handed over only by commit_arrays.
struct use_arrays {
  std::vector<int32_t> nedges, edgeptr, direction;
  std::vector<gco::pcurve*> curves;
};

use_arrays arrays_of(const gco::face* f, const std::vector<positions>& loops) {
  use_arrays a;
  for (const positions& l : loops) {
    a.nedges.push_back((int32_t)l.size());
    for (int p : l) {
      a.edgeptr.push_back(f->edgeptr[p]);
      a.direction.push_back(f->direction[p]);
      a.curves.push_back(f->edgecurve[p]);
    }
  }
  return a;
}

// Fresh arrays for a face record, filled from a; false (nothing allocated) when memory
// runs out.
struct raw_arrays {
  int32_t* nedges = nullptr;
  int32_t* edgeptr = nullptr;
  int32_t* direction = nullptr;
  gco::pcurve** curves = nullptr;
  void release() {
    delete[] nedges;
    delete[] edgeptr;
    delete[] direction;
    delete[] curves;
    nedges = edgeptr = direction = nullptr;
    curves = nullptr;
  }
};

bool allocate(const use_arrays& a, raw_arrays* r) {
  const size_t nl = a.nedges.empty() ? 1 : a.nedges.size();
  const size_t nu = a.edgeptr.empty() ? 1 : a.edgeptr.size();
  r->nedges = new (std::nothrow) int32_t[nl]();
  r->edgeptr = new (std::nothrow) int32_t[nu]();
  r->direction = new (std::nothrow) int32_t[nu]();
  r->curves = new (std::nothrow) gco::pcurve*[nu]();
  if (!r->nedges || !r->edgeptr || !r->direction || !r->curves) {
    r->release();
    return false;
  }
  for (size_t i = 0; i < a.nedges.size(); ++i) r->nedges[i] = a.nedges[i];
  for (size_t i = 0; i < a.edgeptr.size(); ++i) {
    r->edgeptr[i] = a.edgeptr[i];
    r->direction[i] = a.direction[i];
    r->curves[i] = a.curves[i];
  }
  return true;
}

// Puts the arrays into the face in place of its own (the curves are already its own or
// handed over; the old arrays are freed, not their curves).
void install(gco::face* f, raw_arrays* r, int ndom) {
  delete[] f->nedges;
  delete[] f->edgeptr;
  delete[] f->direction;
  delete[] f->edgecurve;
  f->nedges = r->nedges;
  f->edgeptr = r->edgeptr;
  f->direction = r->direction;
  f->edgecurve = r->curves;
  f->ndom = ndom;
  r->nedges = r->edgeptr = r->direction = nullptr;
  r->curves = nullptr;
}

// Empties a slot filled for a new face that is not going to be made.
void discard_slot(gco_block* block, int id) {
  gco_slot& s = block->slots[id];
  if (s.record) free_gco_data(block->slots, id);
  s.record = nullptr;
  if (s.header) free_entity_header(&s.header);
  if (s.rels) free_relations(&s.rels);
  if (s.attrs) free_attributes(&s.attrs);
  s.id = GCO_SLOT_UNUSED;
  s.second_id = -1;
}

// A new face of its own on a copy of the face's surface, made from some of its loops, ready
// to be committed: the two slots at the block's count are filled (but not yet counted), the
// face's own arrays and the solid's new face list are allocated.
struct face_split {
  int surf_slot = -1, face_slot = -1;
  raw_arrays keep;            // this face's arrays after the split
  int keep_ndom = 0;
  int32_t* solid_faces = nullptr;  // the solid's face list with the new face
  int shell = -1;
  std::vector<int> moved_edges;    // edge ids of the new face's uses
};

void abandon(gco_block* block, face_split* s) {
  if (s->face_slot >= 0) discard_slot(block, s->face_slot);
  if (s->surf_slot >= 0) discard_slot(block, s->surf_slot);
  s->keep.release();
  delete[] s->solid_faces;
  s->solid_faces = nullptr;
}

// Index of the face in the solid's list and its shell; false when the solid does not list it.
bool find_in_solid(const gco::bsolid* s, int face_id, int* index, int* shell) {
  const int n = bsolid_face_count(s);
  if (n <= 0 || !s->faceid || !s->nfaces) return false;
  int k = 0;
  for (int sh = 0; sh < s->nshells; ++sh)
    for (int j = 0; j < s->nfaces[sh]; ++j, ++k)
      if (s->faceid[k] == face_id) {
        *index = k;
        *shell = sh;
        return true;
      }
  return false;
}

bool prepare_split(gco_block* block, int solid_id, int face_id, const std::vector<positions>& keep,
                   const std::vector<positions>& moved, face_split* out) {
  gco::face* f = topo::face_at(block, face_id);
  gco::bsolid* solid = topo::solid_at(block, solid_id);
  int index = -1;
  if (!f || !solid || !find_in_solid(solid, face_id, &index, &out->shell)) return false;
  if (block->capacity - block->count < 3 && grow_gco_block(block, 100) != 0) return false;
  gco_slot* slots = block->slots;
  const int s_id = block->count, f_id = block->count + 1;
  for (int id : {s_id, f_id}) {
    if (slots[id].record) return false;
    if (slots[id].header) free_entity_header(&slots[id].header);
  }
  if (!gco_slot_at(block, f->surfid) || copy_gco_data(slots, f->surfid, slots, s_id) != 0)
    return false;
  out->surf_slot = s_id;

  const use_arrays mv = arrays_of(f, moved);
  gco::face* nf = create_face(2100, solid_id, s_id, (int)moved.size(), (int)mv.edgeptr.size(),
                              f->dirn);
  entity_header* h = slots[face_id].header ? copy_entity_header(&slots[face_id].header) : nullptr;
  const use_arrays kp = arrays_of(f, keep);
  const int total = bsolid_face_count(solid);
  out->solid_faces = new (std::nothrow) int32_t[total + 1];
  if (!nf || (slots[face_id].header && !h) || !out->solid_faces || !allocate(kp, &out->keep)) {
    if (nf) free_face(&nf);
    if (h) free_entity_header(&h);
    abandon(block, out);
    return false;
  }
  for (size_t i = 0; i < mv.nedges.size(); ++i) nf->nedges[i] = mv.nedges[i];
  for (size_t i = 0; i < mv.edgeptr.size(); ++i) {
    nf->edgeptr[i] = mv.edgeptr[i];
    nf->direction[i] = mv.direction[i];
    nf->edgecurve[i] = nullptr;  // handed over at commit
  }
  out->moved_edges = mv.edgeptr;
  slots[f_id].header = h;
  slots[f_id].record = nf;
  slots[f_id].id = slots[face_id].id;
  slots[f_id].second_id = -1;
  out->face_slot = f_id;
  out->keep_ndom = (int)keep.size();
  for (int k = 0, j = 0; k < total; ++k) {
    out->solid_faces[j++] = solid->faceid[k];
    if (k == index) out->solid_faces[j++] = f_id;
  }
  return true;
}

// Makes the prepared split happen; nothing here can fail.
void commit_split(gco_block* block, int solid_id, int face_id, const std::vector<positions>& moved,
                  face_split* s) {
  gco::face* f = topo::face_at(block, face_id);
  auto* nf = static_cast<gco::face*>(block->slots[s->face_slot].record);
  int k = 0;
  for (const positions& l : moved)
    for (int p : l) nf->edgecurve[k++] = f->edgecurve[p];
  install(f, &s->keep, s->keep_ndom);
  for (int id : s->moved_edges) {
    gco::edge* e = topo::edge_at(block, id);
    if (!e) continue;
    for (int j = 0; j < 2; ++j)
      if (e->faceid[j] == face_id) {
        e->faceid[j] = s->face_slot;
        break;
      }
  }
  gco::bsolid* solid = topo::solid_at(block, solid_id);
  delete[] solid->faceid;
  solid->faceid = s->solid_faces;
  s->solid_faces = nullptr;
  solid->nfaces[s->shell] += 1;
  block->count += 2;
}

positions range_of(int from, int to) {  // from..to inclusive
  positions out;
  for (int i = from; i <= to; ++i) out.push_back(i);
  return out;
}

}  // namespace

int edge_runs_along_next(gco_block* block, int face_id, int use, double tol) {
  gco::face* f = topo::face_with_uses(block, face_id, false);
  if (!f) return -1;
  if (use < 0) return 0;
  if (use >= face_edge_use_count(f)) return -1;
  const int e_id = f->edgeptr[use];
  gco::edge* e = topo::edge_at(block, e_id);
  if (!e) return -1;
  double r[2];
  if (get_edge_param_range(block, e_id, r) != 0) return -1;
  const int dir = f->direction[use] > 0 ? 1 : -1;
  const double t0 = dir > 0 ? r[0] : r[1], t1 = dir > 0 ? r[1] : r[0];

  int n = 10;
  gco_slot* cs = gco_slot_at(block, e->curvid);
  const int type = (cs && cs->header && cs->record) ? cs->header->type : -1;
  if (type == GCO_CONIC) {
    n = (int)(10.0 * (t1 - t0) * dir) + 2;
    if (n < 5) n = 5;
  } else if (type == GCO_STRING) {
    n = 5;
  } else if (type == GCO_PCURVE) {
    n = static_cast<gco::pcurve*>(cs->record)->npoints + 3;
  }
  const double d = 0.001 * (t1 - t0);
  std::vector<double> params(n), pts(3 * (size_t)n);
  for (int i = 0; i < n; ++i) params[i] = t0 + d + i * (t1 - t0 - 2.0 * d) / (n - 1);
  if (eval_gco_curve(block, e->curvid, n, params.data(), 0, pts.data()) != 0) return -1;

  int next = -1;
  const int vend = use_end_vertex(e, dir);
  if (find_adjacent_loop_edge(block, face_id, e_id, vend, &next) != 0 || next == e_id) return 0;
  gco::edge* ne = topo::edge_at(block, next);
  double s[2];
  if (!ne || get_edge_param_range(block, next, s) != 0) return 0;
  const double margin = 1e-4 * (s[1] - s[0]);
  int counted = 0;
  double largest = 0.0;
  for (int i = 0; i < n; ++i) {
    double foot[3], t = 0.0, dist = 0.0;
    if (project_point_to_curve(block, ne->curvid, &pts[3 * i], foot, &t, &dist) != 0) continue;
    if (!(t > s[0] - margin && t < s[1] + margin)) continue;
    if (dist > tol) return 0;
    ++counted;
    if (dist > largest) largest = dist;
  }
  return (counted > n / 2 && largest < tol) ? 1 : 0;
}

int join_face_loops_at_touch(gco_block* block, int face_id, int loop_a, int loop_b, int x_edge,
                             int x_pos, int x_list, int y_edge, int y_pos, int y_list,
                             double tol) {
  gco::face* f = topo::face_with_uses(block, face_id, true);
  if (!f || loop_a < 0 || loop_a >= loop_b || loop_b >= f->ndom) return -1;
  const int sa = topo::domain_start(f, loop_a), sb = topo::domain_start(f, loop_b);
  const int na = f->nedges[loop_a], nb = f->nedges[loop_b];
  if (x_pos < 0 || x_pos >= na || y_pos < 0 || y_pos >= nb) return -1;
  if (x_list != sa + x_pos || y_list != sb + y_pos) return -1;
  if (f->edgeptr[x_list] != x_edge || f->edgeptr[y_list] != y_edge) return -1;
  const int vx = end_vertex_of(block, f, x_list), vy = end_vertex_of(block, f, y_list);
  if (vx < 0 || vy < 0) return -1;

  std::vector<positions> loops;
  for (int d = 0; d < f->ndom; ++d) {
    if (d == loop_b) continue;
    if (d != loop_a) {
      loops.push_back(loop_uses(f, d));
      continue;
    }
    positions joined = range_of(sa, sa + x_pos);
    for (int p : range_of(sb + y_pos + 1, sb + nb - 1)) joined.push_back(p);
    for (int p : range_of(sb, sb + y_pos)) joined.push_back(p);
    for (int p : range_of(sa + x_pos + 1, sa + na - 1)) joined.push_back(p);
    loops.push_back(joined);
  }
  raw_arrays r;
  if (!allocate(arrays_of(f, loops), &r)) return -1;
  if (vx != vy && merge_vertices(block, vx, vy, tol) != 0) {
    r.release();
    return -1;
  }
  install(f, &r, (int)loops.size());
  return 0;
}

int split_face_at_outer_touch(gco_block* block, int solid_id, int face_id, int edge1, int edge2,
                              int i1, int i2, double tol) {
  gco::face* f = topo::face_with_uses(block, face_id, true);
  if (!f || f->ndom < 1 || !topo::solid_at(block, solid_id)) return -1;
  const int n0 = f->nedges[0];
  if (i1 < 0 || i1 >= i2 || i2 >= n0) return -1;
  if (f->edgeptr[i1] != edge1 || f->edgeptr[i2] != edge2) return -1;
  const int v1 = end_vertex_of(block, f, i1), v2 = end_vertex_of(block, f, i2);
  if (v1 < 0 || v2 < 0) return -1;

  positions part1 = range_of(0, i1), part2 = range_of(i1 + 1, i2);
  for (int p : range_of(i2 + 1, n0 - 1)) part1.push_back(p);
  double S1 = 0.0, S2 = 0.0;
  if (!loop_measure(f, part1, true, &S1) || !loop_measure(f, part2, true, &S2)) return -1;
  if (S1 > 0.0 && S2 > 0.0) return -1;
  if ((S1 < 0.0 && S2 > 0.0) || (S1 > 0.0 && S2 < 0.0)) {
    // One part is a lobe inside the other: joining the vertices is all.
    return (v1 != v2 && merge_vertices(block, v1, v2, tol) != 0) ? -1 : 0;
  }

  // Everything is settled and allocated before the vertices are joined.
  std::vector<double> poly1, poly2;
  if (!part_polygon(f, part1, &poly1) || !part_polygon(f, part2, &poly2)) return -1;
  std::vector<positions> moved{part1}, keep{part2};
  for (int d = 1; d < f->ndom; ++d) {
    const positions inner = loop_uses(f, d);
    // A loop that no test point places goes with part 1, so that none is lost.
    (place_inner_loop(f, inner, poly1, poly2) == 2 ? keep : moved).push_back(inner);
  }
  face_split split;
  if (!prepare_split(block, solid_id, face_id, keep, moved, &split)) return -1;
  if (v1 != v2 && merge_vertices(block, v1, v2, tol) != 0) {
    abandon(block, &split);
    return -1;
  }
  commit_split(block, solid_id, face_id, moved, &split);
  return 0;
}

int split_face_at_inner_touch(gco_block* block, int solid_id, int face_id, int loop_k, int edge1,
                              int edge2, int i1, int i2, double tol) {
  gco::face* f = topo::face_with_uses(block, face_id, true);
  if (!f || loop_k < 1 || loop_k >= f->ndom || !topo::solid_at(block, solid_id)) return -1;
  const int s = topo::domain_start(f, loop_k), nk = f->nedges[loop_k];
  if (i1 < 0 || i1 >= i2 || i2 >= nk) return -1;
  if (f->edgeptr[s + i1] != edge1 || f->edgeptr[s + i2] != edge2) return -1;
  const int v1 = end_vertex_of(block, f, s + i1), v2 = end_vertex_of(block, f, s + i2);
  if (v1 < 0 || v2 < 0) return -1;

  positions partA = range_of(s, s + i1), partB = range_of(s + i1 + 1, s + i2);
  for (int p : range_of(s + i2 + 1, s + nk - 1)) partA.push_back(p);
  double SA = 0.0, SB = 0.0;
  if (!loop_measure(f, partA, false, &SA) || !loop_measure(f, partB, false, &SB)) return -1;
  if (SA > 0.0 && SB > 0.0) {
    if (partB.size() == 2 && v1 != v2) return merge_vertices(block, v1, v2, tol) != 0 ? -1 : 0;
    return -1;
  }
  if (SA < 0.0 && SB < 0.0) return -1;

  const bool a_island = SA < 0.0;
  std::vector<positions> keep, moved{a_island ? partA : partB};
  for (int d = 0; d < f->ndom; ++d) keep.push_back(d == loop_k ? (a_island ? partB : partA)
                                                                : loop_uses(f, d));
  face_split split;
  if (!prepare_split(block, solid_id, face_id, keep, moved, &split)) return -1;
  if (v1 != v2 && merge_vertices(block, v1, v2, tol) != 0) {
    abandon(block, &split);
    return -1;
  }
  commit_split(block, solid_id, face_id, moved, &split);
  return 0;
}
