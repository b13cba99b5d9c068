// Two-constraint tcylinder solvers on closed-form fillets 1e-6 to 1e-3 off: a fillet between
// planes at 90 degrees, a full round between parallel planes 10 apart, refusals that leave
// the surface bit-identical, fillets against an arc and a line neighbour and between two
// parallel lines, and the vertex moves of the two-constraint line shift. Shared edges and
// vertices are sampled against both surfaces afterwards.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "brep/check/sewing_debug.h"
#include "brep/solvers/tcyl_two_constraint.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "support/log_capture.h"
#include "support/srev_solver_fixtures.h"
#include "support/surface_fixtures.h"

namespace {

using solvertest::dot;
using solvertest::kFixTol;

const double kPi = 3.14159265358979323846;
const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};
const double kHealTol = 0.001;

double cyl_gap(const double* X, const double* C, const double* d, double r) {
  double w[3] = {X[0] - C[0], X[1] - C[1], X[2] - C[2]};
  const double s = dot(w, d);
  for (int i = 0; i < 3; ++i) w[i] -= s * d[i];
  return std::fabs(std::sqrt(dot(w, w)) - r);
}

double flat_gap(const double* X, const double* p, const double* n) {
  const double w[3] = {X[0] - p[0], X[1] - p[1], X[2] - p[2]};
  return std::fabs(dot(w, n)) / std::sqrt(dot(n, n));
}

// Face 0 on the fillet S between faces 1 (A) and 2 (B).
struct fillet_fixture : solvertest::face_fixture {
  testlog::captured_log log;
  int S = -1, A = -1, B = -1;
  int order[2] = {0, 1};
  fillet_fixture() : face_fixture(3) {
    reset_options();
    progress_log.debug = 1;
    fix_debug = 1;
  }
  ~fillet_fixture() { fix_debug = 0; }
  gco::tcylinder* tc() { return static_cast<gco::tcylinder*>(sb.record(S)); }
  const gco::conic* arc() { return static_cast<const gco::conic*>(tc()->curve->curve); }
  void centre(double Z[3]) {
    for (int i = 0; i < 3; ++i) Z[i] = dot(arc()->orient[i], arc()->vertex);
  }
  const double* dir() {
    return static_cast<gco::string*>(tc()->directrix->curve)->sections[0].points;
  }
  // A string edge of face 0 towards nb between new vertices at p and q.
  int shared(const double* p, const double* q, int nb) {
    const int v0 = vertex(p), v1 = vertex(q);
    return edge(sb.add(GCO_STRING, surftest::line(p, q)), v0, v1, S, nb);
  }
  void entries(int type) {
    entry(0, type, A, 1);
    entry(0, type, B, 2);
  }
  template <typename Gap>
  void expect_on(int E, Gap gap, const char* what) {
    SCOPED_TRACE(what);
    for (const auto& p : solvertest::curve_samples(&sb.b, curve_of(E), 16))
      EXPECT_LT(gap(p.data()), kFixTol);
    EXPECT_LT(gap(org(edges[E].start)), kFixTol);
    EXPECT_LT(gap(org(edges[E].end)), kFixTol);
  }
};

// The fillet of radius 1 between z = 0 (a plane) and y = 0 (a planar tcylinder: a line
// generator along z swept along x), its centre 0.001 off (0, 1, 1) and its direction 1e-6
// off x: the direction becomes x, the centre (0, 1, 1), and each shared edge lies on its
// plane at C - n R and on the cylinder.
TEST(TcylTwoConstraint, FilletBetweenPlanesAt90) {
  fillet_fixture f;
  const double c[3] = {0, 1.001, 0.999}, d1[3] = {3, 3e-6, 0};
  f.S = surftest::add_tcylinder(f.sb, 0.0, 1.0, kO, d1,
                                surftest::gen(GCO_CONIC, surftest::arc(c, 1.0, kY, kZ, -kPi, -kPi / 2)));
  f.A = surftest::add_plane(f.sb, kO, kX, kY);
  const double g0[3] = {-1, 0, -1}, g1[3] = {-1, 0, 3}, e1[3] = {4, 0, 0};
  f.B = surftest::add_tcylinder(f.sb, 0.0, 1.0, kO, e1,
                                surftest::gen(GCO_STRING, surftest::line(g0, g1)));
  const double a0[3] = {0.1, 1 + 1e-6, 1e-6}, a1[3] = {2.9, 1 - 1e-6, -1e-6};
  const double b0[3] = {0.1, 1e-6, 1 - 1e-6}, b1[3] = {2.9, -1e-6, 1 + 1e-6};
  const int EA = f.shared(a0, a1, f.A), EB = f.shared(b0, b1, f.B);
  f.entries(6);
  ASSERT_EQ(tcyl_solver_2xtype6(&f.sb.b, 0, &f.table, f.S, f.order, &f.faces, &f.edges,
                                &f.vertices),
            0)
      << f.log.text();
  const double* D = f.dir();
  EXPECT_NEAR(D[3], 3.0, 1e-11);  // the old directrix's own length along x
  EXPECT_NEAR(D[4], 0.0, 1e-15);
  double C[3];
  f.centre(C);
  EXPECT_NEAR(C[1], 1.0, 1e-14);
  EXPECT_NEAR(C[2], 1.0, 1e-14);
  EXPECT_NEAR(std::fabs(f.arc()->orient[0][2]), 1.0, 1e-15);  // normal along x
  const double axis[3] = {0, 1, 1};
  f.expect_on(EA, [](const double* X) { return flat_gap(X, kO, kZ); }, "plane z = 0");
  f.expect_on(EA, [&](const double* X) { return cyl_gap(X, axis, kX, 1.0); }, "fillet at A");
  f.expect_on(EB, [](const double* X) { return flat_gap(X, kO, kY); }, "plane y = 0");
  f.expect_on(EB, [&](const double* X) { return cyl_gap(X, axis, kX, 1.0); }, "fillet at B");
  for (const auto& vd : f.vertices) EXPECT_EQ(vd.ctype, 1);
}

// A full round of radius 4.9 about (0, 0, 5.2) between z = 0 and z = 10 (facing each
// other): the radius becomes 5 and the centre lies midway, moved along the normal only.
TEST(TcylTwoConstraint, FullRoundBetweenParallelPlanes) {
  fillet_fixture f;
  const double c[3] = {0, 0, 5.2}, d1[3] = {3, 0, 3e-6}, top[3] = {0, 0, 10};
  f.S = surftest::add_tcylinder(f.sb, 0.0, 1.0, kO, d1,
                                surftest::gen(GCO_CONIC, surftest::arc(c, 4.9, kY, kZ, -kPi / 2 - 0.1, kPi / 2 + 0.1)));
  f.A = surftest::add_plane(f.sb, kO, kX, kY);
  f.B = surftest::add_plane(f.sb, top, kY, kX);
  const double a0[3] = {0.5, 1e-6, 1e-6}, a1[3] = {2.5, -1e-6, 0};
  const double b0[3] = {0.5, 0, 10 - 1e-6}, b1[3] = {2.5, 1e-6, 10};
  const int EA = f.shared(a0, a1, f.A), EB = f.shared(b0, b1, f.B);
  f.entries(6);
  ASSERT_EQ(tcyl_solver_2xtype6(&f.sb.b, 0, &f.table, f.S, f.order, &f.faces, &f.edges,
                                &f.vertices),
            0)
      << f.log.text();
  EXPECT_NEAR(f.arc()->hmajor, 5.0, 1e-14);
  double C[3];
  f.centre(C);
  EXPECT_NEAR(C[0], 0.0, 1e-14);
  EXPECT_NEAR(C[1], 0.0, 1e-14);
  EXPECT_NEAR(C[2], 5.0, 1e-14);
  const double axis[3] = {0, 0, 5};
  f.expect_on(EA, [](const double* X) { return flat_gap(X, kO, kZ); }, "z = 0");
  f.expect_on(EB, [&](const double* X) { return flat_gap(X, top, kZ); }, "z = 10");
  for (const int E : {EA, EB})
    f.expect_on(E, [&](const double* X) { return cyl_gap(X, axis, kX, 5.0); }, "round");
}

// Refusals leave the fillet bit-identical: planes 1e-3 rad from parallel (the almost
// parallel line), two distinct parallel planes below the centre facing one way, a cylinder
// neighbour, and an elliptic generator.
TEST(TcylTwoConstraint, Type6Refusals) {
  enum refusal { almost_parallel, same_side, cylinder, ellipse };
  for (const refusal rf : {almost_parallel, same_side, cylinder, ellipse}) {
    SCOPED_TRACE(rf);
    fillet_fixture f;
    const double c[3] = {0, 0, 5.2}, d1[3] = {3, 0, 0};
    gco::conic* a = surftest::arc(c, 4.9, kY, kZ, -2, 2);
    if (rf == ellipse) {
      a->type = 'e';
      a->hminor = 4.0;
    }
    f.S = surftest::add_tcylinder(f.sb, 0.0, 1.0, kO, d1, surftest::gen(GCO_CONIC, a));
    f.A = surftest::add_plane(f.sb, kO, kX, kY);
    const double top[3] = {0, 0, rf == same_side ? 2.0 : 10.0};
    const double t = 1e-3, u[3] = {0, std::cos(t), std::sin(t)};
    if (rf == cylinder)
      f.B = surftest::add_cylinder(f.sb, 1.0, top, kX, kZ);
    else
      f.B = surftest::add_plane(f.sb, top, kX, rf == almost_parallel ? u : kY);
    const double p[3] = {0.5, 0, 0}, q[3] = {2.5, 0, 0};
    const int E = f.shared(p, q, f.A);
    f.entries(6);
    const std::string before = solvertest::tcyl_bytes(f.tc());
    EXPECT_EQ(tcyl_solver_2xtype6(&f.sb.b, 0, &f.table, f.S, f.order, &f.faces, &f.edges,
                                  &f.vertices),
              -1);
    EXPECT_EQ(solvertest::tcyl_bytes(f.tc()), before);
    EXPECT_EQ(f.vertices[f.edges[E].start].ctype, 0);
    const char* line = rf == almost_parallel ? "tcyl 2xtype6 almost parallel planes required\n"
                       : rf == same_side     ? "tcyl 2xtype6 almost equal planes required\n"
                       : rf == cylinder      ? "2xtype6 other than plane required\n"
                                             : "2xtype6 other than tcyl conic arc required\n";
    EXPECT_NE(f.log.text().find(line), std::string::npos) << f.log.text();
  }
}

// Between parallel planes the direction may come from a third plane face that both
// neighbours meet (type 13 entries to one face): its normal, signed like the direction,
// 1e-3 rad off it. Without such a face there is none; two that disagree keep the direction.
TEST(TcylTwoConstraint, DirectionFromThirdPlane) {
  enum third_case { common, none, two_disagree };
  for (const third_case tc : {common, none, two_disagree}) {
    SCOPED_TRACE(tc);
    testlog::captured_log log;
    reset_options();
    solvertest::face_fixture f(5);
    const double t = 1e-3;
    // Face 3 faces (-cos t, -sin t, 0), face 4 (cos t, -sin t, 0).
    const double u3[3] = {std::sin(t), -std::cos(t), 0}, u4[3] = {std::sin(t), std::cos(t), 0};
    f.table[3].surf_gco_id = surftest::add_plane(f.sb, kO, u3, kZ);
    f.table[4].surf_gco_id = surftest::add_plane(f.sb, kO, u4, kZ);
    auto meet = [&](int nbf, int third) {
      const int k = add_face_constraint(&f.table[nbf]);
      f.table[nbf].constraints[k].type = 13;
      f.table[nbf].constraints[k].face_id = third;
    };
    meet(1, 3);
    if (tc != none) meet(2, 3);
    if (tc == two_disagree) {
      meet(1, 4);
      meet(2, 4);
    }
    double v[3] = {1, 0, 0};
    const int nb_faces[2] = {1, 2};
    const int rc = find_2xtype6_direction(&f.sb.b, &f.table, nb_faces, v);
    EXPECT_EQ(rc, tc == none ? -1 : 0);
    const double want[3] = {tc == common ? std::cos(t) : 1.0, tc == common ? std::sin(t) : 0.0, 0};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(v[k], want[k], 1e-15);
  }
}

// The two-constraint line shift onto the ruling along z through (1, 0, 0): a vertex held by
// a curve crossing the ruling at 60 degrees moves to the crossing; one held by a curve 1e-6
// beside the ruling and along it stays; both are marked 3 with the edge's curve second. A
// free vertex goes to its foot (mark 1), a fixed one stays (mark 2).
TEST(TcylTwoConstraint, LineShiftHeldVertices) {
  enum held { crossing_60, along, fixed };
  for (const held h : {crossing_60, along, fixed}) {
    SCOPED_TRACE(h);
    fillet_fixture f;
    const double P[3] = {1, 0, 0};
    const double dir[3] = {std::sqrt(0.75), 0, 0.5};  // 60 degrees from z in the xz plane
    const double p0[3] = {1 + 1e-6, -1e-6, 0.2};
    double p1[3] = {1 + 2e-6 * dir[0], 0, 2 + 2e-6 * dir[2]};
    if (h == along) p1[0] = 1 + 1e-6;
    const int v0 = f.vertex(p0), v1 = f.vertex(p1);
    const int curve = f.sb.add(GCO_STRING, surftest::line(p0, p1));
    f.edge(curve, v0, v1, 1, 2);
    int holder = -1;
    if (h == crossing_60) {
      const double h0[3] = {1 - dir[0], 0, 2 - dir[2]}, h1[3] = {1 + dir[0], 0, 2 + dir[2]};
      holder = f.sb.add(GCO_STRING, surftest::line(h0, h1));
    } else if (h == along) {
      const double h0[3] = {p1[0], 0, 1}, h1[3] = {p1[0], 0, 3};
      holder = f.sb.add(GCO_STRING, surftest::line(h0, h1));
    }
    f.vertices[v1].ctype = holder >= 0 ? 1 : 2;
    f.vertices[v1].fix_id1 = holder;
    ASSERT_EQ(tcyl_2x_shift(&f.sb.b, 0, P, kZ, &f.edges, &f.vertices, "type4"), 0) << f.log.text();
    EXPECT_NEAR(f.org(v0)[0], 1.0, 1e-15);
    EXPECT_NEAR(f.org(v0)[1], 0.0, 1e-15);
    EXPECT_EQ(f.vertices[v0].ctype, 1);
    EXPECT_EQ(f.vertices[v0].fix_id1, curve);
    if (h == crossing_60) {
      const double X[3] = {1, 0, 2};
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(f.org(v1)[k], X[k], 1e-14);
    } else {
      EXPECT_EQ(std::memcmp(f.org(v1), p1, sizeof p1), 0);
    }
    EXPECT_EQ(f.vertices[v1].ctype, h == fixed ? 2 : 3);
    if (h != fixed) {
      EXPECT_EQ(f.vertices[v1].fix_id2, curve);
      EXPECT_EQ(f.vertices[v1].fix_end2, 1.0);
    }
    if (h == along) {
      EXPECT_NE(f.log.text().find("tcyl 2xtype4 vertex " + std::to_string(f.vertices[v1].vertex) +
                                  " ok\n"),
                std::string::npos)
          << f.log.text();
    }
    const auto* s = static_cast<const gco::string*>(f.sb.record(curve));
    for (int j = 0; j < 2; ++j) {
      EXPECT_NEAR(s->sections[0].points[3 * j], 1.0, 1e-15);
      EXPECT_NEAR(s->sections[0].points[3 * j + 1], 0.0, 1e-15);
    }
  }
}

// The fillet of radius 1 against the cylinder of radius 3 about z (A) and the plane strip
// y = 0 (B, a line generator swept along z): its centre 2e-4 off (sqrt 15, 1, 0) moves onto
// the crossing of the offset circle (radius 4) with the line moved by 1 (y = 1); the edges
// go onto the touch rulings. Placed exactly, both are touched and the surface stays
// bit-identical while the edges still go onto the rulings.
TEST(TcylTwoConstraint, FilletAgainstArcAndLine) {
  for (const bool exact : {false, true}) {
    SCOPED_TRACE(exact ? "touched" : "off");
    fillet_fixture f;
    const double r15 = std::sqrt(15.0), e = exact ? 0.0 : 2e-4;
    const double c[3] = {r15 + e, 1 + e, 0}, d1[3] = {1e-6 * (1 - exact), 0, 3};
    f.S = surftest::add_tcylinder(f.sb, 0.0, 1.0, kO, d1,
                                  surftest::gen(GCO_CONIC, surftest::arc(c, 1.0, kX, kY, kPi / 2, kPi + 0.3)));
    f.A = surftest::add_tcylinder(f.sb, 0.0, 1.0, kO, kZ,
                                  surftest::gen(GCO_CONIC, surftest::arc(kO, 3.0, kX, kY, 0, 1)));
    const double g0[3] = {-5, 0, 0}, g1[3] = {10, 0, 0}, e1[3] = {0, 0, 3};
    f.B = surftest::add_tcylinder(f.sb, 0.0, 1.0, kO, e1,
                                  surftest::gen(GCO_STRING, surftest::line(g0, g1)));
    const double TA[3] = {3 * r15 / 4, 0.75, 0}, TB[3] = {r15, 0, 0};
    const double a0[3] = {TA[0] + 1e-6, TA[1], 0.5}, a1[3] = {TA[0], TA[1] - 1e-6, 2.5};
    const double b0[3] = {TB[0] + 1e-6, 1e-6, 0.5}, b1[3] = {TB[0], -1e-6, 2.5};
    const int EA = f.shared(a0, a1, f.A), EB = f.shared(b0, b1, f.B);
    f.entries(4);
    const std::string before = solvertest::tcyl_bytes(f.tc());
    ASSERT_EQ(tcyl_solver_2xtype4(&f.sb.b, 0, &f.table, f.S, f.order, &f.faces, &f.edges,
                                  &f.vertices, kFixTol, kHealTol),
              0)
        << f.log.text();
    if (exact) {
      EXPECT_EQ(solvertest::tcyl_bytes(f.tc()), before);
    }
    double C[3];
    f.centre(C);
    // The crossing search runs to 1e-4 steps, so its point is good to about 1e-8.
    EXPECT_NEAR(C[0], r15, 1e-8);
    EXPECT_NEAR(C[1], 1.0, 1e-8);
    EXPECT_NEAR(f.arc()->hmajor, 1.0, 0.0);
    const double Cz[3] = {r15, 1, 0};
    f.expect_on(EA, [](const double* X) { return cyl_gap(X, kO, kZ, 3.0); }, "cylinder A");
    f.expect_on(EB, [](const double* X) { return flat_gap(X, kO, kY); }, "strip B");
    for (const int E : {EA, EB})
      f.expect_on(E, [&](const double* X) { return cyl_gap(X, Cz, kZ, 1.0); }, "fillet");
  }
}

// A full round of radius 1 between the parallel strips y = 0 and y = 2 (line generators
// swept along z), its centre 3e-4 above the mid-line: the centre goes to the mid-line and
// the edges onto both strips, the radius kept. 3e-3 above, the shift exceeds heal_tol: the
// centre stays, with the centre-fix line, and the edges still go onto the strips' feet.
TEST(TcylTwoConstraint, RoundBetweenParallelLines) {
  for (const double off : {3e-4, 3e-3}) {
    SCOPED_TRACE(off);
    fillet_fixture f;
    const double c[3] = {0, 1 + off, 0};
    f.S = surftest::add_tcylinder(f.sb, 0.0, 1.0, kO, kZ,
                                  surftest::gen(GCO_CONIC, surftest::arc(c, 1.0, kX, kY, -2, 2)));
    const double g0[3] = {-5, 0, 0}, g1[3] = {5, 0, 0}, h0[3] = {5, 2, 0}, h1[3] = {-5, 2, 0};
    f.A = surftest::add_tcylinder(f.sb, 0.0, 1.0, kO, kZ,
                                  surftest::gen(GCO_STRING, surftest::line(g0, g1)));
    f.B = surftest::add_tcylinder(f.sb, 0.0, 1.0, kO, kZ,
                                  surftest::gen(GCO_STRING, surftest::line(h0, h1)));
    const double a0[3] = {1e-6, 1e-6, 0.5}, a1[3] = {-1e-6, 0, 2.5};
    const double b0[3] = {1e-6, 2, 0.5}, b1[3] = {0, 2 - 1e-6, 2.5};
    const int EA = f.shared(a0, a1, f.A), EB = f.shared(b0, b1, f.B);
    f.entries(4);
    ASSERT_EQ(tcyl_solver_2xtype4(&f.sb.b, 0, &f.table, f.S, f.order, &f.faces, &f.edges,
                                  &f.vertices, kFixTol, kHealTol),
              0)
        << f.log.text();
    double C[3];
    f.centre(C);
    EXPECT_NEAR(f.arc()->hmajor, 1.0, 0.0);
    const bool moved = off < kHealTol;
    EXPECT_NEAR(C[1], moved ? 1.0 : 1.0 + off, 1e-14);
    EXPECT_EQ(f.log.text().find("2xtype4 centre fix too large\n") != std::string::npos, !moved);
    f.expect_on(EA, [](const double* X) { return flat_gap(X, kO, kY); }, "y = 0");
    f.expect_on(EB, [&](const double* X) { return flat_gap(X, h0, kY); }, "y = 2");
    if (moved) {
      for (const int E : {EA, EB})
        f.expect_on(E, [&](const double* X) { return cyl_gap(X, C, kZ, 1.0); }, "round");
    }
  }
}

// Refusals of 2xtype4 leave the fillet bit-identical: an elliptic neighbour generator, a
// neighbour that is a plane, and a neighbour direction 0.02 rad off the fillet's (the
// agreement asked is 1e-4 on the cosine).
TEST(TcylTwoConstraint, Type4Refusals) {
  enum refusal { ellipse_neighbour, plane_neighbour, tilted };
  for (const refusal rf : {ellipse_neighbour, plane_neighbour, tilted}) {
    SCOPED_TRACE(rf);
    fillet_fixture f;
    const double c[3] = {0, 1, 0};
    f.S = surftest::add_tcylinder(f.sb, 0.0, 1.0, kO, kZ,
                                  surftest::gen(GCO_CONIC, surftest::arc(c, 1.0, kX, kY, -2, 2)));
    gco::conic* a = surftest::arc(kO, 3.0, kX, kY, 0, 1);
    if (rf == ellipse_neighbour) {
      a->type = 'e';
      a->hminor = 2.0;
    }
    const double dt[3] = {0, std::sin(0.02), std::cos(0.02)};
    f.A = surftest::add_tcylinder(f.sb, 0.0, 1.0, kO, rf == tilted ? dt : kZ,
                                  surftest::gen(GCO_CONIC, a));
    f.B = rf == plane_neighbour ? surftest::add_plane(f.sb, kO, kX, kZ)
                                : surftest::add_tcylinder(f.sb, 0.0, 1.0, kO, kZ,
                                                          surftest::gen(GCO_CONIC, surftest::arc(kO, 3.0, kX, kY, 0, 1)));
    const double p[3] = {0, 0, 0.5}, q[3] = {0, 0, 2.5};
    f.shared(p, q, f.A);
    f.entries(4);
    const std::string before = solvertest::tcyl_bytes(f.tc());
    EXPECT_EQ(tcyl_solver_2xtype4(&f.sb.b, 0, &f.table, f.S, f.order, &f.faces, &f.edges,
                                  &f.vertices, kFixTol, kHealTol),
              -1);
    EXPECT_EQ(solvertest::tcyl_bytes(f.tc()), before);
    if (rf == ellipse_neighbour) {
      EXPECT_NE(f.log.text().find("2xtype4 adjacent tcyl " + std::to_string(f.A) +
                                  " generator conic not supported\n"),
                std::string::npos);
    } else if (rf == tilted) {
      EXPECT_NE(f.log.text().find("2xtype4 tcyl vector mismatch required\n"), std::string::npos);
    }
  }
}

}  // namespace
