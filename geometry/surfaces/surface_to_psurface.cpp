/*
 * Builds NURBS surfaces from swept and ruled ones by turning their curves into pcurves and
 * combining the control points into a net. A revolution multiplies its generator by a unit arc, a
 * tabulated cylinder places two shifted copies of its generator, and a ruled surface first brings
 * its two rails to one degree and one knot vector. Stored knot vectors leave out the first and
 * last value of the full form, so a curve holds npoints + degree - 1 knots. Positions are stored
 * unweighted beside their weights and must be multiplied by them before degree elevation. The
 * temporary pcurves belong to the converters, which free them on failure as well as on success.
 */
#include "geometry/surfaces/surface_to_psurface.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "framework/run_log.h"
#include "geometry/surfaces/conic_constructions.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_to_pcurve.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/surface_eval.h"

namespace {

// The full knot vector of a stored one: its first and last value once more at each end.
std::vector<double> full_vector(const double* stored, int m) {
  // Stored {0, 1} of a two-point line becomes {0, 0, 1, 1}, the form bspline_elevate_degree
  // expects.
  std::vector<double> U(m + 2);
  U[0] = stored[0];
  std::copy(stored, stored + m, U.begin() + 1);
  U[m + 1] = stored[m - 1];
  return U;
}

// net runs row after row, ncols cells of x, y, z, weight to a row, with positions relative to
// origin; u follows the columns.
gco::psurface* make_surface(int du, int dv, int ncols, int nrows, const std::vector<double>& net,
                            const double* uk, const double* vk, const double* origin,
                            int rational) {
  return create_psurface(802, du, dv, ncols, nrows, net.data(), 0.0, uk, vk, origin, 0, 0,
                         rational, 0, 0, 0, 0);
}

// The result is the caller's to free. The cubic flag matters for conics alone; strings and pcurves
// take the same route either way.
int generator_to_pcurve_with(const gco::generator* g, gco::pcurve** out, bool cubic) {
  if (!g || !g->curve || !out) return -1;
  switch (g->curve_type) {
    case 2: {
      auto* c = static_cast<const gco::conic*>(g->curve);
      return (cubic ? conic_to_rational_cubic(c, out) : conic_to_nurbs_pcurve(c, out)) == 0 ? 0
                                                                                          : -1;
    }
    case 3:
      return string_to_pcurve(static_cast<const gco::string*>(g->curve), out);
    case 6: {
      // A copy, so callers may reverse, elevate or free the result without touching the surface's
      // own curve.
      gco::pcurve* pc = pcurve_copy_as_nurbs(static_cast<gco::pcurve*>(g->curve));
      if (!pc) return -1;
      *out = pc;
      return 0;
    }
    default:
      return -1;
  }
}

// The one two-point section of a directrix, or the counts that make it unusable.
bool directrix_segment(const gco::tcylinder* t, const double** p0, const double** p1, int* nsegs,
                       int* nlocs) {
  *nsegs = 0;
  *nlocs = 0;
  // The counts are filled in as far as the checks get, so that callers can report them when this
  // returns false.
  if (!t->directrix || t->directrix->curve_type != 3 || !t->directrix->curve) return false;
  auto* s = static_cast<const gco::string*>(t->directrix->curve);
  *nsegs = s->nsections;
  if (s->nsections < 1 || !s->sections) return false;
  *nlocs = s->sections[0].npoints;
  if (s->nsections != 1 || s->sections[0].npoints != 2 || !s->sections[0].points) return false;
  *p0 = s->sections[0].points;
  *p1 = s->sections[0].points + 3;
  return true;
}

// Evaluates one coordinate i of a cubic Bezier whose points lie stride doubles apart. At t = 1/4
// the four weights are 27/64, 27/64, 9/64 and 1/64.
double bezier3(const double* P, int stride, int i, double t) {
  const double s = 1.0 - t;
  return s * s * s * P[i] + 3 * s * s * t * P[stride + i] + 3 * s * t * t * P[2 * stride + i] +
         t * t * t * P[3 * stride + i];
}

// A conic as cubic Bezier spans over equal steps of its angle, each span the Hermite cubic
// of the conic's points and tangents at its ends; the steps are halved until every span lies
// within ruled_rail_tolerance (relative to the conic's size) of the conic at its own angle.
int conic_rail_fit(const gco::generator* g, gco::pcurve** out) {
  double size = 0.0;
  for (int n = 4; n <= 4096; n *= 2) {
    std::vector<double> t(n + 1), pd(6 * (n + 1));
    for (int i = 0; i <= n; ++i) t[i] = (double)i / n;
    // Six doubles come back per parameter, the point and then its derivative by the fraction t.
    if (eval_generator_tangents(g, n + 1, t.data(), 1, pd.data()) != 0) return -1;
    if (n == 4) {
      double lo[3], hi[3];
      for (int k = 0; k < 3; ++k) lo[k] = hi[k] = pd[k];
      for (int i = 1; i <= n; ++i)
        for (int k = 0; k < 3; ++k) {
          lo[k] = std::min(lo[k], pd[6 * i + k]);
          hi[k] = std::max(hi[k], pd[6 * i + k]);
        }
      // The floor of 1 makes the tolerance absolute for small conics: at size 1 the limit is 1e-8,
      // while a full circle of radius 10 has a box diagonal of about 28.3 and a limit near 2.8e-7.
      size = std::max(1.0, std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]));
    }
    const double h = 1.0 / n;
    // Neighbouring spans share an end point, so 4 spans need 13 points. All weights stay 1, as the
    // fit is polynomial.
    const int np = 3 * n + 1;
    std::vector<double> pts(4 * np, 1.0);
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < 3; ++k) {
        const double* A = &pd[6 * i];
        const double* B = &pd[6 * (i + 1)];
        pts[4 * (3 * i) + k] = A[k];
        // A cubic Bezier's end derivative is three times its first leg; the derivative by t is
        // scaled by the span length h, which gives legs of h/3 times the tangent.
        pts[4 * (3 * i + 1) + k] = A[k] + h / 3 * A[3 + k];
        pts[4 * (3 * i + 2) + k] = B[k] - h / 3 * B[3 + k];
        pts[4 * (3 * i + 3) + k] = B[k];
      }
    std::vector<double> q(3 * n), at(18 * n);
    // Three check points inside each span, at 1/4, 1/2 and 3/4; the span ends match by
    // construction.
    for (int i = 0; i < n; ++i)
      for (int r = 0; r < 3; ++r) q[3 * i + r] = (i + (r + 1) / 4.0) * h;
    if (eval_generator_tangents(g, 3 * n, q.data(), 1, at.data()) != 0) return -1;
    double worst = 0.0;
    for (int i = 0; i < n; ++i)
      for (int r = 0; r < 3; ++r) {
        double d[3];
        // Compared at equal parameters, not at the nearest point, because the ruled surface
        // depends on how the rail is parametrised as well as on its shape.
        for (int k = 0; k < 3; ++k)
          d[k] = bezier3(&pts[4 * 3 * i], 4, k, (r + 1) / 4.0) - at[6 * (3 * i + r) + k];
        worst = std::max(worst, std::hypot(d[0], d[1], d[2]));
      }
    if (worst > ruled_rail_tolerance * size) continue;
    std::vector<double> knots;
    knots.reserve(np + 2);
    // Each break is stored three times, the degree, so every span is a Bezier piece. With 4 spans
    // that is 15 knots for 13 points, agreeing with npoints + degree - 1.
    for (int i = 0; i <= n; ++i)
      for (int r = 0; r < 3; ++r) knots.push_back((double)i / n);
    const double origin[3] = {0, 0, 0}, ext[2] = {0.0, 1.0};
    gco::pcurve* pc =
        create_pcurve(702, 3, np, pts.data(), knots.data(), origin, 0, ext, 0, 0, 0, 0, 0);
    if (!pc) return -1;
    *out = pc;
    return 0;
  }
  // Reached when even 4096 spans miss the tolerance.
  return -1;
}

// The rail of a ruled surface. The surface joins its curves at equal fractions of their
// ranges, and a conic's fraction is one of its angle, which no rational form of the conic
// keeps: a conic is fitted at its angle. A string's and a pcurve's fraction is one of their
// own parameter, so their pcurves serve as they are.
int ruled_rail(const gco::generator* g, gco::pcurve** out) {
  if (g && g->curve && g->curve_type == GCO_CONIC) return conic_rail_fit(g, out);
  return generator_to_pcurve(g, out);
}

}  // namespace

const double ruled_rail_tolerance = 1e-8;

int generator_to_pcurve(const gco::generator* g, gco::pcurve** out) {
  return generator_to_pcurve_with(g, out, false);
}

int generator_to_pcurve_cubic(const gco::generator* g, gco::pcurve** out) {
  return generator_to_pcurve_with(g, out, true);
}

// Splits each generator control point into a foot on the axis and a radius, then carries the
// control points of one unit arc over to that circle. The map is affine for each generator point,
// so the exact arc gives an exact surface, with u along the generator and v along the sweep.
int srev_to_psurface(const gco::srevolution* s, gco::psurface** out) {
  if (!s || !out || !s->axis || s->axis->nsections < 1 || !s->axis->sections ||
      s->axis->sections[0].npoints < 2 || !s->axis->sections[0].points)
    return -1;
  gco::pcurve* gen = nullptr;
  if (generator_to_pcurve(s->curve, &gen) != 0) return -1;
  const double zero[3] = {0.0, 0.0, 0.0};
  const double ident[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // Unit circle about the origin with the identity frame: its x and y coordinates are later read
  // as components along X and Y at each foot.
  gco::conic* sweep = create_conic(200, zero, 1.0, s->start_angle, s->end_angle, ident);
  gco::pcurve* arc = nullptr;
  const int arc_rc = sweep ? conic_to_nurbs_pcurve(sweep, &arc) : -1;
  if (sweep) free_conic(&sweep);
  if (arc_rc != 0 || !arc) {
    free_pcurve(&gen);
    return -1;
  }
  const double* A = s->axis->sections[0].points;
  double Z[3] = {A[3] - A[0], A[4] - A[1], A[5] - A[2]};
  const double zl = std::sqrt(Z[0] * Z[0] + Z[1] * Z[1] + Z[2] * Z[2]);
  const int ng = gen->npoints, na = arc->npoints;
  std::vector<double> feet(3 * ng), radial(3 * ng), radius(ng);
  double R = 0.0;
  // A zero-length axis skips the loop and leaves R at 0, which the check after it rejects.
  if (zl > 0.0) {
    for (int k = 0; k < 3; ++k) Z[k] /= zl;
    for (int i = 0; i < ng; ++i) {
      double P[3], t = 0.0;
      for (int k = 0; k < 3; ++k) {
        P[k] = gen->points[4 * i + k] + gen->origin[k];
        t += Z[k] * (P[k] - A[k]);
      }
      // For the z axis through the origin, P = (3, 4, 5) has its foot at (0, 0, 5) and radius 5.
      double r2 = 0.0;
      for (int k = 0; k < 3; ++k) {
        feet[3 * i + k] = A[k] + t * Z[k];
        radial[3 * i + k] = P[k] - feet[3 * i + k];
        r2 += radial[3 * i + k] * radial[3 * i + k];
      }
      radius[i] = std::sqrt(r2);
      R = std::max(R, radius[i]);
    }
  }
  if (zl <= 0.0 || R < 1e-7) {
    free_pcurve(&gen);
    free_pcurve(&arc);
    return -1;
  }
  // Points this close to the axis are snapped onto it. The smaller limit keeps a tiny surface from
  // vanishing: with R = 1e-4 the larger one would flatten every point.
  const double collapse = R < 2e-4 ? 1e-6 : 1e-4;
  std::vector<double> net(4 * ng * na);
  for (int j = 0; j < na; ++j) {
    const double Q[3] = {arc->points[4 * j] + arc->origin[0], arc->points[4 * j + 1] + arc->origin[1],
                         arc->points[4 * j + 2] + arc->origin[2]};
    for (int i = 0; i < ng; ++i) {
      double* o = &net[4 * (j * ng + i)];
      const double* F = &feet[3 * i];
      const double r = radius[i];
      if (r > collapse) {
        double X[3], Y[3];
        for (int k = 0; k < 3; ++k) X[k] = radial[3 * i + k] / r;
        // Y = Z x X, so growing angles turn right-handed about the axis direction.
        Y[0] = Z[1] * X[2] - Z[2] * X[1];
        Y[1] = Z[2] * X[0] - Z[0] * X[2];
        Y[2] = Z[0] * X[1] - Z[1] * X[0];
        for (int k = 0; k < 3; ++k) o[k] = F[k] + r * (Q[0] * X[k] + Q[1] * Y[k] + Q[2] * Z[k]);
      } else {
        // At a pole every row receives the same point, which makes that side collapse exactly.
        for (int k = 0; k < 3; ++k) o[k] = F[k];
      }
      // The tensor product of two rational curves has the product of their weights at each cell.
      o[3] = gen->points[4 * i + 3] * arc->points[4 * j + 3];
    }
  }
  const int rational = (gen->rational == 1 || arc->rational == 1) ? 1 : 0;
  // The net already includes the curves' origins, hence the zero origin here.
  gco::psurface* ps = make_surface(gen->degree, arc->degree, ng, na, net, gen->knots, arc->knots,
                                   zero, rational);
  free_pcurve(&gen);
  free_pcurve(&arc);
  if (!ps) return -1;
  *out = ps;
  return 0;
}

int tcyl_to_psurface(const gco::tcylinder* t, gco::psurface** out) {
  if (!t || !out) return -1;
  gco::pcurve* gen = nullptr;
  if (generator_to_pcurve(t->curve, &gen) != 0) return -1;
  const double *P0 = nullptr, *P1 = nullptr;
  int nsegs = 0, nlocs = 0;
  if (!directrix_segment(t, &P0, &P1, &nsegs, &nlocs)) {
    screen_message("Tcyl unsupported directrix definition nsegs %d nlocs %d\n", nsegs, nlocs);
    free_pcurve(&gen);
    return -1;
  }
  const int n = gen->npoints;
  std::vector<double> net(8 * n);
  int rational = 0;
  for (int i = 0; i < n; ++i) {
    const double w = gen->points[4 * i + 3];
    // Decided from the weights themselves, not from the generator's rational flag.
    if (std::fabs(w - 1.0) > 1e-5) rational = 1;
    for (int k = 0; k < 3; ++k) {
      const double p = gen->points[4 * i + k] + gen->origin[k];
      // The directrix ends act as offsets added to the generator. A generator point (1, 0, 0) with
      // a directrix from (0, 0, 0) to (0, 0, 10) gives (1, 0, 0) in row 0 and (1, 0, 10) in row 1.
      net[4 * i + k] = p + P0[k];
      net[4 * (n + i) + k] = p + P1[k];
    }
    net[4 * i + 3] = net[4 * (n + i) + 3] = w;
  }
  // Degree 1 with two rows stores just two knots, so v keeps the cylinder's own bounds as its
  // range.
  const double vk[2] = {t->low_bound, t->high_bound};
  const double zero[3] = {0.0, 0.0, 0.0};
  gco::psurface* ps = make_surface(gen->degree, 1, n, 2, net, gen->knots, vk, zero, rational);
  free_pcurve(&gen);
  if (!ps) return -1;
  *out = ps;
  return 0;
}

// Moves the directrix ends to parameters a and b, so a point keeps its v value after trimming.
// Values outside the old bounds extend the line: there is no clamping.
int trim_tcylinder(gco::tcylinder* t, double a, double b) {
  if (!t) return -1;
  const double *P0 = nullptr, *P1 = nullptr;
  int nsegs = 0, nlocs = 0;
  if (!directrix_segment(t, &P0, &P1, &nsegs, &nlocs)) {
    progress_error("  Tcyl unsupported directrix definition nsegs %d nlocs %d\n", nsegs, nlocs);
    return -1;
  }
  const double range = t->high_bound - t->low_bound;
  if (range == 0.0 || !std::isfinite(range)) {
    progress_error("  Tcyl directrix bound range is empty\n");
    return -1;
  }
  double n0[3], n1[3];
  // With bounds 0 to 10, directrix z from 0 to 20, a = 2 and b = 5, the fractions 0.2 and 0.5 give
  // new ends at z = 4 and z = 10.
  const double f0 = (a - t->low_bound) / range, f1 = (b - t->low_bound) / range;
  for (int k = 0; k < 3; ++k) {
    n0[k] = P0[k] + f0 * (P1[k] - P0[k]);
    n1[k] = P0[k] + f1 * (P1[k] - P0[k]);
  }
  // P0 and P1 point into the directrix record itself, so it is edited in place; n0 and n1 had to
  // be complete before the first write.
  double* pts = const_cast<double*>(P0);
  for (int k = 0; k < 3; ++k) {
    pts[k] = n0[k];
    pts[3 + k] = n1[k];
  }
  t->low_bound = a;
  t->high_bound = b;
  // The cached data described the old extent.
  if (t->cache) free_tcylinder_cache(&t->cache);
  return 0;
}

// Returns 0 outside 0 <= k <= n and for n = 0. Factorials are held as doubles, finite up to 170,
// which bounds n.
double binomial_coefficient(int n, int k) {
  if (n <= 0 || k < 0 || k > n) return 0.0;
  if (k == 0 || k == n) return 1.0;
  double fn = 1.0, fk = 1.0, fnk = 1.0;
  for (int i = 2; i <= n; ++i) fn *= i;
  for (int i = 2; i <= k; ++i) fk *= i;
  for (int i = 2; i <= n - k; ++i) fnk *= i;
  return fn / (fk * fnk);
}

// Takes n homogeneous points (wx, wy, wz, w) and a full knot vector of n + p + 1 values. It goes
// span by span: knot insertion cuts out a Bezier piece, the piece is elevated, and surplus knots
// at the joint are removed again. Two points of degree 1 on {0, 0, 1, 1} with t = 1 become three
// points on {0, 0, 0, 1, 1, 1}. The arrays handed out are the caller's to delete[].
int bspline_elevate_degree(int n, const double* Pw, int p, const double* U, int t, int* new_n,
                           double** new_points, int* new_m, double** new_knots) {
  if (n < p + 1 || p < 1 || t < 1 || !Pw || !U || !new_n || !new_points || !new_m || !new_knots)
    return -1;
  const int m = n + p;  // last knot index
  const double tol = 1e-7 * (U[m] - U[0]);
  auto same = [&](double x, double y) { return std::fabs(x - y) <= tol; };
  int K = 1;
  for (int i = 1; i <= m; ++i)
    if (!same(U[i], U[i - 1])) ++K;
  const int ph = p + t, ph2 = ph / 2;
  // Elevation raises the multiplicity of each of the K distinct knots by t; the rest is working
  // room, and writes are checked against these limits.
  const int cap_pts = n + t * K + ph + 2, cap_knots = m + 1 + t * K + ph + 2;
  std::vector<double> bez((ph + 1) * (p + 1), 0.0);
  auto bezalfs = [&](int i, int j) -> double& { return bez[i * (p + 1) + j]; };
  bezalfs(0, 0) = bezalfs(ph, p) = 1.0;
  // Row i tells how the old Bezier points mix into elevated point i. For p = 1 and t = 1 the
  // middle row is 1/2, 1/2, the midpoint.
  for (int i = 1; i <= ph2; ++i) {
    const double inv = 1.0 / binomial_coefficient(ph, i);
    for (int j = std::max(0, i - t); j <= std::min(p, i); ++j)
      bezalfs(i, j) = inv * binomial_coefficient(p, j) * binomial_coefficient(t, i - j);
  }
  // The upper rows mirror the lower ones, as the two ends of a Bezier curve are interchangeable.
  for (int i = ph2 + 1; i <= ph - 1; ++i)
    for (int j = std::max(0, i - t); j <= std::min(p, i); ++j) bezalfs(i, j) = bezalfs(ph - i, p - j);
  std::vector<double> Qw(4 * cap_pts, 0.0), Uh(cap_knots, 0.0);
  std::vector<double> bpts(4 * (p + 1)), ebpts(4 * (ph + 1)), nextbpts(4 * (p + 1)), alfs(p + 1);
  auto cp = [](double* d, const double* s) { std::copy(s, s + 4, d); };
  // mh tracks the last knot index of the result, kind and cind the next free knot and point, a and
  // b the knots around the current span. r = -1 marks that no joint precedes the first span.
  int mh = ph, kind = ph + 1, r = -1, a = p, b = p + 1, cind = 1;
  double ua = U[0];
  cp(&Qw[0], &Pw[0]);
  for (int i = 0; i <= ph; ++i) Uh[i] = ua;
  for (int i = 0; i <= p; ++i) cp(&bpts[4 * i], &Pw[4 * i]);
  while (b < m) {
    const int i0 = b;
    while (b < m && same(U[b], U[b + 1])) ++b;
    const int mul = b - i0 + 1;
    mh += mul + t;
    const double ub = U[b];
    const int oldr = r;
    // Insertions needed to bring the knot ub to multiplicity p. At the clamped end mul is p + 1,
    // so r is -1 and nothing is inserted.
    r = p - mul;
    const int lbz = oldr > 0 ? (oldr + 2) / 2 : 1;
    const int rbz = r > 0 ? ph - (r + 1) / 2 : ph;
    if (r > 0) {
      const double numer = ub - ua;
      for (int k = p; k > mul; --k) alfs[k - mul - 1] = numer / (U[a + k] - ua);
      for (int j = 1; j <= r; ++j) {
        const int save = r - j, s = mul + j;
        // Downwards, because each point still needs the old value of its lower neighbour.
        for (int k = p; k >= s; --k)
          for (int c = 0; c < 4; ++c)
            bpts[4 * k + c] = alfs[k - s] * bpts[4 * k + c] + (1.0 - alfs[k - s]) * bpts[4 * (k - 1) + c];
        // These points open the next Bezier piece, so they are kept before bpts is refilled.
        cp(&nextbpts[4 * save], &bpts[4 * p]);
      }
    }
    for (int i = lbz; i <= ph; ++i) {
      for (int c = 0; c < 4; ++c) ebpts[4 * i + c] = 0.0;
      for (int j = std::max(0, i - t); j <= std::min(p, i); ++j)
        for (int c = 0; c < 4; ++c) ebpts[4 * i + c] += bezalfs(i, j) * bpts[4 * j + c];
    }
    // The previous joint was inserted oldr times to split the curve; here oldr - 1 of those are
    // removed, working outwards from the joint on finished points in Qw and on the new piece in
    // ebpts.
    if (oldr > 1) {
      int first = kind - 2, last = kind;
      const double den = ub - ua;
      const double bet = (ub - Uh[kind - 1]) / den;
      for (int tr = 1; tr < oldr; ++tr) {
        int i = first, j = last, kj = j - kind + 1;
        while (j - i > tr) {
          if (i < cind) {
            const double alf = (ub - Uh[i]) / (ua - Uh[i]);
            for (int c = 0; c < 4; ++c)
              Qw[4 * i + c] = alf * Qw[4 * i + c] + (1.0 - alf) * Qw[4 * (i - 1) + c];
          }
          if (j >= lbz) {
            const double f = (j - tr <= kind - ph + oldr) ? (ub - Uh[j - tr]) / den : bet;
            for (int c = 0; c < 4; ++c)
              ebpts[4 * kj + c] = f * ebpts[4 * kj + c] + (1.0 - f) * ebpts[4 * (kj + 1) + c];
          }
          ++i;
          --j;
          --kj;
        }
        --first;
        ++last;
      }
    }
    // The first span is skipped since its start knot was written before the loop.
    if (a != p)
      for (int i = 0; i < ph - oldr; ++i) {
        if (kind >= cap_knots) return -1;
        Uh[kind++] = ua;
      }
    for (int j = lbz; j <= rbz; ++j) {
      if (cind >= cap_pts) return -1;
      cp(&Qw[4 * cind++], &ebpts[4 * j]);
    }
    if (b < m) {
      // The next piece takes r points saved from the insertion and the remainder from the original
      // net.
      for (int j = 0; j < r; ++j) cp(&bpts[4 * j], &nextbpts[4 * j]);
      for (int j = r; j <= p; ++j) cp(&bpts[4 * j], &Pw[4 * (b - p + j)]);
      a = b;
      ++b;
      ua = ub;
    } else {
      for (int i = 0; i <= ph; ++i) {
        if (kind + i >= cap_knots) return -1;
        Uh[kind + i] = ub;
      }
    }
  }
  // The last knot index equals point count plus degree, so subtracting the new degree gives the
  // count.
  const int nh = mh - ph;  // point count
  *new_n = nh;
  *new_m = mh + 1;
  *new_points = new double[4 * nh];
  std::copy(Qw.begin(), Qw.begin() + 4 * nh, *new_points);
  *new_knots = new double[mh + 1];
  std::copy(Uh.begin(), Uh.begin() + mh + 1, *new_knots);
  return 0;
}

// Elevates in homogeneous form and swaps the new arrays in only after the last failure exit, so an
// error leaves the curve as it was. The origin needs no change, because elevation commutes with
// translation.
int pcurve_elevate_degree(gco::pcurve* pc, int t) {
  if (!pc || t < 0 || pc->kind != 'n' || !pc->points || !pc->knots) return -1;
  if (t == 0) return 0;
  const int n = pc->npoints, p = pc->degree, m = n + p - 1;
  if (n < p + 1) return -1;
  std::vector<double> hw(4 * n);
  for (int i = 0; i < n; ++i) {
    const double w = pc->points[4 * i + 3];
    for (int k = 0; k < 3; ++k) hw[4 * i + k] = pc->points[4 * i + k] * w;
    hw[4 * i + 3] = w;
  }
  const std::vector<double> U = full_vector(pc->knots, m);
  int nn = 0, nm = 0;
  double *np = nullptr, *nk = nullptr;
  if (bspline_elevate_degree(n, hw.data(), p, U.data(), t, &nn, &np, &nm, &nk) != 0) return -1;
  // npoints is a 16-bit field, and the knot count less its two end values must fit the new points
  // and degree: 3 points of degree 2 come with 6 full knots, 4 of them stored.
  if (nn > 32767 || nm - 2 != nn + p + t - 1) {
    delete[] np;
    delete[] nk;
    return -1;
  }
  for (int i = 0; i < nn; ++i) {
    const double w = np[4 * i + 3];
    // Division by the weight returns to plain positions, which a zero weight rules out.
    if (w == 0.0) {
      delete[] np;
      delete[] nk;
      return -1;
    }
    for (int k = 0; k < 3; ++k) np[4 * i + k] /= w;
  }
  double* stored = new double[nm - 2];
  std::copy(nk + 1, nk + nm - 1, stored);
  delete[] nk;
  delete[] pc->points;
  delete[] pc->knots;
  pc->points = np;
  pc->knots = stored;
  pc->npoints = static_cast<int16_t>(nn);
  pc->degree = static_cast<int16_t>(p + t);
  if (pc->cache) free_pcurve_data(&pc->cache);
  return 0;
}

// A shortcut for a single line segment: n + 1 evenly spaced points of degree n trace the same line
// at the same speed. For n = 3 they lie at 0, 1/3, 2/3 and 1.
int pcurve_raise_linear_degree(gco::pcurve* pc, int n) {
  if (!pc || pc->degree != 1 || pc->npoints != 2 || !pc->points || !pc->knots || n < 1 ||
      n > 32766)
    return -1;
  // Both arrays are obtained before the old ones go, so a failed allocation leaves the curve
  // intact.
  double* knots = new (std::nothrow) double[2 * n];
  if (!knots) {
    progress_error("Error 9718 in realloc knotslist array\n");
    return -1;
  }
  double* pts = new (std::nothrow) double[4 * (n + 1)];
  if (!pts) {
    delete[] knots;
    progress_error("Error 9719 in realloc control_point array\n");
    return -1;
  }
  const double t0 = pc->knots[0], t1 = pc->knots[1];
  for (int i = 0; i < n; ++i) {
    knots[i] = t0;
    knots[n + i] = t1;
  }
  const double* P0 = pc->points;
  const double* P1 = pc->points + 4;
  for (int i = 0; i <= n; ++i) {
    const double f = double(i) / n;
    for (int k = 0; k < 3; ++k) pts[4 * i + k] = P0[k] + f * (P1[k] - P0[k]);
    pts[4 * i + 3] = 1.0;
  }
  delete[] pc->knots;
  delete[] pc->points;
  pc->knots = knots;
  pc->points = pts;
  pc->degree = static_cast<int16_t>(n);
  pc->npoints = static_cast<int16_t>(n + 1);
  if (pc->cache) free_pcurve_data(&pc->cache);
  return 0;
}

// Walks both vectors in step, with k2 mapped linearly onto k1's range. From {0, 0, 2, 2} and {0,
// 0, 5, 10, 10} the 5 maps to 1, giving merged {0, 0, 1, 2, 2}, ins1 {1} and an empty ins2. The
// caller provides l1 + l2 places in merged, l2 in ins1 and l1 in ins2.
int merge_knot_vectors(const double* k1, int l1, const double* k2, int l2, double* merged,
                       int* nmerged, double* ins1, int* nins1, double* ins2, int* nins2) {
  if (!k1 || !k2 || l1 < 1 || l2 < 1 || !merged || !nmerged || !ins1 || !nins1 || !ins2 ||
      !nins2)
    return -1;
  const double s1 = k1[l1 - 1] - k1[0], s2 = k2[l2 - 1] - k2[0];
  if (s1 < 1e-5 || s2 < 1e-5) return -1;
  const double e = 1e-7 * s1;
  int j = 0, k = 0, nm = 0, n1 = 0, n2 = 0;
  // Bounded walk: indexes never pass their vectors, whatever the end multiplicities.
  for (int step = 0; step < l1 + l2 && (j < l1 || k < l2); ++step) {
    const bool hb = j < l1, hc = k < l2;
    const double b = hb ? k1[j] : 0.0;
    const double c = hc ? k1[0] + (s1 / s2) * (k2[k] - k2[0]) : 0.0;
    if (hb && (!hc || b < c - e)) {
      merged[nm++] = b;
      // Mapped back to k2's own scale, since it will be inserted into the second curve as it
      // stands.
      if (n2 < l1) ins2[n2++] = k2[0] + (b - k1[0]) * s2 / s1;
      ++j;
    } else if (hc && (!hb || c < b - e)) {
      merged[nm++] = c;
      if (n1 < l2) ins1[n1++] = c;
      ++k;
    } else {
      // Knots equal within e advance both walks once, so a repeated knot ends with the larger of
      // its two multiplicities, at k1's value.
      merged[nm++] = b;
      ++j;
      ++k;
      if (j >= l1 && k >= l2) break;
    }
  }
  *nmerged = nm;
  *nins1 = n1;
  *nins2 = n2;
  return 0;
}

// May raise the degree of c1 or c2 in place, even when a later step fails, so callers pass curves
// they own. Failures return -2 for input or degree, -3 for knots, -4 for insertion and -5 for
// mismatched counts or a failed record.
int ruled_psurface(gco::pcurve* c1, gco::pcurve* c2, gco::psurface** out) {
  if (!c1 || !c2 || !out || !c1->points || !c2->points || !c1->knots || !c2->knots) return -2;
  if (c1->degree != c2->degree) {
    int rc;
    if (c1->degree == 1)
      rc = pcurve_raise_linear_degree(c1, c2->degree);
    else if (c2->degree == 1)
      rc = pcurve_raise_linear_degree(c2, c1->degree);
    else if (c1->degree < c2->degree)
      rc = pcurve_elevate_degree(c1, c2->degree - c1->degree);
    else
      rc = pcurve_elevate_degree(c2, c1->degree - c2->degree);
    if (rc != 0) return -2;
  }
  const int d = c1->degree;
  const int l1 = c1->npoints + d - 1, l2 = c2->npoints + d - 1;
  std::vector<double> merged(l1 + l2), ins1(l2), ins2(l1);
  int nm = 0, n1 = 0, n2 = 0;
  if (merge_knot_vectors(c1->knots, l1, c2->knots, l2, merged.data(), &nm, ins1.data(), &n1,
                         ins2.data(), &n2) != 0)
    return -3;
  // Points that fit the merged vector: 5 stored knots of degree 2 call for 4.
  const int M = nm - d + 1;
  const int rational = (c1->rational > 0 || c2->rational > 0) ? 1 : 0;
  // Each curve's points as positions with weights, grown by its missing knots.
  auto refine = [&](const gco::pcurve* c, const double* ins, int nins, std::vector<double>& pts,
                    std::vector<double>& w) -> int {
    int np = c->npoints;
    const int cap = np + nins;
    pts.assign(3 * cap, 0.0);
    w.assign(cap, 1.0);
    std::vector<double> kn(cap + d - 1);
    std::copy(c->knots, c->knots + np + d - 1, kn.begin());
    for (int i = 0; i < np; ++i) {
      for (int k = 0; k < 3; ++k) pts[3 * i + k] = c->points[4 * i + k] + c->origin[k];
      w[i] = c->points[4 * i + 3];
    }
    // Works on the local copies of points, weights and knots; the curve itself is only read.
    for (int i = 0; i < nins; ++i)
      if (insert_knot(pts.data(), &np, d, kn.data(), rational, w.data(), 3, ins[i], 1) != 0)
        return -1;
    return np;
  };
  std::vector<double> p1, w1, p2, w2;
  const int np1 = refine(c1, ins1.data(), n1, p1, w1);
  if (np1 < 0) return -4;
  const int np2 = refine(c2, ins2.data(), n2, p2, w2);
  if (np2 < 0) return -4;
  // Columns pair point i of one curve with point i of the other, so both must have reached M.
  if (np1 != M || np2 != M) return -5;
  // The first curve's start becomes the surface origin and the net is stored relative to it.
  const double O[3] = {p1[0], p1[1], p1[2]};
  std::vector<double> net(8 * M);
  for (int i = 0; i < M; ++i) {
    for (int k = 0; k < 3; ++k) {
      net[4 * i + k] = p1[3 * i + k] - O[k];
      net[4 * (M + i) + k] = p2[3 * i + k] - O[k];
    }
    net[4 * i + 3] = rational ? w1[i] : 1.0;
    net[4 * (M + i) + 3] = rational ? w2[i] : 1.0;
  }
  const double first = merged[0], s = merged[nm - 1] - merged[0];
  // Brings u to 0..1 whatever range the first curve had: {0, 0, 1, 2, 2} becomes {0, 0, 0.5, 1,
  // 1}.
  for (int i = 0; i < nm; ++i) merged[i] = s > 1e-5 ? (merged[i] - first) / s : merged[i] - first;
  const double vk[2] = {0.0, 1.0};
  gco::psurface* ps = make_surface(d, 1, M, 2, net, merged.data(), vk, O, rational);
  if (!ps) return -5;
  *out = ps;
  return 0;
}

int rsurface_to_psurface(const gco::rsurface* r, gco::psurface** out) {
  if (!r || !out || !r->generators) return -1;
  gco::pcurve *p2 = nullptr, *p1 = nullptr;
  if (ruled_rail(r->generators[1], &p2) != 0) return -1;
  if (ruled_rail(r->generators[0], &p1) != 0) {
    free_pcurve(&p2);
    return -1;
  }
  // The rail is a fresh pcurve, so reversing it leaves the ruled surface's own generator alone.
  if (r->jdir == 1) reverse_pcurve_with_cache(&p1);
  const int rc = ruled_psurface(p1, p2, out);
  if (rc != 0) progress_error("Error in conversion of ruled surface to psurface %d\n", rc);
  free_pcurve(&p1);
  free_pcurve(&p2);
  // The detailed code goes to the log only; callers see 0 or -1.
  return rc == 0 ? 0 : -1;
}
