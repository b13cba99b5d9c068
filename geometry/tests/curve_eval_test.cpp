// Curve evaluation by GCO id: dispatch by type, composite curves, generators.
#include <gtest/gtest.h>

#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <cmath>
#include <random>
#include <vector>

#include "gco/entity_header.h"
#include "gco/records/comp_crv.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "geometry/curves/curve_eval.h"
#include "support/occt_oracle.h"
#include "testsupport/param_names.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class CurveBlock : public ::testing::Test {
 protected:
  void TearDown() override { free_gco_block(&block); }
  int add(int type, void* record) {
    if (block.count >= block.capacity) grow_gco_block(&block, 8);
    const int id = block.count++;
    block.slots[id].id = 1000 + id;  // a source id, never the slot's index
    block.slots[id].header = create_entity_header(600, type, 0, 'm', 'y', 'y', 'n');
    block.slots[id].record = record;
    return id;
  }
  int add_line(double x0, double y0, double x1, double y1) {
    const double pts[6] = {x0, y0, 0, x1, y1, 0};
    return add(GCO_STRING, create_string({gco::string_item{303, 2, pts}}));
  }
  int add_comp(std::vector<int> ids, std::vector<int> dirs) {
    std::vector<int> cont(ids.size(), 0);
    return add(GCO_COMP_CRV, create_comp_crv(3700, (int)ids.size(), ids.data(), dirs.data(),
                                             cont.data(), 0, -1.0));
  }
  gco_block block;
};

struct CompCase {
  double u;
  int normalised;
  bool reversed;  // member 0 runs against the composite curve
  double point[3];
};

class CompTable : public CurveBlock, public ::testing::WithParamInterface<CompCase> {};

// Members: line (0,0)-(1,0), then line (1,0)-(1,2).
TEST_P(CompTable, ParameterToMember) {
  const CompCase& c = GetParam();
  const int a = add_line(0, 0, 1, 0);
  const int b = add_line(1, 0, 1, 2);
  const int cc = add_comp({a, b}, {c.reversed ? -1 : 1, 1});
  double p[3], t[6];
  ASSERT_EQ(eval_gco_curve(&block, cc, 1, &c.u, c.normalised, p), 0);
  ASSERT_EQ(eval_gco_curve_tangents(&block, cc, 1, &c.u, c.normalised, t), 0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(p[k], c.point[k], 1e-15) << "u " << c.u;
    EXPECT_NEAR(t[k], c.point[k], 1e-15);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Composite, CompTable,
    ::testing::Values(CompCase{0.75, 1, false, {1, 1, 0}},   // member 1 at 0.5
                      CompCase{1.0, 1, false, {1, 2, 0}},    // member 1 at its end
                      CompCase{0.0, 1, false, {0, 0, 0}},    // member 0 at 0
                      CompCase{0.1, 1, true, {0.8, 0, 0}},   // reversed: member 0 at 0.8
                      CompCase{0.1, 1, false, {0.2, 0, 0}},
                      CompCase{1.25, 0, false, {1, 0.5, 0}}, // member 1 at 0.25
                      CompCase{7.0, 0, false, {1, 2, 0}},    // beyond: the end
                      CompCase{-0.5, 0, false, {-0.5, 0, 0}},// extends member 0 backwards
                      CompCase{-2.5, 0, false, {-2.5, 0, 0}}),
    [](const ::testing::TestParamInfo<CompCase>& info) {
      return "u" + testsupport::number_name(info.param.u) +
             (info.param.normalised ? "_normalised" : "") + (info.param.reversed ? "_reversed" : "");
    });

// The derivative is the member's own, in the member's own direction, for any member type.
TEST_F(CurveBlock, CompositeDerivativesAreTheMembers) {
  const double vertex[3] = {0, 0, 0}, ident[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const int arc = add(GCO_CONIC, create_conic(200, vertex, 2.0, 0.0, kPi / 2, ident));
  const int line = add_line(0, 2, -3, 2);
  const int inner = add_comp({line}, {1});
  const int cc = add_comp({arc, inner}, {-1, 1});
  const double u[2] = {0.25, 0.75};  // arc reversed at 0.5 -> angle pi/4; line at 0.5
  double t[12];
  ASSERT_EQ(eval_gco_curve_tangents(&block, cc, 2, u, 1, t), 0);
  const double r2 = std::sqrt(2.0);
  EXPECT_NEAR(t[0], r2, 1e-14);
  EXPECT_NEAR(t[1], r2, 1e-14);
  EXPECT_NEAR(t[3], -r2, 1e-14);  // d/da of the arc at pi/4, not reversed
  EXPECT_NEAR(t[4], r2, 1e-14);
  EXPECT_NEAR(t[6], -1.5, 1e-15);
  EXPECT_NEAR(t[9], -3.0, 1e-15);  // the segment vector
}

TEST_F(CurveBlock, NonCurvesAndBadIdsAreRefused) {
  const int pt = add(GCO_POINT, create_point(100, 1, 2, 3));
  const double ident[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double origin[3] = {0, 0, 0};
  gco::conic* odd = create_conic(200, origin, 1.0, 0.0, 1.0, ident);
  odd->type = 'q';
  const int bad_conic = add(GCO_CONIC, odd);
  const int empty_comp = add(GCO_COMP_CRV, create_comp_crv(0));
  const double t = 0.5;
  double out[6] = {4, 4, 4, 4, 4, 4};
  for (int id : {pt, bad_conic, empty_comp, -1, 99}) {
    EXPECT_EQ(eval_gco_curve(&block, id, 1, &t, 0, out), -1) << id;
    EXPECT_EQ(eval_gco_curve_tangents(&block, id, 1, &t, 0, out), -1) << id;
  }
  for (double v : out) EXPECT_EQ(v, 4.0);
}

// A composite curve that holds itself (a corrupt file) fails instead of recursing forever;
// so does one whose member id lies outside the block.
TEST_F(CurveBlock, CompositeCyclesAndDanglingMembersFail) {
  const int line = add_line(0, 0, 1, 0);
  const int self = add_comp({line, 1}, {1, 1});  // member 1 is itself
  ASSERT_EQ(self, 1);
  const int dangling = add_comp({line, 500}, {1, 1});
  const double u[2] = {0.25, 1.0};  // the end of member 1 is the end of itself, again
  double out[6] = {0, 0, 0, 4, 4, 4};
  EXPECT_EQ(eval_gco_curve(&block, self, 2, u, 1, out), -1);
  EXPECT_NEAR(out[0], 0.5, 1e-15);  // the first parameter was written
  EXPECT_EQ(eval_gco_curve(&block, dangling, 2, u, 1, out), -1);
}

// By id, every pcurve kind is evaluated on its stored knots with true derivatives, and the
// weight check may clear `rational`; the points path leaves it.
TEST_F(CurveBlock, PcurvesById) {
  std::mt19937 rng(21);
  std::vector<double> pts = oracle::random_points(rng, 4, 3.0, false);
  gco::pcurve* bez = create_pcurve(701, 3, 4, pts.data());
  const int z = add(GCO_PCURVE, bez);
  Handle(Geom_BSplineCurve) ref = oracle::to_occt_curve(*bez);
  const double t[3] = {0.0, 0.4, 0.97};
  double out[18];
  ASSERT_EQ(eval_gco_curve_tangents(&block, z, 3, t, 0, out), 0);
  for (int k = 0; k < 3; ++k) {
    gp_Pnt P;
    gp_Vec V;
    ref->D1(t[k], P, V);
    EXPECT_NEAR(out[6 * k], P.X(), 1e-13);
    EXPECT_NEAR(out[6 * k + 3], V.X(), 1e-12);
    EXPECT_NEAR(out[6 * k + 5], V.Z(), 1e-12);
  }
  for (int i = 0; i < 4; ++i) pts[4 * i + 3] = 0.5;
  std::vector<double> knots = {0, 0, 0, 1, 1, 1};
  gco::pcurve* even = oracle::make_nurbs_pcurve(3, pts, knots, nullptr, 1);
  const int n = add(GCO_PCURVE, even);
  ASSERT_EQ(eval_gco_curve(&block, n, 3, t, 0, out), 0);
  EXPECT_EQ(even->rational, 1);
  ASSERT_EQ(eval_gco_curve_tangents(&block, n, 3, t, 0, out), 0);
  EXPECT_EQ(even->rational, 0);
  // Out of range: the failure is passed on.
  const double far = 5.0;
  EXPECT_EQ(eval_gco_curve(&block, n, 1, &far, 0, out), -1);
}

TEST(Generators, ByCurveType) {
  const double pts[6] = {0, 0, 0, 2, 4, 6};
  gco::string* s = create_string({gco::string_item{303, 2, pts}});
  gco::generator* g = create_generator(1200, GCO_STRING, reinterpret_cast<void**>(&s));
  ASSERT_NE(g, nullptr);
  const double half = 0.5;
  double out[3] = {9, 9, 9};
  ASSERT_EQ(eval_generator_curve(g, 1, &half, 1, out), 0);
  EXPECT_EQ(out[0], 1.0);
  EXPECT_EQ(out[2], 3.0);
  free_generator(&g);
  free_string(&s);

  gco::point* p = create_point(100, 1, 2, 3);
  g = create_generator(1200, GCO_POINT, reinterpret_cast<void**>(&p));
  ASSERT_NE(g, nullptr);
  out[0] = 9;
  EXPECT_EQ(eval_generator_curve(g, 1, &half, 1, out), -1);
  EXPECT_EQ(out[0], 9.0);
  free_generator(&g);
  free_point(&p);

  const double ident[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, origin[3] = {0, 0, 0};
  gco::conic* c = create_conic(200, origin, 1.0, 0.0, kPi, ident);
  g = create_generator(1200, GCO_CONIC, reinterpret_cast<void**>(&c));
  ASSERT_EQ(eval_generator_curve(g, 1, &half, 1, out), 0);
  EXPECT_NEAR(out[0], 0.0, 1e-15);
  EXPECT_NEAR(out[1], 1.0, 1e-15);
  static_cast<gco::conic*>(g->curve)->type = 'w';
  EXPECT_EQ(eval_generator_curve(g, 1, &half, 1, out), -1);
  static_cast<gco::conic*>(g->curve)->type = 'a';
  free_generator(&g);
  free_conic(&c);
}

}  // namespace
