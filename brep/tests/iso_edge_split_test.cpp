// Iso-line splits of face uses: a zigzag edge between two plane faces cut three times at
// u = 2 (pieces on one side each, new edges, vertices and curve pieces, the mating face cut
// at the same points), a failure after two splits that leaves the block as at the call, the
// decision of each parameter near the ends of the edge's 3D curve, and the collapse test
// of uv pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/check/topology_check.h"
#include "brep/faces/iso_split.h"
#include "brep/faces/iso_split_faces.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_range.h"
#include "support/seam_fixtures.h"

namespace {

gco::face* face_of(gco_block& b, int id) { return static_cast<gco::face*>(b.slots[id].record); }
gco::edge* edge_of(gco_block& b, int id) { return static_cast<gco::edge*>(b.slots[id].record); }

double coord(const gco::pcurve* pc, int i, int c) { return pc->points[4 * i + c] + pc->origin[c]; }

// 1 all control points at u <= a, 2 all at u >= a (within 1e-9), 0 both.
int side_of(const gco::pcurve* pc, double a) {
  bool lo = true, hi = true;
  for (int i = 0; i < pc->npoints; ++i) {
    lo = lo && coord(pc, i, 0) <= a + 1e-9;
    hi = hi && coord(pc, i, 0) >= a - 1e-9;
  }
  return lo ? 1 : hi ? 2 : 0;
}

class IsoEdgeSplit : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    degenerate_surface_split_mode = 0;
  }
  void TearDown() override {
    reset_options();
    degenerate_surface_split_mode = 0;
  }
};

TEST_F(IsoEdgeSplit, ZigzagCutThreeTimesAtTheLine) {
  seamfix::fixture_block fb;
  const auto z = seamfix::add_plane_zigzag(&fb.b);
  const int T = fb.b.count;
  int top = T, count = 3;
  const double at[3] = {0.5, 1.5, 2.5};
  ASSERT_EQ(split_iso_edge_use_at_params(&fb.b, z.A, &top, &count, at, 0, 0, 1, 2.0), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(top, T + 9);
  // Splits from the last parameter: new vertices at v 2.5, 1.5, 0.5 on the line.
  const double vs[3] = {2.5, 1.5, 0.5};
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(*static_cast<int32_t*>(fb.b.slots[T + 3 * s].record), GCO_EDGE);
    EXPECT_EQ(*static_cast<int32_t*>(fb.b.slots[T + 3 * s + 2].record), GCO_PCURVE);
    auto* v = static_cast<gco::vertex*>(fb.b.slots[T + 3 * s + 1].record);
    EXPECT_NEAR(v->org[0], 2.0, 1e-12);
    EXPECT_NEAR(v->org[1], vs[s], 1e-12);
  }
  // Face A: four pieces alternating sides, the edges in order along the zigzag.
  gco::face* A = face_of(fb.b, z.A);
  ASSERT_EQ(A->nedges[0], 7);
  const int order[4] = {z.Z, T + 6, T + 3, T};
  const int sides[4] = {1, 2, 1, 2};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(A->edgeptr[k], order[k]) << k;
    EXPECT_EQ(side_of(A->edgecurve[k], 2.0), sides[k]) << k;
  }
  // Face B, which uses the zigzag backwards, is cut at the same points.
  gco::face* B = face_of(fb.b, z.B);
  ASSERT_EQ(B->nedges[0], 7);
  const int border[4] = {T, T + 3, T + 6, z.Z};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(B->edgeptr[k], border[k]) << k;
    EXPECT_EQ(side_of(B->edgecurve[k], 2.0), sides[3 - k]) << k;
  }
  // The 3D pieces run vertex to vertex.
  for (int e : {z.Z, T, T + 3, T + 6}) {
    double ends[6];
    auto* pc = static_cast<gco::pcurve*>(fb.b.slots[edge_of(fb.b, e)->curvid].record);
    ASSERT_EQ(get_pcurve_end_points(pc, ends), 0);
    for (int end = 0; end < 2; ++end) {
      auto* v = static_cast<gco::vertex*>(fb.b.slots[edge_of(fb.b, e)->vertid[end]].record);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(ends[3 * end + c], v->org[c], 1e-9) << e;
    }
  }
  EXPECT_LT(seamfix::max_uv_end_gap(&fb.b, z.A), 1e-9);
  EXPECT_LT(seamfix::max_uv_end_gap(&fb.b, z.B), 1e-9);
  EXPECT_EQ(check_brep_topology(&fb.b, z.solid), 0);
}

TEST_F(IsoEdgeSplit, SplitPointFollowsTheTangentUnlessTheCurveRunsAlongTheLine) {
  // At parameter 0.45 a curve lies 0.001 short of u = 2. A steep one (du a five-hundredth
  // of dv) keeps its v; a slanted one moves along its tangent onto the line.
  struct row {
    std::vector<double> uv;
    double v;
  };
  const std::vector<row> rows = {{{1.99, 0, 2.01, 10}, 4.5}, {{1.909, 0, 2.109, 1}, 0.45 + 0.005}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.v);
    seamfix::fixture_block fb;
    const auto z = seamfix::add_plane_pair(&fb.b, r.uv);
    const int T = fb.b.count;
    int top = T, count = 1;
    const double at = 0.45;
    ASSERT_EQ(split_iso_edge_use_at_params(&fb.b, z.A, &top, &count, &at, 0, 0, 1, 2.0), 0);
    ASSERT_EQ(count, 1);
    gco::face* A = face_of(fb.b, z.A);
    const gco::pcurve* first = A->edgecurve[0];
    EXPECT_EQ(coord(first, first->npoints - 1, 0), 2.0);
    EXPECT_NEAR(coord(first, first->npoints - 1, 1), r.v, 1e-12);
    EXPECT_EQ(coord(A->edgecurve[1], 0, 0), 2.0);
    EXPECT_EQ(check_brep_topology(&fb.b, z.solid), 0);
  }
}

TEST_F(IsoEdgeSplit, WholeFaceCutAtTheLineThroughTheIsoSplit) {
  // The iso split of the face's edges finds the zigzag's three crossings and the bottom
  // side's one, and hands each use to the use split.
  seamfix::fixture_block fb;
  const auto z = seamfix::add_plane_zigzag(&fb.b);
  const int T = fb.b.count;
  int top = T;
  ASSERT_EQ(split_face_edges_at_iso(&fb.b, z.A, &top, 1, 2.0, 5e-6), 0);
  EXPECT_EQ(top, T + 12);
  gco::face* A = face_of(fb.b, z.A);
  ASSERT_EQ(A->nedges[0], 8);
  for (int k = 0; k < 8; ++k) EXPECT_NE(side_of(A->edgecurve[k], 2.0), 0) << k;
  EXPECT_EQ(face_of(fb.b, z.B)->nedges[0], 7);
  EXPECT_LT(seamfix::max_uv_end_gap(&fb.b, z.A), 1e-9);
  EXPECT_LT(seamfix::max_uv_end_gap(&fb.b, z.B), 1e-9);
  EXPECT_EQ(check_brep_topology(&fb.b, z.solid), 0);
}

TEST_F(IsoEdgeSplit, FailureAfterTwoSplitsLeavesTheBlockAsAtTheCall) {
  seamfix::fixture_block fb;
  const auto z = seamfix::add_plane_zigzag(&fb.b);
  const std::string before = seamfix::brep_state(&fb.b);
  const int T = fb.b.count;
  int top = T, count = 3;
  // The first parameter lies before the uv curve's start: the uv curve cannot be cut there,
  // after the splits at 2.5 and 1.5 were made.
  const double at[3] = {-0.3, 1.5, 2.5};
  EXPECT_EQ(split_iso_edge_use_at_params(&fb.b, z.A, &top, &count, at, 0, 0, 1, 2.0), -1);
  EXPECT_EQ(top, T);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(fb.b.count, T);
  EXPECT_EQ(seamfix::brep_state(&fb.b), before);
  EXPECT_EQ(check_brep_topology(&fb.b, z.solid), 0);
}

TEST_F(IsoEdgeSplit, ParameterDecisionNearTheCurveEnds) {
  // The zigzag's 3D curve runs 0..3 (e3 3e-6); its start is (1, 0, 0).
  struct row {
    const char* name;
    double tc, r;
    int expect;
  };
  const std::vector<row> rows = {
      {"interior", 1.5, 0.0, 1},
      {"within e3 of the start", 1e-6, 0.0, 0},
      {"within 100 e3, end point far", 2e-4, 1e-4, 1},
      {"within 100 e3, end point near", 2e-4, 1e-3, 0},
      {"before the curve", -0.1, 0.0, -1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    seamfix::fixture_block fb;
    const auto z = seamfix::add_plane_zigzag(&fb.b);
    // The uv parameter stays clear of the uv curve's ends, so the 3D curve decides.
    const double q[3] = {2.0, 0.5, 0.0};
    EXPECT_EQ(check_iso_split_param(&fb.b, z.A, 0, 0, 0.5, z.Z_curve, r.tc, r.r, q), r.expect);
    if (r.expect == 0) {
      // No split: the uv curve is trimmed at the parameter and starts at q, and so does the
      // end of the use before it.
      gco::face* A = face_of(fb.b, z.A);
      double lo = 0, hi = 0;
      get_pcurve_extents(A->edgecurve[0], &lo, &hi);
      EXPECT_NEAR(lo, 0.5, 1e-12);
      EXPECT_EQ(coord(A->edgecurve[0], 0, 0), 2.0);
      EXPECT_EQ(coord(A->edgecurve[0], 0, 1), 0.5);
      const gco::pcurve* prev = A->edgecurve[3];
      EXPECT_EQ(coord(prev, prev->npoints - 1, 0), 2.0);
      EXPECT_EQ(coord(prev, prev->npoints - 1, 1), 0.5);
    }
  }
}

TEST_F(IsoEdgeSplit, SplitAtAUvCurveEndMovesEndsAndTakesNoIds) {
  seamfix::fixture_block fb;
  const auto z = seamfix::add_plane_zigzag(&fb.b);
  const int T = fb.b.count;
  int top = T, count = 1;
  // A crossing within 1e-6 of the uv range from the curve's end.
  const double at = 3.0 - 1e-6;
  ASSERT_EQ(split_iso_edge_use_at_params(&fb.b, z.A, &top, &count, &at, 0, 0, 1, 2.999999),
            0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(top, T);
  EXPECT_EQ(face_of(fb.b, z.A)->nedges[0], 4);
  EXPECT_EQ(face_of(fb.b, z.B)->nedges[0], 4);
  EXPECT_LT(seamfix::max_uv_end_gap(&fb.b, z.A), 1e-5);
  EXPECT_EQ(check_brep_topology(&fb.b, z.solid), 0);
}

TEST_F(IsoEdgeSplit, CollapsedPieceAtAnEdgeEndLosesItsEdge) {
  const double at = 0.5;  // v 0.75, on the part of G's uv curve along the apex line
  for (int mode : {1, 0}) {
    SCOPED_TRACE(mode);
    seamfix::fixture_block fb;
    const auto c = seamfix::add_cone_sector(&fb.b);
    degenerate_surface_split_mode = mode;
    const int T = fb.b.count;
    int top = T, count = 1;
    const int r = split_iso_edge_use_at_params(&fb.b, c.face, &top, &count, &at, 0, 0, 2, 0.75);
    gco::face* f = face_of(fb.b, c.face);
    if (mode == 1) {
      // The piece at the apex (the edge's start) becomes a use without edge geometry; G keeps
      // the rest and no ids are taken.
      ASSERT_EQ(r, 0);
      EXPECT_EQ(count, 1);
      EXPECT_EQ(top, T);
      ASSERT_EQ(f->nedges[0], 5);
      EXPECT_EQ(f->edgeptr[0], 0);
      EXPECT_EQ(f->edgeptr[1], c.G);
      EXPECT_EQ(coord(f->edgecurve[0], f->edgecurve[0]->npoints - 1, 1), 0.75);
      EXPECT_EQ(coord(f->edgecurve[1], 0, 1), 0.75);
      EXPECT_LT(seamfix::max_uv_end_gap(&fb.b, c.face), 1e-9);
      EXPECT_EQ(check_brep_topology(&fb.b, c.solid), 0);
    } else {
      // Without the mode the split lies at the edge's start: nothing is split.
      EXPECT_EQ(r, 0);
      EXPECT_EQ(count, 0);
      EXPECT_EQ(top, T);
      EXPECT_EQ(f->nedges[0], 4);
      EXPECT_LT(seamfix::max_uv_end_gap(&fb.b, c.face), 1e-9);
      EXPECT_EQ(check_brep_topology(&fb.b, c.solid), 0);
    }
  }
}

TEST_F(IsoEdgeSplit, CollapsedPiecesOnTheSurface) {
  seamfix::fixture_block fb;
  const auto c = seamfix::add_cone_apex(&fb.b);
  gco::face* f = face_of(fb.b, c.face);
  // The apex loop's uv line maps to one point; the circle's does not, but a tiny piece of it
  // does within a large distance.
  EXPECT_EQ(pcurve_is_degenerate_on_surface(&fb.b, c.cone, f->edgecurve[1], 1e-9), 1);
  EXPECT_EQ(pcurve_is_degenerate_on_surface(&fb.b, c.cone, f->edgecurve[0], 0.01), 0);
  EXPECT_EQ(uv_piece_is_degenerate_on_surface(&fb.b, c.cone, f->edgecurve[0], 0.0, 1e-4, 0.01),
            1);
  EXPECT_EQ(pcurve_is_degenerate_on_surface(&fb.b, 9999, f->edgecurve[0], 0.01), -1);
}

}  // namespace
