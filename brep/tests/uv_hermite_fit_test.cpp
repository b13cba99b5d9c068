// Hermite fitting of uv samples to a tolerance: exact cubic reproduction, fits of samples
// from a cylinder, a sphere and a NURBS patch (Open CASCADE evaluation), failed-span flags,
// the junction test, forcing and relaxing, pole spans, refinement and the failure dump.
#include <gtest/gtest.h>

#include <Geom_BSplineSurface.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "framework/options.h"
#include "gco/records/conic.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_projection.h"
#include "brep/faces/uv_hermite_fit.h"
#include "support/log_capture.h"
#include "support/occt_oracle.h"
#include "support/occt_oracle_projection.h"
#include "support/occt_oracle_uvfit.h"
#include "support/surface_fixtures.h"

namespace {

// A surface by its point and partials at (u, v).
using surface_fn = std::function<void(double u, double v, double* s9)>;
// A uv path and its derivative at t.
using path_fn = std::function<void(double t, double* uv, double* duv)>;

struct sample_set {
  std::vector<double> params, curve, surface, uv, derivs;
  int N = 0;
};

// Samples at t0 + i h of the image of the path on the surface: curve point S(uv(t)) with
// derivative Su u' + Sv v', exact partials and exact uv derivatives.
sample_set make_samples(const surface_fn& S, const path_fn& path, double t0, double h, int N) {
  sample_set s;
  s.N = N;
  for (int i = 0; i < N; ++i) {
    const double t = t0 + h * i;
    double uv[2], d[2], s9[9];
    path(t, uv, d);
    S(uv[0], uv[1], s9);
    s.params.push_back(t);
    s.uv.insert(s.uv.end(), uv, uv + 2);
    s.derivs.insert(s.derivs.end(), d, d + 2);
    s.surface.insert(s.surface.end(), s9, s9 + 9);
    s.curve.insert(s.curve.end(), s9, s9 + 3);
    for (int k = 0; k < 3; ++k) s.curve.push_back(s9[3 + k] * d[0] + s9[6 + k] * d[1]);
  }
  return s;
}

int fit(const sample_set& s, double tol, int relax, int pass, gco::pcurve** pc, std::vector<int>& failed) {
  failed.assign((s.N - 1) / 4, 7);
  return fit_uv_hermite_segments(s.uv.data(), s.derivs.data(), s.surface.data(), s.curve.data(),
                                 s.params.data(), s.N, 4, tol, relax, pass, pc, failed.data());
}

// Largest distance between the surface image of the fitted uv curve and the true image of
// the path, over dense parameters.
double image_deviation(gco::pcurve* pc, const surface_fn& S, const path_fn& path, double t0,
                       double t1) {
  double worst = 0.0;
  for (int i = 0; i <= 400; ++i) {
    const double t = t0 + (t1 - t0) * i / 400.0;
    double f[3], uv[2], d[2], a[9], b[9];
    EXPECT_EQ(eval_pcurve_points(pc, 1, &t, 0, f), 0);
    path(t, uv, d);
    S(f[0], f[1], a);
    S(uv[0], uv[1], b);
    worst = std::fmax(worst, std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]));
  }
  return worst;
}

void plane_xy(double u, double v, double* s) {
  const double r[9] = {u, v, 0, 1, 0, 0, 0, 1, 0};
  std::copy(r, r + 9, s);
}
void cylinder2(double u, double v, double* s) {
  const double r[9] = {2 * std::cos(v), 2 * std::sin(v), u, 0, 0, 1, -2 * std::sin(v), 2 * std::cos(v), 0};
  std::copy(r, r + 9, s);
}
void sphere1(double u, double v, double* s) {
  const double cu = std::cos(u), su = std::sin(u), cv = std::cos(v), sv = std::sin(v);
  const double r[9] = {cu * cv, cu * sv, su, -su * cv, -su * sv, cu, -cu * sv, cu * cv, 0};
  std::copy(r, r + 9, s);
}

TEST(FitUvHermiteSegments, ReproducesCubicData) {
  const path_fn cubic = [](double t, double* uv, double* d) {
    uv[0] = t + 0.1 * t * t * t;
    uv[1] = 0.5 * t * t - 0.2 * t * t * t;
    d[0] = 1 + 0.3 * t * t;
    d[1] = t - 0.6 * t * t;
  };
  for (int spans : {1, 2, 3}) {
    SCOPED_TRACE(spans);
    const sample_set s = make_samples(plane_xy, cubic, 0.0, 0.25, 4 * spans + 1);
    gco::pcurve* pc = nullptr;
    std::vector<int> failed;
    ASSERT_EQ(fit(s, 1e-9, 0, 0, &pc, failed), 0);
    for (int f : failed) EXPECT_EQ(f, 0);
    ASSERT_EQ(pc->degree, 3);
    EXPECT_EQ(pc->npoints, 2 * spans + 2);  // double knots, no junction points
    std::vector<double> expected = {0, 0, 0};
    for (int k = 1; k < spans; ++k) expected.insert(expected.end(), {1.0 * k, 1.0 * k});
    expected.insert(expected.end(), {1.0 * spans, 1.0 * spans, 1.0 * spans});
    ASSERT_EQ(pcurve_knot_count(3, pc->npoints), (int)expected.size());
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_DOUBLE_EQ(pc->knots[k], expected[k]);
    for (int i = 0; i <= 50; ++i) {
      const double t = spans * i / 50.0;
      double f[3], uv[2], d[2];
      ASSERT_EQ(eval_pcurve_points(pc, 1, &t, 0, f), 0);
      cubic(t, uv, d);
      EXPECT_NEAR(f[0], uv[0], 1e-12);
      EXPECT_NEAR(f[1], uv[1], 1e-12);
    }
    free_pcurve(&pc);
  }
}

TEST(FitUvHermiteSegments, StraightListGivesLineAndLeavesFlags) {
  const path_fn line = [](double t, double* uv, double* d) {
    uv[0] = 0.1 + 0.2 * t;
    uv[1] = 0.3 - 0.1 * t;
    d[0] = 0.2;
    d[1] = -0.1;
  };
  const sample_set s = make_samples(plane_xy, line, 0.0, 0.25, 9);
  gco::pcurve* pc = nullptr;
  std::vector<int> failed;
  ASSERT_EQ(fit(s, 1e-9, 0, 0, &pc, failed), 0);
  EXPECT_EQ(pc->degree, 1);
  for (int f : failed) EXPECT_EQ(f, 7);
  free_pcurve(&pc);
}

// Three spans of parameter length 1; a bump sin^2 of amplitude A confined to span 1 leaves
// the span ends and their derivatives alone, so only span 1 can miss.
path_fn bumped(std::function<void(double, double*, double*)> base, double A) {
  return [base, A](double t, double* uv, double* d) {
    base(t, uv, d);
    if (t > 1 && t < 2) {
      const double s = std::sin(M_PI * (t - 1));
      uv[1] += A * s * s;
      d[1] += A * M_PI * std::sin(2 * M_PI * (t - 1));
    }
  };
}

TEST(FitUvHermiteSegments, SurfaceSamplesWithinToleranceAndFlags) {
  std::mt19937 rng(17);
  gco::psurface* ps = oracle::height_field_psurface(rng, 3, 3, 6, 6, 0.3, false, false);
  const Handle(Geom_BSplineSurface) occ = oracle::to_occt_surface(*ps);
  const surface_fn nurbs = [&occ](double u, double v, double* s) {
    gp_Pnt P;
    gp_Vec Du, Dv;
    occ->D1(u, v, P, Du, Dv);
    const double r[9] = {P.X(), P.Y(), P.Z(), Du.X(), Du.Y(), Du.Z(), Dv.X(), Dv.Y(), Dv.Z()};
    std::copy(r, r + 9, s);
  };
  struct surface_case {
    const char* what;
    surface_fn S;
    std::function<void(double, double*, double*)> base;
  };
  const std::vector<surface_case> cases = {
      {"cylinder", cylinder2,
       [](double t, double* uv, double* d) {
         uv[0] = 0.3 + 0.2 * t;
         uv[1] = 0.4 + 0.5 * std::sin(t);
         d[0] = 0.2;
         d[1] = 0.5 * std::cos(t);
       }},
      {"sphere", sphere1,
       [](double t, double* uv, double* d) {
         uv[0] = 0.2 + 0.3 * std::sin(t);
         uv[1] = 0.5 * t;
         d[0] = 0.3 * std::cos(t);
         d[1] = 0.5;
       }},
      {"nurbs patch", nurbs,
       [](double t, double* uv, double* d) {
         uv[0] = 0.2 + 0.2 * t;
         uv[1] = 0.3 + 0.4 * t + 0.02 * std::sin(2 * t);
         d[0] = 0.2;
         d[1] = 0.4 + 0.04 * std::cos(2 * t);
       }},
  };
  const double tol = 5e-3;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const path_fn smooth = bumped(c.base, 0.0);
    const sample_set s = make_samples(c.S, smooth, 0.0, 0.25, 13);
    gco::pcurve* pc = nullptr;
    std::vector<int> failed;
    ASSERT_EQ(fit(s, tol, 0, 2, &pc, failed), 0);
    EXPECT_LE(image_deviation(pc, c.S, smooth, 0.0, 3.0), tol);
    free_pcurve(&pc);
    // Far tighter than the cubic can follow: every span fails.
    ASSERT_EQ(fit(s, 1e-8, 0, 2, &pc, failed), -1);
    EXPECT_EQ(pc, nullptr);
    EXPECT_EQ(failed, (std::vector<int>{-1, -1, -1}));
    // The bump: span 1 alone misses.
    const sample_set b = make_samples(c.S, bumped(c.base, 0.05), 0.0, 0.25, 13);
    ASSERT_EQ(fit(b, tol, 0, 2, &pc, failed), -1);
    EXPECT_EQ(failed, (std::vector<int>{0, -1, 0}));
  }
  oracle::free_test_psurface(&ps);
}

// Span 0 ends with a replaced end derivative (a jump in size along the same direction, so no
// corner by angle), span 1 starts from the sample's own: the junction point between P2 and
// the next P1 leaves the junction sample by h/4 along the tangent. The junction is tested
// and, missing, becomes a corner through the sample.
TEST(FitUvHermiteSegments, JunctionPointIsTested) {
  sample_set s = make_samples(plane_xy,
                              [](double t, double* uv, double* d) {
                                uv[0] = t;
                                uv[1] = 0.1 * t * t;
                                d[0] = 1;
                                d[1] = 0.2 * t;
                              },
                              0.0, 0.25, 9);
  for (int j = 4; j <= 6; ++j)  // the jump at sample 4 and after, direction kept
    for (int c = 0; c < 2; ++c) s.derivs[2 * j + c] *= 1.5;
  // Interior samples weigh little, the junction sample fully.
  for (int j = 0; j < 9; ++j)
    if (j != 4)
      for (int k = 3; k < 9; ++k) s.surface[9 * j + k] *= 1e-4;
  gco::pcurve* pc = nullptr;
  std::vector<int> failed;
  ASSERT_EQ(fit(s, 1e-3, 0, 2, &pc, failed), 0);
  EXPECT_EQ(pc->npoints, 7);  // one corner point
  const double t = 1.0;
  double f[3];
  ASSERT_EQ(eval_pcurve_points(pc, 1, &t, 0, f), 0);
  EXPECT_NEAR(f[0], s.uv[8], 1e-12);
  EXPECT_NEAR(f[1], s.uv[9], 1e-12);
  free_pcurve(&pc);
}

// One span whose cubic is the chord (0,0)-(1,0) while the middle sample lies 0.0015 off.
TEST(FitUvHermiteSegments, ForcingAndRelaxing) {
  const path_fn p = [](double t, double* uv, double* d) {
    const double s = std::sin(M_PI * t);
    uv[0] = t;
    uv[1] = 0.0015 * s * s;
    d[0] = 1;
    d[1] = 0.0015 * M_PI * std::sin(2 * M_PI * t);
  };
  sample_set s = make_samples(plane_xy, p, 0.0, 0.25, 5);
  gco::pcurve* pc = nullptr;
  std::vector<int> failed;
  ASSERT_EQ(fit(s, 1e-3, 0, 2, &pc, failed), -1);
  // A sample lying 0.02 off the surface relaxes the span to 0.002.
  s.curve[2 * 6 + 2] += 0.02;
  ASSERT_EQ(fit(s, 1e-3, 1, 2, &pc, failed), 0);
  free_pcurve(&pc);
  s.curve[2 * 6 + 2] -= 0.02;
  // Forcing takes both switches.
  brep_options.make_face_force = 1;
  edge_fit_forcing = 1;
  const int forced = fit(s, 1e-3, 0, 2, &pc, failed);
  edge_fit_forcing = 0;
  EXPECT_EQ(fit(s, 1e-3, 0, 2, &pc, failed), -1);
  brep_options.make_face_force = 0;
  ASSERT_EQ(forced, 0);
  free_pcurve(&pc);
}

// Five samples of the quartic v = u^4 on the plane from u 0 to 0.25, the surface partials
// scaled by 10, so that they overstate how far a uv error moves the point.
sample_set quartic_samples() {
  sample_set s = make_samples(plane_xy,
                              [](double t, double* uv, double* d) {
                                uv[0] = t;
                                uv[1] = t * t * t * t;
                                d[0] = 1;
                                d[1] = 4 * t * t * t;
                              },
                              0.0, 0.25, 5);
  for (int j = 0; j < 5; ++j)
    for (int k = 3; k < 9; ++k) s.surface[9 * j + k] *= 10;
  return s;
}

// The plane z = 0 with (u, v) = (x, y) and the quartic edge (t, t^4, 0). One span of five
// samples: the cubic from the end derivatives lies up to 0.0625 below the quartic in v, about
// 0.056 from it in space. The sample partials are made ten times too long, so the linear
// error says 0.625; the exact measure (surface at the fitted uv against the surface image of
// the nearest curve point) passes at the tolerance 0.06.
TEST(FitUvHermiteSegmentsReproj, ExactMeasurePassesWhatThePartialsOverstate) {
  surftest::surface_block sb;
  const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  const int pl = surftest::add_plane(sb, o, x, y);
  const int edge = sb.add(GCO_PCURVE, oracle::make_nurbs_pcurve(
                                          4, {0, 0, 0, 1, 0.25, 0, 0, 1, 0.5, 0, 0, 1, 0.75, 0, 0, 1, 1, 1, 0, 1},
                                          {0, 0, 0, 0, 1, 1, 1, 1}, nullptr, 0));
  sample_set s = quartic_samples();
  gco::pcurve* pc = nullptr;
  std::vector<int> failed;
  ASSERT_EQ(fit(s, 0.06, 0, 5, &pc, failed), -1);
  EXPECT_EQ(failed, std::vector<int>{-1});
  failed.assign(1, 7);
  ASSERT_EQ(fit_uv_hermite_segments_reproj(&sb.b, pl, edge, s.uv.data(), s.derivs.data(),
                                           s.surface.data(), s.curve.data(), s.params.data(), 5, 4,
                                           0.06, 0, 5, &pc, failed.data()),
            0);
  EXPECT_EQ(failed, std::vector<int>{0});
  free_pcurve(&pc);
  // A real miss stays a miss.
  ASSERT_EQ(fit_uv_hermite_segments_reproj(&sb.b, pl, edge, s.uv.data(), s.derivs.data(),
                                           s.surface.data(), s.curve.data(), s.params.data(), 5, 4,
                                           0.01, 0, 5, &pc, failed.data()),
            -1);
  EXPECT_EQ(failed, std::vector<int>{-1});
}

// The fixture above through one run's kept measures, step by step beside the fits that
// measure everything: a repeat takes the kept answers; an edge lifted 0.2 off the plane's
// samples (its exact measure at least 0.1) must miss even though the same fitted uv were
// measured for the first edge; a tighter tolerance misses as before.
TEST(FitUvHermiteSegmentsReproj, KeptMeasuresGiveTheFreshAnswers) {
  surftest::surface_block sb;
  const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  const int pl = surftest::add_plane(sb, o, x, y);
  auto quartic = [&](double lift) {
    return sb.add(GCO_PCURVE, oracle::make_nurbs_pcurve(
                                  4, {0, lift, 0, 1, 0.25, lift, 0, 1, 0.5, lift, 0, 1, 0.75, lift, 0, 1, 1, 1 + lift, 0, 1},
                                  {0, 0, 0, 0, 1, 1, 1, 1}, nullptr, 0));
  };
  const int near = quartic(0.0), lifted = quartic(0.2);
  sample_set s = quartic_samples();
  auto run = [&](int edge, double tol, reproj_error_memo* memo, std::vector<double>* shape) {
    gco::pcurve* pc = nullptr;
    std::vector<int> failed(1, 7);
    const int rc = fit_uv_hermite_segments_reproj(&sb.b, pl, edge, s.uv.data(), s.derivs.data(),
                                                  s.surface.data(), s.curve.data(),
                                                  s.params.data(), 5, 4, tol, 0, 5, &pc,
                                                  failed.data(), memo);
    shape->assign(failed.begin(), failed.end());
    if (pc) {
      shape->insert(shape->end(), pc->points, pc->points + 4 * pc->npoints);
      shape->insert(shape->end(), pc->knots, pc->knots + pc->npoints + pc->degree - 1);
      free_pcurve(&pc);
    }
    return rc;
  };
  const struct {
    int edge;
    double tol;
    int rc;
  } steps[] = {{near, 0.06, 0}, {near, 0.06, 0}, {lifted, 0.06, -1}, {near, 0.01, -1},
               {near, 0.06, 0}};
  reproj_error_memo memo;
  for (const auto& st : steps) {
    SCOPED_TRACE(testing::Message() << "edge " << st.edge << " at " << st.tol);
    std::vector<double> fresh, kept;
    reproj_error_memo_on = 0;
    const int rc_fresh = run(st.edge, st.tol, &memo, &fresh);
    reproj_error_memo_on = 1;
    EXPECT_EQ(run(st.edge, st.tol, &memo, &kept), rc_fresh);
    EXPECT_EQ(rc_fresh, st.rc);
    EXPECT_TRUE(kept == fresh);
  }
  EXPECT_FALSE(memo.kept.empty());
}

TEST(SpansFailedAtPoles, Table) {
  const double box[4] = {-1, -2, 1, 2};
  const std::vector<double> uv = {-1.0005, 0.3, 0.0, 0.0, 0.5, 2.0};  // N = 3 (ends only read)
  struct pole_case {
    const char* what;
    std::vector<int> failed;
    int nfailed, ucode, vcode, rc;
  };
  const std::vector<pole_case> cases = {
      {"three failed spans", {-1, -1, -1}, 3, 3, 3, -1},
      {"first span at the umin pole", {-1, 0, 0}, 1, 1, 0, 0},
      {"first span, no pole there", {-1, 0, 0}, 1, 2, 0, -1},
      {"last span at the vmax pole", {0, 0, -1}, 1, 0, 2, 0},
      {"both end spans at their poles", {-1, 0, -1}, 2, 1, 2, 0},
      {"an inner span", {0, -1, 0}, 1, 3, 3, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(spans_failed_at_poles(uv.data(), 3, c.nfailed, c.failed.data(), 4, 0.001, c.ucode,
                                    c.vcode, box),
              c.rc);
  }
}

// Samples of the circle z = 1 of the cylinder of radius 2 (an arc conic, angle parameter):
// uv = (1, angle) in closed form.
struct cylinder_arc {
  surftest::surface_block sb;
  int cyl = -1, arc = -1;
  cylinder_arc() {
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
    const double c[3] = {0, 0, 1};
    cyl = surftest::add_cylinder(sb, 2.0, o, x, z);
    arc = sb.add(GCO_CONIC, surftest::arc(c, 2.0, x, y, 0.0, 3.0));
  }
  uv_fit_samples samples(const std::vector<double>& breaks) {
    uv_fit_samples s;
    s.breaks = breaks;
    for (size_t l = 0; l + 1 < breaks.size(); ++l)
      for (int j = l == 0 ? 0 : 1; j <= 4; ++j) {
        const double t = breaks[l] + j * (breaks[l + 1] - breaks[l]) / 4;
        double s9[9];
        cylinder2(1.0, t, s9);
        s.params.push_back(t);
        s.curve.insert(s.curve.end(), {s9[0], s9[1], 1.0, s9[6], s9[7], 0.0});
        s.surface.insert(s.surface.end(), s9, s9 + 9);
        s.uv.insert(s.uv.end(), {1.0, t});
      }
    s.derivs.assign(s.uv.size(), 0.0);
    s.failed.assign(breaks.size() - 1, 0);
    return s;
  }
};

void expect_on_arc(const uv_fit_samples& s) {
  for (size_t i = 0; i < s.params.size(); ++i) {
    EXPECT_NEAR(s.uv[2 * i], 1.0, 1e-9) << i;
    EXPECT_NEAR(s.uv[2 * i + 1], s.params[i], 1e-9) << i;
    EXPECT_NEAR(s.surface[9 * i], 2 * std::cos(s.params[i]), 1e-9) << i;
  }
}

TEST(RefineUvSpans, QuarterAndHalveFailedSpans) {
  cylinder_arc f;
  uv_fit_samples s = f.samples({0.0, 0.8, 1.6});
  s.failed = {0, -1};
  ASSERT_EQ(refine_uv_spans(&f.sb.b, f.cyl, f.arc, 0, 4, &s, 4, nullptr), 0);
  const std::vector<double> quarter = {0.0, 0.8, 1.0, 1.2, 1.4, 1.6};
  ASSERT_EQ(s.breaks.size(), quarter.size());
  for (size_t i = 0; i < quarter.size(); ++i) EXPECT_NEAR(s.breaks[i], quarter[i], 1e-12);
  ASSERT_EQ(s.params.size(), 21u);
  for (int i = 0; i < 21; ++i) EXPECT_NEAR(s.params[i], i < 5 ? 0.2 * i : 0.8 + 0.05 * (i - 4), 1e-12);
  expect_on_arc(s);
  // Later passes halve.
  uv_fit_samples h = f.samples({0.0, 0.8, 1.6});
  h.failed = {-1, 0};
  ASSERT_EQ(refine_uv_spans(&f.sb.b, f.cyl, f.arc, 3, 4, &h, 4, nullptr), 0);
  const std::vector<double> halves = {0.0, 0.4, 0.8, 1.6};
  ASSERT_EQ(h.breaks.size(), halves.size());
  for (size_t i = 0; i < halves.size(); ++i) EXPECT_NEAR(h.breaks[i], halves[i], 1e-12);
  ASSERT_EQ(h.params.size(), 13u);
  expect_on_arc(h);
  // Past the span limit nothing changes.
  uv_fit_samples lim = f.samples({0.0, 0.8, 1.6});
  lim.failed = {-1, 0};
  lim.max_spans = 2;
  EXPECT_EQ(refine_uv_spans(&f.sb.b, f.cyl, f.arc, 3, 4, &lim, 4, nullptr), -1);
  EXPECT_EQ(lim.breaks.size(), 3u);
  EXPECT_EQ(lim.params.size(), 9u);
}

// Halving a failed span over a surface with a C0 knot line: the new sample of the interval
// that the line crosses well inside sits on the line, the others at interval midpoints.
TEST(RefineUvSpans, NewSampleOnKnotLine) {
  surftest::surface_block sb;
  const int id = surftest::add_psurface(sb, oracle::c0_line_patch());
  const double uv0[2] = {0.2, 0.4}, uv1[2] = {0.7, 0.6};
  double A[3], B[3];
  ASSERT_EQ(eval_surface_points(&sb.b, id, 1, uv0, A), 0);
  ASSERT_EQ(eval_surface_points(&sb.b, id, 1, uv1, B), 0);
  gco::pcurve* chord = nullptr;
  ASSERT_EQ(create_line_pcurve(A[0], A[1], A[2], B[0], B[1], B[2], &chord), 0);
  const int cid = sb.add(GCO_PCURVE, chord);
  uv_fit_samples s;
  s.breaks = {0.0, 1.0};
  for (int j = 0; j <= 4; ++j) {
    const double t = 0.25 * j;
    const double C[6] = {A[0] + t * (B[0] - A[0]), A[1] + t * (B[1] - A[1]), A[2] + t * (B[2] - A[2]),
                         B[0] - A[0], B[1] - A[1], B[2] - A[2]};
    double s9[9], uv[2] = {uv0[0] + t * (uv1[0] - uv0[0]), uv0[1] + t * (uv1[1] - uv0[1])};
    ASSERT_EQ(project_point_to_surface(C, &sb.b, id, 1e-9, 1, 1, s9, uv), 0);
    s.params.push_back(t);
    s.curve.insert(s.curve.end(), C, C + 6);
    s.surface.insert(s.surface.end(), s9, s9 + 9);
    s.uv.insert(s.uv.end(), uv, uv + 2);
  }
  s.derivs.assign(10, 0.0);
  s.failed = {-1};
  // The line u = 0.5 lies between samples 2 and 3, well inside that interval.
  ASSERT_LT(s.uv[4], 0.5);
  ASSERT_GT(s.uv[6], 0.5);
  surface_knot_lines kl;
  ASSERT_EQ(build_surface_knot_lines(&sb.b, id, &kl), 0);
  ASSERT_EQ(refine_uv_spans(&sb.b, id, cid, 5, 4, &s, 4, &kl), 0);
  free_fit_arrays(&kl);
  ASSERT_EQ(s.params.size(), 9u);
  EXPECT_EQ(s.breaks.size(), 3u);
  EXPECT_NEAR(s.uv[2 * 5], 0.5, 10 * 5e-8);
  EXPECT_GT(std::fabs(s.params[5] - 0.625), 1e-3);
  EXPECT_NEAR(s.params[1], 0.125, 1e-12);
  EXPECT_NEAR(s.params[7], 0.875, 1e-12);
}

TEST(FitUvIsoLine, CircleOfCylinder) {
  cylinder_arc f;
  uv_fit_samples s = f.samples({0.0, 0.8});
  std::vector<double> pts;
  for (size_t i = 0; i < s.params.size(); ++i) pts.insert(pts.end(), &s.surface[9 * i], &s.surface[9 * i] + 3);
  gco::pcurve* pc = nullptr;
  ASSERT_EQ(fit_uv_iso_line(&f.sb.b, f.cyl, f.arc, pts.data(), s.uv.data(), 5, 1e-6, &pc), 0);
  EXPECT_EQ(pc->degree, 1);
  free_pcurve(&pc);
  s.uv[4] = 1.5;  // an interior sample far off in u, and no constant coordinate at the ends
  s.uv[0] = 1.2;
  s.uv[8] = 0.7;
  EXPECT_EQ(fit_uv_iso_line(&f.sb.b, f.cyl, f.arc, pts.data(), s.uv.data(), 5, 1e-6, &pc), -1);
}

TEST(DumpUvFitFailure, OnlyWhenAskedFor) {
  cylinder_arc f;
  const double c[6] = {1, 2, 3, 4, 5, 6}, p[6] = {1, 2, 3, 4, 5, 6}, uv[4] = {0.5, 0.25, 1, 2};
  {
    testlog::captured_log log;
    setenv("DEBUG_FIX_SOLID", "OFF", 1);
    dump_uv_fit_failure(&f.sb.b, f.cyl, f.arc, c, p, uv, 2);
    EXPECT_EQ(log.text().find("UV"), std::string::npos);
  }
  {
    testlog::captured_log log;
    setenv("DEBUG_FIX_SOLID", "1", 1);
    dump_uv_fit_failure(&f.sb.b, f.cyl, f.arc, c, p, uv, 2);
    const std::string t = log.text();
    EXPECT_NE(t.find("X 0.500000 Y 0.250000,"), std::string::npos);
    EXPECT_NE(t.find("Curve and surface normal points relative to surface origin"), std::string::npos);
    EXPECT_NE(t.find("X 4.000000 Y 5.000000 Z 6.000000,   X 4.000000 Y 5.000000 Z 6.000000,"),
              std::string::npos);
    EXPECT_NE(t.find("Surface " + std::to_string(f.cyl)), std::string::npos);
  }
  unsetenv("DEBUG_FIX_SOLID");
}

}  // namespace
