// Conics as B-spline curves: the exact rational form against the conics' implicit
// equations, its span, weight and knot rules, and the polynomial approximation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "gco/records/conic.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_to_pcurve.h"

namespace {

// A frame turned off the axes: columns are the local x, y and normal.
const double kOrient[9] = {0.36, 0.48, -0.8, -0.8, 0.6, 0.0, 0.48, 0.64, 0.6};
// The vertex is held in the local frame, so the model-space centre is kOrient times kVertex, which
// comes to (-2.16, -2.2, 2.12).
const double kVertex[3] = {2.0, -1.0, 3.0};

// Allocates the conic and fills it in the shared turned frame; the caller releases it with
// free_conic. The residual below reads b only for 'e' and 'h'.
gco::conic* make_conic(char kind, double theta, double a, double b, double s, double e) {
  gco::conic* c = create_conic(0);
  c->type = kind;
  c->theta = theta;
  c->hmajor = a;
  c->hminor = b;
  c->start_angle = s;
  c->end_angle = e;
  for (int i = 0; i < 3; ++i) {
    c->vertex[i] = kVertex[i];
    for (int j = 0; j < 3; ++j) c->orient[i][j] = kOrient[3 * i + j];
  }
  return c;
}

// Residual of the conic's implicit equation at a model-space point, and its distance from
// the conic's plane.
void implicit_residual(const gco::conic* c, const double* p, double* res, double* off_plane) {
  // C is the centre in model space, the frame applied to the stored vertex, so it can be
  // subtracted from p directly.
  double C[3], q[3];
  for (int i = 0; i < 3; ++i)
    C[i] = c->orient[i][0] * c->vertex[0] + c->orient[i][1] * c->vertex[1] +
           c->orient[i][2] * c->vertex[2];
  for (int i = 0; i < 3; ++i) q[i] = p[i] - C[i];
  double x = 0, y = 0, z = 0;
  // The columns of orient are orthonormal, so dotting q with each one inverts the frame and leaves
  // the local x, y and the signed height z.
  for (int i = 0; i < 3; ++i) {
    x += q[i] * c->orient[i][0];
    y += q[i] * c->orient[i][1];
    z += q[i] * c->orient[i][2];
  }
  const double ct = std::cos(c->theta), st = std::sin(c->theta);
  const double lx = x * ct + y * st, ly = -x * st + y * ct;  // undo the turn
  const double a = c->hmajor, b = c->hminor;
  switch (c->type) {
    case 'a': *res = (lx * lx + ly * ly) / (a * a) - 1.0; break;
    case 'e': *res = lx * lx / (a * a) + ly * ly / (b * b) - 1.0; break;
    case 'h': *res = lx * lx / (a * a) - ly * ly / (b * b) - 1.0; break;
    // Kinds other than the three above are measured as the parabola x = y * y / a. The difference
    // is divided by 1 + |x|, so at x = 50 it shrinks by 51, and one tolerance serves both near the
    // apex and far out.
    default: *res = (lx - ly * ly / a) / (1.0 + std::fabs(lx)); break;
  }
  *off_plane = z;
}

// Samples the curve at even steps of the normalised parameter and returns the worse of the
// residual and the distance from the plane. samples must be at least 2 because the step is 1 /
// (samples - 1); 401 samples step by 0.0025.
double max_residual(const gco::conic* c, gco::pcurve* pc, int samples) {
  std::vector<double> t(samples), out(3 * samples);
  for (int i = 0; i < samples; ++i) t[i] = double(i) / (samples - 1);
  EXPECT_EQ(eval_pcurve_points(pc, samples, t.data(), 1, out.data()), 0);
  double worst = 0.0;
  for (int i = 0; i < samples; ++i) {
    double r, z;
    implicit_residual(c, &out[3 * i], &r, &z);
    worst = std::max({worst, std::fabs(r), std::fabs(z)});
  }
  return worst;
}

// theta turns the conic within its own plane; s and e bound its parameter, an angle in radians for
// arcs and ellipses.
struct conic_case {
  char kind;
  double theta, a, b, s, e;
};

TEST(ConicToNurbsPcurve, EveryPointLiesOnTheConic) {
  // The hyperbola row 2.0 .. 3.0 lies wholly past pi/2, on the other branch, and must convert just
  // as the ranges around 0 do.
  const conic_case cases[] = {
      {'a', 0.0, 5.0, 5.0, 0.0, 2.0 * M_PI},   {'a', 0.7, 2.5, 2.5, -1.0, 0.3},
      {'a', 0.0, 1.0, 1.0, 0.2, 4.5},          {'e', 0.4, 6.0, 2.0, 0.0, 2.0 * M_PI},
      {'e', -1.2, 3.0, 1.0, 1.0, 2.9},         {'h', 0.0, 2.0, 1.0, -0.5, 0.7},
      {'h', 0.9, 1.5, 3.0, -1.2, 1.3},         {'h', 0.0, 2.0, 1.0, 2.0, 3.0},
      {'h', 0.3, 2.0, 1.0, 1.0, 1.005},        {'p', 0.0, 2.0, 0.0, -5.0, 5.0},
      {'p', 0.6, 0.5, 0.0, 0.5, 3.0},
  };
  for (const conic_case& k : cases) {
    SCOPED_TRACE(std::string(1, k.kind) + " " + std::to_string(k.s) + ".." + std::to_string(k.e));
    gco::conic* c = make_conic(k.kind, k.theta, k.a, k.b, k.s, k.e);
    gco::pcurve* pc = nullptr;
    ASSERT_EQ(conic_to_nurbs_pcurve(c, &pc), 0);
    EXPECT_EQ(pc->kind, 'n');
    EXPECT_EQ(pc->degree, 2);
    EXPECT_EQ(pc->rational, 1);
    // The rational form is exact, so the bound leaves room for rounding only.
    EXPECT_LT(max_residual(c, pc, 401), 1e-11);
    free_pcurve(&pc);
    free_conic(&c);
  }
}

// A span covers up to 60 degrees, with a little slack before another is added. In 60 degree steps,
// 3.15 is 3.008 and keeps three spans, while 3.16 is 3.018 and needs four; 4.2 is 4.011 and needs
// five. A zero sweep still gives one span.
TEST(ConicToNurbsPcurve, SpanCountFollowsTheSweep) {
  const struct {
    double sweep;
    int spans;
  } cases[] = {{0.0, 1}, {M_PI / 3.0, 1}, {61.0 * M_PI / 180.0, 2}, {2.1, 2},
               {3.15, 3}, {3.16, 4},      {4.2, 5},                 {2.0 * M_PI, 6}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.sweep);
    gco::conic* c = make_conic('a', 0.0, 3.0, 3.0, 0.5, 0.5 + k.sweep);
    gco::pcurve* pc = nullptr;
    ASSERT_EQ(conic_to_nurbs_pcurve(c, &pc), 0);
    // Neighbouring quadratic spans share their join point, so each span adds a middle and an end
    // point to the first one: six spans give 13.
    EXPECT_EQ(pc->npoints, 2 * k.spans + 1);
    free_pcurve(&pc);
    free_conic(&c);
  }
}

TEST(ConicToNurbsPcurve, FullCircleWeightsAndKnots) {
  // The sweep falls about 8e-7 short of 2 pi, close enough to be taken as a whole turn.
  gco::conic* c = make_conic('a', 0.0, 4.0, 4.0, 1.0, 1.0 + 6.2831845);
  gco::pcurve* pc = nullptr;
  ASSERT_EQ(conic_to_nurbs_pcurve(c, &pc), 0);
  ASSERT_EQ(pc->npoints, 13);
  // Even control points lie on the circle with weight 1. Odd ones are the corners between them,
  // weighted by the cosine of half the 60 degree span, about 0.866.
  for (int i = 0; i < 13; ++i)
    EXPECT_NEAR(pc->points[4 * i + 3], (i % 2) ? std::cos(M_PI / 6.0) : 1.0, 1e-15) << i;
  // There are npoints + degree - 1 = 14 knots. The integer division pairs them, so knots 2 and 3
  // are both 1 + pi/3.
  for (int i = 0; i < 14; ++i)
    EXPECT_NEAR(pc->knots[i], 1.0 + (i / 2) * M_PI / 3.0, 1e-12) << i;
  EXPECT_EQ(pc->knots[13], 1.0 + 6.283185307179586);  // snapped to exactly a full turn
  EXPECT_EQ(pc->extents[1], pc->knots[13]);
  // Arcs keep the centre as origin however far away it lies.
  double C[3];
  for (int i = 0; i < 3; ++i)
    C[i] = kOrient[3 * i] * kVertex[0] + kOrient[3 * i + 1] * kVertex[1] + kOrient[3 * i + 2] * kVertex[2];
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(pc->origin[i], C[i], 1e-15);
  free_pcurve(&pc);
  // About 1.5e-5 over a whole turn is too much to snap, so the conversion refuses.
  c->end_angle = 1.0 + 6.2832;
  // The sentinel is only compared, never followed. Being non-null, it also shows up a routine that
  // clears the output before it fails.
  gco::pcurve* none = reinterpret_cast<gco::pcurve*>(&c);  // any sentinel
  EXPECT_EQ(conic_to_nurbs_pcurve(c, &none), -1);
  EXPECT_EQ(none, reinterpret_cast<gco::pcurve*>(&c));  // untouched on refusal
  free_conic(&c);
}

TEST(ConicToNurbsPcurve, HyperbolaMustStayOnOneBranch) {
  // Ranges that leave the branch of their start, including one the absolute-value test
  // let through (-2 .. -1 crosses -pi/2).
  const double bad[][2] = {{1.0, 1.7}, {-2.0, -1.0}, {-0.5, 2.0}, {0.5, 0.2}};
  // The first three ranges cross pi/2 or -pi/2. The last stays on one branch but ends before it
  // starts.
  for (const auto& r : bad) {
    SCOPED_TRACE(std::to_string(r[0]) + ".." + std::to_string(r[1]));
    gco::conic* c = make_conic('h', 0.0, 2.0, 1.0, r[0], r[1]);
    gco::pcurve* pc = nullptr;
    EXPECT_EQ(conic_to_nurbs_pcurve(c, &pc), -1);
    EXPECT_EQ(pc, nullptr);
    free_conic(&c);
  }
}

TEST(ConicToNurbsPcurve, OneSpanFinishingSteps) {
  // Short range: knots rescaled to 0..1.
  gco::conic* h = make_conic('h', 0.0, 2.0, 1.0, 0.3, 0.305);
  gco::pcurve* pc = nullptr;
  ASSERT_EQ(conic_to_nurbs_pcurve(h, &pc), 0);
  // One quadratic span has three control points and so four knots. The comparison is exact: 0.3
  // and 0.305 must become 0 and 1 themselves.
  EXPECT_EQ(std::vector<double>(pc->knots, pc->knots + 4), (std::vector<double>{0, 0, 1, 1}));
  free_pcurve(&pc);
  // A far centre: the origin moves to the start point, control point 0 becomes zero.
  h->start_angle = -0.5;
  h->end_angle = 0.5;
  // Through the frame this puts the centre at about (1797, -4001, 2401).
  h->vertex[0] = 5000.0;
  ASSERT_EQ(conic_to_nurbs_pcurve(h, &pc), 0);
  EXPECT_EQ(pc->points[0], 0.0);
  EXPECT_EQ(pc->points[1], 0.0);
  EXPECT_EQ(pc->points[2], 0.0);
  EXPECT_LT(max_residual(h, pc, 201), 1e-11);
  free_pcurve(&pc);
  free_conic(&h);
  // Parabola: weights 1 but rational, origin at its start point.
  gco::conic* p = make_conic('p', 0.3, 2.0, 0.0, -1.0, 2.0);
  ASSERT_EQ(conic_to_nurbs_pcurve(p, &pc), 0);
  EXPECT_EQ(pc->rational, 1);
  // i serves two purposes here: it picks the weight of each of the three control points, and the
  // x, y and z of the first one.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(pc->points[4 * i + 3], 1.0);
    EXPECT_EQ(pc->points[i], 0.0);
  }
  free_pcurve(&pc);
  free_conic(&p);
}

TEST(ConicToNurbsPcurve, RefusesAnUnknownKind) {
  gco::conic* c = make_conic('x', 0.0, 1.0, 1.0, 0.0, 1.0);
  gco::pcurve* pc = nullptr;
  EXPECT_EQ(conic_to_nurbs_pcurve(c, &pc), -1);
  EXPECT_EQ(pc, nullptr);
  free_conic(&c);
}

// Every field of the conversion, bit for bit, with the whole-turn table on and off: whole
// turns from 0 (the table's case, also from an end a little short of 2 pi), from elsewhere,
// and part turns, arcs (theta ignored) and turned ellipses.
TEST(ConicToNurbsPcurve, WholeTurnTableGivesTheSameRecord) {
  // The -0.0 row matters because the text form compared below keeps the sign of a zero.
  struct row {
    char kind;
    double theta, a, b, s, e;
  } rows[] = {
      {'a', 0.0, 2.0, 2.0, 0.0, 2 * M_PI},  {'a', 0.7, 0.3, 0.3, 0.0, 2 * M_PI - 1e-7},
      {'e', 0.4, 3.0, 1.5, 0.0, 2 * M_PI},  {'e', -0.0, 3.0, 1.5, 0.0, 2 * M_PI},
      {'a', 0.0, 2.0, 2.0, 0.5, 0.5 + 2 * M_PI}, {'e', 0.4, 3.0, 1.5, -M_PI, M_PI},
      {'a', 0.0, 2.0, 2.0, 0.0, 4.0},        {'e', 1.1, 3.0, 1.5, 0.0, 1.0},
  };
  // Hexadecimal floats print a finite double without rounding, so equal strings mean equal bits.
  auto bits = [](const gco::pcurve* pc) {
    std::string s = std::to_string(pc->npoints) + " " + std::to_string(pc->degree);
    char buf[40];
    auto put = [&](double v) {
      std::snprintf(buf, sizeof buf, " %a", v);
      s += buf;
    };
    for (int i = 0; i < 4 * pc->npoints; ++i) put(pc->points[i]);
    for (int i = 0; i < pcurve_knot_count(pc->degree, pc->npoints); ++i) put(pc->knots[i]);
    for (double v : {pc->origin[0], pc->origin[1], pc->origin[2], pc->extents[0], pc->extents[1]})
      put(v);
    return s;
  };
  int tabled = 0;
  for (const row& r : rows) {
    gco::conic* c = make_conic(r.kind, r.theta, r.a, r.b, r.s, r.e);
    std::string got[2];
    // Both passes convert the same conic, so a difference can only come from the switch.
    for (int table : {0, 1}) {
      const int saved = conic_whole_turn_table;
      conic_whole_turn_table = table;
      gco::pcurve* pc = nullptr;
      ASSERT_EQ(conic_to_nurbs_pcurve(c, &pc), 0) << r.kind << " " << r.s << " " << r.e;
      conic_whole_turn_table = saved;
      got[table] = bits(pc);
      free_pcurve(&pc);
    }
    EXPECT_EQ(got[0], got[1]) << r.kind << " " << r.s << " " << r.e;
    // Counts the rows that start at 0 and make a whole turn; the limit also admits the end that is
    // 1e-7 short.
    tabled += r.s == 0.0 && r.e > 6.283184;
    free_conic(&c);
  }
  // This checks the rows, not the conversion: it keeps a later edit of the list from dropping the
  // whole-turn cases unnoticed.
  EXPECT_EQ(tabled, 4);
}

// As max_residual, but without the distance from the plane.
double max_circle_error(gco::pcurve* pc, const gco::conic* c, int samples) {
  std::vector<double> t(samples), out(3 * samples);
  for (int i = 0; i < samples; ++i) t[i] = double(i) / (samples - 1);
  EXPECT_EQ(eval_pcurve_points(pc, samples, t.data(), 1, out.data()), 0);
  double worst = 0.0;
  for (int i = 0; i < samples; ++i) {
    double r, z;
    implicit_residual(c, &out[3 * i], &r, &z);
    worst = std::max(worst, std::fabs(r));
  }
  return worst;
}

// The counts follow spans * (degree - 1) + 2, each inner join costing degree - 1 knots. Four spans
// of degree 3 give 10 points, and two spans of degree 12 give 24.
TEST(ConicToPcurve, SpansPointsAndKnots) {
  const struct {
    char kind;
    double a, s, e;
    int degree, npoints;
  } cases[] = {
      {'a', 5.0, 0.0, M_PI / 2.0, 3, 4},   {'a', 5.0, 0.0, M_PI, 3, 6},
      {'a', 5.0, 0.0, 2.0 * M_PI, 3, 10},  {'a', 5.0, 0.0, 2.0 * M_PI, 12, 24},
      {'p', 2.0, -5.0, 5.0, 3, 10},        {'e', 4.0, 0.0, 2.0 * M_PI, 5, 18},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(1, k.kind) + " degree " + std::to_string(k.degree));
    gco::conic* c = make_conic(k.kind, 0.0, k.a, k.a / 2.0, k.s, k.e);
    gco::pcurve* pc = nullptr;
    ASSERT_EQ(conic_to_pcurve(c, k.degree, &pc), 0);
    EXPECT_EQ(pc->npoints, k.npoints);
    EXPECT_EQ(pc->degree, k.degree);
    EXPECT_EQ(pc->rational, 0);
    // The knot vector holds each end value degree times, and those values are the conic's own
    // start and end, not 0 and 1.
    const int m = pc->npoints + pc->degree - 1;
    for (int i = 0; i < k.degree; ++i) {
      EXPECT_EQ(pc->knots[i], k.s);
      EXPECT_EQ(pc->knots[m - 1 - i], k.e);
    }
    free_pcurve(&pc);
    free_conic(&c);
  }
}

TEST(ConicToPcurve, ApproximatesTheConicWithC1Joins) {
  gco::conic* c = make_conic('a', 0.0, 5.0, 5.0, 0.0, 2.0 * M_PI);
  gco::pcurve* pc = nullptr;
  ASSERT_EQ(conic_to_pcurve(c, 7, &pc), 0);
  // The residual is the squared radius ratio less 1, so on radius 5 a value of 1e-6 is a radial
  // error of about 2.5e-6.
  EXPECT_LT(max_circle_error(pc, c, 2001), 1e-6);
  // Tangents from both sides of every inner join agree.
  for (int j = 1; j < 4; ++j) {
    const double u = j * M_PI / 2.0;
    // The parameters are angles here, so the normalising flag is 0 in the call below.
    const double t[2] = {u - 1e-9, u + 1e-9};
    double out[12];
    ASSERT_EQ(eval_pcurve_tangents(pc, 2, t, 0, out), 0);
    // Each result is a point followed by its derivative, six numbers in all, so the two
    // derivatives start at 3 and 9.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[3 + i], out[9 + i], 1e-5) << j;
  }
  free_pcurve(&pc);
  gco::pcurve* none = nullptr;
  EXPECT_EQ(conic_to_pcurve(c, 2, &none), -1);  // the fit needs degree 3 or more
  // Degree 3 is acceptable, so this refusal is due to the kind alone.
  c->type = 'q';
  EXPECT_EQ(conic_to_pcurve(c, 3, &none), -1);
  EXPECT_EQ(none, nullptr);
  free_conic(&c);
}

}  // namespace
