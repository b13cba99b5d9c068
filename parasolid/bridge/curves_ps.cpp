/*
 * Turns GCO edge geometry into kernel curves and points, choosing the creator by the slot's type.
 * Conics and strings that need a B-curve become a temporary pcurve first and then take the
 * pcurve's route: build the definition, drop superfluous knots, call CRBSPC. Where direction is
 * applied, it is worked into the data beforehand, by reversing points and knots or flipping axes,
 * not by a later kernel call. Coordinates and radii are divided by ps_length_scale on the way to
 * the kernel, so the GCO records keep their own units.
 */
#include "parasolid/bridge/curves_ps.h"

#include <cmath>
#include <vector>

#include "brep/prep/degen_pcurve.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/uniform_knots.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/curve_to_pcurve.h"
#include "parasolid/bridge/ps_interface.h"
#include "platform/parasolid/ki.h"

namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// With dim 4 the weight counts as a fourth coordinate, so points in line in space can still fail
// the straightness test through their weights.
double distance(const double* a, const double* b, int dim) {
  double s = 0.0;
  for (int k = 0; k < dim; ++k) s += (a[k] - b[k]) * (a[k] - b[k]);
  return std::sqrt(s);
}

// The kernel's definition of a pcurve in the direction of use: n + order knots, dim reals a
// point (x, y, z scaled, then the weight when rational).
struct bcurve_def {
  int dim = 3;
  int order = 2;
  int n = 0;
  std::vector<double> points;
  std::vector<double> knots;
};

// Gives -1 and leaves def untouched when the record cannot make a curve; def is filled by swaps at
// the end, after the last check. The record is only read.
int build_bcurve_def(const gco::pcurve* pc, int direction, bcurve_def* def) {
  const int degree = pc->degree;
  const int n = pc->npoints;
  if (degree < 1 || n < degree + 1 || !pc->points) return -1;
  if (pc->kind == 'n' && !pc->knots) return -1;
  const int order = degree + 1;
  // The record has n + degree - 1 knots, two fewer than the kernel takes, so they go to positions
  // 1 to nk - 2 and the end values are doubled. A cubic with 4 points has nk 8: 0 0 0 1 1 1
  // becomes 0 0 0 0 1 1 1 1.
  const int nk = n + order;
  std::vector<double> K(static_cast<size_t>(nk));
  if (pc->kind == 'n') {
    for (int i = 0; i < nk - 2; ++i) K[i + 1] = pc->knots[i];
  } else {
    util_uniform_knots(degree, nk - 2, K.data() + 1);
  }
  K[0] = K[1];
  K[nk - 1] = K[nk - 2];
  if (pc->kind == 'n' && direction < 0) {
    std::vector<double> M(K.size());
    // Each knot becomes its distance from the last one, taken backwards, so the sequence still
    // rises and starts at 0: 0 0 1 3 3 becomes 0 0 2 3 3.
    for (int j = 0; j < nk; ++j) M[j] = K[nk - 1] - K[nk - 1 - j];
    K.swap(M);
  }

  const int dim = pc->rational > 0 ? 4 : 3;
  const double scale = ps_length_scale;
  std::vector<double> P(static_cast<size_t>(dim) * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const int src = direction < 0 ? n - 1 - i : i;
    // GCO points take four reals each even when the curve is not rational, hence the stride of 4
    // here against dim in P.
    const double* q = pc->points + 4 * src;
    for (int k = 0; k < 3; ++k) P[dim * i + k] = (q[k] + pc->origin[k]) / scale;
    if (dim == 4) P[dim * i + 3] = q[3];
  }
  def->dim = dim;
  def->order = order;
  def->n = n;
  def->points.swap(P);
  def->knots.swap(K);
  return 0;
}

// Interior knots of multiplicity degree at which the curve runs straight on are removed with
// the control point the curve passes through there; the later knots are shifted where the
// spacing must change for that point to stay on the curve at the knot. The knot's point and
// its neighbours are found from the degree (for the cubic P[o-4], P[o-3], P[o-2]): fixed
// offsets would test the wrong points at other degrees. Degree 1 is left alone: there every
// knot is such a knot and the points are the curve itself.
void remove_straight_c0_knots(bcurve_def* def, double tol) {
  const int dim = def->dim;
  const int degree = def->order - 1;
  if (degree < 2) return;
  std::vector<double>& K = def->knots;
  std::vector<double>& P = def->points;
  int n = def->n;
  double t = K[degree];
  int w = 1;
  // w counts the equal knots that end at o. The walk acts at the last knot of a group, when the
  // next one lies farther on and the multiplicity is exactly degree.
  for (int o = def->order; o <= n - 1; ++o) {
    if (K[o] - t < tol) {
      ++w;
    } else {
      t = K[o];
      w = 1;
    }
    if (w != degree || !(K[o + 1] - t > tol)) continue;
    const double* E = &P[static_cast<size_t>(dim) * (o - degree - 1)];
    const double* D = &P[static_cast<size_t>(dim) * (o - degree)];
    const double* C = &P[static_cast<size_t>(dim) * (o - degree + 1)];
    const double cd = distance(C, D, dim), de = distance(D, E, dim), ce = distance(C, E, dim);
    // Straight means that the way through D is no longer than the direct one, to one part in 1e7:
    // cd 2, de 1 and ce 3 pass, while a bend or a doubling back at D makes ce shorter. de is a
    // divisor below and must not be 0.
    if (!((cd + de) * 1e-7 > std::fabs(cd + de - ce)) || !(de > 0.0)) continue;
    // D lies at the fraction de / ce of the way from E to C, and F is the next knot that gives the
    // same fraction. With the previous knot 0, this one 1, de 1 and ce 3, F is 3; a next knot of 2
    // then moves up by 1.
    const double F = K[o - degree] + (K[o] - K[o - degree]) * ce / de;
    if (std::fabs(K[o + 1] - F) > tol) {
      const double shift = F - K[o + 1];
      // All later knots move by the same amount, which keeps their spacing and so the shape of the
      // later spans.
      for (size_t j = static_cast<size_t>(o) + 1; j < K.size(); ++j) K[j] += shift;
    }
    K.erase(K.begin() + o);
    const auto d_at = P.begin() + static_cast<std::ptrdiff_t>(dim) * (o - degree);
    P.erase(d_at, d_at + dim);
    --n;
    // After the erase K[o] is the former next knot, so it opens a new group and the loop goes on
    // behind it.
    t = K[o];
    w = 1;
  }
  def->n = n;
}

// Gives 0 for a curve made, 1 for a kernel refusal with its code in *ifail, and -1 when no
// definition can be built.
int make_bcurve(gco::pcurve* pc, int direction, int* tag, int* ifail) {
  // A failed trim leaves the record as it was; the curve is then made untrimmed.
  if (pc->trim_flag && trim_pcurve_to_extents(&pc) != 0) {
    progress_error("Error trimming gco curve \n");
    run_status.write_status = 1;
  }
  bcurve_def def;
  if (build_bcurve_def(pc, direction, &def) != 0) return -1;
  std::vector<double>& K = def.knots;
  // Relative to the knot range, 1e-7 for 0 to 1 and 1e-4 for 0 to 1000. It is taken before the
  // removal, which changes both n and the knots.
  const double tol = 1e-7 * (K[def.n] - K[0]);
  remove_straight_c0_knots(&def, tol);
  // A knot that falls back by less than tol is raised to the one before it, so that rounding does
  // not hand the kernel a decreasing sequence.
  for (size_t i = 1; i < K.size(); ++i)
    if (K[i] < K[i - 1] && K[i - 1] - K[i] < tol) K[i] = K[i - 1];
  const int zero = 0;
  int result = 0;
  CRBSPC(&def.dim, &def.order, &def.n, def.points.data(), K.data(), &zero, &result, tag, ifail);
  return *ifail == 0 ? 0 : 1;
}

// The trim limits come from asking the kernel for the parameters of the arc's end points, so they
// do not depend on where its circle has parameter zero. *tag is written only on success.
int trimmed_circle_ps(const gco::conic* c, int direction, int circle, int* tag) {
  const double ends[2] = {direction > 0 ? 0.0 : 1.0, direction > 0 ? 1.0 : 0.0};
  double pts[6];
  if (eval_arc_points(c, 2, ends, 1, pts) != 0) return -1;
  for (double& v : pts) v /= ps_length_scale;
  int ifail = 0;
  double t0 = 0.0, t1 = 0.0;
  ENPAPC(&circle, pts, &t0, &ifail);
  if (ifail != 0) return ifail;
  // An arc that crosses the circle's zero gives t1 below t0 and gets one period added: 5.5 and 0.5
  // become 5.5 and about 6.78.
  ENPAPC(&circle, pts + 3, &t1, &ifail);
  if (ifail != 0) return ifail;
  // A full turn's ends meet: its trim is the whole period, not the empty one between them.
  if (std::fabs(c->end_angle - c->start_angle) >= kTwoPi - 1e-9)
    t1 = t0 + kTwoPi;
  else if (t1 < t0)
    t1 += kTwoPi;
  int trimmed = 0;
  CRTRCU(&circle, &t0, &t1, &trimmed, &ifail);
  if (ifail != 0) return ifail;
  *tag = trimmed;
  return 0;
}

int conic_as_bcurve_ps(const gco::conic* c, int direction, int* tag) {
  gco::pcurve* pc = nullptr;
  if (conic_to_nurbs_pcurve(c, &pc) != 0 || !pc) return -1;
  const int rc = create_pcurve_ps(pc, direction, tag);
  free_pcurve(&pc);
  return rc;
}

// The columns of orient are the axes of the conic's own frame: (0, 0, 1) gives the third column,
// which is the normal used below.
void conic_frame_point(const gco::conic* c, const double v[3], double out[3]) {
  for (int i = 0; i < 3; ++i)
    out[i] = c->orient[i][0] * v[0] + c->orient[i][1] * v[1] + c->orient[i][2] * v[2];
}

void conic_centre_normal(const gco::conic* c, int direction, double centre[3], double normal[3]) {
  conic_frame_point(c, c->vertex, centre);
  for (int i = 0; i < 3; ++i) {
    centre[i] /= ps_length_scale;
    normal[i] = c->orient[i][2] * direction;
  }
}

}  // namespace

int create_pcurve_ps(gco::pcurve* pc, int direction, int* tag) {
  *tag = 0;
  if (!pc) return -1;
  int ifail = 0;
  int rc = make_bcurve(pc, direction, tag, &ifail);
  // Only a kernel refusal leads to a second attempt, and only when fix_degen_pcurve answers 1.
  // ifail then holds the code of the second attempt.
  if (rc == 1 && ps_bridge_options.fix_degen &&
      fix_degen_pcurve(pc, 0.00001 / run_options.units_factor) == 1)
    rc = make_bcurve(pc, direction, tag, &ifail);
  // A record the kernel cannot be given at all (no points or knots) reports -1 as its code.
  if (rc != 0) return report_ps_error("Error %d in creation of pcurve\n", rc == 1 ? ifail : -1);
  return 0;
}

int create_circle_ps(const gco::conic* c, int direction, int* tag) {
  double centre[3], normal[3];
  conic_centre_normal(c, direction, centre, normal);
  const double radius = c->hmajor / ps_length_scale;
  int ifail = 0;
  CRCICU(centre, normal, &radius, tag, &ifail);
  if (ifail != 0) return report_ps_error("Error %d in circle creation\n", ifail);
  return 0;
}

int create_ellipse_ps(const gco::conic* c, int direction, int* tag) {
  double centre[3], normal[3], major[3];
  conic_centre_normal(c, direction, centre, normal);
  // theta turns the major axis within the conic's plane: 0 gives the first column of orient, a
  // quarter turn the second. Flipping both normal and major axis leaves their cross product, the
  // minor direction, unchanged.
  const double axis[3] = {std::cos(c->theta), std::sin(c->theta), 0.0};
  conic_frame_point(c, axis, major);
  for (double& v : major) v *= direction;
  const double rmajor = c->hmajor / ps_length_scale;
  const double rminor = c->hminor / ps_length_scale;
  int ifail = 0;
  CRELCU(centre, normal, &rmajor, major, &rminor, tag, &ifail);
  if (ifail != 0) return report_ps_error("Error %d in ellipse creation\n", ifail);
  return 0;
}

int create_conic_curve_ps(const gco::conic* c, int direction, int* tag) {
  *tag = 0;
  if (!c) return -1;
  switch (c->type) {
    case 'a': {
      // The circle goes to a local first, so *tag stays 0 when the trim fails.
      int circle = 0;
      if (create_circle_ps(c, direction, &circle) != 0) return -1;
      if (!ps_bridge_options.pstrim) {
        *tag = circle;
        return 0;
      }
      return trimmed_circle_ps(c, direction, circle, tag);
    }
    case 'e':
      if (!ps_bridge_options.pstrim && create_ellipse_ps(c, direction, tag) == 0) return 0;
      return conic_as_bcurve_ps(c, direction, tag);
    case 'h':
    case 'p':
      return conic_as_bcurve_ps(c, direction, tag);
    default:
      return -1;
  }
}

int create_line_ps(const gco::string* s, int direction, int* tag) {
  *tag = 0;
  if (!s) return -1;
  // *tag ends as the last section's curve. A string without sections gives 0 with *tag still 0.
  for (int i = 0; i < s->nsections; ++i) {
    const gco::string_section& sec = s->sections[i];
    int rc = 0;
    if (sec.npoints == 2 && sec.points) {
      double point[3], dir[3];
      for (int k = 0; k < 3; ++k) {
        point[k] = sec.points[k] / ps_length_scale;
        dir[k] = (sec.points[3 + k] - sec.points[k]) / ps_length_scale;
      }
      CRLICU(point, dir, tag, &rc);
    } else {
      gco::pcurve* pc = nullptr;
      if (string_to_pcurve(s, &pc) != 0 || !pc) return -1;
      rc = create_pcurve_ps(pc, direction, tag);
      free_pcurve(&pc);
    }
    if (rc != 0) return rc;
  }
  return 0;
}

int create_curve_ps(gco_slot* slot, int direction, const char** kind, int* tag) {
  *tag = 0;
  if (!slot || !slot->header || !slot->record) return -1;
  switch (slot->header->type) {
    case GCO_CONIC: {
      const auto* c = static_cast<const gco::conic*>(slot->record);
      *kind = c->type == 'a' ? "arc" : "conic";
      return create_conic_curve_ps(c, direction, tag);
    }
    case GCO_STRING:
      *kind = "string";
      return create_line_ps(static_cast<const gco::string*>(slot->record), direction, tag);
    case GCO_PCURVE:
      *kind = "pcurve";
      // Passed without const, since trimming and the degeneracy fix change the record itself, even
      // when the caller's slot is a copy.
      return create_pcurve_ps(static_cast<gco::pcurve*>(slot->record), direction, tag);
    default:
      return -1;
  }
}

int create_point_ps(double x, double y, double z, int* tag) {
  const double px = x / ps_length_scale, py = y / ps_length_scale, pz = z / ps_length_scale;
  int ifail = 0;
  CRCAPO(&px, &py, &pz, tag, &ifail);
  if (ifail != 0) return report_ps_error("Error %d in creation of point from coordinates\n", ifail);
  return 0;
}

int create_vertex_point_ps(const gco::vertex* v, int* tag) {
  const double px = v->org[0] / ps_length_scale, py = v->org[1] / ps_length_scale,
               pz = v->org[2] / ps_length_scale;
  int ifail = 0;
  CRCAPO(&px, &py, &pz, tag, &ifail);
  if (ifail != 0) return report_ps_error("Error %d in creation of vertex point\n", ifail);
  return 0;
}

int create_minimum_body_ps(int* point, int* body) {
  *body = -1;
  int ifail = 0;
  CRMINO(point, &ifail);
  if (ifail != 0) return report_ps_error("Error %d in creation of minimum body\n", ifail);
  *body = *point;
  return 0;
}
