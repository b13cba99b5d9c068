#pragma once
// Surface point evaluation for the nine GCO surface types, one dispatcher per question.
//
// Layouts: a parameter list is count (u, v) pairs; point output 3 doubles per pair; point
// and derivative output 9 doubles per pair (point, dP/du, dP/dv). The caller sizes the
// output. On -1 the output may be partly written; callers treat the whole call as failed.
// No routine here changes a record.

#include "gco/block.h"
#include "gco/records/cone.h"
#include "gco/records/cylinder.h"
#include "gco/records/generator.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"
#include "gco/records/torus.h"

// 1 (default): a cylinder's, cone's, sphere's or torus's parameter at a quarter turn (0,
// +-pi/2, pi, 3 pi/2, 2 pi, -pi as doubles) takes its cosine and sine from the table of
// geometry/curves/quarter_turns.h; 0: computed each time (the same values).
extern int analytic_quarter_table;

// By the slot's type: psurface 7, tcylinder 8, srevolution 9, rsurface 10, plane 22,
// cylinder 31, cone 32, sphere 33, torus 34. Returns 0; -1 without a message for an id
// outside the block, an empty slot or another type; -1 from the type's routine.
int eval_surface_points(gco_block* block, int gco_id, int count, const double* uv, double* out);
int eval_surface_points_derivs(gco_block* block, int gco_id, int count, const double* uv,
                               double* out);
// Whether eval_surface_points on a list gives every point the bits of its one-point call
// and fails, if at all, without a message: a surface of revolution about a valid axis with
// an arc or polyline generator. False for any other surface (NURBS lists and single points
// take routes that round apart).
bool surface_list_is_pointwise(gco_block* block, int gco_id);

// The frame's second axis of a cylinder, cone, sphere or torus record (type: its entity
// type), unit(axis x ref_axis), as its evaluation builds it. Returns 0; -1 when it does not
// build (the evaluation fails then) or for another type.
int analytic_frame_axis(int type, const void* record, double* Y);
// As eval_surface_points on such a record with Y from analytic_frame_axis: the same points,
// without building the frame again.
int eval_analytic_points_in_frame(int type, const void* record, const double* Y, int count,
                                  const double* uv, double* out);

// NURBS with first derivatives (points alone: eval_psurface_points). A direction closed
// exactly 1 wraps its parameter; a basis is kept while its parameter moves by no more
// than 1e-7 of the knot range. Returns 0; -1 with run-log errors for an unsupported kind or
// net, or at the first pair the basis rejects.
int eval_psurface_points_derivs(const gco::psurface* s, int count, const double* uv,
                                double* out);

// Tabulated cylinder: P = G(u) + D0 + t (D1 - D0), t = (v - low) / (high - low); u is the
// generator's own parameter. -1 with "  Tcyl unsupported directrix definition ..." unless
// the directrix is one section of two points, with "  Unsupported Tcylinder generator"
// for a generator other than a conic, string or pcurve, or when the bounds coincide.
int eval_tcyl_points(const gco::tcylinder* t, int count, const double* uv, double* out);
int eval_tcyl_points_derivs(const gco::tcylinder* t, int count, const double* uv, double* out);

// Surface of revolution: the generator point at u (own parameter) turned by v about the
// axis (first two points of the axis string), right-handed. -1 with "  Srev unsupported
// axis definition ..." or "  Unsupported Srevolution generator".
int eval_srev_points(const gco::srevolution* s, int count, const double* uv, double* out);
int eval_srev_points_derivs(const gco::srevolution* s, int count, const double* uv,
                            double* out);

// Ruled surface: C1 + v (C2 - C1) with both curves at the normalised u (curve 1 at 1 - u
// when jdir is 1). The u derivative is taken with respect to that u: each curve's tangent
// times its parameter length, curve 1's negated when jdir is 1, so that normals agree with
// those of the projection. -1 with "  Unsupported Rsurface generator".
int eval_rsurface_points(const gco::rsurface* r, int count, const double* uv, double* out);
int eval_rsurface_points_derivs(const gco::rsurface* r, int count, const double* uv,
                                double* out);

// Plane: org + u uvec + v vvec. Never fails on a record.
int eval_plane_points(const gco::plane* p, int count, const double* uv, double* out);
int eval_plane_points_derivs(const gco::plane* p, int count, const double* uv, double* out);

// Analytic surfaces: X the reference axis and A the centre-line vector as stored,
// Y = unit(A x X). -1 with nothing written when Y cannot be formed (tolerance 1e-6).
// Cylinder u along A, v the angle; cone u the slant distance from the reference circle;
// sphere u the latitude, v the longitude; torus u around the tube, v around the axis.
int eval_cylinder_points(const gco::cylinder* c, int count, const double* uv, double* out);
int eval_cylinder_points_derivs(const gco::cylinder* c, int count, const double* uv,
                                double* out);
int eval_cone_points(const gco::cone* c, int count, const double* uv, double* out);
int eval_cone_points_derivs(const gco::cone* c, int count, const double* uv, double* out);
int eval_sphere_points(const gco::sphere* s, int count, const double* uv, double* out);
int eval_sphere_points_derivs(const gco::sphere* s, int count, const double* uv, double* out);
int eval_torus_points(const gco::torus* t, int count, const double* uv, double* out);
int eval_torus_points_derivs(const gco::torus* t, int count, const double* uv, double* out);

// Points and first derivatives of a generator's curve (conic, string, pcurve), 6 doubles
// per parameter, the derivative being the true one with respect to the parameter passed
// (the curve's own, or with normalised 1 the fraction 0..1 of its range). Returns 0, or -1
// for another curve type or a failed evaluation.
int eval_generator_tangents(const gco::generator* g, int count, const double* params,
                            int normalised, double* out);
