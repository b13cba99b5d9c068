#pragma once
// Projection of a point onto a surface entity: the parameters (u, v) of the nearest
// surface point, with that point and its first derivatives. One dispatcher by the slot's
// type, the closed forms of the analytic surfaces, and a fallback over iso-curves for any
// surface type that has them.
//
// Result: nine doubles, the surface point, dS/du, dS/dv (no normal). Tolerance: model
// units; the iterative routines stop when a step moves the point by less, the closed forms
// ignore it. Parameters follow the surfaces' evaluation (surface_eval.h).

#include "gco/block.h"
#include "gco/records/cone.h"
#include "gco/records/cylinder.h"
#include "gco/records/plane.h"
#include "gco/records/sphere.h"
#include "gco/records/torus.h"

// By the slot's type: psurface 7, tcylinder 8, srevolution 9, rsurface 10, plane 22,
// cylinder 31, cone 32, sphere 33, torus 34. [in] start_given (1: uv holds a start),
// closure (1: iterations wrap across seams). [out] result; [in/out] uv. Returns 0; -1 with
// "Unsupported surface for normal evaluation type %d" for another type (uv and result
// untouched); -1 when both the type's routine and the iso-curve fallback fail (the
// fallback starts from the caller's uv when one was given).
int project_point_to_surface(const double point[3], gco_block* block, int gco_id, double tol,
                             int start_given, int closure, double result[9], double uv[2]);

// General fallback: a 5 x 2 grid of iso-curves (or the type's start routine), then up to
// 20 alternating projections onto iso-curves with tolerance 0.01 tol. Returns 0 or -1 (uv
// holds the last step written; result not valid).
int project_point_by_iso_curves(const double point[3], gco_block* block, int gco_id, double tol,
                                int start_given, double result[9], double uv[2]);

// Closed forms; uv always overwritten. The analytic ones return -1 (outputs untouched) when
// the frame cannot be built (unit(axis x ref_axis) at 1e-7). The plane never fails.
// Plane: u = (P - org) . uvec, v = (P - org) . vvec, unlimited.
int project_point_plane(const double point[3], const gco::plane* pl, double result[9],
                        double uv[2]);
// Cylinder: u the height along the axis, v = atan2 wrapped into [0, 2 pi).
int project_point_cylinder(const double point[3], const gco::cylinder* c, double result[9],
                           double uv[2]);
// Cone: u the slant distance from the reference circle, v = atan2 in (-pi, pi] (0 on the axis).
int project_point_cone(const double point[3], const gco::cone* c, double result[9],
                       double uv[2]);
// Sphere: u the latitude, v the longitude in (-pi, pi] (0 on the axis).
int project_point_sphere(const double point[3], const gco::sphere* s, double result[9],
                         double uv[2]);
// Torus: u around the tube, v around the axis, with the sign and offset rules of negative
// radii; a point at the centre gives u = pi (ring) or 0 (spindle).
int project_point_torus(const double point[3], const gco::torus* t, double result[9],
                        double uv[2]);

// The closed form of a plane, cylinder, cone, sphere or torus record (type code type) for
// count points, the frame built once: per point exactly what the single-point routine gives.
// [out] result (9 per point), uv (2 per point). Returns 0; -1 for another type or a frame
// that cannot be built (outputs untouched).
int project_points_closed_form(const double* points, int count, int type, const void* record,
                               double* result, double* uv);

// The two steps of project_points_closed_form, for a caller that may need only the (u, v):
// the (u, v) alone, then the images (9 per point: point, dS/du, dS/dv) at the (u, v) the
// first step gave. Together exactly what project_points_closed_form gives. Each returns 0;
// -1 for another type or a frame that cannot be built (outputs untouched).
int project_points_closed_form_uv(const double* points, int count, int type, const void* record,
                                  double* uv);
int closed_form_images(int count, int type, const void* record, const double* uv,
                       double* result);
// The same two steps on a cylinder, cone, sphere or torus with the frame's third axis Y =
// unit(axis x ref_axis) the caller built with vec_unit_cross at a tolerance of 1e-7 or
// stricter (analytic_frame_axis's): the frame then builds with those bits, so the results
// are the two routines' above, without building the axis again.
int project_points_closed_form_uv_in_frame(const double* points, int count, int type,
                                           const void* record, const double* Y, double* uv);
int closed_form_images_in_frame(int count, int type, const void* record, const double* Y,
                                const double* uv, double* result);
