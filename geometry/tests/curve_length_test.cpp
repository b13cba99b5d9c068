// Curve lengths (closed forms for arcs, lines and strings; Open CASCADE for free-form
// pcurves), the area integral and the dimension graphics length.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gco/entity_header.h"
#include "gco/records/comp_crv.h"
#include "gco/records/dimension2.h"
#include "gco/records/point.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_length.h"
#include "support/log_capture.h"
#include "support/occt_oracle.h"
#include "support/occt_oracle_curves.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
const double kI[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const double kZero[3] = {0, 0, 0};

TEST(CurveLength, ConicsAndStringsClosedForm) {
  gco::conic* arc = create_conic(200, kZero, 2.0, 0.0, kPi / 2, kI);
  double len = -1;
  get_conic_length(arc, &len);
  EXPECT_DOUBLE_EQ(len, kPi);
  const double half[2] = {0.0, kPi / 4};
  get_conic_length_between(arc, half, &len);
  EXPECT_DOUBLE_EQ(len, kPi / 2);
  free_conic(&arc);
  gco::conic* flat = create_conic(204, kZero, 0.0, 3.0, 1.0, 1.0, 1.0, kI);
  len = -1;
  get_conic_length(flat, &len);
  EXPECT_EQ(len, 0.0);
  free_conic(&flat);
  // A circle as an ellipse of equal axes: the estimate is exact on circles.
  gco::conic* round = create_conic(204, kZero, 0.3, 1.5, 1.5, 0.0, 2.0, kI);
  get_conic_length(round, &len);
  EXPECT_NEAR(len, 3.0, 1e-12);
  free_conic(&round);

  const double pts[9] = {0, 0, 0, 3, 0, 0, 3, 4, 0};
  gco::string* s = create_string({gco::string_item{301, 3, pts}});
  get_string_length(s, &len);
  EXPECT_DOUBLE_EQ(len, 7.0);
  struct row {
    double t0, t1, length;
  } rows[] = {{0.5, 1.5, 3.5}, {1.2, 1.7, 2.0}, {0.0, 2.0, 7.0}};
  for (const row& r : rows) {
    const double range[2] = {r.t0, r.t1};
    get_string_length_between(s, range, &len);
    EXPECT_NEAR(len, r.length, 1e-12) << r.t0 << " " << r.t1;
  }
  free_string(&s);
}

TEST(CurveLength, PcurvesAgainstOracle) {
  // Straight and circular pcurves are exact.
  gco::pcurve* line = oracle::make_nurbs_pcurve(
      3, {0, 0, 0, 1, 1, 2, 2, 1, 2, 4, 4, 1, 3, 6, 6, 1}, {0, 0, 0, 1, 1, 1}, kZero, 0);
  double len = 0;
  ASSERT_EQ(pcurve_length(line, &len), 0);
  EXPECT_NEAR(len, std::sqrt(9.0 + 36.0 + 36.0), 1e-12);
  const double w = std::sqrt(0.5);
  gco::pcurve* quarter = oracle::make_nurbs_pcurve(2, {3, 0, 0, 1, 3, 3, 0, w, 0, 3, 0, 1},
                                                   {0, 0, 1, 1}, kZero, 1);
  ASSERT_EQ(pcurve_length(quarter, &len), 0);
  EXPECT_NEAR(len, 1.5 * kPi, 1e-12);
  free_pcurve(&line);
  free_pcurve(&quarter);

  std::mt19937 rng(3);
  for (int c = 0; c < 12; ++c) {
    gco::pcurve* pc =
        oracle::random_nurbs_pcurve(rng, 2 + c % 3, 6 + c % 4, 0.0, 2.0, c % 2 == 1, c % 3 == 0);
    const double a = pc->knots[0], b = pc->knots[pc->npoints + pc->degree - 2];
    ASSERT_EQ(pcurve_length(pc, &len), 0);
    const double want = oracle::occt_length(*pc, a, b);
    EXPECT_NEAR(len, want, 1e-6 * want) << "curve " << c;
    double range[2] = {b - 0.3 * (b - a), a + 0.1 * (b - a)};  // reversed order
    ASSERT_EQ(get_pcurve_length(pc, range, &len), 0);
    EXPECT_EQ(range[0], b - 0.3 * (b - a));  // given back as passed
    const double part = oracle::occt_length(*pc, range[1], range[0]);
    EXPECT_NEAR(len, part, 1e-6 * part) << "curve " << c;
    free_pcurve(&pc);
  }
}

// The checks a caller makes in place of a length it skips change the record as measuring it
// does: equal weights of a rational Nurbs record make it polynomial, others stay.
TEST(CurveLength, RecordChecksChangeTheRecordAsTheLengthDoes) {
  struct row {
    const char* name;
    int rational;
    std::vector<double> points, knots;
    int rational_after;
  } rows[] = {
      {"equal weights", 1, {0, 0, 0, 2, 1, 2, 0, 2, 2, 1, 1, 2}, {0, 0, 1, 1}, 0},
      {"unequal weights", 1, {0, 0, 0, 1, 1, 2, 0, 2, 2, 1, 1, 1}, {0, 0, 1, 1}, 1},
      {"polynomial", 0, {0, 0, 0, 1, 1, 2, 0, 1, 2, 1, 1, 1}, {0, 0, 1, 1}, 0},
      {"one knot value", 1, {0, 0, 0, 2, 1, 2, 0, 2, 2, 1, 1, 2}, {1, 1, 1, 1}, 1},
  };
  for (const row& r : rows) {
    gco::pcurve* measured = oracle::make_nurbs_pcurve(2, r.points, r.knots, kZero, r.rational);
    gco::pcurve* checked = oracle::make_nurbs_pcurve(2, r.points, r.knots, kZero, r.rational);
    double len = 0.0;
    pcurve_length(measured, &len);
    pcurve_length_record_checks(checked);
    EXPECT_EQ(measured->rational, r.rational_after) << r.name;
    EXPECT_EQ(checked->rational, measured->rational) << r.name;
    EXPECT_EQ(checked->kind, measured->kind) << r.name;
    for (int i = 0; i < 4 * checked->npoints; ++i) EXPECT_EQ(checked->points[i], r.points[i]) << r.name;
    free_pcurve(&measured);
    free_pcurve(&checked);
  }
  pcurve_length_record_checks(nullptr);
}

// Inside a memo scope, lengths of records equal to earlier ones are answered from what was
// kept: the same bits and the same record changes as measuring each afresh, and a record
// that differs in one point is measured again.
TEST(CurveLength, MemoScopeGivesTheMeasuredLengths) {
  std::mt19937 rng(5);
  std::vector<gco::pcurve*> curves;
  for (int c = 0; c < 10; ++c)
    curves.push_back(oracle::random_nurbs_pcurve(rng, 2 + c % 4, 6 + c % 5, 0.0, 2.0, c % 2 == 1, c % 3 == 0));
  // Equal weights: measuring makes the record polynomial.
  gco::pcurve* equal = oracle::make_nurbs_pcurve(2, {0, 0, 0, 2, 1, 2, 0, 2, 2, 1, 1, 2}, {0, 0, 1, 1}, kZero, 1);
  curves.push_back(equal);
  auto lengths = [&](bool scoped, std::vector<int>* rational) {
    std::vector<double> out;
    std::vector<gco::pcurve*> copies;
    for (int round = 0; round < 3; ++round)
      for (gco::pcurve* pc : curves) copies.push_back(copy_pcurve(&pc));
    copies.back()->points[0] += 1e-3;  // one record unlike its earlier copies
    {
      std::unique_ptr<pcurve_length_memo_scope> scope;
      if (scoped) scope = std::make_unique<pcurve_length_memo_scope>();
      for (gco::pcurve* pc : copies) {
        double len = -1.0;
        out.push_back(pcurve_length(pc, &len));
        out.push_back(len);
        rational->push_back(pc->rational);
      }
    }
    for (gco::pcurve* pc : copies) free_pcurve(&pc);
    return out;
  };
  std::vector<int> r_plain, r_memo;
  const std::vector<double> plain = lengths(false, &r_plain), memo = lengths(true, &r_memo);
  ASSERT_EQ(plain.size(), memo.size());
  for (std::size_t i = 0; i < plain.size(); ++i)
    EXPECT_EQ(std::memcmp(&plain[i], &memo[i], sizeof(double)), 0) << i;
  EXPECT_EQ(r_plain, r_memo);
  EXPECT_EQ(r_memo[curves.size() - 1], 0);
  for (gco::pcurve* pc : curves) free_pcurve(&pc);
}

// Lengths whose halving never settles to 1e-13 of the length: an edge 2e-13 long at
// coordinates near 40 (offsets of lofts give such edges), where rounding in the evaluation
// is a few percent of the length, and a parabola whose knot span is 1e-11 of its knots,
// where rounding of the parameter (1.5e-5 of the span) stays as the pieces shrink. Each
// must come back at once: the edge between its chord and its control polygon (give or take
// rounding of its coordinates), the parabola near its closed form sqrt(2) + asinh(1).
TEST(CurveLength, LengthsBeyondRoundingReturn) {
  const std::vector<double> edge = {8.432787818906275, -8.432787818906338, 40.539849279752644, 1,
                                    8.432787818906345, -8.432787818906267, 40.539849279752644, 1,
                                    8.432787818906416, -8.432787818906192, 40.53984927975264,  1};
  auto dist = [&](int i, int j) {
    double d = 0;
    for (int k = 0; k < 3; ++k) d += (edge[4 * i + k] - edge[4 * j + k]) * (edge[4 * i + k] - edge[4 * j + k]);
    return std::sqrt(d);
  };
  // A quarter of the spacing of doubles near 40.
  const double chord = dist(0, 2), polygon = dist(0, 1) + dist(1, 2), rounding = 1.8e-15;
  const double parabola = std::sqrt(2.0) + std::asinh(1.0);
  struct row {
    std::vector<double> poles, knots;
    double low, high;
  } rows[] = {
      {edge, {0, 0, 1, 1}, chord - rounding, polygon + rounding},
      {edge, {12.5, 12.5, 12.5 + 3e-9, 12.5 + 3e-9}, chord - rounding, polygon + rounding},
      {{0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1}, {1e5, 1e5, 1e5 + 1e-6, 1e5 + 1e-6},
       parabola * (1 - 1e-5), parabola * (1 + 1e-5)},
  };
  for (const row& r : rows) {
    gco::pcurve* pc = oracle::make_nurbs_pcurve(2, r.poles, r.knots, kZero, 0);
    const auto start = std::chrono::steady_clock::now();
    double len = -1, part = -1;
    ASSERT_EQ(pcurve_length(pc, &len), 0);
    double range[2] = {r.knots[0], r.knots[3]};
    ASSERT_EQ(get_pcurve_length(pc, range, &part), 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 2.0) << r.knots[0];
    EXPECT_GE(len, r.low) << r.knots[0];
    EXPECT_LE(len, r.high) << r.knots[0];
    EXPECT_GE(part, r.low) << r.knots[0];
    EXPECT_LE(part, r.high) << r.knots[0];
    free_pcurve(&pc);
  }
}

TEST(CurveLength, AreaIntegral) {
  gco::pcurve* pc = oracle::make_nurbs_pcurve(1, {0, 1, 0, 1, 2, 1, 0, 1}, {0, 1}, kZero, 0);
  double area = 0;
  ASSERT_EQ(pcurve_area_integral(pc, 1, &area), 0);
  EXPECT_NEAR(area, 4.0, 1e-12);
  ASSERT_EQ(pcurve_area_integral(pc, 2, &area), 0);
  EXPECT_NEAR(area, 0.0, 1e-12);
  reverse_pcurve_with_cache(&pc);
  ASSERT_EQ(pcurve_area_integral(pc, 1, &area), 0);
  EXPECT_NEAR(area, -4.0, 1e-12);
  free_pcurve(&pc);
  // A record whose sizes leave it no knot range (one point of degree 0) is refused, not
  // read before its knot list.
  gco::pcurve* bare = create_pcurve(0);
  bare->kind = 's';
  bare->degree = 0;
  bare->npoints = 1;
  bare->points = new double[4]{1, 2, 0, 1};
  bare->knots = new double[1]{0};
  area = 7;
  EXPECT_EQ(pcurve_area_integral(bare, 1, &area), -1);
  EXPECT_EQ(area, 7);
  free_pcurve(&bare);
}

class LengthBlock : public ::testing::Test {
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
  gco_block block;
};

TEST_F(LengthBlock, ByIdAndComposite) {
  const double l[6] = {0, 0, 0, 3, 4, 0};
  const int s = add(GCO_STRING, create_string({gco::string_item{303, 2, l}}));
  const int a = add(GCO_CONIC, create_conic(200, kZero, 1.0, 0.0, kPi, kI));
  const int ids[2] = {s, a}, dirs[2] = {1, 1}, cont[2] = {0, 0};
  const int cc = add(GCO_COMP_CRV, create_comp_crv(3700, 2, ids, dirs, cont, 0, -1.0));
  const int pt = add(GCO_POINT, create_point(100, 0, 0, 0));
  double len = -1;
  ASSERT_EQ(get_curve_length(&block, cc, &len), 0);
  EXPECT_NEAR(len, 5.0 + kPi, 1e-12);
  len = -1;
  EXPECT_EQ(get_curve_length(&block, pt, &len), -1);
  EXPECT_EQ(len, -1);
  const int self[1] = {block.count}, one[1] = {1};
  const int loop = add(GCO_COMP_CRV, create_comp_crv(3700, 1, self, one, one, 0, -1.0));
  EXPECT_EQ(get_curve_length(&block, loop, &len), -1);
}

TEST_F(LengthBlock, DimensionGraphics) {
  gco::dimension2* d = create_dimension2(0);
  d->ngraphics = 2;
  d->graphics = new gco::graphics*[2];
  d->graphics[0] = new gco::graphics();
  d->graphics[0]->sub_type = 0;
  d->graphics[0]->dim_graphics.dim_line = {{1.0, 1.0}, {4.0, 1.0}};
  d->graphics[1] = new gco::graphics();
  d->graphics[1]->sub_type = 4;
  gco::Gco_char_block2* text = create_dim2_char_block(0);
  for (int i = 0; i < 3; ++i) text->orient[i][i] = 1.0;
  text->origin[2] = 7.0;
  append_dim2_text(d, text);
  const int pt = add(GCO_POINT, create_point(100, 0, 0, 0));
  const int id = add(GCO_DIMENSION2, d);
  testlog::captured_log log;
  double total = 0, centre[3];
  ASSERT_EQ(get_dim2_total_graphics_length(&block, id, &total, centre), 0);
  EXPECT_DOUBLE_EQ(total, 3.0);
  EXPECT_DOUBLE_EQ(centre[0], 2.5);
  EXPECT_DOUBLE_EQ(centre[1], 1.0);
  EXPECT_DOUBLE_EQ(centre[2], 7.0);
  EXPECT_NE(log.text().find("Unsupported dim2 (1) PMI graphics type 1 (type=4)"), std::string::npos);

  const int bare = add(GCO_DIMENSION2, create_dimension2(0));
  total = 9;
  EXPECT_EQ(get_dim2_total_graphics_length(&block, bare, &total, centre), -1);
  EXPECT_EQ(total, 0.0);
  EXPECT_NE(log.text().find("No graphics for dim 2 (he_id=1002)"), std::string::npos);
  EXPECT_EQ(get_dim2_total_graphics_length(&block, pt, &total, centre), -1);
  EXPECT_NE(log.text().find("Gco id 0 is not a dim2"), std::string::npos);
}

}  // namespace
