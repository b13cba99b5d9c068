// Face width and self-intersection checks on plane faces of straight edges: a figure-eight
// loop crossing itself, a strip whose long edges lie d apart, a sliver whose findings give
// way to its width, two lobes joined at one vertex, and the edge-edge width of a spike.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brep/check/check_values.h"
#include "brep/check/face_width.h"
#include "brep/check/segment_tree.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/typed_attributes.h"
#include "support/face_fixtures.h"
#include "support/tol_fixtures.h"

namespace {

class FaceWidth : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
};

// One box tree per edge of the face's loop, freed with the holder.
struct trees_of {
  std::vector<curve_box_tree*> t;
  trees_of(gco_block* b, const tolfix::made& fx) {
    for (int c : fx.curves) {
      curve_box_tree* tree = nullptr;
      EXPECT_EQ(build_curve_box_tree(b->slots[c].record, b->slots[c].header->type, &tree), 0);
      t.push_back(tree);
    }
  }
  ~trees_of() {
    for (curve_box_tree*& x : t) free_curve_box_tree(&x);
  }
};

// Every attribute of the code on the entity, as its doubles.
std::vector<std::vector<double>> attrs(gco_block* b, int id, int code) {
  std::vector<std::vector<double>> out;
  int index = -1;
  while (find_next_attribute(b, id, code, &index) == 0) {
    int n = 0;
    get_attribute_length(b, id, index, &n);
    std::vector<double> v(n);
    get_attr_doubles(b, id, index, &n, v.data());
    out.push_back(v);
  }
  return out;
}

// A bow tie: (0,0) -> (2,2) -> (2,0) -> (0,2) -> back; its diagonals cross at (1,1).
TEST_F(FaceWidth, FigureEightCrossesOnceAtItsCentre) {
  facefix::fixture_block fb;
  const tolfix::made fx = tolfix::add_planar_loop(&fb.b, {0, 0, 2, 2, 2, 0, 0, 2}, {0, 1, 2, 3});
  trees_of tr(&fb.b, fx);
  EXPECT_EQ(check_face_self_intersect(&fb.b, fx.faces[0], tr.t, 0.01), 0);
  const auto hits = attrs(&fb.b, fx.faces[0], CHECK_FACE_SELF_INTERSECT);
  ASSERT_EQ(hits.size(), 1u);
  ASSERT_EQ(hits[0].size(), 5u);
  EXPECT_EQ((int)hits[0][0], fx.curves[0]);
  EXPECT_EQ((int)hits[0][1], fx.curves[2]);
  EXPECT_NEAR(hits[0][2], 1.0, 1e-6);
  EXPECT_NEAR(hits[0][3], 1.0, 1e-6);
  EXPECT_NEAR(hits[0][4], 0.0, 1e-9);
  EXPECT_TRUE(attrs(&fb.b, fx.faces[0], CHECK_FACE_MIN_WIDTH).empty());
}

// A 4 x d strip: its long edges (no shared vertex) come within d of each other; its corners
// (right angles at shared vertices) give nothing.
TEST_F(FaceWidth, StripGivesMinWidthOfItsGap) {
  for (double d : {0.02, 0.05}) {
    SCOPED_TRACE(d);
    facefix::fixture_block fb;
    const tolfix::made fx = tolfix::add_planar_loop(&fb.b, {0, 0, 4, 0, 4, d, 0, d}, {0, 1, 2, 3});
    trees_of tr(&fb.b, fx);
    EXPECT_EQ(check_face_self_intersect(&fb.b, fx.faces[0], tr.t, 0.1), 0);
    EXPECT_TRUE(attrs(&fb.b, fx.faces[0], CHECK_FACE_SELF_INTERSECT).empty());
    const auto mw = attrs(&fb.b, fx.faces[0], CHECK_FACE_MIN_WIDTH);
    ASSERT_EQ(mw.size(), 1u);
    ASSERT_EQ(mw[0].size(), 9u);
    EXPECT_EQ((int)mw[0][0], fx.curves[0]);
    EXPECT_EQ((int)mw[0][1], fx.curves[2]);
    EXPECT_NEAR(mw[0][2], d, 1e-9);
    EXPECT_NEAR(mw[0][4], 0.0, 1e-9);  // on the bottom edge
    EXPECT_NEAR(mw[0][7], d, 1e-9);    // on the top edge
    EXPECT_NEAR(mw[0][3], mw[0][6], 1e-9);
  }
}

// A face found to be a sliver keeps only its sliver width.
TEST_F(FaceWidth, SliverLosesOtherFindings) {
  facefix::fixture_block fb;
  const double d = 0.02;
  const tolfix::made fx = tolfix::add_planar_loop(&fb.b, {0, 0, 4, 0, 4, d, 0, d}, {0, 1, 2, 3});
  trees_of tr(&fb.b, fx);
  const int face = fx.faces[0];
  ASSERT_EQ(check_face_self_intersect(&fb.b, face, tr.t, 0.1), 0);
  const double cross[5] = {(double)fx.curves[0], (double)fx.curves[2], 1, 0, 0};
  const double widths[4] = {d, 0.2, d, 0.2};
  ASSERT_EQ(attach_check_doubles(&fb.b, face, CHECK_FACE_SELF_INTERSECT, 5, cross), 0);
  ASSERT_EQ(attach_check_doubles(&fb.b, face, CHECK_FACE_EDGE_EDGE_WIDTH, 4, widths), 0);
  ASSERT_EQ(attach_check_doubles(&fb.b, face, CHECK_FACE_SLIVER_WIDTH, 1, &d), 0);
  EXPECT_EQ(clean_face_findings(&fb.b, face, 0.1), 0);
  EXPECT_EQ(attrs(&fb.b, face, CHECK_FACE_SLIVER_WIDTH).size(), 1u);
  EXPECT_TRUE(attrs(&fb.b, face, CHECK_FACE_SELF_INTERSECT).empty());
  EXPECT_TRUE(attrs(&fb.b, face, CHECK_FACE_MIN_WIDTH).empty());
  EXPECT_TRUE(attrs(&fb.b, face, CHECK_FACE_EDGE_EDGE_WIDTH).empty());
}

// Without a sliver, a small edge-edge width takes away the near approach it explains.
TEST_F(FaceWidth, NarrowUseExplainsMinWidth) {
  facefix::fixture_block fb;
  const double d = 0.02;
  const tolfix::made fx = tolfix::add_planar_loop(&fb.b, {0, 0, 4, 0, 4, d, 0, d}, {0, 1, 2, 3});
  trees_of tr(&fb.b, fx);
  const int face = fx.faces[0];
  ASSERT_EQ(check_face_self_intersect(&fb.b, face, tr.t, 0.1), 0);
  ASSERT_EQ(attrs(&fb.b, face, CHECK_FACE_MIN_WIDTH).size(), 1u);
  const double widths[4] = {0.2, 0.05, 0.2, 0.2};  // the right end, next to both long edges
  ASSERT_EQ(attach_check_doubles(&fb.b, face, CHECK_FACE_EDGE_EDGE_WIDTH, 4, widths), 0);
  EXPECT_EQ(clean_face_findings(&fb.b, face, 0.1), 0);
  EXPECT_TRUE(attrs(&fb.b, face, CHECK_FACE_MIN_WIDTH).empty());
  EXPECT_EQ(attrs(&fb.b, face, CHECK_FACE_EDGE_EDGE_WIDTH).size(), 1u);
}

// Two triangles joined at the origin, both anticlockwise: the loop falls into two parts.
TEST_F(FaceWidth, TwoLobesSplitAtTheirVertex) {
  facefix::fixture_block fb;
  const tolfix::made fx = tolfix::add_planar_loop(
      &fb.b, {0, 0, 2, -1, 2, 1, -2, 1, -2, -1}, {0, 1, 2, 0, 3, 4});
  int a = 0, b = 0, v = 0;
  EXPECT_EQ(check_split_domains(&fb.b, fx.faces[0], &a, &b, &v), 1);
  EXPECT_EQ(a, fx.edges[3]);
  EXPECT_EQ(b, fx.edges[0]);
  EXPECT_EQ(v, fx.vertices[0]);
  auto* f = static_cast<gco::face*>(fb.b.slots[fx.faces[0]].record);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(f->edgecurve[k], nullptr);  // made and freed again
  const double found[3] = {(double)a, (double)b, (double)v};
  ASSERT_EQ(attach_check_doubles(&fb.b, fx.faces[0], CHECK_FACE_SPLIT_DOMAINS, 3, found), 0);
  const auto split = attrs(&fb.b, fx.faces[0], CHECK_FACE_SPLIT_DOMAINS);
  ASSERT_EQ(split.size(), 1u);
  EXPECT_EQ(split[0], std::vector<double>(found, found + 3));

  // One lobe turned round: the parts run opposite ways and the loop is one domain.
  facefix::fixture_block fb2;
  const tolfix::made fx2 = tolfix::add_planar_loop(
      &fb2.b, {0, 0, 2, -1, 2, 1, -2, -1, -2, 1}, {0, 1, 2, 0, 3, 4});
  EXPECT_EQ(check_split_domains(&fb2.b, fx2.faces[0], &a, &b, &v), 0);
  // A plain triangle never passes a vertex twice.
  facefix::fixture_block fb3;
  const tolfix::made fx3 = tolfix::add_planar_loop(&fb3.b, {0, 0, 2, 0, 1, 1}, {0, 1, 2});
  EXPECT_EQ(check_split_domains(&fb3.b, fx3.faces[0], &a, &b, &v), 0);
}

// A spike on a block: two edges of length 5 leave the apex almost together and end 0.3
// apart; with tol 0.5 each reads just under 0.3 against the other, every other use 2 tol.
TEST_F(FaceWidth, SpikeEdgeEdgeWidths) {
  facefix::fixture_block fb;
  const double h = 0.15, L = std::sqrt(25.0 - h * h);
  const tolfix::made fx = tolfix::add_planar_loop(
      &fb.b, {0, 0, L, -h, L, -3, L + 5, -3, L + 5, 3, L, 3, L, h}, {0, 1, 2, 3, 4, 5, 6});
  const int face = fx.faces[0];
  for (int use = 0; use < 7; ++use) {
    SCOPED_TRACE(use);
    double w = -1;
    ASSERT_EQ(edge_edge_width(&fb.b, face, use, 0.5, &w), 0);
    if (use == 0 || use == 6) {
      EXPECT_LT(w, 0.3);
      EXPECT_GT(w, 0.29);
    } else {
      EXPECT_EQ(w, 1.0);
    }
  }
  double w = -1;
  ASSERT_EQ(edge_edge_width(&fb.b, face, -1, 0.5, &w), 0);
  EXPECT_EQ(w, 0.0);
}

}  // namespace
