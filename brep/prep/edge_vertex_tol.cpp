/*
 * Measures the gaps at a solid's edges and vertices, widens ranges that end just short of a
 * vertex, and attaches the results as tolerances. The data sits in two tables linked by index, and
 * the order of steps is fixed: the widening raises gaps[0] before the vertex tolerances are taken,
 * and the vertex pass reads what the edge pass has stored in face_gap. make_simple_face_edges
 * stands apart: it gives a face projected uv curves and degenerate lines, and marks failure in the
 * face slot's id.
 */
#include "brep/prep/edge_vertex_tol.h"
#include "gco/slot_access.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "brep/check/check_values.h"
#include "brep/faces/edge_uv_curves.h"
#include "brep/faces/face_loops.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/surface_projection.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/surface_trim.h"

namespace {

// Written into a face slot's id when a uv curve fails. make_simple_face_edges changes an old mark
// at its start, so finding this value at the end means that the present run failed.
constexpr int kUvFailed = -9999;

// The check keeps a gap of 0.1 mm or more as measured; here it is not to be trusted.
double trusted_gap(double gap) { return read_work_gap(gap); }

// A gap over the limit drops out instead of raising the result: with units_factor 1, gaps of 0.02,
// -1 and 0.3 read as 0.02, 0 and 0, and the tolerance is 0.02.
double edge_tolerance(const edge_data& ed) {
  return std::max({0.0, trusted_gap(ed.gap1), trusted_gap(ed.gap2), trusted_gap(ed.face_gap)});
}

// New (start, end) of a range that a parameter lies just outside of; false when it lies
// inside, within 1e-11 of it, or 1 % of the range or more beyond.
bool widened_range(double t, double lo, double hi, double* new_lo, double* new_hi) {
  const double r = hi - lo;
  *new_lo = lo;
  *new_hi = hi;
  // For the range 0 to 10, t = -0.05 gives a new start of -0.05, t = -0.000001 is raised to the
  // smallest step and gives -0.00002, and t = -0.2 is too far out to count.
  if (t < lo - 1e-11 && t > lo - 0.01 * r) {
    *new_lo = std::min(t, lo - 0.000002 * r);
    return true;
  }
  if (t > hi + 1e-11 && t < hi + 0.01 * r) {
    *new_hi = std::max(t, hi + 0.000002 * r);
    return true;
  }
  return false;
}

void widen_surface(gco_block* block, int surf, const double V[3]) {
  // The order in box is low u, low v, high u, high v.
  double box[4] = {0.0, 0.0, 1.0, 1.0};
  get_surface_param_box(block, surf, box);
  double result[9], uv[2] = {0.0, 0.0};
  if (project_point_to_surface(V, block, surf, 1e-7, 0, 1, result, uv) != 0) return;
  if (gco_slot_type(block, surf) == GCO_PLANE) return;
  double lo, hi;
  if (widened_range(uv[0], box[0], box[2], &lo, &hi)) trim_surface_u(block, surf, lo, hi);
  if (widened_range(uv[1], box[1], box[3], &lo, &hi)) trim_surface_v(block, surf, lo, hi);
}

// One edge slot of a vertex entry: its curve distance into gaps[0], its end moved out to V.
void widen_curve(gco_block* block, vertex_data* vd, const edge_data& ed, const double V[3]) {
  // The caller must make sure that vd->gaps is not empty, as gaps[0] is used without a check.
  gco::edge* e = gco_record_of<gco::edge>(block, ed.edge, GCO_EDGE);
  if (!e) return;
  const int curve = e->curvid;
  double start = 0.0, end = 0.0;
  if (get_curve_extents(block, curve, &start, &end) != 0) return;
  double foot[3], t = 0.0, dist = 0.0;
  if (project_point_to_curve(block, curve, V, foot, &t, &dist) != 0) return;
  if (trusted_gap(dist) > vd->gaps[0]) vd->gaps[0] = trusted_gap(dist);
  const double r = 0.01 * (end - start);
  const bool near_start = t > start - r && t < start + r;
  const bool near_end = t > end - r && t < end + r;
  if (near_start || near_end) {
    // One Newton step along the tangent, (V - p) . p' / |p'|^2, which can carry t past the end of
    // the range. A tangent of almost no length is passed over, because the division would throw t
    // far off.
    double pd[6];
    if (eval_gco_curve_tangents(block, curve, 1, &t, 0, pd) == 0) {
      const double d2 = pd[3] * pd[3] + pd[4] * pd[4] + pd[5] * pd[5];
      if (d2 > 1e-9)
        t += ((V[0] - pd[0]) * pd[3] + (V[1] - pd[1]) * pd[4] + (V[2] - pd[2]) * pd[5]) / d2;
    }
  }
  // Tested afresh because the step may have changed t. For a range of 0 to 10, r is 0.1: t = 10.04
  // moves the end there, t = 10.2 changes nothing.
  if (t > start - r && t < start) set_curve_trim(block, curve, t, end);
  else if (t > end && t < end + r) set_curve_trim(block, curve, start, t);
}

}  // namespace

int extend_extents_to_vertices(gco_block* block, int nvertices, std::vector<vertex_data>* vertices,
                               const std::vector<edge_data>& edges) {
  const int count = std::min(nvertices, (int)vertices->size());
  for (int i = 0; i < count; ++i) {
    vertex_data& vd = (*vertices)[i];
    gco::vertex* v = gco_record_of<gco::vertex>(block, vd.vertex, GCO_VERTEX);
    if (!v) continue;
    // Limited by the list sizes, so a larger count cannot index past them; k < nsurf also
    // guarantees the gaps[0] that widen_curve needs.
    const int nsurf = std::min({vd.nsurf, (int)vd.surfaces.size(), (int)vd.gaps.size()});
    for (int k = 0; k < nsurf; ++k) widen_surface(block, vd.surfaces[k], v->org);
    for (int k = 0; k < nsurf; ++k) {
      // An index into edges, not a gco id. A slot beyond the end of a short list counts as -1.
      const int e = k < (int)vd.edges.size() ? vd.edges[k] : -1;
      if (e < 0) {
        progress_debug("ERROR : vertex_data[%d].edges[%d] = %d\n", i, k, e);
        continue;
      }
      if (e < (int)edges.size()) widen_curve(block, &vd, edges[e], v->org);
    }
  }
  return 0;
}

namespace {

int edge_vertex_tolerances(gco_block* block, int solid, double min_tol, double* largest) {
  const bool report = std::getenv("QVC_PS_EDGES") != nullptr;
  std::vector<face_data> faces;
  std::vector<int> edge_ids, vertex_ids;
  if (collect_solid_topology(block, solid, &faces, &edge_ids, &vertex_ids) != 0) return -1;
  std::vector<edge_data> edges;
  std::vector<vertex_data> vertices;
  int status = calc_edge_tolerances(block, edge_ids, &edges);
  status += calc_vertex_tolerances(block, vertex_ids, &vertices);
  status += build_vertex_edge_table(block, &vertices, &edges);
  // A gap too large to trust counts as none, in the widening as in the tolerances.
  for (vertex_data& vd : vertices)
    for (double& g : vd.gaps) g = trusted_gap(g);
  if (status == 0) extend_extents_to_vertices(block, (int)vertices.size(), &vertices, edges);

  for (edge_data& ed : edges) {
    const double tol = edge_tolerance(ed);
    // From here on face_gap holds the edge's whole tolerance. The vertex loop reads it, so this
    // loop has to finish first.
    ed.face_gap = tol;
    *largest = std::max(*largest, tol);
    if (report && tol > 1e-9) progress_error("edge %d error %.9f\n", ed.edge, tol);
    // The floor affects the attribute alone: tol 0.002 with min_tol 0.01 attaches 0.011, while
    // *largest sees 0.002.
    attach_double_attr(block, ed.edge, CHECK_EDGE_TOL, check_attr_name(CHECK_EDGE_TOL),
                       1.1 * std::max(tol, min_tol));
  }
  for (vertex_data& vd : vertices) {
    double tol = 0.0;
    const int nsurf = std::min(vd.nsurf, (int)vd.gaps.size());
    for (int k = 0; k < nsurf; ++k) {
      // A vertex gets at least the tolerance of the edges listed for it: with a gap of 0.001 and
      // an edge at 0.004 it gets 0.004.
      tol = std::max(tol, vd.gaps[k]);
      const int e = k < (int)vd.edges.size() ? vd.edges[k] : -1;
      if (e >= 0 && e < (int)edges.size()) tol = std::max(tol, edges[e].face_gap);
    }
    *largest = std::max(*largest, tol);
    if (report && tol > 1e-9) progress_error("vertex %d error %.9f\n", vd.vertex, tol);
    attach_double_attr(block, vd.vertex, CHECK_VERTEX_TOL, check_attr_name(CHECK_VERTEX_TOL),
                       1.1 * std::max(tol, min_tol));
  }
  return status;
}

}  // namespace

int calc_edge_vertex_tolerances(gco_block* block, int solid, double* largest) {
  return calc_edge_vertex_tolerances_min(block, solid, 0.0, largest);
}

int calc_edge_vertex_tolerances_min(gco_block* block, int solid, double min_tol, double* largest) {
  *largest = 0.0;
  try {
    return edge_vertex_tolerances(block, solid, min_tol, largest);
  } catch (const std::bad_alloc&) {
    // Without the tables there is nothing to measure; what was attached stays.
    return -1;
  }
}

int make_simple_face_edges(gco_block* block, int face_id) {
  gco::face* f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  if (!f) return -1;
  gco_slot& fs = block->slots[face_id];
  if (fs.id == kUvFailed) fs.id = -9998;
  const int n = face_edge_use_count(f);
  if (n < 0 || (n > 0 && (!f->edgeptr || !f->direction))) return -1;
  if (!f->edgecurve && n > 0) {
    // The trailing () sets the pointers to null, which the loop below takes as having no curve
    // yet.
    f->edgecurve = new (std::nothrow) gco::pcurve*[n]();
    if (!f->edgecurve) return -1;
  }
  for (int i = 0; i < n; ++i) {
    const int id = f->edgeptr[i];
    // Id 0 is left for the degenerate pass below, and a curve already present is kept.
    if (id <= 0 || f->edgecurve[i]) continue;
    gco::edge* e = gco_record_of<gco::edge>(block, id, GCO_EDGE);
    double ends[6];
    gco::pcurve* pc = nullptr;
    if (e && project_edge_curve_uv(block, f->surfid, e->curvid, f->direction[i] >= 1 ? 1 : -1,
                                   ends, &pc) == 0) {
      f->edgecurve[i] = pc;
      progress_info("Simple edge generated for face %d edge data\n", face_id);
    } else {
      fs.id = kUvFailed;
    }
  }
  // A degenerate use whose neighbours already meet leaves its loop; the same place is then
  // looked at again.
  for (int m = 0, first = 0; m < f->ndom; ++m) {
    // j stands still when a use has been taken out, because the next one has moved into its place:
    // of four uses with the degenerate one at j = 2 three remain, and j = 2 is then the former
    // last one. Otherwise j moves on, so the loop ends.
    for (int j = 0; j < f->nedges[m];) {
      const int k = first + j;
      if (f->edgeptr[k] != 0) {
        ++j;
        continue;
      }
      const int before = f->nedges[m];
      if (create_degenerate_edge_uv(block, face_id, m, j, k) != 0) {
        progress_error("Error in generation of face %d degenerate edge data\n", face_id);
        fs.id = kUvFailed;
        ++j;
      } else if (f->nedges[m] == before) {
        ++j;
      }
    }
    // Added after the removals, so that first matches the shortened arrays.
    first += f->nedges[m];
  }
  if (fs.id == kUvFailed) return -1;
  align_face_uv_loops(f, block);
  return 0;
}
