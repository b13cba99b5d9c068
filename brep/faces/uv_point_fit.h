#pragma once
// uv curves from plain point lists: projection of the list onto the surface with jump
// guards, straightening of the free coordinate at pole ends, and one cubic B-spline uv
// pcurve fitted run by run through the uv points.

#include "gco/block.h"
#include "gco/records/pcurve.h"

// [out] surface (9 N: point, dS/du, dS/dv), uv (2 N). Returns 0; -1 after an error message
// at the first point that cannot be projected (earlier points filled).
// On a plane, cylinder, cone, sphere or torus every point ends on its own closed form
// whatever the walk's starts, predictions and reprojections, so the list takes the closed
// forms directly when point_list_closed_form is 1 (the default) and the frame builds; 0
// walks as described (tests compare the two).
extern int point_list_closed_form;
int project_point_list_to_surface(const double* points, int N, gco_block* block, int surface_id,
                                  double tol, double* surface, double* uv);

// At an end lying within x of a pole, the free coordinate follows the next two points.
// [in/out] uv. Returns 0.
int fix_uv_list_pole_ends(int N, double x, double* uv, int ucode, int vcode, const double* box);

// Cubic B-spline (or the straight line of a straight list) through N = R a + 1 uv points
// in runs of a + 1 points sharing their ends. [out] *out. Returns 0; -1 (nothing made) when
// N is not of that form or a run cannot be fitted.
int fit_uv_points_bspline(const double* uv, int N, int a, gco::pcurve** out);
