// Surface trimming: the kept range evaluates as before, the record rules, the failures.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "gco/records/conic.h"
#include "gco/records/rsurface.h"
#include "geometry/surfaces/psurface_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/surface_trim.h"
#include "support/log_capture.h"
#include "support/occt_oracle.h"
#include "support/surface_fixtures.h"

namespace {

using namespace surftest;

struct ps_holder {
  gco::psurface* s;
  explicit ps_holder(gco::psurface* p) : s(p) {}
  ~ps_holder() {
    if (s) free_psurface(&s);
  }
};

// Largest distance between the two surfaces over a grid of the box [u0, u1] x [v0, v1].
double max_gap(const gco::psurface* a, const gco::psurface* b, double u0, double u1, double v0,
               double v1) {
  std::vector<double> uv;
  for (int i = 0; i <= 12; ++i)
    for (int j = 0; j <= 12; ++j) {
      uv.push_back(u0 + (u1 - u0) * i / 12.0);
      uv.push_back(v0 + (v1 - v0) * j / 12.0);
    }
  const int n = (int)uv.size() / 2;
  std::vector<double> pa((size_t)n * 3), pb((size_t)n * 3);
  EXPECT_EQ(eval_psurface_points(a, n, uv.data(), pa.data()), 0);
  EXPECT_EQ(eval_psurface_points(b, n, uv.data(), pb.data()), 0);
  double worst = 0.0;
  for (int k = 0; k < n; ++k) worst = std::max(worst, distance(&pa[3 * k], &pb[3 * k]));
  return worst;
}

// Kinds n (rational, repeated knots), s and z: after trimming in u and then in v the surface
// evaluates as before at the same parameters over the kept range.
TEST(SurfaceTrim, PsurfaceKeepsItsShapeOnTheKeptRange) {
  std::mt19937 rng(21);
  struct kind_case {
    char kind;
    gco::psurface* s;
  };
  std::vector<kind_case> cases = {
      {'n', oracle::random_nurbs_psurface(rng, 3, 2, 8, 6, true, true)},
      {'n', oracle::random_nurbs_psurface(rng, 1, 4, 5, 7, false, true)},
      {'s', oracle::make_psurface('s', 3, 2, 7, 5, oracle::random_points(rng, 35, 5, true), {}, {},
                                  nullptr, 1)},
      {'z', oracle::make_psurface('z', 3, 3, 4, 4, oracle::random_points(rng, 16, 5, false), {},
                                  {}, nullptr, 0)},
  };
  for (kind_case& c : cases) {
    SCOPED_TRACE(std::string("kind ") + c.kind);
    ps_holder orig(c.s);
    gco::psurface* src = orig.s;
    ps_holder cut(copy_psurface(&src));
    ASSERT_NE(cut.s, nullptr);
    cut.s->rational = orig.s->rational;
    double box[4];
    psurface_param_box(orig.s, box);
    const double u0 = box[0] + 0.23 * (box[2] - box[0]), u1 = box[0] + 0.71 * (box[2] - box[0]);
    const double v0 = box[1] + 0.37 * (box[3] - box[1]), v1 = box[1] + 0.88 * (box[3] - box[1]);
    ASSERT_EQ(psurface_trim_u(cut.s, u0, u1), 0);
    ASSERT_EQ(psurface_trim_v(cut.s, v0, v1), 0);
    double nb[4];
    psurface_param_box(cut.s, nb);
    EXPECT_NEAR(nb[0], u0, 1e-12);
    EXPECT_NEAR(nb[2], u1, 1e-12);
    EXPECT_NEAR(nb[1], v0, 1e-12);
    EXPECT_NEAR(nb[3], v1, 1e-12);
    EXPECT_LT(max_gap(orig.s, cut.s, u0, u1, v0, v1), 1e-10 * oracle::net_size(*orig.s));
    EXPECT_EQ(cut.s->kind, 'n');
  }
}

TEST(SurfaceTrim, SingleSpanCubicGetsTheTrimmedKnots) {
  std::mt19937 rng(2);
  ps_holder h(oracle::make_psurface('n', 3, 1, 4, 2, oracle::random_points(rng, 8, 3, false),
                                    {0, 0, 0, 1, 1, 1}, {0, 1}, nullptr, 0));
  h.s->uclosed = 1;
  h.s->vclosed = 1;
  h.s->closure_cache = 5;
  ASSERT_EQ(psurface_trim_u(h.s, 0.25, 0.75), 0);
  EXPECT_EQ(h.s->ncols, 4);
  const double want[6] = {0.25, 0.25, 0.25, 0.75, 0.75, 0.75};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(h.s->uknots[i], want[i], 1e-15);
  EXPECT_EQ(h.s->uclosed, 0);
  EXPECT_EQ(h.s->vclosed, 1);
  EXPECT_EQ(h.s->closure_cache, 0);
}

// An end within 1e-7 of the knot range of an interior knot cuts at that knot and moves the
// end to first order: the end knots carry the requested value, and the end row matches the
// surface there.
TEST(SurfaceTrim, EndNextToAKnotSnapsAndIsCorrected) {
  std::mt19937 rng(4);
  ps_holder orig(oracle::make_psurface('n', 3, 1, 6, 2, oracle::random_points(rng, 12, 3, false),
                                       {0, 0, 0, 2, 3, 5, 5, 5}, {0, 1}, nullptr, 0));
  gco::psurface* src = orig.s;
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side == 0 ? "end" : "start");
    ps_holder cut(copy_psurface(&src));
    const double req = 2.0 + 2e-7;  // within 1e-7 x 5 of the knot 2
    const int rc = side == 0 ? psurface_trim_u(cut.s, 0.5, req) : psurface_trim_u(cut.s, req, 4.5);
    ASSERT_EQ(rc, 0);
    const int m = cut.s->ncols + 2;
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(cut.s->uknots[side == 0 ? m - 1 - i : i], req);
    const double uv[4] = {req, 0.0, req, 1.0};
    double a[6], b[6];
    ASSERT_EQ(eval_psurface_points(orig.s, 2, uv, a), 0);
    ASSERT_EQ(eval_psurface_points(cut.s, 2, uv, b), 0);
    EXPECT_LT(distance(a, b), 1e-10);
    EXPECT_LT(distance(a + 3, b + 3), 1e-10);
  }
}

TEST(SurfaceTrim, NoChangeAndRefusals) {
  std::mt19937 rng(6);
  ps_holder h(oracle::random_nurbs_psurface(rng, 2, 2, 5, 5, true, false));
  double box[4];
  psurface_param_box(h.s, box);
  // The whole range: nothing happens, the iso cache stays.
  h.s->cache = new gco::psurface_iso_cache();
  gco::psurface_iso_cache* cache = h.s->cache;
  EXPECT_EQ(psurface_trim_u(h.s, box[0], box[2]), 0);
  EXPECT_EQ(h.s->cache, cache);

  gco::psurface* src = h.s;
  ps_holder before(copy_psurface(&src));
  auto unchanged = [&]() {
    EXPECT_EQ(h.s->ncols, before.s->ncols);
    EXPECT_EQ(h.s->nrows, before.s->nrows);
    for (int i = 0; i < h.s->ncols + 1; ++i) EXPECT_EQ(h.s->uknots[i], before.s->uknots[i]);
    EXPECT_EQ(max_gap(h.s, before.s, box[0], box[2], box[1], box[3]), 0.0);
  };
  // Narrower than 1e-4 of the range, or reversed: -1, no message, no change.
  testlog::captured_log log;
  const double r = box[2] - box[0];
  EXPECT_EQ(psurface_trim_u(h.s, box[0] + 0.3 * r, box[0] + 0.3 * r + 1e-5 * r), -1);
  EXPECT_EQ(psurface_trim_u(h.s, box[0] + 0.6 * r, box[0] + 0.3 * r), -1);
  EXPECT_EQ(log.text(), "");
  unchanged();
  // An open end beyond the knot range cannot be cut: the message, and nothing changed
  // (the start, already cut in the work copy, is not kept either).
  EXPECT_EQ(psurface_trim_u(h.s, box[0] + 0.2 * r, box[2] + 0.5 * r), -1);
  EXPECT_NE(log.text().find("Error in parametric trimming of surface"), std::string::npos);
  unchanged();
  EXPECT_EQ(h.s->cache, cache);
}

// A collapsed side is never cut beyond: with the low v side a pole, a range reaching below
// it is cut only at its high end.
TEST(SurfaceTrim, ClampsAtAPole) {
  std::vector<double> pts;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) pts.insert(pts.end(), {r * (c + 1.0), r * 1.0, r * c * 0.3, 1.0});
  ps_holder h(oracle::make_psurface('n', 3, 2, 4, 3, pts, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1},
                                    nullptr, 0));
  ASSERT_EQ(psurface_trim_v(h.s, -1.0, 0.5), 0);
  EXPECT_DOUBLE_EQ(h.s->vknots[0], 0.0);
  EXPECT_DOUBLE_EQ(h.s->vknots[1], 0.0);
  EXPECT_NEAR(h.s->vknots[2], 0.5, 1e-15);
  EXPECT_NEAR(h.s->vknots[3], 0.5, 1e-15);
}

TEST(SurfaceTrim, DispatcherAndGeneratorSurfaces) {
  surface_block sb;
  const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
  const int cyl = add_cylinder(sb, 1.0, o, x, z);
  EXPECT_EQ(trim_surface_u(&sb.b, cyl, 0, 1), 0);
  EXPECT_EQ(trim_surface_v(&sb.b, cyl, 0, 1), 0);
  const int str = sb.add(GCO_STRING, line(o, x));
  EXPECT_EQ(trim_surface_u(&sb.b, str, 0, 1), -1);

  // Ruled surface 0.2..0.6 on curves with extents 0..10 and 5..7.
  const int rs = add_rsurface(sb, 0, gen(GCO_CONIC, arc(o, 1.0, x, y, 0.0, 10.0)),
                              gen(GCO_CONIC, arc(z, 1.0, x, y, 5.0, 7.0)));
  EXPECT_EQ(trim_surface_v(&sb.b, rs, 0, 1), -1);
  ASSERT_EQ(trim_surface_u(&sb.b, rs, 0.2, 0.6), 0);
  auto* r = static_cast<gco::rsurface*>(sb.record(rs));
  auto* c1 = static_cast<gco::conic*>(r->generators[0]->curve);
  auto* c2 = static_cast<gco::conic*>(r->generators[1]->curve);
  EXPECT_NEAR(c1->start_angle, 2.0, 1e-15);
  EXPECT_NEAR(c1->end_angle, 6.0, 1e-15);
  EXPECT_NEAR(c2->start_angle, 5.4, 1e-15);
  EXPECT_NEAR(c2->end_angle, 6.2, 1e-15);

  // Tabulated cylinder and surface of revolution with a NURBS generator: trimming u keeps
  // every point of the kept range where it was.
  const std::vector<double> cubic = {0, 0, 0, 1, 1, 2, 0, 0.7, 3, 1, 1, 1.6, 4, -1, 0, 1,
                                     6, 0, 2, 1};
  const double top[3] = {0.5, 1, 7}, B[3] = {0.3, 0.2, 2};
  const int tc = add_tcylinder(sb, 0.0, 1.0, o, top,
                               gen(GCO_PCURVE, nurbs(3, cubic, {0, 0, 0, 2, 5, 5, 5}, 1)));
  const int sr = add_srevolution(sb, 0.0, 6.0, o, B,
                                 gen(GCO_PCURVE, nurbs(3, cubic, {0, 0, 0, 2, 5, 5, 5}, 1)));
  for (int id : {tc, sr}) {
    std::vector<double> uv;
    for (int i = 0; i <= 10; ++i) uv.insert(uv.end(), {1.1 + 2.5 * i / 10.0, 0.2 + 0.05 * i});
    std::vector<double> a(33), b(33);
    ASSERT_EQ(eval_surface_points(&sb.b, id, 11, uv.data(), a.data()), 0);
    ASSERT_EQ(trim_surface_u(&sb.b, id, 1.1, 3.6), 0);
    ASSERT_EQ(eval_surface_points(&sb.b, id, 11, uv.data(), b.data()), 0);
    for (int k = 0; k < 11; ++k) EXPECT_LT(distance(&a[3 * k], &b[3 * k]), 1e-10);
    int uc, vc;
    double box[4];
    get_surface_range(&sb.b, id, &uc, &vc, box);
    EXPECT_NEAR(box[0], 1.1, 1e-12);
    EXPECT_NEAR(box[2], 3.6, 1e-12);
  }
  // The tabulated cylinder's v trim moves its directrix: points keep their place.
  {
    std::vector<double> uv;
    for (int i = 0; i <= 10; ++i) uv.insert(uv.end(), {1.5 + 0.1 * i, 0.25 + 0.05 * i});
    std::vector<double> a(33), b(33);
    ASSERT_EQ(eval_surface_points(&sb.b, tc, 11, uv.data(), a.data()), 0);
    ASSERT_EQ(trim_surface_v(&sb.b, tc, 0.25, 0.75), 0);
    ASSERT_EQ(eval_surface_points(&sb.b, tc, 11, uv.data(), b.data()), 0);
    for (int k = 0; k < 11; ++k) EXPECT_LT(distance(&a[3 * k], &b[3 * k]), 1e-12);
  }
  ASSERT_EQ(trim_surface_v(&sb.b, sr, 1.0, 2.0), 0);
  auto* s = static_cast<gco::srevolution*>(sb.record(sr));
  EXPECT_EQ(s->start_angle, 1.0);
  EXPECT_EQ(s->end_angle, 2.0);

  testlog::captured_log log;
  gco::generator* g = create_generator(-1);  // a point
  double a0 = 7, a1 = 7;
  EXPECT_EQ(get_generator_extents(g, &a0, &a1), -1);
  EXPECT_EQ(a0, 7.0);
  EXPECT_NE(log.text().find("- unsupported generator curve type 1"), std::string::npos);
  free_generator(&g);
}

}  // namespace
