// Swept surfaces as NURBS surfaces, and the curve pieces they stand on, against closed forms
// and Open CASCADE.
#include <gtest/gtest.h>

#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <gp_Ax1.hxx>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "gco/records/rsurface.h"
#include "gco/records/tcylinder.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/psurface_eval.h"
#include "geometry/surfaces/surface_to_psurface.h"
#include "support/log_capture.h"
#include "support/occt_oracle.h"
#include "support/occt_oracle_conversions.h"
#include "support/surface_fixtures.h"

namespace {

// In-plane axes handed to surftest::arc; as Z = X x Y, an arc built on them turns counterclockwise
// seen from +z.
const double X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};

// Evaluates s on an n by n grid over its whole knot range and returns packed xyz triples. v runs
// fastest, so grid point (i, j) starts at out[3 * (i * n + j)] and its parameters at uv[2 * (i * n
// + j)]. n must be at least 2, because the steps divide by n - 1.
std::vector<double> grid_points(const gco::psurface* s, int n, std::vector<double>* uv_out = nullptr) {
  // A knot array holds ncols + degree - 1 values, without the extra knot that other conventions
  // keep at each end, so the last index is ncols + degree - 2. With 2 columns of degree 1 that is
  // index 1.
  const double u0 = s->uknots[0], u1 = s->uknots[s->ncols + s->degree_u - 2];
  const double v0 = s->vknots[0], v1 = s->vknots[s->nrows + s->degree_v - 2];
  std::vector<double> uv, out(3 * n * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      uv.push_back(u0 + (u1 - u0) * i / (n - 1));
      uv.push_back(v0 + (v1 - v0) * j / (n - 1));
    }
  // EXPECT and not ASSERT: the ASSERT macros return without a value, so they compile only in void
  // functions. After a failure here the caller still goes on with the contents of out.
  EXPECT_EQ(eval_psurface_points(s, n * n, uv.data(), out.data()), 0);
  if (uv_out) *uv_out = uv;
  return out;
}

// Builds a tabulated cylinder from a generator curve and a straight directrix with parameter
// bounds lo to hi. The tests go on using curve and directrix after free_tcylinder and free them
// themselves, so the record must not take them over.
gco::tcylinder* tcyl(void* curve, int curve_type, gco::string* directrix, double lo, double hi) {
  // The creator takes the addresses of the curve pointers; here these are the parameters of this
  // helper, valid only during the call. The 3 is the type code for a string, as in the calls that
  // pass a string generator.
  gco::tcylinder* t = create_tcylinder(1100, lo, hi, 3, reinterpret_cast<void**>(&directrix),
                                       curve_type, &curve);
  return t;
}

TEST(TcylToPsurface, CircularCylinderStaysCircular) {
  const double c[3] = {1.0, 2.0, 0.0};
  gco::conic* circle = surftest::arc(c, 3.0, X, Y, 0.0, 2.0 * M_PI);
  const double a[3] = {0, 0, 0}, b[3] = {0, 0, 5};
  gco::string* dir = surftest::line(a, b);
  gco::tcylinder* t = tcyl(circle, 2, dir, 0.0, 1.0);
  gco::psurface* s = nullptr;
  ASSERT_EQ(tcyl_to_psurface(t, &s), 0);
  // A polynomial surface cannot contain an exact circular arc, so the 1e-12 radius check below can
  // hold only with weights.
  EXPECT_EQ(s->rational, 1);
  EXPECT_EQ(s->degree_v, 1);
  // The straight directrix needs just two rows, one copy of the circle's net at each of its ends.
  EXPECT_EQ(s->nrows, 2);
  const std::vector<double> p = grid_points(s, 41);
  for (std::size_t i = 0; i < p.size(); i += 3) {
    // Distance from the cylinder's axis, the vertical line through (1, 2). ASSERT stops at the
    // first bad point instead of reporting up to 1681 of them.
    ASSERT_NEAR(std::hypot(p[i] - 1.0, p[i + 1] - 2.0), 3.0, 1e-12) << i;
    ASSERT_GE(p[i + 2], -1e-12);
    ASSERT_LE(p[i + 2], 5.0 + 1e-12);
  }
  free_psurface(&s);
  free_tcylinder(&t);
  free_conic(&circle);
  free_string(&dir);
}

TEST(TcylToPsurface, StraightGeneratorAndBadDirectrices) {
  const double o[3] = {0, 0, 0}, x1[3] = {1, 0, 0}, z5[3] = {0, 0, 5};
  gco::string* gen = surftest::line(o, x1);
  gco::string* dir = surftest::line(o, z5);
  gco::tcylinder* t = tcyl(gen, 3, dir, 0.0, 1.0);
  gco::psurface* s = nullptr;
  ASSERT_EQ(tcyl_to_psurface(t, &s), 0);
  ASSERT_EQ(s->ncols, 2);
  const double corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 5}, {1, 0, 5}};
  // k / 2 picks the row, which is the directrix end, and k % 2 the column, which is the generator
  // end. Points take four doubles each, hence the stride of 4: k = 3 reads rows[1][4..6] and
  // expects (1, 0, 5).
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s->rows[k / 2][4 * (k % 2) + i], corners[k][i]);
  // The v knots are the bounds given to the cylinder, not a length along the directrix, which is 5
  // here.
  EXPECT_EQ(s->vknots[0], 0.0);
  EXPECT_EQ(s->vknots[1], 1.0);
  EXPECT_EQ(s->rational, 0);
  free_psurface(&s);
  free_tcylinder(&t);
  // Three points, then two sections: refused with the counts on the screen.
  const double three[9] = {0, 0, 0, 0, 0, 1, 0, 0, 2};
  gco::string* d3 = create_string({{300, 3, three}, {304, 0, nullptr}});
  // Two sections of two points that share the point (0, 0, 1). The closing 304 entry carries no
  // points and is not counted, as the expected "nsegs 2" shows.
  gco::string* d2 = create_string({{302, 2, three}, {302, 2, three + 3}, {304, 0, nullptr}});
  const struct {
    gco::string* d;
    const char* text;
  } bad[] = {{d3, "nsegs 1 nlocs 3"}, {d2, "nsegs 2 nlocs 2"}};
  for (const auto& k : bad) {
    gco::tcylinder* tb = tcyl(gen, 3, k.d, 0.0, 1.0);
    // This refusal is printed to stdout, so it is caught with gtest's capture and not with
    // captured_log. Only one capture may be open at a time; the checks up to GetCapturedStdout are
    // therefore EXPECTs, which cannot leave the loop with the capture still running.
    testing::internal::CaptureStdout();
    gco::psurface* none = nullptr;
    EXPECT_EQ(tcyl_to_psurface(tb, &none), -1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(std::string("Tcyl unsupported directrix definition ") + k.text), std::string::npos) << out;
    EXPECT_EQ(none, nullptr);
    // Trimming has to refuse the same directrices, and must do so before it moves the lower bound.
    const double lo = tb->low_bound;
    EXPECT_EQ(trim_tcylinder(tb, 0.2, 0.5), -1);
    EXPECT_EQ(tb->low_bound, lo);
    free_tcylinder(&tb);
  }
  free_string(&d3);
  free_string(&d2);
  free_string(&gen);
  free_string(&dir);
}

TEST(TrimTcylinder, MovesTheDirectrixEnds) {
  const double o[3] = {0, 0, 0}, x1[3] = {1, 0, 0}, a[3] = {0, 0, 10}, b[3] = {0, 10, 20};
  gco::string* gen = surftest::line(o, x1);
  gco::string* dir = surftest::line(a, b);
  gco::tcylinder* t = tcyl(gen, 3, dir, 0.0, 10.0);
  ASSERT_EQ(trim_tcylinder(t, 2.0, 5.0), 0);
  // Reads the directrix held by the record, not dir, since the trim works on the cylinder's own
  // data.
  const double* p = static_cast<gco::string*>(t->directrix->curve)->sections[0].points;
  const double want[6] = {0, 2, 12, 0, 5, 15};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(p[i], want[i], 1e-14) << i;
  // Compared exactly: the bounds take the requested numbers as they are, whereas the points above
  // are computed and get a tolerance.
  EXPECT_EQ(t->low_bound, 2.0);
  EXPECT_EQ(t->high_bound, 5.0);
  // An empty bound range cannot be mapped.
  t->high_bound = t->low_bound;
  EXPECT_EQ(trim_tcylinder(t, 0.0, 1.0), -1);
  free_tcylinder(&t);
  free_string(&gen);
  free_string(&dir);
}

// Builds a surface of revolution about the line from a to b, swept from angle s to e. The curve is
// handed over to the generator and callers do not free it. The axis and the generator are freed
// before r is returned and used, so r has to hold its own copies.
gco::srevolution* srev(int type, void* curve, const double* a, const double* b, double s, double e) {
  gco::string* axis = surftest::line(a, b);
  gco::generator* g = surftest::gen(type, curve);
  gco::srevolution* r = create_srevolution(1300, s, e, &axis, &g);
  free_string(&axis);
  free_generator(&g);
  return r;
}

TEST(SrevToPsurface, CylinderNetIsTheUnitArcAtEachRadius) {
  const double g0[3] = {5, 0, 0}, g1[3] = {5, 0, 4}, a[3] = {0, 0, 0}, b[3] = {0, 0, 2};
  gco::srevolution* r = srev(3, surftest::line(g0, g1), a, b, 0.0, 2.0 * M_PI);
  gco::psurface* s = nullptr;
  ASSERT_EQ(srev_to_psurface(r, &s), 0);
  EXPECT_EQ(s->degree_u, 1);
  EXPECT_EQ(s->degree_v, 2);
  EXPECT_EQ(s->rational, 1);
  EXPECT_EQ(s->uclosed, 0);
  // The flag stays 0 even for a full turn; that the surface closes shows only in the equal first
  // and last rows.
  EXPECT_EQ(s->vclosed, 0);
  // The inner radius checked below belongs to arcs with a half angle of pi / 6, so each quadratic
  // span covers 60 degrees. A full turn takes six spans, and 2 * 6 + 1 = 13 rows.
  ASSERT_EQ(s->nrows, 13);
  for (int c = 0; c < 2; ++c) {
    // k runs to 4 so that the weight is compared along with the coordinates.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(s->rows[0][4 * c + k], s->rows[12][4 * c + k], 1e-12);
    // Inner points of the unit arc's polygon lie at 1 / cos(pi / 6).
    EXPECT_NEAR(std::hypot(s->rows[1][4 * c], s->rows[1][4 * c + 1]), 5.0 / std::cos(M_PI / 6), 1e-12);
  }
  const std::vector<double> p = grid_points(s, 21);
  for (std::size_t i = 0; i < p.size(); i += 3) ASSERT_NEAR(std::hypot(p[i], p[i + 1]), 5.0, 1e-12);
  free_psurface(&s);
  free_srevolution(&r);
}

TEST(SrevToPsurface, MatchesTheSurfaceOfRevolution) {
  // A tilted axis and an arc generator off it (a torus patch), and a quarter turn that
  // must go right-handed about the axis.
  const double a[3] = {1, -1, 0.5}, b[3] = {1.6, -0.2, 1.5};
  const double c[3] = {4, 1, 2}, y[3] = {0, 0, 1};
  const double xx[3] = {0.6, 0.8, 0};
  gco::conic* g = surftest::arc(c, 1.5, xx, y, -1.0, 2.0);
  gco::srevolution* r = srev(2, g, a, b, 0.0, M_PI / 2.0);
  gco::psurface* s = nullptr;
  ASSERT_EQ(srev_to_psurface(r, &s), 0);
  gco::pcurve* gp = nullptr;
  // The reference is swept from the pcurve of the record's own generator. Both surfaces therefore
  // start from the same curve, and a difference comes from the sweep.
  ASSERT_EQ(generator_to_pcurve(r->curve, &gp), 0);
  Handle(Geom_BSplineCurve) oc = oracle::to_occt_curve(*gp);
  // b - a is not of unit length here, about 1.41; gp_Dir normalises it.
  gp_Dir zdir(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
  Handle(Geom_SurfaceOfRevolution) ref = new Geom_SurfaceOfRevolution(oc, gp_Ax1(gp_Pnt(a[0], a[1], a[2]), zdir));
  std::vector<double> uv;
  const std::vector<double> p = grid_points(s, 15, &uv);
  for (std::size_t i = 0; i < p.size(); i += 3) {
    // Our v is the sweep arc's rational parameter, not the angle: compare by distance.
    ASSERT_LT(oracle::distance_to_surface(ref, &p[i]), 1e-9) << i << " v " << uv[2 * (i / 3) + 1];
  }
  // The end of the sweep is the generator's start turned +90 degrees about the axis.
  const double uvs[4] = {s->uknots[0], s->vknots[0], s->uknots[0], s->vknots[s->nrows]};
  // The distance test alone would also pass for a sweep in the wrong direction, because ref covers
  // the full revolution. The second point, at the last v knot, settles the direction. That knot
  // has index nrows because degree_v is 2.
  double q[6];
  ASSERT_EQ(eval_psurface_points(s, 2, uvs, q), 0);
  // The parameters are swapped between the two: OCCT takes the angle first and the generator
  // parameter second, while srev_to_psurface puts the generator along u and the sweep along v.
  const gp_Pnt turned = ref->Value(M_PI / 2.0, gp->knots[0]);  // OCCT: u the angle
  EXPECT_NEAR(q[3], turned.X(), 1e-12);
  EXPECT_NEAR(q[4], turned.Y(), 1e-12);
  EXPECT_NEAR(q[5], turned.Z(), 1e-12);
  free_pcurve(&gp);
  free_psurface(&s);
  free_srevolution(&r);
}

TEST(SrevToPsurface, GeneratorOnTheAxis) {
  const double a[3] = {0, 0, 0}, b[3] = {0, 0, 1};
  // An end on the axis: its column collapses to the foot.
  const double g0[3] = {0, 0, 1}, g1[3] = {3, 0, 0};
  gco::srevolution* r = srev(3, surftest::line(g0, g1), a, b, 0.0, M_PI);
  gco::psurface* s = nullptr;
  ASSERT_EQ(srev_to_psurface(r, &s), 0);
  // Column 0 comes from the generator's start, so every row must begin with exactly that axis
  // point, without rounding from the rotation.
  for (int j = 0; j < s->nrows; ++j)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(s->rows[j][k], g0[k]);
  free_psurface(&s);
  free_srevolution(&r);
  // Wholly on the axis: refused.
  const double h0[3] = {0, 0, 2}, h1[3] = {0, 5e-8, 3};
  // The far end is 5e-8 away from the axis, so the refusal has to work with a tolerance and not
  // just for a distance of zero.
  r = srev(3, surftest::line(h0, h1), a, b, 0.0, M_PI);
  EXPECT_EQ(srev_to_psurface(r, &s), -1);
  EXPECT_EQ(s, nullptr);
  free_srevolution(&r);
}

// Largest distance between two curves at 201 equal fractions of their ranges. The fourth argument
// 1 makes t run from 0 to 1 whatever the knots are. Points are compared at equal parameters, so a
// curve with the same shape but a different parametrisation also shows a gap.
double curve_gap(gco::pcurve* a, gco::pcurve* b) {
  double worst = 0.0;
  for (int i = 0; i <= 200; ++i) {
    const double t = i / 200.0;
    double p[3], q[3];
    EXPECT_EQ(eval_pcurve_points(a, 1, &t, 1, p), 0);
    EXPECT_EQ(eval_pcurve_points(b, 1, &t, 1, q), 0);
    worst = std::max(worst, std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]));
  }
  return worst;
}

TEST(BsplineElevateDegree, MatchesOcctIncreaseDegree) {
  std::mt19937 rng(11);
  for (int trial = 0; trial < 12; ++trial) {
    // p repeats after 4 trials and t after 3, so the 12 trials meet each pair of start degree 1..4
    // and raise 1..3 exactly once.
    const int p = 1 + trial % 4, t = 1 + trial % 3;
    gco::pcurve* pc = oracle::random_nurbs_pcurve(rng, p, p + 2 + trial % 5, -1.0, 2.0, trial % 2, true);
    Handle(Geom_BSplineCurve) ref = oracle::to_occt_curve(*pc);
    ref->IncreaseDegree(p + t);
    // Elevation changes pc in place, so the curve is copied first for the shape comparison at the
    // end.
    gco::pcurve* before = copy_pcurve(&pc);
    ASSERT_EQ(pcurve_elevate_degree(pc, t), 0) << trial;
    ASSERT_EQ(pc->degree, p + t);
    ASSERT_EQ(pc->npoints, ref->NbPoles()) << trial;
    TColStd_Array1OfReal seq(1, ref->NbPoles() + p + t + 1);
    ref->KnotSequence(seq);
    // OCCT's sequence has one more knot at each end and counts from 1, so knots[0] corresponds to
    // seq(2). For n points of degree 2 it holds n + 3 knots against n + 1 here.
    for (int i = 0; i < pc->npoints + pc->degree - 1; ++i) EXPECT_NEAR(pc->knots[i], seq(i + 2), 1e-12);
    const double size = oracle::net_size(*before);
    for (int i = 0; i < pc->npoints; ++i) {
      const gp_Pnt P = ref->Pole(i + 1);
      // Stored points are relative to the curve's origin, which is added back before comparing
      // with OCCT's absolute poles. The coordinates are not multiplied by the weight, which sits
      // alone in the fourth slot.
      EXPECT_NEAR(pc->points[4 * i] + pc->origin[0], P.X(), 1e-10 * size) << trial << " " << i;
      EXPECT_NEAR(pc->points[4 * i + 1] + pc->origin[1], P.Y(), 1e-10 * size);
      EXPECT_NEAR(pc->points[4 * i + 3], pc->rational ? ref->Weight(i + 1) : 1.0, 1e-10);
    }
    EXPECT_LT(curve_gap(pc, before), 1e-10 * size);
    free_pcurve(&before);
    free_pcurve(&pc);
  }
}

TEST(RuledPsurface, DegreeMatchingAndRanges) {
  // A line against a cubic: the line is raised to degree 3 with even points.
  gco::pcurve* line = surftest::nurbs(1, {0, 0, 0, 1, 3, 0, 0, 1}, {0, 1}, 0);
  gco::pcurve* cubic = surftest::nurbs(3, {0, 1, 0, 1, 1, 2, 0, 1, 2, 2, 1, 1, 3, 1, 0, 1}, {0, 0, 0, 7, 7, 7}, 0);
  // ruled_psurface may raise the degree of its input curves in place, as line shows below, so the
  // originals are kept for the comparison.
  gco::pcurve* l0 = copy_pcurve(&line);
  gco::pcurve* c0 = copy_pcurve(&cubic);
  gco::psurface* s = nullptr;
  ASSERT_EQ(ruled_psurface(line, cubic, &s), 0);
  EXPECT_EQ(line->degree, 3);
  EXPECT_EQ(std::vector<double>(line->knots, line->knots + 6), (std::vector<double>{0, 0, 0, 1, 1, 1}));
  // Raising a line from x = 0 to x = 3 to degree 3 puts its points at 3 * i / 3, that is 0, 1, 2
  // and 3.
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(line->points[4 * i], double(i));
  EXPECT_EQ(s->uknots[0], 0.0);
  // The surface keeps the 0..1 range of the first curve, although the cubic runs over 0..7. With
  // degree 3 the last knot is at ncols + 1.
  EXPECT_EQ(s->uknots[s->ncols + 1], 1.0);
  // Its iso lines at v = 0 and 1 are the two curves.
  for (int i = 0; i <= 50; ++i) {
    const double u = i / 50.0;
    const double uv[4] = {u, 0.0, u, 1.0};
    // The last flag is 0 in the calls below, so they take true knot parameters: u = 0.5 on the
    // surface is 3.5 on the cubic.
    double q[6], a[3], b[3], ta = u, tb = 7.0 * u;
    ASSERT_EQ(eval_psurface_points(s, 2, uv, q), 0);
    ASSERT_EQ(eval_pcurve_points(l0, 1, &ta, 0, a), 0);
    ASSERT_EQ(eval_pcurve_points(c0, 1, &tb, 0, b), 0);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(q[k], a[k], 1e-12);
      EXPECT_NEAR(q[3 + k], b[k], 1e-12);
    }
  }
  free_psurface(&s);
  // A quadratic against a quintic: the quadratic is elevated by 3, shape kept.
  std::mt19937 rng(3);
  gco::pcurve* q2 = oracle::random_nurbs_pcurve(rng, 2, 5, 0.0, 1.0, true, false);
  gco::pcurve* q5 = oracle::random_nurbs_pcurve(rng, 5, 7, 0.0, 1.0, false, false);
  gco::pcurve* q2c = copy_pcurve(&q2);
  ASSERT_EQ(ruled_psurface(q2, q5, &s), 0);
  EXPECT_EQ(q2->degree, 5);
  EXPECT_LT(curve_gap(q2, q2c), 1e-10 * oracle::net_size(*q2c));
  // One rational curve is enough to make the surface rational; q5 has no weights of its own.
  EXPECT_EQ(s->rational, 1);
  free_psurface(&s);
  // Knots spanning less than 1e-5: no merge.
  gco::pcurve* tiny = surftest::nurbs(1, {0, 0, 0, 1, 1, 0, 0, 1}, {0, 1e-6}, 0);
  gco::pcurve* other = surftest::nurbs(1, {0, 1, 0, 1, 1, 1, 0, 1}, {0, 1}, 0);
  EXPECT_EQ(ruled_psurface(tiny, other, &s), -3);
  for (gco::pcurve** c : {&line, &cubic, &l0, &c0, &q2, &q5, &q2c, &tiny, &other}) free_pcurve(c);
}

TEST(RsurfaceToPsurface, JoinDirectionAndFailure) {
  // jdir 1: curve 1 is reversed first, so the start of curve 2 meets the end of curve 1.
  const double a0[3] = {0, 0, 0}, a1[3] = {2, 0, 0}, b0[3] = {0, 1, 0}, b1[3] = {2, 1, 1};
  for (int jdir = 0; jdir <= 1; ++jdir) {
    gco::rsurface* r = create_rsurface(-1);
    // Both slots are emptied before they are refilled, so nothing placed there by create_rsurface
    // is leaked. The new generators then belong to r and go with free_rsurface.
    free_generator(&r->generators[0]);
    free_generator(&r->generators[1]);
    r->generators[0] = surftest::gen(3, surftest::line(a0, a1));
    r->generators[1] = surftest::gen(3, surftest::line(b0, b1));
    r->jdir = jdir;
    gco::psurface* s = nullptr;
    ASSERT_EQ(rsurface_to_psurface(r, &s), 0);
    const double uv[4] = {0.0, 0.0, 0.0, 1.0};
    double q[6];
    ASSERT_EQ(eval_psurface_points(s, 2, uv, q), 0);
    // With jdir 1 the corner at u = 0, v = 0 is a1 = (2, 0, 0) and still faces b0 = (0, 1, 0);
    // curve 2 keeps its direction in both cases.
    const double* c1 = jdir ? a1 : a0;
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(q[k], c1[k], 1e-14) << jdir;
      EXPECT_NEAR(q[3 + k], b0[k], 1e-14) << jdir;
    }
    free_psurface(&s);
    free_rsurface(&r);
  }
  // A generator curve that cannot be converted (a point) gives -1 and nothing.
  gco::rsurface* r = create_rsurface(-1);
  free_generator(&r->generators[0]);
  r->generators[0] = create_generator(-1);
  gco::psurface* s = nullptr;
  EXPECT_EQ(rsurface_to_psurface(r, &s), -1);
  EXPECT_EQ(s, nullptr);
  // A three-point line cannot be raised to the other curve's degree: the code is logged.
  free_generator(&r->generators[0]);
  r->generators[0] = surftest::gen(3, surftest::polyline({0, 0, 0, 1, 0, 0, 2, 0, 0}));
  free_generator(&r->generators[1]);
  r->generators[1] = surftest::gen(
      6, surftest::nurbs(3, {0, 1, 0, 1, 1, 2, 0, 1, 2, 2, 1, 1, 3, 1, 0, 1}, {0, 0, 0, 1, 1, 1}, 0));
  testlog::captured_log log;
  // The caller sees only -1; the inner code -2 appears in the log text alone.
  EXPECT_EQ(rsurface_to_psurface(r, &s), -1);
  EXPECT_NE(log.text().find("Error in conversion of ruled surface to psurface -2"), std::string::npos)
      << log.text();
  free_rsurface(&r);
}

TEST(GeneratorToPcurveCubic, ArcAsOneExactCubicSpan) {
  const double c[3] = {1, 1, 0};
  gco::generator* g = surftest::gen(2, surftest::arc(c, 2.0, X, Y, 0.2, 0.2 + M_PI / 2));
  gco::pcurve* pc = nullptr;
  ASSERT_EQ(generator_to_pcurve_cubic(g, &pc), 0);
  EXPECT_EQ(pc->degree, 3);
  EXPECT_EQ(pc->npoints, 4);
  for (int i = 0; i <= 50; ++i) {
    const double t = i / 50.0;
    double p[3];
    ASSERT_EQ(eval_pcurve_points(pc, 1, &t, 1, p), 0);
    // Four points of degree 3 make a single span, and without weights such a span could not hold
    // the radius to 1e-12 over a quarter turn.
    EXPECT_NEAR(std::hypot(p[0] - 1.0, p[1] - 1.0), 2.0, 1e-12);
  }
  free_pcurve(&pc);
  free_generator(&g);
}

TEST(MergeKnotVectors, MapsAndMatchesKnots) {
  const struct {
    // ins1 and ins2 are the knots each curve still lacks, each in its own scale, while merged uses
    // the scale of k1. In the first case 0.5 lies halfway, so k2 needs 3.5 on 0..7. In the second,
    // 1.5 on 0..2 becomes 0.75, and 0.5 is already there as 1. Multiplicity counts too: the
    // doubled 0.3 asks for one more 0.3 in k2.
    std::vector<double> k1, k2, merged, ins1, ins2;
  } cases[] = {
      {{0, 0, 0.5, 1, 1}, {0, 0, 7, 7}, {0, 0, 0.5, 1, 1}, {}, {3.5}},
      {{0, 0, 0.5, 1, 1}, {0, 0, 1, 1.5, 2, 2}, {0, 0, 0.5, 0.75, 1, 1}, {0.75}, {}},
      {{0, 0.3, 0.3, 1}, {0, 0.3, 1}, {0, 0.3, 0.3, 1}, {}, {0.3}},
      {{0, 0, 1, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1, 1}, {}, {1}},  // unequal ends stay bounded
  };
  for (const auto& k : cases) {
    // Room for the worst case, in which the vectors share no knot: a curve can lack at most all
    // knots of the other one.
    std::vector<double> m(k.k1.size() + k.k2.size()), i1(k.k2.size()), i2(k.k1.size());
    int nm = 0, n1 = 0, n2 = 0;
    ASSERT_EQ(merge_knot_vectors(k.k1.data(), (int)k.k1.size(), k.k2.data(), (int)k.k2.size(),
                                 m.data(), &nm, i1.data(), &n1, i2.data(), &n2), 0);
    EXPECT_EQ(std::vector<double>(m.begin(), m.begin() + nm), k.merged);
    EXPECT_EQ(std::vector<double>(i1.begin(), i1.begin() + n1), k.ins1);
    EXPECT_EQ(std::vector<double>(i2.begin(), i2.begin() + n2), k.ins2);
  }
  const double flat[2] = {1.0, 1.0 + 1e-6}, fine[2] = {0.0, 1.0};
  double m[4], i1[2], i2[2];
  int nm, n1, n2;
  // A range of 1e-6 is too short to be scaled, and it is refused whether it comes first or second.
  EXPECT_EQ(merge_knot_vectors(flat, 2, fine, 2, m, &nm, i1, &n1, i2, &n2), -1);
  EXPECT_EQ(merge_knot_vectors(fine, 2, flat, 2, m, &nm, i1, &n1, i2, &n2), -1);
}

TEST(BinomialCoefficient, Values) {
  // A k outside 0..n gives 0 and not an error, as for n = 4, k = -1 and n = 3, k = 5. The values
  // are small integers, which a double holds exactly, so EXPECT_EQ is enough.
  const struct {
    int n, k;
    double v;
  } cases[] = {{5, 2, 10}, {7, 0, 1}, {7, 7, 1}, {10, 3, 120}, {0, 0, 0}, {4, -1, 0}, {3, 5, 0}};
  for (const auto& c : cases) EXPECT_EQ(binomial_coefficient(c.n, c.k), c.v) << c.n << " " << c.k;
}

}  // namespace
