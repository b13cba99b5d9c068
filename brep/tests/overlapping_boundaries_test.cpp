// Overlap checks of face boundaries: the unmerged use polygon, its crossings and rotation,
// the choice of uses to refine at a crossing, grid quadrupling, the 3D report point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "brep/facet/overlapping_boundaries.h"
#include "brep/facet/edge_processing.h"
#include "brep/tests/support/boundary_fixtures.h"
#include "brep/tests/support/face_fixtures.h"
#include "brep/tests/support/solid_fixtures.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/surface_eval.h"

using namespace boundary_fixtures;

namespace {

// Segments a and b of one loop meet away from shared points (the overlap driver's test).
bool crossing_without_shared_ids(const boundary_polygon& p, int first, int end, int* a, int* b) {
  int sa = 0, sb = 0;
  // The search gets a pointer to the loop's first point, two doubles per point, so the segment
  // numbers it returns count from the loop's start and not from the polygon's.
  if (find_loop_self_crossing(&p.points[(std::size_t)(2 * first)], end - first, &sa, &sb) == 0)
    return false;
  const int n = end - first;
  // Segment s joins point s to point s + 1, and the modulo closes the loop: in a loop of 4,
  // segment 3 runs from point 3 back to point 0. Two segments with an id in common merely meet at
  // that point, which does not count as a crossing here.
  const int ia[2] = {p.ids[(std::size_t)(first + sa)], p.ids[(std::size_t)(first + (sa + 1) % n)]};
  const int ib[2] = {p.ids[(std::size_t)(first + sb)], p.ids[(std::size_t)(first + (sb + 1) % n)]};
  for (int x : ia)
    for (int y : ib)
      if (x == y) return false;
  *a = first + sa;
  *b = first + sb;
  return true;
}

// Coarse chord of edge 1 from (10, 0) to (0, 10) is cut by the finely sampled edge 2 that
// bulges across it: the fixture of a face whose boundary overlaps itself.
std::vector<ogl_edge_data> overlapping_edges() {
  int next = 10;
  return {uv_edge({{0, 0}, {10, 0}}, {0, 1}, 11), uv_edge({{10, 0}, {0, 10}}, {1, 2}, 12),
          uv_edge(sample(9, [](double t) {
                    // The curve runs from (0, 10) to (0, 0) and reaches (8, 5) halfway. There x +
                    // y is 13, beyond the chord's line x + y = 10, so the curve has to cross the
                    // chord on its way back.
                    return std::make_pair(8 * std::sin(3.14159265358979 * t), 10 * (1 - t));
                  }),
                  ids(2, 0, 9, &next), 13)};
}

}  // namespace

TEST(OverlappingBoundaries, UsePolygonKeepsEveryPointButEachUsesLast) {
  // Triangle: uses of 2, 3 and 2 points, the second read backwards.
  std::vector<ogl_edge_data> edges = {uv_edge({{0, 0}, {4, 0}}, {0, 1}, 11),
                                      uv_edge({{0, 4}, {2, 2}, {4, 0}}, {2, 7, 1}, 12, true),
                                      uv_edge({{0, 4}, {0, 0}}, {2, 0}, 13)};
  ogl_face_data face = face_of({{0, 1, 2}}, 22);
  boundary_polygon p;
  ASSERT_EQ(build_face_boundary_polygon(face, 0, edges, &p), 0);
  // The uses bring 2 + 3 + 2 points and each gives up its last, which the next use supplies as its
  // first: 7 - 3 = 4.
  ASSERT_EQ(p.npoints, 4);
  const double want[8] = {0, 0, 4, 0, 2, 2, 0, 4};
  for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(p.points[(std::size_t)i], want[i]);
  EXPECT_EQ(std::vector<int>(p.ids.begin(), p.ids.begin() + 4), (std::vector<int>{0, 1, 7, 2}));
  // A use starts at the running total of the points kept before it: one from the first use, then
  // two from the second, giving 0, 1 and 3.
  EXPECT_EQ(p.edge_starts, (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(p.flags[0], -1);
  // The sign is opposite to the usual shoelace sum: this loop runs counter-clockwise and gets a
  // negative area. The legs of 4 and 4 give 16 as twice the area.
  EXPECT_DOUBLE_EQ(p.area, -16.0);  // twice the clockwise area of the triangle
  EXPECT_EQ(check_loop_rotation(p.points.data(), p.npoints), 0);
  EXPECT_EQ(count_crossings(p.points, p.flags, p.npoints), 0);
}

TEST(OverlappingBoundaries, WronglyRotatedTriangleIsClockwise) {
  // Three straight uses listed clockwise: every use a single segment, the rotation test fires.
  std::vector<ogl_edge_data> edges = {uv_edge({{0, 0}, {0, 4}}, {0, 2}, 11),
                                      uv_edge({{0, 4}, {4, 0}}, {2, 1}, 12),
                                      uv_edge({{4, 0}, {0, 0}}, {1, 0}, 13)};
  ogl_face_data face = face_of({{0, 1, 2}}, 22);
  boundary_polygon p;
  ASSERT_EQ(build_face_boundary_polygon(face, 0, edges, &p), 0);
  // Equal counts mean that no use has interior points, so the loop is made of the three straight
  // segments alone.
  EXPECT_EQ(p.npoints, p.nedges);
  EXPECT_EQ(check_loop_rotation(p.points.data(), p.npoints), -1);
  // Three points on one line enclose nothing, and the test answers as it does for a clockwise
  // loop.
  const double degenerate[6] = {1, 1, 2, 2, 3, 3};
  EXPECT_EQ(check_loop_rotation(degenerate, 3), -1);  // no area is not counter-clockwise
}

TEST(OverlappingBoundaries, CoarseChordCuttingFineNeighbourIsFound) {
  std::vector<ogl_edge_data> edges = overlapping_edges();
  ogl_face_data face = face_of({{0, 1, 2}}, 7);
  boundary_polygon p;
  ASSERT_EQ(build_face_boundary_polygon(face, 0, edges, &p), 0);
  EXPECT_GT(count_crossings(p.points, p.flags, p.npoints), 0);
  int a = -1, b = -1;
  ASSERT_TRUE(crossing_without_shared_ids(p, 0, p.npoints, &a, &b));
  EXPECT_EQ(a, 1);  // the chord is use 1's only segment
  // Edge 2 starts at polygon point 2, so its own segment 5 is polygon segment 7. Its point 5 is
  // about (7.39, 3.75), with sum 11.1, and point 6 about (5.66, 2.5), with sum 8.2, on either side
  // of the chord's 10.
  EXPECT_EQ(b, 7);  // edge 2 comes back inside between its points 5 and 6
  // The chord's use and the fine use are consecutive and meet at vertex 2 (point 2), which
  // is where a's segment ends: on the first pass only the chord's use is refined.
  std::vector<int> counters;
  int refine[2] = {0, 0};
  ASSERT_EQ(select_crossing_uses(&counters, a, b, p.edge_starts, p.nedges, 1, refine), 0);
  EXPECT_EQ(refine[0], 1);
  // The value -1 in the second place means that there is no second use to refine.
  EXPECT_EQ(refine[1], -1);
}

TEST(OverlappingBoundaries, HoleCuttingTheOuterLoopIsFound) {
  // A hole loop of one use pokes out through the outer loop's right side.
  int next = 10;
  std::vector<ogl_edge_data> edges = {
      uv_edge({{0, 0}, {10, 0}}, {0, 1}, 11), uv_edge({{10, 0}, {10, 10}}, {1, 2}, 12),
      uv_edge({{10, 10}, {0, 10}}, {2, 3}, 13), uv_edge({{0, 10}, {0, 0}}, {3, 0}, 14),
      uv_edge(sample(13, [](double t) {
                // The circle about (8, 5) with radius 3 reaches x = 11, one unit past the outer
                // side at x = 10. The negative angle makes the hole run clockwise, against the
                // outer loop.
                const double a = -6.283185307179586 * t;
                return std::make_pair(8 + 3 * std::cos(a), 5 + 3 * std::sin(a));
              }),
              ids(4, 4, 13, &next), 15)};
  ogl_face_data face = face_of({{0, 1, 2, 3}, {4}}, 7);
  boundary_polygon p;
  ASSERT_EQ(build_face_boundary_polygon(face, 0, edges, &p), 0);
  const auto loops = loops_of(p.flags, p.npoints);
  ASSERT_EQ(loops.size(), 2u);
  // A negative start marks the first use of a later loop. The hole begins at point 4, hence -4;
  // readers must take the absolute value to get the point index.
  EXPECT_EQ(p.edge_starts[4], -4);
  int a = -1, b = -1;
  // The second loop starts at double 8, which is point 4, and its length is its end less 4. Here
  // -1 reports a crossing, and a and b count from the start of their own loops.
  ASSERT_EQ(find_loops_crossing(&p.points[0], 4, &p.points[8], loops[1].second - 4, &a, &b), -1);
  EXPECT_EQ(a, 1);  // the right side
  // The circle leaves through the right side and comes back through it, so two pairs of segments
  // cross.
  EXPECT_EQ(count_crossings(p.points, p.flags, p.npoints), 2);
  std::vector<int> counters;
  int refine[2] = {0, 0};
  // The hole's segment number is local, so the 4 points before that loop are added to make it a
  // polygon segment.
  ASSERT_EQ(select_crossing_uses(&counters, a, 4 + b, p.edge_starts, p.nedges, 1, refine), 0);
  EXPECT_EQ(refine[0], 1);
  // The two uses belong to different loops and share no end point, so both are refined.
  EXPECT_EQ(refine[1], 4);
}

TEST(OverlappingBoundaries, CrossingUsesAreRefinedAtMostTwiceEach) {
  // Two loops: uses 0-1 in the first (starts 0, 4), uses 2-3 in the second (starts -8, 12).
  const std::vector<int> starts = {0, 4, -8, 12};
  std::vector<int> counters;
  int refine[2] = {0, 0};
  // Segment 5 lies in use 1, which covers points 4 to 7, and segment 9 in use 2, which covers 8 to
  // 11. The empty counter vector is set up on this first pass.
  ASSERT_EQ(select_crossing_uses(&counters, 5, 9, starts, 4, 1, refine), 0);
  EXPECT_EQ(refine[0], 1);
  EXPECT_EQ(refine[1], 2);
  ASSERT_EQ(select_crossing_uses(&counters, 5, 13, starts, 4, 2, refine), 0);
  EXPECT_EQ(refine[0], 1);  // use 1 reached 2: refined once more
  EXPECT_EQ(refine[1], 3);
  EXPECT_EQ(counters, (std::vector<int>{0, 2, 1, 1}));
  // The counters carry over between calls. This hit takes use 1 from 2 to 3, past the limit, and
  // use 3 from 1 to 2, still allowed, so use 3 moves into the first place.
  ASSERT_EQ(select_crossing_uses(&counters, 6, 13, starts, 4, 3, refine), 0);
  EXPECT_EQ(refine[0], 3);  // use 1 is at 3 now, use 3 at 2
  EXPECT_EQ(refine[1], -1);
  // One more hit puts both uses past 2. With nothing left to refine the call gives up with -1,
  // which keeps a refinement loop from running on forever.
  EXPECT_EQ(select_crossing_uses(&counters, 6, 13, starts, 4, 4, refine), -1);
  EXPECT_EQ(select_crossing_uses(&counters, -1, 13, starts, 4, 4, refine), -1);
  // Consecutive uses meeting at the second's first point through b.
  counters.clear();
  // Uses 0 and 1 meet at point 4. Segment 2 ends at point 3 and does not touch it, while segment 4
  // starts there, so b's use alone is refined.
  ASSERT_EQ(select_crossing_uses(&counters, 2, 4, starts, 4, 1, refine), 0);
  EXPECT_EQ(refine[0], 1);
  EXPECT_EQ(refine[1], -1);
}

TEST(OverlappingBoundaries, GridQuadruplingSplitsIntervalsInFour) {
  std::vector<ogl_face_data> faces(2);
  faces[1].nuvals = 3;
  faces[1].u_values = {0, 1, 3};
  faces[1].nvvals = 2;
  faces[1].v_values = {0, 5};
  // Three values enclose two intervals, and four parts each give 2 * 4 + 1 = 9 values. The steps
  // follow the interval: 0.25 between 0 and 1, 0.5 between 1 and 3.
  ASSERT_EQ(quadruple_face_grid(&faces, 1), 0);
  EXPECT_EQ(faces[1].nuvals, 9);
  EXPECT_EQ(faces[1].u_values, (std::vector<double>{0, 0.25, 0.5, 0.75, 1, 1.5, 2, 2.5, 3}));
  EXPECT_EQ(faces[1].nvvals, 2);  // two values stay as they are
  EXPECT_EQ(faces[1].v_values, (std::vector<double>{0, 5}));
  // There are two faces, so index 2 is out of range.
  EXPECT_EQ(quadruple_face_grid(&faces, 2), -1);
  faces[0].nuvals = 5;
  // The count says 5 while face 0 has no u values stored, and the mismatch is refused.
  EXPECT_EQ(quadruple_face_grid(&faces, 0), -1);
}

TEST(OverlappingBoundaries, ClosestPointOfSkewSegments) {
  // A along x at z = 0; B along y at x = 3, z = 2: A passes B at (3, 0, 0).
  const double a0[3] = {0, 0, 0}, a1[3] = {10, 0, 0}, b0[3] = {3, -5, 2}, b1[3] = {3, 5, 2};
  double pt[3] = {9, 9, 9};
  ASSERT_EQ(segments_closest_point(a0, a1, b0, b1, pt), 0);
  EXPECT_NEAR(pt[0], 3.0, 1e-12);
  EXPECT_NEAR(pt[1], 0.0, 1e-12);
  // The reported point lies on the first segment, at z = 0, and not on B at z = 2 or halfway
  // between them.
  EXPECT_NEAR(pt[2], 0.0, 1e-12);
  // Oblique B in the plane z = 1: crossing of the projections at x = 4.
  const double c0[3] = {2, -2, 1}, c1[3] = {6, 2, 1};
  ASSERT_EQ(segments_closest_point(a0, a1, c0, c1, pt), 0);
  EXPECT_NEAR(pt[0], 4.0, 1e-12);
  const double p0[3] = {0, 1, 0}, p1[3] = {5, 1, 0};
  // Parallel segments have no single closest point. The call returns -1 but still overwrites pt:
  // its x goes from the previous 4 to 0, the x of A's start.
  EXPECT_EQ(segments_closest_point(a0, a1, p0, p1, pt), -1);
  EXPECT_DOUBLE_EQ(pt[0], 0.0);
  // A segment of zero length has no direction and is refused in the same way.
  EXPECT_EQ(segments_closest_point(a0, a0, b0, b1, pt), -1);
}

namespace {

// Carries results from the correction hook back to the test body, since the hook's parameters
// leave no room for them. Tests assign a fresh record before a run so that no counts are left
// over.
struct hook_record {
  int faces = 0, crossing_faces = 0, cw_faces = 0, rc = 0, perturbed_crossings = 0;
  // Works both as request and as receipt: the test sets it, and the hook clears it once a point
  // has really been moved.
  bool perturb = false;
};
hook_record g_hook;

// Use polygon of every face, brute force: crossings and orientation.
void survey(const std::vector<ogl_face_data>& faces, const std::vector<ogl_edge_data>& edges,
            int* crossing, int* clockwise) {
  *crossing = *clockwise = 0;
  for (int fi = 0; fi < (int)faces.size(); ++fi) {
    boundary_polygon p;
    // A face whose polygon cannot be built is skipped and appears in neither count.
    if (build_face_boundary_polygon(faces[(std::size_t)fi], fi, edges, &p) != 0) continue;
    if (count_crossings(p.points, p.flags, p.npoints) > 0) ++*crossing;
    boundary_polygon q;
    if (build_boundary_polygon(faces[(std::size_t)fi], fi, edges, &q) != 0) continue;
    // The repair takes the face by pointer and may change it, so it works on a copy and the
    // caller's faces stay as they were.
    ogl_face_data f = faces[(std::size_t)fi];
    remove_boundary_self_intersections(&q, &f);
    orient_boundary_polygon(&q);
    double total = 0.0;
    for (const auto& r : loops_of(q.flags, q.npoints)) total += ccw_area2(q.points, r.first, r.second);
    // Writing the test as a negated comparison also counts a total that is not a number. Crossings
    // left after the repair count here too, so this number covers more than orientation.
    if (!(total > 0.0) || count_crossings(q.points, q.flags, q.npoints) > 0) ++*clockwise;
  }
}

int surveying_hook(gco_block* block, std::vector<ogl_face_data>& faces,
                   std::vector<ogl_edge_data>& edges, facet_point_store* store) {
  // The damage is done and surveyed before the correction runs, so the test can tell a cured
  // crossing from one that was never there.
  if (g_hook.perturb) {
    if (throw_uv_point_across_face(faces, edges)) g_hook.perturb = false;
    int c = 0, w = 0;
    survey(faces, edges, &c, &w);
    g_hook.perturbed_crossings = c;
  }
  g_hook.rc = correct_overlapping_boundaries(block, faces, edges, store);
  g_hook.faces = (int)faces.size();
  // This survey looks at the corrected edges, so its counts describe the state handed on to the
  // rest of the processing.
  survey(faces, edges, &g_hook.crossing_faces, &g_hook.cw_faces);
  return g_hook.rc;
}

class OverlapCure : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    // The log goes to an unnamed temporary file open for reading and writing, which lets tests
    // read the messages back through the same stream.
    progress_log.file = std::tmpfile();
    // Installs the default hook of this fixture; tests that need another one replace it in their
    // body.
    set_overlap_correction(surveying_hook);
    g_hook = hook_record{};
  }
  void TearDown() override {
    // The hook is global, so it is taken out again before tests outside this fixture run.
    set_overlap_correction(nullptr);
    reset_edge_processing_state();
    reset_progress_log();
  }
};

}  // namespace

TEST_F(OverlapCure, SolidFixtureFacesComeOutSimpleAndCounterClockwise) {
  for (const auto& s : solidfix::all_solid_fixtures()) {
    reset_options();
    brep_options.surface_facet_tol = 0.01;
    g_hook = hook_record{};
    facefix::fixture_block fb;
    solidfix::solid_fixture f = s.build(&fb.b, s.form);
    ASSERT_GE(f.solid, 0) << s.name;
    EXPECT_EQ(process_solid_edges_ogl(&fb.b, f.solid), 0) << s.name;
    EXPECT_EQ(g_hook.rc, 0) << s.name;
    // Shows that the hook ran and saw faces. Without it the zero counts below would also hold for
    // a record that was never filled.
    EXPECT_GT(g_hook.faces, 0) << s.name;
    EXPECT_EQ(g_hook.crossing_faces, 0) << s.name;
    EXPECT_EQ(g_hook.cw_faces, 0) << s.name;
  }
}

TEST_F(OverlapCure, EdgeThrownAcrossItsFaceIsRefinedBackOntoItsCurve) {
  // These solids are looked up by name in the common fixture list, and a missing name stops the
  // test at the assertion below.
  for (const char* name : {"cylinder", "cylinder_psurface", "cone", "bored_block_srev"}) {
    const solidfix::named_solid* s = nullptr;
    for (const auto& x : solidfix::all_solid_fixtures())
      if (std::string(x.name) == name) s = &x;
    ASSERT_NE(s, nullptr) << name;
    reset_options();
    brep_options.surface_facet_tol = 0.01;
    g_hook = hook_record{};
    g_hook.perturb = true;
    facefix::fixture_block fb;
    solidfix::solid_fixture f = s->build(&fb.b, s->form);
    ASSERT_GE(f.solid, 0);
    EXPECT_EQ(process_solid_edges_ogl(&fb.b, f.solid), 0) << name;
    EXPECT_FALSE(g_hook.perturb) << name << ": nothing to perturb";
    // The damage must show as a crossing before the correction; otherwise the zero counts after it
    // would prove nothing.
    EXPECT_GT(g_hook.perturbed_crossings, 0) << name;
    EXPECT_EQ(g_hook.rc, 0) << name;
    EXPECT_EQ(g_hook.crossing_faces, 0) << name;
    EXPECT_EQ(g_hook.cw_faces, 0) << name;
  }
}

namespace {

// The starting values are chosen to fail: if the hook finds no suitable edge, -9 and 1e300 break
// the test's expectations.
struct insert_record {
  int rc = -9, before = 0, after = 0;
  double gap = 1e300;  // distance of the new store point from the curve point
  double uv_gap = 1e300;  // distance of the new point's surface point from the store point
};
insert_record g_insert;

int inserting_hook(gco_block* block, std::vector<ogl_face_data>& faces,
                   std::vector<ogl_edge_data>& edges, facet_point_store* store) {
  for (int ei = 0; ei < (int)edges.size(); ++ei) {
    ogl_edge_data& e = edges[(std::size_t)ei];
    const int n = e.npts2 > 0 ? e.npts2 : e.npts;
    // Wanted is an edge with at least three points and a face on its first side. An edge with the
    // same face on both sides is passed over.
    if (n < 3 || e.face_index[0] < 0 || e.face_index[0] == e.face_index[1]) continue;
    double c0 = 0, c1 = 0;
    if (get_curve_extents(block, e.curve, &c0, &c1) != 0) return -1;
    const double r = c1 - c0;
    // Stored parameters are fractions of the curve's range, so they are scaled to the curve's own
    // parameter. With a range of 2 to 6 and fractions 0 and 0.25, mid is 2 + 4 * 0.125 = 2.5.
    const double mid = c0 + r * 0.5 * (e.params[0] + e.params[1]);
    // Too close to an old parameter, the middle of the first interval, beyond the end.
    const double ts[3] = {c0 + r * e.params[1] - 1e-5 * r, mid, c0 + r * 1.5};
    // The three values are passed in ascending order. The last, at 1.5 ranges, is larger than the
    // other two, so sorting the first pair is enough.
    const double sorted[3] = {std::min(ts[0], ts[1]), std::max(ts[0], ts[1]), ts[2]};
    g_insert.before = n;
    g_insert.rc = insert_edge_points(block, &faces, e.face_index[0], &edges, ei, 3, sorted, store);
    // The edge is fetched again because the call received the vector by pointer and may have
    // changed it.
    ogl_edge_data& f = edges[(std::size_t)ei];
    g_insert.after = f.npts;
    double P[3];
    if (eval_gco_curve(block, f.curve, 1, &mid, 0, P) != 0) return -1;
    // The middle of the first interval comes directly after the first point, so the new point is
    // expected at index 1.
    const double* Q = &store->points[3 * (std::size_t)f.point_ids[1]];
    g_insert.gap = std::sqrt((P[0] - Q[0]) * (P[0] - Q[0]) + (P[1] - Q[1]) * (P[1] - Q[1]) +
                             (P[2] - Q[2]) * (P[2] - Q[2]));
    const ogl_face_data& face = faces[(std::size_t)f.face_index[0]];
    double S[3];
    // The uv pairs of the first side come first, two doubles a point, so offset 2 is point 1 on
    // face_index[0].
    if (eval_surface_points(block, face.surface, 1, &f.uv[2], S) != 0) return -1;
    g_insert.uv_gap = std::sqrt((S[0] - Q[0]) * (S[0] - Q[0]) + (S[1] - Q[1]) * (S[1] - Q[1]) +
                                (S[2] - Q[2]) * (S[2] - Q[2]));
    // One edge is enough, so the hook stops here without running the overlap correction.
    return 0;
  }
  return 0;
}

}  // namespace

TEST_F(OverlapCure, InsertedParametersKeepTheirDistanceAndLieOnCurveAndSurface) {
  set_overlap_correction(inserting_hook);
  brep_options.surface_facet_tol = 0.01;
  g_insert = insert_record{};
  facefix::fixture_block fb;
  solidfix::solid_fixture f = solidfix::add_cylinder_solid(&fb.b, solidfix::surface_form::analytic);
  ASSERT_GE(f.solid, 0);
  EXPECT_EQ(process_solid_edges_ogl(&fb.b, f.solid), 0);
  EXPECT_EQ(g_insert.rc, 1);
  // Of the three parameters, the one 1e-5 of the range from an old point and the one past the end
  // are dropped.
  EXPECT_EQ(g_insert.after, g_insert.before + 1);  // only the middle goes in
  EXPECT_LT(g_insert.gap, 1e-9);
  // The uv point need not hit the store point exactly; the limit is half of the facet tolerance
  // set above.
  EXPECT_LT(g_insert.uv_gap, 0.005);
}

namespace {

int g_stuck_rc = -9;

// Moves an interior edge point (store point and uv) across the face for good: refinement
// keeps old points, so the crossing cannot be cured.
int stuck_hook(gco_block* block, std::vector<ogl_face_data>& faces,
               std::vector<ogl_edge_data>& edges, facet_point_store* store) {
  for (int fi = 0; fi < (int)faces.size(); ++fi) {
    const ogl_face_data& f = faces[(std::size_t)fi];
    // The edge list has two halves of K entries, and the edge index of use k stands at K + k.
    const int K = (int)f.edge_list.size() / 2;
    for (int k = 0; k < K; ++k) {
      ogl_edge_data& e = edges[(std::size_t)f.edge_list[(std::size_t)(K + k)]];
      const int n = e.npts2 > 0 ? e.npts2 : e.npts;
      // There must be an interior point to move, and edges with the same face on both sides are
      // skipped, since the side could not be told from the face index.
      if (n < 3 || e.face_index[0] == e.face_index[1]) continue;
      boundary_polygon p;
      if (build_face_boundary_polygon(f, fi, edges, &p) != 0) return -1;
      throw_middle_uv_point(p, fi, n, &e);
      const int side = e.face_index[0] == fi ? 0 : 1;
      // The uv array holds the n pairs of side 0 and then those of side 1. With n = 9 on side 1
      // the middle point starts at 18 + 8 = 26.
      double* uv = &e.uv[(std::size_t)(2 * n * side + 2 * (n / 2))];
      double* P = &store->points[3 * (std::size_t)e.point_ids[(std::size_t)(n / 2)]];
      // The store point is moved to the surface point at the altered uv, so space and parameter
      // positions agree and the damage looks consistent.
      if (eval_surface_points(block, f.surface, 1, uv, P) != 0) return -1;
      g_stuck_rc = correct_overlapping_boundaries(block, faces, edges, store);
      return g_stuck_rc;
    }
  }
  // Reached if no edge qualified; g_stuck_rc then keeps -9 and the test fails instead of passing
  // unnoticed.
  return 0;
}

}  // namespace

TEST_F(OverlapCure, CrossingThatRefinementCannotCureFailsTheSolid) {
  set_overlap_correction(stuck_hook);
  brep_options.surface_facet_tol = 0.01;
  translator_identity_record.source_id_label = "";
  g_stuck_rc = -9;
  facefix::fixture_block fb;
  solidfix::solid_fixture f = solidfix::add_cylinder_solid(&fb.b, solidfix::surface_form::analytic);
  ASSERT_GE(f.solid, 0);
  // The hook returns the failed correction's code, and the failure must reach the caller of the
  // whole solid's processing.
  EXPECT_NE(process_solid_edges_ogl(&fb.b, f.solid), 0);
  EXPECT_EQ(g_stuck_rc, -1);
  std::fflush(progress_log.file);
  // C requires a flush or a repositioning between writing and reading one stream; the rewind also
  // puts the reading at the first message.
  std::rewind(progress_log.file);
  std::string t;
  char buf[512];
  while (std::fgets(buf, sizeof buf, progress_log.file)) t += buf;
  EXPECT_NE(t.find("  Error in creating non-overlapping boundary for face on surface with orig id "),
            std::string::npos) << t;
  EXPECT_NE(t.find("  Coords of point on problem boundary x "), std::string::npos);
  EXPECT_NE(t.find("Solid not processed\n"), std::string::npos);
}

namespace {

struct srev_record {
  int edge = -1, before = 0, after = 0, rc = -9;
  double off_curve = 1e300;
};
srev_record g_srev;

// Keeps three points of a closed circle on a surface-of-revolution face, so that its chords
// cut far inside the surface.
int srev_hook(gco_block* block, std::vector<ogl_face_data>& faces,
              std::vector<ogl_edge_data>& edges, facet_point_store* store) {
  for (int ei = 0; ei < (int)edges.size() && g_srev.edge < 0; ++ei) {
    ogl_edge_data& e = edges[(std::size_t)ei];
    const int n = e.npts2 > 0 ? e.npts2 : e.npts;
    // Equal first and last point ids identify a closed edge, and five points are the least from
    // which dropping some leaves a coarser polygon.
    if (n < 5 || e.point_ids.front() != e.point_ids[(std::size_t)n - 1]) continue;
    // Both ends are kept so the edge stays closed, and the middle one keeps it from collapsing.
    // With n = 9 these are points 0, 4 and 8.
    const int keep[3] = {0, n / 2, n - 1};
    ogl_edge_data c = e;
    c.params.clear();
    c.point_ids.clear();
    // Two sides of three points with two coordinates each make 12 values. They stay zero if the
    // edge does not hold uv pairs for both sides.
    c.uv.assign(12, 0.0);
    for (int i = 0; i < 3; ++i) {
      c.params.push_back(e.params[(std::size_t)keep[i]]);
      c.point_ids.push_back(e.point_ids[(std::size_t)keep[i]]);
      // The start of side 1 depends on the point count, 2 * n in the old array and 6 in the new
      // one, so the pairs have to be moved one by one.
      for (int s = 0; s < 2; ++s)
        for (int q = 0; q < 2; ++q)
          c.uv[(std::size_t)(6 * s + 2 * i + q)] = e.uv.size() >= 4 * (std::size_t)n
                                                       ? e.uv[(std::size_t)(2 * n * s + 2 * keep[i] + q)]
                                                       : 0.0;
    }
    // Both counts are set, because readers of an edge prefer npts2 when it is positive.
    c.npts = c.npts2 = 3;
    e = c;
    g_srev.edge = ei;
  }
  g_srev.rc = correct_overlapping_boundaries(block, faces, edges, store);
  if (g_srev.edge >= 0) {
    const ogl_edge_data& e = edges[(std::size_t)g_srev.edge];
    g_srev.after = e.npts;
    // The record starts at 1e300 so that a run without an edge fails; it must go to zero before
    // the maximum is collected.
    g_srev.off_curve = 0.0;
    for (int i = 0; i < e.npts; ++i) {
      double P[3];
      // The stored fractions are used directly here with the flag 1, unlike the 0 that goes with
      // the curve's own parameter in inserting_hook.
      if (eval_gco_curve(block, e.curve, 1, &e.params[(std::size_t)i], 1, P) != 0) return -1;
      const double* Q = &store->points[3 * (std::size_t)e.point_ids[(std::size_t)i]];
      g_srev.off_curve = std::fmax(g_srev.off_curve, std::sqrt((P[0] - Q[0]) * (P[0] - Q[0]) +
                                                               (P[1] - Q[1]) * (P[1] - Q[1]) +
                                                               (P[2] - Q[2]) * (P[2] - Q[2])));
    }
  }
  return g_srev.rc;
}

}  // namespace

TEST_F(OverlapCure, CoarseCircleOnSurfaceOfRevolutionIsDensified) {
  set_overlap_correction(srev_hook);
  brep_options.surface_facet_tol = 0.01;
  g_srev = srev_record{};
  facefix::fixture_block fb;
  solidfix::solid_fixture f = solidfix::add_cylinder_solid(&fb.b, solidfix::surface_form::srevolution);
  ASSERT_GE(f.solid, 0);
  EXPECT_EQ(process_solid_edges_ogl(&fb.b, f.solid), 0);
  ASSERT_GE(g_srev.edge, 0);
  EXPECT_EQ(g_srev.rc, 0);
  // Three kept points leave two intervals, and five new points split each into six: 2 * 6 + 1 =
  // 13.
  EXPECT_EQ(g_srev.after, 2 * 6 + 1);  // three points: five more per interval
  EXPECT_LT(g_srev.off_curve, 1e-6);
}

namespace {

int g_rot_rc = -9;

// Lists the first cube face's uses backwards, so its loop runs clockwise.
int reversing_hook(gco_block* block, std::vector<ogl_face_data>& faces,
                   std::vector<ogl_edge_data>& edges, facet_point_store* store) {
  ogl_face_data& f = faces[0];
  const std::size_t K = f.edge_list.size() / 2;
  // The two halves are reversed separately so that both entries of a use stay at matching places.
  // With single-segment uses the polygon takes the first point of each, so corners A, B, C, D come
  // out as D, C, B, A.
  std::reverse(f.edge_list.begin(), f.edge_list.begin() + (long)K);
  std::reverse(f.edge_list.begin() + (long)K, f.edge_list.end());
  g_rot_rc = correct_overlapping_boundaries(block, faces, edges, store);
  // The correction's result goes to g_rot_rc instead of being returned, so the processing result
  // checked in the test does not depend on it.
  return 0;
}

}  // namespace

TEST_F(OverlapCure, ClockwiseFaceOfSingleSegmentsGetsTheRotationWarning) {
  set_overlap_correction(reversing_hook);
  brep_options.surface_facet_tol = 0.01;
  // The label is set to a recognisable word because the second message expected below has it in
  // its text.
  translator_identity_record.source_id_label = "lbl";
  facefix::fixture_block fb;
  solidfix::solid_fixture f = solidfix::add_cube(&fb.b, 1.5);
  ASSERT_GE(f.solid, 0);
  EXPECT_EQ(process_solid_edges_ogl(&fb.b, f.solid), 0);
  EXPECT_EQ(g_rot_rc, 0);  // a warning, not a failure
  std::fflush(progress_log.file);
  std::rewind(progress_log.file);
  std::string t;
  char buf[512];
  while (std::fgets(buf, sizeof buf, progress_log.file)) t += buf;
  EXPECT_NE(t.find("Warning for face with incorrect rotation\n"), std::string::npos) << t;
  EXPECT_NE(t.find("Attempt to correct edge definition has failed on surface with lbl "),
            std::string::npos) << t;
}
