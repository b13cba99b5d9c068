/*
 * Removes holes from a B-rep solid, or only tags them with points, by sorting its faces into sets
 * and writing the remaining sets back as solids. A solid of several shells is first split into one
 * solid per shell in a local block, and each goes through the same shell routine. That routine
 * cuts the inner loops of a local copy from their faces, floods the faces beyond each loop into a
 * hole set and the other faces into body sets, then judges, drops and merges the sets. The cuts
 * must all be made before any flooding, since a cut edge is what stops a flood. Results are
 * appended to the caller's block and the source slot is then marked unused.
 */
#include "parasolid/builder/shrink_wrap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "brep/check/topology_edit.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/block_copy.h"
#include "gco/brep_ops.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/detail.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"
#include "geometry/blocks/extents.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "parasolid/builder/prep_state.h"

namespace {

// Closed and open solids share one record layout, so both slot types are accepted and anything
// else gives null.
gco::bsolid* solid_at(gco_block* b, int id) {
  const int t = gco_slot_type(b, id);
  if (t != GCO_BSOLID && t != GCO_OSOLID) return nullptr;
  return static_cast<gco::bsolid*>(b->slots[id].record);
}
gco::face* face_at(gco_block* b, int id) { return gco_record_of<gco::face>(b, id, GCO_FACE); }
gco::edge* edge_at(gco_block* b, int id) { return gco_record_of<gco::edge>(b, id, GCO_EDGE); }
gco::vertex* vertex_at(gco_block* b, int id) {
  return gco_record_of<gco::vertex>(b, id, GCO_VERTEX);
}

// The sign is ignored because flood_fill holds some faces negated while a set is still growing.
bool holds(const std::vector<int>& set, int face) {
  for (int f : set)
    if (f == face || -f == face) return true;
  return false;
}

// A face set of the wrap: hole sets carry the wall edge, the corner where it leaves its
// loop and the loop's outward normal.
struct face_set {
  std::vector<int> faces;
  // Stays false for sets seeded as bodies; only hole sets are put to is_hole and can be marked.
  bool hole = false;
  int wall = -1;
  int corner = -1;
  double normal[3] = {0, 0, 0};
  bool marked = false;  // a hole to take out
};

// Grows the set through shared edges of each face's first loop. With negate, a face that
// had inner loops joins negated and is not expanded; all entries end positive.
void flood_fill(gco_block* b, std::vector<int>& set, const std::vector<int>& inner_faces,
                bool negate) {
  // The set is its own work queue: faces pushed at the end are visited later by the same loop. It
  // is walked by index because push_back may move the storage.
  for (size_t k = 0; k < set.size(); ++k) {
    const int f = set[k];
    if (f <= 0) continue;
    const gco::face* fr = face_at(b, f);
    if (!fr || fr->ndom < 1 || !fr->nedges || !fr->edgeptr) continue;
    // Only the uses of the first loop are followed, so a flood does not step across an inner loop
    // that is still on the face.
    for (int u = 0; u < fr->nedges[0]; ++u) {
      const gco::edge* e = edge_at(b, fr->edgeptr[u]);
      // An edge cut by the wall search has one face left and is not crossed; this keeps a hole set
      // from leaking back into the face it was cut from.
      if (!e || e->nface != 2) continue;
      const int nb = e->faceid[0] == f ? e->faceid[1] : e->faceid[0];
      if (!face_at(b, nb) || holds(set, nb)) continue;
      // With negate, a set {12} whose neighbour 15 had an inner loop becomes {12, -15}. Face 15
      // belongs to the set but its own neighbours are not pulled in through it, and the closing
      // loop turns it back to 15.
      const bool inner = std::find(inner_faces.begin(), inner_faces.end(), nb) != inner_faces.end();
      set.push_back(negate && inner ? -nb : nb);
    }
  }
  for (int& f : set) f = std::abs(f);
}

// Empties a set whose size equals that of a later one and which holds that later set's
// first face: one hole reached from both of its ends, or one body seeded twice.
void drop_repeats(std::vector<face_set>& sets, size_t first, size_t end) {
  // The later of two repeats survives. Sets {4, 5} and {5, 4} have equal size and the first holds
  // 5, so the first is emptied. It is not erased, so indexes into sets stay good until drop_empty
  // runs. Size and one face are the whole comparison; the remaining faces are not compared.
  for (size_t i = first; i < end; ++i) {
    if (sets[i].faces.empty()) continue;
    for (size_t j = i + 1; j < end; ++j) {
      if (sets[j].faces.empty() || sets[j].faces.size() != sets[i].faces.size()) continue;
      if (holds(sets[i].faces, sets[j].faces[0])) {
        sets[i].faces.clear();
        break;
      }
    }
  }
}

void drop_empty(std::vector<face_set>& sets) {
  sets.erase(std::remove_if(sets.begin(), sets.end(),
                            [](const face_set& s) { return s.faces.empty(); }),
             sets.end());
}

// The start vertex of a use in its loop's direction.
int use_start(const gco::edge* e, int direction) { return direction >= 0 ? e->vertid[0] : e->vertid[1]; }

// The vertex where use `prev` meets use `next` of a loop: next's start when prev ends
// there, else any vertex they share; -1 when none.
int shared_vertex(const gco::face* f, int prev, int next, gco_block* b) {
  const gco::edge* a = edge_at(b, f->edgeptr[prev]);
  const gco::edge* c = edge_at(b, f->edgeptr[next]);
  if (!a || !c) return -1;
  const int s = use_start(c, f->direction ? f->direction[next] : 1);
  // Trying the start of next first settles loops of two edges that share both vertices. With edges
  // 1-2 and 2-1 used forward, the pair (first, second) meets at 2 and the pair (second, first) at
  // 1; the plain search below would give the same vertex for both.
  if (s == a->vertid[0] || s == a->vertid[1]) return s;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j)
      if (a->vertid[i] == c->vertid[j]) return a->vertid[i];
  return -1;
}

// First edge of the vertex's list other than the two given; -1 when none.
int other_edge(const gco::vertex* v, int e1, int e2) {
  for (int i = 0; v->edgelist && i < v->ncurves; ++i)
    if (v->edgelist[i] > 0 && v->edgelist[i] != e1 && v->edgelist[i] != e2) return v->edgelist[i];
  return -1;
}

// The wall edge of inner loop `loop` of face f: where the loop is left by an edge at a
// vertex of three or more edges. [out] wall, corner, stop (the use whose start is the
// corner). 0, or -1 (messages as they arise).
int find_wall_edge(gco_block* b, int fid, int loop, int* wall, int* corner, int* stop) {
  const gco::face* f = face_at(b, fid);
  int p0 = 0;
  // Uses of all loops lie end to end, so the loop starts after the uses of the loops before it.
  // With nedges {4, 3, 5}, loop 2 starts at use 7.
  for (int j = 0; j < loop; ++j) p0 += f->nedges[j];
  const int n = f->nedges[loop];
  if (n <= 0) return -1;
  const int W = f->edgeptr[p0], X = f->edgeptr[p0 + n - 1];
  if (!edge_at(b, W) || !edge_at(b, X)) return -1;
  // A loop of one closed edge, such as a full circle, has no pair of edges to compare. Its start
  // vertex is the corner, and any further edge there is the wall.
  if (W == X) {
    const int c = edge_at(b, W)->vertid[0];
    const gco::vertex* v = vertex_at(b, c);
    const int o = v ? other_edge(v, W, W) : -1;
    if (o < 0) {
      progress_error("Error: Unable to find other Edge shared by Vertex %d\n", c);
      return -1;
    }
    *wall = o, *corner = c, *stop = p0;
    return 0;
  }
  // Pairs in order: (last, first), then (first, second), (second, third), ...
  for (int k = -1; k < n - 1; ++k) {
    // The step k = -1 joins the last use to the first. For three uses from p0 = 4 the pairs are
    // (6, 4), (4, 5) and (5, 6).
    const int prev = k < 0 ? p0 + n - 1 : p0 + k;
    const int next = k < 0 ? p0 : p0 + k + 1;
    const int a = f->edgeptr[prev], c = f->edgeptr[next];
    if (!edge_at(b, a) || !edge_at(b, c)) return -1;
    const int sv = shared_vertex(f, prev, next, b);
    if (sv < 0) {
      progress_error("Error: Unable to find shared vertex between Edges %d and %d\n", a, c);
      return -1;
    }
    const gco::vertex* v = vertex_at(b, sv);
    // A vertex with fewer than three edges has only those of the loop itself, so nothing leaves
    // the loop there and the next corner is tried.
    if (!v || v->ncurves < 3) continue;
    const int o = other_edge(v, a, c);
    if (o < 0) {
      progress_error("Error: Unable to find other Edge shared by Vertex %d\n", sv);
      return -1;
    }
    *wall = o, *corner = sv, *stop = next;
    return 0;
  }
  return -1;
}

// Parameter range of a wall edge's curve; false for a kind without one here.
bool curve_range(gco_block* b, int curve, double t[2]) {
  switch (gco_slot_type(b, curve)) {
    case GCO_CONIC: {
      const auto* c = static_cast<const gco::conic*>(b->slots[curve].record);
      t[0] = c->start_angle, t[1] = c->end_angle;
      return true;
    }
    case GCO_STRING:
      t[0] = 0.0, t[1] = 1.0;
      return true;
    case GCO_PCURVE: {
      const auto* p = static_cast<const gco::pcurve*>(b->slots[curve].record);
      const int last = p->npoints + p->degree - 2;
      // For 4 points of degree 3 the last index is 5. It is tested against the knot count before
      // it is read.
      if (!p->knots || last < 0 || last >= pcurve_knot_count(p->degree, p->npoints)) return false;
      t[0] = p->knots[0], t[1] = p->knots[last];
      return true;
    }
    default:
      return false;
  }
}

// 1 when the set's wall runs into the material (against the loop normal), 0 when not or
// when the wall cannot be measured.
int is_hole(gco_block* b, const face_set& s) {
  // The curve is evaluated at both ends, giving a point and a tangent for each: out[3..5] is the
  // start tangent and out[9..11] the end tangent. Both are turned to run away from the corner, so
  // they are negated when the corner is the edge's end vertex. With a loop normal of (0, 0, 1), a
  // wall tangent of (0, 0, -5) gives -1, a hole; a boss wall going up gives +1, no hole.
  const gco::edge* e = edge_at(b, s.wall);
  double t[2];
  if (!e || !curve_range(b, e->curvid, t)) return 0;
  double out[12];
  if (eval_gco_curve_tangents(b, e->curvid, 2, t, 0, out) != 0) {
    progress_error("Error: Unable to evaluate derivs for curve %d\n", e->curvid);
    return 0;
  }
  double wall[3], spare[3];
  for (int k = 0; k < 3; ++k) {
    if (s.corner == e->vertid[0]) {
      wall[k] = out[3 + k], spare[k] = out[9 + k];
    } else {
      wall[k] = -out[9 + k], spare[k] = -out[3 + k];
    }
  }
  double dot = 0.0;
  const double len = vec_norm(wall);
  if (len > 0.0) dot = vec_dot(wall, s.normal) / len;
  // A wall that leaves almost at right angles to the normal, or with a zero tangent, says nothing
  // at the corner, so the far end decides. Its length is not divided out because only the sign is
  // used.
  if (std::fabs(dot) < 1e-6) dot = vec_dot(spare, s.normal);
  return dot < 0.0 ? 1 : 0;
}

void set_box_empty(double box[6]) {
  // The lower bounds start above the upper ones, so that the first extents taken replace them.
  for (int k = 0; k < 3; ++k) box[k] = 9999999.0, box[3 + k] = -9999999.0;
}

// The live solids among slots [first, count) of the block, as a new[] list.
int appended_solids(gco_block* b, int first, int** list) {
  // The list belongs to the caller, who frees it with delete[]. No solids gives 0 and a null list,
  // a failed allocation -1.
  std::vector<int> ids;
  for (int i = first; i < b->count; ++i)
    if (b->slots[i].id >= 0 && solid_at(b, i)) ids.push_back(i);
  *list = nullptr;
  if (ids.empty()) return 0;
  *list = new (std::nothrow) int[ids.size()];
  if (!*list) return -1;
  std::copy(ids.begin(), ids.end(), *list);
  return (int)ids.size();
}

// Frees a local block whatever QV_DONT_FREE_BLOCK says: it never leaves this file.
void discard(gco_block* b) {
  for (int i = 0; b->slots && i < b->count; ++i) delete_gco_entity(b->slots, i);
  delete[] b->slots;
  *b = gco_block{};
}

int new_slot(gco_block* b) {
  int start = b->count, slot = -1;
  return find_free_slot(b, &start, &slot) == 0 ? slot : -1;
}

}  // namespace

// The variable turns the limit off by being set, whatever its value, and -1 then stands for no
// limit. Otherwise a solid of 30 faces gets 10 and one of 120 faces gets 24.
int shrink_wrap_hole_limit(int faces) {
  if (std::getenv("QV_LIMIT_HOLE_SIZE_OFF")) return -1;
  return std::max(10, faces / 5);
}

int make_solid_from_faces(gco_block* block, int source, const int* faces, int count,
                          int* new_id) {
  gco_slot* src = gco_slot_at(block, source);
  if (!src || !src->header || !faces || count < 1 || !new_id) return -1;
  // Copied out before a slot is taken, so nothing below reads through src once the block has
  // changed. Each solid made here carries the source's layer, mark and id.
  const int layer = src->header->layer, mark = src->header->subordinate, sid = src->id;
  std::vector<int32_t> ids(faces, faces + count);
  const int32_t nf = count;
  gco::bsolid* s = create_bsolid(2400, 1, 1, &nf, ids.data());
  entity_header* h = create_entity_header(600, GCO_OSOLID, layer, 'm', 'y', 'y', 'n');
  const int slot = (s && h) ? new_slot(block) : -1;
  if (slot < 0) {
    free_bsolid(&s);
    free_entity_header(&h);
    progress_error("Memory allocation error\n");
    return -1;
  }
  // A B-rep solid record (type 26), as the GCO file writer takes it: the header says open.
  h->subordinate = (char)mark;
  gco_slot& ns = block->slots[slot];
  ns.header = h;
  ns.record = s;
  ns.id = sid;
  for (int i = 0; i < count; ++i) {
    gco::face* f = face_at(block, faces[i]);
    if (!f) continue;
    // Faces and vertices are relinked to the new slot. Positive uses reach their vertices through
    // an edge; a negative use stands for a lone vertex and is decoded directly.
    f->solid = slot;
    const int uses = face_edge_use_count(f);
    for (int u = 0; f->edgeptr && u < uses; ++u) {
      const int e = f->edgeptr[u];
      if (e > 0) {
        if (const gco::edge* er = edge_at(block, e))
          for (int k = 0; k < 2; ++k)
            if (gco::vertex* v = vertex_at(block, er->vertid[k])) v->solid = slot;
      } else if (e < 0) {
        if (gco::vertex* v = vertex_at(block, lone_vertex_id(e))) v->solid = slot;
      }
    }
  }
  *new_id = slot;
  return 0;
}

int classify_solid_open_closed(gco_block* block, int solid) {
  gco::bsolid* s = solid_at(block, solid);
  if (!s) return -1;
  bool open = false;
  const int n = bsolid_face_count(s);
  for (int i = 0; i < n && !open; ++i) {
    const gco::face* f = face_at(block, s->faceid[i]);
    const int uses = f ? face_edge_use_count(f) : 0;
    for (int u = 0; f && f->edgeptr && u < uses && !open; ++u) {
      const gco::edge* e = f->edgeptr[u] > 0 ? edge_at(block, f->edgeptr[u]) : nullptr;
      // One edge with fewer than two faces makes the solid open. Edges cut by the wall search
      // count as such, so a boss kept as its own set comes out open where it met its base face.
      if (e && e->nface < 2) open = true;
    }
  }
  // Only the header and the incomplete flag say open; the record stays a B-rep solid's.
  s->complet = open ? 1 : 0;
  s->rec_type = GCO_BSOLID;
  block->slots[solid].header->type = (int8_t)(open ? GCO_OSOLID : GCO_BSOLID);
  return 0;
}

int add_hole_point(gco_block* block, const double xyz[3]) {
  gco::point* p = create_point(101, xyz);
  entity_header* h = create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n');
  const int slot = (p && h) ? new_slot(block) : -1;
  if (slot < 0) {
    free_point(&p);
    free_entity_header(&h);
    return -1;
  }
  block->slots[slot].record = p;
  block->slots[slot].header = h;
  block->slots[slot].id = 1;
  set_colour_attr(block, slot, 100, 0x00FF00);
  char tag[40];
  // The counter lives in prep_pass_state and moves on only once a slot is held, so a failed point
  // uses up no number.
  std::snprintf(tag, sizeof tag, "Hole-Location-%d", ++prep_pass_state.hole_count);
  add_tag_attr(block, slot, tag);
  return slot;
}

int add_to_parent_detail(gco_block* block, int point) {
  const int parent = prep_pass_state.parent_detail;
  const int t = gco_slot_type(block, parent);
  // No parent, or a parent slot of another type, is not an error: the point simply stays outside
  // any group.
  if (parent < 0 || (t != GCO_DETAIL && t != GCO_GROUP)) return 0;
  auto* d = static_cast<gco::detail*>(block->slots[parent].record);
  gco_slot* p = gco_slot_at(block, point);
  if (d->num_ents < 1 || !d->ent_ids || !p || !p->header) return 0;
  std::vector<int> ids(d->ent_ids, d->ent_ids + d->num_ents);
  ids.push_back(point);
  if (set_detail_members(d, ids.data(), (int)ids.size()) != 0) {
    progress_error("Memory allocation error\n");
    return -1;
  }
  // Set only after the member list has taken the point, so a failed update does not leave it
  // marked as a member.
  p->header->subordinate = 'g';
  return 0;
}

int shrink_wrap_shell(gco_block* block, int solid, int* count, int** list) {
  if (!count || !list) return -1;
  *count = 0;
  *list = nullptr;
  gco::bsolid* s = solid_at(block, solid);
  if (!s || s->nshells < 1 || !s->nfaces || !s->faceid) return 0;
  const int b = s->nfaces[0];
  const int L = shrink_wrap_hole_limit(b);
  bool any = false;
  for (int i = 0; i < b && !any; ++i) {
    const gco::face* f = face_at(block, s->faceid[i]);
    // A solid without inner loops is left as it is: the return is 0 with *count 0 and a null list,
    // and no copy is made.
    any = f && f->ndom > 1;
  }
  if (!any) return 0;

  gco_block lb;
  if (copy_brep_block(block, solid, &lb) != 0) {
    progress_error("Error: Unable to copy solid gco %d to local block\n", solid);
    return -1;
  }
  const gco::bsolid* ls = solid_at(&lb, 0);
  std::vector<int> faces(ls->faceid, ls->faceid + ls->nfaces[0]);
  // Gathered before the loops are cut, because ndom drops to 1 below and would no longer tell
  // these faces apart. The flood and the seeding of bodies both depend on this list.
  std::vector<int> inner_faces;
  for (int f : faces)
    if (const gco::face* fr = face_at(&lb, f); fr && fr->ndom > 1 && fr->nedges && fr->edgeptr)
      inner_faces.push_back(f);

  // Wall search: each inner loop that leaves through a wall edge gives a hole set of the
  // faces beyond its edges, and is cut from its face.
  std::vector<face_set> sets;
  for (int fid : inner_faces) {
    gco::face* f = face_at(&lb, fid);
    progress_info("Process face %d with inner domain\n", fid);
    bool last_found = false;
    for (int j = 1; j < f->ndom; ++j) {
      progress_info("Process inner domain index %d\n", j);
      int wall = -1, corner = -1, stop = -1;
      last_found = find_wall_edge(&lb, fid, j, &wall, &corner, &stop) == 0;
      if (!last_found) {
        if (f->ndom > 2)
          progress_error("Warning: >1 inner domain on face %d requiring domain retaining\n", fid);
        continue;
      }
      const gco::pcurve* uvc = f->edgecurve ? f->edgecurve[stop] : nullptr;
      double uv[2], d[9], n[3];
      bool ok = uvc && uvc->points && uvc->npoints > 0;
      if (ok) {
        // The first point of the corner use's pcurve, moved by the pcurve's origin, is the place
        // on the surface where the normal is wanted.
        uv[0] = uvc->origin[0] + uvc->points[0];
        uv[1] = uvc->origin[1] + uvc->points[1];
        ok = eval_surface_points_derivs(&lb, f->surfid, 1, uv, d) == 0;
      }
      if (!ok) {
        progress_error("Error: Unable to evaluate surface for Face gco %d\n", fid);
        discard(&lb);
        return -1;
      }
      // The array d holds the point and then the two first derivatives, whose cross product is the
      // surface normal; dirn then turns it to the face's own side.
      vec_cross_b(d + 3, d + 6, n);
      unitise_vector(n);
      face_set hs;
      hs.hole = true;
      hs.wall = wall;
      hs.corner = corner;
      for (int k = 0; k < 3; ++k) hs.normal[k] = n[k] * f->dirn;
      int p0 = 0;
      for (int k = 0; k < j; ++k) p0 += f->nedges[k];
      for (int u = p0; u < p0 + f->nedges[j]; ++u) {
        gco::edge* e = edge_at(&lb, f->edgeptr[u]);
        if (!e) continue;
        // The face is taken off each edge of the loop and the survivor moved to entry 0. For face
        // 7, an edge with faces {7, 9} becomes {9, -1} with one face, and 9 seeds the hole set. A
        // neighbour met along several edges is added once.
        if (e->nface >= 1 && e->faceid[0] == fid) {
          e->faceid[0] = e->faceid[1];
          e->faceid[1] = -1;
          e->nface -= 1;
        } else if (e->nface == 2 && e->faceid[1] == fid) {
          e->faceid[1] = -1;
          e->nface = 1;
        }
        if (e->nface >= 1 && face_at(&lb, e->faceid[0]) && !holds(hs.faces, e->faceid[0]))
          hs.faces.push_back(e->faceid[0]);
      }
      sets.push_back(hs);
    }
    if (last_found) {
      const int total = face_edge_use_count(f);
      // The uses after the first loop give up their pcurves, and ndom 1 then makes the face whole,
      // as if the hole had never been there.
      for (int u = f->nedges[0]; f->edgecurve && u < total; ++u) free_pcurve(&f->edgecurve[u]);
      f->ndom = 1;
    }
  }

  for (face_set& hs : sets) flood_fill(&lb, hs.faces, inner_faces, true);
  const bool all_holes = tess_options.tag_holes == 3;
  // A through hole is found once from each end. With tag_holes at 3 both finds are kept, so each
  // end can get its point; otherwise one is emptied.
  if (!all_holes) drop_repeats(sets, 0, sets.size());
  const size_t first_body = sets.size();
  // Each face that had inner loops and lies in no hole set seeds a body. In a box with one drilled
  // hole walled by a single cylinder face, top and bottom each give the hole set {cylinder} and
  // each seed the same six outer faces. After the repeats are dropped, one hole set and one body
  // set remain.
  for (int fid : inner_faces) {
    bool in_hole = false;
    for (size_t i = 0; i < first_body && !in_hole; ++i) in_hole = holds(sets[i].faces, fid);
    if (in_hole) continue;
    face_set body;
    body.faces.push_back(fid);
    flood_fill(&lb, body.faces, inner_faces, false);
    sets.push_back(body);
  }
  if (!all_holes) drop_repeats(sets, first_body, sets.size());
  drop_empty(sets);

  for (face_set& hs : sets) {
    if (!hs.hole || !is_hole(&lb, hs)) continue;
    // The point goes into the caller's block, not the local copy, and sits at the start vertex of
    // the wall edge, which need not be the corner.
    if (tess_options.tag_holes != 0) {
      const gco::edge* e = edge_at(&lb, hs.wall);
      if (const gco::vertex* v = e ? vertex_at(&lb, e->vertid[0]) : nullptr) {
        const int pt = add_hole_point(block, v->org);
        progress_info("*** Tag Hole at %f %f %f in solid %d ***\n", v->org[0], v->org[1],
                      v->org[2], solid);
        if (pt >= 0) add_to_parent_detail(block, pt);
      }
    }
    // The test is strict: with a limit of 10, a hole of 9 faces goes and one of 10 stays.
    if (L == -1 || (int)hs.faces.size() < L)
      hs.marked = true;
    else
      progress_info("Leaving hole with %d faces : maximum faces in a hole is %d\n",
                    (int)hs.faces.size(), L);
  }
  // Tagging ends here with *count 0 and a null list; the solid itself stays as it was.
  if (tess_options.tag_holes != 0) {
    discard(&lb);
    return 0;
  }

  // Keep rule: when every set is a hole to take out and together they are the whole solid,
  // the one largest set (when there is exactly one) is the solid.
  bool all_marked = !sets.empty();
  // Sets may overlap, so faces are ticked off by slot index and counted once each before the
  // comparison with the shell's face count.
  std::vector<char> covered((size_t)lb.count, 0);
  for (const face_set& fs : sets) {
    if (!fs.marked) all_marked = false;
    for (int f : fs.faces)
      if (f >= 0 && f < lb.count) covered[(size_t)f] = 1;
  }
  if (all_marked && (int)std::count(covered.begin(), covered.end(), 1) == b) {
    size_t largest = 0;
    for (const face_set& fs : sets) largest = std::max(largest, fs.faces.size());
    int with_largest = 0;
    for (const face_set& fs : sets) with_largest += fs.faces.size() == largest;
    // Set sizes 8 and 3 keep the 8. Sizes 5 and 5 have no single largest, so both stay marked and
    // nothing of the solid is left.
    if (with_largest == 1)
      for (face_set& fs : sets)
        if (fs.faces.size() == largest) fs.marked = false;
  }
  for (face_set& fs : sets)
    if (fs.marked) fs.faces.clear();

  // Merge: a set lying wholly in larger sets joins them.
  for (size_t i = 0; i < sets.size(); ++i) {
    // This reference stays good because sets are only emptied or refilled in the loop, not added
    // or erased.
    std::vector<int>& small = sets[i].faces;
    if (small.empty()) continue;
    std::vector<size_t> larger;
    for (size_t j = 0; j < sets.size(); ++j) {
      if (j == i || sets[j].faces.size() <= small.size()) continue;
      for (int f : small)
        if (holds(sets[j].faces, f)) {
          larger.push_back(j);
          break;
        }
    }
    if (larger.empty()) continue;
    bool inside = true;
    for (int f : small) {
      bool found = false;
      for (size_t j : larger) found = found || holds(sets[j].faces, f);
      inside = inside && found;
    }
    if (!inside) continue;
    // For a small set {5, 6} and larger ones {5, 1, 2} and {6, 3, 4}, the result is {1, 2, 3, 4,
    // 5, 6}, with no face listed twice. It takes the place of the first larger set and the others
    // are emptied.
    std::vector<int> merged;
    for (size_t j : larger)
      for (int f : sets[j].faces)
        if (!holds(small, f) && !holds(merged, f)) merged.push_back(f);
    merged.insert(merged.end(), small.begin(), small.end());
    for (size_t j : larger) sets[j].faces.clear();
    small.clear();
    sets[larger[0]].faces = merged;
  }
  drop_empty(sets);

  bool strip_ran = false, stripped = false;
  const double strip = brep_options.strip_val;
  // A lone set is not measured, so a small solid is not stripped merely for its size. Among
  // several, a set goes when the diagonal of its box is no longer than strip_val.
  if (strip > 0 && sets.size() > 1) {
    strip_ran = true;
    for (face_set& fs : sets) {
      double box[6];
      set_box_empty(box);
      for (int f : fs.faces) extent_face(&lb, f, box);
      const double diag[3] = {box[3] - box[0], box[4] - box[1], box[5] - box[2]};
      if (vec_norm(diag) <= strip) {
        fs.faces.clear();
        stripped = true;
      }
    }
    drop_empty(sets);
  }

  if (sets.empty()) {
    discard(&lb);
    if (strip_ran && !stripped) {
      progress_error("Unable to shrink wrap solid gco %d\n", solid);
      return 0;
    }
    // Nothing is left of the solid: its slot is retired and *count is -1, which shrink_wrap_solid
    // takes as one solid fewer.
    block->slots[solid].id = GCO_SLOT_UNUSED;
    *count = -1;
    return 0;
  }

  // Rebuild: every set but the last a new open solid, the last the copy's own faces.
  const int Y = (int)sets.size();
  if (lb.capacity - lb.count < Y && grow_gco_block(&lb, Y) != 0) {
    progress_error("Memory allocation error\n");
    discard(&lb);
    return -1;
  }
  std::vector<int> made;
  // Slot 0 is the source of layer, mark and id for the new solids, so it is rebuilt only after
  // they are all made.
  for (int i = 0; i + 1 < Y; ++i) {
    int id = -1;
    if (make_solid_from_faces(&lb, 0, sets[(size_t)i].faces.data(),
                              (int)sets[(size_t)i].faces.size(), &id) != 0) {
      discard(&lb);
      return -1;
    }
    made.push_back(id);
  }
  {
    const std::vector<int>& last = sets.back().faces;
    std::vector<int32_t> ids(last.begin(), last.end());
    const int32_t nf = (int32_t)ids.size();
    gco::bsolid* fresh = create_bsolid(2400, 1, 1, &nf, ids.data());
    if (!fresh) {
      progress_error("Memory allocation error\n");
      discard(&lb);
      return -1;
    }
    // The old record is freed once its replacement exists, so a failed allocation leaves slot 0
    // intact for discard.
    gco::bsolid* old = solid_at(&lb, 0);
    free_bsolid(&old);
    lb.slots[0].record = fresh;
    lb.slots[0].header->type = GCO_OSOLID;
    for (int f : last)
      if (gco::face* fr = face_at(&lb, f)) fr->solid = 0;
  }
  for (int id : made) classify_solid_open_closed(&lb, id);
  classify_solid_open_closed(&lb, 0);

  // Marks where the copies begin, so that solids already in the caller's block are not listed as
  // results.
  const int c0 = block->count;
  if (copy_gco_block(&lb, block) != 0) {
    progress_error("Error: Unable to copy shrink wrapped solids to original block\n");
    discard(&lb);
    return -1;
  }
  discard(&lb);
  // Retired only after the copy has succeeded; until then a failure leaves the caller's solid in
  // use.
  block->slots[solid].id = GCO_SLOT_UNUSED;
  const int n = appended_solids(block, c0, list);
  if (n < 0) {
    progress_error("Memory allocation error\n");
    return -1;
  }
  *count = n;
  return 0;
}

int shrink_wrap_solid(gco_block* block, int solid, int* count, int** list) {
  if (!count || !list) return -1;
  *count = 0;
  *list = nullptr;
  gco::bsolid* s = solid_at(block, solid);
  if (!s) return 0;
  if (s->nshells <= 1) return shrink_wrap_shell(block, solid, count, list);

  gco_block lb;
  if (copy_brep_block(block, solid, &lb) != 0) {
    progress_error("Error: Unable to copy solid gco %d to local block\n", solid);
    return -1;
  }
  const gco_slot& src = block->slots[solid];
  const int layer = src.header->layer, mark = src.header->subordinate, sid = src.id;
  std::vector<int> shells{0};
  {
    gco::bsolid* ls = solid_at(&lb, 0);
    const int nshells = ls->nshells;
    std::vector<std::vector<int32_t>> shell_faces;
    int at = 0;
    for (int k = 0; k < nshells; ++k) {
      // The face lists of all shells lie end to end, so they are copied out by a running offset
      // before nshells is cut to 1. With nfaces {6, 4} the second shell is entries 6 to 9. Shell 0
      // keeps slot 0 and its existing links.
      shell_faces.emplace_back(ls->faceid + at, ls->faceid + at + ls->nfaces[k]);
      at += ls->nfaces[k];
    }
    ls->nshells = 1;
    for (int k = 1; k < nshells; ++k) {
      const int32_t nf = (int32_t)shell_faces[(size_t)k].size();
      gco::bsolid* ns = create_bsolid(2400, 0, 1, &nf, shell_faces[(size_t)k].data());
      entity_header* h = create_entity_header(600, GCO_BSOLID, layer, 'm', 'y', 'y', (char)mark);
      const int slot = (ns && h) ? new_slot(&lb) : -1;
      if (slot < 0) {
        free_bsolid(&ns);
        free_entity_header(&h);
        progress_error("Memory allocation error\n");
        discard(&lb);
        return -1;
      }
      lb.slots[slot].record = ns;
      lb.slots[slot].header = h;
      lb.slots[slot].id = sid;
      // The shell's faces and vertices name their new solid, as the check of links expects.
      for (int32_t f : shell_faces[(size_t)k]) {
        gco::face* fr = face_at(&lb, f);
        if (!fr) continue;
        fr->solid = slot;
        const int uses = face_edge_use_count(fr);
        for (int u = 0; fr->edgeptr && u < uses; ++u) {
          const int e = fr->edgeptr[u];
          if (const gco::edge* er = e > 0 ? edge_at(&lb, e) : nullptr) {
            for (int v = 0; v < 2; ++v)
              if (gco::vertex* vr = vertex_at(&lb, er->vertid[v])) vr->solid = slot;
          } else if (e < 0) {
            if (gco::vertex* vr = vertex_at(&lb, lone_vertex_id(e))) vr->solid = slot;
          }
        }
      }
      shells.push_back(slot);
    }
  }
  int n = (int)shells.size();
  for (int id : shells) {
    int k = 0, *sub = nullptr;
    if (shrink_wrap_shell(&lb, id, &k, &sub) != 0) {
      delete[] sub;
      discard(&lb);
      return -1;
    }
    // Only the number matters here; the solids are looked up again by their slots in the caller's
    // block after the copy.
    delete[] sub;
    // A shell replaced by k solids adds k - 1, a vanished one takes 1 off and an untouched one
    // changes nothing. Three shells returning 2, 0 and -1 give 3 + 1 - 1 = 3.
    if (k > 0) n += k - 1;
    if (k < 0) n += k;
  }
  if (n > 0) {
    const int c0 = block->count;
    if (copy_gco_block(&lb, block) != 0) {
      progress_error("Error: Unable to copy shrink wrapped solids to original block\n");
      discard(&lb);
      return -1;
    }
    block->slots[solid].id = GCO_SLOT_UNUSED;
    const int got = appended_solids(block, c0, list);
    if (got < 0) {
      progress_error("Memory allocation error\n");
      discard(&lb);
      return -1;
    }
    // The solids actually found in the caller's block replace the running count, so *count agrees
    // with the length of the list.
    n = got;
  }
  discard(&lb);
  *count = n;
  return 0;
}
