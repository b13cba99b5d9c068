#pragma once
// Corner and boundary search on a psurface, run before any Newton iteration: a corner
// within tolerance settles the projection, and from a corner within a hundred tolerances
// the search walks along the boundary, across a pole or across a seam. The working state
// of nurbs_eval_state.h must be set up for the surface.
// Corners: 0 (umin, vmin), 1 (umin, vmax), 2 (umax, vmin), 3 (umax, vmax).
// box: umin, vmin, umax, vmax. Codes: degenerate-end codes (0 none, 1 low, 2 high, 3 both).

#include "gco/records/psurface.h"

// [in] point, tolerance, codes, closed flags, start-given flag (1: uv holds the caller's
// start, which restricts the corners tried). [out] result (nine doubles) and uv of the
// best point found. Returns 0 when a point was found; -1 otherwise (uv and result may hold
// a found-nothing state only when unchanged), or -1 at once when a corner evaluation fails.
// facts (may be null): psurface_corner_facts of s and box, made with the state set up for
// s and taken while neither has changed since, instead of reading them again; the corner
// evaluations made are kept in it.
struct corner_facts;
int psurface_corner_search(const double point[3], const gco::psurface* s, double tol,
                           int ucode, int vcode, int uclosed, int vclosed, int start_given,
                           const double box[4], double result[9], double uv[2],
                           corner_facts* facts = nullptr);

// What the search reads of the record and the box alone, the same for every point: which
// sides are clamped (a corner on two is its control point), the four corner control points
// with the origin added, and the sides' span hints; and the evaluations at the corners
// (from those hints), made when first needed. Needs the working state set up for s.
struct corner_facts {
  bool u_clamped_side[2], v_clamped_side[2];
  double corner[4][3];
  int uh_side[2], vh_side[2];
  int evaluated;  // bit n: eval[n] holds corner n's point and derivatives, with the hints
  double eval[4][9];
  int eval_uh[4], eval_vh[4];
};
void psurface_corner_facts(const gco::psurface* s, const double box[4], corner_facts* f);

// The search's first test, on the facts alone: with every side clamped (each corner its
// control point) d2 gets the corners' square distances from point, *known is set, and the
// result is false when none lies within the search's reach (a hundred tolerances, fifty
// times that at a collapsed corner), so that the search finds nothing; otherwise true.
inline bool corner_search_may_find(const double point[3], double tol, int ucode, int vcode,
                                   const corner_facts& f, double d2[4], bool* known) {
  *known = false;
  if (!(f.u_clamped_side[0] && f.u_clamped_side[1] && f.v_clamped_side[0] &&
        f.v_clamped_side[1]))
    return true;
  // The loop's reach 1e4 T of each corner (T a square, so d2 < T lies within it).
  const double t2 = tol * tol;
  const double reach = 1e4 * t2, reach_collapsed = 1e4 * (2500.0 * t2);
  const bool ulo = ucode == 1 || ucode == 3, uhi = ucode == 2 || ucode == 3;
  const bool vlo = vcode == 1 || vcode == 3, vhi = vcode == 2 || vcode == 3;
  bool any_near = false;
  for (int n = 0; n < 4; ++n) {
    const bool collapsed = (n >= 2 ? uhi : ulo) || ((n & 1) ? vhi : vlo);
    const double* c = f.corner[n];
    const double x = c[0] - point[0], y = c[1] - point[1], z = c[2] - point[2];
    d2[n] = x * x + y * y + z * z;
    any_near |= d2[n] < (collapsed ? reach_collapsed : reach);
  }
  *known = true;
  return any_near;
}

// One gradient step along the boundary from (u, v): the larger of the two projections of
// the residual moves its parameter, stopped at a collapsed or closed side. [in/out] eval
// (nine doubles at uv on entry), uv. [out] *d2, the new square distance (written with the
// evaluation only when it succeeds). Returns 0.
int corner_boundary_step(const double point[3], const gco::psurface* s, int ucode, int vcode,
                         int uclosed, int vclosed, const double box[4], double eval[9],
                         double uv[2], double hu, double hv, double* d2);
