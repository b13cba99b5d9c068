/*
 * Repairs the curve of an edge between two surfaces, with one routine for each pairing: a psurf
 * against another surface, and a surface of revolution or a tabulated cylinder against a plane.
 * The psurf routine branches on the type of the neighbour and mostly hands the work to fitting
 * helpers. The tabulated cylinder routine tries a conic first and falls back to sliding the
 * cylinder's own generating curve onto the plane. Results are written into the block's slots, so a
 * slot's type may differ after a step. Status 0 means success or nothing to do, and nonzero means
 * failure.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "brep/check/sewing_debug.h"
#include "brep/fixer/edge_fix.h"
#include "brep/fixer/edge_intersection.h"
#include "brep/fixer/psurf_edge_fix.h"
#include "brep/fixer/psurf_side_ops.h"
#include "brep/fixer/psurf_side_support.h"
#include "brep/fixer/tcyl_classify.h"
#include "brep/prep/tcyl_axis.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/plane.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/slot_access.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"

namespace {

int edge_curve_id(gco_block* block, const edge_data& edge) {
  auto* e = gco_record_of<gco::edge>(block, edge.edge, GCO_EDGE);
  return e ? e->curvid : -1;
}

// Gives -1 when the slot holds no plane, otherwise the status of the cross product, so callers
// must test for nonzero before using n.
int plane_normal(gco_block* block, int plane, double tol, double n[3]) {
  auto* pl = gco_record_of<gco::plane>(block, plane, GCO_PLANE);
  return pl ? vec_unit_cross(pl->uvec, pl->vvec, n, tol) : -1;
}

// A factor of zero or below counts as 1, which keeps the division by it defined: a factor of 1000
// turns 0.01 into 0.00001, while a factor of 0 leaves 0.01.
double units() { return run_options.units_factor > 0.0 ? run_options.units_factor : 1.0; }

// The edge curve's tangent at the foot of point p.
int tangent_at(gco_block* block, int curve, const double p[3], double t[3]) {
  // The projection supplies the parameter and the evaluation then fills out with the point in 0..2
  // and the tangent in 3..5, so p need not lie exactly on the curve.
  double foot[3], param = 0.0, d = 0.0, out[6];
  if (project_point_to_curve(block, curve, p, foot, &param, &d) != 0) return -1;
  if (eval_gco_curve_tangents(block, curve, 1, &param, 0, out) != 0) return -1;
  for (int k = 0; k < 3; ++k) t[k] = out[3 + k];
  return 0;
}

}  // namespace

int fix_psurf_edge_type0(gco_block* block, double tol, int psurf, int form, int other,
                         int other_form, edge_data edge, const std::vector<vertex_data>& vertices) {
  const int curve = edge_curve_id(block, edge);
  // Reads the slot type afresh at each call, because the steps below edit the block and a fit is
  // only attempted while psurf is still a psurface.
  auto still_psurf = [&] { return gco_slot_type(block, psurf) == GCO_PSURFACE; };
  switch (gco_slot_type(block, other)) {
    case GCO_PSURFACE: {
      // With a face gap below tol the edge curve is simply taken from this surface's own boundary;
      // a wider gap goes on to the pair classification.
      if (tol > read_work_gap(edge.face_gap)) {
        const int st = set_edge_curve_to_psurf_boundary(block, psurf, form, edge);
        if (fix_debug) {
          if (st != 0)
            progress_debug("Failure to fix the psurf edge\n");
          else
            progress_debug("psurf edge curve %d fixed\n", curve);
        }
        // A seam: both uses lie on this surface, so its side has nothing else to follow, and
        // the vertices off the new curve are the vertex fixes' to place.
        if (other == psurf) return st;
        // From here the vertices decide: if they already lie on the curve the result is 0 whatever
        // st was, otherwise the side is fitted to the other surface.
        if (check_edge_vertices_on_curve(block, edge, vertices, tol) == 0) return 0;
        return still_psurf() ? fit_psurf_edge_to_surface(block, tol, psurf, form, other, edge, vertices, 0)
                             : 0;
      }
      auto* A = gco_record_of<gco::psurface>(block, psurf, GCO_PSURFACE);
      auto* B = gco_record_of<gco::psurface>(block, other, GCO_PSURFACE);
      // Class 1 pairs have boundaries that can be copied across. The tolerance is 0.01 scaled by
      // the unit factor, not tol.
      if (A && B && classify_psurf_pair(A, B, form, other_form, 0.01 / units()) == 1) {
        // The order matters: the boundary is copied from the other surface first, and the edge
        // curve is then rebuilt from the changed boundary, only if the copy succeeded.
        int st = copy_psurf_boundary(block, psurf, form, other, other_form);
        if (st == 0) st = set_edge_curve_to_psurf_boundary(block, psurf, form, edge);
        if (fix_debug)
          progress_debug(st == 0 ? "edge matched psurfs %d, %d fixed, curve %d\n"
                                 : "edge matched psurfs %d, %d not fixed, curve %d\n",
                         psurf, other, curve);
        if (check_edge_vertices_on_curve(block, edge, vertices, tol) == 0) return st;
        return still_psurf() ? fit_psurf_edge_to_surface(block, tol, psurf, form, other, edge, vertices, 0)
                             : st;
      }
      if (still_psurf()) return fit_psurf_edge_to_surface(block, tol, psurf, form, other, edge, vertices, 0);
      if (fix_debug) progress_debug("psurf %d -> psurf %d not available for curve %d\n", psurf, other, curve);
      return 0;
    }
    case GCO_TCYLINDER:
    case GCO_SREVOLUTION: {
      const char* word = gco_slot_type(block, other) == GCO_TCYLINDER ? "tcyl" : "srev";
      const int st = fit_psurf_edge_to_surface(block, tol, psurf, form, other, edge, vertices, 0);
      if (fix_debug) {
        if (st == 0)
          progress_debug("psurf %d -> %s %d successful\n", psurf, word, other);
        else
          progress_debug("psurf %d -> %s %d not successful curve %d\n", psurf, word, other, curve);
      }
      return st;
    }
    case GCO_PLANE:
      return move_psurf_edge_to_plane(block, psurf, form, other, edge);
    default:
      if (fix_debug) progress_debug("unknown %d curve %d\n", other, curve);
      return 0;
  }
}

int fix_srev_edge_to_plane(gco_block* block, edge_data edge,
                           const std::vector<vertex_data>& vertices, int plane, int /*srev*/,
                           double tol) {
  const int st = plane_srev_edge_conic(block, tol, edge, vertices);
  double n[3];
  if (plane_normal(block, plane, tol, n) != 0) return -1;
  return st;
}

int fix_tcyl_edge_to_plane(gco_block* block, edge_data edge,
                           const std::vector<vertex_data>& vertices, int plane, int tcyl,
                           int form, double tol) {
  double n[3], dir[3], s0 = 0.0, s1 = 0.0;
  auto* tc = gco_record_of<gco::tcylinder>(block, tcyl, GCO_TCYLINDER);
  if (plane_normal(block, plane, tol, n) != 0 || !tc || get_tcyl_axis(tc, dir, &s0, &s1) != 0)
    return -1;
  const int curve = edge_curve_id(block, edge);
  // The axis runs almost within the plane, so sliding along it could not reach the plane. Only a
  // string edge of form 1, 2 or 5 is handled here, by retrimming it to its vertices.
  if (std::fabs(vec_dot(dir, n)) < 0.001) {
    if ((form == 1 || form == 2 || form == 5) && gco_slot_type(block, curve) == GCO_STRING)
      return retrim_string_to_vertices(block, curve, edge, vertices);
    return -1;
  }
  if (plane_tcyl_edge_conic(block, tol, edge, vertices) == 0) return 0;
  const int st = project_tcyl_generator_to_plane(block, tol, edge, vertices);
  if (st == 0 && fix_debug) progress_debug("type2b tcyl edge curve %d fixed\n", curve);
  return st;
}

// Each point of the generating curve is moved along the directrix direction until it meets the
// plane, and the result replaces the edge curve. The two surfaces may come in either order.
int project_tcyl_generator_to_plane(gco_block* block, double tol, edge_data edge,
                                    const std::vector<vertex_data>& /*vertices*/) {
  int plane = -1, tcyl = -1;
  const int t1 = gco_slot_type(block, edge.surf1), t2 = gco_slot_type(block, edge.surf2);
  if (t1 == GCO_PLANE && t2 == GCO_TCYLINDER) {
    plane = edge.surf1;
    tcyl = edge.surf2;
  } else if (t2 == GCO_PLANE && t1 == GCO_TCYLINDER) {
    plane = edge.surf2;
    tcyl = edge.surf1;
  } else {
    return -1;
  }
  auto* tc = gco_record_of<gco::tcylinder>(block, tcyl, GCO_TCYLINDER);
  auto* pl = gco_record_of<gco::plane>(block, plane, GCO_PLANE);
  if (!tc || !tc->directrix || tc->directrix->curve_type != GCO_STRING || !tc->curve) return -1;
  const auto* dstr = static_cast<const gco::string*>(tc->directrix->curve);
  if (!dstr || dstr->nsections < 1 || dstr->sections[0].npoints < 2) return -1;
  const double* D = dstr->sections[0].points;
  // The slide direction is taken from the first two directrix points only, three doubles each.
  double d[3] = {D[3] - D[0], D[4] - D[1], D[5] - D[2]}, n[3];
  if (vec_normalize(d) != 0 || plane_normal(block, plane, tol, n) != 0) return -1;
  const double dn = vec_dot(d, n);
  // Both vectors are unit length, so this rejects directions within about 3 degrees of the plane,
  // where dividing by dn would stretch a slide to over 20 times the point's distance.
  if (std::fabs(dn) < 0.05) return -1;
  const int curve = edge_curve_id(block, edge);
  // The old tangent has to be sampled before the slot is overwritten; it is the only record of
  // which way the edge curve ran.
  gco::vertex* ve = edge_vertex_record(block, edge, 1);
  double old_t[3];
  if (!ve || tangent_at(block, curve, ve->org, old_t) != 0) return -1;
  auto slide = [&](double* p) {
    double rel[3] = {p[0] - pl->org[0], p[1] - pl->org[1], p[2] - pl->org[2]};
    // A point 2 above the plane with dn 0.5 gets s = -4, which changes its height by -4 x 0.5 = -2
    // and puts it on the plane.
    const double s = -vec_dot(rel, n) / dn;
    for (int k = 0; k < 3; ++k) p[k] += s * d[k];
  };
  void* copy = nullptr;
  int type = 0;
  if (tc->curve->curve_type == GCO_STRING) {
    auto* src = static_cast<gco::string*>(tc->curve->curve);
    // The slide works on a copy, since the cylinder still needs its generating curve.
    gco::string* s = copy_string(&src);
    if (!s) return -1;
    for (int i = 0; i < s->nsections; ++i)
      for (int j = 0; j < s->sections[i].npoints; ++j) slide(s->sections[i].points + 3 * j);
    copy = s;
    type = GCO_STRING;
  } else if (tc->curve->curve_type == GCO_PCURVE) {
    auto* src = static_cast<gco::pcurve*>(tc->curve->curve);
    gco::pcurve* pc = copy_pcurve(&src);
    if (!pc || !pc->points || pc->npoints < 1) {
      if (pc) free_pcurve(&pc);
      return -1;
    }
    double first[3];
    for (int i = 0; i < pc->npoints; ++i) {
      double* P = pc->points + 4 * i;
      // Points are stored relative to the origin, four doubles apiece, so they are made absolute
      // before sliding. The fourth value is left as it was.
      double a[3] = {P[0] + pc->origin[0], P[1] + pc->origin[1], P[2] + pc->origin[2]};
      slide(a);
      if (i == 0) std::copy(a, a + 3, first);
      std::copy(a, a + 3, P);
    }
    // Rebases the points on the first slid one, which becomes the new origin: absolute x values 11
    // and 14 turn into 0 and 3 with origin 11.
    for (int i = 0; i < pc->npoints; ++i)
      for (int k = 0; k < 3; ++k) pc->points[4 * i + k] -= first[k];
    std::copy(first, first + 3, pc->origin);
    // The cached data belongs to the points before the slide, so it is dropped.
    free_pcurve_data(&pc->cache);
    copy = pc;
    type = GCO_PCURVE;
  } else {
    return -1;
  }
  gco_slot* slot = gco_slot_at(block, curve);
  if (!slot || !slot->header) {
    // The slot has not taken the copy yet, so it must be freed here.
    free_curve_record(copy, type);
    return -1;
  }
  // The old record is released before the slot takes ownership of the copy. The header type is
  // updated with it, as a string may replace a pcurve or the reverse.
  free_gco_data(block->slots, curve);
  slot->record = copy;
  slot->header->type = static_cast<int8_t>(type);
  double new_t[3];
  if (tangent_at(block, curve, ve->org, new_t) != 0) return -1;
  // The generating curve may run against the old edge curve; comparing tangents at the same vertex
  // and reversing keeps the edge's direction.
  if (vec_dot(new_t, old_t) < 0.0) reverse_curve(slot);
  return 0;
}
