// Curve box trees and the closest-approach search between two edge curves, checked against
// a brute-force closest approach by dense sampling; and the departure of two edges that
// share a vertex (codes 1, 2 and 3) against closed-form distances.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "brep/check/segment_tree.h"
#include "brep/faces/edge_departure.h"
#include "framework/options.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "support/surface_fixtures.h"

namespace {

// A curve record with its tree; frees both.
struct curve_with_tree {
  int type = 0;
  void* curve = nullptr;
  curve_box_tree* tree = nullptr;
  curve_with_tree(int t, void* c) : type(t), curve(c) {
    EXPECT_EQ(build_curve_box_tree(curve, type, &tree), 0);
  }
  ~curve_with_tree() {
    free_curve_box_tree(&tree);
    surftest::free_curve(type, &curve);
  }
  curve_with_tree(const curve_with_tree&) = delete;
  curve_with_tree& operator=(const curve_with_tree&) = delete;
  double lo() const { return tree->segments[0].t0; }
  double hi() const { return tree->segments[tree->count - 1].t1; }
  void point(double t, double* p) const { ASSERT_EQ(eval_box_curve(curve, type, t, 0, p), 0); }
};

double dist(const double* a, const double* b) { return surftest::distance(a, b); }

// Every hit of the tree, children included.
void collect_hits(const curve_box_tree* t, std::vector<const segment_hit*>* out) {
  for (int i = 0; i < t->count; ++i) {
    if (t->segments[i].hit) out->push_back(t->segments[i].hit);
    if (t->segments[i].child) collect_hits(t->segments[i].child, out);
  }
}

struct approach {
  double d = std::numeric_limits<double>::max();
  double ta = 0, tb = 0;
};

// Brute force: the closest pair of n x n samples, then a local grid refinement.
approach brute_closest(const curve_with_tree& a, const curve_with_tree& b, int n) {
  std::vector<double> pa(3 * (n + 1)), pb(3 * (n + 1));
  for (int i = 0; i <= n; ++i) {
    a.point(a.lo() + (a.hi() - a.lo()) * i / n, &pa[3 * i]);
    b.point(b.lo() + (b.hi() - b.lo()) * i / n, &pb[3 * i]);
  }
  approach best;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      const double d = dist(&pa[3 * i], &pb[3 * j]);
      if (d < best.d) best = {d, a.lo() + (a.hi() - a.lo()) * i / n, b.lo() + (b.hi() - b.lo()) * j / n};
    }
  double ha = (a.hi() - a.lo()) / n, hb = (b.hi() - b.lo()) / n;
  for (int round = 0; round < 30; ++round) {
    approach next = best;
    for (int i = -4; i <= 4; ++i)
      for (int j = -4; j <= 4; ++j) {
        const double ta = std::min(a.hi(), std::max(a.lo(), best.ta + ha * i / 4));
        const double tb = std::min(b.hi(), std::max(b.lo(), best.tb + hb * j / 4));
        double p[3], q[3];
        a.point(ta, p);
        b.point(tb, q);
        const double d = dist(p, q);
        if (d < next.d) next = {d, ta, tb};
      }
    best = next;
    ha /= 2;
    hb /= 2;
  }
  return best;
}

TEST(SegmentsMayMeet, BoxesAndWindows) {
  curve_box_segment a, b;
  a.t0 = 0;
  a.t1 = 1;
  b.t0 = 2;
  b.t1 = 3;
  const double box_a[6] = {0, 0, 0, 1, 1, 1}, box_b[6] = {1.5, 0, 0, 2, 1, 1};
  std::copy(box_a, box_a + 6, a.box);
  std::copy(box_b, box_b + 6, b.box);
  struct meet_case {
    double tol, wa0, wa1, wb0, wb1;
    int meets;
  };
  const meet_case cases[] = {
      {0.4, 0, 1, 2, 3, 0},        // 0.5 apart
      {0.6, 0, 1, 2, 3, 1},
      {0.6, 1.2, 2, 2, 3, 0},      // window of a beyond its range
      {0.6, 0, 1, 3.5, 4, 0},      // window of b beyond its range
      {0.6, -1, 0.5, 2.9, 5, 1},
  };
  for (const auto& c : cases) {
    const double wa[2] = {c.wa0, c.wa1}, wb[2] = {c.wb0, c.wb1};
    EXPECT_EQ(segments_may_meet(&a, &b, wa, wb, c.tol) != 0, c.meets != 0) << c.tol << " " << c.wa0;
  }
}

// Subdivision: five children of equal parameter length whose boxes contain dense samples of
// their pieces, and a parent box that is their union.
TEST(SubdivideBoxSegment, ChildBoxesContainTheCurve) {
  const double c[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  curve_with_tree arc(2, surftest::arc(c, 2.0, x, y, 0.0, 3.0));
  ASSERT_EQ(arc.tree->count, 4);  // floor(1 + 3)
  ASSERT_EQ(subdivide_box_segment(arc.tree, 1), 0);
  const curve_box_segment& parent = arc.tree->segments[1];
  ASSERT_NE(parent.child, nullptr);
  ASSERT_EQ(parent.child->count, 5);
  EXPECT_EQ(subdivide_box_segment(arc.tree, 1), 0);  // already there
  EXPECT_EQ(subdivide_box_segment(arc.tree, 4), -1);
  for (int k = 0; k < 5; ++k) {
    const curve_box_segment& s = parent.child->segments[k];
    EXPECT_EQ(s.level, 2);
    EXPECT_NEAR(s.t1 - s.t0, (parent.t1 - parent.t0) / 5, 1e-14);
    for (int i = 0; i <= 50; ++i) {
      double p[3];
      arc.point(s.t0 + (s.t1 - s.t0) * i / 50, p);
      for (int a = 0; a < 3; ++a) {
        EXPECT_GE(p[a], s.box[a] - 1e-12);
        EXPECT_LE(p[a], s.box[3 + a] + 1e-12);
        EXPECT_GE(s.box[a], parent.box[a]);
        EXPECT_LE(s.box[3 + a], parent.box[3 + a]);
      }
    }
  }
  EXPECT_EQ(parent.child->segments[4].t1, parent.t1);
}

// The tree search against the brute-force closest approach: a crossing is found as kind 1
// at the crossing, a near approach within the tolerance as kind 2 at the closest pair, and
// curves farther apart than the tolerance give nothing.
TEST(SearchTreePair, HitsMatchBruteForce) {
  struct pair_case {
    const char* what;
    double lift;  // the arc's centre moves by this in z
    double tol;
    int kind;     // 0: no hit expected
  };
  const pair_case cases[] = {
      {"crossing", 0.0, 0.01, 1},
      {"near approach", 0.004, 0.01, 2},
      {"apart", 0.05, 0.01, 0},
  };
  for (const auto& pc : cases) {
    // A cubic in the xy plane and an arc crossing it once.
    curve_with_tree cubic(6, surftest::nurbs(3, {0, 0, 0, 1, 1, 2, 0, 1, 2, -1, 0, 1, 3, 1, 0, 1},
                                             {0, 0, 0, 1, 1, 1}, 0));
    const double c[3] = {1.5, -1.0, pc.lift}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    curve_with_tree arc(2, surftest::arc(c, 1.6, x, y, 0.3, 2.8));
    const approach want = brute_closest(cubic, arc, 600);
    const double wa[2] = {cubic.lo(), cubic.hi()}, wb[2] = {arc.lo(), arc.hi()};
    ASSERT_EQ(search_tree_pair(cubic.tree, arc.tree, wa, wb, pc.tol), 0) << pc.what;
    std::vector<const segment_hit*> hits;
    collect_hits(cubic.tree, &hits);
    if (pc.kind == 0) {
      EXPECT_GT(want.d, pc.tol);
      EXPECT_TRUE(hits.empty()) << pc.what;
      continue;
    }
    ASSERT_LE(want.d, pc.tol) << pc.what;
    ASSERT_FALSE(hits.empty()) << pc.what;
    bool matched = false;
    for (const segment_hit* h : hits) {
      EXPECT_EQ(h->marker, -1);
      double p[3], q[3];
      cubic.point(h->param, p);
      arc.point(h->other_param, q);
      EXPECT_NEAR(dist(p, h->point), 0.0, 1e-9);
      EXPECT_NEAR(dist(q, h->other_point), 0.0, 1e-9);
      EXPECT_NEAR(h->distance, dist(p, q), 1e-9);
      // A crossing just behind a leaf segment's start is taken at that start as a near
      // approach; its distance is then far below the tolerance.
      const bool kind_ok = h->kind == pc.kind || (pc.kind == 1 && h->kind == 2 && h->distance < 1e-5);
      if (kind_ok && std::fabs(h->param - want.ta) < 1e-3 &&
          std::fabs(h->other_param - want.tb) < 1e-3 && h->distance <= want.d + 1e-4)
        matched = true;
    }
    EXPECT_TRUE(matched) << pc.what << ": brute force " << want.d << " at " << want.ta << ", "
                         << want.tb;
    // A second search adds nothing to segments that have a hit.
    const size_t before = hits.size();
    ASSERT_EQ(search_tree_pair(cubic.tree, arc.tree, wa, wb, pc.tol), 0);
    hits.clear();
    collect_hits(cubic.tree, &hits);
    EXPECT_EQ(hits.size(), before);
  }
}

// Two straight final segments crossing at their middles, and two parallel ones 0.01 apart
// (tolerance 0.05): kind 1 at the middles, kind 2 at the first segment's start.
TEST(SegmentClosestApproach, StraightSegments) {
  curve_with_tree a(3, surftest::polyline({0, 0, 0, 2, 0, 0}));
  curve_with_tree b(3, surftest::polyline({1, -1, 0, 1, 1, 0}));
  curve_with_tree c(3, surftest::polyline({0, 0.01, 0, 2, 0.01, 0}));
  const double w[2] = {0, 1};
  double pa, pb, A[3], B[3], d;
  int kind = -1;
  ASSERT_EQ(segment_closest_approach(a.tree, 0, b.tree, 0, w, w, 0.05, &pa, &pb, A, B, &d, &kind), 0);
  EXPECT_EQ(kind, 1);
  EXPECT_NEAR(pa, 0.5, 1e-6);
  EXPECT_NEAR(pb, 0.5, 1e-6);
  ASSERT_EQ(segment_closest_approach(a.tree, 0, c.tree, 0, w, w, 0.05, &pa, &pb, A, B, &d, &kind), 0);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(pa, 0.0);
  EXPECT_NEAR(d, 0.01, 1e-9);
  // The start lies within the tolerance but its foot falls outside b's window: not taken
  // at the start.
  const double wb[2] = {0.5, 1};
  ASSERT_EQ(segment_closest_approach(a.tree, 0, c.tree, 0, w, wb, 0.05, &pa, &pb, A, B, &d, &kind), 0);
  EXPECT_NE(pa, 0.0);
}

TEST(BuildCurveBoxTree, SegmentsByCurveType) {
  curve_with_tree s(3, surftest::polyline({0, 0, 0, 1, 0, 0, 1, 2, 0}));
  ASSERT_EQ(s.tree->count, 2);
  EXPECT_EQ(s.tree->segments[1].t0, 1.0);
  EXPECT_EQ(s.tree->segments[1].t1, 2.0);
  EXPECT_NEAR(s.tree->segments[1].start[4], 1.0, 1e-15);  // unit direction
  curve_box_tree* t = nullptr;
  gco::conic* empty = create_conic(0);
  EXPECT_EQ(build_curve_box_tree(empty, 2, &t), -1);  // no angle range
  EXPECT_EQ(build_curve_box_tree(empty, 7, &t), -1);
  EXPECT_EQ(t, nullptr);
  gco::conic* tmp = empty;
  free_conic(&tmp);
}

// Departure of two strings leaving a shared vertex at the origin at a small angle: along
// the first, the distance to the second grows as 0.1 / sqrt(1.01) per unit length.
TEST(EdgeDeparture, StringsLeavingAVertex) {
  reset_options();
  curve_with_tree a(3, surftest::polyline({0, 0, 0, 10, 0, 0}));
  curve_with_tree b(3, surftest::polyline({0, 0, 0, 10, 1, 0}));
  const double tol = 0.05, r2[2] = {0, 1};
  const double slope = 1.0 / std::sqrt(101.0);  // distance per unit of x
  double t1 = -1, t2 = -1;
  int code = -1;
  ASSERT_EQ(string_end_departure(a.tree, b.tree, 1, tol, r2, &t1, &t2, &code), 0);
  EXPECT_EQ(code, 2);
  EXPECT_NEAR(10.0 * t1 * slope, 1.01 * tol, 1e-9);
  // From the other end of a reversed copy: the same distance from the shared vertex.
  curve_with_tree ar(3, surftest::polyline({10, 0, 0, 0, 0, 0}));
  ASSERT_EQ(string_end_departure(ar.tree, b.tree, -1, tol, r2, &t1, &t2, &code), 0);
  EXPECT_NEAR(10.0 * (1.0 - t1) * slope, 1.01 * tol, 1e-9);

  // The general search brackets the same place: at t1 the curves are at least tol apart,
  // one bisection step nearer they are not.
  ASSERT_EQ(curve_end_departure(a.tree, b.tree, 1, tol, r2, &t1, &t2, &code), 0);
  EXPECT_EQ(code, 2);
  EXPECT_GE(10.0 * t1 * slope, tol);
  EXPECT_LT(10.0 * (t1 - 0.2 / 32) * slope, tol);

  // Collinear overlapping strings: the far end lies on the other curve, code 3 (no division
  // by its zero distance).
  curve_with_tree c(3, surftest::polyline({0, 0, 0, 5, 0, 0}));
  code = -1;
  ASSERT_EQ(string_end_departure(c.tree, a.tree, 1, tol, r2, &t1, &t2, &code), 0);
  EXPECT_EQ(code, 3);
  ASSERT_EQ(curve_end_departure(c.tree, a.tree, 1, tol, r2, &t1, &t2, &code), 0);
  EXPECT_EQ(code, 3);

  // Already apart at the vertex: code 1 at the shared end's parameter.
  curve_with_tree d(3, surftest::polyline({0, 0.2, 0, 10, 0.2, 0}));
  ASSERT_EQ(curve_end_departure(d.tree, a.tree, 1, tol, r2, &t1, &t2, &code), 0);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(t1, 0.0);

  // Not two strings.
  const double o[3] = {0, 1, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  curve_with_tree arc(2, surftest::arc(o, 1.0, x, y, -M_PI / 2, 0.0));
  EXPECT_EQ(string_end_departure(arc.tree, a.tree, 1, tol, r2, &t1, &t2, &code), -1);
}

// An arc tangent to a line at their shared vertex leaves it by r (1 - cos a) at angle a from
// the vertex; the departure parameter brackets the angle where that reaches tol.
TEST(EdgeDeparture, ArcLeavingItsTangentLine) {
  const double r = 2.0, tol = 0.01;
  const double o[3] = {0, r, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  // Angle -pi/2 is the vertex (0, 0, 0); the arc runs to angle 0.
  curve_with_tree arc(2, surftest::arc(o, r, x, y, -M_PI / 2, 0.0));
  curve_with_tree line(3, surftest::polyline({0, 0, 0, 4, 0, 0}));
  const double r2[2] = {0, 1};
  double t1, t2;
  int code = -1;
  ASSERT_EQ(curve_end_departure(arc.tree, line.tree, 1, tol, r2, &t1, &t2, &code), 0);
  EXPECT_EQ(code, 2);
  const double a_exact = std::acos(1.0 - tol / r);
  const double a = t1 + M_PI / 2;
  EXPECT_GE(a, a_exact - 1e-12);
  EXPECT_LT(a, a_exact + (M_PI / 4) / 32 + 1e-12);
  double p[3];
  arc.point(t1, p);
  EXPECT_NEAR(t2, p[0] / 4.0, 1e-6);
}

// Tangent lines of two edges whose ends lie 0.02 apart and whose curves meet again at
// (2, 0, 0): code 2 with both parameters there; lines crossing behind an end, or at the
// vertex itself, give code 0.
TEST(EdgeDeparture, EndTangentsCrossing) {
  curve_with_tree a(3, surftest::polyline({0, 0, 0, 10, 0, 0}));
  curve_with_tree b(3, surftest::polyline({0, 0.02, 0, 10, -0.08, 0}));
  const double P1[3] = {0, 0, 0}, D1[3] = {1, 0, 0}, P2[3] = {0, 0.02, 0}, D2[3] = {1, -0.01, 0};
  double t1 = -1, t2 = -1;
  int code = -1;
  ASSERT_EQ(end_tangents_crossing(P1, D1, P2, D2, 0.05, a.tree, b.tree, &t1, &t2, &code), 0);
  EXPECT_EQ(code, 2);
  EXPECT_NEAR(t1, 0.2, 1e-6);
  EXPECT_NEAR(t2, 0.2, 1e-6);
  const double back[3] = {-1, 0.01, 0};
  ASSERT_EQ(end_tangents_crossing(P1, D1, P2, back, 0.05, a.tree, b.tree, &t1, &t2, &code), 0);
  EXPECT_EQ(code, 0);
  const double D3[3] = {1, 0.3, 0};
  ASSERT_EQ(end_tangents_crossing(P1, D1, P1, D3, 0.05, a.tree, b.tree, &t1, &t2, &code), 0);
  EXPECT_EQ(code, 0);
}

}  // namespace
