/*
 * Refits one boundary row of a psurface to its side curve, then gives the matching edge that
 * curve. fix_psurf_edge_curve picks the method by curve type: lines, conics and matching pcurves
 * yield control points that go through write_side, while other pcurves go to a numerical fit. The
 * side curve may be replaced on the way, so callers must use the curve and type handed back.
 * psurf_edge_curve_fix works on the edge: it settles the vertices, works out the trim and stores a
 * copy of the curve under the edge's existing curve id.
 */
#include "brep/solvers/psurface_side_refit.h"

#include <cmath>
#include <vector>

#include "brep/check/sewing_debug.h"
#include "brep/fixer/psurf_row_fit.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_intersect.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/knots.h"
#include "geometry/curves/plane_projection.h"
#include "geometry/curves/planes_lines.h"
#include "geometry/surfaces/iso_curves.h"

namespace {

const double kTwoPi = 8.0 * std::atan(1.0);

// Zero counts as not set and becomes 1, because the result is used as a divisor.
double unit_factor() {
  return run_options.units_factor != 0.0 ? run_options.units_factor : 1.0;
}

// The sum of coordinate differences is never less than the true distance: an offset of (3, 4, 0)
// gives 7, not 5. Tests against it are therefore slightly stricter.
double coord_sum_diff(const double* a, const double* b) {
  return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]);
}

// Splits the point list into points (n x 3) and weights and writes it into the side.
int write_side(gco::psurface* ps, const psurf_side_fit& f) {
  std::vector<double> P(3 * f.n), W(f.n);
  for (int i = 0; i < f.n; ++i) {
    for (int q = 0; q < 3; ++q) P[3 * i + q] = f.points[4 * i + q];
    W[i] = f.points[4 * i + 3];
  }
  // Weights of an exact arc mean nothing to a surface that is not marked rational.
  const int16_t was = ps->rational;
  // The flag has to be up before the fit is called. Unit weights never clear it, since other rows
  // of the net may still be rational.
  for (int i = 0; i < f.n; ++i)
    if (std::fabs(W[i] - 1.0) > 1e-12) ps->rational = 1;
  const int rc = fix_psurf_to_points(ps, f.side, P.data(), W.data(), f.n, nullptr, 0);
  if (rc != 0) ps->rational = was;
  return rc;
}

// Model-space centre and in-plane axes of a conic (columns of orient are its local axes).
void conic_frame(const gco::conic* c, double C[3], double X[3], double Y[3]) {
  // The stored vertex is in the conic's local axes, so it is turned into model space here. With X
  // = (0, 1, 0) and a vertex of (2, 0, 0), the centre is (0, 2, 0).
  for (int j = 0; j < 3; ++j) {
    X[j] = c->orient[j][0];
    Y[j] = c->orient[j][1];
    C[j] = c->vertex[0] * c->orient[j][0] + c->vertex[1] * c->orient[j][1] +
           c->vertex[2] * c->orient[j][2];
  }
}

// Interior knots of the side (stored knots p .. n - 2) inserted into the homogeneous
// Bezier H (p + 1 points of 4) so that it gets the side's n points. 0; -1 on failure.
int insert_side_knots(int p, int n, std::vector<double>* H, const double* side_knots) {
  // Knots are stored with each end value p times, so n points have n + p - 1 of them. For p = 3
  // and n = 6 that is 8 knots, with indices 3 and 4 interior; inserting those two takes the Bezier
  // from 4 points to 6.
  const double k0 = side_knots[0], k1 = side_knots[n + p - 2];
  int np = p + 1;
  std::vector<double> knots(n + p - 1, 0.0);
  for (int i = 0; i < p; ++i) {
    knots[i] = k0;
    knots[p + i] = k1;
  }
  // Insertion grows the points in place, so room for all n is made first.
  H->resize(4 * n);
  for (int i = p; i <= n - 2; ++i)
    if (insert_knot(H->data(), &np, p, knots.data(), 0, nullptr, 4, side_knots[i], 1) != 0)
      return -1;
  return np == n ? 0 : -1;
}

}  // namespace

// Writes count + 1 points, so Q needs that room and must not overlap P, whose points are read
// after their neighbours in Q are written. The scalars 0, 3, 6 become 0, 2, 4, 6. Rational curves
// must be passed in homogeneous form, because the blend is linear.
void elevate_bezier_degree(const double* P, int count, int dim, double* Q) {
  const int i = count - 1;  // current degree
  for (int q = 0; q < dim; ++q) {
    Q[q] = P[q];
    Q[dim * (i + 1) + q] = P[dim * i + q];
  }
  for (int j = 1; j <= i; ++j) {
    const double a = (double)j / (i + 1);
    for (int q = 0; q < dim; ++q)
      Q[dim * j + q] = a * P[dim * (j - 1) + q] + (1.0 - a) * P[dim * j + q];
  }
}

int fix_psurf_edge_string(gco::psurface* ps, gco::string* s, const psurf_side_fit& f) {
  if (fix_debug) progress_debug("Using fix_psurf_edge_string\n");
  double ends[6], d[3];
  if (get_line_direction(s, ends, d) != 0) return -1;
  double B[3] = {ends[0] + d[0], ends[1] + d[1], ends[2] + d[2]};
  double foot[3], t1, t2, d1, d2;
  // The corners are measured against the infinite line, so the string's own ends do not limit
  // where a corner may lie.
  vec_project_point_to_line(ends, B, f.c1, 3, foot, &t1, &d1);
  vec_project_point_to_line(ends, B, f.c2, 3, foot, &t2, &d2);
  if (d1 > 0.001 || d2 > 0.001) return -1;
  // The corners must follow each other along the line in the sense of dir. Coinciding feet fail
  // for either sign, so a side of no length is refused.
  if ((f.dir > 0 && t2 <= t1) || (f.dir < 0 && t2 >= t1)) return -1;
  // The points go onto the line through the two corners, not onto the string, so that the row
  // agrees with the corners exactly. Weights stay as they were.
  for (int i = 0; i < f.n; ++i) {
    double t, dd;
    vec_project_point_to_line(f.c1, f.c2, f.points + 4 * i, 3, foot, &t, &dd);
    for (int q = 0; q < 3; ++q) f.points[4 * i + q] = foot[q];
  }
  const int rc = write_side(ps, f);
  double e0[3], e1[3], t, dist0, dist1;
  vec_project_point_to_line(f.c1, f.c2, ends, 3, e0, &t, &dist0);
  vec_project_point_to_line(f.c1, f.c2, ends + 3, 3, e1, &t, &dist1);
  // The string may miss the corners by up to 0.001, which can exceed fix_tol. If either end is too
  // far off the corner line, both are moved to their feet on it, keeping the string straight and
  // its extent nearly unchanged.
  if (dist0 > f.fix_tol || dist1 > f.fix_tol) {
    double* pts = s->sections[0].points;
    for (int q = 0; q < 3; ++q) {
      pts[q] = e0[q];
      pts[3 + q] = e1[q];
    }
  }
  return rc;
}

namespace {

// The pcurve form of a conic replacing it as the side curve.
void replace_by_pcurve(void** curve, int* type, gco::pcurve* pc) {
  free_curve_by_type(curve, *type);
  *curve = pc;
  *type = GCO_PCURVE;
}

}  // namespace

int fix_psurf_edge_conic(gco_block* block, gco::psurface* ps, void** curve, int* type,
                         const psurf_side_fit& f) {
  auto* c = static_cast<gco::conic*>(*curve);
  if (fix_debug) progress_debug("Using fix_psurf_edge_conic");
  // Three points of degree 2 can hold the arc directly. For another layout the conic becomes a
  // pcurve and takes the pcurve path; the exact construction below serves such sides only when
  // that conversion fails.
  if (!(f.degree == 2 && f.n == 3)) {
    if (fix_debug) progress_debug("- warning conic for degree %d np %d - use pcurve\n", f.degree, f.n);
    gco::pcurve* pc = nullptr;
    if (conic_to_nurbs_pcurve(c, &pc) == 0 && pc) {
      // The conic is freed here, so the caller must go on with the pcurve even if the fit that
      // follows fails.
      replace_by_pcurve(curve, type, pc);
      gco::pcurve* cur = pc;
      const int rc = fix_psurf_edge_pcurve(block, ps, &cur, f);
      *curve = cur;
      return rc;
    }
  } else if (fix_debug) {
    progress_debug(" \n");
  }
  if (c->type != 'a' && c->type != 'e') return -1;
  double foot[3], a1, a2, d1, d2;
  if (conic_point_inversion(c, f.c1, foot, &a1, &d1) != 0 || d1 > 0.001) return -1;
  if (conic_point_inversion(c, f.c2, foot, &a2, &d2) != 0 || d2 > 0.001) return -1;
  // Inversion gives angles without a turn count, so the end angle is moved to the proper side of
  // the start. Going forward from 5.5 to 0.5, a2 becomes about 6.78; going backward from 0.5 to
  // 5.5, it becomes about -0.78.
  if (a2 < a1 && f.dir > 0) a2 += kTwoPi;
  if (a2 >= a1 && f.dir < 0) a2 -= kTwoPi;
  const double A = c->hmajor, Bm = c->type == 'a' ? c->hmajor : c->hminor;
  // The middle weight is the cosine of half the sweep. For a unit quarter circle from angle 0, m
  // is 45 degrees and wm about 0.707, so the middle point divides out to (1, 1), where the end
  // tangents meet.
  const double m = 0.5 * (a1 + a2), wm = std::cos(0.5 * (a2 - a1));
  // Homogeneous (x w, y w, 0, w) in the conic's plane.
  std::vector<double> H = {A * std::cos(a1), Bm * std::sin(a1), 0.0, 1.0,
                           A * std::cos(m), Bm * std::sin(m), 0.0, wm,
                           A * std::cos(a2), Bm * std::sin(a2), 0.0, 1.0};
  // Each pass adds one point without changing the shape; a cubic side needs one, from 3 points to
  // 4.
  for (int deg = 2; deg < f.degree; ++deg) {
    std::vector<double> Q(4 * (deg + 2));
    elevate_bezier_degree(H.data(), deg + 1, 4, Q.data());
    H.swap(Q);
  }
  const int p = f.degree < 2 ? 2 : f.degree;
  // Any points still lacking come from the side's interior knots, which also gives the arc the
  // same knot layout as the row it replaces.
  if ((int)H.size() / 4 != f.n && (f.n < p + 1 || insert_side_knots(p, f.n, &H, f.knots) != 0))
    return -1;
  if ((int)H.size() / 4 != f.n) return -1;
  const double th = c->type == 'a' ? 0.0 : c->theta;
  double C[3], X[3], Y[3];
  conic_frame(c, C, X, Y);
  std::vector<double> pts(4 * f.n);
  for (int i = 0; i < f.n; ++i) {
    // Elevation and knot insertion need homogeneous points, but the side stores plain coordinates
    // beside the weight, so the division comes only now.
    const double w = H[4 * i + 3];
    const double x = H[4 * i] / w, y = H[4 * i + 1] / w;
    const double xr = x * std::cos(th) - y * std::sin(th), yr = x * std::sin(th) + y * std::cos(th);
    for (int q = 0; q < 3; ++q) pts[4 * i + q] = C[q] + xr * X[q] + yr * Y[q];
    pts[4 * i + 3] = w;
  }
  bool snapped = false;
  const double* corner[2] = {f.c1, f.c2};
  for (int k = 0; k < 2; ++k) {
    double* P = &pts[4 * (k == 0 ? 0 : f.n - 1)];
    // The corner may lie up to 0.001 off the conic. The end point takes the corner exactly, so
    // that neighbouring sides still share it.
    if (coord_sum_diff(P, corner[k]) > 1e-10) {
      if (fix_debug) {
        progress_debug("Conic curve edge fix %.10f %.10f %.10f\n", P[0], P[1], P[2]);
        progress_debug("  to                 %.10f %.10f %.10f\n", corner[k][0], corner[k][1],
                       corner[k][2]);
      }
      for (int q = 0; q < 3; ++q) P[q] = corner[k][q];
      snapped = true;
    }
  }
  for (int i = 0; i < 4 * f.n; ++i) f.points[i] = pts[i];
  const int rc = write_side(ps, f);
  // Once an end has been moved, the conic no longer matches the row. A pcurve can take the moved
  // ends, so it replaces the conic; if the conversion fails, the conic is kept.
  if (snapped) {
    gco::pcurve* pc = nullptr;
    if (conic_to_nurbs_pcurve(c, &pc) == 0 && pc) {
      double* first = pc->points;
      double* last = pc->points + 4 * (pc->npoints - 1);
      // The pcurve runs in the conic's own direction, so with dir negative its first point belongs
      // to c2.
      const double* to_first = f.dir > 0 ? f.c1 : f.c2;
      const double* to_last = f.dir > 0 ? f.c2 : f.c1;
      double P[3];
      for (int q = 0; q < 3; ++q) P[q] = first[q] + pc->origin[q];
      // An end that is not already near its corner is left alone, as when the conic extends past
      // the side. Points are stored relative to origin, hence the subtraction.
      if (coord_sum_diff(P, to_first) < 0.001)
        for (int q = 0; q < 3; ++q) first[q] = to_first[q] - pc->origin[q];
      for (int q = 0; q < 3; ++q) P[q] = last[q] + pc->origin[q];
      if (coord_sum_diff(P, to_last) < 0.001)
        for (int q = 0; q < 3; ++q) last[q] = to_last[q] - pc->origin[q];
      replace_by_pcurve(curve, type, pc);
    }
  }
  return rc;
}

int fix_psurf_edge_pcurve(gco_block* block, gco::psurface* ps, gco::pcurve** pcp,
                          const psurf_side_fit& f) {
  gco::pcurve* pc = *pcp;
  if (fix_debug) progress_debug("Using fix_psurf_edge_pcurve\n");
  // A curve made on a neighbouring surface is itself an approximation, so its points are not
  // copied; the side is fitted instead.
  const bool derived = pc->massage_tag == kMassageSurfaceTag;
  if (!derived && pc->npoints == f.n && pc->degree == f.degree) {
    bool direct = true;
    const int nk = pcurve_knot_count(pc->degree, pc->npoints);
    // With no interior knots, equal degree and point count already mean the same layout, and the
    // comparison is skipped.
    if (pc->npoints - pc->degree - 1 > 0) {
      // Interior knots mapped from the pcurve's range onto the side's (mirrored when the
      // pcurve runs against the side).
      if (!pc->knots || nk < 2 || pc->knots[nk - 1] == pc->knots[0]) {
        direct = false;
      } else {
        const double s0 = pc->knots[0], s1 = pc->knots[nk - 1];
        const double k0 = f.knots[0], k1 = f.knots[f.n + f.degree - 2];
        const double range = std::fabs(k1 - k0);
        for (int i = f.degree; i <= f.n - 2 && direct; ++i) {
          const double a = (pc->knots[i] - s0) / (s1 - s0);
          const double mapped = f.dir > 0 ? k0 + a * (k1 - k0) : k1 - a * (k1 - k0);
          // A reversed curve pairs its knots from the far end. With degree 3 and 6 points, knot 3
          // is compared with side knot 4, and a knot at 0.3 of the range must match 0.7 there.
          const int j = f.dir > 0 ? i : f.n + f.degree - 2 - i;
          if (std::fabs(mapped - f.knots[j]) > 1e-5 * range) direct = false;
        }
      }
    }
    double first[3], last[3];
    // Both ends are taken in the side's order and must lie within 0.001 of the corners in each
    // coordinate, otherwise the curve covers a different stretch and cannot be copied.
    const double* pf = pc->points + 4 * (f.dir > 0 ? 0 : pc->npoints - 1);
    const double* pl = pc->points + 4 * (f.dir > 0 ? pc->npoints - 1 : 0);
    for (int q = 0; q < 3; ++q) {
      first[q] = pf[q] + pc->origin[q];
      last[q] = pl[q] + pc->origin[q];
    }
    for (int q = 0; q < 3 && direct; ++q)
      if (std::fabs(first[q] - f.c1[q]) > 0.001 || std::fabs(last[q] - f.c2[q]) > 0.001)
        direct = false;
    if (direct) {
      for (int i = 0; i < f.n; ++i) {
        const double* P = pc->points + 4 * (f.dir > 0 ? i : f.n - 1 - i);
        for (int q = 0; q < 3; ++q) f.points[4 * i + q] = P[q] + pc->origin[q];
        // The stored fourth value counts only when the pcurve is marked rational.
        f.points[4 * i + 3] = pc->rational > 0 ? P[3] : 1.0;
      }
      // The ends are replaced by the exact corners, removing the difference the test above let
      // through.
      for (int q = 0; q < 3; ++q) {
        f.points[q] = f.c1[q];
        f.points[4 * (f.n - 1) + q] = f.c2[q];
      }
      const int rc = write_side(ps, f);
      if (rc != 0 && fix_debug) progress_debug("fix psurf pcurv edge calcs required\n");
      return rc;
    }
  }
  // General path: the side fitted to the curve (or to the surface it carries).
  std::vector<double> P(3 * f.n), W(f.n);
  // Weights that all equal the first one have no effect on the shape, so only a spread makes the
  // fit rational. The fit works on copies, leaving f.points as it was.
  int rational = 0;
  for (int i = 0; i < f.n; ++i) {
    for (int q = 0; q < 3; ++q) P[3 * i + q] = f.points[4 * i + q];
    W[i] = f.points[4 * i + 3];
    if (std::fabs(W[i] - f.points[3]) > 1e-7) rational = 1;
  }
  for (int q = 0; q < 3; ++q) {
    P[q] = f.c1[q];
    P[3 * (f.n - 1) + q] = f.c2[q];
  }
  const int rc = massage_psurf_edge_to_surface(block, ps, f.side, pc, f.fix_tol, f.n, f.degree,
                                               f.knots, P.data(), W.data(), rational, 1);
  // The fitted side no longer coincides with the derived curve, so that curve is replaced by the
  // psurface's own boundary. Sides 1 and 2 lie in direction 1 and sides 3 and 4 in direction 2, at
  // value 0 for the odd sides and 1 for the even ones.
  if (derived) {
    gco::pcurve* own = nullptr;
    const int dirn = f.side <= 2 ? 1 : 2;
    const double value = (f.side == 1 || f.side == 3) ? 0.0 : 1.0;
    if (psurface_iso_pcurve_by_kind(ps, dirn, value, 1, &own) == 0 && own) {
      // The extracted boundary runs with the side; reversing it restores the direction of the
      // curve it replaces, so dir stays valid for the caller.
      if (f.dir < 0) reverse_pcurve_with_cache(&own);
      free_pcurve(pcp);
      *pcp = own;
      if (fix_debug) progress_debug("fix psurf pcurv edge new pcurve extracted\n");
    }
  }
  if (rc != 0 && fix_debug) progress_debug("fix psurf pcurv edge calcs required\n");
  return rc;
}

int fix_psurf_edge_curve(gco_block* block, gco::psurface* ps, void** curve, int* type,
                         const psurf_side_fit& f) {
  if (!ps || !curve || !*curve || !type || f.n < 2 || !f.points) return -1;
  switch (*type) {
    case GCO_CONIC: return fix_psurf_edge_conic(block, ps, curve, type, f);
    case GCO_STRING: return fix_psurf_edge_string(ps, static_cast<gco::string*>(*curve), f);
    case GCO_PCURVE: {
      auto* pc = static_cast<gco::pcurve*>(*curve);
      // The pcurve may be freed and replaced inside the call, so the pointer is written back
      // before the return code is looked at.
      const int rc = fix_psurf_edge_pcurve(block, ps, &pc, f);
      *curve = pc;
      return rc;
    }
    default: return -1;
  }
}

namespace {

// The caller owns the copy. An unsupported type gives null.
void* copy_curve_record(void* curve, int type) {
  switch (type) {
    case GCO_CONIC: {
      auto* c = static_cast<gco::conic*>(curve);
      return copy_conic(&c);
    }
    case GCO_STRING: {
      auto* s = static_cast<gco::string*>(curve);
      return copy_string(&s);
    }
    case GCO_PCURVE: {
      auto* p = static_cast<gco::pcurve*>(curve);
      return copy_pcurve(&p);
    }
    default: return nullptr;
  }
}

gco::vertex* vertex_record(gco_block* block, const std::vector<vertex_data>* vs, int vi) {
  if (vi < 0 || vi >= (int)vs->size()) return nullptr;
  return gco_record_of<gco::vertex>(block, (*vs)[vi].vertex, GCO_VERTEX);
}

// Moves a vertex held by the edge's curve K onto the side curve; [out] t, d of its foot.
int settle_vertex(gco_block* block, vertex_data* vd, gco::vertex* v, int K, void* curve, int type,
                  double* t, double* d) {
  double foot[3];
  if (project_point_to_curve_record(curve, type, v->org, foot, t, d) != 0) return -1;
  // A vertex held by K alone goes straight to its foot. d keeps the distance from the old
  // position, so the caller's limit measures how far the vertex moved.
  if (vd->ctype == 1 && vd->fix_id1 == K) {
    for (int q = 0; q < 3; ++q) v->org[q] = foot[q];
    // A vertex held by two curves must stay on the other one as well, so it goes where that curve
    // and the side curve come closest, starting from its present position. If none is found, it
    // stays put.
    vd->fix_end1 = *t;
  } else if (vd->ctype == 3 && (vd->fix_id1 == K || vd->fix_id2 == K)) {
    const int other = vd->fix_id1 == K ? vd->fix_id2 : vd->fix_id1;
    gco_slot* os = gco_slot_at(block, other);
    double P[3] = {v->org[0], v->org[1], v->org[2]};
    double s;
    if (os && os->header && os->record &&
        closest_point_curve_curve(curve, type, os->record, os->header->type, P, 1e-9, &s) == 0) {
      for (int q = 0; q < 3; ++q) v->org[q] = P[q];
    }
    // The vertex may have moved, so the earlier foot parameter is stale and both t and d are taken
    // again. A vertex that K does not hold never gets here: it is not moved, only measured.
    if (project_point_to_curve_record(curve, type, v->org, foot, t, d) != 0) return -1;
    if (vd->fix_id1 == K)
      vd->fix_end1 = *t;
    else
      vd->fix_end2 = *t;
  }
  return 0;
}

}  // namespace

int psurf_edge_curve_fix(gco_block* block, const edge_data& e, std::vector<vertex_data>* vertices,
                         void* curve, int type, int sgn) {
  auto* edge = gco_record_of<gco::edge>(block, e.edge, GCO_EDGE);
  if (!edge || !curve) return -1;
  const int K = edge->curvid;
  gco_slot* ks = gco_slot_at(block, K);
  gco::vertex* v0 = vertex_record(block, vertices, e.start);
  gco::vertex* v1 = vertex_record(block, vertices, e.end);
  if (!ks || !ks->header || !v0 || !v1) return -1;
  const int id0 = (*vertices)[e.start].vertex, id1 = (*vertices)[e.end].vertex;
  if (fix_debug) progress_info("psurf edge curve %d fix, vertices %d %d start\n", K, id0, id1);
  // With one vertex at both ends, settling it once is enough; the branches below then have to open
  // the equal parameters into a full turn.
  const bool closed_edge = edge->vertid[0] == edge->vertid[1];
  double t1, d1, t2, d2;
  if (settle_vertex(block, &(*vertices)[e.start], v0, K, curve, type, &t1, &d1) != 0) return -1;
  if (closed_edge) {
    t2 = t1;
    d2 = d1;
  } else if (settle_vertex(block, &(*vertices)[e.end], v1, K, curve, type, &t2, &d2) != 0) {
    return -1;
  }
  // The limit is 0.01 divided by the unit factor, so a factor of 10 gives 0.001.
  const double lim = 0.01 / unit_factor();
  if (d1 > lim || d2 > lim) return -1;
  if (type == GCO_CONIC) {
    if (sgn > 0) {
      // The end angle must follow the start: from 6.0 to 0.5, t2 becomes about 6.78. A closed edge
      // gets a whole turn.
      if (t2 < t1 || closed_edge) t2 += kTwoPi;
    } else if (sgn < 0) {
      if (t2 > t1)
        t2 -= kTwoPi;
      else if (closed_edge)
        t2 += kTwoPi;
    } else if (closed_edge) {
      t2 += kTwoPi;
    }
  } else if (type == GCO_PCURVE) {
    int closed = 0;
    double range[2] = {0.0, 0.0};
    check_pcurve_closed(static_cast<gco::pcurve*>(curve), &closed, range);
    if (closed) {
      const double s = range[0], en = range[1], L = en - s, h = 0.05 * L;
      // A vertex at the seam of a closed pcurve may project to either end of the range. On a range
      // of 0 to 1 going forward, t1 = 0.7 with t2 = 0 becomes 0.7 to 1, and t1 = 1 with t2 = 0.3
      // becomes 0 to 0.3. Only values within 5 percent of the seam are shifted.
      if (sgn > 0 && t1 > t2) {
        if (std::fabs(t2 - s) < h)
          t2 += L;
        else if (std::fabs(t1 - en) < h)
          t1 -= L;
      } else if (sgn < 0 && t1 < t2) {
        if (std::fabs(t2 - en) < h)
          t2 -= L;
        else if (std::fabs(t1 - s) < h)
          t1 += L;
      } else if (closed_edge) {
        // Equal parameters reach this branch for either sign. The period is added to the one that
        // will be the upper bound after the swap below.
        if (sgn > 0)
          t2 += L;
        else
          t1 += L;
      }
    }
  }
  // The trim is given in the curve's own direction, so for an edge running against it the
  // parameters change places.
  if (sgn < 0) std::swap(t1, t2);
  // The side curve still belongs to the caller, so the slot gets its own copy. It is made before
  // the old record is freed, so a failed copy leaves the edge's curve intact.
  void* copy = copy_curve_record(curve, type);
  if (!copy) return -1;
  // The old record must be freed under its old type, before the header changes. The slot keeps its
  // id, so the edge and the vertices' fix ids still refer to the right curve.
  free_curve_by_type(&ks->record, ks->header->type);
  ks->record = copy;
  ks->header->type = type;
  if (set_curve_trim(block, K, t1, t2) != 0) return -1;
  // Reversal comes after trimming, because t1 and t2 were measured on the curve before it was
  // turned.
  if (sgn < 0) reverse_curve(ks);
  if (fix_debug) progress_info("psurf edge curve %d fix, vertices %d %d complete\n", K, id0, id1);
  return 0;
}
