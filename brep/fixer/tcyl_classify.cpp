/*
 * Sorts pairs of surfaces by how they touch or coincide: a tcylinder against an srevolution, a
 * plane or another tcylinder, and two psurfaces along named boundaries. Each classifier picks a
 * branch from the generators' curve types, compares directions, then distances, and answers with a
 * small integer whose meaning belongs to that classifier alone. Zero stands both for no relation
 * and for a helper that failed. classify_tcyl_srev is the widest entry for the srevolution pair
 * and hands over to the narrower contact functions, which also call one another. The contact
 * parameters come back through pointers and are not set for every code.
 */
#include "brep/fixer/tcyl_classify.h"

#include <cmath>
#include <vector>

#include "brep/check/sewing_debug.h"
#include "brep/fixer/fixer_surfaces.h"
#include "brep/fixer/srev_classify.h"
#include "brep/prep/tcyl_axis.h"
#include "framework/run_log.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/planes_lines.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_projection.h"
#include "geometry/surfaces/surface_trim.h"
#include "geometry/surfaces/swept_projection.h"

namespace {

bool apart(double a, double b, double tol) { return std::fabs(a - b) > tol; }

// Only type 'a' counts. Another conic type gives false although generator_conic finds it, so such
// a tcylinder takes the ruled path in the classifiers below.
bool is_arc(const gco::generator* g) {
  const gco::conic* c = generator_conic(g);
  return c && c->type == 'a';
}

// True means the projection succeeded, not that p lies on the surface: the foot point in res is
// dropped and no distance is tested. Callers that need contact measure it themselves.
bool srev_uv(gco::srevolution* s, const double p[3], double tol, double uv[2]) {
  double res[9];
  return project_point_srev(p, s, tol, 0, 1, res, uv) == 0;
}
bool tcyl_uv(gco::tcylinder* t, const double p[3], double tol, double uv[2]) {
  double res[9];
  return project_point_tcyl(p, t, tol, 0, 1, res, uv) == 0;
}

// The sweep extents are discarded. Callers compare dot products of d with 1, so they rely on d
// having unit length.
bool sweep(const gco::tcylinder* t, double d[3]) {
  double s = 0.0, e = 0.0;
  return t && get_tcyl_axis(t, d, &s, &e) == 0;
}

void trace(const char* text) {
  if (fix_debug) progress_debug("%s", text);
}

void add_scaled(const double* p, double s, const double* d, double* out) {
  for (int i = 0; i < 3; ++i) out[i] = p[i] + s * d[i];
}

}  // namespace

// Serves srevolutions with a one-segment string generator; a conic generator is passed on when T
// is a strip and otherwise gives 0. Code 3 means contact along a ruling, with a the position on
// T's generator and b the second parameter of S.
int tcyl_srev_ruled_contact(gco::tcylinder* T, gco::srevolution* S, double tol, double* a,
                            double* b) {
  if (!T || !S || !T->curve || !S->curve) return 0;
  if (generator_conic(S->curve))
    return generator_string(T->curve) ? strip_arc_srev_contact(T, S, tol, b) : 0;
  const gco::string* sg = generator_string(S->curve);
  if (!one_segment_string(sg)) return 0;
  double A0[3], A1[3], dA[3], G0[3], G1[3], dG[3], dT[3];
  if (!string_line_ends(S->axis, A0, A1, dA) || !string_line_ends(sg, G0, G1, dG) || !sweep(T, dT))
    return 0;
  // A ruling of T can only run along a generator line of S when both make the same angle with the
  // axis. With a cylinder (|dG.dA| = 1) and a sweep square to the axis (0) they differ, and only a
  // strip is then tried further, by its plane's distance.
  if (apart(std::fabs(vec_dot(dT, dA)), std::fabs(vec_dot(dG, dA)), tol))
    return generator_string(T->curve) ? strip_cylinder_contact(T, S, tol, a, b) : 0;
  // Past this test S is a cylinder, its generator parallel to the axis, and by the previous test
  // the sweep is parallel to it as well. The single radius R used below depends on that.
  if (std::fabs(std::fabs(vec_dot(dG, dA)) - 1.0) >= tol) {
    trace("tcyl srev type 3 cone check required\n");
    return 0;
  }
  const double R = fixer_point_line_distance(G0, A0, A1);
  if (generator_pcurve(T->curve)) {
    trace("tcyl srev type 3 pcurve check required\n");
    return 0;
  }
  if (const gco::string* tg = generator_string(T->curve)) {
    double L0[3], L1[3], dL[3];
    if (!string_line_ends(tg, L0, L1, dL)) return 0;
    // The strip runs along the axis, so its distance from the axis can be read where its generator
    // line passes the axis. P is the point at s on that line, and its distance to Q must equal R.
    double t1 = 0.0, s = 0.0, Q[3];
    if (intersect_lines_3d(A0, dA, L0, dL, &t1, &s, Q) != 1) return 0;
    double P[3], dist = 0.0;
    add_scaled(L0, s, dL, P);
    vec_distance(P, Q, &dist);
    if (std::fabs(dist - R) >= tol) return 0;
    double uv[2];
    if (!srev_uv(S, P, 0.1 * tol, uv)) return 0;
    *a = s;
    *b = uv[1];
    return 3;
  }
  if (const gco::conic* c = generator_conic(T->curve)) {
    double C[3], X[3], Y[3], Z[3];
    fixer_conic_frame(c, C, X, Y, Z);
    const double dC = fixer_point_line_distance(C, A0, A1);
    if (std::fabs(dC - R) >= c->hmajor + tol) return 0;
    // The centre is projected onto S and that foot onto T, so both parameters describe the same
    // place instead of two separate projections of C.
    double res[9], uvS[2], uvT[2];
    if (project_point_srev(C, S, 0.1 * tol, 0, 1, res, uvS) != 0) return 0;
    const double F[3] = {res[0], res[1], res[2]};
    if (!tcyl_uv(T, F, 0.1 * tol, uvT)) return 0;
    *b = uvS[1];
    *a = uvT[0];
    return 3;
  }
  return 0;
}

// With an arc on T the codes are 2 for contact along a circle around a common direction, 5 for a
// sphere-like fit and 7 for a cylinder lying in a torus tube. Only 2 sets a and b here; a T
// without an arc goes to the ruled test.
int arc_tcyl_srev_contact(gco::tcylinder* T, gco::srevolution* S, double tol, double* a,
                          double* b) {
  if (!T || !S || !T->curve || !S->curve) return 0;
  if (!is_arc(T->curve)) return tcyl_srev_ruled_contact(T, S, tol, a, b);
  const gco::conic* arc = generator_conic(T->curve);
  double CT[3], XT[3], YT[3], ZT[3];
  fixer_conic_frame(arc, CT, XT, YT, ZT);
  const double rT = arc->hmajor;
  double A0[3], A1[3], dA[3], dT[3];
  if (!string_line_ends(S->axis, A0, A1, dA) || !sweep(T, dT)) return 0;
  // Both the arc's normal and the sweep run along S's axis, so T is a round cylinder parallel to
  // that axis.
  if (std::fabs(std::fabs(vec_dot(ZT, dA)) - 1.0) <= tol &&
      std::fabs(std::fabs(vec_dot(dT, dA)) - 1.0) <= tol) {
    double w[3];
    vec_sub(A0, CT, w);
    if (std::fabs(vec_dot(w, XT) + vec_dot(w, YT)) > tol) return 0;
    if (generator_pcurve(S->curve)) {
      trace("tcyl srev type 2 pcurve check required\n");
      return 0;
    }
    const gco::conic* sc = generator_conic(S->curve);
    if (!sc) return 0;
    double CS[3], X[3], Y[3], Z[3];
    fixer_conic_frame(sc, CS, X, Y, Z);
    const double dS = fixer_point_line_distance(CS, A0, A1);
    // An arc of radius hmajor centred dS from the axis reaches from dS - hmajor to dS + hmajor.
    // With dS = 10 and hmajor = 3, a cylinder of radius 7 or 13 touches it, while one of radius 10
    // does not.
    if (std::fabs(std::fabs(dS - rT) - sc->hmajor) >= tol) return 0;
    // The contact is a circle, so it is fixed by the position along the sweep on T (second
    // parameter) and along the generator on S (first parameter), the reverse of the ruling case.
    double res[9], uvT[2], uvS[2];
    if (project_point_tcyl(CS, T, 0.1 * tol, 0, 1, res, uvT) != 0) return 0;
    const double F[3] = {res[0], res[1], res[2]};
    if (!srev_uv(S, F, 0.1 * tol, uvS)) return 0;
    *a = uvT[1];
    *b = uvS[0];
    return 2;
  }
  // From here T must be a right circular cylinder, its sweep along the arc's normal, and S's arc
  // must have the same radius.
  if (std::fabs(std::fabs(vec_dot(dT, ZT)) - 1.0) > tol) return 0;
  const gco::conic* sc = generator_conic(S->curve);
  if (!sc || apart(sc->hmajor, rT, tol)) return 0;
  double CS[3], XS[3], YS[3], ZS[3];
  fixer_conic_frame(sc, CS, XS, YS, ZS);
  double t[3], w[3];
  // t and w span the plane square to the axis. YS is the fallback because the cross product with
  // XS fails when XS runs along the axis.
  if (vec_unit_cross(dA, XS, t, tol) != 0 && vec_unit_cross(dA, YS, t, tol) != 0) return 0;
  if (vec_unit_cross(dA, t, w, tol) != 0) return 0;
  double q[3], p[3];
  vec_sub(A0, CS, q);
  // H1 is the distance of S's arc centre from the axis of revolution, H2 its distance from T's own
  // axis. When both vanish, S is a sphere centred on the axis of a cylinder of equal radius.
  const double H1 = std::hypot(vec_dot(q, w), vec_dot(q, t));
  vec_sub(CT, CS, p);
  const double H2 = std::hypot(vec_dot(p, XT), vec_dot(p, YT));
  if (H1 < tol && H2 < tol) return 5;
  if (std::fabs(vec_dot(dT, dA)) > tol || H1 <= tol) return 0;
  double ac[3], ca[3];
  vec_sub(A0, CT, ac);
  vec_sub(CT, A0, ca);
  // With the sweep square to the axis, V joins the two axes at right angles to both. For A0 at the
  // origin, dA = z, CT = (10, 4, 2) and dT = y, s is -4, h is 2 and V is (10, 0, 0), so H1 = 10
  // gives code 7.
  const double s = vec_dot(ac, dT), h = vec_dot(ca, dA);
  double V[3];
  for (int i = 0; i < 3; ++i) V[i] = CT[i] + s * dT[i] - A0[i] - h * dA[i];
  return std::fabs(vec_norm(V) - H1) < tol ? 7 : 0;
}

// Tests a plane strip against the surface turned from an arc: the strip must lie at the arc's
// radius from its centre, in the direction of the axis. Code 5 then comes with b as the contact's
// parameter on the arc.
int strip_arc_srev_contact(gco::tcylinder* T, gco::srevolution* S, double tol, double* b) {
  if (!T || !S || !one_segment_string(generator_string(T->curve)) || !S->curve || !is_arc(S->curve))
    return 0;
  const gco::conic* arc = generator_conic(S->curve);
  double CS[3], X[3], Y[3], Z[3];
  fixer_conic_frame(arc, CS, X, Y, Z);
  const double rS = arc->hmajor;
  // Written as a negated comparison so that a NaN radius is refused along with zero and negative
  // ones; rS is a divisor below.
  if (!(rS > 0.0)) return 0;
  double res[9], uv[2];
  if (project_point_tcyl(CS, T, 1e-8, 0, 1, res, uv) != 0) return 0;
  const double F[3] = {res[0], res[1], res[2]};
  double D[3];
  vec_sub(CS, F, D);
  if (std::fabs(vec_norm(D) - rS) > tol) return 0;
  double foot[3], param = 0.0, dist = 0.0;
  if (project_point_to_conic_tol(arc, F, 1e-8, foot, &param, &dist) != 0) return 0;
  double A0[3], A1[3], dA[3];
  if (!string_line_ends(S->axis, A0, A1, dA)) return 0;
  *b = param;
  // D must run along the axis. The first test keeps a negative value out of the root when rounding
  // makes c exceed rS. With rS = 4 and tol = 0.01, c = 3.99999 gives about 0.0063 and passes, c =
  // 3.9999 gives 0.02 and fails. As b is already written, callers must go by the return value.
  const double c = std::fabs(vec_dot(D, dA));
  if (c > rS) return 5;
  return rS * std::sqrt(1.0 - c / rS) < tol ? 5 : 0;
}

// Tests a plane strip against a cylinder by the distance of the axis ends from the strip's plane.
// Code 4 means the strip's generator follows the cylinder's and both parameters are found; 6 means
// it does not, and a is just set to 0.
int strip_cylinder_contact(gco::tcylinder* T, gco::srevolution* S, double tol, double* a,
                           double* b) {
  if (!T || !S || !S->curve) return 0;
  const gco::string* sg = generator_string(S->curve);
  if (!one_segment_string(sg)) return 0;
  double L0[3], L1[3], dL[3], A0[3], A1[3], dA[3], G0[3], G1[3], dG[3], dT[3];
  if (!string_line_ends(generator_string(T->curve), L0, L1, dL) ||
      !string_line_ends(S->axis, A0, A1, dA) || !string_line_ends(sg, G0, G1, dG) || !sweep(T, dT))
    return 0;
  // Compared through absolute values, so lines running in opposite senses still count as parallel.
  const bool k = std::fabs(std::fabs(vec_dot(dL, dA)) - std::fabs(vec_dot(dG, dA))) <= tol;
  if (std::fabs(std::fabs(vec_dot(dG, dA)) - 1.0) >= tol) {
    trace("tcyl srev type 4 cone check required\n");
    return 0;
  }
  const double R = fixer_point_line_distance(G0, A0, A1);
  double n[3];
  if (vec_unit_cross(dT, dL, n, tol) != 0) return 0;
  double w0[3], w1[3];
  vec_sub(A0, L0, w0);
  vec_sub(A1, L0, w1);
  // e keeps its sign because P is reached from A0 by stepping back -e along n, which lands in the
  // strip's plane from either side: for e = 5 or e = -5 the remaining distance is 0.
  const double e = vec_dot(w0, n);
  if (std::fabs(std::fabs(e) - R) > tol || std::fabs(std::fabs(vec_dot(w1, n)) - R) > tol)
    return 0;
  double P[3];
  add_scaled(A0, -e, n, P);
  double uvS[2];
  if (!srev_uv(S, P, tol, uvS)) return 0;
  if (!k) {
    *a = 0.0;
    *b = uvS[1];
    return 6;
  }
  double uvT[2];
  if (!tcyl_uv(T, P, tol, uvT)) return 0;
  *a = uvT[1];
  *b = uvS[1];
  return 4;
}

// Code 1 means an arc cylinder and a cylinder of revolution with the same axis and radius. Other
// pairs go to the ruled or the arc test according to the generators, so their codes pass through
// unchanged.
int classify_tcyl_srev(gco::tcylinder* T, gco::srevolution* S, double tol, double* a,
                       double* b) {
  if (!T || !S || !T->curve || !S->curve) return 0;
  if (!is_arc(T->curve)) return tcyl_srev_ruled_contact(T, S, tol, a, b);
  if (!generator_string(S->curve)) return arc_tcyl_srev_contact(T, S, tol, a, b);
  const gco::string* sg = generator_string(S->curve);
  if (!one_segment_string(sg)) return 0;
  const gco::conic* arc = generator_conic(T->curve);
  double CT[3], X[3], Y[3], Z[3];
  fixer_conic_frame(arc, CT, X, Y, Z);
  double A0[3], A1[3], dA[3], G0[3], G1[3], dG[3], dT[3];
  if (!string_line_ends(S->axis, A0, A1, dA) || !string_line_ends(sg, G0, G1, dG) || !sweep(T, dT))
    return 0;
  if (std::fabs(std::fabs(vec_dot(dT, dG)) - 1.0) > tol) return 0;
  double w[3];
  vec_sub(A0, CT, w);
  if (std::fabs(std::fabs(vec_dot(dA, Z)) - 1.0) <= tol &&
      std::fabs(std::fabs(vec_dot(dG, Z)) - 1.0) <= tol &&
      std::fabs(vec_dot(w, X) + vec_dot(w, Y)) <= tol) {
    // Once the axes agree the radius alone decides: a different radius gives 0 without trying the
    // ruled test.
    const double R = fixer_point_line_distance(G0, A0, A1);
    return std::fabs(R - arc->hmajor) < tol ? 1 : 0;
  }
  // Parallel but not coaxial cylinders arrive here and may still share a ruling, reported as code
  // 3.
  return tcyl_srev_ruled_contact(T, S, tol, a, b);
}

// Finds the ruling of tc lying in the plane between two vertices: 1 with its parameter, 0 when
// there is none, -1 when the sweep or the plane's normal cannot be made.
int tcyl_plane_ruling(gco::tcylinder* tc, const gco::plane* pl, double tol, gco_block* block,
                      int vertex1, int vertex2, double* param) {
  double dT[3], n[3];
  if (!sweep(tc, dT) || !pl || vec_unit_cross(pl->uvec, pl->vvec, n, tol) != 0) return -1;
  // c is the sine of the angle between sweep and plane. Below 0.001 the ruling is accepted without
  // a distance test; from 0.005 up it is refused.
  const double c = std::fabs(vec_dot(dT, n));
  if (c >= 0.005) return 0;
  const auto* v1 = gco_record_of<gco::vertex>(block, vertex1, GCO_VERTEX);
  const auto* v2 = gco_record_of<gco::vertex>(block, vertex2, GCO_VERTEX);
  if (!v1 || !v2) return 0;
  double uv1[2], uv2[2];
  if (!tcyl_uv(tc, v1->org, tol, uv1) || !tcyl_uv(tc, v2->org, tol, uv2)) return 0;
  // The vertices need not project to exactly the same ruling, so the mean is taken: 0.20 and 0.22
  // give 0.21.
  const double m = 0.5 * (uv1[0] + uv2[0]);
  if (c < 0.001) {
    *param = m;
    return 1;
  }
  // Nearly parallel: the ruling itself must lie in the plane at both vertices' heights.
  const double uv[4] = {m, uv1[1], m, uv2[1]};
  // At c = 0.003 a ruling 100 long drifts about 0.3 off the plane, so testing one end would not be
  // enough.
  double P[6];
  if (eval_tcyl_points(tc, 2, uv, P) != 0) return 0;
  for (int i = 0; i < 2; ++i) {
    double res[9], puv[2], d = 0.0;
    project_point_plane(P + 3 * i, pl, res, puv);
    vec_distance(P + 3 * i, res, &d);
    if (d >= tol) return 0;
  }
  *param = m;
  return 1;
}

namespace {

// The switch looks at a's type only, so the caller must already have checked that both generators
// are of the same type.
int generator_relation(const gco::generator* a, const gco::generator* b, double tol) {
  switch (a->curve_type) {
    case GCO_CONIC: return classify_conic_pair(generator_conic(a), generator_conic(b), tol);
    case GCO_STRING: return classify_string_pair(generator_string(a), generator_string(b), tol);
    case GCO_PCURVE: return classify_pcurve_pair(generator_pcurve(a), generator_pcurve(b), tol);
    default: return 0;
  }
}

}  // namespace

// 1 for equal generators and sweep extents, 2 for equal generators with other extents, 3 for
// otherwise related generators, 4 for parallel sweeps with unrelated ones, 0 for sweeps not
// parallel or different generator types.
int classify_tcyl_pair(const gco::tcylinder* T1, const gco::tcylinder* T2, double tol) {
  if (!T1 || !T2 || !T1->curve || !T2->curve) return 0;
  if (T1->curve->curve_type != T2->curve->curve_type) return 0;
  const int g = generator_relation(T1->curve, T2->curve, tol);
  double d1[3], d2[3], s1, e1, s2, e2;
  if (get_tcyl_axis(T1, d1, &s1, &e1) != 0 || get_tcyl_axis(T2, d2, &s2, &e2) != 0) return 0;
  const double dd = vec_dot(d1, d2);
  if (std::fabs(1.0 - dd) < tol) {
    if (g == 1) return (std::fabs(s1 - s2) < tol && std::fabs(e1 - e2) < tol) ? 1 : 2;
    if (g >= 2 && g <= 4) return 3;
    return 4;
  }
  // Opposite sweeps are not split further: even equal generators give 3, since the extents run in
  // opposite senses and are not compared.
  if (std::fabs(dd + 1.0) < tol) return g > 0 ? 3 : 4;
  return 0;
}

namespace {

// Generator end points and parameters of a conic or pcurve generator.
bool generator_ends(const gco::generator* g, double ends[6], double params[2]) {
  if (const gco::pcurve* pc = generator_pcurve(g)) {
    if (get_pcurve_end_points(const_cast<gco::pcurve*>(pc), ends) != 0) return false;
    get_pcurve_extents(pc, &params[0], &params[1]);
    return true;
  }
  if (const gco::conic* c = generator_conic(g)) {
    // The points are evaluated at 0 and 1 while params receives the angles, so index 0 or 1 pairs
    // an end point with its angle. String generators fall through to false.
    const double t[2] = {0.0, 1.0};
    if (eval_conic_points(c, 2, t, 1, ends) != 0) return false;
    params[0] = c->start_angle;
    params[1] = c->end_angle;
    return true;
  }
  return false;
}

// The strip test of classify_tcyl_contact: a plane strip that holds an end of the other
// tcylinder's generator.
int strip_holds_generator_end(gco::tcylinder* T1, gco::tcylinder* T2, const double d1[3],
                              const double d2[3], bool parallel, double tol, double* a,
                              double* b) {
  gco::tcylinder* Tl = nullptr;
  gco::tcylinder* To = nullptr;
  const double* dl = nullptr;
  const double* dout = nullptr;
  // T1 is taken first when both are strips, but generator_ends then refuses the other string and
  // the result is 0.
  if (generator_string(T1->curve)) {
    Tl = T1, To = T2, dl = d1, dout = d2;
  } else if (generator_string(T2->curve)) {
    Tl = T2, To = T1, dl = d2, dout = d1;
  } else {
    return 0;
  }
  double L0[3], L1[3], dL[3], n[3];
  if (!string_line_ends(generator_string(Tl->curve), L0, L1, dL)) return 0;
  if (vec_unit_cross(dl, dL, n, tol) != 0) return 0;
  // The other sweep must run within the strip's plane, or a ruling through the end point would
  // leave it. This bound is fixed and does not follow tol.
  if (std::fabs(vec_dot(n, dout)) >= 0.0001) return 0;
  double ends[6], params[2];
  if (!generator_ends(To->curve, ends, params)) return 0;
  int hit = -1;
  for (int i = 0; i < 2 && hit < 0; ++i) {
    double w[3];
    // Only the distance from the strip's infinite plane counts, not whether the point lies within
    // the strip's width. The first end that fits wins.
    vec_sub(L0, ends + 3 * i, w);
    if (std::fabs(vec_dot(w, n)) < tol) hit = i;
  }
  if (hit < 0) return 0;
  const double G = params[hit];
  // H stays 0 when the sweeps are not parallel or the projection fails; the code returned is the
  // same in either case.
  double H = 0.0;
  if (parallel) {
    double res[9], uv[2];
    if (project_point_tcyl(ends + 3 * hit, Tl, 0.01 * tol, 0, 0, res, uv) == 0) H = uv[0];
  }
  // The code tells which surface is the strip, 7 for T1 and 6 for T2, and the parameters are
  // swapped to match.
  if (Tl == T1) {
    *a = H;
    *b = G;
    return 7;
  }
  *a = G;
  *b = H;
  return 6;
}

}  // namespace

// Parallel sweeps are tried first for a conic touching a strip (5), then for shared end rulings
// (4); what is left goes to the strip test (6 or 7). Two conics with parallel sweeps give 0, and
// -1 marks a conic plane in which no contact direction can be made.
int classify_tcyl_contact(gco::tcylinder* T1, gco::tcylinder* T2, double tol, double* a,
                          double* b) {
  if (!T1 || !T2 || !T1->curve || !T2->curve) return 0;
  double d1[3], d2[3];
  if (!sweep(T1, d1) || !sweep(T2, d2)) return 0;
  const bool parallel = std::fabs(std::fabs(vec_dot(d1, d2)) - 1.0) < tol;
  const bool conic1 = generator_conic(T1->curve) != nullptr;
  const bool conic2 = generator_conic(T2->curve) != nullptr;
  const bool string1 = generator_string(T1->curve) != nullptr;
  const bool string2 = generator_string(T2->curve) != nullptr;
  if (parallel && ((conic1 && string2) || (conic2 && string1))) {
    gco::tcylinder* G = conic1 ? T1 : T2;
    gco::tcylinder* H = conic1 ? T2 : T1;
    const double* dG = conic1 ? d1 : d2;
    const double* dH = conic1 ? d2 : d1;
    double L0[3], L1[3], dL[3], n[3];
    if (!string_line_ends(generator_string(H->curve), L0, L1, dL)) return 0;
    if (vec_unit_cross(dH, dL, n, tol) != 0) return 0;
    const gco::conic* c = generator_conic(G->curve);
    double C[3], X[3], Y[3], Z[3];
    fixer_conic_frame(c, C, X, Y, Z);
    const double r = c->hmajor;
    const double cz = std::fabs(vec_dot(Z, dG));
    double w0[3];
    vec_sub(C, L0, w0);
    const double h = vec_dot(w0, n);
    double w[3], k[3];
    // k is the strip's normal turned into the conic's plane. The first product fails when that
    // plane is parallel to the strip, which leaves no such direction.
    if (vec_unit_cross(Z, n, w, tol) != 0 || vec_unit_cross(w, Z, k, tol) != 0) return -1;
    if (std::fabs(std::fabs(h) - cz * r) < tol) {
      if (cz < 1e-12) return -1;  // the conic's plane holds the sweep: no contact ruling
      // M has length |h| / cz, which equals r here, and the contact point is C - M. With cz = 1, r
      // = 5, n = Y and h = 5, M is 5Y and the angle is atan2(-5, 0) = -pi/2.
      double M[3];
      for (int i = 0; i < 3; ++i) M[i] = k[i] * h / cz;
      const double angle = std::atan2(-vec_dot(M, Y), -vec_dot(M, X));
      // m runs across the strip, square to the sweep, so the height of the contact point drops out
      // of pos. A strip 10 wide touched 4 from L0 gives 0.4. The value is not clamped, so a
      // contact beside the strip lies outside 0 to 1.
      double m[3];
      if (vec_unit_cross(dH, n, m, tol) != 0) return 0;
      double span[3], rel[3];
      vec_sub(L1, L0, span);
      const double sm = vec_dot(span, m);
      if (std::fabs(sm) < tol) return 0;
      for (int i = 0; i < 3; ++i) rel[i] = C[i] - M[i] - L0[i];
      const double pos = vec_dot(rel, m) / sm;
      if (G == T1) {
        *a = angle;
        *b = pos;
      } else {
        *a = pos;
        *b = angle;
      }
      return 5;
    }
  } else if (parallel && conic1 && conic2) {
    return 0;
  } else if (parallel) {
    const double t[2] = {0.0, 1.0};
    double P[6], Q[6];
    if (eval_generator_curve(T1->curve, 2, t, 1, P) != 0 ||
        eval_generator_curve(T2->curve, 2, t, 1, Q) != 0)
      return 0;
    // Each end of T2's generator is extended along the sweep to a line and T1's ends are measured
    // against it. If T1's end meets T2's start, a is e1 and b is s2; the first pair found is
    // reported even if a second also fits.
    for (int j = 0; j < 2; ++j) {
      double Q1[3];
      add_scaled(Q + 3 * j, 1.0, d2, Q1);
      for (int i = 0; i < 2; ++i) {
        if (fixer_point_line_distance(P + 3 * i, Q + 3 * j, Q1) < tol) {
          double s1, e1, s2, e2;
          if (get_generator_extents(T1->curve, &s1, &e1) != 0 ||
              get_generator_extents(T2->curve, &s2, &e2) != 0)
            return 0;
          *a = i == 0 ? s1 : e1;
          *b = j == 0 ? s2 : e2;
          return 4;
        }
      }
    }
  }
  return strip_holds_generator_end(T1, T2, d1, d2, parallel, tol, a, b);
}

// Tests whether the rulings at p1 and p2 are one line, 5 if so and 0 if not. The lines are
// unbounded, so the sweep ranges need not overlap.
int tcyl_rulings_coincide(gco::tcylinder* T1, gco::tcylinder* T2, double tol, double p1,
                          double p2) {
  double d1[3], d2[3];
  if (!sweep(T1, d1) || !sweep(T2, d2) || !T1->curve || !T2->curve) return 0;
  if (std::fabs(std::fabs(vec_dot(d1, d2)) - 1.0) >= tol) return 0;
  double P1[3], P2[3];
  if (eval_generator_curve(T1->curve, 1, &p1, 0, P1) != 0 ||
      eval_generator_curve(T2->curve, 1, &p2, 0, P2) != 0)
    return 0;
  double Q[3];
  add_scaled(P2, 1.0, d2, Q);
  return fixer_point_line_distance(P1, P2, Q) < tol ? 5 : 0;
}

int get_psurface_corner_points(const gco::psurface* ps, double corners[12]) {
  if (!ps || !ps->rows || ps->ncols < 1 || ps->nrows < 1) return -1;
  const int nc = ps->ncols, nr = ps->nrows;
  // The order is first row first column, first row last column, then the same for the last row;
  // psurface_boundary's corner table depends on it. Control points are four doubles apart, and
  // these are the surface's corners only when the knots are clamped.
  const double* pts[4] = {ps->rows[0], ps->rows[0] + 4 * (nc - 1), ps->rows[nr - 1],
                          ps->rows[nr - 1] + 4 * (nc - 1)};
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 3; ++i) corners[3 * k + i] = pts[k][i] + ps->origin[i];
  return 0;
}

// Gives 10 for a match, else 0. Points and origins are compared separately and in storage order,
// so a reversed copy, or one with the same shape split differently between points and origin, does
// not match.
int psurfaces_identical(const gco::psurface* A, const gco::psurface* B, double tol) {
  if (!A || !B || !A->rows || !B->rows) return 0;
  if (A->ncols != B->ncols || A->nrows != B->nrows || A->degree_u != B->degree_u ||
      A->degree_v != B->degree_v)
    return 0;
  const auto knots_agree = [](const double* ka, const double* kb, int n) {
    if (!ka || !kb) return ka == kb;
    if (n < 1) return true;
    // The tolerance scales with A's knot range, but the knots are not shifted: 0 to 1 against 1 to
    // 2 differs. Two missing knot vectors agree, one missing does not.
    const double tol_k = 1e-6 * (ka[n - 1] - ka[0]);
    for (int i = 0; i < n; ++i)
      if (std::fabs(ka[i] - kb[i]) > tol_k) return false;
    return true;
  };
  if (!knots_agree(A->uknots, B->uknots, pcurve_knot_count(A->degree_u, A->ncols)) ||
      !knots_agree(A->vknots, B->vknots, pcurve_knot_count(A->degree_v, A->nrows)))
    return 0;
  for (int r = 0; r < A->nrows; ++r)
    for (int c = 0; c < A->ncols; ++c)
      for (int i = 0; i < 3; ++i)
        if (apart(A->rows[r][4 * c + i], B->rows[r][4 * c + i], tol)) return 0;
  for (int i = 0; i < 3; ++i)
    if (apart(A->origin[i], B->origin[i], tol)) return 0;
  return 10;
}

namespace {

// One boundary row or column of a psurface (form 1 to 4), in model space.
struct boundary {
  std::vector<double> points;  // 3 per control point, origin added
  int count = 0;
  int degree = 0;
  // Borrowed from the psurface, which must outlive this record.
  const double* knots = nullptr;
  int start = 0, end = 0;  // corner numbers 0..3
};

// Forms 1 and 2 are the first and last column, 3 and 4 the first and last row. The form must
// already be checked, since it indexes the corner table directly.
bool psurface_boundary(const gco::psurface* ps, int form, boundary* out) {
  const int nc = ps->ncols, nr = ps->nrows;
  const bool along_v = form == 1 || form == 2;
  out->count = along_v ? nr : nc;
  out->degree = along_v ? ps->degree_v : ps->degree_u;
  out->knots = along_v ? ps->vknots : ps->uknots;
  static const int corner_table[4][2] = {{0, 2}, {1, 3}, {0, 1}, {2, 3}};
  out->start = corner_table[form - 1][0];
  out->end = corner_table[form - 1][1];
  out->points.resize(3 * out->count);
  for (int i = 0; i < out->count; ++i) {
    const double* p = nullptr;
    switch (form) {
      case 1: p = ps->rows[i]; break;
      case 2: p = ps->rows[i] + 4 * (nc - 1); break;
      case 3: p = ps->rows[0] + 4 * i; break;
      default: p = ps->rows[nr - 1] + 4 * i; break;
    }
    for (int k = 0; k < 3; ++k) out->points[3 * i + k] = p[k] + ps->origin[k];
  }
  return true;
}

double squared_distance(const double* p, const double* q) {
  double s = 0.0;
  for (int i = 0; i < 3; ++i) s += (p[i] - q[i]) * (p[i] - q[i]);
  return s;
}

// Compares two boundaries met in the same (reversed false) or opposite sense.
int compare_boundaries(const boundary& A, const boundary& B, bool reversed, double tol) {
  if (A.count != B.count || A.degree != B.degree) return 2;
  bool mismatch = false;
  // Index of the last knot when each end knot is stored degree times: 4 points of degree 3 have 6
  // knots, so last is 5.
  const int last = A.count + A.degree - 2;
  if (!A.knots || !B.knots) {
    mismatch = A.knots != B.knots;
  } else if (last >= 1) {
    const double ra = A.knots[last] - A.knots[0];
    const double rb = B.knots[last] - B.knots[0];
    if (ra == 0.0) {
      mismatch = true;
    } else {
      for (int i = 1; i <= last - 1 && !mismatch; ++i) {
        // A's knots are scaled to B's range. With A from 0 to 1 and B from 0 to 4, a knot at 0.25
        // maps to 1, expected at 1 in the same sense or at 3 when reversed.
        const double mapped = (A.knots[i] - A.knots[0]) * rb / ra;
        const double diff = reversed ? (B.knots[last] - mapped) - B.knots[last - i]
                                     : (B.knots[0] + mapped) - B.knots[i];
        if (std::fabs(diff) > 0.001 * ra) mismatch = true;
      }
    }
  }
  // End points are left out because the caller has matched the corners. A distant inner point
  // gives 0 even when the knots also differ; 2 means matching points with other knots.
  for (int i = 1; i <= A.count - 2; ++i) {
    const int j = reversed ? A.count - 1 - i : i;
    const double* p = &A.points[3 * i];
    const double* q = &B.points[3 * j];
    for (int k = 0; k < 3; ++k)
      if (apart(p[k], q[k], tol)) return 0;
  }
  return mismatch ? 2 : 1;
}

}  // namespace

// 10 for identical surfaces, 1 for boundaries that match fully, 2 when degree, point count or
// knots differ, 3 for one shared corner, 4 for unrelated boundaries. 0 covers missing input, forms
// naming no boundary, and matching ends with inner points apart.
int classify_psurf_pair(const gco::psurface* A, const gco::psurface* B, int fa, int fb,
                        double tol) {
  if (!A || !B || !A->rows || !B->rows || A->ncols < 1 || A->nrows < 1 || B->ncols < 1 ||
      B->nrows < 1)
    return 0;
  if (psurfaces_identical(A, B, tol) == 10) return 10;
  const auto side = [](int f) { return f >= 1 && f <= 4; };
  // Neither form a boundary (inner iso-lines included: they name no boundary row): no
  // relation; one boundary only: unrelated boundaries.
  if (!side(fa) && !side(fb)) return 0;
  if (!side(fa) || !side(fb)) return 4;
  boundary ba, bb;
  psurface_boundary(A, fa, &ba);
  psurface_boundary(B, fb, &bb);
  double ca[12], cb[12];
  get_psurface_corner_points(A, ca);
  get_psurface_corner_points(B, cb);
  const double t2 = tol * tol;
  // Corners are compared in both senses by squared distance. On a closed boundary, where start and
  // end coincide, the same sense is taken first and the reversed one is never tried.
  const double D = squared_distance(ca + 3 * ba.start, cb + 3 * bb.start);
  const double J = squared_distance(ca + 3 * ba.end, cb + 3 * bb.end);
  const double C = squared_distance(ca + 3 * ba.start, cb + 3 * bb.end);
  const double I = squared_distance(ca + 3 * ba.end, cb + 3 * bb.start);
  if (D < t2 && J < t2) return compare_boundaries(ba, bb, false, tol);
  if (C < t2 && I < t2) return compare_boundaries(ba, bb, true, tol);
  return (D < t2 || I < t2 || C < t2 || J < t2) ? 3 : 4;
}
