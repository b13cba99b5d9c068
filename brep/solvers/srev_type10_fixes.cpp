/*
 * Places a rolling arc against one or two straight-line profiles by reducing the 3D problem to a
 * 2D one: distance from an axis and station along it. Both centre fixes read the neighbours into
 * that form, offset their lines by the arc radius, and turn the 2D answer back into a 3D centre.
 * The two-tube fix also replaces the axis and then refits the edges, so the surface has to be
 * stored first. The vertex fix and the curve fix form a separate pair that shares state through
 * the vertex's ctype and fix fields: mark 4 from the first tells the second to record curve
 * parameters.
 */
#include "brep/solvers/srev_type10_fixes.h"

#include <cmath>

#include "brep/check/sewing_debug.h"
#include "brep/fixer/srev_classify.h"
#include "brep/prep/tcyl_axis.h"
#include "brep/solvers/edge_vertex_shift.h"
#include "brep/solvers/solver_records.h"
#include "brep/solvers/srev_iso_refit.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/planes_lines.h"
#include "geometry/surfaces/surface_projection.h"

namespace {

const double kTwoPi = 6.28318530717958647692;

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double len3(const double* a) { return std::sqrt(dot3(a, a)); }
// Compares component by component, so tol bounds each coordinate difference and not the distance
// between the points.
bool differs(const double* a, const double* b, int n, double tol) {
  for (int i = 0; i < n; ++i)
    if (std::fabs(a[i] - b[i]) > tol) return true;
  return false;
}

// An axis line: point O and unit direction a.
struct axis_line {
  double O[3] = {0, 0, 0};
  // Must have unit length: meridian() uses the dot product with it directly as a length.
  double a[3] = {0, 0, 1};
};

// (distance from the axis, station along it) of X.
void meridian(const axis_line& L, const double X[3], double m[2]) {
  // With O at the origin and a along z, X = (3, 4, 7) gives m = (5, 7). The angle about the axis
  // is lost, so callers that go back to 3D must take the radial direction from the original point.
  const double d[3] = {X[0] - L.O[0], X[1] - L.O[1], X[2] - L.O[2]};
  const double t = dot3(d, L.a);
  const double r[3] = {d[0] - t * L.a[0], d[1] - t * L.a[1], d[2] - t * L.a[2]};
  m[0] = len3(r);
  m[1] = t;
}

// A tube's axis line (reference point first) and its generator line in meridian
// coordinates about `common` (its own axis when common is null).
struct tube_line {
  axis_line axis;
  // p is a point on the generator line and d its unit direction, both as (distance, station); d =
  // (0, 1) is a line parallel to the axis.
  double p[2] = {0, 0};
  double d[2] = {0, 1};
};

// Works in two modes: with common null the result is measured about the tube's own axis, which is
// how a caller first learns that axis; with common set, out->axis is still the tube's own while p
// and d refer to common.
int tube_of(gco_block* block, int id, const axis_line* common, tube_line* out) {
  if (gco::tcylinder* tc = solver_tcyl(block, id)) {
    if (tc->curve->curve_type != GCO_CONIC) return -1;
    const auto* c = static_cast<const gco::conic*>(tc->curve->curve);
    double lo = 0.0, hi = 0.0, X[3], Y[3], N[3];
    if (get_tcyl_axis(tc, out->axis.a, &lo, &hi) != 0) return -1;
    fixer_conic_frame(c, out->axis.O, X, Y, N);
    double m[2];
    meridian(common != nullptr ? *common : out->axis, out->axis.O, m);
    // The profile of a swept circle is a line at constant distance hmajor. That distance is taken
    // as it is, even about common, so it holds only when the tube is coaxial with common; the
    // centre contributes just its station.
    out->p[0] = c->hmajor;
    out->p[1] = m[1];
    out->d[0] = 0.0;
    out->d[1] = 1.0;
    return 0;
  }
  gco::srevolution* s = solver_srev(block, id);
  if (s == nullptr || s->curve->curve_type != GCO_STRING) return -1;
  double A[6], G[6];
  if (get_line_direction(s->axis, A, out->axis.a) != 0) return -1;
  for (int i = 0; i < 3; ++i) out->axis.O[i] = A[i];
  // G receives both end points of the straight generator, and their meridian images give the 2D
  // line.
  if (line_string_points(static_cast<const gco::string*>(s->curve->curve), G, G + 3) != 0)
    return -1;
  const axis_line& L = common != nullptr ? *common : out->axis;
  double m0[2], m1[2];
  meridian(L, G, m0);
  meridian(L, G + 3, m1);
  const double dr = m1[0] - m0[0], dv = m1[1] - m0[1], l = std::hypot(dr, dv);
  // Coinciding end points give no direction; the negated test also turns away a NaN length. Images
  // (3, 0) and (6, 4) have l = 5 and d = (0.6, 0.8).
  if (!(l >= 1e-12)) return -1;
  out->p[0] = m0[0];
  out->p[1] = m0[1];
  out->d[0] = dr / l;
  out->d[1] = dv / l;
  return 0;
}

// Foot of the 2D point m on the line (p, unit d) and its distance.
void foot_2d(const double p[2], const double d[2], const double m[2], double F[2], double* dist) {
  // t is a true length only because d is a unit vector; the foot may lie beyond the generator's
  // ends, since the line is treated as endless.
  const double t = (m[0] - p[0]) * d[0] + (m[1] - p[1]) * d[1];
  F[0] = p[0] + t * d[0];
  F[1] = p[1] + t * d[1];
  *dist = std::hypot(m[0] - F[0], m[1] - F[1]);
}

// The point at distance R from the line on m's side (the foot itself when m lies on it).
void touching_point(const double p[2], const double d[2], const double m[2], double R,
                    double P[2]) {
  double F[2], A;
  foot_2d(p, d, m, F, &A);
  P[0] = F[0];
  P[1] = F[1];
  // For the line p = (5, 0), d = (0, 1), with m = (3, 2) and R = 1.5, the foot is (5, 2), A = 2
  // and P = (3.5, 2). Below the threshold the side of the line is undefined and the division by A
  // would blow up.
  if (A > 1e-5) {
    P[0] += (m[0] - F[0]) * R / A;
    P[1] += (m[1] - F[1]) * R / A;
  }
}

// Accepts null, so a lookup result can be passed straight in. The pointer returned is the
// surface's own record: writing through it changes the surface at once.
gco::conic* arc_generator(gco::srevolution* s) {
  if (s == nullptr || s->curve->curve_type != GCO_CONIC) return nullptr;
  return static_cast<gco::conic*>(s->curve->curve);
}

// v is an index into the fixer's vertex list, not a gco id; the id is read from that entry and its
// type checked before the cast.
gco::vertex* vertex_record(gco_block* block, const std::vector<vertex_data>* vertices, int v) {
  if (v < 0 || v >= (int)vertices->size()) return nullptr;
  if (solver_entity_type(block, (*vertices)[v].vertex) != GCO_VERTEX) return nullptr;
  return static_cast<gco::vertex*>(gco_slot_at(block, (*vertices)[v].vertex)->record);
}

// Index of surface id in the vertex's list, or -1.
int vertex_surface_index(const vertex_data& vd, int id) {
  // Bounded by both nsurf and the actual list size, so an entry whose count and list disagree is
  // not read past its end.
  for (int k = 0; k < vd.nsurf && k < (int)vd.surfaces.size(); ++k)
    if (vd.surfaces[k] == id) return k;
  return -1;
}

// gaps runs parallel to surfaces. A negative result means the surface or its gap is absent, which
// callers must test before using the value.
double vertex_gap(const vertex_data& vd, int id) {
  const int k = vertex_surface_index(vd, id);
  return k < 0 || k >= (int)vd.gaps.size() ? -1.0 : vd.gaps[k];
}

}  // namespace

int fix_srev_2xtype10_centre(gco_block* block, int face, int S, int n1, int n2,
                             std::vector<face_data>* faces, std::vector<edge_data>* edges,
                             std::vector<vertex_data>* vertices, double solid_tol,
                             double fix_tol) {
  gco::srevolution* srev = solver_srev(block, S);
  const gco::conic* arc = arc_generator(srev);
  if (arc == nullptr) return -1;
  double A[6], a[3];
  if (get_line_direction(srev->axis, A, a) != 0) return -1;
  tube_line t1, t2;
  if (tube_of(block, n1, nullptr, &t1) != 0) return -1;
  // A copy, because the next calls overwrite t1 while reading the common axis. The first tube is
  // read twice: once to obtain its axis, then again so that both lines are in the same
  // coordinates.
  const axis_line common = t1.axis;
  if (tube_of(block, n1, &common, &t1) != 0 || tube_of(block, n2, &common, &t2) != 0) return -1;
  // The tubes and this axis share one axis line; this axis goes onto its feet.
  double foot[3], t = 0.0, dist = 0.0, NA[6];
  project_point_on_line_vec(common.O, common.a, t2.axis.O, 3, foot, &t, &dist);
  if (dist > fix_tol) return -1;
  // Both axis ends are dropped perpendicularly onto the common line, which keeps their order and
  // needs no new length.
  for (int e = 0; e < 2; ++e) {
    project_point_on_line_vec(common.O, common.a, A + 3 * e, 3, NA + 3 * e, &t, &dist);
    if (dist > solid_tol) return -1;
  }
  double Z[3], X[3], Y[3], N[3], wv[2];
  fixer_conic_frame(arc, Z, X, Y, N);
  // The present centre decides on which side of each tube line the arc lies, so the fix never
  // moves it across to the other side.
  meridian(common, Z, wv);
  double P1[2], P2[2], KL[2], s1 = 0.0, s2 = 0.0;
  touching_point(t1.p, t1.d, wv, arc->hmajor, P1);
  touching_point(t2.p, t2.d, wv, arc->hmajor, P2);
  // Each line through P1 or P2 is a tube line offset by the radius, so their crossing is at that
  // radius from both. With tube lines at distance 5 and at station 0, radius 1 and wv = (3.9,
  // 1.2), P1 = (4, 1.2), P2 = (3.9, 1) and KL = (4, 1).
  if (intersect_lines_2d(P1, t1.d, P2, t2.d, &s1, &s2, KL) != 1) {
    // Parallel offset lines never cross, so one centre can serve both tubes only if the two
    // touching centres nearly agree.
    if (differs(P1, P2, 2, fix_tol)) return -1;
    KL[0] = 0.5 * (P1[0] + P2[0]);
    KL[1] = 0.5 * (P1[1] + P2[1]);
  }
  // wv[0] is the divisor below; a centre on the axis has no radial direction to scale.
  if (!(wv[0] > 1e-12)) return -1;
  // Stations are measured along the common axis, so the centre moves along it.
  double F[3], Zn[3];
  // F is the centre's foot on the axis. Scaling Z - F changes the distance while keeping the angle
  // about the axis, and the station difference is added along it. From (3.9, 1.2) to (4, 1) the
  // radial part grows by 4 / 3.9 and the centre slides by -0.2.
  project_point_on_line_vec(common.O, common.a, Z, 3, F, &t, &dist);
  for (int i = 0; i < 3; ++i)
    Zn[i] = F[i] + (Z[i] - F[i]) * KL[0] / wv[0] + (KL[1] - wv[1]) * common.a[i];
  // Controls only the debug output; the new shape is stored whether or not the centre moved.
  const bool moved = differs(KL, wv, 2, 1e-8);
  // Everything is edited on copies, and X and Y are reused, so the arc's plane keeps its
  // orientation and only its centre shifts. On failure whichever copy exists is freed here.
  gco::string* axis = copy_string(&srev->axis);
  gco::generator* curve = copy_generator(&srev->curve);
  if (axis == nullptr || curve == nullptr || curve->curve == nullptr ||
      set_conic_frame(static_cast<gco::conic*>(curve->curve), Zn, X, Y) != 0) {
    if (axis != nullptr) free_string(&axis);
    if (curve != nullptr) free_generator(&curve);
    return -1;
  }
  for (int i = 0; i < 6; ++i) axis->sections[0].points[i] = NA[i];
  if (fix_debug && moved) {
    progress_debug("fix arc 2xtype10 centre - original %.8f %.8f %.8f\n", Z[0], Z[1], Z[2]);
    progress_debug("fix srev arc 2xtype10 centre - corrected %.8f %.8f %.8f\n", Zn[0], Zn[1],
                   Zn[2]);
  }
  if (fix_debug && differs(A, NA, 6, 1e-8)) {
    progress_debug("fix srev 2xtype10 axis\n");
    progress_debug("   original %.8f %.8f %.8f,  %.8f %.8f %.8f\n", A[0], A[1], A[2], A[3], A[4],
                   A[5]);
    progress_debug("   modified %.8f %.8f %.8f,  %.8f %.8f %.8f\n", NA[0], NA[1], NA[2], NA[3],
                   NA[4], NA[5]);
  }
  // The last point at which the surface could still be left alone has passed: the edge steps below
  // can fail without changing the return value of 0.
  commit_srev_shape(srev, axis, curve);
  // Each tube's edges go onto it at its station of tangency.
  const tube_line* tubes[2] = {&t1, &t2};
  const int ids[2] = {n1, n2};
  for (int k = 0; k < 2; ++k) {
    // The tangency lies at the foot of the new centre on the tube line. For KL = (4, 1) and a line
    // at distance 5 the foot is (5, 1), so Q is the axis point at station 1, not a point on the
    // tube itself.
    double Fk[2], dk;
    foot_2d(tubes[k]->p, tubes[k]->d, KL, Fk, &dk);
    double Q[3];
    for (int i = 0; i < 3; ++i) Q[i] = common.O[i] + Fk[1] * common.a[i];
    std::vector<int> found;
    // A count of zero skips this tube only; the other one still gets its turn.
    if (constraint_edges(faces, face, edges, S, ids[k], &found) == 0) {
      if (fix_debug) progress_debug("Error in location of srev 2xtype10 constraint edge\n");
      continue;
    }
    for (const int ei : found) {
      const edge_data& ed = (*edges)[ei];
      if (fix_debug) {
        const gco_slot* es = gco_slot_at(block, ed.edge);
        const int cv = es != nullptr && es->record != nullptr &&
                               solver_entity_type(block, ed.edge) == GCO_EDGE
                           ? static_cast<const gco::edge*>(es->record)->curvid
                           : -1;
        progress_debug("srev 2xtype10 curve %d\n", cv);
        const int va = ed.start >= 0 && ed.start < (int)vertices->size()
                           ? (*vertices)[ed.start].vertex
                           : -1;
        const int vb =
            ed.end >= 0 && ed.end < (int)vertices->size() ? (*vertices)[ed.end].vertex : -1;
        progress_debug("srev 2xtype10 vertices %d %d\n", va, vb);
      }
      if (fix_srev_type10_11_curve(block, ids[k], ei, Q, edges, vertices) != 0 && fix_debug)
        progress_debug("Error in refix of srev 2xtype10 edge %d\n", ed.edge);
    }
  }
  return 0;
}

int fix_srev_cone_type10_centre(gco_block* block, int S, int nb, double out[3]) {
  gco::srevolution* srev = solver_srev(block, S);
  gco::conic* arc = arc_generator(srev);
  gco::srevolution* cone = solver_srev(block, nb);
  if (arc == nullptr || cone == nullptr || cone->curve->curve_type != GCO_STRING) return -1;
  tube_line tl;
  if (tube_of(block, nb, nullptr, &tl) != 0) return -1;
  double Z[3], X[3], Y[3], N[3], FE[2], KL[2], J = 0.0;
  fixer_conic_frame(arc, Z, X, Y, N);
  meridian(tl.axis, Z, FE);
  // FE is the present centre and KL starts as its foot on the cone's line.
  foot_2d(tl.p, tl.d, FE, KL, &J);
  double station[3];
  // Must be computed before KL is overwritten with the new centre. The centre then moves
  // perpendicular to the line, so the foot, and with it this station, stays valid after the move.
  for (int i = 0; i < 3; ++i) station[i] = tl.axis.O[i] + KL[1] * tl.axis.a[i];
  // With the foot at distance J = 2 and a radius of 1.5, the centre moves to three quarters of its
  // old offset. A centre practically on the line has no side and is put on the foot.
  if (J > 1e-5) {
    KL[0] += (FE[0] - KL[0]) * arc->hmajor / J;
    KL[1] += (FE[1] - KL[1]) * arc->hmajor / J;
  }
  if (!(FE[0] > 1e-12)) return -1;
  double B[3], Zn[3];
  // B is the centre's foot on the cone's axis; the radial part is scaled about it and the station
  // change added, as in the two-tube fix.
  for (int i = 0; i < 3; ++i) B[i] = tl.axis.O[i] + FE[1] * tl.axis.a[i];
  for (int i = 0; i < 3; ++i)
    Zn[i] = B[i] + (Z[i] - B[i]) * KL[0] / FE[0] + (KL[1] - FE[1]) * tl.axis.a[i];
  // The frame is set on a local copy, so a refused frame leaves the arc as it was.
  gco::conic next = *arc;
  if (set_conic_frame(&next, Zn, X, Y) != 0) return -1;
  if (fix_debug && differs(KL, FE, 2, 1e-8)) {
    progress_debug("fix arc cone type10 centre - original  %.8f %.8f %.8f\n", Z[0], Z[1], Z[2]);
    progress_debug("fix arc cone type10 centre - corrected %.8f %.8f %.8f\n", Zn[0], Zn[1],
                   Zn[2]);
  }
  *arc = next;
  // The cache belongs to the shape before the move, so it is dropped once the arc has changed.
  if (srev->cache != nullptr) free_srevolution_cache(&srev->cache);
  for (int i = 0; i < 3; ++i) out[i] = station[i];
  return 0;
}

int fix_srev_type10_vertex(gco_block* block, int face, int S, int nb, double R,
                           const double D[3], double X[3], std::vector<face_data>* faces,
                           std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                           int* vertex_out) {
  if (block == nullptr || faces == nullptr || edges == nullptr || vertices == nullptr ||
      face < 0 || face >= (int)faces->size())
    return 0;
  const face_data& fd = (*faces)[face];
  if (fd.nreal != 3 || (int)fd.list.size() < 3) return 0;
  int three[3];
  for (int k = 0; k < 3; ++k) {
    three[k] = fd.list[k];
    if (three[k] < 0 || three[k] >= (int)edges->size()) return 0;
  }
  int ek = -1;
  // Takes the first edge that borders nb; its two ends are then excluded when looking for the
  // apex.
  for (int k = 0; k < 3 && ek < 0; ++k) {
    const edge_data& e = (*edges)[three[k]];
    if (e.surf1 == nb || e.surf2 == nb) ek = k;
  }
  if (ek < 0) return 0;
  const int h = (*edges)[three[ek]].start, f = (*edges)[three[ek]].end;
  int t = -1;
  // In a triangle the apex is the one vertex not on the nb edge: with that edge running 1 to 2 and
  // the others 2 to 7 and 7 to 1, t is 7.
  for (int k = 0; k < 3 && t < 0; ++k) {
    if (k == ek) continue;
    for (const int v : {(*edges)[three[k]].start, (*edges)[three[k]].end})
      if (v != h && v != f && t < 0) t = v;
  }
  if (t < 0 || t >= (int)vertices->size()) return 0;
  vertex_data& vt = (*vertices)[t];
  // Only a vertex with ctype 0 is taken, so one already marked by an earlier fix is not moved
  // again.
  if (vt.nsurf != 4 || vt.ctype != 0) return 0;
  gco::vertex* vr = vertex_record(block, vertices, t);
  if (vr == nullptr) return 0;
  // The face's three surfaces, then t's fourth one.
  int own[3] = {S, -1, -1}, nown = 1;
  for (int k = 0; k < 3; ++k) {
    if (k == ek) continue;
    const int o = edge_other_surface((*edges)[three[k]], S);
    bool seen = false;
    for (int j = 0; j < nown; ++j) seen = seen || own[j] == o;
    if (!seen && nown < 3) own[nown++] = o;
  }
  // S and the far surfaces of the two apex edges must be three different surfaces, otherwise the
  // fourth cannot be singled out.
  if (nown != 3) return 0;
  int C = -1, others = 0;
  for (int k = 0; k < vt.nsurf && k < (int)vt.surfaces.size(); ++k) {
    const int s = vt.surfaces[k];
    if (s != own[0] && s != own[1] && s != own[2]) {
      C = s;
      ++others;
    }
  }
  // Exactly one entry of t's list may lie outside those three; two or more would leave C
  // ambiguous.
  if (others != 1) return 0;
  const double gC = vertex_gap(vt, C), gS = vertex_gap(vt, S);
  if (gC < 0.0 || gS < 0.0) return 0;
  // The vertex's own gaps to C and S set the scale for how large a miss or step is still
  // believable.
  const double gsum = gC + gS;
  double res[9], uv[2] = {0.0, 0.0};
  // Checks that the vertex itself projects onto C before X is tried; its foot is not read, and uv
  // is passed on to the calls in the loop.
  if (project_point_to_surface(vr->org, block, C, 1e-5, 0, 1, res, uv) != 0) return 0;
  double Y[3] = {0, 0, 0}, J = 0.0;
  bool placed = false;
  // A Newton-like search of at most three rounds: project X onto C, compare the distance H with R,
  // and slide X along D. X is edited in place, so a refusal in a later round leaves it moved.
  for (int round = 0; round < 3 && !placed; ++round) {
    if (project_point_to_surface(X, block, C, 1e-7, 1, 1, res, uv) != 0) return 0;
    for (int i = 0; i < 3; ++i) Y[i] = res[i];
    const double YX[3] = {Y[0] - X[0], Y[1] - X[1], Y[2] - X[2]};
    const double H = len3(YX);
    J = std::fabs(H - R);
    // A miss beyond twice the gap sum is too big to be a correction, and a distance near zero
    // gives no direction towards C.
    if (J > 2.0 * gsum || H < 1e-7) return 0;
    if (J < 1e-9) {
      placed = true;
      break;
    }
    const double c = dot3(YX, D) / H;
    // c is the cosine between D and the direction to C. When they are nearly perpendicular,
    // sliding along D hardly changes H and the step would explode.
    if (!(std::fabs(c) > 0.1)) return 0;
    // Moving by step shortens H by about c times step: for H = 2.1, R = 2 and c = 0.5 the step is
    // 0.2, which takes off about 0.1.
    const double step = (H - R) / c;
    if (std::fabs(step) > 10.0 * gsum) return 0;
    for (int i = 0; i < 3; ++i) X[i] += D[i] * step;
  }
  // Without a hit within 1e-9, the third round's foot is still accepted if its miss was below the
  // gap sum.
  if (!placed && !(J < gsum)) return 0;
  if (fix_debug) {
    progress_debug("Srev type 10 single constraint - vertex %d fixed to surfs %d %d\n", vt.vertex,
                   S, C);
    progress_debug(" vertex position from %.9f  %.9f %.9f\n", vr->org[0], vr->org[1], vr->org[2]);
    progress_debug("                 to   %.9f  %.9f %.9f\n", Y[0], Y[1], Y[2]);
  }
  // First write to the vertex, after every check has passed. Mark 4 is what fix_srev_type10_curves
  // looks for; it later replaces fix_id1 and fix_id2 with curve ids.
  for (int i = 0; i < 3; ++i) vr->org[i] = Y[i];
  vt.ctype = 4;
  vt.fix_id1 = S;
  vt.fix_id2 = C;
  vt.fix_id3 = C;
  *vertex_out = t;
  return 1;
}

namespace {

// Re-fits one edge about Z (see fix_srev_type10_curves). [out] *curve_id, *ps, *pe: the
// curve and the parameters of its start and end vertex on it as it now is.
int refit_apex_edge(gco_block* block, int E, const double Z[3], std::vector<edge_data>* edges,
                    std::vector<vertex_data>* vertices, int* curve_id, double* ps,
                    double* pe) {
  if (E < 0 || E >= (int)edges->size()) return -1;
  const edge_data& ed = (*edges)[E];
  if (solver_entity_type(block, ed.edge) != GCO_EDGE) return -1;
  const int C = static_cast<gco::edge*>(gco_slot_at(block, ed.edge)->record)->curvid;
  *curve_id = C;
  gco::vertex* vs = vertex_record(block, vertices, ed.start);
  gco::vertex* ve = vertex_record(block, vertices, ed.end);
  const int type = solver_entity_type(block, C);
  if (vs == nullptr || ve == nullptr || type < 0) return -1;
  gco_slot* cs = gco_slot_at(block, C);
  if (fix_debug) progress_debug("srev type10 curve %d fix\n", C);
  if (type == GCO_PCURVE) {
    gco::conic* arc = nullptr;
    // When the pcurve is an arc within 1e-5, the slot's record and its header type change
    // together, because later casts rely on the header. That is why the code below tests
    // cs->header->type and not the earlier type.
    if (pcurve_to_arc(static_cast<gco::pcurve*>(cs->record), 1e-5, &arc) == 0 && arc != nullptr) {
      auto* old = static_cast<gco::pcurve*>(cs->record);
      free_pcurve(&old);
      cs->record = arc;
      cs->header->type = GCO_CONIC;
    }
  }
  const double* Vs = vs->org;
  const double* Ve = ve->org;
  if (cs->header->type == GCO_PCURVE) {
    auto* src = static_cast<gco::pcurve*>(cs->record);
    gco::pcurve* pc = copy_pcurve(&src);
    if (pc == nullptr) return -1;
    double fs[3], fe[3], ts = 0.0, te = 0.0, d = 0.0;
    // Feet in reverse order are refused, since the extents must run from the start vertex to the
    // end vertex.
    if (project_point_to_pcurve(pc, Vs, fs, &ts, &d) != 0 ||
        project_point_to_pcurve(pc, Ve, fe, &te, &d) != 0 || ts > te) {
      free_pcurve(&pc);
      return -1;
    }
    // Trimming to the feet makes the curve end there, so the shifts computed below are the
    // remaining distances from the curve's ends to the vertices.
    pc->trim_flag = 1;
    pc->extents[0] = ts;
    pc->extents[1] = te;
    if (trim_pcurve_to_extents(&pc) != 0) {
      free_pcurve(&pc);
      return -1;
    }
    const int n = pc->npoints;
    std::vector<double> chord(n > 0 ? n : 1, 0.0);
    // Control points are stored four numbers apiece; the first three are the position and the
    // fourth is left unchanged.
    for (int j = 1; j < n; ++j) {
      const double* p = pc->points + 4 * j;
      const double* q = p - 4;
      chord[j] = chord[j - 1] + std::sqrt((p[0] - q[0]) * (p[0] - q[0]) +
                                          (p[1] - q[1]) * (p[1] - q[1]) +
                                          (p[2] - q[2]) * (p[2] - q[2]));
    }
    const double total = n > 0 ? chord[n - 1] : 0.0;
    // Also catches fewer than two points, whose chord sum is zero and would be divided by below.
    if (!(total > 0.0)) {
      free_pcurve(&pc);
      return -1;
    }
    double ds[3], de[3];
    for (int i = 0; i < 3; ++i) {
      ds[i] = Vs[i] - fs[i];
      de[i] = Ve[i] - fe[i];
    }
    if (fix_debug) {
      if (std::fabs(ds[0]) > 1e-9 || std::fabs(ds[1]) > 1e-9 || std::fabs(ds[2]) > 1e-9)
        progress_debug("   pcurve %d start shift at vertex %d = %.9f %.9f %.9f\n", C,
                       (*vertices)[ed.start].vertex, ds[0], ds[1], ds[2]);
      if (std::fabs(de[0]) > 1e-9 || std::fabs(de[1]) > 1e-9 || std::fabs(de[2]) > 1e-9)
        progress_debug("   pcurve %d end   shift at vertex %d = %.9f %.9f %.9f\n", C,
                       (*vertices)[ed.end].vertex, de[0], de[1], de[2]);
    }
    for (int j = 0; j < n; ++j) {
      // The first point has w = 0 and takes the whole start shift, the last has w = 1 and takes
      // the whole end shift. At chord 4 of 10, w = 0.4 and the point moves by 0.4 de + 0.6 ds.
      const double w = chord[j] / total;
      for (int i = 0; i < 3; ++i) pc->points[4 * j + i] += de[i] * w + ds[i] * (1.0 - w);
    }
    if (pc->cache != nullptr) free_pcurve_data(&pc->cache);
    *ps = pc->trim_flag ? pc->extents[0] : 0.0;
    *pe = pc->extents[1];
    // The old curve is released only now that the copy is complete, so each failure above keeps
    // the record in place.
    auto* old = static_cast<gco::pcurve*>(cs->record);
    free_pcurve(&old);
    cs->record = pc;
    return 0;
  }
  if (cs->header->type != GCO_CONIC) return -1;
  auto* conic = static_cast<gco::conic*>(cs->record);
  double O[3], x[3], y[3], nrm[3];
  fixer_conic_frame(conic, O, x, y, nrm);
  double p[3], q[3], m[3], pn[3];
  for (int i = 0; i < 3; ++i) {
    p[i] = Vs[i] - Z[i];
    q[i] = Ve[i] - Z[i];
  }
  // The new plane holds Z and both vertices. If they are nearly in line, as for a half circle, p
  // and q span no plane, and the old normal made perpendicular to p is used instead.
  if (vec_unit_cross(p, q, m, 1e-5) != 0) {
    if (vec_unit_cross(p, nrm, pn, 1e-12) != 0 || vec_unit_cross(pn, p, m, 1e-12) != 0) return -1;
  }
  // Keeps the sense of travel. For a 270 degree arc from x to -y about +z, the cross product
  // points to -z and must be flipped.
  if (dot3(m, nrm) < 0.0)
    for (double& c : m) c = -c;
  double yn[3], xn[3];
  // Projects the old x direction into the new plane, so angles are still counted from nearly the
  // same place.
  if (vec_unit_cross(m, x, yn, 1e-12) != 0 || vec_unit_cross(yn, m, xn, 1e-12) != 0) return -1;
  gco::conic next = *conic;
  if (set_conic_frame(&next, Z, xn, yn) != 0) return -1;
  double foot[3], ts = 0.0, te = 0.0, d = 0.0;
  if (project_point_to_arc(&next, Vs, foot, &ts, &d) != 0 ||
      project_point_to_arc(&next, Ve, foot, &te, &d) != 0) {
    progress_debug("srev type10s vertex fix Error\n");
    return -1;
  }
  // The end angle must not be below the start: 5.5 to 0.4 becomes 5.5 to about 6.683.
  if (ts > te) te += kTwoPi;
  next.start_angle = ts;
  next.end_angle = te;
  // The radius comes from the start vertex alone; the end vertex sets only an angle, so the arc
  // meets it when both are equally far from Z.
  next.hmajor = len3(p);
  *conic = next;
  *ps = ts;
  *pe = te;
  return 0;
}

}  // namespace

int fix_srev_type10_curves(gco_block* block, int e1, int e2, int t, const double Z[3],
                           std::vector<edge_data>* edges, std::vector<vertex_data>* vertices) {
  if (block == nullptr || edges == nullptr || vertices == nullptr) return -1;
  // An index outside the list is allowed: the edges are refitted and no vertex fields are written.
  const bool apex = t >= 0 && t < (int)vertices->size();
  const int pair[2] = {e1, e2};
  for (int k = 0; k < 2; ++k) {
    int curve = -1;
    double ps = 0.0, pe = 0.0;
    if (refit_apex_edge(block, pair[k], Z, edges, vertices, &curve, &ps, &pe) != 0) return -1;
    if (!apex || (*vertices)[t].ctype != 4) continue;
    vertex_data& vt = (*vertices)[t];
    const edge_data& ed = (*edges)[pair[k]];
    // The parameter stored is the one for whichever end of the edge t is; if t is at neither end,
    // the field keeps its value.
    if (ed.start == t || ed.end == t) (k == 0 ? vt.fix_end1 : vt.fix_end2) = ed.start == t ? ps : pe;
    (k == 0 ? vt.fix_id1 : vt.fix_id2) = curve;
  }
  // Changed only after both edges, because the loop tests for mark 4 each time; if the second edge
  // fails, the mark stays 4.
  if (apex && (*vertices)[t].ctype == 4) (*vertices)[t].ctype = 2;
  return 0;
}
