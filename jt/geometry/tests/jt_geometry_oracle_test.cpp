// Every JT surface and curve the writers hand the toolkit, read back from the stand-in's dump
// and rebuilt by Open CASCADE, against our evaluation of the record it was made from: dense
// samples both ways (each point of one on the other) within 1e-9 of the geometry's size, and
// point by point where the parameters are kept.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include <Geom2d_BSplineCurve.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Vec.hxx>
#include <gp_Vec2d.hxx>

#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "jt/geometry/jt_brep_geometry.h"
#include "jt/geometry/jt_curves.h"
#include "jt/geometry/plane_patch.h"
#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"
#include "support/jt_dump_geometry.h"
#include "support/occt_oracle.h"
#include "support/surface_distance.h"
#include "support/surface_fixtures.h"

namespace {

using surftest::surface_block;

constexpr double kPi = 3.14159265358979323846;

// jtdump::only looks for one entity of a class, so each test starts from an empty toolkit session.
struct Oracle : ::testing::Test {
  void SetUp() override { jtk_reset(); }
  void TearDown() override { jtk_reset(); }
};

// The size of a JT geometry: the largest coordinate of its Euclidean control points.
double jt_size(const jtdump::nurbs& n) {
  // Starting at 1 keeps the tolerance derived from the size at 1e-9 or more, however small the
  // geometry is.
  double s = 1.0;
  const int dim = n.dimension;
  for (size_t i = 0; i + dim <= n.points.size(); i += dim) {
    // Four-dimensional points are stored as (x w, y w, z w, w) and must be divided first: (7, -7,
    // 19, 0.5) counts as (14, -14, 38), size 38.
    const double w = dim == 4 ? n.points[i + 3] : 1.0;
    for (int k = 0; k < 3; ++k) s = std::max(s, std::fabs(n.points[i + k] / w));
  }
  return s;
}

// Wraps the project's own evaluation as an evaluator that yields true on success. It keeps the
// bare block pointer, so the block must outlive the returned function.
surfdist::evaluator source_eval(gco_block* b, int id) {
  return [b, id](double u, double v, double* o) {
    const double uv[2] = {u, v};
    return eval_surface_points_derivs(b, id, 1, uv, o) == 0;
  };
}

// The Open CASCADE counterpart of source_eval. The handle is captured by value, which keeps the
// surface alive as long as the evaluator.
surfdist::evaluator occt_eval(const Handle(Geom_BSplineSurface) & s) {
  return [s](double u, double v, double* o) {
    gp_Pnt p;
    gp_Vec du, dv;
    s->D1(u, v, p, du, dv);
    // Point, u derivative, v derivative, three values each. Callers supply room for nine doubles.
    const double vals[9] = {p.X(), p.Y(), p.Z(), du.X(), du.Y(), du.Z(), dv.X(), dv.Y(), dv.Z()};
    std::copy(vals, vals + 9, o);
    return true;
  };
}

// Each direction of the two-way check: the samples of `from` (n x n over its box) on `to`.
// [out] the parameters where they landed on `to` (may be null). Worst distance.
double worst_on(const surfdist::evaluator& from, const double fbox[4], const surfdist::surface& to,
                int n, std::vector<double>* feet = nullptr) {
  double worst = 0;
  // Both loops include their end, so the box borders are sampled too: n = 20 gives 21 x 21 = 441
  // points.
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      const double u = fbox[0] + (fbox[1] - fbox[0]) * i / n;
      const double v = fbox[2] + (fbox[3] - fbox[2]) * j / n;
      double o[9];
      EXPECT_TRUE(from(u, v, o)) << u << " " << v;
      double uv[2];
      worst = std::max(worst, to.distance(o, uv));
      // Stored as u, v, u, v and so on; check_surface relies on this when it steps through the
      // list by two.
      if (feet) feet->insert(feet->end(), {uv[0], uv[1]});
    }
  return worst;
}

// Says how strictly a case can be compared: kept means equal parameters give equal points, changed
// means just the shape agrees and distances have to be used.
enum class param { kept, changed };

// Converts the surface at id of `work` in place as the face writer does and writes it; then
// checks the JT surface against the same record built in `ref` (not converted).
void check_surface(surface_block& work, surface_block& ref, int id, param p) {
  // Read from the unconverted block, since the same slot in `work` is a psurface after the calls
  // below.
  const int type = gco_slot_type(&ref.b, id);
  // The range test relies on the type codes of the analytic surfaces lying together between
  // cylinder and torus.
  const bool analytic = type >= GCO_CYLINDER && type <= GCO_TORUS;
  // The order matters: an analytic surface first becomes a surface of revolution, and that in turn
  // a psurface, the one type the JT writer is given. Types that need no first step must pass
  // through it with 0.
  ASSERT_EQ(analytic_to_srev(&work.b, id), 0);
  ASSERT_EQ(surface_to_psurface(&work.b, id), 0);
  ASSERT_EQ(gco_slot_type(&work.b, id), GCO_PSURFACE);
  ASSERT_NE(WR_Psurface_to_JT(&work.b, id), nullptr);
  const jtdump::nurbs n = jtdump::only("NURBSSurface");
  const Handle(Geom_BSplineSurface) jt = jtdump::occt_surface(n);
  const double tol = 1e-9 * jt_size(n);

  double jbox[4];
  jt->Bounds(jbox[0], jbox[1], jbox[2], jbox[3]);
  double sbox[4];
  int uc = 0, vc = 0;
  double r[4];
  get_surface_range(&ref.b, id, &uc, &vc, r);
  // The range arrives as (umin, vmin, umax, vmax), while the boxes here are (umin, umax, vmin,
  // vmax), so the middle two change places.
  sbox[0] = r[0], sbox[1] = r[2], sbox[2] = r[1], sbox[3] = r[3];

  if (p == param::kept) {
    // The domains must match before points at equal parameters can be compared.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(jbox[k], sbox[k], 1e-12) << k;
    double worst = 0;
    for (int i = 0; i <= 24; ++i)
      for (int j = 0; j <= 24; ++j) {
        const double uv[2] = {sbox[0] + (sbox[1] - sbox[0]) * i / 24, sbox[2] + (sbox[3] - sbox[2]) * j / 24};
        double q[3];
        ASSERT_EQ(eval_surface_points(&ref.b, id, 1, uv, q), 0);
        worst = std::max(worst, jt->Value(uv[0], uv[1]).Distance(gp_Pnt(q[0], q[1], q[2])));
      }
    EXPECT_LE(worst, tol) << "point by point";
    // Agreement at equal parameters over the same domain is stronger than distances both ways, so
    // those are not needed here.
    return;
  }

  // The JT surface on the source. An analytic source is unbounded along its axis: its seeds
  // span a generous band, and the forward samples the band the JT surface covers.
  double seed_box[4] = {sbox[0], sbox[1], sbox[2], sbox[3]};
  // These limits hold starting points for the nearest-point search and do not bound the surface.
  // For a cylinder or cone the first parameter is a length, hence 20 either way in place of
  // angles.
  if (analytic) {
    seed_box[0] = -kPi, seed_box[1] = 2 * kPi;  // latitude, tube angle or slant length
    seed_box[2] = 0, seed_box[3] = 2 * kPi;
    if (type == GCO_CYLINDER || type == GCO_CONE) seed_box[0] = -20, seed_box[1] = 20;
  }
  const surfdist::surface on_source(source_eval(&ref.b, id), seed_box, !analytic, 24);
  std::vector<double> feet;
  // First direction. The feet tell which part of the source the JT surface lies on.
  EXPECT_LE(worst_on(occt_eval(jt), jbox, on_source, 20, &feet), tol) << "JT surface on its source";

  double fbox[4] = {sbox[0], sbox[1], sbox[2], sbox[3]};
  if (analytic) {
    // Starts inverted so that the first foot sets both limits. Without this narrowing, source
    // samples beyond the written band would count as errors: if the JT cylinder covers -1 to 3
    // along the axis, the source is sampled over just that.
    fbox[0] = 1e300, fbox[1] = -1e300;
    for (size_t k = 0; k < feet.size(); k += 2) fbox[0] = std::min(fbox[0], feet[k]), fbox[1] = std::max(fbox[1], feet[k]);
    fbox[2] = 0, fbox[3] = 2 * kPi;  // the whole turn is covered
  }
  const surfdist::surface on_jt(occt_eval(jt), jbox, true, 24);
  // Second direction. The first alone would pass a JT surface that covers just a part of its
  // source.
  EXPECT_LE(worst_on(source_eval(&ref.b, id), fbox, on_jt, 20), tol) << "source on the JT surface";
}

using maker = std::function<int(surface_block&)>;

struct surface_case {
  const char* name;
  // Called once for each of two blocks, so it must build the same record under the same id both
  // times.
  maker make;
  param p;
};

const double kO[3] = {0.7, -1.2, 2.5};
const double kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0};

// Net of a gently waved sheet, row by row with the column index running fastest. No knots are
// passed; the kinds used here, 's' and 'z', go without.
gco::psurface* wavy(char kind, int du, int dv, int nc, int nr) {
  std::vector<double> pts;
  for (int r = 0; r < nr; ++r)
    for (int c = 0; c < nc; ++c) pts.insert(pts.end(), {1.0 * c, 0.8 * r, 0.3 * std::sin(c + 2.0 * r), 1});
  return oracle::make_psurface(kind, du, dv, nc, nr, pts, {}, {}, kO, 0);
}

const std::vector<surface_case>& surface_cases() {
  static const std::vector<surface_case> cases = {
      {"rational NURBS psurface",
       [](surface_block& sb) {
         // Seeded inside the function: a generator shared between calls would give `work` and
         // `ref` different surfaces.
         std::mt19937 rng(7);
         return surftest::add_psurface(sb, oracle::random_nurbs_psurface(rng, 3, 2, 6, 5, true, true));
       },
       param::kept},
      {"B-spline psurface", [](surface_block& sb) { return surftest::add_psurface(sb, wavy('s', 3, 2, 6, 5)); },
       param::kept},
      {"Bezier psurface", [](surface_block& sb) { return surftest::add_psurface(sb, wavy('z', 3, 2, 4, 3)); },
       param::kept},
      {"tabulated cylinder",
       [](surface_block& sb) {
         const double c[3] = {1, 2, 0}, d0[3] = {0, 0, 0}, d1[3] = {0.3, 0.2, 4};
         return surftest::add_tcylinder(sb, 0.5, 2.5, d0, d1,
                                        surftest::gen(GCO_CONIC, surftest::arc(c, 2.0, kX, kY, 0.2, 2.9)));
       },
       param::changed},
      {"surface of revolution",
       [](surface_block& sb) {
         const double A[3] = {0, 0, 0}, B[3] = {0.1, 0.2, 3};
         gco::pcurve* g = surftest::nurbs(2, {2, 0, 0, 1, 3, 0, 1, 0.7, 2.5, 0, 2, 1}, {0, 0, 1, 1}, 1);
         return surftest::add_srevolution(sb, 0.3, 4.0, A, B, surftest::gen(GCO_PCURVE, g));
       },
       param::changed},
      {"ruled surface",
       [](surface_block& sb) {
         const double a[3] = {-1, 3, 1}, b[3] = {4, 3, 2};
         gco::pcurve* g = surftest::nurbs(3, {0, 0, 0, 1, 1, 1, 0, 0.5, 2, -1, 0.5, 1, 3, 0, 0, 1, 4, 0.5, 1, 2},
                                          {0, 0, 0, 0.4, 1, 1, 1}, 1, kO);
         return surftest::add_rsurface(sb, 0, surftest::gen(GCO_PCURVE, g), surftest::gen(GCO_STRING, surftest::line(a, b)));
       },
       param::changed},
      {"cylinder", [](surface_block& sb) { return surftest::add_analytic_family(sb).cyl; }, param::changed},
      {"cone", [](surface_block& sb) { return surftest::add_analytic_family(sb).cone; }, param::changed},
      {"sphere", [](surface_block& sb) { return surftest::add_analytic_family(sb).sph; }, param::changed},
      {"torus", [](surface_block& sb) { return surftest::add_analytic_family(sb).tor; }, param::changed},
  };
  return cases;
}

TEST_F(Oracle, EverySurfaceTypeAgreesWithItsSource) {
  for (const surface_case& c : surface_cases()) {
    SCOPED_TRACE(c.name);
    jtk_reset();
    surface_block work, ref;
    const int id = c.make(work);
    // check_surface uses one id for both blocks, so they must number their slots alike.
    ASSERT_EQ(c.make(ref), id);
    check_surface(work, ref, id, c.p);
  }
}

// ---- curves ----

// A block of edges over curves, each edge in a slot of its own (ids differ from indices).
struct edge_block {
  surface_block sb;
  // The edge exists just to carry its curve; faces and vertices get placeholder ids.
  int add_edge(int curve) {
    const int32_t faces[2] = {-1, -1}, verts[2] = {0, 0};
    return sb.add(GCO_EDGE, create_edge(2200, curve, 0, faces, verts));
  }
};

// As jt_size, for a flat list of curve points: weights divided out and never less than 1.
double curve_size(const std::vector<double>& pts, int dim) {
  double s = 1.0;
  for (size_t i = 0; i + dim <= pts.size(); i += dim)
    for (int k = 0; k < 3; ++k) s = std::max(s, std::fabs(pts[i + k] / (dim == 4 ? pts[i + 3] : 1.0)));
  return s;
}

// Nearest distance from P to a curve given by point evaluation over [a, b]: 400 samples,
// then golden section about the best.
double nearest_on(const std::function<gp_Pnt(double)>& c, double a, double b, const gp_Pnt& P) {
  // Sampling comes first because golden section needs a single minimum in its bracket, and the
  // distance to a curve can have several.
  int best = 0;
  double bd = 1e300;
  const int n = 400;
  for (int i = 0; i <= n; ++i) {
    const double d = c(a + (b - a) * i / n).Distance(P);
    if (d < bd) bd = d, best = i;
  }
  // One sample step either side of the best, kept inside [a, b]. With best = 0 the bracket is [a,
  // a + (b - a) / 400].
  double lo = a + (b - a) * std::max(0, best - 1) / n, hi = a + (b - a) * std::min(n, best + 1) / n;
  const double g = 0.5 * (std::sqrt(5.0) - 1);
  // The width limit is near rounding, where the interval may stop shrinking, so the count of 200
  // guarantees an end.
  for (int it = 0; it < 200 && hi - lo > 1e-16 * (1 + std::fabs(hi)); ++it) {
    const double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
    if (c(x1).Distance(P) < c(x2).Distance(P)) hi = x2; else lo = x1;
  }
  // Taking the smaller of the two means the refinement cannot make the sampled result worse.
  return std::min(bd, c(0.5 * (lo + hi)).Distance(P));
}

std::function<gp_Pnt(double)> source_curve(gco_block* b, int id) {
  return [b, id](double t) {
    double q[3] = {0, 0, 0};
    EXPECT_EQ(eval_gco_curve(b, id, 1, &t, 0, q), 0);
    return gp_Pnt(q[0], q[1], q[2]);
  };
}

TEST_F(Oracle, EdgeCurvesAgreeWithTheirSourceCurves) {
  // A rational NURBS curve and a polyline keep their parameters; an arc and an ellipse become
  // rational quadratics on another parameter.
  const double c[3] = {1, -1, 2}, x[3] = {0.6, 0.8, 0}, y[3] = {0, 0, 1};
  const std::vector<double> poly = {0, 0, 0, 1, 2, 0, 3, 2, 1, 4, -1, 2};
  struct curve_case {
    const char* name;
    std::function<std::pair<int, void*>()> make;
    // True when the writer keeps the source's parameter; it selects the comparison and the end
    // checks below.
    bool kept;
  };
  const std::vector<curve_case> cases = {
      {"rational pcurve",
       [] {
         return std::pair<int, void*>(GCO_PCURVE, surftest::nurbs(3, {0, 0, 0, 1, 1, 2, 0, 0.5, 2, 2, 1, 2, 3, 0, 1, 1, 4, 1, 0, 0.8},
                                                                  {0, 0, 0, 0.3, 1, 1, 1}, 1, kO));
       },
       true},
      {"polyline", [&] { return std::pair<int, void*>(GCO_STRING, surftest::polyline(poly)); }, true},
      {"arc", [&] { return std::pair<int, void*>(GCO_CONIC, surftest::arc(c, 2.5, x, y, -0.4, 4.1)); }, false},
  };
  for (const curve_case& cc : cases) {
    SCOPED_TRACE(cc.name);
    jtk_reset();
    edge_block work, ref;
    // Two equal curves: the one in `work` is written and may be converted on the way, the one in
    // `ref` stays as the yardstick.
    auto w = cc.make();
    auto r = cc.make();
    const int wc = work.sb.add(w.first, w.second);
    ASSERT_EQ(ref.sb.add(r.first, r.second), wc);
    const int e = work.add_edge(wc);
    ASSERT_NE(WR_Edge_to_JT(&work.sb.b, e, 1, 7), nullptr);
    const jtdump::nurbs n = jtdump::only("XYZCurve");
    const Handle(Geom_BSplineCurve) jt = jtdump::occt_curve(n);
    const double tol = 1e-9 * curve_size(n.points, n.dimension);
    const auto src = source_curve(&ref.sb.b, wc);
    double a = 0, b = 1;
    ASSERT_EQ(get_curve_extents(&ref.sb.b, wc, &a, &b), 0);
    // Four points make three segments, so this polyline runs from 0 to 3 and t = 1.5 is the middle
    // of its second segment.
    if (r.first == GCO_STRING) b = static_cast<double>(poly.size() / 3 - 1);  // segment index + fraction
    const auto on_jt = [&](double t) { return jt->Value(t); };
    double worst = 0;
    for (int i = 0; i <= 200; ++i) {
      const double t = a + (b - a) * i / 200;
      // With another parameter both nearest distances are taken, source on JT and JT on source, so
      // neither a missing nor a surplus stretch can hide.
      if (cc.kept)
        worst = std::max(worst, jt->Value(t).Distance(src(t)));
      else
        worst = std::max({worst, nearest_on(on_jt, jt->FirstParameter(), jt->LastParameter(), src(t)),
                          nearest_on(src, a, b, jt->Value(jt->FirstParameter() + (jt->LastParameter() - jt->FirstParameter()) * i / 200))});
    }
    EXPECT_LE(worst, tol);
    if (cc.kept) {
      EXPECT_NEAR(jt->FirstParameter(), a, 1e-15);
      EXPECT_NEAR(jt->LastParameter(), b, 1e-15);
    } else {
      // Nearest distances would also accept a curve that runs backwards; matching start to start
      // and end to end rules that out.
      EXPECT_LE(jt->Value(jt->FirstParameter()).Distance(src(a)), tol);
      EXPECT_LE(jt->Value(jt->LastParameter()).Distance(src(b)), tol);
    }
  }
}

TEST_F(Oracle, TrimmedCurveIsWrittenOverItsExtents) {
  gco::pcurve* pc = surftest::nurbs(3, {0, 0, 0, 1, 1, 2, 0, 0.5, 2, 2, 1, 2, 3, 0, 1, 1, 4, 1, 0, 0.8},
                                    {1, 1, 1, 1.3, 2, 2, 2}, 1, kO);
  pc->trim_flag = 1;
  pc->extents[0] = 1.2;
  pc->extents[1] = 1.75;
  // Copied before the write, since trimming alters the record. The copy passes to the block below,
  // while pc stays with the test and is freed at its end.
  gco::pcurve* src = copy_pcurve(&pc);
  ASSERT_NE(WR_Curve_to_JT(&pc), nullptr);
  const jtdump::nurbs n = jtdump::only("XYZCurve");
  const Handle(Geom_BSplineCurve) jt = jtdump::occt_curve(n);
  const double tol = 1e-9 * curve_size(n.points, n.dimension);
  // The trim starts the knots at 0: JT parameter s is the source's 1.2 + s.
  EXPECT_NEAR(jt->FirstParameter(), 0.0, 1e-15);
  EXPECT_NEAR(jt->LastParameter(), 0.55, 1e-12);
  surface_block sb;
  const int id = sb.add(GCO_PCURVE, src);
  double worst = 0;
  for (int i = 0; i <= 100; ++i) {
    const double s = 0.55 * i / 100;
    worst = std::max(worst, jt->Value(s).Distance(source_curve(&sb.b, id)(1.2 + s)));
  }
  EXPECT_LE(worst, tol);
  free_pcurve(&pc);
}

TEST_F(Oracle, UvCurveAndDegenerateEdge) {
  // The origin's x and y must be added in the UV curve as well; its z has no place in a 2D curve,
  // so just two coordinates are compared.
  gco::pcurve* uv = surftest::nurbs(2, {0.1, 0.2, 0, 1, 0.5, 0.9, 0, 0.5, 0.8, 0.3, 0, 1}, {0, 0, 1, 1}, 1, kO);
  ASSERT_NE(WR_UVCurve_to_JT(uv), nullptr);
  const Handle(Geom2d_BSplineCurve) jt = jtdump::occt_uv_curve(jtdump::only("UVCurve"));
  surface_block sb;
  const int id = sb.add(GCO_PCURVE, uv);
  for (int i = 0; i <= 50; ++i) {
    const double t = i / 50.0;
    const gp_Pnt q = source_curve(&sb.b, id)(t);
    const gp_Pnt2d p = jt->Value(t);
    EXPECT_NEAR(p.X(), q.X(), 1e-14);
    EXPECT_NEAR(p.Y(), q.Y(), 1e-14);
  }

  jtk_reset();
  const double org[3] = {3, -4, 5};
  const int v = sb.add(GCO_VERTEX, create_vertex(2300, org, 0, 0, nullptr));
  ASSERT_NE(WR_Degen_Edge_to_JT(&sb.b, v), nullptr);
  const Handle(Geom_BSplineCurve) d = jtdump::occt_curve(jtdump::only("XYZCurve"));
  // An edge shrunk to a vertex still needs a curve with a parameter range, and each point on it
  // must be the vertex.
  for (int i = 0; i <= 10; ++i) {
    const double t = d->FirstParameter() + (d->LastParameter() - d->FirstParameter()) * i / 10;
    EXPECT_LE(d->Value(t).Distance(gp_Pnt(3, -4, 5)), 1e-15);
  }
}

TEST_F(Oracle, PlanePatchIsThePlaneOverTheBoundaryBox) {
  // Non-unit, skew axes: the patch point (s, t) is the plane point (umin + s, vmin + t).
  surface_block sb;
  const double org[3] = {1, 2, 3}, u[3] = {2, 0.5, 0}, v[3] = {0.7, 1.5, 0.4};
  const int pl = surftest::add_plane(sb, org, u, v);
  gco::face* f = create_face(2100, 0, pl, 1, 2, 1);
  ASSERT_NE(f, nullptr);
  f->nedges[0] = 2;
  f->edgecurve[0] = surftest::nurbs(1, {-0.5, 0.25, 0, 1, 1.5, 0.75, 0, 1}, {0, 1}, 0, kO);
  // The middle pole (0.3, 2.0) lies off the curve, which reaches v = 1.25 at t = 0.5. The expected
  // vmax uses the pole, so the patch may be larger than the boundary itself.
  f->edgecurve[1] = surftest::nurbs(2, {1.5, 0.75, 0, 1, 0.3, 2.0, 0, 1, -0.5, 0.25, 0, 1}, {0, 0, 1, 1}, 0, kO);
  gco::psurface* patch = nullptr;
  ASSERT_EQ(plane_to_psurface(static_cast<gco::plane*>(sb.record(pl)), f, &patch), 0);
  ASSERT_NE(patch, nullptr);
  const int ps = surftest::add_psurface(sb, patch);
  ASSERT_NE(WR_Psurface_to_JT(&sb.b, ps), nullptr);
  const Handle(Geom_BSplineSurface) jt = jtdump::occt_surface(jtdump::only("NURBSSurface"));
  // The box of the control polygons, origin (0.7, -1.2) added: u -0.5+0.7 .. 1.5+0.7, v
  // 0.25-1.2 .. 2.0-1.2.
  const double umin = 0.2, umax = 2.2, vmin = -0.95, vmax = 0.8;
  double b[4];
  jt->Bounds(b[0], b[1], b[2], b[3]);
  // The patch starts at 0 and its parameter length equals the box length, 2.0 in u and 1.75 in v.
  // This scale of one is what lets (s, t) be shifted by (umin, vmin) below.
  EXPECT_NEAR(b[1], umax - umin, 1e-15);
  EXPECT_NEAR(b[3], vmax - vmin, 1e-15);
  for (int i = 0; i <= 10; ++i)
    for (int j = 0; j <= 10; ++j) {
      const double s = b[1] * i / 10, t = b[3] * j / 10;
      const double uv[2] = {umin + s, vmin + t};
      double q[3];
      ASSERT_EQ(eval_surface_points(&sb.b, pl, 1, uv, q), 0);
      EXPECT_LE(jt->Value(s, t).Distance(gp_Pnt(q[0], q[1], q[2])), 1e-14);
    }
  // The face also holds the two edge curves made above, which the test does not free separately.
  free_face(&f);
}

}  // namespace
