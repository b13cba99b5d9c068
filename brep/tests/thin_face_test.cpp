// The thin-face check: loop steps past pole uses, corner angles, sliver widths measured
// against closed forms, and the removal of a two-edge sliver.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brep/check/short_edge.h"
#include "brep/check/thin_face.h"
#include "brep/check/topology_check.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"
#include "support/check_fixtures.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"

namespace {

using checkfix::rec;

constexpr double kPi = 3.14159265358979323846;

class ThinFace : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
  void TearDown() override { reset_progress_log(); }
};

// A face record holding only use values, loops of the given sizes.
struct use_face {
  gco::face* f = nullptr;
  use_face(const std::vector<int>& values, const std::vector<int>& loops) {
    f = create_face(2100, 0, 0, (int)loops.size(), (int)values.size(), 1);
    for (size_t i = 0; i < loops.size(); ++i) f->nedges[i] = loops[i];
    for (size_t i = 0; i < values.size(); ++i) f->edgeptr[i] = values[i];
  }
  ~use_face() { free_face(&f); }
};

TEST_F(ThinFace, LoopStepsPassOnePoleUse) {
  struct step_case {
    std::vector<int> values;
    int a, e, use;
    int prev, next;  // -1: none
  };
  const step_case cases[] = {
      // A pole use inside: stepped over both ways; the wrap from the last to the first use.
      {{5, 0, 6, 7}, 0, 3, 0, 3, 2},
      {{5, 0, 6, 7}, 0, 3, 2, 0, 3},
      {{5, 0, 6, 7}, 0, 3, 3, 2, 0},
      // A pole use first: from the second use back to the last; from the last on to the
      // second.
      {{0, 5, 6, 7}, 0, 3, 1, 3, 2},
      {{0, 5, 6, 7}, 0, 3, 3, 2, 1},
      // A pole use last: from the first use back to the one before it; from the use
      // before it on to the first.
      {{5, 6, 7, 0}, 0, 3, 0, 2, 1},
      {{5, 6, 7, 0}, 0, 3, 2, 1, 0},
      // Two uses: across a trailing pole use forward needs no count; backward it does.
      {{5, 0}, 0, 1, 0, -1, 0},
      {{0, 5}, 0, 1, 1, -1, -1},
      // A lone vertex counts as a pole use.
      {{5, -4, 6}, 0, 2, 0, 2, 2},
      // Two pole uses in a row stop the step.
      {{5, 0, 0, 6}, 0, 3, 0, 3, -1},
  };
  for (const step_case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "uses of " << c.values.size() << ", at " << c.use
                                      << ", first " << c.values[0]);
    use_face uf(c.values, {(int)c.values.size()});
    int out = -7;
    EXPECT_EQ(prev_edge_use(uf.f, c.use, 0, c.a, c.e, &out), c.prev < 0 ? -1 : 0);
    EXPECT_EQ(out, c.prev < 0 ? -7 : c.prev);
    out = -7;
    EXPECT_EQ(next_edge_use(uf.f, c.use, 0, c.a, c.e, &out), c.next < 0 ? -1 : 0);
    EXPECT_EQ(out, c.next < 0 ? -7 : c.next);
  }
  // A later domain wraps within itself; positions outside the loop or the face fail.
  use_face two({5, 6, 7, 8, 9, 10}, {3, 3});
  int out = -1;
  EXPECT_EQ(next_edge_use(two.f, 5, 1, 3, 5, &out), 0);
  EXPECT_EQ(out, 3);
  EXPECT_EQ(prev_edge_use(two.f, 3, 1, 3, 5, &out), 0);
  EXPECT_EQ(out, 5);
  EXPECT_EQ(next_edge_use(two.f, 2, 1, 3, 5, &out), -1);
  EXPECT_EQ(next_edge_use(two.f, 6, 1, 3, 6, &out), -1);
  EXPECT_EQ(prev_edge_use(two.f, 0, 2, 0, 2, &out), -1);
}

// Inside angles of a triangle against the angles of its side vectors; the wide test at the
// sharp corner by where the sides are 1.5 x tol apart.
TEST_F(ThinFace, CornerAnglesOfATriangle) {
  facefix::fixture_block fb;
  const double al = 0.3;
  const double P[3][2] = {{0, 0}, {1, 0}, {std::cos(al), std::sin(al)}};
  const checkfix::sheet_ids s =
      checkfix::add_polygon_sheet(&fb.b, {{P[0][0], P[0][1]}, {P[1][0], P[1][1]}, {P[2][0], P[2][1]}});
  double sum = 0;
  for (int i = 0; i < 3; ++i) {
    const double* c = P[i];
    const double* n = P[(i + 1) % 3];
    const double* p = P[(i + 2) % 3];
    const double u[2] = {n[0] - c[0], n[1] - c[1]}, v[2] = {p[0] - c[0], p[1] - c[1]};
    const double expect =
        std::acos((u[0] * v[0] + u[1] * v[1]) / (std::hypot(u[0], u[1]) * std::hypot(v[0], v[1])));
    double ang = -1;
    int wide = -1;
    ASSERT_EQ(face_corner_angle(&fb.b, s.face, i, 0.0, &ang, &wide), 0);
    EXPECT_NEAR(ang, expect, 1e-9) << i;
    EXPECT_EQ(wide, 0);
    sum += ang;
  }
  EXPECT_NEAR(sum, kPi, 1e-9);
  double ang = 0;
  int wide = 0;
  // 1.5 x 0.01 / sin 0.3 from the corner lies well inside the unit sides.
  ASSERT_EQ(face_corner_angle(&fb.b, s.face, 0, 0.01, &ang, &wide), 0);
  EXPECT_EQ(wide, 1);
  // With tol 0.35 that point lies beyond B; B itself is sin 0.3 < tol from the other side.
  ASSERT_EQ(face_corner_angle(&fb.b, s.face, 0, 0.35, &ang, &wide), 0);
  EXPECT_EQ(wide, 0);
  EXPECT_EQ(face_corner_angle(&fb.b, s.face, 3, 0.0, &ang, &wide), -1);
  EXPECT_EQ(face_corner_angle(&fb.b, s.edges[0], 0, 0.0, &ang, &wide), -1);
}

TEST_F(ThinFace, SliverWidthsAgainstClosedForms) {
  const double tol = 0.01;
  struct width_case {
    const char* what;
    checkfix::sheet_ids (*build)(gco_block*);
    double width;
  };
  const width_case cases[] = {
      {"rectangle tol/2 wide",
       [](gco_block* b) { return checkfix::add_polygon_sheet(b, {{0, 0}, {10, 0}, {10, 0.005}, {0, 0.005}}); },
       0.005},
      {"rectangle tol/4 wide, started on its far side",
       [](gco_block* b) { return checkfix::add_polygon_sheet(b, {{0, 0.0025}, {0, 0}, {10, 0}, {10, 0.0025}}); },
       0.0025},
      {"rectangle 2 tol wide",
       [](gco_block* b) { return checkfix::add_polygon_sheet(b, {{0, 0}, {10, 0}, {10, 0.02}, {0, 0.02}}); },
       0.02},
      // Ends a little under a right angle to the long sides (the wide test beside a short
      // end would measure the end, not the face).
      {"skewed sliver tol/2 wide",
       [](gco_block* b) { return checkfix::add_polygon_sheet(b, {{0, 0}, {10, 0}, {10.001, 0.005}, {0.001, 0.005}}); },
       0.005},
      {"skewed the other way",
       [](gco_block* b) { return checkfix::add_polygon_sheet(b, {{0, 0}, {10, 0}, {9.999, 0.005}, {-0.001, 0.005}}); },
       0.005},
      // The corner test alone: 1.5 tol / sin(angle) from the apex the sides are 1.5 tol apart.
      {"long triangle",
       [](gco_block* b) { return checkfix::add_polygon_sheet(b, {{0, 0}, {10, 0}, {10, 0.3}}); },
       0.02},
      {"arc band tol/2 wide",
       [](gco_block* b) { return checkfix::add_arc_band_sheet(b, 5.0, 0.005, 1.0); }, 0.005},
      {"arc band 3 tol wide",
       [](gco_block* b) { return checkfix::add_arc_band_sheet(b, 5.0, 0.03, 1.0); }, 0.02},
      {"disc of one closed edge",
       [](gco_block* b) { return checkfix::add_ring_sheet(b, 2.0, false, 0, 0); }, 0.02},
      // The vertex's distance from the circle: r - |p|.
      {"ring with a vertex near the rim",
       [](gco_block* b) { return checkfix::add_ring_sheet(b, 2.0, true, 1.996, 0.0); }, 0.004},
      // Every edge short: all are sampled; the sides are tol/4 apart.
      {"square of short edges",
       [](gco_block* b) { return checkfix::add_polygon_sheet(b, {{0, 0}, {0.0025, 0}, {0.0025, 0.0025}, {0, 0.0025}}); },
       0.0025},
  };
  for (const width_case& c : cases) {
    SCOPED_TRACE(c.what);
    facefix::fixture_block fb;
    const checkfix::sheet_ids s = c.build(&fb.b);
    double width = -1;
    ASSERT_EQ(check_thin_face(&fb.b, s.face, -1, tol, &width), 0);
    EXPECT_NEAR(width, c.width, 1e-9);
  }
  // A given start in the outer loop, and one beyond it (chosen again), give the same width.
  facefix::fixture_block fb;
  const checkfix::sheet_ids s =
      checkfix::add_polygon_sheet(&fb.b, {{0, 0}, {10, 0}, {10, 0.005}, {0, 0.005}});
  for (int start : {2, 0, 9}) {
    double width = -1;
    ASSERT_EQ(check_thin_face(&fb.b, s.face, start, tol, &width), 0) << start;
    EXPECT_NEAR(width, 0.005, 1e-9) << start;
  }
  double width = 0;
  EXPECT_EQ(check_thin_face(&fb.b, s.edges[0], -1, tol, &width), -1);
  EXPECT_EQ(check_thin_face(&fb.b, fb.b.count + 2, -1, tol, &width), -1);
  // A sliver's width is that of the block it is in, not changed by measuring.
  EXPECT_EQ(check_brep_topology(&fb.b, s.solid), 0);
}

// An arc whose nearest angle lies off the arc is measured from its opposite point.
TEST_F(ThinFace, ArcProjectionTakesTheFarSide) {
  facefix::fixture_block fb;
  const checkfix::sheet_ids s = checkfix::add_arc_band_sheet(&fb.b, 5.0, 0.01, kPi / 2);
  const int arc = rec<gco::edge>(&fb.b, s.edges[2])->curvid;  // radius 5, 0..pi/2
  const double p[3] = {-2 * std::cos(kPi / 4), -2 * std::sin(kPi / 4), 0.0};
  double foot[3], t = 0, d = 0;
  ASSERT_EQ(project_point_to_curve_arc(&fb.b, arc, p, foot, &t, &d), 0);
  EXPECT_NEAR(t, kPi / 4, 1e-9);
  EXPECT_NEAR(d, 7.0, 1e-9);
  EXPECT_NEAR(foot[0], 5 * std::cos(kPi / 4), 1e-9);
  EXPECT_NEAR(foot[1], 5 * std::sin(kPi / 4), 1e-9);
}

TEST_F(ThinFace, ShortEdges) {
  facefix::fixture_block fb;
  const checkfix::sheet_ids s =
      checkfix::add_polygon_sheet(&fb.b, {{0, 0}, {10, 0}, {10, 0.005}, {0, 0.005}});
  EXPECT_EQ(is_short_edge(&fb.b, s.edges[0], 0.01), 0);
  EXPECT_EQ(is_short_edge(&fb.b, s.edges[1], 0.01), 1);
  EXPECT_EQ(is_short_edge(&fb.b, s.edges[1], 0.005), 0);  // not below tol
  EXPECT_EQ(is_short_edge(&fb.b, s.face, 0.01), -1);
  // A closed circle: its ends coincide but its curve is long.
  facefix::fixture_block fr;
  const checkfix::sheet_ids r = checkfix::add_ring_sheet(&fr.b, 1.0, false, 0, 0);
  EXPECT_EQ(is_short_edge(&fr.b, r.edges[0], 0.01), 0);
}

bool emptied(gco_block* b, int id) {
  const gco_slot& s = b->slots[id];
  return s.record == nullptr && (!s.header || s.header->type == 0);
}

TEST_F(ThinFace, TwoEdgeSliverRemoved) {
  const double tol = 0.01;
  {
    SCOPED_TRACE("sliver beside a triangle: the triangle takes the bowed edge");
    facefix::fixture_block fb;
    const checkfix::sliver_ids s = checkfix::add_two_edge_sliver(&fb.b, 1.0, 0.3 * tol, false);
    ASSERT_EQ(check_brep_topology(&fb.b, s.solid), 0);
    EXPECT_EQ(remove_thin_two_edge_face(&fb.b, s.solid, s.g, tol), 0);
    for (int id : {s.g, s.g_surface, s.e1, s.e1_curve}) EXPECT_TRUE(emptied(&fb.b, id)) << id;
    auto* sol = rec<gco::bsolid>(&fb.b, s.solid);
    ASSERT_EQ(sol->nfaces[0], 1);
    EXPECT_EQ(sol->faceid[0], s.h);
    auto* h = rec<gco::face>(&fb.b, s.h);
    EXPECT_EQ(h->edgeptr[0], s.e2);
    EXPECT_EQ(h->direction[0], 1);  // E2 runs B to A, as the triangle needs
    auto* e2 = rec<gco::edge>(&fb.b, s.e2);
    EXPECT_EQ(e2->nface, 1);
    EXPECT_EQ(e2->faceid[0], s.h);
    for (int v : {s.a, s.bv}) {
      auto* vr = rec<gco::vertex>(&fb.b, v);
      for (int i = 0; i < vr->ncurves; ++i) EXPECT_NE(vr->edgelist[i], s.e1);
    }
    testlog::captured_log log;
    EXPECT_EQ(check_brep_topology(&fb.b, s.solid), 0);
    EXPECT_EQ(log.text(), "");
  }
  {
    SCOPED_TRACE("a face three times tol wide stays as it is");
    facefix::fixture_block fb;
    const checkfix::sliver_ids s = checkfix::add_two_edge_sliver(&fb.b, 1.0, 3 * tol, false);
    EXPECT_EQ(remove_thin_two_edge_face(&fb.b, s.solid, s.g, tol), 0);
    EXPECT_EQ(rec<gco::bsolid>(&fb.b, s.solid)->nfaces[0], 2);
    EXPECT_EQ(rec<gco::face>(&fb.b, s.h)->edgeptr[0], s.e1);
    EXPECT_FALSE(emptied(&fb.b, s.e1));
    EXPECT_EQ(check_brep_topology(&fb.b, s.solid), 0);
  }
  {
    SCOPED_TRACE("a sliver alone in its shell goes with its edges and vertices");
    facefix::fixture_block fb;
    const checkfix::sliver_ids s = checkfix::add_two_edge_sliver(&fb.b, 1.0, 0.3 * tol, true);
    const int e2_curve = rec<gco::edge>(&fb.b, s.e2)->curvid;
    EXPECT_EQ(remove_thin_two_edge_face(&fb.b, s.solid, s.g, tol), 0);
    for (int id : {s.g, s.g_surface, s.e1, s.e1_curve, s.e2, e2_curve, s.a, s.bv})
      EXPECT_TRUE(emptied(&fb.b, id)) << id;
    EXPECT_EQ(rec<gco::bsolid>(&fb.b, s.solid)->nfaces[0], 0);
  }
  {
    SCOPED_TRACE("faces that are not two-edge faces, and bad ids, change nothing");
    facefix::fixture_block fb;
    const checkfix::tet_ids t = checkfix::add_tetrahedron(&fb.b, GCO_BSOLID);
    EXPECT_EQ(remove_thin_two_edge_face(&fb.b, t.solid, t.faces[0], 10.0), 0);
    EXPECT_EQ(remove_thin_two_edge_face(&fb.b, t.faces[0], t.faces[0], 10.0), 0);
    EXPECT_EQ(remove_thin_two_edge_face(&fb.b, t.solid, fb.b.count + 4, 10.0), 0);
    EXPECT_EQ(rec<gco::bsolid>(&fb.b, t.solid)->nfaces[0], 4);
    EXPECT_EQ(check_brep_topology(&fb.b, t.solid), 0);
  }
}

}  // namespace
