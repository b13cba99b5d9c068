// Kernel curves read into GCO curves: every type the stand-in makes, sampled against the
// kernel curve (ENPOPC) at two length scales; the types it never makes forced; failures.

#include "parasolid/reader/curves_rd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_range.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/tests/reader_support.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "testsupport/run_log_capture.h"

namespace {

using rdtest::kernel_point;
using rdtest::read_slots;

// Makes curves directly in the kernel, reads them with rd_curve, and checks that the GCO record it
// leaves describes the same geometry. The records go into a slot table with a running top index: a
// successful read fills slot top and advances it by one, while a failed read must leave both the
// index and the slot untouched. Comparison is by evaluating both sides at the same parameters, in
// model units, or by nearest distance where the parameters differ. Each test runs once for each
// length scale, set by the fixture after the shared state is reset and before the session starts.
constexpr double kPi = 3.14159265358979323846;

// Both points are in model units: a comes from a GCO evaluation or record, and b from
// kernel_point, which has already applied the length scale.
double dist(const double* a, const std::array<double, 3>& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

struct curves_rd : ::testing::TestWithParam<double> {
  read_slots rs{40, 12};  // slots 0..11 taken: the curves' identifiers are below 12
  void SetUp() override {
    reset_ps_interface_state();
    reset_run_state();
    ps_reader_options = ps_reader_options_rec{};
    // Set after the resets, so that the scale under test is the one in force while the test runs.
    ps_length_scale = GetParam();
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  }
  void TearDown() override {
    psk_clear_faults();
    psk_stop_session();
    reset_ps_interface_state();
    reset_run_state();
    ps_reader_options = ps_reader_options_rec{};
  }
  // Reads the curve; it must land in the next slot with the curve's identifier as id.
  int read(int curve) {
    // Noted before the call, because rd_curve moves rs.top on.
    const int at = rs.top;
    EXPECT_EQ(rd_curve(curve, rs.data(), &rs.top), 0);
    EXPECT_EQ(rs.top, at + 1);
    EXPECT_EQ(rs.at(at).id, rdtest::identifier(curve));
    // Index 12 is the first free slot and the identifiers stay below 12, so the two can never
    // agree by chance and a mix-up of id and index shows.
    EXPECT_NE(rs.at(at).id, at);
    EXPECT_EQ(rs.at(at).header->subordinate, 'n');
    return at;
  }
  // GCO points at the kernel's parameters t (absolute) against ENPOPC within 1e-9 m.
  void expect_same_at(int gco_id, int curve, const std::vector<double>& ts) {
    gco_block b = rs.block();
    std::vector<double> out(3 * ts.size());
    ASSERT_EQ(eval_gco_curve(&b, gco_id, static_cast<int>(ts.size()), ts.data(), 0, out.data()),
              0);
    // The limit is 1e-9 m in model units: 1e-6 at scale 1000 and about 3.9e-8 in inches.
    for (size_t i = 0; i < ts.size(); ++i)
      EXPECT_LT(dist(&out[3 * i], kernel_point(curve, ts[i])), 1e-9 * ps_length_scale)
          << "t " << ts[i];
  }
};

// n is the number of intervals, so n + 1 values come back: spread(0, 1, 20) steps by 0.05 and ends
// on 1. n must not be 0.
std::vector<double> spread(double a, double b, int n) {
  std::vector<double> t;
  for (int i = 0; i <= n; ++i) t.push_back(a + (b - a) * i / n);
  return t;
}

TEST_P(curves_rd, a_line_becomes_a_string_whose_parameters_scale_as_lengths) {
  // The direction has length 13, so it is not a unit vector, and code that took it as one would
  // misplace the points.
  const double p[3] = {0.2, -0.1, 0.05}, d[3] = {3, 4, 12};
  int line = 0, err = 0;
  CRLICU(p, d, &line, &err);
  ASSERT_EQ(err, 0);
  const int id = read(line);
  ASSERT_EQ(rs.at(id).header->type, GCO_STRING);
  const auto* s = static_cast<gco::string*>(rs.at(id).record);
  ASSERT_EQ(s->nsections, 1);
  ASSERT_EQ(s->sections[0].npoints, 2);
  double t0, t1;
  ENCUPA(&line, &t0, &t1, &err);
  // Its ends are the kernel's ends; between them it runs with the kernel line.
  EXPECT_LT(dist(s->sections[0].points, kernel_point(line, t0)), 1e-9 * ps_length_scale);
  EXPECT_LT(dist(s->sections[0].points + 3, kernel_point(line, t1)), 1e-9 * ps_length_scale);
  gco_block b = rs.block();
  // Normalised fractions are used because the string has its own parameter. Fraction f of the
  // string must be the kernel point at fraction f of the line's range, which holds only if both
  // run evenly and in the same direction.
  for (double f : {0.25, 0.5, 0.9}) {
    double q[3];
    ASSERT_EQ(eval_gco_curve(&b, id, 1, &f, 1, q), 0);
    EXPECT_LT(dist(q, kernel_point(line, t0 + f * (t1 - t0))), 1e-9 * ps_length_scale);
  }
  // Vertices 5 m either side of the root point lie on the segment, inside both ends.
  for (double along : {-5.0, 5.0}) {
    const auto v = kernel_point(line, along);
    // t is the foot's position as a fraction of the segment and off its distance from the line.
    // The strict limits show that the segment made from an endless line reaches well past the part
    // a model would use.
    double foot[3], t, off;
    vec_project_point_to_line(s->sections[0].points, s->sections[0].points + 3, v.data(), 3, foot,
                              &t, &off);
    EXPECT_GT(t, 0.0);
    EXPECT_LT(t, 1.0);
    EXPECT_LT(off, 1e-9 * ps_length_scale);
  }
}

TEST_P(curves_rd, circles_are_arcs_in_their_own_frame_over_the_kernel_range) {
  const double c[3] = {0.3, -0.2, 0.1}, n[3] = {1, 2, 2};
  const double r = 0.04;
  int circle = 0, err = 0;
  CRCICU(c, n, &r, &circle, &err);
  ASSERT_EQ(err, 0);
  const int full = read(circle);
  const auto* a = static_cast<gco::conic*>(rs.at(full).record);
  EXPECT_EQ(a->type, 'a');
  // The kernel's range for a circle is a full turn from 0. Since angle 0 is the same point on both
  // sides, the absolute parameters can be compared directly below.
  EXPECT_DOUBLE_EQ(a->start_angle, 0.0);
  EXPECT_DOUBLE_EQ(a->end_angle, 2 * kPi);
  EXPECT_NEAR(a->hmajor, r * ps_length_scale, 1e-12 * ps_length_scale);
  // The centre through the frame: orient x vertex is the model centre.
  for (int i = 0; i < 3; ++i) {
    double m = 0;
    // Row i of orient times the stored vertex gives model coordinate i, so vertex is held in the
    // conic's own frame and not in model space.
    for (int j = 0; j < 3; ++j) m += a->orient[i][j] * a->vertex[j];
    EXPECT_NEAR(m, c[i] * ps_length_scale, 1e-12 * ps_length_scale);
  }
  expect_same_at(full, circle, spread(0.0, 2 * kPi, 16));
  // A trimmed arc's B-curve form lies on the circle, end to end.
  const double a0 = 0.4, a1 = 2.5;
  int arc = 0;
  CRTRCU(&circle, &a0, &a1, &arc, &err);
  ASSERT_EQ(err, 0);
  const int tr = read(arc);
  // Only the untrimmed circle becomes a conic; a trimmed one arrives as a B-curve.
  ASSERT_EQ(rs.at(tr).header->type, GCO_PCURVE);
  gco_block b = rs.block();
  for (double f : spread(0.0, 1.0, 20)) {
    double q[3];
    ASSERT_EQ(eval_gco_curve(&b, tr, 1, &f, 1, q), 0);
    // Back to metres, because the kernel works in metres whatever the model's unit.
    double qm[3] = {q[0] / ps_length_scale, q[1] / ps_length_scale, q[2] / ps_length_scale};
    double d = 0, foot[3], params[2];
    int nearest = 0, option = 0;
    // Gives the distance to the circle and, in params[0], the angle of the nearest point. Interior
    // samples are checked for distance alone, since a B-curve's parameter is not the angle.
    CLPTEN(qm, &circle, &option, &d, foot, params, &nearest, &err);
    EXPECT_LT(d, 1e-9);
    // The exact comparison is dependable: the first value from spread is 0 and the last is 20 /
    // 20, which is exactly 1. At those two the angle must be the trim's start and end.
    if (f == 0.0) {
      EXPECT_NEAR(params[0], a0, 1e-9);
    }
    if (f == 1.0) {
      EXPECT_NEAR(params[0], a1, 1e-9);
    }
  }
}

TEST_P(curves_rd, ellipses_keep_their_radii_and_parameters) {
  const double c[3] = {-0.1, 0.05, 0.2}, n[3] = {0, 0.6, 0.8}, major[3] = {1, 0, 0};
  const double ra = 0.09, rb = 0.03;
  int e = 0, err = 0;
  CRELCU(c, n, &ra, major, &rb, &e, &err);
  ASSERT_EQ(err, 0);
  const int id = read(e);
  const auto* el = static_cast<gco::conic*>(rs.at(id).record);
  EXPECT_EQ(el->type, 'e');
  // The major axis is built into the frame, so no extra turn is needed and the kernel's angle can
  // be used unchanged in the GCO conic.
  EXPECT_DOUBLE_EQ(el->theta, 0.0);
  EXPECT_NEAR(el->hmajor, ra * ps_length_scale, 1e-12 * ps_length_scale);
  EXPECT_NEAR(el->hminor, rb * ps_length_scale, 1e-12 * ps_length_scale);
  expect_same_at(id, e, spread(0.0, 2 * kPi, 16));
}

// A cubic in metres with an interior knot.
const std::vector<double> kCubicP = {0,     0,    0,    0.03, 0.04, 0.005, 0.07, 0.045, -0.01,
                                     0.12,  0.01, 0,    0.15, -0.02, 0.02, 0.2,  0,     0.04};
// The knots start at 1 and are unevenly spaced, so a reader that shifts them to 0 or spaces them
// evenly would be caught.
const std::vector<double> kCubicU = {1, 1, 1, 1, 1.5, 2.25, 3, 3, 3, 3};

TEST_P(curves_rd, bcurves_keep_knots_and_weights_and_sample_back) {
  const int bc = rdtest::bcurve(3, 4, kCubicP, kCubicU);
  // A listing of the session before the read. Reading asks the kernel for lists of points and
  // knots, and an equal listing afterwards shows that none is left behind.
  const std::string session = psk_dump();
  const int id = read(bc);
  EXPECT_EQ(psk_dump(), session);  // the kernel's lists are deleted again
  const auto* pc = static_cast<gco::pcurve*>(rs.at(id).record);
  EXPECT_EQ(pc->kind, 'n');
  EXPECT_EQ(pc->degree, 3);
  ASSERT_EQ(pc->npoints, 6);
  EXPECT_EQ(pc->rational, 0);
  // Knot range = kernel range: trim flag 1 with the knot extents.
  EXPECT_EQ(pc->trim_flag, 1);
  EXPECT_DOUBLE_EQ(pc->extents[0], 1.0);
  EXPECT_DOUBLE_EQ(pc->extents[1], 3.0);
  // The record leaves out the first and last knot, so stored knot i is the kernel's knot i + 1.
  // The ten values here give eight: 1, 1, 1, 1.5, 2.25, 3, 3, 3.
  for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(pc->knots[i], kCubicU[static_cast<size_t>(i + 1)]);
  // Each point takes four values. A curve without weights still has the fourth filled, with 1.
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(pc->points[4 * i + 3], 1.0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_DOUBLE_EQ(pc->origin[k], kCubicP[static_cast<size_t>(k)] * ps_length_scale);
    EXPECT_DOUBLE_EQ(pc->points[k], 0.0);
  }
  expect_same_at(id, bc, spread(1.0, 3.0, 24));

  // A rational quarter circle of radius 0.05: its weights come through unchanged.
  const double w = std::sqrt(0.5);
  // Four values per point with the weight last. The middle point is given as (0.05, 0.05) and not
  // multiplied by its weight; it is the corner where the end tangents meet.
  const std::vector<double> R = {0.05, 0, 0, 1, 0.05, 0.05, 0, w, 0, 0.05, 0, 1};
  const int rc = rdtest::bcurve(4, 3, R, {0, 0, 0, 1, 1, 1});
  const int rid = read(rc);
  const auto* rp = static_cast<gco::pcurve*>(rs.at(rid).record);
  EXPECT_EQ(rp->rational, 1);
  EXPECT_DOUBLE_EQ(rp->points[3], 1.0);
  // Weights are at positions 3, 7 and 11. They have no length in them, so they are the same at
  // both scales.
  EXPECT_DOUBLE_EQ(rp->points[7], w);
  EXPECT_DOUBLE_EQ(rp->points[11], 1.0);
  expect_same_at(rid, rc, spread(0.0, 1.0, 20));
}

TEST_P(curves_rd, an_unclamped_bcurve_covers_only_the_kernel_range) {
  // Knots 0..9 for six points: the kernel's range is 3..6, inside the knot vector.
  std::vector<double> U;
  for (int i = 0; i < 10; ++i) U.push_back(i);
  const int bc = rdtest::bcurve(3, 4, kCubicP, U);
  const int id = read(bc);
  double e0, e1;
  get_pcurve_extents(static_cast<gco::pcurve*>(rs.at(id).record), &e0, &e1);
  // Order 4 means the curve is defined from the fourth knot to the fourth from the end. The record
  // must be limited to that and yet keep the values 3 and 6, so that kernel parameters still fit.
  EXPECT_DOUBLE_EQ(e0, 3.0);
  EXPECT_DOUBLE_EQ(e1, 6.0);
  expect_same_at(id, bc, spread(3.0, 6.0, 24));
  double ends[6];
  gco_block b = rs.block();
  // Gives the start point and then the end point, three values each. With unclamped knots the ends
  // are not control points, so they have to be evaluated.
  ASSERT_EQ(curve_end_points_by_id(&b, id, ends), 0);
  EXPECT_LT(dist(ends, kernel_point(bc, 3.0)), 1e-9 * ps_length_scale);
  EXPECT_LT(dist(ends + 3, kernel_point(bc, 6.0)), 1e-9 * ps_length_scale);
}

// A uniform periodic cubic of four points whose knots do not start at 0.
int periodic_cubic() {
  const std::vector<double> base = {0.1, 0, 0, 0, 0.1, 0.02, -0.1, 0, 0, 0, -0.1, -0.02};
  std::vector<double> P = base;
  // The first three of the four points are repeated at the end, seven in all, so that the last
  // cubic span runs smoothly into the first.
  P.insert(P.end(), base.begin(), base.begin() + 9);
  std::vector<double> U;
  // Eleven knots, 0.5 to 8.0 in steps of 0.75. The usable range is from the fourth knot, 2.75, to
  // the eighth, 5.75: four spans of 0.75, one for each separate point.
  for (int i = 0; i < 11; ++i) U.push_back(0.5 + 0.75 * i);
  const int bc = rdtest::bcurve(3, 4, P, U);
  // Changing the type makes the kernel report the curve in wrapped form, with four points instead
  // of seven.
  EXPECT_EQ(psk_force_type(bc, PSK_BCURVE_PERIODIC), 0);
  return bc;
}

TEST_P(curves_rd, a_periodic_cubic_of_n_points_unwraps_to_n_plus_3) {
  const int bc = periodic_cubic();
  int dim, order, n, pts, kn, props, err;
  OUBSPC(&bc, &dim, &order, &n, &pts, &kn, &props, &err);
  ASSERT_EQ(n, 4);  // the kernel's wrapped form
  const int id = read(bc);
  const auto* pc = static_cast<gco::pcurve*>(rs.at(id).record);
  // The three repeated points are back, as a GCO curve has no wrapped form to hold the four alone.
  EXPECT_EQ(pc->npoints, 7);
  double t0, t1;
  ENCUPA(&bc, &t0, &t1, &err);
  expect_same_at(id, bc, spread(t0, t1, 40));
}

TEST_P(curves_rd, knots_rebased_by_the_first_trim_lose_the_kernel_range) {
  // The unwrapped periodic cubic as the reader builds it, trimmed by the rebasing trim and
  // then given the kernel range: the range no longer lies on the curve's knots.
  const int bc = periodic_cubic();
  const int id = read(bc);
  // A private copy, so that trimming it leaves the record in the slot alone. It is freed at the
  // end of the test.
  gco::pcurve* pc = copy_pcurve(reinterpret_cast<gco::pcurve**>(&rs.at(id).record));
  ASSERT_NE(pc, nullptr);
  // Back to the untrimmed unwrapped form: knots 1.25 .. 7.25 stored, extents (2.75, 5.75).
  double t0, t1;
  int err = 0;
  ENCUPA(&bc, &t0, &t1, &err);
  // Seven points of degree 3 store nine knots, so the last has index npoints + degree - 2, which
  // is 8. Both ends agree with the kernel range, 2.75 and 5.75.
  const double lo = pc->knots[0], hi = pc->knots[pc->npoints + pc->degree - 2];
  EXPECT_DOUBLE_EQ(lo, t0);
  EXPECT_DOUBLE_EQ(hi, t1);
  pc->trim_flag = 1;
  pc->extents[0] = t0 + 0.5;  // any cut rebases the knots to 0
  pc->extents[1] = t1;
  // Takes the address of the pointer, so the curve must be reached through pc afterwards and not
  // through an older copy of it.
  ASSERT_EQ(trim_pcurve_to_extents(&pc), 0);
  EXPECT_DOUBLE_EQ(pc->knots[0], 0.0);
  // After the shift the knots start at 0 and the kept piece is only 2.5 long, while the kernel's
  // end is still 5.75. Setting the kernel range on this curve would point outside its knots.
  EXPECT_GT(t1, pc->knots[pc->npoints + pc->degree - 2]);
  free_pcurve(&pc);
}

TEST_P(curves_rd, a_trimmed_bcurve_samples_on_the_kernel_parameters) {
  const int bc = rdtest::bcurve(3, 4, kCubicP, kCubicU);
  // The cut falls inside the first and last of the knot spans, so both ends need new knots, while
  // 1.5 and 2.25 stay in between.
  const double a = 1.3, b = 2.6;
  int tr = 0, err = 0;
  CRTRCU(&bc, &a, &b, &tr, &err);
  ASSERT_EQ(err, 0);
  const int id = read(tr);
  ASSERT_EQ(rs.at(id).header->type, GCO_PCURVE);
  double e0, e1;
  get_pcurve_extents(static_cast<gco::pcurve*>(rs.at(id).record), &e0, &e1);
  // The extents are the trim values themselves and not 0 to 1.3, which is why the kernel's
  // parameters can be used on the record directly.
  EXPECT_NEAR(e0, a, 1e-12);
  EXPECT_NEAR(e1, b, 1e-12);
  expect_same_at(id, tr, spread(a, b, 24));
}

TEST_P(curves_rd, sp_curves_stay_in_the_surface_parameters_at_z_0) {
  // On a tilted plane (u, v in metres) and on a rational quadratic, the uv are not scaled.
  const double org[3] = {0.1, 0.2, 0.3}, nrm[3] = {0, 0.6, 0.8};
  int plane = 0, err = 0;
  CRPLSU(org, nrm, &plane, &err);
  ASSERT_EQ(err, 0);
  // Pairs of u and v, as dim is 2. They are positions on the plane in metres and become the x and
  // y of the GCO points.
  const std::vector<double> P = {0.01, 0.02, 0.05, -0.03, 0.08, 0.04, 0.12, 0.01};
  const std::vector<double> U = {0, 0, 0, 0, 1, 1, 1, 1};
  int dim = 2, order = 4, n = 4, zero = 0, one = 1, sp = 0;
  CRSPCU(&plane, &dim, &order, &n, P.data(), U.data(), &zero, &one, &sp, &err);
  ASSERT_EQ(err, 0);
  const std::string session = psk_dump();
  const int id = read(sp);
  EXPECT_EQ(psk_dump(), session);
  const auto* pc = static_cast<gco::pcurve*>(rs.at(id).record);
  EXPECT_EQ(pc->basis_surface, plane);
  // The origin is the first pair just as the kernel holds it. A reader that scaled it would give
  // 10 instead of 0.01 at scale 1000.
  EXPECT_DOUBLE_EQ(pc->origin[0], 0.01);
  EXPECT_DOUBLE_EQ(pc->origin[1], 0.02);
  EXPECT_DOUBLE_EQ(pc->origin[2], 0.0);
  for (int i = 0; i < pc->npoints; ++i) EXPECT_EQ(pc->points[4 * i + 2], 0.0);
  // The GCO (u, v) on the kernel plane is the kernel SP-curve's point.
  gco_block b = rs.block();
  for (double t : spread(0.0, 1.0, 16)) {
    double q[3];
    ASSERT_EQ(eval_gco_curve(&b, id, 1, &t, 0, q), 0);
    EXPECT_EQ(q[2], 0.0);
    double onsurf[3], normal[3];
    // q can go straight in as u and v, since its first two values are the unscaled surface
    // parameters. The surface turns them into a point in metres, which is scaled only then for the
    // comparison.
    ENPOPS(&plane, q, onsurf, normal, &err);
    ASSERT_EQ(err, 0);
    const double model[3] = {onsurf[0] * ps_length_scale, onsurf[1] * ps_length_scale,
                             onsurf[2] * ps_length_scale};
    EXPECT_LT(dist(model, kernel_point(sp, t)), 1e-9 * ps_length_scale);
  }
  // Rational: weights kept, uv not weighted.
  const std::vector<double> R = {0.0, 0.0, 1.0, 0.05, 0.05, 0.5, 0.1, 0.0, 1.0};
  dim = 3;
  order = 3;
  n = 3;
  const std::vector<double> V = {0, 0, 0, 1, 1, 1};
  int spr = 0;
  CRSPCU(&plane, &dim, &order, &n, R.data(), V.data(), &zero, &one, &spr, &err);
  ASSERT_EQ(err, 0);
  const int rid = read(spr);
  const auto* rp = static_cast<gco::pcurve*>(rs.at(rid).record);
  EXPECT_EQ(rp->rational, 1);
  EXPECT_DOUBLE_EQ(rp->points[4 + 3], 0.5);
  // Stays 0.05: multiplying u by its weight of 0.5 would have given 0.025. The first point is (0,
  // 0), so taking off the origin changes nothing.
  EXPECT_DOUBLE_EQ(rp->points[4 + 0], 0.05);
}

TEST_P(curves_rd, types_never_made_are_refused_with_the_unsupported_messages) {
  for (int token : {PSK_CURVE_INTERSECTION, PSK_CURVE_CONSTANT_PARAM, PSK_CURVE_FOREIGN}) {
    const int bc = rdtest::bcurve(3, 4, kCubicP, kCubicU);
    // The data is still a plain B-curve; only the type it reports is changed, which is enough to
    // reach the branch that turns a type down.
    ASSERT_EQ(psk_force_type(bc, token), 0);
    testsupport::run_log_capture log;
    const int at = rs.top;
    EXPECT_EQ(rd_curve(bc, rs.data(), &rs.top), -1);
    EXPECT_EQ(rs.top, at);
    // The slot at top must stay empty, because the next read will use it.
    EXPECT_EQ(rs.at(at).header, nullptr);
    EXPECT_EQ(log.str(), "Error in read of curve id " + std::to_string(rdtest::identifier(bc)) +
                             "  => unsupported type " + std::to_string(token) + "\n");
  }
}

// A kernel failure at each step: the message, top unchanged and slot top left empty.
struct fault_case {
  const char* routine;
  int k;           // which call of the routine fails
  int kind;        // 0 line, 1 circle, 2 ellipse, 3 B-curve, 4 SP-curve, 5 trimmed
  const char* msg; // with %d for the identifier (and the error word first when two)
  // True when the message holds two numbers, the kernel error and then the identifier; false when
  // it holds the identifier alone.
  bool with_error;
};

TEST_P(curves_rd, kernel_failures_leave_top_and_its_slot_as_they_were) {
  // k picks the step where a routine is called more than once: for a B-curve the first GTRLLI
  // reads the control points and the second the knots, so failing the second also covers what has
  // to be undone after the first.
  const fault_case cases[] = {
      {"OUTCUR", 1, 3, "  Error %d in read of PS curve id %d\n", true},
      {"ENCUPA", 1, 0, "Error in determination of parametric extents for line id %d\n", false},
      {"ENPOPC", 1, 1, "Error in evaluation of x axis position for circle id %d\n", false},
      {"ENCUPA", 1, 1, "Error in determination of parametric extents for circle id %d\n", false},
      {"ENCUPA", 1, 2, "Error in determination of parametric extents for ellipse id %d\n", false},
      {"OUBSPC", 1, 3, "Error %d in read of curve id %d\n", true},
      {"GTRLLI", 1, 3, "Error %d in reading control points for curve id %d\n", true},
      {"GTRLLI", 2, 3, "Error %d in reading knot values for curve id %d\n", true},
      {"ENCUPA", 1, 3, "Error in read for trimming extents for curve id %d\n", false},
      {"OUSPCU", 1, 4, "Error %d in read of SP curve id %d\n", true},
      {"GTRLLI", 2, 4, "Error %d in reading knot values for SP curve id %d\n", true},
      {"ENCUPA", 1, 4, "Error in read for trimming extents for SP curve id %d\n", false},
      {"OUBSCU", 1, 5, "Error %d in read of trimmed curve id %d\n", true},
      {"GTRLLI", 1, 5, "Error %d in reading control points for trimmed curve id %d\n", true},
      {"ENCUPA", 1, 5, "Error in read for trimming extents for trim curve id %d\n", false},
  };
  const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1}, x[3] = {1, 0, 0}, r = 0.02, r2 = 0.01;
  for (const fault_case& fc : cases) {
    int curve = 0, err = 0;
    switch (fc.kind) {
      case 0: CRLICU(o, x, &curve, &err); break;
      case 1: CRCICU(o, z, &r, &curve, &err); break;
      case 2: CRELCU(o, z, &r, x, &r2, &curve, &err); break;
      case 3: curve = rdtest::bcurve(3, 4, kCubicP, kCubicU); break;
      case 4: {
        int plane = 0, dim = 2, order = 2, n = 2, zero = 0, one = 1;
        const double P[4] = {0, 0, 0.1, 0.1}, U[4] = {0, 0, 1, 1};
        CRPLSU(o, z, &plane, &err);
        CRSPCU(&plane, &dim, &order, &n, P, U, &zero, &one, &curve, &err);
        break;
      }
      default: {
        const int bc = rdtest::bcurve(3, 4, kCubicP, kCubicU);
        const double a = 1.2, b = 2.8;
        CRTRCU(&bc, &a, &b, &curve, &err);
      }
    }
    ASSERT_EQ(err, 0);
    const int ident = rdtest::identifier(curve);
    // Armed after the curve and its identifier have been obtained, so that k counts the reader's
    // calls alone and making the curve is not disturbed.
    ASSERT_EQ(psk_fault(fc.routine, fc.k, 9001, 0, 0), 0);
    testsupport::run_log_capture log;
    const int at = rs.top;
    EXPECT_EQ(rd_curve(curve, rs.data(), &rs.top), -1) << fc.msg;
    // Cleared before the next round, which makes a new curve in the same session.
    psk_clear_faults();
    // As no slot is used up, each round tries the same one again, and something left there by one
    // failure would show in the next.
    EXPECT_EQ(rs.top, at);
    EXPECT_EQ(rs.at(at).header, nullptr);
    EXPECT_EQ(rs.at(at).record, nullptr);
    EXPECT_EQ(log.str(), fc.with_error ? util_format(fc.msg, 9001, ident)
                                       : util_format(fc.msg, ident))
        << fc.msg;
  }
}

TEST_P(curves_rd, the_read_trace_tells_each_step) {
  ps_reader_options.read_trace = 1;
  const int bc = rdtest::bcurve(3, 4, kCubicP, kCubicU);
  const int sp_plane = [] {
    int p = 0, err = 0;
    const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1};
    CRPLSU(o, z, &p, &err);
    return p;
  }();
  int sp = 0, dim = 2, order = 2, n = 2, zero = 0, one = 1, err = 0;
  const double P[4] = {0, 0, 0.1, 0.1}, U[4] = {0, 0, 1, 1};
  CRSPCU(&sp_plane, &dim, &order, &n, P, U, &zero, &one, &sp, &err);
  // Capture starts once both curves exist, so the text holds just what the two reads write.
  testsupport::run_log_capture log;
  const int at = rs.top;
  read(bc);
  read(sp);
  const int b = rdtest::identifier(bc), s = rdtest::identifier(sp);
  // The text is compared whole, so the order counts too: the line linking kernel identifier and
  // GCO index comes after the inner step has ended and before the outer one does. The second curve
  // gets index at + 1.
  EXPECT_EQ(log.str(),
            util_format("      rd_curve id %d\n      curve is type 3005\n      rd_curve id %d\n"
                        "      rd_curve end\nParasolid id %d  bspline entity  gco id %d\n"
                        "      rd_curve end\n",
                        b, b, b, at) +
                util_format("      rd_curve id %d\n      curve is type 3006\n      rd_curve %d\n"
                            "      rd_spcurve end\nParasolid id %d  spcurve entity  gco id %d\n"
                            "      rd_curve end\n",
                            s, s, s, at + 1));
}

INSTANTIATE_TEST_SUITE_P(scales, curves_rd, ::testing::Values(1000.0, 1000.0 / 25.4),
                         [](const ::testing::TestParamInfo<double>& info) {
                           // The exact comparison works because the literal is handed through
                           // unchanged. The names must differ and hold only letters, digits and
                           // underscores, so the number itself could not be used.
                           return std::string(info.param == 1000.0 ? "millimetres" : "inches");
                         });

}  // namespace
