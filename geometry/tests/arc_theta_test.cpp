// An arc's theta is no part of its curve: every conversion, box, projection and meeting
// point of an arc follows the curve its evaluation gives. Ellipses keep their theta turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gco/records/conic.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "geometry/blocks/extents.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/curve_intersect.h"
#include "geometry/curves/curve_length.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_to_pcurve.h"
#include "geometry/surfaces/conic_constructions.h"
#include "geometry/surfaces/surface_to_psurface.h"
#include "support/block_builders.h"

namespace {

constexpr double kTheta = 0.7;

// Columns are the local x, y and normal of a frame turned off the model axes.
const double kOrient[9] = {0.36, 0.48, -0.8, -0.8, 0.6, 0.0, 0.48, 0.64, 0.6};
const double kVertex[3] = {2.0, -1.0, 3.0};

struct conic_case {
  const char* name;
  char kind;
  double s, e;
};

const conic_case kCases[] = {
    {"arc, short sweep", 'a', 0.3, 1.4},
    {"arc, crossing angle 0", 'a', -2.0, 0.9},
    {"arc, over a half turn", 'a', 0.5, 4.6},
    {"ellipse, short sweep", 'e', 0.3, 1.4},
    {"ellipse, over a half turn", 'e', 0.5, 4.6},
};

gco::conic* make_conic(const conic_case& k, double theta) {
  gco::conic* c = create_conic(0);
  c->type = k.kind;
  c->theta = theta;
  c->hmajor = 2.5;
  c->hminor = k.kind == 'a' ? 0.0 : 1.2;
  c->start_angle = k.s;
  c->end_angle = k.e;
  for (int i = 0; i < 3; ++i) {
    c->vertex[i] = kVertex[i];
    for (int j = 0; j < 3; ++j) c->orient[i][j] = kOrient[3 * i + j];
  }
  return c;
}

using curve_fn = std::function<void(double u, double* p)>;  // u in [0, 1]

curve_fn eval_of(const gco::conic* c) {
  return [c](double u, double* p) { ASSERT_EQ(eval_conic_points(c, 1, &u, 1, p), 0); };
}
curve_fn eval_of(gco::pcurve* pc) {
  return [pc](double u, double* p) { ASSERT_EQ(eval_pcurve_points(pc, 1, &u, 1, p), 0); };
}

double dist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// Distance from p to curve f: the nearest of dense samples, refined by golden-section
// search between its neighbours.
double distance_to(const curve_fn& f, const std::vector<double>& samples, const double* p) {
  const int n = static_cast<int>(samples.size() / 3);
  int best = 0;
  for (int i = 1; i < n; ++i)
    if (dist(&samples[3 * i], p) < dist(&samples[3 * best], p)) best = i;
  double lo = std::max(0, best - 1) / double(n - 1), hi = std::min(n - 1, best + 1) / double(n - 1);
  const double g = 0.5 * (std::sqrt(5.0) - 1.0);
  auto at = [&](double u) {
    double q[3];
    f(u, q);
    return dist(q, p);
  };
  double a = hi - g * (hi - lo), b = lo + g * (hi - lo), fa = at(a), fb = at(b);
  for (int it = 0; it < 80; ++it) {
    if (fa < fb) {
      hi = b, b = a, fb = fa, a = hi - g * (hi - lo), fa = at(a);
    } else {
      lo = a, a = b, fa = fb, b = lo + g * (hi - lo), fb = at(b);
    }
  }
  return std::min({fa, fb, dist(&samples[3 * best], p)});
}

std::vector<double> sample(const curve_fn& f, int n) {
  std::vector<double> out(3 * n);
  for (int i = 0; i < n; ++i) f(double(i) / (n - 1), &out[3 * i]);
  return out;
}

// Largest distance of either curve from the other (both sampled densely), and of their
// start and end points.
double curve_gap(const curve_fn& a, const curve_fn& b) {
  const int n = 801;
  const std::vector<double> sa = sample(a, n), sb = sample(b, n);
  double worst = std::max(dist(&sa[0], &sb[0]), dist(&sa[3 * (n - 1)], &sb[3 * (n - 1)]));
  for (int i = 0; i < n; ++i) {
    worst = std::max(worst, distance_to(b, sb, &sa[3 * i]));
    worst = std::max(worst, distance_to(a, sa, &sb[3 * i]));
  }
  return worst;
}

int via_generator(int (*convert)(const gco::generator*, gco::pcurve**), const gco::conic* c,
                  gco::pcurve** out) {
  gco::generator g;
  g.curve_type = 2;
  g.curve = const_cast<gco::conic*>(c);
  return convert(&g, out);
}

struct conversion {
  const char* name;
  int (*convert)(const gco::conic*, gco::pcurve**);
  double tol;  // exact forms to rounding, the polynomial fits to their fitting tolerance
};

const conversion kConversions[] = {
    {"conic_to_nurbs_pcurve", conic_to_nurbs_pcurve, 1e-10},
    {"conic_to_rational_cubic", conic_to_rational_cubic, 1e-10},
    {"conic_to_pcurve degree 7",
     [](const gco::conic* c, gco::pcurve** out) { return conic_to_pcurve(c, 7, out); }, 1e-4},
    {"conic_to_polynomial_pcurve",
     [](const gco::conic* c, gco::pcurve** out) { return conic_to_polynomial_pcurve(c, 1e-7, out); },
     1e-6},
    {"curve_to_pcurve",
     [](const gco::conic* c, gco::pcurve** out) {
       gco::generator g;
       g.curve_type = 2;
       g.curve = const_cast<gco::conic*>(c);
       return curve_to_pcurve(&g, 7, out);
     },
     1e-4},
    {"generator_to_pcurve",
     [](const gco::conic* c, gco::pcurve** out) { return via_generator(generator_to_pcurve, c, out); },
     1e-10},
    {"generator_to_pcurve_cubic",
     [](const gco::conic* c, gco::pcurve** out) {
       return via_generator(generator_to_pcurve_cubic, c, out);
     },
     1e-10},
};

TEST(ArcTheta, ConversionsGiveTheEvaluatedCurve) {
  for (const conic_case& k : kCases) {
    gco::conic* c = make_conic(k, kTheta);
    gco::conic* unturned = make_conic(k, 0.0);
    // The case must tell the two readings apart: an ellipse's turn moves it, an arc's not.
    const double gap_of_turn = curve_gap(eval_of(c), eval_of(unturned));
    if (k.kind == 'a')
      EXPECT_LT(gap_of_turn, 1e-12) << k.name;
    else
      EXPECT_GT(gap_of_turn, 0.1) << k.name;
    for (const conversion& v : kConversions) {
      SCOPED_TRACE(std::string(k.name) + " / " + v.name);
      gco::pcurve* pc = nullptr;
      ASSERT_EQ(v.convert(c, &pc), 0);
      ASSERT_NE(pc, nullptr);
      EXPECT_LT(curve_gap(eval_of(c), eval_of(pc)), v.tol);
      free_pcurve(&pc);
    }
    free_conic(&unturned);
    free_conic(&c);
  }
}

TEST(ArcTheta, ExtentsHoldTheEvaluatedCurveTightly) {
  for (const conic_case& k : kCases) {
    SCOPED_TRACE(k.name);
    blocks::owned_block tb;
    const int id = blocks::add_entity(&tb.b, GCO_CONIC, 'n', make_conic(k, kTheta));
    const auto* c = static_cast<const gco::conic*>(tb.b.slots[id].record);
    double box[6];
    extents_set_empty(box);
    extent_conic(&tb.b.slots[id], box);
    const std::vector<double> s = sample(eval_of(c), 20001);
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (size_t i = 0; i < s.size(); i += 3)
      for (int j = 0; j < 3; ++j) {
        lo[j] = std::min(lo[j], s[i + j]);
        hi[j] = std::max(hi[j], s[i + j]);
      }
    // Dense samples miss an extreme by at most r (1 - cos(step / 2)), about 1e-7 here.
    for (int j = 0; j < 3; ++j) {
      EXPECT_LE(box[j], lo[j] + 1e-12) << j;
      EXPECT_GE(box[3 + j], hi[j] - 1e-12) << j;
      EXPECT_GT(box[j], lo[j] - 1e-6) << j;
      EXPECT_LT(box[3 + j], hi[j] + 1e-6) << j;
    }
  }
}

// Projection and meeting points give parameters that evaluate to the points they report,
// and the points lie on the evaluated curve.
TEST(ArcTheta, ProjectionAndIntersectionFollowTheEvaluatedCurve) {
  for (const conic_case& k : kCases) {
    SCOPED_TRACE(k.name);
    gco::conic* c = make_conic(k, kTheta);
    const curve_fn f = eval_of(c);
    const std::vector<double> dense = sample(f, 4001);
    for (double u : {0.1, 0.5, 0.85}) {
      double on[3], P[3];
      f(u, on);
      // Off the curve by a little, towards and away from the centre and off the plane.
      for (int i = 0; i < 3; ++i) P[i] = on[i] + 0.04 * (i == 0 ? 1.0 : -0.5);
      double foot[3], t, d, at[3];
      ASSERT_EQ(project_point_to_conic(c, P, foot, &t, &d), 0) << u;
      ASSERT_EQ(eval_conic_points(c, 1, &t, 0, at), 0);
      EXPECT_LT(dist(at, foot), 1e-9) << u;
      EXPECT_NEAR(d, distance_to(f, dense, P), 1e-7) << u;
    }
    // A segment across the curve at its middle, square to the chord there.
    double m[3], a[3], b[3], n[3];
    f(0.5, m);
    f(0.49, a);
    f(0.51, b);
    const double Z[3] = {kOrient[2], kOrient[5], kOrient[8]};
    const double T[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    n[0] = T[1] * Z[2] - T[2] * Z[1];
    n[1] = T[2] * Z[0] - T[0] * Z[2];
    n[2] = T[0] * Z[1] - T[1] * Z[0];
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    double seg[6];
    for (int i = 0; i < 3; ++i) {
      seg[i] = m[i] - 0.3 * n[i] / len;
      seg[3 + i] = m[i] + 0.3 * n[i] / len;
    }
    gco::string* s = create_string({gco::string_item{303, 2, seg}});
    int count = 0;
    double *p1 = nullptr, *p2 = nullptr;
    ASSERT_EQ(intersect_curves(c, GCO_CONIC, s, GCO_STRING, 1e-8, &count, &p1, &p2), 0);
    ASSERT_EQ(count, 1);
    double hit[3];
    ASSERT_EQ(eval_conic_points(c, 1, &p1[0], 0, hit), 0);
    EXPECT_LT(dist(hit, m), 1e-6);
    delete[] p1;
    delete[] p2;
    free_string(&s);
    free_conic(&c);
  }
}

TEST(ArcTheta, LengthIsThatOfTheEvaluatedCurve) {
  for (const conic_case& k : kCases) {
    SCOPED_TRACE(k.name);
    gco::conic* c = make_conic(k, kTheta);
    const int n = 200001;
    const std::vector<double> s = sample(eval_of(c), n);
    double polyline = 0.0;
    for (int i = 1; i < n; ++i) polyline += dist(&s[3 * (i - 1)], &s[3 * i]);
    double length = -1.0;
    get_conic_length(c, &length);
    EXPECT_NEAR(length, polyline, 1e-8 * polyline);
    free_conic(&c);
  }
}

}  // namespace
