// Profile repair of swept primitives: pcurve simplification, joint and closing-gap repair,
// vase profiles closed through the axis, guide joints, and the prism sweep vector.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/features/ug_primitive_contours.h"
#include "framework/options.h"
#include "geometry/curves/curve_range.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "ug_feature_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Three triples: origin, X direction, Y direction. The contour normal is X cross Y, so (0, 0, 1)
// here, which is what the sweep vector test turns vectors towards.
const double kXYFrame[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};

// Builds small profiles straight into the fixture's block, wraps them in a primitive, and lets a
// test repair that primitive and read the curves back. The diagnostics switch is on during a test
// because many checks match <FEAT> lines in the log.
struct ug_primitive_contours : ug_feature_test {
  void SetUp() override {
    ug_feature_test::SetUp();
    write_options.feat_diags = 1;
  }
  void TearDown() override {
    write_options.feat_diags = 0;
    ug_feature_test::TearDown();
  }
  // Puts the curves into a single domain in the order given; that order decides which curve ends
  // are treated as neighbours.
  gco::cont_def* profile(const std::vector<int>& ids) {
    const int n = static_cast<int>(ids.size());
    return build_cont_def(1, &n, ids.data(), 1, kXYFrame);
  }
  int prism(const std::vector<int>& ids) {
    auto* s = new gco::plswp();
    s->profile = profile(ids);
    return psol(8, s);
  }
  // Axis along x through the origin.
  int vase(const std::vector<int>& ids) {
    auto* s = new gco::prswp();
    s->profile = profile(ids);
    // Just the X component is written. The axis tests also need the other components and the axis
    // point to be zero, which rests on the value-initialising parentheses in the new expression
    // above.
    s->axis_dir[0] = 1.0;
    return psol(6, s);
  }
  int sweep(const std::vector<int>& ids, const std::vector<int>& guides) {
    auto* s = new gco::pswgd();
    s->profile = profile(ids);
    s->n_guides = static_cast<int>(guides.size());
    s->guide_ids = new int32_t[guides.size()];
    for (size_t i = 0; i < guides.size(); ++i) s->guide_ids[i] = guides[i];
    s->guide_ref1 = -1;
    s->guide_ref2 = -1;
    return psol(27, s);
  }
  // Kind 6 is read as a prswp and any other kind as a plswp, so pass a prism or a vase here. The
  // record made by sweep() is a pswgd, and the cast would be wrong for it.
  gco::cont_dom* domain(int prim) {
    auto* p = static_cast<gco::psol*>(block.slots[prim].record);
    gco::cont_def* d = p->kind == 6 ? static_cast<gco::prswp*>(p->prim)->profile
                                    : static_cast<gco::plswp*>(p->prim)->profile;
    return d->sols[0]->doms[0];
  }
  // Returns the start point in elements 0 to 2 and the end point in 3 to 5. A failed lookup is
  // recorded but does not stop the test.
  std::vector<double> ends(int id) {
    std::vector<double> e(6, 0.0);
    EXPECT_EQ(curve_end_points_by_id(&block, id, e.data()), 0) << id;
    return e;
  }
  // A degree-2 rational pcurve of three (x, y, z, w) control points.
  int quadratic(const std::vector<double>& xyzw) {
    // Four knots serve three control points of degree 2 (3 + 2 - 1), because the outermost
    // repeated knot at either end is left out of the usual six.
    const double knots[4] = {0, 0, 1, 1}, origin[3] = {0, 0, 0}, ext[2] = {0, 1};
    return add(GCO_PCURVE,
               create_pcurve(702, 2, 3, xyzw.data(), knots, origin, 0, ext, 0, 1, 0, 0, 1));
  }
  // The arc of radius r about the origin in XY from angle 0 to `deg` degrees.
  int arc_pcurve(double r, double deg) {
    // Half the sweep in radians, hence 360 and not 180. The middle control point is where the end
    // tangents meet, with weight cos(h), and coordinates are not multiplied by the weight. For r =
    // 100 and 10 degrees it is about (100, 8.749) with weight 0.9962, and the arc ends near
    // (98.48, 17.36).
    const double h = deg * kPi / 360.0;
    return quadratic({r, 0, 0, 1, r, r * std::tan(h), 0, std::cos(h), r * std::cos(2 * h),
                      r * std::sin(2 * h), 0, 1});
  }
};

// `end` is 0 for the start point and 1 for the end point, used as an offset of three into the
// result of ends().
void expect_point(const std::vector<double>& e, int end, const vec3& p, const char* what) {
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(e[3 * end + j], p[j], 1e-12) << what << " " << j;
}

TEST_F(ug_primitive_contours, prism_joints_close_and_vase_joints_stay_above_the_maximum_gap) {
  // Square of side 10 whose second side stops 2 short of the third.
  const int a = line({0, 0, 0}, {10, 0, 0}), b = line({10, 0, 0}, {10, 8, 0});
  const int c = line({10, 10, 0}, {0, 10, 0}), d = line({0, 10, 0}, {0, 0, 0});
  const int p = prism({a, b, c, d});
  ASSERT_EQ(fix_primitive_contour(&block, p, 1), 0);
  // The gap of 2 is closed by moving the end of b onto the start of c.
  expect_point(ends(b), 1, {10, 10, 0}, "prism joint");
  EXPECT_TRUE(logged("<FEAT> : Fix 2 : Fixing curve 1 gco id " + std::to_string(b) + " he_id " +
                     std::to_string(1000 + b) + " end to be at point X 10.000000 Y 10.000000"))
      << log();

  // Fresh lines are needed, as the prism repair has already moved the end of b.
  const int a2 = line({0, 0, 0}, {10, 0, 0}), b2 = line({10, 0, 0}, {10, 8, 0});
  const int c2 = line({10, 10, 0}, {0, 10, 0}), d2 = line({0, 10, 0}, {0, 0, 0});
  const int v = vase({a2, b2, c2, d2});
  const int before = block.count;
  ASSERT_EQ(fix_primitive_contour(&block, v, 1), 0);
  expect_point(ends(b2), 1, {10, 8, 0}, "vase joint");
  // The last side ends where the first begins, so the profile counts as closed even though the
  // inner gap of 2 remains.
  EXPECT_EQ(block.count, before) << "a closed vase profile gets no axis lines";
  EXPECT_EQ(domain(v)->n_curves, 4);
}

TEST_F(ug_primitive_contours, gaps_at_the_minimum_stay_and_small_closing_gaps_close) {
  const int a = line({0, 0, 0}, {10, 0, 0}), b = line({10, 1e-9, 0}, {10, 10, 0});
  const int p = prism({a, b});
  ASSERT_EQ(fix_primitive_contour(&block, p, 1), 0);
  // Compared exactly, without a tolerance, to show that the coordinates were not rewritten at all
  // for a gap of 1e-9.
  EXPECT_EQ(ends(a)[3], 10.0);
  EXPECT_EQ(ends(a)[4], 0.0);
  EXPECT_FALSE(logged("Fixing curve 0")) << log();

  // One polyline whose last point stops 0.05 short of its first.
  const double pts[12] = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0.05, 0, 0};
  const int s = add(GCO_STRING, create_string({{301, 4, pts}}));
  // With one curve, the first and last curve are the same, so the closing repair moves the curve's
  // own end onto its own start.
  const int q = prism({s});
  ASSERT_EQ(fix_primitive_contour(&block, q, 1), 0);
  expect_point(ends(s), 1, {0, 0, 0}, "closed end");
  EXPECT_TRUE(logged("<FEAT> : Fix ends : Fixing curve 0 gco id " + std::to_string(s) +
                     " he_id " + std::to_string(1000 + s) +
                     " end to be at point X 0.000000 Y 0.000000 Z 0.000000 \n"))
      << log();
}

TEST_F(ug_primitive_contours, curves_meeting_end_to_end_move_the_first_curves_end) {
  // b runs towards a, so the joint lies between the two end points, (10, 0, 0) and (10, 0.01, 0).
  // The end of a takes the end of b, and the free starts are 5 apart.
  const int a = line({0, 0, 0}, {10, 0, 0}), b = line({0, 5, 0}, {10, 0.01, 0});
  const int p = prism({a, b});
  ASSERT_EQ(fix_primitive_contour(&block, p, 1), 0);
  expect_point(ends(a), 1, {10, 0.01, 0}, "case 3");
  expect_point(ends(a), 0, {0, 0, 0}, "start kept");
  EXPECT_TRUE(logged("<FEAT> : Fix 3 : Fixing curve 0 gco id " + std::to_string(a))) << log();
  EXPECT_FALSE(logged("Fix ends")) << "ends 5 apart stay open";
}

TEST_F(ug_primitive_contours, pcurves_become_lines_or_arcs_longer_than_half_a_degree) {
  struct row {
    const char* name;
    bool arc;  // else collinear
    double degrees;
    int type;
  };
  // At radius 100 the 0.3 degree arc bulges by about 0.0003 yet must become neither a line nor an
  // arc; 10 degrees is well past the half-degree limit.
  const row rows[] = {
      {"collinear", false, 0, GCO_STRING},
      {"0.3 degree arc", true, 0.3, GCO_PCURVE},
      {"10 degree arc", true, 10, GCO_CONIC},
  };
  for (const row& r : rows) {
    const int c = r.arc ? arc_pcurve(100, r.degrees)
                        : quadratic({0, 0, 0, 1, 1, 0, 0, 1, 2, 0, 0, 1});
    const std::vector<double> was = ends(c);
    const int p = prism({c});
    ASSERT_EQ(fix_primitive_contour(&block, p, 1), 0) << r.name;
    // The curve is converted in its own slot, so the id held by the profile stays valid while the
    // entity type changes.
    EXPECT_EQ(block.slots[c].header->type, r.type) << r.name;
    const std::vector<double> now = ends(c);
    for (int j = 0; j < 6; ++j) EXPECT_NEAR(now[j], was[j], 1e-9) << r.name << " " << j;
    if (r.type == GCO_CONIC) {
      auto* k = static_cast<gco::conic*>(block.slots[c].record);
      EXPECT_NEAR(k->hmajor, 100.0, 1e-6);
      EXPECT_NEAR(k->end_angle - k->start_angle, r.degrees * kPi / 180.0, 1e-9);
      EXPECT_TRUE(logged("to a arc\n")) << log();
    }
    if (r.type == GCO_STRING) {
      EXPECT_TRUE(logged("<FEAT> : Changing curve 0 gco id " + std::to_string(c) + " he_id " +
                         std::to_string(1000 + c) + " to a line\n"))
          << log();
    }
  }
}

TEST_F(ug_primitive_contours, open_vase_profiles_close_through_the_axis) {
  struct row {
    const char* name;
    vec3 last_end;
    // Start and end points of the lines expected, in order of creation. An end 5 off the axis
    // needs three: down to the axis, along it, and up to the profile start. An end 0.00005 off
    // counts as on the axis, so the first is dropped and the axis line starts at that end point
    // itself.
    std::vector<std::pair<vec3, vec3>> added;
  };
  const row rows[] = {
      {"end off the axis", {10, 5, 0}, {{{10, 5, 0}, {10, 0, 0}}, {{10, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 10, 0}}}},
      {"end on the axis", {10, 0.00005, 0}, {{{10, 0.00005, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 10, 0}}}},
  };
  for (const row& r : rows) {
    const int a = line({0, 10, 0}, {5, 10, 0}), b = line({5, 10, 0}, r.last_end);
    const int v = vase({a, b});
    // An unusual layer on the primitive lets the checks below show that the added lines take
    // theirs from it.
    block.slots[v].header->layer = 42;
    // Ids are slot indices and new entities are appended, so the current count is the id of the
    // first added line.
    const int first_new = block.count;
    ASSERT_EQ(fix_primitive_contour(&block, v, 1), 0) << r.name;
    ASSERT_EQ(block.count - first_new, static_cast<int>(r.added.size())) << r.name;
    gco::cont_dom* dom = domain(v);
    ASSERT_EQ(dom->n_curves, 2 + static_cast<int>(r.added.size())) << r.name;
    for (size_t i = 0; i < r.added.size(); ++i) {
      const int id = first_new + static_cast<int>(i);
      const gco_slot& s = block.slots[id];
      EXPECT_EQ(dom->curve_ids[2 + i], id) << r.name;
      EXPECT_EQ(dom->curve_values[2 + i], 0.0);
      EXPECT_STREQ(dom->curve_exps[2 + i], "0.0");
      EXPECT_EQ(s.id, 0);
      EXPECT_EQ(s.header->type, GCO_STRING);
      EXPECT_EQ(s.header->layer, 42);
      EXPECT_EQ(s.header->realm, 'm');
      EXPECT_EQ(s.header->visible, 'y');
      EXPECT_EQ(s.header->subordinate, 'g');
      const std::vector<double> e = ends(id);
      expect_point(e, 0, r.added[i].first, r.name);
      expect_point(e, 1, r.added[i].second, r.name);
    }
  }
  EXPECT_TRUE(logged("<FEAT> : Add 0 : Adding join line  between point X 10.000000 Y 5.000000"))
      << log();
  EXPECT_TRUE(logged("<FEAT> : Add 1 : Adding axis line ")) << log();
  EXPECT_TRUE(logged("<FEAT> : Add 2 : Adding join line ")) << log();
}

TEST_F(ug_primitive_contours, guide_joints_close_without_an_upper_bound) {
  const int c = line({0, 0, 0}, {0, 1, 0});
  // The guides miss each other by 0.5 in Y at Z = 10; the end of g0 is expected to move to the
  // start of g1.
  const int g0 = line({0, 0, 0}, {0, 0, 10}), g1 = line({0, 0.5, 10}, {0, 0, 20});
  const int s = sweep({c}, {g0, g1});
  ASSERT_EQ(fix_primitive_guide(&block, s, 1), 0);
  expect_point(ends(g0), 1, {0, 0.5, 10}, "guide joint");
  EXPECT_TRUE(logged("<FEAT> : No. of guide curves = 2\n")) << log();

  // A prism has no guides: nothing changes.
  const int h0 = line({0, 0, 0}, {0, 0, 10}), h1 = line({0, 0.5, 10}, {0, 0, 20});
  // The same gap sits in a prism's profile, where the guide repair returns 0 and must leave it
  // alone.
  const int p = prism({h0, h1});
  ASSERT_EQ(fix_primitive_guide(&block, p, 1), 0);
  expect_point(ends(h0), 1, {0, 0, 10}, "not a sweep");
}

TEST_F(ug_primitive_contours, sweep_vectors_turn_to_the_contour_normal) {
  struct row {
    const char* name;
    vec3 v;
    double e0, e1;
    int rc;
    vec3 v_after;
    double e0_after, e1_after;
    bool swapped;
  };
  const double s45 = std::sqrt(0.5);
  const double nan = std::nan("");
  // Reversing the vector negates and exchanges the extents: 0 to 10 along -Z is -10 to 0 along +Z,
  // and the two frames trade places. A vector of length 2 is kept as it is, while extents 2 and 10
  // are divided by that length to give 1 and 5. Refused vectors leave everything unchanged.
  const row rows[] = {
      {"reversed", {0, 0, -1}, 0, 10, 0, {0, 0, 1}, -10, 0, true},
      {"along, unnormalised", {0, 0, 2}, 2, 10, 0, {0, 0, 2}, 1, 5, false},
      {"in plane", {1, 0, 0}, 0, 10, -1, {1, 0, 0}, 0, 10, false},
      {"45 degrees", {s45, 0, s45}, 0, 10, 0, {s45, 0, s45}, 0, 10, false},
      {"not a number", {nan, 0, 0}, 0, 10, -1, {nan, 0, 0}, 0, 10, false},
  };
  for (const row& r : rows) {
    double f1[9], f2[9];
    // The frames hold 0 to 8 and 100 to 108, with no value in common, so checking the first
    // element of one and the last of the other tells a swap from no swap.
    for (int j = 0; j < 9; ++j) f1[j] = j, f2[j] = 100 + j;
    double v[3] = {r.v[0], r.v[1], r.v[2]}, ext[2] = {r.e0, r.e1};
    EXPECT_EQ(check_sweep_vector(kXYFrame, f1, f2, v, ext), r.rc) << r.name;
    for (int j = 0; j < 3; ++j) {
      // NaN never compares equal to itself, so the row with NaN needs its own check.
      if (std::isnan(r.v_after[j])) {
        EXPECT_TRUE(std::isnan(v[j])) << r.name;
      } else {
        EXPECT_EQ(v[j], r.v_after[j]) << r.name << " " << j;
      }
    }
    EXPECT_EQ(ext[0], r.e0_after) << r.name;
    EXPECT_EQ(ext[1], r.e1_after) << r.name;
    EXPECT_EQ(f1[0], r.swapped ? 100.0 : 0.0) << r.name;
    EXPECT_EQ(f2[8], r.swapped ? 8.0 : 108.0) << r.name;
  }
  EXPECT_TRUE(logged("Sweep vector in plane of contour\n")) << log();
}

}  // namespace
