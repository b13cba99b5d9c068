// Control nets of swept circular surfaces and spiral break angles.

#include "dbio/src/rezur/shapes/swept_control_points.h"

#include <cmath>
#include <new>

#include "gco/uniform_knots.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/arc_control_point.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/knots.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A pcurve ready for eval_bspline_curve_derivs: absolute points, weights, knots.
struct curve_data {
  int n = 0, p = 0, rational = 0;
  // xyz holds 3 values per point and w one, kept apart because the evaluator takes them as
  // separate arrays.
  std::vector<double> xyz, w, U;
};

bool load_curve(const gco::pcurve* pc, curve_data& c) {
  // A curve of degree p needs at least p + 1 points; a cubic with 3 points is refused.
  if (!pc || !pc->points || pc->degree < 1 || pc->npoints < pc->degree + 1) return false;
  c.n = pc->npoints;
  c.p = pc->degree;
  const int m = pcurve_knot_count(c.p, c.n);
  c.U.resize((size_t)m);
  // Kind 'n' must bring its own knots, kinds 's' and 'z' get uniform ones, and other kinds are
  // refused.
  if (pc->kind == 'n') {
    if (!pc->knots) return false;
    for (int i = 0; i < m; ++i) c.U[i] = pc->knots[i];
  } else if (pc->kind == 's' || pc->kind == 'z') {
    util_uniform_knots(c.p, m, c.U.data());
  } else {
    return false;
  }
  // The weights are copied for each kind, but only a kind 'n' curve with its rational flag set has
  // them used as such.
  c.rational = (pc->kind == 'n' && pc->rational > 0) ? 1 : 0;
  c.xyz.resize((size_t)3 * c.n);
  c.w.resize((size_t)c.n);
  for (int i = 0; i < c.n; ++i) {
    for (int k = 0; k < 3; ++k) c.xyz[3 * i + k] = pc->points[4 * i + k] + pc->origin[k];
    c.w[i] = pc->points[4 * i + 3];
  }
  return true;
}

// Point, first and second derivative at t (9 doubles); degree 1 has no second derivative.
bool eval_curve(const curve_data& c, double t, double out[9]) {
  const int nderiv = c.p == 1 ? 1 : 2;
  // Cleared first, so that a degree 1 curve reads a zero second derivative instead of leftover
  // values.
  for (int i = 0; i < 9; ++i) out[i] = 0.0;
  return eval_bspline_curve_derivs(c.xyz.data(), c.n, c.p, c.U.data(), c.rational, c.w.data(),
                                   3, nderiv, t, out) == 0;
}

void cross(const double* a, const double* b, double* out) { vec_cross_fwd(a, b, out); }

// The net is an array of row pointers (rows run along v), with 4 doubles per point: x, y, z
// multiplied by the weight, then the weight.
double* net_point(double** net, int row, int col) { return net[row] + 4 * col; }

void to_ordinary(const double* h, double out[3]) {
  // A weight of 0 is taken as 1 to avoid the division: (4, 2, 0, 2) gives (2, 1, 0), while (4, 2,
  // 0, 0) gives (4, 2, 0).
  const double w = h[3] != 0.0 ? h[3] : 1.0;
  for (int k = 0; k < 3; ++k) out[k] = h[k] / w;
}

void store_homogeneous(double* h, const double p[3], double w) {
  for (int k = 0; k < 3; ++k) h[k] = p[k] * w;
  h[3] = w;
}

// Vector `which` (0 S .. 5 Sθv) of corner (v end a, θ end b) of a patch.
const double* corner_vec(const double* patches, int patch, int a, int b, int which) {
  // A corner takes 18 doubles, six vectors of 3 in the order S, Sθ, Sθθ, Sv, Svv, Sθv. The corners
  // follow as (a, b) = (0,0), (0,1), (1,0), (1,1), so Sv at v end, θ start begins at 2 * 18 + 9 =
  // 45.
  return patches + (size_t)patch * kSweptPatchDoubles + (2 * a + b) * 18 + 3 * which;
}

}  // namespace

// Samples S(θ, v) = P(v) + cos θ R(v) + sin θ (T(v) x R(v)) with its derivatives at the patch
// corners. The rows are circles about P only where T is a unit vector perpendicular to R. The
// defining curve gives just the v breakpoints and degree, so the other three must cover its
// parameter range. θ runs from 0 to the width of angle_range; its start value is not added. On
// success the caller owns the four new[] arrays; on failure the outputs are not written.
int eval_swept_circle_corners(const gco::pcurve* defining, const gco::pcurve* p_curve,
                              const gco::pcurve* t_curve, const gco::pcurve* r_curve,
                              const double angle_range[2], int* theta_spans, int* v_spans,
                              double** theta_knots, double** knots_v, double** patches,
                              double** centres) {
  const double delta = angle_range[1] - angle_range[0];
  // No span can be formed over no angle.
  if (!(delta > 0.0) || !defining || !defining->points) return -1;
  curve_data P, T, R, D;
  if (!load_curve(defining, D) || !load_curve(p_curve, P) || !load_curve(t_curve, T) ||
      !load_curve(r_curve, R))
    return -1;
  // Spans are at most a quarter turn: 3π/2 gives 3 spans. The 1e-12 keeps rounding from adding
  // one, so that a full turn stays at 4 spans and does not become 5.
  int m = (int)std::ceil(delta / (kPi / 2.0) - 1e-12);
  if (m < 1) m = 1;
  const double h = delta / m;

  int count = 0;
  double* values = nullptr;
  int* mults = nullptr;
  // Knots closer than 1e-8 count as one breakpoint, so a clamped cubic with knots 0,0,0,1,1,1 has
  // the breakpoints 0 and 1 and one span. Both returned arrays are freed here once the values are
  // copied.
  merge_close_knots(D.U.data(), (int)D.U.size(), 1e-8, &count, &values, &mults);
  std::vector<double> breaks(values, values + count);
  delete[] values;
  delete[] mults;
  const int n = count - 1;
  if (n < 1) return -1;
  const int vdeg = D.p;

  double* tk = new (std::nothrow) double[(size_t)2 * m + 2];
  double* vk = new (std::nothrow) double[(size_t)(n + 1) * vdeg];
  double* pr = new (std::nothrow) double[(size_t)kSweptPatchDoubles * m * n];
  double* cl = new (std::nothrow) double[(size_t)3 * (n + 1)];
  auto release = [&]() {
    delete[] tk;
    delete[] vk;
    delete[] pr;
    delete[] cl;
  };
  if (!tk || !vk || !pr || !cl) {
    release();
    return -1;
  }
  // Each θ breakpoint is stored twice: m = 2 with h = π/2 gives 0, 0, π/2, π/2, π, π. This fits
  // the stride of 2 that bezier_inner_points_from_twists uses for θ degree 2.
  for (int i = 0; i <= m; ++i) tk[2 * i] = tk[2 * i + 1] = i * h;
  // The breakpoints themselves, so the Hermite spans match the derivatives' parameter.
  for (int j = 0; j <= n; ++j)
    for (int r = 0; r < vdeg; ++r) vk[j * vdeg + r] = breaks[j];

  for (int j = 0; j < n; ++j) {
    for (int a = 0; a < 2; ++a) {
      // An inner breakpoint is evaluated once as the end of one span and once as the start of the
      // next, so each patch carries all its own corners. The centre is then simply written twice
      // with the same value.
      const double v = breaks[j + a];
      double p[9], t[9], r[9];
      if (!eval_curve(P, v, p) || !eval_curve(T, v, t) || !eval_curve(R, v, r)) {
        release();
        return -1;
      }
      // The pieces of the product rule: (T x R)' = T x R' + T' x R, and (T x R)'' = T x R'' + 2 T'
      // x R' + T'' x R. Offsets 3 and 6 pick the first and second derivative.
      double txr[3], txr1[3], t1xr[3], t1xr1[3], txr2[3], t2xr[3];
      cross(t, r, txr);
      cross(t, r + 3, txr1);
      cross(t + 3, r, t1xr);
      cross(t + 3, r + 3, t1xr1);
      cross(t, r + 6, txr2);
      cross(t + 6, r, t2xr);
      for (int k = 0; k < 3; ++k) cl[3 * (j + a) + k] = p[k];
      for (int i = 0; i < m; ++i) {
        for (int b = 0; b < 2; ++b) {
          const double th = (i + b) * h;
          const double c = std::cos(th), s = std::sin(th);
          // Patches run fastest along θ, so patch (i, j) has the index j * m + i, which the
          // functions below rely on as well.
          double* out = pr + (size_t)(j * m + i) * kSweptPatchDoubles + (2 * a + b) * 18;
          for (int k = 0; k < 3; ++k) {
            out[k] = p[k] + c * r[k] + s * txr[k];
            out[3 + k] = -s * r[k] + c * txr[k];
            out[6 + k] = -c * r[k] - s * txr[k];
            out[9 + k] = p[3 + k] + c * r[3 + k] + s * (txr1[k] + t1xr[k]);
            out[12 + k] = p[6 + k] + c * r[6 + k] + s * (txr2[k] + 2.0 * t1xr1[k] + t2xr[k]);
            out[15 + k] = -s * r[3 + k] + c * (txr1[k] + t1xr[k]);
          }
        }
      }
    }
  }
  *theta_spans = m;
  *v_spans = n;
  *theta_knots = tk;
  *knots_v = vk;
  *patches = pr;
  *centres = cl;
  return 0;
}

// Sets the two inner points of each cubic edge from its end points and end tangents. The
// breakpoint points must already be in the net. Direction 1 works along v and steps
// points_per_span columns per θ span; any other direction works along θ with a fixed step of 3 and
// does not read it. The knots must hold each breakpoint three times, as a span's length is read
// with a stride of 3.
int bezier_edge_points_from_tangents(double** net, int theta_spans, int v_spans, int direction,
                                     const double* knots, int points_per_span,
                                     const double* patches) {
  const int m = theta_spans, n = v_spans;
  if (direction == 1) {
    for (int col = 0; col <= m; ++col) {
      // The last column has no patch of its own and uses the far corner of the one before: with m
      // = 4, column 4 reads patch 3 with b = 1.
      const int i = col < m ? col : m - 1, b = col < m ? 0 : 1;
      const int column = col * points_per_span;
      for (int j = 0; j < n; ++j) {
        const double L = knots[3 * (j + 1)] - knots[3 * j];
        const double* d0 = corner_vec(patches, j * m + i, 0, b, 3);
        const double* d3 = corner_vec(patches, j * m + i, 1, b, 3);
        double b0[3], b3[3], b1[3], b2[3];
        to_ordinary(net_point(net, 3 * j, column), b0);
        to_ordinary(net_point(net, 3 * j + 3, column), b3);
        for (int k = 0; k < 3; ++k) {
          // A cubic Bezier leaves its end with slope 3 (b1 - b0) / L, so b1 = b0 + d0 L / 3: b0 =
          // 0, d0 = 3 and L = 2 give b1 = 2. At the far end the sign turns.
          b1[k] = b0[k] + d0[k] * L / 3.0;
          b2[k] = b3[k] - d3[k] * L / 3.0;
        }
        store_homogeneous(net_point(net, 3 * j + 1, column), b1, 1.0);
        store_homogeneous(net_point(net, 3 * j + 2, column), b2, 1.0);
      }
    }
    return 0;
  }
  for (int rr = 0; rr <= n; ++rr) {
    // The last row likewise takes the v end corners of the last span.
    const int j = rr < n ? rr : n - 1, a = rr < n ? 0 : 1;
    const int row = 3 * rr;
    for (int i = 0; i < m; ++i) {
      const double L = knots[3 * (i + 1)] - knots[3 * i];
      const double* d0 = corner_vec(patches, j * m + i, a, 0, 1);
      const double* d3 = corner_vec(patches, j * m + i, a, 1, 1);
      double b0[3], b3[3], b1[3], b2[3];
      to_ordinary(net_point(net, row, 3 * i), b0);
      to_ordinary(net_point(net, row, 3 * i + 3), b3);
      for (int k = 0; k < 3; ++k) {
        b1[k] = b0[k] + d0[k] * L / 3.0;
        b2[k] = b3[k] - d3[k] * L / 3.0;
      }
      store_homogeneous(net_point(net, row, 3 * i + 1), b1, 1.0);
      store_homogeneous(net_point(net, row, 3 * i + 2), b2, 1.0);
    }
  }
  return 0;
}

// Fills the odd columns of the breakpoint rows, so that each θ span becomes one rational quadratic
// arc over columns 2i to 2i + 2. The even columns must be set beforehand, and centres holds one
// point per breakpoint row. `step` is the number of net rows per v span. A failed arc leaves its
// point unset and makes the result -1, but the remaining arcs are still done.
int arc_middle_points_for_rows(double** net, int theta_spans, int v_spans, int step,
                               const double* centres, double tol) {
  const int m = theta_spans, n = v_spans;
  int status = 0;
  std::vector<char> degenerate((size_t)(n + 1) * m, 0);
  for (int j = 0; j <= n; ++j) {
    const int row = step * j;
    for (int i = 0; i < m; ++i) {
      double p1[3], p2[3], q[4];
      to_ordinary(net_point(net, row, 2 * i), p1);
      to_ordinary(net_point(net, row, 2 * i + 2), p2);
      int flag = 0;
      if (arc_middle_control_point(centres + 3 * j, p1, p2, q, tol, &flag) != 0) {
        status = -1;
        continue;
      }
      degenerate[(size_t)j * m + i] = (char)flag;
      for (int k = 0; k < 4; ++k) net_point(net, row, 2 * i + 1)[k] = q[k];
    }
  }
  // A row collapsed to a point (a radius of 0) borrows its weights from its neighbour row,
  // so the surface keeps a consistent rational form along v.
  auto borrow = [&](int j, int from) {
    for (int i = 0; i < m; ++i) {
      if (!degenerate[(size_t)j * m + i]) continue;
      double* q = net_point(net, step * j, 2 * i + 1);
      // Only the weight is taken over; the point keeps its place, since its coordinates are
      // divided by the old weight and multiplied by the new one.
      const double w = net_point(net, step * from, 2 * i + 1)[3];
      double mid[3];
      to_ordinary(q, mid);
      store_homogeneous(q, mid, w);
    }
  };
  // Run after the loop above, because a neighbour's weight must exist before it is borrowed. Only
  // the first and last rows are handled, so a collapsed row in between keeps its own weights.
  if (n >= 1) {
    borrow(0, 1);
    borrow(n, n - 1);
  }
  return status;
}

// Computes the points inside each patch, as the last step in filling the net. It reads the
// corners, the edge points along v and the breakpoint rows along θ (arc middles for degree 2,
// cubic edge points for degree 3), so these must be there first. The v knots are triple, the θ
// knots repeated theta_degree times. Other θ degrees are refused with -1 before the net is
// touched.
int bezier_inner_points_from_twists(double** net, int theta_degree, int theta_spans,
                                    int v_spans, const double* theta_knots, const double* knots_v,
                                    const double* patches) {
  if (theta_degree != 2 && theta_degree != 3) return -1;
  const int m = theta_spans, n = v_spans, dt = theta_degree;
  auto pt = [&](int row, int col, double out[3]) { to_ordinary(net_point(net, row, col), out); };
  for (int j = 0; j < n; ++j) {
    const double hv = knots_v[3 * (j + 1)] - knots_v[3 * j];
    for (int i = 0; i < m; ++i) {
      const double ht = theta_knots[dt * (i + 1)] - theta_knots[dt * i];
      const int k = j * m + i;
      const double* t00 = corner_vec(patches, k, 0, 0, 5);
      const double* t01 = corner_vec(patches, k, 0, 1, 5);
      const double* t10 = corner_vec(patches, k, 1, 0, 5);
      const double* t11 = corner_vec(patches, k, 1, 1, 5);
      const int r0 = 3 * j;
      if (dt == 2) {
        // In a quadratic row of weights (1, w, 1) the curve parameter is not the angle, so
        // the twists of S(θ, v) do not match the net's. Instead the v derivative is made
        // exact at the span's middle angle, as it is at its ends: with the same weights in
        // every row that holds a surface of circles exactly (a cone, a cylinder).
        const double th0 = theta_knots[2 * i], th1 = theta_knots[2 * i + 2];
        const double tm = 0.5 * (th0 + th1);
        for (int side = 0; side < 2; ++side) {
          const int brow = side == 0 ? r0 : r0 + 3;   // breakpoint row
          const int irow = side == 0 ? r0 + 1 : r0 + 2;
          // Sv(θ) = A + cos θ B + sin θ D from the corners' Sv and Sθv.
          const double* sv0 = corner_vec(patches, k, side, 0, 3);
          const double* tw0 = side == 0 ? t00 : t10;
          const double* tw1 = side == 0 ? t01 : t11;
          const double c0 = std::cos(th0), s0 = std::sin(th0), c1 = std::cos(th1),
                       s1 = std::sin(th1);
          // The determinant c0 s1 - s0 c1 of the two twist equations. It is not 0 as long as the
          // span is longer than 0 and shorter than half a turn. For 0 to π/2 it is 1, giving B =
          // -tw1 and D = tw0.
          const double det = std::sin(th1 - th0);
          double mid_sv[3];
          for (int q = 0; q < 3; ++q) {
            // -s B + c D = twist at both ends.
            const double B = (tw0[q] * c1 - tw1[q] * c0) / det;
            const double D = (tw1[q] * s0 - tw0[q] * s1) / -det;
            // Sv at the span's start fixes the part that does not depend on θ.
            const double A = sv0[q] - c0 * B - s0 * D;
            mid_sv[q] = A + std::cos(tm) * B + std::sin(tm) * D;
          }
          const double w = net_point(net, brow, 2 * i + 1)[3];
          double e0[3], m0[3], e2[3], f0[3], f2[3], out[3];
          pt(brow, 2 * i, e0);
          pt(brow, 2 * i + 1, m0);
          pt(brow, 2 * i + 2, e2);
          pt(irow, 2 * i, f0);
          pt(irow, 2 * i + 2, f2);
          const double sign = side == 0 ? 1.0 : -1.0;
          for (int q = 0; q < 3; ++q) {
            // The breakpoint row at its parameter middle, where the quadratic Bernstein values are
            // 0.25, 0.5 and 0.25. With w = 1, e0 = e2 = 0 and m0 = 2 this is 1.
            const double on_row = (0.25 * e0[q] + 0.5 * w * m0[q] + 0.25 * e2[q]) / (0.5 + 0.5 * w);
            // The usual third-of-the-span step along v, inwards from either end; hence the sign.
            const double inner = on_row + sign * mid_sv[q] * hv / 3.0;
            // Solves the same middle formula for the control point, so that the inner row passes
            // through `inner` there. With w = 1, f0 = f2 = 0 and inner = 2 the result is 4. The
            // weight must not be 0.
            out[q] = ((0.5 + 0.5 * w) * inner - 0.25 * (f0[q] + f2[q])) / (0.5 * w);
          }
          store_homogeneous(net_point(net, irow, 2 * i + 1), out, w);
        }
        (void)ht;
      } else {
        // In a bicubic patch the corner twist is 9 / (ht hv) times b11 - b10 - b01 + b00. Solving
        // for the inner point gives this factor: ht = 1.5 and hv = 3 make it 0.5.
        const double c = ht * hv / 9.0;
        const int c0 = 3 * i;
        double b[4][4][3];
        for (int r = 0; r < 4; ++r)
          for (int col = 0; col < 4; ++col) pt(r0 + r, c0 + col, b[r][col]);
        double o11[3], o12[3], o21[3], o22[3];
        for (int q = 0; q < 3; ++q) {
          o11[q] = c * t00[q] + b[1][0][q] + b[0][1][q] - b[0][0][q];
          // The signs change from corner to corner because the differences run backwards at a
          // span's end, in θ, in v or in both.
          o12[q] = b[1][3][q] - b[0][3][q] + b[0][2][q] - c * t01[q];
          o21[q] = b[3][1][q] - b[3][0][q] + b[2][0][q] - c * t10[q];
          o22[q] = c * t11[q] - b[3][3][q] + b[3][2][q] + b[2][3][q];
        }
        store_homogeneous(net_point(net, r0 + 1, c0 + 1), o11, 1.0);
        store_homogeneous(net_point(net, r0 + 1, c0 + 2), o12, 1.0);
        store_homogeneous(net_point(net, r0 + 2, c0 + 1), o21, 1.0);
        store_homogeneous(net_point(net, r0 + 2, c0 + 2), o22, 1.0);
      }
    }
  }
  return 0;
}

namespace {

struct spiral_def {
  // a and b are the radius at the start and the end, c and d the rise per turn at the start and
  // the end, total the whole angle and rise the height reached there.
  double a, b, c, d, total, rise;
  bool flat;
};

// Point and derivative of the spiral at angle t.
void spiral_eval(const spiral_def& s, double t, double pt[3], double der[3]) {
  // The integral of a rise per turn that changes linearly from c to d. With c = 10, d = 20 and
  // total = 2π the height at the end is 15.
  const double z = t * (s.c + t * (s.d - s.c) / (2.0 * s.total)) / (2.0 * kPi);
  const double dz = (s.c + t * (s.d - s.c) / s.total) / (2.0 * kPi);
  double rho, drho;
  // A flat spiral has no height to measure by, so its radius changes linearly with the angle.
  // Otherwise it changes linearly with z, which avoids dividing by a rise near 0 here.
  if (s.flat) {
    rho = s.a - t * (s.a - s.b) / s.total;
    drho = -(s.a - s.b) / s.total;
  } else {
    rho = s.a + (s.b - s.a) * z / s.rise;
    drho = (s.b - s.a) * dz / s.rise;
  }
  const double ct = std::cos(t), st = std::sin(t);
  pt[0] = rho * ct;
  pt[1] = rho * st;
  pt[2] = z;
  der[0] = drho * ct - rho * st;
  der[1] = drho * st + rho * ct;
  der[2] = dz;
}

bool hermite_fits(const spiral_def& s, double t0, const double p0[3], const double d0[3],
                  double t1, const double p1[3], const double d1[3], double tol) {
  const double dt = t1 - t0;
  // Compares at a quarter, half and three quarters of the piece. Both curves are taken at the same
  // parameter, so the measured distance is never less than the true distance to the spiral.
  for (int q = 1; q <= 3; ++q) {
    const double u = 0.25 * q;
    const double h00 = 2 * u * u * u - 3 * u * u + 1, h10 = u * u * u - 2 * u * u + u;
    const double h01 = -2 * u * u * u + 3 * u * u, h11 = u * u * u - u * u;
    double c[3], dc[3], e2 = 0.0;
    spiral_eval(s, t0 + u * dt, c, dc);
    for (int k = 0; k < 3; ++k) {
      // The basis runs over 0 to 1, so the derivatives by angle are scaled by the piece's length
      // dt.
      const double hk = h00 * p0[k] + h10 * dt * d0[k] + h01 * p1[k] + h11 * dt * d1[k];
      e2 += (hk - c[k]) * (hk - c[k]);
    }
    if (std::sqrt(e2) > tol) return false;
  }
  return true;
}

}  // namespace

// Chooses as few break angles as it can by stretching each cubic piece over evenly spaced samples
// until it misses the spiral by more than tol. Returns 0 with the angles from 0 to total, -1 for a
// total or tol that is not positive or a fit that fails, and -2 for too many samples or no memory.
// After a failure the list is empty.
int spiral_knot_angles(double a, double b, double c, double d, double total, double tol,
                       std::vector<double>* angles) {
  angles->clear();
  if (!(total > 0.0) || !(tol > 0.0)) return -1;
  try {
    int k = 25;
    // k is the number of samples per turn, doubled for each factor of ten in the larger radius: 50
    // gives 25 * 2 * 2 = 100. With total = 3 that makes 1 + trunc(47.7) = 48 steps.
    for (double size = std::fmax(a, b); size > 0.5; size /= 10.0) k *= 2;
    const double samples = 1.0 + std::trunc(total * k / (2.0 * kPi));
    // Tested as a double before the cast, so the count fits an int and no huge arrays are asked
    // for.
    if (samples > 1e7) return -2;
    const int N = (int)samples;
    // An angle shorter than one sample step becomes a single piece without a fit test.
    if (N <= 1) {
      angles->assign({0.0, total});
      return 0;
    }
    spiral_def s{a, b, c, d, total, total * (c + (d - c) / 2.0) / (2.0 * kPi), false};
    s.flat = std::fabs(s.rise) < 1e-6;
    std::vector<double> th((size_t)N + 1), pts((size_t)3 * (N + 1)), der((size_t)3 * (N + 1));
    for (int i = 0; i <= N; ++i) {
      th[i] = i * total / N;
      spiral_eval(s, th[i], &pts[3 * i], &der[3 * i]);
    }
    angles->push_back(0.0);
    int start = 0;
    for (int e = 1; e <= N; ++e) {
      if (hermite_fits(s, th[start], &pts[3 * start], &der[3 * start], th[e], &pts[3 * e],
                       &der[3 * e], tol))
        continue;
      // The piece is already one sample long and cannot be cut further, so the tolerance is out of
      // reach.
      if (e == start + 1) {
        angles->clear();
        return -1;
      }
      // The last sample that still fitted ends the piece. If sample 8 is the first to fail from 0,
      // the break goes to sample 7 and the piece from 7 to 8 is tested next.
      start = e - 1;
      angles->push_back(th[start]);
      --e;  // the new piece starts at the previous sample; test its next one
    }
    angles->push_back(total);
  } catch (const std::bad_alloc&) {
    angles->clear();
    return -2;
  }
  return 0;
}

// Joins one cubic Bezier piece per angle interval into a single curve that has the points and
// derivatives of f at each angle. The angles should rise strictly, so that each piece has a
// length. Fewer than two angles give null.
gco::pcurve* hermite_pcurve_on_angles(const swept_curve_fn& f, const std::vector<double>& t) {
  const int k = (int)t.size() - 1;
  if (k < 1) return nullptr;
  std::vector<double> pts((size_t)4 * (3 * k + 1)), knots;
  for (int s = 0; s < k; ++s) {
    double p0[3], d0[3], p1[3], d1[3];
    f(t[s], p0, d0);
    f(t[s + 1], p1, d1);
    const double h = (t[s + 1] - t[s]) / 3.0;
    for (int i = 0; i < 3; ++i) {
      // Neighbouring pieces share their joint, so it is written twice with the same value and k
      // pieces need 3k + 1 points.
      pts[4 * (3 * s) + i] = p0[i];
      pts[4 * (3 * s + 1) + i] = p0[i] + d0[i] * h;
      pts[4 * (3 * s + 2) + i] = p1[i] - d1[i] * h;
      pts[4 * (3 * s + 3) + i] = p1[i];
    }
  }
  for (int i = 0; i < 3 * k + 1; ++i) pts[4 * i + 3] = 1.0;
  // Triple knots separate the Bezier pieces: the angles 0, 1, 2 give 7 points and the knots 0, 0,
  // 0, 1, 1, 1, 2, 2, 2.
  for (double v : t) knots.insert(knots.end(), {v, v, v});
  const double origin[3] = {0, 0, 0}, ext[2] = {t.front(), t.back()};
  return create_pcurve(702, 3, 3 * k + 1, pts.data(), knots.data(), origin, 0, ext, 0, 0, 0, 126,
                       0);
}
