// The facetted-solid massage on small polyhedra: off-plane points moved onto their planes,
// short edges merged and renumbered, faults that leave the record as it came, parallel and
// antiparallel neighbours, corner cuts and point splits, a fourth pass after three that
// snapped points. After each change the checks are the same: points on their facet planes,
// every edge once each way, the volume.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/run_log.h"
#include "fsol_fixtures.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/builder/fsol_massage.h"
#include "parasolid/builder/fsol_massage_pass.h"
#include "parasolid/builder/fsol_parallel.h"
#include "parasolid/builder/fsol_point_split.h"
#include "brep/shapes/fsol_brep.h"
#include "brep/shapes/primitives_scratch.h"
#include "gco/entity_header.h"
#include "support/occt_brep.h"
#include "testsupport/run_log_capture.h"

#include <TopoDS_Shape.hxx>

namespace {

using fsolfix::loops_t;

class FsolMassage : public ::testing::Test {
 protected:
  void SetUp() override { reset_ps_interface_state(); }
  void TearDown() override { reset_ps_interface_state(); }
  testsupport::run_log_capture log;
};

struct record_guard {
  gco::fsol* f;
  explicit record_guard(const fsol_mesh& m) : f(fsolfix::make_record(m)) {}
  ~record_guard() { free_fsol(&f); }
  fsol_mesh mesh() const {
    fsol_mesh m;
    fsol_mesh_from_record(f, &m);
    return m;
  }
};

void expect_sound(const fsol_mesh& m, double volume, double plane_tol = 1e-9) {
  EXPECT_EQ(fsolfix::edge_pairing_fault(m), "");
  EXPECT_LT(fsolfix::worst_off_plane(m), plane_tol);
  EXPECT_NEAR(fsolfix::volume(m), volume, 1e-6 * std::max(1.0, std::fabs(volume)));
}

bool same_record(const gco::fsol* a, const gco::fsol* b) {
  if (a->npts != b->npts || a->nfac != b->nfac) return false;
  for (int i = 0; i < 3 * a->npts; ++i)
    if (a->points[i] != b->points[i]) return false;
  for (int i = 0; i < a->nfac; ++i) {
    const gco::fsol_facet &x = a->facets[i], &y = b->facets[i];
    if (x.nloops != y.nloops || x.loops_len != y.loops_len) return false;
    for (int k = 0; k < 3; ++k)
      if (x.normal[k] != y.normal[k]) return false;
    for (int k = 0; k < x.loops_len; ++k)
      if (x.loops[k] != y.loops[k]) return false;
  }
  return true;
}

TEST_F(FsolMassage, FlatSolidNeedsNoPass) {
  record_guard r(fsolfix::make_mesh(fsolfix::cube_points(10.0), fsolfix::cube_facets()));
  gco::fsol* before = copy_fsol(&r.f);
  EXPECT_EQ(massage_fsol(r.f), 0);
  EXPECT_TRUE(log.has("Facetted solid massage - no points to adjust\n"));
  EXPECT_TRUE(same_record(r.f, before));
  free_fsol(&before);
}

// A corner off all three of its facets' planes (none starts at it) goes back to their
// common point.
TEST_F(FsolMassage, CubeWithOneOffPlanePoint) {
  fsol_mesh m = fsolfix::make_mesh(fsolfix::cube_points(10.0), fsolfix::cube_facets());
  const double off[3] = {2e-4, -1e-4, 3e-4};
  for (int c = 0; c < 3; ++c) m.pts[3 * 6 + c] += off[c];
  record_guard r(m);
  EXPECT_EQ(massage_fsol(r.f), 0);
  EXPECT_TRUE(log.has("Facetted solid massage - 1 points adjusted\n")) << log.str();
  const fsol_mesh out = r.mesh();
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(out.pts[3 * 6 + c], 10.0, 1e-12);
  expect_sound(out, 1000.0);
}

TEST_F(FsolMassage, ShortEdgeMergeRenumbers) {
  fsol_mesh m = fsolfix::ten_point_solid();
  ASSERT_EQ(fsolfix::edge_pairing_fault(m), "");
  EXPECT_EQ(merge_fsol_short_edges(&m, 1000 * 5e-8), 0);
  EXPECT_TRUE(log.has("Delete points 1 to delete\n"));
  EXPECT_TRUE(log.has("Delete facets 1 to delete\n"));
  ASSERT_EQ(m.npts(), 9);
  // Point 9 (corner C2) moved into slot 3; point 3 went into 7.
  EXPECT_EQ(m.pts[9], 10.0);
  EXPECT_EQ(m.pts[10], 10.0);
  EXPECT_EQ(m.pts[11], 0.0);
  ASSERT_EQ(m.nfac(), 9);
  EXPECT_EQ(fsolfix::loops_of(m.facets[0])[0], (std::vector<int>{0, 4, 3, 1}));
  EXPECT_EQ(fsolfix::loops_of(m.facets[4])[0], (std::vector<int>{1, 3, 7, 6}));
  // The sliver's slot holds the last facet.
  EXPECT_EQ(fsolfix::loops_of(m.facets[5])[0], (std::vector<int>{5, 0, 2}));
  expect_sound(m, 1000.0);

  record_guard r(fsolfix::ten_point_solid());
  EXPECT_EQ(massage_fsol(r.f), 0);
  EXPECT_EQ(r.f->npts, 9);
  expect_sound(r.mesh(), 1000.0);
}

// Points 2 and 5 on the edge from 8 to 9, each within 2e-5 of the next: both go into 9.
TEST_F(FsolMassage, ChainOfShortEdgesMergesIntoItsEnd) {
  const double C6[3] = {10, 10, 10}, C2[3] = {10, 10, 0};
  const double A[3] = {10, 10, 10 - 4e-5}, B[3] = {10, 10, 10 - 2e-5};
  const double c[10][3] = {{0, 0, 0},  {10, 0, 0}, {A[0], A[1], A[2]}, {0, 10, 0},
                           {0, 0, 10}, {B[0], B[1], B[2]}, {10, 0, 10}, {0, 10, 10},
                           {C2[0], C2[1], C2[2]}, {C6[0], C6[1], C6[2]}};
  std::vector<double> pts;
  for (const auto& q : c) pts.insert(pts.end(), q, q + 3);
  fsol_mesh m = fsolfix::make_mesh(pts, {{{0, 3, 8, 1}}, {{4, 6, 9, 7}}, {{0, 1, 6, 4}},
                                         {{3, 7, 9, 5, 2, 8}}, {{0, 4, 7, 3}},
                                         {{1, 8, 2, 5, 9, 6}}});
  EXPECT_EQ(merge_fsol_short_edges(&m, 1000 * 5e-8), 0);
  EXPECT_TRUE(log.has("Delete points 2 to delete\n"));
  ASSERT_EQ(m.npts(), 8);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(m.pts[3 * 5 + k], C6[k]);
    EXPECT_EQ(m.pts[3 * 2 + k], C2[k]);
  }
  EXPECT_EQ(fsolfix::loops_of(m.facets[3])[0], (std::vector<int>{3, 7, 5, 2}));
  EXPECT_EQ(fsolfix::loops_of(m.facets[5])[0], (std::vector<int>{1, 2, 5, 6}));
  expect_sound(m, 1000.0);
}

// A plate with a triangular tunnel whose hole has a side of 3e-5.
fsol_mesh plate_with_thin_hole() {
  std::vector<double> pts;
  const double outer[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const double hole[3][2] = {{3, 3}, {7, 3}, {7, 3 + 3e-5}};
  for (double z : {0.0, 1.0}) {
    for (const auto& q : outer) pts.insert(pts.end(), {q[0], q[1], z});
    for (const auto& q : hole) pts.insert(pts.end(), {q[0], q[1], z});
  }
  // Bottom: outer 0-3, hole 4-6; top: outer 7-10, hole 11-13.
  return fsolfix::make_mesh(pts, {{{0, 3, 2, 1}, {4, 5, 6}}, {{7, 8, 9, 10}, {11, 13, 12}},
                                  {{0, 1, 8, 7}}, {{1, 2, 9, 8}}, {{2, 3, 10, 9}},
                                  {{3, 0, 7, 10}}, {{4, 11, 12, 5}}, {{5, 12, 13, 6}},
                                  {{6, 13, 11, 4}}});
}

struct fault_case {
  const char* name;
  fsol_mesh mesh;
  const char* message;
};

// A failing massage reports why and leaves the record exactly as it came.
TEST_F(FsolMassage, FailuresLeaveTheRecordAsItCame) {
  std::vector<loops_t> twice = fsolfix::cube_facets();
  twice[1] = {{4, 5, 5, 6, 7}};
  fsol_mesh plate = plate_with_thin_hole();
  ASSERT_EQ(fsolfix::edge_pairing_fault(plate), "");
  const fault_case cases[] = {
      {"repeated point", fsolfix::make_mesh(fsolfix::cube_points(10.0), twice),
       "Sorting error - facet 1 uses point 5 twice\n"},
      {"hole collapses", plate, "Error - Degenerate edge deletion causes non-manifold solid\n"},
  };
  for (const auto& c : cases) {
    record_guard r(c.mesh);
    gco::fsol* before = copy_fsol(&r.f);
    EXPECT_EQ(massage_fsol(r.f), -1) << c.name;
    EXPECT_TRUE(log.has(c.message)) << c.name << ": " << log.str();
    EXPECT_TRUE(same_record(r.f, before)) << c.name;
    free_fsol(&before);
  }
}

// A 20 x 10 x 10 box whose top is two quads split at x = 10; the right one's far corners
// stand eps above the left one's plane, its stored normal that of the left.
fsol_mesh split_top_box(double eps) {
  const double c[10][3] = {{0, 0, 0},  {20, 0, 0},  {20, 10, 0},       {0, 10, 0},
                           {0, 0, 10}, {20, 0, 10 + eps}, {20, 10, 10 + eps}, {0, 10, 10},
                           {10, 0, 10}, {10, 10, 10}};
  std::vector<double> pts;
  for (const auto& q : c) pts.insert(pts.end(), q, q + 3);
  fsol_mesh m = fsolfix::make_mesh(pts, {{{0, 3, 2, 1}}, {{4, 8, 9, 7}}, {{8, 5, 6, 9}},
                                         {{0, 1, 5, 8, 4}}, {{3, 7, 9, 6, 2}},
                                         {{0, 4, 7, 3}}, {{1, 2, 6, 5}}});
  for (int k = 0; k < 3; ++k) m.facets[2].normal[k] = m.facets[1].normal[k];
  return m;
}

TEST_F(FsolMassage, ParallelFacetsApartBecomeOnePlane) {
  ps_length_scale = 1.0;
  fsol_mesh m = split_top_box(1e-9);
  fsol_massage_work w;
  w.mesh = &m;
  w.s = 1.0;
  ASSERT_EQ(build_fsol_work_records(&w), 0);
  EXPECT_EQ(process_parallel_facets(&w, 1e-11), 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(w.facs[2].normal[k], w.facs[1].normal[k]);
  EXPECT_NEAR(facet_plane_distance(&w, 1, w.facs[2].org), 0.0, 1e-15);
  for (int q : {8, 9}) {
    EXPECT_EQ(w.pts[q].state, 3) << q;
    EXPECT_EQ(w.pts[q].cvec[2], 1.0) << q;
  }
  EXPECT_EQ(w.facs[1].state, 1);
  EXPECT_EQ(w.facs[2].state, 1);

  record_guard r(split_top_box(1e-9));
  EXPECT_EQ(massage_fsol(r.f), 0);
  EXPECT_TRUE(log.has("Facetted solid massage - 2 points adjusted\n")) << log.str();
  expect_sound(r.mesh(), 2000.0, 1e-13);
}

// The parallel phase alone settles the solid (no point is off afterwards): the normal it
// fitted to the right quad (tilted 1e-3, so the planes part by 1e-2 across it) still
// reaches the record.
TEST_F(FsolMassage, ParallelPhaseNormalsReachTheRecordWhenNoPointIsOff) {
  fsol_mesh m = split_top_box(0.0);
  const double t = 1e-3;
  m.facets[2].normal[0] = t / std::sqrt(1 + t * t);
  m.facets[2].normal[2] = 1 / std::sqrt(1 + t * t);
  record_guard r(m);
  EXPECT_EQ(massage_fsol(r.f), 0);
  EXPECT_TRUE(log.has("Facetted solid massage - no points to adjust\n"));
  EXPECT_NEAR(r.f->facets[2].normal[0], 0.0, 1e-15);
  EXPECT_NEAR(r.f->facets[2].normal[2], 1.0, 1e-15);
  expect_sound(r.mesh(), 2000.0, 1e-12);
}

TEST_F(FsolMassage, AntiparallelNeighbourTakesNegatedNormal) {
  ps_length_scale = 1.0;
  const double c[6][3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {5, 0, 1e-9},
                          {5, 10, 1e-9}};
  std::vector<double> pts;
  for (const auto& q : c) pts.insert(pts.end(), q, q + 3);
  fsol_mesh m = fsolfix::make_mesh(pts, {{{0, 1, 2, 3}}, {{2, 1, 4, 5}}});
  m.facets[1].normal[0] = m.facets[1].normal[1] = 0.0;
  m.facets[1].normal[2] = -1.0 + 1e-6;
  fsol_massage_work w;
  w.mesh = &m;
  w.s = 1.0;
  build_fsol_work_records(&w);
  process_parallel_facets(&w, 1e-11);
  EXPECT_TRUE(log.has("Warning for facet normal reversal\n"));
  EXPECT_EQ(w.facs[1].normal[2], -1.0);
  EXPECT_EQ(m.facets[1].normal[2], -1.0);
  EXPECT_NEAR(w.facs[1].org[2], 0.0, 1e-15);
}

// A house-shaped prism: front pentagon 0-4 (apex 3), back 5-9.
fsol_mesh house() {
  const double fr[5][2] = {{0, 0}, {10, 0}, {10, 6}, {5, 9}, {0, 6}};
  std::vector<double> pts;
  for (double y : {0.0, 10.0})
    for (const auto& q : fr) pts.insert(pts.end(), {q[0], y, q[1]});
  return fsolfix::make_mesh(pts, {{{0, 1, 2, 3, 4}}, {{5, 9, 8, 7, 6}}, {{0, 5, 6, 1}},
                                  {{1, 6, 7, 2}}, {{2, 7, 8, 3}}, {{3, 8, 9, 4}},
                                  {{4, 9, 5, 0}}});
}

// The apex, lifted off the front pentagon's plane, is freed from it: the convex corner is
// cut off as a triangle and the pentagon keeps four points.
TEST_F(FsolMassage, ConvexCornerCutOffAsTriangle) {
  fsol_mesh m = house();
  const double vol = fsolfix::volume(m);
  m.pts[3 * 3 + 1] = 1e-7;
  fsol_massage_work w;
  w.mesh = &m;
  build_fsol_work_records(&w);
  ASSERT_EQ(free_overconstrained_point(&w, 3, 0, 1000 * 1e-11), 0);
  ASSERT_EQ(m.nfac(), 8);
  EXPECT_EQ(fsolfix::loops_of(m.facets[0])[0], (std::vector<int>{0, 1, 2, 4}));
  EXPECT_EQ(fsolfix::loops_of(m.facets[7])[0], (std::vector<int>{3, 4, 2}));
  EXPECT_EQ(w.facs[7].state, 3);
  EXPECT_EQ(w.facs[0].points, (std::vector<int>{0, 1, 2, 4}));
  auto lists = [&](int q, int f) {
    const auto& l = w.pts[q].facets;
    return std::find(l.begin(), l.end(), f) != l.end();
  };
  EXPECT_TRUE(lists(3, 7));
  EXPECT_FALSE(lists(3, 0));
  EXPECT_TRUE(lists(2, 7));
  EXPECT_TRUE(lists(4, 7));
  EXPECT_EQ(fsolfix::edge_pairing_fault(m), "");
  EXPECT_LT(fsolfix::worst_off_plane(m), 1e-12);
  EXPECT_NEAR(fsolfix::volume(m), vol, 1e-5);
}

// A cut to a new point on a lone pentagon: the facet and point arrays grow past the room a
// pass would have set aside (twice the facets).
TEST_F(FsolMassage, CornerCutToPointGrowsTheArrays) {
  std::vector<double> pts = {0, 0, 0, 10, 0, 0, 10, 6, 0, 5, 9, 1e-7, 0, 6, 0};
  fsol_mesh m = fsolfix::make_mesh(pts, {{{0, 1, 2, 3, 4}}});
  m.facets[0].normal[0] = m.facets[0].normal[1] = 0.0;
  m.facets[0].normal[2] = 1.0;
  fsol_massage_work w;
  w.mesh = &m;
  build_fsol_work_records(&w);
  const double X[3] = {5, 8, 0};
  ASSERT_EQ(cut_facet_corner_to_point(&w, 0, 3, X), 0);
  EXPECT_EQ(m.nfac(), 3);
  EXPECT_EQ(m.npts(), 6);
  EXPECT_EQ(w.facs.size(), 3u);
  EXPECT_EQ(fsolfix::loops_of(m.facets[0])[0], (std::vector<int>{0, 1, 2, 5, 4}));
  EXPECT_EQ(fsolfix::loops_of(m.facets[1])[0], (std::vector<int>{3, 5, 2}));
  EXPECT_EQ(fsolfix::loops_of(m.facets[2])[0], (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(w.pts[5].facets, (std::vector<int>{0, 1, 2}));
}

// A hip roof on a 20 x 10 base whose ridge (9.98..10.02 at y 5, height 5) is pulled into one
// apex: the apex lies on the long sides' planes but under the short sides'. Each sloped
// facet has five points (two on its base edge), so the apex is split into the ridge.
fsol_mesh hip_roof(double ridge_start) {
  const double a = 1.0, c = 5.0 / ridge_start;
  std::vector<double> pts = {0, 0, 0,  20, 0, 0, 20, 10, 0, 0, 10, 0};  // B0-B3: 0-3
  const double mids[8][2] = {{20.0 / 3, 0}, {40.0 / 3, 0}, {20, 10.0 / 3}, {20, 20.0 / 3},
                             {40.0 / 3, 10}, {20.0 / 3, 10}, {0, 20.0 / 3}, {0, 10.0 / 3}};
  for (const auto& q : mids) pts.insert(pts.end(), {q[0], q[1], 0.0});  // 4-11
  pts.insert(pts.end(), {10, 5, 5});                                     // apex 12
  fsol_mesh m = fsolfix::make_mesh(
      pts, {{{0, 11, 10, 3, 9, 8, 2, 7, 6, 1, 5, 4}}, {{0, 4, 5, 1, 12}}, {{1, 6, 7, 2, 12}},
            {{2, 8, 9, 3, 12}}, {{3, 10, 11, 0, 12}}});
  const double ln = std::sqrt(1 + a * a), sn = std::sqrt(1 + c * c);
  const double normals[4][3] = {{0, -a / ln, 1 / ln}, {c / sn, 0, 1 / sn},
                                {0, a / ln, 1 / ln}, {-c / sn, 0, 1 / sn}};
  for (int f = 0; f < 4; ++f)
    for (int k = 0; k < 3; ++k) m.facets[f + 1].normal[k] = normals[f][k];
  return m;
}

TEST_F(FsolMassage, FourDirectionPointSplitsIntoTheRidge) {
  record_guard r(hip_roof(9.98));
  ASSERT_EQ(fsolfix::edge_pairing_fault(r.mesh()), "");
  EXPECT_EQ(massage_fsol(r.f), 0);
  const fsol_mesh m = r.mesh();
  ASSERT_EQ(m.npts(), 14);
  const double* P = &m.pts[3 * 12];
  const double* X = &m.pts[3 * 13];
  // The ridge's two ends, one on each short side.
  const double lo = std::min(P[0], X[0]), hi = std::max(P[0], X[0]);
  EXPECT_NEAR(lo, 9.98, 1e-9);
  EXPECT_NEAR(hi, 10.02, 1e-9);
  for (const double* Q : {P, X}) {
    EXPECT_NEAR(Q[1], 5.0, 1e-9);
    EXPECT_NEAR(Q[2], 5.0, 1e-9);
  }
  // The long sides hold both, the short sides one each.
  auto count = [&](int f, int q) {
    const auto l = fsolfix::loops_of(m.facets[f])[0];
    return std::count(l.begin(), l.end(), q);
  };
  for (int f : {1, 3}) EXPECT_EQ(count(f, 12) + count(f, 13), 2) << f;
  for (int f : {2, 4}) EXPECT_EQ(count(f, 12) + count(f, 13), 1) << f;
  const double vol = 5.0 * 10.0 * (2 * 20.0 + 0.04) / 6.0;
  expect_sound(m, vol);

  // The massaged record as planar faces is a valid solid of the same volume.
  gco_slot slot;
  slot.header = create_entity_header(600, GCO_FSOL, 1, 'm', 'y', 'y', 'n');
  slot.record = r.f;
  gco_block b;
  ASSERT_EQ(build_brep_from_fsol(&slot, &b), 0);
  TopoDS_Shape shape;
  std::string why;
  ASSERT_EQ(occtbrep::to_occt_shape(&b, 0, 1e-7, &shape, &why), 0) << why;
  EXPECT_TRUE(occtbrep::occt_valid(shape));
  EXPECT_NEAR(occtbrep::occt_volume(shape), vol, 1e-6);
  release_scratch_block(&b);
  free_entity_header(&slot.header);
}

// A ridge too long to close within the move limit: the last three facets get a closing
// triangle.
TEST_F(FsolMassage, PointSplitClosesWithATriangle) {
  fsol_mesh m = hip_roof(9.8);
  fsol_massage_work w;
  w.mesh = &m;
  w.s = 1000.0;
  build_fsol_work_records(&w);
  const int nfac = m.nfac();
  ASSERT_EQ(split_fsol_point(&w, 12), 0) << log.str();
  EXPECT_EQ(m.nfac(), nfac + 1);
  EXPECT_EQ(m.facets.back().loops[0], 3);
  EXPECT_EQ(fsolfix::edge_pairing_fault(m), "");
}

// A split that cannot order the facets round the point changes nothing.
TEST_F(FsolMassage, FailedSplitChangesNothing) {
  fsol_mesh m = hip_roof(9.98);
  fsol_massage_work w;
  w.mesh = &m;
  build_fsol_work_records(&w);
  // Facet 2 no longer meets facet 1 at the apex edge.
  m.facets[2].loops = {5, 2, 6, 7, 1, 12};
  const fsol_mesh before = m;
  EXPECT_EQ(split_fsol_point(&w, 12), -1);
  EXPECT_TRUE(log.has("Warning in facet ordering definition\n"));
  EXPECT_EQ(m.pts, before.pts);
  for (int f = 0; f < m.nfac(); ++f) EXPECT_EQ(m.facets[f].loops, before.facets[f].loops);
}

}  // namespace

namespace {

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A point on two facets goes to the nearest point of their planes' common line, whatever the
// normals' order of size; on two parallel facets onto the first one's plane.
TEST_F(FsolMassage, PointOnTwoFacetsGoesToTheirCommonLine) {
  struct two_planes {
    double n1[3], s1[3], n2[3], s2[3];
  };
  const two_planes cases[] = {
      {{0, 0, 1}, {0, 0, 0}, {-1, 0, 0}, {0, 0, 0}},
      {{0.8, 0, 0.6}, {1, 2, 3}, {0, 1, 0}, {0, 4, 0}},
      {{0, 0, 1}, {0, 0, 2}, {0.6, 0.8, 0}, {1, 1, 1}},
      {{0.6, 0, 0.8}, {0, 0, 1}, {0.8, -0.6, 0}, {2, 0, 0}},
      {{0, 0.6, 0.8}, {0, 0, 0}, {0.48, 0.64, -0.6}, {3, 0, 0}},
  };
  for (const auto& c : cases) {
    fsol_massage_work w;
    w.facs.resize(2);
    w.pts.resize(1);
    for (int k = 0; k < 3; ++k) {
      w.facs[0].normal[k] = c.n1[k], w.facs[0].org[k] = c.s1[k];
      w.facs[1].normal[k] = c.n2[k], w.facs[1].org[k] = c.s2[k];
    }
    const double P[3] = {0.3, 5.0, 0.2};
    for (int k = 0; k < 3; ++k) w.pts[0].pos[k] = P[k];
    w.pts[0].facets = {0, 1};
    w.pts[0].off = {1, 1};
    ASSERT_EQ(fix_point_2_facets(&w, 0), 0);
    const double* X = w.pts[0].pos;
    EXPECT_NEAR(dot3(c.n1, X), dot3(c.n1, c.s1), 1e-12);
    EXPECT_NEAR(dot3(c.n2, X), dot3(c.n2, c.s2), 1e-12);
    // X - P is perpendicular to the line.
    const double L[3] = {c.n1[1] * c.n2[2] - c.n1[2] * c.n2[1], c.n1[2] * c.n2[0] - c.n1[0] * c.n2[2],
                         c.n1[0] * c.n2[1] - c.n1[1] * c.n2[0]};
    const double d[3] = {X[0] - P[0], X[1] - P[1], X[2] - P[2]};
    EXPECT_NEAR(dot3(L, d), 0.0, 1e-12);
  }
  fsol_massage_work w;
  w.facs.resize(2);
  w.pts.resize(1);
  w.facs[0].normal[2] = 1.0;
  w.facs[1].normal[2] = 1.0;
  w.facs[1].org[2] = 1e-9;
  w.pts[0].pos[0] = 1, w.pts[0].pos[1] = 2, w.pts[0].pos[2] = 0.5;
  w.pts[0].facets = {0, 1};
  w.pts[0].off = {1, 1};
  ASSERT_EQ(fix_point_2_facets(&w, 0), 0);
  EXPECT_EQ(w.pts[0].pos[2], 0.0);
  EXPECT_EQ(w.pts[0].pos[0], 1.0);
}

// A warped quad whose corner P1 is almost straight splits along P1-P3: the new triangle
// (P1, P2, P3) is appended, the old facet keeps (P3, P0, P1), each on its own plane.
TEST_F(FsolMassage, WarpedQuadSplitsThroughItsFlattestCorner) {
  std::vector<double> pts = {0, 0, 0, 5, 0, 0.001, 10, 0, 0, 5, 10, 0};
  fsol_mesh m = fsolfix::make_mesh(pts, {{{0, 1, 2, 3}}});
  fsol_massage_work w;
  w.mesh = &m;
  build_fsol_work_records(&w);
  ASSERT_EQ(fix_4pt_facet(&w, 0, 1e-8), 0);
  ASSERT_EQ(m.nfac(), 2);
  EXPECT_EQ(fsolfix::loops_of(m.facets[1])[0], (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(fsolfix::loops_of(m.facets[0])[0], (std::vector<int>{3, 0, 1}));
  EXPECT_LT(fsolfix::worst_off_plane(m), 1e-12);
  EXPECT_EQ(fsolfix::edge_pairing_fault(m), "edge 0-1 unpaired");  // an open quad
  for (int f = 0; f < 2; ++f) EXPECT_GT(m.facets[f].normal[2], 0.99);
  EXPECT_EQ(w.pts[2].facets, (std::vector<int>{1}));
  EXPECT_EQ(w.pts[1].facets, (std::vector<int>{0, 1}));
  EXPECT_EQ(w.pts[3].facets, (std::vector<int>{0, 1}));
  EXPECT_EQ(w.pts[0].facets, (std::vector<int>{0}));
  // A quad flat within 2a keeps one plane, its normal from its first three points.
  const std::vector<double> square = {0, 0, 0, 10, 0, 0, 10, 10, 1e-9, 0, 10, 0};
  fsol_mesh flat = fsolfix::make_mesh(square, {{{0, 1, 2, 3}}});
  w.mesh = &flat;
  build_fsol_work_records(&w);
  ASSERT_EQ(fix_4pt_facet(&w, 0, 1e-8), 0);
  EXPECT_EQ(flat.nfac(), 1);
  EXPECT_NEAR(flat.facets[0].normal[2], 1.0, 1e-15);
  EXPECT_NEAR(flat.facets[0].normal[1], -1e-10, 1e-15);
}

// A cube of side 10 whose top is a 4 x 4 grid of quads (three corner cells split into
// triangles), the inner grid points up to 0.01 off the top and three of them within 5e-3 of a
// neighbour: each of the first three passes snaps points onto neighbours (the merges after
// them take those points out), and only the fourth finds every point on its plane.
TEST_F(FsolMassage, FourthPassFinishesWhatThreeSnapsLeft) {
  std::vector<double> pts = fsolfix::cube_points(10.0);
  // Grid point (i, j) at (2.5 i, 2.5 j, 10); the corners are cube points 4, 5, 6, 7.
  const int k = 4;
  int g[k + 1][k + 1];
  g[0][0] = 4, g[k][0] = 5, g[k][k] = 6, g[0][k] = 7;
  struct inner {
    int i, j;
    double x, y, z;
  };
  const inner moved[] = {{1, 1, 0.003, 2.5, 9.996932},   {1, 2, 2.5, 5, 10.009935},
                         {1, 3, 2.5, 7.5, 9.991761},     {2, 1, 5, 2.5, 9.991787},
                         {2, 2, 2.502, 5, 10.004365},    {2, 3, 5, 7.5, 9.998006},
                         {3, 1, 5.005, 2.5, 10.009046},  {3, 2, 7.5, 5, 10.008914},
                         {3, 3, 7.5, 7.5, 9.994618}};
  for (int i = 0; i <= k; ++i)
    for (int j = 0; j <= k; ++j) {
      if ((i == 0 || i == k) && (j == 0 || j == k)) continue;
      g[i][j] = static_cast<int>(pts.size() / 3);
      double p[3] = {2.5 * i, 2.5 * j, 10.0};
      for (const inner& q : moved)
        if (q.i == i && q.j == j) p[0] = q.x, p[1] = q.y, p[2] = q.z;
      pts.insert(pts.end(), p, p + 3);
    }
  std::vector<loops_t> facets = {{{0, 3, 2, 1}}};
  for (int i = 0; i < k; ++i)
    for (int j = 0; j < k; ++j) {
      const int a = g[i][j], b = g[i + 1][j], c = g[i + 1][j + 1], e = g[i][j + 1];
      if ((i == 0 && j == 0) || (i == k - 1 && (j == 0 || j == k - 1))) {
        facets.push_back({{a, b, c}});
        facets.push_back({{a, c, e}});
      } else {
        facets.push_back({{a, b, c, e}});
      }
    }
  std::vector<int> front = {0, 1, 5}, back = {3, 7}, left = {0, 4}, right = {1, 2, 6};
  for (int n = k - 1; n >= 1; --n) front.push_back(g[n][0]), right.push_back(g[k][n]);
  for (int n = 1; n <= k - 1; ++n) back.push_back(g[n][k]), left.push_back(g[0][n]);
  front.push_back(4), back.insert(back.end(), {6, 2}), left.insert(left.end(), {7, 3});
  right.push_back(5);
  for (const auto& side : {front, back, left, right}) facets.push_back({side});
  const fsol_mesh m = fsolfix::make_mesh(pts, facets);
  ASSERT_EQ(fsolfix::edge_pairing_fault(m), "");
  record_guard r(m);
  EXPECT_EQ(massage_fsol(r.f), 0) << log.str();
  // A merge before the first pass and after each of the four.
  int merges = 0;
  const std::string said = log.str();
  for (size_t at = said.find("Delete points "); at != std::string::npos;
       at = said.find("Delete points ", at + 1))
    ++merges;
  EXPECT_EQ(merges, 5) << said;
  EXPECT_TRUE(log.has("Facetted solid massage - no points to adjust\n")) << said;
  const fsol_mesh out = r.mesh();
  // Five points merged: three before the second pass, one before each of the next two.
  EXPECT_EQ(out.npts(), m.npts() - 5);
  EXPECT_EQ(fsolfix::edge_pairing_fault(out), "");
  EXPECT_LT(fsolfix::worst_off_plane(out), 1e-9);
}

}  // namespace
