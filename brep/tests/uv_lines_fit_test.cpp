// Straight uv lines, boundary tangents, pole ends and surface knot lines.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gco/records/pcurve.h"

#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/surface_projection.h"
#include "brep/faces/uv_lines_fit.h"
#include "support/occt_oracle.h"
#include "support/occt_oracle_projection.h"
#include "support/occt_oracle_uvfit.h"
#include "support/surface_fixtures.h"

namespace {

const double kOrigin[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kZ[3] = {0, 0, 1};

// Cylinder of radius 2 about z: S(u, v) = (2 cos v, 2 sin v, u).
void cyl_point(double u, double v, double* p) {
  p[0] = 2 * std::cos(v);
  p[1] = 2 * std::sin(v);
  p[2] = u;
}
// Unit sphere: u latitude, v longitude.
void sph_point(double u, double v, double* p) {
  p[0] = std::cos(u) * std::cos(v);
  p[1] = std::cos(u) * std::sin(v);
  p[2] = std::sin(u);
}

void line_ends(gco::pcurve* pc, double* a, double* b) {
  const double t[2] = {pc->knots[0], pc->knots[pc->npoints + pc->degree - 2]};
  double p[6];
  ASSERT_EQ(eval_pcurve_points(pc, 2, t, 0, p), 0);
  a[0] = p[0];
  a[1] = p[1];
  b[0] = p[3];
  b[1] = p[4];
}

TEST(StraightUvListLine, Cases) {
  struct line_case {
    const char* what;
    std::vector<double> uv;
    bool made;
  };
  const std::vector<line_case> cases = {
      {"two points", {0.1, 0.2, 0.7, -0.4}, true},
      {"all one point", {0.5, 0.5, 0.5 + 1e-6, 0.5, 0.5, 0.5 - 1e-6}, true},
      {"straight within 1e-5", {0, 0, 0.5, 0.5 + 5e-6, 1, 1}, true},
      {"closed: first and last agree, others do not", {0, 0, 0.5, 0.5, 0, 0}, false},
      {"bent", {0, 0, 0.5, 0.6, 1, 1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gco::pcurve* pc = nullptr;
    const int n = (int)c.uv.size() / 2;
    ASSERT_EQ(straight_uv_list_line(c.uv.data(), n, &pc), c.made ? 0 : -1);
    if (!c.made) {
      EXPECT_EQ(pc, nullptr);
      continue;
    }
    EXPECT_EQ(pc->degree, 1);
    EXPECT_EQ(pc->iges_type, 1);
    double a[2], b[2];
    line_ends(pc, a, b);
    EXPECT_DOUBLE_EQ(a[0], c.uv[0]);
    EXPECT_DOUBLE_EQ(a[1], c.uv[1]);
    EXPECT_DOUBLE_EQ(b[0], c.uv[2 * n - 2]);
    EXPECT_DOUBLE_EQ(b[1], c.uv[2 * n - 1]);
    free_pcurve(&pc);
  }
}

TEST(BoundaryUvTangent, SidesAndDominance) {
  const double box[4] = {0, 0, 2, 4};
  const double T[3] = {3, 4, 0}, eu[3] = {1, 0, 0}, ev[3] = {0, 1, 0};
  struct tangent_case {
    const char* what;
    double A[2], B[2];
    int rc;
    double du, dv;
  };
  const std::vector<tangent_case> cases = {
      {"on umin, moving in u", {0, 1}, {0.5, 1.01}, 0, 3.0 / 2, 0},
      {"on umax, moving in u", {2, 1}, {1.5, 1.0}, 0, 3.0 / 2, 0},
      {"on vmax, moving in v", {1, 4}, {1.01, 3.5}, 0, 0, 4.0 / 5},
      {"on umin, moving in v: no dominance", {0, 1}, {0.01, 2}, -1, 0, 0},
      {"inside the box", {1, 1}, {1.5, 1}, -1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    double out[2] = {9, 9};
    ASSERT_EQ(boundary_uv_tangent(T, eu, ev, c.A, c.B, 2.0, 5.0, box, out), c.rc);
    if (c.rc == 0) {
      EXPECT_DOUBLE_EQ(out[0], c.du);
      EXPECT_DOUBLE_EQ(out[1], c.dv);
    }
  }
}

TEST(AlignPoleEndParams, MeanOfThreeSamples) {
  std::vector<double> uv, tan;
  for (int i = 0; i < 10; ++i) {
    uv.insert(uv.end(), {0.1 * i, i < 2 ? 5.0 : 1.0 + 0.0001 * i});
    tan.insert(tan.end(), {1.0, 0.3});
  }
  std::vector<double> u9(uv.begin(), uv.begin() + 18), t9(tan.begin(), tan.begin() + 18);
  EXPECT_EQ(align_pole_end_params(u9.data(), t9.data(), 9, 1, 0), -1);
  ASSERT_EQ(align_pole_end_params(uv.data(), tan.data(), 10, 1, 0), 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(uv[2 * i + 1], 1.0003, 1e-12);
    EXPECT_EQ(tan[2 * i + 1], 0.0);
    EXPECT_EQ(tan[2 * i], 1.0);
  }
  EXPECT_NEAR(uv[9], 1.0004, 1e-12);  // sample 4 keeps its value
  uv[2 * 6 + 1] = 1.01;               // n-4 .. n-2 disagree at the end
  EXPECT_EQ(align_pole_end_params(uv.data(), tan.data(), 10, 1, 1), -1);
}

TEST(IsoAndFixedLines, CylinderAndSphere) {
  surftest::surface_block sb;
  const int cyl = surftest::add_cylinder(sb, 2.0, kOrigin, kX, kZ);
  const int sph = surftest::add_sphere(sb, 1.0, kOrigin, kX, kZ);
  // A circle u = 1 on the cylinder, its uv samples with small noise in u.
  std::vector<double> pts, uv;
  for (int i = 0; i <= 6; ++i) {
    const double v = 0.2 * i;
    double p[3];
    cyl_point(1.0, v, p);
    pts.insert(pts.end(), p, p + 3);
    uv.insert(uv.end(), {1.0 + (i == 3 ? 0.004 : 0.0), v});
  }
  gco::pcurve* pc = nullptr;
  ASSERT_EQ(iso_u_uv_line(sb.b.slots ? &sb.b : nullptr, cyl, -1, pts.data(), uv.data(), 7, 1e-6, &pc), 0);
  double a[2], b[2];
  line_ends(pc, a, b);
  EXPECT_DOUBLE_EQ(a[0], 1.0);
  EXPECT_DOUBLE_EQ(b[0], 1.0);
  EXPECT_DOUBLE_EQ(b[1], 1.2);
  free_pcurve(&pc);
  // One u 0.02 off: refused although the 3D points lie on the line.
  uv[6] = 1.02;
  EXPECT_EQ(iso_u_uv_line(&sb.b, cyl, -1, pts.data(), uv.data(), 7, 1e-6, &pc), -1);
  // Fixed u: the ends are moved onto the value, an interior sample 0.1 off refuses it.
  uv[6] = 1.0;
  uv[0] = 1.03;
  double dev = -1;
  ASSERT_EQ(fixed_param_uv_line(&sb.b, cyl, pts.data(), uv.data(), 7, 1, 1.0, 1e-6, &pc, &dev), 0);
  line_ends(pc, a, b);
  EXPECT_DOUBLE_EQ(a[0], 1.0);
  EXPECT_LT(dev, 1e-9);
  free_pcurve(&pc);
  uv[4] = 1.11;
  EXPECT_EQ(fixed_param_uv_line(&sb.b, cyl, pts.data(), uv.data(), 7, 1, 1.0, 1e-6, &pc, &dev), -1);

  // A meridian v = 0.5 of the sphere ending at the pole u = pi/2: the last point sits on a
  // degenerate u end and is not tested (its 3D point is made far off here).
  int ucode = 0, vcode = 0;
  double box[4];
  get_surface_range(&sb.b, sph, &ucode, &vcode, box);
  ASSERT_TRUE(ucode & 2);
  std::vector<double> mp, muv;
  for (int i = 0; i <= 4; ++i) {
    const double u = box[2] - 0.3 * (4 - i);
    double p[3];
    sph_point(u, 0.5, p);
    if (i == 4) p[0] += 0.5;
    mp.insert(mp.end(), p, p + 3);
    muv.insert(muv.end(), {u, 0.5});
  }
  ASSERT_EQ(iso_v_uv_line(&sb.b, sph, -1, mp.data(), muv.data(), 5, 1e-6, &pc), 0);
  free_pcurve(&pc);
  // Off the pole the same far point fails the line.
  muv[8] -= 0.01;
  mp[12] += 0.0;
  EXPECT_EQ(iso_v_uv_line(&sb.b, sph, -1, mp.data(), muv.data(), 5, 1e-6, &pc), -1);
}

// The first sample is tested like the others. Its foot taken elsewhere along the line (on
// a thread's flank the sample a pitch above a corner took a point of the turn below) shares
// the line's coordinate, and the line from it ran on past its edge's start: refused. A first
// sample on a pole stays untested, as a last one does.
TEST(IsoAndFixedLines, FirstSampleIsTestedAgainstItsEdgePoint) {
  surftest::surface_block sb;
  const int cyl = surftest::add_cylinder(sb, 2.0, kOrigin, kX, kZ);
  const int sph = surftest::add_sphere(sb, 1.0, kOrigin, kX, kZ);
  const struct {
    const char* what;
    double first_v;  // v of the first uv sample; its edge point stays at v = 0
    bool made;
  } rows[] = {{"first foot on its point", 0.0, true}, {"first foot 1 along the circle", -1.0, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<double> pts, uv;
    for (int i = 0; i <= 6; ++i) {
      double p[3];
      cyl_point(1.0, 0.2 * i, p);
      pts.insert(pts.end(), p, p + 3);
      uv.insert(uv.end(), {1.0, i == 0 ? row.first_v : 0.2 * i});
    }
    gco::pcurve* pc = nullptr;
    EXPECT_EQ(iso_u_uv_line(&sb.b, cyl, -1, pts.data(), uv.data(), 7, 1e-6, &pc), row.made ? 0 : -1);
    if (!pc) continue;
    double a[2], b[2];
    line_ends(pc, a, b);
    EXPECT_DOUBLE_EQ(a[1], 0.0);
    free_pcurve(&pc);
  }
  // A meridian of the sphere from the pole u = -pi/2: its first 3D point far off the pole.
  int ucode = 0, vcode = 0;
  double box[4];
  get_surface_range(&sb.b, sph, &ucode, &vcode, box);
  ASSERT_TRUE(ucode & 1);
  std::vector<double> mp, muv;
  for (int i = 0; i <= 4; ++i) {
    const double u = box[0] + 0.3 * i;
    double p[3];
    sph_point(u, 0.5, p);
    if (i == 0) p[0] += 0.5;
    mp.insert(mp.end(), p, p + 3);
    muv.insert(muv.end(), {u, 0.5});
  }
  gco::pcurve* pc = nullptr;
  ASSERT_EQ(iso_v_uv_line(&sb.b, sph, -1, mp.data(), muv.data(), 5, 1e-6, &pc), 0);
  free_pcurve(&pc);
  muv[0] += 0.01;
  EXPECT_EQ(iso_v_uv_line(&sb.b, sph, -1, mp.data(), muv.data(), 5, 1e-6, &pc), -1);
}

gco::psurface* c0_patch() { return oracle::c0_line_patch(); }

TEST(SurfaceKnotLines, C0LinesOfAPsurface) {
  surftest::surface_block sb;
  const int id = surftest::add_psurface(sb, c0_patch());
  surface_knot_lines kl;
  ASSERT_EQ(build_surface_knot_lines(&sb.b, id, &kl), 0);
  ASSERT_EQ(kl.ucount, 2);
  EXPECT_DOUBLE_EQ(kl.uvalues[0], 0.0);
  EXPECT_DOUBLE_EQ(kl.uvalues[1], 0.5);
  EXPECT_DOUBLE_EQ(kl.uvalues[2], 1.0);
  EXPECT_DOUBLE_EQ(kl.utol, 2e-7);
  EXPECT_EQ(kl.vcount, 0);
  EXPECT_EQ(kl.vvalues, nullptr);
  // No crossing when the second sample lies on the line itself, or both lie on one side:
  // decided before any projection.
  double t = -1, uvk[2];
  EXPECT_EQ(find_knot_line_crossing(&sb.b, id, -1, 0.1, 0.2, 0.5, 0.3, 0, 1, &kl, &t, uvk), 0);
  EXPECT_EQ(find_knot_line_crossing(&sb.b, id, -1, 0.6, 0.2, 0.9, 0.3, 0, 1, &kl, &t, uvk), 0);
  free_fit_arrays(&kl);
  EXPECT_EQ(kl.uvalues, nullptr);
}

TEST(FindKnotLineCrossing, ConvergesOnC0Line) {
  surftest::surface_block sb;
  gco::psurface* s = c0_patch();
  const int id = surftest::add_psurface(sb, s);
  // The edge: the chord between the surface points at (0.2, 0.4) and (0.8, 0.6); its
  // projection crosses the C0 line u = 0.5 once.
  const double uv0[2] = {0.2, 0.4}, uv1[2] = {0.8, 0.6};
  double A[3], B[3];
  ASSERT_EQ(eval_surface_points(&sb.b, id, 1, uv0, A), 0);
  ASSERT_EQ(eval_surface_points(&sb.b, id, 1, uv1, B), 0);
  gco::pcurve* chord = nullptr;
  ASSERT_EQ(create_line_pcurve(A[0], A[1], A[2], B[0], B[1], B[2], &chord), 0);
  const int cid = sb.add(GCO_PCURVE, chord);
  surface_knot_lines kl;
  ASSERT_EQ(build_surface_knot_lines(&sb.b, id, &kl), 0);
  double t = -1, uv[2];
  ASSERT_EQ(find_knot_line_crossing(&sb.b, id, cid, uv0[0], uv0[1], uv1[0], uv1[1], 0, 1, &kl,
                                    &t, uv),
            1);
  EXPECT_NEAR(uv[0], 0.5, 10 * 5e-8);
  ASSERT_GT(t, 0.0);
  ASSERT_LT(t, 1.0);
  // Open CASCADE's nearest point of the curve point lies on the line too.
  const double C[3] = {A[0] + t * (B[0] - A[0]), A[1] + t * (B[1] - A[1]), A[2] + t * (B[2] - A[2])};
  double d = 0, ou = 0, ov = 0;
  ASSERT_TRUE(oracle::occt_nearest(oracle::to_occt_surface(*s), C, &d, &ou, &ov));
  EXPECT_NEAR(ou, 0.5, 1e-6);
  EXPECT_NEAR(ov, uv[1], 1e-6);
  free_fit_arrays(&kl);
}

}  // namespace
