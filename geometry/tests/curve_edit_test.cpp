// Curve recognition, reversal (with the sample table), joining, splitting and the seam move
// of closed pcurves.
#include <gtest/gtest.h>

#include <gp_Pnt.hxx>

#include <cmath>
#include <random>
#include <vector>

#include "gco/entity_header.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/pcurve_sample_cache.h"
#include "support/occt_oracle.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
const double kZero[3] = {0, 0, 0};

// Exact rational quadratic quarter circles of radius r about (cx, cy), `quarters` of them.
gco::pcurve* circle_arcs(double r, int quarters, double cx = 0.0, double cy = 0.0) {
  // The cosine of 45 degrees, half a quarter turn, is the middle weight that makes the quadratic
  // an exact arc.
  const double w = std::sqrt(0.5);
  std::vector<double> xyzw;
  // End knots are repeated degree times, twice here. Four quarters give nine points and the ten
  // knots 0, 0, 1, 1, 2, 2, 3, 3, 4, 4.
  std::vector<double> knots = {0, 0};
  for (int q = 0; q < quarters; ++q) {
    const double a = q * kPi / 2, b = a + kPi / 2;
    // Only the first quarter adds its start point; later ones begin at the end point already
    // stored.
    if (q == 0) xyzw.insert(xyzw.end(), {cx + r * std::cos(a), cy + r * std::sin(a), 0, 1});
    // The corner where the tangents at a and b meet. For a = 0 it is (r, r) from the centre.
    // Coordinates are stored plain, not multiplied by the weight.
    const double mx = cx + r * (std::cos(a) - std::sin(a)), my = cy + r * (std::sin(a) + std::cos(a));
    xyzw.insert(xyzw.end(), {mx, my, 0, w, cx + r * std::cos(b), cy + r * std::sin(b), 0, 1});
    if (q > 0) knots.insert(knots.end(), {double(q), double(q)});
  }
  knots.insert(knots.end(), {double(quarters), double(quarters)});
  return oracle::make_nurbs_pcurve(2, xyzw, knots, kZero, 1);
}

// Reversal maps a parameter t to 3 - t on this curve. The sample table has to follow the same
// mapping, and a second reversal has to lead back to the start.
TEST(PcurveReversal, TwiceIsIdentityAndTheCacheMatchesARebuild) {
  gco::pcurve* pc = oracle::make_nurbs_pcurve(
      3, {0, 0, 0, 1, 1, 2, 0, 0.8, 2, 2, 1, 1.2, 3, 1, 0, 1, 4, 0, 2, 0.9},
      {0, 0, 0, 1, 3, 3, 3}, kZero, 1);
  pc->trim_flag = 1;
  pc->extents[0] = 0.5;
  pc->extents[1] = 2.0;
  ASSERT_EQ(build_pcurve_sample_cache(pc), 0);
  // Copies are taken now because the reversal changes the record itself.
  const std::vector<double> pts(pc->points, pc->points + 20), knots(pc->knots, pc->knots + 7);
  const std::vector<double> params(pc->cache->sample_params,
                                   pc->cache->sample_params + pc->cache->sample_count);
  Handle(Geom_BSplineCurve) before = oracle::to_occt_curve(*pc);

  reverse_pcurve_with_cache(&pc);
  // The inner knot 1 moves to 3 - 1 = 2, while the repeated ends trade places.
  const double want[7] = {0, 0, 0, 2, 3, 3, 3};
  for (int i = 0; i < 7; ++i) EXPECT_DOUBLE_EQ(pc->knots[i], want[i]);
  // The trim range is mirrored and swapped: 0.5 .. 2.0 becomes 3 - 2.0 = 1.0 to 3 - 0.5 = 2.5.
  EXPECT_DOUBLE_EQ(pc->extents[0], 1.0);
  EXPECT_DOUBLE_EQ(pc->extents[1], 2.5);
  for (double t : {0.0, 0.7, 2.0, 3.0}) {
    double q[3];
    ASSERT_EQ(eval_nurbs_pcurve_points(pc, 1, &t, 0, q), 0);
    EXPECT_NEAR(q[0], before->Value(3.0 - t).X(), 1e-12);
    EXPECT_NEAR(q[1], before->Value(3.0 - t).Y(), 1e-12);
  }
  // The mirrored table against one built afresh on the reversed curve.
  gco::pcurve* fresh = copy_pcurve(&pc);
  // Sampling the reversed curve anew gives an independent reference for the table that was
  // mirrored.
  ASSERT_EQ(build_pcurve_sample_cache(fresh), 0);
  ASSERT_EQ(fresh->cache->sample_count, pc->cache->sample_count);
  for (int i = 0; i < pc->cache->sample_count; ++i) {
    EXPECT_NEAR(pc->cache->sample_params[i], fresh->cache->sample_params[i], 1e-12);
    for (int k = 0; k < 6; ++k)
      EXPECT_NEAR(pc->cache->samples[6 * i + k], fresh->cache->samples[6 * i + k], 1e-10);
  }
  for (int i = 0; i < pc->cache->distinct_count; ++i)
    EXPECT_NEAR(pc->cache->distinct_knots[i], fresh->cache->distinct_knots[i], 1e-12);
  free_pcurve(&fresh);

  reverse_pcurve_with_cache(&pc);
  // Control points only change places, so they return exactly; knots and trim values pass through
  // subtractions and get a tolerance.
  EXPECT_EQ(std::vector<double>(pc->points, pc->points + 20), pts);
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(pc->knots[i], knots[i], 1e-15);
  EXPECT_NEAR(pc->extents[0], 0.5, 1e-15);
  for (int i = 0; i < pc->cache->sample_count; ++i)
    EXPECT_NEAR(pc->cache->sample_params[i], params[i], 1e-15);
  free_pcurve(&pc);
}

TEST(CurveReversal, ConicsAndStrings) {
  const double I[9] = {1, 0, 0, 0, 0.6, -0.8, 0, 0.8, 0.6}, v[3] = {1, 2, 3};
  gco::conic* kinds[] = {create_conic(200, v, 2.0, 0.0, kPi / 2, I),
                         create_conic(204, v, 0.4, 3.0, 1.0, -0.5, 2.0, I),
                         create_conic(206, v, 0.3, 2.0, 1.0, -0.8, 0.9, I),
                         create_conic(208, v, 0.3, 2.0, -1.0, 2.0, I)};
  for (gco::conic* c : kinds) {
    // Start, middle and end are read before the reversal replaces the angles.
    const double t[3] = {c->start_angle, 0.5 * (c->start_angle + c->end_angle), c->end_angle};
    double before[9], after[9];
    ASSERT_EQ(eval_conic_points(c, 3, t, 0, before), 0);
    const double s = c->start_angle, e = c->end_angle;
    reverse_conic(&c);
    // The range is negated and swapped, so 0 .. pi/2 becomes -pi/2 .. 0, and the point once at t
    // is now at -t.
    EXPECT_DOUBLE_EQ(c->start_angle, -e);
    EXPECT_DOUBLE_EQ(c->end_angle, -s);
    // The mirrored parameters keep the old order, so before and after line up point by point.
    const double mt[3] = {-t[0], -t[1], -t[2]};
    ASSERT_EQ(eval_conic_points(c, 3, mt, 0, after), 0);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(after[k], before[k], 1e-12) << c->type;
    free_conic(&c);
  }
  const double a[9] = {0, 0, 0, 1, 0, 0, 2, 0, 0}, b[6] = {5, 5, 5, 6, 6, 6};
  gco::string* s = create_string({gco::string_item{301, 3, a}, gco::string_item{303, 2, b}});
  reverse_string(&s);
  // The first section now runs from x = 2 back to 0, while the second still begins at 5: it is
  // left as it was.
  EXPECT_EQ(s->sections[0].points[0], 2.0);
  EXPECT_EQ(s->sections[0].points[6], 0.0);
  EXPECT_EQ(s->sections[1].points[0], 5.0);
  free_string(&s);
}

TEST(PsurfaceReversal, UDirectionRunsTheOtherWay) {
  std::mt19937 rng(9);
  gco::psurface* s = oracle::random_nurbs_psurface(rng, 3, 2, 6, 4, true, true);
  Handle(Geom_BSplineSurface) before = oracle::to_occt_surface(*s);
  // With ncols + degree_u - 1 knots, the last index is one less than that count.
  const double b = s->uknots[s->ncols + s->degree_u - 2], a = s->uknots[0];
  reverse_psurface_u(s);
  Handle(Geom_BSplineSurface) after = oracle::to_occt_surface(*s);
  // The new u is b - u, so the reversed range starts at 0. The v parameter is untouched, which is
  // why both sides below use the same vv.
  EXPECT_NEAR(s->uknots[0], 0.0, 1e-15);
  for (double u : {0.1, 0.5, 0.9})
    for (double v : {0.2, 0.7}) {
      const double uu = a + (b - a) * u;
      const double vv = s->vknots[0] + (s->vknots[s->nrows + s->degree_v - 2] - s->vknots[0]) * v;
      EXPECT_LT(after->Value(b - uu, vv).Distance(before->Value(uu, vv)), 1e-10);
    }
  oracle::free_test_psurface(&s);
}

TEST(CurveRecognition, ArcsAndLines) {
  gco::conic* arc = nullptr;
  // Control points (6, 2), (6, 7) and (1, 7): a quarter of radius 5 about (1, 2).
  gco::pcurve* quarter = circle_arcs(5.0, 1, 1.0, 2.0);
  ASSERT_EQ(pcurve_to_arc(quarter, 1e-6, &arc), 0);
  ASSERT_NE(arc, nullptr);
  EXPECT_NEAR(arc->hmajor, 5.0, 1e-9);
  EXPECT_NEAR(arc->end_angle - arc->start_angle, kPi / 2, 1e-9);
  free_conic(&arc);
  // Four numbers are stored per control point, so index 4 is the x of the second. The shift of
  // 0.01 is far above the 1e-6 tolerance.
  quarter->points[4] += 0.01;  // the middle control point off the circle
  EXPECT_EQ(pcurve_to_arc(quarter, 1e-6, &arc), -1);
  EXPECT_EQ(arc, nullptr);
  free_pcurve(&quarter);

  // Start and end coincide here, so the sweep must come out as a whole turn and not as zero.
  gco::pcurve* full = circle_arcs(2.0, 4);
  ASSERT_EQ(pcurve_to_arc(full, 1e-6, &arc), 0);
  EXPECT_NEAR(arc->end_angle - arc->start_angle, 2 * kPi, 1e-12);
  EXPECT_NEAR(arc->hmajor, 2.0, 1e-9);
  free_conic(&arc);
  free_pcurve(&full);

  // A straight degree 1 curve must not be passed off as an arc.
  gco::pcurve* line1 = oracle::make_nurbs_pcurve(1, {0, 0, 0, 1, 1, 1, 0, 1}, {0, 1}, kZero, 0);
  EXPECT_EQ(pcurve_to_arc(line1, 1e-6, &arc), -1);
  free_pcurve(&line1);

  std::vector<double> pts = {0, 0, 0, 1, 1, 0, 0, 1, 2, 0, 0, 1, 3, 0, 0, 1};
  gco::pcurve* straight = oracle::make_nurbs_pcurve(3, pts, {0, 0, 0, 1, 1, 1}, kZero, 0);
  gco::string* line = nullptr;
  ASSERT_EQ(pcurve_to_line(straight, 1e-6, &line), 0);
  EXPECT_EQ(line->sections[0].npoints, 2);
  // The line keeps just the two end points; index 3 is the x of the second.
  EXPECT_EQ(line->sections[0].points[3], 3.0);
  free_string(&line);
  // All control points are still collinear, yet the curve first runs backwards, which a two-point
  // line could not represent.
  straight->points[4] = -1.0;  // on the line, but before its start
  EXPECT_EQ(pcurve_to_line(straight, 1e-6, &line), -1);
  free_pcurve(&straight);
}

TEST(PcurveJoin, MeetingEndsJoinAndGapsAreRefused) {
  gco::pcurve* a = oracle::make_nurbs_pcurve(2, {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1}, {0, 0, 1, 1},
                                             kZero, 0);
  // The second curve is stored relative to this origin, so its first point lies 5e-5 beyond the
  // end of the first curve, a gap that the join accepts.
  const double o[3] = {2.0, 0.0, 0.0};
  gco::pcurve* b = oracle::make_nurbs_pcurve(
      2, {5e-5, 0, 0, 1, 1, -1, 0, 1, 2, 0, 1, 1}, {3, 3, 4, 4}, o, 0);
  Handle(Geom_BSplineCurve) oa = oracle::to_occt_curve(*a), ob = oracle::to_occt_curve(*b);
  gco::pcurve* j = nullptr;
  ASSERT_EQ(join_pcurves(a, b, &j), 0);
  // The two meeting points merge into one: 3 + 3 - 1 = 5.
  EXPECT_EQ(j->npoints, 5);
  // The second curve's range 3 .. 4 is shifted to 1 .. 2 so that it follows on from the first.
  const double want[6] = {0, 0, 1, 1, 2, 2};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(j->knots[i], want[i]);
  for (double t : {0.3, 1.6}) {
    double q[3];
    ASSERT_EQ(eval_nurbs_pcurve_points(j, 1, &t, 0, q), 0);
    // The second curve's first point (5e-5 off) gives way to the first curve's last one.
    const gp_Pnt p = t < 1 ? oa->Value(t) : ob->Value(t + 2.0);
    // Moving one control point by 5e-5 moves the curve by no more than that. At 1.6 its basis
    // value is 0.4 squared, or 0.16, so the shift is about 8e-6.
    const double slack = t < 1 ? 1e-12 : 5e-5;
    EXPECT_NEAR(q[0], p.X(), slack);
    EXPECT_NEAR(q[1], p.Y(), slack);
  }
  free_pcurve(&j);
  // Four times the accepted gap is refused.
  b->points[0] = 2e-4;
  EXPECT_EQ(join_pcurves(a, b, &j), -1);
  free_pcurve(&a);
  free_pcurve(&b);
}

// Holds a block whose slots own the records under test; teardown frees the block, so the tests do
// not free those records.
class SplitBlock : public ::testing::Test {
 protected:
  void TearDown() override { free_gco_block(&block); }
  // Returns the slot's index, which is what split_curve takes. A null record leaves the slot
  // empty, without a header, ready to receive a second half.
  int add(int type, void* record) {
    if (block.count >= block.capacity) grow_gco_block(&block, 8);
    const int id = block.count++;
    block.slots[id].id = 1000 + id;  // a source id, never the slot's index
    if (record) {
      block.slots[id].header = create_entity_header(600, type, 0, 'm', 'y', 'y', 'n');
      block.slots[id].record = record;
    }
    return id;
  }
  gco_block block;
};

TEST_F(SplitBlock, PcurveConicAndString) {
  gco::pcurve* pc = oracle::make_nurbs_pcurve(
      3, {0, 0, 0, 1, 1, 2, 0, 1, 2, 2, 1, 1, 3, 1, 0, 1, 4, 0, 2, 1}, {0, 0, 0, 1, 2, 2, 2}, kZero,
      0);
  gco::pcurve* kept = pc;
  // The reference has to be built before the split, which shortens the same record.
  Handle(Geom_BSplineCurve) original = oracle::to_occt_curve(*pc);
  const int id = add(GCO_PCURVE, pc);
  const int second = add(0, nullptr);
  ASSERT_EQ(split_curve(&block, id, second, 1.3), 0);
  EXPECT_EQ(block.slots[id].record, kept);  // the entity keeps its record
  auto* a = static_cast<gco::pcurve*>(block.slots[id].record);
  auto* b = static_cast<gco::pcurve*>(block.slots[second].record);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(block.slots[second].header->type, GCO_PCURVE);
  // The first half keeps its parameters and ends at the cut, its last knot being at npoints +
  // degree - 2.
  const double ea = a->knots[a->npoints + a->degree - 2];
  EXPECT_NEAR(ea, 1.3, 1e-12);
  double q[3];
  // The second half is read at its own parameter 0, which has to be the cut point of the original.
  const double t0 = 0.0;
  ASSERT_EQ(eval_nurbs_pcurve_points(b, 1, &t0, 0, q), 0);
  EXPECT_NEAR(q[0], original->Value(1.3).X(), 1e-10);
  EXPECT_NEAR(q[1], original->Value(1.3).Y(), 1e-10);

  const double three[9] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
  const int s3 = add(GCO_STRING, create_string({gco::string_item{301, 3, three}}));
  const int free_slot = add(0, nullptr);
  // A string of three points is refused, and the target slot must stay empty so that the next
  // split can use it.
  EXPECT_EQ(split_curve(&block, s3, free_slot, 0.5), -1);
  EXPECT_EQ(block.slots[free_slot].record, nullptr);
  EXPECT_EQ(block.slots[free_slot].header, nullptr);

  const double two[6] = {0, 0, 0, 4, 0, 0};
  const int s2 = add(GCO_STRING, create_string({gco::string_item{303, 2, two}}));
  // For a two-point string the parameter is a fraction of its length: 0.25 of 0 .. 4 cuts at x =
  // 1, the end of one half and the start of the other.
  ASSERT_EQ(split_curve(&block, s2, free_slot, 0.25), 0);
  EXPECT_EQ(static_cast<gco::string*>(block.slots[s2].record)->sections[0].points[3], 1.0);
  EXPECT_EQ(static_cast<gco::string*>(block.slots[free_slot].record)->sections[0].points[0], 1.0);

  // A split whose trim fails leaves everything as it was.
  const int again = add(0, nullptr);
  const int before_n = static_cast<gco::pcurve*>(block.slots[second].record)->npoints;
  // A cut at the very start would leave nothing on one side.
  EXPECT_EQ(split_curve(&block, second, again, 0.0), -1);
  EXPECT_EQ(static_cast<gco::pcurve*>(block.slots[second].record)->npoints, before_n);
  EXPECT_EQ(block.slots[again].record, nullptr);
}

TEST(ClosedPcurveRestart, SeamMovesToThePoint) {
  gco::pcurve* circle = circle_arcs(3.0, 4);
  double P[3];
  // Knots run 0 .. 4, one unit per quarter, so 1.5 is the 135 degree point, about (-2.121, 2.121,
  // 0).
  const double q = 1.5;
  ASSERT_EQ(eval_nurbs_pcurve_points(circle, 1, &q, 0, P), 0);
  gco::pcurve* out = nullptr;
  ASSERT_EQ(restart_closed_pcurve_at_point(circle, P, &out), 0);
  ASSERT_NE(out, nullptr);
  double e[6];
  // Both ends of the new curve must land on P, since it stays closed.
  const double ends[2] = {out->knots[0], out->knots[out->npoints + out->degree - 2]};
  ASSERT_EQ(eval_nurbs_pcurve_points(out, 2, ends, 0, e), 0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(e[k], P[k], 1e-9);
    EXPECT_NEAR(e[3 + k], P[k], 1e-9);
  }
  // Moving the seam does not rescale the parameter: the range is still four units long.
  EXPECT_NEAR(ends[1] - ends[0], 4.0, 1e-12);
  free_pcurve(&out);
  // At the seam already: no new curve.
  const double start[3] = {3.0, 0.0, 0.0};
  // Success with a null output means that the curve can be used as it stands, so a caller has to
  // test the pointer as well as the return value.
  ASSERT_EQ(restart_closed_pcurve_at_point(circle, start, &out), 0);
  EXPECT_EQ(out, nullptr);
  free_pcurve(&circle);
}

}  // namespace
