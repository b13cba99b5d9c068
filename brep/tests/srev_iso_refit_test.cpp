// Edge circles of a surface of revolution replaced by the exact circle of the surface: conic
// and exact-arc pcurve edges 1e-6 off, a pcurve that is no arc refused, checked by sampling
// the new curve against the unit cylinder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/check/sewing_debug.h"
#include "brep/solvers/srev_iso_refit.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_eval.h"
#include "support/log_capture.h"
#include "support/surface_fixtures.h"

namespace {

const double kPi = 3.14159265358979323846;
const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};

// The unit cylinder about z, 0 <= z <= 2 (u = z / 2, v the angle), with one edge near the
// circle z = 1 from angle 0.2 to 1.4.
TEST(SrevIsoRefit, Type4CircleEdge) {
  enum edge_kind { conic_edge, arc_pcurve, wavy_pcurve };
  const double a0 = 0.2, a1 = 1.4, r = 1.0 + 1e-6, z = 1.0 + 1e-6;
  for (const edge_kind kind : {conic_edge, arc_pcurve, wavy_pcurve}) {
    SCOPED_TRACE(kind);
    testlog::captured_log log;
    reset_options();
    progress_log.debug = 1;
    fix_debug = 1;
    surftest::surface_block sb;
    for (int i = 0; i < 3; ++i) sb.add(GCO_POINT, create_point(0));
    const double g0[3] = {1, 0, 0}, g1[3] = {1, 0, 2};
    const int srev = surftest::add_srevolution(
        sb, 0.0, 2 * kPi, kO, kZ, surftest::gen(GCO_STRING, surftest::line(g0, g1)));
    int curve = -1;
    const double c[3] = {0, 0, z};
    if (kind == conic_edge) {
      curve = sb.add(GCO_CONIC, surftest::arc(c, r, kX, kY, a0, a1));
    } else {
      // Rational quadratic of the arc (weight cos h in the middle); the wavy one has its
      // middle point pulled out by 0.05.
      const double h = 0.5 * (a1 - a0), m = 0.5 * (a0 + a1), w = std::cos(h);
      const double rm = r / w + (kind == wavy_pcurve ? 0.05 : 0.0);
      const std::vector<double> xyzw = {r * std::cos(a0), r * std::sin(a0), z, 1.0,
                                        rm * std::cos(m), rm * std::sin(m), z, w,
                                        r * std::cos(a1), r * std::sin(a1), z, 1.0};
      curve = sb.add(GCO_PCURVE, surftest::nurbs(2, xyzw, {0, 0, 1, 1}, 1));
    }
    std::vector<vertex_data> vertices(2);
    const double ang[2] = {a0, a1};
    for (int i = 0; i < 2; ++i) {
      const double p[3] = {r * std::cos(ang[i]), r * std::sin(ang[i]), z};
      vertices[i].vertex = sb.add(GCO_VERTEX, create_vertex(2300, p, 0, 0, nullptr));
    }
    const int32_t ids[2] = {vertices[0].vertex, vertices[1].vertex};
    std::vector<edge_data> edges(1);
    edges[0].edge = sb.add(GCO_EDGE, create_edge(2200, curve, 0, nullptr, ids));
    edges[0].start = 0;
    edges[0].end = 1;
    edges[0].surf1 = srev;
    const int result = fix_srev_type4_curve(&sb.b, srev, 0, 0.5, &edges, &vertices);
    fix_debug = 0;
    if (kind == wavy_pcurve) {
      EXPECT_EQ(result, -1);
      const std::string line = "Error - srev type4 curve " + std::to_string(curve) +
                               " is not conic \n";
      EXPECT_NE(log.text().find(line), std::string::npos) << log.text();
      EXPECT_EQ(sb.b.slots[curve].header->type, GCO_PCURVE);
      for (const vertex_data& vd : vertices) EXPECT_EQ(vd.ctype, 0);
      continue;
    }
    ASSERT_EQ(result, 0);
    ASSERT_EQ(sb.b.slots[curve].header->type, GCO_CONIC);
    for (int i = 0; i <= 8; ++i) {
      const double s = i / 8.0, want = a0 + s * (a1 - a0);
      double p[3];
      ASSERT_EQ(eval_gco_curve(&sb.b, curve, 1, &s, 1, p), 0);
      EXPECT_NEAR(p[0], std::cos(want), 1e-9);
      EXPECT_NEAR(p[1], std::sin(want), 1e-9);
      EXPECT_NEAR(p[2], 1.0, 1e-9);
    }
    for (int i = 0; i < 2; ++i) {
      const double* o = static_cast<gco::vertex*>(sb.record(vertices[i].vertex))->org;
      EXPECT_NEAR(o[0], std::cos(ang[i]), 1e-9);
      EXPECT_NEAR(o[1], std::sin(ang[i]), 1e-9);
      EXPECT_NEAR(o[2], 1.0, 1e-9);
      EXPECT_EQ(vertices[i].ctype, 1);
      EXPECT_EQ(vertices[i].fix_id1, curve);
      EXPECT_EQ(vertices[i].fix_end1, i);
    }
  }
}

// A closed circle edge near z = 1 whose one vertex sits 5e-5 past angle 0 becomes the full
// circle from 0; an open edge moves even a vertex that was held, marking it 1.
TEST(SrevIsoRefit, Type5cpCircleEdge) {
  struct cp_case {
    const char* what;
    bool closed;
    double a0, a1;  // vertex angles (a1 unused when closed)
    int ctype0;     // mark of the first vertex before
    double t0, t1;  // expected angle range of the new circle
  };
  const cp_case cases[] = {
      {"closed edge at angle 0: full circle", true, 5e-5, 0.0, 0, 0.0, 2 * kPi},
      {"open edge, held vertex moved", false, 0.3, 2.0, 3, 0.3, 2.0},
  };
  for (const cp_case& k : cases) {
    SCOPED_TRACE(k.what);
    testlog::captured_log log;
    reset_options();
    surftest::surface_block sb;
    for (int i = 0; i < 3; ++i) sb.add(GCO_POINT, create_point(0));
    const double g0[3] = {1, 0, 0}, g1[3] = {1, 0, 2};
    const int srev = surftest::add_srevolution(
        sb, 0.0, 2 * kPi, kO, kZ, surftest::gen(GCO_STRING, surftest::line(g0, g1)));
    const double r = 1.0 + 1e-6, z = 1.0 - 1e-6, c[3] = {0, 0, z};
    const int curve = sb.add(GCO_CONIC, surftest::arc(c, r, kX, kY, k.closed ? 0.0 : k.a0,
                                                      k.closed ? 2 * kPi : k.a1));
    std::vector<vertex_data> vertices(k.closed ? 1 : 2);
    const double ang[2] = {k.a0, k.a1};
    for (size_t i = 0; i < vertices.size(); ++i) {
      const double p[3] = {r * std::cos(ang[i]), r * std::sin(ang[i]), z};
      vertices[i].vertex = sb.add(GCO_VERTEX, create_vertex(2300, p, 0, 0, nullptr));
    }
    vertices[0].ctype = k.ctype0;
    vertices[0].fix_id1 = 1;
    vertices[0].fix_id2 = 2;
    const int32_t ids[2] = {vertices[0].vertex, vertices.back().vertex};
    std::vector<edge_data> edges(1);
    edges[0].edge = sb.add(GCO_EDGE, create_edge(2200, curve, 0, nullptr, ids));
    edges[0].start = 0;
    edges[0].end = k.closed ? 0 : 1;
    edges[0].surf1 = srev;
    ASSERT_EQ(fix_srev_type5cp_curve(&sb.b, srev, 0, 0.5, &edges, &vertices), 0);
    const auto* n = static_cast<const gco::conic*>(sb.record(curve));
    EXPECT_NEAR(n->start_angle, k.t0, k.closed ? 0.0 : 1e-9);
    EXPECT_NEAR(n->end_angle, k.t1, k.closed ? 1e-15 : 1e-9);
    for (int i = 0; i <= 8; ++i) {
      const double s = i / 8.0, want = k.t0 + s * (k.t1 - k.t0);
      double p[3];
      ASSERT_EQ(eval_gco_curve(&sb.b, curve, 1, &s, 1, p), 0);
      EXPECT_NEAR(p[0], std::cos(want), 1e-9);
      EXPECT_NEAR(p[1], std::sin(want), 1e-9);
      EXPECT_NEAR(p[2], 1.0, 1e-9);
    }
    for (size_t i = 0; i < vertices.size(); ++i) {
      const double* o = static_cast<gco::vertex*>(sb.record(vertices[i].vertex))->org;
      const double want = k.closed ? 0.0 : ang[i];
      EXPECT_NEAR(o[0], std::cos(want), 1e-9);
      EXPECT_NEAR(o[1], std::sin(want), k.closed ? 1e-15 : 1e-9);
      EXPECT_NEAR(o[2], 1.0, 1e-9);
      EXPECT_EQ(vertices[i].ctype, 1);
      EXPECT_EQ(vertices[i].fix_id1, curve);
    }
  }
}

// A meridian edge of the unit cylinder re-fitted at angle 1: its start vertex (angle 1.0003,
// z 0.5) is held by the circle z = 0.5, crossing steeply, or by a line 5.7 degrees off the
// meridian, crossing at a shallow angle; the end vertex is free, 1e-6 off.
TEST(SrevIsoRefit, Type4vMeridianEdge) {
  const double x = 1.0, a = 1.0003;
  for (const bool shallow : {false, true}) {
    SCOPED_TRACE(shallow ? "shallow crossing" : "steep crossing");
    testlog::captured_log log;
    reset_options();
    progress_log.debug = 1;
    fix_debug = 1;
    surftest::surface_block sb;
    for (int i = 0; i < 3; ++i) sb.add(GCO_POINT, create_point(0));
    const double g0[3] = {1, 0, 0}, g1[3] = {1, 0, 2};
    const int srev = surftest::add_srevolution(
        sb, 0.0, 2 * kPi, kO, kZ, surftest::gen(GCO_STRING, surftest::line(g0, g1)));
    const double p0[3] = {std::cos(a), std::sin(a), 0.5};
    const double p1[3] = {(1 + 1e-6) * std::cos(x), (1 + 1e-6) * std::sin(x), 1.5};
    int holder;
    if (shallow) {
      const double q0[3] = {p0[0] + 0.1 * std::sin(a), p0[1] - 0.1 * std::cos(a), -0.5};
      const double q1[3] = {p0[0] - 0.1 * std::sin(a), p0[1] + 0.1 * std::cos(a), 1.5};
      holder = sb.add(GCO_STRING, surftest::line(q0, q1));
    } else {
      const double c[3] = {0, 0, 0.5};
      holder = sb.add(GCO_CONIC, surftest::arc(c, 1.0, kX, kY, 0.0, 2.0));
    }
    const int curve = sb.add(GCO_STRING, surftest::line(p0, p1));
    std::vector<vertex_data> vertices(2);
    vertices[0].vertex = sb.add(GCO_VERTEX, create_vertex(2300, p0, 0, 0, nullptr));
    vertices[1].vertex = sb.add(GCO_VERTEX, create_vertex(2300, p1, 0, 0, nullptr));
    vertices[0].ctype = 1;
    vertices[0].fix_id1 = holder;
    const int32_t ids[2] = {vertices[0].vertex, vertices[1].vertex};
    std::vector<edge_data> edges(1);
    edges[0].edge = sb.add(GCO_EDGE, create_edge(2200, curve, 0, nullptr, ids));
    edges[0].start = 0;
    edges[0].end = 1;
    edges[0].surf1 = srev;
    ASSERT_EQ(fix_srev_type4v_curve(&sb.b, srev, 0, x, &edges, &vertices), 0);
    fix_debug = 0;
    const double* o0 = static_cast<gco::vertex*>(sb.record(vertices[0].vertex))->org;
    const double* o1 = static_cast<gco::vertex*>(sb.record(vertices[1].vertex))->org;
    if (shallow) {
      for (int i = 0; i < 3; ++i) EXPECT_EQ(o0[i], p0[i]);
      const std::string line = "srev type4v vertex " + std::to_string(vertices[0].vertex) +
                               " shift srev type4v vertex " +
                               std::to_string(vertices[0].vertex) + " error ";
      EXPECT_NE(log.text().find(line), std::string::npos) << log.text();
    } else {
      EXPECT_NEAR(o0[0], std::cos(x), 1e-12);
      EXPECT_NEAR(o0[1], std::sin(x), 1e-12);
      EXPECT_NEAR(o0[2], 0.5, 1e-12);
    }
    EXPECT_EQ(vertices[0].ctype, 3);
    EXPECT_EQ(vertices[0].fix_id1, holder);
    EXPECT_EQ(vertices[0].fix_id2, curve);
    EXPECT_NEAR(o1[0], std::cos(x), 1e-12);
    EXPECT_NEAR(o1[1], std::sin(x), 1e-12);
    EXPECT_NEAR(o1[2], 1.5, 1e-12);
    EXPECT_EQ(vertices[1].ctype, 1);
    // The new curve: the meridian at x from the start vertex's foot to the end vertex.
    ASSERT_EQ(sb.b.slots[curve].header->type, GCO_STRING);
    for (int i = 0; i <= 4; ++i) {
      const double s = i / 4.0;
      double p[3];
      ASSERT_EQ(eval_gco_curve(&sb.b, curve, 1, &s, 1, p), 0);
      EXPECT_NEAR(p[0], std::cos(x), 1e-12);
      EXPECT_NEAR(p[1], std::sin(x), 1e-12);
      EXPECT_NEAR(p[2], 0.5 + s, 1e-9);
    }
  }
}

// A circle edge running clockwise about z (normal opposite the surface's circles) between a
// fixed vertex at z = 1.0004 and a vertex held by the meridian through it: the circle is
// taken at the fixed vertex's height, the held vertex goes to the crossing, and the new
// circle keeps the edge's direction.
TEST(SrevIsoRefit, Type4HeldAndFixedVertices) {
  const double a0 = 0.2, a1 = 1.4, zf = 1.0004;
  testlog::captured_log log;
  reset_options();
  surftest::surface_block sb;
  for (int i = 0; i < 3; ++i) sb.add(GCO_POINT, create_point(0));
  const double g0[3] = {1, 0, 0}, g1[3] = {1, 0, 2}, mY[3] = {0, -1, 0};
  const int srev = surftest::add_srevolution(
      sb, 0.0, 2 * kPi, kO, kZ, surftest::gen(GCO_STRING, surftest::line(g0, g1)));
  const double c[3] = {0, 0, 1.0};
  const int curve = sb.add(GCO_CONIC, surftest::arc(c, 1.0, kX, mY, a0, a1));
  const double p0[3] = {std::cos(a0), -std::sin(a0), zf};
  const double p1[3] = {std::cos(a1), -std::sin(a1), 1.0};
  const double m0[3] = {p1[0], p1[1], 0.0}, m1[3] = {p1[0], p1[1], 2.0};
  const int meridian = sb.add(GCO_STRING, surftest::line(m0, m1));
  std::vector<vertex_data> vertices(2);
  vertices[0].vertex = sb.add(GCO_VERTEX, create_vertex(2300, p0, 0, 0, nullptr));
  vertices[1].vertex = sb.add(GCO_VERTEX, create_vertex(2300, p1, 0, 0, nullptr));
  vertices[0].ctype = 2;
  vertices[1].ctype = 1;
  vertices[1].fix_id1 = meridian;
  const int32_t ids[2] = {vertices[0].vertex, vertices[1].vertex};
  std::vector<edge_data> edges(1);
  edges[0].edge = sb.add(GCO_EDGE, create_edge(2200, curve, 0, nullptr, ids));
  edges[0].start = 0;
  edges[0].end = 1;
  edges[0].surf1 = srev;
  ASSERT_EQ(fix_srev_type4_curve(&sb.b, srev, 0, 0.5, &edges, &vertices), 0);
  const double* o0 = static_cast<gco::vertex*>(sb.record(vertices[0].vertex))->org;
  const double* o1 = static_cast<gco::vertex*>(sb.record(vertices[1].vertex))->org;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(o0[i], p0[i]);
  EXPECT_NEAR(o1[0], p1[0], 1e-9);
  EXPECT_NEAR(o1[1], p1[1], 1e-9);
  EXPECT_NEAR(o1[2], zf, 1e-9);
  EXPECT_EQ(vertices[0].ctype, 2);
  EXPECT_EQ(vertices[1].ctype, 3);
  EXPECT_EQ(vertices[1].fix_id2, curve);
  EXPECT_EQ(vertices[1].fix_end2, 1.0);
  for (int i = 0; i <= 8; ++i) {
    const double s = i / 8.0, want = a0 + s * (a1 - a0);
    double p[3];
    ASSERT_EQ(eval_gco_curve(&sb.b, curve, 1, &s, 1, p), 0);
    EXPECT_NEAR(p[0], std::cos(want), 1e-9);
    EXPECT_NEAR(p[1], -std::sin(want), 1e-9);
    EXPECT_NEAR(p[2], zf, 1e-9);
  }
}

}  // namespace

namespace {

// A block with the unit cylinder about z (0 <= z <= 2, u = z / 2) or another surface, and
// the vertex and edge tables of the edges under test.
struct refit_fixture {
  testlog::captured_log log;
  surftest::surface_block sb;
  std::vector<vertex_data> vertices;
  std::vector<edge_data> edges;
  refit_fixture() {
    reset_options();
    for (int i = 0; i < 3; ++i) sb.add(GCO_POINT, create_point(0));
  }
  int cylinder() {
    const double g0[3] = {1, 0, 0}, g1[3] = {1, 0, 2};
    return surftest::add_srevolution(sb, 0.0, 2 * kPi, kO, kZ,
                                     surftest::gen(GCO_STRING, surftest::line(g0, g1)));
  }
  int vertex(const double* p, int ctype = 0, int fix1 = 0) {
    vertex_data vd;
    vd.vertex = sb.add(GCO_VERTEX, create_vertex(2300, p, 0, 0, nullptr));
    vd.ctype = ctype;
    vd.fix_id1 = fix1;
    vertices.push_back(vd);
    return static_cast<int>(vertices.size()) - 1;
  }
  int edge(int curve, int v0, int v1, int s1, int s2 = -1) {
    const int32_t ids[2] = {vertices[v0].vertex, vertices[v1].vertex};
    edge_data ed;
    ed.edge = sb.add(GCO_EDGE, create_edge(2200, curve, 0, nullptr, ids));
    ed.start = v0;
    ed.end = v1;
    ed.surf1 = s1;
    ed.surf2 = s2;
    edges.push_back(ed);
    return static_cast<int>(edges.size()) - 1;
  }
  const double* org(int v) { return static_cast<gco::vertex*>(sb.record(vertices[v].vertex))->org; }
};

void expect_point(const double* p, const double* want, double tol) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], want[i], tol) << "coordinate " << i;
}

// Samples curve (normalised 0..1) against the circle of radius r at height z about the z
// axis from angle a0 to a1.
void expect_circle(gco_block* b, int curve, double r, double z, double a0, double a1) {
  ASSERT_EQ(b->slots[curve].header->type, GCO_CONIC);
  for (int i = 0; i <= 8; ++i) {
    const double s = i / 8.0, ang = a0 + s * (a1 - a0);
    double p[3];
    ASSERT_EQ(eval_gco_curve(b, curve, 1, &s, 1, p), 0);
    const double want[3] = {r * std::cos(ang), r * std::sin(ang), z};
    expect_point(p, want, 1e-9);
  }
}

// The circle z = 1.2 of the unit cylinder (x = 0.6) in place of an edge 1e-6 off it, given
// as a conic running either way round or as an exact-arc pcurve: both vertices, the first
// one fixed, move onto the circle and are marked 1; the new circle runs the edge's way.
TEST(SrevIsoRefit, Type6CircleEdge) {
  enum edge_kind { ccw_conic, cw_conic, arc_pcurve };
  const double a0 = 0.2, a1 = 1.4, r = 1.0 + 1e-6, z = 1.2 + 1e-6;
  for (const edge_kind kind : {ccw_conic, cw_conic, arc_pcurve}) {
    SCOPED_TRACE(kind);
    refit_fixture f;
    const int srev = f.cylinder();
    const double sg = kind == cw_conic ? -1.0 : 1.0, c[3] = {0, 0, z}, Y[3] = {0, sg, 0};
    int curve;
    if (kind == arc_pcurve) {
      const double h = 0.5 * (a1 - a0), m = 0.5 * (a0 + a1), w = std::cos(h);
      const std::vector<double> xyzw = {r * std::cos(a0), r * std::sin(a0), z, 1.0,
                                        r / w * std::cos(m), r / w * std::sin(m), z, w,
                                        r * std::cos(a1), r * std::sin(a1), z, 1.0};
      curve = f.sb.add(GCO_PCURVE, surftest::nurbs(2, xyzw, {0, 0, 1, 1}, 1));
    } else {
      curve = f.sb.add(GCO_CONIC, surftest::arc(c, r, kX, Y, a0, a1));
    }
    const double p0[3] = {r * std::cos(a0), sg * r * std::sin(a0), z};
    const double p1[3] = {r * std::cos(a1), sg * r * std::sin(a1), z};
    const int v0 = f.vertex(p0, 2, 7), v1 = f.vertex(p1);
    const int E = f.edge(curve, v0, v1, srev);
    progress_log.debug = 1;
    fix_debug = 1;
    const int result = fix_srev_type6_curve(&f.sb.b, srev, E, 0.6, &f.edges, &f.vertices);
    fix_debug = 0;
    ASSERT_EQ(result, 0);
    if (kind == ccw_conic) {
      // The old and the new circle are dumped under their lines.
      const std::string t = f.log.text();
      const size_t before = t.find("srev type6 original edge\n"), after = t.find("srev type6 modded edge\n");
      ASSERT_NE(before, std::string::npos) << t;
      ASSERT_NE(after, std::string::npos) << t;
      EXPECT_LT(t.find("conic->hmajor = 1.00000100", before), after);
      EXPECT_NE(t.find("conic->hmajor = 1.00000000", after), std::string::npos);
    }
    // Sampled in the edge's direction (y negated for the clockwise edge).
    ASSERT_EQ(f.sb.b.slots[curve].header->type, GCO_CONIC);
    for (int i = 0; i <= 8; ++i) {
      const double s = i / 8.0, ang = a0 + s * (a1 - a0);
      double p[3];
      ASSERT_EQ(eval_gco_curve(&f.sb.b, curve, 1, &s, 1, p), 0);
      const double want[3] = {std::cos(ang), sg * std::sin(ang), 1.2};
      expect_point(p, want, 1e-9);
    }
    for (const int v : {v0, v1}) {
      const double a = v == v0 ? a0 : a1, want[3] = {std::cos(a), sg * std::sin(a), 1.2};
      expect_point(f.org(v), want, 1e-9);
      EXPECT_EQ(f.vertices[v].ctype, 1);
      EXPECT_EQ(f.vertices[v].fix_id1, curve);
      EXPECT_EQ(f.vertices[v].fix_end1, v == v0 ? 0.0 : 1.0);
    }
  }
}

// The circle z = 1.2 of the unit cylinder for an edge 1e-6 off it: the start vertex, held by
// the meridian at angle 0.2, goes to the meridian's crossing with the circle (mark 3); the
// fixed end vertex stays. A string edge is refused and stays.
TEST(SrevIsoRefit, Type7csCircleEdge) {
  const double a0 = 0.2, a1 = 1.4, r = 1.0 + 1e-6, z = 1.2 + 1e-6;
  for (const bool string_edge : {false, true}) {
    SCOPED_TRACE(string_edge ? "string edge" : "conic edge");
    refit_fixture f;
    const int srev = f.cylinder();
    const double m0[3] = {std::cos(a0), std::sin(a0), 0.0}, m1[3] = {std::cos(a0), std::sin(a0), 2.0};
    const int meridian = f.sb.add(GCO_STRING, surftest::line(m0, m1));
    const double p0[3] = {std::cos(a0), std::sin(a0), z};
    const double p1[3] = {r * std::cos(a1), r * std::sin(a1), z};
    const double c[3] = {0, 0, z};
    const int curve = string_edge ? f.sb.add(GCO_STRING, surftest::line(p0, p1))
                                  : f.sb.add(GCO_CONIC, surftest::arc(c, r, kX, kY, a0, a1));
    const int v0 = f.vertex(p0, 1, meridian), v1 = f.vertex(p1, 2, 5);
    const int E = f.edge(curve, v0, v1, srev);
    const int result = fix_srev_type7cs_curve(&f.sb.b, srev, E, 0.6, &f.edges, &f.vertices);
    if (string_edge) {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(f.sb.b.slots[curve].header->type, GCO_STRING);
      expect_point(f.org(v0), p0, 0.0);
      EXPECT_EQ(f.vertices[v0].ctype, 1);
      continue;
    }
    ASSERT_EQ(result, 0);
    const double want0[3] = {std::cos(a0), std::sin(a0), 1.2};
    expect_point(f.org(v0), want0, 1e-9);
    EXPECT_EQ(f.vertices[v0].ctype, 3);
    EXPECT_EQ(f.vertices[v0].fix_id1, meridian);
    EXPECT_EQ(f.vertices[v0].fix_id2, curve);
    expect_point(f.org(v1), p1, 0.0);
    EXPECT_EQ(f.vertices[v1].ctype, 2);
    expect_circle(&f.sb.b, curve, 1.0, 1.2, a0, a1);
  }
}

// Meridian and circle edges of the unit cylinder 1e-6 off it: the vertices go onto the
// surface along one iso line of the first vertex (marked 1 on the edge curve); a string takes
// them as its ends, a circle square to the axis becomes the surface's circle. A tilted conic
// and a pcurve edge are refused with their curve unchanged.
TEST(SrevIsoRefit, Type7EdgeOntoSurface) {
  enum edge_kind { meridian, square_circle, tilted_conic, pcurve_edge };
  const double r = 1.0 + 1e-6;
  for (const edge_kind kind : {meridian, square_circle, tilted_conic, pcurve_edge}) {
    SCOPED_TRACE(kind);
    refit_fixture f;
    const int srev = f.cylinder();
    double p0[3], p1[3];
    int curve;
    if (kind == meridian) {
      const double a = 0.7;
      const double q0[3] = {r * std::cos(a), r * std::sin(a), 0.5};
      const double q1[3] = {r * std::cos(a + 1e-6), r * std::sin(a + 1e-6), 1.5};
      std::copy(q0, q0 + 3, p0);
      std::copy(q1, q1 + 3, p1);
      curve = f.sb.add(GCO_STRING, surftest::line(p0, p1));
    } else if (kind == pcurve_edge) {
      const double q0[3] = {r, 0, 1.0}, q1[3] = {0, r, 1.0};
      std::copy(q0, q0 + 3, p0);
      std::copy(q1, q1 + 3, p1);
      const std::vector<double> xyzw = {r, 0, 1, 1, r, r, 1, 1, 0, r, 1, 1};
      curve = f.sb.add(GCO_PCURVE, surftest::nurbs(2, xyzw, {0, 0, 1, 1}, 0));
    } else {
      const double c[3] = {0, 0, 1.0 + 1e-6};
      const double Y[3] = {0, std::cos(0.1), std::sin(0.1)};
      gco::conic* k = surftest::arc(c, r, kX, kind == tilted_conic ? Y : kY, 0.3, 1.3);
      curve = f.sb.add(GCO_CONIC, k);
      const double t0 = 0.3, t1 = 1.3;
      ASSERT_EQ(eval_gco_curve(&f.sb.b, curve, 1, &t0, 0, p0), 0);
      ASSERT_EQ(eval_gco_curve(&f.sb.b, curve, 1, &t1, 0, p1), 0);
      p1[2] += 2e-6;  // the second vertex a little higher: it takes the first one's height
    }
    const int v0 = f.vertex(p0), v1 = f.vertex(p1, 2, 9);
    const int E = f.edge(curve, v0, v1, srev);
    const int result = fix_srev_type7_curve(&f.sb.b, srev, E, &f.edges, &f.vertices);
    // The vertices are on the cylinder in every case (moved before the curve is examined).
    for (const int v : {v0, v1}) {
      EXPECT_NEAR(std::hypot(f.org(v)[0], f.org(v)[1]), 1.0, 1e-9);
      EXPECT_EQ(f.vertices[v].ctype, 1);
      EXPECT_EQ(f.vertices[v].fix_id1, curve);
    }
    if (kind == tilted_conic || kind == pcurve_edge) {
      EXPECT_EQ(result, -1);
      EXPECT_EQ(f.sb.b.slots[curve].header->type, kind == pcurve_edge ? GCO_PCURVE : GCO_CONIC);
      const std::string line = kind == pcurve_edge
                                   ? "Error in support for srev type7 curve \n"
                                   : "Error in support for srev type7 non iso conic curve\n";
      EXPECT_NE(f.log.text().find(line), std::string::npos) << f.log.text();
      continue;
    }
    ASSERT_EQ(result, 0);
    if (kind == meridian) {
      const double a = std::atan2(f.org(v0)[1], f.org(v0)[0]);
      EXPECT_NEAR(std::atan2(f.org(v1)[1], f.org(v1)[0]), a, 1e-12);
      const auto* s = static_cast<const gco::string*>(f.sb.record(curve));
      expect_point(s->sections[0].points, f.org(v0), 0.0);
      expect_point(s->sections[0].points + 3, f.org(v1), 0.0);
    } else {
      EXPECT_NEAR(f.org(v0)[2], f.org(v1)[2], 1e-12);
      expect_circle(&f.sb.b, curve, 1.0, f.org(v0)[2], 0.3, 1.3);
    }
  }
}

// The circle at the axis station of P = (0.3, 0.2, 1.3) on the unit cylinder as an
// srevolution, and on the tcylinder that sweeps the unit circle from z = 0 to 2: a held
// vertex moves and becomes mark 3, a free one mark 1; a fixed one stays.
TEST(SrevIsoRefit, Type10_11CircleAtStation) {
  const double P[3] = {0.3, 0.2, 1.3}, a0 = 0.5, a1 = 2.5, r = 1.0 + 1e-6, z = 1.3 - 1e-6;
  for (const bool tcyl : {false, true}) {
    for (const int mark0 : {1, 2}) {
      SCOPED_TRACE(std::string(tcyl ? "tcylinder" : "srevolution") + " mark " +
                   std::to_string(mark0));
      refit_fixture f;
      int S;
      if (tcyl) {
        const double d0[3] = {0, 0, 0}, d1[3] = {0, 0, 2};
        S = surftest::add_tcylinder(f.sb, 0.0, 1.0, d0, d1,
                                    surftest::gen(GCO_CONIC, surftest::arc(kO, 1.0, kX, kY, 0.0,
                                                                           2 * kPi)));
      } else {
        S = f.cylinder();
      }
      const double c[3] = {0, 0, z};
      const int curve = f.sb.add(GCO_CONIC, surftest::arc(c, r, kX, kY, a0, a1));
      const double p0[3] = {r * std::cos(a0), r * std::sin(a0), z};
      const double p1[3] = {r * std::cos(a1), r * std::sin(a1), z};
      const int v0 = f.vertex(p0, mark0, 4), v1 = f.vertex(p1);
      const int E = f.edge(curve, v0, v1, S);
      ASSERT_EQ(fix_srev_type10_11_curve(&f.sb.b, S, E, P, &f.edges, &f.vertices), 0);
      if (mark0 == 2) {
        expect_point(f.org(v0), p0, 0.0);
        EXPECT_EQ(f.vertices[v0].ctype, 2);
      } else {
        const double want[3] = {std::cos(a0), std::sin(a0), 1.3};
        expect_point(f.org(v0), want, 1e-9);
        EXPECT_EQ(f.vertices[v0].ctype, 3);
        EXPECT_EQ(f.vertices[v0].fix_id2, curve);
      }
      const double want1[3] = {std::cos(a1), std::sin(a1), 1.3};
      expect_point(f.org(v1), want1, 1e-9);
      EXPECT_EQ(f.vertices[v1].ctype, 1);
      EXPECT_EQ(f.vertices[v1].fix_id1, curve);
      // From the start vertex's foot on the circle (its own angle when it moved).
      const double s0 = std::atan2(f.org(v0)[1], f.org(v0)[0]);
      expect_circle(&f.sb.b, curve, 1.0, 1.3, s0, a1);
    }
  }
}

// The top circle (radius 3, z = 1) of the torus made by turning the unit arc about (3, 0, 0)
// round z, where the plane z = 1 touches it: the circle is taken at the fixed vertex, and
// the free vertex, 1e-6 off, moves onto it. Between two srevolutions nothing changes; with
// no vertex held the edge is refused.
TEST(SrevIsoRefit, Type11v6TorusTopCircle) {
  enum fix_case { plane_fixed_vertex, two_srevs, none_held };
  const double a0 = 0.3, a1 = 1.1;
  for (const fix_case fc : {plane_fixed_vertex, two_srevs, none_held}) {
    SCOPED_TRACE(fc);
    refit_fixture f;
    const double gc[3] = {3, 0, 0};
    const int torus = surftest::add_srevolution(
        f.sb, 0.0, 2 * kPi, kO, kZ, surftest::gen(GCO_CONIC, surftest::arc(gc, 1.0, kX, kZ, 0.0, kPi)));
    const double po[3] = {0, 0, 1};
    const int other = fc == two_srevs ? f.cylinder() : surftest::add_plane(f.sb, po, kX, kY);
    const double c[3] = {0, 0, 1.0 + 1e-6};
    const int curve = f.sb.add(GCO_CONIC, surftest::arc(c, 3.0 + 1e-6, kX, kY, a0, a1));
    const double p0[3] = {3 * std::cos(a0), 3 * std::sin(a0), 1.0};
    const double p1[3] = {(3 + 1e-6) * std::cos(a1), (3 + 1e-6) * std::sin(a1), 1.0 + 1e-6};
    const int v0 = f.vertex(p0, fc == none_held ? 0 : 2, 8), v1 = f.vertex(p1);
    const int E = f.edge(curve, v0, v1, other, torus);
    const int result = fix_srev_type11v6_curve(&f.sb.b, E, &f.edges, &f.vertices, 2.5e-7);
    if (fc != plane_fixed_vertex) {
      EXPECT_EQ(result, fc == two_srevs ? 0 : -1);
      const auto* k = static_cast<const gco::conic*>(f.sb.record(curve));
      EXPECT_EQ(k->hmajor, 3.0 + 1e-6);
      expect_point(f.org(v1), p1, 0.0);
      EXPECT_EQ(f.vertices[v1].ctype, 0);
      continue;
    }
    ASSERT_EQ(result, 0);
    expect_point(f.org(v0), p0, 0.0);
    EXPECT_EQ(f.vertices[v0].ctype, 2);
    const double want1[3] = {3 * std::cos(a1), 3 * std::sin(a1), 1.0};
    expect_point(f.org(v1), want1, 1e-9);
    EXPECT_EQ(f.vertices[v1].ctype, 1);
    expect_circle(&f.sb.b, curve, 3.0, 1.0, a0, a1);
  }
}

}  // namespace
