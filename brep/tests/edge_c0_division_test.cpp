// Edge-curve division at C0 knots: short end spans cut off, a closed curve divided in two,
// an edge divided at each C0 knot with its new curves, vertices and edges in their slots and
// both faces' uv curves split with it, a smooth C0 knot lowered instead of divided, and tiny
// spans between C0 knots removed. Every result is sampled against the curve it came from.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brep/check/topology_check.h"
#include "brep/prep/edge_c0_division.h"
#include "framework/options.h"
#include "gco/entity_header.h"
#include "geometry/curves/curve_edit.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/vertex.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/knots.h"
#include "support/fresh_run.h"
#include "support/seam_fixtures.h"
#include "support/split_fixtures.h"

namespace {

const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0};

// A kind 'n' pcurve of degree p through the points (x, y, z per point), stored knots given.
gco::pcurve* nurbs(int p, const std::vector<double>& xyz, const std::vector<double>& knots) {
  std::vector<double> pts;
  for (size_t i = 0; i < xyz.size(); i += 3) pts.insert(pts.end(), {xyz[i], xyz[i + 1], xyz[i + 2], 1.0});
  const int n = static_cast<int>(xyz.size() / 3);
  const double ext[2] = {knots.front(), knots.back()};
  return create_pcurve(702, p, n, pts.data(), knots.data(), kO, 0, ext, 0, 0, 0, 0, 0);
}

// The same curve in the plane's (u, v) = (x, y).
gco::pcurve* as_uv(gco::pcurve* pc) { return copy_pcurve(&pc); }

void point_at(gco::pcurve* pc, double t, double out[3]) {
  ASSERT_EQ(eval_pcurve_points(pc, 1, &t, 0, out), 0);
}

double distance(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// Largest distance of 41 samples of a piece from the original at the same parameters (the
// pieces keep the original's knot values).
double off_at_params(gco::pcurve* piece, gco::pcurve* original) {
  double a, b, worst = 0.0;
  get_pcurve_extents(piece, &a, &b);
  for (int i = 0; i <= 40; ++i) {
    double p[3], q[3];
    point_at(piece, a + (b - a) * i / 40, p);
    point_at(original, a + (b - a) * i / 40, q);
    worst = std::max(worst, distance(p, q));
  }
  return worst;
}

// Largest distance of 41 samples of piece from the original curve (projected onto it, to
// the projection's 1e-6).
double off_original(gco::pcurve* piece, gco::pcurve* original) {
  double a, b, worst = 0.0;
  get_pcurve_extents(piece, &a, &b);
  for (int i = 0; i <= 40; ++i) {
    double p[3], foot[3], t, d;
    point_at(piece, a + (b - a) * i / 40, p);
    if (project_point_to_pcurve(original, p, foot, &t, &d) != 0) return 1e9;
    worst = std::max(worst, d);
  }
  return worst;
}

int c0_knots(const gco::pcurve* pc) {
  int n = 0;
  double* v = nullptr;
  int* m = nullptr;
  unique_knots(pc->knots, pcurve_knot_count(pc->degree, pc->npoints), &n, &v, &m);
  int z = 0;
  for (int i = 1; i + 1 < n; ++i) z += m[i] == pc->degree ? 1 : 0;
  delete[] v;
  delete[] m;
  return z;
}

gco::pcurve* curve_of(gco_block& b, int id) { return static_cast<gco::pcurve*>(b.slots[id].record); }
gco::edge* edge_of(gco_block& b, int id) { return static_cast<gco::edge*>(b.slots[id].record); }
gco::vertex* vertex_of(gco_block& b, int id) { return static_cast<gco::vertex*>(b.slots[id].record); }

// The zigzag pair of plane faces with its shared edge on the given curve from (1, 0) to
// (3, 3) (its uv curves the same curve in (u, v)).
seamfix::plane_zigzag pair_on(gco_block* b, gco::pcurve* pc) {
  seamfix::plane_zigzag z = seamfix::add_plane_zigzag(b);
  gco::pcurve* old = curve_of(*b, z.Z_curve);
  free_pcurve(&old);
  b->slots[z.Z_curve].record = pc;
  auto* A = static_cast<gco::face*>(b->slots[z.A].record);
  auto* B = static_cast<gco::face*>(b->slots[z.B].record);
  free_pcurve(&A->edgecurve[0]);
  free_pcurve(&B->edgecurve[0]);
  A->edgecurve[0] = as_uv(pc);
  B->edgecurve[0] = as_uv(pc);
  reverse_pcurve_with_cache(&B->edgecurve[0]);
  return z;
}

class EdgeC0Division : public ::testing::Test {
 protected:
  void SetUp() override { freshrun::reset_run(); }
  void TearDown() override { freshrun::reset_run(); }
};

// Short end spans by case: which end is cut, the curve afterwards starting (ending) at the
// point that ended (started) that span, its extent that knot, and the rest of the curve as
// it was.
TEST_F(EdgeC0Division, ShortEndSpans) {
  struct span_case {
    const char* name;
    int degree;
    std::vector<double> xyz, knots;
    int cut;  // -1 none, 0 start, 1 end
    int points_after;
  };
  const std::vector<span_case> cases = {
      {"a 1e-4 first span of a polyline", 1, {0, 0, 0, 1e-4, 0, 0, 1, 1, 0, 2, 0, 0}, {0, 1e-4, 1, 2}, 0, 3},
      {"a 1e-4 last span of a polyline", 1, {0, 0, 0, 1, 1, 0, 2, 0, 0, 2, 1e-4, 0}, {0, 1, 2, 2.0001}, 1, 3},
      {"a short cubic first span",
       3,
       {0, 0, 0, 3e-5, 0, 0, 6e-5, 1e-5, 0, 1e-4, 2e-5, 0, 1, 1, 0, 2, 0, 0},
       {0, 0, 0, 1e-4, 1e-4, 1.5, 1.5, 1.5},
       0,
       4},
      {"a first span of 1e-3 stays", 1, {0, 0, 0, 1e-3, 0, 0, 1, 1, 0, 2, 0, 0}, {0, 1e-3, 1, 2}, -1, 4},
      {"one straight span stays", 1, {0, 0, 0, 1e-4, 0, 0}, {0, 1e-4}, -1, 2},
  };
  for (const span_case& c : cases) {
    SCOPED_TRACE(c.name);
    gco::pcurve* original = nurbs(c.degree, c.xyz, c.knots);
    gco::pcurve* pc = copy_pcurve(&original);
    ASSERT_EQ(trim_short_end_spans(pc, 5e-4), 0);
    double a, b;
    get_pcurve_extents(pc, &a, &b);
    const int p = c.degree, n = original->npoints;
    const double want_a = c.cut == 0 ? c.knots[p] : c.knots.front();
    const double want_b = c.cut == 1 ? c.knots[n - 2] : c.knots.back();
    EXPECT_NEAR(a, want_a, 1e-15);
    EXPECT_NEAR(b, want_b, 1e-15);
    EXPECT_EQ(pc->npoints, c.points_after);
    double ends[6], wa[3], wb[3];
    ASSERT_EQ(get_pcurve_end_points(pc, ends), 0);
    point_at(original, want_a, wa);
    point_at(original, want_b, wb);
    EXPECT_LT(distance(ends, wa), 1e-12);
    EXPECT_LT(distance(ends + 3, wb), 1e-12);
    for (int i = 0; i <= 10; ++i) {
      const double t = a + (b - a) * i / 10;
      double p1[3], p2[3];
      point_at(pc, t, p1);
      point_at(original, t, p2);
      EXPECT_LT(distance(p1, p2), 1e-12) << t;
    }
    free_pcurve(&pc);
    free_pcurve(&original);
  }
}

// A closed curve of one span (knots 0 and 1 only) on a plane face: divided at 0.5 into two
// edges meeting at a new vertex, the face's loop of two uses.
TEST_F(EdgeC0Division, ClosedOneSpanCurveSplitAtHalf) {
  splitfix::fixture_block fb;
  splitfix::uv_solid_builder t(&fb.b, 700, true);
  const int plane = t.add(GCO_PLANE, create_plane(2500, 0, 0, 1, 0, kO, kX, kY));
  const std::vector<double> loop = {0, 0, 0, 3, 0, 0, 3, 2, 0, 0, 0, 0};
  gco::pcurve* pc = nurbs(3, loop, {0, 0, 0, 1, 1, 1});
  const double o[3] = {0, 0, 0};
  const int v = t.vertex(o);
  const int e = t.edge(GCO_PCURVE, pc, v, v);
  const int face = t.face(plane, {{{e, 1, as_uv(pc)}}});
  const int solid = t.build();
  gco::pcurve* original = copy_pcurve(&pc);
  const int N = fb.b.count;
  int changed = 0;
  ASSERT_EQ(divide_edge_curve_at_c0(&fb.b, e, &changed), 0);
  EXPECT_EQ(changed, 1);
  ASSERT_EQ(fb.b.count, N + 3);
  double mid[3];
  point_at(original, 0.5, mid);
  EXPECT_LT(distance(vertex_of(fb.b, N + 1)->org, mid), 1e-12);
  double a, b;
  get_pcurve_extents(curve_of(fb.b, edge_of(fb.b, e)->curvid), &a, &b);
  EXPECT_NEAR(a, 0.0, 1e-15);
  EXPECT_NEAR(b, 0.5, 1e-15);
  get_pcurve_extents(curve_of(fb.b, N), &a, &b);
  EXPECT_NEAR(a, 0.5, 1e-15);
  EXPECT_NEAR(b, 1.0, 1e-15);
  EXPECT_LT(off_at_params(curve_of(fb.b, edge_of(fb.b, e)->curvid), original), 1e-12);
  EXPECT_LT(off_at_params(curve_of(fb.b, N), original), 1e-12);
  EXPECT_EQ(edge_of(fb.b, N + 2)->vertid[0], N + 1);
  EXPECT_EQ(edge_of(fb.b, e)->vertid[1], N + 1);
  const auto* f = static_cast<gco::face*>(fb.b.slots[face].record);
  ASSERT_EQ(f->nedges[0], 2);
  EXPECT_LT(seamfix::max_uv_end_gap(&fb.b, face), 1e-9);
  EXPECT_EQ(check_brep_topology(&fb.b, solid), 0);
  free_pcurve(&original);
}

// Two C0 knots (a polyline of three segments between two plane faces): three edges; the new
// curves take slots N and N + 3, the vertices N + 1 and N + 4, the edges N + 2 and N + 5,
// each piece one segment of the original, both faces' uv curves split with it.
TEST_F(EdgeC0Division, TwoC0KnotsGiveThreeEdges) {
  seamfix::fixture_block fb;
  gco::pcurve* pc = nurbs(1, {1, 0, 0, 3, 1, 0, 1, 2, 0, 3, 3, 0}, {0, 1, 2, 3});
  const auto z = pair_on(&fb.b, pc);
  gco::pcurve* original = copy_pcurve(&pc);
  const int N = fb.b.count;
  int changed = 0;
  ASSERT_EQ(divide_edge_curve_at_c0(&fb.b, z.Z, &changed), 0);
  EXPECT_EQ(changed, 1);
  ASSERT_EQ(fb.b.count, N + 6);
  for (int k : {N, N + 3}) EXPECT_EQ(fb.b.slots[k].header->type, GCO_PCURVE) << k;
  for (int k : {N + 1, N + 4}) EXPECT_EQ(fb.b.slots[k].header->type, GCO_VERTEX) << k;
  for (int k : {N + 2, N + 5}) EXPECT_EQ(fb.b.slots[k].header->type, GCO_EDGE) << k;
  const double v1[3] = {1, 2, 0}, v2[3] = {3, 1, 0};
  EXPECT_LT(distance(vertex_of(fb.b, N + 1)->org, v1), 1e-12);
  EXPECT_LT(distance(vertex_of(fb.b, N + 4)->org, v2), 1e-12);
  // Pieces by parameter range: the edge keeps [0, 1], N + 3 holds [1, 2], N holds [2, 3].
  struct piece {
    int curve;
    double a, b;
  };
  for (const piece& p : {piece{z.Z_curve, 0, 1}, piece{N + 3, 1, 2}, piece{N, 2, 3}}) {
    double a, b;
    get_pcurve_extents(curve_of(fb.b, p.curve), &a, &b);
    EXPECT_NEAR(a, p.a, 1e-15);
    EXPECT_NEAR(b, p.b, 1e-15);
    for (int i = 0; i <= 8; ++i) {
      double q[3], w[3];
      point_at(curve_of(fb.b, p.curve), a + (b - a) * i / 8, q);
      point_at(original, a + (b - a) * i / 8, w);
      EXPECT_LT(distance(q, w), 1e-12);
    }
  }
  EXPECT_EQ(edge_of(fb.b, N + 5)->curvid, N + 3);
  EXPECT_EQ(edge_of(fb.b, N + 2)->curvid, N);
  for (int face : {z.A, z.B}) {
    EXPECT_EQ(static_cast<gco::face*>(fb.b.slots[face].record)->nedges[0], 6);
    EXPECT_LT(seamfix::max_uv_end_gap(&fb.b, face), 1e-9);
  }
  EXPECT_EQ(check_brep_topology(&fb.b, z.solid), 0);
  free_pcurve(&original);
}

// A quadratic Bezier cut at t = 0.4 has a C0 knot whose three points are collinear in the
// ratio of their knot spans: the knot is lowered, the edge is not divided, and the curve is
// still the Bezier.
TEST_F(EdgeC0Division, CollinearC0KnotRemovedNotDivided) {
  const double P0[3] = {1, 0, 0}, P1[3] = {4, 1, 0}, P2[3] = {3, 3, 0}, t = 0.4;
  double b01[3], b11[3], b02[3];
  for (int c = 0; c < 3; ++c) {
    b01[c] = (1 - t) * P0[c] + t * P1[c];
    b11[c] = (1 - t) * P1[c] + t * P2[c];
    b02[c] = (1 - t) * b01[c] + t * b11[c];
  }
  gco::pcurve* bezier = nurbs(2, {P0[0], P0[1], 0, P1[0], P1[1], 0, P2[0], P2[1], 0}, {0, 0, 2, 2});
  gco::pcurve* pc = nurbs(2,
                          {P0[0], P0[1], 0, b01[0], b01[1], 0, b02[0], b02[1], 0, b11[0], b11[1], 0,
                           P2[0], P2[1], 0},
                          {0, 0, 0.8, 0.8, 2, 2});
  seamfix::fixture_block fb;
  const auto z = pair_on(&fb.b, pc);
  const int N = fb.b.count;
  int changed = 0;
  ASSERT_EQ(divide_edge_curve_at_c0(&fb.b, z.Z, &changed), 0);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(fb.b.count, N);
  gco::pcurve* now = curve_of(fb.b, z.Z_curve);
  EXPECT_EQ(now->npoints, 4);
  EXPECT_EQ(c0_knots(now), 0);
  double a, b;
  get_pcurve_extents(now, &a, &b);
  for (int i = 0; i <= 20; ++i) {
    double q[3], w[3];
    point_at(now, a + (b - a) * i / 20, q);
    point_at(bezier, 2.0 * i / 20, w);
    EXPECT_LT(distance(q, w), 1e-12) << i;
  }
  free_pcurve(&bezier);
}

// Spans of almost no length between C0 knots (a polyline with a repeated point): the pair
// becomes one knot; interior pairs at the pair's mean. The edge is then divided at the C0
// knots left, each piece lying on the original.
TEST_F(EdgeC0Division, TinySpansBetweenC0Knots) {
  struct tiny_case {
    const char* name;
    std::vector<double> xyz, knots;
    int pieces;
    double joint;  // parameter of the merged knot, NaN when not interior
  };
  const std::vector<tiny_case> cases = {
      {"interior", {1, 0, 0, 2, 1, 0, 2, 1, 0, 3, 3, 0}, {0, 1, 1 + 1e-6, 2}, 2, 1 + 5e-7},
      {"first", {1, 0, 0, 1, 0, 0, 2, 1, 0, 3, 3, 0}, {0, 1e-6, 1, 2}, 2, NAN},
      {"last", {1, 0, 0, 2, 1, 0, 3, 3, 0, 3, 3, 0}, {0, 1, 2, 2 + 1e-6}, 2, NAN},
  };
  for (const tiny_case& c : cases) {
    SCOPED_TRACE(c.name);
    seamfix::fixture_block fb;
    gco::pcurve* pc = nurbs(1, c.xyz, c.knots);
    gco::pcurve* original = copy_pcurve(&pc);
    const auto z = pair_on(&fb.b, pc);
    const int N = fb.b.count;
    int changed = 0;
    ASSERT_EQ(divide_edge_curve_at_c0(&fb.b, z.Z, &changed), 0);
    EXPECT_EQ(changed, 1);
    ASSERT_EQ(fb.b.count, N + 3 * (c.pieces - 1));
    gco::pcurve* first = curve_of(fb.b, z.Z_curve);
    double a, b;
    get_pcurve_extents(first, &a, &b);
    if (!std::isnan(c.joint)) {
      EXPECT_NEAR(b, c.joint, 1e-15);
    }
    EXPECT_EQ(first->npoints, 2);
    EXPECT_LT(off_original(first, original), 1e-7);
    EXPECT_LT(off_original(curve_of(fb.b, N), original), 1e-7);
    const double v[3] = {2, 1, 0};
    EXPECT_LT(distance(vertex_of(fb.b, N + 1)->org, v), 1e-9);
    for (int face : {z.A, z.B}) EXPECT_LT(seamfix::max_uv_end_gap(&fb.b, face), 1e-9);
    EXPECT_EQ(check_brep_topology(&fb.b, z.solid), 0);
    free_pcurve(&original);
  }
}

}  // namespace
