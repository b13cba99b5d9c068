/*
 * Brings the boundary of a psurface onto the curves its constrained sides must follow, together
 * with the vertices of the edges there. psurf_corner_fix runs the sequence: corners are estimated
 * from the side curves, vertices are settled, corners take the settled vertices, the whole net is
 * shifted, and last each fixed side is refitted and its edge curve adjusted. The side table
 * carries curves, surfaces and edge indices through these steps, and the vertex_data marks tell a
 * later side what an earlier one already holds. Corners between two unfixed sides have a separate
 * routine that snaps them to vertices. Net points are stored relative to the surface's origin,
 * while corners, feet and vertices are absolute.
 */
#include "brep/solvers/psurface_corner_fixes.h"

#include <cmath>
#include <vector>

#include "brep/check/sewing_debug.h"
#include "brep/fixer/tcyl_classify.h"
#include "brep/solvers/edge_vertex_shift.h"
#include "brep/solvers/psurface_side_refit.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_intersect.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/plane_projection.h"
#include "geometry/surfaces/nurbs_projection.h"
#include "geometry/surfaces/surface_projection.h"

namespace {

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double dist2(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return dot3(d, d);
}
// An unset factor of 0 counts as 1, so callers can divide by the result. They compare squared
// distances and therefore divide by its square.
double unit_factor() {
  return run_options.units_factor != 0.0 ? run_options.units_factor : 1.0;
}

// A curve record that is in no block, seen through a block of one slot so the evaluators
// by gco id reach it (gco id 0).
struct curve_view {
  // The slot points at hdr and blk is built over the slot, so all three must live exactly as long
  // as the view.
  gco_slot slot;
  entity_header hdr;
  gco_block blk;
  curve_view(void* record, int type) {
    hdr.type = (int8_t)type;
    slot.id = 0;
    slot.header = &hdr;
    slot.record = record;
    blk = fixed_block_view(&slot, 1, 1);
  }
  // The record is borrowed from the caller. The view only drops its pointers to it and frees
  // nothing.
  ~curve_view() {
    slot.header = nullptr;
    slot.record = nullptr;
  }
  // A copied slot would still point at the header inside the source object, so copying is ruled
  // out.
  curve_view(const curve_view&) = delete;
  curve_view& operator=(const curve_view&) = delete;
  // Point and first derivative at parameter t. 0 or -1.
  int at(double t, double P[3], double D[3]) {
    // The evaluator writes the point into the first three values and the derivative into the next
    // three.
    double out[6];
    if (eval_gco_curve_tangents(&blk, 0, 1, &t, 0, out) != 0) return -1;
    for (int q = 0; q < 3; ++q) {
      P[q] = out[q];
      D[q] = out[3 + q];
    }
    return 0;
  }
};

int curve_at(gco_block* block, int id, double t, double P[3], double D[3]) {
  double out[6];
  if (eval_gco_curve_tangents(block, id, 1, &t, 0, out) != 0) return -1;
  for (int q = 0; q < 3; ++q) {
    P[q] = out[q];
    D[q] = out[3 + q];
  }
  return 0;
}

// Takes an index into vertex_data, not a gco id. Index -1 gives null, which psurf_corner_fix
// relies on for corners that matched no vertex.
gco::vertex* vertex_of(gco_block* block, const std::vector<vertex_data>* vs, int vi) {
  if (vi < 0 || vi >= (int)vs->size()) return nullptr;
  return gco_record_of<gco::vertex>(block, (*vs)[vi].vertex, GCO_VERTEX);
}

// Corner codes of each side: first and second corner.
const int kSideCorners[5][2] = {{0, 0}, {0, 2}, {1, 3}, {0, 1}, {2, 3}};

void corner_points(const gco::psurface* ps, double c[4][3]) {
  double flat[12];
  get_psurface_corner_points(ps, flat);
  for (int k = 0; k < 4; ++k)
    for (int q = 0; q < 3; ++q) c[k][q] = flat[3 * k + q];
}

// Net index of a corner: column and row.
void corner_cell(const gco::psurface* ps, int corner, int* col, int* row) {
  *col = (corner == 1 || corner == 3) ? ps->ncols - 1 : 0;
  *row = (corner >= 2) ? ps->nrows - 1 : 0;
}

}  // namespace

// The table owns its side curves, so each is freed according to its own type before the whole
// table goes back to its default state.
void free_psurf_side_table(psurf_side_table* t) {
  for (int s = 0; s < 4; ++s) {
    if (t->curve[s]) free_curve_by_type(&t->curve[s], t->curve_type[s]);
    t->curve[s] = nullptr;
  }
  *t = psurf_side_table();
}

// Moves each corner to where its fixed sides put it. With two usable feet it starts from their
// mid-point and solves on both constraint surfaces; with one it takes that foot; with none the
// corner stays. An unknown curve type ends the routine with -1, and corners handled before that
// keep their new place.
int psurf_corner_intersect(gco_block* block, const psurf_side_table* t, double corners[4][3],
                           double fix_tol) {
  // The two sides meeting at each corner, numbered from 1. In a corner code, bit 0 means last
  // column and bit 1 last row; sides 1 and 2 are the first and last column, 3 and 4 the first and
  // last row. Corner 2 is thus first column, last row: sides 4 and 1.
  static const int kCornerSides[4][2] = {{3, 1}, {3, 2}, {4, 1}, {2, 4}};
  // The message number of each (corner, side) foot.
  static const char* kPointCode[4][2] = {{"02", "10"}, {"20", "13"}, {"03", "10"}, {"01", "13"}};
  for (int k = 0; k < 4; ++k) {
    double feet[2][3];
    bool counts[2] = {false, false};
    for (int j = 0; j < 2; ++j) {
      const int s = kCornerSides[k][j] - 1;
      if (!t->fixed[s]) continue;
      double param = 0.0, d = 0.0;
      int rc;
      switch (t->curve_type[s]) {
        case GCO_CONIC:
          rc = conic_point_inversion(static_cast<gco::conic*>(t->curve[s]), corners[k], feet[j],
                                     &param, &d);
          break;
        case GCO_STRING:
          rc = string_point_inversion(static_cast<gco::string*>(t->curve[s]), corners[k], feet[j],
                                      &param, &d);
          break;
        case GCO_PCURVE: {
          auto* pc = static_cast<gco::pcurve*>(t->curve[s]);
          rc = project_point_to_pcurve(pc, corners[k], feet[j], &param, &d);
          if (rc == 0) {
            double a, b;
            get_pcurve_extents(pc, &a, &b);
            // A foot may overrun the pcurve's extents by 5 percent of their length. For extents 0
            // to 2 the accepted parameters run from -0.1 to 2.1; beyond that the foot is rejected.
            const double w = 0.05 * (b - a);
            if (param < a - w || param > b + w) rc = -1;
          }
          break;
        }
        default: return -1;
      }
      // A failed or rejected projection doesn't stop the corner: the side is treated as if it were
      // not fixed, and the other side alone may decide.
      if (rc != 0) continue;
      counts[j] = true;
      const double dd = std::sqrt(dist2(feet[j], corners[k]));
      if (dd > 0.005)
        progress_info("Unfixed corner - in psurf corner fix point %s dist %f\n     at %f %f %f\n",
                      kPointCode[k][j], dd, feet[j][0], feet[j][1], feet[j][2]);
    }
    if (counts[0] && counts[1]) {
      double M[3];
      for (int q = 0; q < 3; ++q) M[q] = 0.5 * (feet[0][q] + feet[1][q]);
      // P is both the start point and the result of the surface solve. M is kept apart as the
      // fallback when the two surfaces give no solution.
      double P[3] = {M[0], M[1], M[2]};
      const int A = t->surf[kCornerSides[k][0] - 1], B = t->surf[kCornerSides[k][1] - 1];
      if (point_to_surface_pair(block, A, B, 0.1 * fix_tol, P) == 0) {
        for (int q = 0; q < 3; ++q) corners[k][q] = P[q];
      } else {
        progress_info("Parallel constraint surfs corner intersection calc\n");
        for (int q = 0; q < 3; ++q) corners[k][q] = M[q];
      }
    } else if (counts[0] || counts[1]) {
      const int j = counts[0] ? 0 : 1;
      for (int q = 0; q < 3; ++q) corners[k][q] = feet[j][q];
    }
  }
  return 0;
}

// Spreads the corner displacements over the whole net by bilinear weights, so the interior follows
// the boundary smoothly. A corner whose flag is 0 contributes no displacement. Only x, y and z
// change; the fourth value of each net point stays. A missing or empty net is left alone.
void psurf_shift_corners(gco::psurface* ps, const double corners[4][3], const int flags[4]) {
  if (!ps || !ps->rows || ps->ncols < 1 || ps->nrows < 1) return;
  const int nc = ps->ncols, nr = ps->nrows;
  double cp[4][3], D[4][3] = {};
  corner_points(ps, cp);
  for (int k = 0; k < 4; ++k)
    if (flags[k])
      for (int q = 0; q < 3; ++q) D[k][q] = corners[k][q] - cp[k][q];
  auto pt = [&](int r, int c) { return ps->rows[r] + 4 * c; };
  // Chord parameters along a line of n points; total below 1e-7: none (empty result).
  auto chords = [&](int n, auto at) {
    // Cumulative chord length divided by the total, so a line with points at distances 0, 1 and 4
    // gets 0, 0.25 and 1. A side collapsed to a point has no usable length and would lead to a
    // division by nearly zero.
    std::vector<double> t(n, 0.0);
    for (int i = 1; i < n; ++i) t[i] = t[i - 1] + std::sqrt(dist2(at(i - 1), at(i)));
    const double total = n > 1 ? t[n - 1] : 0.0;
    if (total <= 1e-7) return std::vector<double>();
    for (double& x : t) x /= total;
    return t;
  };
  auto even = [](int n) {
    std::vector<double> t(n, 0.0);
    for (int i = 0; i < n; ++i) t[i] = n > 1 ? (double)i / (n - 1) : 0.0;
    return t;
  };
  // A collapsed side borrows the parameters of the opposite one; if both are collapsed, even
  // spacing is used. Afterwards both lists have n entries.
  auto pair_of = [&](std::vector<double> a, std::vector<double> b, int n) {
    if (a.empty() && b.empty()) a = b = even(n);
    if (a.empty()) a = b;
    if (b.empty()) b = a;
    return std::make_pair(a, b);
  };
  // All four parameter lists are taken before the loop below moves any point. That loop works in
  // place, so measuring later would mix old and new positions.
  auto [ua, ub] = pair_of(chords(nc, [&](int i) { return pt(0, i); }),
                          chords(nc, [&](int i) { return pt(nr - 1, i); }), nc);
  auto [va, vb] = pair_of(chords(nr, [&](int i) { return pt(i, 0); }),
                          chords(nr, [&](int i) { return pt(i, nc - 1); }), nr);
  for (int r = 0; r < nr; ++r)
    for (int c = 0; c < nc; ++c) {
      // The column's mean parameter h blends the two side columns into v, and v then blends the
      // first and last row into u. In a regular net with column parameters 0, 0.5, 1, the middle
      // point of the first row has v = 0 and u = 0.5, hence weights 0.5, 0.5, 0, 0: if only corner
      // 1 moves, by 2, this point moves by 1.
      const double h = 0.5 * (ua[c] + ub[c]);
      const double v = (1.0 - h) * va[r] + h * vb[r];
      const double u = v * ub[c] + (1.0 - v) * ua[c];
      const double w[4] = {(1 - u) * (1 - v), u * (1 - v), (1 - u) * v, u * v};
      double* P = pt(r, c);
      for (int q = 0; q < 3; ++q)
        P[q] += w[0] * D[0][q] + w[1] * D[1][q] + w[2] * D[2][q] + w[3] * D[3][q];
    }
  // Exact corners whatever the blend's rounding.
  for (int k = 0; k < 4; ++k) {
    // Only flagged corners are written, since the entries of the others in corners need not be
    // meaningful.
    if (!flags[k]) continue;
    int c, r;
    corner_cell(ps, k, &c, &r);
    for (int q = 0; q < 3; ++q) pt(r, c)[q] = corners[k][q] - ps->origin[q];
  }
  // Anything cached from the old net is stale once the points have moved.
  free_psurface_iso_cache(&ps->cache);
  ps->closure_cache = 0;
}

namespace {

// Nearest point on the side curve: foot, parameter and distance. 0 or -1.
int on_curve(void* curve, int type, const double X[3], double foot[3], double* t, double* d) {
  return project_point_to_curve_record(curve, type, X, foot, t, d);
}

void log_fixed(const char* head, int vid, const double* from, const double* to) {
  if (!fix_debug) return;
  progress_debug(head, from[0], from[1], from[2]);
  progress_debug("vert %5d           fixed %.9f %.9f %.9f\n", vid, to[0], to[1], to[2]);
}

// Step 4 of the vertex fix: the vertex held by another curve goes where that curve meets
// the side curve C or the side surface S. [out] *moved 1 when it took a new place. 0 to go
// on with the marks, 1 to leave the marks, -2 to end the routine.
int vertex_on_two_curves(gco_block* block, vertex_data* vd, gco::vertex* v, void* C, int ctype_c,
                         int S, double t, bool on_S, double* tc) {
  // From here C is the side curve and Kc the curve that already holds the vertex. The vertex
  // slides along Kc only, so the earlier constraint is kept while the new one is met.
  curve_view cv(C, ctype_c);
  const int Kc = vd->fix_id1;
  double foot[3], d;
  if (on_curve(C, ctype_c, v->org, foot, tc, &d) != 0) {
    if (fix_debug) progress_debug("psurf vertex fix error in pt-curve\n");
    return -2;
  }
  // Already on the side curve within tolerance: the vertex stays, tc holds its parameter, and the
  // caller may still mark it as held by both curves.
  if (d <= t) return 0;
  gco_slot* ks = gco_slot_at(block, Kc);
  if (!ks || !ks->header || !ks->record) return -2;
  double s, P[3], Kd[3], Cd[3], dk;
  if (project_point_to_curve(block, Kc, v->org, foot, &s, &dk) != 0) {
    double a, b;
    if (get_curve_extents(block, Kc, &a, &b) != 0) return -2;
    s = vd->fix_end1 > 0.5 ? b : a;
  }
  double Cp[3];
  if (cv.at(*tc, Cp, Cd) != 0 || curve_at(block, Kc, s, P, Kd) != 0) {
    if (fix_debug) progress_debug("psurf vertex fix deriv calcs error\n");
    return -2;
  }
  double res[9], uv[2] = {0.0, 0.0};
  if (project_point_to_surface(P, block, S, t, 0, 0, res, uv) != 0) {
    // Nowhere to take the crossing from: the vertex stays, and says so.
    progress_info("fix psurf type 1 vertex %d not moved: curve %d point off surface %d\n",
                  vd->vertex, Kc, S);
    return 1;
  }
  // The surface result holds the foot followed by the two parameter derivatives; their cross
  // product gives the normal N. KN, the part of Kc's derivative along N, tells how fast Kc crosses
  // the surface.
  double F[3] = {res[0], res[1], res[2]};
  double N[3] = {res[4] * res[8] - res[5] * res[7], res[5] * res[6] - res[3] * res[8],
                 res[3] * res[7] - res[4] * res[6]};
  const double nl = std::sqrt(dot3(N, N));
  double KN = 0.0;
  if (nl > 1e-12) {
    for (double& x : N) x /= nl;
    KN = dot3(Kd, N);
  }
  // When Kc crosses the surface clearly enough, the surface fixes the crossing. Otherwise Kc runs
  // nearly within it and a step divided by KN would be unstable, so the side curve C takes over as
  // target.
  bool mode_s = std::fabs(KN) >= 0.1;
  bool passes = true;
  if (!mode_s) {
    const double kl = std::sqrt(dot3(Kd, Kd)), cl = std::sqrt(dot3(Cd, Cd));
    const double cosk = (kl > 0 && cl > 0) ? dot3(Kd, Cd) / (kl * cl) : 1.0;
    // The absolute cosine is above 0.9, so the curves are within about 26 degrees of each other
    // and have no well-defined crossing. A vertex already on the surface may then go to its foot
    // on Kc without iteration, provided param_near_curve_end returns 0; in other cases the routine
    // gives up.
    if (std::fabs(1.0 - std::fabs(cosk)) < 0.1) {
      if (!on_S) {
        if (fix_debug) progress_debug("fix psurf type 1 vertex %d poor solution\n", vd->vertex);
        return -2;
      }
      if (param_near_curve_end(C, ctype_c, *tc) != 0) return -2;
      passes = false;
    } else {
      // Start from the closest approach of the two curves if it can be found, else from the
      // present point. F is set equal to P, so the first pass below takes a zero step and just
      // measures the distance to C.
      double Q[3] = {P[0], P[1], P[2]}, s2;
      double P2[3], K2[3];
      if (closest_point_curve_curve(ks->record, ks->header->type, C, ctype_c, Q, t, &s2) == 0 &&
          curve_at(block, Kc, s2, P2, K2) == 0) {
        s = s2;
        for (int q = 0; q < 3; ++q) {
          P[q] = P2[q];
          Kd[q] = K2[q];
        }
      }
      for (int q = 0; q < 3; ++q) F[q] = P[q];
    }
  }
  if (passes) {
    bool stopped = false;
    for (int pass = 0; pass < 5 && !stopped; ++pass) {
      double FP[3] = {F[0] - P[0], F[1] - P[1], F[2] - P[2]};
      if (mode_s) {
        // The gap is tested along Kc before each step. After a fifth step there is no further
        // test, so that case counts as unconverged.
        const double e = dot3(FP, Kd);
        if (std::fabs(e) / std::sqrt(dot3(Kd, Kd)) < t) {
          stopped = true;
          break;
        }
        // Newton step along Kc. The gap runs along the normal with signed length h, so e is h
        // times KN, and e / KN² equals h / KN. With KN = 0.8 and h = -0.4, e is -0.32 and s
        // changes by -0.5, which moves P by -0.4 along the normal. KN keeps its value from the
        // first foot.
        s += e / (KN * KN);
        if (curve_at(block, Kc, s, P, Kd) != 0) {
          if (fix_debug) progress_debug("psurf vertex fix deriv calc error\n");
          return -2;
        }
        if (project_point_to_surface(P, block, S, t, 0, 0, res, uv) != 0) {
          if (fix_debug) progress_debug("psurf vertex fix surf-curve error\n");
          return -2;
        }
        for (int q = 0; q < 3; ++q) F[q] = res[q];
      } else {
        const double kk = dot3(Kd, Kd);
        if (kk <= 0.0) return -2;
        // Projects the gap to the last foot on C onto Kc's tangent, steps there, then takes a new
        // foot. The two curves are approached alternately until P lies within tolerance of C.
        s += dot3(FP, Kd) / kk;
        if (curve_at(block, Kc, s, P, Kd) != 0) {
          if (fix_debug) progress_debug("psurf vertex fix deriv calc error\n");
          return -2;
        }
        double tt, dd;
        if (on_curve(C, ctype_c, P, F, &tt, &dd) != 0) {
          if (fix_debug) progress_debug("psurf vertex fix pt-curve error\n");
          return -2;
        }
        if (dd < t) stopped = true;
      }
    }
    // No convergence in five passes: nothing has been written yet, so the vertex and its marks
    // stay as they were.
    if (!stopped) {
      if (!on_S && fix_debug)
        progress_debug("fix psurf type 1 vertex %d unconverged\n", vd->vertex);
      return 1;
    }
  }
  // P lies on Kc, so the new place satisfies the old constraint exactly and the new one to
  // tolerance.
  const double from[3] = {v->org[0], v->org[1], v->org[2]};
  for (int q = 0; q < 3; ++q) v->org[q] = P[q];
  if (std::fabs(P[0] - from[0]) + std::fabs(P[1] - from[1]) + std::fabs(P[2] - from[2]) > 1e-9)
    log_fixed("fix psurf type 1 vertex orig %.9f %.9f %.9f\n", vd->vertex, from, P);
  // The parameter on C found at the start belongs to the old position; the caller stores this one
  // as fix_end2.
  double ft[3], dd;
  if (on_curve(C, ctype_c, v->org, ft, tc, &dd) != 0) return -2;
  return 0;
}

}  // namespace

// Settles both ends of an edge on the side curve according to their marks. A free vertex moves to
// its foot and becomes type 1, held by this edge's curve; one held by another curve goes to the
// crossing and becomes type 3; one held by this curve or of type 2 and up is only checked. An
// early exit during the start vertex leaves the end vertex untreated.
int psurf_vertex_fix(gco_block* block, const edge_data& e, std::vector<vertex_data>* vertices,
                     void** curve, int* type, int S, double fix_tol) {
  auto* edge = gco_record_of<gco::edge>(block, e.edge, GCO_EDGE);
  if (!edge || !curve || !*curve || !type) return -1;
  const int K = edge->curvid;
  void* C = *curve;
  const int ct = *type;
  const double t = fix_tol;
  for (int vi : {e.start, e.end}) {
    gco::vertex* v = vertex_of(block, vertices, vi);
    if (!v) return -1;
    vertex_data* vd = &(*vertices)[vi];
    double res[9], uv[2] = {0.0, 0.0};
    const bool on_S = project_point_to_surface(v->org, block, S, t, 0, 0, res, uv) == 0 &&
                      std::sqrt(dist2(res, v->org)) <= t;
    // The answer for an early exit: a vertex that can't be placed is still acceptable if it
    // already lies on the constraint surface.
    const int result = on_S ? 0 : -1;
    double foot[3], tc = 0.0, d = 0.0;
    if (vd->ctype == 0) {
      if (on_curve(C, ct, v->org, foot, &tc, &d) != 0) {
        if (fix_debug) progress_debug("psurf vertex fix error in pt-curve calc\n");
        return result;
      }
      if (d > 0.001 && fix_debug) progress_debug("psurf vertex fix offset warning %f\n", d);
      // A free vertex farther than 0.1 from the side curve is not pulled over, and the edge's
      // remaining vertex is not looked at either.
      if (d > 0.1) return result;
      const double from[3] = {v->org[0], v->org[1], v->org[2]};
      for (int q = 0; q < 3; ++q) v->org[q] = foot[q];
      log_fixed("fix psurf free vertex orig %.9f %.9f %.9f\n", vd->vertex, from, foot);
      // With these marks, a neighbouring side that shares the vertex finds it held by another
      // curve and moves it along that curve instead of freely.
      vd->ctype = 1;
      vd->fix_id1 = K;
      vd->fix_end1 = tc;
      continue;
    }
    // These vertices have no freedom left here. The checks only report a mismatch and don't change
    // the return value.
    if ((vd->ctype == 1 && vd->fix_id1 == K) || vd->ctype >= 2) {
      if (on_S) {
        if (on_curve(C, ct, v->org, foot, &tc, &d) != 0) {
          progress_info("fix psurf edge fail for vertex %d curve %d\n", vd->vertex, K);
        } else if (d > t && param_near_curve_end(C, ct, tc) != 0 && fix_debug) {
          progress_debug("fix psurf edge fail for vertex %d curve %d\n", vd->vertex, K);
        }
      } else if (fix_debug) {
        progress_debug("fix psurf type %d required vertex %d move\n", vd->ctype, vd->vertex);
      }
      continue;
    }
    if (vd->ctype == 1) {
      const int rc = vertex_on_two_curves(block, vd, v, C, ct, S, t, on_S, &tc);
      if (rc == -2) return result;
      // Only a result of 0 records the second curve. With 1 the vertex keeps its single constraint
      // and the loop goes on to the next end.
      if (rc == 0) {
        vd->ctype = 3;
        vd->fix_id2 = K;
        vd->fix_end2 = tc;
      }
      continue;
    }
    // Marks below 0 are the point-constraint stage's: left to it.
  }
  return 0;
}

// Moves one net corner onto the first edge end within reach, the start being tried before the end.
// limit2 is a squared distance. Returns 1 when the corner was set, -1 for a bad cell or no vertex
// near enough.
int snap_corner_to_vertex(const edge_data& e, const std::vector<vertex_data>* vertices,
                          gco_block* block, gco::psurface* ps, int col, int row, double limit2) {
  if (!ps || !ps->rows || col < 0 || row < 0 || col >= ps->ncols || row >= ps->nrows) return -1;
  double* P = ps->rows[row] + 4 * col;
  for (int vi : {e.start, e.end}) {
    gco::vertex* v = vertex_of(block, vertices, vi);
    if (!v) continue;
    const double cp[3] = {P[0] + ps->origin[0], P[1] + ps->origin[1], P[2] + ps->origin[2]};
    if (dist2(cp, v->org) < limit2) {
      for (int q = 0; q < 3; ++q) P[q] = v->org[q] - ps->origin[q];
      free_psurface_iso_cache(&ps->cache);
      ps->closure_cache = 0;
      return 1;
    }
  }
  return -1;
}

// Handles only corners where neither adjoining side is fixed; a fixed side's corners belong to
// psurf_corner_fix.
int psurf_vertex_corner_fix(gco_block* block, int surf_id, const std::vector<edge_data>* edges,
                            std::vector<vertex_data>* vertices, const psurf_side_table* t) {
  auto* ps = gco_record_of<gco::psurface>(block, surf_id, GCO_PSURFACE);
  if (!ps) return -1;
  if (fix_debug) progress_debug("psurf %d vertex corner fix\n", surf_id);
  const double uf = unit_factor();
  // A squared limit: with a units factor of 1 the reach is about 0.0245, and with 10 it is a tenth
  // of that.
  const double limit2 = 6e-4 / (uf * uf);
  // Each row is a corner code followed by its two sides, numbered from 1.
  static const int kOrder[4][3] = {{0, 1, 3}, {2, 1, 4}, {1, 2, 3}, {3, 2, 4}};
  for (const auto& o : kOrder) {
    const int a = o[1] - 1, b = o[2] - 1;
    if (t->fixed[a] || t->fixed[b]) continue;
    int col, row;
    corner_cell(ps, o[0], &col, &row);
    int found = -1;
    for (int s : {a, b}) {
      const int E = t->edge[s];
      // The second side is tried only if the first gave no vertex, so a corner is snapped at most
      // once.
      if (found == 1 || E < 0 || E >= (int)edges->size()) continue;
      found = snap_corner_to_vertex((*edges)[E], vertices, block, ps, col, row, limit2);
    }
  }
  return 0;
}

// Fits the surface to all its fixed sides. The vertex and corner stages finish for every side
// before the net is shifted, because a corner is shared by two sides and needs one agreed place. A
// -1 from a later stage leaves the changes already made to vertices and net in place.
int psurf_corner_fix(gco_block* block, int face, constraint_table* table,
                     std::vector<face_data>* /*faces*/, std::vector<edge_data>* edges,
                     std::vector<vertex_data>* vertices, psurf_side_table* t, double fix_tol) {
  if (!table || face < 0 || face >= (int)table->size()) return -1;
  const int sid = (*table)[face].surf_gco_id;
  auto* ps = gco_record_of<gco::psurface>(block, sid, GCO_PSURFACE);
  if (!ps || !ps->rows) return -1;
  if (fix_debug) progress_debug("psurf %d fix\n", sid);
  const double uf = unit_factor();
  double corners[4][3];
  corner_points(ps, corners);
  if (psurf_corner_intersect(block, t, corners, fix_tol) != 0 && fix_debug)
    progress_debug("Error in psurf corner constraints fix\n");

  auto edge_ok = [&](int s) { return t->edge[s] >= 0 && t->edge[s] < (int)edges->size(); };
  // sign tells whether the edge's curve and the side curve run the same way, and kdir keeps the
  // edge curve's direction at its start vertex. Both are gathered before the refit, which needs
  // them.
  int sign[4] = {1, 1, 1, 1};
  double kdir[4][3] = {};
  int corner_vertex[4] = {-1, -1, -1, -1};  // vertex_data index found at each corner
  for (int side : {3, 2, 4, 1}) {
    const int s = side - 1;
    if (!t->fixed[s]) continue;
    if (!edge_ok(s)) {
      if (fix_debug) progress_debug("psurf side %d has no edge\n", side);
      continue;
    }
    const edge_data& e = (*edges)[t->edge[s]];
    if (psurf_vertex_fix(block, e, vertices, &t->curve[s], &t->curve_type[s], t->surf[s],
                         fix_tol) != 0 &&
        fix_debug)
      progress_debug("Failure in vertex constraints for edge %d\n", t->edge[s]);
    gco::vertex* v0 = vertex_of(block, vertices, e.start);
    gco::vertex* v1 = vertex_of(block, vertices, e.end);
    auto* edge = gco_record_of<gco::edge>(block, e.edge, GCO_EDGE);
    if (!v0 || !v1 || !edge) return -1;
    // Squared limit for matching a vertex to an estimated corner: a distance of 0.01 at a units
    // factor of 1.
    const double lim2 = 1e-4 / (uf * uf);
    for (int j = 0; j < 2; ++j) {
      // Matching comes after the vertex fix, so settled positions are compared. If two sides match
      // different vertices at a shared corner, the side visited later wins.
      const int k = kSideCorners[side][j];
      if (dist2(v0->org, corners[k]) < lim2)
        corner_vertex[k] = e.start;
      else if (dist2(v1->org, corners[k]) < lim2)
        corner_vertex[k] = e.end;
    }
    double foot[3], tk, dk, tc, dc, P[3], Cd[3];
    curve_view cv(t->curve[s], t->curve_type[s]);
    if (project_point_to_curve(block, edge->curvid, v0->org, foot, &tk, &dk) != 0 ||
        curve_at(block, edge->curvid, tk, P, kdir[s]) != 0 ||
        on_curve(t->curve[s], t->curve_type[s], v0->org, foot, &tc, &dc) != 0 ||
        cv.at(tc, P, Cd) != 0)
      return -1;
    sign[s] = dot3(kdir[s], Cd) < 0.0 ? -1 : 1;
  }
  for (int side : {3, 2, 4, 1}) {
    const int s = side - 1;
    if (!t->fixed[s] || !edge_ok(s)) continue;
    for (int j = 0; j < 2; ++j) {
      const int k = kSideCorners[side][j];
      // A settled vertex overrides the estimated corner, so surface and edge ends coincide.
      // Without a match the estimate stands.
      gco::vertex* v = vertex_of(block, vertices, corner_vertex[k]);
      if (v) {
        for (int q = 0; q < 3; ++q) corners[k][q] = v->org[q];
      } else if (!v && fix_debug) {
        progress_debug("Psurf edge internal vertex point calcs required\n");
      }
    }
  }
  // Flagging all four is harmless for a corner no fixed side touched: its target still equals its
  // present place, so its displacement is zero.
  const int all[4] = {1, 1, 1, 1};
  psurf_shift_corners(ps, corners, all);

  for (int side : {3, 4, 1, 2}) {
    const int s = side - 1;
    if (!t->fixed[s] || !edge_ok(s)) continue;
    const edge_data& e = (*edges)[t->edge[s]];
    gco::vertex* v0 = vertex_of(block, vertices, e.start);
    if (!v0) return -1;
    double res[9], uv[2] = {0.0, 0.0};
    // The projection runs on the shifted net, where the start vertex should now lie near the
    // boundary, so a small tolerance is enough.
    if (project_point_psurface(v0->org, ps, 0.01, 0, 0, res, uv) != 0) return -1;
    const double* Sd = (side >= 3) ? res + 3 : res + 6;
    // Direction of the side curve against the net's own parameter, combined from two comparisons.
    // If the edge curve opposes both the side curve and the parameter, sign is -1 and the product
    // is negative, which gives +1: side curve and parameter agree.
    const int dir = dot3(kdir[s], Sd) < 0.0 ? -sign[s] : sign[s];
    const bool along_u = side >= 3;
    const int n = along_u ? ps->ncols : ps->nrows;
    // Boundary points are copied in absolute coordinates with the fourth value unchanged. They are
    // read anew for each side, so a side sees what the earlier refits did to the shared corners.
    // The fit only borrows this buffer and the surface's knots, so both must outlive the call.
    std::vector<double> pts(4 * n);
    for (int i = 0; i < n; ++i) {
      const int r = along_u ? (side == 3 ? 0 : ps->nrows - 1) : i;
      const int c = along_u ? i : (side == 1 ? 0 : ps->ncols - 1);
      const double* P = ps->rows[r] + 4 * c;
      for (int q = 0; q < 3; ++q) pts[4 * i + q] = P[q] + ps->origin[q];
      pts[4 * i + 3] = P[3];
    }
    psurf_side_fit f;
    f.side = side;
    f.dir = dir;
    f.fix_tol = fix_tol;
    const int k1 = kSideCorners[side][0], k2 = kSideCorners[side][1];
    for (int q = 0; q < 3; ++q) {
      f.c1[q] = corners[k1][q];
      f.c2[q] = corners[k2][q];
    }
    f.n = n;
    f.degree = along_u ? ps->degree_u : ps->degree_v;
    f.knots = along_u ? ps->uknots : ps->vknots;
    f.points = pts.data();
    // The curve is passed by address, so the table entry is read again afterwards rather than kept
    // in a local.
    const int rc = fix_psurf_edge_curve(block, ps, &t->curve[s], &t->curve_type[s], f);
    // When the refit fails, the side's two end points are still set to the fit's corner positions,
    // converted back to origin-relative form, and the edge curve step below is still attempted.
    if (rc != 0) {
      int c1, r1, c2, r2;
      corner_cell(ps, k1, &c1, &r1);
      corner_cell(ps, k2, &c2, &r2);
      double* A = ps->rows[r1] + 4 * c1;
      double* B = ps->rows[r2] + 4 * c2;
      if (fix_debug)
        progress_debug("cshift %.8f %.8f %.8f  %.8f %.8f %.8f\n", A[0], A[1], A[2], B[0], B[1],
                       B[2]);
      for (int q = 0; q < 3; ++q) {
        A[q] = f.c1[q] - ps->origin[q];
        B[q] = f.c2[q] - ps->origin[q];
      }
      if (fix_debug)
        progress_debug("cshift %.8f %.8f %.8f  %.8f %.8f %.8f\n", A[0], A[1], A[2], B[0], B[1],
                       B[2]);
      free_psurface_iso_cache(&ps->cache);
    } else if (fix_debug) {
      progress_debug("psurf %d constrained to surface %d\n", sid, t->surf[s]);
    }
    // Runs whether or not the refit succeeded. A failure here ends the routine, and the sides
    // still to come in the order 3, 4, 1, 2 are not refitted.
    if (psurf_edge_curve_fix(block, e, vertices, t->curve[s], t->curve_type[s], sign[s]) != 0) {
      if (fix_debug && ((rc != 0 && side != 1) || (rc == 0 && side == 1)))
        progress_debug("New cfix error\n");
      return -1;
    }
  }
  return 0;
}
