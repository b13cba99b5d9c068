// Surface conversions: plane recognition tables, side collapse, the ruled psurface against
// the ruled surface it comes from, and the axis fitted to the poles of a net.
#include "geometry/surfaces/surface_simplify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "gco/records/generator.h"
#include "gco/records/tcylinder.h"
#include "gco/vector_algebra.h"
#include "geometry/surfaces/psurface_eval.h"
#include "geometry/surfaces/surface_to_psurface.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/log_capture.h"
#include "support/occt_oracle.h"
#include "support/surface_fixtures.h"

namespace {


// A 3 x 3 degree-2 net with point (column, row) given by f.
template <typename F>
gco::psurface* net3(F f) {
  std::vector<double> xyzw;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const auto p = f(c, r);
      xyzw.insert(xyzw.end(), {p[0], p[1], p[2], 1.0});
    }
  return oracle::make_psurface('n', 2, 2, 3, 3, xyzw, {0, 0, 1, 1}, {0, 0, 1, 1}, nullptr, 0);
}

void expect_vec(const double* got, std::initializer_list<double> want, double tol,
                const std::string& what) {
  int i = 0;
  for (double w : want) EXPECT_NEAR(got[i++], w, tol) << what << " [" << i - 1 << "]";
}

TEST(PlaneRecognition, LeastSquaresAndThreePointStages) {
  const double tol = 1e-3;
  // On x + z = 5.
  gco::psurface* tilted = net3([](int c, int r) { return std::array<double, 3>{1.0 * c, 2.0 * r, 5.0 - c}; });
  gco::plane* p = nullptr;
  ASSERT_EQ(fit_plane_to_psurface(tilted, &p, tol), 0);
  const double s = 1.0 / std::sqrt(2.0);
  const double sign = p->a > 0 ? 1.0 : -1.0;
  expect_vec(&p->a, {sign * s, 0.0, sign * s}, 1e-12, "normal");
  EXPECT_NEAR(p->d, -sign * 5.0 * s, 1e-12);
  EXPECT_NEAR(p->org[0] + p->org[2], 5.0, 1e-12);
  double n[3] = {p->a, p->b, p->c}, uxv[3];
  vec_cross(p->uvec, p->vvec, uxv);
  expect_vec(uxv, {n[0], n[1], n[2]}, 1e-12, "uvec x vvec");
  free_plane(&p);
  // A corner off the plane by well over twice the tolerance (the fit tilts towards it)
  // and off the plane of the three-point stage: both stages refuse.
  tilted->rows[2][4 * 2 + 2] += 8.0 * tol;
  EXPECT_EQ(fit_plane_to_psurface(tilted, &p, tol), -1);
  EXPECT_EQ(psurface_to_plane_general(tilted, &p, tol), -1);
  EXPECT_EQ(p, nullptr);
  oracle::free_test_psurface(&tilted);

  // Horizontal at z = 5: no x component, so only the three-point stage finds it.
  gco::psurface* flat = net3([](int c, int r) { return std::array<double, 3>{1.0 * c, 1.0 * r, 5.0}; });
  EXPECT_EQ(fit_plane_to_psurface(flat, &p, tol), -1);
  ASSERT_EQ(psurface_to_plane_general(flat, &p, tol), 0);
  expect_vec(&p->a, {0, 0, 1}, 1e-12, "normal");
  expect_vec(p->org, {0, 0, 5}, 1e-12, "org");
  EXPECT_NEAR(p->d, -5.0, 1e-12);
  expect_vec(p->uvec, {s, s, 0}, 1e-12, "uvec");
  free_plane(&p);
  oracle::free_test_psurface(&flat);
}

TEST(PlaneRecognition, StraightTabulatedCylinders) {
  const double g0[3] = {1, 2, 3}, g1[3] = {4, 2, 3}, d0[3] = {0, 0, 0}, d1[3] = {0, 1, 1};
  void* dir = surftest::line(d0, d1);
  void* gen = surftest::line(g0, g1);
  gco::tcylinder* t = create_tcylinder(1100, 0.0, 1.0, GCO_STRING, &dir, GCO_STRING, &gen);
  surftest::free_curve(GCO_STRING, &dir);  // the record holds copies
  surftest::free_curve(GCO_STRING, &gen);
  gco::plane* p = nullptr;
  ASSERT_EQ(simplify_tcyl_to_plane(t, &p), 0);
  // The plane holds the generator and its sweep along the directrix.
  for (double a : {0.0, 0.5, 1.0})
    for (double b : {-1.0, 2.0}) {
      double q[3];
      for (int i = 0; i < 3; ++i) q[i] = g0[i] + a * (g1[i] - g0[i]) + b * (d1[i] - d0[i]);
      EXPECT_NEAR(p->a * q[0] + p->b * q[1] + p->c * q[2] + p->d, 0.0, 1e-12);
    }
  expect_vec(p->uvec, {1, 0, 0}, 1e-12, "uvec");
  expect_vec(p->org, {1, 2, 3}, 0.0, "org");
  free_plane(&p);
  free_tcylinder(&t);

  // A parallel directrix, and an arc directrix: no plane.
  dir = surftest::line(g0, g1);
  gen = surftest::line(d0, g0);
  void* par = surftest::line(g1, g0);
  gco::tcylinder* t2 = create_tcylinder(1100, 0.0, 1.0, GCO_STRING, &dir, GCO_STRING, &par);
  EXPECT_EQ(simplify_tcyl_to_plane(t2, &p), -1);
  const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  void* arc = surftest::arc(d0, 1.0, x, y, 0, 1);
  gco::tcylinder* t3 = create_tcylinder(1100, 0.0, 1.0, GCO_CONIC, &arc, GCO_STRING, &gen);
  EXPECT_EQ(simplify_tcyl_to_plane(t3, &p), -1);
  EXPECT_EQ(p, nullptr);
  free_tcylinder(&t2);
  free_tcylinder(&t3);
  surftest::free_curve(GCO_STRING, &dir);
  surftest::free_curve(GCO_STRING, &gen);
  surftest::free_curve(GCO_STRING, &par);
  surftest::free_curve(GCO_CONIC, &arc);
}

TEST(CollapseSides, MeansOfSidesAndCorners) {
  struct cs {
    int ucode, vcode;
    std::vector<std::vector<std::pair<int, int>>> groups;  // (row, col) sets made one point
  };
  auto col = [](int c) { return std::vector<std::pair<int, int>>{{0, c}, {1, c}, {2, c}}; };
  auto row = [](int r) { return std::vector<std::pair<int, int>>{{r, 0}, {r, 1}, {r, 2}}; };
  auto both = [&](std::vector<std::pair<int, int>> a, std::vector<std::pair<int, int>> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const cs cases[] = {
      {1, 0, {col(0)}},
      {3, 0, {col(0), col(2)}},
      {0, 2, {row(2)}},
      {1, 2, {both(col(0), row(2))}},
      {2, 1, {both(col(2), row(0))}},
      {3, 1, {}},
      {0, 0, {}},
  };
  std::mt19937 rng(2);
  for (const cs& k : cases) {
    gco::psurface* s = oracle::random_nurbs_psurface(rng, 2, 2, 3, 3, true, false);
    gco::psurface* before = copy_psurface(&s);
    collapse_psurface_sides(s, k.ucode, k.vcode);
    std::vector<std::vector<bool>> moved(3, std::vector<bool>(3, false));
    for (const auto& g : k.groups) {
      double m[3] = {0, 0, 0};
      for (auto [r, c] : g)
        for (int i = 0; i < 3; ++i) m[i] += before->rows[r][4 * c + i] / g.size();
      for (auto [r, c] : g) {
        expect_vec(&s->rows[r][4 * c], {m[0], m[1], m[2]}, 1e-12,
                   "codes " + std::to_string(k.ucode) + std::to_string(k.vcode));
        moved[r][c] = true;
      }
    }
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(s->rows[r][4 * c + 3], before->rows[r][4 * c + 3]);  // weights stay
        if (!moved[r][c]) {
          for (int i = 0; i < 3; ++i) EXPECT_EQ(s->rows[r][4 * c + i], before->rows[r][4 * c + i]);
        }
      }
    free_psurface(&before);
    oracle::free_test_psurface(&s);
  }
  // A degree-1 direction of two columns whose both sides collapse stays as it is.
  gco::psurface* lin = oracle::random_nurbs_psurface(rng, 1, 2, 2, 3, false, false);
  const double x0 = lin->rows[0][0];
  collapse_psurface_sides(lin, 3, 0);
  EXPECT_EQ(lin->rows[0][0], x0);
  oracle::free_test_psurface(&lin);
}

TEST(RuledConversion, PsurfaceEvaluatesLikeTheRuledSurface) {
  std::mt19937 rng(6);
  const double a0[3] = {0, 0, 0}, a1[3] = {3, 1, 0};
  for (int jdir = 0; jdir <= 1; ++jdir) {
    surftest::surface_block sb;
    gco::pcurve* pc = oracle::random_nurbs_pcurve(rng, 3, 6, 0.0, 1.0, false, false);
    const int id = surftest::add_rsurface(sb, jdir, surftest::gen(GCO_STRING, surftest::line(a0, a1)),
                                          surftest::gen(GCO_PCURVE, pc));
    gco::psurface* ps = nullptr;
    ASSERT_EQ(convert_rsurface_to_psurface(static_cast<gco::rsurface*>(sb.record(id)), &ps), 0);
    for (double u : {0.0, 0.2, 0.5, 0.9, 1.0})
      for (double v : {0.0, 0.3, 1.0}) {
        const double uv[2] = {u, v};
        double want[3], got[3];
        ASSERT_EQ(eval_surface_points(&sb.b, id, 1, uv, want), 0);
        ASSERT_EQ(eval_psurface_points(ps, 1, uv, got), 0);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << "jdir " << jdir;
      }
    free_psurface(&ps);
  }
  // An arc side stays a circle (within the fit's tolerance): every point of that side at
  // its radius.
  surftest::surface_block sb;
  const double c[3] = {0, 0, 2}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  const int id = surftest::add_rsurface(sb, 0, surftest::gen(GCO_CONIC, surftest::arc(c, 2.0, x, y, 0, 2.0)),
                                        surftest::gen(GCO_STRING, surftest::line(a0, a1)));
  gco::psurface* ps = nullptr;
  ASSERT_EQ(convert_rsurface_to_psurface(static_cast<gco::rsurface*>(sb.record(id)), &ps), 0);
  for (int k = 0; k <= 20; ++k) {
    const double uv[2] = {k / 20.0, 0.0};
    double p[3];
    ASSERT_EQ(eval_psurface_points(ps, 1, uv, p), 0);
    EXPECT_NEAR(std::hypot(p[0], p[1]), 2.0, 4.0 * ruled_rail_tolerance);
    EXPECT_NEAR(p[2], 2.0, 1e-12);
  }
  free_psurface(&ps);
}

// A ruled surface joins its curves at equal fractions of their ranges, an arc's fraction
// being one of its angle: an arc against a line, or against an arc of another sweep, gives
// a psurface on the ruled surface's own lines at its own parameters (sampled against the
// closed form of both curves at the fraction), arcs over the same angles too.
TEST(RuledConversion, ArcSidesMeetTheRuledSurfaceAtTheirAngle) {
  const double c1[3] = {0, 0, 0}, c2[3] = {1, -1, 3}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  const double a0[3] = {-2, 4, 3}, a1[3] = {5, 1, 2};
  const double pi = 4.0 * std::atan(1.0);
  struct side {
    bool arc;
    double r, s0, s1;  // radius and angles of an arc side about its centre
  };
  struct rc {
    const char* name;
    side s1, s2;
  };
  const rc cases[] = {
      {"arc and line", {true, 2.0, 0.0, 2.0}, {false, 0, 0, 0}},
      {"line and arc", {false, 0, 0, 0}, {true, 3.0, -1.0, 2 * pi - 1.0}},
      {"arcs of two sweeps", {true, 2.0, 0.0, pi}, {true, 5.0, 0.5, 0.5 + 0.5 * pi}},
      {"arcs of one sweep elsewhere", {true, 2.0, 0.0, 3.0}, {true, 4.0, 1.0, 4.0}},
      {"arcs over the same angles", {true, 2.0, 0.5, 3.5}, {true, 4.0, 0.5, 3.5}},
  };
  auto closed_form = [&](const side& sd, const double* c, const double* l0, const double* l1,
                         double t, double* p) {
    if (!sd.arc) {
      for (int i = 0; i < 3; ++i) p[i] = l0[i] + t * (l1[i] - l0[i]);
      return;
    }
    const double a = sd.s0 + t * (sd.s1 - sd.s0);
    for (int i = 0; i < 3; ++i) p[i] = c[i] + sd.r * (std::cos(a) * x[i] + std::sin(a) * y[i]);
  };
  for (const rc& k : cases)
    for (int jdir = 0; jdir <= 1; ++jdir) {
      surftest::surface_block sb;
      auto make = [&](const side& sd, const double* c) {
        return sd.arc ? surftest::gen(GCO_CONIC, surftest::arc(c, sd.r, x, y, sd.s0, sd.s1))
                      : surftest::gen(GCO_STRING, surftest::line(a0, a1));
      };
      const int id = surftest::add_rsurface(sb, jdir, make(k.s1, c1), make(k.s2, c2));
      gco::psurface* ps = nullptr;
      ASSERT_EQ(convert_rsurface_to_psurface(static_cast<gco::rsurface*>(sb.record(id)), &ps),
                0)
          << k.name;
      double worst = 0.0;
      for (int i = 0; i <= 40; ++i)
        for (double v : {0.0, 0.35, 1.0}) {
          const double u = i / 40.0, uv[2] = {u, v};
          double P1[3], P2[3], got[3];
          closed_form(k.s1, c1, a0, a1, jdir == 1 ? 1.0 - u : u, P1);
          closed_form(k.s2, c2, a0, a1, u, P2);
          ASSERT_EQ(eval_psurface_points(ps, 1, uv, got), 0);
          double d[3];
          for (int j = 0; j < 3; ++j) d[j] = got[j] - (P1[j] + v * (P2[j] - P1[j]));
          worst = std::max(worst, std::hypot(d[0], d[1], d[2]));
        }
      EXPECT_LT(worst, 1e-6) << k.name << " jdir " << jdir;
      free_psurface(&ps);
    }
}

// Degree 1 both ways, 3 columns by 2 rows: column 0 at pole A, column 2 at pole B.
gco::psurface* spindle(const double* A, const double* B) {
  std::vector<double> xyzw;
  const double mid[2][3] = {{1, 0, 2}, {0, 1, 2}};
  for (int r = 0; r < 2; ++r) {
    xyzw.insert(xyzw.end(), {A[0], A[1], A[2], 1.0});
    xyzw.insert(xyzw.end(), {mid[r][0], mid[r][1], mid[r][2], 1.0});
    xyzw.insert(xyzw.end(), {B[0], B[1], B[2], 1.0});
  }
  return oracle::make_psurface('n', 1, 1, 3, 2, xyzw, {0, 0.5, 1}, {0, 1}, nullptr, 0);
}

TEST(AlignAxis, AxisMovesOntoThePoles) {
  const double A[3] = {0, 0, 0}, B[3] = {0, 0, 4}, box[4] = {0, 0, 1, 1};
  gco::psurface* s = spindle(A, B);
  struct ac {
    int ucode;
    double pt[3], dir[3];
    int rc;
    double want_pt[3], want_dir[3];
  };
  const double t = 1e-3, c = std::cos(5e-4), sn = std::sin(5e-4);
  const ac cases[] = {
      {3, {0.0004, 0, 1}, {sn, 0, c}, 0, {0, 0, 0}, {0, 0, 1}},      // both poles: their join
      {2, {0.0005, 0, 7}, {0, 0, 1}, 0, {0, 0, 7}, {0, 0, 1}},       // high pole only: sideways
      {1, {0.0, 0.0008, -3}, {0, 0, 1}, 0, {0, 0, 0}, {0, 0, 1}},
      {3, {0, 0, 1}, {0.1, 0, 0.995}, -1, {0, 0, 1}, {0.1, 0, 0.995}},  // direction too far off
      {2, {0.5, 0, 0}, {0, 0, 1}, -1, {0.5, 0, 0}, {0, 0, 1}},       // off the pole
      {0, {9, 9, 9}, {0, 1, 0}, 0, {9, 9, 9}, {0, 1, 0}},            // no pole: untouched
  };
  for (const ac& k : cases) {
    double pt[3] = {k.pt[0], k.pt[1], k.pt[2]}, dir[3] = {k.dir[0], k.dir[1], k.dir[2]};
    EXPECT_EQ(align_srev_axis_to_poles(s, t, k.ucode, 0, pt, dir, box), k.rc) << k.ucode;
    expect_vec(pt, {k.want_pt[0], k.want_pt[1], k.want_pt[2]}, 1e-12, "point");
    expect_vec(dir, {k.want_dir[0], k.want_dir[1], k.want_dir[2]}, 1e-12, "dir");
  }
  oracle::free_test_psurface(&s);
}

}  // namespace
