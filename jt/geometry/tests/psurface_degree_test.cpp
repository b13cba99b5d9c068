// Surface degree reduction against Open CASCADE's evaluation of the input surfaces (built and
// degree-elevated by Open CASCADE) and against the sphere's closed form.

#include "jt/geometry/psurface_degree.h"

#include <gtest/gtest.h>

#include <GeomConvert.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <cmath>
#include <cstdlib>
#include <gp_Ax3.hxx>
#include <random>
#include <string>
#include <vector>

#include "geometry/curves/knots.h"
#include "platform/parasolid/occt/records.h"
#include "support/occt_reduction.h"
#include "testsupport/run_log_capture.h"

namespace {

using reduction::occt_surface;
using reduction::sided_d1;
using reduction::surface_record;

// Nonzero in each coordinate, so a reduction that reset the origin fails the check in
// ElevatedBicubicReducesToItself.
const double kOrigin[3] = {-1.0, 0.5, 0.25};

// Owns a record and frees it also when an ASSERT leaves the test early. The reducing functions
// take the pointer itself and change the record in place, so the holder stays valid after them.
// Copying is barred because two holders would free one record twice.
struct psurface_holder {
  gco::psurface* s;
  explicit psurface_holder(gco::psurface* p) : s(p) {}
  ~psurface_holder() {
    if (s) free_psurface(&s);
  }
  psurface_holder(const psurface_holder&) = delete;
  psurface_holder& operator=(const psurface_holder&) = delete;
};

// DEG_RED_PSURF set for the life of the object.
struct diagnostics_on {
  diagnostics_on() { setenv("DEG_RED_PSURF", "1", 1); }
  // Runs also when an ASSERT returns early, so no later test inherits the variable.
  ~diagnostics_on() { unsetenv("DEG_RED_PSURF"); }
};

double dist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}
double len(const double* a) { return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]); }

// Poles as x, y, z triples over the unit square with u running fastest: nu = 4 gives x near 0,
// 1/3, 2/3 and 1. Both counts must be at least 2, since nu - 1 and nv - 1 are divisors. The fixed
// seed repeats the same poles on each call, and jitter 0 leaves the regular grid.
std::vector<double> grid_poles(int nu, int nv, double jitter, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> d(-jitter, jitter);
  std::vector<double> p;
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      const double x = (double)i / (nu - 1), y = (double)j / (nv - 1);
      p.insert(p.end(), {x + d(rng), y + d(rng), 0.2 * std::sin(3 * x) * std::cos(2 * y) + d(rng)});
    }
  return p;
}

// Largest distance between the surfaces at count random parameters of the first one's range.
double max_deviation(const Handle(Geom_BSplineSurface) & a, const Handle(Geom_BSplineSurface) & b,
                     int count) {
  double u0, u1, v0, v1;
  // Both surfaces are evaluated over a's range with the same u and v, so b must share a's
  // parametrization. The result is the largest distance sampled, which is a lower bound of the
  // true maximum.
  a->Bounds(u0, u1, v0, v1);
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> f(0.0, 1.0);
  double worst = 0.0;
  for (int i = 0; i < count; ++i) {
    const double u = u0 + (u1 - u0) * f(rng), v = v0 + (v1 - v0) * f(rng);
    worst = std::fmax(worst, a->Value(u, v).Distance(b->Value(u, v)));
  }
  return worst;
}

// Refined values of a direction of a piecewise-Bezier result (stored knots d n values, each
// interior value d times).
std::vector<double> refined(const double* knots, int count, int d) {
  // EXPECT and not ASSERT, because ASSERT cannot leave a function that returns a value. Two cubic
  // spans store the 9 values 0 0 0 t t t 1 1 1, which are 3 different ones, and 3 * 3 = 9.
  EXPECT_EQ(count % d, 0);
  const std::vector<double> t = reduction::distinct(knots, count);
  EXPECT_EQ((int)t.size() * d, count);
  return t;
}

// Before knot removal: the input's point and first derivatives at every refined grid node,
// from each side.
void expect_hermite_grid(const Handle(Geom_BSplineSurface) & in, const gco::psurface& out,
                         double tol) {
  ASSERT_EQ(out.degree_u, 3);
  ASSERT_EQ(out.degree_v, 3);
  // A chain of n cubic Bezier segments has 3n + 1 poles and stores two knots more than poles: two
  // segments give 7 poles and 9 knots.
  const std::vector<double> tu = refined(out.uknots, out.ncols + 2, 3);
  const std::vector<double> tv = refined(out.vknots, out.nrows + 2, 3);
  EXPECT_EQ(out.ncols, 3 * ((int)tu.size() - 1) + 1);
  EXPECT_EQ(out.nrows, 3 * ((int)tv.size() - 1) + 1);
  Handle(Geom_BSplineSurface) r = psk_occt_bspline_surface(out);
  for (size_t c = 0; c < tu.size(); ++c)
    for (size_t k = 0; k < tv.size(); ++k)
      for (int su : {-1, 1})
        for (int sv : {-1, 1}) {
          // On the border one side lies outside the surface and is left out: a corner is checked
          // from one quadrant, another border node from two, an inner node from all four.
          if ((c == 0 && su < 0) || (c + 1 == tu.size() && su > 0)) continue;
          if ((k == 0 && sv < 0) || (k + 1 == tv.size() && sv > 0)) continue;
          double p0[3], u0[3], v0[3], p1[3], u1[3], v1[3];
          sided_d1(in, tu[c], tv[k], su, sv, p0, u0, v0);
          sided_d1(r, tu[c], tv[k], su, sv, p1, u1, v1);
          EXPECT_LT(dist(p0, p1), tol) << tu[c] << " " << tv[k];
          EXPECT_LT(dist(u0, u1), tol * (1 + len(u0))) << tu[c] << " " << tv[k] << " " << su;
          EXPECT_LT(dist(v0, v1), tol * (1 + len(v0))) << tu[c] << " " << tv[k] << " " << sv;
        }
}

// A 16 x 3 surface (two spans each way) and a rational 2 x 2 sphere patch (radius 1.5).
Handle(Geom_BSplineSurface) degree16x3() {
  // The multiplicities must add up to poles + degree + 1: 17 + 1 + 17 = 18 + 16 + 1 in u and 4 + 1
  // + 4 = 5 + 3 + 1 in v.
  return occt_surface(16, 3, 18, 5, grid_poles(18, 5, 0.03, 5), {}, {0, 0.5, 1}, {17, 1, 17},
                      {0, 0.4, 1}, {4, 1, 4});
}
Handle(Geom_BSplineSurface) sphere_patch() {
  Handle(Geom_SphericalSurface) sph =
      new Geom_SphericalSurface(gp_Ax3(gp_Pnt(0.2, -0.3, 0.1), gp_Dir(0, 0, 1)), 1.5);
  // The ranges are angles in radians. The patch keeps clear of the sphere's poles at v = -pi/2 and
  // pi/2, where the u derivative vanishes.
  Handle(Geom_RectangularTrimmedSurface) patch =
      new Geom_RectangularTrimmedSurface(sph, 0.3, 1.6, 0.1, 0.9);
  return GeomConvert::SurfaceToBSplineSurface(patch);
}

TEST(ReducePsurfaceDegree, LowDegreesUnchangedReportStillWritten) {
  // Neither pair goes beyond degree 3, so there is nothing to reduce.
  const int degrees[2][2] = {{3, 3}, {2, 1}};
  for (const auto& d : degrees) {
    const int du = d[0], dv = d[1];
    SCOPED_TRACE(du * 10 + dv);
    Handle(Geom_BSplineSurface) s =
        occt_surface(du, dv, du + 1, dv + 1, grid_poles(du + 1, dv + 1, 0.0, 1), {}, {0, 1},
                     {du + 1, du + 1}, {0, 1}, {dv + 1, dv + 1});
    psurface_holder h(surface_record(s, kOrigin));
    // rows[0] starts one run of x, y, z and weight for all poles, row after row, so a single range
    // copies the net: 4 * 4 * 4 = 64 doubles for degrees 3 x 3.
    const std::vector<double> pts(h.s->rows[0], h.s->rows[0] + 4 * h.s->ncols * h.s->nrows);
    diagnostics_on on;
    testsupport::run_log_capture log;
    ASSERT_EQ(reduce_psurface_degree(h.s, 0.01), 0);
    EXPECT_TRUE(log.has("----------- GCO PSURFACE DERIVATIVES -----------\n"));
    EXPECT_FALSE(log.has("Comparing original and new surfaces"));
    EXPECT_EQ(h.s->degree_u, du);
    EXPECT_EQ(h.s->degree_v, dv);
    EXPECT_EQ(std::vector<double>(h.s->rows[0], h.s->rows[0] + pts.size()), pts);
  }
}

TEST(ReducePsurfaceDegree, ElevatedBicubicReducesToItself) {
  Handle(Geom_BSplineSurface) cubic =
      occt_surface(3, 3, 4, 4, grid_poles(4, 4, 0.1, 2), {}, {0, 1}, {4, 4}, {0, 1}, {4, 4});
  // IncreaseDegree works in place, so it is applied to a copy and cubic stays the reference. Copy
  // returns a handle of the base geometry type, hence the DownCast.
  Handle(Geom_BSplineSurface) high = Handle(Geom_BSplineSurface)::DownCast(cubic->Copy());
  high->IncreaseDegree(16, 16);
  psurface_holder h(surface_record(high, kOrigin));
  ASSERT_EQ(reduce_psurface_degree(h.s, 0.01), 0);
  EXPECT_EQ(h.s->degree_u, 3);
  EXPECT_EQ(h.s->degree_v, 3);
  EXPECT_EQ(h.s->ncols, 4);
  EXPECT_EQ(h.s->nrows, 4);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(h.s->origin[i], kOrigin[i]);
  // The elevated surface is still exactly a bicubic, so the result must match it to rounding, far
  // below the 0.01 that the call was allowed.
  EXPECT_LT(max_deviation(cubic, psk_occt_bspline_surface(*h.s), 20000), 1e-9);
}

TEST(ReducePsurfaceDegree, GenuineSurfacesBeforeKnotRemoval) {
  struct surface_case {
    const char* name;
    Handle(Geom_BSplineSurface) s;
  };
  for (const surface_case& c : {surface_case{"degree 16 x 3", degree16x3()},
                                surface_case{"rational sphere patch", sphere_patch()}}) {
    SCOPED_TRACE(c.name);
    psurface_holder h(surface_record(c.s, kOrigin));
    // This stage is tested by itself because knot removal may move the surface within the
    // tolerance; here the grid nodes must still agree to 1e-7.
    ASSERT_EQ(reduce_psurface_degree_pieces(h.s, 0.01), 0);
    EXPECT_EQ(h.s->rational, 0);
    // u is refined beyond its breakpoints (two spans: 7 poles; one span: 4).
    EXPECT_GT(h.s->ncols, c.s->NbUKnots() == 3 ? 7 : 4);
    expect_hermite_grid(c.s, *h.s, 1e-7);
  }
}

TEST(ReducePsurfaceDegree, GenuineSurfacesAfterKnotRemoval) {
  struct surface_case {
    const char* name;
    Handle(Geom_BSplineSurface) s;
  };
  for (const surface_case& c : {surface_case{"degree 16 x 3", degree16x3()},
                                surface_case{"rational sphere patch", sphere_patch()}}) {
    SCOPED_TRACE(c.name);
    psurface_holder h(surface_record(c.s, kOrigin));
    // A record stores poles + degree - 1 knots: 18 + 16 - 1 = 33 in u for the first case, so its
    // last knot has index 32. The end values are copied now because the call changes the knots.
    const int mu = h.s->ncols + h.s->degree_u - 1, mv = h.s->nrows + h.s->degree_v - 1;
    const double ends[4] = {h.s->uknots[0], h.s->uknots[mu - 1], h.s->vknots[0],
                            h.s->vknots[mv - 1]};
    ASSERT_EQ(reduce_psurface_degree(h.s, 0.01), 0);
    EXPECT_EQ(h.s->degree_u, 3);
    EXPECT_EQ(h.s->degree_v, 3);
    EXPECT_EQ(h.s->rational, 0);
    EXPECT_EQ(h.s->uknots[0], ends[0]);
    // With degree 3 there are ncols + 2 knots, so the last one is at ncols + 1. The ends are
    // compared exactly: the parameter range must stay the input's.
    EXPECT_EQ(h.s->uknots[h.s->ncols + 1], ends[1]);
    EXPECT_EQ(h.s->vknots[0], ends[2]);
    EXPECT_EQ(h.s->vknots[h.s->nrows + 1], ends[3]);
    EXPECT_LT(max_deviation(c.s, psk_occt_bspline_surface(*h.s), 2000), 0.01);
  }
  // The sphere patch stays on its sphere.
  psurface_holder h(surface_record(sphere_patch(), kOrigin));
  ASSERT_EQ(reduce_psurface_degree(h.s, 0.01), 0);
  Handle(Geom_BSplineSurface) r = psk_occt_bspline_surface(*h.s);
  double u0, u1, v0, v1;
  r->Bounds(u0, u1, v0, v1);
  for (int i = 0; i <= 40; ++i)
    for (int j = 0; j <= 40; ++j) {
      // Indices 0 and 40 take in the borders. The distance from the centre does not depend on the
      // parametrization, so this checks the shape without the input surface.
      const gp_Pnt p = r->Value(u0 + (u1 - u0) * i / 40, v0 + (v1 - v0) * j / 40);
      EXPECT_NEAR(p.Distance(gp_Pnt(0.2, -0.3, 0.1)), 1.5, 0.01);
    }
}

TEST(ReducePsurfaceDegree, LowDegreeDirectionsCopiedExactly) {
  // Degree 16 x 2 (v: two spans) and 20 x 1 (v: three spans): along v, the result's iso-u
  // curves at the refined u values are the input's (Bezier segments, or the poles as they
  // are), and degree 1 needs no inner poles.
  struct low_case {
    const char* name;
    int dv, nv;
    std::vector<double> vknots;
    std::vector<int> vmults;
  };
  for (const low_case& c : {low_case{"16 x 2", 2, 4, {0, 0.3, 1}, {3, 1, 3}},
                            low_case{"20 x 1", 1, 4, {0, 0.2, 0.7, 1}, {2, 1, 1, 2}}}) {
    SCOPED_TRACE(c.name);
    const int du = c.dv == 2 ? 16 : 20;
    Handle(Geom_BSplineSurface) s =
        occt_surface(du, c.dv, du + 1, c.nv, grid_poles(du + 1, c.nv, 0.02, 9), {}, {0, 1},
                     {du + 1, du + 1}, c.vknots, c.vmults);
    psurface_holder h(surface_record(s, kOrigin));
    ASSERT_EQ(reduce_psurface_degree_pieces(h.s, 0.01), 0);
    EXPECT_EQ(h.s->degree_u, 3);
    EXPECT_EQ(h.s->degree_v, c.dv);
    // For degree 2 the breakpoints 0, 0.3, 1 are stored twice each, 6 values for 5 rows; for
    // degree 1 the four breakpoints are stored once, 4 values for 4 rows.
    const std::vector<double> tv = refined(h.s->vknots, h.s->nrows + c.dv - 1, c.dv);
    // The v direction is not refined, so its breakpoints come back unchanged and are compared
    // exactly below.
    ASSERT_EQ(tv.size(), c.vknots.size());
    for (size_t i = 0; i < tv.size(); ++i) EXPECT_EQ(tv[i], c.vknots[i]);
    EXPECT_EQ(h.s->nrows, ((int)tv.size() - 1) * c.dv + 1);
    const std::vector<double> tu = refined(h.s->uknots, h.s->ncols + 2, 3);
    Handle(Geom_BSplineSurface) r = psk_occt_bspline_surface(*h.s);
    // The close match along v holds at the refined u values; between them, cubic pieces only
    // approximate degree 16 or 20 in u.
    for (double u : tu)
      for (int j = 0; j <= 50; ++j) {
        const double v = j / 50.0;
        EXPECT_LT(r->Value(u, v).Distance(s->Value(u, v)), 1e-9) << u << " " << v;
      }
    if (c.dv == 1) {
      // The rows are the Hermite pieces of the input's rows; nothing else was set.
      for (int row = 0; row < h.s->nrows; ++row)
        for (int col = 0; col < h.s->ncols; ++col) EXPECT_EQ(h.s->rows[row][4 * col + 3], 1.0);
      // The pieces, by now of degree 3 x 1, go through the whole function, and the outcome is
      // measured against the first input s, not against the pieces.
      ASSERT_EQ(reduce_psurface_degree(h.s, 0.01), 0);
      EXPECT_EQ(h.s->degree_u, 3);
      EXPECT_EQ(h.s->degree_v, 1);
      EXPECT_LT(max_deviation(s, psk_occt_bspline_surface(*h.s), 2000), 0.01);
    }
  }
}

TEST(ReducePsurfaceDegree, Failures) {
  // A degree-1 direction whose stored knots repeat a value: its iso curves have more poles
  // than the new net has rows. Nothing changes.
  // (Open CASCADE takes no such knots: the record is made directly.)
  const std::vector<double> g = grid_poles(17, 4, 0.02, 4);
  std::vector<double> xyzw;
  for (size_t i = 0; i < g.size(); i += 3) xyzw.insert(xyzw.end(), {g[i], g[i + 1], g[i + 2], 1.0});
  std::vector<double> uk(16, 0.0);
  uk.insert(uk.end(), 16, 1.0);
  // Three different breakpoints give two segments and so, with degree 1, three rows in the new
  // net, while each iso curve along v brings four poles.
  const std::vector<double> vks = {0, 0.5, 0.5, 1};
  gco::psurface* made = create_psurface(802, 16, 1, 17, 4, xyzw.data(), 0.0, uk.data(), vks.data(),
                                        kOrigin, 0, 0, 0, 0, 0, 0, 0);
  ASSERT_NE(made, nullptr);
  psurface_holder h(made);
  const std::vector<double> pts(h.s->rows[0], h.s->rows[0] + 4 * h.s->ncols * h.s->nrows);
  const std::vector<double> vk(h.s->vknots, h.s->vknots + h.s->nrows);
  testsupport::run_log_capture log;
  EXPECT_EQ(reduce_psurface_degree(h.s, 0.01), -1);
  EXPECT_TRUE(log.has("Error: iso curve poles do not fit the reduced net\n")) << log.str();
  EXPECT_EQ(h.s->degree_u, 16);
  EXPECT_EQ(h.s->degree_v, 1);
  // Fatal, since the comparison below reads 4 * 17 * 4 doubles and would run past the end of a
  // smaller net.
  ASSERT_EQ(h.s->ncols, 17);
  ASSERT_EQ(h.s->nrows, 4);
  EXPECT_EQ(std::vector<double>(h.s->rows[0], h.s->rows[0] + pts.size()), pts);
  EXPECT_EQ(std::vector<double>(h.s->vknots, h.s->vknots + vk.size()), vk);

  // u knots 5e-8 of the range apart: one breakpoint for the cut into segments (1e-7), two for
  // the knot merge (1e-8), so the refined list would not hold every merged breakpoint.
  std::vector<double> xyzw2;
  const std::vector<double> g2 = grid_poles(19, 2, 0.02, 6);
  for (size_t i = 0; i < g2.size(); i += 3)
    xyzw2.insert(xyzw2.end(), {g2[i], g2[i + 1], g2[i + 2], 1.0});
  std::vector<double> uk2(16, 0.0);
  // The count is right, 16 + 2 + 16 = 34 = 19 + 16 - 1, so only the spacing is at issue. The range
  // is 1, which puts the gap of 5e-8 between the two tolerances.
  uk2.insert(uk2.end(), {0.5, 0.5 + 5e-8});
  uk2.insert(uk2.end(), 16, 1.0);
  const std::vector<double> vk2 = {0, 1};
  psurface_holder h2(create_psurface(802, 16, 1, 19, 2, xyzw2.data(), 0.0, uk2.data(), vk2.data(),
                                     kOrigin, 0, 0, 0, 0, 0, 0, 0));
  ASSERT_NE(h2.s, nullptr);
  testsupport::run_log_capture log2;
  EXPECT_EQ(reduce_psurface_degree(h2.s, 0.01), -1);
  EXPECT_TRUE(
      log2.has("Error: Number of Bezier segments does not agree with psurface knot vector\n"))
      << log2.str();
  EXPECT_EQ(h2.s->degree_u, 16);
  EXPECT_EQ(h2.s->ncols, 19);
  // The record holds the pole values as they were passed in, so the input list itself serves as
  // the copy to compare with.
  EXPECT_EQ(std::vector<double>(h2.s->rows[0], h2.s->rows[0] + xyzw2.size()), xyzw2);
}

TEST(ReducePsurfaceDegree, DiagnosticsLeaveTheResultAlone) {
  Handle(Geom_BSplineSurface) s = degree16x3();
  // Two records of one surface: plain is reduced outside the scope of diagnostics_on, diag inside
  // it, and their nets must agree exactly.
  psurface_holder plain(surface_record(s, kOrigin)), diag(surface_record(s, kOrigin));
  ASSERT_EQ(reduce_psurface_degree(plain.s, 0.01), 0);
  {
    diagnostics_on on;
    testsupport::run_log_capture log;
    ASSERT_EQ(reduce_psurface_degree(diag.s, 0.01), 0);
    const std::string text = log.str();
    EXPECT_NE(text.find("Comparing original and new surfaces at 50 points across main diagonal\n"),
              std::string::npos);
    EXPECT_NE(text.find("Patch(0,0), uv = ("), std::string::npos);
    // The points are numbered from 0, so 49 is the last of the 50.
    EXPECT_NE(text.find("  New      pt[49] = ("), std::string::npos);
    EXPECT_EQ(text.find("* Difference"), std::string::npos);
    // The derivative reports of the input and of the result.
    EXPECT_NE(text.find("Degree in u-direction:  16\n"), std::string::npos);
    EXPECT_NE(text.find("Degree in u-direction:  3\n"), std::string::npos);
  }
  ASSERT_EQ(diag.s->ncols, plain.s->ncols);
  ASSERT_EQ(diag.s->nrows, plain.s->nrows);
  EXPECT_EQ(
      std::vector<double>(diag.s->rows[0], diag.s->rows[0] + 4 * diag.s->ncols * diag.s->nrows),
      std::vector<double>(plain.s->rows[0],
                          plain.s->rows[0] + 4 * plain.s->ncols * plain.s->nrows));
}

}  // namespace
