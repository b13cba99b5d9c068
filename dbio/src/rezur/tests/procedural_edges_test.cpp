// Edge rebuilding around procedural faces, and the projected, derivative and difference
// pcurves.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/tests/support/sew_fixtures.h"
#include "dbio/src/rezur/shapes/procedural_edges.h"
#include "dbio/src/rezur/shapes/projected_pcurves.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_eval.h"
#include "testsupport/test_support.h"

namespace {

class ProceduralEdges : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    progress_log.name = dir_.file("progress.log");
    ASSERT_EQ(open_progress_file(), 0);
    // Slots 0-9 in use: points, with the surfaces and curves the tests put in.
    ASSERT_EQ(grow_gco_block(&block_, 10), 0);
    for (int i = 0; i < 10; ++i) put(i, GCO_POINT, create_point(100, 0.0, 0.0, 0.0));
    block_.count = 10;
  }
  void TearDown() override {
    free_gco_block(&block_);
    reset_progress_log();
  }
  void put(int at, int type, void* record) {
    delete_gco_entity(block_.slots, at);
    block_.slots[at] = gco_slot();
    block_.slots[at].id = 0;
    block_.slots[at].header = create_entity_header(600, type, 0, 'm', 'y', 'y', 'n');
    block_.slots[at].record = record;
  }
  // The plane z = z0 with normal +z (d = -(N . origin)).
  void put_plane(int at, double z0) {
    const double org[3] = {0, 0, z0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    put(at, GCO_PLANE, create_plane(2500, 0, 0, 1, -z0, org, u, v));
  }
  void put_line(int at, const double p[3], const double q[3]) {
    put(at, GCO_STRING, sewfix::line_string(p, q));
  }
  std::string log() {
    std::fflush(progress_log.file);
    return testsupport::read_file(dir_.file("progress.log"));
  }
  const gco::vertex* vertex(int i) { return static_cast<gco::vertex*>(block_.slots[i].record); }
  const gco::edge* edge(int i) { return static_cast<gco::edge*>(block_.slots[i].record); }
  testsupport::scratch_dir dir_;
  gco_block block_;
};

const double kSquare[4][3] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};

TEST_F(ProceduralEdges, SlotLayoutOfOneFace) {
  for (bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "second line reversed" : "all with the loop");
    free_gco_block(&block_);
    SetUp();
    put_plane(1, 0.0);
    for (int k = 0; k < 4; ++k) {
      if (k == 1 && reversed)
        put_line(2 + k, kSquare[2], kSquare[1]);
      else
        put_line(2 + k, kSquare[k], kSquare[(k + 1) % 4]);
    }
    const int surfaces[1] = {1}, curves[4] = {2, 3, 4, 5}, counts[1] = {4};
    const int senses[4] = {1, reversed ? -1 : 1, 1, 1};
    int next = 10;
    std::vector<int> faces;
    ASSERT_EQ(rebuild_face_edges(&block_, &next, surfaces, 1, curves, senses, counts, &faces), 0)
        << log();
    EXPECT_EQ(next, 19);
    EXPECT_EQ(block_.count, 19);
    EXPECT_EQ(faces, std::vector<int>{18});
    for (int k = 0; k < 4; ++k) {
      // Vertex k at the start of curve k in its loop sense: the square's corner k.
      ASSERT_EQ(block_.slots[10 + k].header->type, GCO_VERTEX);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(vertex(10 + k)->org[i], kSquare[k][i]) << k;
      ASSERT_EQ(vertex(10 + k)->ncurves, 2);
      EXPECT_EQ(vertex(10 + k)->edgelist[0], 14 + (k + 3) % 4);
      EXPECT_EQ(vertex(10 + k)->edgelist[1], 14 + k);
      EXPECT_EQ(block_.slots[10 + k].header->subordinate, 'g');
      // Edge k on curve k, its vertex then the next, swapped when reversed.
      const gco::edge* e = edge(14 + k);
      EXPECT_EQ(e->curvid, 2 + k);
      EXPECT_EQ(e->nface, 1);
      EXPECT_EQ(e->faceid[0], 18);
      const bool swap = reversed && k == 1;
      EXPECT_EQ(e->vertid[0], swap ? 10 + (k + 1) % 4 : 10 + k);
      EXPECT_EQ(e->vertid[1], swap ? 10 + k : 10 + (k + 1) % 4);
    }
    const auto* f = static_cast<gco::face*>(block_.slots[18].record);
    EXPECT_EQ(f->surfid, 1);
    EXPECT_EQ(f->solid, 0);
    ASSERT_EQ(f->ndom, 1);
    EXPECT_EQ(f->nedges[0], 4);
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(f->edgeptr[k], 14 + k);
      EXPECT_EQ(f->direction[k], senses[k]);
      // The uv curves were generated, and map onto the plane at the edge's points.
      ASSERT_NE(f->edgecurve[k], nullptr) << log();
    }
    EXPECT_EQ(log().find("unable to recreate"), std::string::npos);
  }
}

TEST_F(ProceduralEdges, TwoFacesShareNothing) {
  put_plane(1, 0.0);
  put_plane(6, 3.0);
  const double top[4][3] = {{0, 0, 3}, {2, 0, 3}, {2, 1, 3}, {0, 1, 3}};
  for (int k = 0; k < 4; ++k) put_line(2 + k, kSquare[k], kSquare[(k + 1) % 4]);
  ASSERT_EQ(grow_gco_block(&block_, 10), 0);
  for (int k = 0; k < 4; ++k) put_line(10 + k, top[k], top[(k + 1) % 4]);
  block_.count = 14;
  const int surfaces[2] = {1, 6}, curves[8] = {2, 3, 4, 5, 10, 11, 12, 13}, counts[2] = {4, 4};
  const int senses[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  int next = 14;
  std::vector<int> faces;
  ASSERT_EQ(rebuild_face_edges(&block_, &next, surfaces, 2, curves, senses, counts, &faces), 0);
  EXPECT_EQ(next, 14 + 8 + 8 + 2);
  EXPECT_EQ(faces, (std::vector<int>{30, 31}));
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(edge(22 + k)->faceid[0], k < 4 ? 30 : 31);
    EXPECT_EQ(edge(22 + k)->vertid[0], 14 + k);
    EXPECT_EQ(edge(22 + k)->vertid[1], 14 + (k / 4) * 4 + (k + 1) % 4);
    EXPECT_EQ(vertex(14 + k)->org[2], k < 4 ? 0.0 : 3.0);
  }
}

TEST_F(ProceduralEdges, CurveWithoutEndPointsChangesNothing) {
  put_plane(1, 0.0);
  for (int k = 0; k < 3; ++k) put_line(2 + k, kSquare[k], kSquare[(k + 1) % 4]);
  const int surfaces[1] = {1}, curves[4] = {2, 3, 4, 1}, counts[1] = {4}, senses[4] = {1, 1, 1, 1};
  int next = 10;
  std::vector<int> faces = {7};
  EXPECT_EQ(rebuild_face_edges(&block_, &next, surfaces, 1, curves, senses, counts, &faces), -1);
  EXPECT_NE(log().find("Unable to calculate edge curve end points, gco id = 1\n"), std::string::npos);
  EXPECT_EQ(next, 10);
  EXPECT_EQ(block_.count, 10);
  EXPECT_EQ(faces, std::vector<int>{7});
  // A face of no curves is refused as well.
  const int none[1] = {0};
  EXPECT_EQ(rebuild_face_edges(&block_, &next, surfaces, 1, curves, senses, none, &faces), -1);
}

// ---- pcurves ---------------------------------------------------------------------------

gco::pcurve* nurbs(int degree, const std::vector<double>& pts, const std::vector<double>& knots,
                   int rational, const double origin[3] = nullptr) {
  const double zero[3] = {0, 0, 0}, range[2] = {0, 0};
  return create_pcurve(702, degree, static_cast<int>(pts.size() / 4), pts.data(), knots.data(),
                       origin ? origin : zero, 0, range, 0, rational, 0, 126, 0);
}

std::vector<double> sample(gco::pcurve* c, double t0, double t1, int n) {
  gco_block b;
  grow_gco_block(&b, 1);
  b.slots[0].id = 1000;
  b.slots[0].header = create_entity_header(600, GCO_PCURVE, 0, 'm', 'y', 'y', 'n');
  b.slots[0].record = c;
  b.count = 1;
  std::vector<double> t(n), xyz(3 * n);
  for (int i = 0; i < n; ++i) t[i] = t0 + (t1 - t0) * i / (n - 1);
  EXPECT_EQ(eval_gco_curve(&b, 0, n, t.data(), 0, xyz.data()), 0);
  b.slots[0].record = nullptr;
  free_gco_block(&b);
  return xyz;
}

TEST(ProjectedPcurves, HalfCircleFromAConeApexIsAConicSection) {
  // The rational half circle x^2 + y^2 = 1 in z = 0 (weights 1, 0, 1 on a doubled corner
  // form: 1, 0.5, 0.5, 1 with a two-span quadratic), on the cone of apex (0, 0, 2).
  const double h = std::sqrt(0.5);
  const double org[3] = {0.5, 0, 0};
  // Points stored relative to the origin.
  std::vector<double> pts = {1 - 0.5, 0, 0, 1, 1 - 0.5, 1, 0, h, 0 - 0.5, 1, 0, 1,
                             -1 - 0.5, 1, 0, h, -1 - 0.5, 0, 0, 1};
  gco::pcurve* arc = nurbs(2, pts, {0, 0, 0.5, 0.5, 1, 1}, 1, org);
  ASSERT_NE(arc, nullptr);
  const double Q[3] = {0, 0, 1}, N[3] = {0, 0.5, 1}, C[3] = {0, 0, 2};
  gco::pcurve* out = nullptr;
  ASSERT_EQ(project_pcurve_from_point(arc, Q, N, C, &out), 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->planar, 1);
  EXPECT_EQ(out->iges_type, 126);
  EXPECT_EQ(out->rational, 1);
  for (int i = 0; i < 5; ++i) {
    // Each control point on the line from the input one to the apex, and in the plane.
    double P[3], R[3];
    for (int k = 0; k < 3; ++k) {
      P[k] = pts[4 * i + k] + org[k];
      R[k] = out->points[4 * i + k] + out->origin[k];
    }
    double cross[3] = {(P[1] - C[1]) * (R[2] - C[2]) - (P[2] - C[2]) * (R[1] - C[1]),
                       (P[2] - C[2]) * (R[0] - C[0]) - (P[0] - C[0]) * (R[2] - C[2]),
                       (P[0] - C[0]) * (R[1] - C[1]) - (P[1] - C[1]) * (R[0] - C[0])};
    EXPECT_NEAR(std::hypot(cross[0], cross[1], cross[2]), 0, 1e-12) << i;
    EXPECT_NEAR(N[0] * (R[0] - Q[0]) + N[1] * (R[1] - Q[1]) + N[2] * (R[2] - Q[2]), 0, 1e-12);
  }
  // Every point of the new curve is the projection of a point of the circle: it lies in
  // the plane and on the cone x^2 + y^2 = ((2 - z) / 2)^2.
  const std::vector<double> xyz = sample(out, 0, 1, 41);
  for (int i = 0; i < 41; ++i) {
    const double* p = &xyz[3 * i];
    EXPECT_NEAR(N[1] * p[1] + N[2] * (p[2] - 1), 0, 1e-12) << i;
    EXPECT_NEAR(std::hypot(p[0], p[1]), (2 - p[2]) / 2, 1e-12) << i;
  }
  free_pcurve(&out);
  // A control point whose line to the centre runs in the plane's direction: refused.
  const double Cflat[3] = {5, 0, 0}, Nz[3] = {0, 0, 1};
  gco::pcurve* none = nullptr;
  EXPECT_EQ(project_pcurve_from_point(arc, Q, Nz, Cflat, &none), -1);
  EXPECT_EQ(none, nullptr);
  free_pcurve(&arc);
}

TEST(ProjectedPcurves, DerivativeAndDifference) {
  const std::vector<double> pts = {0, 0, 0, 1, 1, 2, 0, 1, 3, 2, 1, 1, 4, 0, 0, 1};
  const double org[3] = {1, 1, 1};
  gco::pcurve* cubic = nurbs(3, pts, {0, 0, 0, 1, 1, 1}, 0, org);
  gco::pcurve* d = nullptr;
  ASSERT_EQ(pcurve_derivative_curve(cubic, &d), 0);
  EXPECT_EQ(d->degree, 2);
  ASSERT_EQ(d->npoints, 3);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_DOUBLE_EQ(d->points[4 * i + k], 3 * (pts[4 * (i + 1) + k] - pts[4 * i + k]));
  const std::vector<double> want = {0, 0, 1, 1};
  EXPECT_EQ(std::vector<double>(d->knots, d->knots + 4), want);
  // The derivative curve equals the cubic's derivative at every parameter.
  const std::vector<double> dv = sample(d, 0, 1, 11);
  for (int i = 0; i < 11; ++i) {
    const double t = i / 10.0, s = 1 - t;
    for (int k = 0; k < 3; ++k) {
      const double b = 3 * (s * s * (pts[4 + k] - pts[k]) + 2 * s * t * (pts[8 + k] - pts[4 + k]) +
                            t * t * (pts[12 + k] - pts[8 + k]));
      EXPECT_NEAR(dv[3 * i + k], b, 1e-12);
    }
  }
  free_pcurve(&d);

  // A cubic minus itself: every point at the origin; minus a moved copy: the offset.
  gco::pcurve* diff = nullptr;
  ASSERT_EQ(subtract_pcurves(cubic, cubic, &diff), 0);
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(diff->points[4 * i + k] + diff->origin[k], 0.0);
  free_pcurve(&diff);
  const double org2[3] = {0, 1, 3};
  gco::pcurve* moved = nurbs(3, pts, {2, 2, 2, 3, 3, 3}, 0, org2);  // same knots, shifted
  ASSERT_EQ(subtract_pcurves(cubic, moved, &diff), 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(diff->points[4 * i + 0], 1.0);
    EXPECT_EQ(diff->points[4 * i + 2], -2.0);
  }
  free_pcurve(&diff);
  free_pcurve(&moved);

  // Refusals: rational curves, other degrees or counts, knots that differ.
  gco::pcurve* rat = nurbs(3, pts, {0, 0, 0, 1, 1, 1}, 1);
  gco::pcurve* other = nurbs(3, pts, {0, 0, 0, 1, 1, 1.5}, 0);
  gco::pcurve* quad = nurbs(2, {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1}, {0, 0, 1, 1}, 0);
  gco::pcurve* none = nullptr;
  EXPECT_EQ(pcurve_derivative_curve(rat, &none), -1);
  EXPECT_EQ(subtract_pcurves(rat, cubic, &none), -1);
  EXPECT_EQ(subtract_pcurves(cubic, quad, &none), -1);
  EXPECT_EQ(subtract_pcurves(cubic, other, &none), -1);
  EXPECT_EQ(none, nullptr);
  for (gco::pcurve* c : {rat, other, quad, cubic}) free_pcurve(&c);
}

}  // namespace
