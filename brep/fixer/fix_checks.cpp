/*
 * Compares edges and vertices with the surfaces and curves they lie on, and removes edges of
 * almost no length. The two checks return 1 when a gap exceeds the tolerance; on the way they try
 * to widen parameter ranges that a point misses by under one percent, using the shared widen_range
 * functions. check_fix_edges fills the edge records, and check_fix_vertices reads the edge ids
 * from them, so it needs them filled. delete_zero_length_edges changes the block by merging
 * vertices, then renumbers the vertex, edge and face tables so their slot numbers still agree.
 */
#include "brep/fixer/fix_checks.h"

#include <cmath>

#include "brep/check/sewing_debug.h"
#include "brep/check/topology_edit.h"
#include "brep/fixer/constraint_model.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/geometry_services.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/surface_trim.h"

namespace {

// Gives null for a missing slot, a different type or an empty record. The cast relies on the
// caller passing the type constant that belongs to T.
template <class T>
T* record_of(gco_block* block, int id, int type) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->header || s->header->type != type || !s->record) return nullptr;
  return static_cast<T*>(s->record);
}

int face_surface(gco_block* block, int face_id) {
  const gco::face* f = record_of<gco::face>(block, face_id, GCO_FACE);
  return f ? f->surfid : -1;
}

// A psurface's parameter box is its knot range, and a trim cannot reach past the knots: a
// range widened beyond them stays as it is (an overrun of rounding size at a boundary).
bool past_psurface_knots(gco_block* block, int surf, int dir, double lo, double hi) {
  if (fixer_surface_type(block, surf) != GCO_PSURFACE) return false;
  // The box is ordered umin, vmin, umax, vmax, so dir (0 for u, 1 for v) and dir + 2 are the two
  // ends of one direction.
  double knots[4];
  get_surface_param_box(block, surf, knots);
  const bool past = lo < knots[dir] || hi > knots[dir + 2];
  if (past && fix_debug)
    progress_debug("Surface %d %s range %f, %f not extended past its knots %f, %f\n", surf,
                   dir == 0 ? "u" : "v", lo, hi, knots[dir], knots[dir + 2]);
  return past;
}

// Widens the psurface's u and v ranges to the edge's extents on it (umin, vmin, umax, vmax).
void widen_psurface_to(gco_block* block, int surf, const double* ext) {
  if (fixer_surface_type(block, surf) != GCO_PSURFACE) return;
  double box[4];
  get_surface_param_box(block, surf, box);
  for (int dir = 0; dir < 2; ++dir) {
    const double lo = box[dir], hi = box[dir + 2];
    double nlo = lo, nhi = hi;
    widen_range_below(lo, hi, ext[dir], &nlo);
    widen_range_above(lo, hi, ext[dir + 2], &nhi);
    // An extent inside the range, or one percent or more outside it, changes neither bound, and
    // this direction is done.
    if (nlo == lo && nhi == hi) continue;
    if (past_psurface_knots(block, surf, dir, nlo, nhi)) continue;
    if (dir == 0)
      trim_surface_u(block, surf, nlo, nhi);
    else
      trim_surface_v(block, surf, nlo, nhi);
    if (fix_debug)
      progress_debug(dir == 0 ? "Surface %d u extended from %f, %f to %f, %f\n"
                              : "Surface %d v extended from %f, %f to %f, %f\n",
                     surf, lo, hi, nlo, nhi);
  }
}

double distance3(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

}  // namespace

// Accepts t only when it lies below lo by less than one percent of the range, and moves the bound
// by at least 2e-6 of it. For 0 to 10, t = -0.05 gives -0.05, t = -0.000001 gives -0.00002, and t
// = -0.2 returns 0 with bound untouched. An empty or reversed range is not widened.
int widen_range_below(double lo, double hi, double t, double* bound) {
  const double r = hi - lo;
  if (!(t < lo && t > lo - 0.01 * r)) return 0;
  *bound = std::fmin(t, lo - 2e-6 * r);
  return 1;
}

// The mirror case at the upper end: for 0 to 10, t = 10.05 gives 10.05, t = 10.000001 gives
// 10.00002, and t = 10.2 is refused.
int widen_range_above(double lo, double hi, double t, double* bound) {
  const double r = hi - lo;
  if (!(t > hi && t < hi + 0.01 * r)) return 0;
  *bound = std::fmax(t, hi + 2e-6 * r);
  return 1;
}

// Returns 0, 1 for a gap above tol, or -1 when an edge could not be evaluated. A failure replaces
// an earlier 1 and is not replaced by later gaps; the remaining edges are still processed.
int check_fix_edges(gco_block* block, int nedges, double tol, const std::vector<int>& edge_ids,
                    std::vector<edge_data>* edges) {
  int result = 0;
  for (int i = 0; i < nedges && i < (int)edge_ids.size() && i < (int)edges->size(); ++i) {
    edge_data& r = (*edges)[i];
    r.edge = edge_ids[i];
    // Set first, so a record whose edge cannot be read shows -1 and not the gaps of an earlier
    // run.
    r.gap1 = r.gap2 = r.face_gap = -1.0;
    const gco::edge* e = record_of<gco::edge>(block, r.edge, GCO_EDGE);
    if (!e) {
      progress_error("Error %d in evaluation of edge for surfaces %d,%d curve %d\n", -1, -1, -1,
                     -1);
      result = -1;
      continue;
    }
    r.surf1 = e->nface >= 1 ? face_surface(block, e->faceid[0]) : -1;
    r.surf2 = e->nface >= 2 ? face_surface(block, e->faceid[1]) : -1;
    // The reversed pair 0, -1 stands for "no range". It is put back after a failed call so that
    // nothing partly written reaches edge_surface_gap.
    double range[2] = {0.0, -1.0};
    if (get_edge_param_range(block, r.edge, range) != 0) {
      range[0] = 0.0;
      range[1] = -1.0;
    }
    // Extents of the edge on both surfaces: the first four values belong to surf1, the last four
    // to surf2.
    double uv[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    if (edge_surface_gap(block, e->curvid, r.surf1, r.surf2, range, &r.type, &r.form1, &r.form2,
                         &r.iso1, &r.iso2, &r.face_gap, &r.gap1, &r.gap2, uv) != 0) {
      progress_error("Error %d in evaluation of edge for surfaces %d,%d curve %d\n", -1, r.surf1,
                     r.surf2, e->curvid);
      result = -1;
      continue;
    }
    const double g1 = read_work_gap(r.gap1), g2 = read_work_gap(r.gap2);
    // The gap between the two surfaces is for the trace and the record; it does not affect the
    // result.
    const double gs = read_work_gap(r.face_gap);
    if (result == 0 && g1 > tol) result = 1;
    if (fix_debug) {
      if (g1 > tol) {
        progress_info("Edge gco id %4d curve %4d vs surf %4d - dist %.10f\n", r.edge, e->curvid,
                      r.surf1, g1);
        if (g2 > tol) progress_info("                            vs surf %4d - dist %.10f\n", r.surf2, g2);
        if (gs > tol)
          progress_info("                  surf %4d vs surf %4d - dist %.10f\n", r.surf1, r.surf2, gs);
      } else if (g2 > tol) {
        progress_info("Edge gco id %4d curve %4d vs surf %4d - dist %.10f\n", r.edge, e->curvid,
                      r.surf2, g2);
        if (gs > tol)
          progress_info("                  surf %4d vs surf %4d - dist %.10f\n", r.surf1, r.surf2, gs);
      } else if (gs > tol) {
        progress_info("Edge gco id %4d  surf %4d vs surf %4d - dist %.10f - info only\n", r.edge,
                      r.surf1, r.surf2, gs);
      }
    }
    widen_psurface_to(block, r.surf1, uv);
    if (r.surf2 >= 0) widen_psurface_to(block, r.surf2, uv + 4);
    // Without a second surface the fields of that side are cleared, and g2 does not count towards
    // the result.
    if (e->nface < 2 || r.surf2 < 0) {
      r.form2 = 0;
      r.iso2 = 0.0;
      r.gap2 = 0.0;
    } else if (result == 0 && g2 > tol) {
      result = 1;
    }
  }
  return result;
}

// Measures each vertex against its surfaces, then against its curves. Points that cannot be
// projected are passed over and do not change the result.
int check_fix_vertices(gco_block* block, double tol, int nverts, std::vector<vertex_data>* vertices,
                       const std::vector<edge_data>& edges) {
  int result = 0;
  for (int i = 0; i < nverts && i < (int)vertices->size(); ++i) {
    const vertex_data& v = (*vertices)[i];
    const gco::vertex* vx = record_of<gco::vertex>(block, v.vertex, GCO_VERTEX);
    if (!vx) continue;
    const double* pos = vx->org;
    for (int j = 0; j < v.nsurf && j < (int)v.surfaces.size(); ++j) {
      const int surf = v.surfaces[j];
      double foot[3], uv[2];
      if (eval_surface_point_normal(pos, block, surf, 0.01 * tol, 0, foot, uv) != 0) continue;
      const double d = distance3(pos, foot);
      // A surface farther away than tol is reported and its range left alone; widening is for
      // points that do lie on the surface.
      if (d * d > tol * tol) {
        result = 1;
        if (fix_debug)
          progress_debug("Vertex gco id %d id %d (ns %d) vs surface id %d - dist %.10f\n", v.vertex,
                         i, v.nsurf, surf, d);
        continue;
      }
      if (fixer_surface_type(block, surf) == GCO_PLANE) continue;
      double box[4];
      get_surface_param_box(block, surf, box);
      for (int dir = 0; dir < 2; ++dir) {
        const double lo = box[dir], hi = box[dir + 2], t = uv[dir];
        double nb = 0.0;
        const char* what = dir == 0 ? "u" : "v";
        // The slack of 1e-11 keeps rounding differences at a boundary from causing a trim.
        if (t < lo - 1e-11) {
          if (widen_range_below(lo, hi, t, &nb)) {
            // Only the bound that was missed moves; the opposite one is passed on unchanged.
            if (!past_psurface_knots(block, surf, dir, nb, hi))
              dir == 0 ? trim_surface_u(block, surf, nb, hi) : trim_surface_v(block, surf, nb, hi);
          } else if (fix_debug) {
            progress_debug("Vertex gco id %d id %d vs surface id %d - %s min extent %.8f vs %.8f\n",
                           v.vertex, i, surf, what, t, lo);
          }
        } else if (t > hi + 1e-11) {
          if (widen_range_above(lo, hi, t, &nb)) {
            if (!past_psurface_knots(block, surf, dir, lo, nb))
              dir == 0 ? trim_surface_u(block, surf, lo, nb) : trim_surface_v(block, surf, lo, nb);
          } else if (fix_debug) {
            progress_debug("Vertex gco id %d id %d vs surface id %d - %s max extent %.8f vs %.8f\n",
                           v.vertex, i, surf, what, t, hi);
          }
        }
      }
    }
    for (int k = 0; k < vx->ncurves && k < (int)v.edges.size(); ++k) {
      const int ei = v.edges[k];
      // Skips slots that point to no edge, such as the -1 with which delete_zero_length_edges pads
      // a vertex's list.
      if (ei < 0 || ei >= (int)edges.size()) continue;
      const gco::edge* e = record_of<gco::edge>(block, edges[ei].edge, GCO_EDGE);
      if (!e) continue;
      double foot[3], t = 0.0, d = 0.0;
      if (project_point_to_curve_tol(block, e->curvid, pos, 0.01 * tol, foot, &t, &d) != 0) continue;
      // Unlike the surface case, a distant curve is still checked for its extents afterwards.
      if (d > tol) {
        result = 1;
        if (fix_debug)
          progress_debug("Vertex gco id %d id %d vs edge id %d curve id %d - dist %.10f\n", v.vertex,
                         i, edges[ei].edge, e->curvid, d);
      }
      double start = 0.0, end = 0.0;
      if (get_curve_extents(block, e->curvid, &start, &end) != 0) continue;
      double nb = 0.0;
      int rc = 0;
      bool applied = false;
      // The edge's start vertex may move only the lower end of the curve and its end vertex only
      // the upper. On a closed edge, where both are the same vertex, the upper end is tried when
      // the lower one needs nothing.
      if (e->vertid[0] == v.vertex && widen_range_below(start, end, t, &nb)) {
        applied = true;
        rc = set_curve_trim(block, e->curvid, nb, end);
      } else if (e->vertid[1] == v.vertex && widen_range_above(start, end, t, &nb)) {
        applied = true;
        rc = set_curve_trim(block, e->curvid, start, nb);
      }
      if (!fix_debug) continue;
      // A refused trim is reported but leaves the result as it was.
      if (applied && rc != 0)
        progress_debug("Curve %d extents - vertex %d at %f outside %f %f - extrapolation failed\n",
                       e->curvid, v.vertex, t, start, end);
      else if (!applied && (t < start || t > end))
        progress_debug("Curve %d extents - vertex %d at %f outside %f %f\n", e->curvid, v.vertex,
                       t, start, end);
    }
  }
  return result;
}

// Runs in two phases: merging, during which rows are only marked as gone so that slot numbers stay
// valid, then compaction and renumbering. Returns -1, with nothing changed, when a table is
// shorter than its count; otherwise 0, even if single merges failed.
int delete_zero_length_edges(gco_block* block, double tol, int* nedges, int* nverts, int nfaces,
                             std::vector<vertex_data>* vertices, std::vector<edge_data>* edges,
                             std::vector<face_data>* faces, std::vector<int>* edge_ids,
                             std::vector<int>* vertex_ids) {
  const int ne = *nedges, nv = *nverts;
  if (ne > (int)edges->size() || ne > (int)edge_ids->size() || nv > (int)vertices->size() ||
      nv > (int)vertex_ids->size() || nfaces > (int)faces->size())
    return -1;
  // The length limit: with tol = 0.001, ends and midpoint must lie within 0.1.
  const double X = 100.0 * tol;
  std::vector<char> edge_gone(ne, 0), vertex_gone(nv, 0);
  for (int i = 0; i < ne; ++i) {
    edge_data& ed = (*edges)[i];
    const int si = ed.start, ei = ed.end;
    // Edges with an unknown end are skipped, and so are closed ones, which have no second vertex
    // to merge into.
    if (si < 0 || ei < 0 || si >= nv || ei >= nv || si == ei) continue;
    if (vertex_gone[si] || vertex_gone[ei]) continue;
    const vertex_data& S = (*vertices)[si];
    const vertex_data& E = (*vertices)[ei];
    // Normally one end must have exactly two surfaces. If neither has, the edge qualifies only
    // when its parameter range is reversed.
    if (S.nsurf != 2 && E.nsurf != 2) {
      double range[2];
      if (get_edge_param_range(block, ed.edge, range) != 0 || !(range[0] > range[1])) continue;
    }
    const gco::vertex* vs = record_of<gco::vertex>(block, S.vertex, GCO_VERTEX);
    const gco::vertex* ve = record_of<gco::vertex>(block, E.vertex, GCO_VERTEX);
    const gco::edge* e = record_of<gco::edge>(block, ed.edge, GCO_EDGE);
    if (!vs || !ve || !e || distance3(vs->org, ve->org) >= X) continue;
    const double half = 0.5;
    double mid[3];
    // Close ends are not enough: an almost closed loop has them too. The curve's point at 0.5 must
    // also be near, which rules such a loop out.
    if (eval_gco_curve(block, e->curvid, 1, &half, 1, mid) != 0 || distance3(mid, ve->org) >= X)
      continue;
    bool small_face = false;
    const int nf = e->nface;
    // Copied before the merge, because the face lists are updated afterwards, when the edge record
    // may be gone.
    const int face_ids[2] = {nf >= 1 ? e->faceid[0] : -1, nf >= 2 ? e->faceid[1] : -1};
    for (int k = 0; k < 2 && k < nf; ++k) {
      const gco::face* f = record_of<gco::face>(block, face_ids[k], GCO_FACE);
      // A face with three edges would be left with two, so an edge bordering one is kept.
      if (f && f->ndom > 0 && f->nedges && f->nedges[0] < 4) small_face = true;
    }
    if (small_face) continue;
    // The start vertex goes if it has exactly two surfaces, otherwise the end vertex.
    const int removed = S.nsurf == 2 ? si : ei;
    const int kept = removed == si ? ei : si;
    if (merge_edge_vertices(block, ed.edge, (*vertices)[removed].vertex) != 0) {
      if (fix_debug) progress_info("Error deleting zero length edge\n");
      continue;
    }
    // The tables follow the merge.
    vertex_data& R = (*vertices)[removed];
    vertex_data& K = (*vertices)[kept];
    for (int slot : R.edges) {
      if (slot < 0 || slot == i || slot >= ne) continue;
      // Done at once, so that later passes of this loop see the joined vertex as the end of these
      // edges.
      if ((*edges)[slot].start == removed) (*edges)[slot].start = kept;
      if ((*edges)[slot].end == removed) (*edges)[slot].end = kept;
    }
    std::vector<int> joined;
    for (int slot : K.edges)
      if (slot != i) joined.push_back(slot);
    for (int slot : R.edges)
      if (slot != i) joined.push_back(slot);
    const gco::vertex* kv = record_of<gco::vertex>(block, K.vertex, GCO_VERTEX);
    const int count = kv ? kv->ncurves : 0;
    // Padded with -1 up to the number of curves the block now holds for the vertex; readers skip
    // these slots.
    if ((int)joined.size() < count) joined.resize(count, -1);
    K.edges = joined;
    if (K.room < (int)K.edges.size()) K.room = (int)K.edges.size();
    for (int f = 0; f < nfaces; ++f) {
      face_data& fd = (*faces)[f];
      if (fd.face != face_ids[0] && fd.face != face_ids[1]) continue;
      for (int p = 0; p < fd.nreal && p < (int)fd.list.size();) {
        if (fd.list[p] == i) {
          // p stays put after an erase, since the next entry has moved into its place.
          fd.list.erase(fd.list.begin() + p);
          --fd.nreal;
        } else {
          ++p;
        }
      }
    }
    edge_gone[i] = 1;
    vertex_gone[removed] = 1;
    (*vertex_ids)[removed] = -(*vertex_ids)[removed];
  }
  // Compaction and renumbering.
  std::vector<int> edge_map(ne, -1), vertex_map(nv, -1);
  int en = 0, vn = 0;
  for (int i = 0; i < ne; ++i)
    if (!edge_gone[i]) {
      // The new position is at most the old one, so copying forwards overwrites no row that is
      // still to be read.
      edge_map[i] = en;
      (*edges)[en] = (*edges)[i];
      (*edge_ids)[en] = (*edge_ids)[i];
      ++en;
    }
  for (int i = 0; i < nv; ++i)
    if (!vertex_gone[i]) {
      vertex_map[i] = vn;
      // A row already in place is left alone, because moving a record onto itself could empty its
      // lists.
      if (vn != i) {
        (*vertices)[vn] = std::move((*vertices)[i]);
        (*vertex_ids)[vn] = (*vertex_ids)[i];
      }
      ++vn;
    }
  edges->resize(en);
  edge_ids->resize(en);
  vertices->resize(vn);
  vertex_ids->resize(vn);
  // Translates an old slot number to the new one. With slot 1 of four deleted the map is 0, -1, 1,
  // 2, so 3 becomes 2 and a reference to the deleted slot becomes -1. Numbers outside the map,
  // including -1, pass through.
  auto remap = [](const std::vector<int>& map, int x) {
    return (x >= 0 && x < (int)map.size()) ? map[x] : x;
  };
  for (edge_data& ed : *edges) {
    ed.start = remap(vertex_map, ed.start);
    ed.end = remap(vertex_map, ed.end);
  }
  for (vertex_data& v : *vertices)
    for (int& slot : v.edges) slot = remap(edge_map, slot);
  for (int f = 0; f < nfaces; ++f) {
    face_data& fd = (*faces)[f];
    for (int p = 0; p < fd.nreal && p < (int)fd.list.size(); ++p)
      fd.list[p] = remap(edge_map, fd.list[p]);
  }
  *nedges = en;
  *nverts = vn;
  return 0;
}
