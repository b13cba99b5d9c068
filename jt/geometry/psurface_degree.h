#pragma once
// Degree reduction of a NURBS psurface to a non-rational B-spline surface of degree at most
// 3 in each direction (the JT limit is 15), within a tolerance, on the same parameter
// ranges: each direction's breakpoints are refined until cubics follow every row (column)
// of the control net; the rows of the new net are cubic Hermite pieces of the iso-v curves
// at the refined v values, its columns those of the iso-u curves at the refined u values;
// the poles inside each bicubic piece come from the surface's twist vectors at the piece's
// corners; last, knots are removed where the net allows it within half the tolerance.
// DEG_RED_PSURF set (any value) writes diagnostics only (the derivative reports of the
// input and of the result, and a comparison at 50 points on the parameter diagonal).

#include "gco/records/psurface.h"

// Replaces the kind 'n' record in place (origin, uniform, closed, iges type and planar
// flags kept; rational 0; iso cache dropped). Returns 0, also when the surface needs no
// reduction (degrees 3 or lower, not rational: unchanged). Returns -1 with the record
// unchanged for another kind or a broken record, and after "Error: Unable to obtain iso-v
// curve from surface\n", "Error: Unable to obtain iso-u curve from surface\n", "Error
// obtaining derivative data\n", "Error: Unable to obtain internal poles for surface\n",
// "Error: iso curve poles do not fit the reduced net\n" (a degree-1 or -2 direction whose
// knots repeat a value or group differently), "Error: Number of Bezier segments does not
// agree with psurface knot vector\n", "Error: reduced psurface needs more than 32767 poles
// in a direction\n" or "Memory allocation error\n".
int reduce_psurface_degree(gco::psurface* s, double tol);

// reduce_psurface_degree without its knot removal: the piecewise Bezier net, (n - 1) d + 1
// poles and d n stored knots (each interior refined value d times) in each direction.
int reduce_psurface_degree_pieces(gco::psurface* s, double tol);

// The poles inside every refined cell of a net of degrees du, dv (2 or 3 each, not both 2)
// whose rows r dv and columns c du are set, from the twists S_uv of the input surface at the
// cell corners (each input patch evaluated in its own knot spans). hnet: the input's
// ncols x nrows homogeneous points (x w, y w, z w, w) row after row; uknots, vknots: its
// full knot vectors; umult, vmult: the multiplicities of the nu_in + 1 (nv_in + 1) distinct
// values of the full vectors. net: the new net, nrows_new x ncols_new points of 3 doubles.
// t_u (nu values), t_v (nv values): the refined lists; pos_u, pos_v: the indices of the
// input's interior breakpoints in them. Returns 0; -1 (net partly set) for a position
// outside the lists or a twist that cannot be evaluated.
int set_internal_poles(const double* hnet, int ncols, int nrows, int du0, int dv0,
                       const double* uknots, const double* vknots, const int* umult, int nu_in,
                       const int* vmult, int nv_in, int rational, double* net, int du, int dv,
                       const double* t_u, int nu, const double* t_v, int nv, const int* pos_u,
                       const int* pos_v);
