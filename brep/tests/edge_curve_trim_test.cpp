// An edge's curve trimmed to its two vertices: arcs (a range inside the circle, a full turn
// from coincident vertices, an end vertex the arc cannot reach), a straight string, and
// pcurves: an open cubic trimmed inside, left alone at its ends, refused in reverse order,
// and vertices beyond its end by growing amounts; a closed polygon cycled from one vertex
// or from two in reverse order. Trimmed curves are sampled against the original.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "brep/prep/edge_curve_trim.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_eval.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class EdgeCurveTrim : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
};

// A block holding a spare slot, the two vertices, the curve and the edge.
struct edge_fixture {
  facefix::fixture_block fb;
  int edge = -1, curve = -1;
  edge_fixture(int curve_type, void* curve_record, const double p0[3], const double p1[3]) {
    gco_block* b = &fb.b;
    facefix::add_entity(b, GCO_PLANE, 'g', create_plane(0));
    const int v0 = facefix::add_entity(b, GCO_VERTEX, 'g', create_vertex(2300, p0, 0, 0, nullptr));
    const int v1 = facefix::add_entity(b, GCO_VERTEX, 'g', create_vertex(2300, p1, 0, 0, nullptr));
    curve = facefix::add_entity(b, curve_type, 'g', curve_record);
    const int32_t faces[2] = {-1, -1};
    const int32_t verts[2] = {v0, v1};
    edge = facefix::add_entity(b, GCO_EDGE, 'g', create_edge(2200, curve, 0, faces, verts));
  }
  template <class T>
  T* rec() {
    return static_cast<T*>(fb.b.slots[curve].record);
  }
};

double dist3(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// Arc of radius r about (1, 2, 0) in the plane z = 0.
gco::conic* arc(double r, double a0, double a1) {
  const double c[3] = {1, 2, 0};
  const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  return create_conic(200, c, r, a0, a1, m);
}
void on_arc(double r, double a, double p[3]) {
  p[0] = 1 + r * std::cos(a);
  p[1] = 2 + r * std::sin(a);
  p[2] = 0;
}

TEST_F(EdgeCurveTrim, ConicAnglesFromTheVertices) {
  struct row {
    const char* what;
    double a0, a1;     // the arc's range
    double v0, v1;     // the vertices' angles
    double s, e;       // the angles expected
  } rows[] = {
      {"inside a half circle", 0.0, kPi, 0.5, 2.0, 0.5, 2.0},
      {"a full circle, one vertex", 0.0, 2 * kPi, kPi / 3, kPi / 3, kPi / 3, kPi / 3 + 2 * kPi},
      {"past the arc's start, wrapping", -1.0, 2.5, 2.0, 0.5 + 2 * kPi, 2.0, 0.5 + 2 * kPi},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    double p0[3], p1[3];
    on_arc(2.0, r.v0, p0);
    on_arc(2.0, r.v1, p1);
    edge_fixture f(GCO_CONIC, arc(2.0, r.a0, r.a1), p0, p1);
    ASSERT_EQ(trim_edge_curve_to_vertices(&f.fb.b, f.edge), 0);
    auto* c = f.rec<gco::conic>();
    // The same angles up to whole turns of both, and the span expected.
    EXPECT_NEAR(c->end_angle - c->start_angle, r.e - r.s, 1e-9);
    EXPECT_NEAR(std::remainder(c->start_angle - r.s, 2 * kPi), 0.0, 1e-9);
    double ends[6];
    const double t[2] = {0.0, 1.0};
    ASSERT_EQ(eval_gco_curve(&f.fb.b, f.curve, 2, t, 1, ends), 0);
    EXPECT_LT(dist3(ends, p0), 1e-9);
    EXPECT_LT(dist3(ends + 3, p1), 1e-9);
  }
}

TEST_F(EdgeCurveTrim, ConicEndVertexTheArcCannotReach) {
  double p0[3], p1[3];
  on_arc(2.0, 0.3, p0);
  on_arc(1.5, 3 * kPi / 4, p1);  // off the circle; neither it nor its opposite is on the arc
  edge_fixture f(GCO_CONIC, arc(2.0, 0.0, kPi / 2), p0, p1);
  testlog::captured_log log;
  EXPECT_EQ(trim_edge_curve_to_vertices(&f.fb.b, f.edge), -1);
  EXPECT_NE(log.text().find("Error in location of vertex trimming point on edge conic\n"),
            std::string::npos);
  EXPECT_EQ(f.rec<gco::conic>()->start_angle, 0.0);
  EXPECT_EQ(f.rec<gco::conic>()->end_angle, kPi / 2);
}

TEST_F(EdgeCurveTrim, StringTakesTheVerticesFeet) {
  const double pts[6] = {0, 0, 0, 10, 0, 0};
  const double p0[3] = {2, 0.01, 0}, p1[3] = {7, -0.02, 0.01};
  edge_fixture f(GCO_STRING,
                 create_string({gco::string_item{301, 2, pts}, gco::string_item{304, 0, nullptr}}),
                 p0, p1);
  ASSERT_EQ(trim_edge_curve_to_vertices(&f.fb.b, f.edge), 0);
  const double* q = f.rec<gco::string>()->sections[0].points;
  const double want[6] = {2, 0, 0, 7, 0, 0};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(q[k], want[k], 1e-12) << k;
}

TEST_F(EdgeCurveTrim, RefusedEntries) {
  const double p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0};
  edge_fixture f(GCO_PLANE, create_plane(0), p0, p1);  // an edge on a plane
  EXPECT_EQ(trim_edge_curve_to_vertices(&f.fb.b, f.edge), -1);
  EXPECT_EQ(trim_edge_curve_to_vertices(&f.fb.b, -1), -1);
  EXPECT_EQ(trim_edge_curve_to_vertices(&f.fb.b, f.curve), -1);  // not an edge
  EXPECT_EQ(trim_edge_curve_to_vertices(&f.fb.b, f.fb.b.count), -1);
  // An edge slot whose record is gone.
  gco::edge* e = static_cast<gco::edge*>(f.fb.b.slots[f.edge].record);
  f.fb.b.slots[f.edge].record = nullptr;
  EXPECT_EQ(trim_edge_curve_to_vertices(&f.fb.b, f.edge), -1);
  f.fb.b.slots[f.edge].record = e;
}

// Cubic pcurve C(t) = (10 t, 0, 0) over the knots 0..1 (control points evenly spaced).
gco::pcurve* straight_cubic() {
  const double pts[16] = {0, 0, 0, 1, 10.0 / 3, 0, 0, 1, 20.0 / 3, 0, 0, 1, 10, 0, 0, 1};
  const double knots[6] = {0, 0, 0, 1, 1, 1};
  const double origin[3] = {0, 0, 0}, ext[2] = {0, 1};
  return create_pcurve(702, 3, 4, pts, knots, origin, 0, ext, 0, 0, 0, 0, 0);
}

// The record's fields and arrays as bytes.
std::string pcurve_bytes(const gco::pcurve* pc) {
  std::string s;
  auto put = [&](const void* p, size_t n) { s.append(static_cast<const char*>(p), n); };
  put(&pc->kind, sizeof pc->kind);
  put(&pc->degree, sizeof pc->degree);
  put(&pc->npoints, sizeof pc->npoints);
  put(pc->points, sizeof(double) * 4 * pc->npoints);
  put(pc->knots, sizeof(double) * pcurve_knot_count(pc->degree, pc->npoints));
  put(pc->origin, sizeof pc->origin);
  put(&pc->trim_flag, sizeof pc->trim_flag);
  put(pc->extents, sizeof pc->extents);
  return s;
}

TEST_F(EdgeCurveTrim, OpenPcurveTable) {
  const char* kNotOn = "Error in vertex trimming points on edge bcurve - not on curve\n";
  const char* kOrder = "Error in vertex trimming points on edge bcurve - incorrect order\n";
  struct row {
    const char* what;
    double x0, x1;       // the vertices at (x, 0, 0)
    int rc;
    int changed;         // 1 when trim flag and extents are written
    double s, e;         // the extents then
    const char* error;    // the error line expected, or null for none
    const char* warning;  // the warning line after it, or null for none
  } rows[] = {
      {"inside", 3, 7, 0, 1, 0.3, 0.7, nullptr, nullptr},
      {"at the ends", 0, 10, 0, 0, 0, 0, nullptr, nullptr},
      {"reverse order", 7, 3, -1, 0, 0, 0, kOrder, nullptr},
      {"0.05 % beyond", 0, 10.005, 0, 1, 0, 1, kNotOn, "   ... continuing to process - WARNING only\n"},
      {"5 % beyond", 0, 10.5, 0, 1, 0, 1, kNotOn, "   ... continuing to process - SEVERE WARNING\n"},
      {"15 % before", -1.5, 10, 0, 1, 0, 1, kNotOn,
       "   ... continuing to process - VERY SEVERE WARNING!!\n"},
      {"25 % beyond", 0, 12.5, -1, 0, 0, 0, kNotOn, nullptr},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const double p0[3] = {r.x0, 0, 0}, p1[3] = {r.x1, 0, 0};
    edge_fixture f(GCO_PCURVE, straight_cubic(), p0, p1);
    const std::string before = pcurve_bytes(f.rec<gco::pcurve>());
    testlog::captured_log log;
    EXPECT_EQ(trim_edge_curve_to_vertices(&f.fb.b, f.edge), r.rc);
    auto* pc = f.rec<gco::pcurve>();
    // The whole log: the error line, then the warning line; nothing else.
    EXPECT_EQ(log.text(), std::string(r.error ? r.error : "") + (r.warning ? r.warning : ""));
    if (!r.changed) {
      EXPECT_EQ(pcurve_bytes(pc), before);
      continue;
    }
    EXPECT_EQ(pc->trim_flag, 1);
    EXPECT_NEAR(pc->extents[0], r.s, 1e-6);
    EXPECT_NEAR(pc->extents[1], r.e, 1e-6);
    // The control points stay; over the kept range the curve is the original one.
    gco::pcurve* orig = straight_cubic();
    for (int i = 0; i <= 8; ++i) {
      const double s = i / 8.0, t = pc->extents[0] + s * (pc->extents[1] - pc->extents[0]);
      double a[3], b[3];
      ASSERT_EQ(eval_pcurve_points(pc, 1, &s, 1, a), 0);
      ASSERT_EQ(eval_pcurve_points(orig, 1, &t, 0, b), 0);
      EXPECT_LT(dist3(a, b), 1e-12);
      EXPECT_NEAR(a[0], 10 * t, 1e-9);
    }
    free_pcurve(&orig);
  }
}

// Closed degree-1 pcurve round the unit square: (0,0) (1,0) (1,1) (0,1) back to (0,0) at
// t = 0..4.
gco::pcurve* square_loop() {
  const double pts[20] = {0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1};
  const double knots[5] = {0, 1, 2, 3, 4};
  const double origin[3] = {0, 0, 0}, ext[2] = {0, 4};
  return create_pcurve(702, 1, 5, pts, knots, origin, 0, ext, 0, 0, 0, 0, 0);
}
void on_square(double t, double p[3]) {
  t = std::fmod(t, 4.0);
  if (t < 0) t += 4.0;
  const double c[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  const int i = std::min(3, (int)t);
  const double f = t - i;
  p[0] = c[i][0] + f * (c[i + 1][0] - c[i][0]);
  p[1] = c[i][1] + f * (c[i + 1][1] - c[i][1]);
  p[2] = 0;
}

TEST_F(EdgeCurveTrim, ClosedPcurveIsCycled) {
  struct row {
    const char* what;
    double t0, t1;  // the vertices' parameters on the square
    double span;    // parameter length of the result (the old curve from t0 on)
    const char* error;
  } rows[] = {
      {"one vertex inside", 1.5, 1.5, 4.0, "Error in vertex trimming points on edge bcurve\n"},
      {"two vertices in reverse order", 1.5, 0.5, 3.0,
       "Error in vertex trimming points on edge bcurve - incorrect order\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    double p0[3], p1[3];
    on_square(r.t0, p0);
    on_square(r.t1, p1);
    edge_fixture f(GCO_PCURVE, square_loop(), p0, p1);
    testlog::captured_log log;
    ASSERT_EQ(trim_edge_curve_to_vertices(&f.fb.b, f.edge), 0);
    EXPECT_EQ(log.text(), std::string(r.error) +
                              "Closed curve found - curve will be cycled and trimmed - WARNING only\n");
    auto* pc = f.rec<gco::pcurve>();
    double s0 = 0, s1 = 0;
    const int m = pcurve_knot_count(pc->degree, pc->npoints);
    s0 = pc->knots[0];
    s1 = pc->knots[m - 1];
    EXPECT_NEAR(s1 - s0, r.span, 1e-9);
    // Sampled, the new curve is the square walked on from the start vertex.
    for (int i = 0; i <= 40; ++i) {
      const double s = s0 + (s1 - s0) * i / 40.0;
      double a[3], b[3];
      ASSERT_EQ(eval_pcurve_points(pc, 1, &s, 0, a), 0);
      on_square(r.t0 + (s - s0), b);
      EXPECT_LT(dist3(a, b), 1e-9) << s;
    }
  }
}

TEST_F(EdgeCurveTrim, ClosedPcurveVerticesAtTheSeamLeaveIt) {
  const double p[3] = {0, 0, 0};
  edge_fixture f(GCO_PCURVE, square_loop(), p, p);
  const std::string before = pcurve_bytes(f.rec<gco::pcurve>());
  testlog::captured_log log;
  EXPECT_EQ(trim_edge_curve_to_vertices(&f.fb.b, f.edge), 0);
  EXPECT_EQ(pcurve_bytes(f.rec<gco::pcurve>()), before);
  EXPECT_EQ(log.text(), "");
}

}  // namespace
