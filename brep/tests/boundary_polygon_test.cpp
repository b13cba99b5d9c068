// Face boundary polygons in parameter space, from hand-made edge points of box, cylinder,
// cone, sphere and torus faces: joined, cut free of self-crossings, counter-clockwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "brep/facet/boundary_polygon.h"
#include "brep/tests/support/face_fixtures.h"
#include "gco/records/cylinder.h"
#include "gco/records/sphere.h"
#include "gco/vector_algebra.h"
#include "geometry/surfaces/surface_eval.h"
#include "brep/tests/support/boundary_fixtures.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "support/fresh_run.h"

using namespace boundary_fixtures;

namespace {

const double kPi = 3.14159265358979323846;

class BoundaryPolygon : public ::testing::Test {
 protected:
  void SetUp() override {
    freshrun::reset_run();
    progress_log.file = std::tmpfile();
  }
  void TearDown() override { reset_progress_log(); }
  std::string log() {
    std::fflush(progress_log.file);
    std::rewind(progress_log.file);
    std::string t;
    char buf[512];
    while (std::fgets(buf, sizeof buf, progress_log.file)) t += buf;
    return t;
  }
};

std::vector<double> steps(double a, double b, int n) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) v.push_back(a + (b - a) * i / (n - 1));
  return v;
}

// Full build as grid facetting runs it; checks the polygon and returns the sign.
int build_and_check(ogl_face_data* face, const std::vector<ogl_edge_data>& edges,
                    boundary_polygon* p) {
  EXPECT_EQ(build_boundary_polygon(*face, 0, edges, p), 0);
  remove_boundary_self_intersections(p, face);
  const int sign = orient_boundary_polygon(p);
  EXPECT_LT(p->area, 0.0);
  double total = 0.0;
  for (const auto& r : loops_of(p->flags, p->npoints)) {
    EXPECT_GE(r.second - r.first, 3);
    total += ccw_area2(p->points, r.first, r.second);
  }
  EXPECT_GT(total, 0.0) << "not counter-clockwise on the whole";
  EXPECT_EQ(count_crossings(p->points, p->flags, p->npoints), 0);
  // Each run lies on the edge at its position of the face's edge list.
  const int K = (int)face->edge_list.size() / 2;
  EXPECT_EQ(p->nedges, K);
  for (int k = 0; k < p->nedges; ++k) {
    int first = 0, last = 0;
    EXPECT_EQ(boundary_edge_run(*p, k, &first, &last), 0);
    const ogl_edge_data& e = edges[(std::size_t)face->edge_list[(std::size_t)(K + k)]];
    for (int i = first; i <= last; ++i)
      EXPECT_LT(distance_to_edge(e, p->points[(std::size_t)(2 * i)], p->points[(std::size_t)(2 * i + 1)]), 1e-9)
          << "edge " << k << " point " << i;
  }
  return sign;
}

// Sphere point (u longitude, v latitude) of a small circle about (u0, v0) of angular radius r.
std::pair<double, double> sphere_circle(double u0, double v0, double r, double th) {
  const double c[3] = {std::cos(v0) * std::cos(u0), std::cos(v0) * std::sin(u0), std::sin(v0)};
  const double e1[3] = {-std::sin(u0), std::cos(u0), 0.0};
  const double e2[3] = {c[1] * e1[2] - c[2] * e1[1], c[2] * e1[0] - c[0] * e1[2],
                        c[0] * e1[1] - c[1] * e1[0]};
  double p[3];
  for (int i = 0; i < 3; ++i)
    p[i] = std::cos(r) * c[i] + std::sin(r) * (std::cos(th) * e1[i] + std::sin(th) * e2[i]);
  return {std::atan2(p[1], p[0]), std::asin(p[2])};
}

}  // namespace

TEST_F(BoundaryPolygon, BoxFaceJoinsEveryEdgeAndReadsReversedEdges) {
  // Plane: each edge's first point replaces the last point before it.
  std::vector<ogl_edge_data> edges = {
      uv_edge({{0, 0}, {10, 0}}, {0, 1}, 11), uv_edge({{10, 0}, {10, 10}}, {1, 2}, 12),
      uv_edge({{0, 10}, {10, 10}}, {3, 2}, 13, true), uv_edge({{0, 10}, {0, 0}}, {3, 0}, 14)};
  ogl_face_data face = face_of({{0, 1, 2, 3}}, 22);
  boundary_polygon p;
  EXPECT_EQ(build_and_check(&face, edges, &p), 1);
  ASSERT_EQ(p.npoints, 4);
  const double want[8] = {0, 0, 10, 0, 10, 10, 0, 10};
  for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(p.points[(std::size_t)i], want[i]);
  EXPECT_EQ(p.ids[0], 0);
  EXPECT_EQ(p.ids[2], 2);
  EXPECT_EQ(p.flags[0], -1);
  EXPECT_EQ(p.flags[1], 1);
  EXPECT_EQ(p.edge_starts, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_DOUBLE_EQ(p.area, -200.0);
  EXPECT_EQ(log(), "");
}

TEST_F(BoundaryPolygon, ClockwiseBoxIsTurnedAndRunsStayWithTheirEdges) {
  std::vector<ogl_edge_data> edges = {
      uv_edge({{0, 0}, {0, 10}}, {0, 3}, 11), uv_edge({{0, 10}, {5, 10}, {10, 10}}, {3, 9, 2}, 12),
      uv_edge({{10, 10}, {10, 0}}, {2, 1}, 13), uv_edge({{10, 0}, {3, 0}, {0, 0}}, {1, 8, 0}, 14)};
  // Not a plane, no grid: joins within 0.1 merge, iso edges keep their ends.
  ogl_face_data face = face_of({{0, 1, 2, 3}}, 7);
  boundary_polygon p;
  ASSERT_EQ(build_boundary_polygon(face, 0, edges, &p), 0);
  EXPECT_DOUBLE_EQ(p.area, 200.0);
  EXPECT_EQ(p.edge_starts, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(build_and_check(&face, edges, &p), -1);
  ASSERT_EQ(p.npoints, 4);
  EXPECT_EQ(std::vector<int>(p.ids.begin(), p.ids.begin() + 4), (std::vector<int>{0, 1, 2, 3}));
  // Entry k starts edge k's run in the new order: walked backwards, edge 3 now opens the
  // loop and edge 0 closes it (still marked as the loop's first entry).
  EXPECT_EQ(p.edge_starts, (std::vector<int>{-3, 2, 1, 0}));
}

TEST_F(BoundaryPolygon, IsoEdgesOfCylinderFaceKeepOnlyTheirEnds) {
  // Side of a cylinder r=2, h=5 on a surface of revolution: two circles (one vertex at both
  // ends), two seam copies.
  const double T = 2 * kPi;
  int next = 10;
  std::vector<ogl_edge_data> edges = {
      uv_edge(sample(17, [&](double t) { return std::make_pair(T * t, 0.0); }), ids(0, 0, 17, &next), 11),
      uv_edge({{T, 0}, {T, 2.5}, {T, 5}}, {0, 5, 1}, 12),
      uv_edge(sample(17, [&](double t) { return std::make_pair(T * (1 - t), 5.0); }), ids(1, 1, 17, &next), 13),
      uv_edge({{0, 5}, {0, 0}}, {1, 0}, 14)};
  ogl_face_data face = face_of({{0, 1, 2, 3}}, 9, steps(0, T, 9), steps(0, 5, 3));
  boundary_polygon p;
  EXPECT_EQ(build_and_check(&face, edges, &p), 1);
  ASSERT_EQ(p.npoints, 4);
  EXPECT_DOUBLE_EQ(p.points[2], T);
  EXPECT_DOUBLE_EQ(p.points[5], 5.0);
  EXPECT_NEAR(p.area, -2 * T * 5, 1e-9);
  EXPECT_EQ(log(), "") << "a closed first edge is not turned";
}

TEST_F(BoundaryPolygon, ConeCutByInclinedPlaneKeepsCurvedEdge) {
  const double T = 2 * kPi;
  int next = 10;
  auto top = [&](double t) {
    const double u = T * (1 - t);
    return std::make_pair(u, 3.0 + 0.5 * std::sin(u));
  };
  std::vector<ogl_edge_data> edges = {
      uv_edge(sample(9, [&](double t) { return std::make_pair(T * t, 0.0); }), ids(0, 0, 9, &next), 11),
      uv_edge({{T, 0}, {T, 3}}, {0, 1}, 12), uv_edge(sample(25, top), ids(1, 1, 25, &next), 13),
      uv_edge({{0, 3}, {0, 0}}, {1, 0}, 14)};
  ogl_face_data face = face_of({{0, 1, 2, 3}}, 9, steps(0, T, 9), steps(0, 4, 5));
  boundary_polygon p;
  EXPECT_EQ(build_and_check(&face, edges, &p), 1);
  EXPECT_EQ(p.npoints, 2 + 25);  // two corners of the iso edges and every curved-edge point
}

TEST_F(BoundaryPolygon, SphereSmallCircleComesOutCounterClockwise) {
  // Two halves of a circle about (1, 0.3) of radius 0.4.
  int n1 = 10, n2 = 40;
  std::vector<ogl_edge_data> edges = {
      uv_edge(sample(20, [&](double t) { return sphere_circle(1.0, 0.3, 0.4, -kPi * t); }),
              ids(0, 1, 20, &n1), 11),
      uv_edge(sample(20, [&](double t) { return sphere_circle(1.0, 0.3, 0.4, -kPi - kPi * t); }),
              ids(1, 0, 20, &n2), 12)};
  ogl_face_data face = face_of({{0, 1}}, 9, steps(0, 2 * kPi, 9), steps(-kPi / 2, kPi / 2, 5));
  boundary_polygon p;
  const int sign = build_and_check(&face, edges, &p);
  // Turned exactly when the input ran clockwise in uv.
  double a = 0.0;
  for (int e = 0; e < 2; ++e)
    for (int i = 0; i + 1 < 20; ++i) {
      const double* q = &edges[(std::size_t)e].uv[(std::size_t)(2 * i)];
      a += q[0] * q[3] - q[2] * q[1];
    }
  EXPECT_EQ(sign, a < 0 ? -1 : 1);
  EXPECT_EQ(p.npoints, 38);
}

TEST_F(BoundaryPolygon, TorusWithHoleKeepsTheHoleClockwise) {
  const double T = 2 * kPi;
  int next = 10;
  auto hole = [&](double a0) {
    return [&, a0](double t) {
      const double a = a0 - kPi * t;  // clockwise
      return std::make_pair(kPi + std::cos(a), kPi + std::sin(a));
    };
  };
  std::vector<ogl_edge_data> edges = {
      uv_edge({{0, 0}, {T / 2, 0}, {T, 0}}, {0, 5, 0}, 11), uv_edge({{T, 0}, {T, T}}, {0, 0}, 12),
      uv_edge({{T, T}, {0, T}}, {0, 0}, 13), uv_edge({{0, T}, {0, 0}}, {0, 0}, 14),
      uv_edge(sample(16, hole(0.0)), ids(1, 2, 16, &next), 15),
      uv_edge(sample(16, hole(-kPi)), ids(2, 1, 16, &next), 16)};
  ogl_face_data face = face_of({{0, 1, 2, 3}, {4, 5}}, 7, steps(0, T, 13), steps(0, T, 13));
  boundary_polygon p;
  EXPECT_EQ(build_and_check(&face, edges, &p), 1);
  const auto loops = loops_of(p.flags, p.npoints);
  ASSERT_EQ(loops.size(), 2u);
  EXPECT_GT(ccw_area2(p.points, loops[0].first, loops[0].second), 0.0);
  EXPECT_LT(ccw_area2(p.points, loops[1].first, loops[1].second), 0.0);
  EXPECT_EQ(p.edge_starts[4], -loops[1].first);
}

TEST_F(BoundaryPolygon, SelfCrossingLoopLosesItsSmallLoop) {
  std::vector<ogl_edge_data> edges = {
      uv_edge({{0, 0}, {10, 0}}, {0, 1}, 11), uv_edge({{10, 0}, {10, 10}}, {1, 2}, 12),
      uv_edge({{10, 10}, {4, 10}, {4, 11}}, {2, 20, 3}, 13),
      uv_edge({{4, 11}, {5, 11}, {5, 9.5}, {0, 10}}, {3, 21, 22, 4}, 14),
      uv_edge({{0, 10}, {0, 0}}, {4, 0}, 15)};
  ogl_face_data face = face_of({{0, 1, 2, 3, 4}}, 7);
  boundary_polygon p;
  ASSERT_EQ(build_boundary_polygon(face, 0, edges, &p), 0);
  ASSERT_EQ(p.npoints, 8);
  EXPECT_EQ(count_crossings(p.points, p.flags, p.npoints), 1);
  EXPECT_EQ(build_and_check(&face, edges, &p), 1);
  ASSERT_EQ(p.npoints, 6);
  EXPECT_DOUBLE_EQ(p.points[6], 5.0);  // the crossing replaces (4, 10)
  EXPECT_DOUBLE_EQ(p.points[7], 10.0);
  EXPECT_EQ(p.edge_starts, (std::vector<int>{0, 1, 2, 3, 5}));
  EXPECT_EQ(face.edges_per_loop, (std::vector<int>{5}));
}

TEST_F(BoundaryPolygon, EdgesSwallowedByACutAreDropped) {
  // The small loop holds the whole of edge 3: it goes from the edge starts and the face.
  std::vector<ogl_edge_data> edges = {
      uv_edge({{0, 0}, {10, 0}}, {0, 1}, 11), uv_edge({{10, 0}, {10, 10}}, {1, 2}, 12),
      uv_edge({{10, 10}, {4, 10}, {4, 11}}, {2, 20, 3}, 13),
      uv_edge({{4, 11}, {4.5, 11.2}, {5, 11}}, {3, 21, 4}, 14),
      uv_edge({{5, 11}, {5, 9.5}, {0, 10}}, {4, 22, 5}, 15), uv_edge({{0, 10}, {0, 0}}, {5, 0}, 16)};
  ogl_face_data face = face_of({{0, 1, 2, 3, 4, 5}}, 7);
  boundary_polygon p;
  EXPECT_EQ(build_and_check(&face, edges, &p), 1);
  EXPECT_EQ(face.edges_per_loop, (std::vector<int>{5}));
  EXPECT_EQ(face.edge_list, (std::vector<int>{100, 101, 102, 104, 105, 0, 1, 2, 4, 5}));
}

TEST_F(BoundaryPolygon, BrokenLoopsAndForeignEdgesFail) {
  std::vector<ogl_edge_data> edges = {
      uv_edge({{0, 0}, {10, 0}}, {0, 1}, 11), uv_edge({{10, 0}, {10, 10}}, {1, 2}, 12),
      uv_edge({{10, 10}, {0, 10}}, {7, 3}, 13), uv_edge({{0, 10}, {0, 0}}, {3, 0}, 14)};
  ogl_face_data face = face_of({{0, 1, 2, 3}}, 22);
  boundary_polygon p;
  p.npoints = 99;
  EXPECT_EQ(build_boundary_polygon(face, 0, edges, &p), -1);
  EXPECT_EQ(p.npoints, 99);
  EXPECT_NE(log().find("  Error on boundary of surface with gco id 77  - constituent edges non-continuous\n"),
            std::string::npos);

  edges[2].point_ids = {2, 3};
  edges[1].face_index[0] = 4;
  EXPECT_EQ(build_boundary_polygon(face, 0, edges, &p), -1);
  EXPECT_NE(log().find("Sorting error - face data 0 incorrectly aligned with edges 1\n"), std::string::npos);

  edges[1].face_index[0] = 0;
  face.edge_list[5] = 40;  // no such edge
  EXPECT_EQ(build_boundary_polygon(face, 0, edges, &p), -1);
}

TEST_F(BoundaryPolygon, ChainingTurnsAnEdgeListedTheWrongWay) {
  std::vector<ogl_edge_data> edges = {
      uv_edge({{0, 0}, {10, 0}}, {0, 1}, 11), uv_edge({{10, 0}, {10, 10}}, {1, 2}, 12),
      uv_edge({{10, 10}, {0, 10}}, {2, 3}, 13, true), uv_edge({{0, 10}, {0, 0}}, {3, 0}, 14)};
  ogl_face_data face = face_of({{0, 1, 2, 3}}, 22);
  face_edge_order o;
  ASSERT_EQ(order_face_edges(face, 0, edges, &o), 0);
  EXPECT_EQ(o.dir, (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(o.start, (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(log(), "it discrepancy curve 13 face 0\n");
  boundary_polygon p;
  EXPECT_EQ(build_and_check(&face, edges, &p), 1);
}

TEST_F(BoundaryPolygon, SecondFaceReadsItsOwnUvCopy) {
  std::vector<ogl_edge_data> edges = {
      uv_edge({{0, 0}, {10, 0}}, {0, 1}, 11), uv_edge({{10, 0}, {10, 10}}, {1, 2}, 12),
      uv_edge({{10, 10}, {0, 10}}, {2, 3}, 13), uv_edge({{0, 10}, {0, 0}}, {3, 0}, 14)};
  // Edge 1 belongs to face 5 first and to face 0 second; its second copy runs backwards.
  edges[1].face_index[0] = 5;
  edges[1].face_index[1] = 0;
  edges[1].uv = {-1, -1, -1, -1, 10, 10, 10, 0};
  edges[1].end_params[2] = 1.0;
  edges[1].end_params[3] = 0.0;
  edges[1].point_ids = {2, 1};
  ogl_face_data face = face_of({{0, 1, 2, 3}}, 22);
  face_edge_order o;
  ASSERT_EQ(order_face_edges(face, 0, edges, &o), 0);
  EXPECT_EQ(o.offset, (std::vector<int>{0, 4, 0, 0}));
  EXPECT_EQ(o.dir[1], -1);
  EXPECT_EQ(o.start[1], 1);
  boundary_polygon p;
  ASSERT_EQ(build_boundary_polygon(face, 0, edges, &p), 0);
  EXPECT_DOUBLE_EQ(p.points[2], 10.0);
  EXPECT_DOUBLE_EQ(p.points[3], 0.0);
  EXPECT_DOUBLE_EQ(p.area, -200.0);
}

TEST_F(BoundaryPolygon, UvLineIntersectionAndGridRanges) {
  const double a0[2] = {0, 0}, a1[2] = {2, 2}, b0[2] = {0, 2}, b1[2] = {2, 0};
  double ta = 0, tb = 0, x[2] = {0, 0};
  ASSERT_EQ(intersect_uv_lines(a0, a1, b0, b1, &ta, &tb, x), 1);
  EXPECT_DOUBLE_EQ(ta, 0.5);
  EXPECT_DOUBLE_EQ(tb, 0.5);
  EXPECT_DOUBLE_EQ(x[0], 1.0);
  const double p0[2] = {0, 1}, p1[2] = {2, 3.0005};
  EXPECT_EQ(intersect_uv_lines(a0, a1, p0, p1, &ta, &tb, x), 0);
  const double s1[2] = {0.000001, 0};
  EXPECT_EQ(intersect_uv_lines(a0, s1, b0, b1, &ta, &tb, x), 0);

  ogl_face_data f = face_of({{}}, 7, {0, 1, 2, 3, 4}, {0, 10});
  const double box[4] = {1.5, 2, 2.5, 8};
  int iu0 = -1, iu1 = -1, iv0 = -1, iv1 = -1;
  grid_index_range(f, box, &iu0, &iu1, &iv0, &iv1);
  EXPECT_EQ(iu0, 1);
  EXPECT_EQ(iu1, 3);
  EXPECT_EQ(iv0, 0);
  EXPECT_EQ(iv1, 1);
  const double out[4] = {-1, -1, 9, 11};
  grid_index_range(f, out, &iu0, &iu1, &iv0, &iv1);
  EXPECT_EQ(iu0, 0);
  EXPECT_EQ(iu1, 4);
}

TEST_F(BoundaryPolygon, ClampRaisesOnlyTheCollapsedSide) {
  const double box[4] = {0, 0, 1, 1};
  double pts[8] = {-0.1, -0.2, 1.2, 1.3, 0.5, -0.01, 0.5, 0.5};
  clamp_boundary_to_degenerate_sides(0, 1, box, pts, 4);
  const double want[8] = {-0.1, 0, 1.2, 1.3, 0.5, 0, 0.5, 0.5};
  for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(pts[i], want[i]);
  clamp_boundary_to_degenerate_sides(3, 2, box, pts, 4);
  EXPECT_DOUBLE_EQ(pts[0], 0.0);
  EXPECT_DOUBLE_EQ(pts[2], 1.0);
  EXPECT_DOUBLE_EQ(pts[3], 1.0);
}

TEST_F(BoundaryPolygon, ChordAcrossCylinderCirclesIsRefinedOnTheULines) {
  // Cylinder of radius 2: u along the axis, v the angle. The triangle's diagonal chord from
  // (4, 1.5) back to (0, 0) cuts the circles u = 3, 2, 1 up to 0.54 inside the surface.
  facefix::fixture_block fb;
  const double org[3] = {0, 0, 0}, ref[3] = {1, 0, 0}, ax[3] = {0, 0, 1};
  const int cyl = facefix::add_entity(&fb.b, GCO_CYLINDER, 'g', create_cylinder(3000, 2.0, org, ref, ax));
  std::vector<ogl_edge_data> edges = {uv_edge({{0, 0}, {4, 0}}, {0, 1}, 11),
                                      uv_edge({{4, 0}, {4, 0.75}, {4, 1.5}}, {1, 5, 2}, 12),
                                      uv_edge({{4, 1.5}, {0, 0}}, {2, 0}, 13)};
  ogl_face_data face = face_of({{0, 1, 2}}, 31, steps(0, 4, 5), steps(0, 1.5, 3));
  face.surface = cyl;
  boundary_polygon p;
  ASSERT_EQ(build_boundary_polygon(face, 0, edges, &p), 0);
  ASSERT_EQ(p.npoints, 3);
  facet_point_store store;
  ASSERT_EQ(init_facet_point_store(&store, 6, 1, 4), 0);
  store.npoints = 6;
  ASSERT_EQ(refine_boundary_at_u_lines(&fb.b, face, edges, &store, 0.01, &p), 0);
  ASSERT_EQ(p.npoints, 6);
  EXPECT_EQ(store.npoints, 9);
  for (int j = 0; j < 3; ++j) {
    const int i = 3 + j;
    const double u = p.points[(std::size_t)(2 * i)], v = p.points[(std::size_t)(2 * i + 1)];
    EXPECT_DOUBLE_EQ(u, 3.0 - j);
    EXPECT_GT(v, 0.0);
    EXPECT_LT(v, 1.5);
    EXPECT_EQ(p.ids[(std::size_t)i], 6 + j);
    EXPECT_EQ(p.flags[(std::size_t)i], 1);
    // The store point is the surface point of the new uv.
    double s3[3];
    const double uv[2] = {u, v};
    ASSERT_EQ(eval_surface_points(&fb.b, cyl, 1, uv, s3), 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(store.points[(std::size_t)(3 * (6 + j) + k)], s3[k], 1e-12);
  }
  // The half turn about the chord's middle normal maps cylinder and chord onto themselves,
  // (u, v) to (4 - u, 1.5 - v): the points at u = 3 and 1 pair up, u = 2 sits at 0.75.
  EXPECT_NEAR(p.points[7] + p.points[11], 1.5, 1e-6);
  EXPECT_NEAR(p.points[9], 0.75, 1e-6);
  EXPECT_GT(p.points[7], p.points[9]);
  EXPECT_EQ(p.edge_starts, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(count_crossings(p.points, p.flags, p.npoints), 0);
  free_facet_point_store(&store);
}

TEST_F(BoundaryPolygon, ChordNearASpherePoleIsRefinedOnTheVLines) {
  // Sphere of radius 2: u the latitude, v the longitude. The chord from (1.40, 0.5) to
  // (1.45, 2.5) runs 0.3 from the pole and crosses no u-line of the grid, but the v-lines
  // 1, 1.5 and 2; in uv it follows the latitude circle, up to 0.15 off the 3D chord.
  facefix::fixture_block fb;
  const double org[3] = {0, 0, 0}, ref[3] = {1, 0, 0}, ax[3] = {0, 0, 1};
  const int sph = facefix::add_entity(&fb.b, GCO_SPHERE, 'g', create_sphere(3200, 2.0, org, ref, ax));
  std::vector<ogl_edge_data> edges = {uv_edge({{1.40, 0.5}, {1.45, 2.5}}, {0, 1}, 11),
                                      uv_edge({{1.45, 2.5}, {0.5, 1.5}}, {1, 2}, 12),
                                      uv_edge({{0.5, 1.5}, {1.40, 0.5}}, {2, 0}, 13)};
  ogl_face_data face = face_of({{0, 1, 2}}, 33, steps(-1.5, 1.5, 4), steps(0, 3, 7));
  face.surface = sph;
  boundary_polygon p;
  ASSERT_EQ(build_boundary_polygon(face, 0, edges, &p), 0);
  ASSERT_EQ(p.npoints, 3);
  const double tol = 0.01;
  auto S = [&](double u, double v, double* xyz) {
    const double uv[2] = {u, v};
    ASSERT_EQ(eval_surface_points(&fb.b, sph, 1, uv, xyz), 0);
  };
  double a[3], b[3];
  S(1.40, 0.5, a);
  S(1.45, 2.5, b);
  // Widest distance from the 3D chord a-b of the surface over the polygon's first run.
  auto widest_off_chord = [&](const boundary_polygon& poly, int last) {
    double w = 0.0;
    for (int i = 0; i < last; ++i)
      for (int s = 0; s <= 20; ++s) {
        const double t = s / 20.0;
        const double* p0 = &poly.points[(std::size_t)(2 * i)];
        const double* p1 = &poly.points[(std::size_t)(2 * i + 2)];
        double q[3], foot[3], at = 0.0, d = 0.0;
        S(p0[0] + t * (p1[0] - p0[0]), p0[1] + t * (p1[1] - p0[1]), q);
        vec_project_point_to_line(a, b, q, 3, foot, &at, &d);
        w = std::max(w, d);
      }
    return w;
  };
  EXPECT_GT(widest_off_chord(p, 1), 0.1);
  facet_point_store store;
  ASSERT_EQ(init_facet_point_store(&store, 3, 1, 4), 0);
  store.npoints = 3;
  ASSERT_EQ(refine_boundary_at_u_lines(&fb.b, face, edges, &store, tol, &p), 0);
  // The first chord gets one point on each v-line it crosses, in order along it (the other
  // two, long chords over the sphere, may get theirs too).
  ASSERT_GE(p.npoints, 6);
  for (int j = 0; j < 3; ++j) {
    const int i = 1 + j;
    const double u = p.points[(std::size_t)(2 * i)], v = p.points[(std::size_t)(2 * i + 1)];
    EXPECT_DOUBLE_EQ(v, 1.0 + 0.5 * j);
    EXPECT_GT(u, 1.40);
    EXPECT_LT(u, 1.5707963);
    EXPECT_EQ(p.flags[(std::size_t)i], 1);
    double s3[3];
    S(u, v, s3);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(store.points[(std::size_t)(3 * p.ids[(std::size_t)i] + k)], s3[k], 1e-12);
  }
  // The run now keeps to the 3D chord: within the sag of the sphere under it (0.02) and the
  // sag of a quarter of the latitude circle's arc between two v-lines.
  EXPECT_LT(widest_off_chord(p, 4), 0.04);
  EXPECT_EQ(p.edge_starts[0], 0);
  EXPECT_EQ(p.edge_starts[1], 4);
  EXPECT_EQ(count_crossings(p.points, p.flags, p.npoints), 0);
  free_facet_point_store(&store);
}
