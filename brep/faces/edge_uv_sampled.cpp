// Edge-use uv curves by sampling, on planes and along poles.

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "brep/faces/curve_on_surface.h"
#include "brep/faces/edge_uv_curves.h"
#include "brep/faces/edge_uv_sampling.h"
#include "brep/faces/scratch_room.h"
#include "brep/faces/uv_conditioning.h"
#include "brep/faces/uv_hermite_fit.h"
#include "brep/faces/uv_lines_fit.h"
#include "brep/faces/uv_point_fit.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/cone.h"
#include "gco/records/cylinder.h"
#include "gco/records/psurface.h"
#include "gco/records/sphere.h"
#include "gco/records/string.h"
#include "gco/records/torus.h"
#include "gco/uniform_knots.h"
#include "gco/vector_algebra.h"
#include "gco/vector_algebra_inline.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/curve_to_pcurve.h"
#include "geometry/curves/knots.h"
#include "geometry/curves/quarter_turns.h"
#include "geometry/surfaces/cone_angle.h"
#include "geometry/surfaces/nurbs_projection.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_projection.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/uv_lines.h"
#include "geometry/surfaces/uv_unwrap.h"

// ---- Shared helpers ---------------------------------------------------------------------

int edge_entity_type(gco_block* block, int gco_id) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->header || !slot->record) return -1;
  return slot->header->type;
}

int edge_curve_range(gco_block* block, int curve_id, double* t0, double* t1) {
  if (edge_entity_type(block, curve_id) == GCO_STRING) {
    const auto* s = static_cast<const gco::string*>(gco_slot_at(block, curve_id)->record);
    if (s->nsections < 1 || !s->sections || s->sections[0].npoints < 2) return -1;
    *t0 = 0.0;
    *t1 = s->sections[0].npoints - 1.0;
    return 0;
  }
  return get_curve_extents(block, curve_id, t0, t1) == 0 ? 0 : -1;
}

double tol_by_unit_factor(double tol) {
  const double f = run_options.units_factor;
  return f > 0.0 ? tol / f : tol;
}

fit_forcing_scope::fit_forcing_scope(bool on)
    : saved_force(brep_options.make_face_force), saved_flag(edge_fit_forcing) {
  if (on) {
    brep_options.make_face_force = 1;
    edge_fit_forcing = 1;
  }
}

fit_forcing_scope::~fit_forcing_scope() {
  brep_options.make_face_force = saved_force;
  edge_fit_forcing = saved_flag;
}

int pcurve_break_params(const gco::pcurve* pc, std::vector<double>* breaks) {
  int count = 0;
  double* values = nullptr;
  if (pc->kind == 'n') {
    if (!pc->knots) return -1;
    get_distinct_knots(pc->knots, pcurve_knot_count(pc->degree, pc->npoints), pc->degree, &count,
                       &values);
  } else {
    int* mults = nullptr;
    util_uniform_knot_mults(pc->degree, pc->npoints, &count, &values, &mults);
    delete[] mults;
  }
  breaks->assign(values, values + std::max(count, 0));
  delete[] values;
  if (pc->trim_flag == 1 && !breaks->empty()) {
    // Values before the start collapse onto it, past the end onto the end.
    const double start = pc->extents[0], end = pc->extents[1];
    const double eps = 1e-7 * std::fabs(breaks->back() - breaks->front());
    std::vector<double> clipped = {start};
    for (double v : *breaks)
      if (v > start + eps && v < end - eps) clipped.push_back(v);
    clipped.push_back(end);
    breaks->swap(clipped);
  }
  return breaks->size() >= 2 ? 0 : -1;
}

namespace {

double dist3(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(vec_dot(d, d));
}

void set_ends(double* ends, const double* first, const double* last) {
  for (int k = 0; k < 3; ++k) {
    ends[k] = first[k];
    ends[3 + k] = last[k];
  }
}

// A cylinder's, cone's, sphere's or torus's frame axis (analytic_frame_axis) and, when
// box_ok, the parameter box get_surface_param_box gives it, as a sampled run has them: the
// pole line then builds neither again.
struct framed_surface {
  int type = -1;
  const void* rec = nullptr;
  double Y[3] = {0.0, 0.0, 0.0};
  bool box_ok = false;
  double box[4] = {0.0, 0.0, 0.0, 0.0};
};

// Surface points of the block's surface, from the frame when one is given (fs: that surface's).
int surface_points(gco_block* block, int surface_id, const framed_surface* fs, int count,
                   const double* uv, double* out) {
  if (fs) return eval_analytic_points_in_frame(fs->type, fs->rec, fs->Y, count, uv, out);
  return eval_surface_points(block, surface_id, count, uv, out);
}

// The surface's parameter box, from the frame when it has one.
void param_box_of(gco_block* block, int surface_id, const framed_surface* fs, double* box) {
  if (fs && fs->box_ok)
    std::copy(fs->box, fs->box + 4, box);
  else
    get_surface_param_box(block, surface_id, box);
}

// Pole points S0 = S(umin, vmin), S1 = S(umax, vmax) of the parameter box.
int pole_points(gco_block* block, int surface_id, double* box, double* S0, double* S1,
                const framed_surface* fs = nullptr) {
  param_box_of(block, surface_id, fs, box);
  const double uv[4] = {box[0], box[1], box[2], box[3]};
  double P[6];
  if (surface_points(block, surface_id, fs, 2, uv, P) != 0) return -1;
  std::copy(P, P + 3, S0);
  std::copy(P + 3, P + 6, S1);
  return 0;
}

// One of those pole points, S0 (k 0) or S1 (k 1), of an analytic surface: it evaluates point
// by point, so the bits are pole_points's.
int analytic_pole_point(gco_block* block, int surface_id, int k, double* S,
                        const framed_surface* fs) {
  double box[4];
  param_box_of(block, surface_id, fs, box);
  const double uv[2] = {box[2 * k], box[2 * k + 1]};
  return surface_points(block, surface_id, fs, 1, uv, S);
}

// Closed flags and box; a failed query is closed in neither direction (box from the range).
// type: the surface's entity type; box: its range box (get_surface_range or
// get_surface_range_tol) on entry, so where that is the closure's box too only the flags
// are taken.
void closure_of(gco_block* block, int surface_id, int type, int* uclosed, int* vclosed,
                double* box) {
  if (closure_is_range_box(type, gco_slot_at(block, surface_id)->record, uclosed, vclosed))
    return;
  int uc = 0, vc = 0;
  if (check_surface_closed(block, surface_id, &uc, &vc, box) != 0) uc = vc = 0;
  *uclosed = uc;
  *vclosed = vc;
  gco_slot* slot = gco_slot_at(block, surface_id);
  if (type == GCO_PSURFACE) {
    auto* s = static_cast<gco::psurface*>(slot->record);
    s->uclosed = (int16_t)uc;
    s->vclosed = (int16_t)vc;
  }
}

// Break parameters of the edge curve: a pcurve's distinct knots (clipped to its extents when
// trimmed), a string's point indices, otherwise the curve's two extents.
// type: the curve's entity type.
int edge_break_params(gco_block* block, int curve_id, int type, std::vector<double>* breaks) {
  if (type == GCO_PCURVE)
    return pcurve_break_params(static_cast<gco::pcurve*>(gco_slot_at(block, curve_id)->record),
                               breaks);
  double t0 = 0.0, t1 = 0.0;
  if (edge_curve_range(block, curve_id, &t0, &t1) != 0) return -1;
  breaks->clear();
  if (type == GCO_STRING) {
    // Every vertex of the polyline is a break, so no segment is left out and each corner
    // falls on a span end.
    for (int i = 0; i <= (int)std::lround(t1); ++i) breaks->push_back(i);
  } else {
    breaks->assign({t0, t1});
  }
  return 0;
}

// The pole-line table for the running coordinate c (0: a line in u at constant v, 1: a line
// in v at constant u). code: the running direction's degenerate-end code; lo, hi: its box
// limits. q0, q1, qm: the projections of C0, C1 and the midpoint (qm_ok 0 when that
// projection failed; needed only by the rows that take the constant from it).
// [out] p0, p1 (running coordinate), *fixed. Returns 0, or -1 when no row matches.
int pole_line_row(int code, bool LS, bool LE, bool HS, bool HE, int c, double lo, double hi,
                  const double* q0, const double* q1, const double* qm, bool qm_ok, double* p0,
                  double* p1, double* fixed) {
  const int o = 1 - c;
  if ((code == 1 || code == 3) && LS) {
    if (code == 3 && HE) {
      if (!qm_ok) return -1;
      *fixed = qm[o];
      *p0 = lo;
      *p1 = hi;
      return 0;
    }
    if (LE) return -1;
    *fixed = q1[o];
    *p0 = lo;
    *p1 = q1[c];
    if (code == 3 && HS && qm_ok && qm[c] > q1[c]) *p0 = hi;
    return 0;
  }
  if ((code == 1 || code == 3) && LE) {
    if (code == 3 && HS) {
      if (!qm_ok) return -1;
      *fixed = qm[o];
      *p0 = hi;
      *p1 = lo;
      return 0;
    }
    *fixed = q0[o];
    *p0 = q0[c];
    *p1 = lo;
    if (code == 3 && HE && qm_ok && qm[c] > q0[c]) *p1 = hi;
    return 0;
  }
  if ((code == 2 || code == 3) && HS) {
    if (HE) return -1;
    *fixed = q1[o];
    *p0 = hi;
    *p1 = q1[c];
    return 0;
  }
  if ((code == 2 || code == 3) && HE) {
    *fixed = q0[o];
    *p0 = q0[c];
    *p1 = hi;
    return 0;
  }
  return -1;
}

bool analytic_type(int type) {
  return type == GCO_PLANE || type == GCO_CYLINDER || type == GCO_CONE || type == GCO_SPHERE ||
         type == GCO_TORUS;
}

bool analytic_surface(gco_block* block, int surface_id) {
  return analytic_type(edge_entity_type(block, surface_id));
}

int project_uv(gco_block* block, int surface_id, const double* p, double tol, double* uv) {
  double res[9];
  uv[0] = uv[1] = 0.0;
  return project_point_to_surface(p, block, surface_id, tol, 0, 1, res, uv) < 0 ? -1 : 0;
}

}  // namespace

// ---- Plane and pole-line methods -----------------------------------------------------------

int create_edge_curve_on_plane(gco_block* block, int plane_id, int curve_id, int dirn,
                               double* ends, gco::pcurve** out) {
  if (!ends || !out || edge_entity_type(block, plane_id) != GCO_PLANE) return -1;
  const int type = edge_entity_type(block, curve_id);
  gco_slot* slot = gco_slot_at(block, curve_id);
  gco::pcurve* temp = nullptr;
  gco::pcurve* pc = nullptr;
  if (type == GCO_CONIC) {
    if (conic_to_nurbs_pcurve(static_cast<gco::conic*>(slot->record), &temp) != 0) {
      if (temp) free_pcurve(&temp);
      return -1;
    }
    pc = temp;
  } else if (type == GCO_STRING) {
    if (string_to_pcurve(static_cast<gco::string*>(slot->record), &temp) != 0 || !temp) {
      if (temp) free_pcurve(&temp);
      return -1;
    }
    pc = temp;
  } else if (type == GCO_PCURVE) {
    pc = static_cast<gco::pcurve*>(slot->record);
  } else {
    progress_error("Error in creation of edge curve ");
    progress_error("- unsupported curve type %d\n", type);
    return -1;
  }
  const auto* plane = static_cast<const gco::plane*>(gco_slot_at(block, plane_id)->record);
  gco::pcurve* uv = nullptr;
  double e[6];
  int rc;
  if (temp && temp->kind == 'n') {
    // A NURBS conversion of our own is mapped in place: its copy would hold every field the
    // same.
    rc = map_pcurve_to_plane_uv(plane, &temp, e);
    uv = temp;
    temp = nullptr;
  } else {
    rc = pcurve_to_plane_uv(plane, pc, e, &uv);
  }
  if (temp) free_pcurve(&temp);
  if (rc != 0 || !uv) {
    if (uv) free_pcurve(&uv);
    return -1;
  }
  if (dirn <= 0) {
    reverse_pcurve_with_cache(&uv);
    set_ends(ends, e + 3, e);
  } else {
    set_ends(ends, e, e + 3);
  }
  *out = uv;
  return 0;
}

int pole_line_arc_bound = 1;

namespace {

// Largest entry of O^T O - I for the arc's orientation O: how far its frame is from
// orthonormal, which the distance bound below must allow for.
double frame_defect(const gco::conic* c) {
  double worst = 0.0;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      double g = 0.0;
      for (int i = 0; i < 3; ++i) g += c->orient[i][a] * c->orient[i][b];
      worst = std::max(worst, std::fabs(g - (a == b ? 1.0 : 0.0)));
    }
  return worst;
}

// A line point X against an arc edge by the distance of its foot on the circle in X's own
// direction, as the test d > tp would judge it: 1 within tp, 0 farther, -1 when the bound
// cannot tell. That distance is sqrt(h^2 + (rho - r)^2) in the arc's frame (l: X there),
// to rounding and the frame's defect.
int arc_distance_within(const gco::conic* c, double defect, const double* X, const double* l,
                        double tp) {
  const double dx = l[0] - c->vertex[0], dy = l[1] - c->vertex[1], h = l[2] - c->vertex[2];
  const double r = c->hmajor;
  const double rho = std::sqrt(dx * dx + dy * dy);
  const double radial = rho - r;
  const double d = std::sqrt(h * h + radial * radial);
  const double size = std::fabs(X[0]) + std::fabs(X[1]) + std::fabs(X[2]) +
                      std::fabs(c->vertex[0]) + std::fabs(c->vertex[1]) +
                      std::fabs(c->vertex[2]) + std::fabs(r);
  const double slack = (1e-12 + 30.0 * defect) * size;
  if (d + slack < tp) return 1;
  if (d - slack > tp) return 0;
  return -1;
}

// The angular window in which the arc's projection accepts a point's own direction, for
// the two margins a point can get (near the circle or not): the cosine of its half width,
// or full when it is a whole turn. The band test reads only the near margin's; the middle's
// direction and the other margin's cosine wait for a test of single points (finish_arc_window).
struct arc_window {
  double cphi = 0.0, sphi = 0.0;  // direction of the window's middle
  double cos_half[2] = {0.0, 0.0};
  bool full[2] = {false, false};
  bool finished = false;
};

arc_window open_arc_window(const gco::conic* c) {
  constexpr double kPi = 3.14159265358979323846;
  const double s0 = c->start_angle, s1 = c->end_angle, w = s1 - s0;
  double near = 1e-6;  // the margin of a point near the circle, as the projection takes it
  if (w < 0.5 * kPi) near = 0.1 * kPi;
  else if (w < kPi) near = 0.2 * w;
  else if (w < 1.5 * kPi) near = 0.1 * w;
  else if (w < 1.95 * kPi) near = 0.025 * w;
  arc_window a;
  const double m[2] = {1e-6, near};
  for (int k = 0; k < 2; ++k) {
    const double half = 0.5 * w + m[k];
    a.full[k] = !(half < kPi);
  }
  a.cos_half[1] = std::cos(0.5 * w + m[1]);
  return a;
}

void finish_arc_window(const gco::conic* c, arc_window& a) {
  if (a.finished) return;
  const double s0 = c->start_angle, s1 = c->end_angle, w = s1 - s0;
  const double mid = s0 + 0.5 * w;
  a.cphi = std::cos(mid);
  a.sphi = std::sin(mid);
  a.cos_half[0] = std::cos(0.5 * w + 1e-6);
  a.finished = true;
}

// One line point X against an open arc edge, as project_point_to_curve and the test d > tp
// would judge it: 1 within tp, 0 farther, -1 when the bounds cannot tell. A direction of X
// inside the projection's acceptance window (by its cosine, without X's angle) puts the
// foot on X's own side; -1 for any other direction or one too near the window's edge.
int open_arc_point_within(const gco::conic* c, const arc_window& a, double defect,
                          const double* X, double tp) {
  double l[3];
  for (int j = 0; j < 3; ++j) {
    l[j] = 0.0;
    for (int i = 0; i < 3; ++i) l[j] += c->orient[i][j] * X[i];
  }
  const double cx = c->vertex[0], cy = c->vertex[1], r = c->hmajor;
  double eps = 1e-6;
  if (r > 0.0 && 0.01 * r < eps) eps = 0.01 * r;
  const double dx = l[0] - cx, dy = l[1] - cy;
  if (std::fabs(dx) < eps && std::fabs(dy) < eps) return -1;
  const double rho2 = dx * dx + dy * dy;
  const int k = std::fabs(rho2 - r * r) < 0.1 * r * r ? 1 : 0;
  // Along the arc's own side only; the rest (the opposite foot, none) is left to the
  // projection.
  if (!a.full[k] && !((dx * a.cphi + dy * a.sphi) / std::sqrt(rho2) > a.cos_half[k] + 1e-9))
    return -1;
  return arc_distance_within(c, defect, X, l, tp);
}

// As open_arc_point_within for any point within delta of X (a point known only that well):
// 1 when each of its tests has room to spare, so that it gives 1 for every such point; -1
// otherwise.
int open_arc_point_within_near(const gco::conic* c, const arc_window& a, double defect,
                               const double* X, double tp, double delta) {
  double l[3];
  for (int j = 0; j < 3; ++j) {
    l[j] = 0.0;
    for (int i = 0; i < 3; ++i) l[j] += c->orient[i][j] * X[i];
  }
  const double ml = 2.0 * delta;  // how far the point's frame coordinates may move
  const double cx = c->vertex[0], cy = c->vertex[1], r = c->hmajor;
  double eps = 1e-6;
  if (r > 0.0 && 0.01 * r < eps) eps = 0.01 * r;
  const double dx = l[0] - cx, dy = l[1] - cy;
  if (!(std::fabs(dx) >= eps + ml || std::fabs(dy) >= eps + ml)) return -1;
  const double rho2 = dx * dx + dy * dy, rho = std::sqrt(rho2);
  if (!(rho > 4.0 * ml)) return -1;
  const double m2 = 3.0 * rho * ml + 2.0 * ml * ml + 1e-14 * (rho2 + r * r);
  const double g = std::fabs(rho2 - r * r), thr = 0.1 * r * r;
  int k;
  if (g + m2 < thr)
    k = 1;
  else if (g - m2 > thr)
    k = 0;
  else
    return -1;
  if (!a.full[k]) {
    const double cosine = (dx * a.cphi + dy * a.sphi) / rho;
    const double mw = 4.0 * ml / (rho - 2.0 * ml) + 1e-14;
    if (!(cosine - mw > a.cos_half[k] + 1e-9)) return -1;
  }
  const double h = l[2] - c->vertex[2], radial = rho - r;
  const double d = std::sqrt(h * h + radial * radial);
  const double size = std::fabs(X[0]) + std::fabs(X[1]) + std::fabs(X[2]) +
                      std::fabs(c->vertex[0]) + std::fabs(c->vertex[1]) +
                      std::fabs(c->vertex[2]) + std::fabs(r) + 3.0 * delta;
  const double slack = (1e-12 + 30.0 * defect) * size;
  return d + 3.0 * ml + 1e-14 * size + slack < tp ? 1 : -1;
}

// As sphere_line_within, for the whole meridian at once. In the arc's frame the points
// C + R (cos u E + sin u A) run round g + R (cos u a + sin u b) (g, a, b: C less the arc's
// centre, E and A in that frame), which lies within ep of the circle of radius R at the
// angle phi + sg u in the arc's plane; each of open_arc_point_within's tests is bounded over
// that band, the line's range of u and the points' rounding (delta). false when any test
// lacks room.
bool meridian_band_within(const gco::conic* arc, const arc_window& w, double defect,
                          const double* C, const double* E, const double* A, double R,
                          double delta, const double* line_uv, double tp) {
  constexpr double kPi = 3.14159265358979323846, kTwoPi = 2.0 * kPi;
  if (!(R > 0.0)) return false;
  double g[3], a[3], b[3];
  for (int j = 0; j < 3; ++j) {
    g[j] = -arc->vertex[j];
    a[j] = b[j] = 0.0;
    for (int i = 0; i < 3; ++i) {
      g[j] += arc->orient[i][j] * C[i];
      a[j] += arc->orient[i][j] * E[i];
      b[j] += arc->orient[i][j] * A[i];
    }
  }
  const double r = arc->hmajor;
  double size = std::fabs(r) + 3.0 * delta;
  for (int k = 0; k < 3; ++k)
    size += std::fabs(C[k]) + R * (std::fabs(E[k]) + std::fabs(A[k])) + std::fabs(arc->vertex[k]);
  const double ml = 2.0 * delta + 1e-13 * size;  // the frame coordinates' room
  const double na = std::sqrt(a[0] * a[0] + a[1] * a[1]);
  if (!(na > 0.5) || !std::isfinite(size)) return false;
  const double e0 = a[0] / na, e1 = a[1] / na;
  const double sg = a[0] * b[1] - a[1] * b[0] >= 0.0 ? 1.0 : -1.0;
  const double db = std::sqrt((b[0] + sg * e1) * (b[0] + sg * e1) + (b[1] - sg * e0) * (b[1] - sg * e0));
  const double ep = (std::sqrt(g[0] * g[0] + g[1] * g[1]) + R * (std::fabs(na - 1.0) + db)) *
                        (1.0 + 1e-12) + ml;
  if (!(ep < 0.01 * R)) return false;
  // A point's distance from the centre in the plane lies in [R - ep, R + ep].
  double eps = 1e-6;
  if (r > 0.0 && 0.01 * r < eps) eps = 0.01 * r;
  if (!(R - ep > 2.0 * eps)) return false;
  const double near = (std::fabs(R - r) + ep) * (R + ep + std::fabs(r)) +
                      1e-14 * ((R + ep) * (R + ep) + r * r);
  if (!(near * (1.0 + 1e-12) < 0.1 * r * r * (1.0 - 1e-12))) return false;  // every k is 1
  if (!w.full[1]) {
    double ulo = line_uv[0], uhi = line_uv[0];
    for (int i = 1; i <= 10; ++i) {
      ulo = std::min(ulo, line_uv[2 * i]);
      uhi = std::max(uhi, line_uv[2 * i]);
    }
    const double s0 = arc->start_angle, s1 = arc->end_angle;
    const double mid = s0 + 0.5 * (s1 - s0);
    const double phi = std::atan2(e1, e0);
    double lo = phi - mid + std::min(sg * ulo, sg * uhi);
    double hi = phi - mid + std::max(sg * ulo, sg * uhi);
    const double turns = std::nearbyint(0.5 * (lo + hi) / kTwoPi);
    lo -= turns * kTwoPi;
    hi -= turns * kTwoPi;
    const double xi = 1e-12 * (1.0 + std::fabs(phi) + std::fabs(mid) + std::fabs(ulo) +
                               std::fabs(uhi) + kTwoPi * std::fabs(turns));
    const double turn = std::max(std::fabs(lo), std::fabs(hi)) + 1.5708 * ep / (R - ep) + xi;
    // The angle from the window's middle is at most turn < pi, so its cosine at least cos(turn).
    if (!(turn < kPi)) return false;
    if (!(std::cos(turn) - 1e-12 > w.cos_half[1] + 1e-9)) return false;
  }
  const double hm = std::fabs(g[2]) + R * std::sqrt(a[2] * a[2] + b[2] * b[2]) + ml;
  const double qm = std::fabs(R - r) + ep;
  const double d = std::sqrt(hm * hm + qm * qm) * (1.0 + 1e-12);
  return d + 1e-14 * size + (1e-12 + 30.0 * defect) * size < tp;
}

// Whether every pole-line point of a sphere's meridian (line_uv, 11 (u, v), u running) lies
// within tp of the open arc as open_arc_point_within judges the evaluated points, told from
// points got with a rotation from the line's second point on (4 sines and cosines, not 11)
// and known to within a bound of their distance from the evaluated ones. false when any
// test lacks room or the evaluation's frame cannot be built.
// Yf (may be null): the frame axis, unit(A x X), when the caller has it.
bool sphere_line_within(const gco::sphere* s, const gco::conic* arc, arc_window& a,
                        double defect, const double* line_uv, double tp, const double* Yf) {
  const double* C = s->point;
  const double* X = s->ref_axis;
  const double* A = s->axis;
  const double R = s->radius;
  double Y[3];
  if (Yf)
    std::copy(Yf, Yf + 3, Y);
  else if (vec_unit_cross_inline(A, X, Y, 1e-6) != 0)
    return false;
  const double v = line_uv[1];
  double cv, sv;
  // A meridian at a quarter turn takes its cosine and sine from the table (the same values).
  if (analytic_quarter_table != 1 || !quarter_turn_cos_sin(quarter_table(), v, &cv, &sv))
    cv = std::cos(v), sv = std::sin(v);
  double E[3];
  for (int k = 0; k < 3; ++k) E[k] = cv * X[k] + sv * Y[k];
  double frame = 0.0;
  for (int k = 0; k < 3; ++k) frame += std::fabs(X[k]) + std::fabs(Y[k]) + std::fabs(A[k]);
  const double delta =
      1e-11 * (std::fabs(C[0]) + std::fabs(C[1]) + std::fabs(C[2]) + std::fabs(R) * frame);
  if (!std::isfinite(delta) || !std::isfinite(R)) return false;
  if (meridian_band_within(arc, a, defect, C, E, A, R, delta, line_uv, tp)) return true;
  finish_arc_window(arc, a);
  const double u1 = line_uv[2], h = line_uv[4] - u1;
  const double ch = std::cos(h), sh = std::sin(h);
  double cu = std::cos(u1), su = std::sin(u1);
  for (int i = 0; i <= 10; ++i) {
    double c = cu, sn = su;
    if (i == 0 || i == 10) {
      c = std::cos(line_uv[2 * i]);
      sn = std::sin(line_uv[2 * i]);
    }
    double P[3];
    for (int k = 0; k < 3; ++k) P[k] = C[k] + R * c * E[k] + R * sn * A[k];
    if (open_arc_point_within_near(arc, a, defect, P, tp, delta) != 1) return false;
    if (i >= 1) {
      const double nc = cu * ch - su * sh, ns = su * ch + cu * sh;
      cu = nc;
      su = ns;
    }
  }
  return true;
}

// Whether X lies, by a bound of its distance from the arc's whole circle, farther than thr
// from wherever the arc's projection may put its foot (always on that circle): false when
// the bound cannot tell or the arc's frame is not near orthonormal.
// defect: frame_defect(c).
bool arc_far_from(const gco::conic* c, double defect, const double* X, double thr) {
  if (c->type != 'a' || !(c->hmajor > 0.0)) return false;
  if (!(defect < 1e-6)) return false;
  double l[3];
  for (int j = 0; j < 3; ++j) {
    l[j] = 0.0;
    for (int i = 0; i < 3; ++i) l[j] += c->orient[i][j] * X[i];
  }
  return arc_distance_within(c, defect, X, l, thr) == 0;
}

// What curve_range_from_pole evaluated, for the pole-line method to use again: the curve at
// the normalised parameters 0, 0.5 and 1, and the pole points with the box.
struct pole_probe {
  bool curve_ok = false;
  double P[9];
  bool poles_ok = false;
  double box[4], S0[3], S1[3];
  bool defect_ok = false;  // the arc's frame_defect, once taken
  double defect = 0.0;
  int far[2] = {-1, -1};  // arc_far_from of S0, S1 at the probe's reach, once taken
  const framed_surface* fs = nullptr;  // the surface's frame, when the caller has it
};

int range_from_pole(gco_block* block, int surface_id, int curve_id, int ucode, int vcode,
                    double tol, int* found, double range[2], pole_probe* pr) {
  if (!found || !range) return -1;
  *found = 0;
  const double f = run_options.units_factor;
  const double tp = (f > 0.0001 && f < 10000.0) ? 0.1 / f : tol;
  const double tn[3] = {0.0, 0.5, 1.0};
  double* P = pr->P;
  if (eval_gco_curve(block, curve_id, 3, tn, 1, P) != 0) return -1;
  pr->curve_ok = true;
  const double L = dist3(P, P + 3) + dist3(P + 3, P + 6);
  double t0 = 0.0, t1 = 0.0;
  if (edge_curve_range(block, curve_id, &t0, &t1) != 0) return -1;
  const double* S0 = pr->S0;
  const double* S1 = pr->S1;
  if (!pr->poles_ok && pole_points(block, surface_id, pr->box, pr->S0, pr->S1, pr->fs) != 0)
    return -1;
  pr->poles_ok = true;
  // A pole point far from an arc edge's circle can hit nothing: no projection then.
  const gco::conic* arc = edge_entity_type(block, curve_id) == GCO_CONIC
                              ? static_cast<const gco::conic*>(gco_slot_at(block, curve_id)->record)
                              : nullptr;
  int hit = 0;
  auto test = [&](const double* S) {
    if (pole_line_arc_bound == 1 && arc && arc->type == 'a' && arc->hmajor > 0.0) {
      if (!pr->defect_ok) {
        pr->defect = frame_defect(arc);
        pr->defect_ok = true;
      }
      int& far = pr->far[S == S0 ? 0 : 1];
      if (far < 0) far = arc_far_from(arc, pr->defect, S, std::max(tol, tp)) ? 1 : 0;
      if (far == 1) return;
    }
    double foot[3], s = 0.0, d = 0.0;
    // An arc's parameter first: its foot and distance are read only inside the range.
    if (arc && arc->type == 'a' && (arc_point_param(arc, S, &s) != 0 || !(t0 < s && s < t1)))
      return;
    // A NURBS curve whose control points lie beyond the reach: no foot would be taken.
    if (curve_hull_farther_than(block, curve_id, S, std::max(tol, tp))) return;
    if (project_point_to_curve_tol(block, curve_id, S, tol, foot, &s, &d) != 0) return;
    if (!(t0 < s && s < t1)) return;
    if (!(d < tol || (d < tp && (L > 10.0 * tp || L > 100.0 * d)))) return;
    if ((s - t0) < 0.2 * (t1 - s)) {
      t0 = s;
      hit = 1;
    } else if ((t1 - s) < 0.2 * (s - t0)) {
      t1 = s;
      hit = 1;
    }
  };
  if (ucode == 1 || ucode == 3 || vcode == 1 || vcode == 3) test(S0);
  if (ucode == 2 || ucode == 3 || vcode == 2 || vcode == 3) test(S1);
  if (hit) {
    *found = 1;
    range[0] = t0;
    range[1] = t1;
  }
  return 0;
}

}  // namespace

int curve_range_from_pole(gco_block* block, int surface_id, int curve_id, int ucode,
                          int vcode, double tol, int* found, double range[2]) {
  pole_probe pr;
  return range_from_pole(block, surface_id, curve_id, ucode, vcode, tol, found, range, &pr);
}

namespace {

// create_pole_edge_uv_line; fs (may be null): the surface's frame and box.
int pole_edge_uv_line(gco_block* block, int surface_id, int curve_id, int ucode, int vcode,
                      double tol, int dirn, double* ends, gco::pcurve** out,
                      const framed_surface* fs) {
  if (!ends || !out || (ucode == 0 && vcode == 0)) return -1;
  const double tp = tol;
  int found = 0;
  double range[2] = {0.0, 1.0};
  pole_probe pr;
  pr.fs = fs;
  // An arc edge farther from both pole points than the probe reaches: no cut at a pole (the
  // probe skips them), and no end within tp of one, as every point of the arc is that far.
  if (pole_line_arc_bound == 1 && edge_entity_type(block, curve_id) == GCO_CONIC) {
    const auto* arc = static_cast<const gco::conic*>(gco_slot_at(block, curve_id)->record);
    const double f = run_options.units_factor;
    const double reach = std::max(tp, (f > 0.0001 && f < 10000.0) ? 0.1 / f : tp);
    // A line at one pole only (code 1 or 2 of the running direction) is made only with an
    // end near that pole (pole_line_row): an arc far from it ends the method, whatever the
    // other pole, which is then not evaluated.
    const int code = ucode != 0 ? ucode : vcode;
    if (arc->type == 'a' && arc->hmajor > 0.0 && (code == 1 || code == 2) &&
        analytic_surface(block, surface_id)) {
      double S[3];
      if (analytic_pole_point(block, surface_id, code - 1, S, fs) == 0) {
        pr.defect = frame_defect(arc);
        pr.defect_ok = true;
        if (arc_far_from(arc, pr.defect, S, reach)) return -1;
      }
    }
    if (arc->type == 'a' && arc->hmajor > 0.0 &&
        pole_points(block, surface_id, pr.box, pr.S0, pr.S1, fs) == 0) {
      pr.poles_ok = true;
      if (!pr.defect_ok) pr.defect = frame_defect(arc);
      pr.defect_ok = true;
      pr.far[0] = arc_far_from(arc, pr.defect, pr.S0, reach) ? 1 : 0;
      if (pr.far[0] == 1) pr.far[1] = arc_far_from(arc, pr.defect, pr.S1, reach) ? 1 : 0;
      if (pr.far[0] == 1 && pr.far[1] == 1) return -1;
    }
  }
  if (range_from_pole(block, surface_id, curve_id, ucode, vcode, tp, &found, range, &pr) != 0)
    found = 0;
  // A conic evaluates point by point, so its ends and middle from the probe are the values
  // a fresh evaluation gives.
  const bool conic = edge_entity_type(block, curve_id) == GCO_CONIC && pr.curve_ok;
  double C[6];
  if (found) {
    if (eval_gco_curve(block, curve_id, 2, range, 0, C) != 0) return -1;
  } else if (conic) {
    std::copy(pr.P, pr.P + 3, C);
    std::copy(pr.P + 6, pr.P + 9, C + 3);
  } else {
    const double tn[2] = {0.0, 1.0};
    if (eval_gco_curve(block, curve_id, 2, tn, 1, C) != 0) return -1;
  }
  const double* C0 = C;
  const double* C1 = C + 3;
  double box[4], S0[3], S1[3];
  if (pr.poles_ok) {
    std::copy(pr.box, pr.box + 4, box);
    std::copy(pr.S0, pr.S0 + 3, S0);
    std::copy(pr.S1, pr.S1 + 3, S1);
  } else if (pole_points(block, surface_id, box, S0, S1, fs) != 0) {
    return -1;
  }
  const bool LS = dist3(S0, C0) < tp, LE = dist3(S0, C1) < tp;
  const bool HS = dist3(S1, C0) < tp, HE = dist3(S1, C1) < tp;
  if (!LS && !LE && !HS && !HE) return -1;

  const double ptol = 0.01 * tp;
  double q0[2], q1[2], qm[2], mid[3];
  // A conic on an analytic surface has all three points at hand, and the closed form
  // projects them with one frame; only their (u, v) are needed.
  double three[9], q[6];
  bool together = false;
  // A line through both poles takes its constant from the middle alone (pole_line_row), and
  // the closed form projects each point on its own, failing only for the frame.
  const int code_c = ucode != 0 ? ucode : vcode;
  const bool middle_only = code_c == 3 && ((LS && HE) || (!LS && LE && HS));
  if (conic && analytic_surface(block, surface_id)) {
    std::copy(pr.P + 3, pr.P + 6, three);
    std::copy(C0, C0 + 3, three + 3);
    std::copy(C1, C1 + 3, three + 6);
    const int n = middle_only ? 1 : 3, type = edge_entity_type(block, surface_id);
    const void* rec = gco_slot_at(block, surface_id)->record;
    together = (fs ? project_points_closed_form_uv_in_frame(three, n, type, rec, fs->Y, q)
                   : project_points_closed_form_uv(three, n, type, rec, q)) == 0;
  }
  bool qm_ok = true;
  if (together) {
    std::copy(q, q + 2, qm);
    if (middle_only) {
      q0[0] = q0[1] = q1[0] = q1[1] = 0.0;
    } else {
      std::copy(q + 2, q + 4, q0);
      std::copy(q + 4, q + 6, q1);
    }
  } else {
    if (project_uv(block, surface_id, C0, ptol, q0) != 0) return -1;
    if (project_uv(block, surface_id, C1, ptol, q1) != 0) return -1;
    const double half = 0.5;
    if (conic) std::copy(pr.P + 3, pr.P + 6, mid);
    qm_ok = (conic || eval_gco_curve(block, curve_id, 1, &half, 1, mid) == 0) &&
            project_uv(block, surface_id, mid, ptol, qm) == 0;
  }
  if (!qm_ok) qm[0] = qm[1] = 0.0;
  // c: the running coordinate (0 u, 1 v).
  const int c = ucode != 0 ? 0 : 1;
  const int code = c == 0 ? ucode : vcode;
  const double lo = box[c], hi = box[c + 2];
  double p0 = 0.0, p1 = 0.0, fixed = 0.0;
  if (pole_line_row(code, LS, LE, HS, HE, c, lo, hi, q0, q1, qm, qm_ok, &p0, &p1, &fixed) != 0)
    return -1;

  // The surface along the line must follow the curve. An analytic surface evaluates point by
  // point and fails only for its frame, so its 11 points come from one call.
  double line_uv[22], line_pts[33];
  for (int i = 0; i <= 10; ++i) {
    double p = p0 + i * (p1 - p0) / 10.0;
    if (i == 0) p = p0 + 0.02 * (p1 - p0);
    if (i == 10) p = p1 - 0.02 * (p1 - p0);
    line_uv[2 * i + c] = p;
    line_uv[2 * i + 1 - c] = fixed;
  }
  // An open arc: its parameters would only tell a closed curve's direction (below), so
  // each point needs only the distance of its foot.
  const gco::conic* arc = nullptr;
  double defect = 0.0;
  arc_window window;
  if (pole_line_arc_bound == 1 && conic) {
    arc = static_cast<const gco::conic*>(gco_slot_at(block, curve_id)->record);
    int closed = 0;
    double cr[2];
    if (arc->type != 'a' || !(arc->hmajor > 0.0) || !(arc->end_angle > arc->start_angle) ||
        !((defect = pr.defect_ok ? pr.defect : frame_defect(arc)) < 1e-6) ||
        (check_curve_closed(gco_slot_at(block, curve_id), &closed, cr) == 0 && closed))
      arc = nullptr;
    else
      window = open_arc_window(arc);
  }
  // On a sphere's meridian every point may be told within without evaluating it; then no
  // point is projected and none counts as going down.
  const bool all_within =
      arc && c == 0 && edge_entity_type(block, surface_id) == GCO_SPHERE &&
      sphere_line_within(static_cast<const gco::sphere*>(gco_slot_at(block, surface_id)->record),
                         arc, window, defect, line_uv, tp, fs ? fs->Y : nullptr);
  int downs = 0;
  if (!all_within) {
    if (arc) finish_arc_window(arc, window);
    const bool batched = analytic_surface(block, surface_id) &&
                         surface_points(block, surface_id, fs, 11, line_uv, line_pts) == 0;
    double prev = 0.0;
    for (int i = 0; i <= 10; ++i) {
      double* X = line_pts + 3 * i;
      double foot[3], s = 0.0, d = 0.0;
      if (!batched && eval_surface_points(block, surface_id, 1, line_uv + 2 * i, X) != 0)
        return -1;
      const int within = arc ? open_arc_point_within(arc, window, defect, X, tp) : -1;
      if (within == 0) return -1;
      if (within == -1 &&
          (project_point_to_curve(block, curve_id, X, foot, &s, &d) != 0 || d > tp))
        return -1;
      if (i > 0 && s < prev) ++downs;
      prev = s;
    }
  }
  if (downs == 10) {
    int closed = 0;
    double cr[2];
    if (check_curve_closed(gco_slot_at(block, curve_id), &closed, cr) == 0 && closed)
      std::swap(p0, p1);
  }
  double a[2], b[2];
  a[c] = p0;
  a[1 - c] = fixed;
  b[c] = p1;
  b[1 - c] = fixed;
  gco::pcurve* line = nullptr;
  create_uv_line(a[0], a[1], b[0], b[1], &line);
  if (!line) return -1;
  if (dirn > 0) {
    set_ends(ends, C0, C1);
  } else {
    reverse_uv_line(line);
    set_ends(ends, C1, C0);
  }
  *out = line;
  return 0;
}

}  // namespace

int create_pole_edge_uv_line(gco_block* block, int surface_id, int curve_id, int ucode,
                             int vcode, double tol, int dirn, double* ends, gco::pcurve** out) {
  return pole_edge_uv_line(block, surface_id, curve_id, ucode, vcode, tol, dirn, ends, out,
                           nullptr);
}

// ---- Projection of the samples -------------------------------------------------------------

namespace {

// On an analytic surface whose frame builds, the closed form gives every point without a
// start value, so the walks below reduce to one projection per point: the same values.
// Returns 0, or -1 (nothing written) when the closed form does not apply.
int closed_form_samples(const double* points, int N, gco_block* block, int surface_id,
                        double* surface, double* uv) {
  if (!analytic_surface(block, surface_id)) return -1;
  return project_points_closed_form(points, N, edge_entity_type(block, surface_id),
                                    gco_slot_at(block, surface_id)->record, surface, uv);
}

// Samples far apart on a surface that winds round many times (a thread's flank) can take a
// foot on another turn, a pitch off, and the walk carries it on. A sample whose foot lies
// over a hundred tolerances away and a hundred times farther than the nearest sample's is
// projected again from the uv of its neighbour towards that nearest sample (going outward
// from it, so the neighbour is settled first), and keeps the new foot when it is nearer.
void settle_far_samples(const double* points, int N, gco_block* block, int surface_id,
                        double tol, double* surface, double* uv) {
  if (N < 2) return;
  std::vector<double> d2((size_t)N);
  int best = 0;
  for (int i = 0; i < N; ++i) {
    d2[(size_t)i] = vec_dist2_inline(points + 3 * (size_t)i, surface + 9 * (size_t)i);
    if (d2[(size_t)i] < d2[(size_t)best]) best = i;
  }
  const double floor2 = std::max(1e4 * tol * tol, 1e4 * d2[(size_t)best]);
  auto settle = [&](int i, int from) {
    if (d2[(size_t)i] <= floor2) return;
    double s9[9], w[2] = {uv[2 * (size_t)from], uv[2 * (size_t)from + 1]};
    if (project_point_to_surface(points + 3 * (size_t)i, block, surface_id, tol, 1, 1, s9, w) < 0)
      return;
    const double d = vec_dist2_inline(points + 3 * (size_t)i, s9);
    if (!(d < d2[(size_t)i])) return;
    d2[(size_t)i] = d;
    std::copy(s9, s9 + 9, surface + 9 * (size_t)i);
    uv[2 * (size_t)i] = w[0];
    uv[2 * (size_t)i + 1] = w[1];
  };
  for (int i = best + 1; i < N; ++i) settle(i, i - 1);
  for (int i = best - 1; i >= 0; --i) settle(i, i + 1);
}

int project_samples_walked(const double* points, int count, gco_block* block, int surface_id,
                           double tol, double* surface, double* uv);

}  // namespace

int project_samples_to_surface(const double* points, int count, gco_block* block,
                               int surface_id, double tol, double* surface, double* uv) {
  if (!points || count < 1 || !surface || !uv) return -1;
  const int cf = closed_form_samples(points, count, block, surface_id, surface, uv);
  if (cf == 0) return 0;
  if (project_samples_walked(points, count, block, surface_id, tol, surface, uv) != 0) return -1;
  settle_far_samples(points, count, block, surface_id, tol, surface, uv);
  return 0;
}

namespace {

int project_samples_walked(const double* points, int count, gco_block* block, int surface_id,
                           double tol, double* surface, double* uv) {
  const int N = count;
  const psurface_setup_scope setups;
  if (psurface_point_list_uv(points, N, block, surface_id, tol, surface, uv) == 0) return 0;
  const int b = N / 2;
  if (project_point_list_to_surface(points + 3 * (size_t)b, N - b, block, surface_id, tol,
                                    surface + 9 * (size_t)b, uv + 2 * (size_t)b) < 0)
    return -1;
  if (b == 0) return 0;
  double box[4] = {0.0, 0.0, 1.0, 1.0};
  get_surface_param_box(block, surface_id, box);
  // The first half walks backwards from the middle: P(b-1) .. P(0).
  // The walk writes every slot of the first b, so the lists are kept per thread and only
  // grown (never cleared).
  static thread_local std::vector<double> rp_kept, rs_kept, ru_kept;
  if (rp_kept.size() < 3 * (size_t)b) rp_kept.resize(3 * (size_t)b);
  if (rs_kept.size() < 9 * (size_t)b) rs_kept.resize(9 * (size_t)b);
  if (ru_kept.size() < 2 * (size_t)b) ru_kept.resize(2 * (size_t)b);
  double* rp = rp_kept.data();
  double* rs = rs_kept.data();
  double* ru = ru_kept.data();
  for (int i = 0; i < b; ++i) std::copy(points + 3 * (size_t)(b - 1 - i), points + 3 * (size_t)(b - i), &rp[3 * (size_t)i]);
  const double* ub = uv + 2 * (size_t)b;
  double start[2] = {ub[0], ub[1]};
  if (N - b >= 2) {
    const double* Pb = points + 3 * (size_t)b;
    const double dn[3] = {Pb[0] - Pb[3], Pb[1] - Pb[4], Pb[2] - Pb[5]};
    const double dp[3] = {Pb[0] - Pb[-3], Pb[1] - Pb[-2], Pb[2] - Pb[-1]};
    const double a = vec_dot(dn, dn), c = vec_dot(dp, dp);
    const double r = (c > 0.5 * a || a < 0.0001) ? 0.5 : c / a;
    const double* un = uv + 2 * (size_t)(b + 1);
    for (int k = 0; k < 2; ++k) {
      const double lo = box[k], hi = box[k + 2];
      double s = ub[k];
      if (std::fabs(ub[k] - un[k]) < 0.25 * (hi - lo)) s = ub[k] + r * (ub[k] - un[k]);
      if (s < lo) s = ub[k] >= lo ? lo : std::max(s, ub[k]);
      if (s > hi) s = ub[k] <= hi ? hi : std::min(s, ub[k]);
      start[k] = s;
    }
  }
  const double* sb = surface + 9 * (size_t)b;
  double normal[3];
  vec_cross_fwd(sb + 3, sb + 6, normal);
  ru[0] = start[0];
  ru[1] = start[1];
  if (walk_point_list_uv(rp, b, block, surface_id, tol, normal, rs, ru) < 0)
    return -1;
  for (int i = 0; i < b; ++i) {
    const int j = b - 1 - i;
    std::copy(&rs[9 * (size_t)i], &rs[9 * (size_t)i] + 9, surface + 9 * (size_t)j);
    std::copy(&ru[2 * (size_t)i], &ru[2 * (size_t)i] + 2, uv + 2 * (size_t)j);
  }
  return 0;
}

}  // namespace

int keep_psurface_samples_in_box(gco_block* block, int surface_id, int N, double* surface,
                                 double* uv) {
  gco_slot* slot = gco_slot_at(block, surface_id);
  if (!slot || !slot->header || !slot->record || slot->header->type != GCO_PSURFACE) return 0;
  auto* s = static_cast<gco::psurface*>(slot->record);
  int uc = 0, vc = 0;
  double box[4] = {0.0, 0.0, 1.0, 1.0};
  psurface_closed(s, &uc, &vc, box);
  psurface_param_box(s, box);
  const bool closed[2] = {uc != 0, vc != 0};
  // The bounds are taken once: the box went out to the closure test, so the stores below
  // would otherwise make each sample read it again.
  double lo[2], hi[2], hair[2];
  for (int c = 0; c < 2; ++c) {
    lo[c] = box[c];
    hi[c] = box[c + 2];
    hair[c] = 1e-9 * (hi[c] - lo[c]);
  }
  for (int i = 0; i < N; ++i) {
    double* q = uv + 2 * (size_t)i;
    bool moved = false;
    for (int c = 0; c < 2; ++c) {
      if (closed[c]) continue;
      if (q[c] < lo[c] - hair[c]) q[c] = lo[c], moved = true;
      else if (q[c] > hi[c] + hair[c]) q[c] = hi[c], moved = true;
    }
    if (moved && eval_surface_points_derivs(block, surface_id, 1, q, surface + 9 * (size_t)i) != 0)
      return -1;
  }
  return 0;
}

// ---- The sampled method ------------------------------------------------------------------

int sampled_lazy_images = 1;
int sampled_skip_resnap = 1;
int sampled_points_first = 1;
int sampled_shared_frame = 1;

namespace {

constexpr double kHalfPi = 1.5707963267948966;

// The fit is tested at its samples only, and a cubic over a long span can leave the curve
// by more than the tolerance between them. Each span whose fitted uv misses the curve at a
// middle between two samples (across the curve: a shift along it is no miss) by more than
// tol plus the larger projection gap of those two samples (how far the surface itself lies
// from the curve there) is flagged in failed. Returns the count flagged; -1 when an
// evaluation fails.
int flag_midpoint_misses(gco_block* block, int surface_id, int curve_id, gco::pcurve* fit,
                         const uv_fit_samples& smp, int m, double tol, std::vector<int>* failed) {
  const int N = (int)smp.params.size(), S = (N - 1) / m;
  if (N < 2 || S < 1 || (int)failed->size() < S) return 0;
  static thread_local std::vector<double> kept_room;
  std::vector<double> own_room;
  const size_t n = (size_t)N - 1;
  double* const t = scratch_room(kept_room, own_room, 15 * n);
  double* const C = t + n;
  double* const uvw = C + 6 * n;
  double* const uv = uvw + 3 * n;
  double* const P = uv + 2 * n;
  for (int j = 0; j + 1 < N; ++j) t[j] = 0.5 * (smp.params[j] + smp.params[j + 1]);
  if (eval_gco_curve_tangents(block, curve_id, N - 1, t, 0, C) != 0 ||
      eval_pcurve_points(fit, N - 1, t, 0, uvw) != 0)
    return -1;
  for (int j = 0; j + 1 < N; ++j) uv[2 * j] = uvw[3 * j], uv[2 * j + 1] = uvw[3 * j + 1];
  if (eval_surface_points(block, surface_id, N - 1, uv, P) != 0) return -1;
  // Each sample's gap serves the middles on both its sides: the last one made is kept.
  int gap_at = -1;
  double gap_kept = 0.0;
  auto gap = [&](int j) {
    if (j != gap_at) {
      const double* a = &smp.surface[9 * (size_t)j];
      const double* b = &smp.curve[6 * (size_t)j];
      const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
      gap_kept = std::sqrt(vec_dot_inline(d, d));
      gap_at = j;
    }
    return gap_kept;
  };
  int flagged = 0;
  for (int j = 0; j + 1 < N; ++j) {
    const int span = std::min(j / m, S - 1);
    if ((*failed)[span] != 0) continue;
    const double* c = &C[6 * (size_t)j];
    const double r[3] = {P[3 * (size_t)j] - c[0], P[3 * (size_t)j + 1] - c[1],
                         P[3 * (size_t)j + 2] - c[2]};
    const double tt = vec_dot_inline(c + 3, c + 3), rr = vec_dot_inline(r, r);
    const double rt = vec_dot_inline(r, c + 3);
    const double along = tt > 0.0 ? rt * rt / tt : 0.0;
    const double across = std::sqrt(std::max(0.0, rr - along));
    const double g0 = gap(j), g1 = gap(j + 1);
    if (across > tol + std::max(g0, g1)) {
      (*failed)[span] = -1;
      ++flagged;
    }
  }
  return flagged;
}

// Bounds, from the (u, v) alone, of a cylinder's, cone's, sphere's or torus's first
// derivatives and of the distance between two of its points, whatever the evaluations'
// rounding: enough to tell that snapping to the box edges moves no sample and that an iso
// line fits, before the samples' images are computed.
struct analytic_bounds {
  int type = -1;
  double lo = 0.0;  // the frame's combinations a E + b A, E, dE/dv for a^2 + b^2 = 1 are at
  double hi = 0.0;  // least lo and at most hi long
  double R = 0.0, r = 0.0, sa = 0.0;  // radius (major), minor radius, cone half-angle sine
  double centre = 0.0;                // |C| summed over its coordinates
  // Taken once from the fields above by the very operations the bounds below would do:
  double Rr = 0.0;                           // |R| + |r|
  double ceiling[2] = {HUGE_VAL, HUGE_VAL};  // derivative_ceiling where it does not depend on u
  double floor_base[2] = {-1.0, -1.0};  // derivative_floor's f lo (1 - 1e-9), -1 where f needs u
  double Y[3] = {0.0, 0.0, 0.0};  // the frame axis, for the closed form to take as it is
};

// type, rec: the surface's entity type and record; Yf (may be null): its frame axis
// (analytic_frame_axis), when the caller has it.
bool analytic_bounds_of(int type, const void* rec, const double* Yf, analytic_bounds* b) {
  if (type < 0) return false;
  const double *C = nullptr, *X = nullptr, *A = nullptr;
  double R = 0.0, r = 0.0, sa = 0.0;
  switch (type) {
    case GCO_CYLINDER: {
      const auto* s = static_cast<const gco::cylinder*>(rec);
      C = s->point, X = s->ref_axis, A = s->axis, R = s->radius;
      break;
    }
    case GCO_CONE: {
      const auto* s = static_cast<const gco::cone*>(rec);
      C = s->point, X = s->ref_axis, A = s->axis, R = s->radius, sa = cone_angle_sin(s->angle);
      break;
    }
    case GCO_SPHERE: {
      const auto* s = static_cast<const gco::sphere*>(rec);
      C = s->point, X = s->ref_axis, A = s->axis, R = s->radius;
      break;
    }
    case GCO_TORUS: {
      const auto* s = static_cast<const gco::torus*>(rec);
      C = s->point, X = s->ref_axis, A = s->axis, R = s->major_radius, r = s->minor_radius;
      break;
    }
    default:
      return false;
  }
  // The evaluation's frame, the stricter of the two: when it builds, so does the
  // projection's, with the same third axis.
  double* Y = b->Y;
  if (Yf)
    std::copy(Yf, Yf + 3, Y);
  else if (vec_unit_cross_inline(A, X, Y, 1e-6) != 0)
    return false;
  const double nx = vec_dot_inline(X, X), ny = vec_dot_inline(Y, Y), na = vec_dot_inline(A, A);
  const double m = std::min({nx, ny, na}) - std::fabs(vec_dot_inline(X, Y)) -
                   std::fabs(vec_dot_inline(X, A)) - std::fabs(vec_dot_inline(Y, A));
  if (!(m > 0.25)) return false;
  b->type = type;
  b->lo = std::sqrt(m) * (1.0 - 1e-9);
  b->hi = (std::sqrt(nx) + std::sqrt(ny) + std::sqrt(na)) * (1.0 + 1e-9);
  b->R = R, b->r = r, b->sa = sa;
  b->centre = std::fabs(C[0]) + std::fabs(C[1]) + std::fabs(C[2]);
  b->Rr = std::fabs(R) + std::fabs(r);
  double f[2] = {0.0, 0.0};
  switch (type) {
    case GCO_CYLINDER: f[0] = 1.0, f[1] = std::fabs(R); break;
    case GCO_CONE: f[0] = 1.0, f[1] = -1.0; break;
    case GCO_SPHERE: f[0] = std::fabs(R), f[1] = -1.0; break;
    default: f[0] = std::fabs(r), f[1] = std::max(0.0, std::fabs(R) - std::fabs(r)); break;
  }
  for (int c = 0; c < 2; ++c)
    b->floor_base[c] = f[c] < 0.0 ? -1.0 : f[c] * b->lo * (1.0 - 1e-9);
  switch (type) {
    case GCO_CYLINDER: b->ceiling[0] = 1.0 * b->hi, b->ceiling[1] = std::fabs(R) * b->hi; break;
    case GCO_CONE: b->ceiling[0] = 1.0 * b->hi; break;
    case GCO_SPHERE: b->ceiling[0] = b->ceiling[1] = std::fabs(R) * b->hi; break;
    default: b->ceiling[0] = std::fabs(r) * b->hi, b->ceiling[1] = b->Rr * b->hi; break;
  }
  return std::isfinite(b->hi) && std::isfinite(b->centre) && std::isfinite(R) &&
         std::isfinite(r) && std::isfinite(sa);
}

// Rounding allowance of a point or derivative of the surface near (u, v).
double rounding_of(const analytic_bounds& b, double u, double v) {
  return 1e-11 * (b.centre + (b.Rr + std::fabs(u) + std::fabs(v) + 1.0) * b.hi);
}

// Lower bounds of |dS/du| (c 0) and |dS/dv| (c 1) at (u, v); 0 when none is known.
double derivative_floor(const analytic_bounds& b, const double* uv, int c) {
  double base = b.floor_base[c];
  if (base < 0.0) {  // a cone's or a sphere's v derivative, which depends on u
    const double u = uv[0];
    double f;
    if (b.type == GCO_CONE)
      f = std::fabs(b.R + u * b.sa);
    else  // cos u lies above its chord on [-pi/2, pi/2].
      f = std::fabs(u) < kHalfPi ? std::fabs(b.R) * (1.0 - std::fabs(u) / kHalfPi) : 0.0;
    base = f * b.lo * (1.0 - 1e-9);
  }
  const double low = base - rounding_of(b, uv[0], uv[1]);
  return low > 0.0 ? low : 0.0;
}

// Upper bound of |dS/du| (c 0) or |dS/dv| (c 1) anywhere |u| <= ua.
double derivative_ceiling(const analytic_bounds& b, double ua, int c) {
  // Only a cone's v derivative grows with u; the others were taken once.
  if (b.type == GCO_CONE && c == 1) return (std::fabs(b.R) + ua) * b.hi;
  return b.ceiling[c];
}

// std::nearbyint in the rounding to nearest the program runs in, without the library call:
// adding and taking away 1.5 * 2^52 rounds a value of magnitude below 2^51 to a whole number,
// ties to even; others go to the library. Only the sign of a zero result may differ.
double nearest_whole(double x) {
  constexpr double kShift = 6755399441055744.0, kLimit = 2251799813685248.0;
  if (!(std::fabs(x) < kLimit)) return std::nearbyint(x);
  return (x + kShift) - kShift;  // no identity for IEEE arithmetic: kept as written
}

// How far apart coordinate c of p and q are for the surface: in v (and a sphere's or
// torus's u) the formulas repeat every 2 pi, so a whole number of turns (an unwrap) counts
// only by its rounding.
double coordinate_gap(const analytic_bounds& b, int c, double p, double q) {
  constexpr double kTwoPi = 6.283185307179586;
  const double d = p - q;
  const double err = 1e-15 * (std::fabs(p) + std::fabs(q) + 1.0);
  // Within half a turn the nearest whole number of turns is none. (Here |d| >= 3, so d less
  // a zero number of turns is d whatever the zero's sign.)
  if (!(std::fabs(d) < 3.0) && (c == 1 || b.type == GCO_SPHERE || b.type == GCO_TORUS)) {
    const double turns = nearest_whole(d / kTwoPi);
    return std::fabs(d - turns * kTwoPi) + err;
  }
  return std::fabs(d) + err;
}

// The samples' (u, v) as the closed form gave them, where their images were (or would be)
// computed.
struct iso_bound_context {
  const analytic_bounds* b;
  const double* raw;
};

// iso_line_bound's distance: sample i's own point (its closed-form image at raw (u, v))
// against the evaluation at its (u, v) with coordinate c = value: a move in each coordinate.
double iso_distance_bound(const void* ctx, int i, const double* uv, int c, double value) {
  const auto& x = *static_cast<const iso_bound_context*>(ctx);
  const analytic_bounds& b = *x.b;
  const double* q = x.raw + 2 * (size_t)i;
  const double t0 = c == 0 ? value : uv[0], t1 = c == 1 ? value : uv[1];
  const double ua = std::max(std::fabs(t0), std::fabs(q[0]));
  const double va = std::max(std::fabs(t1), std::fabs(q[1]));
  const double d = derivative_ceiling(b, ua, 0) * coordinate_gap(b, 0, t0, q[0]) +
                   derivative_ceiling(b, ua, 1) * coordinate_gap(b, 1, t1, q[1]);
  return (d + rounding_of(b, ua, va)) * (1.0 + 1e-9);
}

// Whether snap_uv_to_box_edges(uv, surface, N, tol, box) would leave every sample as it
// is: each coordinate either on a box edge already or farther from it than any tolerance
// the snapping can take (tol over the length of a derivative, never the fallback).
bool snapping_moves_nothing(const analytic_bounds& b, const double* uv, int N, double tol,
                            const double* box) {
  if (N < 3) return true;
  const double ru = box[2] - box[0], rv = box[3] - box[1];
  if (!(ru > 0.0) || !(rv > 0.0) || !(tol > 0.0)) return false;
  const double min_u = tol / ru * (1.0 + 1e-9), min_v = tol / rv * (1.0 + 1e-9);
  // Division is monotone, so tol over the least length is the largest quotient.
  double least = HUGE_VAL;
  for (int i = 1; i <= N - 2; ++i) {
    const double lu = derivative_floor(b, uv + 2 * i, 0), lv = derivative_floor(b, uv + 2 * i, 1);
    if (!(lu >= min_u) || !(lv >= min_v)) return false;
    least = std::min({least, lu, lv});
  }
  const double reach = tol / least * (1.0 + 1e-9);
  // x != lo is |x - lo| > 0 (gradual underflow; a NaN fails both), so each test is two
  // comparisons, taken for every sample without branches (a sample's u and v as the two
  // lanes of the same operations where the machine has them).
#if defined(__SSE2__)
  const __m128d lo = _mm_loadu_pd(box), hi = _mm_loadu_pd(box + 2);
  const __m128d zero = _mm_setzero_pd(), far = _mm_set1_pd(reach);
  const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
  __m128d near = zero;
  for (int i = 0; i < N; ++i) {
    const __m128d x = _mm_loadu_pd(uv + 2 * i);
    const __m128d dl = _mm_and_pd(_mm_sub_pd(x, lo), magnitude);  // std::fabs's bits
    const __m128d dh = _mm_and_pd(_mm_sub_pd(x, hi), magnitude);
    near = _mm_or_pd(near, _mm_and_pd(_mm_cmpgt_pd(dl, zero), _mm_cmplt_pd(dl, far)));
    near = _mm_or_pd(near, _mm_and_pd(_mm_cmpgt_pd(dh, zero), _mm_cmplt_pd(dh, far)));
  }
  return _mm_movemask_pd(near) == 0;
#else
  bool near = false;
  for (int i = 0; i < N; ++i)
    for (int k = 0; k < 2; ++k) {
      const double x = uv[2 * i + k];
      const double dl = std::fabs(x - box[k]), dh = std::fabs(x - box[k + 2]);
      near |= (dl > 0.0) & (dl < reach);
      near |= (dh > 0.0) & (dh < reach);
    }
  return !near;
#endif
}

// snap_length_bounds' bounds at a sample's (u, v).
void derivative_length_bounds(const void* ctx, const double* uv, double* out) {
  const auto& b = *static_cast<const analytic_bounds*>(ctx);
  const double slack = rounding_of(b, uv[0], uv[1]);
  for (int c = 0; c < 2; ++c) {
    out[2 * c] = derivative_floor(b, uv, c);
    out[2 * c + 1] = derivative_ceiling(b, std::fabs(uv[0]), c) * (1.0 + 1e-9) + slack;
  }
}

// Work arrays of one run. Edges come one after another, so a few sets are kept per thread
// and handed out cleared (empty, their room kept); a set that grew large is let go. The
// samples' parameters, curve and surface values, uv derivatives, points and saved surface
// points keep their old size: the run sizes them and writes every slot before one is read,
// and a resize that shrinks or stays within the old size writes nothing.
struct sampled_work {
  uv_fit_samples smp;
  std::vector<double> pts, kept, raw;
  std::vector<int> scratch;
  void clear() {
    for (std::vector<double>* v : {&smp.breaks, &smp.uv, &smp.saved_curve, &smp.saved_uv, &kept,
                                   &raw})
      v->clear();
    smp.failed.clear();
    scratch.clear();
    smp.max_spans = 0;
  }
  bool large() const { return smp.surface.capacity() > 90000 || smp.breaks.capacity() > 10000; }
};

struct sampled_work_pool {
  static constexpr int kKept = 4;
  sampled_work* sets[kKept] = {};
  int count = 0;
  ~sampled_work_pool() {
    for (int i = 0; i < count; ++i) delete sets[i];
  }
};
thread_local sampled_work_pool work_pool;

struct work_lease {
  sampled_work* w;
  work_lease() : w(work_pool.count > 0 ? work_pool.sets[--work_pool.count] : new sampled_work) {
    w->clear();
  }
  ~work_lease() {
    if (work_pool.count < sampled_work_pool::kKept && !w->large())
      work_pool.sets[work_pool.count++] = w;
    else
      delete w;
  }
  work_lease(const work_lease&) = delete;
  work_lease& operator=(const work_lease&) = delete;
};

// Work state of one run; vectors release themselves on every path.
struct sampled_run {
  gco_block* block;
  int surface_id;
  int curve_id;
  int dirn;
  const uv_sampling_settings& st;
  int ucode = 0, vcode = 0;
  int uclosed = 0, vclosed = 0;
  bool plane = false;
  double box[4] = {0.0, 0.0, 1.0, 1.0};
  surface_knot_lines lines;
  bool lines_built = false;
  work_lease lease;
  uv_fit_samples& smp = lease.w->smp;
  // The exact measures of the reprojecting passes, made when the first such pass runs (most
  // runs end before one).
  std::optional<reproj_error_memo> measures;
  int m = 4;

  sampled_run(gco_block* b, int s, int c, int d, const uv_sampling_settings& settings)
      : block(b), surface_id(s), curve_id(c), dirn(d), st(settings) {}
  ~sampled_run() { free_fit_arrays(&lines); }
  sampled_run(const sampled_run&) = delete;
  sampled_run& operator=(const sampled_run&) = delete;

  int N() const { return (int)smp.params.size(); }
  int B() const { return (int)smp.breaks.size(); }
  bool pole() const { return ucode > 0 || vcode > 0; }
  void dump() {
    dump_uv_fit_failure(block, surface_id, curve_id, smp.saved_curve.data(),
                        smp.saved_surface.data(), smp.saved_uv.data(),
                        (int)smp.saved_uv.size() / 2);
  }
  // stype, ctype: the surface's and the curve's entity types, which nothing here changes.
  int run(int stype, int ctype, double* ends, gco::pcurve** out);
};

int sampled_run::run(int stype, int ctype, double* ends, gco::pcurve** out) {
  plane = stype == GCO_PLANE;
  if (plane && create_edge_curve_on_plane(block, surface_id, curve_id, dirn, ends, out) == 0)
    return 0;
  double rbox[4] = {0.0, 0.0, 1.0, 1.0};
  if (st.range_with_tol)
    get_surface_range_tol(block, surface_id, 0.001, &ucode, &vcode, rbox);
  else
    get_surface_range(block, surface_id, &ucode, &vcode, rbox);
  double tp = tol_by_unit_factor(0.001);
  // A cylinder's, cone's, sphere's or torus's frame axis is built once for the pole line and
  // the derivative bounds.
  const void* srec = gco_slot_at(block, surface_id)->record;
  framed_surface frame;
  const framed_surface* fs = nullptr;
  bool closed_yet = false;
  if (sampled_shared_frame == 1 && pole() && !plane && analytic_type(stype)) {
    frame.type = stype;
    frame.rec = srec;
    if (analytic_frame_axis(stype, srec, frame.Y) == 0) fs = &frame;
    if (fs && stype == GCO_CONE) {
      // A cone's pole line seldom ends the run (its edges mostly miss the apex), and its
      // closure, which reads and changes nothing else, gives the box the pole points need.
      std::copy(rbox, rbox + 4, box);
      closure_of(block, surface_id, stype, &uclosed, &vclosed, box);
      closed_yet = true;
      frame.box_ok = true;
      std::copy(box, box + 4, frame.box);
    }
  }
  if (pole() &&
      pole_edge_uv_line(block, surface_id, curve_id, ucode, vcode, tp, dirn, ends, out, fs) == 0)
    return 0;
  if (!closed_yet) {
    std::copy(rbox, rbox + 4, box);
    closure_of(block, surface_id, stype, &uclosed, &vclosed, box);
  }
  // The knot lines serve refinement only, and are read from a surface record nothing here
  // changes: they wait until a refinement needs them (most runs end before one).
  auto build_lines = [&]() {
    if (!lines_built) build_surface_knot_lines(block, surface_id, &lines);
    lines_built = true;
  };

  if (edge_break_params(block, curve_id, ctype, &smp.breaks) != 0) return -1;
  const int B0 = B();
  if (B0 < 2) return -1;
  const int G = B0 > 25 ? 6400 / B0 + 1 : 256;
  const int capacity = (B0 - 1) * G;  // spans refinement may reach
  smp.max_spans = capacity;
  const int N0 = m * (B0 - 1) + 1;
  smp.params.resize(N0);
  for (int l = 0; l + 1 < B0; ++l) {
    const double b0 = smp.breaks[l], b1 = smp.breaks[l + 1];
    for (int j = 0; j < m; ++j) smp.params[l * m + j] = b0 + (b1 - b0) * j / m;
  }
  smp.params[N0 - 1] = smp.breaks[B0 - 1];
  smp.curve.resize(6 * (size_t)N0);
  smp.surface.resize(9 * (size_t)N0);
  smp.uv.resize(2 * (size_t)N0);
  std::vector<double>& pts = lease.w->pts;
  pts.resize(3 * (size_t)N0);
  // An arc's or a polyline's points are the same bits with or without tangents (one formula,
  // failing alike), so an edge that ends as an iso line never takes them: they wait until a
  // fitting pass needs them.
  bool tangents_due = false;
  if (sampled_points_first == 1 &&
      ((ctype == GCO_CONIC &&
        static_cast<const gco::conic*>(gco_slot_at(block, curve_id)->record)->type == 'a') ||
       ctype == GCO_STRING)) {
    if (eval_gco_curve(block, curve_id, N0, smp.params.data(), 0, pts.data()) != 0) return -1;
    tangents_due = true;
  } else {
    if (eval_gco_curve_tangents(block, curve_id, N0, smp.params.data(), 0, smp.curve.data()) != 0)
      return -1;
    for (int i = 0; i < N0; ++i)
      std::copy(&smp.curve[6 * (size_t)i], &smp.curve[6 * (size_t)i] + 3, &pts[3 * (size_t)i]);
  }
  // On a cylinder, cone, sphere or torus the closed form gives the (u, v) first; their images
  // (points and derivatives) are computed only when a step needs them: not when bounds of
  // the derivatives decide the snapping and show the iso line fits.
  analytic_bounds bounds;
  std::vector<double>& raw = lease.w->raw;
  bool lazy = sampled_lazy_images == 1 && !plane && analytic_bounds_of(stype, srec, fs ? fs->Y : nullptr, &bounds) &&
              project_points_closed_form_uv_in_frame(pts.data(), N0, stype, srec, bounds.Y,
                                                     smp.uv.data()) == 0;
  if (lazy)
    raw = smp.uv;
  else if (project_samples_to_surface(pts.data(), N0, block, surface_id, st.proj_tol,
                                      smp.surface.data(), smp.uv.data()) != 0 ||
           keep_psurface_samples_in_box(block, surface_id, N0, smp.surface.data(),
                                        smp.uv.data()) != 0)
    return -1;
  if (uclosed || vclosed) unwrap_uv_points(smp.uv.data(), N0, uclosed, vclosed, box);
  auto images = [&]() {
    lazy = false;
    return closed_form_images_in_frame(N0, stype, srec, bounds.Y, raw.data(),
                                       smp.surface.data()) == 0;
  };
  snap_length_bounds lengths;
  lengths.bounds = derivative_length_bounds;
  lengths.ctx = &bounds;
  // Only an iso line can be made without the images, and only when the ends share a
  // coordinate; most samples lie nowhere near a box edge, which the first test tells at
  // less cost.
  // unmoved: this snapping moved no sample, so the first pass's, on the same samples (no
  // unwrap between), would move none either and is left out.
  bool unmoved = false;
  const double* uvL = smp.uv.data() + 2 * (size_t)(N0 - 1);
  if (lazy && !(std::fabs(smp.uv[0] - uvL[0]) < 1e-3 || std::fabs(smp.uv[1] - uvL[1]) < 1e-3)) {
    if (!images()) return -1;
    unmoved = snap_uv_to_box_edges_moved(smp.uv.data(), smp.surface.data(), N0, st.snap_tol, box) == 0;
  } else if (lazy && !snapping_moves_nothing(bounds, smp.uv.data(), N0, st.snap_tol, box) &&
             snap_uv_to_box_edges_bounded(smp.uv.data(), N0, st.snap_tol, box, lengths) != 0) {
    if (!images()) return -1;
    unmoved = snap_uv_to_box_edges_moved(smp.uv.data(), smp.surface.data(), N0, st.snap_tol, box) == 0;
  } else if (!lazy && !plane) {
    unmoved = snap_uv_to_box_edges_moved(smp.uv.data(), smp.surface.data(), N0, st.snap_tol, box) == 0;
  }

  double T = st.fit_tol;
  gco::pcurve* fit = nullptr;
  int iso = 1;  // 1: not tried yet
  if (lazy) {
    const iso_bound_context ctx{&bounds, raw.data()};
    iso_line_bound ib;
    ib.distance = iso_distance_bound;
    ib.ctx = &ctx;
    iso = fit_uv_iso_line_bounded(block, surface_id, curve_id, nullptr, smp.uv.data(), N0, T, &ib,
                                  &fit);
    if (iso != 0 && !images()) return -1;
  }
  if (iso != 0) {
    smp.saved_surface.resize(3 * (size_t)N0);
    for (int i = 0; i < N0; ++i)
      std::copy(&smp.surface[9 * (size_t)i], &smp.surface[9 * (size_t)i] + 3,
                &smp.saved_surface[3 * (size_t)i]);
  }
  if (iso == 1)
    iso = fit_uv_iso_line(block, surface_id, curve_id, pts.data(), smp.uv.data(), N0,
                          T, &fit) == 0 ? 0 : -1;
  bool ok = iso == 0;
  if (!ok) {
    // The curve points and uv samples of the first sampling, for the failure dump; the
    // iso-line test changes neither, and the pass loop sets up its own derivatives and flags.
    smp.saved_curve = pts;
    smp.saved_uv = smp.uv;
    if (tangents_due &&
        eval_gco_curve_tangents(block, curve_id, N0, smp.params.data(), 0, smp.curve.data()) != 0)
      return -1;
    tangents_due = false;
  }
  int relax = 0, streak = 0, split = 4;
  // The first and last five uv samples before the pole fix.
  std::vector<double>& kept = lease.w->kept;
  std::vector<int>& scratch = lease.w->scratch;
  for (int k = 0; k < 12 && !ok; ++k) {
    int N = this->N();
    if (k == st.doubling_pass) T *= 2.0;
    if ((uclosed && (k > 0 || st.unwrap_u_every_pass)) || (vclosed && k > 0)) {
      unwrap_uv_points(smp.uv.data(), N, uclosed, vclosed, box);
      unmoved = false;
    }
    if (!plane && !(k == 0 && unmoved && sampled_skip_resnap == 1))
      snap_uv_to_box_edges(smp.uv.data(), smp.surface.data(), N, st.snap_tol, box);
    smp.derivs.resize(2 * (size_t)N);  // written in full, or the run fails
    if (compute_uv_tangents(smp.curve.data(), smp.surface.data(), smp.uv.data(),
                            smp.params.data(), N, ucode, vcode, box, smp.derivs.data()) != 0)
      return -1;
    kept.clear();
    if (pole()) {
      if (N > 10) {
        kept.assign(smp.uv.begin(), smp.uv.begin() + 10);
        kept.insert(kept.end(), smp.uv.end() - 10, smp.uv.end());
      }
      if (fix_uv_pole_ends(smp.uv.data(), smp.derivs.data(), N, st.snap_tol, ucode, vcode, box) != 0)
        return -1;
    }
    smp.failed.assign(B() - 1, 0);
    {
      // A fit that keeps missing exactly one span late in the loop is forced, for this fit only.
      fit_forcing_scope forcing(k > 8 && streak > 2);
      if (k < 5)
        ok = fit_uv_hermite_segments(smp.uv.data(), smp.derivs.data(), smp.surface.data(),
                                     smp.curve.data(), smp.params.data(), N, m, T, relax, k, &fit,
                                     smp.failed.data()) == 0;
      else
        ok = fit_uv_hermite_segments_reproj(block, surface_id, curve_id, smp.uv.data(),
                                            smp.derivs.data(), smp.surface.data(),
                                            smp.curve.data(), smp.params.data(), N, m, T, relax,
                                            k, &fit, smp.failed.data(),
                                            measures ? &*measures : &measures.emplace()) == 0;
    }
    if (!ok && k == 5 && pole()) {
      tp *= 10.0;
      if (pole_edge_uv_line(block, surface_id, curve_id, ucode, vcode, tp, dirn, ends, &fit,
                            fs) == 0) {
        // Reversed again at the end, so the line keeps the pole-line method's orientation.
        if (dirn <= 0) reverse_pcurve_with_cache(&fit);
        ok = true;
      }
    }
    // The plain passes' fits are also held to the curve between their samples, while a
    // refinement can still split the spans that miss (each into at most m); where it cannot,
    // or the test cannot be made, the fit stands.
    if (ok && k < 5 && relax == 0 && fit && !(fit->degree == 1 && fit->npoints == 2)) {
      scratch.assign(B() - 1, 0);
      const int missed = flag_midpoint_misses(block, surface_id, curve_id, fit, smp, m, T,
                                              &scratch);
      if (missed > 0 && B() - 1 + m * missed < capacity) {
        smp.failed = scratch;
        free_pcurve(&fit);
        ok = false;
      }
    }
    if (ok) break;
    int F = 0;
    for (int s = 0; s + 1 < B(); ++s) F += smp.failed[s] != 0;
    streak = F == 1 ? streak + 1 : 0;
    if ((k == 3 && pole()) || k == 5) relax = 1;
    const bool code3 = ucode == 3 || vcode == 3;
    if (k > 1 && B() > 10 && ((F == 2 && code3) || (F == 1 && pole()))) {
      if (spans_failed_at_poles(smp.uv.data(), N, F, smp.failed.data(), B(), 0.001, ucode, vcode,
                                box) == 0) {
        fit_forcing_scope forcing(true);
        scratch.assign(B() - 1, 0);
        ok = fit_uv_hermite_segments(smp.uv.data(), smp.derivs.data(), smp.surface.data(),
                                     smp.curve.data(), smp.params.data(), N, m, T, relax, k, &fit,
                                     scratch.data()) == 0;
      }
    } else if (k == 6 && pole()) {
      if (spans_failed_at_poles(smp.uv.data(), N, F, smp.failed.data(), B(), 0.001, ucode, vcode,
                                box) == 0)
        T *= 10.0;
    }
    if (ok) break;
    if (k < 11 && B() + F < capacity) {
      if (k < 3) split = B() + 3 * F < capacity ? 4 : 1;
      if (pole() && N > 10 && kept.size() == 20) {
        std::copy(kept.begin(), kept.begin() + 10, smp.uv.begin());
        std::copy(kept.begin() + 10, kept.end(), smp.uv.end() - 10);
      }
      build_lines();
      if (refine_uv_spans(block, surface_id, curve_id, k, split, &smp, m, &lines) != 0) return -1;
    } else if (st.forced_last_resort) {
      std::vector<int> flags = smp.failed;
      if (fit_uv_edge_curve_forced(block, surface_id, curve_id, smp.uv.data(), smp.derivs.data(),
                               smp.surface.data(), smp.curve.data(), smp.params.data(), N, m, T,
                               relax, k, &fit, flags.data()) == 0) {
        ok = true;
        break;
      }
      dump();
      return -1;
    } else {
      dump();
      return -1;
    }
  }
  if (!ok || !fit) return -1;
  const int N = this->N();
  const double* first = tangents_due ? &lease.w->pts[0] : &smp.curve[0];
  const double* last =
      tangents_due ? &lease.w->pts[3 * (size_t)(N - 1)] : &smp.curve[6 * (size_t)(N - 1)];
  if (dirn <= 0) {
    // Every iso-line test makes its line with create_uv_line.
    if (iso == 0)
      reverse_uv_line(fit);
    else
      reverse_pcurve_with_cache(&fit);
    set_ends(ends, last, first);
  } else {
    set_ends(ends, first, last);
  }
  *out = fit;
  return 0;
}

}  // namespace

int run_sampled_uv_method(gco_block* block, int surface_id, int curve_id, int dirn,
                          const uv_sampling_settings& settings, double* ends, gco::pcurve** out) {
  const int ctype = edge_entity_type(block, curve_id);
  const int stype = edge_entity_type(block, surface_id);
  if (!ends || !out || ctype < 0 || stype < 0) return -1;
  try {
    const cone_angle_scope angle;
    sampled_run r(block, surface_id, curve_id, dirn, settings);
    return r.run(stype, ctype, ends, out);
  } catch (const std::bad_alloc&) {
    progress_error("could not allocate enough memory");
    return -1;
  }
}

int create_edge_curve_uv_sampled(gco_block* block, int surface_id, int curve_id, int dirn,
                                 double tol, double* ends, gco::pcurve** out) {
  uv_sampling_settings st;
  double T = tol;
  if (edge_entity_type(block, curve_id) == GCO_CONIC) {
    const auto* c = static_cast<const gco::conic*>(gco_slot_at(block, curve_id)->record);
    if (c->type == 'a' && c->hmajor > 0.0) T = std::min(T, 0.1 * c->hmajor);
  }
  st.fit_tol = T;
  st.proj_tol = 0.05 * T;
  st.snap_tol = 0.2 * T;
  st.range_with_tol = 1;
  st.doubling_pass = 4;
  return run_sampled_uv_method(block, surface_id, curve_id, dirn, st, ends, out);
}

int create_edge_curve_uv_pcurve(gco_block* block, int surface_id, int curve_id, int dirn,
                                double tol, double* ends, gco::pcurve** out) {
  if (edge_entity_type(block, curve_id) != GCO_PCURVE) return -1;
  uv_sampling_settings st;
  st.fit_tol = tol;
  st.proj_tol = 0.05 * tol;
  st.snap_tol = 0.2 * tol;
  st.range_with_tol = 0;
  st.doubling_pass = 10;
  st.unwrap_u_every_pass = 1;
  return run_sampled_uv_method(block, surface_id, curve_id, dirn, st, ends, out);
}
