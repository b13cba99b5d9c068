/*
 * Reduces surfaces and curves to a few comparable numbers (distances to an axis, positions along
 * it, dot products of directions) and turns agreement within tol into a small relation code.
 * classify_srev_pair drives the srevolution tests: it relates the generators and the axes first,
 * hands unrelated axes to classify_srev_tangency, and asks srev_generators_match when the axes
 * agree but the generators do not. The tests leave at the first mismatch, so the order of the
 * returns decides which code a pair gets. Distances to axes and generators come from
 * invert_point_on_string; most contact parameters come from projecting a computed contact point
 * onto the srevolution.
 */
#include "brep/fixer/srev_classify.h"

#include <cmath>

#include "brep/fixer/fixer_surfaces.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/planes_lines.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/swept_projection.h"

namespace {

bool apart(double a, double b, double tol) { return std::fabs(a - b) > tol; }

// Tests a box, not a ball: with tol 0.01 an offset of (0.009, 0.009, 0.009) still counts as the
// same point although the distance is about 0.0156.
bool points_apart(const double* p, const double* q, double tol) {
  return apart(p[0], q[0], tol) || apart(p[1], q[1], tol) || apart(p[2], q[2], tol);
}

// Pcurve points are stored relative to the pcurve's origin; the sum gives the position in space
// that can be compared with other curves.
void add_origin(const double* p, const double* origin, double* out) {
  for (int i = 0; i < 3; ++i) out[i] = p[i] + origin[i];
}

// Projection onto an srevolution that finds its own start and minds closed directions.
bool srev_uv(gco::srevolution* s, const double p[3], double tol, double uv[2]) {
  double res[9];
  return project_point_srev(p, s, tol, 0, 1, res, uv) == 0;
}

// The middle of the range, so a point evaluated at this angle lies on the srevolution even when it
// is not a full turn.
double mid_angle(const gco::srevolution* s) { return 0.5 * (s->start_angle + s->end_angle); }

}  // namespace

void fixer_conic_frame(const gco::conic* c, double C[3], double X[3], double Y[3], double Z[3]) {
  mat3_mult_vec_axes(c->vertex, &c->orient[0][0], C, X, Y, Z);
}

double fixer_point_line_distance(const double p[3], const double a0[3], const double a1[3]) {
  double foot[3], t = 0.0, d = 0.0;
  vec_project_point_to_line(a0, a1, p, 3, foot, &t, &d);
  return d;
}

int invert_point_on_string(const double point[3], const gco::string* s, double foot[3],
                           double* param, double* dist) {
  if (!s) return -1;
  const double p[3] = {point[0], point[1], point[2]};
  return string_point_inversion(s, p, foot, param, dist);
}

int classify_srev_plane(gco::srevolution* s, const gco::plane* pl, double tol, double* param) {
  if (!s || !pl || !s->axis || !s->curve) return 0;
  double n[3];
  if (vec_unit_cross(pl->uvec, pl->vvec, n, tol) != 0) return 0;
  double A0[3], A1[3], dA[3];
  if (!string_line_ends(s->axis, A0, A1, dA)) return 0;

  // A plane touching a cylinder or cone along a meridian is as far from each axis point as the
  // generator is. For a cylinder of radius 5, both axis ends must be 5 from the plane and 5 from
  // the generator; testing one end alone would let a tilted plane through.
  if (const gco::string* g = generator_string(s->curve)) {
    if (!one_segment_string(g)) return 0;
    double foot0[3], foot1[3], t = 0.0, d0 = 0.0, d1 = 0.0;
    if (invert_point_on_string(A0, g, foot0, &t, &d0) != 0) return 0;
    double w[3];
    vec_sub(A0, pl->org, w);
    if (apart(std::fabs(vec_dot(w, n)), d0, tol)) return 0;
    if (invert_point_on_string(A1, g, foot1, &t, &d1) != 0) return 0;
    vec_sub(A1, pl->org, w);
    // The sign is kept this time, because the projection onto the plane below has to step the
    // right way from whichever side the axis end lies on.
    const double h1 = vec_dot(w, n);
    if (apart(std::fabs(h1), d1, tol)) return 0;
    // The plane's point nearest the axis end lies on the touching meridian whatever the
    // generator's own angle (the foot on the generator gives only the generator's
    // meridian).
    double touch[3];
    for (int i = 0; i < 3; ++i) touch[i] = A1[i] - h1 * n[i];
    double uv[2];
    if (!srev_uv(s, touch, tol, uv)) return 0;
    *param = uv[1];
    return 1;
  }
  // For a conic generator the plane must be square to the axis and one hmajor from the conic's
  // centre: with the centre at height 2 and hmajor 3, planes at heights 5 and -1 pass. The
  // centre's foot on the plane is then the contact point, and its u names the circle.
  if (const gco::conic* c = generator_conic(s->curve)) {
    if (apart(std::fabs(vec_dot(n, dA)), 1.0, tol)) return 0;
    double C[3], X[3], Y[3], Z[3];
    fixer_conic_frame(c, C, X, Y, Z);
    double w[3];
    vec_sub(C, pl->org, w);
    const double h = vec_dot(w, n);
    if (apart(std::fabs(h), c->hmajor, tol)) return 0;
    double foot[3];
    for (int i = 0; i < 3; ++i) foot[i] = C[i] - h * n[i];
    double uv[2];
    if (!srev_uv(s, foot, tol, uv)) return 0;
    *param = uv[0];
    return 2;
  }
  return 0;
}

int srev_line_radius(const gco::srevolution* s, double tol, double* radius) {
  if (!s || !s->curve) return -1;
  const gco::string* g = generator_string(s->curve);
  if (!g) return -1;
  double A0[3], A1[3], dA[3], G0[3], G1[3], dG[3];
  if (!string_line_ends(s->axis, A0, A1, dA) || !string_line_ends(g, G0, G1, dG)) return -1;
  if (apart(std::fabs(vec_dot(dA, dG)), 1.0, tol)) return -1;
  // The generator is known to be parallel to the axis by now, so the distance of one end holds for
  // the whole line.
  double foot[3], t = 0.0, d = 0.0;
  if (invert_point_on_string(G0, s->axis, foot, &t, &d) != 0) return -1;
  *radius = d;
  return 0;
}

int classify_conic_pair(const gco::conic* K1, const gco::conic* K2, double tol) {
  if (!K1 || !K2 || K1->type != K2->type) return 0;
  if (apart(K1->hmajor, K2->hmajor, tol)) return 0;
  // For type 'a' hmajor alone carries the radius, so a difference in hminor does not separate two
  // arcs.
  if (K1->type != 'a' && apart(K1->hminor, K2->hminor, tol)) return 0;
  double C1[3], X1[3], Y1[3], Z1[3], C2[3], X2[3], Y2[3], Z2[3];
  fixer_conic_frame(K1, C1, X1, Y1, Z1);
  fixer_conic_frame(K2, C2, X2, Y2, Z2);
  const double zz = vec_dot(Z1, Z2);
  if (apart(std::fabs(zz), 1.0, tol)) return 0;
  // o is 0 for a shared centre and 2 for a moved one, so the returns o + 1 and o + 2 give 1 or 2
  // in the first case and 3 or 4 in the second.
  int o = 0;
  if (points_apart(C1, C2, tol)) {
    double w[3];
    vec_sub(C1, C2, w);
    if (std::fabs(vec_dot(w, X1) + vec_dot(w, Y1)) > tol) return 0;
    o = 2;
  }
  // Opposite normals (zz near -1) passed the parallel test above, but they reverse the sense of
  // travel, so such a pair is never reported as identical.
  if (apart(zz, 1.0, tol)) return o + 2;
  if (points_apart(X1, X2, tol) || points_apart(Y1, Y2, tol)) return o + 2;
  // Angle differences are multiplied by the radius to become lengths that tol can judge: 0.001 rad
  // is 0.05 on a radius of 50 but only 0.001 on a radius of 1.
  if (std::fabs(K1->start_angle - K2->start_angle) * K1->hmajor > tol ||
      std::fabs(K1->end_angle - K2->end_angle) * K1->hmajor > tol)
    return o + 2;
  return o + 1;
}

int classify_string_pair(const gco::string* S1, const gco::string* S2, double tol) {
  if (!S1 || !S2 || S1->nsections != S2->nsections || S1->nsections < 1) return 0;
  if (!S1->sections || !S2->sections) return 0;
  for (int k = 0; k < S1->nsections; ++k) {
    if (S1->sections[k].npoints != S2->sections[k].npoints) return 0;
    if (S1->sections[k].npoints > 0 && (!S1->sections[k].points || !S2->sections[k].points))
      return 0;
  }
  if (S1->nsections == 1 && S1->sections[0].npoints == 2) {
    const double* p = S1->sections[0].points;
    const double* q = S2->sections[0].points;
    // A reversed line fails this start point test and goes on to the direction test, which accepts
    // either sense: (0,0,0) to (1,0,0) against (1,0,0) to (0,0,0) ends as 2, collinear.
    const int r = points_apart(p, q, tol) ? 2 : 1;
    if (r == 1 && !points_apart(p + 3, q + 3, tol)) return 1;
    double d1[3], d2[3];
    vec_sub(p + 3, p, d1);
    vec_sub(q + 3, q, d2);
    // A line that cannot be normalised has no direction to compare, so it ends as unrelated
    // instead of feeding a meaningless vector to the dot product.
    if (vec_normalize(d1) != 0 || vec_normalize(d2) != 0) return 0;
    if (apart(std::fabs(vec_dot(d1, d2)), 1.0, tol)) return 0;
    double foot[3], t = 0.0, d = 0.0;
    if (invert_point_on_string(p, S2, foot, &t, &d) == 0 && d < tol) return 2;
    return 3;
  }
  for (int k = 0; k < S1->nsections; ++k) {
    const gco::string_section& a = S1->sections[k];
    const gco::string_section& b = S2->sections[k];
    for (int i = 0; i < a.npoints; ++i)
      if (points_apart(a.points + 3 * i, b.points + 3 * i, tol)) return 0;
  }
  return 1;
}

int classify_pcurve_pair(const gco::pcurve* P1, const gco::pcurve* P2, double tol) {
  if (!P1 || !P2 || P1->degree != P2->degree || P1->npoints != P2->npoints) return 0;
  if (P1->npoints < 1 || !P1->points || !P2->points) return 0;
  // Points are compared in space, so a stored 5 with origin 10 equals a stored 15 with origin 0.
  // Such a different split passes here and lowers the result to 2 at the end.
  for (int i = 0; i < P1->npoints; ++i) {
    double a[3], b[3];
    add_origin(P1->points + 4 * i, P1->origin, a);
    add_origin(P2->points + 4 * i, P2->origin, b);
    if (points_apart(a, b, tol)) return 0;
    if (apart(P1->points[4 * i + 3], P2->points[4 * i + 3], tol)) return 0;
  }
  const int nk = pcurve_knot_count(P1->degree, P1->npoints);
  const bool knots1 = P1->knots != nullptr, knots2 = P2->knots != nullptr;
  if (knots1 != knots2) return 0;
  if (knots1 && P1->degree + P1->npoints > 2) {
    // Knots are measured from each curve's first knot, so 0 0 1 1 and 5 5 6 6 agree here; the
    // differing first knot is dealt with after the extents.
    for (int i = 1; i <= P1->degree + P1->npoints - 2 && i < nk; ++i)
      if (apart(P1->knots[i] - P1->knots[0], P2->knots[i] - P2->knots[0], tol)) return 0;
  }
  double s1, e1, s2, e2;
  get_pcurve_extents(P1, &s1, &e1);
  get_pcurve_extents(P2, &s2, &e2);
  if (apart(e1, e2, tol) || apart(s1, s2, tol)) return 2;
  if (knots1 && nk > 0 && apart(P1->knots[0], P2->knots[0], tol)) return 2;
  if (points_apart(P1->origin, P2->origin, tol)) return 2;
  return 1;
}

namespace {

int generator_relation(const gco::generator* a, const gco::generator* b, double tol) {
  if (!a || !b || a->curve_type != b->curve_type) return 0;
  switch (a->curve_type) {
    case GCO_CONIC: return classify_conic_pair(generator_conic(a), generator_conic(b), tol);
    case GCO_STRING: return classify_string_pair(generator_string(a), generator_string(b), tol);
    case GCO_PCURVE: return classify_pcurve_pair(generator_pcurve(a), generator_pcurve(b), tol);
    default: return 0;
  }
}

}  // namespace

int classify_srev_pair(gco::srevolution* A, gco::srevolution* B, double tol, double* pa,
                       double* pb) {
  if (!A || !B || !A->curve || !B->curve || !A->axis || !B->axis) return 0;
  const int g = generator_relation(A->curve, B->curve, tol);
  const int a = classify_string_pair(A->axis, B->axis, tol);
  // Run only when the codes g and a leave the question open. Two generators of one cylinder, at x
  // = 5 and at y = 5 about the same z axis, compare as merely parallel lines; their equal
  // distances from the axis then give 14.
  const auto same_or_other = [&]() { return srev_generators_match(A, B, tol) == 0 ? 14 : 4; };
  switch (a) {
    case 0: return classify_srev_tangency(A, B, tol, pa, pb);
    case 1:
      // Angles are compared as stored, without reducing by full turns: 0 to 2 pi against pi to 3
      // pi gives 2, not 1.
      if (g == 1)
        return (std::fabs(A->start_angle - B->start_angle) < tol &&
                std::fabs(A->end_angle - B->end_angle) < tol)
                   ? 1
                   : 2;
      if (g == 2) return 3;
      return same_or_other();
    case 2: return g > 0 ? 3 : same_or_other();
    default: return 4;
  }
}

int classify_srev_tangency(gco::srevolution* A, gco::srevolution* B, double tol, double* pa,
                           double* pb) {
  if (!A || !B || !A->curve || !B->curve) return 0;
  gco::srevolution* Ra = A;
  gco::srevolution* Rl = B;
  double* out_a = pa;
  double* out_l = pb;
  // Ra is to be the srevolution with the arc and Rl the one with the line. The output pointers are
  // swapped along with them, so each parameter still reaches the surface the caller passed it for.
  if (generator_string(A->curve) && generator_conic(B->curve)) {
    Ra = B;
    Rl = A;
    out_a = pb;
    out_l = pa;
  }
  const gco::conic* arc = generator_conic(Ra->curve);
  const gco::string* gen = generator_string(Rl->curve);
  if (!arc || arc->type != 'a' || !gen) return 0;
  double L0[3], L1[3], dL[3], Aa0[3], Aa1[3], dAa[3], G0[3], G1[3], dG[3];
  if (!string_line_ends(Rl->axis, L0, L1, dL) || !string_line_ends(Ra->axis, Aa0, Aa1, dAa) ||
      !string_line_ends(gen, G0, G1, dG))
    return 0;
  double C[3], X[3], Y[3], Z[3];
  fixer_conic_frame(arc, C, X, Y, Z);
  const double r = arc->hmajor;
  // d is the cosine between the two axes without its sign, 1 when parallel and 0 when square; e is
  // the distance of the arc's centre from its own axis, 0 for a sphere. An arc off its axis is
  // accepted only with square axes.
  const double d = std::fabs(vec_dot(dL, dAa));
  double foot[3], tC = 0.0, e = 0.0;
  if (invert_point_on_string(C, Ra->axis, foot, &tC, &e) != 0) return 0;
  if (d > tol && e > tol) return 0;

  // A centred arc (e within tol) with square axes takes this branch too and leaves it with 6
  // instead of 5.
  if (e > tol || d < tol) {
    // Torus-like: the line srevolution's axis crosses the arc's axis at the arc centre's
    // height, at the arc centre's distance.
    double F[3], tL = 0.0, dist = 0.0;
    if (invert_point_on_string(L0, Ra->axis, F, &tL, &dist) != 0) return 0;
    if (std::fabs(tL - tC) > tol) return 0;
    double fl[3], tF = 0.0, eF = 0.0;
    if (invert_point_on_string(F, Rl->axis, fl, &tF, &eF) != 0) return 0;
    // The line srevolution's axis has to pass the arc's axis at the distance of the arc's centre.
    // For an arc of radius 3 centred 20 from its axis, that means an axis 20 away, running along
    // the middle of the tube.
    if (apart(eF, e, tol)) return 0;
    double f0[3], f1[3], s0 = 0.0, s1 = 0.0, r0 = 0.0, r1 = 0.0;
    if (invert_point_on_string(G0, Rl->axis, f0, &s0, &r0) != 0) return 0;
    if (invert_point_on_string(G1, Rl->axis, f1, &s1, &r1) != 0) return 0;
    // Both generator ends at one axis position make a flat disc; the interpolation below would
    // divide by about zero.
    if (std::fabs(s1 - s0) < tol) return 0;
    const double l = tF - s0;
    // The line srevolution's radius at the contact is interpolated between the generator's ends:
    // radius 2 at position 0 and 4 at position 10 give 3 at position 5, which matches an arc of
    // radius 3. The fraction, here 0.5, is also the generator parameter returned.
    if (apart(r0 + (r1 - r0) * l / (s1 - s0), r, tol)) return 0;
    const double ul = l / (s1 - s0);
    const double uv[2] = {ul, mid_angle(Rl)};
    double P[3], puv[2];
    // One point of the contact circle is evaluated on Rl and projected onto Ra, which gives the
    // angle on Ra. The outputs are written after both calls succeed, so a failure leaves them
    // untouched.
    if (eval_srev_points(Rl, 1, uv, P) != 0 || !srev_uv(Ra, P, tol, puv)) return 0;
    *out_l = ul;
    *out_a = puv[1];
    return e > tol ? 5 : 6;
  }

  // Sphere-like: the arc is centred on its own axis.
  double F[3], tF = 0.0, dF = 0.0;
  if (invert_point_on_string(C, Rl->axis, F, &tF, &dF) != 0) return 0;
  double g[3], q = 0.0, m = 0.0;
  // Measures from the foot of the arc's centre on the line srevolution's axis to the generator.
  // This distance must equal the arc's radius, and q is the generator parameter of the nearest
  // point.
  if (invert_point_on_string(F, gen, g, &q, &m) != 0) return 0;
  if (apart(m, r, tol)) return 0;
  // With axes that are not parallel Ra gets no contact angle of its own, and *out_a is set to 0.
  if (std::fabs(d - 1.0) >= tol) {
    *out_l = q;
    *out_a = 0.0;
    return 7;
  }
  const double uv[2] = {q, mid_angle(Rl)};
  double P[3], puv[2];
  if (eval_srev_points(Rl, 1, uv, P) != 0 || !srev_uv(Ra, P, tol, puv)) return 0;
  *out_l = q;
  *out_a = puv[1];
  return 6;
}

int pcurve_generators_match(const gco::pcurve* A, const gco::pcurve* B, const gco::string* axis,
                            double tol) {
  if (!A || !B || !axis || A->degree != B->degree || A->npoints != B->npoints) return -1;
  if (A->npoints < 1 || !A->points || !B->points) return -1;
  // Each control point is reduced to its position along the axis and its distance from it. The
  // angle about the axis drops out, so one profile turned to another meridian still matches.
  for (int i = 0; i < A->npoints; ++i) {
    double a[3], b[3], fa[3], fb[3], ta = 0.0, tb = 0.0, da = 0.0, db = 0.0;
    add_origin(A->points + 4 * i, A->origin, a);
    add_origin(B->points + 4 * i, B->origin, b);
    if (invert_point_on_string(a, axis, fa, &ta, &da) != 0) return -1;
    if (invert_point_on_string(b, axis, fb, &tb, &db) != 0) return -1;
    if (apart(ta, tb, tol) || apart(da, db, tol)) return -1;
    if (apart(A->points[4 * i + 3], B->points[4 * i + 3], tol)) return -1;
  }
  if (A->degree + A->npoints > 2) {
    // Reached with at least one null pointer, so equality means that both curves lack knots; knots
    // on one side alone are a mismatch.
    if (!A->knots || !B->knots) return (A->knots == B->knots) ? 0 : -1;
    const int nk = pcurve_knot_count(A->degree, A->npoints);
    for (int i = 1; i <= A->degree + A->npoints - 2 && i < nk; ++i)
      if (apart(A->knots[i] - A->knots[0], B->knots[i] - B->knots[0], tol)) return -1;
  }
  return 0;
}

int srev_generators_match(const gco::srevolution* A, const gco::srevolution* B, double tol) {
  if (!A || !B || !A->curve || !B->curve) return -1;
  if (classify_string_pair(A->axis, B->axis, tol) == 0) return -1;
  if (A->curve->curve_type != B->curve->curve_type) return -1;
  if (const gco::conic* ca = generator_conic(A->curve)) {
    const gco::conic* cb = generator_conic(B->curve);
    // Conics other than arcs are not compared at all and end as no match, even when they are
    // equal.
    if (!cb || ca->type != 'a' || cb->type != 'a') return -1;
    const double rA = ca->hmajor, rB = cb->hmajor;
    if (apart(rA, rB, tol)) return -1;
    double CA[3], CB[3], X[3], Y[3], Z[3], FA[3], FB[3], t = 0.0, dA = 0.0, dB = 0.0;
    fixer_conic_frame(ca, CA, X, Y, Z);
    fixer_conic_frame(cb, CB, X, Y, Z);
    if (invert_point_on_string(CA, A->axis, FA, &t, &dA) != 0) return -1;
    if (invert_point_on_string(CB, B->axis, FB, &t, &dB) != 0) return -1;
    double fd = 0.0;
    vec_distance(FA, FB, &fd);
    if (fd > tol || apart(dA, dB, tol) || apart(rA + dA, rB + dB, tol)) return -1;
    // The radius difference and the shift along the axis share one tolerance: with tol 0.01, 0.006
    // of each passes the separate tests above but sums to 0.012 and fails here.
    return (std::fabs(rA - rB) + fd <= tol) ? 0 : -1;
  }
  if (const gco::string* ga = generator_string(A->curve)) {
    const gco::string* gb = generator_string(B->curve);
    if (!one_segment_string(ga) || !one_segment_string(gb)) return -1;
    const double* a = ga->sections[0].points;
    const double* b = gb->sections[0].points;
    double fa0[3], fa1[3], fb0[3], fb1[3], t0 = 0.0, t1 = 0.0, tb = 0.0;
    double a0 = 0.0, a1 = 0.0, b0 = 0.0, b1 = 0.0;
    if (invert_point_on_string(a, A->axis, fa0, &t0, &a0) != 0 ||
        invert_point_on_string(a + 3, A->axis, fa1, &t1, &a1) != 0 ||
        invert_point_on_string(b, B->axis, fb0, &tb, &b0) != 0 ||
        invert_point_on_string(b + 3, B->axis, fb1, &tb, &b1) != 0)
      return -1;
    // A generator whose ends share one axis position has no radius per unit of length, so the
    // division below would break down.
    if (std::fabs(t1 - t0) < tol) return -1;
    double c = 0.0;
    vec_distance(fa0, fb0, &c);
    // The generators may cover different stretches of one cone, so B's ends are checked against
    // A's radius continued along the axis. With A going from radius 2 to 4 over 10, an end of B
    // whose foot is 15 from A's first foot must have radius 2 + 2 * 15 / 10 = 5.
    if (apart(b0, a0 + (a1 - a0) * c / (t1 - t0), tol)) return -1;
    vec_distance(fa0, fb1, &c);
    if (apart(b1, a0 + (a1 - a0) * c / (t1 - t0), tol)) return -1;
    return 0;
  }
  if (const gco::pcurve* pa = generator_pcurve(A->curve))
    return pcurve_generators_match(pa, generator_pcurve(B->curve), A->axis, tol);
  return -1;
}
