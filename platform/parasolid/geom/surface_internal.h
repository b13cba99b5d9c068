#pragma once
// Surfaces inside the stand-in: the definition layouts, the map between the kernel's uv and
// the derived record's uv, and exact B-spline forms. Internal to platform/parasolid/geom.
//
// Definitions (psk_geom fields), metres and radians exactly as received:
//   plane      reals P[3] N[3]                      N as given (not made unit)
//   cylinder   reals P[3] A[3] r
//   cone       reals P[3] A[3] r angle              the radius at P is r; it shrinks along A
//                                                   for angle > 0 (a cone axis points to its apex)
//   sphere     reals C[3] r
//   torus      reals C[3] A[3] R r
//   B-surface  ints dim uorder vorder ncols nrows; reals points (dim values each, u fastest),
//              ncols + uorder u knots, nrows + vorder v knots
//   swept      refs curve; reals V[3]               the curve moved along V
//   spun       refs curve; reals P[3] D[3] angle    the curve turned about the line P, D
// A lofted (ruled) surface is made as the B-surface of its exact ruled form.
//
// Kernel uv and the derived record's uv (millimetres) differ by a per-type affine map:
// derived = (su u + ou, sv v + ov). Lengths scale by 1000, angles and knots pass:
//   plane     (u, v) metres along X and N x X            su = sv = 1000
//   cylinder  (height along A in metres, angle)           su = 1000
//   cone      (slant distance from the r circle, angle)   su = 1000
//   sphere    (latitude, longitude), torus (tube angle, angle about A)
//   B-surface (u, v) its knots
//   swept     (curve parameter, distance along V in metres)  sv = 1000
//   spun      (curve parameter, angle about D)
// X, the reference direction, is the world axis least aligned with the normal or axis
// (the first on a tie), made perpendicular; a sphere's axis is z and its X the x axis.
//
// Normals (psk_surface_eval): cylinder, cone, sphere and torus point away from the axis or
// centre, which is against the derived record's Su x Sv; a plane's is N made unit; every
// other surface's is unit(Su x Sv) in kernel uv.

#include "gco/records/psurface.h"
#include "platform/parasolid/geom/store.h"

struct psk_uv_map {
  double su = 1.0, ou = 0.0;
  double sv = 1.0, ov = 0.0;
};

// The kernel uv -> derived uv map of surface g. 0 or a code.
int psk_surface_uv_map(const psk_geom& g, psk_uv_map* map);
// 1 when the kernel normal of g is against its derived record's Su x Sv.
int psk_surface_normal_reversed(const psk_geom& g);
// Kernel surface type of g and the box of psk_surface_box, without a tag.
int psk_surface_box_of(const psk_geom& g, double box[4]);
// Point, first derivatives and kernel unit normal of g at kernel (u, v), metres.
int psk_surface_eval_of(const psk_geom& g, double u, double v, double p[3], double du[3],
                        double dv[3], double normal[3]);
// Nearest point of g to p (metres): kernel uv within the box, foot, distance.
int psk_surface_project_of(const psk_geom& g, const double p[3], double uv[2], double foot[3],
                           double* dist);
// The exact rational B-spline of g over the kernel box {u0, u1, v0, v1}, in METRES, its
// parameters those of the converter (not the kernel's). Its Su x Sv is along the kernel
// normal. [out] *out (the caller frees it). 0; 993 when g has no exact form over the box.
int psk_surface_exact_bspline(const psk_geom& g, const double box[4], gco::psurface** out);

// Swept and spun surfaces (geom/surface_swept.cpp): derived record, uv map, box.
int psk_derive_swept_surface(psk_geom* g);
int psk_swept_uv_map(const psk_geom& g, psk_uv_map* map);
int psk_swept_box(const psk_geom& g, double box[4]);
// The B-surface definition (ints, reals of a 4006 surface) of the exact ruled surface from
// curve c1 to curve c2 (v 0 at c1, 1 at c2). 0 or a code.
int psk_ruled_bsurface_def(int c1, int c2, std::vector<int>* ints, std::vector<double>* reals);
// The exact B-spline (millimetres) of a swept or spun surface over the kernel box, or null.
gco::psurface* psk_swept_bspline(const psk_geom& g, const double B[4]);
// The kernel uv box {u0, u1, v0, v1} of a face: its edges' curves between their vertices
// (and lone vertices) projected onto the surface, periodic angles unwrapped along each loop;
// the surface's box for a face without loops. 0, 96 without a surface, or a code.
int psk_face_uv_box(int face, double box[4]);
// Point and first derivatives (9 doubles, metres, kernel uv) of a swept or spun surface
// from its curve's own evaluation. 0 or a code.
int psk_swept_eval(const psk_geom& g, double u, double v, double out[9]);
// Directions whose parameter is an angle (values a turn apart are one point): [out] pu, pv.
void psk_surface_wraps(const psk_geom& g, const double box[4], bool* pu, bool* pv);
// Directions in which the surface goes all the way round within its box.
int psk_surface_periodic(const psk_geom& g, const double box[4], bool* pu, bool* pv);
