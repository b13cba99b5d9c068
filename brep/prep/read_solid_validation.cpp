/*
 * Tidies a solid held in an array of entity slots: edges shorter than a tolerance are merged away,
 * then faces on closed surfaces are split and the solid's shell lists rebuilt. validate_read_solid
 * runs both steps, on faces of many surface types or on parametric ones alone, depending on the
 * reader option. Slot numbers serve as references between entities, so removed entities leave
 * their slot in place, marked by a cleared type or a negative id. New entities raise the count in
 * the block view, which has to be copied back to *top before returning. extend_surface_for_trim is
 * a separate entry that widens a surface to cover its face's uv curves.
 */
#include "brep/prep/read_solid_validation.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "brep/check/face_split_points.h"
#include "brep/check/validate_faces.h"
#include "brep/faces/face_2d_edges.h"
#include "brep/faces/face_boundary.h"
#include "brep/faces/surface_trim_map.h"
#include "brep/prep/psurf_face_trim.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/block_copy.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/surfaces/surface_range.h"

namespace {

// Zero covers an id out of range as well as an empty slot, so the typed lookups below return null
// for both and callers can pass unchecked ids.
int type_of(const gco_slot* slots, int top, int id) {
  if (id < 0 || id >= top || !slots[id].header || !slots[id].record) return 0;
  return slots[id].header->type;
}

gco::face* face_at(gco_slot* slots, int top, int id) {
  return type_of(slots, top, id) == GCO_FACE ? static_cast<gco::face*>(slots[id].record)
                                             : nullptr;
}
gco::edge* edge_at(gco_slot* slots, int top, int id) {
  return type_of(slots, top, id) == GCO_EDGE ? static_cast<gco::edge*>(slots[id].record)
                                             : nullptr;
}
gco::vertex* vertex_at(gco_slot* slots, int top, int id) {
  return type_of(slots, top, id) == GCO_VERTEX ? static_cast<gco::vertex*>(slots[id].record)
                                               : nullptr;
}

// Entities other than edges and vertices are left alone. The slot keeps its header with type 0, so
// later lookups of this number give null and no other entity has to be renumbered.
void remove_entity(gco_slot* slots, int top, int id) {
  const int t = type_of(slots, top, id);
  if (t == GCO_EDGE) {
    auto* e = static_cast<gco::edge*>(slots[id].record);
    free_edge(&e);
  } else if (t == GCO_VERTEX) {
    auto* v = static_cast<gco::vertex*>(slots[id].record);
    free_vertex(&v);
  } else {
    return;
  }
  slots[id].record = nullptr;
  slots[id].header->type = 0;
  slots[id].id = -std::abs(slots[id].id);
}

void set_subordinate(gco_slot* slots, int top, int id) {
  if (id > 0 && id < top && slots[id].header) slots[id].header->subordinate = 'g';
}

// Takes the last use of edge out of face f.
void drop_last_use(gco::face* f, int edge, bool null_curves) {
  // An edge can occur twice in one face. One call removes one use, and remove_small calls once per
  // face entry of the edge, so an edge naming the same face twice loses two uses.
  const int n = face_edge_use_count(f);
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (f->edgeptr[i] == edge) at = i;
  if (at < 0) return;
  // With null_curves set, a face without uv curves is left unchanged.
  if (null_curves && !f->edgecurve) return;
  if (f->edgecurve && f->edgecurve[at]) free_pcurve(&f->edgecurve[at]);
  for (int i = at; i + 1 < n; ++i) {
    f->edgeptr[i] = f->edgeptr[i + 1];
    f->direction[i] = f->direction[i + 1];
    if (f->edgecurve) f->edgecurve[i] = f->edgecurve[i + 1];
  }
  // After the shift the last two cells hold the same curve pointer; clearing the last leaves a
  // single owner.
  if (f->edgecurve) f->edgecurve[n - 1] = nullptr;
  f->edgeptr[n - 1] = 0;
  int start = 0;
  for (int l = 0; l < f->ndom; ++l) {
    // Uses are stored loop after loop, so the loop is found by running sums. With nedges {4, 3}
    // and at = 5, the second loop covers uses 4 to 6 and its count drops to 2.
    if (at < start + f->nedges[l]) {
      --f->nedges[l];
      break;
    }
    start += f->nedges[l];
  }
}

bool set_edge_list(gco::vertex* v, const std::vector<int>& list) {
  int32_t* arr = nullptr;
  if (!list.empty()) {
    // The new array is obtained before the old one is released, so a failed allocation leaves the
    // vertex as it was.
    arr = new (std::nothrow) int32_t[list.size()];
    if (!arr) return false;
    std::copy(list.begin(), list.end(), arr);
  }
  delete[] v->edgelist;
  v->edgelist = arr;
  v->ncurves = static_cast<int>(list.size());
  return true;
}

int remove_small(gco_slot* slots, int capacity, int first, int* top, double tol,
                 bool psurface_only) {
  gco_block blk = fixed_block_view(slots, *top, capacity);
  // The sum s below adds the squared distances from the curve's midpoint to both end vertices. For
  // a straight edge of length L that is 2 * (L/2)^2 = L^2/2, so comparing with tol^2/2 means L <
  // tol. A tol of 0.0001 gives a bound of 5e-9.
  const double bound = 0.5 * tol * tol;
  for (int id = std::max(first, 0); id < *top; ++id) {
    gco::edge* e = edge_at(slots, *top, id);
    if (!e) continue;
    const int nf = std::clamp(e->nface, 0, 2);
    if (psurface_only) {
      // An edge qualifies if it has a face and its listed faces all lie on parametric surfaces;
      // one missing face rules it out.
      bool all = nf > 0;
      for (int k = 0; k < nf; ++k) {
        gco::face* f = face_at(slots, *top, e->faceid[k]);
        if (!f || is_not_parametric_surface(type_of(slots, *top, f->surfid))) all = false;
      }
      if (!all) continue;
    }
    const double half = 0.5;
    double mid[3];
    // Measuring at the midpoint keeps a long closed edge, whose two end vertices coincide. A
    // failed evaluation ends the whole pass, with the edges removed so far staying removed.
    if (eval_gco_curve(&blk, e->curvid, 1, &half, 1, mid) != 0) {
      progress_error("Error in mid point evaluation of curve %d\n", e->curvid);
      return -1;
    }
    bool few = false;
    for (int k = 0; k < nf; ++k) {
      gco::face* f = face_at(slots, *top, e->faceid[k]);
      // An edge is kept if one of its faces has fewer than five edge uses, so small loops do not
      // collapse.
      if (f && face_edge_use_count(f) < 5) few = true;
    }
    if (few) continue;
    gco::vertex* v0 = vertex_at(slots, *top, e->vertid[0]);
    gco::vertex* v1 = vertex_at(slots, *top, e->vertid[1]);
    if (!v0 || !v1) continue;
    double s = 0.0;
    for (int c = 0; c < 3; ++c)
      s += (mid[c] - v0->org[c]) * (mid[c] - v0->org[c]) +
           (mid[c] - v1->org[c]) * (mid[c] - v1->org[c]);
    if (s >= bound) continue;
    progress_error("Edge %d %d too small\n", id, e->curvid);
    for (int k = 0; k < nf; ++k) {
      gco::face* f = face_at(slots, *top, e->faceid[k]);
      if (f) drop_last_use(f, id, psurface_only);
    }
    std::vector<int> list;
    // A closed edge has a single vertex, which stays and just loses this edge from its list.
    if (e->vertid[0] == e->vertid[1]) {
      for (int i = 0; i < v0->ncurves; ++i)
        if (v0->edgelist[i] != id) list.push_back(v0->edgelist[i]);
      if (!set_edge_list(v0, list)) return -1;
    } else {
      // The first vertex survives at its own position and takes over the edges of the second. The
      // merged list leaves out the removed edge and holds an edge joining both vertices once.
      const int keep = e->vertid[0], gone = e->vertid[1];
      for (const gco::vertex* v : {v0, v1})
        for (int i = 0; i < v->ncurves; ++i) {
          const int x = v->edgelist[i];
          if (x != id && std::find(list.begin(), list.end(), x) == list.end()) list.push_back(x);
        }
      // Edges that ended at the vanishing vertex are redirected while its list can still be read;
      // remove_entity frees that list's owner afterwards.
      for (int i = 0; i < v1->ncurves; ++i) {
        gco::edge* o = edge_at(slots, *top, v1->edgelist[i]);
        if (!o || v1->edgelist[i] == id) continue;
        for (int& w : o->vertid)
          if (w == gone) w = keep;
      }
      if (!set_edge_list(v0, list)) return -1;
      remove_entity(slots, *top, gone);
    }
    remove_entity(slots, *top, id);
  }
  return 0;
}

// Closed and open solids share one record layout and differ in the header type.
gco::bsolid* solid_at(gco_slot* slots, int top, int id) {
  const int t = type_of(slots, top, id);
  return t == GCO_BSOLID || t == GCO_OSOLID ? static_cast<gco::bsolid*>(slots[id].record)
                                            : nullptr;
}

// Shell lists of the solid as vectors, and back.
std::vector<std::vector<int>> shell_lists(const gco::bsolid* s) {
  std::vector<std::vector<int>> out(static_cast<size_t>(std::max(0, s->nshells)));
  // faceid is one flat array in shell order. nfaces {2, 1} with faceid {7, 9, 12} becomes {7, 9}
  // and {12}.
  int k = 0;
  for (int i = 0; i < s->nshells; ++i)
    for (int j = 0; j < s->nfaces[i]; ++j) out[static_cast<size_t>(i)].push_back(s->faceid[k++]);
  return out;
}

bool store_shell_lists(gco::bsolid* s, const std::vector<std::vector<int>>& lists) {
  size_t total = 0;
  for (const auto& l : lists) total += l.size();
  // Both arrays are allocated before either old one is released, so on failure the solid keeps its
  // lists. The minimum size of 1 gives empty lists a real array too.
  auto* nf = new (std::nothrow) int32_t[std::max<size_t>(lists.size(), 1)];
  auto* ids = new (std::nothrow) int32_t[std::max<size_t>(total, 1)];
  if (!nf || !ids) {
    delete[] nf;
    delete[] ids;
    return false;
  }
  size_t k = 0;
  for (size_t i = 0; i < lists.size(); ++i) {
    nf[i] = static_cast<int32_t>(lists[i].size());
    for (int id : lists[i]) ids[k++] = id;
  }
  delete[] s->nfaces;
  delete[] s->faceid;
  s->nfaces = nf;
  s->faceid = ids;
  s->nshells = static_cast<int>(lists.size());
  return true;
}

int split_closed(gco_slot* slots, int capacity, int solid_id, int first, int* top,
                 int keep_curve_flags, bool psurface_only) {
  // Setting the environment variable QVC_VALIDATE to OFF skips the whole step and reports success.
  const char* env = std::getenv("QVC_VALIDATE");
  if (env && std::strcmp(env, "OFF") == 0) return 0;
  gco::bsolid* s = solid_at(slots, *top, solid_id);
  if (!s || bsolid_face_count(s) <= 0) return -1;
  gco_block blk = fixed_block_view(slots, *top, capacity);
  // The bound is blk.count rather than *top, since splitting adds entities before *top is brought
  // up to date.
  auto takes_part = [&](int face) {
    gco::face* f = face_at(slots, blk.count, face);
    if (!f) return false;
    return !psurface_only || !is_not_parametric_surface(type_of(slots, blk.count, f->surfid));
  };

  // First pass: doubled edges of faces on closed surfaces.
  bool emptied = false;
  for (int sh = 0; sh < s->nshells && !emptied; ++sh) {
    for (int j = 0; j < s->nfaces[sh];) {
      // The offset is computed afresh each time because removing a face changes the counts and the
      // flat list during this loop.
      int start = 0;
      for (int i = 0; i < sh; ++i) start += s->nfaces[i];
      const int face = s->faceid[start + j];
      gco::face* f = face_at(slots, blk.count, face);
      int uc = 0, vc = 0;
      double box[4];
      if (takes_part(face) && check_surface_closed(&blk, f->surfid, &uc, &vc, box) == 0 &&
          (uc || vc)) {
        const int before = s->nfaces[sh];
        remove_face_edge_doubles(&blk, face);
        // When the call has taken the face out of the shell, j stays put, as the next face has
        // moved into its position. A shell left empty ends both passes with success.
        if (s->nfaces[sh] < before) {
          if (s->nfaces[sh] == 0) emptied = true;
          continue;
        }
      }
      ++j;
    }
  }
  *top = blk.count;
  if (emptied) return 0;

  // Second pass: 2D edges, splitting faces on closed surfaces.
  std::vector<std::vector<int>> lists = shell_lists(s);
  std::vector<std::pair<int, int>> made;  // (new face, face it came from)
  std::vector<int> failed;
  for (const auto& list : lists) {
    for (int face : list) {
      if (!takes_part(face)) continue;
      gco::face* f = face_at(slots, blk.count, face);
      // Remembered because the split may give the face another surface; the old one is then
      // retired below.
      const int old_surf = f->surfid;
      gco_block scratch;
      bool copied = false;
      // The surface is copied before the split so that its check points are still at hand to be
      // shared among the resulting faces.
      if (brep_options.surf_check && update_check_point_uv(&blk, face) == 0) {
        if (copy_entity_list(&blk, &old_surf, 1, &scratch) != 0) {
          free_gco_block(&scratch);
          *top = blk.count;
          return -1;
        }
        copied = true;
      }
      int lowest = first;
      int count = 0;
      std::vector<int> fresh;
      const int r = create_face_uv_edges(&blk, face, &lowest, &blk.count, &count, &fresh);
      if (r != 0) {
        // Only this face is lost; the others are still split.
        progress_error("\nError - processing gco face %d (he_id = %d) - invalidating face\n", face,
                       slots[face].id);
        // An id of -1 marks the slot as dropped without freeing its record, for the face and for
        // the pieces already made from it.
        slots[face].id = -1;
        for (int n : fresh)
          if (n > 0 && n < blk.count) slots[n].id = -1;
        if (copied) free_gco_block(&scratch);
        failed.push_back(face);
        continue;
      }
      // The face's record may have been replaced by the split.
      f = face_at(slots, blk.count, face);
      if (f && f->surfid != old_surf && old_surf > 0 && old_surf < blk.count)
        slots[old_surf].id = -1;
      for (int n : fresh) made.emplace_back(n, face);
      if (copied) {
        std::vector<int> ids{face};
        ids.insert(ids.end(), fresh.begin(), fresh.end());
        const int a = fresh.empty() ? 0
                                    : apportion_check_points(&blk, ids.data(),
                                                             static_cast<int>(ids.size()),
                                                             &scratch, 0);
        free_gco_block(&scratch);
        if (a != 0) {
          progress_error("Memory allocation error in closed surface split process for face %d\n",
                         face);
          *top = blk.count;
          return -1;
        }
      }
    }
  }
  *top = blk.count;

  if (!failed.empty()) {
    // The failed faces leave the solid and their edges; the solid is open from now on.
    for (auto& list : lists)
      list.erase(std::remove_if(list.begin(), list.end(),
                                [&](int x) {
                                  return std::find(failed.begin(), failed.end(), x) !=
                                         failed.end();
                                }),
                 list.end());
    for (int bad : failed)
      for (const auto& list : lists)
        for (int face : list) {
          gco::face* f = face_at(slots, *top, face);
          if (!f) continue;
          const int n = face_edge_use_count(f);
          for (int i = 0; i < n; ++i) {
            gco::edge* e = edge_at(slots, *top, f->edgeptr[i]);
            if (!e || e->nface != 2) continue;
            // With bad = 12, faces {12, 7} first become {7, 7} and then {7, -1}; {7, 12} goes
            // straight to {7, -1}. The surviving face ends up in the first place, with nface 1.
            if (e->faceid[0] == bad) e->faceid[0] = e->faceid[1];
            if (e->faceid[0] == bad || e->faceid[1] == bad || e->faceid[0] == e->faceid[1]) {
              e->faceid[1] = -1;
              e->nface = 1;
            }
          }
        }
    lists.erase(std::remove_if(lists.begin(), lists.end(),
                               [](const std::vector<int>& l) { return l.empty(); }),
                lists.end());
    s->complet = 1;  // the record stays a B-rep solid record: the header says open
    slots[solid_id].header->type = GCO_OSOLID;
    run_status.dropped = 1;  // a face read is not in the output
    // With new faces present the lists are stored further down, once the pieces have been added.
    if (made.empty() && !store_shell_lists(s, lists)) return -1;
  }
  if (made.empty()) return 0;

  for (auto& list : lists) {
    std::vector<int> grown = list;
    for (int face : list)
      for (const auto& [n, from] : made)
        if (from == face && face_at(slots, *top, n) && slots[n].id != -1) grown.push_back(n);
    // A face split again adds its own pieces too.
    for (size_t i = list.size(); i < grown.size(); ++i)
      for (const auto& [n, from] : made)
        if (from == grown[i] && face_at(slots, *top, n) &&
            std::find(grown.begin(), grown.end(), n) == grown.end())
          grown.push_back(n);
    list = grown;
  }
  if (!store_shell_lists(s, lists)) return -1;
  for (const auto& list : lists)
    for (int face : list) {
      gco::face* f = face_at(slots, *top, face);
      if (!f || slots[face].id == -1) continue;
      // Faces made by the split do not yet belong to this solid's bookkeeping, so the owner is
      // written again for faces and vertices throughout the solid.
      f->solid = solid_id;
      const int n = face_edge_use_count(f);
      for (int i = 0; i < n; ++i) {
        const int u = f->edgeptr[i];
        if (u > 0 && u < *top) {
          if (gco::edge* e = edge_at(slots, *top, u)) {
            for (int w : e->vertid)
              if (gco::vertex* v = vertex_at(slots, *top, w)) v->solid = solid_id;
            // A nonzero keep_curve_flags leaves the curves' subordinate marks as they are;
            // surfaces are marked regardless.
            if (keep_curve_flags == 0) set_subordinate(slots, *top, e->curvid);
          }
        } else {
          // A negative use stands for a lone vertex instead of an edge. That vertex is dropped and
          // the use becomes 0, which uv_extent skips as not being a real edge.
          if (u < 0 && lone_vertex_id(u) > 0 && lone_vertex_id(u) < *top) slots[lone_vertex_id(u)].id = -1;
          f->edgeptr[i] = 0;
        }
      }
      set_subordinate(slots, *top, f->surfid);
    }
  return 0;
}

// Lower and upper bounds of the control points of every real edge's uv curve.
void uv_extent(const gco::face* f, const double* box, double lo[2], double hi[2]) {
  const int n = face_edge_use_count(f);
  bool started = false;
  // If no edge has a usable uv curve, the extent stays at the lower corner of the surface box,
  // which calls for no extension.
  lo[0] = hi[0] = box[0];
  lo[1] = hi[1] = box[1];
  for (int i = 0; i < n; ++i) {
    const gco::pcurve* pc = f->edgecurve ? f->edgecurve[i] : nullptr;
    if (f->edgeptr[i] <= 0 || !pc || !pc->points || pc->npoints <= 0) continue;
    for (int p = 0; p < pc->npoints; ++p) {
      // Control points are stored relative to the curve's origin, four values apart. Their bounds
      // can be wider than the curve itself.
      const double u = pc->origin[0] + pc->points[4 * p];
      const double v = pc->origin[1] + pc->points[4 * p + 1];
      if (!started && i == 0) {
        lo[0] = hi[0] = u;
        lo[1] = hi[1] = v;
      }
      started = true;
      lo[0] = std::min(lo[0], u);
      hi[0] = std::max(hi[0], u);
      lo[1] = std::min(lo[1], v);
      hi[1] = std::max(hi[1], v);
    }
  }
}

int generator_kind(gco_slot* slots, int top, int surf) {
  const int t = type_of(slots, top, surf);
  const gco::generator* g = nullptr;
  if (t == GCO_TCYLINDER) g = static_cast<gco::tcylinder*>(slots[surf].record)->curve;
  if (t == GCO_SREVOLUTION) g = static_cast<gco::srevolution*>(slots[surf].record)->curve;
  // Zero means the surface has no generator curve, so callers need not check the surface type
  // first.
  return g ? g->curve_type : 0;
}

}  // namespace

// The sense is negative: 0 is returned for the two parametric types and 1 for everything else,
// including type 0 from a failed lookup.
int is_not_parametric_surface(int type) { return type == GCO_PSURFACE || type == GCO_RSURFACE ? 0 : 1; }

int validate_read_solid(gco_slot* slots, int capacity, int solid_id, int first, int* top) {
  // Small edges are removed before splitting, so the split works on the merged topology. The value
  // returned is that of the split.
  if (ps_reader_options.read_nurbs_mode) {
    remove_small_edges_ps(slots, capacity, solid_id, first, top, 0.0001);
    return split_closed_faces_ps(slots, capacity, solid_id, first, top, 0);
  }
  remove_small_psurface_edges_ps(slots, capacity, solid_id, first, top, 0.0001);
  return split_closed_psurface_faces_ps(slots, capacity, solid_id, first, top, 0);
}

// The solid id is not used: the pass covers edges in slots first to *top - 1, whichever solid they
// belong to.
int remove_small_edges_ps(gco_slot* slots, int capacity, int, int first, int* top, double tol) {
  return remove_small(slots, capacity, first, top, tol, false);
}

int remove_small_psurface_edges_ps(gco_slot* slots, int capacity, int, int first, int* top,
                                   double tol) {
  return remove_small(slots, capacity, first, top, tol, true);
}

int split_closed_faces_ps(gco_slot* slots, int capacity, int solid_id, int first, int* top,
                          int keep_curve_flags) {
  return split_closed(slots, capacity, solid_id, first, top, keep_curve_flags, false);
}

int split_closed_psurface_faces_ps(gco_slot* slots, int capacity, int solid_id, int first,
                                   int* top, int keep_curve_flags) {
  return split_closed(slots, capacity, solid_id, first, top, keep_curve_flags, true);
}

int extend_surface_for_trim(gco_slot* slots, int capacity, int* top, int face_id) {
  gco_block blk = fixed_block_view(slots, *top, capacity);
  gco::face* f = face_at(slots, *top, face_id);
  if (!f) return -1;
  const int surf = f->surfid;
  int uc = 0, vc = 0;
  double box[4];
  if (check_surface_closed(&blk, surf, &uc, &vc, box) != 0) return -1;
  // A closed direction is not extended, so with both closed there is nothing to do.
  if (uc && vc) return 0;
  double lo[2], hi[2];
  uv_extent(f, box, lo, hi);
  const int type = type_of(slots, *top, surf);
  for (int dir = 0; dir < 2; ++dir) {
    if (dir == 0 ? uc : vc) continue;
    const double bmin = box[dir], bmax = box[dir + 2];
    const double span = bmax - bmin;
    const double fr = 2e-5 * span;
    // Overshoot up to 2e-5 of the span is tolerated. For a box from 0 to 10 that is 0.0002: a
    // curve reaching -0.0001 changes nothing, while one reaching -0.5 gives the new range [-0.5,
    // 10].
    if (!(lo[dir] < bmin - fr || hi[dir] > bmax + fr)) continue;
    const double a = std::min(lo[dir], bmin), b = std::max(hi[dir], bmax);
    int r = 0;
    if (type == GCO_PSURFACE) {
      // Continuing the end polynomial by more than the surface's own length is declined with a
      // message. The function can still return 0, so success does not prove that the surface
      // covers the face.
      if (bmin - lo[dir] > span || hi[dir] - bmax > span) {
        progress_info(dir == 0 ? "Large U surface extension for extrapolated surface trim - ignoring\n"
                               : "Large V surface extension for extrapolated surface trim - ignoring\n");
        continue;
      }
      r = psurface_trim_extend(static_cast<gco::psurface*>(slots[surf].record), dir + 1, a, b);
      if (r != 0 && dir == 1) {
        progress_error("Error in surface extension for extrapolated surface\n");
        return -1;
      }
    } else if (type == GCO_TCYLINDER || type == GCO_SREVOLUTION || type == GCO_PLANE) {
      r = dir == 0 ? trim_surface_u_raw(&blk, surf, a, b) : trim_surface_v_raw(&blk, surf, a, b);
      // For generator kind 3 the face's edge data is generated again after the surface has
      // changed. Surfaces without a generator report kind 0 and skip this.
      if (r == 0 && type != GCO_PLANE && generator_kind(slots, *top, surf) == 3)
        generate_face_edge_data_unit(&blk, face_id);
    } else if (type == GCO_CYLINDER || type == GCO_CONE || type == GCO_SPHERE) {
      // These types need no change here and do not count as a failure, unlike the unsupported
      // types below.
      continue;
    } else {
      progress_error(dir == 0 ? "Error in surface extension for extrapolated surface trim\n"
                              : "Error in surface extension for extrapolated surface\n");
      progress_error("Unsupported surface type\n");
      *top = blk.count;
      return -1;
    }
    if (r != 0) {
      progress_error("Error in surface extension for extrapolated surface trim\n");
      *top = blk.count;
      return -1;
    }
  }
  *top = blk.count;
  return 0;
}
