/*
 * Turns GCO surface records into kernel surfaces, with positions and lengths divided by
 * ps_length_scale on the way. create_surface_ps picks the creator by the slot's type; a B-spline
 * surface is first tried as a surface of revolution and goes to the kernel as a B-spline when that
 * fails. Revolved, swept and ruled surfaces first get kernel curves from their generators, which
 * are then placed and spun, swept or lofted. Every creator sets its tag to 0 on entry, so a tag
 * has meaning only together with a return of 0. The revolution path also changes the record it is
 * given.
 */
#include "parasolid/bridge/surface_ps.h"

#include <cmath>
#include <new>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/uniform_knots.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/curve_to_pcurve.h"
#include "geometry/curves/knots.h"
#include "geometry/curves/planes_lines.h"
#include "geometry/surfaces/srev_recognition.h"
#include "geometry/surfaces/surface_range.h"
#include "parasolid/bridge/curves_ps.h"
#include "parasolid/bridge/ps_interface.h"
#include "platform/parasolid/ki.h"

namespace {

// Compared with coordinates already divided by ps_length_scale, separately on each axis and with
// the bounds included.
constexpr double kModellerSpace = 500.0;
constexpr double kFullTurn = 6.28318530717958;
constexpr int kNoTransform = 32;  // CREROT: the angle is a whole number of turns

bool in_modeller_space(const double p[3]) {
  // Written as a negated range test so that a NaN coordinate counts as outside.
  for (int k = 0; k < 3; ++k)
    if (!(p[k] >= -kModellerSpace && p[k] <= kModellerSpace)) return false;
  return true;
}

// For positions and offsets only; directions stay unscaled, since the scale would change their
// length.
void scaled(const double in[3], double out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = in[k] / ps_length_scale;
}

// 1 when some interior distinct knot of the stored vector has multiplicity `degree`.
bool has_full_interior_knot(const double* knots, int count, int degree) {
  int n = 0;
  double* values = nullptr;
  int* mults = nullptr;
  unique_knots(knots, count, &n, &values, &mults);
  bool found = false;
  // The first and last distinct knots are skipped, because end knots carry this multiplicity on
  // any clamped vector. With degree 2 and 0 0 .25 .25 .5 .5 .75 .75 1 1, the values .25, .5 and
  // .75 qualify; with 0 0 .5 1 1 none does.
  for (int i = 1; i + 1 < n; ++i)
    if (mults[i] == degree) found = true;
  delete[] values;
  delete[] mults;
  return found;
}

// Full knot vector of m + 2 values from the stored m (kind 'n') or uniform ones.
void full_knots(const double* stored, int kind, int degree, int m, double* full) {
  // The stored vector lacks one knot at each end compared with the kernel's count of poles plus
  // order. For degree 3 and 4 poles m is 6, and 0 0 0 1 1 1 becomes 0 0 0 0 1 1 1 1. The middle is
  // filled first, as the two outer values are copies of its ends.
  if (kind == 'n') {
    for (int i = 0; i < m; ++i) full[i + 1] = stored[i];
  } else {
    util_uniform_knots(degree, m, full + 1);
  }
  full[0] = full[1];
  full[m + 1] = full[m];
}

// The generator's kernel curve in a direction of use.
int generator_curve_ps(gco::generator* g, int direction, int* tag) {
  *tag = 0;
  // Any nonzero return means no curve: -1 for a missing or unsupported generator, otherwise
  // whatever the creator of that curve type returned.
  if (!g || !g->curve) return -1;
  switch (g->curve_type) {
    case GCO_CONIC:
      return create_conic_generator_ps(static_cast<const gco::conic*>(g->curve), direction, tag);
    case GCO_STRING:
      return create_string_curve_ps(static_cast<const gco::string*>(g->curve), direction, tag);
    case GCO_PCURVE:
      return create_pcurve_ps(static_cast<gco::pcurve*>(g->curve), direction, tag);
    default:
      return -1;
  }
}

// The first two points of the first section of a string, or false.
bool string_line(const gco::string* s, const double** p0, const double** p1) {
  if (!s || s->nsections < 1 || !s->sections || s->sections[0].npoints < 2 ||
      !s->sections[0].points)
    return false;
  *p0 = s->sections[0].points;
  *p1 = s->sections[0].points + 3;
  return true;
}

// Ends near the axis moved onto it, and with `widen` the open generator's range lengthened
// at the ends off the axis. 0 or -1 (reported).
int widen_srev_generator(gco::srevolution* s, int uclosed, const double box[4], bool widen) {
  int ucode = 0, vcode = 0;
  double axis_box[4];
  // This call does the moving of near-axis ends and also reports them: bit 1 of ucode marks the
  // start of the generator as on the axis, bit 2 its end. A failure is reported and put in the run
  // status, yet 0 is returned, so the surface is still attempted with an unwidened generator.
  if (get_srev_range_tol(s, 0.0001 / run_options.units_factor, &ucode, &vcode, axis_box) != 0) {
    progress_error("Error in processing for degenerate srev\n");
    run_status.write_status = 1;
    return 0;
  }
  if (uclosed || !widen) return 0;
  // An end on the axis must stay there, since lengthening would carry the generator across the
  // axis. For a range 0 to 10 with only the start on the axis, d is 0.01 and the new range is 0 to
  // 10.01.
  const double t0 = box[0], t1 = box[2], d = 0.001 * (t1 - t0);
  if ((ucode & 3) == 3) return 0;
  const double start = (ucode & 1) ? t0 : t0 - d;
  const double end = (ucode & 2) ? t1 : t1 + d;
  if (set_curve_extents(s->curve, start, end) != 0)
    return report_error_fail("Error in processing of srev generator curve\n");
  return 0;
}

}  // namespace

// The string goes through a temporary pcurve, which is freed whether or not the kernel accepts the
// curve.
int create_string_curve_ps(const gco::string* s, int direction, int* tag) {
  *tag = 0;
  gco::pcurve* pc = nullptr;
  if (!s || string_to_pcurve(s, &pc) != 0 || !pc) return -1;
  const int rc = create_pcurve_ps(pc, direction, tag);
  free_pcurve(&pc);
  return rc;
}

int create_conic_generator_ps(const gco::conic* c, int direction, int* tag) {
  *tag = 0;
  if (!c) return -1;
  // An arc stays an exact circle, cut to the part between its two end points; the other conics are
  // converted to NURBS and go through create_pcurve_ps.
  if (c->type == 'a') {
    int circle = 0;
    if (create_circle_ps(c, direction, &circle) != 0) return -1;
    // The circle is made for the same direction, so the end points must be swapped along with it:
    // direction -1 asks for parameters 1 and then 0.
    const double ends[2] = {direction > 0 ? 0.0 : 1.0, direction > 0 ? 1.0 : 0.0};
    double pts[6];
    if (eval_arc_points(c, 2, ends, 1, pts) != 0) return -1;
    // The points are evaluated from the GCO record, so they need the same scaling as the circle
    // they lie on.
    for (double& v : pts) v /= ps_length_scale;
    const int count = 2;
    int ifail = 0;
    CRCUPC(&circle, pts, &count, tag, &ifail);
    return ifail;
  }
  if (c->type != 'e' && c->type != 'h' && c->type != 'p') return -1;
  gco::pcurve* pc = nullptr;
  if (conic_to_nurbs_pcurve(c, &pc) != 0 || !pc) return -1;
  const int rc = create_pcurve_ps(pc, direction, tag);
  free_pcurve(&pc);
  return rc;
}

int create_generator_curve_ps(gco::generator* g, int* tag) { return generator_curve_ps(g, 1, tag); }

// The offset is in GCO units and is scaled here, so callers pass record points directly. The tag
// is written only after the move has succeeded.
int create_moved_generator_curve_ps(gco::generator* g, int direction, const double offset[3],
                                    int* tag) {
  *tag = 0;
  int curve = 0;
  if (generator_curve_ps(g, direction, &curve) != 0 || curve <= 0)
    return report_error_fail("Error in creation of tcyl generator curve\n");
  double P[3];
  scaled(offset, P);
  const double dist = std::sqrt(P[0] * P[0] + P[1] * P[1] + P[2] * P[2]);
  // A zero offset has no direction to build a translation from, so shifts up to 5e-9 in kernel
  // units leave the curve where it is.
  if (dist > 5e-9) {
    int move = 0, ifail = 0;
    CRETRA(P, &dist, &move, &ifail);
    if (ifail != 0) return report_ps_error("Error %d in positioning of tcyl generator\n", ifail);
    APPTRA(&curve, &move, &ifail);
    if (ifail != 0) return report_ps_error("Error %d in transformation of tcyl generator\n", ifail);
  }
  *tag = curve;
  return 0;
}

int create_psurf_as_srev_ps(gco::psurface* s, int* tag) {
  *tag = 0;
  if (!s || s->kind != 'n' || !s->rows || !s->uknots || !s->vknots) return -1;
  // Recognition is tried only when a full-multiplicity interior knot exists in u or v, as in the
  // usual NURBS form of a circle. The count is that of the stored vector: 9 poles of degree 2 give
  // 10 knots.
  const bool qualifies =
      has_full_interior_knot(s->uknots, s->ncols + s->degree_u - 1, s->degree_u) ||
      has_full_interior_knot(s->vknots, s->nrows + s->degree_v - 1, s->degree_v);
  if (!qualifies) return -1;
  gco::srevolution* srev = nullptr;
  if (psurface_to_srev(s, &srev, 0.00001 / run_options.units_factor) != 0 || !srev) return -1;
  // The widening done by create_srev_ps falls on this temporary record, so the psurface is still
  // unchanged if the caller goes on to the B-spline route.
  const int rc = create_srev_ps(srev, tag);
  free_srevolution(&srev);
  return rc;
}

int create_bspline_surface_ps(const gco::psurface* s, int* tag) {
  *tag = 0;
  if (!s || !s->rows || s->ncols < 1 || s->nrows < 1 || s->degree_u < 1 || s->degree_v < 1 ||
      (s->kind == 'n' && (!s->uknots || !s->vknots)))
    return report_ps_error("Error %d in creation of surface\n", -1);
  const int ncols = s->ncols, nrows = s->nrows;
  // These are stored knot counts; the arrays below hold two more, one for each end added by
  // full_knots.
  const int mu = ncols + s->degree_u - 1, mv = nrows + s->degree_v - 1;
  const int dim = s->rational == 1 ? 4 : 3;
  const size_t npoints = static_cast<size_t>(ncols) * static_cast<size_t>(nrows);
  double* points = new (std::nothrow) double[npoints * static_cast<size_t>(dim)];
  double* uknots = new (std::nothrow) double[static_cast<size_t>(mu) + 2];
  double* vknots = new (std::nothrow) double[static_cast<size_t>(mv) + 2];
  if (!points || !uknots || !vknots) {
    delete[] points;
    delete[] uknots;
    delete[] vknots;
    return report_ps_error("Error %d in creation of surface (out of memory)\n", -1);
  }
  full_knots(s->uknots, s->kind, s->degree_u, mu, uknots);
  full_knots(s->vknots, s->kind, s->degree_v, mv, vknots);
  double* out = points;
  for (int j = 0; j < nrows; ++j)
    for (int i = 0; i < ncols; ++i) {
      // A pole takes four doubles in the record even when the surface is not rational, so the step
      // is 4 while the output step is dim. Poles are written row by row with u running fastest.
      const double* q = s->rows[j] + 4 * i;
      // Poles are relative to the surface's origin, which must be added before scaling; the weight
      // is not a length and passes through unscaled.
      for (int k = 0; k < 3; ++k) *out++ = (q[k] + s->origin[k]) / ps_length_scale;
      if (dim == 4) *out++ = q[3];
    }
  const int uorder = s->degree_u + 1, vorder = s->degree_v + 1, zero = 0;
  int result = 0, ifail = 0;
  CRBSPS(&dim, &uorder, &vorder, &ncols, &nrows, points, uknots, vknots, &zero, &result, tag,
         &ifail);
  delete[] points;
  delete[] uknots;
  delete[] vknots;
  if (ifail != 0) return report_ps_error("Error %d in creation of surface\n", ifail);
  return 0;
}

namespace {

// CRSIPS of the generator; with `widen` the ranges go 0.1 % past the record's (see
// create_srev_ps).
int spin_srev_ps(gco::srevolution* s, bool widen, int* tag) {
  *tag = 0;
  // The record is changed on the way: generator ends and range, angles, and a string generator
  // replaced by a pcurve. A second call with widen on the same record lengthens an open angle
  // range again.
  const double *a0 = nullptr, *a1 = nullptr;
  if (!s || !s->curve || !s->curve->curve || !string_line(s->axis, &a0, &a1))
    return report_ps_error("Error %d in creation of surface of revolution\n", -1);

  int uclosed = 0, vclosed = 0;
  double box[4] = {0.0, 0.0, 0.0, 0.0};
  srev_closed(s, &uclosed, &vclosed, box);
  if (widen_srev_generator(s, uclosed, box, widen) != 0) return -1;
  // A closed revolution already covers the full turn and is left alone. An open one from 0 to 3
  // becomes -0.003 to 3.003.
  if (widen && !vclosed) {
    const double d = 0.001 * (s->end_angle - s->start_angle);
    s->start_angle -= d;
    s->end_angle += d;
  }
  if (s->curve->curve_type == GCO_STRING) {
    auto* str = static_cast<gco::string*>(s->curve->curve);
    gco::pcurve* pc = nullptr;
    if (string_to_pcurve(str, &pc) != 0 || !pc)
      return report_error_fail("Error in creation of srev generator curve\n");
    // The record takes ownership of the pcurve in place of the string. Type and pointer are
    // changed together before any further step can fail, so the record never keeps a pointer to
    // the freed string.
    free_string(&str);
    s->curve->curve = pc;
    s->curve->curve_type = GCO_PCURVE;
  }
  int curve = 0;
  if (create_generator_curve_ps(s->curve, &curve) != 0)
    return report_error_fail("Error in creation of srev generator curve\n");

  double point[3], dir[3];
  scaled(a0, point);
  for (int k = 0; k < 3; ++k) dir[k] = a1[k] - a0[k];
  const double len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
  // An axis whose two points coincide has no direction; the negated test also catches NaN.
  if (!(len > 0.0)) return report_ps_error("Error %d in creation of surface of revolution\n", -1);
  for (double& v : dir) v /= len;

  // Tiny start angles are settled before the rotation is built: 4e-8 becomes 0 and needs no
  // rotation, while -4e-8 becomes -1e-7 and is rotated. Only the first case is written back to the
  // record.
  double start = s->start_angle;
  if (start > 0.0 && start < 1e-7) {
    start = 0.0;
    s->start_angle = 0.0;
  } else if (start > -1e-7 && start < 0.0) {
    start = -1e-7;
  }
  int ifail = 0;
  if (std::fabs(start) > 1e-10) {
    int rotation = 0;
    // The generator is stored at angle zero, while the kernel spins a curve from where it lies, so
    // it is first turned to the start angle.
    CREROT(point, dir, &start, &rotation, &ifail);
    if (ifail == 0) {
      APPTRA(&curve, &rotation, &ifail);
      if (ifail != 0)
        return report_ps_error("Error %d in transformation of srev generator\n", ifail);
    } else if (ifail != kNoTransform) {
      return report_ps_error("Error %d in positioning of srev generator\n", ifail);
    }
  }
  // Measured from the adjusted local start, which is where the curve now lies. Widening can push
  // an almost full sweep over a turn: 6.28 grows to about 6.2926 and is brought back to kFullTurn,
  // which lies just under two pi.
  double sweep = s->end_angle - start;
  if (sweep > 6.28318) sweep = kFullTurn;
  // The code for a whole number of turns may still be held here; it is no error, and the curve is
  // then spun from where it is.
  ifail = 0;
  CRSIPS(&curve, point, dir, &sweep, tag, &ifail);
  if (ifail != 0) return report_ps_error("Error %d in creation of surface of revolution\n", ifail);
  return 0;
}

}  // namespace

int create_srev_ps(gco::srevolution* s, int* tag) { return spin_srev_ps(s, true, tag); }

int create_srev_sheet_surface_ps(gco::srevolution* s, int* tag) {
  // Without widening, the angle range and the generator's range keep the record's limits, though
  // generator ends near the axis are still moved onto it.
  return spin_srev_ps(s, false, tag);
}

int create_tcyl_ps(gco::tcylinder* t, int* tag) {
  *tag = 0;
  const double *d0 = nullptr, *d1 = nullptr;
  // The directrix must be a string; just its first two points are used, as the start and end of
  // the sweep.
  const bool line = t && t->directrix && t->directrix->curve_type == GCO_STRING &&
                    string_line(static_cast<const gco::string*>(t->directrix->curve), &d0, &d1);
  if (!line) return report_ps_error("Error %d in creation of sweep surface\n", -1);
  // The GCO surface is the generator moved to the directrix's first point and swept from
  // there; the kernel sweeps the curve where it lies.
  int curve = 0;
  if (create_moved_generator_curve_ps(t->curve, 1, d0, &curve) != 0) return -1;
  double v[3];
  // The vector keeps its length, which is the sweep distance, so it is scaled but not normalised.
  for (int k = 0; k < 3; ++k) v[k] = (d1[k] - d0[k]) / ps_length_scale;
  int ifail = 0;
  CRSEPS(&curve, v, tag, &ifail);
  if (ifail != 0) return report_ps_error("Error %d in creation of sweep surface\n", ifail);
  return 0;
}

int create_rsurf_ps(gco::rsurface* r, int* tag) {
  *tag = 0;
  // The null tests come first in the chain and it stops at the first failure, so the second curve
  // is not attempted when the first could not be made.
  int curves[2] = {0, 0};
  // jdir 1 joins the start of curve 1 to the end of curve 2: curve 1 runs the other way.
  if (!r || !r->generators ||
      generator_curve_ps(r->generators[0], r->jdir == 1 ? -1 : 1, &curves[0]) != 0 ||
      create_generator_curve_ps(r->generators[1], &curves[1]) != 0)
    return report_error_fail("Error in creation of rsurf generator curve\n");
  const int count = 2, one = 1, token = 13711, zero = 0;
  int ifail = 0;
  CRLFPS(&count, curves, &one, &token, &zero, tag, &ifail);
  if (ifail != 0) return report_ps_error("Error %d in creation of lofted ruled surface\n", ifail);
  return 0;
}

int create_plane_ps(const gco::plane* p, int* tag) {
  *tag = 0;
  double normal[3];
  // The normal is the unit cross product of u and v, so swapping them would turn the plane over;
  // parallel or zero vectors give no normal and fail here.
  if (!p || vec_unit_cross(p->uvec, p->vvec, normal, 1e-6) != 0)
    return report_error_fail("Error in evaluation of plane normal\n");
  double origin[3];
  scaled(p->org, origin);
  if (!in_modeller_space(origin)) {
    const double world[3] = {0.0, 0.0, 0.0};
    double foot[3];
    // A plane may be given by any of its points, so a far origin is replaced by the point where
    // the normal through the world origin meets the plane. With normal 0 0 1, origin 800 0 2
    // becomes 0 0 2. The creation fails if that point is outside too.
    if (intersect_line_plane(world, normal, origin, normal, foot) != 0 || !in_modeller_space(foot))
      return report_ps_error("Error %d in creation of plane - origin is outside modeller space \n",
                             PS_ERR_OUTSIDE_MODELLER_SPACE);
    for (int k = 0; k < 3; ++k) origin[k] = foot[k];
  }
  int ifail = 0;
  CRPLSU(origin, normal, tag, &ifail);
  if (ifail != 0) return report_ps_error("Error %d in creation of plane\n", ifail);
  return 0;
}

int create_cylinder_ps(const gco::cylinder* c, int* tag) {
  *tag = 0;
  if (!c) return report_ps_error("Error %d in creation of cylinder\n", -1);
  double origin[3];
  scaled(c->point, origin);
  if (!in_modeller_space(origin)) {
    // The second point serves just to define the axis line. The origin slides along it to the
    // point nearest the world origin, which leaves the cylinder the same: 3 0 900 with axis 0 0 1
    // becomes 3 0 0.
    const double far[3] = {origin[0] + 10.0 * c->axis[0], origin[1] + 10.0 * c->axis[1],
                           origin[2] + 10.0 * c->axis[2]};
    const double world[3] = {0.0, 0.0, 0.0};
    double foot[3], t = 0.0, dist = 0.0;
    vec_project_point_to_line(origin, far, world, 3, foot, &t, &dist);
    if (!in_modeller_space(foot))
      return report_ps_error(
          "Error %d in creation of cylinder - origin is outside modeller space \n",
          PS_ERR_OUTSIDE_MODELLER_SPACE);
    for (int k = 0; k < 3; ++k) origin[k] = foot[k];
  }
  const double radius = c->radius / ps_length_scale;
  int ifail = 0;
  CRCYSU(origin, c->axis, &radius, tag, &ifail);
  if (ifail != 0) return report_ps_error("Error %d in creation of cylinder\n", ifail);
  return 0;
}

int create_cone_ps(const gco::cone* c, int* tag) {
  *tag = 0;
  if (!c) return report_ps_error("Error %d in creation of cone\n", -1);
  double point[3];
  scaled(c->point, point);
  const double radius = c->radius / ps_length_scale;
  // The sign of the half angle is turned for the kernel, so 0.3 in the record is passed as -0.3.
  // The point is not slid along the axis as for a cylinder, because the radius changes along a
  // cone.
  const double angle = -c->angle;
  int ifail = 0;
  CRCOSU(point, c->axis, &radius, &angle, tag, &ifail);
  if (ifail != 0) return report_ps_error("Error %d in creation of cone\n", ifail);
  return 0;
}

int create_sphere_ps(const gco::sphere* s, int* tag) {
  *tag = 0;
  if (!s) return report_ps_error("Error %d in creation of sphere\n", -1);
  double centre[3];
  scaled(s->point, centre);
  const double radius = s->radius / ps_length_scale;
  int ifail = 0;
  CRSPSU(centre, &radius, tag, &ifail);
  if (ifail != 0) return report_ps_error("Error %d in creation of sphere\n", ifail);
  return 0;
}

int create_torus_ps(const gco::torus* t, int* tag) {
  *tag = 0;
  if (!t) return report_ps_error("Error %d in creation of torus\n", -1);
  double centre[3];
  scaled(t->point, centre);
  // Both radii are scaled like the centre; the axis is a direction and is passed as stored.
  const double major = t->major_radius / ps_length_scale;
  const double minor = t->minor_radius / ps_length_scale;
  int ifail = 0;
  CRTOSU(centre, t->axis, &major, &minor, tag, &ifail);
  if (ifail != 0) return report_ps_error("Error %d in creation of torus\n", ifail);
  return 0;
}

int create_surface_ps(gco_slot* slot, const char** kind, int* tag) {
  *tag = 0;
  // On this early return kind is left as the caller set it; past this point it is written for
  // every type, with a blank for an unsupported one.
  if (!slot || !slot->header || !slot->record) return -1;
  void* rec = slot->record;
  const int type = slot->header->type;
  switch (type) {
    case GCO_PSURFACE: {
      *kind = "psurf";
      auto* ps = static_cast<gco::psurface*>(rec);
      // A failure here is not final, as the B-spline creator resets the tag and tries again.
      if (create_psurf_as_srev_ps(ps, tag) == 0) return 0;
      return create_bspline_surface_ps(ps, tag);
    }
    case GCO_TCYLINDER:
      *kind = "tcyl";
      return create_tcyl_ps(static_cast<gco::tcylinder*>(rec), tag);
    case GCO_SREVOLUTION:
      *kind = "srev";
      // Works on the slot's own record, so the widened ranges and any converted generator remain
      // in the block afterwards.
      return create_srev_ps(static_cast<gco::srevolution*>(rec), tag);
    case GCO_RSURFACE:
      *kind = "rsurf";
      return create_rsurf_ps(static_cast<gco::rsurface*>(rec), tag);
    case GCO_PLANE:
      *kind = "plane";
      return create_plane_ps(static_cast<const gco::plane*>(rec), tag);
    case GCO_CYLINDER:
      *kind = "cylinder";
      return create_cylinder_ps(static_cast<const gco::cylinder*>(rec), tag);
    case GCO_CONE:
      *kind = "cone";
      return create_cone_ps(static_cast<const gco::cone*>(rec), tag);
    case GCO_SPHERE:
      *kind = "sphere";
      return create_sphere_ps(static_cast<const gco::sphere*>(rec), tag);
    case GCO_TORUS:
      *kind = "torus";
      return create_torus_ps(static_cast<const gco::torus*>(rec), tag);
    default:
      *kind = " ";
      report_error_fail(
          util_format("Error in creation of unsupported surface type %d\n", type).c_str());
      // The type number is returned instead of -1, which lets a caller tell an unsupported type
      // from a missing record.
      return type;
  }
}
