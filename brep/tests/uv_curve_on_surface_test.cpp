// Point-list walks onto surfaces (local feet on a far wall or beyond the box, on psurfaces
// and surfaces of revolution whose projections start where they are told; corner starts on
// NURBS) and pcurves mapped into a plane's (u, v), against closed forms and Open CASCADE.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "gco/records/plane.h"
#include "gco/vector_algebra.h"
#include "brep/faces/curve_on_surface.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_projection.h"
#include "geometry/surfaces/surface_range.h"
#include "support/occt_oracle.h"
#include "support/occt_oracle_projection.h"
#include "support/occt_oracle_surfaces.h"
#include "support/surface_fixtures.h"

namespace {

const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kZ[3] = {0, 0, 1};

// The closed-form foot on the cylinder of radius 2 about z, and its angle.
void expect_cylinder_foot(const double* P, const double* s9, const double* uv) {
  const double a = std::atan2(P[1], P[0]);
  EXPECT_NEAR(uv[0], P[2], 1e-9);
  EXPECT_NEAR(std::remainder(uv[1] - a, 2 * M_PI), 0.0, 1e-9);
  EXPECT_NEAR(s9[0], 2 * std::cos(a), 1e-9);
  EXPECT_NEAR(s9[1], 2 * std::sin(a), 1e-9);
}

// Rational quadratic arc of radius r from angle 0 to `deg` degrees in four equal segments,
// as (x, y, weight) triples; stored knots 0 0 1 1 2 2 3 3 4 4.
std::vector<double> arc_net(double r, double deg) {
  const double a = deg * M_PI / 180.0 / 4.0, w = std::cos(a / 2.0);
  std::vector<double> out;
  for (int i = 0; i <= 8; ++i) {
    const double t = a * i / 2.0, rr = i % 2 ? r / w : r;
    out.insert(out.end(), {rr * std::cos(t), rr * std::sin(t), i % 2 ? w : 1.0});
  }
  return out;
}
const std::vector<double> kArcKnots = {0, 0, 1, 1, 2, 2, 3, 3, 4, 4};

// An ellipse (semi-axes a, b) or an open arc of radius r extruded along z from 0 to 3: a
// psurface with u round the section, v along z.
int add_extruded_section(surftest::surface_block& sb, const std::vector<double>& sec) {
  std::vector<double> xyzw;
  for (int r = 0; r < 2; ++r)
    for (int i = 0; i < 9; ++i) xyzw.insert(xyzw.end(), {sec[3 * i], sec[3 * i + 1], 3.0 * r, sec[3 * i + 2]});
  return surftest::add_psurface(sb, oracle::make_psurface('n', 2, 1, 9, 2, xyzw, kArcKnots, {0, 3}, nullptr, 1));
}

// The section revolved about z, centred at radius 3 and height 2 (x -> radius, y -> z).
int add_revolved_section(surftest::surface_block& sb, const std::vector<double>& sec) {
  std::vector<double> g;
  for (int i = 0; i < 9; ++i) g.insert(g.end(), {3 + sec[3 * i], 0, 2 + sec[3 * i + 1], sec[3 * i + 2]});
  const double B[3] = {0, 0, 6};
  return surftest::add_srevolution(sb, 0.0, 2 * M_PI, kO, B,
                                   surftest::gen(GCO_PCURVE, surftest::nurbs(2, g, kArcKnots, 1)));
}

std::vector<double> ellipse_net(double a, double b) {
  std::vector<double> c = arc_net(1.0, 360.0);
  for (size_t i = 0; i < c.size(); i += 3) c[i] *= a, c[i + 1] *= b;
  return c;
}

struct walk_surface {
  const char* what;
  int id;
  Handle(Geom_Surface) occ;
  bool revolution;  // Open CASCADE's parameters are (v, u)
};

// Every foot of a walk against Open CASCADE: the nearest distance, the parameters inside
// the box, and the surface at the returned (u, v) is the returned point.
void expect_nearest_feet(surftest::surface_block& sb, const walk_surface& w,
                         const std::vector<double>& pts, const std::vector<double>& s,
                         const std::vector<double>& uv) {
  double B[4];
  get_surface_param_box(&sb.b, w.id, B);
  for (size_t i = 0; i < pts.size() / 3; ++i) {
    SCOPED_TRACE(i);
    const double* P = &pts[3 * i];
    double od, ou, ov;
    ASSERT_TRUE(oracle::occt_nearest(w.occ, P, &od, &ou, &ov));
    if (w.revolution) std::swap(ou, ov);
    EXPECT_NEAR(surftest::distance(&s[9 * i], P), od, 1e-7);
    EXPECT_GE(uv[2 * i], B[0] - 1e-9);
    EXPECT_LE(uv[2 * i], B[2] + 1e-9);
    EXPECT_NEAR(uv[2 * i], ou, 1e-6);
    EXPECT_NEAR(uv[2 * i + 1], ov, 1e-6);
    double at[3];
    ASSERT_EQ(eval_surface_points(&sb.b, w.id, 1, &uv[2 * i], at), 0);
    EXPECT_LT(surftest::distance(at, &s[9 * i]), 1e-9);
  }
}

// Points at height h along the normals of a straight (u, v) line of the surface; u beyond
// the box is taken round by `u_period` when that is not 0.
std::vector<double> offset_uv_line(surftest::surface_block& sb, int id, const double a[2],
                                   const double b[2], double h, int n, double u_period = 0.0) {
  std::vector<double> pts;
  for (int i = 0; i < n; ++i) {
    const double f = n > 1 ? i / (n - 1.0) : 0.0;
    double q[2] = {a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f};
    if (u_period > 0.0) q[0] = std::fmod(q[0], u_period);
    double e[9], nm[3];
    EXPECT_EQ(eval_surface_points_derivs(&sb.b, id, 1, q, e), 0);
    vec_cross_fwd(e + 3, e + 6, nm);
    const double ln = std::sqrt(vec_dot(nm, nm));
    for (int k = 0; k < 3; ++k) pts.push_back(e[k] + h * nm[k] / ln);
  }
  return pts;
}

// Sparse lists round a flattened tube (psurface) and a flattened torus (srevolution), off
// the surface: the start carried on from the two points before lands a local foot on the
// far wall, nearer than a hundred times the running distance, with its normal turned.
TEST(WalkPointListUv, FootOnTheFarWallIsProjectedAfresh) {
  surftest::surface_block sb;
  const int tube = add_extruded_section(sb, ellipse_net(3.0, 0.6));
  const int torus = add_revolved_section(sb, ellipse_net(0.6, 1.5));
  const walk_surface tube_w{"flat tube", tube,
                            oracle::to_occt_surface(*static_cast<gco::psurface*>(sb.record(tube))), false};
  const walk_surface torus_w{"flat torus", torus,
                             oracle::to_occt_revolution(*static_cast<gco::srevolution*>(sb.record(torus))),
                             true};
  struct walk_case {
    const walk_surface* w;
    double a[2], b[2], h;
    int n;
  } cases[] = {
      {&tube_w, {1.23, 2.2}, {3.97, 1.08}, 0.16, 4},
      {&torus_w, {3.7, 3.12}, {0.77, 2.51}, 0.21, 4},
      {&tube_w, {3.2, 0.5}, {4.8, 2.5}, 0.1, 8},  // across the seam u = 0 = 4
  };
  for (const walk_case& c : cases) {
    SCOPED_TRACE(c.w->what);
    const std::vector<double> pts = offset_uv_line(sb, c.w->id, c.a, c.b, c.h, c.n, 4.0);
    std::vector<double> s(9 * c.n), uv(2 * c.n, 0.0);
    uv[0] = c.a[0];
    uv[1] = c.a[1];
    double e[9], ref[3];
    ASSERT_EQ(eval_surface_points_derivs(&sb.b, c.w->id, 1, c.a, e), 0);
    vec_cross_fwd(e + 3, e + 6, ref);
    ASSERT_EQ(walk_point_list_uv(pts.data(), c.n, &sb.b, c.w->id, 1e-9, ref, s.data(), uv.data()), 0);
    expect_nearest_feet(sb, *c.w, pts, s, uv);
  }
  // One point: projected once.
  const double a[2] = {1.0, 1.0};
  const std::vector<double> one = offset_uv_line(sb, tube, a, a, 0.2, 1);
  std::vector<double> s9(9), uv1 = {0.9, 1.1};
  const double ref[3] = {0, 1, 0};
  ASSERT_EQ(walk_point_list_uv(one.data(), 1, &sb.b, tube, 1e-9, ref, s9.data(), uv1.data()), 0);
  expect_nearest_feet(sb, tube_w, one, s9, uv1);
}

// Lists that jump the gap of a section open by 10 degrees (a psurface arc of 350 degrees
// and a slit torus revolved from one): from the last point before the gap the projection
// runs on along the extension of the section, out of the box, where it also finds the
// point; the walk must come back onto the surface past the gap.
TEST(WalkPointListUv, FootBeyondTheBoxIsProjectedAfresh) {
  surftest::surface_block sb;
  const int arc = add_extruded_section(sb, arc_net(2.0, 350.0));
  const int slit = add_revolved_section(sb, arc_net(1.0, 350.0));
  const walk_surface arc_w{"open arc", arc,
                           oracle::to_occt_surface(*static_cast<gco::psurface*>(sb.record(arc))), false};
  const walk_surface slit_w{"slit torus", slit,
                            oracle::to_occt_revolution(*static_cast<gco::srevolution*>(sb.record(slit))),
                            true};
  const double degs[] = {290, 310, 330, 345, 375, 395, 415};
  for (const walk_surface* w : {&arc_w, &slit_w}) {
    SCOPED_TRACE(w->what);
    std::vector<double> pts;
    for (double d : degs) {
      const double c = std::cos(d * M_PI / 180.0), sn = std::sin(d * M_PI / 180.0);
      if (w == &arc_w) {
        pts.insert(pts.end(), {2.1 * c, 2.1 * sn, 1.5});
      } else {
        const double r = 3 + 1.1 * c, z = 2 + 1.1 * sn;
        pts.insert(pts.end(), {r * std::cos(0.7), r * std::sin(0.7), z});
      }
    }
    const int n = (int)pts.size() / 3;
    std::vector<double> s(9 * n), uv(2 * n, 0.0);
    double s0[9];
    ASSERT_EQ(project_point_to_surface(pts.data(), &sb.b, w->id, 1e-9, 0, 1, s0, uv.data()), 0);
    double ref[3];
    vec_cross_fwd(s0 + 3, s0 + 6, ref);
    ASSERT_EQ(walk_point_list_uv(pts.data(), n, &sb.b, w->id, 1e-9, ref, s.data(), uv.data()), 0);
    expect_nearest_feet(sb, *w, pts, s, uv);
  }
}

TEST(ReprojectPointFresh, KeepsOnlyACloserResult) {
  surftest::surface_block sb;
  const int cyl = surftest::add_cylinder(sb, 2.0, kO, kX, kZ);
  const double P[3] = {3, 0, 1};  // square distance 1 from its foot
  double s9[9] = {7}, uv[2] = {0.5, 0.5}, bound = 0.9;
  EXPECT_EQ(reproject_point_fresh(P, &sb.b, cyl, 1e-9, &bound, s9, uv), -1);
  EXPECT_EQ(bound, 0.9);
  EXPECT_EQ(s9[0], 7);
  EXPECT_EQ(uv[0], 0.5);
  bound = 1.1;
  ASSERT_EQ(reproject_point_fresh(P, &sb.b, cyl, 1e-9, &bound, s9, uv), 0);
  EXPECT_NEAR(bound, 1.0, 1e-12);
  expect_cylinder_foot(P, s9, uv);
}

TEST(PsurfacePointListUv, WalksFromACorner) {
  std::mt19937 rng(5);
  gco::psurface* ps = oracle::height_field_psurface(rng, 3, 3, 6, 6, 0.3, false, false);
  surftest::surface_block sb;
  const int id = surftest::add_psurface(sb, ps);
  // Along v = 0 from the corner (0, 0), and from the inside to the corner (1, 0) with the
  // first two points the same (so the walk runs from the last point).
  struct corner_case {
    const char* what;
    std::vector<double> u;
  };
  const std::vector<corner_case> cases = {{"from the first point", {0, 0.1, 0.2, 0.3, 0.4, 0.5}},
                                          {"from the last point", {0.5, 0.5, 0.6, 0.7, 0.8, 1.0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int n = (int)c.u.size();
    std::vector<double> uvin, pts(3 * n);
    for (double u : c.u) uvin.insert(uvin.end(), {u, 0.0});
    ASSERT_EQ(eval_surface_points(&sb.b, id, n, uvin.data(), pts.data()), 0);
    std::vector<double> s(9 * n), uv(2 * n);
    ASSERT_EQ(psurface_point_list_uv(pts.data(), n, &sb.b, id, 1e-6, s.data(), uv.data()), 0);
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(uv[2 * i], c.u[i], 1e-5) << i;
      EXPECT_NEAR(uv[2 * i + 1], 0.0, 1e-5) << i;
      EXPECT_NEAR(surftest::distance(&s[9 * i], &pts[3 * i]), 0.0, 1e-6) << i;
    }
  }
  // No end near a corner: the method does not apply.
  std::vector<double> mid = {0.3, 0.7, 0.4, 0.8, 0.5, 0.9}, mp(9), s(27), uv(6);
  ASSERT_EQ(eval_surface_points(&sb.b, id, 3, mid.data(), mp.data()), 0);
  EXPECT_EQ(psurface_point_list_uv(mp.data(), 3, &sb.b, id, 1e-6, s.data(), uv.data()), -1);
  // Uniform-knot kinds do not either.
  ps->kind = 's';
  EXPECT_EQ(psurface_point_list_uv(mp.data(), 3, &sb.b, id, 1e-6, s.data(), uv.data()), -1);
  ps->kind = 'n';
}

TEST(PcurveToPlaneUv, PlaneCoordinates) {
  gco::plane pl;
  const double O[3] = {1, 2, 3}, U[3] = {0, 0.6, 0.8}, V[3] = {0, -0.8, 0.6};
  std::copy(O, O + 3, pl.org);
  std::copy(U, U + 3, pl.uvec);
  std::copy(V, V + 3, pl.vvec);
  pl.a = 1;
  pl.b = pl.c = 0;
  pl.d = -1;
  // A cubic in the plane x = 1, control points relative to the origin (0.5, 0.5, 0.5).
  const double origin[3] = {0.5, 0.5, 0.5};
  const std::vector<double> xyzw = {0.5, 0, 0, 1, 0.5, 1, 2, 1, 0.5, 3, -1, 1, 0.5, 2, 4, 1, 0.5, -1, 1, 1};
  gco::pcurve* pc = oracle::make_nurbs_pcurve(3, xyzw, {0, 0, 0, 0.4, 1, 1, 1}, origin, 0);
  gco::pcurve* out = nullptr;
  double ends[6];
  ASSERT_EQ(pcurve_to_plane_uv(&pl, pc, ends, &out), 0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(ends[k], origin[k] + xyzw[k], 1e-12);
    EXPECT_NEAR(ends[3 + k], origin[k] + xyzw[16 + k], 1e-12);
  }
  for (int i = 0; i <= 20; ++i) {
    const double t = i / 20.0;
    double C[3], f[3];
    ASSERT_EQ(surftest::curve_point(GCO_PCURVE, pc, t, 0, C), 0);
    ASSERT_EQ(surftest::curve_point(GCO_PCURVE, out, t, 0, f), 0);
    const double d[3] = {C[0] - O[0], C[1] - O[1], C[2] - O[2]};
    EXPECT_NEAR(f[0], d[0] * U[0] + d[1] * U[1] + d[2] * U[2], 1e-12);
    EXPECT_NEAR(f[1], d[0] * V[0] + d[1] * V[1] + d[2] * V[2], 1e-12);
    EXPECT_NEAR(f[2], 0.0, 1e-12);
  }
  free_pcurve(&out);
  free_pcurve(&pc);
}

}  // namespace
