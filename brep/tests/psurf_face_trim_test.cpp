// Trims of a face's psurface to the face's range, on a polynomial surface
// S(u, v) = (u, v, f(u) + g(v)) (cubic f, quadratic g) held exactly by its B-spline net over
// any knot vector, so every sample, kept or extended, has a closed form: cuts at the
// enclosing knots, at lo - 0.001 R without interior knots, at C0 knots within the margin the
// tolerant-modelling setting gives, extensions by 5e-5 R where the face reaches an end, and
// the refusals that leave the surface bit for bit as it was.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/layer_services.h"
#include "brep/prep/psurf_face_trim.h"
#include "brep/prep/tcyl_axis.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/face.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "geometry/surfaces/psurface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/uv_lines.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"

namespace {

double f(double u) { return 0.2 + 0.3 * u - 0.15 * u * u + 0.04 * u * u * u; }
double g(double v) { return -0.1 * v + 0.25 * v * v; }

// Blossoms of the coordinates: x = u (degree 3), y = v (degree 2), f and g.
double blossom_f(double a, double b, double c) {
  return 0.2 + 0.3 * (a + b + c) / 3 - 0.15 * (a * b + a * c + b * c) / 3 + 0.04 * a * b * c;
}
double blossom_g(double a, double b) { return -0.1 * (a + b) / 2 + 0.25 * a * b; }

// Stored knots (outermost left out) in u (degree 3) and v (degree 2).
gco::psurface* polynomial_surface(const std::vector<double>& uk, const std::vector<double>& vk,
                                  int uclosed) {
  const int nc = (int)uk.size() - 2, nr = (int)vk.size() - 1;
  auto U = [&](int i) { return uk[std::max(0, std::min((int)uk.size() - 1, i - 1))]; };
  auto V = [&](int i) { return vk[std::max(0, std::min((int)vk.size() - 1, i - 1))]; };
  std::vector<double> pts;
  for (int r = 0; r < nr; ++r)
    for (int c = 0; c < nc; ++c) {
      // Full-vector knots T[c + 1 .. c + 3] and T[r + 1 .. r + 2].
      const double a = U(c + 1), b = U(c + 2), e = U(c + 3);
      const double p = V(r + 1), q = V(r + 2);
      pts.insert(pts.end(), {(a + b + e) / 3, (p + q) / 2, blossom_f(a, b, e) + blossom_g(p, q), 1.0});
    }
  const double origin[3] = {0.0, 0.0, 0.0};
  return create_psurface(802, 3, 2, nc, nr, pts.data(), 0.0, uk.data(), vk.data(), origin, 0, 0,
                         0, uclosed, 0, 0, 0);
}

// A face of one loop: the rectangle box (umin, vmin, umax, vmax) as four uv lines.
struct face_fixture {
  facefix::fixture_block fb;
  int surface = -1, face = -1;
  face_fixture(gco::psurface* s, const double box[4]) {
    surface = facefix::add_entity(&fb.b, GCO_PSURFACE, 'g', s);
    gco::face* fr = create_face(2100, 0, surface, 1, 4, 1);
    fr->nedges[0] = 4;
    const double c[5][2] = {{box[0], box[1]}, {box[2], box[1]}, {box[2], box[3]},
                            {box[0], box[3]}, {box[0], box[1]}};
    for (int i = 0; i < 4; ++i) create_uv_line(c[i][0], c[i][1], c[i + 1][0], c[i + 1][1], &fr->edgecurve[i]);
    face = facefix::add_entity(&fb.b, GCO_FACE, 'g', fr);
  }
  gco::psurface* surf() { return static_cast<gco::psurface*>(fb.b.slots[surface].record); }
  void range(int dir, double* lo, double* hi) {
    double box[4];
    psurface_param_box(surf(), box);
    *lo = box[dir - 1];
    *hi = box[dir + 1];
  }
};

// Largest distance of the surface from the closed form over the box.
double worst_error(const gco::psurface* s, double u0, double u1, double v0, double v1) {
  double worst = 0.0;
  for (int i = 0; i <= 20; ++i)
    for (int j = 0; j <= 10; ++j) {
      const double uv[2] = {u0 + (u1 - u0) * i / 20, v0 + (v1 - v0) * j / 10};
      double p[3];
      if (eval_psurface_points(s, 1, uv, p) != 0) return 1e9;
      const double want[3] = {uv[0], uv[1], f(uv[0]) + g(uv[1])};
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(p[c] - want[c]));
    }
  return worst;
}

std::vector<double> net_of(const gco::psurface* s) {
  std::vector<double> out;
  for (int r = 0; r < s->nrows; ++r) out.insert(out.end(), s->rows[r], s->rows[r] + 4 * s->ncols);
  out.insert(out.end(), s->uknots, s->uknots + s->ncols + s->degree_u - 1);
  out.insert(out.end(), s->vknots, s->vknots + s->nrows + s->degree_v - 1);
  out.push_back(s->uclosed);
  return out;
}

const std::vector<double> kUKnots = {0, 0, 0, 1, 2, 3, 4, 4, 4};  // interior knots 1, 2, 3
const std::vector<double> kVKnots = {-1, -1, 0.5, 2, 2};

class PsurfFaceTrim : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    install_layer_services();
  }
  void TearDown() override { reset_progress_log(); }
};

// The closed-direction trim, by case: the kept u range (NaN: the face's range widened by
// 5e-5 R at both ends), the result, and the surface equal to the closed form on it.
TEST_F(PsurfFaceTrim, ClosedTrimCases) {
  const double W = NAN;
  struct closed_case {
    const char* name;
    std::vector<double> uk;
    double lo, hi;
    int result;
    double kept_lo, kept_hi;
  };
  const std::vector<double> no_interior = {0, 0, 0, 4, 4, 4};
  const double hi_end = 4 - 0.5e-8 * 3;  // within 1e-8 of the trimmed range [1, 4]
  const std::vector<closed_case> cases = {
      {"middle: cut at the enclosing knots", kUKnots, 1.2, 2.6, 0, 1.0, 3.0},
      {"knots 4e-6 R outside the face", kUKnots, 2.0 + 4e-6, 3.0 - 4e-6, 0, 2.0, 3.0},
      {"knots 4e-6 R inside the face: cut there, then widened", kUKnots, 2.0 - 4e-6, 3.0 + 4e-6,
       1, W, W},
      {"a knot 6e-6 R inside the start is passed over", kUKnots, 2.0 - 6e-6 * 0.6, 2.6, 0, 1.0,
       3.0},
      {"no interior knots: lo - 0.001 R, hi + 0.001 R", no_interior, 1.0, 3.0, 0, 1.0 - 0.002,
       3.0 + 0.002},
      {"reaching the end: widened by 5e-5 R there", kUKnots, 1.2, hi_end, 1, 1.0,
       hi_end + 5e-5 * (hi_end - 1.2)},
  };
  for (const closed_case& c : cases) {
    SCOPED_TRACE(c.name);
    const double box[4] = {c.lo, -0.5, c.hi, 1.5};
    const double R = c.hi - c.lo;
    face_fixture fx(polynomial_surface(c.uk, kVKnots, 1), box);
    EXPECT_EQ(trim_closed_psurf_to_face(&fx.fb.b, fx.face, 1, box), c.result);
    double lo, hi;
    fx.range(1, &lo, &hi);
    EXPECT_NEAR(lo, std::isnan(c.kept_lo) ? c.lo - 5e-5 * R : c.kept_lo, 1e-12);
    EXPECT_NEAR(hi, std::isnan(c.kept_hi) ? c.hi + 5e-5 * R : c.kept_hi, 1e-12);
    EXPECT_EQ(fx.surf()->uclosed, 0);
    EXPECT_LT(worst_error(fx.surf(), lo, hi, -1.0, 2.0), 1e-12);
  }
}

// A surface that already fits, a face on a plane, or a face id that is no face: -1, the
// surface bit for bit as it was.
TEST_F(PsurfFaceTrim, ClosedTrimRefusalsChangeNothing) {
  struct fit_case {
    std::vector<double> uk;
    double lo, hi;
  };
  for (const fit_case& c : {fit_case{kUKnots, 0.0, 4.0}, fit_case{kUKnots, 0.003, 3.997},
                            fit_case{{0, 0, 0, 4, 4, 4}, 0.0005, 3.9995}}) {
    const double box[4] = {c.lo, -0.5, c.hi, 1.5};
    face_fixture fx(polynomial_surface(c.uk, kVKnots, 1), box);
    const std::vector<double> before = net_of(fx.surf());
    EXPECT_EQ(trim_closed_psurf_to_face(&fx.fb.b, fx.face, 1, box), -1) << c.lo;
    EXPECT_EQ(net_of(fx.surf()), before);
    EXPECT_EQ(trim_closed_psurf_to_face(&fx.fb.b, fx.surface, 1, box), -1);
  }
  const double box[4] = {0.2, 0.2, 0.8, 0.8};
  facefix::fixture_block fb;
  const int pl = facefix::add_entity(&fb.b, GCO_PLANE, 'g', create_plane(-1));
  gco::face* fr = create_face(2100, 0, pl, 1, 1, 1);
  const int face = facefix::add_entity(&fb.b, GCO_FACE, 'g', fr);
  EXPECT_EQ(trim_closed_psurf_to_face(&fb.b, face, 1, box), -1);
  EXPECT_EQ(trim_psurf_to_face_c0_knots(&fb.b, face, 1), -1);
  EXPECT_EQ(extend_psurf_to_face(&fb.b, face, 1, box), -1);
}

// C0 knots (1 and 3, multiplicity 3) by the tolerant-modelling setting: with it on, knots
// within 0.01 (0.1 R for a range of 0.1 or less) are cut at and the surface then extended
// to cover the face by 5e-5 R; with it off only knots within 5e-6 R count.
TEST_F(PsurfFaceTrim, C0KnotTrimByTolerantModelling) {
  const std::vector<double> uk = {0, 0, 0, 1, 1, 1, 2, 3, 3, 3, 4, 4, 4};
  struct c0_case {
    const char* name;
    int pstolmodel;
    double lo, hi;
    int result;
    double kept_lo, kept_hi;
  };
  const double W = NAN;
  const double lo4 = 1.0 - 4e-6 * 2, hi4 = 3.0 + 4e-6 * 2;
  const std::vector<c0_case> cases = {
      {"on: knots within 0.01, then widened", 3, 0.995, 3.004, 1, W, W},
      {"on: knots 0.02 inside are not used", 3, 0.98, 3.02, 0, 0.0, 4.0},
      {"off: knots 0.005 inside are not used", 0, 0.995, 3.004, 0, 0.0, 4.0},
      {"off: knots within 5e-6 R, then widened", 0, lo4, hi4, 1, W, W},
      {"on, range below 0.1: within 0.1 R; the end at the next C0 knot", 1, 0.998, 1.05, 1,
       0.998 - 5e-5 * (1.05 - 0.998), 3.0},
      {"on, range below 0.1: 0.1 R is too little at the start", 1, 0.99, 1.05, 1, 0.0, 3.0},
  };
  for (const c0_case& c : cases) {
    SCOPED_TRACE(c.name);
    ps_bridge_options.pstolmodel = c.pstolmodel;
    const double box[4] = {c.lo, -0.5, c.hi, 1.5};
    face_fixture fx(polynomial_surface(uk, kVKnots, 0), box);
    EXPECT_EQ(trim_psurf_to_face_c0_knots(&fx.fb.b, fx.face, 1), c.result);
    double lo, hi;
    fx.range(1, &lo, &hi);
    const double R = c.hi - c.lo;
    EXPECT_NEAR(lo, std::isnan(c.kept_lo) ? c.lo - 5e-5 * R : c.kept_lo, 1e-12);
    EXPECT_NEAR(hi, std::isnan(c.kept_hi) ? c.hi + 5e-5 * R : c.kept_hi, 1e-12);
    double vlo, vhi;
    fx.range(2, &vlo, &vhi);
    EXPECT_EQ(vlo, -1.0);
    EXPECT_EQ(vhi, 2.0);
    EXPECT_LT(worst_error(fx.surf(), lo, hi, -1.0, 2.0), 1e-12);
  }
  // A face without uv curves: 0, nothing done.
  const double box[4] = {0.5, -0.5, 3.5, 1.5};
  face_fixture fx(polynomial_surface(uk, kVKnots, 0), box);
  gco::face* fr = static_cast<gco::face*>(fx.fb.b.slots[fx.face].record);
  for (int i = 0; i < 4; ++i) free_pcurve(&fr->edgecurve[i]);
  const std::vector<double> before = net_of(fx.surf());
  EXPECT_EQ(trim_psurf_to_face_c0_knots(&fx.fb.b, fx.face, 1), 0);
  EXPECT_EQ(net_of(fx.surf()), before);
}

// The extension's closeness: within 1e-8 of the range in u and 2e-7 in v a face that
// reaches an end gets 5e-5 R beyond it, at both ends; farther in, nothing.
TEST_F(PsurfFaceTrim, ExtensionCloseness) {
  struct ext_case {
    int dir;
    double inset;  // fraction of the surface's range the face stops short of each end
    int result;
  };
  for (const ext_case& c : {ext_case{1, 0.5e-8, 1}, ext_case{1, 2e-8, 0}, ext_case{2, 1.5e-7, 1},
                            ext_case{2, 3e-7, 0}, ext_case{1, 0.0, 1}}) {
    SCOPED_TRACE(testing::Message() << "dir " << c.dir << " inset " << c.inset);
    const double urange = 4.0, vrange = 3.0;
    double box[4] = {0.5, -0.5, 3.5, 1.5};
    const double range = c.dir == 1 ? urange : vrange, s0 = c.dir == 1 ? 0.0 : -1.0;
    box[c.dir - 1] = s0 + c.inset * range;
    box[c.dir + 1] = s0 + range - c.inset * range;
    face_fixture fx(polynomial_surface(kUKnots, kVKnots, 0), box);
    EXPECT_EQ(extend_psurf_to_face(&fx.fb.b, fx.face, c.dir, box), c.result);
    double lo, hi;
    fx.range(c.dir, &lo, &hi);
    const double R = box[c.dir + 1] - box[c.dir - 1];
    EXPECT_NEAR(lo, c.result ? box[c.dir - 1] - 5e-5 * R : s0, 1e-12);
    EXPECT_NEAR(hi, c.result ? box[c.dir + 1] + 5e-5 * R : s0 + range, 1e-12);
    double ul, uh, vl, vh;
    fx.range(1, &ul, &uh);
    fx.range(2, &vl, &vh);
    EXPECT_LT(worst_error(fx.surf(), ul, uh, vl, vh), 1e-12);
  }
}

// The cut-and-extend trim itself: a range past both ends of a rational net keeps the
// surface's points on the old range (weights carried), a reversed or too narrow range
// changes nothing.
TEST_F(PsurfFaceTrim, TrimExtendKeepsTheSurfaceOnItsOldRange) {
  gco::psurface* s = polynomial_surface(kUKnots, kVKnots, 1);
  // Weight the net: the same surface in homogeneous form needs its points unchanged only
  // when all weights are equal; equal weights of 2 keep the closed form.
  for (int r = 0; r < s->nrows; ++r)
    for (int c = 0; c < s->ncols; ++c) s->rows[r][4 * c + 3] = 2.0;
  s->rational = 1;
  ASSERT_EQ(psurface_trim_extend(s, 2, -1.2, 2.5), 0);
  double box[4];
  psurface_param_box(s, box);
  EXPECT_EQ(box[1], -1.2);
  EXPECT_EQ(box[3], 2.5);
  EXPECT_LT(worst_error(s, 0.0, 4.0, -1.2, 2.5), 1e-12);
  ASSERT_EQ(psurface_trim_extend(s, 1, 0.5, 4.25), 0);
  psurface_param_box(s, box);
  EXPECT_EQ(box[0], 0.5);
  EXPECT_EQ(box[2], 4.25);
  EXPECT_EQ(s->uclosed, 0);
  EXPECT_LT(worst_error(s, 0.5, 4.25, -1.2, 2.5), 1e-12);
  const std::vector<double> before = net_of(s);
  EXPECT_EQ(psurface_trim_extend(s, 1, 3.0, 3.0), -1);
  EXPECT_EQ(psurface_trim_extend(s, 1, 3.0, 1.0), -1);
  EXPECT_EQ(net_of(s), before);
  free_psurface(&s);
}

// A rational net with unequal weights: a quarter of the cylinder of radius 2 (u the exact
// rational quadratic arc, v straight along z) extended past both ends of u stays on the
// cylinder, its weights continued with its points.
TEST_F(PsurfFaceTrim, RationalExtensionStaysOnTheCircle) {
  const double w = std::sqrt(0.5), r = 2.0;
  std::vector<double> pts;
  for (double z : {0.0, 1.0})
    for (int c = 0; c < 3; ++c) {
      const double x[3] = {r, r, 0.0}, y[3] = {0.0, r, r};
      pts.insert(pts.end(), {x[c], y[c], z, c == 1 ? w : 1.0});
    }
  const std::vector<double> uk = {0, 0, 1, 1}, vk = {0, 1};
  const double origin[3] = {0.0, 0.0, 0.0};
  gco::psurface* s =
      create_psurface(802, 2, 1, 3, 2, pts.data(), 0.0, uk.data(), vk.data(), origin, 0, 0, 1, 0, 0, 0, 0);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(psurface_trim_extend(s, 1, -0.2, 1.3), 0);
  double box[4];
  psurface_param_box(s, box);
  EXPECT_EQ(box[0], -0.2);
  EXPECT_EQ(box[2], 1.3);
  double worst = 0.0;
  for (int i = 0; i <= 30; ++i) {
    const double uv[2] = {-0.2 + 1.5 * i / 30, 0.5};
    double p[3];
    ASSERT_EQ(eval_psurface_points(s, 1, uv, p), 0);
    worst = std::max(worst, std::fabs(std::hypot(p[0], p[1]) - r));
    EXPECT_NEAR(p[2], 0.5, 1e-14);
  }
  EXPECT_LT(worst, 1e-12);
  // The old range maps as before: u = 0.5 is the arc's middle.
  const double mid[2] = {0.5, 0.0};
  double p[3];
  ASSERT_EQ(eval_psurface_points(s, 1, mid, p), 0);
  EXPECT_NEAR(p[0], r * w, 1e-12);
  EXPECT_NEAR(p[1], r * w, 1e-12);
  free_psurface(&s);
}

// A surface whose end weights are nearly 0 cannot be continued past that end (the weight
// would turn negative): the closed trim cuts at the knot enclosing the face's start, then
// reports the failed extension as -1 and keeps the cut, as does the extension itself.
TEST_F(PsurfFaceTrim, FailedExtensionIsReported) {
  testlog::captured_log log;
  gco::psurface* s = polynomial_surface(kUKnots, kVKnots, 1);
  for (int r = 0; r < s->nrows; ++r) s->rows[r][4 * (s->ncols - 1) + 3] = 1e-12;
  s->rational = 1;
  const double box[4] = {1.2, -0.5, 4.0, 1.5};
  face_fixture fx(s, box);
  EXPECT_EQ(trim_closed_psurf_to_face(&fx.fb.b, fx.face, 1, box), -1);
  double lo, hi;
  fx.range(1, &lo, &hi);
  EXPECT_EQ(lo, 1.0);
  EXPECT_EQ(hi, 4.0);
  EXPECT_EQ(fx.surf()->uclosed, 0);
  const std::vector<double> before = net_of(fx.surf());
  EXPECT_EQ(extend_psurf_to_face(&fx.fb.b, fx.face, 1, box), -1);
  EXPECT_EQ(net_of(fx.surf()), before);
  EXPECT_NE(log.text().find("Error in parametric trimming of surface"), std::string::npos);
}

// The sweep axis of a tabulated cylinder: unit direction and the two extents; refused for
// two equal points, a directrix of three points or of two sections.
TEST(TcylAxis, DirectionExtentsAndRefusals) {
  auto make = [](std::vector<std::vector<double>> sections) {
    gco::tcylinder* tc = create_tcylinder(0);
    gco::string* s = new gco::string;
    s->nsections = (int16_t)sections.size();
    s->sections = new gco::string_section[sections.size()];
    for (size_t i = 0; i < sections.size(); ++i) {
      s->sections[i].npoints = (int16_t)(sections[i].size() / 3);
      s->sections[i].points = new double[sections[i].size()];
      for (size_t k = 0; k < sections[i].size(); ++k) s->sections[i].points[k] = sections[i][k];
    }
    tc->directrix = create_generator(0);
    tc->directrix->curve_type = GCO_STRING;
    tc->directrix->curve = s;
    return tc;
  };
  gco::tcylinder* tc = make({{1, 2, 3, 4, 6, 3}});
  double d[3], a = -9, b = -9;
  ASSERT_EQ(get_tcyl_axis(tc, d, &a, &b), 0);
  EXPECT_NEAR(d[0], 0.6, 1e-15);
  EXPECT_NEAR(d[1], 0.8, 1e-15);
  EXPECT_EQ(d[2], 0.0);
  EXPECT_NEAR(a, 0.6 * 1 + 0.8 * 2, 1e-15);
  EXPECT_NEAR(b, 0.6 * 4 + 0.8 * 6, 1e-15);
  EXPECT_NEAR(b - a, 5.0, 1e-14);
  free_tcylinder(&tc);
  for (auto bad : {std::vector<std::vector<double>>{{1, 2, 3, 1, 2, 3}},
                   std::vector<std::vector<double>>{{1, 2, 3, 1, 2, 3 + 5e-9}},
                   std::vector<std::vector<double>>{{0, 0, 0, 1, 0, 0, 2, 0, 0}},
                   std::vector<std::vector<double>>{{0, 0, 0, 1, 0, 0}, {1, 0, 0, 2, 0, 0}}}) {
    gco::tcylinder* t = make(bad);
    double dd[3] = {7, 7, 7}, s = 7, e = 7;
    EXPECT_EQ(get_tcyl_axis(t, dd, &s, &e), -1);
    EXPECT_EQ(dd[0], 7.0);
    EXPECT_EQ(s, 7.0);
    free_tcylinder(&t);
  }
  EXPECT_EQ(get_tcyl_axis(nullptr, d, &a, &b), -1);
}

}  // namespace
