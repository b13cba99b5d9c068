#pragma once
// GCO plane and psurface records made from NX data: a datum or feature plane given by a
// point and a normal, and a B-surface given by its poles, weights and knots.

#include "gco/records/plane.h"
#include "gco/records/psurface.h"

// [out] *out: a new plane record (free_plane) with a, b, c the normal as given (not
// normalised), d = -(normal . point), org the point, uvec a unit vector perpendicular to
// the normal (get_perpendicular_vector) and vvec the unit vector of normal x uvec.
// 0; -1 when no memory is left; -2 for a normal of zero length (nothing made).
int plane_from_point_normal(const double point[3], const double normal[3], gco::plane** out);

// [out] *out: a new NURBS psurface (mode 802, free_psurface) from NX B-surface data: nu x nv
// poles of four numbers (x w, y w, z w, w), u running fastest; orders ku, kv; full knot
// vectors of nu + ku and nv + kv values. Points are relative to the first pole's first
// three numbers, weights relative to its weight; rational when any weight differs from
// the first. A closed flag of 1 trims that direction to knot[k - 1] .. knot[n] of its full
// vector (the trim clears the flag). `unused` is not read. 0; -1 no memory (or a null
// array or a size below order); -2 the surface cannot be created (also for knots that decrease or are not finite, or a zero weight); -3 a trim failed.
// Nothing is handed out on failure.
int bsurface_to_psurface(int nu, int nv, int ku, int kv, int closed_u, int closed_v,
                         const double unused[4], const double* knots_u, const double* knots_v,
                         const double* poles, gco::psurface** out);
