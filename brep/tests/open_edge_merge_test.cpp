// Merging of coincident open edges: four edges on one line become two shared edges chosen by
// the faces' in-face directions; pairs keep the simpler curve or get one fitted to both
// faces; opposite senses; ends too far apart; closed edges at one vertex. The topology check
// passes after every merge. Also the sewing fixtures themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/check/open_edge_merge.h"
#include "brep/check/sewing_debug.h"
#include "brep/check/topology_check.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_eval.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/sew_fixtures.h"
#include "support/surface_fixtures.h"
#include "support/topo_fixtures.h"

namespace {

template <class T>
T* rec(gco_block* b, int id) {
  return static_cast<T*>(b->slots[id].record);
}

int header_type(gco_block* b, int id) {
  return b->slots[id].header ? (signed char)b->slots[id].header->type : 0;
}

bool deleted(gco_block* b, int id) {
  return b->slots[id].id == GCO_SLOT_DELETED && b->slots[id].header == nullptr &&
         b->slots[id].record == nullptr;
}

// Use direction of the edge in the face; 0 when the face does not use it.
int use_direction(gco_block* b, int face, int edge) {
  const auto* f = rec<gco::face>(b, face);
  int n = 0;
  for (int d = 0; d < f->ndom; ++d) n += f->nedges[d];
  for (int i = 0; i < n; ++i)
    if (f->edgeptr[i] == edge) return f->direction[i];
  return 0;
}

int count_in_edgelist(gco_block* b, int vertex, int edge) {
  const auto* v = rec<gco::vertex>(b, vertex);
  int n = 0;
  for (int i = 0; i < v->ncurves; ++i) n += v->edgelist[i] == edge;
  return n;
}

// Largest distance of the edge curve's points (normalised samples) from the x axis.
double off_x_axis(gco_block* b, int curve, int count = 201) {
  std::vector<double> t(count), p(3 * count);
  for (int i = 0; i < count; ++i) t[i] = double(i) / (count - 1);
  EXPECT_EQ(eval_gco_curve(b, curve, count, t.data(), 1, p.data()), 0);
  double worst = 0.0;
  for (int i = 0; i < count; ++i) worst = std::max(worst, std::hypot(p[3 * i + 1], p[3 * i + 2]));
  return worst;
}

struct sew_test : ::testing::Test {
  void SetUp() override {
    reset_options();
    reset_run_state();
    sew_solid_debug = 0;
  }
  void TearDown() override { sew_solid_debug = 0; }
};

using SewFixtures = sew_test;
using OpenEdgeMerge = sew_test;

TEST_F(SewFixtures, JitteredCubeBodiesAreSoundOneFaceBodies) {
  facefix::fixture_block fb;
  const double jitter = 3e-4;
  const sewfix::cube_bodies c = sewfix::add_jittered_cube_bodies(&fb.b, jitter, true);
  ASSERT_EQ(c.solids.size(), 6u);
  for (size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(header_type(&fb.b, c.solids[k]), GCO_OSOLID);
    EXPECT_EQ(check_brep_topology(&fb.b, c.solids[k]), 0) << k;
    const auto* f = rec<gco::face>(&fb.b, c.faces[k]);
    for (int i = 0; i < 4; ++i) {
      EXPECT_NE(f->edgecurve[i], nullptr);
      EXPECT_EQ(rec<gco::edge>(&fb.b, c.edges[k][i])->nface, 1);
      // Each corner lies `jitter` from a cube corner.
      const double* p = rec<gco::vertex>(&fb.b, c.vertices[k][i])->org;
      const double q[3] = {std::round(p[0]), std::round(p[1]), std::round(p[2])};
      EXPECT_NEAR(std::hypot(std::hypot(p[0] - q[0], p[1] - q[1]), p[2] - q[2]), jitter, 1e-12);
    }
  }
}

TEST_F(OpenEdgeMerge, SameDirectionAndCurveSamples) {
  struct dir_case {
    double angle_deg;
    int want;
  };
  // sin^2 below 0.008: up to about 5.13 degrees.
  const dir_case cases[] = {{0, 1}, {5, 1}, {5.2, 0}, {90, 0}, {180, 0}, {-4, 1}};
  for (const dir_case& c : cases) {
    const double a = c.angle_deg * M_PI / 180.0;
    const double u[3] = {2, 0, 0}, v[3] = {0.5 * std::cos(a), 0.5 * std::sin(a), 0};
    EXPECT_EQ(same_direction(u, v), c.want) << c.angle_deg;
  }

  facefix::fixture_block fb;
  const double p[3] = {0, 0, 0}, q[3] = {3, 0, 0}, side[3] = {0, 1, 0};
  const int line = facefix::add_entity(&fb.b, GCO_STRING, 'g', sewfix::line_string(p, q));
  const int bow = facefix::add_entity(&fb.b, GCO_PCURVE, 'g', sewfix::bowed_pcurve(p, q, side, 0.1));
  std::vector<double> s;
  int n = 0;
  ASSERT_EQ(sample_curve_points(&fb.b, line, &s, &n), 0);
  EXPECT_EQ(n, 13);  // one span of 10 and 3 more
  EXPECT_NEAR(s[0], 0.0001 * 3, 1e-12);  // pulled in from the start by 1e-4 of the range
  EXPECT_NEAR(s[6 * (n - 1)], 3 - 0.0001 * 3, 1e-12);
  // Increasing but for the last two: the end is replaced by a point 0.666 of a step on,
  // which lies beyond the last one, 1e-4 of the range short of the end.
  for (int i = 1; i < n - 1; ++i) EXPECT_GT(s[6 * i], s[6 * (i - 1)]) << i;
  EXPECT_LT(s[6 * (n - 1)], s[6 * (n - 2)]);
  ASSERT_EQ(sample_curve_points(&fb.b, bow, &s, &n), 0);
  EXPECT_EQ(n, 7);  // degree 3: 4 per span, plus 3
  double dev = 0.0;
  ASSERT_EQ(max_curve_deviation(s, n, &fb.b, line, 1e-3, &dev), 0);
  EXPECT_NEAR(dev, 0.1, 5e-3);  // the bow's middle, sampled near it
  EXPECT_LE(dev, 0.1 + 1e-9);
}

// Two wedges touching along one line: faces at 0 and 30 degrees bound one, at 180 and 210
// the other. Listed so that the first two edges belong to different wedges; the in-face
// directions pair each wedge's faces, and both shared edges are used once each way.
TEST_F(OpenEdgeMerge, FourCoincidentEdgesBecomeTwoSharedEdgesByInFaceDirection) {
  facefix::fixture_block fb;
  const sewfix::edge_fan fan =
      sewfix::add_edge_fan(&fb.b, 2.0, 1.0, {0, 180, 30, 210}, {-1, -1, 1, 1});
  ASSERT_EQ(check_brep_topology(&fb.b, fan.solid), 0);
  const double tol = 1e-3;
  ASSERT_EQ(merge_coincident_edges(&fb.b, fan.common, tol), 0);

  const int a = fan.common[0], b = fan.common[1];
  const auto* ea = rec<gco::edge>(&fb.b, a);
  const auto* eb = rec<gco::edge>(&fb.b, b);
  ASSERT_NE(ea, nullptr);
  ASSERT_NE(eb, nullptr);
  EXPECT_EQ(ea->nface, 2);
  EXPECT_EQ(ea->faceid[0], fan.faces[0]);
  EXPECT_EQ(ea->faceid[1], fan.faces[2]);  // the 30-degree face, not the one listed next
  EXPECT_EQ(eb->nface, 2);
  EXPECT_EQ(eb->faceid[0], fan.faces[1]);
  EXPECT_EQ(eb->faceid[1], fan.faces[3]);
  EXPECT_TRUE(deleted(&fb.b, fan.common[2]));
  EXPECT_TRUE(deleted(&fb.b, fan.common[3]));
  EXPECT_EQ(use_direction(&fb.b, fan.faces[2], a), 1);
  EXPECT_EQ(use_direction(&fb.b, fan.faces[0], a), -1);
  EXPECT_EQ(check_edge_usage(&fb.b, a), 0);
  EXPECT_EQ(check_edge_usage(&fb.b, b), 0);
  for (int v : {fan.v0, fan.v1}) {
    EXPECT_EQ(count_in_edgelist(&fb.b, v, fan.common[2]), 0);
    EXPECT_EQ(count_in_edgelist(&fb.b, v, fan.common[3]), 0);
    EXPECT_EQ(count_in_edgelist(&fb.b, v, a), 1);
  }
  EXPECT_EQ(check_brep_topology(&fb.b, fan.solid), 0);

  // A second walk finds nothing left to merge.
  ASSERT_EQ(merge_coincident_edges(&fb.b, fan.common, tol), 0);
  EXPECT_EQ(check_brep_topology(&fb.b, fan.solid), 0);
}

// Pairs whose curves agree within a tenth of tol: the edge ends up with the simpler curve
// (a string before a pcurve), reversed to its own sense when needed.
TEST_F(OpenEdgeMerge, PairKeepsTheSimplerCurveInEitherSense) {
  const double tol = 1e-3, L = 2.0;
  const double p[3] = {0, 0, 0}, q[3] = {L, 0, 0}, side[3] = {0, 0.6, 0.8};
  struct pair_case {
    const char* what;
    bool a_is_line;
    bool b_forward;
  };
  const pair_case cases[] = {{"pcurve a, line b forward", false, true},
                             {"pcurve a, line b backward", false, false},
                             {"line a, pcurve b backward", true, false}};
  for (const pair_case& c : cases) {
    facefix::fixture_block fb;
    const double* b0 = c.b_forward ? p : q;
    const double* b1 = c.b_forward ? q : p;
    const sewfix::edge_pair ep =
        c.a_is_line
            ? sewfix::add_edge_pair(&fb.b, L, GCO_STRING, sewfix::line_string(p, q), GCO_PCURVE,
                                    sewfix::bowed_pcurve(b0, b1, side, 0.02 * tol), c.b_forward)
            : sewfix::add_edge_pair(&fb.b, L, GCO_PCURVE,
                                    sewfix::bowed_pcurve(p, q, side, 0.02 * tol), GCO_STRING,
                                    sewfix::line_string(b0, b1), c.b_forward);
    ASSERT_EQ(check_brep_topology(&fb.b, ep.solid), 0) << c.what;
    const int b_curve = rec<gco::edge>(&fb.b, ep.b)->curvid;
    const int b_dir = use_direction(&fb.b, ep.face_b, ep.b);

    ASSERT_EQ(merge_coincident_edges(&fb.b, {ep.a, ep.b}, tol), 0) << c.what;
    const auto* ea = rec<gco::edge>(&fb.b, ep.a);
    EXPECT_EQ(ea->nface, 2) << c.what;
    EXPECT_EQ(ea->faceid[1], ep.face_b) << c.what;
    EXPECT_TRUE(deleted(&fb.b, ep.b)) << c.what;
    EXPECT_TRUE(deleted(&fb.b, b_curve)) << c.what;
    EXPECT_EQ(use_direction(&fb.b, ep.face_b, ep.a), c.b_forward ? b_dir : -b_dir) << c.what;
    EXPECT_EQ(check_edge_usage(&fb.b, ep.a), 0) << c.what;
    EXPECT_EQ(check_brep_topology(&fb.b, ep.solid), 0) << c.what;
    // The line, running from a's start vertex to its end vertex.
    ASSERT_EQ(header_type(&fb.b, ea->curvid), GCO_STRING) << c.what;
    const auto* s = rec<gco::string>(&fb.b, ea->curvid);
    ASSERT_EQ(s->sections[0].npoints, 2);
    EXPECT_NEAR(s->sections[0].points[0], 0.0, 1e-12) << c.what;
    EXPECT_NEAR(s->sections[0].points[3], L, 1e-12) << c.what;
  }
}

// Deviations between a tenth of tol and tol: a curve fitted to both faces (the planes z = 0
// and y = 0, which meet in the x axis). Two strings only move their ends onto the axis; a
// bowed pcurve is refitted onto it.
TEST_F(OpenEdgeMerge, PairBetweenATenthAndTolIsFittedToBothFaces) {
  const double tol = 1e-3, L = 2.0;
  {
    facefix::fixture_block fb;
    const double a0[3] = {0, 0.2 * tol, 0.2 * tol}, a1[3] = {L, -0.2 * tol, 0.1 * tol};
    const double b0[3] = {0, 0, 0}, bm[3] = {L / 2, 0, 0.5 * tol}, b1[3] = {L, 0, 0};
    const sewfix::edge_pair ep =
        sewfix::add_edge_pair(&fb.b, L, GCO_STRING, sewfix::line_string(a0, a1), GCO_STRING,
                              sewfix::bent_string(b0, bm, b1), true);
    double dev = 0.0;
    ASSERT_EQ(match_edge_pair(&fb.b, ep.a, ep.b, tol, &dev), 1);
    EXPECT_GT(dev, 0.1 * tol);
    ASSERT_EQ(merge_coincident_edges(&fb.b, {ep.a, ep.b}, tol), 0);
    const auto* ea = rec<gco::edge>(&fb.b, ep.a);
    ASSERT_EQ(header_type(&fb.b, ea->curvid), GCO_STRING);
    const auto* s = rec<gco::string>(&fb.b, ea->curvid);
    ASSERT_EQ(s->sections[0].npoints, 2);  // still a's straight line
    EXPECT_LE(off_x_axis(&fb.b, ea->curvid), 0.02 * tol);
    EXPECT_EQ(check_brep_topology(&fb.b, ep.solid), 0);
  }
  {
    facefix::fixture_block fb;
    const double p[3] = {0, 0, 0}, q[3] = {L, 0, 0}, side[3] = {0, -0.6, 0.8};
    const sewfix::edge_pair ep =
        sewfix::add_edge_pair(&fb.b, L, GCO_PCURVE, sewfix::bowed_pcurve(p, q, side, 0.5 * tol),
                              GCO_STRING, sewfix::line_string(p, q), true);
    ASSERT_EQ(merge_coincident_edges(&fb.b, {ep.a, ep.b}, tol), 0);
    const auto* ea = rec<gco::edge>(&fb.b, ep.a);
    EXPECT_EQ(ea->nface, 2);
    ASSERT_EQ(header_type(&fb.b, ea->curvid), GCO_PCURVE);
    EXPECT_LE(off_x_axis(&fb.b, ea->curvid), 0.1 * tol);
    EXPECT_EQ(check_brep_topology(&fb.b, ep.solid), 0);
  }
}

// Ends more than tol apart at the vertices stay unmerged; the debug line is written only
// while the offset is below 5 tol.
TEST_F(OpenEdgeMerge, EndsFartherThanTolAreLeftAlone) {
  const double tol = 1e-3, L = 2.0;
  struct gap_case {
    double gap;  // in tol
    bool line_written;
  };
  for (const gap_case& c : {gap_case{2.0, true}, gap_case{6.0, false}}) {
    testlog::captured_log log;
    sew_solid_debug = 1;
    facefix::fixture_block fb;
    const double p[3] = {0, 0, 0}, q[3] = {L, 0, 0};
    const double bp[3] = {0, 0, c.gap * tol}, bq[3] = {L, 0, c.gap * tol};
    const sewfix::edge_pair ep = sewfix::add_edge_pair(
        &fb.b, L, GCO_STRING, sewfix::line_string(p, q), GCO_STRING, sewfix::line_string(bp, bq),
        true);
    double dev = 0.0;
    EXPECT_EQ(match_edge_pair(&fb.b, ep.a, ep.b, tol, &dev), 1008);
    EXPECT_EQ(merge_coincident_edges(&fb.b, {ep.a, ep.b}, tol), 0);
    EXPECT_EQ(rec<gco::edge>(&fb.b, ep.a)->nface, 1);
    EXPECT_EQ(rec<gco::edge>(&fb.b, ep.b)->nface, 1);
    char line[128];
    std::snprintf(line, sizeof line, "Merge offset distance %f for edges %d, %d", c.gap * tol, ep.a,
                  ep.b);
    EXPECT_EQ(log.text().find(line) != std::string::npos, c.line_written) << log.text();
    sew_solid_debug = 0;
  }
}

// Closed edges at one vertex: two circles run in opposite senses are merged (the second
// face's use negated); three coincident circles are refused as a group, and the walk goes
// on: the group that the second circle starts (the second and third) is a pair.
TEST_F(OpenEdgeMerge, ClosedEdgesAtOneVertex) {
  const double tol = 1e-3;
  {
    facefix::fixture_block fb;
    const sewfix::disc_stack d = sewfix::add_disc_stack(&fb.b, 1.5, 2);
    ASSERT_EQ(check_brep_topology(&fb.b, d.solid), 0);
    ASSERT_EQ(merge_coincident_edges(&fb.b, d.circles, tol), 0);
    const auto* e = rec<gco::edge>(&fb.b, d.circles[0]);
    EXPECT_EQ(e->nface, 2);
    EXPECT_TRUE(deleted(&fb.b, d.circles[1]));
    EXPECT_EQ(use_direction(&fb.b, d.faces[1], d.circles[0]), -1);
    EXPECT_EQ(count_in_edgelist(&fb.b, d.vertex, d.circles[0]), 2);
    EXPECT_EQ(count_in_edgelist(&fb.b, d.vertex, d.circles[1]), 0);
    EXPECT_EQ(check_edge_usage(&fb.b, d.circles[0]), 0);
    EXPECT_EQ(check_brep_topology(&fb.b, d.solid), 0);
  }
  {
    facefix::fixture_block fb;
    const sewfix::disc_stack d = sewfix::add_disc_stack(&fb.b, 1.5, 3);
    EXPECT_EQ(merge_closed_edge_group(&fb.b, d.circles.data(), 3, tol), 1008);
    for (int c : d.circles) EXPECT_EQ(rec<gco::edge>(&fb.b, c)->nface, 1);
    EXPECT_EQ(merge_coincident_edges(&fb.b, d.circles, tol), 0);
    EXPECT_EQ(rec<gco::edge>(&fb.b, d.circles[0])->nface, 1);
    EXPECT_EQ(rec<gco::edge>(&fb.b, d.circles[1])->nface, 2);
    EXPECT_TRUE(deleted(&fb.b, d.circles[2]));
    EXPECT_EQ(check_edge_usage(&fb.b, d.circles[1]), 0);
  }
}

// Two arcs between a plane face and a face on a surface of revolution (a cylinder about z),
// apart by half of tol: the merged edge gets the plane's exact cut of the surface, over the
// kept edge's own arc.
TEST_F(OpenEdgeMerge, ArcsBetweenPlaneAndSurfaceOfRevolutionGetTheExactCut) {
  const double tol = 1e-3, R = 2.0, kPi = 3.14159265358979323846;
  const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};
  for (bool clockwise : {false, true}) {
    surftest::surface_block sb;
    const int pl = surftest::add_plane(sb, kO, kX, kY);
    const double g0[3] = {R, 0, 0}, g1[3] = {R, 0, 2};
    const int sr = surftest::add_srevolution(sb, 0.0, 2 * kPi, kO, kZ,
                                             surftest::gen(GCO_STRING, surftest::line(g0, g1)));
    topofix::builder t(&sb.b);
    // Counter-clockwise from (R, 0, 0) to (0, R, 0), or clockwise from (0, R, 0) to (R, 0, 0).
    const int v0 = clockwise ? t.vertex(0, R, 0) : t.vertex(R, 0, 0);
    const int v1 = clockwise ? t.vertex(R, 0, 0) : t.vertex(0, R, 0);
    const double* ax = clockwise ? kY : kX;
    const double* ay = clockwise ? kX : kY;
    const int a = t.curve_edge(GCO_CONIC, surftest::arc(kO, R, ax, ay, 0.0, kPi / 2), v0, v1);
    const int b =
        t.curve_edge(GCO_CONIC, surftest::arc(kO, R + 0.5 * tol, ax, ay, 0.0, kPi / 2), v0, v1);
    t.face(pl, {{{a, 1}, {t.line(v1, v0), 1}}});
    t.face(sr, {{{b, -1}, {t.line(v0, v1), 1}}});
    t.build(GCO_OSOLID);
    double dev = 0.0;
    ASSERT_EQ(match_edge_pair(&sb.b, a, b, tol, &dev), 1);
    EXPECT_GT(dev, 0.1 * tol);
    ASSERT_EQ(merge_coincident_edges(&sb.b, {a, b}, tol), 0);
    const int curve = rec<gco::edge>(&sb.b, a)->curvid;
    ASSERT_EQ(header_type(&sb.b, curve), GCO_CONIC);
    std::vector<double> u(101), p(3 * 101);
    for (int i = 0; i <= 100; ++i) u[i] = i / 100.0;
    ASSERT_EQ(eval_gco_curve(&sb.b, curve, 101, u.data(), 1, p.data()), 0);
    for (int i = 0; i <= 100; ++i) {
      EXPECT_NEAR(std::hypot(p[3 * i], p[3 * i + 1]), R, 1e-6) << i;
      EXPECT_NEAR(p[3 * i + 2], 0.0, 1e-9) << i;
    }
    const double* o0 = rec<gco::vertex>(&sb.b, v0)->org;
    const double* o1 = rec<gco::vertex>(&sb.b, v1)->org;
    EXPECT_NEAR(p[0], o0[0], 1e-6) << clockwise;
    EXPECT_NEAR(p[1], o0[1], 1e-6) << clockwise;
    EXPECT_NEAR(p[300], o1[0], 1e-6) << clockwise;
    EXPECT_NEAR(p[301], o1[1], 1e-6) << clockwise;
    EXPECT_NEAR(p[150], R / std::sqrt(2.0), 1e-6) << clockwise;  // through a's quarter
    EXPECT_NEAR(p[151], R / std::sqrt(2.0), 1e-6) << clockwise;
  }
}

}  // namespace
