// Sewing preparation of bodies read face by face.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "brep/check/sewing_debug.h"
#include "brep/check/sewing_prep.h"
#include "brep/check/topo_records.h"
#include "brep/check/topology_check.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/vertex.h"
#include "brep/faces/face_boundary.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/body_counts.h"
#include "support/check_fixtures.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/occt_brep.h"
#include "support/sew_fixtures.h"

namespace {

class SewingPrep : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    unsetenv("QV_DEBUG_SEW_SOLID");
  }
  void TearDown() override {
    unsetenv("QV_DEBUG_SEW_SOLID");
    reset_progress_log();
  }
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
};

struct body_counts {
  int faces = 0, edges = 0, vertices = 0, shared = 0;
};

// Distinct faces, edges (with those of two faces) and vertices of a body.
body_counts count_body(gco_block* b, int body) {
  const bodyfix::body_counts k = bodyfix::count_body(b, body);
  return {k.faces, k.edges, k.vertices, k.edges - k.open_edges};
}

// Every edge's curve ends at its vertices, and each vertex lies within `within` of a point
// of the list.
void expect_edges_end_at_vertices(gco_block* b, int body, double tol) {
  gco::bsolid* s = topo::solid_at(b, body);
  ASSERT_NE(s, nullptr);
  for (int i = 0; i < bsolid_face_count(s); ++i) {
    gco::face* f = topo::face_at(b, s->faceid[i]);
    for (int u = 0; u < face_edge_use_count(f); ++u) {
      gco::edge* e = topo::edge_at(b, f->edgeptr[u]);
      if (!e) continue;
      double pts[6];
      const double t[2] = {0.0, 1.0};
      ASSERT_EQ(eval_gco_curve(b, e->curvid, 2, t, 1, pts), 0);
      EXPECT_LT(topo::dist3(pts, topo::vertex_at(b, e->vertid[0])->org), tol);
      EXPECT_LT(topo::dist3(pts + 3, topo::vertex_at(b, e->vertid[1])->org), tol);
    }
  }
}

}  // namespace

TEST_F(SewingPrep, CubeOfSixOneFaceBodiesBecomesOneSolid) {
  const double tol = 0.1;
  for (bool with_uv : {false, true}) {
    facefix::fixture_block local;
    gco_block* lb = &local.b;
    // Slot 0 taken first: the topology check takes a vertex id of 0 for a broken link.
    facefix::add_entity(lb, GCO_VERTEX, 'n', create_vertex(0));
    sewfix::cube_bodies cube = sewfix::add_jittered_cube_bodies(lb, 0.3 * tol, with_uv);
    std::vector<int> list = cube.solids;
    int count = (int)list.size();
    testlog::captured_log log;
    ASSERT_EQ(prepare_solids_for_sewing(lb, list.data(), &count, tol), 0) << with_uv;
    ASSERT_EQ(count, 1);
    const int body = list[0];
    ASSERT_NE(lb->slots[body].header, nullptr);
    EXPECT_EQ(lb->slots[body].header->type, GCO_BSOLID);
    EXPECT_EQ(topo::solid_at(lb, body)->complet, 0);
    const body_counts c = count_body(lb, body);
    EXPECT_EQ(c.faces, 6);
    EXPECT_EQ(c.edges, 12);
    EXPECT_EQ(c.vertices, 8);
    EXPECT_EQ(c.shared, 12);
    {
      testlog::captured_log tlog;
      EXPECT_EQ(check_brep_topology(lb, body), 0) << tlog.text();
    }
    expect_edges_end_at_vertices(lb, body, tol);
    // Open CASCADE takes the sewn body as a valid closed solid of about the cube's volume
    // (the corners were jittered by 0.3 tol).
    {
      gco::bsolid* sewn = topo::solid_at(lb, body);
      for (int i = 0; i < 6; ++i) ASSERT_EQ(generate_face_edge_data(lb, sewn->faceid[i], 1e-5, 0), 0);
      TopoDS_Shape shape;
      std::string why;
      ASSERT_EQ(occtbrep::to_occt_shape(lb, body, tol, &shape, &why), 0) << why;
      EXPECT_TRUE(occtbrep::occt_valid(shape));
      EXPECT_NEAR(std::fabs(occtbrep::occt_volume(shape)), 1.0, 6 * 0.3 * tol);
    }
    for (int id : cube.solids) EXPECT_EQ(lb->slots[id].record, nullptr);
    for (int f : cube.faces) EXPECT_EQ(topo::face_at(lb, f)->solid, body);
    // Every vertex lies near a corner of the unit cube.
    std::set<int> corners;
    gco::bsolid* s = topo::solid_at(lb, body);
    for (int i = 0; i < 6; ++i) {
      gco::face* f = topo::face_at(lb, s->faceid[i]);
      for (int u = 0; u < face_edge_use_count(f); ++u) {
        const double* p = topo::vertex_at(lb, topo::edge_at(lb, f->edgeptr[u])->vertid[0])->org;
        const int corner = (int)std::lround(p[0]) * 4 + (int)std::lround(p[1]) * 2 +
                           (int)std::lround(p[2]);
        corners.insert(corner);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], std::round(p[k]), 0.3 * tol);
      }
    }
    EXPECT_EQ(corners.size(), 8u);
    // Without the debug switch the steps write none of their dumps or trace lines.
    const std::string t = log.text();
    for (const char* line : {"OBJECT STRUCTURE", "matched to vertex", "Merge edge", "sewn solid",
                             "initial face data", "final body list"})
      EXPECT_EQ(t.find(line), std::string::npos) << line << "\n" << t;
  }
}

TEST_F(SewingPrep, DebugSwitchIsSetOnEveryCall) {
  const double tol = 0.1;
  setenv("QV_DEBUG_SEW_SOLID", "", 1);
  sewfix::cube_bodies cube = sewfix::add_jittered_cube_bodies(b, 0.3 * tol, false);
  std::vector<int> list = cube.solids;
  int count = (int)list.size();
  {
    testlog::captured_log log;
    ASSERT_EQ(prepare_solids_for_sewing(b, list.data(), &count, tol), 0);
    EXPECT_EQ(sew_solid_debug, 1);
    const std::string t = log.text();
    for (const char* line : {"----------- GCO VERTEX OBJECT STRUCTURE -----------\n",
                             "initial face data\n", "sorted vertex list\n",
                             "matched to vertex", "sewn solid body",
                             "\nfinal body list - 1 bodies\n"})
      EXPECT_NE(t.find(line), std::string::npos) << line;
  }
  unsetenv("QV_DEBUG_SEW_SOLID");
  int bad = 0, one = 1;
  EXPECT_EQ(prepare_solids_for_sewing(b, &bad, &one, tol), 1001);
  EXPECT_EQ(sew_solid_debug, 0);
}

TEST_F(SewingPrep, SheetsTouchingAtOneCornerKeepTwoVertices) {
  auto a = checkfix::add_polygon_sheet(b, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  auto c = checkfix::add_polygon_sheet(b, {{1, 1}, {2, 1}, {2, 2}, {1, 2}});
  int list[2] = {a.solid, c.solid}, count = 2;
  ASSERT_EQ(prepare_solids_for_sewing(b, list, &count, 0.01), 0);
  ASSERT_EQ(count, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(b->slots[list[i]].header->type, GCO_OSOLID);
    EXPECT_EQ(topo::solid_at(b, list[i])->complet, 1);
    const body_counts k = count_body(b, list[i]);
    EXPECT_EQ(k.faces, 1);
    EXPECT_EQ(k.vertices, 4);
    EXPECT_EQ(k.edges, 4);
  }
  // The merged corner was split again: one vertex per sheet at (1, 1), each with its own
  // sheet's two edges.
  std::set<int> at_corner;
  for (int e : {a.edges[1], a.edges[2], c.edges[0], c.edges[3]})
    for (int k = 0; k < 2; ++k) {
      const int v = topo::edge_at(b, e)->vertid[k];
      const double* p = topo::vertex_at(b, v)->org;
      if (std::fabs(p[0] - 1) < 1e-9 && std::fabs(p[1] - 1) < 1e-9) at_corner.insert(v);
    }
  EXPECT_EQ(at_corner.size(), 2u);
  for (int v : at_corner) EXPECT_EQ(topo::vertex_at(b, v)->ncurves, 2);
}

TEST_F(SewingPrep, TJunctionIsSplitAndMergedIntoSharedEdges) {
  // A: [0,2]x[-1,0] with one top edge; B: [0,1]x[0,1]; C: [1,2]x[0,1]. B's and C's corner
  // at (1, 0) lies in the middle of A's top edge. With uv curves, A's use is split at the
  // vertex's uv parameter.
  for (bool with_uv : {false, true}) {
    facefix::fixture_block local;
    gco_block* lb = &local.b;
    facefix::add_entity(lb, GCO_VERTEX, 'n', create_vertex(0));
    auto A = checkfix::add_polygon_sheet(lb, {{0, -1}, {2, -1}, {2, 0}, {0, 0}});
    auto B = checkfix::add_polygon_sheet(lb, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    auto C = checkfix::add_polygon_sheet(lb, {{1, 0}, {2, 0}, {2, 1}, {1, 1}});
    if (with_uv) {
      for (int f : {A.face, B.face, C.face}) ASSERT_EQ(generate_face_edge_data_unit(lb, f), 0);
    }
    int list[3] = {A.solid, B.solid, C.solid}, count = 3;
    ASSERT_EQ(prepare_solids_for_sewing(lb, list, &count, 0.01), 0) << with_uv;
    ASSERT_EQ(count, 1);
    EXPECT_EQ(lb->slots[list[0]].header->type, GCO_OSOLID);
    EXPECT_EQ(topo::solid_at(lb, list[0])->complet, 1);
    const body_counts k = count_body(lb, list[0]);
    EXPECT_EQ(k.faces, 3);
    EXPECT_EQ(k.vertices, 8);
    EXPECT_EQ(k.edges, 10);
    EXPECT_EQ(k.shared, 3);  // the two halves of A's top edge and B-C
    EXPECT_EQ(check_brep_topology(lb, list[0]), 0);
    expect_edges_end_at_vertices(lb, list[0], 0.01);
    gco::face* fa = topo::face_at(lb, A.face);
    ASSERT_EQ(fa->nedges[0], 5);
    if (!with_uv) continue;
    // Each uv curve of A runs between the uv points of its use's ends (plane z = 0: u, v
    // are x, y up to the plane's frame, so compare the images on the surface).
    for (int u = 0; u < 5; ++u) {
      gco::pcurve* uv = fa->edgecurve[u];
      ASSERT_NE(uv, nullptr) << u;
      gco::edge* e = topo::edge_at(lb, fa->edgeptr[u]);
      const int from = fa->direction[u] > 0 ? e->vertid[0] : e->vertid[1];
      const int to = fa->direction[u] > 0 ? e->vertid[1] : e->vertid[0];
      double ends[6];
      ASSERT_EQ(get_pcurve_end_points(uv, ends), 0);
      double pts[6];
      const double uvs[4] = {ends[0], ends[1], ends[3], ends[4]};
      ASSERT_EQ(eval_surface_points(lb, fa->surfid, 2, uvs, pts), 0);
      EXPECT_LT(topo::dist3(pts, topo::vertex_at(lb, from)->org), 1e-6) << u;
      EXPECT_LT(topo::dist3(pts + 3, topo::vertex_at(lb, to)->org), 1e-6) << u;
    }
  }
}

TEST_F(SewingPrep, StatusCodes) {
  const double tol = 0.01;
  // An id outside the block, a face, an empty slot: 1001, nothing changed.
  auto a = checkfix::add_polygon_sheet(b, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  for (int bad : {-1, b->count + 3, a.face}) {
    int list[2] = {a.solid, bad}, count = 2;
    EXPECT_EQ(prepare_solids_for_sewing(b, list, &count, tol), 1001) << bad;
    EXPECT_EQ(count, 2);
  }
  // One face, or no bodies: 1002, nothing changed.
  int list[2] = {a.solid, -1}, count = 1;
  EXPECT_EQ(prepare_solids_for_sewing(b, list, &count, tol), 1002);
  EXPECT_EQ(count, 1);
  EXPECT_NE(topo::solid_at(b, a.solid), nullptr);
  count = 0;
  EXPECT_EQ(prepare_solids_for_sewing(b, list, &count, tol), 1002);

  // One body whose faces fall into two groups does not fit a list of one: 1009.
  {
    facefix::fixture_block local;
    auto p = checkfix::add_polygon_sheet(&local.b, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    auto q = checkfix::add_polygon_sheet(&local.b, {{5, 0}, {6, 0}, {6, 1}, {5, 1}});
    gco::bsolid* s = topo::solid_at(&local.b, p.solid);
    const int32_t nf = 2, ids[2] = {p.face, q.face};
    gco::bsolid* two = create_bsolid(2400, 1, 1, &nf, ids);
    free_bsolid(&s);
    local.b.slots[p.solid].record = two;
    topo::face_at(&local.b, q.face)->solid = p.solid;
    topo::clear_entity(&local.b, q.solid);
    int one[1] = {p.solid}, n = 1;
    EXPECT_EQ(prepare_solids_for_sewing(&local.b, one, &n, tol), 1009);
  }

  // Bodies of faces far smaller than the tolerance go: 0 with no bodies left.
  {
    facefix::fixture_block local;
    const double e = 0.1 * tol;
    auto p = checkfix::add_polygon_sheet(&local.b, {{0, 0}, {e, 0}, {0, e}});
    auto q = checkfix::add_polygon_sheet(&local.b, {{3, 0}, {3 + e, 0}, {3, e}});
    int both[2] = {p.solid, q.solid}, n = 2;
    testlog::captured_log log;
    EXPECT_EQ(prepare_solids_for_sewing(&local.b, both, &n, tol), 0);
    EXPECT_EQ(n, 0);
    const std::string t = log.text();
    EXPECT_NE(t.find("Removal of small features has left no bodies for sewing\n"),
              std::string::npos)
        << t;
    EXPECT_EQ(t.find("Body has no faces left"), std::string::npos) << t;
  }
}

TEST_F(SewingPrep, SliverFaceIsRemovedAndReported) {
  // A two-edge sliver bowing by 0.2 tol beside a triangle: the sliver goes, with its line
  // in the log whether or not debugging, and the triangle comes back as a sheet.
  const double tol = 0.01;
  auto s = checkfix::add_two_edge_sliver(b, 1.0, 0.2 * tol, false);
  int list[1] = {s.solid}, count = 1;
  testlog::captured_log log;
  ASSERT_EQ(prepare_solids_for_sewing(b, list, &count, tol), 0);
  ASSERT_EQ(count, 1);
  const body_counts k = count_body(b, list[0]);
  EXPECT_EQ(k.faces, 1);
  const std::string t = log.text();
  char want[128];
  std::snprintf(want, sizeof want, "Sliver face id %d width ", s.g);
  EXPECT_NE(t.find(want), std::string::npos) << t;
  EXPECT_NE(t.find(" for sew process\n"), std::string::npos) << t;
}

TEST_F(SewingPrep, SharedBoundaryBentAtAVertexIsJoinedUnlessSwitchedOff) {
  // Two sheets share a boundary of two segments bent by 3 degrees at (1, 0): sewn, the two
  // shared edges meet at a vertex of nothing else and are joined into one (within the
  // two-face limit); with merge_sewn_edges off they stay two.
  const double tol = 0.1, bend = 3.0 * M_PI / 180.0;
  const double px = 1 + std::cos(bend), py = std::sin(bend);
  for (int merge : {1, 0}) {
    facefix::fixture_block local;
    gco_block* lb = &local.b;
    facefix::add_entity(lb, GCO_VERTEX, 'n', create_vertex(0));
    auto A = checkfix::add_polygon_sheet(lb, {{0, 0}, {1, 0}, {px, py}, {px, 1}, {0, 1}});
    auto B = checkfix::add_polygon_sheet(lb, {{0, -1}, {px, -1}, {px, py}, {1, 0}, {0, 0}});
    brep_options.merge_sewn_edges = merge;
    int list[2] = {A.solid, B.solid}, count = 2;
    ASSERT_EQ(prepare_solids_for_sewing(lb, list, &count, tol), 0);
    ASSERT_EQ(count, 1);
    const body_counts k = count_body(lb, list[0]);
    EXPECT_EQ(k.faces, 2);
    EXPECT_EQ(k.edges, merge ? 7 : 8) << merge;
    EXPECT_EQ(k.shared, merge ? 1 : 2) << merge;
    EXPECT_EQ(k.vertices, merge ? 6 : 7) << merge;
    EXPECT_EQ(check_brep_topology(lb, list[0]), 0);
    expect_edges_end_at_vertices(lb, list[0], 1e-9);
  }
}

TEST_F(SewingPrep, WithoutTheDebugSwitchOnlyTheSliverAndNoBodiesLinesAreWritten) {
  // Every line the run writes is a topology-check line of the steps it calls, a sliver
  // line or the no-bodies line.
  const double tol = 0.01;
  facefix::add_entity(b, GCO_VERTEX, 'n', create_vertex(0));
  auto s = checkfix::add_two_edge_sliver(b, 1.0, 0.2 * tol, false);
  auto sq = checkfix::add_polygon_sheet(b, {{0, 0.5}, {1, 0.5}, {1, 1}, {0, 1}});
  int list[2] = {s.solid, sq.solid}, count = 2;
  testlog::captured_log log;
  ASSERT_EQ(prepare_solids_for_sewing(b, list, &count, tol), 0);
  const std::string t = log.text();
  size_t at = 0;
  int slivers = 0;
  while (at < t.size()) {
    size_t end = t.find('\n', at);
    if (end == std::string::npos) end = t.size();
    const std::string line = t.substr(at, end - at);
    at = end + 1;
    if (line.empty() || line.rfind("#TMSG", 0) == 0) continue;
    const bool sliver = line.rfind("Sliver face id ", 0) == 0 &&
                        line.find(" for sew process") != std::string::npos;
    slivers += sliver ? 1 : 0;
    EXPECT_TRUE(sliver) << "unexpected line: " << line;
  }
  EXPECT_EQ(slivers, 1);
}

TEST_F(SewingPrep, FaceReachedThroughASameSenseEdgeIsReversed) {
  // A runs round [0,1]^2 counter-clockwise, B round [1,2]x[0,1] clockwise: both use the
  // edge x = 1 upwards. The first face keeps its sense, B's is negated.
  facefix::add_entity(b, GCO_VERTEX, 'n', create_vertex(0));
  auto A = checkfix::add_polygon_sheet(b, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  auto B = checkfix::add_polygon_sheet(b, {{1, 0}, {1, 1}, {2, 1}, {2, 0}});
  int list[2] = {A.solid, B.solid}, count = 2;
  ASSERT_EQ(prepare_solids_for_sewing(b, list, &count, 0.01), 0);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(topo::face_at(b, A.face)->dirn, 1);
  EXPECT_EQ(topo::face_at(b, B.face)->dirn, -1);
  EXPECT_EQ(count_body(b, list[0]).shared, 1);
  EXPECT_EQ(check_brep_topology(b, list[0]), 0);
}

TEST_F(SewingPrep, ClosedBodyComesBackAsOneSolidInANewSlot) {
  facefix::add_entity(b, GCO_VERTEX, 'n', create_vertex(0));
  facefix::fixture box = facefix::add_box(b);
  int list[1] = {box.solid}, count = 1;
  ASSERT_EQ(prepare_solids_for_sewing(b, list, &count, 0.01), 0);
  ASSERT_EQ(count, 1);
  EXPECT_NE(list[0], box.solid);
  EXPECT_EQ(b->slots[box.solid].record, nullptr);
  EXPECT_EQ(b->slots[list[0]].header->type, GCO_BSOLID);
  gco::bsolid* s = topo::solid_at(b, list[0]);
  EXPECT_EQ(s->complet, 0);
  EXPECT_EQ(std::set<int>(s->faceid, s->faceid + bsolid_face_count(s)),
            std::set<int>(box.faces.begin(), box.faces.end()));
  const body_counts k = count_body(b, list[0]);
  EXPECT_EQ(k.edges, 12);
  EXPECT_EQ(k.vertices, 8);
  EXPECT_EQ(check_brep_topology(b, list[0]), 0);
}
