/*
 * Evaluates points and first derivatives of arcs, ellipses, hyperbolas, parabolas and polylines at
 * a list of parameters. A conic goes from the type dispatch through a kind wrapper into eval_kind,
 * which has a local routine write results in the conic's own frame and then turns them into model
 * space in place. The local routines also work alone, in two or three dimensions, without that
 * last step. Strings take a separate path that interpolates their points directly. The state kept
 * between calls is the quarter-turn table and its switch.
 */
#include "geometry/curves/conic_eval.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "geometry/curves/quarter_turns.h"

// Compared with exactly 1, so any other value, not just 0, selects the computed path. The arc
// routines read it once per call.
int conic_quarter_table = 1;

namespace {

// cos a and sin a: one library call (sincos) for the table below and every other angle
// alike. The table's angles are constants, so it takes them through a call the compiler
// cannot fold.
inline void cos_sin(double a, double* c, double* s) {
  *c = std::cos(a);
  *s = std::sin(a);
}
[[gnu::noinline]] void cos_sin_unfolded(double a, double* c, double* s) { cos_sin(a, c, s); }

}  // namespace

// The quarter turns a whole turn from 0 or a half turn about 0 is sampled at, with their
// cosines and sines taken once by the routine every other arc angle takes.
const quarter_turns& quarter_table() {
  static const quarter_turns t = [] {
    quarter_turns q{};
    const double two_pi = 6.283185307179586;
    const double a[quarter_turns::kCount] = {0.0,          two_pi * 1 / 4, two_pi * 2 / 4,
                                             two_pi * 3 / 4, two_pi,       -two_pi / 4,
                                             -two_pi / 2};
    constexpr uint64_t kFractionBits = (uint64_t{1} << 52) - 1;
    for (int i = 0; i < quarter_turns::kCount; ++i) {
      q.key[i] = std::bit_cast<uint64_t>(a[i]);
      cos_sin_unfolded(a[i], &q.c[i], &q.s[i]);
    }
    // Masking drops sign and exponent. pi/2, pi and 2 pi differ by powers of two, so they and
    // their negatives share one fraction; 3 pi/2 has its own. Two patterns therefore cover all the
    // nonzero entries.
    q.fraction[0] = q.key[1] & kFractionBits;
    q.fraction[1] = q.key[3] & kFractionBits;
    return q;
  }();
  return t;
}

namespace {

// The table when it is on, else null.
const quarter_turns* quarter_table_in_use() {
  return conic_quarter_table == 1 ? &quarter_table() : nullptr;
}

inline void angle_cos_sin(const quarter_turns* q, double a, double* c, double* s) {
  if (!q || !quarter_turn_cos_sin(*q, a, c, s)) cos_sin(a, c, s);
}

// Below these the hyperbola (1 / cos a) and the parabola (h^2 / hmajor) have no point.
constexpr double kMinCos = 1e-12;
constexpr double kMinParabola = 1e-12;

// Not clamped: u outside 0 to 1 extrapolates. Start 1, end 3 and u = 0.25 give 0.75 + 0.75 = 1.5.
// For finite angles this form yields end exactly at u = 1.
double conic_param(double u, double start, double end, int normalised) {
  return normalised ? start * (1.0 - u) + end * u : u;
}

// Writes no more than dim coordinates, so with dim 2 the centre needs no z. The local z is
// constant along the conic.
void put(double* o, int dim, double x, double y, const double* centre) {
  o[0] = x;
  if (dim >= 2) o[1] = y;
  if (dim >= 3) o[2] = centre[2];
}

// The derivative follows the point at o[dim], so one parameter takes 2 dim doubles; its z is 0
// because the local z does not vary.
void put_tangent(double* o, int dim, double x, double y, double dx, double dy,
                 const double* centre) {
  put(o, dim, x, y, centre);
  o[dim] = dx;
  if (dim >= 2) o[dim + 1] = dy;
  if (dim >= 3) o[dim + 2] = 0.0;
}

// The conic's transposed orient: p (orient^T) = orient p.
void orient_transposed(const gco::conic* c, double* M) {
  // M is stored by rows, so reading orient[j][i] does the transposing that the row-vector product
  // in conic_local_to_model needs.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) M[3 * i + j] = c->orient[j][i];
}

enum class conic_kind { arc, ellipse, hyperbola, parabola };

// Runs one local routine at stride 3, then multiplies what it wrote by the transposed orient.
// vertex is added before that turn, so it is a position in the conic's own frame. With no separate
// translation, points and derivatives can take the same matrix. c must not be null here.
int eval_kind(const gco::conic* c, conic_kind kind, bool tangents, int count,
              const double* params, int normalised, double* out) {
  const double* centre = c->vertex;
  int rc = 0;
  // The local routines stop at the first bad parameter; count the good ones to transform.
  int good = count;
  const int dim = 3;
  switch (kind) {
    case conic_kind::arc:
      rc = tangents ? arc_local_tangents(centre, c->hmajor, c->start_angle, c->end_angle, count,
                                         params, dim, normalised, out)
                    : arc_local_points(centre, c->hmajor, c->start_angle, c->end_angle, count,
                                       params, dim, normalised, out);
      break;
    case conic_kind::ellipse:
      rc = tangents ? ellipse_local_tangents(centre, c->hmajor, c->hminor, c->start_angle,
                                             c->end_angle, c->theta, count, params, dim,
                                             normalised, out)
                    : ellipse_local_points(centre, c->hmajor, c->hminor, c->start_angle,
                                           c->end_angle, c->theta, count, params, dim,
                                           normalised, out);
      break;
    case conic_kind::hyperbola:
      // Finds the first pole by the same test the local routine makes. The two must stay alike, or
      // the transform would run over doubles that were never written. If the third of three
      // parameters is a pole, good is 2, two results are delivered and the return is -1.
      for (int k = 0; k < count; ++k) {
        const double a = conic_param(params[k], c->start_angle, c->end_angle, normalised);
        if (std::fabs(std::cos(a)) < kMinCos) {
          good = k;
          break;
        }
      }
      rc = tangents ? hyperbola_local_tangents(centre, c->hmajor, c->hminor, c->start_angle,
                                               c->end_angle, c->theta, good, params, dim,
                                               normalised, out)
                    : hyperbola_local_points(centre, c->hmajor, c->hminor, c->start_angle,
                                             c->end_angle, c->theta, good, params, dim,
                                             normalised, out);
      break;
    case conic_kind::parabola:
      // hmajor is the same for every parameter, so the curve is defined throughout or nowhere. An
      // empty list still succeeds, since good is then not below count.
      if (std::fabs(c->hmajor) < kMinParabola) good = 0;
      rc = tangents ? parabola_local_tangents(centre, c->hmajor, c->start_angle, c->end_angle,
                                              c->theta, good, params, dim, normalised, out)
                    : parabola_local_points(centre, c->hmajor, c->start_angle, c->end_angle,
                                            c->theta, good, params, dim, normalised, out);
      break;
  }
  double M[9];
  orient_transposed(c, M);
  conic_local_to_model(out, tangents ? 2 * good : good, M);
  if (rc != 0 || good < count) return -1;
  return 0;
}

}  // namespace

int conic_local_to_model(double* points, int n, const double* M) {
  for (int k = 0; k < n; ++k) {
    double* p = points + 3 * k;
    // Copied first, because p is overwritten while the later sums still need the old coordinates.
    const double x = p[0], y = p[1], z = p[2];
    for (int j = 0; j < 3; ++j) p[j] = x * M[j] + y * M[3 + j] + z * M[6 + j];
  }
  return 0;
}

// Takes no theta: the angle is measured from the local x axis. At 2 pi the sine is that of the
// rounded double, about -2.4e-16, so a closed arc's last point can miss its first by rounding.
int arc_local_points(const double* centre, double radius, double start, double end, int count,
                     const double* params, int dim, int normalised, double* out) {
  const quarter_turns* q = quarter_table_in_use();
  for (int k = 0; k < count; ++k) {
    const double a = conic_param(params[k], start, end, normalised);
    double ca, sa;
    angle_cos_sin(q, a, &ca, &sa);
    put(out + k * dim, dim, centre[0] + radius * ca, centre[1] + radius * sa, centre);
  }
  return 0;
}

// The derivative has length |radius| and is per radian even when the parameters are normalised; a
// caller wanting it per unit u must multiply by end - start.
int arc_local_tangents(const double* centre, double radius, double start, double end, int count,
                       const double* params, int dim, int normalised, double* out) {
  const quarter_turns* q = quarter_table_in_use();
  for (int k = 0; k < count; ++k) {
    const double a = conic_param(params[k], start, end, normalised);
    double ca, sa;
    angle_cos_sin(q, a, &ca, &sa);
    put_tangent(out + 2 * k * dim, dim, centre[0] + radius * ca, centre[1] + radius * sa,
                -radius * sa, radius * ca, centre);
  }
  return 0;
}

// Takes the point on an axis-aligned ellipse, then turns it by theta. With hmajor 2, hminor 1,
// theta pi/2 and a = 0, X = 2 and Y = 0, so the offset from the centre is (0, 2).
int ellipse_local_points(const double* centre, double hmajor, double hminor, double start,
                         double end, double theta, int count, const double* params, int dim,
                         int normalised, double* out) {
  const double ct = std::cos(theta), st = std::sin(theta);
  for (int k = 0; k < count; ++k) {
    const double a = conic_param(params[k], start, end, normalised);
    const double X = hmajor * std::cos(a), Y = hminor * std::sin(a);
    put(out + k * dim, dim, centre[0] + X * ct - Y * st, centre[1] + X * st + Y * ct, centre);
  }
  return 0;
}

int ellipse_local_tangents(const double* centre, double hmajor, double hminor, double start,
                           double end, double theta, int count, const double* params, int dim,
                           int normalised, double* out) {
  const double ct = std::cos(theta), st = std::sin(theta);
  for (int k = 0; k < count; ++k) {
    const double a = conic_param(params[k], start, end, normalised);
    const double ca = std::cos(a), sa = std::sin(a);
    const double X = hmajor * ca, Y = hminor * sa;
    const double dX = -hmajor * sa, dY = hminor * ca;
    put_tangent(out + 2 * k * dim, dim, centre[0] + X * ct - Y * st, centre[1] + X * st + Y * ct,
                dX * ct - dY * st, dX * st + dY * ct, centre);
  }
  return 0;
}

// X and Y satisfy (X / hmajor)^2 - (Y / hminor)^2 = 1. The sign of cos a picks the branch, so
// parameters on either side of pi/2 land on opposite branches.
int hyperbola_local_points(const double* centre, double hmajor, double hminor, double start,
                           double end, double theta, int count, const double* params, int dim,
                           int normalised, double* out) {
  const double ct = std::cos(theta), st = std::sin(theta);
  for (int k = 0; k < count; ++k) {
    const double a = conic_param(params[k], start, end, normalised);
    const double ca = std::cos(a);
    // Stops instead of skipping the pole: results before k are complete and nothing is written
    // from k on.
    if (std::fabs(ca) < kMinCos) return -1;
    const double X = hmajor / ca, Y = hminor * std::tan(a);
    put(out + k * dim, dim, centre[0] + X * ct - Y * st, centre[1] + X * st + Y * ct, centre);
  }
  return 0;
}

int hyperbola_local_tangents(const double* centre, double hmajor, double hminor, double start,
                             double end, double theta, int count, const double* params, int dim,
                             int normalised, double* out) {
  const double ct = std::cos(theta), st = std::sin(theta);
  for (int k = 0; k < count; ++k) {
    const double a = conic_param(params[k], start, end, normalised);
    const double ca = std::cos(a), sa = std::sin(a);
    if (std::fabs(ca) < kMinCos) return -1;
    const double X = hmajor / ca, Y = hminor * sa / ca;
    // Derivatives of secant and tangent. With hmajor 2, hminor 1 and a = pi/3, X = 4, Y = 1.73, dX
    // = 2 * 0.866 / 0.25 = 6.93 and dY = 4.
    const double dX = hmajor * sa / (ca * ca), dY = hminor / (ca * ca);
    put_tangent(out + 2 * k * dim, dim, centre[0] + X * ct - Y * st, centre[1] + X * st + Y * ct,
                dX * ct - dY * st, dX * st + dY * ct, centre);
  }
  return 0;
}

// The parameter is Y itself. With hmajor 4 and h = 2, X = 1; a negative hmajor opens the curve the
// other way.
int parabola_local_points(const double* centre, double hmajor, double start, double end,
                          double theta, int count, const double* params, int dim, int normalised,
                          double* out) {
  if (count > 0 && std::fabs(hmajor) < kMinParabola) return -1;
  const double ct = std::cos(theta), st = std::sin(theta);
  for (int k = 0; k < count; ++k) {
    const double h = conic_param(params[k], start, end, normalised);
    const double X = h * h / hmajor, Y = h;
    put(out + k * dim, dim, centre[0] + X * ct - Y * st, centre[1] + X * st + Y * ct, centre);
  }
  return 0;
}

int parabola_local_tangents(const double* centre, double hmajor, double start, double end,
                            double theta, int count, const double* params, int dim,
                            int normalised, double* out) {
  if (count > 0 && std::fabs(hmajor) < kMinParabola) return -1;
  const double ct = std::cos(theta), st = std::sin(theta);
  for (int k = 0; k < count; ++k) {
    const double h = conic_param(params[k], start, end, normalised);
    const double X = h * h / hmajor, Y = h;
    const double dX = 2.0 * h / hmajor, dY = 1.0;
    put_tangent(out + 2 * k * dim, dim, centre[0] + X * ct - Y * st, centre[1] + X * st + Y * ct,
                dX * ct - dY * st, dX * st + dY * ct, centre);
  }
  return 0;
}

// This and the seven wrappers after it just fix the kind and the tangent flag. They do not test c
// for null; the two dispatchers do.
int eval_arc_points(const gco::conic* c, int count, const double* params, int normalised,
                    double* out) {
  return eval_kind(c, conic_kind::arc, false, count, params, normalised, out);
}
int eval_ellipse_points(const gco::conic* c, int count, const double* params, int normalised,
                        double* out) {
  return eval_kind(c, conic_kind::ellipse, false, count, params, normalised, out);
}
int eval_parabola_points(const gco::conic* c, int count, const double* params, int normalised,
                         double* out) {
  return eval_kind(c, conic_kind::parabola, false, count, params, normalised, out);
}
int eval_hyperbola_points(const gco::conic* c, int count, const double* params, int normalised,
                          double* out) {
  return eval_kind(c, conic_kind::hyperbola, false, count, params, normalised, out);
}
int eval_arc_tangents(const gco::conic* c, int count, const double* params, int normalised,
                      double* out) {
  return eval_kind(c, conic_kind::arc, true, count, params, normalised, out);
}
int eval_ellipse_tangents(const gco::conic* c, int count, const double* params, int normalised,
                          double* out) {
  return eval_kind(c, conic_kind::ellipse, true, count, params, normalised, out);
}
int eval_parabola_tangents(const gco::conic* c, int count, const double* params, int normalised,
                           double* out) {
  return eval_kind(c, conic_kind::parabola, true, count, params, normalised, out);
}
int eval_hyperbola_tangents(const gco::conic* c, int count, const double* params,
                            int normalised, double* out) {
  return eval_kind(c, conic_kind::hyperbola, true, count, params, normalised, out);
}

// -1 covers both a refused conic and one that fails partway, so the return value alone does not
// tell how much of out is filled.
int eval_conic_points(const gco::conic* c, int count, const double* params, int normalised,
                      double* out) {
  if (!c) return -1;
  switch (c->type) {
    case 'a': return eval_arc_points(c, count, params, normalised, out);
    case 'e': return eval_ellipse_points(c, count, params, normalised, out);
    case 'h': return eval_hyperbola_points(c, count, params, normalised, out);
    case 'p': return eval_parabola_points(c, count, params, normalised, out);
    default: return -1;
  }
}

int eval_conic_tangents(const gco::conic* c, int count, const double* params, int normalised,
                        double* out) {
  if (!c) return -1;
  switch (c->type) {
    case 'a': return eval_arc_tangents(c, count, params, normalised, out);
    case 'e': return eval_ellipse_tangents(c, count, params, normalised, out);
    case 'h': return eval_hyperbola_tangents(c, count, params, normalised, out);
    case 'p': return eval_parabola_tangents(c, count, params, normalised, out);
    default: return -1;
  }
}

namespace {

int eval_string(const gco::string* s, int count, const double* params, int normalised,
                bool tangents, double* out) {
  if (!s || s->nsections < 1 || !s->sections || s->sections[0].npoints < 2 ||
      !s->sections[0].points)
    return -1;
  const int n = s->sections[0].npoints;
  const double* P = s->sections[0].points;
  for (int k = 0; k < count; ++k) {
    // Normalised parameters give every segment an equal share, whatever its length.
    const double e = normalised == 1 ? params[k] * (n - 1) : params[k];
    // The cast runs only for e from 1 to below n - 1, where it rounds down and fits an int. Lower
    // values take the first segment, higher ones and NaN the last, so i + 1 stays a valid point
    // index. e = n - 1 gives f = 1, the last point.
    int i;
    if (e < 1.0)
      i = 0;
    else if (e < n - 1)
      i = (int)e;
    else
      i = n - 2;
    // Outside the range f leaves 0 to 1: e = -0.5 gives 1.5 a - 0.5 b, on the first segment's line
    // extended backwards.
    const double f = e - i;
    const double* a = P + 3 * i;
    const double* b = a + 3;
    double* o = out + (tangents ? 6 : 3) * k;
    for (int j = 0; j < 3; ++j) o[j] = (1.0 - f) * a[j] + f * b[j];
    // The derivative is per unit of segment index and the normalised flag does not scale it. At an
    // interior point it belongs to the segment that follows.
    if (tangents)
      for (int j = 0; j < 3; ++j) o[3 + j] = b[j] - a[j];
  }
  return 0;
}

}  // namespace

int eval_string_params(const gco::string* s, int count, const double* params, int normalised,
                       double* out) {
  return eval_string(s, count, params, normalised, false, out);
}

int eval_string_tangents(const gco::string* s, int count, const double* params, int normalised,
                         double* out) {
  return eval_string(s, count, params, normalised, true, out);
}
