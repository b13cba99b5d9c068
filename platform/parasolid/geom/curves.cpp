// Curves: checking definitions, their derived GCO records (millimetres), evaluation,
// projection, exact B-curve forms and moved definitions.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/curve_math.h"
#include "platform/parasolid/tokens.h"

// ---- vectors ----

void psk_cross(const double a[3], const double b[3], double out[3]) {
  // The results wait in locals until the last component is read, so out may be the same array as a
  // or b.
  const double x = a[1] * b[2] - a[2] * b[1];
  const double y = a[2] * b[0] - a[0] * b[2];
  const double z = a[0] * b[1] - a[1] * b[0];
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

double psk_norm(const double a[3]) { return std::sqrt(psk_dot(a, a)); }

// Returns 0 with v scaled to length one, or -1 with out untouched. The negated test also catches
// NaN, and the finite test catches a squared length that overflowed. A vector so short that its
// square underflows to zero is refused like the zero vector.
int psk_unit_form(const double v[3], double out[3]) {
  const double q = psk_dot(v, v);
  if (!(q > 0.0) || !std::isfinite(q)) return -1;
  // A vector already unit to about two rounding steps is copied bit for bit, so normalising a
  // stored direction again does not make it drift.
  if (std::fabs(q - 1.0) <= 4e-16) {
    for (int k = 0; k < 3; ++k) out[k] = v[k];
    return 0;
  }
  const double len = std::sqrt(q);
  for (int k = 0; k < 3; ++k) out[k] = v[k] / len;
  return 0;
}

// Takes the coordinate axis least aligned with the normal and removes its part along the normal.
// The smallest component of a unit vector is at most 0.577, so the remainder is never near zero.
// Equal components go to the lower index: normal (0,0,1) gives x = (1,0,0), normal (1,0,0) gives
// (0,1,0). The choice depends on the normal alone, so the same circle gets the same zero angle
// each time.
int psk_reference_direction(const double normal[3], double x[3]) {
  double n[3];
  if (psk_unit_form(normal, n)) return -1;
  int axis = 0;
  for (int k = 1; k < 3; ++k)
    if (std::fabs(n[k]) < std::fabs(n[axis])) axis = k;
  double a[3] = {0.0, 0.0, 0.0};
  a[axis] = 1.0;
  const double c = n[axis];
  double v[3];
  for (int k = 0; k < 3; ++k) v[k] = a[k] - c * n[k];
  return psk_unit_form(v, x);
}

// ---- definitions ----

namespace {

constexpr double kL = PSK_UNBOUNDED_LENGTH;
constexpr double kMM = PSK_MM_PER_M;

// Direction d made orthogonal to unit n and unit; -1 when it lies along n.
int orthogonal_unit(const double d[3], const double n[3], double out[3]) {
  double u[3];
  if (psk_unit_form(d, u)) return -1;
  const double c = psk_dot(u, n);
  // A direction that is already orthogonal passes through without a projection, so a frame built
  // earlier by this code comes back unchanged.
  if (std::fabs(c) <= 1e-14) {
    for (int k = 0; k < 3; ++k) out[k] = u[k];
    return 0;
  }
  // Within roughly 4.5e-5 radians of n, in either sense, the projected remainder would be mostly
  // rounding noise.
  if (std::fabs(c) > 1.0 - 1e-9) return -1;
  double v[3];
  for (int k = 0; k < 3; ++k) v[k] = u[k] - c * n[k];
  return psk_unit_form(v, out);
}

// An empty list passes, so callers check the size separately.
bool all_finite(const std::vector<double>& v) {
  for (double x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

}  // namespace

// Layout of reals: centre in 0..2, normal in 3..5, radius in 6, reference direction in 7..9,
// second ellipse radius in 10. Deriving, projecting and moving a conic all take their axes from
// here, which keeps them agreed on where angle zero lies.
int psk_conic_frame(const psk_geom& g, double x[3], double y[3], double n[3]) {
  if (g.type != PSK_CURVE_CIRCLE && g.type != PSK_CURVE_ELLIPSE) return -1;
  if (g.reals.size() < 7) return -1;
  if (psk_unit_form(&g.reals[3], n)) return -1;
  if (g.type == PSK_CURVE_CIRCLE) {
    // A circle may leave out its reference direction; with 7 reals it is derived from the normal.
    // An ellipse must give one, because its first radius is measured along it.
    if (g.reals.size() == 10) {
      if (orthogonal_unit(&g.reals[7], n, x)) return -1;
    } else if (psk_reference_direction(n, x)) {
      return -1;
    }
  } else {
    if (g.reals.size() != 11 || orthogonal_unit(&g.reals[7], n, x)) return -1;
  }
  // y = n x x makes the frame right-handed, so angles grow counter-clockwise seen from the tip of
  // n.
  psk_cross(n, x, y);
  return 0;
}

// Looks at the curve's own type, so a trimmed circle is not periodic: projection onto it stops at
// the trim ends instead of wrapping.
int psk_curve_periodic(const psk_geom& g) {
  return g.type == PSK_CURVE_CIRCLE || g.type == PSK_CURVE_ELLIPSE;
}

// Gives the range in the curve's own parameter: length in metres for a line, radians for a conic,
// knot values for splines. It indexes reals and ints without checks, so the definition must have
// passed psk_derive_curve or equivalent checks.
void psk_geom_interval(const psk_geom& g, double* t0, double* t1) {
  switch (g.type) {
    case PSK_CURVE_LINE:
      *t0 = -kL;
      *t1 = kL;
      return;
    case PSK_CURVE_CIRCLE:
    case PSK_CURVE_ELLIPSE:
      *t0 = 0.0;
      *t1 = PSK_TWO_PI;
      return;
    case PSK_CURVE_BSPLINE:
    case PSK_CURVE_SP: {
      // The knots follow the dim * n point values, and the usable range runs from knot order - 1
      // to knot n. For a 3D curve of order 4 with 5 points the knots start at reals[15] and the
      // range is k[3] to k[5].
      const int dim = g.ints[0], order = g.ints[1], n = g.ints[2];
      const double* k = g.reals.data() + static_cast<size_t>(dim) * static_cast<size_t>(n);
      *t0 = k[order - 1];
      *t1 = k[n];
      return;
    }
    // The two reals are parameters of the basis curve, not a range restarted at zero.
    case PSK_CURVE_TRIMMED:
      *t0 = g.reals[0];
      *t1 = g.reals[1];
      return;
    default:
      *t0 = *t1 = 0.0;
  }
}

namespace {

// Checks a B-curve or SP-curve definition: dim values per point of which the last is the
// weight when `rational`; n + order knots. `breaks`: refuse tangent breaks at knots of
// multiplicity >= degree (Euclidean dimension edim).
int check_spline(int dim, int order, int n, const std::vector<double>& reals, bool rational,
                 int edim, bool breaks) {
  // The order of these checks matters: the limits on order and n come before the size arithmetic,
  // and the size before the pointers into reals are used.
  if (order < 2) return PSK_ERR_ORDER_LT_2;
  if (n < order) return PSK_ERR_INSUFFICIENT_POINTS;
  if (n > 32767 || order > 32) return PSK_ERR_TOO_MANY_POINTS;
  const size_t np = static_cast<size_t>(dim) * static_cast<size_t>(n);
  if (reals.size() != np + static_cast<size_t>(n + order)) return PSK_ERR_BAD_LIST_INDEX;
  if (!all_finite(reals)) return PSK_ERR_BAD_VALUE;
  const double* P = reals.data();
  const double* K = reals.data() + np;
  // Positive weights keep the rational denominator away from zero, and cut_bcurve divides by
  // weights blended from these.
  if (rational)
    for (int i = 0; i < n; ++i)
      if (!(P[dim * i + dim - 1] > 0.0)) return PSK_ERR_BAD_VALUE;
  for (int i = 1; i < n + order; ++i)
    if (K[i] < K[i - 1]) return PSK_ERR_BAD_KNOTS;
  // Non-decreasing knots could still be equal across the whole middle, which would leave an empty
  // parameter range.
  if (!(K[order - 1] < K[n])) return PSK_ERR_BAD_KNOTS;
  const int p = order - 1;
  // Distinct knot values and multiplicities; interior ones lie strictly inside the range.
  int i = 0;
  // Each pass handles one run of equal knots, i to j, and then jumps past it. Equality is exact,
  // so knots that differ by rounding count as distinct.
  while (i < n + order) {
    int j = i;
    while (j + 1 < n + order && K[j + 1] == K[i]) ++j;
    const int mult = j - i + 1;
    const bool interior = K[i] > K[p] && K[i] < K[n];
    if (mult > order) return PSK_ERR_REPEATED_KNOTS;
    // Below multiplicity p the basis functions already keep the first derivative continuous, so
    // those knots need no test. With order 2 every interior knot qualifies, so a polyline with a
    // corner is refused.
    if (interior && breaks && mult >= p) {
      // The curve passes through point a - 1 (mult = p) or ends there and starts again at
      // point a (mult = order); a = first index of the knot.
      const int a = i;
      const double* L1 = P + dim * (a - 2);
      const double* L2 = P + dim * (a - 1);
      const double* R1 = P + dim * (mult == p ? a - 1 : a);
      const double* R2 = P + dim * (mult == p ? a : a + 1);
      double dl[3] = {0, 0, 0}, dr[3] = {0, 0, 0}, gap[3] = {0, 0, 0};
      double size = 0.0;
      for (int k = 0; k < edim; ++k) {
        dl[k] = L2[k] - L1[k];
        dr[k] = R2[k] - R1[k];
        // With mult = p both sides share the junction point and the gap is zero; only a knot of
        // full multiplicity can tear the curve apart.
        gap[k] = R1[k] - L2[k];
        size = std::max({size, std::fabs(L1[k]), std::fabs(L2[k]), std::fabs(R2[k])});
      }
      // The tolerance follows the size of the coordinates, since their rounding does too. A leg
      // shorter than this has no usable direction and counts as a break.
      const double tiny = 1e-14 * std::max(size, 1e-300);
      const double ll = psk_norm(dl), lr = psk_norm(dr);
      if (psk_norm(gap) > tiny) return PSK_ERR_DISCONTINUOUS_CURVE;
      if (ll <= tiny || lr <= tiny) return PSK_ERR_DISCONTINUOUS_CURVE;
      double c[3];
      psk_cross(dl, dr, c);
      const double sine = psk_norm(c) / (ll * lr);
      // Only the direction is compared, so a jump in speed is accepted. The dot product is needed
      // as well as the sine: a curve that doubles back on itself has sine 0 too.
      if (psk_dot(dl, dr) <= 0.0 || sine > 1e-6) return PSK_ERR_DISCONTINUOUS_CURVE;
    }
    i = j + 1;
  }
  return 0;
}

// A kind 'n' pcurve from a spline definition: coordinates scaled by `scale` (the uv of an
// SP-curve are not), the z of 2D points 0.
gco::pcurve* spline_record(int dim, int order, int n, const std::vector<double>& reals,
                           bool rational, int edim, double scale) {
  const double* P = reals.data();
  const double* K = reals.data() + static_cast<size_t>(dim) * static_cast<size_t>(n);
  std::vector<double> pts(4 * static_cast<size_t>(n), 0.0);
  double origin[3] = {0.0, 0.0, 0.0};
  // Points are stored relative to the first control point, which becomes the record's origin. Code
  // that reads points back from such a record has to add the origin again, as psk_geom_to_bcurve
  // does for conics.
  for (int k = 0; k < edim; ++k) origin[k] = P[k] * scale;
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < edim; ++k) pts[4 * i + k] = P[dim * i + k] * scale - origin[k];
    // Record points hold four doubles with the weight last, whatever dim is; a non-rational curve
    // gets weight 1.
    pts[4 * i + 3] = rational ? P[dim * i + dim - 1] : 1.0;
  }
  const int p = order - 1;
  // The record leaves out the first and last knot, which do not influence the curve inside its
  // range, so it is handed K + 1 and holds n + p - 1 knots. Clamping is therefore judged on
  // K[1]..K[p] and K[n]..K[n + p - 1].
  const bool clamped = K[p] == K[1] && K[n] == K[n + order - 2];
  const double ext[2] = {K[p], K[n]};
  return create_pcurve(702, p, n, pts.data(), K + 1, origin, clamped ? 0 : 1, ext, 0,
                       rational ? 1 : 0, 0, 0, 0);
}

int derive_line(psk_geom* g) {
  if (g->reals.size() != 6 || !g->ints.empty() || !g->refs.empty()) return PSK_ERR_BAD_LIST_INDEX;
  if (!all_finite(g->reals)) return PSK_ERR_BAD_VALUE;
  double d[3];
  if (psk_unit_form(&g->reals[3], d)) return PSK_ERR_BAD_VALUE;
  double pts[6];
  // The infinite line is stored as a segment reaching kL to both sides of its point. The offset
  // uses the unit direction, so the length of the given direction has no effect.
  for (int k = 0; k < 3; ++k) {
    pts[k] = (g->reals[k] - kL * d[k]) * kMM;
    pts[3 + k] = (g->reals[k] + kL * d[k]) * kMM;
  }
  gco::string* s = create_string({gco::string_item{302, 2, pts}});
  g->gco_id = psk_store_record(g, GCO_STRING, s);
  return g->gco_id < 0 ? PSK_ERR_OUT_OF_MEMORY : 0;
}

int derive_conic(psk_geom* g) {
  const size_t want = g->type == PSK_CURVE_CIRCLE ? 7 : 11;
  // The size is settled here before reals[6] and reals[10] are read and before psk_conic_frame
  // picks its branch by size.
  const bool ok_size =
      g->reals.size() == want || (g->type == PSK_CURVE_CIRCLE && g->reals.size() == 10);
  if (!ok_size || !g->ints.empty() || !g->refs.empty()) return PSK_ERR_BAD_LIST_INDEX;
  if (!all_finite(g->reals)) return PSK_ERR_BAD_VALUE;
  const double r = g->reals[6];
  const double r2 = g->type == PSK_CURVE_ELLIPSE ? g->reals[10] : r;
  if (!(r > 0.0) || !(r2 > 0.0)) return PSK_ERR_RADIUS_ZERO;
  double x[3], y[3], n[3];
  // Fails when the normal has no length or the reference direction lies along it.
  if (psk_conic_frame(*g, x, y, n)) return PSK_ERR_BAD_VALUE;
  double orient[9];
  // The axes are the columns of the 3 x 3 array: x, y and n each take one index within every row.
  for (int i = 0; i < 3; ++i) {
    orient[3 * i + 0] = x[i];
    orient[3 * i + 1] = y[i];
    orient[3 * i + 2] = n[i];
  }
  const double* c = g->reals.data();
  // The centre is given in the conic's own rotated axes, not in model axes. For centre (1,0,0) m
  // and normal (1,0,0) the frame is x = (0,1,0), y = (0,0,1), so the vertex is (0,0,1000) mm.
  const double vertex[3] = {psk_dot(c, x) * kMM, psk_dot(c, y) * kMM, psk_dot(c, n) * kMM};
  gco::conic* rec =
      g->type == PSK_CURVE_CIRCLE
          ? create_conic(200, vertex, r * kMM, 0.0, PSK_TWO_PI, orient)
          : create_conic(204, vertex, 0.0, r * kMM, r2 * kMM, 0.0, PSK_TWO_PI, orient);
  if (!rec) return PSK_ERR_BAD_VALUE;
  // The record's frame is ours exactly (the constructor re-orthonormalises to rounding).
  for (int i = 0; i < 3; ++i) {
    rec->orient[i][0] = x[i];
    rec->orient[i][1] = y[i];
    rec->orient[i][2] = n[i];
  }
  g->gco_id = psk_store_record(g, GCO_CONIC, rec);
  return g->gco_id < 0 ? PSK_ERR_OUT_OF_MEMORY : 0;
}

int derive_bspline(psk_geom* g) {
  if (g->ints.size() != 3 || !g->refs.empty()) return PSK_ERR_BAD_LIST_INDEX;
  // ints holds dim, order and point count. A dim of 4 means x, y, z and a weight.
  const int dim = g->ints[0], order = g->ints[1], n = g->ints[2];
  if (dim != 3 && dim != 4) return PSK_ERR_BAD_VALUE;
  int err = check_spline(dim, order, n, g->reals, dim == 4, 3, true);
  if (err) return err;
  gco::pcurve* pc = spline_record(dim, order, n, g->reals, dim == 4, 3, kMM);
  g->gco_id = psk_store_record(g, GCO_PCURVE, pc);
  return g->gco_id < 0 ? PSK_ERR_OUT_OF_MEMORY : 0;
}

int derive_sp(psk_geom* g) {
  if (g->ints.size() != 3 || g->refs.size() != 1) return PSK_ERR_BAD_LIST_INDEX;
  // The basis must already be resolved to a geometry before this runs; refs keeps the tag that
  // evaluation later passes to psk_surface_eval.
  if (g->basis.size() != 1 || g->basis[0]->cls != PSK_CLASS_SURFACE) return PSK_ERR_WRONG_CLASS;
  const int dim = g->ints[0], order = g->ints[1], n = g->ints[2];
  if (dim != 2 && dim != 3) return PSK_ERR_BAD_VALUE;
  // The control points are uv pairs, with a weight when dim is 3. Tangent breaks are allowed here,
  // unlike in a B-curve.
  int err = check_spline(dim, order, n, g->reals, dim == 3, 2, false);
  if (err) return err;
  // Scale 1.0 keeps uv as given: they are surface parameters, not lengths to turn into
  // millimetres.
  gco::pcurve* pc = spline_record(dim, order, n, g->reals, dim == 3, 2, 1.0);
  g->gco_id = psk_store_record(g, GCO_PCURVE, pc);
  return g->gco_id < 0 ? PSK_ERR_OUT_OF_MEMORY : 0;
}

int derive_trimmed(psk_geom* g) {
  if (g->reals.size() != 2 || !g->ints.empty() || g->refs.size() != 1)
    return PSK_ERR_BAD_LIST_INDEX;
  if (g->basis.size() != 1 || g->basis[0]->cls != PSK_CLASS_CURVE) return PSK_ERR_WRONG_CLASS;
  const psk_geom& b = *g->basis[0];
  // With trimmed curves barred as a basis, the calls that forward to the basis go just one level
  // deep.
  if (b.type == PSK_CURVE_TRIMMED) return PSK_ERR_ALREADY_TRIMMED;
  const double t0 = g->reals[0], t1 = g->reals[1];
  if (!std::isfinite(t0) || !std::isfinite(t1) || !(t0 < t1)) return PSK_ERR_FAILED_TO_TRIM;
  double b0, b1;
  psk_geom_interval(b, &b0, &b1);
  // The slack lets through ends that miss the range by rounding. For a basis running from 0 to 1
  // it is 2e-12.
  const double slack = 1e-12 * (b1 - b0 + std::fabs(b0) + std::fabs(b1));
  if (psk_curve_periodic(b)) {
    // On a periodic basis only the length is limited, not the position. An arc from 6 to 7 crosses
    // the seam at 6.283 and is accepted.
    if (t1 - t0 > PSK_TWO_PI + 1e-12) return PSK_ERR_FAILED_TO_TRIM;
  } else if (t0 < b0 - slack || t1 > b1 + slack) {
    return PSK_ERR_FAILED_TO_TRIM;
  }
  // Evaluated on the basis's record over the interval; no record of its own.
  g->gco_id = -1;
  return 0;
}

}  // namespace

// Checks the definition and sets gco_id, returning 0 or an error code. Evaluation, projection and
// conversion rely on these checks and index reals, ints and basis without repeating them.
int psk_derive_curve(psk_geom* g) {
  switch (g->type) {
    case PSK_CURVE_LINE:
      return derive_line(g);
    case PSK_CURVE_CIRCLE:
    case PSK_CURVE_ELLIPSE:
      return derive_conic(g);
    case PSK_CURVE_BSPLINE:
      return derive_bspline(g);
    case PSK_CURVE_SP:
      return derive_sp(g);
    case PSK_CURVE_TRIMMED:
      return derive_trimmed(g);
    default:
      return PSK_ERR_UNSUPPORTED;
  }
}

// ---- evaluation ----

int psk_geom_eval(const psk_geom& g, double t, double p[3], double d1[3]) {
  // p and d1 come out in metres and metres per unit of t; d1 may be null when no derivative is
  // wanted.
  if (!std::isfinite(t)) return PSK_ERR_BAD_VALUE;
  // This has to come before the gco_id test, because a trimmed curve has -1 there. t is not held
  // to the trim interval, so points beyond the ends can be evaluated.
  if (g.type == PSK_CURVE_TRIMMED) return psk_geom_eval(*g.basis[0], t, p, d1);
  if (g.type == PSK_CURVE_LINE) {
    // Closed form: the record's ends lie 1000 m away, so its rounding (1e-13 m) would show
    // on millimetre-sized lines.
    double d[3];
    if (psk_unit_form(&g.reals[3], d)) return PSK_ERR_BAD_VALUE;
    for (int k = 0; k < 3; ++k) {
      p[k] = g.reals[static_cast<size_t>(k)] + t * d[k];
      // The parameter is arc length, so the derivative is the unit direction whatever length the
      // stored one has.
      if (d1) d1[k] = d[k];
    }
    return 0;
  }
  if (g.gco_id < 0) return PSK_ERR_UNSUPPORTED;
  // The evaluator takes a non-const block, hence the cast on a geometry that is const here.
  gco_block* block = const_cast<gco_block*>(&g.block);
  double out[6];
  double param = t;
  if (g.type == PSK_CURVE_LINE) param = (t + kL) / (2.0 * kL);
  if (eval_gco_curve_tangents(block, g.gco_id, 1, &param, 0, out) != 0) return PSK_ERR_UNSUPPORTED;
  if (g.type == PSK_CURVE_SP) {
    // The record yields a point in uv: out[0] and out[1] are the surface parameters, out[3] and
    // out[4] their derivatives.
    double su[3], sv[3];
    int err = psk_surface_eval(g.refs[0], out[0], out[1], p, d1 ? su : nullptr, d1 ? sv : nullptr,
                               nullptr);
    if (err) return err;
    // Chain rule: the space tangent is Su * u' + Sv * v'.
    if (d1)
      for (int k = 0; k < 3; ++k) d1[k] = su[k] * out[3] + sv[k] * out[4];
    return 0;
  }
  const double dscale = g.type == PSK_CURVE_LINE ? kMM * 2.0 * kL : kMM;
  for (int k = 0; k < 3; ++k) {
    p[k] = out[k] / kMM;
    if (d1) d1[k] = out[3 + k] / dscale;
  }
  return 0;
}

namespace {

// Returns null with *err set for a geometry of another class; callers pass that error on.
const psk_geom* curve_of(int tag, int* err) {
  const psk_geom* g = psk_geom_of(tag, err);
  if (g && g->cls != PSK_CLASS_CURVE) {
    *err = PSK_ERR_WRONG_CLASS;
    return nullptr;
  }
  return g;
}

double dist3(const double a[3], const double b[3]) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return psk_norm(d);
}

// Newton on (C - p) . C' = 0 from t inside [lo, hi] (free to leave it when `wrap`).
void refine(const psk_geom& g, const double p[3], double lo, double hi, bool wrap, double* t,
            double foot[3], double* dist) {
  const double range = hi - lo;
  // Evaluation gives first derivatives only, so the second one is taken as a difference of
  // tangents over this step.
  const double h = 1e-6 * range;
  // The best point seen is kept apart from the current iterate, so a Newton step that overshoots
  // cannot worsen the result. Callers start with *dist at HUGE_VAL, which makes the first
  // successful evaluation fill foot.
  double best_t = *t, best_d = *dist;
  double tc = *t;
  for (int it = 0; it < 60; ++it) {
    double c[3], d[3], ca[3], da[3], cb[3], db[3];
    if (psk_geom_eval(g, tc, c, d)) break;
    const double dd = dist3(c, p);
    if (dd < best_d) {
      best_d = dd;
      best_t = tc;
      std::memcpy(foot, c, sizeof(double) * 3);
    }
    // At an end of a bounded interval one side collapses and the difference becomes one-sided,
    // which is why the divisor is tb - ta and not 2h.
    const double ta = wrap ? tc - h : std::max(lo, tc - h);
    const double tb = wrap ? tc + h : std::min(hi, tc + h);
    if (psk_geom_eval(g, ta, ca, da) || psk_geom_eval(g, tb, cb, db) || !(tb > ta)) break;
    double r[3], dd2[3];
    for (int k = 0; k < 3; ++k) {
      r[k] = c[k] - p[k];
      dd2[k] = (db[k] - da[k]) / (tb - ta);
    }
    const double f = psk_dot(r, d);
    double fp = psk_dot(d, d) + psk_dot(r, dd2);
    // A derivative that is not positive means the iterate sits where the distance curves the wrong
    // way, and Newton would head for a maximum. Using C' . C' alone always gives a step towards
    // smaller distance.
    if (!(fp > 0.0)) fp = psk_dot(d, d);
    // The tangent vanishes here, so there is no direction to move in.
    if (!(fp > 0.0)) break;
    double step = -f / fp;
    // Caps a step at an eighth of the range, about 0.785 on a full circle, so a poor estimate
    // cannot jump to a distant part of the curve.
    step = std::clamp(step, -range / 8.0, range / 8.0);
    double tn = tc + step;
    if (!wrap) tn = std::clamp(tn, lo, hi);
    if (std::fabs(tn - tc) <= 1e-15 * (std::fabs(tc) + range)) {
      tc = tn;
      break;
    }
    tc = tn;
  }
  // The last iterate was set after its predecessor was measured, so it still has to be compared
  // with the best.
  double c[3];
  if (!psk_geom_eval(g, tc, c, nullptr) && dist3(c, p) < best_d) {
    best_d = dist3(c, p);
    best_t = tc;
    std::memcpy(foot, c, sizeof(double) * 3);
  }
  *t = best_t;
  *dist = best_d;
}

int sample_count(const psk_geom& g) {
  // A trimmed spline is sampled by the span count of its whole basis, even when the interval
  // covers few of them.
  const psk_geom& b = g.type == PSK_CURVE_TRIMMED ? *g.basis[0] : g;
  // Sixteen samples for each possible span, held between 64 and 4096: 10 points of order 4 give 7
  // spans and 112 samples, while 5 points give 32, raised to 64.
  if (b.type == PSK_CURVE_BSPLINE || b.type == PSK_CURVE_SP)
    return std::clamp(16 * (b.ints[2] - b.ints[1] + 1), 64, 4096);
  return 128;
}

}  // namespace

int psk_geom_project(const psk_geom& g, const double p[3], double* t, double foot[3],
                     double* dist) {
  double lo, hi;
  psk_geom_interval(g, &lo, &hi);
  const bool wrap = psk_curve_periodic(g);
  // Lines and circles (whole or trimmed) in closed form.
  const psk_geom& base = g.type == PSK_CURVE_TRIMMED ? *g.basis[0] : g;
  if (base.type == PSK_CURVE_LINE || base.type == PSK_CURVE_CIRCLE) {
    // The first three reals are the line's point or the circle's centre, so r is p relative to
    // either.
    const double r[3] = {p[0] - base.reals[0], p[1] - base.reals[1], p[2] - base.reals[2]};
    if (base.type == PSK_CURVE_LINE) {
      double d[3];
      psk_unit_form(&base.reals[3], d);
      *t = std::clamp(psk_dot(r, d), lo, hi);
    } else {
      double x[3], y[3], n[3];
      if (psk_conic_frame(base, x, y, n)) return PSK_ERR_BAD_VALUE;
      // The part of r along the normal is dropped: the nearest angle depends only on the
      // projection into the circle's plane.
      const double cx = psk_dot(r, x), cy = psk_dot(r, y);
      // A point on the axis is as near to every point: it takes the start.
      double a = (cx == 0.0 && cy == 0.0) ? lo : std::atan2(cy, cx);
      // The double fmod brings the angle into the turn that starts at lo, also from below. For an
      // arc from 6 to 7 and atan2 = 0.5: 0.5 - 6 = -5.5, plus 2 pi is 0.783, so a = 6.783 and lies
      // on the arc.
      a = lo + std::fmod(std::fmod(a - lo, PSK_TWO_PI) + PSK_TWO_PI, PSK_TWO_PI);
      if (a > hi) {
        // Beyond a trimmed arc: the nearer end (the distance grows with the angle off).
        double pa[3], pb[3];
        if (psk_geom_eval(g, lo, pa, nullptr) || psk_geom_eval(g, hi, pb, nullptr))
          return PSK_ERR_UNSUPPORTED;
        a = dist3(pa, p) <= dist3(pb, p) ? lo : hi;
      }
      *t = a;
    }
    // The foot comes from the normal evaluator, so it agrees exactly with evaluating the returned
    // parameter.
    int err = psk_geom_eval(g, *t, foot, nullptr);
    if (err) return err;
    *dist = dist3(foot, p);
    return 0;
  }
  // Candidates: local minima of samples over the interval, and the project's own projection
  // of the record; each polished by Newton.
  const int ns = sample_count(g);
  std::vector<double> ds(static_cast<size_t>(ns) + 1);
  for (int i = 0; i <= ns; ++i) {
    double c[3];
    const double ti = lo + (hi - lo) * i / ns;
    int err = psk_geom_eval(g, ti, c, nullptr);
    if (err) return err;
    ds[static_cast<size_t>(i)] = dist3(c, p);
  }
  std::vector<std::pair<double, int>> minima;
  for (int i = 0; i <= ns; ++i) {
    const double di = ds[static_cast<size_t>(i)];
    // An end sample has one neighbour and counts as a minimum if it beats that one, so a nearest
    // point at the end of an open curve is found. Using <= keeps runs of equal samples.
    const bool left = i == 0 ? true : di <= ds[static_cast<size_t>(i - 1)];
    const bool right = i == ns ? true : di <= ds[static_cast<size_t>(i + 1)];
    if (left && right) minima.push_back({di, i});
  }
  // Pairs sort by distance and then by index, so equal distances favour the lower parameter. Only
  // the four nearest dips are refined.
  std::sort(minima.begin(), minima.end());
  if (minima.size() > 4) minima.resize(4);
  std::vector<double> starts;
  for (auto& m : minima) starts.push_back(lo + (hi - lo) * m.second / ns);
  // An SP-curve's record lives in uv, so projecting a space point onto it would mean nothing; a
  // trimmed curve has no record.
  if (g.gco_id >= 0 && g.type != PSK_CURVE_SP) {
    const double pm[3] = {p[0] * PSK_MM_PER_M, p[1] * PSK_MM_PER_M, p[2] * PSK_MM_PER_M};
    double f[3], tp = 0.0, dp = 0.0;
    if (project_point_to_curve(const_cast<gco_block*>(&g.block), g.gco_id, pm, f, &tp, &dp) == 0 &&
        std::isfinite(tp)) {
      if (wrap) tp = lo + std::fmod(std::fmod(tp - lo, PSK_TWO_PI) + PSK_TWO_PI, PSK_TWO_PI);
      // A parameter outside the range is dropped; the sampled starts still stand.
      if (tp >= lo && tp <= hi) starts.push_back(tp);
    }
  }
  double best_d = HUGE_VAL, best_t = lo, best_f[3] = {0, 0, 0};
  for (double s : starts) {
    double ts = s, f[3] = {0, 0, 0}, d = HUGE_VAL;
    refine(g, p, lo, hi, wrap, &ts, f, &d);
    // The strict comparison lets the earlier start win a tie.
    if (d < best_d) {
      best_d = d;
      best_t = ts;
      std::memcpy(best_f, f, sizeof best_f);
    }
  }
  // Reached when no start produced a single evaluated point.
  if (!(best_d < HUGE_VAL)) return PSK_ERR_UNSUPPORTED;
  if (wrap) {
    best_t = lo + std::fmod(std::fmod(best_t - lo, PSK_TWO_PI) + PSK_TWO_PI, PSK_TWO_PI);
    // The seam has two parameters, and the lower one is reported, so a closed curve gives one
    // answer there.
    if (best_t >= hi) best_t = lo;
  }
  *t = best_t;
  std::memcpy(foot, best_f, sizeof best_f);
  *dist = best_d;
  return 0;
}

int psk_curve_interval(int tag, double* t0, double* t1) {
  int err = 0;
  const psk_geom* g = curve_of(tag, &err);
  if (!g) return err;
  psk_geom_interval(*g, t0, t1);
  return 0;
}

int psk_curve_eval(int tag, double t, double p[3], double d1[3]) {
  int err = 0;
  const psk_geom* g = curve_of(tag, &err);
  if (!g) return err;
  return psk_geom_eval(*g, t, p, d1);
}

int psk_curve_project(int tag, const double p[3], double* t, double foot[3], double* dist) {
  int err = 0;
  const psk_geom* g = curve_of(tag, &err);
  if (!g) return err;
  return psk_geom_project(*g, p, t, foot, dist);
}

// ---- exact B-curve forms ----

namespace {

// Inserts knot u into a homogeneous B-curve (hdim doubles a point) once.
void insert_knot(int hdim, int p, std::vector<double>* P, std::vector<double>* U, double u) {
  // Adds one knot without changing the curve, by blending neighbouring control points. The points
  // must be homogeneous and u must not lie below knot p.
  const int n = static_cast<int>(P->size()) / hdim;
  // k ends as the last knot index with U[k] <= u, held to n - 1.
  int k = p;
  while (k + 1 < n && (*U)[static_cast<size_t>(k + 1)] <= u) ++k;
  std::vector<double> Q(static_cast<size_t>((n + 1) * hdim));
  for (int i = 0; i <= n; ++i) {
    for (int c = 0; c < hdim; ++c) {
      double v;
      // Points up to k - p stay, those after k move up by one, and the p between are blends. For
      // degree 1, knots 0 0 1 1, points 0 and 10, u = 0.25: k = 1, point 1 becomes 0.25 * 10 +
      // 0.75 * 0 = 2.5, and the 10 moves to index 2.
      if (i <= k - p) {
        v = (*P)[static_cast<size_t>(i * hdim + c)];
      } else if (i > k) {
        v = (*P)[static_cast<size_t>((i - 1) * hdim + c)];
      } else {
        const double den = (*U)[static_cast<size_t>(i + p)] - (*U)[static_cast<size_t>(i)];
        // A zero-length knot span gives a = 0 and takes the previous point, avoiding a division by
        // zero.
        const double a = den > 0.0 ? (u - (*U)[static_cast<size_t>(i)]) / den : 0.0;
        v = a * (*P)[static_cast<size_t>(i * hdim + c)] +
            (1.0 - a) * (*P)[static_cast<size_t>((i - 1) * hdim + c)];
      }
      Q[static_cast<size_t>(i * hdim + c)] = v;
    }
  }
  U->insert(U->begin() + k + 1, u);
  *P = std::move(Q);
}

// The B-curve (dim 3 or 4, Euclidean + weight) cut to [t0, t1] by knot insertion.
void cut_bcurve(psk_bcurve* b, double t0, double t1) {
  const int p = b->order - 1;
  const int hdim = 4;
  std::vector<double> P;
  for (int i = 0; i < b->n; ++i) {
    // Coordinates are multiplied by their weight first, because blending is exact for a rational
    // curve only in homogeneous form.
    const double w = b->dim == 4 ? b->points[static_cast<size_t>(4 * i + 3)] : 1.0;
    for (int c = 0; c < 3; ++c) P.push_back(b->points[static_cast<size_t>(b->dim * i + c)] * w);
    P.push_back(w);
  }
  std::vector<double> U = b->knots;
  auto mult = [&](double u) {
    int m = 0;
    for (double k : U)
      if (k == u) ++m;
    return m;
  };
  // Raising both ends to multiplicity p + 1 detaches the wanted piece. Counting by exact equality
  // works because the inserted value is t0 or t1 itself.
  for (double u : {t0, t1})
    while (mult(u) < p + 1) insert_knot(hdim, p, &P, &U, u);
  int last_t0 = 0;
  for (int i = 0; i < static_cast<int>(U.size()); ++i)
    if (U[static_cast<size_t>(i)] == t0) last_t0 = i;
  int first_t1 = static_cast<int>(U.size()) - 1;
  for (int i = static_cast<int>(U.size()) - 1; i >= 0; --i)
    if (U[static_cast<size_t>(i)] == t1) first_t1 = i;
  // Picks the points between the two cuts. Degree 1, knots 0 0 1 1, cut to [0.25, 0.75] gives
  // knots 0 0 .25 .25 .75 .75 1 1: last_t0 = 3, first_t1 = 4, so first = 2, count = 2, and the
  // result keeps points 2 and 3 with knots .25 .25 .75 .75.
  const int first = last_t0 - p;
  const int count = first_t1 + p - first + 1 - (p + 1);
  const int last = first + count - 1;
  psk_bcurve out;
  out.dim = b->dim;
  out.order = b->order;
  out.n = last - first + 1;
  for (int i = first; i <= last; ++i) {
    // Back to Euclidean coordinates, undoing the multiplication made on entry.
    const double w = P[static_cast<size_t>(4 * i + 3)];
    for (int c = 0; c < 3; ++c) out.points.push_back(P[static_cast<size_t>(4 * i + c)] / w);
    if (b->dim == 4) out.points.push_back(w);
  }
  for (int i = first; i <= last + p + 1; ++i) out.knots.push_back(U[static_cast<size_t>(i)]);
  *b = std::move(out);
}

}  // namespace

void psk_reverse_bcurve(psk_bcurve* b) {
  const int d = b->dim;
  // Swaps whole points, so a weight travels with its coordinates.
  for (int i = 0, j = b->n - 1; i < j; ++i, --j)
    for (int c = 0; c < d; ++c)
      std::swap(b->points[static_cast<size_t>(d * i + c)],
                b->points[static_cast<size_t>(d * j + c)]);
  const size_t m = b->knots.size();
  const double a = b->knots.front(), z = b->knots.back();
  std::vector<double> k(m);
  // Knots are mirrored within the same end values, so parameter t becomes a + z - t: 0 0 1 3 3
  // turns into 0 0 2 3 3. The ends are then set directly, since a + z - z may round.
  for (size_t j = 0; j < m; ++j) k[j] = a + z - b->knots[m - 1 - j];
  k.front() = a;
  k.back() = z;
  b->knots = std::move(k);
}

// Writes the piece from t0 to t1, in metres, with t0 and t1 as its end knots. The content of out
// counts only when 0 is returned, since some refusals come after it has been filled.
int psk_geom_to_bcurve(const psk_geom& g, double t0, double t1, psk_bcurve* out) {
  if (!(t0 < t1)) return PSK_ERR_FAILED_TO_TRIM;
  switch (g.type) {
    case PSK_CURVE_TRIMMED:
      // The caller's t0 and t1 are used as given; the trim's own interval is not applied here.
      return psk_geom_to_bcurve(*g.basis[0], t0, t1, out);
    case PSK_CURVE_LINE: {
      double d[3];
      if (psk_unit_form(&g.reals[3], d)) return PSK_ERR_BAD_VALUE;
      out->dim = 3;
      out->order = 2;
      out->n = 2;
      out->points.clear();
      for (double t : {t0, t1})
        for (int k = 0; k < 3; ++k)
          out->points.push_back(g.reals[static_cast<size_t>(k)] + t * d[k]);
      // The knots are the line's own lengths, so the B-curve has the same parameter as the line.
      out->knots = {t0, t0, t1, t1};
      return 0;
    }
    case PSK_CURVE_CIRCLE:
    case PSK_CURVE_ELLIPSE: {
      if (t1 - t0 > PSK_TWO_PI + 1e-12) return PSK_ERR_FAILED_TO_TRIM;
      gco::conic* c = static_cast<gco::conic*>(g.block.slots[g.gco_id].record);
      // Works on a copy, so the stored record keeps its full turn while the copy gets the wanted
      // arc.
      gco::conic tmp = *c;
      tmp.start_angle = t0;
      tmp.end_angle = std::min(t1, t0 + PSK_TWO_PI);
      gco::pcurve* pc = nullptr;
      if (conic_to_nurbs_pcurve(&tmp, &pc) != 0 || !pc) return PSK_ERR_UNSUPPORTED;
      const int n = pc->npoints, p = pc->degree;
      // The record lacks the outermost knot at each end; pushing t0 first and t1 last restores
      // them. With 9 points of degree 2 there are 10 stored knots and 12 in the result, which is n
      // + order.
      const int nk = n + p - 1;
      const double k0 = pc->knots[0], k1 = pc->knots[nk - 1];
      out->dim = 4;
      out->order = p + 1;
      out->n = n;
      out->points.clear();
      for (int i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k)
          out->points.push_back((pc->points[4 * i + k] + pc->origin[k]) / kMM);
        out->points.push_back(pc->points[4 * i + 3]);
      }
      out->knots.clear();
      // Maps the converter's knot range linearly onto t0..t1. The two ends are returned exactly,
      // so repeated end knots stay bitwise equal and the curve stays clamped.
      auto map = [&](double k) {
        if (k == k0) return t0;
        if (k == k1) return t1;
        return t0 + (t1 - t0) * (k - k0) / (k1 - k0);
      };
      out->knots.push_back(t0);
      for (int i = 0; i < nk; ++i) out->knots.push_back(map(pc->knots[i]));
      out->knots.push_back(t1);
      free_pcurve(&pc);
      return 0;
    }
    case PSK_CURVE_BSPLINE: {
      const int dim = g.ints[0], order = g.ints[1], n = g.ints[2];
      out->dim = dim;
      out->order = order;
      out->n = n;
      const size_t np = static_cast<size_t>(dim) * static_cast<size_t>(n);
      out->points.assign(g.reals.begin(), g.reals.begin() + static_cast<long>(np));
      out->knots.assign(g.reals.begin() + static_cast<long>(np), g.reals.end());
      double b0, b1;
      psk_geom_interval(g, &b0, &b1);
      // Ends found by projection land within rounding of the knot range: they are its ends.
      const double snap = 1e-12 * (b1 - b0);
      // After snapping, a request for the full range compares equal to it and skips the cut,
      // leaving points and knots as defined.
      if (std::fabs(t0 - b0) <= snap) t0 = b0;
      if (std::fabs(t1 - b1) <= snap) t1 = b1;
      if (t0 < b0 || t1 > b1) return PSK_ERR_FAILED_TO_TRIM;
      if (t0 != b0 || t1 != b1) cut_bcurve(out, t0, t1);
      return 0;
    }
    default:
      return PSK_ERR_UNSUPPORTED;
  }
}

// ---- moved definitions ----

int psk_motion_of(const double m[16], psk_motion* out) {
  // Accepts a rotation or mirror with one uniform scale and a translation, read row by row with
  // the translation in the fourth column.
  for (int i = 0; i < 16; ++i)
    if (!std::isfinite(m[i])) return PSK_ERR_NON_ORTHOGONAL;
  if (m[12] != 0.0 || m[13] != 0.0 || m[14] != 0.0 || m[15] != 1.0) return PSK_ERR_NON_ORTHOGONAL;
  double s2 = 0.0;
  // The squared scale is taken from the first column, and the loop below holds the other two to
  // it.
  for (int i = 0; i < 3; ++i) s2 += m[4 * i] * m[4 * i];
  if (!(s2 > 0.0)) return PSK_ERR_NON_ORTHOGONAL;
  const double s = std::sqrt(s2);
  // Compares the products of the columns with s2 on the diagonal and 0 elsewhere. Diagonal 2,2,2
  // gives s2 = 4 and s = 2; diagonal 1,1,2 gives 4 where 1 is wanted and is refused.
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      double d = 0.0;
      for (int i = 0; i < 3; ++i) d += m[4 * i + a] * m[4 * i + b];
      const double want = a == b ? s2 : 0.0;
      if (std::fabs(d - want) > 1e-9 * s2) return PSK_ERR_NON_ORTHOGONAL;
    }
  std::memcpy(out->m, m, sizeof out->m);
  out->s = s;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out->r0[3 * i + j] = m[4 * i + j] / s;
  const double* r = out->r0;
  const double det = r[0] * (r[4] * r[8] - r[5] * r[7]) - r[1] * (r[3] * r[8] - r[5] * r[6]) +
                     r[2] * (r[3] * r[7] - r[4] * r[6]);
  // Reduced to exactly 1 or -1, so that multiplying by it flips a sign and adds no rounding.
  out->det = det < 0.0 ? -1.0 : 1.0;
  return 0;
}

void psk_move_point(const psk_motion& mo, const double p[3], double out[3]) {
  // The temporary lets p and out be the same array, as the in-place calls below need.
  double q[3];
  for (int i = 0; i < 3; ++i)
    q[i] = mo.m[4 * i] * p[0] + mo.m[4 * i + 1] * p[1] + mo.m[4 * i + 2] * p[2] + mo.m[4 * i + 3];
  std::memcpy(out, q, sizeof q);
}

// Uses the matrix without scale or translation, so a unit direction stays unit up to rounding.
void psk_move_direction(const psk_motion& mo, const double d[3], double out[3]) {
  double q[3];
  for (int i = 0; i < 3; ++i)
    q[i] = mo.r0[3 * i] * d[0] + mo.r0[3 * i + 1] * d[1] + mo.r0[3 * i + 2] * d[2];
  std::memcpy(out, q, sizeof q);
}

// Writes the moved definition to ints and reals and leaves g as it is. If the matrix is refused,
// the outputs are not touched.
int psk_transform_curve_def(const psk_geom& g, const double m[16], std::vector<int>* ints,
                            std::vector<double>* reals) {
  psk_motion mo;
  int err = psk_motion_of(m, &mo);
  if (err) return err;
  *ints = g.ints;
  *reals = g.reals;
  double* r = reals->data();
  if (g.cls == PSK_CLASS_POINT) {
    psk_move_point(mo, r, r);
    return 0;
  }
  switch (g.type) {
    case PSK_CURVE_LINE:
      psk_move_point(mo, r, r);
      psk_move_direction(mo, r + 3, r + 3);
      return 0;
    case PSK_CURVE_CIRCLE:
    case PSK_CURVE_ELLIPSE: {
      double x[3], y[3], n[3];
      if (psk_conic_frame(g, x, y, n)) return PSK_ERR_BAD_VALUE;
      psk_move_point(mo, r, r);
      double nn[3];
      psk_move_direction(mo, &g.reals[3], nn);
      // Under a mirror the image of n points against the cross product of the images of x and y.
      // Multiplying by det corrects that, so angle t still maps to the image of the point at t.
      // Mirroring z for normal (0,0,1) gives (0,0,-1), times -1 is (0,0,1) again.
      for (int k = 0; k < 3; ++k) r[3 + k] = mo.det * nn[k];
      r[6] *= mo.s;
      if (g.type == PSK_CURVE_CIRCLE) {
        // The moved circle keeps its parametrisation: an explicit reference direction.
        reals->resize(10);
        // The resize may have moved the storage, so r has to be fetched again before it is used.
        r = reals->data();
        psk_move_direction(mo, x, r + 7);
      } else {
        psk_move_direction(mo, &g.reals[7], r + 7);
        r[10] *= mo.s;
      }
      return 0;
    }
    case PSK_CURVE_BSPLINE: {
      const int dim = g.ints[0], n = g.ints[2];
      // Moving the control points moves the curve exactly. The stride of dim steps over a weight,
      // and weights and knots stay as they are.
      for (int i = 0; i < n; ++i) psk_move_point(mo, r + dim * i, r + dim * i);
      return 0;
    }
    case PSK_CURVE_TRIMMED:
      // A line's parameter is a length: it scales with the motion.
      if (g.basis[0]->type == PSK_CURVE_LINE) {
        r[0] *= mo.s;
        r[1] *= mo.s;
      }
      return 0;
    case PSK_CURVE_SP:
      // Its uv depend on how the moved surface parametrises itself: APPTRA maps them.
      return PSK_ERR_UNSUPPORTED;
    default:
      return PSK_ERR_UNSUPPORTED;
  }
}
