#pragma once
// The shared engine of the sampled uv-curve methods and the small helpers the edge-use
// routines share. Internal to brep/faces (the public routines are in edge_uv_curves.h).

#include <vector>

#include "gco/block.h"
#include "gco/records/pcurve.h"

// Settings of one run of the sampled method; the tolerances are fixed for the whole run
// except the fitting tolerance, which the pass loop doubles (or multiplies by 10).
struct uv_sampling_settings {
  double fit_tol = 0.0;        // initial fitting tolerance T
  double proj_tol = 0.0;       // projection of the samples
  double snap_tol = 0.0;       // box-edge snapping and pole-end fixing
  int range_with_tol = 0;      // 1: degenerate ends from get_surface_range_tol at 0.001
  int doubling_pass = 4;       // pass at which T is doubled
  int unwrap_u_every_pass = 0; // 1: unwrap at pass 0 too when closed in u
  int forced_last_resort = 0;  // 1: a forced fit when refinement is exhausted
};

// Plane map, pole line, then sampling, projection and up to twelve passes of fitting and
// refinement. [out] ends (6), *out on success. Returns 0; -1 (nothing written).
int run_sampled_uv_method(gco_block* block, int surface_id, int curve_id, int dirn,
                          const uv_sampling_settings& settings, double* ends, gco::pcurve** out);

// Entity type of the slot (its header's type), or -1 for an id outside the block or a slot
// without header or record.
int edge_entity_type(gco_block* block, int gco_id);

// The parameter range of an edge curve in its own parameters: a string's first section
// runs over its point indices 0 .. npoints - 1, every other curve over get_curve_extents.
// Returns 0; -1 (outputs untouched).
int edge_curve_range(gco_block* block, int curve_id, double* t0, double* t1);

// Break parameters of a pcurve: its distinct knots (the uniform ones for kinds 's' and 'z'),
// restricted to its extents when its trim flag is 1. Returns 0; -1 with fewer than two.
int pcurve_break_params(const gco::pcurve* pc, std::vector<double>* breaks);

// tol (millimetres) / run unit factor when the factor is positive, else tol.
double tol_by_unit_factor(double tol);

// 1 (the default): the pole line's checks of its surface points against an open arc edge
// bound each point's distance from the circle (no foot, no angle) and project a point fully
// only where the bound cannot tell, and a pole point whose bound puts it beyond reach of an
// arc edge is not projected for the edge's range; on a sphere's meridian the points are
// not even evaluated where points got by a rotation, known to within a bound, leave every
// test room to spare; 0: every point is evaluated and projected fully. The
// same uv curves and ranges either way; tests compare the two.
extern int pole_line_arc_bound;

// 1 (the default): on a cylinder, cone, sphere or torus the sampled method computes the
// samples' (u, v) first and their images only when a step needs them, the snapping and the
// iso-line test deciding by bounds where they can; 0: the images with the (u, v), every
// step as written. The same uv curves either way; tests compare the two.
extern int sampled_lazy_images;

// 1 (the default): the first fitting pass leaves out the snapping of samples that the
// snapping after their projection moved nothing of (the same samples again: it would move
// nothing); 0: every pass snaps. The same uv curves either way; tests compare the two.
extern int sampled_skip_resnap;

// 1 (the default): an arc's or a polyline's samples are evaluated as points first and their
// tangents only when a fitting pass needs them (not for an iso line); 0: points and tangents
// at once. The same uv curves either way; tests compare the two.
extern int sampled_points_first;

// 1 (the default): a sampled run on a cylinder, cone, sphere or torus builds the surface's
// frame once for its pole line (pole points, line points, the meridian test) and its
// derivative bounds; 0: each builds its own. The same uv curves either way; tests compare.
extern int sampled_shared_frame;

// Sets make_face_force and edge_fit_forcing to 1 (when on) for its lifetime and gives
// both back their previous values when it ends, so a forced fit never leaves them set.
struct fit_forcing_scope {
  explicit fit_forcing_scope(bool on);
  ~fit_forcing_scope();
  fit_forcing_scope(const fit_forcing_scope&) = delete;
  fit_forcing_scope& operator=(const fit_forcing_scope&) = delete;
  int saved_force;
  int saved_flag;
};
