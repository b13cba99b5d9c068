// The B-rep analysis report: a cube with a small edge split off one edge and another edge
// moved off its faces gives the small-edge, pinch and gap lines and the summaries in the
// report's own words; the units line for inches, millimetres and other factors; the band
// lines; the 5-degree bound of corner angles; the hook scan of pcurves; and the same
// report through the entity report under "analyse".

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "brep/check/analysis_report.h"
#include "brep/check/edge_merge.h"
#include "brep/faces/face_boundary.h"
#include "brep/layer_services.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_report.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/solid_fixtures.h"
#include "support/split_fixtures.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

class AnalysisReport : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
  void TearDown() override { reset_progress_log(); }
};

template <class... A>
std::string fmt(const char* f, A... a) {
  char buf[512];
  std::snprintf(buf, sizeof buf, f, a...);
  return buf;
}

gco::face* face_rec(gco_block* b, int id) { return static_cast<gco::face*>(b->slots[id].record); }
gco::edge* edge_rec(gco_block* b, int id) { return static_cast<gco::edge*>(b->slots[id].record); }
gco::vertex* vertex_rec(gco_block* b, int id) {
  return static_cast<gco::vertex*>(b->slots[id].record);
}

bool has_line(const std::string& log, const std::string& line) {
  return log.find(line) != std::string::npos;
}

std::string stars(int n) { return std::string(n, '*'); }

// The unit cube with edge `small` cut 5e-6 from its start vertex (the piece a new edge) and
// edge `moved` shifted 0.01 outward off one of its planes (its vertices stay).
struct damaged_cube {
  facefix::fixture_block fb;
  solidfix::solid_fixture s;
  int small = -1, piece = -1, moved = -1;
  damaged_cube() {
    s = solidfix::add_cube(&fb.b, 1.0);
    gco::face* f = face_rec(&fb.b, s.faces[0]);
    small = f->edgeptr[0];
    moved = f->edgeptr[2];
    gco::edge* e = edge_rec(&fb.b, small);
    const double* a = vertex_rec(&fb.b, e->vertid[0])->org;
    const double* b = vertex_rec(&fb.b, e->vertid[1])->org;
    double p[3];
    for (int k = 0; k < 3; ++k) p[k] = a[k] + 5e-6 * (b[k] - a[k]);
    const int before = fb.b.count;
    if (split_edge_at_point(&fb.b, small, p, 1e-9) != 0) return;
    // The edge keeps the part from its start: the 5e-6 piece; the rest is the new edge.
    piece = small;
    small = before + 1;
    std::swap(piece, small);
    gco::edge* m = edge_rec(&fb.b, moved);
    auto* st = static_cast<gco::string*>(fb.b.slots[m->curvid].record);
    double* q = st->sections[0].points;
    // A coordinate that stays on the cube's boundary along the edge: push it out.
    for (int k = 0; k < 3; ++k)
      if (q[k] == q[3 + k]) {
        const double out = q[k] > 0.5 ? 0.01 : -0.01;
        q[k] += out;
        q[3 + k] += out;
        break;
      }
  }
};

TEST_F(AnalysisReport, DamagedCubeLinesAndSummaries) {
  damaged_cube c;
  ASSERT_GE(c.piece, 0);
  testlog::captured_log log;
  EXPECT_EQ(brep_analysis_report(&c.fb.b, 0.001, -1), 0);
  const std::string t = log.text();
  const int S = c.s.solid;
  gco::edge* m = edge_rec(&c.fb.b, c.moved);
  gco::edge* p = edge_rec(&c.fb.b, c.small);
  EXPECT_EQ(t.substr(0, 30), "#AMSG99 Part units are in mms\n");
  // The moved edge: gap to its surfaces and between its faces, 1.02 x 0.01 each.
  EXPECT_TRUE(has_line(t, fmt("#AMSG02 Edge %d faces %d %d edge to surface tol (gap) 0.010200\n",
                              c.moved, m->faceid[0], m->faceid[1])))
      << t;
  EXPECT_TRUE(has_line(t, fmt("#AMSG02 Edge %d face %d to face %d edge tol (gap) 0.010200\n",
                              c.moved, m->faceid[0], m->faceid[1])))
      << t;
  EXPECT_TRUE(has_line(t, fmt("#AMSG02 Edge %d is intersecting edge for faces\n", c.moved))) << t;
  const double* a = vertex_rec(&c.fb.b, m->vertid[0])->org;
  const double* b = vertex_rec(&c.fb.b, m->vertid[1])->org;
  EXPECT_TRUE(has_line(t, fmt("#AMSG02 Edge %d ends at %.3f,%.3f,%.3f : %.3f,%.3f,%.3f\n",
                              c.moved, a[0], a[1], a[2], b[0], b[1], b[2])))
      << t;
  for (int v : {m->vertid[0], m->vertid[1]}) {
    EXPECT_TRUE(has_line(t, fmt("#AMSG02 Vertex %d tolerance (gap) 0.010200\n", v))) << t;
    const double* o = vertex_rec(&c.fb.b, v)->org;
    EXPECT_TRUE(has_line(t, fmt("#AMSG02 Vertex position %.3f,%.3f,%.3f\n", o[0], o[1], o[2])));
  }
  // The small edge and its two end positions.
  const double* s0 = vertex_rec(&c.fb.b, p->vertid[0])->org;
  const double* s1 = vertex_rec(&c.fb.b, p->vertid[1])->org;
  EXPECT_TRUE(has_line(t, fmt("#AMSG08 Small edge %d curve %d - length 0.000005\n"
                              "#AMSG08         %.4f, %.4f, %.4f\n"
                              "#AMSG08         %.4f, %.4f, %.4f\n",
                              c.small, p->curvid, s0[0], s0[1], s0[2], s1[0], s1[1], s1[2])))
      << t;
  // Both faces of the small edge come within its length of themselves.
  for (int f : {p->faceid[0], p->faceid[1]})
    EXPECT_TRUE(has_line(t, fmt("#AMSG06 Pinched face %d has minimum width 0.000005\n", f))) << t;

  // Summaries: one small edge in the second band, two pinched faces, one edge gap and two
  // vertex gaps, for the solid and for the part.
  const std::string solid_summary =
      "#AMSG1\n#AMSG1 " + stars(68) + "\n" +
      fmt("#AMSG1  Entity size exceptions for solid id %d ...\n", S) + "#AMSG1\n" +
      "#AMSG1      1 Small edges  (length < tolerance 0.001000)\n" +
      "#AMSG1                     (0.000001 < length < 0.000010)\n" + "#AMSG1\n" +
      "#AMSG1      2 Pinched faces (gap between unconnected edge points < 0.001000)\n" +
      "#AMSG1\n#AMSG1 " + stars(65) + "*****\n#AMSG1\n" + "#AMSG12\n#AMSG12 " + stars(67) +
      "\n" + fmt("#AMSG12 Body tolerance (gap) exceptions for solid id %d ...\n", S) +
      "#AMSG12\n" + "#AMSG12     1 edge gaps > tolerance (0.001000) were found\n#AMSG12\n" +
      "#AMSG12     2 vertex gaps > tolerance (0.001000) were found\n#AMSG12\n" + "#AMSG12 " +
      stars(64) + "*****\n#AMSG12\n";
  const std::string part_summary =
      "#AMSG2\n#AMSG2 " + stars(58) + "*******\n" +
      "#AMSG2 Entity size exceptions for complete part  ...\n" + "#AMSG2\n" +
      "#AMSG2     1 Small edges  (length < 0.001000)\n" + "#AMSG2\n" +
      "#AMSG2     2 Pinched faces (gap between unconnected edge points < 0.001000)\n" +
      "#AMSG2 " + stars(58) + "*******\n#AMSG2\n" + "#AMSG22\n" +
      "#AMSG22 Body tolerance (gap) exceptions for complete part...\n" + "#AMSG22\n" +
      "#AMSG22     1 edge gaps > tolerance (0.001000) were found\n#AMSG22\n" +
      "#AMSG22     2 vertex gaps > tolerance (0.001000) were found\n#AMSG22\n" + "#AMSG22 " +
      stars(64) + "*****\n#AMSG22\n";
  ASSERT_GE(t.size(), part_summary.size());
  EXPECT_EQ(t.substr(t.size() - part_summary.size()), part_summary) << t;
  EXPECT_TRUE(has_line(t, solid_summary + part_summary)) << t;
}

TEST_F(AnalysisReport, UnitsLineAndEmptyBlock) {
  struct row {
    double factor;
    const char* line;
  };
  const row rows[] = {{1.0, "#AMSG99 Part units are in mms\n"},
                      {25.4, "#AMSG99 Part units are in inches\n"},
                      {1000.0, "#AMSG99 Part unit factor is 1000.000000\n"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.line);
    run_options.units_factor = r.factor;
    gco_block b;
    testlog::captured_log log;
    EXPECT_EQ(brep_analysis_report(&b, 0.001, -1), 0);
    EXPECT_EQ(log.text(), r.line);
    free_gco_block(&b);
  }
}

// A thin triangle in z = 0 with its sharp corner at the origin, in an open solid.
struct triangle {
  gco_block b;
  splitfix::plane_sheet ps;
  explicit triangle(double degrees) {
    const double a = degrees * kPi / 180.0;
    ps = splitfix::add_plane_sheet(&b, {{0, 0}, {10, 0}, {10 * std::cos(a), 10 * std::sin(a)}},
                                   {{0, 1}, {1, 2}, {2, 0}}, {{{{0, 1}, {1, 1}, {2, 1}}}});
  }
  ~triangle() { free_gco_block(&b); }
};

// The corner angles the solid validation recomputes when a face's stored angle list has the
// wrong length: one per use, the inside angle where the use starts (a right triangle 4 by 3:
// a right angle, then the two others), a straight angle where a disc's ring closes on
// itself; a slot that is no face leaves the list as it was.
TEST_F(AnalysisReport, CornerAnglesRecomputedPerUse) {
  gco_block b;
  const splitfix::plane_sheet ps = splitfix::add_plane_sheet(&b, {{0, 0}, {4, 0}, {0, 3}}, {{0, 1}, {1, 2}, {2, 0}},
                                                             {{{{0, 1}, {1, 1}, {2, 1}}}});
  double a[3] = {-1, -1, -1};
  ASSERT_EQ(recompute_face_edge_angles(&b, ps.faces[0], 0.001, a), 0);
  EXPECT_NEAR(a[0], kPi / 2, 1e-9);
  EXPECT_NEAR(a[1], std::atan2(3.0, 4.0), 1e-9);
  EXPECT_NEAR(a[2], std::atan2(4.0, 3.0), 1e-9);
  double untouched[1] = {-1};
  EXPECT_EQ(recompute_face_edge_angles(&b, ps.solid, 0.001, untouched), -1);
  EXPECT_EQ(untouched[0], -1);
  free_gco_block(&b);
  gco_block c;
  const solidfix::solid_fixture cyl = solidfix::add_cylinder_solid(&c, solidfix::surface_form::analytic);
  int discs = 0;
  for (int f : cyl.faces) {
    const gco::face* face = static_cast<const gco::face*>(c.slots[f].record);
    if (face_edge_use_count(face) != 1) continue;
    ++discs;
    double ring = -1;
    ASSERT_EQ(recompute_face_edge_angles(&c, f, 0.001, &ring), 0);
    EXPECT_NEAR(ring, kPi, 1e-9);
  }
  EXPECT_EQ(discs, 2);
  free_gco_block(&c);
}

// The corner angle bound: 4.999 degrees is a small angle (in the last band, which prints no
// band line when it holds them all), 5 degrees is not.
TEST_F(AnalysisReport, SmallAngleBoundIsFiveDegrees) {
  for (double deg : {4.999, 5.0}) {
    SCOPED_TRACE(deg);
    triangle tr(deg);
    testlog::captured_log log;
    ASSERT_EQ(brep_analysis_report(&tr.b, 0.001, -1), 0);
    const std::string t = log.text();
    const int F = tr.ps.faces[0], S = tr.ps.solid, e0 = tr.ps.edges[0];
    // The corner at the origin is where use 0 (edge 0, from the origin) starts.
    const std::string angle = fmt("#AMSG03 Face %d edge %d has angle value %f degrees\n"
                                  "#AMSG03     at vertex position 0.0000, 0.0000, 0.0000\n",
                                  F, e0, deg * kPi / 180.0 * 180.0 / 3.14159);
    if (deg < 5.0) {
      EXPECT_TRUE(has_line(t, angle)) << t;
      EXPECT_TRUE(has_line(t, fmt("#AMSG1  Entity size exceptions for solid id %d ...\n#AMSG1\n"
                                  "#AMSG1      1 Small angles ( angle < 5.000000 degrees)\n"
                                  "#AMSG1\n",
                                  S)))
          << t;
      EXPECT_TRUE(has_line(
          t, "#AMSG2\n#AMSG2     1 Small angles (angle between adjacent edges of face < 5.000000)\n"))
          << t;
    } else {
      EXPECT_FALSE(has_line(t, "#AMSG03")) << t;
      EXPECT_TRUE(has_line(t, fmt("#AMSG10 Solid id %d : No entity size exceptions\n", S))) << t;
    }
  }
}

// Band lines of three small edges all below 0.001 tol: the one uncounted first-band line.
// Driven through a tolerance that makes the cube's split piece (5e-6) the smallest band.
TEST_F(AnalysisReport, BandLinesOfSmallEdges) {
  struct row {
    double tol;
    std::string bands;
  };
  const row rows[] = {
      {0.01, "#AMSG1                     (length < 0.000010)\n"},
      {0.0001, "#AMSG1                     (0.000001 < length < 0.000010)\n"},
      {0.0004, "#AMSG1                     (0.000004 < length < 0.000040)\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.tol);
    damaged_cube c;
    ASSERT_GE(c.piece, 0);
    testlog::captured_log log;
    ASSERT_EQ(brep_analysis_report(&c.fb.b, r.tol, -1), 0);
    const std::string t = log.text();
    EXPECT_TRUE(has_line(t, fmt("#AMSG1      1 Small edges  (length < tolerance %f)\n", r.tol) +
                                r.bands))
        << t;
  }
}

// Two pcurves with hooked ends (first and last bends turn back) and one too short to scan.
TEST_F(AnalysisReport, HookScan) {
  gco_block b;
  const std::vector<double> six = {0, 0, 0, 1, 1, 0, 0, 1, 0.5, 0.2, 0, 1,
                                   2, 0, 0, 1, 3, 0, 0, 1, 2.5, 0.1, 0, 1};
  const std::vector<double> four(six.begin(), six.begin() + 16);
  gco::pcurve* hooked = create_pcurve(700, 3, 6, six.data());
  hooked->origin[2] = 5.0;
  gco::pcurve* shortc = create_pcurve(700, 3, 4, four.data());
  const int h = facefix::add_entity(&b, GCO_PCURVE, 'n', hooked);
  facefix::add_entity(&b, GCO_PCURVE, 'n', shortc);
  testlog::captured_log log;
  ASSERT_EQ(brep_analysis_report(&b, 0.001, -1), 0);
  // i = 2: a = P1 - P0 = (1, 0), b = P2 - P1 = (-0.5, 0.2): hooked at P1. i = 5: a = P4 - P3
  // = (1, 0), b = P5 - P4 = (-0.5, 0.1): hooked at P4.
  EXPECT_EQ(log.text(), std::string("#AMSG99 Part units are in mms\n") +
                            fmt("#AMSG09 Pcurve %d has hooked end \n", h) +
                            "#AMSG09 location around 1.0000 0.0000 5.0000\n" +
                            fmt("#AMSG09 Pcurve %d has hooked end \n", h) +
                            "#AMSG09 location around 3.0000 0.0000 5.0000\n");
  free_gco_block(&b);
}

// A solid whose topology check fails is counted in the topology totals only; a body with
// link faults alone (-1) may be reconstructable, one with an entity type error (-2) not.
TEST_F(AnalysisReport, BrokenTopologyCountsWithoutAnalysis) {
  for (bool type_error : {false, true}) {
    SCOPED_TRACE(type_error ? "entity type error" : "link fault");
    damaged_cube c;
    ASSERT_GE(c.piece, 0);
    if (type_error) edge_rec(&c.fb.b, c.moved)->vertid[1] = -5;
    else edge_rec(&c.fb.b, c.moved)->faceid[1] = 100000;
    testlog::captured_log log;
    ASSERT_EQ(brep_analysis_report(&c.fb.b, 0.001, -1), 0);
    const std::string t = log.text();
    const int S = c.s.solid;
    EXPECT_TRUE(has_line(t, fmt("#AMSG10 Solid id %d : No entity size exceptions\n"
                                "#AMSG12 Solid id %d : No body tolerance (gap) size exceptions\n",
                                S, S)))
        << t;
    EXPECT_FALSE(has_line(t, "#AMSG02")) << t;
    const std::string tail =
        "#AMSG24\n#AMSG24 " + stars(67) + "\n#AMSG24\n" + "#AMSG24     1 Body had topology errors\n" +
        (type_error ? "" : "#AMSG24       The body may be reconstructable from its faces\n") +
        "#AMSG24\n#AMSG24 " + stars(67) + "\n";
    ASSERT_GE(t.size(), tail.size());
    EXPECT_EQ(t.substr(t.size() - tail.size()), tail) << t;
  }
}

// A cube face whose loop runs clockwise in its surface is reported, in the solid's and the
// part's summaries; turned back, the cube reports nothing.
TEST_F(AnalysisReport, IncorrectlyOrientedFaceFoundAndMended) {
  facefix::fixture_block fb;
  const solidfix::solid_fixture s = solidfix::add_cube(&fb.b, 1.0);
  ASSERT_GE(s.solid, 0);
  const int F = s.faces[2], S = s.solid;
  auto turn = [&] {
    gco::face* f = face_rec(&fb.b, F);
    ASSERT_EQ(reverse_face(&f), 0);
    fb.b.slots[F].record = f;
  };
  turn();
  {
    testlog::captured_log log;
    ASSERT_EQ(brep_analysis_report(&fb.b, 0.001, -1), 0);
    const std::string star = stars(67);
    EXPECT_EQ(log.text(),
              "#AMSG99 Part units are in mms\n" +
                  fmt("#AMSG3  Face %d has incorrect orientation\n", F) +
                  fmt("#AMSG10 Solid id %d : No entity size exceptions\n", S) +
                  fmt("#AMSG12 Solid id %d : No body tolerance (gap) size exceptions\n", S) +
                  "#AMSG13\n#AMSG13 " + star + "\n#AMSG13\n" +
                  fmt("#AMSG13  Solid id %d : This solid has 1 incorrectly oriented face\n", S) +
                  "#AMSG13\n#AMSG13 " + star + "\n" + "#AMSG23\n#AMSG23 " + star +
                  "\n#AMSG23\n" +
                  "#AMSG23 There was 1 incorrectly oriented face boundary in the complete part\n" +
                  "#AMSG23\n#AMSG23 " + star + "\n#AMSG23\n");
  }
  turn();
  testlog::captured_log log;
  ASSERT_EQ(brep_analysis_report(&fb.b, 0.001, -1), 0);
  EXPECT_EQ(log.text(), "#AMSG99 Part units are in mms\n" +
                            fmt("#AMSG10 Solid id %d : No entity size exceptions\n", S) +
                            fmt("#AMSG12 Solid id %d : No body tolerance (gap) size exceptions\n", S));
}

// Under a tolerance longer than all its edges the cylinder solid has three small edges:
// the seam, used twice in the side, counts once.
TEST_F(AnalysisReport, SeamEdgeCountsOnce) {
  facefix::fixture_block fb;
  const solidfix::solid_fixture s =
      solidfix::add_cylinder_solid(&fb.b, solidfix::surface_form::analytic);
  ASSERT_GE(s.solid, 0);
  testlog::captured_log log;
  ASSERT_EQ(brep_analysis_report(&fb.b, 10.0, -1), 0);
  const std::string t = log.text();
  EXPECT_TRUE(has_line(t, "#AMSG1      3 Small edges  (length < tolerance 10.000000)\n")) << t;
  EXPECT_TRUE(has_line(t, "#AMSG2     3 Small edges  (length < 10.000000)\n")) << t;
}

// A solid of two shells (a unit cube added as the second shell of a larger one): the inner
// shell is named when it faces outward at its extremes, and not once its faces are turned.
TEST_F(AnalysisReport, SecondShellThatMayPointOutwards) {
  for (bool turned : {false, true}) {
    SCOPED_TRACE(turned ? "void faces inward" : "void faces outward");
    facefix::fixture_block fb;
    const solidfix::solid_fixture outer = solidfix::add_cube(&fb.b, 3.0);
    const solidfix::solid_fixture inner = solidfix::add_cube(&fb.b, 1.0);
    ASSERT_GE(outer.solid, 0);
    ASSERT_GE(inner.solid, 0);
    auto* s = static_cast<gco::bsolid*>(fb.b.slots[outer.solid].record);
    std::vector<int32_t> counts{6, 6}, faces(outer.faces.begin(), outer.faces.end());
    faces.insert(faces.end(), inner.faces.begin(), inner.faces.end());
    gco::bsolid* merged = create_bsolid(2400, s->complet, 2, counts.data(), faces.data());
    free_bsolid(&s);
    fb.b.slots[outer.solid].record = merged;
    for (int i = 0; i < fb.b.count; ++i) {
      gco_slot& sl = fb.b.slots[i];
      if (!sl.record || i == outer.solid || i == inner.solid) continue;
      const int type = *static_cast<int32_t*>(sl.record);
      if (type == GCO_FACE && static_cast<gco::face*>(sl.record)->solid == inner.solid)
        static_cast<gco::face*>(sl.record)->solid = outer.solid;
      if (type == GCO_VERTEX && static_cast<gco::vertex*>(sl.record)->solid == inner.solid)
        static_cast<gco::vertex*>(sl.record)->solid = outer.solid;
    }
    clear_gco_entity(fb.b.slots, inner.solid);
    // Turned against their surfaces: the void's faces then point into the void.
    if (turned)
      for (int f : inner.faces) face_rec(&fb.b, f)->dirn *= -1;
    testlog::captured_log log;
    ASSERT_EQ(brep_analysis_report(&fb.b, 0.001, -1), 0);
    const std::string t = log.text();
    const int S = outer.solid;
    const std::string head = fmt("#AMSG14\n#AMSG14 Solid id %d : This solid has multiple shells or voids\n", S);
    const std::string line =
        fmt("#AMSG14 Solid id %d : shell 2 MAY point outwards (based on simple check)\n", S);
    EXPECT_TRUE(has_line(t, head + (turned ? "" : line) + "#AMSG14\n")) << t;
  }
}

// The entity report runs the analysis after its listing when "analyse" was given, with 0.001
// divided by the unit factor when no tolerance was.
TEST_F(AnalysisReport, RunByTheEntityReport) {
  install_layer_services();
  damaged_cube c;
  ASSERT_GE(c.piece, 0);
  run_options.analyse = 1;
  run_options.units_factor = 25.4;
  testlog::captured_log log;
  list_gco_entities(&c.fb.b);
  const std::string t = log.text();
  const size_t units = t.find("#AMSG99 Part units are in inches\n");
  ASSERT_NE(units, std::string::npos) << t;
  const double tol = 0.001 / 25.4;
  EXPECT_TRUE(has_line(t.substr(units), fmt("#AMSG1      1 Small edges  (length < tolerance %f)\n",
                                            tol)))
      << t;
  EXPECT_TRUE(has_line(t, fmt("#AMSG02 Edge %d faces %d %d edge to surface tol (gap) 0.010200\n",
                              c.moved, edge_rec(&c.fb.b, c.moved)->faceid[0],
                              edge_rec(&c.fb.b, c.moved)->faceid[1])))
      << t;
}

}  // namespace
