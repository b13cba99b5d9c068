// Coaxial srevolution solvers on closed-form fixtures 1e-6 off: a cylinder split along a
// circle (same surface, generator on the neighbour's line, another generator on one axis),
// split along a meridian (adjacent angular ranges), a torus-like arc and a pcurve generator
// about an axis 100 away from the origin. Shared edges are sampled on the surfaces after.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/check/sewing_debug.h"
#include "brep/fixer/constraint_model.h"
#include "brep/solvers/srev_coaxial.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_eval.h"
#include "support/log_capture.h"
#include "support/surface_fixtures.h"

namespace {

const double kPi = 3.14159265358979323846;
const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};
const double kFixTol = 2.5e-7;

// Face 0 on srevolution S is solved against face 1 on O through constraint item 0.
struct coaxial_fixture {
  testlog::captured_log log;
  surftest::surface_block sb;
  std::vector<vertex_data> vertices;
  std::vector<edge_data> edges;
  std::vector<face_data> faces = std::vector<face_data>(2);
  constraint_table table = constraint_table(2);
  int S = -1, O = -1;
  coaxial_fixture() {
    reset_options();
    for (int i = 0; i < 3; ++i) sb.add(GCO_POINT, create_point(0));
  }
  int srev(double a0, double a1, const double* A, const double* B, gco::generator* g) {
    return surftest::add_srevolution(sb, a0, a1, A, B, g);
  }
  void constrain(int type) {
    alloc_constraint_set(&table[0], 1);
    table[0].nconstraint = table[0].fconstraint = 1;
    table[0].constraints[0].type = type;
    table[0].constraints[0].surf_gco_id = O;
    table[0].constraints[0].face_id = 1;
  }
  int vertex(const double* p) {
    vertex_data vd;
    vd.vertex = sb.add(GCO_VERTEX, create_vertex(2300, p, 0, 0, nullptr));
    vertices.push_back(vd);
    return static_cast<int>(vertices.size()) - 1;
  }
  // A constraint edge of face 0 (its curve's end points are its vertices).
  int edge(int curve, double iso1) {
    double p[6];
    const double t[2] = {0.0, 1.0};
    eval_gco_curve(&sb.b, curve, 2, t, 1, p);
    const int v0 = vertex(p), v1 = vertex(p + 3);
    const int32_t ids[2] = {vertices[v0].vertex, vertices[v1].vertex};
    edge_data ed;
    ed.edge = sb.add(GCO_EDGE, create_edge(2200, curve, 0, nullptr, ids));
    ed.start = v0;
    ed.end = v1;
    ed.surf1 = S;
    ed.surf2 = O;
    ed.iso1 = iso1;
    edges.push_back(ed);
    faces[0].list.push_back(static_cast<int>(edges.size()) - 1);
    faces[0].nreal = static_cast<int>(faces[0].list.size());
    return static_cast<int>(edges.size()) - 1;
  }
  gco::srevolution* rec(int id) { return static_cast<gco::srevolution*>(sb.record(id)); }
  const double* org(int v) { return static_cast<gco::vertex*>(sb.record(vertices[v].vertex))->org; }
  int curve_of(int E) { return static_cast<gco::edge*>(sb.record(edges[E].edge))->curvid; }
};

const double* axis_points(gco::srevolution* s) { return s->axis->sections[0].points; }
const double* line_points(gco::srevolution* s) {
  return static_cast<gco::string*>(s->curve->curve)->sections[0].points;
}

// Samples the edge's curve and its vertices: a circle about the axis through (cx, 0) at the
// start vertex's height and radius, which the free vertices settle near (r0, z0), lying on
// the surface whose distance from a point gap() gives.
void expect_on_circle(coaxial_fixture& f, int E, double cx, double r0, double z0,
                      const std::function<double(const double*)>& gap, double tol) {
  const int curve = f.curve_of(E);
  const double* o = f.org(f.edges[E].start);
  const double z = o[2], r = std::hypot(o[0] - cx, o[1]);
  EXPECT_NEAR(z, z0, 2e-6);
  EXPECT_NEAR(r, r0, 2e-6);
  for (int i = 0; i <= 8; ++i) {
    const double s = i / 8.0;
    double p[3];
    ASSERT_EQ(eval_gco_curve(&f.sb.b, curve, 1, &s, 1, p), 0);
    EXPECT_NEAR(std::hypot(p[0] - cx, p[1]), r, 1e-9) << s;
    EXPECT_NEAR(p[2], z, 1e-9) << s;
    EXPECT_NEAR(gap(p), 0.0, tol) << s;
  }
  for (const int v : {f.edges[E].start, f.edges[E].end}) {
    EXPECT_NEAR(std::hypot(f.org(v)[0] - cx, f.org(v)[1]), r, 1e-9);
    EXPECT_NEAR(f.org(v)[2], z, 1e-9);
    EXPECT_NEAR(gap(f.org(v)), 0.0, tol);
  }
}

double unit_cylinder_gap(const double* p) { return std::hypot(p[0], p[1]) - 1.0; }

// A cylinder split along the circle z = 1, one face's copy of the surface 1e-6 off: axis,
// angles and generator are taken over exactly and the circle edge comes back onto it. When
// a second shared edge cannot be refixed (a parabola), the first stays whole and fixed.
TEST(SrevCoaxial, Type1SameSurface) {
  for (const bool bad_second : {false, true}) {
    SCOPED_TRACE(bad_second ? "second edge fails" : "one edge");
    coaxial_fixture f;
    const double A1[3] = {0, 0, 2}, g0[3] = {1, 0, 0}, g1[3] = {1, 0, 2};
    f.O = f.srev(0.0, 2 * kPi, kO, A1, surftest::gen(GCO_STRING, surftest::line(g0, g1)));
    const double B0[3] = {1e-6, 0, 0}, B1[3] = {0, 1e-6, 2}, h0[3] = {1 + 1e-6, 0, 0},
                 h1[3] = {1, 0, 2 + 1e-6};
    f.S = f.srev(1e-6, 2 * kPi - 1e-6, B0, B1, surftest::gen(GCO_STRING, surftest::line(h0, h1)));
    f.constrain(1);
    const double c[3] = {0, 0, 1 + 1e-6};
    const int E0 = f.edge(f.sb.add(GCO_CONIC, surftest::arc(c, 1 + 1e-6, kX, kY, 0.2, 1.4)), 0.5);
    int E1 = -1;
    if (bad_second) {
      const double pc[3] = {0, 0, 1.5}, orient[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
      E1 = f.edge(f.sb.add(GCO_CONIC, create_conic(208, pc, 0.0, 0.5, -0.5, 0.5, orient)), 0.0);
    }
    const int result = srev_solver_type1(&f.sb.b, 0, &f.table, f.S, 0, &f.faces, &f.edges,
                                         &f.vertices, kFixTol);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(axis_points(f.rec(f.S))[i], axis_points(f.rec(f.O))[i]);
      EXPECT_EQ(line_points(f.rec(f.S))[i], line_points(f.rec(f.O))[i]);
    }
    EXPECT_EQ(f.rec(f.S)->start_angle, 0.0);
    EXPECT_EQ(f.rec(f.S)->end_angle, 2 * kPi);
    ASSERT_EQ(f.sb.b.slots[f.curve_of(E0)].header->type, GCO_CONIC);
    expect_on_circle(f, E0, 0.0, 1.0, 1.0, unit_cylinder_gap, 1e-9);
    if (!bad_second) {
      EXPECT_EQ(result, 0);
      continue;
    }
    EXPECT_EQ(result, -1);
    const std::string line =
        "Error in refix of srev type1 edge " + std::to_string(f.edges[E1].edge) + "\n";
    EXPECT_NE(f.log.text().find(line), std::string::npos) << f.log.text();
  }
}

// A cylinder split along a meridian: the face's angular range is made adjacent to the
// neighbour's and the meridian edge comes back onto the cylinder at one angle.
TEST(SrevCoaxial, Type2AdjacentRanges) {
  struct range_case {
    const char* what;
    double s, e, os, oe;  // this and the other range
    double ws, we;        // this range after
    double meridian;      // the shared meridian's angle
  };
  const range_case cases[] = {
      {"ranges make a full turn", 0.0, kPi / 2, kPi / 2, 2 * kPi, 0.0, kPi / 2, kPi / 2},
      {"this range ends where the other starts", 1.0, 2.0, 2.00005, 3.0, 1.00005, 2.00005, 2.00005},
  };
  for (const range_case& rc : cases) {
    SCOPED_TRACE(rc.what);
    coaxial_fixture f;
    const double A1[3] = {0, 0, 2}, g0[3] = {1, 0, 0}, g1[3] = {1, 0, 2};
    f.O = f.srev(rc.os, rc.oe, kO, A1, surftest::gen(GCO_STRING, surftest::line(g0, g1)));
    const double B1[3] = {1e-6, 0, 2}, h1[3] = {1 + 1e-6, 0, 2};
    f.S = f.srev(rc.s, rc.e, kO, B1, surftest::gen(GCO_STRING, surftest::line(g0, h1)));
    f.constrain(2);
    const double m = rc.meridian, r = 1 + 1e-6;
    const double q0[3] = {r * std::cos(m), r * std::sin(m), 0.3};
    const double q1[3] = {std::cos(m + 1e-6), std::sin(m + 1e-6), 1.7};
    const int E = f.edge(f.sb.add(GCO_STRING, surftest::line(q0, q1)), m);
    ASSERT_EQ(srev_solver_type2(&f.sb.b, 0, &f.table, f.S, 0, &f.faces, &f.edges, &f.vertices,
                                kFixTol),
              0);
    EXPECT_NEAR(f.rec(f.S)->start_angle, rc.ws, 1e-12);
    EXPECT_NEAR(f.rec(f.S)->end_angle, rc.we, 1e-12);
    const auto* s = static_cast<gco::string*>(f.sb.record(f.curve_of(E)));
    const double a = std::atan2(f.org(f.edges[E].start)[1], f.org(f.edges[E].start)[0]);
    EXPECT_NEAR(a, m, 1e-5);
    for (int j = 0; j < 2; ++j) {
      const double* p = s->sections[0].points + 3 * j;
      const int v = j == 0 ? f.edges[E].start : f.edges[E].end;
      EXPECT_NEAR(std::hypot(p[0], p[1]), 1.0, 1e-12);
      EXPECT_NEAR(std::atan2(p[1], p[0]), a, 1e-12);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i], f.org(v)[i]);
    }
  }
}

// A cylinder split along the circle z = 1 into the band z 0..1 (settled) and the band
// z 1..2 with its axis and generator 1e-6 off: the axis goes onto the neighbour's, the
// generator onto the neighbour's line, and the circle edge onto both. A generator string of
// two sections is refused with the surface left bit for bit as it was.
TEST(SrevCoaxial, Type3GeneratorOnNeighbourLine) {
  for (const bool two_sections : {false, true}) {
    SCOPED_TRACE(two_sections ? "two-section generator" : "line generator");
    coaxial_fixture f;
    progress_log.debug = 1;
    fix_debug = 1;
    const double A1[3] = {0, 0, 2}, g0[3] = {1, 0, 0}, g1[3] = {1, 0, 1};
    f.O = f.srev(0.0, 2 * kPi, kO, A1, surftest::gen(GCO_STRING, surftest::line(g0, g1)));
    const double B0[3] = {1e-6, 0, 0}, B1[3] = {0, -1e-6, 2};
    const double h0[3] = {1 + 1e-6, 0, 1}, h1[3] = {1 - 1e-6, 0, 2};
    gco::string* gen = surftest::line(h0, h1);
    if (two_sections) {
      const double more[6] = {1, 0, 2, 1, 0, 2.5};
      modify_string(&gen, 1, 2, more);
    }
    f.S = f.srev(0.0, 2 * kPi, B0, B1, surftest::gen(GCO_STRING, gen));
    f.constrain(3);
    const double c[3] = {0, 0, 1 - 1e-6};
    const int E = f.edge(f.sb.add(GCO_CONIC, surftest::arc(c, 1 + 1e-6, kX, kY, 0.5, 2.5)), 0.0);
    const std::vector<double> axis_before(axis_points(f.rec(f.S)), axis_points(f.rec(f.S)) + 6);
    const std::vector<double> gen_before(line_points(f.rec(f.S)), line_points(f.rec(f.S)) + 6);
    const int result = srev_solver_type3(&f.sb.b, 0, &f.table, f.S, 0, &f.faces, &f.edges,
                                         &f.vertices, kFixTol);
    fix_debug = 0;
    if (two_sections) {
      EXPECT_EQ(result, -1);
      EXPECT_NE(f.log.text().find("Error in processing of srev type3 constraint\n"),
                std::string::npos);
      for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(axis_points(f.rec(f.S))[i], axis_before[i]);
        EXPECT_EQ(line_points(f.rec(f.S))[i], gen_before[i]);
      }
      EXPECT_EQ(f.sb.b.slots[f.curve_of(E)].header->type, GCO_CONIC);
      EXPECT_EQ(static_cast<gco::conic*>(f.sb.record(f.curve_of(E)))->hmajor, 1 + 1e-6);
      continue;
    }
    ASSERT_EQ(result, 0);
    const double* ax = axis_points(f.rec(f.S));
    for (const int i : {0, 1, 3, 4}) EXPECT_NEAR(ax[i], 0.0, 1e-12);
    const double* g = line_points(f.rec(f.S));
    EXPECT_NEAR(g[0], 1.0, 1e-12);
    EXPECT_NEAR(g[3], 1.0, 1e-12);
    EXPECT_NEAR(g[2], 1.0, 1e-12);
    EXPECT_NEAR(g[5], 2.0, 1e-12);
    expect_on_circle(f, E, 0.0, 1.0, 1.0, unit_cylinder_gap, kFixTol);
  }
}

// Another generator on the neighbour's axis: a line on the cone r = 2 - z / 2, a unit arc
// whose centre is 3 from the axis (turned 1 rad round it), and a pcurve about an axis through
// (100, 0, 0) turned 1 rad round it. Each goes onto the neighbour's shape in its own meridian
// plane, and the shared circle onto the changed surface.
TEST(SrevCoaxial, Type14AnotherGeneratorOnTheAxis) {
  enum gen_case { cone_line, torus_arc, far_pcurve };
  const double ang = 1.0, ca = std::cos(ang), sa = std::sin(ang);
  for (const gen_case gc : {cone_line, torus_arc, far_pcurve}) {
    SCOPED_TRACE(gc);
    coaxial_fixture f;
    const double cx = gc == far_pcurve ? 100.0 : 0.0;
    const double A0[3] = {cx, 0, 0}, A1[3] = {cx, 0, 2};
    const double B0[3] = {cx + 1e-6, 0, 0}, B1[3] = {cx, 1e-6, 2};
    const double rad[3] = {ca, sa, 0};  // this generator's meridian direction
    int E = -1;
    double er = 0.0, ez = 0.0;  // the shared circle
    if (gc == cone_line) {
      const double g0[3] = {2, 0, 0}, g1[3] = {1, 0, 2};
      f.O = f.srev(0.0, 2 * kPi, A0, A1, surftest::gen(GCO_STRING, surftest::line(g0, g1)));
      const double h0[3] = {(1.5 + 1e-6) * ca, (1.5 + 1e-6) * sa, 1.0};
      const double h1[3] = {1.25 * ca, 1.25 * sa, 1.5 + 1e-6};
      f.S = f.srev(0.0, 2 * kPi, B0, B1, surftest::gen(GCO_STRING, surftest::line(h0, h1)));
      er = 1.5;
      ez = 1.0;
    } else if (gc == torus_arc) {
      const double c0[3] = {3, 0, 0};
      f.O = f.srev(0.0, 2 * kPi, A0, A1,
                   surftest::gen(GCO_CONIC, surftest::arc(c0, 1.0, kX, kZ, 0.0, kPi)));
      const double c1[3] = {(3 + 1e-6) * ca, (3 + 1e-6) * sa, 1e-6};
      f.S = f.srev(0.0, 2 * kPi, B0, B1,
                   surftest::gen(GCO_CONIC, surftest::arc(c1, 1.0 + 1e-6, rad, kZ, 0.0, kPi)));
      er = 3.0;
      ez = 1.0;
    } else {
      const double oo[3] = {101, 0, 0};
      f.O = f.srev(0.0, 2 * kPi, A0, A1,
                   surftest::gen(GCO_PCURVE, surftest::nurbs(2, {0, 0, 0, 1, 0.5, 0, 0.5, 1, 0, 0, 1, 1},
                                                             {0, 0, 1, 1}, 0, oo)));
      const double so[3] = {100 + (1 + 1e-6) * ca, (1 + 1e-6) * sa, 0};
      const std::vector<double> pts = {0, 0, 0, 1, 0.5 * ca, 0.5 * sa, 0.5 + 1e-6, 1,
                                       0, 0, 1, 1};
      f.S = f.srev(0.0, 2 * kPi, B0, B1,
                   surftest::gen(GCO_PCURVE, surftest::nurbs(2, pts, {0, 0, 1, 1}, 0, so)));
      er = 1.0;
      ez = 0.0;
    }
    f.constrain(14);
    const double c[3] = {cx, 0, ez + 1e-6};
    E = f.edge(f.sb.add(GCO_CONIC, surftest::arc(c, er + 1e-6, kX, kY, 1.2, 2.0)), 0.0);
    ASSERT_EQ(srev_solver_type14(&f.sb.b, 0, &f.table, f.S, 0, &f.faces, &f.edges, &f.vertices,
                                 kFixTol),
              0);
    const double* ax = axis_points(f.rec(f.S));
    for (const int i : {0, 3}) EXPECT_NEAR(ax[i], cx, 1e-12);
    for (const int i : {1, 4}) EXPECT_NEAR(ax[i], 0.0, 1e-12);
    // This generator against the neighbour's turned by ang about the axis, sampled.
    const gco::generator* g = f.rec(f.S)->curve;
    const gco::generator* og = f.rec(f.O)->curve;
    for (int i = 0; i <= 4; ++i) {
      const double t = i / 4.0;
      double p[3], q[3];
      if (gc == cone_line) {
        // Station by station on the cone line (the generator keeps its own extent).
        ASSERT_EQ(surftest::curve_point(g->curve_type, g->curve, t, 1, p), 0);
        EXPECT_NEAR(std::hypot(p[0], p[1]), 2.0 - 0.5 * p[2], 1e-12);
        EXPECT_NEAR(std::atan2(p[1], p[0]), ang, 1e-9);
        continue;
      }
      ASSERT_EQ(surftest::curve_point(g->curve_type, g->curve, t, 1, p), 0);
      ASSERT_EQ(surftest::curve_point(og->curve_type, og->curve, t, 1, q), 0);
      const double rq = q[0] - cx;  // the neighbour's generator lies in y = 0
      EXPECT_NEAR(p[0], cx + rq * ca, 1e-9) << t;
      EXPECT_NEAR(p[1], rq * sa, 1e-9) << t;
      EXPECT_NEAR(p[2], q[2], 1e-9) << t;
    }
    const auto gap = [&](const double* p) {
      const double rho = std::hypot(p[0] - cx, p[1]);
      if (gc == cone_line) return rho - (2.0 - 0.5 * p[2]);
      if (gc == torus_arc) return std::hypot(rho - 3.0, p[2]) - 1.0;
      return rho - (1.0 + p[2] - p[2] * p[2]);  // the Bezier: rho = 1 + t - t^2, z = t
    };
    expect_on_circle(f, E, cx, er, ez, gap, kFixTol);
  }
}

// A line generator whose start lies 1e-6 from the axis (at z = 1, where the neighbour cone
// r = 2 - z / 2 has radius 1.5) keeps that end on the axis and moves only its other end onto
// the cone's radius (the edge step then puts the end exactly on the axis); the shared circle
// comes onto the changed surface, the cone r = z - 1.
TEST(SrevCoaxial, Type14LineEndOnAxisStays) {
  coaxial_fixture f;
  const double A1[3] = {0, 0, 4}, g0[3] = {2, 0, 0}, g1[3] = {0, 0, 4};
  f.O = f.srev(0.0, 2 * kPi, kO, A1, surftest::gen(GCO_STRING, surftest::line(g0, g1)));
  const double h0[3] = {1e-6, 0, 1}, h1[3] = {0, 1 + 1e-6, 2};
  f.S = f.srev(0.0, 2 * kPi, kO, A1, surftest::gen(GCO_STRING, surftest::line(h0, h1)));
  f.constrain(14);
  const double c[3] = {0, 0, 2};
  const int E = f.edge(f.sb.add(GCO_CONIC, surftest::arc(c, 1 + 1e-6, kX, kY, 1.2, 2.0)), 1.0);
  ASSERT_EQ(srev_solver_type14(&f.sb.b, 0, &f.table, f.S, 0, &f.faces, &f.edges, &f.vertices,
                               kFixTol),
            0);
  const double* g = line_points(f.rec(f.S));
  EXPECT_NEAR(std::hypot(g[0], g[1]), 0.0, 1e-5);
  EXPECT_EQ(g[2], 1.0);
  EXPECT_NEAR(g[3], 0.0, 1e-15);
  EXPECT_NEAR(g[4], 1.0, 1e-12);
  EXPECT_EQ(g[5], 2.0);
  expect_on_circle(f, E, 0.0, 1.0, 2.0,
                   [](const double* p) { return std::hypot(p[0], p[1]) - (p[2] - 1.0); },
                   kFixTol);
}

// Type 1 copies this generator's own points from the neighbour's: a neighbour generator
// with fewer points is refused and nothing of the surface changes.
TEST(SrevCoaxial, Type1ShorterNeighbourGeneratorRefused) {
  coaxial_fixture f;
  const double A1[3] = {0, 0, 2}, g0[3] = {1, 0, 0}, g1[3] = {1, 0, 2};
  f.O = f.srev(0.0, 2 * kPi, kO, A1, surftest::gen(GCO_STRING, surftest::line(g0, g1)));
  const double B1[3] = {1e-6, 0, 2};
  f.S = f.srev(0.0, 2 * kPi, kO, B1,
               surftest::gen(GCO_STRING, surftest::polyline({1, 0, 0, 1, 0, 1, 1, 0, 2})));
  f.constrain(1);
  const double c[3] = {0, 0, 1};
  f.edge(f.sb.add(GCO_CONIC, surftest::arc(c, 1 + 1e-6, kX, kY, 0.2, 1.4)), 0.5);
  EXPECT_EQ(srev_solver_type1(&f.sb.b, 0, &f.table, f.S, 0, &f.faces, &f.edges, &f.vertices,
                              kFixTol),
            -1);
  EXPECT_EQ(axis_points(f.rec(f.S))[3], 1e-6);
  const auto* g = static_cast<gco::string*>(f.rec(f.S)->curve->curve);
  ASSERT_EQ(g->sections[0].npoints, 3);
  EXPECT_EQ(g->sections[0].points[5], 1.0);
  EXPECT_EQ(static_cast<gco::conic*>(f.sb.record(f.curve_of(0)))->hmajor, 1 + 1e-6);
}

}  // namespace
