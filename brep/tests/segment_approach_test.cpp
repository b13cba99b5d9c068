// Closest approach between two pcurve edge curves through their box trees (feet on the
// second curve by point inversion from the segment's middle), beside Open CASCADE's
// curve-curve extrema.
#include <gtest/gtest.h>

#include <GeomAPI_ExtremaCurveCurve.hxx>

#include <cmath>
#include <string>
#include <vector>

#include "brep/check/segment_tree.h"
#include "gco/records/pcurve.h"
#include "support/occt_oracle.h"
#include "support/surface_fixtures.h"

namespace {

struct tree_of {
  gco::pcurve* pc = nullptr;
  curve_box_tree* tree = nullptr;
  explicit tree_of(gco::pcurve* c) : pc(c) { EXPECT_EQ(build_curve_box_tree(pc, 6, &tree), 0); }
  ~tree_of() {
    free_curve_box_tree(&tree);
    void* v = pc;
    surftest::free_curve(6, &v);
  }
  tree_of(const tree_of&) = delete;
  tree_of& operator=(const tree_of&) = delete;
  double lo() const { return tree->segments[0].t0; }
  double hi() const { return tree->segments[tree->count - 1].t1; }
};

void all_hits(const curve_box_tree* t, std::vector<const segment_hit*>* out) {
  for (int i = 0; i < t->count; ++i) {
    if (t->segments[i].hit) out->push_back(t->segments[i].hit);
    if (t->segments[i].child) all_hits(t->segments[i].child, out);
  }
}

// A planar cubic, and, lifted off its plane by `lift`, a rational quadratic (an elliptic
// arc) or a cubic that each cross it once in the plane.
gco::pcurve* first_curve() {
  return surftest::nurbs(3, {0, 0, 0, 1, 1, 2, 0, 1, 2, -1, 0, 1, 3, 1, 0, 1}, {0, 0, 0, 1, 1, 1},
                         0);
}

gco::pcurve* second_curve(int which, double lift) {
  const double origin[3] = {0.25, -0.5, lift};
  if (which == 0)
    return surftest::nurbs(2, {0.5, -0.5, 0, 1, 1.5, 0.5, 0, 0.6, 2.5, 2.0, 0, 1},
                           {0, 0, 1, 1}, 1, origin);
  // A wavy cubic with an interior knot.
  return surftest::nurbs(3,
                         {1.2, -0.5, 0, 1, 1.0, 0.3, 0, 1, 1.4, 1.0, 0, 1, 1.1, 1.5, 0, 1, 1.6,
                          2.4, 0, 1},
                         {0, 0, 0, 0.7, 2, 2, 2}, 0, origin);
}

TEST(SegmentApproachOcct, PcurvePairsMatchCurveCurveExtrema) {
  struct row {
    int which;
    double lift;
    double tol;
    int kind;  // 0: no hit expected
  } rows[] = {
      {0, 0.0, 0.01, 1},   {0, 0.004, 0.01, 2}, {0, 0.05, 0.01, 0},
      {1, 0.0, 0.02, 1},   {1, 0.01, 0.02, 2},  {1, 0.3, 0.02, 0},
  };
  for (const row& r : rows) {
    tree_of a(first_curve());
    tree_of b(second_curve(r.which, r.lift));
    const std::string what = "curve " + std::to_string(r.which) + " lift " + std::to_string(r.lift);
    GeomAPI_ExtremaCurveCurve ext(oracle::to_occt_curve(*a.pc), oracle::to_occt_curve(*b.pc));
    ASSERT_GT(ext.NbExtrema(), 0) << what;
    const double want = ext.LowerDistance();
    double wa_t = 0.0, wb_t = 0.0;
    ext.LowerDistanceParameters(wa_t, wb_t);

    const double wa[2] = {a.lo(), a.hi()}, wb[2] = {b.lo(), b.hi()};
    ASSERT_EQ(search_tree_pair(a.tree, b.tree, wa, wb, r.tol), 0) << what;
    std::vector<const segment_hit*> hits;
    all_hits(a.tree, &hits);
    if (r.kind == 0) {
      EXPECT_GT(want, r.tol) << what;
      EXPECT_TRUE(hits.empty()) << what;
      continue;
    }
    ASSERT_LE(want, r.tol) << what;
    ASSERT_FALSE(hits.empty()) << what;
    const segment_hit* best = hits[0];
    for (const segment_hit* h : hits) {
      // Every hit's points lie on their curves at their parameters.
      double p[3], q[3];
      ASSERT_EQ(eval_box_curve(a.pc, 6, h->param, 0, p), 0);
      ASSERT_EQ(eval_box_curve(b.pc, 6, h->other_param, 0, q), 0);
      EXPECT_NEAR(surftest::distance(p, h->point), 0.0, 1e-9) << what;
      EXPECT_NEAR(surftest::distance(q, h->other_point), 0.0, 1e-9) << what;
      EXPECT_NEAR(h->distance, surftest::distance(p, q), 1e-9) << what;
      EXPECT_LE(h->distance, r.tol) << what;
      if (h->distance < best->distance) best = h;
    }
    EXPECT_GE(best->distance, want - 1e-9) << what;
    EXPECT_NEAR(best->param, wa_t, 1e-3) << what;
    EXPECT_NEAR(best->other_param, wb_t, 1e-3) << what;
    if (r.kind == 2) {
      EXPECT_EQ(best->kind, 2) << what;
      EXPECT_NEAR(best->distance, want, 1e-7) << what;
    } else if (best->kind == 1) {
      EXPECT_LT(best->distance, 1e-8) << what;
    } else {
      // A crossing just past a leaf segment's start is taken at that start, within the
      // tolerance, as a near approach.
      EXPECT_EQ(best->kind, 2) << what;
      EXPECT_LT(best->distance, 1e-4) << what;
    }
  }
}

}  // namespace
