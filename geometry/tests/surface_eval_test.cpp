// Surface evaluation of the nine surface types: derivatives against central differences,
// NURBS points and partials against Open CASCADE, closed forms and the error paths.
#include <gtest/gtest.h>

#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gco/records/cylinder.h"
#include "gco/records/rsurface.h"
#include "geometry/curves/curve_length.h"
#include "geometry/curves/quarter_turns.h"
#include "geometry/surfaces/psurface_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/log_capture.h"
#include "support/occt_oracle.h"
#include "support/occt_oracle_surfaces.h"
#include "support/surface_fixtures.h"

namespace {

using namespace surftest;
constexpr double kPi = 3.14159265358979323846;

struct fd_case {
  std::string name;
  int id;
  std::vector<double> uv;  // sample pairs away from knots and poles
  double h;                // difference step in both parameters
};

// One of every surface type (several generator kinds), with a tilted frame where the type
// has one, in one block.
struct all_types {
  surface_block sb;
  std::vector<fd_case> cases;
  all_types() {
    const double c[3] = {1, -2, 0.5};
    const double x[3] = {0.6, 0.8, 0};
    const double z[3] = {0, 0, 1};
    const double zt[3] = {0.8, -0.6, 0};  // perpendicular to x
    std::mt19937 rng(7);
    auto std_uv = [](double u0, double u1, double v0, double v1) {
      std::vector<double> uv;
      for (double fu : {0.13, 0.47, 0.81})
        for (double fv : {0.21, 0.66}) {
          uv.push_back(u0 + fu * (u1 - u0));
          uv.push_back(v0 + fv * (v1 - v0));
        }
      return uv;
    };
    cases.push_back({"cylinder", add_cylinder(sb, 2.0, c, x, z), std_uv(-3, 3, 0, 6), 1e-6});
    cases.push_back({"cone", add_cone(sb, 3.0, 0.4, c, x, zt), std_uv(-2, 2, 0, 6), 1e-6});
    cases.push_back({"sphere", add_sphere(sb, 1.5, c, x, zt), std_uv(-1.4, 1.4, 0, 6), 1e-6});
    cases.push_back({"torus", add_torus(sb, 4.0, 1.0, c, x, z), std_uv(0, 6, 0, 6), 1e-6});
    const double u[3] = {1, 0, 0.2}, v[3] = {0, 1, 0};
    cases.push_back({"plane", add_plane(sb, c, u, v), std_uv(-5, 5, -5, 5), 1e-6});
    cases.push_back({"psurface n rational",
                     add_psurface(sb, oracle::random_nurbs_psurface(rng, 3, 2, 7, 5, true, true)),
                     {}, 1e-6});
    {
      gco::psurface* s = sb.b.slots[cases.back().id].record
                             ? static_cast<gco::psurface*>(sb.b.slots[cases.back().id].record)
                             : nullptr;
      const int mu = s->ncols + s->degree_u - 1, mv = s->nrows + s->degree_v - 1;
      cases.back().uv = std_uv(s->uknots[0], s->uknots[mu - 1], s->vknots[0], s->vknots[mv - 1]);
    }
    cases.push_back({"psurface s",
                     add_psurface(sb, oracle::make_psurface('s', 2, 3, 5, 6,
                                                            oracle::random_points(rng, 30, 5, false),
                                                            {}, {}, c, 0)),
                     std_uv(0, 3, 0, 3), 1e-6});
    cases.push_back({"psurface z rational",
                     add_psurface(sb, oracle::make_psurface('z', 3, 2, 4, 3,
                                                            oracle::random_points(rng, 12, 5, true),
                                                            {}, {}, c, 1)),
                     std_uv(0, 1, 0, 1), 1e-6});
    // Tabulated cylinders: an arc and a rational NURBS generator.
    const double d0[3] = {0.5, 0, 0}, d1[3] = {0.5, 1, 7};
    cases.push_back({"tcylinder arc",
                     add_tcylinder(sb, 2.0, 5.0, d0, d1, gen(GCO_CONIC, arc(c, 2.0, x, z, 0.3, 2.5))),
                     std_uv(0.3, 2.5, 2, 5), 1e-6});
    const std::vector<double> cubic = {0, 0, 0, 1, 1, 2, 0, 0.7, 3, 1, 1, 1.6, 4, -1, 0, 1,
                                       6, 0, 2, 1};
    cases.push_back({"tcylinder nurbs",
                     add_tcylinder(sb, 0.0, 1.0, d0, d1,
                                   gen(GCO_PCURVE, nurbs(3, cubic, {0, 0, 0, 2, 5, 5, 5}, 1))),
                     std_uv(0, 5, 0, 1), 1e-6});
    // A Bezier generator: its tangent routine gives the derivative over the degree.
    const std::vector<double> bez = {0, 0, 0, 1, 1, 2, 0, 1, 3, 1, 1, 1, 4, -1, 0, 1};
    cases.push_back({"tcylinder bezier",
                     add_tcylinder(sb, 0.0, 1.0, d0, d1, gen(GCO_PCURVE, create_pcurve(701, 3, 4, bez.data()))),
                     std_uv(0, 1, 0, 1), 1e-6});
    // Surfaces of revolution about a tilted axis: a NURBS and a polyline generator.
    const double A[3] = {0, 0, 0}, B[3] = {0.3, 0.2, 2};
    cases.push_back({"srevolution nurbs",
                     add_srevolution(sb, 0.2, 5.0, A, B,
                                     gen(GCO_PCURVE, nurbs(3, cubic, {0, 0, 0, 2, 5, 5, 5}, 1))),
                     std_uv(0, 5, 0.2, 5), 1e-6});
    cases.push_back({"srevolution string",
                     add_srevolution(sb, 0.0, 6.0, A, B,
                                     gen(GCO_STRING, polyline({2, 0, 0, 3, 0, 1, 2.5, 1, 3}))),
                     {0.3, 1.0, 0.7, 4.0, 1.4, 2.5, 1.8, 5.5}, 1e-6});
    // Ruled surfaces: both joining directions, with an arc, a NURBS and a polyline.
    cases.push_back({"rsurface jdir 0",
                     add_rsurface(sb, 0, gen(GCO_CONIC, arc(c, 2.0, x, z, 0.5, 2.0)),
                                  gen(GCO_PCURVE, nurbs(3, cubic, {0, 0, 0, 2, 5, 5, 5}, 1))),
                     std_uv(0, 1, 0, 1), 1e-6});
    cases.push_back({"rsurface jdir 1",
                     add_rsurface(sb, 1, gen(GCO_STRING, polyline({0, 0, 0, 1, 0, 1, 3, 1, 1})),
                                  gen(GCO_CONIC, arc(c, 1.0, x, zt, 1.0, 4.0))),
                     {0.1, 0.3, 0.3, 0.8, 0.6, 0.5, 0.9, 0.2}, 1e-6});
    // Curve 1 a NURBS over 0..5 joined backwards: its tangent scaled and turned.
    cases.push_back({"rsurface jdir 1 nurbs",
                     add_rsurface(sb, 1, gen(GCO_PCURVE, nurbs(3, cubic, {0, 0, 0, 2, 5, 5, 5}, 1)),
                                  gen(GCO_CONIC, arc(c, 2.0, x, z, 0.5, 2.0))),
                     std_uv(0, 1, 0, 1), 1e-6});
  }
};

// Every type: the partials of the derivative form are the central differences of the points,
// and the points of both forms agree. The ruled surfaces show that the u partial is the
// derivative with respect to the surface's own u (scaled by the curves' parameter lengths
// and with the sign of the joining direction), so normals agree with the surface.
TEST(SurfaceEval, DerivativesMatchCentralDifferencesForEveryType) {
  all_types t;
  for (const fd_case& c : t.cases) {
    SCOPED_TRACE(c.name);
    const int n = (int)c.uv.size() / 2;
    std::vector<double> d((size_t)n * 9), p((size_t)n * 3);
    ASSERT_EQ(eval_surface_points_derivs(&t.sb.b, c.id, n, c.uv.data(), d.data()), 0);
    ASSERT_EQ(eval_surface_points(&t.sb.b, c.id, n, c.uv.data(), p.data()), 0);
    for (int k = 0; k < n; ++k) {
      const double u = c.uv[2 * k], v = c.uv[2 * k + 1];
      const double q[8] = {u + c.h, v, u - c.h, v, u, v + c.h, u, v - c.h};
      double f[12];
      ASSERT_EQ(eval_surface_points(&t.sb.b, c.id, 4, q, f), 0);
      double scale = 1.0;
      for (int i = 0; i < 9; ++i) scale = std::max(scale, std::fabs(d[9 * k + i]));
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(p[3 * k + i], d[9 * k + i], 1e-12 * scale);
        EXPECT_NEAR(d[9 * k + 3 + i], (f[i] - f[3 + i]) / (2 * c.h), 2e-6 * scale)
            << "du at pair " << k;
        EXPECT_NEAR(d[9 * k + 6 + i], (f[6 + i] - f[9 + i]) / (2 * c.h), 2e-6 * scale)
            << "dv at pair " << k;
      }
    }
  }
}

// Rational NURBS with repeated knots, degrees 1 to 5: points and both partials agree with
// Open CASCADE's D1 (the oracle helper converts knots and the pole order).
TEST(SurfaceEval, NurbsDerivativesMatchOpenCascade) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 40; ++round) {
    const int pu = 1 + round % 5, pv = 1 + (round / 5) % 4;
    gco::psurface* s =
        oracle::random_nurbs_psurface(rng, pu, pv, pu + 4, pv + 3, round % 4 != 3, true);
    Handle(Geom_BSplineSurface) ref = oracle::to_occt_surface(*s);
    const double size = oracle::net_size(*s);
    const int mu = s->ncols + pu - 1, mv = s->nrows + pv - 1;
    std::uniform_real_distribution<double> fu(s->uknots[0], s->uknots[mu - 1]);
    std::uniform_real_distribution<double> fv(s->vknots[0], s->vknots[mv - 1]);
    std::vector<double> uv;
    for (int k = 0; k < 25; ++k) {
      uv.push_back(fu(rng));
      uv.push_back(fv(rng));
    }
    std::vector<double> d(25 * 9);
    ASSERT_EQ(eval_psurface_points_derivs(s, 25, uv.data(), d.data()), 0);
    for (int k = 0; k < 25; ++k) {
      gp_Pnt P;
      gp_Vec Du, Dv;
      ref->D1(uv[2 * k], uv[2 * k + 1], P, Du, Dv);
      const double* o = &d[9 * k];
      const double tol = 1e-9 * std::max(1.0, size);
      EXPECT_NEAR(o[0], P.X(), tol);
      EXPECT_NEAR(o[1], P.Y(), tol);
      EXPECT_NEAR(o[2], P.Z(), tol);
      const double dtol = 1e-8 * std::max({1.0, Du.Magnitude(), Dv.Magnitude()});
      EXPECT_NEAR(o[3], Du.X(), dtol);
      EXPECT_NEAR(o[4], Du.Y(), dtol);
      EXPECT_NEAR(o[5], Du.Z(), dtol);
      EXPECT_NEAR(o[6], Dv.X(), dtol);
      EXPECT_NEAR(o[7], Dv.Y(), dtol);
      EXPECT_NEAR(o[8], Dv.Z(), dtol);
    }
    oracle::free_test_psurface(&s);
  }
}

// The analytic surfaces and a rational surface of revolution agree with Open CASCADE's,
// partials included, with the parameters swapped as the oracle helper says.
TEST(SurfaceEval, AnalyticAndRevolutionMatchOpenCascade) {
  surface_block sb;
  const double c[3] = {1, -2, 0.5}, x[3] = {0.6, 0.8, 0}, zt[3] = {0.8, -0.6, 0};
  const double A[3] = {0, 0, 0}, B[3] = {0.3, 0.2, 2};
  const std::vector<double> cubic = {0, 0, 0, 1, 1, 2, 0, 0.7, 3, 1, 1, 1.6, 4, -1, 0, 1,
                                     6, 0, 2, 1};
  struct row {
    const char* name;
    int id;
    Handle(Geom_Surface) ref;
    double u0, u1, v0, v1;
  };
  std::vector<row> rows;
  int id = add_cylinder(sb, 2.0, c, x, zt);
  rows.push_back({"cylinder", id, oracle::to_occt_cylinder(*static_cast<gco::cylinder*>(sb.record(id))), -3, 3, 0, 6});
  id = add_cone(sb, 3.0, -0.4, c, x, zt);
  rows.push_back({"cone", id, oracle::to_occt_cone(*static_cast<gco::cone*>(sb.record(id))), -2, 2, 0, 6});
  id = add_sphere(sb, 1.5, c, x, zt);
  rows.push_back({"sphere", id, oracle::to_occt_sphere(*static_cast<gco::sphere*>(sb.record(id))), -1.5, 1.5, 0, 6});
  id = add_torus(sb, 4.0, 1.0, c, x, zt);
  rows.push_back({"torus", id, oracle::to_occt_torus(*static_cast<gco::torus*>(sb.record(id))), 0, 6, 0, 6});
  id = add_srevolution(sb, 0.0, 6.0, A, B, gen(GCO_PCURVE, nurbs(3, cubic, {0, 0, 0, 2, 5, 5, 5}, 1)));
  rows.push_back({"srevolution", id,
                  oracle::to_occt_revolution(*static_cast<gco::srevolution*>(sb.record(id))), 0, 5, 0, 6});
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_FALSE(r.ref.IsNull());
    for (int i = 0; i <= 6; ++i)
      for (int j = 0; j <= 6; ++j) {
        const double uv[2] = {r.u0 + (r.u1 - r.u0) * i / 6.0, r.v0 + (r.v1 - r.v0) * j / 6.0};
        double d[9];
        ASSERT_EQ(eval_surface_points_derivs(&sb.b, r.id, 1, uv, d), 0);
        gp_Pnt P;
        gp_Vec Du, Dv;
        r.ref->D1(uv[1], uv[0], P, Dv, Du);  // swapped parameters
        const double want[9] = {P.X(), P.Y(), P.Z(), Du.X(), Du.Y(), Du.Z(), Dv.X(), Dv.Y(), Dv.Z()};
        for (int k = 0; k < 9; ++k) EXPECT_NEAR(d[k], want[k], 1e-12) << k;
      }
  }
}

TEST(SurfaceEval, ClosedForms) {
  surface_block sb;
  const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
  const int cyl = add_cylinder(sb, 2.0, o, x, z);
  double uv[2] = {3.0, kPi / 2}, d[9];
  ASSERT_EQ(eval_surface_points_derivs(&sb.b, cyl, 1, uv, d), 0);
  const double want[9] = {0, 2, 3, 0, 0, 1, -2, 0, 0};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(d[i], want[i], 1e-15) << i;

  // A sphere's pole: the same point for every v, and dP/dv vanishes there.
  const int sph = add_sphere(sb, 3.0, o, x, z);
  for (double v : {0.0, 1.0, 4.0}) {
    double q[2] = {kPi / 2, v}, e[9];
    ASSERT_EQ(eval_surface_points_derivs(&sb.b, sph, 1, q, e), 0);
    EXPECT_NEAR(e[2], 3.0, 1e-15);
    EXPECT_NEAR(std::hypot(e[0], e[1]), 0.0, 1e-15);
    EXPECT_LT(std::sqrt(e[6] * e[6] + e[7] * e[7] + e[8] * e[8]), 3.0 * 1e-15);
  }

  // A torus writes nine doubles for each of three pairs and nothing beyond.
  const int tor = add_torus(sb, 5.0, 1.0, o, x, z);
  std::vector<double> out(28, 12345.0);
  const double three[6] = {0, 0, 1, 1, 2, 2};
  ASSERT_EQ(eval_surface_points_derivs(&sb.b, tor, 3, three, out.data()), 0);
  EXPECT_EQ(out[27], 12345.0);
  EXPECT_NEAR(out[0], 6.0, 1e-15);  // (R + r, 0, 0)

  // Tabulated cylinder: directrix (0,0,0)-(0,0,10), bounds 0..1, generator (1,0,0)-(2,0,0).
  const double a[3] = {1, 0, 0}, b[3] = {2, 0, 0}, top[3] = {0, 0, 10};
  const int tc = add_tcylinder(sb, 0.0, 1.0, o, top, gen(GCO_STRING, line(a, b)));
  double t_uv[2] = {0.0, 0.5}, tp[3];
  ASSERT_EQ(eval_surface_points(&sb.b, tc, 1, t_uv, tp), 0);
  EXPECT_NEAR(tp[0], 1.0, 1e-15);
  EXPECT_NEAR(tp[1], 0.0, 1e-15);
  EXPECT_NEAR(tp[2], 5.0, 1e-15);

  // Ruled surface with jdir 1: (0, 0) is the end of curve 1, (0, 1) the start of curve 2.
  const double c1a[3] = {0, 0, 0}, c1b[3] = {4, 0, 0}, c2a[3] = {0, 3, 1}, c2b[3] = {4, 3, 2};
  const int rs = add_rsurface(sb, 1, gen(GCO_STRING, line(c1a, c1b)), gen(GCO_STRING, line(c2a, c2b)));
  const double r_uv[4] = {0, 0, 0, 1};
  double rp[6];
  ASSERT_EQ(eval_surface_points(&sb.b, rs, 2, r_uv, rp), 0);
  EXPECT_NEAR(distance(rp, c1b), 0.0, 1e-15);
  EXPECT_NEAR(distance(rp + 3, c2a), 0.0, 1e-15);
}

// Quarter turns (a box corner's, a pole point's) take their cosines and sines from the table:
// the points and partials of every analytic type are the ones computed afresh, bit for bit,
// also beside a hair off each turn, signed zeros and a parameter kept from the pair before.
TEST(SurfaceEval, QuarterTurnTableGivesTheSameValues) {
  const double tp = 6.283185307179586;
  auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
  const quarter_turns& q = quarter_table();
  for (int i = 0; i < quarter_turns::kCount; ++i) {
    volatile double a = std::bit_cast<double>(q.key[i]);
    EXPECT_EQ(bits(q.c[i]), bits(std::cos(a))) << i;
    EXPECT_EQ(bits(q.s[i]), bits(std::sin(a))) << i;
  }
  surface_block sb;
  const double c[3] = {0.4, -1.1, 2.5}, x[3] = {0.6, 0.8, 0.0}, z[3] = {0.0, 0.0, 1.0};
  const int ids[4] = {add_cylinder(sb, 2.0, c, x, z), add_cone(sb, 1.5, 0.3, c, x, z),
                      add_sphere(sb, 3.0, c, x, z), add_torus(sb, 5.0, 1.0, c, x, z)};
  std::vector<double> turns;
  for (int j = 0; j <= 4; ++j) turns.insert(turns.end(), {tp * j / 4, -tp * j / 4});
  std::vector<double> uv;
  for (double a : turns)
    for (double b : {a, std::nextafter(a, 10.0), -0.0, 0.7})
      uv.insert(uv.end(), {a, b, b, a, a, b});  // (a, b), (b, a), then a kept from before
  const int n = (int)uv.size() / 2;
  for (int id : ids) {
    std::vector<double> got[2][2];
    for (int table : {0, 1}) {
      const int saved = analytic_quarter_table;
      analytic_quarter_table = table;
      got[table][0].resize(3 * (size_t)n);
      got[table][1].resize(9 * (size_t)n);
      ASSERT_EQ(eval_surface_points(&sb.b, id, n, uv.data(), got[table][0].data()), 0);
      ASSERT_EQ(eval_surface_points_derivs(&sb.b, id, n, uv.data(), got[table][1].data()), 0);
      analytic_quarter_table = saved;
    }
    for (int w = 0; w < 2; ++w)
      for (size_t k = 0; k < got[0][w].size(); ++k)
        ASSERT_EQ(bits(got[0][w][k]), bits(got[1][w][k])) << "surface " << id << " value " << k;
  }
}

// A surface of revolution with an arc or polyline generator evaluates a run of points with
// one u as one generator point, and every one keeps its long work lists per thread. Lists
// with runs (u = 0 and -0 count apart) and angles met again (each list keeps the cosines and
// sines it took, +0 and -0 apart), short and long, give the values of one-point calls
// bit for bit (a pcurve generator keeps every point, and its list routes round apart from
// its one-point route), right after a longer list on another surface and beside a thread
// that never evaluated one. surface_list_is_pointwise holds for those two alone.
TEST(SurfaceEval, RevolutionListsMatchPointByPoint) {
  all_types t;
  std::vector<int> ids;
  for (const fd_case& c : t.cases)
    if (c.name.rfind("srevolution", 0) == 0) ids.push_back(c.id);
  const double A[3] = {0, 0, 0}, B[3] = {0.3, 0.2, 2}, c[3] = {2, 0, 1}, x[3] = {1, 0, 0},
               y[3] = {0, 1, 0};
  ids.push_back(add_srevolution(t.sb, 0.0, 6.0, A, B, gen(GCO_CONIC, arc(c, 0.5, x, y, 0.0, 3.0))));
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_FALSE(surface_list_is_pointwise(&t.sb.b, ids[0]));  // pcurve generator
  EXPECT_TRUE(surface_list_is_pointwise(&t.sb.b, ids[1]));
  EXPECT_TRUE(surface_list_is_pointwise(&t.sb.b, ids[2]));
  for (const fd_case& c : t.cases) {
    if (c.name.rfind("srevolution", 0) != 0) {
      EXPECT_FALSE(surface_list_is_pointwise(&t.sb.b, c.id)) << c.name;
    }
  }
  EXPECT_FALSE(surface_list_is_pointwise(&t.sb.b, 9999));
  auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
  for (const int count : {1, 5, 16, 17, 60}) {
    std::vector<double> uv;
    for (int k = 0; k < count; ++k) {
      const double u = k % 7 == 3 ? -0.0 : k % 7 == 4 ? 0.0 : 0.1 + 0.4 * (k / 3);
      // Angles come back (+0 and -0 among them) and also differ from one pair to the next.
      const double angles[5] = {0.0, -0.0, 1.3, 4.1, 0.7};
      uv.insert(uv.end(), {u, k % 2 == 0 ? angles[(k / 2) % 5] : 0.2 + 0.09 * k});
    }
    for (size_t s = 0; s < ids.size(); ++s) {
      SCOPED_TRACE("surface " + std::to_string(s) + " count " + std::to_string(count));
      const int id = ids[s];
      for (const bool derivs : {false, true}) {
        const int os = derivs ? 9 : 3;
        auto eval = [&](int n, const double* at, double* out) {
          return derivs ? eval_surface_points_derivs(&t.sb.b, id, n, at, out)
                        : eval_surface_points(&t.sb.b, id, n, at, out);
        };
        std::vector<double> one((size_t)os * count), list((size_t)os * count), fresh(list);
        for (int k = 0; k < count; ++k) ASSERT_EQ(eval(1, &uv[2 * k], &one[(size_t)os * k]), 0);
        // A longer list on the next surface first leaves its values in the kept arrays.
        std::vector<double> other_uv(2 * 80, 0.7), other(9 * 80);
        const int other_id = ids[(s + 1) % ids.size()];
        ASSERT_EQ(eval_surface_points_derivs(&t.sb.b, other_id, 80, other_uv.data(), other.data()), 0);
        ASSERT_EQ(eval(count, uv.data(), list.data()), 0);
        int rc = -1;
        std::thread([&] { rc = eval(count, uv.data(), fresh.data()); }).join();
        ASSERT_EQ(rc, 0);
        const bool pcurve = s == 0;
        for (size_t i = 0; i < list.size(); ++i) {
          if (!pcurve || count == 1) {
            ASSERT_EQ(bits(list[i]), bits(one[i])) << "derivs " << derivs << " value " << i;
          }
          ASSERT_EQ(bits(list[i]), bits(fresh[i])) << "derivs " << derivs << " value " << i;
        }
      }
    }
  }
}

// A closed NURBS direction wraps: with U knots 0..4, u = 5 evaluates as u = 1.
TEST(SurfaceEval, ClosedPsurfaceWrapsItsParameter) {
  std::mt19937 rng(3);
  gco::psurface* s = oracle::make_psurface('n', 2, 1, 6, 2, oracle::random_points(rng, 12, 4, true),
                                           {0, 0, 1, 2, 3, 4, 4}, {0, 1}, nullptr, 1);
  s->uclosed = 1;
  const double uv[4] = {5.0, 0.3, 1.0, 0.3};
  double p[18];
  ASSERT_EQ(eval_psurface_points_derivs(s, 2, uv, p), 0);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(p[i], p[9 + i], 1e-12);
  oracle::free_test_psurface(&s);
}

TEST(SurfaceEval, RejectsBadRecordsAndTypes) {
  surface_block sb;
  // Centre-line vector parallel to the reference axis: no frame.
  auto* bad = new gco::cylinder();
  bad->axis[0] = 1;
  bad->axis[2] = 0;
  const int cyl = sb.add(GCO_CYLINDER, bad);
  double uv[2] = {0, 0}, out[9];
  EXPECT_EQ(eval_surface_points(&sb.b, cyl, 1, uv, out), -1);
  EXPECT_EQ(eval_surface_points_derivs(&sb.b, cyl, 1, uv, out), -1);

  const double p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0};
  const int str = sb.add(GCO_STRING, line(p0, p1));
  EXPECT_EQ(eval_surface_points(&sb.b, str, 1, uv, out), -1);
  EXPECT_EQ(eval_surface_points(&sb.b, 99, 1, uv, out), -1);
  EXPECT_EQ(eval_surface_points(&sb.b, -1, 1, uv, out), -1);

  // A surface of revolution whose axis string has three points.
  testlog::captured_log log;
  const double p2[3] = {0, 0, 1}, g0[3] = {1, 0, 0}, g1[3] = {1, 0, 1};
  const int sr = add_srevolution(sb, 0, 6, p0, p2, gen(GCO_STRING, line(g0, g1)));
  auto* rec = static_cast<gco::srevolution*>(sb.record(sr));
  free_string(&rec->axis);
  rec->axis = polyline({0, 0, 0, 0, 0, 1, 0, 0, 2});
  EXPECT_EQ(eval_surface_points(&sb.b, sr, 1, uv, out), -1);
  EXPECT_NE(log.text().find("Srev unsupported axis definition nsegs 1 nlocs 3"),
            std::string::npos);
  EXPECT_FALSE(surface_list_is_pointwise(&sb.b, sr));  // its list would fail with a message

  // Ruled surface with a point generator.
  const double pt[3] = {0, 0, 0};
  gco::generator* g = create_generator(-1);
  (void)pt;
  const int rs = add_rsurface(sb, 0, g, gen(GCO_STRING, line(g0, g1)));
  EXPECT_EQ(eval_surface_points_derivs(&sb.b, rs, 1, uv, out), -1);
  EXPECT_NE(log.text().find("Unsupported Rsurface generator"), std::string::npos);
}

// Quarter circle of radius 1: the estimate is exact for circular arcs, pi/2.
TEST(SurfaceEval, ArcLengthEstimate) {
  const double e0[6] = {1, 0, 0, 0, 1, 0}, e1[6] = {0, 1, 0, -1, 0, 0};
  double len = 0;
  arc_length_estimate(e0, e1, &len);
  EXPECT_NEAR(len, kPi / 2, 1e-12);
  const double z0[6] = {0, 0, 0, 0, 0, 0}, z1[6] = {3, 4, 0, 0, 0, 0};
  arc_length_estimate(z0, z1, &len);  // no usable tangent: the chord
  EXPECT_DOUBLE_EQ(len, 5.0);
}

}  // namespace
