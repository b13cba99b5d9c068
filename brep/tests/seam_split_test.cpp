// Seam-line splits of face uses: the split parameters of single uv curves (on the seam, at a
// breakpoint, a touch, a crossing over and back, a crossing next to the start, a curve one
// period up, a rational arc refitted as a polynomial span), and the splits of uses with
// their edges and mating uses on a cylinder, a torus and a cone, a crossing at the end of
// an edge, and a split that fails late.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "brep/check/topology_check.h"
#include "brep/faces/iso_crossings.h"
#include "brep/faces/seam_split.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/vertex.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/surface_range.h"
#include "support/seam_fixtures.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

gco::face* face_of(gco_block& b, int id) { return static_cast<gco::face*>(b.slots[id].record); }
gco::edge* edge_of(gco_block& b, int id) { return static_cast<gco::edge*>(b.slots[id].record); }
gco::vertex* vertex_of(gco_block& b, int id) {
  return static_cast<gco::vertex*>(b.slots[id].record);
}

double coord(const gco::pcurve* pc, int i, int c) { return pc->points[4 * i + c] + pc->origin[c]; }

double dist3(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// Every control point of the use's uv curve inside [lo, hi] in c (tol 1e-9).
bool inside(const gco::pcurve* pc, int c, double lo, double hi) {
  for (int i = 0; i < pc->npoints; ++i)
    if (coord(pc, i, c) < lo - 1e-9 || coord(pc, i, c) > hi + 1e-9) return false;
  return true;
}

class SeamSplit : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
  }
  void TearDown() override { reset_options(); }
};

// Seam array of a v-closed surface of period 2 pi (u wide open).
const double kSeamV[6] = {-10000, 0, 0, kPi, 10000, 2 * kPi};

gco::pcurve* quad_v(double u0, double v0, double v1, double v2) {
  // Quadratic Bezier in v (as an 'n' curve on 0..1), u rising slowly.
  std::vector<double> cp = {u0, v0, 0, 1, u0 + 0.1, v1, 0, 1, u0 + 0.2, v2, 0, 1};
  const double origin[3] = {0, 0, 0}, ext[2] = {0, 1};
  const double full[4] = {0.0, 0.0, 1.0, 1.0};
  return create_pcurve(702, 2, 3, cp.data(), full, origin, 0, ext, 0, 0, 0, 0, 0);
}

double v_at(gco::pcurve* pc, double t) {
  double q[3];
  eval_pcurve_points(pc, 1, &t, 0, q);
  return q[1];
}

TEST_F(SeamSplit, SplitParametersOfSingleCurves) {
  const double C = 5e-6 * 2 * kPi;
  struct row {
    const char* name;
    std::vector<double> uv;  // degree-1 polyline
    std::vector<double> expect;
  };
  const std::vector<row> rows = {
      {"on the middle seam", {1, kPi, 2, kPi}, {}},
      {"across the middle seam once", {1, 1, 1, 5}, {(kPi - 1) / 4}},
      {"one period above", {1, 2 * kPi + 1, 1, 2 * kPi + 5}, {(kPi - 1) / 4}},
      {"starting within 4 C of the seam", {1, kPi + 5e-5, 1, 5}, {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    gco::pcurve* pc = seamfix::polyline_pcurve(r.uv, 2);
    std::vector<double> got;
    ASSERT_EQ(collect_seam_split_params(&pc, nullptr, nullptr, 2, kSeamV, &got), 0);
    ASSERT_EQ(got.size(), r.expect.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], r.expect[i], 1e-9);
    for (int i = 0; i < pc->npoints; ++i) EXPECT_TRUE(inside(pc, 1, 0.0, 2 * kPi));
    free_pcurve(&pc);
  }
  // The snapped start lies exactly on the seam line.
  gco::pcurve* snap = seamfix::polyline_pcurve({1, kPi + 5e-5, 1, 5}, 2);
  std::vector<double> got;
  collect_seam_split_params(&snap, nullptr, nullptr, 2, kSeamV, &got);
  EXPECT_EQ(coord(snap, 0, 1), kPi);
  free_pcurve(&snap);

  // Two spans meeting on the seam line while crossing it: the breakpoint itself, and both
  // span ends set exactly onto the line.
  {
    std::vector<double> cp = {1.0, 2.0, 0, 1, 1.2, kPi - 0.5, 0, 1,
                              1.4, kPi + 0.5, 0, 1, 1.6, 4.5, 0, 1};
    const double knots[5] = {0, 0, 1, 2, 2}, origin[3] = {0, 0, 0}, ext[2] = {0, 2};
    gco::pcurve* pc = create_pcurve(702, 2, 4, cp.data(), knots, origin, 0, ext, 0, 0, 0, 0, 0);
    std::vector<double> at;
    ASSERT_EQ(collect_seam_split_params(&pc, nullptr, nullptr, 2, kSeamV, &at), 0);
    ASSERT_EQ(at.size(), 1u);
    EXPECT_DOUBLE_EQ(at[0], 1.0);
    EXPECT_NEAR(v_at(pc, 1.0), kPi, 1e-12);
    free_pcurve(&pc);
  }
  // A touch within C gives one parameter there; passing over by 0.1 and back gives two.
  for (double over : {-0.4 * C, 0.1}) {
    SCOPED_TRACE(over);
    // Quadratic from v 2 to 2 whose top (at t 0.5) is pi + over.
    gco::pcurve* pc = quad_v(1.0, 2.0, 2.0 * (kPi + over) - 2.0, 2.0);
    std::vector<double> at;
    ASSERT_EQ(collect_seam_split_params(&pc, nullptr, nullptr, 2, kSeamV, &at), 0);
    if (over < 0) {
      ASSERT_EQ(at.size(), 1u);
      EXPECT_NEAR(at[0], 0.5, 0.02);
      EXPECT_LT(std::fabs(v_at(pc, at[0]) - kPi), C);
    } else {
      ASSERT_EQ(at.size(), 2u);
      EXPECT_LT(at[0], 0.5);
      EXPECT_GT(at[1], 0.5);
      for (double t : at) EXPECT_LT(std::fabs(v_at(pc, t) - kPi), C);
    }
    free_pcurve(&pc);
  }
}

TEST_F(SeamSplit, CrossingNextToTheStartTrimsAndMovesEnds) {
  // The first span is short in parameter: the crossing lies 4e-6 of the range from the
  // start, more than 4 C from the line in v.
  std::vector<double> cp = {1.0, kPi - 2e-4, 0, 1, 1.0, kPi + 3e-4, 0, 1, 1.0, kPi + 1.0, 0, 1};
  const double knots[3] = {0, 1e-5, 1}, origin[3] = {0, 0, 0}, ext[2] = {0, 1};
  gco::pcurve* pc = create_pcurve(702, 1, 3, cp.data(), knots, origin, 0, ext, 0, 0, 0, 0, 0);
  gco::pcurve* prev = seamfix::polyline_pcurve({0.5, 1.0, 1.0, kPi - 2e-4}, 2);
  std::vector<double> at;
  ASSERT_EQ(collect_seam_split_params(&pc, prev, nullptr, 2, kSeamV, &at), 0);
  EXPECT_TRUE(at.empty());
  double lo = 0, hi = 0;
  get_pcurve_extents(pc, &lo, &hi);
  EXPECT_NEAR(lo, 4e-6, 1e-9);
  EXPECT_EQ(coord(pc, 0, 1), kPi);
  EXPECT_EQ(coord(prev, prev->npoints - 1, 1), kPi);
  free_pcurve(&pc);
  free_pcurve(&prev);
}

TEST_F(SeamSplit, RationalQuarterArcBecomesAPolynomialSpan) {
  const double w = std::sqrt(0.5);
  std::vector<double> cp = {1, 0, 0, 1, 1, 1, 0, w, 0, 1, 0, 1};
  const double origin[3] = {0.25, -0.5, 0}, ext[2] = {0, 1};
  const double full[4] = {0, 0, 1, 1};
  gco::pcurve* pc = create_pcurve(702, 2, 3, cp.data(), full, origin, 0, ext, 0, 1, 0, 0, 0);
  std::vector<double> pts, bp;
  int n = 0, q = 0;
  ASSERT_EQ(pcurve_to_bezier_spans(pc, &pts, &bp, &n, &q), 0);
  ASSERT_EQ(n, 1);
  EXPECT_GE(q, 3);
  EXPECT_LE(q, 9);
  // Dense samples of the span lie on the unit circle about the origin within 1e-5, and
  // sweep the quarter in order.
  double last_angle = -1.0;
  for (int i = 0; i <= 400; ++i) {
    double P[6];
    eval_bezier_span_point(pts.data(), q, i / 400.0, P);
    const double x = P[0] - 0.25, y = P[1] + 0.5;
    EXPECT_NEAR(std::hypot(x, y), 1.0, 1e-5) << i;
    const double a = std::atan2(y, x);
    EXPECT_GT(a, last_angle - 1e-12);
    last_angle = a;
  }
  EXPECT_NEAR(last_angle, kPi / 2, 1e-9);
  free_pcurve(&pc);

  // A straight span before the arc fits at a lower degree first; both end at the arc's.
  std::vector<double> cp2 = {2, 0, 0, 1, 1.5, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, w, 0, 1, 0, 1};
  const double knots2[6] = {0, 0, 1, 1, 2, 2}, o2[3] = {0, 0, 0}, ext2[2] = {0, 2};
  gco::pcurve* two = create_pcurve(702, 2, 5, cp2.data(), knots2, o2, 0, ext2, 0, 1, 0, 0, 0);
  ASSERT_EQ(pcurve_to_bezier_spans(two, &pts, &bp, &n, &q), 0);
  ASSERT_EQ(n, 2);
  ASSERT_EQ(pts.size(), 2 * 3 * static_cast<size_t>(q + 1));
  EXPECT_GT(q, 3);
  EXPECT_LE(q, 9);
  for (int i = 0; i <= 200; ++i) {
    double L[6], A[6];
    eval_bezier_span_point(pts.data(), q, i / 200.0, L);
    eval_bezier_span_point(pts.data() + 3 * (q + 1), q, i / 200.0, A);
    EXPECT_NEAR(L[1], 0.0, 1e-9) << i;
    EXPECT_NEAR(std::hypot(A[0], A[1]), 1.0, 1e-5) << i;
  }
  free_pcurve(&two);
}

TEST_F(SeamSplit, RationalSplitPointIsRefinedOntoTheSeam) {
  // A quarter circle of radius 1 about (0, pi - 0.5) in uv: it meets v = pi at angle pi / 6.
  const double w = std::sqrt(0.5), vc = kPi - 0.5;
  std::vector<double> cp = {1, vc, 0, 1, 1, vc + 1, 0, w, 0, vc + 1, 0, 1};
  const double full[4] = {0, 0, 1, 1}, origin[3] = {0, 0, 0}, ext[2] = {0, 1};
  gco::pcurve* pc = create_pcurve(702, 2, 3, cp.data(), full, origin, 0, ext, 0, 1, 0, 0, 0);
  const double P = 2 * kPi;
  // Near the line by less than 5e-6 P: set onto it, the parameter kept.
  {
    double t = 0.3, sp[6] = {0.87, kPi + 2e-6 * P, 0, -0.5, 0.9, 0};
    refine_split_point_on_seam(pc, &t, sp, 2, kSeamV);
    EXPECT_EQ(sp[1], kPi);
    EXPECT_EQ(sp[0], 0.87);
    EXPECT_EQ(t, 0.3);
  }
  // Farther off: Newton steps on the curve end within 5e-6 P of the line, on the curve.
  {
    double t = 0.25, sp[6];
    eval_pcurve_tangents(pc, 1, &t, 0, sp);
    ASSERT_GT(std::fabs(sp[1] - kPi), 5e-6 * P);
    refine_split_point_on_seam(pc, &t, sp, 2, kSeamV);
    // The point ends exactly on the line, the accepted parameter's curve point within the
    // tolerance of it.
    EXPECT_EQ(sp[1], kPi);
    EXPECT_NEAR(sp[0], std::cos(kPi / 6), 1e-4);
    double q[3];
    eval_pcurve_points(pc, 1, &t, 0, q);
    EXPECT_NEAR(q[0], sp[0], 1e-12);
    EXPECT_LT(std::fabs(q[1] - kPi), 5e-6 * P);
    EXPECT_NEAR(std::hypot(q[0], q[1] - vc), 1.0, 1e-9);
  }
  free_pcurve(&pc);
}

// The arc's uv curve with knots from 0 and from past 0 (as a closed edge's curve read from
// its own start has them): each cut trims the first piece with its knots moved to 0, and
// the earlier crossing must still be cut where the curve crosses, not at its old parameter
// taken on the trimmed piece (a sphere band was once cut 1.7 rad past the seam's middle
// line, and lost).
TEST_F(SeamSplit, CylinderArcCrossingTheSeamTwiceMakesThreePieces) {
  for (const double start : {0.0, 0.25, -0.6, 3.0}) {
    SCOPED_TRACE(start);
    seamfix::fixture_block fb;
    const auto c = seamfix::add_cylinder_pair(&fb.b, -0.5, 3.6);
    double box[4];
    int uc = 0, vc = 0;
    ASSERT_EQ(check_surface_closed(&fb.b, c.cylinder, &uc, &vc, box), 0);
    ASSERT_EQ(vc, 1);
    const double seam[6] = {box[0], box[1], 0.5 * (box[0] + box[2]), 0.5 * (box[1] + box[3]),
                            box[2], box[3]};
    gco::pcurve* pc = face_of(fb.b, c.A)->edgecurve[0];
    ASSERT_EQ(pc->trim_flag, 0);
    for (int i = 0; i < pcurve_knot_count(pc->degree, pc->npoints); ++i) pc->knots[i] += start;
    free_pcurve_data(&pc->cache);
    std::vector<double> at;
    ASSERT_EQ(collect_seam_split_params(&face_of(fb.b, c.A)->edgecurve[0], nullptr, nullptr, 2,
                                        seam, &at),
              0);
    ASSERT_EQ(at.size(), 2u);
    EXPECT_NEAR(at[0], start + 0.5 / 4.1, 1e-9);
    EXPECT_NEAR(at[1], start + (kPi + 0.5) / 4.1, 1e-9);

    const int T = fb.b.count;
    int top = T, count = 2;
    ASSERT_EQ(split_edge_use_at_params(&fb.b, c.A, &top, seam, &count, at.data(), 0, 0, 2,
                                       5e-6 * 2 * kPi),
              0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(top, T + 6);
    // Edge, vertex, curve of the split at pi, then those of the split at 0.
    const int types[6] = {GCO_EDGE, GCO_VERTEX, GCO_CONIC, GCO_EDGE, GCO_VERTEX, GCO_CONIC};
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(*static_cast<int32_t*>(fb.b.slots[T + i].record), types[i]) << i;
    const double at_pi[3] = {-2, 0, 0}, at_0[3] = {2, 0, 0};
    EXPECT_LT(dist3(vertex_of(fb.b, T + 1)->org, at_pi), 1e-9);
    EXPECT_LT(dist3(vertex_of(fb.b, T + 4)->org, at_0), 1e-9);
    // The arc's pieces: -0.5..0, 0..pi, pi..3.6, chained through the new vertices.
    auto* l = static_cast<gco::conic*>(fb.b.slots[c.L_curve].record);
    auto* m = static_cast<gco::conic*>(fb.b.slots[T + 5].record);
    auto* h = static_cast<gco::conic*>(fb.b.slots[T + 2].record);
    EXPECT_NEAR(l->end_angle, 0.0, 1e-9);
    EXPECT_NEAR(m->start_angle, 0.0, 1e-9);
    EXPECT_NEAR(m->end_angle, kPi, 1e-9);
    EXPECT_NEAR(h->start_angle, kPi, 1e-9);
    EXPECT_NEAR(h->end_angle, 3.6, 1e-9);
    EXPECT_EQ(edge_of(fb.b, c.L)->vertid[1], T + 4);
    EXPECT_EQ(edge_of(fb.b, T + 3)->vertid[0], T + 4);
    EXPECT_EQ(edge_of(fb.b, T + 3)->vertid[1], T + 1);
    EXPECT_EQ(edge_of(fb.b, T)->vertid[0], T + 1);
    EXPECT_EQ(edge_of(fb.b, T)->vertid[1], c.a1);

    // Face A: the three pieces in use order, each inside one period (the first moved up).
    gco::face* A = face_of(fb.b, c.A);
    ASSERT_EQ(A->nedges[0], 6);
    EXPECT_EQ(A->edgeptr[0], c.L);
    EXPECT_EQ(A->edgeptr[1], T + 3);
    EXPECT_EQ(A->edgeptr[2], T);
    EXPECT_TRUE(inside(A->edgecurve[0], 1, 2 * kPi - 0.5, 2 * kPi));
    EXPECT_TRUE(inside(A->edgecurve[1], 1, 0.0, kPi));
    EXPECT_TRUE(inside(A->edgecurve[2], 1, kPi, 3.6));
    // Face B (the arc used backwards) is cut at the same points.
    gco::face* B = face_of(fb.b, c.B);
    ASSERT_EQ(B->nedges[0], 6);
    EXPECT_EQ(B->edgeptr[0], T);
    EXPECT_EQ(B->edgeptr[1], T + 3);
    EXPECT_EQ(B->edgeptr[2], c.L);
    EXPECT_TRUE(inside(B->edgecurve[0], 1, kPi, 3.6));
    EXPECT_TRUE(inside(B->edgecurve[1], 1, 0.0, kPi));
    EXPECT_TRUE(inside(B->edgecurve[2], 1, 2 * kPi - 0.5, 2 * kPi));
    EXPECT_LT(seamfix::max_uv_end_gap(&fb.b, c.A), 1e-9);
    EXPECT_LT(seamfix::max_uv_end_gap(&fb.b, c.B), 1e-9);
    EXPECT_EQ(check_brep_topology(&fb.b, c.solid), 0);
  }
}

TEST_F(SeamSplit, WholeFacesOnTheCylinderAreSplitAtTheirSeams) {
  seamfix::fixture_block fb;
  const auto c = seamfix::add_cylinder_pair(&fb.b, -0.5, 3.6);
  double box[4];
  get_surface_param_box(&fb.b, c.cylinder, box);
  const int T = fb.b.count;
  int top = T;
  // Face A: the shared arc and its own upper arc cross v = 0 and v = pi; the sides do not.
  ASSERT_EQ(split_face_seam_edges(&fb.b, c.A, &top, 2, box), 0);
  EXPECT_EQ(top, T + 12);
  ASSERT_EQ(face_edge_use_count(face_of(fb.b, c.A)), 8);
  EXPECT_EQ(face_edge_use_count(face_of(fb.b, c.B)), 6);
  ASSERT_EQ(split_face_seam_edges(&fb.b, c.B, &top, 2, box), 0);
  EXPECT_EQ(top, T + 18);
  EXPECT_EQ(face_edge_use_count(face_of(fb.b, c.B)), 8);
  for (int id : {c.A, c.B}) {
    gco::face* f = face_of(fb.b, id);
    for (int k = 0; k < face_edge_use_count(f); ++k) {
      const gco::pcurve* pc = f->edgecurve[k];
      const bool low = inside(pc, 1, 0.0, kPi), high = inside(pc, 1, kPi, 2 * kPi);
      EXPECT_TRUE(low || high) << id << " use " << k;
    }
    EXPECT_LT(seamfix::max_uv_end_gap(&fb.b, id), 1e-9);
  }
  EXPECT_EQ(check_brep_topology(&fb.b, c.solid), 0);
}

TEST_F(SeamSplit, SeamEdgeUsedTwiceIsSplitInBothUses) {
  seamfix::fixture_block fb;
  const auto t = seamfix::add_torus_sheet(&fb.b);
  double box[4];
  get_surface_param_box(&fb.b, t.torus, box);
  const int T = fb.b.count;
  int top = T;
  ASSERT_EQ(split_face_seam_edges(&fb.b, t.face, &top, 1, box), 0);
  ASSERT_EQ(top, T + 3);
  gco::face* f = face_of(fb.b, t.face);
  ASSERT_EQ(f->nedges[0], 6);
  int uses_of_new = 0;
  for (int k = 0; k < 6; ++k) uses_of_new += f->edgeptr[k] == T;
  EXPECT_EQ(uses_of_new, 2);
  const double inner[3] = {2, 0, 0};
  EXPECT_LT(dist3(vertex_of(fb.b, T + 1)->org, inner), 1e-9);
  // And the other seam edge in v.
  ASSERT_EQ(split_face_seam_edges(&fb.b, t.face, &top, 2, box), 0);
  ASSERT_EQ(top, T + 6);
  f = face_of(fb.b, t.face);
  ASSERT_EQ(f->nedges[0], 8);
  for (int k = 0; k < 8; ++k) {
    const gco::pcurve* pc = f->edgecurve[k];
    for (int c = 0; c < 2; ++c)
      EXPECT_TRUE(inside(pc, c, 0.0, kPi) || inside(pc, c, kPi, 2 * kPi)) << k;
  }
  const double opposite[3] = {-4, 0, 0};
  EXPECT_LT(dist3(vertex_of(fb.b, T + 4)->org, opposite), 1e-9);
  EXPECT_LT(seamfix::max_uv_end_gap(&fb.b, t.face), 1e-9);
  EXPECT_EQ(check_brep_topology(&fb.b, t.solid), 0);
}

TEST_F(SeamSplit, SeamEdgeSplitFromItsLaterUse) {
  // The use at position 2 (Eu backwards) split twice: its mating use stands before it, so
  // each split moves it on by one.
  seamfix::fixture_block fb;
  const auto t = seamfix::add_torus_sheet(&fb.b);
  double box[4];
  get_surface_param_box(&fb.b, t.torus, box);
  const double seam[6] = {box[0], box[1], 0.5 * (box[0] + box[2]), 0.5 * (box[1] + box[3]),
                          box[2], box[3]};
  const int T = fb.b.count;
  int top = T, count = 2;
  const double at[2] = {0.25, 0.75};
  ASSERT_EQ(split_edge_use_at_params(&fb.b, t.face, &top, seam, &count, at, 0, 2, 1,
                                     5e-6 * 2 * kPi),
            0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(top, T + 6);
  gco::face* f = face_of(fb.b, t.face);
  ASSERT_EQ(f->nedges[0], 8);
  // Along the edge: Eu up to u = pi / 2 (the first split, at the larger uv parameter), the
  // new edge of the first split on to 3 pi / 2, the second's to the end. The forward use
  // runs that way, the backward use the other.
  EXPECT_EQ(f->edgeptr[0], t.Eu);
  EXPECT_EQ(f->edgeptr[1], T);
  EXPECT_EQ(f->edgeptr[2], T + 3);
  EXPECT_EQ(f->edgeptr[3], t.Ev);
  EXPECT_EQ(f->edgeptr[4], T + 3);
  EXPECT_EQ(f->edgeptr[5], T);
  EXPECT_EQ(f->edgeptr[6], t.Eu);
  // The mating parameters come from a search on the mating curve (1e-8 of its range).
  EXPECT_LT(seamfix::max_uv_end_gap(&fb.b, t.face), 1e-7);
  EXPECT_EQ(check_brep_topology(&fb.b, t.solid), 0);
}

TEST_F(SeamSplit, VertexLoopIsSplitInTheFaceOnly) {
  seamfix::fixture_block fb;
  const auto c = seamfix::add_cone_apex(&fb.b);
  double box[4];
  get_surface_param_box(&fb.b, c.cone, box);
  const int T = fb.b.count;
  int top = T;
  ASSERT_EQ(split_face_seam_edges(&fb.b, c.face, &top, 2, box), 0);
  // The circle takes one split's ids; the apex loop is cut into two lone-vertex uses.
  EXPECT_EQ(top, T + 3);
  gco::face* f = face_of(fb.b, c.face);
  ASSERT_EQ(f->ndom, 2);
  ASSERT_EQ(f->nedges[1], 2);
  EXPECT_EQ(f->edgeptr[2], -c.apex);
  EXPECT_EQ(f->edgeptr[3], -c.apex);
  EXPECT_TRUE(inside(f->edgecurve[2], 1, kPi, 2 * kPi));
  EXPECT_TRUE(inside(f->edgecurve[3], 1, 0.0, kPi));
  EXPECT_LT(seamfix::max_uv_end_gap(&fb.b, c.face), 1e-9);
  EXPECT_EQ(check_brep_topology(&fb.b, c.solid), 0);
}

TEST_F(SeamSplit, CrossingAtTheEdgeEndMovesEndsAndTakesNoIds) {
  seamfix::fixture_block fb;
  // The arc starts 2e-6 before the seam: its crossing lies within 1e-6 of its range.
  const auto c = seamfix::add_cylinder_pair(&fb.b, -2e-6, 3.6);
  double box[4];
  get_surface_param_box(&fb.b, c.cylinder, box);
  const double seam[6] = {box[0], box[1], 0.5 * (box[0] + box[2]), 0.5 * (box[1] + box[3]),
                          box[2], box[3]};
  const int T = fb.b.count;
  int top = T, count = 1;
  const double t = 2e-6 / (3.6 + 2e-6);
  ASSERT_EQ(split_edge_use_at_params(&fb.b, c.A, &top, seam, &count, &t, 0, 0, 2, 5e-6 * 2 * kPi),
            0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(top, T);
  EXPECT_EQ(fb.b.count, T);
  gco::face* A = face_of(fb.b, c.A);
  ASSERT_EQ(A->nedges[0], 4);
  EXPECT_EQ(coord(A->edgecurve[0], 0, 1), 0.0);
  const double nb = coord(A->edgecurve[3], A->edgecurve[3]->npoints - 1, 1);
  EXPECT_TRUE(nb == 0.0 || nb == 2 * kPi) << nb;
  EXPECT_EQ(face_of(fb.b, c.B)->nedges[0], 4);
  EXPECT_LT(seamfix::max_uv_end_gap(&fb.b, c.A), 1e-5);
  EXPECT_EQ(check_brep_topology(&fb.b, c.solid), 0);
}

TEST_F(SeamSplit, LateFailureLeavesTheSplitUndone) {
  seamfix::fixture_block fb;
  const auto c = seamfix::add_cylinder_pair(&fb.b, -0.5, 3.6);
  double box[4];
  get_surface_param_box(&fb.b, c.cylinder, box);
  const double seam[6] = {box[0], box[1], 0.5 * (box[0] + box[2]), 0.5 * (box[1] + box[3]),
                          box[2], box[3]};
  // The arc's end vertex no longer lists it: the new edge cannot be linked, after the uv
  // curves, the arc and the mating use were already cut.
  gco::vertex* v = vertex_of(fb.b, c.a1);
  for (int i = 0; i < v->ncurves; ++i)
    if (v->edgelist[i] == c.L) v->edgelist[i] = v->edgelist[v->ncurves - 1];
  --v->ncurves;
  const std::string before = seamfix::brep_state(&fb.b);
  const double at[2] = {0.5 / 4.1, (kPi + 0.5) / 4.1};
  const int T = fb.b.count;
  int top = T, count = 2;
  EXPECT_EQ(split_edge_use_at_params(&fb.b, c.A, &top, seam, &count, at, 0, 0, 2, 5e-6 * 2 * kPi),
            -1);
  EXPECT_EQ(top, T);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(seamfix::brep_state(&fb.b), before);
}

}  // namespace
