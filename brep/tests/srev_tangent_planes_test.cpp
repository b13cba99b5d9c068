// Cones and cylinders of revolution made tangent to one plane (or a straight tabulated
// cylinder) and to two planes at once, 1e-6 off before; shared edges put onto the contact
// lines. Checked by closed forms: each axis end as far from every plane as from the
// generator line, edge samples and vertices on the plane and on the moved surface.

#include <gtest/gtest.h>

#include <string>

#include "brep/check/sewing_debug.h"
#include "brep/solvers/srev_tangent_planes.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/plane.h"
#include "gco/records/tcylinder.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_projection.h"
#include "support/log_capture.h"
#include "support/srev_solver_fixtures.h"

namespace {

using solvertest::kFixTol;

const double kPi = 3.14159265358979323846;
const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};

// Distance of axis end k of the srevolution from its generator line.
double end_to_generator(const gco::srevolution* s, int k) {
  double foot[3], t = 0.0, d = 0.0;
  project_point_to_string(static_cast<const gco::string*>(s->curve->curve),
                          s->axis->sections[0].points + 3 * k, foot, &t, &d);
  return d;
}

void expect_tangent(const gco::srevolution* s, const gco::plane* pl) {
  for (int k = 0; k < 2; ++k)
    EXPECT_NEAR(solvertest::plane_residual(pl, s->axis->sections[0].points + 3 * k),
                end_to_generator(s, k), kFixTol)
        << "axis end " << k;
}

// Every sample of the edge's curve and both its vertices on the plane and on the srevolution.
// (on_srev false: on the plane only.)
void expect_edge_on(solvertest::face_fixture& f, int ei, const gco::srevolution* s,
                    const gco::plane* pl, bool on_srev = true) {
  const double srev_tol = on_srev ? kFixTol : 1e9;
  for (const auto& p : solvertest::curve_samples(&f.sb.b, f.curve_of(ei), 8)) {
    EXPECT_LT(solvertest::plane_residual(pl, p.data()), kFixTol);
    EXPECT_LT(solvertest::line_srev_residual(s, p.data()), srev_tol);
  }
  for (const int v : {f.edges[ei].start, f.edges[ei].end}) {
    EXPECT_LT(solvertest::plane_residual(pl, f.org(v)), kFixTol);
    EXPECT_LT(solvertest::line_srev_residual(s, f.org(v)), srev_tol);
    EXPECT_EQ(f.vertices[v].ctype, 1);
    EXPECT_EQ(f.vertices[v].fix_id1, f.curve_of(ei));
  }
}

// A string edge from a to b on face 0 between S and nb.
int line_edge(solvertest::face_fixture& f, int S, int nb, const double* a, const double* b) {
  const int v0 = f.vertex(a), v1 = f.vertex(b);
  return f.edge(f.sb.add(GCO_STRING, surftest::line(a, b)), v0, v1, S, nb);
}

TEST(SrevTangentPlanes, Type5MovesAxisOntoTangency) {
  struct type5_case {
    const char* what;
    double A0[3], A1[3], G0[3], G1[3];  // axis and generator before
    bool tcyl;                          // the neighbour a straight tcylinder (else plane z = 0)
    double want_A0[3];                  // the axis start after (NAN: not checked)
    // The generator follows the axis by a linear blend of the end shifts, exact to first
    // order; a move by whole lengths that is not a translation bends it, so the surface is
    // then not checked for tangency, and the edge on the plane only.
    bool small_move;
  };
  const double e = 1e-6;
  const type5_case cases[] = {
      {"cylinder 2r above the plane: r towards it", {0, 0, 2}, {2, 0, 2}, {0, 1, 2}, {2, 1, 2},
       false, {0, 0, 1}, true},
      {"cylinder 1e-6 off tangency", {0, e, 1 + e}, {2, -e, 1 - e}, {0, 1, 1 + e}, {2, 1 - e, 1},
       false, {NAN, 0, 0}, true},
      {"cone whose axis start lies in the plane: start to the negative side",
       {0, 0, 0}, {2, 0, 0}, {0, 0.5, 0}, {2, 1.0, 0}, false, {0, 0, -0.5 / std::sqrt(1.0625)}, false},
      {"cylinder against a straight tcylinder", {0, e, 1 + e}, {2, -e, 1 - e}, {0, 1, 1 + e},
       {2, 1 - e, 1}, true, {NAN, 0, 0}, true},
  };
  for (const type5_case& k : cases) {
    SCOPED_TRACE(k.what);
    testlog::captured_log log;
    reset_options();
    solvertest::face_fixture f(2);
    const int S = surftest::add_srevolution(f.sb, 0.0, 2 * kPi, k.A0, k.A1,
                                            surftest::gen(GCO_STRING, surftest::line(k.G0, k.G1)));
    const int pl = surftest::add_plane(f.sb, kO, kX, kY);
    int nb = pl;
    if (k.tcyl) {
      // Generator along x swept along y: the plane z = 0, normal (sweep x generator) = -z.
      const double g1[3] = {3, 0, 0};
      nb = surftest::add_tcylinder(f.sb, 0.0, 1.0, kO, kY,
                                   surftest::gen(GCO_STRING, surftest::line(kO, g1)));
    }
    const double a[3] = {0.4, 2e-6, -1e-6}, b[3] = {1.6, -1e-6, 1e-6};
    const int ei = line_edge(f, S, nb, a, b);
    const int item = f.entry(0, 5, nb, 1);
    ASSERT_EQ(srev_solver_type5(&f.sb.b, 0, &f.table, S, item, &f.faces, &f.edges, &f.vertices),
              0)
        << log.text();
    const gco::srevolution* s = f.srev(S);
    const auto* plane = static_cast<const gco::plane*>(f.sb.record(pl));
    if (k.small_move) expect_tangent(s, plane);
    expect_edge_on(f, ei, s, plane, k.small_move);
    if (!std::isnan(k.want_A0[0])) {
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(s->axis->sections[0].points[i], k.want_A0[i], 1e-12);
    }
    // The generator came along: a cylinder keeps its radius about the new axis.
    if (k.G0[1] == k.G1[1] && k.A0[2] == k.A1[2]) {
      double t = 0.0, r = 0.0;
      solvertest::axis_station(s, static_cast<const gco::string*>(s->curve->curve)->sections[0].points, &t, &r);
      EXPECT_NEAR(r, 1.0, 1e-12);
    }
  }
}

// Refusals leave the surface bit for bit; an edge that cannot be put on the line fails
// alone, the one before it stays done.
TEST(SrevTangentPlanes, Type5RefusalsAndFailedEdge) {
  const double e = 1e-6;
  const double A0[3] = {0, e, 1 + e}, A1[3] = {2, -e, 1 - e}, G0[3] = {0, 1, 1}, G1[3] = {2, 1, 1};
  enum refusal { srev_neighbour, pcurve_generator, no_edge, conic_second_edge };
  for (const refusal r : {srev_neighbour, pcurve_generator, no_edge, conic_second_edge}) {
    SCOPED_TRACE(r);
    testlog::captured_log log;
    reset_options();
    progress_log.debug = 1;
    fix_debug = 1;
    solvertest::face_fixture f(2);
    gco::generator* g =
        r == pcurve_generator
            ? surftest::gen(GCO_PCURVE, surftest::nurbs(1, {0, 1, 1, 1, 2, 1, 1, 1}, {0, 1}, 0))
            : surftest::gen(GCO_STRING, surftest::line(G0, G1));
    const int S = surftest::add_srevolution(f.sb, 0.0, 2 * kPi, A0, A1, g);
    int nb = surftest::add_plane(f.sb, kO, kX, kY);
    if (r == srev_neighbour)
      nb = surftest::add_srevolution(f.sb, 0.0, 2 * kPi, A0, A1,
                                     surftest::gen(GCO_STRING, surftest::line(G0, G1)));
    const double a[3] = {0.4, 2e-6, -1e-6}, b[3] = {1.6, -1e-6, 1e-6};
    int first = -1, second = -1;
    if (r != no_edge) first = line_edge(f, S, nb, a, b);
    double c0[3] = {0.2, e, 0}, c1[3] = {1.8, e, 0};
    if (r == conic_second_edge) {
      const double cc[3] = {1.0, e, 0};
      const int v0 = f.vertex(c0), v1 = f.vertex(c1);
      second = f.edge(f.sb.add(GCO_CONIC, surftest::arc(cc, 0.8, kX, kZ, kPi, 2 * kPi)), v0, v1, S,
                      nb);
    }
    const std::string before = solvertest::srev_bytes(f.srev(S));
    const int item = f.entry(0, 5, nb, 1);
    const int result =
        srev_solver_type5(&f.sb.b, 0, &f.table, S, item, &f.faces, &f.edges, &f.vertices);
    fix_debug = 0;
    EXPECT_EQ(result, -1);
    const std::string text = log.text();
    switch (r) {
      case srev_neighbour:
        EXPECT_NE(text.find("Error - missing srev type 5 solution required for surface type 9\n"),
                  std::string::npos)
            << text;
        EXPECT_EQ(solvertest::srev_bytes(f.srev(S)), before);
        break;
      case pcurve_generator:
        EXPECT_NE(text.find("srev-plane type 5 fix required for curve type 6\n"), std::string::npos)
            << text;
        EXPECT_EQ(solvertest::srev_bytes(f.srev(S)), before);
        break;
      case no_edge:
        EXPECT_NE(text.find("Error in location of srev type5 constraint edge\n"), std::string::npos)
            << text;
        break;
      case conic_second_edge: {
        const std::string line =
            "Error in refix of srev type5 edge " + std::to_string(f.edges[second].edge) + "\n";
        EXPECT_NE(text.find(line), std::string::npos) << text;
        expect_edge_on(f, first, f.srev(S), static_cast<const gco::plane*>(f.sb.record(nb)));
        for (const int v : {f.edges[second].start, f.edges[second].end}) {
          EXPECT_EQ(f.vertices[v].ctype, 0);
          EXPECT_EQ(f.org(v)[1], e);
        }
        EXPECT_EQ(f.sb.b.slots[f.curve_of(second)].header->type, GCO_CONIC);
        break;
      }
    }
  }
}

// A cylinder of radius 1 between the planes z = 0 and y = 0 (at 90 degrees), 1e-6 off both:
// each axis end ends 1 from both planes, the two edges on the two contact lines. Parallel
// planes are refused with the surface untouched.
TEST(SrevTangentPlanes, TwoPlanes) {
  const double e = 1e-6;
  for (const bool parallel : {false, true}) {
    SCOPED_TRACE(parallel ? "parallel planes" : "planes at 90 degrees");
    testlog::captured_log log;
    reset_options();
    fix_debug = 1;
    solvertest::face_fixture f(3);
    const double A0[3] = {0, 1 + e, 1 - e}, A1[3] = {2, 1 - e, 1 + 2 * e};
    const double G0[3] = {0, 2, 1}, G1[3] = {2, 2 + e, 1};
    const int S = surftest::add_srevolution(f.sb, 0.0, 2 * kPi, A0, A1,
                                            surftest::gen(GCO_STRING, surftest::line(G0, G1)));
    const int p1 = surftest::add_plane(f.sb, kO, kX, kY);
    const double top[3] = {0, 0, 3};
    const int p2 = parallel ? surftest::add_plane(f.sb, top, kX, kY)
                            : surftest::add_plane(f.sb, kO, kZ, kX);
    const double a1[3] = {0.3, 1 + e, e}, b1[3] = {1.7, 1 - e, -e};
    const double a2[3] = {0.3, e, 1 - e}, b2[3] = {1.7, 0, 1 + e};
    const int e1 = line_edge(f, S, p1, a1, b1);
    const int e2 = line_edge(f, S, p2, a2, b2);
    const int order[2] = {f.entry(0, 5, p1, 1), f.entry(0, 5, p2, 2)};
    const std::string before = solvertest::srev_bytes(f.srev(S));
    const int result =
        srev_solver_2xtype5(&f.sb.b, 0, &f.table, S, order, &f.faces, &f.edges, &f.vertices);
    fix_debug = 0;
    if (parallel) {
      EXPECT_EQ(result, -1);
      EXPECT_NE(log.text().find("srev 2xtype5 parallel planes required\n"), std::string::npos)
          << log.text();
      EXPECT_EQ(solvertest::srev_bytes(f.srev(S)), before);
      EXPECT_EQ(f.vertices[0].ctype, 0);
      continue;
    }
    ASSERT_EQ(result, 0) << log.text();
    const gco::srevolution* s = f.srev(S);
    const auto* P1 = static_cast<const gco::plane*>(f.sb.record(p1));
    const auto* P2 = static_cast<const gco::plane*>(f.sb.record(p2));
    expect_tangent(s, P1);
    expect_tangent(s, P2);
    expect_edge_on(f, e1, s, P1);
    expect_edge_on(f, e2, s, P2);
  }
}

// Two tabulated cylinders with arc generators, and a first neighbour that is neither a plane
// nor a tabulated cylinder (the second still classified), are refused with the surface
// untouched.
TEST(SrevTangentPlanes, TwoNeighboursRefused) {
  for (const bool two_circular : {true, false}) {
    SCOPED_TRACE(two_circular ? "two circular tcylinders" : "first neighbour a srevolution");
    testlog::captured_log log;
    reset_options();
    fix_debug = 1;
    solvertest::face_fixture f(3);
    const double A0[3] = {0, 1, 1}, A1[3] = {2, 1, 1}, G0[3] = {0, 2, 1}, G1[3] = {2, 2, 1};
    const int S = surftest::add_srevolution(f.sb, 0.0, 2 * kPi, A0, A1,
                                            surftest::gen(GCO_STRING, surftest::line(G0, G1)));
    const double c[3] = {0, 0, 3}, d1[3] = {2, 0, 0};
    const int cyl = surftest::add_tcylinder(
        f.sb, 0.0, 1.0, kO, d1, surftest::gen(GCO_CONIC, surftest::arc(c, 1.0, kY, kZ, -2, 0)));
    const int first = two_circular ? surftest::add_tcylinder(
                                         f.sb, 0.0, 1.0, kO, d1,
                                         surftest::gen(GCO_CONIC, surftest::arc(kO, 1.0, kY, kZ, -2, 0)))
                                   : surftest::add_srevolution(f.sb, 0.0, 2 * kPi, A0, A1,
                                                               surftest::gen(GCO_STRING, surftest::line(G0, G1)));
    const double a[3] = {0.3, 1, 0}, b[3] = {1.7, 1, 0};
    line_edge(f, S, first, a, b);
    const int order[2] = {f.entry(0, 5, first, 1), f.entry(0, 5, cyl, 2)};
    const std::string before = solvertest::srev_bytes(f.srev(S));
    EXPECT_EQ(srev_solver_2xtype5(&f.sb.b, 0, &f.table, S, order, &f.faces, &f.edges, &f.vertices),
              -1);
    fix_debug = 0;
    const char* line = two_circular ? "2xtype5 for unsupported tcyl types required\n"
                                    : "2xtype5 for unsupported surface types required\n";
    EXPECT_NE(log.text().find(line), std::string::npos) << log.text();
    EXPECT_EQ(solvertest::srev_bytes(f.srev(S)), before);
    EXPECT_EQ(f.vertices[0].ctype, 0);
  }
}

}  // namespace
