// Point projection onto conics and strings, and the dispatchers: closed forms for arcs and
// strings, Open CASCADE for ellipses, hyperbolas and parabolas.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "gco/entity_header.h"
#include "gco/records/point.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/curve_projection.h"
#include "support/occt_oracle.h"
#include "support/occt_oracle_curves.h"

namespace {

// Curve records are built by hand, points with a known or independently computed answer are
// projected onto them, and the returned foot, parameter and distance are compared. The arc and
// conic tests place their curves in a tilted frame, so code that mixed up model axes and local
// axes would give wrong feet. The last test puts an arc, a string, a pcurve and a point into one
// block and goes through the dispatchers by id, then by bare record. Failure is reported as -1
// throughout.
constexpr double kPi = 3.14159265358979323846;

// A frame tilted out of the model axes (rows of an orthonormal matrix, columns the axes).
void tilted_frame(double* m) {
  // The product of a turn by a about z and a turn by b about x, so the columns stay orthonormal
  // and no axis but the first lies in a model plane.
  const double a = 0.4, b = 0.7;
  const double R[9] = {std::cos(a), -std::sin(a) * std::cos(b), std::sin(a) * std::sin(b),
                       std::sin(a), std::cos(a) * std::cos(b),  -std::cos(a) * std::sin(b),
                       0.0,         std::sin(b),                std::cos(b)};
  for (int i = 0; i < 9; ++i) m[i] = R[i];
}

// Model point of local (x, y, z) under the conic's frame.
void to_model(const gco::conic* c, const double* l, double* m) {
  // No origin is added here: a conic's centre is itself given in its rotated frame, so callers
  // pass l with the centre already included.
  for (int i = 0; i < 3; ++i) m[i] = c->orient[i][0] * l[0] + c->orient[i][1] * l[1] + c->orient[i][2] * l[2];
}

TEST(ArcProjection, ClosedForms) {
  double frame[9];
  tilted_frame(frame);
  const double centre[3] = {1.0, 2.0, 0.5};
  gco::conic* arc = create_conic(200, centre, 2.0, 0.0, kPi / 2, frame);
  ASSERT_NE(arc, nullptr);
  // The arc covers 0 to pi/2 with radius 2. A point on the axis is equally far from the whole
  // circle and gets the start angle. A foot past the end is still accepted at radius 2.05, only
  // 0.05 off the circle. For angle pi + 0.3 the near foot is off the arc, so the opposite one at
  // 0.3 is taken. At angle 2.0 and radius 0.1, both 2.0 and 2.0 - pi = -1.14 miss the arc and the
  // projection fails.
  struct row {
    const char* name;
    double angle, radius, height;  // the point, in the arc's own frame about its centre
    int rc;
    double param, foot_angle;
  } rows[] = {
      {"outside", 0.3, 2.5, 0.2, 0, 0.3, 0.3},
      {"inside", 1.2, 1.0, 0.0, 0, 1.2, 1.2},
      {"on the axis", 0.0, 0.0, 1.0, 0, 0.0, 0.0},
      {"near the circle past the end", kPi / 2 + 0.1, 2.05, 0.0, 0, kPi / 2 + 0.1, kPi / 2 + 0.1},
      {"opposite foot only", kPi + 0.3, 1.0, 0.0, 0, 0.3, 0.3},
      {"near the centre, off both feet", 2.0, 0.1, 0.0, -1, 0, 0},
  };
  for (const row& r : rows) {
    const double l[3] = {centre[0] + r.radius * std::cos(r.angle),
                         centre[1] + r.radius * std::sin(r.angle), centre[2] + r.height};
    double P[3], foot[3], t, d;
    to_model(arc, l, P);
    ASSERT_EQ(project_point_to_arc(arc, P, foot, &t, &d), r.rc) << r.name;
    // The parameter alone is the same value, and fails alike.
    double t_alone = -7.0;
    ASSERT_EQ(arc_point_param(arc, P, &t_alone), r.rc) << r.name;
    // After a refusal the outputs have no expected values, so only the return codes are compared.
    if (r.rc != 0) continue;
    EXPECT_EQ(t_alone, t) << r.name;
    EXPECT_NEAR(t, r.param, 1e-12) << r.name;
    // The height is dropped because the foot lies in the circle's plane; the distance below still
    // includes it, as in the first row: sqrt(0.5^2 + 0.2^2) = 0.539.
    const double fl[3] = {centre[0] + 2.0 * std::cos(r.foot_angle),
                          centre[1] + 2.0 * std::sin(r.foot_angle), centre[2]};
    double F[3];
    to_model(arc, fl, F);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(foot[k], F[k], 1e-12) << r.name;
    EXPECT_NEAR(d, std::sqrt((P[0] - F[0]) * (P[0] - F[0]) + (P[1] - F[1]) * (P[1] - F[1]) +
                             (P[2] - F[2]) * (P[2] - F[2])),
                1e-12);
  }
  free_conic(&arc);
}

// Ellipses, hyperbolas and parabolas: nearest distances over the curve's range agree with
// Open CASCADE for points near the curve whose feet lie inside the range.
TEST(ConicInversion, AgreesWithOracle) {
  double frame[9];
  tilted_frame(frame);
  const double v[3] = {0.5, -1.0, 2.0};
  gco::conic* curves[] = {create_conic(204, v, 0.3, 3.0, 1.5, -0.5, 2.5, frame),
                          create_conic(204, v, 0.0, 4.0, 1.0, 0.0, 2 * kPi, frame),
                          create_conic(206, v, 0.2, 2.0, 1.0, -1.0, 1.1, frame),
                          create_conic(208, v, -0.4, 2.0, -2.0, 3.0, frame)};
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> uni(-1.0, 1.0);
  for (gco::conic* c : curves) {
    ASSERT_NE(c, nullptr);
    Handle(Geom_Curve) oc = oracle::to_occt_conic(*c);
    double u0, u1;
    oracle::occt_conic_range(*c, &u0, &u1);
    for (int i = 0; i < 20; ++i) {
      // Samples run from 10% to 90% of the range. With offsets of at most 0.05 per axis, the feet
      // stay inside the range, where the inversion and the range-limited oracle look for the same
      // nearest point.
      const double t = c->start_angle + (c->end_angle - c->start_angle) * (0.1 + 0.8 * i / 19.0);
      double q[6];
      // Flag 0 means t is the conic's own parameter, not a fraction of its range. Just the first
      // three values of q, the point, are used.
      ASSERT_EQ(eval_conic_tangents(c, 1, &t, 0, q), 0);
      const double P[3] = {q[0] + 0.05 * uni(rng), q[1] + 0.05 * uni(rng), q[2] + 0.05 * uni(rng)};
      double foot[3], tt, d, od;
      ASSERT_EQ(conic_point_inversion(c, P, foot, &tt, &d), 0) << c->type << " " << i;
      ASSERT_TRUE(oracle::occt_nearest_on(oc, P, u0, u1, &od)) << c->type << " " << i;
      // Distances are compared, not parameters, because the oracle searches its own range u0 to
      // u1.
      EXPECT_NEAR(d, od, 1e-7) << c->type << " " << i;
      double at[3];
      // Evaluating the returned parameter must lead back to the returned foot, which ties the two
      // outputs together.
      ASSERT_EQ(eval_conic_points(c, 1, &tt, 0, at), 0);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(at[k], foot[k], 1e-9);
      ASSERT_EQ(conic_point_inversion_tol(c, P, 1e-8, foot, &tt, &d), 0);
      EXPECT_NEAR(d, od, 1e-7) << c->type << " tol form " << i;
    }
    free_conic(&c);
  }
}

TEST(StringProjection, ExtensionsAndCorners) {
  const double pts[9] = {0, 0, 0, 2, 0, 0, 2, 2, 0};
  gco::string* s = create_string({gco::string_item{301, 3, pts}});
  // The parameter is the segment's index plus the fraction along it, and the end segments run on
  // as straight lines: (2.5, 3) lies 1.5 lengths along the second segment, giving 1 + 1.5 = 2.5.
  // The corner point (3, -1) is 1 away from both extended segments; the second is expected, with 1
  // - 0.5. That equals the parameter of the first row, so the foot is what tells the two apart.
  struct row {
    const char* name;
    double P[3];
    double param;
    double foot[3];
  } rows[] = {{"inside the first segment", {1, -1, 0}, 0.5, {1, 0, 0}},
              {"beyond the last point", {2.5, 3, 0}, 2.5, {2, 3, 0}},
              {"before the first point", {-1, 0.5, 0}, -0.5, {-1, 0, 0}},
              {"outside the convex corner", {3, -1, 0}, 1.0 - 0.5, {2, -1, 0}}};
  for (const row& r : rows) {
    double foot[3], t, d;
    ASSERT_EQ(project_point_to_string(s, r.P, foot, &t, &d), 0) << r.name;
    EXPECT_NEAR(t, r.param, 1e-12) << r.name;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(foot[k], r.foot[k], 1e-12) << r.name;
  }
  // A string without points has no segment to project onto and must be refused.
  gco::string* empty = create_string({gco::string_item{0, 0, nullptr}});
  double foot[3], t, d;
  const double P[3] = {0, 0, 0};
  EXPECT_EQ(project_point_to_string(empty, P, foot, &t, &d), -1);
  free_string(&s);
  free_string(&empty);
}

TEST(ProjectionDispatch, ByIdAndByRecord) {
  gco_block block;
  // The helper below does not grow the block, so this capacity must cover the four records added.
  grow_gco_block(&block, 4);
  auto add = [&](int type, void* rec) {
    const int id = block.count++;
    block.slots[id].id = 1000 + id;  // a source id, never the slot's index
    block.slots[id].header = create_entity_header(600, type, 0, 'm', 'y', 'y', 'n');
    block.slots[id].record = rec;
    return id;
  };
  const double c0[3] = {0, 0, 0};
  const double I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const int arc = add(GCO_CONIC, create_conic(200, c0, 1.0, 0.0, kPi, I));
  const double line[6] = {0, 0, 0, 4, 0, 0};
  const int str = add(GCO_STRING, create_string({gco::string_item{303, 2, line}}));
  const int pc = add(GCO_PCURVE, oracle::make_nurbs_pcurve(1, {0, 0, 0, 1, 4, 0, 0, 1}, {0, 1}, c0, 0));
  const int pt = add(GCO_POINT, create_point(100, 1.0, 1.0, 1.0));
  // Seen from the arc's centre, P is sqrt(10) away at an angle inside 0 to pi, hence the distance
  // sqrt(10) - 1. On both straight curves from 0 to 4 its foot is x = 1, so t = 0.25.
  const double P[3] = {1.0, 3.0, 0.0};
  double foot[3], t, d;
  ASSERT_EQ(project_point_to_curve(&block, arc, P, foot, &t, &d), 0);
  EXPECT_NEAR(d, std::sqrt(10.0) - 1.0, 1e-12);
  ASSERT_EQ(project_point_to_curve(&block, str, P, foot, &t, &d), 0);
  EXPECT_NEAR(t, 0.25, 1e-12);
  ASSERT_EQ(project_point_to_curve_tol(&block, pc, P, 1e-8, foot, &t, &d), 0);
  EXPECT_NEAR(t, 0.25, 1e-9);
  EXPECT_NEAR(d, 3.0, 1e-9);
  // Neither a slot holding something other than a curve nor an id past the last slot may be
  // projected onto.
  EXPECT_EQ(project_point_to_curve(&block, pt, P, foot, &t, &d), -1);
  EXPECT_EQ(project_point_to_curve(&block, 99, P, foot, &t, &d), -1);
  EXPECT_EQ(project_point_to_curve_record(block.slots[pt].record, GCO_POINT, P, foot, &t, &d), -1);
  free_gco_block(&block);
}

}  // namespace
