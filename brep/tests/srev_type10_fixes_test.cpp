// Fillet arcs rolling between tube neighbours: the arc centre placed against a cylinder and
// a cone on one axis (or two coaxial cylinders of one radius), against a cone alone, the
// apex vertex of a three-edged fillet face put on its fourth surface, and the two edges at
// it re-fitted. Fixtures are closed forms 1e-6 off; edges are sampled on their surfaces.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "brep/check/sewing_debug.h"
#include "brep/solvers/srev_type10_fixes.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "geometry/curves/curve_eval.h"
#include "support/log_capture.h"
#include "support/srev_solver_fixtures.h"

namespace {

using solvertest::dot;
using solvertest::arc_edge;
using solvertest::line_srev;
using solvertest::kFixTol;

const double kPi = 3.14159265358979323846;
const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};
const double e = 1e-6;
const double kSolidTol = 1e-5;

int arc_srev(solvertest::face_fixture& f, const double* A0, const double* A1, const double* c,
             double r, double a0, double a1) {
  return surftest::add_srevolution(f.sb, 0.0, 2 * kPi, A0, A1,
                                   surftest::gen(GCO_CONIC, surftest::arc(c, r, kX, kZ, a0, a1)));
}

// The z-axis tube of radius r swept from z = 0 to h (a tcylinder).
int z_tcylinder(solvertest::face_fixture& f, double r, double h) {
  const double d1[3] = {0, 0, h};
  return surftest::add_tcylinder(
      f.sb, 0.0, 1.0, kO, d1, surftest::gen(GCO_CONIC, surftest::arc(kO, r, kX, kY, 0, 2 * kPi)));
}

void conic_centre(const gco::srevolution* s, double* Z) {
  const auto* c = static_cast<const gco::conic*>(s->curve->curve);
  for (int i = 0; i < 3; ++i) Z[i] = dot(c->orient[i], c->vertex);
}

// Distance of the meridian point (r, z) from the line through (r0, z0) along (dr, dz).
double meridian_line_distance(double r, double z, double r0, double z0, double dr, double dz) {
  return std::fabs((r - r0) * dz - (z - z0) * dr) / std::hypot(dr, dz);
}

// The fillet between the z tube of radius 10 (a tcylinder up to z = 10) and a second tube
// about z: the cone r = z from z = 10 to 20, or the cylinder of radius 10 from z = 10 to 30.
// The arc of radius 2 touches both (its centre Zc in the xz half-plane), moved by off, and
// the fillet's axis, 1e-6 from z, runs up or down.
struct fillet_fixture {
  solvertest::face_fixture f{3};
  int n1 = -1, n2 = -1, S = -1, edge1 = -1, edge2 = -1;
  double Zc[3] = {0, 0, 0};
  double z1 = 0.0, z2 = 0.0, r2 = 0.0;  // stations of tangency, radius on the second tube
  fillet_fixture(bool cone, bool reversed, double off) {
    n1 = z_tcylinder(f, 10.0, 10.0);
    const double A0[3] = {0, 0, 0}, A1[3] = {0, 0, 30};
    const double G0[3] = {10, 0, 10}, G1c[3] = {20, 0, 20}, G1[3] = {10, 0, 30};
    n2 = line_srev(f, A0, A1, G0, cone ? G1c : G1);
    if (cone) {
      Zc[0] = 12.0;
      Zc[2] = 12.0 - 2.0 * std::sqrt(2.0);
      z1 = Zc[2];
      z2 = r2 = 0.5 * (Zc[0] + Zc[2]);
    } else {
      Zc[0] = 12.0;
      Zc[2] = 15.0;
      z1 = z2 = 15.0;
      r2 = 10.0;
    }
    const double Z[3] = {Zc[0] + off, 0, Zc[2] + off};
    const double B0[3] = {off, 0, 0}, B1[3] = {0, off, 20};
    S = reversed ? arc_srev(f, B1, B0, Z, 2.0, 0.5 * kPi, 1.5 * kPi)
                 : arc_srev(f, B0, B1, Z, 2.0, 0.5 * kPi, 1.5 * kPi);
    const double c1[3] = {0, 0, z1 + off}, c2[3] = {0, 0, z2 + off};
    edge1 = arc_edge(f, c1, 10.0 + off, kX, kY, 0.2, 1.5, S, n1);
    edge2 = arc_edge(f, c2, r2 + off, kX, kY, 0.2, 1.5, S, n2);
  }
};

// Two tubes on the z axis with the fillet 1e-6 off: the centre goes where the arc touches
// both lines (for the cylinder and the cone, whichever way the fillet's axis runs; for two
// cylinders of one radius, the midpoint of the two touching centres, at its own station),
// the axis onto z, and the edges to each tube become its circles at the station of
// tangency, lying on both surfaces. A fillet already in place writes no move lines.
TEST(SrevType10Fixes, CentreBetweenTwoTubesOnOneAxis) {
  struct row {
    const char* name;
    bool cone, reversed;
    double off;
  };
  const row rows[] = {{"cylinder and cone", true, false, e},
                      {"cylinder and cone, axis reversed", true, true, e},
                      {"two cylinders of one radius", false, false, e},
                      {"already in place", true, false, 0.0}};
  for (const row& rw : rows) {
    SCOPED_TRACE(rw.name);
    testlog::captured_log log;
    reset_options();
    progress_log.debug = 1;
    fix_debug = 1;
    fillet_fixture x(rw.cone, rw.reversed, rw.off);
    solvertest::face_fixture& f = x.f;
    const int result = fix_srev_2xtype10_centre(&f.sb.b, 0, x.S, x.n1, x.n2, &f.faces, &f.edges,
                                                &f.vertices, kSolidTol, kFixTol);
    fix_debug = 0;
    ASSERT_EQ(result, 0) << log.text();
    const gco::srevolution* s = f.srev(x.S);
    double Z[3];
    conic_centre(s, Z);
    // Parallel lines keep the centre's own station.
    const double want_z = rw.cone ? x.Zc[2] : x.Zc[2] + rw.off;
    EXPECT_NEAR(std::hypot(Z[0], Z[1]), x.Zc[0], 1e-9);
    EXPECT_NEAR(Z[2], want_z, 1e-9);
    EXPECT_NEAR(Z[1], 0.0, 1e-12);
    const double r = std::hypot(Z[0], Z[1]);
    EXPECT_NEAR(meridian_line_distance(r, Z[2], 10, 0, 0, 1), 2.0, kFixTol);
    if (rw.cone) {
      EXPECT_NEAR(meridian_line_distance(r, Z[2], 10, 10, 1, 1), 2.0, kFixTol);
    }
    const double* A = s->axis->sections[0].points;
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(std::hypot(A[3 * k], A[3 * k + 1]), 0.0, 1e-12);
    EXPECT_NEAR(A[2], rw.reversed ? 20.0 : 0.0, 1e-12);
    // Each edge lies on its tube and on the fillet, at the station of tangency.
    for (const int ei : {x.edge1, x.edge2}) {
      const bool first = ei == x.edge1;
      const double zt = first || !rw.cone ? want_z : 0.5 * (r + Z[2]);
      auto on_tube = [&](const double* p) {
        return first ? std::fabs(std::hypot(p[0], p[1]) - 10.0)
                     : solvertest::line_srev_residual(f.srev(x.n2), p);
      };
      for (const auto& p : solvertest::curve_samples(&f.sb.b, f.curve_of(ei), 16)) {
        EXPECT_LT(on_tube(p.data()), kFixTol);
        EXPECT_LT(solvertest::arc_srev_residual(s, p.data()), kFixTol);
        EXPECT_NEAR(p[2], zt, 1e-9);
      }
      for (const int v : {f.edges[ei].start, f.edges[ei].end}) {
        EXPECT_LT(on_tube(f.org(v)), kFixTol);
        EXPECT_LT(solvertest::arc_srev_residual(s, f.org(v)), kFixTol);
      }
    }
    const bool lines = log.text().find("fix arc 2xtype10 centre - original") != std::string::npos;
    const bool axis = log.text().find("fix srev 2xtype10 axis\n") != std::string::npos;
    EXPECT_EQ(lines, rw.off != 0.0) << log.text();
    EXPECT_EQ(axis, rw.off != 0.0) << log.text();
  }
}

// A second tube off the first one's axis by 1e-3, or a fillet axis 1e-4 off it: refused,
// the fillet as it was and no edge touched.
TEST(SrevType10Fixes, TubesOffOneAxisRefused) {
  for (const bool tube_off : {true, false}) {
    SCOPED_TRACE(tube_off ? "tube off" : "fillet axis off");
    testlog::captured_log log;
    reset_options();
    fillet_fixture x(true, false, e);
    solvertest::face_fixture& f = x.f;
    if (tube_off) {
      f.srev(x.n2)->axis->sections[0].points[0] = 1e-3;
      f.srev(x.n2)->axis->sections[0].points[3] = 1e-3;
    } else {
      f.srev(x.S)->axis->sections[0].points[0] = 1e-4;
    }
    const std::string before = solvertest::srev_bytes(f.srev(x.S));
    const double v0[3] = {f.org(0)[0], f.org(0)[1], f.org(0)[2]};
    EXPECT_EQ(fix_srev_2xtype10_centre(&f.sb.b, 0, x.S, x.n1, x.n2, &f.faces, &f.edges,
                                       &f.vertices, kSolidTol, kFixTol),
              -1);
    EXPECT_EQ(solvertest::srev_bytes(f.srev(x.S)), before);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.org(0)[i], v0[i]);
  }
}

// The fillet beside the cone r = z alone: its centre, 1e-6 off, goes to distance 2 from the
// cone line square to it; the station returned is that of the old centre's foot.
TEST(SrevType10Fixes, CentreAgainstCone) {
  testlog::captured_log log;
  reset_options();
  solvertest::face_fixture f(2);
  const double A0[3] = {0, 0, 0}, A1[3] = {0, 0, 30}, G0[3] = {5, 0, 5}, G1[3] = {20, 0, 20};
  const int cone = line_srev(f, A0, A1, G0, G1);
  const double zc = 12.0 - 2.0 * std::sqrt(2.0);
  const double Z[3] = {12.0 + e, 0, zc - 2 * e}, B1[3] = {0, 0, 20};
  const int S = arc_srev(f, A0, B1, Z, 2.0, 0.5 * kPi, 1.5 * kPi);
  double out[3];
  ASSERT_EQ(fix_srev_cone_type10_centre(&f.sb.b, S, cone, out), 0);
  double N[3];
  conic_centre(f.srev(S), N);
  EXPECT_NEAR(N[1], 0.0, 1e-12);
  EXPECT_NEAR(meridian_line_distance(N[0], N[2], 5, 5, 1, 1), 2.0, 1e-12);
  // Moved square to the line: the foot on the line stays.
  const double foot_old = 0.5 * (Z[0] + Z[2]), foot_new = 0.5 * (N[0] + N[2]);
  EXPECT_NEAR(foot_new, foot_old, 1e-12);
  EXPECT_NEAR(out[0], 0.0, 1e-12);
  EXPECT_NEAR(out[1], 0.0, 1e-12);
  EXPECT_NEAR(out[2], foot_old, 1e-12);
  // A cylinder neighbour (tcylinder) is not cone-like: refused, the fillet untouched.
  const int T = z_tcylinder(f, 10.0, 10.0);
  const std::string before = solvertest::srev_bytes(f.srev(S));
  EXPECT_EQ(fix_srev_cone_type10_centre(&f.sb.b, S, T, out), -1);
  EXPECT_EQ(solvertest::srev_bytes(f.srev(S)), before);
}

// A three-edged face: edge 0 towards the tube N, edges 1 and 2 towards the planes P1, P2
// meeting at vertex t, which also lies on the plane C (z = 0; gaps 1e-6 to C and S). X
// starts (gap + lift) above C and slides along D (30 degrees off C's normal) to height R; t
// goes to X's foot on C. A lift beyond twice the gaps stops the fix; a fourth edge makes it
// not apply.
TEST(SrevType10Fixes, ApexVertexOnFourthSurface) {
  struct row {
    const char* name;
    double lift;
    bool four_edges;
    int want;
  };
  const row rows[] = {{"placed", 1e-6, false, 1},
                      {"beyond twice the gaps", 5e-6, false, 0},
                      {"four edges", 1e-6, true, 0}};
  const double R = 2.0;
  for (const row& rw : rows) {
    SCOPED_TRACE(rw.name);
    testlog::captured_log log;
    reset_options();
    solvertest::face_fixture f(2);
    const double A1[3] = {0, 0, 10}, G0[3] = {1, 0, 0}, G1[3] = {1, 0, 10};
    const int N = line_srev(f, kO, A1, G0, G1);
    const double Zs[3] = {5, 0, 5};
    const int S = arc_srev(f, kO, A1, Zs, 2.0, 0, kPi);
    const double p1o[3] = {0, 3, 0}, p2o[3] = {3, 0, 0};
    const int P1 = surftest::add_plane(f.sb, p1o, kX, kZ);
    const int P2 = surftest::add_plane(f.sb, p2o, kY, kZ);
    const int C = surftest::add_plane(f.sb, kO, kX, kY);
    const double ph[3] = {0, 0, 5}, pf[3] = {1, 0, 5}, pt[3] = {3e-7, 2e-7, 4e-7};
    const int h = f.vertex(ph), fv = f.vertex(pf), t = f.vertex(pt);
    const int c0 = f.sb.add(GCO_STRING, surftest::line(ph, pf));
    const int c1 = f.sb.add(GCO_STRING, surftest::line(pf, pt));
    const int c2 = f.sb.add(GCO_STRING, surftest::line(pt, ph));
    f.edge(c0, h, fv, S, N);
    f.edge(c1, fv, t, S, P1);
    f.edge(c2, t, h, P2, S);
    if (rw.four_edges) f.edge(c0, h, fv, S, P2);
    vertex_data& vt = f.vertices[t];
    vt.nsurf = 4;
    vt.surfaces = {S, P1, C, P2};
    vt.gaps = {1e-6, 0.0, 1e-6, 0.0};
    const double D[3] = {std::sin(kPi / 6), 0, -std::cos(kPi / 6)};
    double X[3] = {0.5, 0.5, R + 2e-6 + rw.lift};
    const double X0[3] = {X[0], X[1], X[2]};
    int out = -1;
    const int got = fix_srev_type10_vertex(&f.sb.b, 0, S, N, R, D, X, &f.faces, &f.edges,
                                           &f.vertices, &out);
    EXPECT_EQ(got, rw.want);
    if (rw.want == 0) {
      EXPECT_EQ(out, -1);
      EXPECT_EQ(vt.ctype, 0);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(f.org(t)[i], pt[i]);
      continue;
    }
    EXPECT_EQ(out, t);
    EXPECT_NEAR(X[2], R, 1e-9);
    // X moved along D only.
    const double s = (X[0] - X0[0]) / D[0];
    EXPECT_NEAR(X[1], X0[1], 1e-15);
    EXPECT_NEAR(X[2], X0[2] + s * D[2], 1e-12);
    EXPECT_NEAR(f.org(t)[0], X[0], 1e-9);
    EXPECT_NEAR(f.org(t)[1], X[1], 1e-9);
    EXPECT_NEAR(f.org(t)[2], 0.0, 1e-12);
    EXPECT_EQ(vt.ctype, 4);
    EXPECT_EQ(vt.fix_id1, S);
    EXPECT_EQ(vt.fix_id2, C);
    EXPECT_EQ(vt.fix_id3, C);
  }
}

// The two edges at apex vertex t (mark 4) about Z: a cubic pcurve whose ends are 1e-6 off
// its vertices (square to its end tangents) gets both ends exactly on them, every control
// point moved by the chord-weighted blend of the two end shifts; an arc 1e-6 off becomes the
// arc about Z through both its vertices. t's fix fields name the two curves and its
// parameter on each, which evaluates to t; its mark becomes 2.
TEST(SrevType10Fixes, ApexEdgesRefitted) {
  testlog::captured_log log;
  reset_options();
  solvertest::face_fixture f(1);
  // The pcurve from a to t in the plane z = 0, its vertices off square to its end tangents.
  const std::vector<double> pts = {0, 0, 0, 1, 1, 0.5, 0, 1, 2, 0.5, 0, 1, 3, 0, 0, 1};
  const int pc = f.sb.add(GCO_PCURVE, surftest::nurbs(3, pts, {2, 2, 2, 5, 5, 5}, 0));
  const double Z[3] = {3, -4, 0};
  const double va[3] = {-0.5 * e, e, 0}, vt_[3] = {3 - 0.5 * e, -e, 0};  // off along the normals
  const double ang = 0.4, rr = std::hypot(vt_[0] - Z[0], vt_[1] - Z[1]);
  const double vb[3] = {Z[0] + rr * std::sin(ang), Z[1] + rr * std::cos(ang), 0};
  const int a = f.vertex(va), t = f.vertex(vt_), b = f.vertex(vb);
  const int e1 = f.edge(pc, a, t, 0, 0);
  const double Zold[3] = {3 + e, -4, 0};
  const double x0[3] = {0, 1, 0}, y0[3] = {1, 0, 0};
  // Old arc about Zold from near t (angle 0 is +y) clockwise seen from +z (normal -z).
  const int ac = f.sb.add(GCO_CONIC, surftest::arc(Zold, 4.0 + e, x0, y0, 0.0, ang));
  const int e2 = f.edge(ac, t, b, 0, 0);
  f.vertices[t].ctype = 4;
  const auto* old = static_cast<const gco::pcurve*>(f.sb.record(pc));
  const std::vector<double> before(old->points, old->points + 16);
  ASSERT_EQ(fix_srev_type10_curves(&f.sb.b, e1, e2, t, Z, &f.edges, &f.vertices), 0);
  // The pcurve: control points blended, ends on the vertices.
  ASSERT_EQ(f.sb.b.slots[pc].header->type, GCO_PCURVE);
  const auto* np = static_cast<const gco::pcurve*>(f.sb.record(pc));
  ASSERT_EQ(np->npoints, 4);
  double chord[4] = {0, 0, 0, 0};
  for (int j = 1; j < 4; ++j)
    chord[j] = chord[j - 1] + std::sqrt(std::pow(before[4 * j] - before[4 * j - 4], 2) +
                                        std::pow(before[4 * j + 1] - before[4 * j - 3], 2));
  const double ds[3] = {va[0], va[1], 0}, de[3] = {vt_[0] - 3, vt_[1], 0};
  for (int j = 0; j < 4; ++j) {
    const double w = chord[j] / chord[3];
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(np->points[4 * j + i], before[4 * j + i] + de[i] * w + ds[i] * (1 - w), 1e-12)
          << j << " " << i;
  }
  double ends[6];
  const double tt[2] = {0.0, 1.0};
  ASSERT_EQ(eval_gco_curve(&f.sb.b, pc, 2, tt, 1, ends), 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(ends[i], va[i], 1e-12);
    EXPECT_NEAR(ends[3 + i], vt_[i], 1e-12);
  }
  // The arc about Z through t and b, turned like the old one.
  ASSERT_EQ(f.sb.b.slots[ac].header->type, GCO_CONIC);
  const auto* k = static_cast<const gco::conic*>(f.sb.record(ac));
  double C[3];
  for (int i = 0; i < 3; ++i) C[i] = dot(k->orient[i], k->vertex);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(C[i], Z[i], 1e-12);
  EXPECT_NEAR(k->hmajor, std::hypot(vt_[0] - Z[0], vt_[1] - Z[1]), 1e-12);
  EXPECT_NEAR(k->orient[2][2], -1.0, 1e-12);
  ASSERT_EQ(eval_gco_curve(&f.sb.b, ac, 2, tt, 1, ends), 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(ends[i], vt_[i], 1e-9);
    EXPECT_NEAR(ends[3 + i], vb[i], 1e-9);
  }
  for (const auto& p : solvertest::curve_samples(&f.sb.b, ac, 16))
    EXPECT_NEAR(std::hypot(p[0] - Z[0], p[1] - Z[1]), k->hmajor, 1e-12);
  // t's fix fields: its parameter on each curve evaluates to it.
  const vertex_data& vd = f.vertices[t];
  EXPECT_EQ(vd.ctype, 2);
  EXPECT_EQ(vd.fix_id1, pc);
  EXPECT_EQ(vd.fix_id2, ac);
  double p[3];
  ASSERT_EQ(eval_gco_curve(&f.sb.b, pc, 1, &vd.fix_end1, 0, p), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], vt_[i], 1e-12);
  ASSERT_EQ(eval_gco_curve(&f.sb.b, ac, 1, &vd.fix_end2, 0, p), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], vt_[i], 1e-9);
}

// A pcurve that runs past both its vertices is trimmed to them: its ends meet them and the
// apex's parameter, kept in the fix fields, evaluates to the apex on the trimmed curve.
TEST(SrevType10Fixes, ApexParameterOnTrimmedPcurve) {
  testlog::captured_log log;
  reset_options();
  solvertest::face_fixture f(1);
  const std::vector<double> pts = {0, 0, 0, 1, 1, 0.5, 0, 1, 2, 0.5, 0, 1, 3, 0, 0, 1};
  const int pc = f.sb.add(GCO_PCURVE, surftest::nurbs(3, pts, {2, 2, 2, 5, 5, 5}, 0));
  double va[3], vt_[3];
  const double ua = 2.6, ut = 4.4;
  ASSERT_EQ(eval_gco_curve(&f.sb.b, pc, 1, &ua, 0, va), 0);
  ASSERT_EQ(eval_gco_curve(&f.sb.b, pc, 1, &ut, 0, vt_), 0);
  const int a = f.vertex(va), t = f.vertex(vt_);
  const double Z[3] = {vt_[0], vt_[1] - 4, 0}, x0[3] = {0, 1, 0}, y0[3] = {1, 0, 0};
  const double vb[3] = {Z[0] + 4 * std::sin(0.4), Z[1] + 4 * std::cos(0.4), 0};
  const int b = f.vertex(vb);
  const int e1 = f.edge(pc, a, t, 0, 0);
  const int e2 = f.edge(f.sb.add(GCO_CONIC, surftest::arc(Z, 4.0, x0, y0, 0.0, 0.4)), t, b, 0, 0);
  f.vertices[t].ctype = 4;
  ASSERT_EQ(fix_srev_type10_curves(&f.sb.b, e1, e2, t, Z, &f.edges, &f.vertices), 0);
  const vertex_data& vd = f.vertices[t];
  EXPECT_EQ(vd.fix_id1, pc);
  double p[3], ends[6];
  ASSERT_EQ(eval_gco_curve(&f.sb.b, pc, 1, &vd.fix_end1, 0, p), 0);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], vt_[i], 1e-9);
  const double tt[2] = {0.0, 1.0};
  ASSERT_EQ(eval_gco_curve(&f.sb.b, pc, 2, tt, 1, ends), 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(ends[i], va[i], 1e-9);
    EXPECT_NEAR(ends[3 + i], vt_[i], 1e-9);
  }
}

}  // namespace
