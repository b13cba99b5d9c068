// Lists on analytic surfaces: the many-point closed-form projection and list evaluations along
// iso lines give, bit for bit, what the single-point routines give for each point.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "gco/entity_header.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_projection.h"
#include "support/surface_fixtures.h"

namespace {
constexpr double kPi = 3.141592653589793;
const double C0[3] = {1.0, -2.0, 0.5};
const double X0[3] = {0.6, 0.8, 0.0};
const double Z0[3] = {0.0, 0.0, 1.0};

bool same_bits(const double* a, const double* b, int n) {
  return std::memcmp(a, b, sizeof(double) * (size_t)n) == 0;
}

struct analytic_set {
  surftest::surface_block sb;
  std::vector<int> ids;
  analytic_set() {
    const double U[3] = {0.0, 0.6, 0.8}, V[3] = {1.0, 0.0, 0.0};
    ids = {surftest::add_plane(sb, C0, U, V), surftest::add_cylinder(sb, 2.0, C0, X0, Z0),
           surftest::add_cone(sb, 1.5, 0.4, C0, X0, Z0), surftest::add_sphere(sb, 3.0, C0, X0, Z0),
           surftest::add_torus(sb, 4.0, 1.0, C0, X0, Z0),
           surftest::add_torus(sb, 1.0, 3.0, C0, X0, Z0)};
  }
  int type(int id) { return sb.b.slots[id].header->type; }
};
}  // namespace

TEST(AnalyticLists, ClosedFormOfManyPointsIsTheSinglePointProjection) {
  analytic_set s;
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> box(-6, 6);
  std::vector<double> pts;
  // Points on the axis and at the centre take the special rules of the closed forms.
  const double special[][3] = {{C0[0], C0[1], C0[2]}, {C0[0], C0[1], C0[2] + 2.5}};
  for (const auto& p : special) pts.insert(pts.end(), p, p + 3);
  for (int i = 0; i < 60; ++i) pts.push_back(C0[i % 3] + box(rng));
  const int n = (int)pts.size() / 3;
  for (int id : s.ids) {
    std::vector<double> res(9 * (size_t)n), uv(2 * (size_t)n);
    ASSERT_EQ(project_points_closed_form(pts.data(), n, s.type(id), s.sb.record(id), res.data(),
                                         uv.data()),
              0);
    for (int i = 0; i < n; ++i) {
      double r1[9], q[2] = {0.25, 0.5};
      ASSERT_EQ(project_point_to_surface(&pts[3 * (size_t)i], &s.sb.b, id, 1e-8, 0, 1, r1, q), 0);
      EXPECT_TRUE(same_bits(r1, &res[9 * (size_t)i], 9)) << "type " << s.type(id) << " point " << i;
      EXPECT_TRUE(same_bits(q, &uv[2 * (size_t)i], 2)) << "type " << s.type(id) << " point " << i;
    }
  }
}

// The two steps given the frame axis the evaluation builds (analytic_frame_axis) are the
// closed form bit for bit, also for tori whose negative radii turn the angles and a frame
// whose axes are not quite at right angles.
TEST(AnalyticLists, ClosedFormInTheCallersFrameIsTheClosedForm) {
  analytic_set s;
  const double Xs[3] = {0.6, 0.8, 1e-3};
  s.ids.push_back(surftest::add_torus(s.sb, -4.0, 1.0, C0, X0, Z0));
  s.ids.push_back(surftest::add_torus(s.sb, 4.0, -1.0, C0, X0, Z0));
  s.ids.push_back(surftest::add_torus(s.sb, 1.0, -3.0, C0, Xs, Z0));
  s.ids.push_back(surftest::add_cone(s.sb, 1.5, -0.4, C0, Xs, Z0));
  s.ids.push_back(surftest::add_sphere(s.sb, 3.0, C0, Xs, Z0));
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> box(-6, 6);
  std::vector<double> pts = {C0[0], C0[1], C0[2], C0[0], C0[1], C0[2] - 1.0};
  for (int i = 0; i < 45; ++i) pts.push_back(C0[i % 3] + box(rng));
  const int n = (int)pts.size() / 3;
  int tested = 0;
  for (int id : s.ids) {
    const int type = s.type(id);
    const void* rec = s.sb.record(id);
    double Y[3];
    if (analytic_frame_axis(type, rec, Y) != 0) continue;  // the plane
    ++tested;
    std::vector<double> res(9 * (size_t)n), uv(2 * (size_t)n), res2(9 * (size_t)n, 7.0),
        uv2(2 * (size_t)n, 7.0);
    ASSERT_EQ(project_points_closed_form(pts.data(), n, type, rec, res.data(), uv.data()), 0);
    ASSERT_EQ(project_points_closed_form_uv_in_frame(pts.data(), n, type, rec, Y, uv2.data()), 0);
    ASSERT_EQ(closed_form_images_in_frame(n, type, rec, Y, uv2.data(), res2.data()), 0);
    EXPECT_TRUE(same_bits(uv.data(), uv2.data(), 2 * n)) << "type " << type << " id " << id;
    EXPECT_TRUE(same_bits(res.data(), res2.data(), 9 * n)) << "type " << type << " id " << id;
  }
  EXPECT_EQ(tested, (int)s.ids.size() - 1);
}

TEST(AnalyticLists, ClosedFormRefusesAFrameThatCannotBeBuiltAndOtherTypes) {
  surftest::surface_block sb;
  const int bad = surftest::add_torus(sb, 4.0, 1.0, C0, Z0, Z0);  // reference axis on the axis
  const double P[3] = {3.0, 1.0, 2.0};
  double res[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7}, uv[2] = {7, 7};
  EXPECT_EQ(project_points_closed_form(P, 1, GCO_TORUS, sb.record(bad), res, uv), -1);
  EXPECT_EQ(uv[0], 7.0);
  EXPECT_EQ(res[0], 7.0);
  EXPECT_EQ(project_points_closed_form(P, 1, GCO_PSURFACE, sb.record(bad), res, uv), -1);
  EXPECT_EQ(project_points_closed_form(P, 0, GCO_TORUS, sb.record(bad), res, uv), -1);
}

TEST(AnalyticLists, IsoLineListsEvaluateAsLonePoints) {
  analytic_set s;
  // Runs of one repeated coordinate (iso lines in u and in v), a zero of either sign, and a
  // run broken by another value; both points and points with partials.
  const double uv[] = {0.3,  0.1,  0.3,  0.7,  0.3,  -2.0, 0.0,  1.0, -0.0, 1.0,
                       -0.0, 1.0,  1.2,  0.0,  1.9,  -0.0, 0.4,  -0.0, 0.3,  kPi,
                       0.3,  kPi,  -kPi, 0.5,  -kPi, 0.6,  2.5,  0.6};
  const int n = (int)(sizeof(uv) / sizeof(uv[0])) / 2;
  for (int id : s.ids) {
    std::vector<double> pts(3 * (size_t)n), der(9 * (size_t)n);
    ASSERT_EQ(eval_surface_points(&s.sb.b, id, n, uv, pts.data()), 0);
    ASSERT_EQ(eval_surface_points_derivs(&s.sb.b, id, n, uv, der.data()), 0);
    for (int i = 0; i < n; ++i) {
      double p1[3], d1[9];
      ASSERT_EQ(eval_surface_points(&s.sb.b, id, 1, uv + 2 * i, p1), 0);
      ASSERT_EQ(eval_surface_points_derivs(&s.sb.b, id, 1, uv + 2 * i, d1), 0);
      EXPECT_TRUE(same_bits(p1, &pts[3 * (size_t)i], 3)) << "type " << s.type(id) << " pair " << i;
      EXPECT_TRUE(same_bits(d1, &der[9 * (size_t)i], 9)) << "type " << s.type(id) << " pair " << i;
    }
  }
}
