// Edge merging within faces: sliver faces closed up (a triangle with a short side, a long
// quadrilateral whose corner edges end 0.5 tol or 5 tol apart), an edge split at a point,
// seam edges used twice in one loop (spike, bridge to a hole, a part without geometry), and
// the refusals. Every result is checked by the topology check and by the geometry left: each
// edge's curve ends lie on its vertices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "brep/check/edge_merge.h"
#include "brep/check/topology_check.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_range.h"
#include "support/log_capture.h"
#include "support/split_fixtures.h"

namespace {

constexpr double kTol = 0.01;

gco::face* face_of(gco_block& b, int id) { return static_cast<gco::face*>(b.slots[id].record); }
gco::edge* edge_of(gco_block& b, int id) { return static_cast<gco::edge*>(b.slots[id].record); }
gco::vertex* vertex_of(gco_block& b, int id) {
  return static_cast<gco::vertex*>(b.slots[id].record);
}

double dist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

std::vector<int> uses(gco_block& b, int face) {
  gco::face* f = face_of(b, face);
  return std::vector<int>(f->edgeptr, f->edgeptr + face_edge_use_count(f));
}

std::vector<int> solid_faces(gco_block& b, int solid) {
  auto* s = static_cast<gco::bsolid*>(b.slots[solid].record);
  return std::vector<int>(s->faceid, s->faceid + bsolid_face_count(s));
}

// Every edge used by the solid's faces has curve ends within `gap` of its vertices, and
// every vertex it names is still a vertex.
void expect_edges_meet_vertices(gco_block& b, int solid, double gap) {
  for (int fid : solid_faces(b, solid)) {
    for (int e : uses(b, fid)) {
      if (e <= 0) continue;
      gco::edge* er = edge_of(b, e);
      ASSERT_NE(er, nullptr) << e;
      double ends[6];
      ASSERT_EQ(curve_end_points_by_id(&b, er->curvid, ends), 0) << e;
      for (int k = 0; k < 2; ++k) {
        gco::vertex* v = vertex_of(b, er->vertid[k]);
        ASSERT_NE(v, nullptr) << e;
        EXPECT_LT(dist(ends + 3 * k, v->org), gap) << "edge " << e << " end " << k;
      }
    }
  }
}

class EdgeMerge : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
  }
};

// The short side goes, then the two-edge face: its first edge is replaced by its second in
// the face below, which now borders the face above directly. The plane the three faces share
// stays.
TEST_F(EdgeMerge, SliverTriangleWithAShortSideDisappears) {
  splitfix::fixture_block fb;
  gco_block& b = fb.b;
  const auto ps = splitfix::add_sliver_triangle(&b, kTol);
  ASSERT_EQ(check_brep_topology(&b, ps.solid), 0);
  const int lower = ps.faces[0], sliver = ps.faces[1], upper = ps.faces[2];
  const int a = ps.edges[0], e_b = ps.edges[1], s = ps.edges[2];
  ASSERT_EQ(merge_face_edges(&b, ps.solid, sliver, kTol), 0);
  EXPECT_EQ(b.slots[sliver].record, nullptr);
  EXPECT_EQ(b.slots[a].record, nullptr);
  EXPECT_EQ(b.slots[s].record, nullptr);
  EXPECT_NE(b.slots[ps.plane].record, nullptr);
  EXPECT_EQ(solid_faces(b, ps.solid), (std::vector<int>{lower, upper}));
  const std::vector<int> lu = uses(b, lower);
  ASSERT_EQ(lu.size(), 4u);
  EXPECT_EQ(lu[2], e_b);
  EXPECT_EQ(face_of(b, lower)->direction[2], -1);
  gco::edge* eb = edge_of(b, e_b);
  EXPECT_EQ(eb->nface, 2);
  EXPECT_TRUE((eb->faceid[0] == lower && eb->faceid[1] == upper) ||
              (eb->faceid[0] == upper && eb->faceid[1] == lower));
  EXPECT_EQ(check_brep_topology(&b, ps.solid), 0);
  expect_edges_meet_vertices(b, ps.solid, kTol);
}

// The sharp corner of a long quadrilateral sliver: far ends 0.5 tol apart are merged at once
// (they meet at their midpoint); 5 tol apart, the longer edge is first split where the other
// one's far end projects onto it. Either way the sliver goes and the faces on both sides
// share the corner's edge.
TEST_F(EdgeMerge, QuadrilateralSliverClosesAtItsSharpCorner) {
  struct quad_case {
    double gap;
    int added;  // slots of the split
  };
  for (const quad_case& c : {quad_case{0.5 * kTol, 0}, quad_case{5 * kTol, 3}}) {
    splitfix::fixture_block fb;
    gco_block& b = fb.b;
    const auto ps = splitfix::add_quad_sliver(&b, kTol, c.gap);
    ASSERT_EQ(check_brep_topology(&b, ps.solid), 0) << c.gap;
    const int lower = ps.faces[0], sliver = ps.faces[1], upper = ps.faces[2];
    const int a = ps.edges[0];
    const double P1[3] = {10, 0, 0}, P2[3] = {10 - c.gap, 0.3 * kTol, 0};
    const int n = b.count;
    ASSERT_EQ(merge_face_edges(&b, ps.solid, sliver, kTol), 0) << c.gap;
    EXPECT_EQ(b.count, n + c.added) << c.gap;
    EXPECT_EQ(b.slots[sliver].record, nullptr) << c.gap;
    EXPECT_EQ(solid_faces(b, ps.solid), (std::vector<int>{lower, upper})) << c.gap;
    // The edge from the corner is used by both faces now.
    gco::edge* ea = edge_of(b, a);
    ASSERT_NE(ea, nullptr);
    EXPECT_EQ(ea->nface, 2);
    const std::vector<int> uu = uses(b, upper);
    EXPECT_NE(std::find(uu.begin(), uu.end(), a), uu.end()) << c.gap;
    const double* far = vertex_of(b, ea->vertid[1])->org;
    if (c.added == 0) {
      // The far ends met at their midpoint.
      const double mid[3] = {0.5 * (P1[0] + P2[0]), 0.5 * (P1[1] + P2[1]), 0};
      EXPECT_LT(dist(far, mid), 1e-12);
    } else {
      // The corner piece of the split edge ends near the other edge's far end.
      EXPECT_LT(dist(far, P2), kTol) << c.gap;
    }
    EXPECT_EQ(check_brep_topology(&b, ps.solid), 0) << c.gap;
    expect_edges_meet_vertices(b, ps.solid, 1.01 * kTol);
  }
}

// An edge split at a point: curve, edge and vertex appended in that order, the new vertex on
// the edge at the point's foot, both faces one use more (the reversed use with the new edge
// first). A point within tol of an end vertex is refused.
TEST_F(EdgeMerge, SplitEdgeAtPoint) {
  splitfix::fixture_block fb;
  gco_block& b = fb.b;
  const auto ps = splitfix::add_quad_sliver(&b, kTol, 5 * kTol);
  const int a = ps.edges[0];
  const int n = b.count;
  const double near_end[3] = {10 - 0.5 * kTol, 0.001, 0};
  EXPECT_EQ(split_edge_at_point(&b, a, near_end, kTol), -1);
  EXPECT_EQ(b.count, n);

  const double p[3] = {6.5, 0.002, 0};
  ASSERT_EQ(split_edge_at_point(&b, a, p, kTol), 0);
  ASSERT_EQ(b.count, n + 3);
  EXPECT_EQ(b.slots[n].header->type, GCO_STRING);
  EXPECT_EQ(b.slots[n + 1].header->type, GCO_EDGE);
  EXPECT_EQ(b.slots[n + 2].header->type, GCO_VERTEX);
  const double foot[3] = {6.5, 0, 0};
  EXPECT_LT(dist(vertex_of(b, n + 2)->org, foot), 1e-9);
  EXPECT_EQ(edge_of(b, a)->vertid[1], n + 2);
  EXPECT_EQ(edge_of(b, n + 1)->vertid[0], n + 2);
  EXPECT_EQ(edge_of(b, n + 1)->vertid[1], ps.vertices[1]);
  EXPECT_EQ(edge_of(b, n + 1)->curvid, n);
  EXPECT_EQ(uses(b, ps.faces[1])[0], a);
  EXPECT_EQ(uses(b, ps.faces[1])[1], n + 1);
  EXPECT_EQ(uses(b, ps.faces[0])[2], n + 1);
  EXPECT_EQ(uses(b, ps.faces[0])[3], a);
  EXPECT_EQ(check_brep_topology(&b, ps.solid), 0);
  expect_edges_meet_vertices(b, ps.solid, 1e-9);
}

// A seam edge used twice in one loop: next to each other it is a spike and goes with the
// vertex at its tip; apart, the loop splits into two (a part without edge geometry becoming
// a loop of the vertex where it meets the edge). Either way its 3D curve goes with it.
TEST_F(EdgeMerge, SeamEdgeUsedTwiceInOneLoop) {
  struct seam_case {
    splitfix::seam_kind kind;
    std::vector<int> nedges;
    int tip_stays;  // the vertex at (1, 1) keeps a record
  };
  const seam_case cases[] = {{splitfix::seam_kind::spike, {4}, 0},
                             {splitfix::seam_kind::bridge, {4, 4}, 1},
                             {splitfix::seam_kind::pole_part, {4, 1}, 1}};
  for (const auto& c : cases) {
    splitfix::fixture_block fb;
    gco_block& b = fb.b;
    const auto ps = splitfix::add_seam_face(&b, c.kind);
    ASSERT_EQ(check_brep_topology(&b, ps.solid), 0);
    const int s = ps.edges[4], tip = ps.vertices[4], base = ps.vertices[0];
    const int seam_curve = edge_of(b, s)->curvid;
    ASSERT_NE(b.slots[seam_curve].record, nullptr);
    testlog::captured_log log;
    ASSERT_EQ(split_loop_at_double_edge(&b, s), 0);
    gco::face* f = face_of(b, ps.faces[0]);
    EXPECT_EQ(std::vector<int>(f->nedges, f->nedges + f->ndom), c.nedges);
    EXPECT_EQ(b.slots[s].record, nullptr);
    // The seam's curve goes with it: no generator is left that no edge uses.
    EXPECT_EQ(b.slots[seam_curve].record, nullptr);
    EXPECT_EQ(b.slots[seam_curve].header->type, 0);
    EXPECT_NE(b.slots[edge_of(b, ps.edges[0])->curvid].record, nullptr);
    EXPECT_EQ(b.slots[tip].record != nullptr, c.tip_stays != 0);
    gco::vertex* v0 = vertex_of(b, base);
    EXPECT_EQ(std::count(v0->edgelist, v0->edgelist + v0->ncurves, s), 0);
    const std::vector<int> u = uses(b, ps.faces[0]);
    EXPECT_EQ(std::count(u.begin(), u.end(), s), 0);
    if (c.kind == splitfix::seam_kind::pole_part) {
      EXPECT_EQ(u.back(), -tip);
    }
    EXPECT_EQ(log.text().find("Inconsistency"), std::string::npos);
    EXPECT_EQ(check_brep_topology(&b, ps.solid), 0);
  }
}

TEST_F(EdgeMerge, Refusals) {
  splitfix::fixture_block fb;
  gco_block& b = fb.b;
  const auto ps = splitfix::add_quad_sliver(&b, kTol, 0.5 * kTol);
  const auto seam = splitfix::add_seam_face(&b, splitfix::seam_kind::bridge);
  const int sliver = ps.faces[1];
  // A face of two domains.
  ASSERT_EQ(split_loop_at_double_edge(&b, seam.edges[4]), 0);
  EXPECT_EQ(merge_face_edges(&b, seam.solid, seam.faces[0], kTol), -1);
  // A face that is not in the solid.
  EXPECT_EQ(merge_face_edges(&b, seam.solid, sliver, kTol), -1);
  // Not a seam; a use that is not there.
  EXPECT_EQ(split_loop_at_double_edge(&b, ps.edges[0]), -1);
  EXPECT_EQ(remove_face_edge_use(face_of(b, sliver), ps.edges[4]), -1);
  // Edges that do not meet in the face (a and d), and far ends beyond tol (a and b at
  // tol / 10).
  const std::vector<int> before = uses(b, sliver);
  EXPECT_EQ(merge_corner_edges(&b, ps.edges[0], ps.edges[3], sliver, kTol), -1);
  EXPECT_EQ(merge_corner_edges(&b, ps.edges[0], ps.edges[1], sliver, 0.1 * kTol), -1);
  EXPECT_EQ(uses(b, sliver), before);
  EXPECT_EQ(check_brep_topology(&b, ps.solid), 0);
  // A two-edge face whose first edge's other face does not use it is left.
  splitfix::fixture_block fb2;
  const auto tri = splitfix::add_sliver_triangle(&fb2.b, kTol);
  gco::face* t = face_of(fb2.b, tri.faces[1]);
  t->nedges[0] = 2;  // a and s only
  face_of(fb2.b, tri.faces[0])->edgeptr[2] = tri.edges[6];
  EXPECT_EQ(remove_two_edge_face(&fb2.b, tri.solid, tri.faces[1]), 0);
  EXPECT_NE(fb2.b.slots[tri.faces[1]].record, nullptr);
}

}  // namespace
