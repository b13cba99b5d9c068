// Face 2D edges: the signed area of a uv curve, the choice of the outer domain, pole vertex
// loops, the joining of loops across a seam, and the whole preparation on solid and seam
// fixtures: every use keeps a uv curve whose ends lie on its vertices, a face comes back
// with the sense it came in with, and a single-edge domain is split in both faces of its
// edge.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/check/face_uv_area.h"
#include "brep/check/topology_check.h"
#include "brep/faces/face_2d_edges.h"
#include "brep/faces/face_boundary.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_eval.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/seam_fixtures.h"
#include "support/solid_fixtures.h"
#include "support/split_fixtures.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class Face2dEdges : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
  void TearDown() override { reset_progress_log(); }
};

gco::face* face_rec(gco_block* b, int id) { return static_cast<gco::face*>(b->slots[id].record); }

// A face record (no block) whose domains are the given uv polylines; a domain given as a
// single negative number is a lone vertex with a straight uv curve from (u, v) to (u, v2).
struct uv_face {
  gco::face* f = nullptr;
  uv_face(const std::vector<std::vector<std::vector<double>>>& domains,
          const std::vector<int>& lone) {
    int uses = 0;
    for (auto& d : domains) uses += (int)d.size();
    f = create_face(2100, 0, 0, (int)domains.size(), uses, 1);
    int k = 0;
    for (size_t d = 0; d < domains.size(); ++d) {
      f->nedges[d] = (int)domains[d].size();
      for (auto& pts : domains[d]) {
        f->edgeptr[k] = lone[d] ? lone[d] : 100 + k;
        f->edgecurve[k++] = seamfix::polyline_pcurve(pts, 2);
      }
    }
  }
  ~uv_face() { free_face(&f); }
  void start(int use, double uv[2]) const {
    const gco::pcurve* pc = f->edgecurve[use];
    uv[0] = pc->origin[0] + pc->points[0];
    uv[1] = pc->origin[1] + pc->points[1];
  }
};

// A square loop of four straight curves, counter-clockwise when ccw.
std::vector<std::vector<double>> square(double u0, double v0, double s, bool ccw) {
  std::vector<double> c[4] = {{u0, v0, u0 + s, v0},
                              {u0 + s, v0, u0 + s, v0 + s},
                              {u0 + s, v0 + s, u0, v0 + s},
                              {u0, v0 + s, u0, v0}};
  if (ccw) return {c[0], c[1], c[2], c[3]};
  return {{u0, v0, u0, v0 + s}, {u0, v0 + s, u0 + s, v0 + s}, {u0 + s, v0 + s, u0 + s, v0},
          {u0 + s, v0, u0, v0}};
}

TEST_F(Face2dEdges, SignedAreaOfControlPolygonAndOfSamples) {
  gco::pcurve* ccw = seamfix::polyline_pcurve({0, 0, 1, 0, 1, 1, 0, 1, 0, 0}, 2);
  gco::pcurve* cw = seamfix::polyline_pcurve({0, 0, 0, 1, 1, 1, 1, 0, 0, 0}, 2);
  double a = 0.0;
  ASSERT_EQ(curve_2d_signed_area(ccw, &a), 0);
  EXPECT_DOUBLE_EQ(a, -2.0);
  ASSERT_EQ(curve_2d_signed_area(cw, &a), 0);
  EXPECT_DOUBLE_EQ(a, 2.0);
  // Trimmed to its first half: five samples of the segment (0,0)-(1,0) and (1,0)-(1,1) from
  // 0 to 1.5 (to the point (1, 0.5)): twice the area under it is 1 x 0 + 0 = 0 for u, so
  // compare with the area between a slanted line and the u axis instead.
  gco::pcurve* slant = seamfix::polyline_pcurve({0, 1, 2, 2, 4, 3}, 2);
  slant->trim_flag = 1;
  slant->extents[0] = 0.5;
  slant->extents[1] = 2.0;
  // From (1, 1.5) to (4, 3): (4 - 1) x (1.5 + 3) = 13.5 on a straight line.
  ASSERT_EQ(curve_2d_signed_area(slant, &a), 0);
  EXPECT_NEAR(a, 13.5, 1e-12);
  slant->trim_flag = 0;
  slant->rational = 1;  // weights all 1: the samples over the knot range 0..2
  ASSERT_EQ(curve_2d_signed_area(slant, &a), 0);
  EXPECT_NEAR(a, 4.0 * (1.0 + 3.0), 1e-12);
  EXPECT_EQ(curve_2d_signed_area(nullptr, &a), -1);
  free_pcurve(&ccw);
  free_pcurve(&cw);
  free_pcurve(&slant);
}

TEST_F(Face2dEdges, OuterDomainFirstOnOpenSurface) {
  const double box[4] = {-10000, -10000, 10000, 10000};
  {
    // A clockwise hole, a small counter-clockwise loop, the large counter-clockwise loop.
    std::vector<std::vector<std::vector<double>>> d = {square(1, 1, 1, false), square(5, 5, 1, true),
                                                       square(0, 0, 4, true)};
    uv_face t(d, {0, 0, 0});
    ASSERT_EQ(order_face_domains(t.f, 0, 0, box), 0);
    EXPECT_EQ(t.f->nedges[0], 4);
    double uv[2];
    t.start(0, uv);
    EXPECT_EQ(uv[0], 0.0);
    EXPECT_EQ(uv[1], 0.0);
    t.start(4, uv);  // the hole next, in its old place before the small loop
    EXPECT_EQ(uv[0], 1.0);
    t.start(8, uv);
    EXPECT_EQ(uv[0], 5.0);
  }
  {
    // A lone vertex goes first wherever it stands.
    std::vector<std::vector<std::vector<double>>> d = {square(0, 0, 4, true), {{2, 2, 2, 2}}};
    uv_face t(d, {0, -7});
    ASSERT_EQ(order_face_domains(t.f, 0, 0, box), 0);
    EXPECT_EQ(t.f->nedges[0], 1);
    EXPECT_EQ(t.f->edgeptr[0], -7);
    EXPECT_EQ(t.f->nedges[1], 4);
  }
  {
    // No negative sum: nothing moves.
    std::vector<std::vector<std::vector<double>>> d = {square(1, 1, 1, false), square(5, 5, 1, false)};
    uv_face t(d, {0, 0});
    const int first = t.f->edgeptr[0];
    ASSERT_EQ(order_face_domains(t.f, 0, 0, box), 0);
    EXPECT_EQ(t.f->edgeptr[0], first);
  }
}

TEST_F(Face2dEdges, ClosedDomainsAndSeamFlag) {
  const double box[4] = {0, 0, 2 * kPi, 2 * kPi};
  int seam = -1;
  {
    // Counter-clockwise first loop well inside the box: no seam processing.
    std::vector<std::vector<std::vector<double>>> d = {square(1, 1, 2, true)};
    uv_face t(d, {0});
    ASSERT_EQ(order_closed_face_domains(t.f, 1, 1, 0, 0, box, &seam), 0);
    EXPECT_EQ(seam, 0);
  }
  {
    // A loop within 0.01 of nothing but crossing u = 0: seam processing.
    std::vector<std::vector<std::vector<double>>> d = {square(-0.5, 1, 2, true)};
    uv_face t(d, {0});
    ASSERT_EQ(order_closed_face_domains(t.f, 1, 1, 0, 0, box, &seam), 0);
    EXPECT_EQ(seam, 1);
  }
  {
    // A torus face with only two inner (clockwise) loops gets an empty domain in front.
    std::vector<std::vector<std::vector<double>>> d = {square(1, 1, 1, false), square(4, 4, 1, false)};
    uv_face t(d, {0, 0});
    ASSERT_EQ(order_closed_face_domains(t.f, 1, 1, 0, 0, box, &seam), 0);
    ASSERT_EQ(t.f->ndom, 3);
    EXPECT_EQ(t.f->nedges[0], 0);
    EXPECT_EQ(t.f->nedges[1], 4);
    EXPECT_EQ(t.f->nedges[2], 4);
    EXPECT_EQ(seam, 1);
  }
}

TEST_F(Face2dEdges, PoleVertexLoopRemovedOnlyWhereAnEdgeReachesThePole) {
  // A cone-like box: u 0..1 with the apex at u = 1 (du 2), v closed 0..2 pi.
  const double box[4] = {0, 0, 1, 2 * kPi};
  for (bool reaches : {true, false}) {
    SCOPED_TRACE(reaches ? "reached" : "not reached");
    const double top = reaches ? 1.0 - 0.0005 : 0.5;
    std::vector<std::vector<std::vector<double>>> d = {
        {{0, 0, top, 1}, {top, 1, 0, 2 * kPi}}, {{1, 2 * kPi, 1, 0}}};
    uv_face t(d, {0, -9});
    ASSERT_EQ(remove_pole_vertex_loops(t.f, box, 2, 0), 0);
    EXPECT_EQ(t.f->ndom, reaches ? 1 : 2);
  }
}

TEST_F(Face2dEdges, LoopsJoinedAcrossSeam) {
  const double P = 2 * kPi, box[4] = {0, 0, P, 1};
  {
    // The second curve starts one period from the first one's end: it moves back.
    std::vector<std::vector<std::vector<double>>> d = {
        {{1, 0, 2, 0}, {2 + P, 0, 2 + P, 1}, {2, 1, 1, 0}}};
    uv_face t(d, {0});
    ASSERT_EQ(join_face_loops_across_seam(t.f, 1, 0, box), 0);
    double uv[2];
    t.start(1, uv);
    EXPECT_NEAR(uv[0], 2.0, 1e-12);
    EXPECT_NEAR(uv[1], 0.0, 1e-12);
  }
  {
    // A loop whose last end lies one period from its first start.
    std::vector<std::vector<std::vector<double>>> d = {{{1, 0, 2, 0}, {2, 0, 1 + P, 0}}};
    uv_face t(d, {0});
    testlog::captured_log log;
    EXPECT_EQ(join_face_loops_across_seam(t.f, 1, 0, box), -1);
    EXPECT_EQ(log.text(), "Error - disconnected face edges\n");
  }
}

// Largest distance of the points of the edge's curve from the circle of radius r about the
// axis through c along z.
double circle_departure(gco_block* b, int curve, const double c[3], double r) {
  double worst = 0.0;
  for (int k = 0; k <= 10; ++k) {
    const double t = k / 10.0;
    double p[3];
    if (eval_gco_curve(b, curve, 1, &t, 1, p) != 0) return 1e9;
    worst = std::fmax(worst, std::fabs(std::hypot(p[0] - c[0], p[1] - c[1]) - r));
  }
  return worst;
}

// The cylinder solid's bottom disc is one closed circle: the preparation splits it into two
// edges in the disc and in the cylinder side, and every uv curve still ends on its vertices.
// A disc turned over first comes back turned over.
TEST_F(Face2dEdges, SingleEdgeDomainSplitInBothFaces) {
  for (bool turned : {false, true}) {
    SCOPED_TRACE(turned ? "turned" : "as built");
    facefix::fixture_block fb;
    const solidfix::solid_fixture s =
        solidfix::add_cylinder_solid(&fb.b, solidfix::surface_form::analytic);
    ASSERT_GE(s.solid, 0);
    const int side = s.faces[0], disc = s.faces[1];
    if (turned) {
      gco::face* f = face_rec(&fb.b, disc);
      ASSERT_EQ(reverse_face(&f), 0);
      fb.b.slots[disc].record = f;
    }
    const int dirn = face_rec(&fb.b, disc)->dirn;
    double area_before = 0.0;
    ASSERT_EQ(face_uv_loop_area(&fb.b, disc, &area_before), 0);
    const int circle = face_rec(&fb.b, disc)->edgeptr[0];
    const int count = fb.b.count;
    int lowest = 0, top = fb.b.count, n = -1;
    std::vector<int> fresh{99};
    ASSERT_EQ(create_face_uv_edges(&fb.b, disc, &lowest, &top, &n, &fresh), 0);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(fresh.empty());
    EXPECT_EQ(top, count + 3);
    gco::face* f = face_rec(&fb.b, disc);
    EXPECT_EQ(f->dirn, dirn);
    ASSERT_EQ(f->ndom, 1);
    ASSERT_EQ(f->nedges[0], 2);
    for (int i = 0; i < 2; ++i) EXPECT_NE(f->edgecurve[i], nullptr);
    double area = 0.0;
    ASSERT_EQ(face_uv_loop_area(&fb.b, disc, &area), 0);
    // The same sense as it came in, and twice the disc's area pi r^2 (within the uv fit).
    EXPECT_GT(area * area_before, 0.0);
    EXPECT_NEAR(std::fabs(area), 2.0 * kPi * 1.25 * 1.25, 0.01 * 2.0 * kPi * 1.25 * 1.25);
    EXPECT_EQ(face_edge_use_count(face_rec(&fb.b, side)), 5);
    EXPECT_LT(seamfix::max_uv_end_gap(&fb.b, disc), 1e-6);
    EXPECT_LT(seamfix::max_uv_end_gap(&fb.b, side), 1e-6);
    EXPECT_EQ(check_brep_topology(&fb.b, s.solid), 0);
    // Both halves lie on the circle of radius 1.25 about the axis through (0.4, -0.3).
    const double c[3] = {0.4, -0.3, 0.2};
    const int second = f->edgeptr[0] == circle ? f->edgeptr[1] : f->edgeptr[0];
    for (int e : {circle, second}) {
      const auto* er = static_cast<gco::edge*>(fb.b.slots[e].record);
      EXPECT_LT(circle_departure(&fb.b, er->curvid, c, 1.25), 1e-9);
    }
  }
}

// A single-edge domain whose curve cannot be halved fails the face with its message; the
// face and its neighbour are as they were, a turned face turned back.
TEST_F(Face2dEdges, FailedSingleEdgeSplitLeavesTheFaces) {
  for (bool turned : {false, true}) {
    SCOPED_TRACE(turned ? "turned" : "as built");
    facefix::fixture_block fb;
    const solidfix::solid_fixture s =
        solidfix::add_cylinder_solid(&fb.b, solidfix::surface_form::analytic);
    ASSERT_GE(s.solid, 0);
    const int disc = s.faces[1];
    if (turned) {
      gco::face* f = face_rec(&fb.b, disc);
      ASSERT_EQ(reverse_face(&f), 0);
      fb.b.slots[disc].record = f;
    }
    auto* e = static_cast<gco::edge*>(fb.b.slots[face_rec(&fb.b, disc)->edgeptr[0]].record);
    e->curvid = face_rec(&fb.b, disc)->surfid;  // names no curve
    const std::string before = seamfix::brep_state(&fb.b);
    int lowest = 0, top = fb.b.count, n = -1;
    std::vector<int> fresh;
    testlog::captured_log log;
    EXPECT_EQ(create_face_uv_edges(&fb.b, disc, &lowest, &top, &n, &fresh), -1);
    EXPECT_EQ(log.text(), "Error in curve division for single edge domain\n");
    EXPECT_EQ(seamfix::brep_state(&fb.b), before);
    EXPECT_EQ(n, 0);
  }
}

// On a closed surface with the first loop counter-clockwise inside the box the uv curves are
// built, the loops kept, and nothing split.
TEST_F(Face2dEdges, ClosedFaceInsideTheBoxNeedsNoSeamSplit) {
  seamfix::fixture_block fb;
  const seamfix::cylinder_pair cp = seamfix::add_cylinder_pair(&fb.b, 0.5, 2.0);
  const std::string before = seamfix::brep_state(&fb.b);
  int lowest = 0, top = fb.b.count, n = -1;
  std::vector<int> fresh;
  ASSERT_EQ(create_face_uv_edges(&fb.b, cp.A, &lowest, &top, &n, &fresh), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(top, fb.b.count);
  EXPECT_EQ(seamfix::brep_state(&fb.b), before);
  EXPECT_LT(seamfix::max_uv_end_gap(&fb.b, cp.A), 1e-6);
}

// The side of the cylinder solid (a seam used twice, closed in its angle) is cut at the seam
// and the middle line: every piece keeps uv curves ending on its vertices, lies in one half
// of the angle and has the sense the face came in with; the solid stays sound.
TEST_F(Face2dEdges, SeamFaceCutIntoHalves) {
  facefix::fixture_block fb;
  const solidfix::solid_fixture s =
      solidfix::add_cylinder_solid(&fb.b, solidfix::surface_form::analytic);
  ASSERT_GE(s.solid, 0);
  const int side = s.faces[0];
  const int dirn = face_rec(&fb.b, side)->dirn;
  int lowest = 0, top = fb.b.count, n = -1;
  std::vector<int> fresh;
  testlog::captured_log log;
  ASSERT_EQ(create_face_uv_edges(&fb.b, side, &lowest, &top, &n, &fresh), 0) << log.text();
  EXPECT_GE(n, 1);
  EXPECT_EQ(n, (int)fresh.size());
  EXPECT_EQ(top, fb.b.count);
  std::vector<int> pieces{side};
  pieces.insert(pieces.end(), fresh.begin(), fresh.end());
  for (int p : pieces) {
    SCOPED_TRACE(p);
    gco::face* f = face_rec(&fb.b, p);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->dirn, dirn);
    double lo = 1e9, hi = -1e9;
    for (int i = 0; i < face_edge_use_count(f); ++i) {
      const gco::pcurve* pc = f->edgecurve[i];
      ASSERT_NE(pc, nullptr);
      for (int k = 0; k < pc->npoints; ++k) {
        const double v = pc->origin[1] + pc->points[4 * k + 1];
        lo = std::fmin(lo, v);
        hi = std::fmax(hi, v);
      }
    }
    EXPECT_LE(hi - lo, kPi + 1e-6);
    EXPECT_LT(seamfix::max_uv_end_gap(&fb.b, p), 1e-5);
  }
}

// Every face of the curved solid fixtures: the preparation succeeds, and the face and the
// pieces split off it keep uv curves ending on their vertices and their sense.
TEST_F(Face2dEdges, CurvedSolidFacesComeOutWhole) {
  for (const solidfix::named_solid& ns : solidfix::all_solid_fixtures()) {
    SCOPED_TRACE(ns.name);
    facefix::fixture_block fb;
    const solidfix::solid_fixture s = ns.build(&fb.b, ns.form);
    ASSERT_GE(s.solid, 0);
    for (int face : s.faces) {
      SCOPED_TRACE(face);
      const int dirn = face_rec(&fb.b, face)->dirn;
      int lowest = 0, top = fb.b.count, n = -1;
      std::vector<int> fresh;
      testlog::captured_log log;
      ASSERT_EQ(create_face_uv_edges(&fb.b, face, &lowest, &top, &n, &fresh), 0) << log.text();
      std::vector<int> pieces{face};
      pieces.insert(pieces.end(), fresh.begin(), fresh.end());
      for (int p : pieces) {
        EXPECT_EQ(face_rec(&fb.b, p)->dirn, dirn);
        EXPECT_LT(seamfix::max_uv_end_gap(&fb.b, p), 1e-5) << p;
      }
    }
  }
}

// The northern hemisphere surrounds its pole without reaching it: a vertex loop at the pole.
TEST_F(Face2dEdges, VertexLoopAddedAtSurroundedPole) {
  splitfix::fixture_block fb;
  const splitfix::hemisphere h = splitfix::add_hemisphere(&fb.b);
  ASSERT_EQ(generate_face_edge_data(&fb.b, h.face, 1e-5, 0), 0);
  gco::face* f = face_rec(&fb.b, h.face);
  ASSERT_EQ(f->ndom, 1);
  int top = fb.b.count;
  // A use without a uv curve: nothing is done.
  gco::pcurve* keep = f->edgecurve[0];
  f->edgecurve[0] = nullptr;
  EXPECT_EQ(add_face_pole_vertex_loops(f, 3, 0, &fb.b, &top), 0);
  EXPECT_EQ(f->ndom, 1);
  f->edgecurve[0] = keep;
  ASSERT_EQ(add_face_pole_vertex_loops(f, 3, 0, &fb.b, &top), 0);
  f = face_rec(&fb.b, h.face);
  ASSERT_EQ(f->ndom, 2);
  EXPECT_EQ(top, fb.b.count);
  int lone = 0;
  for (int i = 0; i < face_edge_use_count(f); ++i)
    if (f->edgeptr[i] < 0) lone = -f->edgeptr[i];
  ASSERT_GT(lone, 0);
  const auto* v = static_cast<gco::vertex*>(fb.b.slots[lone].record);
  const double pole[3] = {splitfix::kSphereC[0], splitfix::kSphereC[1],
                          splitfix::kSphereC[2] + splitfix::kSphereR};
  EXPECT_NEAR(std::hypot(v->org[0] - pole[0], v->org[1] - pole[1], v->org[2] - pole[2]), 0.0,
              1e-9);
  EXPECT_LT(seamfix::max_uv_end_gap(&fb.b, h.face), 1e-6);
}

TEST_F(Face2dEdges, FaceWithoutSurfaceFails) {
  facefix::fixture_block fb;
  const facefix::fixture box = facefix::add_box(&fb.b);
  face_rec(&fb.b, box.faces[0])->surfid = box.solid;
  int lowest = 0, top = fb.b.count, n = -1;
  std::vector<int> fresh;
  testlog::captured_log log;
  EXPECT_EQ(create_face_uv_edges(&fb.b, box.faces[0], &lowest, &top, &n, &fresh), -1);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(create_face_uv_edges(&fb.b, box.solid, &lowest, &top, &n, &fresh), -1);
}

}  // namespace
