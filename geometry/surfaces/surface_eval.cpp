/*
 * Computes points, and on request the two first partial derivatives, on the surface types listed
 * in kEvalTable. A call by id goes through find_row to the type's row, whose thunk casts the
 * record and enters the typed function that a caller holding the record can also use directly.
 * Input is a list of (u, v) pairs; output is 3 doubles per point, or 9 with derivatives, ordered
 * point, d/du, d/dv. Swept and ruled kinds evaluate their generator curves for the list first and
 * then combine them with v, while cylinder, cone, sphere and torus share one loop.
 */
#include "geometry/surfaces/surface_eval.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/uniform_knots.h"
#include "gco/vector_algebra.h"
#include "gco/vector_algebra_inline.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/quarter_turns.h"
#include "geometry/surfaces/cone_angle.h"
#include "geometry/surfaces/nurbs_eval_state.h"
#include "geometry/surfaces/nurbs_lane_sums.h"
#include "geometry/surfaces/psurface_eval.h"

// Only the value 1 turns the table lookup on; with anything else analytic_eval_in_frame takes its
// cosines and sines from the maths library. It is read once per call.
int analytic_quarter_table = 1;

namespace {

// The basis arrays in points_derivs are sized from this: 2 * 50 = 100 doubles, values first and
// derivatives after. Higher degrees are refused before the arrays are touched.
constexpr int kMaxDegree = 49;

// Length of the range that the normalised parameter 0..1 is mapped onto, so that a
// tangent per own parameter becomes one per normalised parameter.
double normalised_span(const gco::generator* g) {
  switch (g->curve_type) {
    case GCO_CONIC: {
      const auto* c = static_cast<const gco::conic*>(g->curve);
      return c->end_angle - c->start_angle;
    }
    case GCO_STRING: {
      const auto* s = static_cast<const gco::string*>(g->curve);
      // A polyline's parameter counts its points, so 5 points span 0..4. Without data the span is
      // 0, which makes the scaled tangents zero.
      return (s->nsections > 0 && s->sections) ? s->sections[0].npoints - 1 : 0.0;
    }
    case GCO_PCURVE: {
      const auto* pc = static_cast<const gco::pcurve*>(g->curve);
      if (pc->trim_flag == 1) return pc->extents[1] - pc->extents[0];
      if (pc->kind == 'z') return 1.0;
      if (pc->kind == 's') return pc->npoints - pc->degree;
      const int m = pcurve_knot_count(pc->degree, pc->npoints);
      return (pc->knots && m > 0) ? pc->knots[m - 1] - pc->knots[0] : 0.0;
    }
    default:
      return 0.0;
  }
}

int generator_points(const gco::generator* g, int count, const double* params, int normalised,
                     double* out) {
  if (!g || !g->curve) return -1;
  switch (g->curve_type) {
    case GCO_CONIC:
      return eval_conic_points(static_cast<const gco::conic*>(g->curve), count, params,
                               normalised, out);
    case GCO_STRING:
      return eval_string_params(static_cast<const gco::string*>(g->curve), count, params,
                                normalised, out);
    case GCO_PCURVE:
      return eval_pcurve_points(static_cast<gco::pcurve*>(g->curve), count, params,
                                normalised, out);
    default:
      return -1;
  }
}

bool generator_type_ok(const gco::generator* g) {
  return g && g->curve &&
         (g->curve_type == GCO_CONIC || g->curve_type == GCO_STRING ||
          g->curve_type == GCO_PCURVE);
}

// The two points of a one-section, two-point string; prints the given message otherwise.
int line_string_points(const gco::string* s, const char* what, const double** a,
                       const double** b) {
  const int nsegs = s ? s->nsections : 0;
  const int nlocs = (s && s->nsections > 0 && s->sections) ? s->sections[0].npoints : 0;
  // Exactly one section of two points is accepted, so a bent directrix or axis is refused. The
  // returned pointers look into the string's own points and hold only while it lives unchanged.
  if (nsegs != 1 || nlocs != 2 || !s->sections[0].points) {
    if (what[0] == 'T')
      progress_error("  Tcyl unsupported directrix definition nsegs %d nlocs %d\n", nsegs, nlocs);
    else
      progress_error("  Srev unsupported axis definition nsegs %d nlocs %d\n", nsegs, nlocs);
    return -1;
  }
  *a = s->sections[0].points;
  *b = s->sections[0].points + 3;
  return 0;
}

const gco::string* generator_string(const gco::generator* g) {
  return (g && g->curve_type == GCO_STRING) ? static_cast<const gco::string*>(g->curve)
                                            : nullptr;
}

// Completes a right-handed frame: axis (0, 0, 1) with ref_axis (1, 0, 0) gives Y = (0, 1, 0).
// Parallel vectors, or one of no length, leave Y without a direction and give -1.
int analytic_frame(const double* ref_axis, const double* axis, double* Y) {
  return vec_unit_cross(axis, ref_axis, Y, 1e-6) == 0 ? 0 : -1;
}

// Moves the generator along the directrix: the point at (u, v) is the generator point plus the
// directrix point at v, where low_bound..high_bound maps onto the line. With bounds 2 and 6, v = 3
// gives f = 0.25. v is not clamped, so values outside the bounds continue the line.
int tcyl_eval(const gco::tcylinder* t, int count, const double* uv, bool derivs, double* out) {
  if (!t) return -1;
  const double *D0, *D1;
  if (line_string_points(generator_string(t->directrix), "T", &D0, &D1) != 0) return -1;
  if (!generator_type_ok(t->curve)) {
    progress_error("  Unsupported Tcylinder generator\n");
    return -1;
  }
  const double range = t->high_bound - t->low_bound;
  if (!(std::fabs(range) > 0.0)) return -1;
  // The record is checked before the count, so an unusable surface fails even for an empty list.
  if (count <= 0) return 0;
  std::vector<double> u((size_t)count), g((size_t)count * 6);
  for (int k = 0; k < count; ++k) u[k] = uv[2 * k];
  const int rc = derivs ? eval_generator_tangents(t->curve, count, u.data(), 0, g.data())
                        : generator_points(t->curve, count, u.data(), 0, g.data());
  if (rc != 0) return -1;
  const int gs = derivs ? 6 : 3, os = derivs ? 9 : 3;
  for (int k = 0; k < count; ++k) {
    const double f = (uv[2 * k + 1] - t->low_bound) / range;
    double* o = out + (size_t)os * k;
    const double* G = g.data() + (size_t)gs * k;
    for (int i = 0; i < 3; ++i) o[i] = G[i] + D0[i] + f * (D1[i] - D0[i]);
    if (derivs)
      for (int i = 0; i < 3; ++i) {
        o[3 + i] = G[3 + i];
        o[6 + i] = (D1[i] - D0[i]) / range;
      }
  }
  return 0;
}

// Splits each generator point, measured from A, into its height h along the unit axis d and its
// radius vector W, then turns W by the angle v in the plane of W and d x W. With the axis along z
// through the origin, the generator point (2, 0, 5) has h = 5, W = (2, 0, 0) and dW = (0, 2, 0),
// and at v = pi/2 it lands on (0, 2, 5).
int srev_eval(const gco::srevolution* s, int count, const double* uv, bool derivs, double* out) {
  if (!s) return -1;
  const double *A, *B;
  if (line_string_points(s->axis, "S", &A, &B) != 0) return -1;
  if (!generator_type_ok(s->curve)) {
    progress_error("  Unsupported Srevolution generator\n");
    return -1;
  }
  double d[3];
  vec_sub_inline(B, A, d);
  if (vec_normalize_inline(d) != 0) return -1;
  if (count <= 0) return 0;
  // Most calls take a few points: their work lists stay on the stack. Longer lists use
  // arrays kept per thread and grown only (every slot read is written first; the generator
  // evaluations never come back here), so they are neither cleared nor allocated per call.
  constexpr int kLocal = 16;
  double u_local[kLocal], g_local[6 * kLocal];
  double *u = u_local, *g = g_local;
  if (count > kLocal) {
    thread_local std::vector<double> u_kept, g_kept;
    if (u_kept.size() < (size_t)count) u_kept.resize((size_t)count);
    if (g_kept.size() < 6 * (size_t)count) g_kept.resize(6 * (size_t)count);
    u = u_kept.data();
    g = g_kept.data();
  }
  // A run of points with the same u (bits) is one point of the generator: an arc or a
  // polyline evaluates it once for the run (each of their points depends on its own
  // parameter alone). A pcurve keeps every point: its one-point and list routes round apart.
  const bool runs = s->curve->curve_type != GCO_PCURVE;
  // Comparing bits keeps -0 and +0 apart, so a point shares only a result that its own parameter
  // would give to the last bit.
  auto same_u = [&](int k) {
    return runs && k > 0 &&
           std::bit_cast<uint64_t>(uv[2 * k]) == std::bit_cast<uint64_t>(uv[2 * k - 2]);
  };
  // This loop and the one in points both ask same_u, so the n-th parameter kept here is the n-th
  // run there. Changing the test in one place only would pair points with the wrong generator
  // values.
  int m = 0;
  for (int k = 0; k < count; ++k)
    if (!same_u(k)) u[m++] = uv[2 * k];
  const int rc = derivs ? eval_generator_tangents(s->curve, m, u, 0, g)
                        : generator_points(s->curve, m, u, 0, g);
  if (rc != 0) return -1;
  const int gs = derivs ? 6 : 3, os = derivs ? 9 : 3;
  int run = -1;
  const double* Q = g;
  double h = 0.0, W[3] = {}, dW[3] = {};  // the generator point's height and radius (and its turn)
  // The points, each angle's cosine and sine from angle(v, &c, &s).
  auto points = [&](auto&& angle) {
    for (int k = 0; k < count; ++k) {
      double c, sn;
      angle(uv[2 * k + 1], &c, &sn);
      // h, W and dW live outside the loop and carry over through a run. The first point is never
      // same_u, so run goes from -1 to 0 and all of them are set before use.
      if (!same_u(k)) {
        Q = g + (size_t)gs * ++run;
        double QA[3];
        vec_sub_inline(Q, A, QA);
        h = vec_dot_inline(QA, d);
        for (int i = 0; i < 3; ++i) W[i] = QA[i] - h * d[i];
        vec_cross_inline(d, W, dW);
      }
      double* o = out + (size_t)os * k;
      for (int i = 0; i < 3; ++i) o[i] = A[i] + h * d[i] + c * W[i] + sn * dW[i];
      if (!derivs) continue;
      const double* T = Q + 3;
      // The tangent turns like the radius: its part along the axis stays and the rest rotates. A
      // is not subtracted, because a tangent has no position.
      const double tp = vec_dot_inline(T, d);
      double Tn[3], dTn[3];
      for (int i = 0; i < 3; ++i) Tn[i] = T[i] - tp * d[i];
      vec_cross_inline(d, Tn, dTn);
      for (int i = 0; i < 3; ++i) {
        o[3 + i] = tp * d[i] + c * Tn[i] + sn * dTn[i];
        o[6 + i] = c * dW[i] - sn * W[i];
      }
    }
  };
  auto slot_of = [](uint64_t b, unsigned slots) {
    // Higher bits are folded down because the mask keeps just the low ones, which are zero for
    // many round angles. slots has to be a power of two, or slots - 1 is no full mask.
    return static_cast<unsigned>((b ^ (b >> 29) ^ (b >> 13)) & (slots - 1));
  };
  if (count <= 8) {
    // Short lists meet the angles of the calls before them (a face's grid lines, its
    // triangles' corners): they share a table kept per thread, keyed by an angle's bits. A
    // cosine and sine are functions of the angle alone, so a kept pair is the one the call
    // would make. A slot holds its key's complement, so that the zeros the table starts
    // with stand for an angle whose bits are all ones (not a number), never taken from it.
    constexpr unsigned kKeptSlots = 256;
    struct kept_angles {
      uint64_t key[kKeptSlots];
      double c[kKeptSlots], s[kKeptSlots];
    };
    // Being per thread, the table needs no lock. Two angles that meet in one slot overwrite each
    // other, which costs a new cosine and sine but does not change a result.
    thread_local kept_angles kept;
    points([&](double v, double* c, double* sn) {
      const uint64_t b = std::bit_cast<uint64_t>(v);
      const unsigned slot = slot_of(b, kKeptSlots);
      if (kept.key[slot] == ~b && b != ~uint64_t{0}) {
        *c = kept.c[slot], *sn = kept.s[slot];
      } else {
        *c = std::cos(v), *sn = std::sin(v);
        kept.key[slot] = ~b, kept.c[slot] = *c, kept.s[slot] = *sn;
      }
    });
    return 0;
  }
  // A longer list's angles repeat (points of one grid line lie apart in it): a small table
  // keyed by an angle's bits keeps the cosine and sine last taken in its slot, for this
  // call. Its slots start at +0, whose cosine and sine are 1 and +0 exactly.
  constexpr unsigned kAngleSlots = 64;
  uint64_t angle_key[kAngleSlots];
  double angle_c[kAngleSlots], angle_s[kAngleSlots];
  for (unsigned i = 0; i < kAngleSlots; ++i) angle_key[i] = 0, angle_c[i] = 1.0, angle_s[i] = 0.0;
  points([&](double v, double* c, double* sn) {
    const uint64_t b = std::bit_cast<uint64_t>(v);
    const unsigned slot = slot_of(b, kAngleSlots);
    if (angle_key[slot] != b) {
      const double cv = std::cos(v), sv = std::sin(v);
      angle_key[slot] = b, angle_c[slot] = cv, angle_s[slot] = sv;
    }
    *c = angle_c[slot], *sn = angle_s[slot];
  });
  return 0;
}

// Joins points of equal parameter on two generators by straight lines, v = 0 on the first and v =
// 1 on the second. With jdir 1 the first runs backwards: u = 0.25 takes it at 0.75 and the second
// at 0.25. Both get normalised parameters, so curves of different types and ranges can be paired.
int rsurface_eval(const gco::rsurface* r, int count, const double* uv, bool derivs,
                  double* out) {
  if (!r || !r->generators) return -1;
  const gco::generator* g1 = r->generators[0];
  const gco::generator* g2 = r->generators[1];
  if (!generator_type_ok(g1) || !generator_type_ok(g2)) {
    progress_error("  Unsupported Rsurface generator\n");
    return -1;
  }
  if (count <= 0) return 0;
  std::vector<double> u1((size_t)count), u2((size_t)count);
  for (int k = 0; k < count; ++k) {
    u2[k] = uv[2 * k];
    u1[k] = r->jdir == 1 ? 1.0 - uv[2 * k] : uv[2 * k];
  }
  std::vector<double> c1((size_t)count * 6), c2((size_t)count * 6);
  if (derivs) {
    if (eval_generator_tangents(g1, count, u1.data(), 1, c1.data()) != 0 ||
        eval_generator_tangents(g2, count, u2.data(), 1, c2.data()) != 0)
      return -1;
  } else if (generator_points(g1, count, u1.data(), 1, c1.data()) != 0 ||
             generator_points(g2, count, u2.data(), 1, c2.data()) != 0) {
    return -1;
  }
  const int gs = derivs ? 6 : 3, os = derivs ? 9 : 3;
  // The chain rule for 1 - u: the reversed generator's tangent changes sign.
  const double sign1 = r->jdir == 1 ? -1.0 : 1.0;
  for (int k = 0; k < count; ++k) {
    const double v = uv[2 * k + 1];
    const double* C1 = c1.data() + (size_t)gs * k;
    const double* C2 = c2.data() + (size_t)gs * k;
    double* o = out + (size_t)os * k;
    for (int i = 0; i < 3; ++i) o[i] = C1[i] + v * (C2[i] - C1[i]);
    if (!derivs) continue;
    for (int i = 0; i < 3; ++i) {
      const double T1 = sign1 * C1[3 + i];
      o[3 + i] = T1 + v * (C2[3 + i] - T1);
      o[6 + i] = C2[i] - C1[i];
    }
  }
  return 0;
}

// Analytic surfaces share one loop: the point and the two partials from E(v) and its turn.
enum class analytic { cylinder, cone, sphere, torus };

// Y: the frame's second axis (analytic_frame). Inline in both callers, so that the plain
// evaluation's code is what it was.
[[gnu::always_inline]] inline int analytic_eval_in_frame(analytic kind, double R, double second, const double* C,
                           const double* X, const double* A, const double* Y, int count,
                           const double* uv, bool derivs, double* out) {
  // second is the cone's angle or the torus's minor radius, and has no effect for the other kinds.
  // Y is taken as given and has to be the axis analytic_frame finds for these X and A.
  if (count <= 0) return 0;
  const int os = derivs ? 9 : 3;
  const double sa = kind == analytic::cone ? cone_angle_sin(second) : 0.0;
  const double ca = kind == analytic::cone ? cone_angle_cos(second) : 0.0;
  // Lists along an iso line repeat one parameter: its sine and cosine are kept while its
  // bits stay the same. A box corner's quarter turns (a pole point's) come from the table.
  const quarter_turns* q = analytic_quarter_table == 1 ? &quarter_table() : nullptr;
  uint64_t last_u = 0, last_v = 0;
  double cu = 0.0, su = 0.0, cv = 0.0, sv = 0.0;
  for (int k = 0; k < count; ++k) {
    const double u = uv[2 * k], v = uv[2 * k + 1];
    const uint64_t bu = std::bit_cast<uint64_t>(u), bv = std::bit_cast<uint64_t>(v);
    // last_v starts as 0, the bits of +0, while cv starts as 0.0; without the k == 0 test a first
    // angle of +0 would keep that 0.0 instead of its cosine 1.
    if (k == 0 || bv != last_v) {
      if (!q || !quarter_turn_cos_sin(*q, v, &cv, &sv)) cv = std::cos(v), sv = std::sin(v);
      last_v = bv;
    }
    if ((kind == analytic::sphere || kind == analytic::torus) && (k == 0 || bu != last_u)) {
      if (!q || !quarter_turn_cos_sin(*q, u, &cu, &su)) cu = std::cos(u), su = std::sin(u);
      last_u = bu;
    }
    // E points away from the axis at angle v, and Ev is its derivative, E turned a quarter
    // further.
    double E[3], Ev[3];
    for (int i = 0; i < 3; ++i) {
      E[i] = cv * X[i] + sv * Y[i];
      Ev[i] = -sv * X[i] + cv * Y[i];
    }
    double* o = out + (size_t)os * k;
    double radial = 0.0, along = 0.0, du_radial = 0.0, du_along = 0.0;
    // Each kind is reduced to a distance from the axis, a height along it, and how both change
    // with u. A cone with R = 2, sa = 0.6 and ca = 0.8 at u = 5 has radius 2 + 3 = 5 and height 4;
    // a torus with R = 5 and second = 2 at u = pi/2 has radius 5 and height 2.
    switch (kind) {
      case analytic::cylinder:
        radial = R, along = u, du_radial = 0.0, du_along = 1.0;
        break;
      case analytic::cone:
        radial = R + u * sa, along = u * ca;
        du_radial = sa, du_along = ca;
        break;
      case analytic::sphere:
        radial = R * cu, along = R * su;
        du_radial = -R * su, du_along = R * cu;
        break;
      case analytic::torus:
        radial = R + second * cu, along = second * su;
        du_radial = -second * su, du_along = second * cu;
        break;
    }
    for (int i = 0; i < 3; ++i) o[i] = C[i] + radial * E[i] + along * A[i];
    if (!derivs) continue;
    for (int i = 0; i < 3; ++i) {
      o[3 + i] = du_radial * E[i] + du_along * A[i];
      // The v partial shrinks with the distance from the axis and vanishes at a sphere's pole or a
      // cone's apex, so the cross product of the partials gives no normal there.
      o[6 + i] = radial * Ev[i];
    }
  }
  return 0;
}

int analytic_eval(analytic kind, double R, double second, const double* C, const double* X,
                  const double* A, int count, const double* uv, bool derivs, double* out) {
  double Y[3];
  // Y is worked out anew on each call; analytic_frame_axis with eval_analytic_points_in_frame lets
  // a caller do that once for many lists.
  if (analytic_frame(X, A, Y) != 0) return -1;
  return analytic_eval_in_frame(kind, R, second, C, X, A, Y, count, uv, derivs, out);
}

int plane_eval(const gco::plane* p, int count, const double* uv, bool derivs, double* out) {
  if (!p) return -1;
  const int os = derivs ? 9 : 3;
  for (int k = 0; k < count; ++k) {
    const double u = uv[2 * k], v = uv[2 * k + 1];
    double* o = out + (size_t)os * k;
    // uvec and vvec are used as stored, so their lengths set the scale of the parameters: a uvec
    // of length 2 moves the point two units per unit of u.
    for (int i = 0; i < 3; ++i) o[i] = p->org[i] + u * p->uvec[i] + v * p->vvec[i];
    if (!derivs) continue;
    for (int i = 0; i < 3; ++i) {
      o[3 + i] = p->uvec[i];
      o[6 + i] = p->vvec[i];
    }
  }
  return 0;
}

// One row per surface type: the record-level routines behind both dispatchers.
using eval_fn = int (*)(const void* record, int count, const double* uv, double* out);

// Gives the typed evaluators one signature, with the function fixed at compile time. The cast from
// void is unchecked, so R has to be the record type belonging to the type code in the same row of
// kEvalTable.
template <typename R, int (*F)(const R*, int, const double*, double*)>
int thunk(const void* record, int count, const double* uv, double* out) {
  return F(static_cast<const R*>(record), count, uv, out);
}

struct eval_row {
  int type;
  eval_fn points;
  eval_fn derivs;
};

const eval_row kEvalTable[] = {
    {GCO_PSURFACE, thunk<gco::psurface, eval_psurface_points>,
     thunk<gco::psurface, eval_psurface_points_derivs>},
    {GCO_TCYLINDER, thunk<gco::tcylinder, eval_tcyl_points>,
     thunk<gco::tcylinder, eval_tcyl_points_derivs>},
    {GCO_SREVOLUTION, thunk<gco::srevolution, eval_srev_points>,
     thunk<gco::srevolution, eval_srev_points_derivs>},
    {GCO_RSURFACE, thunk<gco::rsurface, eval_rsurface_points>,
     thunk<gco::rsurface, eval_rsurface_points_derivs>},
    {GCO_PLANE, thunk<gco::plane, eval_plane_points>, thunk<gco::plane, eval_plane_points_derivs>},
    {GCO_CYLINDER, thunk<gco::cylinder, eval_cylinder_points>,
     thunk<gco::cylinder, eval_cylinder_points_derivs>},
    {GCO_CONE, thunk<gco::cone, eval_cone_points>, thunk<gco::cone, eval_cone_points_derivs>},
    {GCO_SPHERE, thunk<gco::sphere, eval_sphere_points>,
     thunk<gco::sphere, eval_sphere_points_derivs>},
    {GCO_TORUS, thunk<gco::torus, eval_torus_points>, thunk<gco::torus, eval_torus_points_derivs>},
};

// record is written only on a match, so callers have to test the returned row before using it. An
// empty slot, or a type without a row, gives null.
const eval_row* find_row(gco_block* block, int gco_id, const void** record) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->header || !slot->record) return nullptr;
  for (const eval_row& row : kEvalTable)
    if (row.type == slot->header->type) {
      *record = slot->record;
      return &row;
    }
  return nullptr;
}

}  // namespace

// Writes 6 doubles per parameter, the point and then the tangent. The curve routines' tangents are
// per own parameter; with normalised 1 the chain rule multiplies them by the length of the curve's
// range, so a conic from 0.5 to 2.5 radians has them doubled. The points are left alone.
int eval_generator_tangents(const gco::generator* g, int count, const double* params,
                            int normalised, double* out) {
  if (!generator_type_ok(g)) return -1;
  int rc = -1;
  double scale = 1.0;
  switch (g->curve_type) {
    case GCO_CONIC:
      rc = eval_conic_tangents(static_cast<const gco::conic*>(g->curve), count, params,
                               normalised, out);
      break;
    case GCO_STRING:
      rc = eval_string_tangents(static_cast<const gco::string*>(g->curve), count, params,
                                normalised, out);
      break;
    case GCO_PCURVE: {
      auto* pc = static_cast<gco::pcurve*>(g->curve);
      rc = eval_pcurve_tangents(pc, count, params, normalised, out);
      // The Bezier kind's tangent routine gives the derivative divided by the degree.
      if (pc->kind == 'z') scale = pc->degree;
      break;
    }
    default:
      break;
  }
  if (rc != 0) return -1;
  if (normalised == 1) scale *= normalised_span(g);
  if (scale != 1.0)
    for (int k = 0; k < count; ++k)
      for (int i = 3; i < 6; ++i) out[(size_t)6 * k + i] *= scale;
  return 0;
}

namespace {

// eval_psurface_points_derivs; Sums: the lanes of the point's and derivatives' sums
// (nurbs_lane_sums.h), each lane the plain loop's products and sums in its order; Lanes4:
// they are the four-lane sums, finished in their lanes.
template <class Sums, class WeightedSums, bool Lanes4 = false>
[[gnu::always_inline]] inline int points_derivs(const gco::psurface* s, int count,
                                                const double* uv, double* out) {
  if (!s || (s->kind != 'n' && s->kind != 's' && s->kind != 'z')) {
    progress_error("  Unsupported surface\n");
    return -1;
  }
  const int pu = s->degree_u, pv = s->degree_v;
  // These checks keep the patch loop inside the net: each direction needs at least degree + 1
  // points, or rows[fv + kv] would run past the last row.
  if (!s->rows || !s->rows[0] || pu < 1 || pv < 1 || pu > kMaxDegree || pv > kMaxDegree ||
      s->ncols < pu + 1 || s->nrows < pv + 1 || (s->kind == 'n' && (!s->uknots || !s->vknots))) {
    progress_error("  Unsupported surface\n");
    return -1;
  }
  // The knot lists leave out the extra knot at each end that some conventions carry: 6 columns of
  // degree 3 have 8 knots, not 10.
  const int mu = s->ncols + pu - 1, mv = s->nrows + pv - 1;
  std::vector<double> gu, gv;
  const double* U = s->uknots;
  const double* V = s->vknots;
  // Kinds other than 'n' get uniform knots made for this call. gu and gv are declared outside the
  // block because U and V go on pointing into them.
  if (s->kind != 'n') {
    gu.resize((size_t)mu);
    gv.resize((size_t)mv);
    util_uniform_knots(pu, mu, gu.data());
    util_uniform_knots(pv, mv, gv.data());
    U = gu.data();
    V = gv.data();
  }
  const double urange = U[mu - 1] - U[0], vrange = V[mv - 1] - V[0];
  double Nu[2 * (kMaxDegree + 1)], Nv[2 * (kMaxDegree + 1)];
  int fu = 0, fv = 0;
  // Starting 1000 below the first knot makes the first parameter of an ordinary domain count as
  // changed, which fills Nu and Nv before they are read.
  double last_u = U[0] - 1000.0, last_v = V[0] - 1000.0;
  bspline_basis_walker walk_u(mu, pu, U), walk_v(mv, pv, V);
  const bool rational = s->rational != 0;
  for (int k = 0; k < count; ++k) {
    double u = uv[2 * k], v = uv[2 * k + 1];
    // Wrapping comes before the reuse test, so that parameters a full period apart on a closed
    // surface count as equal.
    if (s->uclosed == 1) wrap_periodic_param(u, U[0], U[mu - 1], &u);
    if (s->vclosed == 1) wrap_periodic_param(v, V[0], V[mv - 1], &v);
    // Basis values are reused for a parameter within 1e-7 of the range: on a range of 10, within
    // 1e-6. The comparison is with the parameter last evaluated, not the last one seen, so small
    // steps cannot add up unnoticed. It also means that a point's last digits may depend on the
    // points before it.
    if (std::fabs(u - last_u) > 1e-7 * urange) {
      if (walk_u.eval(u, 1, Nu, &fu) != 0) {
        progress_error("  Failure to evaluate u basis values for u = %f, v = %f on nsurface\n", u,
                       v);
        progress_error("  u limits for surface are %f, %f\n", U[0], U[mu - 1]);
        return -1;
      }
      last_u = u;
    }
    if (std::fabs(v - last_v) > 1e-7 * vrange) {
      if (walk_v.eval(v, 1, Nv, &fv) != 0) {
        progress_error("  Failure to evaluate v basis values for v = %f, u= %f on nsurface\n", v,
                       u);
        progress_error("  v limits for surface are %f, %f\n", V[0], V[mv - 1]);
        return -1;
      }
      last_v = v;
    }
    auto add_patch = [&](auto& sums) {
      for (int kv = 0; kv <= pv; ++kv) {
        // fu and fv index the first of the degree + 1 basis functions in play at this point, so a
        // bicubic surface sums 4 x 4 net points. In Nv the values lie at 0..pv and the derivatives
        // from pv + 1 on.
        const double* row = s->rows[fv + kv] + 4 * fu;
        const double M = Nv[kv], Md = Nv[pv + 1 + kv];
        for (int ju = 0; ju <= pu; ++ju) {
          const double* P = row + 4 * ju;
          sums.add(P, rational ? P[3] : 1.0, Nu[ju], Nu[pu + 1 + ju], M, Md);
        }
      }
    };
    double* o = out + (size_t)9 * k;
    if constexpr (Lanes4) {
      if (rational) {
        WeightedSums sums;
        add_patch(sums);
        // The negated test catches NaN as well as a vanishing weight sum, before the point is
        // finished.
        if (!(std::fabs(sums.a[3]) > 1e-300)) {
          progress_error("  Zero weight sum at u = %f, v = %f on nsurface\n", u, v);
          return -1;
        }
        sums.finish(s->origin, o);
      } else {
        Sums sums;
        add_patch(sums);
        sums.finish(s->origin, o);
      }
      continue;
    }
    double A[3], Au[3], Av[3], W, Wu, Wv;
    if (rational) {
      WeightedSums sums;
      add_patch(sums);
      sums.get(A, Au, Av, &W, &Wu, &Wv);
    } else {
      Sums sums;
      add_patch(sums);
      sums.get(A, Au, Av, &W, &Wu, &Wv);
    }
    if (rational) {
      if (!(std::fabs(W) > 1e-300)) {
        progress_error("  Zero weight sum at u = %f, v = %f on nsurface\n", u, v);
        return -1;
      }
      // The nine quotients by W two at a time (each lane the scalar quotient).
      typedef double v2d __attribute__((vector_size(16)));
      const v2d ww = {W, W};
      // The quotient rule, with the point found first because the derivatives use it: Su = (Au -
      // Wu * S) / W. For A = 6, W = 2, Au = 5 and Wu = 1 this gives S = 3 and Su = (5 - 3) / 2 =
      // 1.
      const v2d S01 = v2d{A[0], A[1]} / ww;
      const double S2 = A[2] / W;
      const v2d u01 = (v2d{Au[0], Au[1]} - Wu * S01) / ww;
      const v2d v01 = (v2d{Av[0], Av[1]} - Wv * S01) / ww;
      const v2d d2 = (v2d{Au[2], Av[2]} - v2d{Wu * S2, Wv * S2}) / ww;
      o[0] = S01[0] + s->origin[0];
      o[1] = S01[1] + s->origin[1];
      o[2] = S2 + s->origin[2];
      o[3] = u01[0];
      o[4] = u01[1];
      o[5] = d2[0];
      o[6] = v01[0];
      o[7] = v01[1];
      o[8] = d2[1];
    } else {
      // Without weights the basis functions add up to 1, so there is nothing to divide by. origin
      // shifts the point alone, since a derivative does not change under translation.
      for (int i = 0; i < 3; ++i) {
        o[i] = A[i] + s->origin[i];
        o[3 + i] = Au[i];
        o[6 + i] = Av[i];
      }
    }
  }
  return 0;
}

// Four lanes wide, where the processor has 256-bit vectors.
[[gnu::target("avx2"), gnu::noinline]] int points_derivs_wide(const gco::psurface* s,
                                                             int count, const double* uv,
                                                             double* out) {
  // The template body is always inlined here, so it is built for this function's 256-bit target;
  // noinline keeps those instructions out of the caller.
  return points_derivs<nurbs_lanes::first_deriv_sums4<false>,
                       nurbs_lanes::first_deriv_sums4<true>, true>(s, count, uv, out);
}

}  // namespace

int eval_psurface_points_derivs(const gco::psurface* s, int count, const double* uv,
                                double* out) {
  // This test has to stand before the wide form, whose AVX2 instructions fault on a processor
  // without them.
  if (psurface_sums_wide()) return points_derivs_wide(s, count, uv, out);
  return points_derivs<nurbs_lanes::first_deriv_sums, nurbs_lanes::first_deriv_sums>(s, count,
                                                                                    uv, out);
}

int eval_tcyl_points(const gco::tcylinder* t, int count, const double* uv, double* out) {
  return tcyl_eval(t, count, uv, false, out);
}
int eval_tcyl_points_derivs(const gco::tcylinder* t, int count, const double* uv, double* out) {
  return tcyl_eval(t, count, uv, true, out);
}
int eval_srev_points(const gco::srevolution* s, int count, const double* uv, double* out) {
  return srev_eval(s, count, uv, false, out);
}
int eval_srev_points_derivs(const gco::srevolution* s, int count, const double* uv,
                            double* out) {
  return srev_eval(s, count, uv, true, out);
}
int eval_rsurface_points(const gco::rsurface* r, int count, const double* uv, double* out) {
  return rsurface_eval(r, count, uv, false, out);
}
int eval_rsurface_points_derivs(const gco::rsurface* r, int count, const double* uv,
                                double* out) {
  return rsurface_eval(r, count, uv, true, out);
}
int eval_plane_points(const gco::plane* p, int count, const double* uv, double* out) {
  return plane_eval(p, count, uv, false, out);
}
int eval_plane_points_derivs(const gco::plane* p, int count, const double* uv, double* out) {
  return plane_eval(p, count, uv, true, out);
}
// The null test is made here because analytic_eval receives the fields as separate arguments and
// could not make it itself.
int eval_cylinder_points(const gco::cylinder* c, int count, const double* uv, double* out) {
  return c ? analytic_eval(analytic::cylinder, c->radius, 0.0, c->point, c->ref_axis, c->axis,
                           count, uv, false, out)
           : -1;
}
int eval_cylinder_points_derivs(const gco::cylinder* c, int count, const double* uv,
                                double* out) {
  return c ? analytic_eval(analytic::cylinder, c->radius, 0.0, c->point, c->ref_axis, c->axis,
                           count, uv, true, out)
           : -1;
}
int eval_cone_points(const gco::cone* c, int count, const double* uv, double* out) {
  return c ? analytic_eval(analytic::cone, c->radius, c->angle, c->point, c->ref_axis, c->axis,
                           count, uv, false, out)
           : -1;
}
int eval_cone_points_derivs(const gco::cone* c, int count, const double* uv, double* out) {
  return c ? analytic_eval(analytic::cone, c->radius, c->angle, c->point, c->ref_axis, c->axis,
                           count, uv, true, out)
           : -1;
}
int eval_sphere_points(const gco::sphere* s, int count, const double* uv, double* out) {
  return s ? analytic_eval(analytic::sphere, s->radius, 0.0, s->point, s->ref_axis, s->axis,
                           count, uv, false, out)
           : -1;
}
int eval_sphere_points_derivs(const gco::sphere* s, int count, const double* uv, double* out) {
  return s ? analytic_eval(analytic::sphere, s->radius, 0.0, s->point, s->ref_axis, s->axis,
                           count, uv, true, out)
           : -1;
}
// The major radius goes first and the minor one into second. Both are plain doubles, so a swap
// would compile and yield another surface.
int eval_torus_points(const gco::torus* t, int count, const double* uv, double* out) {
  return t ? analytic_eval(analytic::torus, t->major_radius, t->minor_radius, t->point,
                           t->ref_axis, t->axis, count, uv, false, out)
           : -1;
}
int eval_torus_points_derivs(const gco::torus* t, int count, const double* uv, double* out) {
  return t ? analytic_eval(analytic::torus, t->major_radius, t->minor_radius, t->point,
                           t->ref_axis, t->axis, count, uv, true, out)
           : -1;
}

// Returns -1 both when the id leads to no usable record and when the evaluator itself fails; the
// result does not tell the two apart.
int eval_surface_points(gco_block* block, int gco_id, int count, const double* uv, double* out) {
  const void* record = nullptr;
  const eval_row* row = find_row(block, gco_id, &record);
  return row ? row->points(record, count, uv, out) : -1;
}

int eval_surface_points_derivs(gco_block* block, int gco_id, int count, const double* uv,
                               double* out) {
  const void* record = nullptr;
  const eval_row* row = find_row(block, gco_id, &record);
  return row ? row->derivs(record, count, uv, out) : -1;
}

// True when a list gives the same points however it is split, each depending on its own (u, v)
// alone, as srev_eval provides for arc and polyline generators. The axis tests repeat those of
// line_string_points without printing. Other surface types get false; for a psurface, for one, the
// reuse of basis values ties a point to those before it.
bool surface_list_is_pointwise(gco_block* block, int gco_id) {
  const gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->header || !slot->record || slot->header->type != GCO_SREVOLUTION)
    return false;
  const auto* s = static_cast<const gco::srevolution*>(slot->record);
  const gco::string* axis = s->axis;
  return generator_type_ok(s->curve) && s->curve->curve_type != GCO_PCURVE && axis &&
         axis->nsections == 1 && axis->sections && axis->sections[0].npoints == 2 &&
         axis->sections[0].points;
}

// Finds the Y to hand to eval_analytic_points_in_frame. It depends on ref_axis and axis alone, so
// it stays valid while those two do, even if a radius or the position changes.
int analytic_frame_axis(int type, const void* record, double* Y) {
  if (!record) return -1;
  switch (type) {
    case GCO_CYLINDER: {
      const auto* c = static_cast<const gco::cylinder*>(record);
      return analytic_frame(c->ref_axis, c->axis, Y);
    }
    case GCO_CONE: {
      const auto* c = static_cast<const gco::cone*>(record);
      return analytic_frame(c->ref_axis, c->axis, Y);
    }
    case GCO_SPHERE: {
      const auto* c = static_cast<const gco::sphere*>(record);
      return analytic_frame(c->ref_axis, c->axis, Y);
    }
    case GCO_TORUS: {
      const auto* c = static_cast<const gco::torus*>(record);
      return analytic_frame(c->ref_axis, c->axis, Y);
    }
    default:
      return -1;
  }
}

// Runs the same loop as the plain evaluators, so Y has to come from analytic_frame_axis for the
// same record if the points are to match theirs. It gives points without derivatives, and -1 for
// types other than the four.
int eval_analytic_points_in_frame(int type, const void* record, const double* Y, int count,
                                  const double* uv, double* out) {
  if (!record) return -1;
  switch (type) {
    case GCO_CYLINDER: {
      const auto* c = static_cast<const gco::cylinder*>(record);
      return analytic_eval_in_frame(analytic::cylinder, c->radius, 0.0, c->point, c->ref_axis,
                                    c->axis, Y, count, uv, false, out);
    }
    case GCO_CONE: {
      const auto* c = static_cast<const gco::cone*>(record);
      return analytic_eval_in_frame(analytic::cone, c->radius, c->angle, c->point, c->ref_axis,
                                    c->axis, Y, count, uv, false, out);
    }
    case GCO_SPHERE: {
      const auto* c = static_cast<const gco::sphere*>(record);
      return analytic_eval_in_frame(analytic::sphere, c->radius, 0.0, c->point, c->ref_axis,
                                    c->axis, Y, count, uv, false, out);
    }
    case GCO_TORUS: {
      const auto* c = static_cast<const gco::torus*>(record);
      return analytic_eval_in_frame(analytic::torus, c->major_radius, c->minor_radius, c->point,
                                    c->ref_axis, c->axis, Y, count, uv, false, out);
    }
    default:
      return -1;
  }
}
