#pragma once
// GCO psurfaces (type 7) and planes (type 22) as REZUR NURBS surfaces (14), B-spline
// surfaces (19), Bezier surfaces (20; also each patch under the `asd` option) and planes
// (88). Record writers take (gco id, block, slot count, out C4X id) and return 0 or -1
// (*c4x_id untouched); none changes the GCO record. Control points of types 19 and 20 are
// written with the surface's origin added (the types hold no origin); homogeneous products
// are formed for writing only.

#include <vector>

struct gco_block;

namespace rezur_write {

// Kind 'n': dw_asd_surf_4x with the `asd` option, else dw_nsurf_4x; 's' dw_bspline_surf_4x;
// 'z' dw_bezier_surf_4x. 0, or -1 for a failure or another kind.
int WR_surface_4x(int gco_id, gco_block* block, int count, int* c4x_id);
// dw_plane_4x over the rectangle -1..1 in u and v.
int WR_plane_4x(int gco_id, gco_block* block, int count, int* c4x_id);

int dw_bspline_surf_4x(int gco_id, gco_block* block, int count, int* c4x_id);  // type 19
int dw_bezier_surf_4x(int gco_id, gco_block* block, int count, int* c4x_id);   // type 20
int dw_nsurf_4x(int gco_id, gco_block* block, int count, int* c4x_id);         // type 14
// One type 20 per Bezier patch, u span outer, after the line "Nurbs surface - degree %d x
// %d - %d x %d patches". A degree above 7 either way, and any rational surface (reported
// as degree 9 x 9, the degree its patches would be fitted at), gives "Surface - degree %d x
// %d - cannot convert to ASD" and -1 with nothing written. [out] *c4x_id: the last patch's.
// A failure after some patches leaves them written.
int dw_asd_surf_4x(int gco_id, gco_block* block, int count, int* c4x_id);
// The plane's corners org + u uvec + v vvec over the rectangle dpext (u min, v min, u max,
// v max; a side under 0.1 widened to 0.1 from its minimum) (type 88).
int dw_plane_4x(int gco_id, gco_block* block, int count, const double dpext[4], int* c4x_id);

// Bezier patches of a polynomial B-spline net: ncols x nrows points of three doubles, row
// after row (u along a row), stored knots of each direction (ncols + degree u - 1, nrows +
// degree v - 1). Every interior knot (closer than 1e-7 of the range: one) is raised to the
// degree, u first. [out] patches: per cell, u span outer, (degree v + 1) rows of (degree u
// + 1) points; *nu, *nv cells. A rational surface is not fitted: its degrees become 9 and 9
// and no patch is made. Returns 0; -1 (outputs untouched) for sizes that do not fit the
// degrees or a knot vector that does not split into Bezier spans.
int surf_to_bezier_patches(const double* net, int ncols, int nrows, int* degree_u, int* degree_v,
                           const double* uknots, const double* vknots, int rational,
                           std::vector<double>* patches, int* nu, int* nv);

}  // namespace rezur_write
