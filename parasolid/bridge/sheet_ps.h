#pragma once
// Kernel sheet bodies from free GCO psurfaces. A B-spline surface with C0 knot lines cannot
// be one kernel face, so the surface is cut into a grid of patches at those lines (at the
// midpoint of a closed direction that has one patch): one kernel B-surface per patch, a
// kernel curve per patch side and a point per corner. The grid and one extra face (the
// rubber face) over its open sides make a closed topology (CRTOBY 15202); the geometry is
// attached and the rubber face pierced away, leaving the sheet. Surfaces closed in v or u
// and surfaces whose u-start side collapses to a point have grids of their own.
//
// Patch (k, r), k along u, r along v. u-edge (r, k) runs along u on the r-th v breakpoint;
// v-edge (r, c) along v on the c-th u breakpoint; vertex (c, r) at u breakpoint c and v
// breakpoint r. uc / vc: 1 when the grid wraps in u / v.

#include <vector>

#include "gco/block.h"
#include "gco/records/psurface.h"

// Sheet body of the psurface in slot gco_id: one Bezier patch straight through CRBYGE, else
// the v-closed, u-closed, pole or open grid. [out] *body, -1 until a body is made. 0, or
// non-zero after a message. With "check" on, the body is checked: one fault 13829 keeps it
// (the write status set), any other fault drops the tag to -1 with -1.
int create_sheet_ps(gco_slot* slots, int gco_id, int* body);
int create_vclosed_sheet_ps(gco_slot* slots, int gco_id, int* body);
int create_uclosed_sheet_ps(gco_slot* slots, int gco_id, int* body);
int create_pole_sheet_ps(gco_slot* slots, int gco_id, int* body);

// The patch surfaces (row by row), the edge curves (u-edges row by row for r = 0..nv - vc,
// then v-edges row by row for c = 0..nu - uc) and the corner points (row by row), as kernel
// tags. A surface of one patch becomes a sheet at once: patches[0] the body, curves[0]
// 15101. 0, or -1 after its message.
int split_psurface_patches_ps(const gco::psurface* s, int uc, int vc, int* nu, int* nv,
                              std::vector<int>* patches, std::vector<int>* curves,
                              std::vector<int>* points);

// A sheet of one face on the surface (CRBYGE). 0, or -1 after "Error in conversion of
// surface as sheet body - error %d\n".
int create_surface_sheet_ps(int surface, int* body);
