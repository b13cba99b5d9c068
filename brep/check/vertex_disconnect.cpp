// Vertex disconnection by edge fans, and joining of edges at two-edge vertices.

#include "brep/check/vertex_disconnect.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "brep/check/sewing_debug.h"
#include "brep/check/topo_records.h"
#include "brep/check/topology_edit.h"
#include "brep/faces/edge_uv_curves.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/planes_lines.h"

using topo::edge_at;
using topo::face_at;
using topo::vertex_at;

namespace {

// The start of each domain's uses; empty when the face's counts are broken.
bool domain_bounds(const gco::face* f, std::vector<int>* starts) {
  // A running sum with a closing entry: nedges {4, 1, 3} gives 0, 4, 5, 8, so loop d goes from
  // starts[d] up to but not including starts[d + 1]. Use starts only after a true return, as a
  // negative count stops the sum part way.
  starts->clear();
  if (!f || f->ndom < 1 || !f->nedges || !f->edgeptr || !f->direction) return false;
  int at = 0;
  for (int d = 0; d < f->ndom; ++d) {
    if (f->nedges[d] < 0) return false;
    starts->push_back(at);
    at += f->nedges[d];
  }
  starts->push_back(at);
  return true;
}

void release_slot(gco_block* block, int id) {
  if (gco_slot_at(block, id)) delete_gco_entity(block->slots, id);
}

// Cuts a pcurve copy at s: flag 0 keeps s .. end, flag 1 start .. s. 0 or -1.
int cut_pcurve_at(gco::pcurve** pc, double s, int flag) {
  gco::pcurve* c = *pc;
  if (!c->trim_flag) {
    const int nk = pcurve_knot_count(c->degree, c->npoints);
    if (!c->knots || nk < 1) return -1;
    c->extents[0] = c->knots[0];
    c->extents[1] = c->knots[nk - 1];
  }
  if (flag == 0)
    c->extents[0] = s;
  else
    c->extents[1] = s;
  // An empty or reversed rest is refused: extents 0 to 1 cut at s = 1 with flag 0 would leave 1 to
  // 1.
  if (!(c->extents[0] < c->extents[1])) return -1;
  c->trim_flag = 1;
  return trim_pcurve_to_extents(pc);
}

void offset_point(gco::pcurve* c, int i, const double g[3], double scale) {
  // Points lie four doubles apart; the offset reaches the first three and leaves the fourth alone.
  const double d[3] = {g[0] * scale, g[1] * scale, g[2] * scale};
  double* p = c->points + 4 * i;
  vec3_add(d, p, p);
}

// The first edge's uv curves in its faces, made again after its curve changed.
void regenerate_uv_curves(gco_block* block, int e0, double tol) {
  gco::edge* e = edge_at(block, e0);
  if (!e) return;
  for (int k = 0; k < e->nface && k < 2; ++k) {
    const int fid = e->faceid[k];
    if (k == 1 && fid == e->faceid[0]) break;
    gco::face* f = face_at(block, fid);
    if (!f || !f->edgecurve) continue;
    int dom = -1, pos = 0, lp = 0;
    if (find_face_edge(f, e0, &dom, &pos, &lp) != 0 || !f->edgecurve[lp]) continue;
    double ends[6] = {0, 0, 0, 0, 0, 0};
    gco::pcurve* uv = nullptr;
    if (create_edge_curve_uv(block, f->surfid, e->curvid, f->direction[lp], 0.1 * tol, ends,
                             &uv) == 0 &&
        uv) {
      f = face_at(block, fid);
      free_pcurve(&f->edgecurve[lp]);
      f->edgecurve[lp] = uv;
    }
  }
}

}  // namespace

void vec3_add(const double offset[3], const double src[3], double dst[3]) {
  for (int k = 0; k < 3; ++k) dst[k] = src[k] + offset[k];
}

// Finds the neighbour of one use of edge_id within its loop, on the side where that use touches
// vertex_id. An occurrence of 1 asks for the edge's second use in the face; pass chooses the end
// when a closed edge has the vertex at both.
int next_edge_at_vertex(gco_block* block, int face_id, int edge_id, int vertex_id,
                        int occurrence, int pass, int* out) {
  gco::edge* e = edge_at(block, edge_id);
  gco::face* f = face_at(block, face_id);
  if (!e || !f || !out) return -1;
  const bool closed = e->vertid[0] == e->vertid[1];
  int end_index;  // which end of the edge the vertex is taken as
  if (closed && e->vertid[0] == vertex_id)
    end_index = pass == 1 ? 1 : 0;
  else if (e->vertid[0] == vertex_id)
    end_index = 0;
  else if (e->vertid[1] == vertex_id)
    end_index = 1;
  else
    return -1;
  std::vector<int> starts;
  if (!domain_bounds(f, &starts)) return -1;
  // The use of the wanted occurrence, or the first when there is no second.
  int found = -1, dom = -1, seen = 0, first = -1, first_dom = -1;
  for (int d = 0; d < f->ndom && found < 0; ++d) {
    if (f->nedges[d] < 1) return -1;
    for (int p = starts[d]; p < starts[d + 1]; ++p)
      if (f->edgeptr[p] == edge_id) {
        if (first < 0) {
          first = p;
          first_dom = d;
        }
        if (seen == (occurrence == 1 ? 1 : 0)) {
          found = p;
          dom = d;
          break;
        }
        ++seen;
      }
  }
  if (found < 0) {
    found = first;
    dom = first_dom;
  }
  if (found < 0) return -1;
  const int a = starts[dom], n = starts[dom + 1] - a;
  if (n == 1) {
    *out = f->edgeptr[found];
    return 0;
  }
  // A use with positive direction runs from vertid[0] to vertid[1], a negative one backwards. So
  // end 1 with direction -1 is where the use starts, and the neighbour there is the previous use;
  // at the use's end it is the following one.
  const bool at_start = (end_index == 0) == (f->direction[found] > 0);
  const int step = at_start ? -1 : 1;
  // The double modulo wraps a negative index: with n = 4, position 0 and step -1 it gives 3.
  int q = a + (((found - a) + step) % n + n) % n;
  // One use of 0 is stepped over in the same direction; a second in a row would be returned.
  if (f->edgeptr[q] == 0) q = a + (((q - a) + step) % n + n) % n;
  *out = f->edgeptr[q];
  return 0;
}

// Each round floods from the first edgelist entry through the faces, moves that fan to a new
// vertex and leaves the rest on v, until one fan covers what remains. Entries {10, 11, 12, 20, 21}
// with fans {10, 11, 12} and {20, 21} put the first three on a new vertex; v keeps 20 and 21.
// Returns 1007 when an edge or its neighbour cannot be found, 1003 when memory or a slot is
// lacking; splits already made stay.
int disconnect_vertex_fans(gco_block* block, const std::vector<int>& verts, int* cursor) {
  if (!block || !cursor) return 0;
  try {
    std::vector<char> reached;
    std::vector<int> fan;
    for (int v : verts) {
      gco::vertex* vx = vertex_at(block, v);
      if (!vx) continue;
      const int n = vx->ncurves;
      for (int rep = 0; rep < n; ++rep) {
        vx = vertex_at(block, v);
        const int cur = vx ? vx->ncurves : 0;
        if (cur < 1 || !vx->edgelist) break;
        // Marks belong to list entries, not edges, because a closed edge can stand in the list
        // twice.
        reached.assign(cur, 0);
        reached[0] = 1;
        fan.assign(1, vx->edgelist[0]);
        for (size_t k = 0; k < fan.size(); ++k) {
          const int x = fan[k];
          gco::edge* ex = edge_at(block, x);
          if (!ex) return 1007;
          const bool x_closed = ex->vertid[0] == ex->vertid[1];
          for (int j = 0; j < ex->nface && j < 2; ++j) {
            const int fid = ex->faceid[j];
            // When both sides of the edge are the same face, the second side must look at the
            // edge's second use there.
            const int occ = (j == 1 && ex->faceid[0] == ex->faceid[1]) ? 1 : 0;
            for (int pass = 0; pass < (x_closed ? 2 : 1); ++pass) {
              int y = 0;
              if (next_edge_at_vertex(block, fid, x, v, occ, pass, &y) != 0) return 1007;
              gco::edge* ey = y > 0 ? edge_at(block, y) : nullptr;
              const bool y_closed = ey && ey->vertid[0] == ey->vertid[1];
              // A closed neighbour may own two entries: up to two are examined, so a second
              // arrival marks the one still free. Otherwise the first match decides.
              const int consider = (y == x || y_closed) ? 2 : 1;
              int considered = 0;
              for (int p = 0; p < cur && considered < consider; ++p) {
                if (vx->edgelist[p] != y) continue;
                ++considered;
                if (!reached[p]) {
                  reached[p] = 1;
                  fan.push_back(y);
                  break;
                }
              }
            }
          }
        }
        if ((int)fan.size() >= cur) break;

        int nv = -1;
        if (find_free_slot(block, cursor, &nv) != 0 || nv >= block->capacity) return 1003;
        if (sew_solid_debug) {
          progress_info("Vertex disconnect from %d - new vertex %d \n", v, nv);
          progress_info("Edges  -");
          for (int x : fan) progress_info(" %d", x);
          progress_info("\n");
        }
        gco_slot* vs = gco_slot_at(block, v);
        gco_slot* ns = gco_slot_at(block, nv);
        gco::vertex* src = static_cast<gco::vertex*>(vs->record);
        // The copies are made before v or its edges are touched, so running out of memory here
        // leaves them as they were.
        gco::vertex* copy = copy_vertex(&src);
        entity_header* h = vs->header ? copy_entity_header(&vs->header) : nullptr;
        int32_t* list = new (std::nothrow) int32_t[fan.size()];
        if (!copy || (vs->header && !h) || !list) {
          if (copy) free_vertex(&copy);
          if (h) free_entity_header(&h);
          delete[] list;
          return 1003;
        }
        for (size_t i = 0; i < fan.size(); ++i) list[i] = fan[i];
        delete[] copy->edgelist;
        copy->edgelist = list;
        copy->ncurves = (int32_t)fan.size();
        if (ns->header) free_entity_header(&ns->header);
        if (ns->rels) free_relations(&ns->rels);
        if (ns->attrs) free_attributes(&ns->attrs);
        ns->header = h;
        ns->record = copy;
        ns->id = vs->id;
        ns->second_id = -1;
        for (int x : fan) {
          gco::edge* ex = edge_at(block, x);
          if (!ex) continue;
          if (ex->vertid[0] == v) ex->vertid[0] = nv;
          if (ex->vertid[1] == v) ex->vertid[1] = nv;
        }
        // Packs the unreached entries in place: reached {1, 0, 1, 0} moves entries 1 and 3 to 0
        // and 1. Writing never overtakes reading, as kept is at most p.
        int kept = 0;
        for (int p = 0; p < cur; ++p)
          if (!reached[p]) vx->edgelist[kept++] = vx->edgelist[p];
        vx->ncurves = kept;
      }
    }
  } catch (const std::bad_alloc&) {
    return 1003;
  }
  return 0;
}

// Merges two spline edges at v into the first, with one curve under id c0. c0 and s0 must belong
// to edgelist[0], c1 and s1 to edgelist[1]; f0 and f1 are 0 when v is the edge's start, 1 when it
// is its end. A 0 does not prove that a join took place: failed cuts, joins and merges return 0
// too, while -1 marks bad input or a failed evaluation.
int join_pcurve_edges(gco_block* block, int v, int c0, int c1, int f0, int f1, double s0,
                      double s1, double tol) {
  gco::vertex* vx = vertex_at(block, v);
  if (!vx || vx->ncurves != 2 || !vx->edgelist) return -1;
  const int e0 = vx->edgelist[0], e1 = vx->edgelist[1];
  gco_slot* cs0 = gco_slot_at(block, c0);
  gco_slot* cs1 = gco_slot_at(block, c1);
  if (!cs0 || !cs1 || topo::slot_type(cs0) != GCO_PCURVE || topo::slot_type(cs1) != GCO_PCURVE ||
      !cs0->record || !cs1->record)
    return -1;
  gco::pcurve* p0 = static_cast<gco::pcurve*>(cs0->record);
  gco::pcurve* p1 = static_cast<gco::pcurve*>(cs1->record);
  gco::pcurve* a = copy_pcurve(&p0);
  gco::pcurve* b = copy_pcurve(&p1);
  auto drop = [&]() {
    if (a) free_pcurve(&a);
    if (b) free_pcurve(&b);
  };
  if (!a || !b || cut_pcurve_at(&a, s0, f0) != 0 || cut_pcurve_at(&b, s1, f1) != 0) {
    drop();
    return 0;
  }
  // The trim re-bases the knots, so v is the copies' end at its side, not s.
  double u0 = f0 == 0 ? 0.0 : 1.0, u1 = f1 == 0 ? 0.0 : 1.0;
  double pa[3], pb[3];
  if (eval_pcurve_points(a, 1, &u0, 1, pa) != 0 || eval_pcurve_points(b, 1, &u1, 1, pb) != 0) {
    drop();
    return -1;
  }
  double g[3];
  // g is the shift that brings b's end at v onto a's; a stays put.
  vec_sub(pa, pb, g);
  // The offsets change the shape behind any sample table.
  free_pcurve_data(&b->cache);
  gco::pcurve* joined = nullptr;
  const int n = b->npoints;
  int jr = -1;
  // Here a starts at v, so b has to come first and end there, hence the reversal when it starts at
  // v. In both branches the result runs the way a did, so e0 keeps its sense.
  if (f0 == 0) {
    if (f1 == 0) reverse_pcurve_with_cache(&b);
    offset_point(b, n - 1, g, 1.0);
    if (n > 3) {
      // Moving the last two points alike keeps the end tangent's direction; the shift then fades
      // inwards. With n = 8, points 7 and 6 move by g, 5 by half, 4 by a quarter and 3 by an
      // eighth, while 0 to 2 stay.
      offset_point(b, n - 2, g, 1.0);
      double w = 0.5;
      for (int i = n - 3; i >= 3; --i, w *= 0.5) offset_point(b, i, g, w);
    }
    jr = join_pcurves(b, a, &joined);
  } else if (f0 == 1) {
    if (f1 == 1) reverse_pcurve_with_cache(&b);
    offset_point(b, 0, g, 1.0);
    if (n > 3) {
      offset_point(b, 1, g, 1.0);
      double w = 0.5;
      for (int i = 2; i <= n - 5; ++i, w *= 0.5) offset_point(b, i, g, w);
    }
    jr = join_pcurves(a, b, &joined);
  } else {
    drop();
    return 0;
  }
  drop();
  if (jr != 0 || !joined) {
    if (joined) free_pcurve(&joined);
    if (sew_solid_debug) progress_info("vertex %d join curve failed\n", v);
    return 0;
  }
  // The topology is changed first, because a refusal here must leave c0's curve untouched.
  if (merge_edge_vertices(block, e1, v) != 0) {
    free_pcurve(&joined);
    if (sew_solid_debug) progress_info("vertex %d delete face edge failed\n", v);
    return 0;
  }
  cs0 = gco_slot_at(block, c0);
  gco::pcurve* old = static_cast<gco::pcurve*>(cs0->record);
  free_pcurve(&old);
  cs0->record = joined;
  if (sew_solid_debug) progress_info("vertex %d merge edges successful\n", v);
  release_slot(block, e1);
  release_slot(block, v);
  regenerate_uv_curves(block, e0, tol);
  return 0;
}

// Replaces two lines by one between their far ends, provided the end of the first line at v lies
// within tol of it. As in join_pcurve_edges, 0 is also returned when the merge is refused.
int join_line_edges(gco_block* block, int v, int c0, int c1, int f0, int f1, double tol) {
  gco::vertex* vx = vertex_at(block, v);
  gco_slot* cs0 = gco_slot_at(block, c0);
  gco_slot* cs1 = gco_slot_at(block, c1);
  if (!vx || vx->ncurves != 2 || !vx->edgelist || !cs0 || !cs1 ||
      topo::slot_type(cs0) != GCO_STRING || topo::slot_type(cs1) != GCO_STRING)
    return -1;
  const int e0 = vx->edgelist[0], e1 = vx->edgelist[1];
  double ends0[6], ends1[6], dir[3];
  if (get_line_direction(static_cast<gco::string*>(cs0->record), ends0, dir) != 0 ||
      get_line_direction(static_cast<gco::string*>(cs1->record), ends1, dir) != 0)
    return -1;
  const double* far0 = f0 == 0 ? ends0 + 3 : ends0;
  const double* near0 = f0 == 0 ? ends0 : ends0 + 3;
  double far1[3];
  topo::copy3(f1 == 0 ? ends1 + 3 : ends1, far1);
  double d[3];
  vec_sub(far1, far0, d);
  if (vec_normalize(d) != 0) return -1;
  double foot[3], t = 0.0, dist = 0.0;
  project_point_on_line_vec(far0, d, near0, 3, foot, &t, &dist);
  // For far ends (0, 0, 0) and (10, 0, 0) and a near end at (5, 0.01, 0), the distance is 0.01: a
  // tol of 0.02 accepts it, 0.001 does not.
  if (topo::dist3(near0, foot) > tol) return -1;
  if (merge_edge_vertices(block, e1, v) != 0) {
    if (sew_solid_debug) progress_info("vertex %d delete face edge failed\n", v);
    return 0;
  }
  cs0 = gco_slot_at(block, c0);
  set_string_end_point(static_cast<gco::string*>(cs0->record), far1, f0 == 0 ? 0 : 1);
  if (sew_solid_debug) progress_info("vertex %d merge edges successful\n", v);
  release_slot(block, e1);
  release_slot(block, v);
  release_slot(block, c1);
  regenerate_uv_curves(block, e0, tol);
  return 0;
}

// A vertex that fails a test or a join is passed over, and the result is 0 regardless; join
// failures show up only in the debug output. Earlier merges change the block, so records are
// looked up anew per vertex.
int join_edges_at_vertices(gco_block* block, const std::vector<int>& verts, double tol) {
  for (int v : verts) {
    gco::vertex* vx = vertex_at(block, v);
    if (!vx || vx->ncurves != 2 || !vx->edgelist) continue;
    const int e[2] = {vx->edgelist[0], vx->edgelist[1]};
    if (e[0] == e[1]) continue;
    gco::edge* ed[2] = {edge_at(block, e[0]), edge_at(block, e[1])};
    if (!ed[0] || !ed[1] || ed[0]->nface != ed[1]->nface || ed[0]->nface < 1 ||
        ed[0]->nface > 2)
      continue;
    // The same faces.
    int fs[2][2];
    // Sorting the pair makes faces {7, 3} and {3, 7} equal; -1 fills the second place for
    // one-faced edges.
    for (int k = 0; k < 2; ++k) {
      fs[k][0] = ed[k]->faceid[0];
      fs[k][1] = ed[k]->nface == 2 ? ed[k]->faceid[1] : -1;
      if (ed[k]->nface == 2 && fs[k][0] > fs[k][1]) std::swap(fs[k][0], fs[k][1]);
    }
    if (fs[0][0] != fs[1][0] || fs[0][1] != fs[1][1]) continue;
    // Closed edges stand at the vertex twice: never a two-edge split of one edge.
    if (ed[0]->vertid[0] == ed[0]->vertid[1] || ed[1]->vertid[0] == ed[1]->vertid[1]) continue;

    double tan[2][3], s[2];
    int flag[2];
    bool ok = true;
    for (int k = 0; k < 2 && ok; ++k) {
      double foot[3], dist = 0.0, out[6];
      flag[k] = ed[k]->vertid[1] == v ? 1 : 0;
      if (project_point_to_curve(block, ed[k]->curvid, vx->org, foot, &s[k], &dist) != 0 ||
          eval_gco_curve_tangents(block, ed[k]->curvid, 1, &s[k], 0, out) != 0) {
        ok = false;
        break;
      }
      // Both tangents are turned to point away from v. A smooth passage then has them opposite,
      // with dot product -1, so c is 1.
      for (int j = 0; j < 3; ++j) tan[k][j] = flag[k] ? -out[3 + j] : out[3 + j];
    }
    if (!ok) continue;
    double c = 0.0;
    if (vec_normalize(tan[0]) == 0 && vec_normalize(tan[1]) == 0) {
      c = -vec_dot(tan[0], tan[1]);
      // The limits are on 1 - cos of the bend: 0.0025 allows about 4 degrees between edges of two
      // faces, 4e-4 about 1.6 degrees for edges of one face.
      const double limit = ed[0]->nface == 2 ? 0.0025 : 4e-4;
      if (std::fabs(c - 1.0) > limit) continue;
    }
    // The uses beside e0 at v must be edges in every face.
    for (int k = 0; k < ed[0]->nface && ok; ++k) {
      gco::face* f = face_at(block, ed[0]->faceid[k]);
      int dom = -1, pos = 0, lp = 0;
      if (!f || find_face_edge(f, e[0], &dom, &pos, &lp) != 0) continue;
      const int a = lp - pos, n = f->nedges[dom];
      const bool at_start = (flag[0] == 0) == (f->direction[lp] > 0);
      const int q = a + ((pos + (at_start ? -1 : 1)) % n + n) % n;
      // A use of 0 beside e0 means that no edge adjoins it at v in this face, so joining is
      // refused.
      if (f->edgeptr[q] == 0) ok = false;
    }
    if (!ok) continue;
    if (sew_solid_debug)
      progress_info("vertex %d edges %d %d curves match dot %f\n", v, e[0], e[1], c);
    const int c0 = ed[0]->curvid, c1 = ed[1]->curvid;
    gco_slot* cs0 = gco_slot_at(block, c0);
    gco_slot* cs1 = gco_slot_at(block, c1);
    const int t0 = cs0 ? topo::slot_type(cs0) : 0, t1 = cs1 ? topo::slot_type(cs1) : 0;
    // Pcurves of unequal degree and pairs of mixed type match neither branch and stay unjoined.
    if (t0 == GCO_PCURVE && t1 == GCO_PCURVE && cs0->record && cs1->record &&
        static_cast<gco::pcurve*>(cs0->record)->degree ==
            static_cast<gco::pcurve*>(cs1->record)->degree) {
      if (join_pcurve_edges(block, v, c0, c1, flag[0], flag[1], s[0], s[1], tol) != 0 &&
          sew_solid_debug)
        progress_info("vertex %d edges %d %d pcurve join failure \n", v, e[0], e[1]);
    } else if (t0 == GCO_STRING && t1 == GCO_STRING) {
      if (join_line_edges(block, v, c0, c1, flag[0], flag[1], tol) != 0 && sew_solid_debug)
        progress_info("vertex %d edges %d %d string join failure \n", v, e[0], e[1]);
    }
  }
  return 0;
}
