// Curve extents, trimming (cut, nudge, leave, refusals), end points and closure.
#include <gtest/gtest.h>

#include <gp_Pnt.hxx>

#include <cmath>
#include <utility>
#include <vector>

#include "gco/entity_header.h"
#include "gco/records/comp_crv.h"
#include "gco/records/point.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/pcurve_sample_cache.h"
#include "support/log_capture.h"
#include "support/occt_oracle.h"

namespace {

// Pcurves are trimmed, extended or refused, and the result is compared with an Open CASCADE copy
// made before the trim, or with a snapshot where nothing may change. A trim is requested by
// setting trim_flag and extents on the record and then calling one of two trim functions, which
// differ in whether the knots are moved to start at zero. The remaining tests read extents and end
// points, move end points and decide closure, for single records and for records in a block.
constexpr double kPi = 3.14159265358979323846;
// Poles are stored relative to this origin, so a last pole with x = 5 evaluates to x = 6. Being
// non-zero, it exposes code that forgets to add it.
const double kOrigin[3] = {1.0, -2.0, 0.5};

// Uniform cubic of six points over knots 0 0 0 1 2 3 3 3 (stored form).
gco::pcurve* uniform_cubic() {
  // Four values per pole, the last one the weight. The stored knot list has npoints + degree - 1 =
  // 8 entries, one fewer at each end than the usual 10.
  return oracle::make_nurbs_pcurve(
      3, {0, 0, 0, 1, 1, 2, 0, 1, 2, -1, 1, 1, 3, 1, 0, 1, 4, 3, 2, 1, 5, 0, 1, 1},
      {0, 0, 0, 1, 2, 3, 3, 3}, kOrigin, 0);
}

// Holds its own copies of the arrays, so it stays valid when a trim rewrites or replaces those of
// the record. Extents and cache are not part of it.
struct snapshot {
  int npoints, trim;
  std::vector<double> points, knots;
  explicit snapshot(const gco::pcurve* pc)
      : npoints(pc->npoints),
        trim(pc->trim_flag),
        points(pc->points, pc->points + 4 * pc->npoints),
        knots(pc->knots, pc->knots + pc->npoints + pc->degree - 1) {}
  // The comparison is exact. The arrays are copied using the record's current counts, so a changed
  // size gives unequal vectors, not a read past an end.
  bool same(const gco::pcurve* pc) const {
    return snapshot(pc).points == points && snapshot(pc).knots == knots && pc->npoints == npoints &&
           pc->trim_flag == trim;
  }
};

// The trimmed curve at t is the original at t + shift (Open CASCADE evaluates the original).
void expect_same_curve(gco::pcurve* trimmed, const Handle(Geom_BSplineCurve)& original,
                       double shift) {
  // The index npoints + degree - 2 is the last stored knot. The range is read from the trimmed
  // record, and both of its ends are among the 21 samples.
  const double a = trimmed->knots[0], b = trimmed->knots[trimmed->npoints + trimmed->degree - 2];
  for (int i = 0; i <= 20; ++i) {
    const double t = a + (b - a) * i / 20.0;
    double q[3];
    ASSERT_EQ(eval_nurbs_pcurve_points(trimmed, 1, &t, 0, q), 0);
    const gp_Pnt p = original->Value(t + shift);
    EXPECT_NEAR(q[0], p.X(), 1e-10);
    EXPECT_NEAR(q[1], p.Y(), 1e-10);
    EXPECT_NEAR(q[2], p.Z(), 1e-10);
  }
}

TEST(PcurveTrim, CutRebasesOrKeepsKnots) {
  for (int form = 1; form <= 2; ++form) {
    gco::pcurve* pc = uniform_cubic();
    Handle(Geom_BSplineCurve) original = oracle::to_occt_curve(*pc);
    // Gives the trim a cache to drop: its samples describe the curve before the cut and would be
    // stale afterwards.
    ASSERT_EQ(build_pcurve_sample_cache(pc), 0);
    pc->trim_flag = 1;
    pc->extents[0] = 0.5;
    pc->extents[1] = 2.5;
    ASSERT_EQ(form == 1 ? trim_pcurve_to_extents(&pc) : trim_pcurve_to_extents2(&pc), 0);
    EXPECT_EQ(pc->trim_flag, 0);
    EXPECT_EQ(pc->cache, nullptr);
    const int m = pc->npoints + pc->degree - 1;
    // Form 1 moves the knots to start at zero, so 0.5 to 2.5 becomes 0 to 2 and parameter t means
    // t + 0.5 on the original. Form 2 keeps 0.5 to 2.5.
    const double shift = form == 1 ? 0.5 : 0.0;
    EXPECT_NEAR(pc->knots[0], 0.5 - shift, 1e-12);
    EXPECT_NEAR(pc->knots[m - 1], 2.5 - shift, 1e-12);
    EXPECT_NEAR(pc->extents[0], 0.5 - shift, 1e-12);
    EXPECT_NEAR(pc->extents[1], 2.5 - shift, 1e-12);
    expect_same_curve(pc, original, shift);
    free_pcurve(&pc);
  }
}

TEST(PcurveTrim, NudgeAndLeave) {
  gco::pcurve* pc = uniform_cubic();
  Handle(Geom_BSplineCurve) original = oracle::to_occt_curve(*pc);
  // Too large to be ignored, yet small enough that the end pole is moved and no knots are
  // inserted, which is why six poles must remain.
  const double a = 5e-9 * 3.0;  // 5e-9 of the knot range
  // Copied first, because the trim overwrites the first pole.
  const double p0[3] = {pc->points[0], pc->points[1], pc->points[2]};
  const double p1[3] = {pc->points[4], pc->points[5], pc->points[6]};
  pc->trim_flag = 1;
  pc->extents[0] = a;
  pc->extents[1] = 3.0;
  ASSERT_EQ(trim_pcurve_to_extents(&pc), 0);
  EXPECT_EQ(pc->npoints, 6);
  // The derivative at the start is degree * (p1 - p0) / first span, so moving by a = 1.5e-8 shifts
  // the first pole by 3a = 4.5e-8 of the way to the second: from (0, 0, 0) to (4.5e-8, 9e-8, 0).
  const double w = a * 3 / 1.0;
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(pc->points[k], p0[k] + w * (p1[k] - p0[k]), 1e-15);
  EXPECT_DOUBLE_EQ(pc->knots[0], 0.0);
  EXPECT_NEAR(pc->knots[3], 1.0 - a, 1e-15);
  free_pcurve(&pc);

  // Extents on the knots within 1e-10 of the range: left alone; the first form clears the
  // flag, the second keeps it.
  for (int form = 1; form <= 2; ++form) {
    gco::pcurve* c = uniform_cubic();
    // Taken before the flag is set, so only points and knots are compared with it and the flag
    // gets its own check.
    const snapshot before(c);
    c->trim_flag = 1;
    c->extents[0] = 1e-11;
    c->extents[1] = 3.0 - 1e-11;
    ASSERT_EQ(form == 1 ? trim_pcurve_to_extents(&c) : trim_pcurve_to_extents2(&c), 0);
    EXPECT_EQ(c->trim_flag, form == 1 ? 0 : 1);
    EXPECT_EQ(snapshot(c).points, before.points);
    EXPECT_EQ(snapshot(c).knots, before.knots);
    free_pcurve(&c);
  }
}

// Extents past an end lengthen the curve by its end piece: the trimmed curve is the
// original, its end spans extended (Open CASCADE extends them the same way), on the
// original's range and past it.
TEST(PcurveTrim, ExtentsPastAnEndExtendTheEndPiece) {
  // The three cases lengthen the start and cut the end, cut the start and lengthen the end, and
  // lengthen both ends by 0.2% of the range.
  for (const auto& [start, end] : {std::pair{-0.4, 1.5}, {1.2, 3.3}, {-0.006, 3.006}}) {
    SCOPED_TRACE(start);
    gco::pcurve* pc = uniform_cubic();
    Handle(Geom_BSplineCurve) original = oracle::to_occt_curve(*pc);
    pc->trim_flag = 1;
    pc->extents[0] = start;
    pc->extents[1] = end;
    ASSERT_EQ(trim_pcurve_to_extents(&pc), 0);
    // This form starts the knots at zero, so the end becomes the length of the range: 1.5 + 0.4 =
    // 1.9 in the first case.
    EXPECT_NEAR(pc->extents[1], end - start, 1e-12);
    expect_same_curve(pc, original, start);
    free_pcurve(&pc);
  }
}

TEST(PcurveTrim, RefusalsLeaveTheCurveAsItWas) {
  // The curve's knots run from 0 to 3. These ranges are reversed, empty or share no stretch with
  // the curve; touching it at the single parameter 0 is not enough.
  struct row {
    const char* name;
    double start, end;
  } rows[] = {{"start after end", 2.5, 0.5}, {"start beyond the curve", 3.5, 4.0},
              {"empty range", 1.0, 1.0}, {"range wholly before the curve", -1.0, -0.5},
              {"range ending at the first knot", -1.0, 0.0}};
  for (const row& r : rows) {
    // A new capture per row, so a message from an earlier row cannot satisfy the checks.
    testlog::captured_log log;
    gco::pcurve* pc = uniform_cubic();
    ASSERT_EQ(build_pcurve_sample_cache(pc), 0);
    // Compared by address later: a refused trim must keep the existing cache, since the curve it
    // samples has not changed.
    const gco::pcurve_cache* cache = pc->cache;
    pc->trim_flag = 1;
    pc->extents[0] = r.start;
    pc->extents[1] = r.end;
    const snapshot before(pc);
    EXPECT_EQ(trim_pcurve_to_extents(&pc), -1) << r.name;
    EXPECT_TRUE(before.same(pc)) << r.name;
    EXPECT_EQ(pc->cache, cache) << r.name;
    EXPECT_NE(log.text().find("Error in trim - parametric extent too small"), std::string::npos)
        << r.name;
    EXPECT_NE(log.text().find("Extent from"), std::string::npos) << r.name;
    free_pcurve(&pc);
  }
}

class RangeBlock : public ::testing::Test {
 protected:
  // Records handed to add are freed here with the block, even when a failed ASSERT leaves the test
  // early.
  void TearDown() override { free_gco_block(&block); }
  int add(int type, void* record) {
    // Room must exist before the slot is filled. The returned index is the id by which composite
    // curves and the functions under test refer to the record.
    if (block.count >= block.capacity) grow_gco_block(&block, 8);
    const int id = block.count++;
    block.slots[id].id = 1000 + id;  // a source id, never the slot's index
    block.slots[id].header = create_entity_header(600, type, 0, 'm', 'y', 'y', 'n');
    block.slots[id].record = record;
    return id;
  }
  gco_block block;
};

TEST_F(RangeBlock, ExtentsAndStringTrim) {
  const double line[6] = {0, 0, 0, 4, 8, 0};
  const int s = add(GCO_STRING, create_string({gco::string_item{303, 2, line}}));
  const int p = add(GCO_PCURVE, uniform_cubic());
  const int pt = add(GCO_POINT, create_point(100, 0, 0, 0));
  double a, b;
  ASSERT_EQ(get_curve_extents(&block, p, &a, &b), 0);
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(b, 3.0);
  // A string is trimmed at once by moving its points: from (0, 0) to (4, 8), the fractions 0.25
  // and 0.75 give (1, 2) and (3, 6).
  ASSERT_EQ(set_curve_trim(&block, s, 0.25, 0.75), 0);
  const double* q = static_cast<gco::string*>(block.slots[s].record)->sections[0].points;
  EXPECT_DOUBLE_EQ(q[0], 1.0);
  EXPECT_DOUBLE_EQ(q[1], 2.0);
  EXPECT_DOUBLE_EQ(q[3], 3.0);
  EXPECT_DOUBLE_EQ(q[4], 6.0);
  testlog::captured_log log;
  EXPECT_EQ(get_curve_extents(&block, pt, &a, &b), -1);
  EXPECT_NE(log.text().find("- unsupported curve type 1"), std::string::npos);
  EXPECT_EQ(set_curve_trim(&block, pt, 0, 1), -1);
}

TEST_F(RangeBlock, EndPointsIncludingCompositeCurves) {
  // The second line is stored from (1, 2) to (1, 0) but used with direction -1, so it continues
  // from the end of the first and the composite ends at (1, 2).
  const double l1[6] = {0, 0, 0, 1, 0, 0}, l2[6] = {1, 2, 0, 1, 0, 0};
  const int a = add(GCO_STRING, create_string({gco::string_item{303, 2, l1}}));
  const int b = add(GCO_STRING, create_string({gco::string_item{303, 2, l2}}));
  const int ids[2] = {a, b}, dirs[2] = {1, -1}, cont[2] = {0, 0};
  const int cc = add(GCO_COMP_CRV, create_comp_crv(3700, 2, ids, dirs, cont, 0, -1.0));
  double e[6];
  ASSERT_EQ(curve_end_points_by_id(&block, cc, e), 0);
  const double want[6] = {0, 0, 0, 1, 2, 0};
  for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(e[k], want[k]);
  // A composite curve that contains itself fails instead of recursing for ever.
  const int self_ids[1] = {block.count};
  const int one[1] = {1};
  const int loop = add(GCO_COMP_CRV, create_comp_crv(3700, 1, self_ids, one, one, 0, -1.0));
  EXPECT_EQ(get_comp_crv_end_points(&block, loop, e), -1);

  gco::pcurve* pc = uniform_cubic();
  pc->trim_flag = 1;
  pc->extents[0] = 0.5;
  pc->extents[1] = 2.0;
  Handle(Geom_BSplineCurve) oc = oracle::to_occt_curve(*pc);
  ASSERT_EQ(get_pcurve_end_points(pc, e), 0);
  EXPECT_NEAR(e[0], oc->Value(0.5).X(), 1e-12);
  EXPECT_NEAR(e[5], oc->Value(2.0).Z(), 1e-12);
  // With the flag off the extents are ignored and the ends are those of the full knot range, here
  // the last pole plus the origin.
  pc->trim_flag = 0;
  ASSERT_EQ(get_pcurve_end_points(pc, e), 0);
  EXPECT_DOUBLE_EQ(e[3], 5.0 + kOrigin[0]);
  free_pcurve(&pc);
}

TEST(CurveEndPoint, ConicsAndStrings) {
  const double I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, c0[3] = {0, 0, 0};
  gco::conic* e = create_conic(204, c0, 0.0, 3.0, 1.0, 0.0, kPi / 2, I);
  // The ellipse ends at (0, 1, 0). A point 1e-4 away is accepted as that end and one 1e-3 away is
  // refused. An end number of 2 is refused even for the near point.
  const double near[3] = {1e-4, 1.0, 0.0}, far[3] = {1e-3, 1.0, 0.0};
  EXPECT_EQ(set_conic_end_point(e, near, 1), 0);
  EXPECT_EQ(set_conic_end_point(e, far, 1), -1);
  EXPECT_EQ(set_conic_end_point(e, near, 2), -1);
  free_conic(&e);

  // An arc whose end moves: the new arc passes through the new end, the old start and the
  // old middle.
  gco::conic* arc = create_conic(200, c0, 2.0, 0.0, kPi / 2, I);
  // The old arc runs from (2, 0) through (1.414, 1.414) to (0, 2). The new end lies on the same
  // circle, so the radius must stay 2 while the sweep grows from pi/2 to pi.
  const double moved[3] = {-2.0, 0.0, 0.0};
  ASSERT_EQ(set_conic_end_point(arc, moved, 1), 0);
  double pts[9];
  // Flag 1 in the evaluation below makes these fractions of the arc's range: start, middle and
  // end.
  const double u[3] = {0.0, 0.5, 1.0};
  ASSERT_EQ(eval_conic_points(arc, 3, u, 1, pts), 0);
  EXPECT_NEAR(pts[0], 2.0, 1e-12);
  EXPECT_NEAR(pts[6], -2.0, 1e-12);
  EXPECT_NEAR(pts[7], 0.0, 1e-12);
  EXPECT_NEAR(arc->hmajor, 2.0, 1e-12);
  EXPECT_NEAR(arc->end_angle - arc->start_angle, kPi, 1e-12);
  free_conic(&arc);

  const double three[9] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
  gco::string* s = create_string({gco::string_item{301, 3, three}});
  const double p[3] = {9, 9, 9};
  // End 1 is the last point whatever the count, here the third, whose x is at index 6.
  ASSERT_EQ(set_string_end_point(s, p, 1), 0);
  EXPECT_EQ(s->sections[0].points[6], 9.0);
  EXPECT_EQ(set_string_end_point(s, p, 3), -1);
  free_string(&s);
}

TEST(CurveClosure, ConicsAndPcurves) {
  const double I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, c0[3] = {0, 0, 0};
  // Closed means a sweep of a full turn, wherever it starts. Six radians stop 0.283 short of 2 pi,
  // and a hyperbola's branch does not return to its start.
  struct row {
    gco::conic* c;
    int closed;
  } rows[] = {{create_conic(200, c0, 1.0, 0.3, 0.3 + 2 * kPi, I), 1},
              {create_conic(204, c0, 0.0, 2.0, 1.0, -kPi, kPi, I), 1},
              {create_conic(200, c0, 1.0, 0.0, 6.0, I), 0},
              {create_conic(206, c0, 0.0, 2.0, 1.0, -1.0, 1.0, I), 0}};
  for (row& r : rows) {
    int closed = -1;
    double range[2];
    check_conic_closed(r.c, &closed, range);
    EXPECT_EQ(closed, r.closed) << r.c->type;
    free_conic(&r.c);
  }
  // Control polygon closed: closed; a trimmed curve whose 0, 0.5, 1 points coincide: open.
  gco::pcurve* loop = oracle::make_nurbs_pcurve(
      2, {0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 1, 0, 0, 0, 1}, {0, 0, 1, 2, 2}, c0, 0);
  int closed = 0;
  double range[2];
  check_pcurve_closed(loop, &closed, range);
  EXPECT_EQ(closed, 1);
  loop->trim_flag = 1;
  loop->extents[0] = 0.0;
  // The curve leaves its start at speed 2, so start, middle and end lie within about 2e-9 of each
  // other. Coinciding ends alone must not count as closed: the middle point tells a loop from a
  // curve shrunk to a point.
  loop->extents[1] = 1e-9;
  check_pcurve_closed(loop, &closed, range);
  EXPECT_EQ(closed, 0);
  // For a trimmed curve the reported range is its extents, not its knots.
  EXPECT_EQ(range[1], 1e-9);
  free_pcurve(&loop);
}

}  // namespace
