// Edge vertices moved back onto a changed surface of revolution along the edge's iso line
// (fixed, wrapped, snapped, held and crossing vertices), checked against the cylinder's
// closed form; and the small helpers the curve fixes share.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/check/sewing_debug.h"
#include "brep/solvers/edge_vertex_shift.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/records/vertex.h"
#include "support/log_capture.h"
#include "support/surface_fixtures.h"

namespace {

const double kPi = 3.14159265358979323846;
const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};

// The unit cylinder about z, 0 <= z <= 2, as a full srevolution of the line x = 1: the
// point at (u, v) is (cos v, sin v, 2 u).
struct cyl_fixture {
  testlog::captured_log log;
  surftest::surface_block sb;
  int srev = -1;
  std::vector<edge_data> edges;
  std::vector<vertex_data> vertices;
  cyl_fixture() {
    reset_options();
    progress_log.debug = 1;
    fix_debug = 1;
    for (int i = 0; i < 3; ++i) sb.add(GCO_POINT, create_point(0));
    const double g0[3] = {1, 0, 0}, g1[3] = {1, 0, 2};
    srev = surftest::add_srevolution(sb, 0.0, 2 * kPi, kO, kZ,
                                     surftest::gen(GCO_STRING, surftest::line(g0, g1)));
  }
  ~cyl_fixture() { fix_debug = 0; }
  // A vertex at angle a and height z, r off the axis; its vertex_data index.
  int vertex(double a, double z, int ctype = 0, int holder = 0, double r = 1.0) {
    const double p[3] = {r * std::cos(a), r * std::sin(a), z};
    vertex_data vd;
    vd.vertex = sb.add(GCO_VERTEX, create_vertex(2300, p, 0, 0, nullptr));
    vd.ctype = ctype;
    vd.fix_id1 = holder;
    vertices.push_back(vd);
    return static_cast<int>(vertices.size()) - 1;
  }
  const double* org(int v) {
    return static_cast<gco::vertex*>(sb.record(vertices[v].vertex))->org;
  }
  // The meridian line at angle a from z0 to z1.
  int meridian(double a, double z0, double z1) {
    const double p0[3] = {std::cos(a), std::sin(a), z0}, p1[3] = {std::cos(a), std::sin(a), z1};
    return sb.add(GCO_STRING, surftest::line(p0, p1));
  }
  // The circle at height z (angles a0..a1).
  int circle(double z, double a0, double a1) {
    const double c[3] = {0, 0, z};
    return sb.add(GCO_CONIC, surftest::arc(c, 1.0, kX, kY, a0, a1));
  }
  // An edge on curve between vertex entries v0 and v1; its edge_data index. Its curve id.
  int edge(int curve, int v0, int v1) {
    const int32_t ids[2] = {vertices[v0].vertex, vertices[v1].vertex};
    edge_data ed;
    ed.edge = sb.add(GCO_EDGE, create_edge(2200, curve, 0, nullptr, ids));
    ed.start = v0;
    ed.end = v1;
    ed.surf1 = srev;
    edges.push_back(ed);
    return static_cast<int>(edges.size()) - 1;
  }
};

// Iso v (the meridian) edges. Each case: the two vertices (angle, height, mark, held by a
// meridian or a circle), the incoming iso value, and where they must end.
TEST(EdgeVertexShift, MeridianEdgeVerticesByTheirMarks) {
  enum holder_kind { none, along, across };
  struct end {
    double a, z;
    int ctype;
    holder_kind held;
    double a_out, z_out;  // closed-form end position
    int ctype_out;
  };
  struct shift_case {
    const char* what;
    double r;  // radial offset of the vertices (perturbation off the surface)
    end e[2];
    double w_in, w_out;
    bool over_constrained;
  };
  const double w2 = 1.00015;
  const shift_case cases[] = {
      {"fixed vertices 1e-3 apart stay, w their mean", 1.0,
       {{0.5, 0.4, 2, none, 0.5, 0.4, 2}, {0.501, 1.2, 2, none, 0.501, 1.2, 2}}, 0.5, 0.5005, true},
      {"2 pi away from w is the same place", 1.0 + 1e-6,
       {{0.0, 0.4, 0, none, 2 * kPi, 0.4, 1}, {0.0, 1.6, 0, none, 2 * kPi, 1.6, 1}}, 2 * kPi,
       2 * kPi, false},
      {"free vertex at the range end is put on it", 1.0 + 1e-6,
       {{1.0, 2.0 - 1.5e-5, 0, none, 1.0, 2.0, 1}, {1.0, 1.0, 0, none, 1.0, 1.0, 1}}, 1.0, 1.0,
       false},
      {"curve along the iso line holds the vertex", 1.0,
       {{1.0002, 0.5, 1, along, 1.0002, 0.5, 3}, {1.0, 1.5, 0, none, 1.0002, 1.5, 1}}, 1.0, 1.0002,
       false},
      {"curve across the iso line takes the crossing", 1.0,
       {{1.0003, 0.5, 1, across, w2, 0.5, 3}, {1.0, 1.5, 0, none, w2, 1.5, 1}}, 1.0, w2, false},
  };
  for (const shift_case& c : cases) {
    SCOPED_TRACE(c.what);
    cyl_fixture fx;
    int v[2];
    for (int i = 0; i < 2; ++i) {
      int holder = 0;
      if (c.e[i].held == along) holder = fx.meridian(c.e[i].a, 0.0, 2.0);
      if (c.e[i].held == across) holder = fx.circle(c.e[i].z, 0.0, 2.0);
      v[i] = fx.vertex(c.e[i].a, c.e[i].z, c.e[i].ctype, holder, c.e[i].ctype == 0 ? c.r : 1.0);
    }
    const int curve = fx.meridian(1.0, 0.4, 1.6);
    const int e = fx.edge(curve, v[0], v[1]);
    double w = c.w_in;
    ASSERT_EQ(shift_edge_vertices_iso(&fx.sb.b, fx.srev, e, 2, &w, "srev type1/2", &fx.edges,
                                      &fx.vertices),
              0);
    EXPECT_NEAR(w, c.w_out, 1e-9);
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(i);
      const double r = 1.0;
      const double tol = c.e[i].ctype == 0 || c.e[i].held == across ? 1e-9 : 1e-15;
      const double* p = fx.org(v[i]);
      EXPECT_NEAR(p[0], r * std::cos(c.e[i].a_out), tol);
      EXPECT_NEAR(p[1], r * std::sin(c.e[i].a_out), tol);
      EXPECT_NEAR(p[2], c.e[i].z_out, c.e[i].z_out == 2.0 ? 1e-12 : tol);
      const vertex_data& vd = fx.vertices[v[i]];
      EXPECT_EQ(vd.ctype, c.e[i].ctype_out);
      if (c.e[i].ctype == 0) {
        EXPECT_EQ(vd.fix_id1, curve);
        EXPECT_EQ(vd.fix_end1, i);
      } else if (c.e[i].ctype == 1) {
        EXPECT_EQ(vd.fix_id2, curve);
        EXPECT_EQ(vd.fix_end2, i);
      }
    }
    EXPECT_EQ(fx.log.text().find("Vertex error - over constrained vertices\n") !=
                  std::string::npos,
              c.over_constrained);
  }
}

// Near an end: a tenth of the range for conics and pcurves, 0.001 for strings; other kinds
// have no range here.
TEST(EdgeVertexShift, ParamNearCurveEnd) {
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
  gco::string* s = surftest::line(a, b);
  gco::conic* c = surftest::arc(kO, 1.0, kX, kY, 1.0, 2.0);
  gco::point* pt = create_point(0);
  struct near_case {
    void* rec;
    int type;
    double x;
    int want;
  };
  const near_case cases[] = {
      {s, GCO_STRING, 0.0009, 0},  {s, GCO_STRING, 0.5, -1},   {s, GCO_STRING, 0.9995, 0},
      {s, GCO_STRING, 0.0011, -1}, {c, GCO_CONIC, 1.09, 0},    {c, GCO_CONIC, 1.91, 0},
      {c, GCO_CONIC, 1.5, -1},     {c, GCO_CONIC, 1.11, -1},   {pt, GCO_POINT, 0.0, -1},
      {nullptr, GCO_STRING, 0.0, -1},
  };
  for (const near_case& k : cases) {
    SCOPED_TRACE(std::to_string(k.type) + " at " + std::to_string(k.x));
    EXPECT_EQ(param_near_curve_end(k.rec, k.type, k.x), k.want);
  }
  free_string(&s);
  free_conic(&c);
  free_point(&pt);
}

TEST(EdgeVertexShift, LinesCrossOrAreRefused) {
  struct lines_case {
    double p1[2], d1[2], p2[2], d2[2];
    int want;
    double t1, t2, x, y;
  };
  const lines_case cases[] = {
      {{0, 0}, {2, 0}, {3, 1}, {0, -0.5}, 1, 1.5, 2.0, 3, 0},
      {{1, 1}, {1, 1}, {0, 4}, {1, -1}, 1, 1.0, 2.0, 2, 2},
      {{0, 0}, {1, 0}, {0, 1}, {-3, 0}, 0, 0, 0, 0, 0},
      {{0, 0}, {1, 0}, {0, 1}, {1, 5e-5}, 0, 0, 0, 0, 0},
      {{0, 0}, {1e-7, 0}, {0, 1}, {0, 1}, 0, 0, 0, 0, 0},
  };
  for (const lines_case& c : cases) {
    double t1 = -9, t2 = -9, p[2] = {-9, -9};
    ASSERT_EQ(intersect_lines_2d(c.p1, c.d1, c.p2, c.d2, &t1, &t2, p), c.want);
    if (c.want == 0) continue;
    EXPECT_NEAR(t1, c.t1, 1e-12);
    EXPECT_NEAR(t2, c.t2, 1e-12);
    EXPECT_NEAR(p[0], c.x, 1e-12);
    EXPECT_NEAR(p[1], c.y, 1e-12);
  }
}

// The x axis and the skew line x = 5 through (5, -2, 1) along (0, 1, 1) / sqrt 2.
TEST(EdgeVertexShift, LinePairFeet) {
  const double r = std::sqrt(0.5);
  const double P[3] = {-4, 0, 0}, e[3] = {1, 0, 0}, Q[3] = {5, -2, 1}, f[3] = {0, r, r};
  double F1[3], F2[3];
  line_pair_feet(P, e, Q, f, F1, F2);
  // P's foot on line 2: Q + ((P - Q) . f) f, (P - Q) . f = (2 - 1) r.
  EXPECT_NEAR(F2[0], 5.0, 1e-12);
  EXPECT_NEAR(F2[1], -1.5, 1e-12);
  EXPECT_NEAR(F2[2], 1.5, 1e-12);
  EXPECT_NEAR(F1[0], 5.0, 1e-12);
  EXPECT_NEAR(F1[1], 0.0, 1e-12);
  EXPECT_NEAR(F1[2], 0.0, 1e-12);
}

TEST(EdgeVertexShift, ConicsEqualWithinTolerance) {
  const double c[3] = {1, 2, 3};
  struct eq_case {
    const char* what;
    double dc, dr, da;  // centre, radius and end-angle changes
    bool flip;          // normal reversed
    int want;
  };
  const eq_case cases[] = {
      {"same", 0, 0, 0, false, 1},          {"within", 5e-9, 5e-9, 5e-9, false, 1},
      {"centre off", 2e-8, 0, 0, false, 0}, {"radius off", 0, 2e-8, 0, false, 0},
      {"angle off", 0, 0, 2e-8, false, 0},  {"normal reversed", 0, 0, 0, true, 0},
  };
  for (const eq_case& k : cases) {
    SCOPED_TRACE(k.what);
    gco::conic* a = surftest::arc(c, 2.0, kX, kY, 0.5, 1.5);
    const double c2[3] = {c[0] + k.dc, c[1], c[2]};
    const double y2[3] = {0, k.flip ? -1.0 : 1.0, 0};
    gco::conic* b = surftest::arc(c2, 2.0 + k.dr, kX, y2, 0.5, 1.5 + k.da);
    EXPECT_EQ(conics_equal_tol(a, b, 1e-8), k.want);
    free_conic(&a);
    free_conic(&b);
  }
}

TEST(EdgeVertexShift, TcylLineDirectrix) {
  gco::tcylinder* t = create_tcylinder(-1);
  auto* s = static_cast<gco::string*>(t->directrix->curve);
  const double d[3] = {0, 3, 4};
  ASSERT_EQ(set_tcyl_line_directrix(t, d, -1.0, 2.0), 0);
  const double want[6] = {0, -0.6, -0.8, 0, 1.2, 1.6};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(s->sections[0].points[i], want[i], 1e-15);
  // Refusals leave the directrix as it was.
  const double zero[3] = {0, 0, 0};
  EXPECT_EQ(set_tcyl_line_directrix(t, zero, 0.0, 1.0), -1);
  EXPECT_EQ(set_tcyl_line_directrix(t, d, 1.0, 1.0 + 5e-6), -1);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(s->sections[0].points[i], want[i], 1e-15);
  free_tcylinder(&t);
}

// A line in the plane z = 1 at y = 0.2 meets the unit cylinder at x = sqrt(0.96); at
// y = 2 it misses it.
TEST(EdgeVertexShift, CurveSurfaceNewton) {
  struct newton_case {
    double y;
    int want;
  };
  for (const newton_case c : {newton_case{0.2, 0}, newton_case{2.0, -1}}) {
    SCOPED_TRACE(c.y);
    cyl_fixture fx;
    const double a[3] = {-0.5, c.y, 1.0}, b[3] = {2.0, c.y, 1.0};
    const int line = fx.sb.add(GCO_STRING, surftest::line(a, b));
    double p[3] = {0.95, c.y + 0.05, 1.02};
    const double before[3] = {p[0], p[1], p[2]};
    ASSERT_EQ(intersect_curve_surface_newton(&fx.sb.b, line, fx.srev, p, 1e-9), c.want);
    if (c.want == 0) {
      EXPECT_NEAR(p[0], std::sqrt(0.96), 1e-9);
      EXPECT_NEAR(p[1], 0.2, 1e-9);
      EXPECT_NEAR(p[2], 1.0, 1e-9);
    } else {
      for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i], before[i]);
    }
  }
}

// The unit cylinder and the plane x = x0: they meet on the lines x = x0, y = +-sqrt(1 - x0^2)
// at a steep angle for 0.6; for 0.999 at under 3 degrees, refused with the point kept.
TEST(EdgeVertexShift, PointToSurfacePair) {
  struct pair_case {
    double x0;
    int want;
  };
  for (const pair_case c : {pair_case{0.6, 0}, pair_case{0.999, -1}}) {
    SCOPED_TRACE(c.x0);
    cyl_fixture fx;
    const double o[3] = {c.x0, 0, 0};
    const int pl = surftest::add_plane(fx.sb, o, kY, kZ);
    const double y = std::sqrt(1 - c.x0 * c.x0);
    double p[3] = {c.x0 + 0.01, y + 0.02, 0.3};
    const double before[3] = {p[0], p[1], p[2]};
    ASSERT_EQ(point_to_surface_pair(&fx.sb.b, fx.srev, pl, 1e-7, p), c.want);
    if (c.want == 0) {
      EXPECT_NEAR(p[0], c.x0, 1e-7);
      EXPECT_NEAR(p[1], y, 1e-7);
      EXPECT_NEAR(std::hypot(p[0], p[1]), 1.0, 1e-7);
    } else {
      for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i], before[i]);
    }
  }
}

// The given iso value is kept: the free vertex goes to it, the fixed one 1e-3 off stays and
// is reported (always, debugging or not); without an iso direction nothing is done.
TEST(EdgeVertexShift, FixedIsoValueKept) {
  struct fixed_case {
    int k;
    bool debug;
    int want;
  };
  for (const fixed_case c : {fixed_case{2, false, 0}, fixed_case{2, true, 0},
                             fixed_case{0, true, -1}}) {
    SCOPED_TRACE(c.k);
    cyl_fixture fx;
    fix_debug = c.debug ? 1 : 0;
    const int v0 = fx.vertex(0.501, 0.5, 2), v1 = fx.vertex(0.4, 1.5, 0, 0, 1.0 + 1e-6);
    const int curve = fx.meridian(0.5, 0.5, 1.5);
    const int e = fx.edge(curve, v0, v1);
    ASSERT_EQ(shift_edge_vertices_iso_fixed(&fx.sb.b, fx.srev, e, c.k, 0.5, "tcyl", &fx.edges,
                                            &fx.vertices),
              c.want);
    const double* p0 = fx.org(v0);
    const double* p1 = fx.org(v1);
    if (c.want != 0) {
      EXPECT_EQ(p1[0], (1.0 + 1e-6) * std::cos(0.4));
      EXPECT_EQ(fx.vertices[v1].ctype, 0);
      continue;
    }
    EXPECT_EQ(p0[0], std::cos(0.501));
    EXPECT_EQ(p0[1], std::sin(0.501));
    EXPECT_NEAR(p1[0], std::cos(0.5), 1e-9);
    EXPECT_NEAR(p1[1], std::sin(0.5), 1e-9);
    EXPECT_NEAR(p1[2], 1.5, 1e-9);
    EXPECT_EQ(fx.vertices[v1].ctype, 1);
    EXPECT_EQ(fx.vertices[v0].ctype, 2);
    const std::string line =
        "Vertex error - over constrained vertices " + std::to_string(fx.vertices[v0].vertex) +
        " \n";
    EXPECT_NE(fx.log.text().find(line), std::string::npos) << fx.log.text();
  }
}

// A fresh full circle (anticlockwise about z) trimmed between two of its points with the
// start tangent either way: it runs from the first point to the second along that tangent.
TEST(EdgeVertexShift, TrimIsoCircleToPoints) {
  const double a0 = 0.5, a1 = 2.0;
  const double ends[6] = {std::cos(a0), std::sin(a0), 0, std::cos(a1), std::sin(a1), 0};
  for (const double way : {1.0, -1.0}) {
    SCOPED_TRACE(way);
    gco::conic* c = surftest::arc(kO, 1.0, kX, kY, 0.0, 2 * kPi);
    const double tangent[3] = {-way * std::sin(a0), way * std::cos(a0), 0};
    ASSERT_EQ(trim_iso_curve_to_points(c, GCO_CONIC, ends, tangent), 0);
    // Anticlockwise from a0 to a1 covers 1.5 rad, clockwise 2 pi - 1.5.
    const double span = way > 0 ? a1 - a0 : 2 * kPi - (a1 - a0);
    for (int i = 0; i <= 6; ++i) {
      const double s = i / 6.0, want = a0 + way * s * span;
      double p[3];
      ASSERT_EQ(surftest::curve_point(GCO_CONIC, c, s, 1, p), 0);
      EXPECT_NEAR(p[0], std::cos(want), 1e-12);
      EXPECT_NEAR(p[1], std::sin(want), 1e-12);
    }
    free_conic(&c);
  }
  gco::point* pt = create_point(0);
  const double tangent[3] = {0, 1, 0};
  EXPECT_EQ(trim_iso_curve_to_points(pt, GCO_POINT, ends, tangent), -1);
  free_point(&pt);
}

}  // namespace
