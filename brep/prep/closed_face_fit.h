#pragma once
// Faces on closed surfaces made ready for the Parasolid writers: the face's uv loops brought
// into one period of the surface, then per closed direction either the surface trimmed to the
// part of the period the face occupies, or (a face filling the period) the seam edges taken
// out of its loops; the face's uv curves are dropped at the end so that the edge-data builders
// make them again for the changed surface and loops.
//
// Surface box: U0, V0, U1, V1 (check_surface_closed); periods Pu = U1 - U0, Pv = V1 - V0. A uv
// curve's start (end) is its origin plus its first (last) control point; moving a curve by d
// in u (v) adds d to its origin's u (v).

#include "gco/block.h"
#include "gco/records/face.h"

// Faces on surfaces other than psurfaces (0 at once for a psurface face or a face without
// loops, or when the surface is open both ways or its closure cannot be had). The uv curves
// are made first when the face's first use has none (regen_face_uv_data). Returns 0 (the
// face's uv curves freed); -1 after "Error in processing closed face surface %d edges\n"
// (surface id) when they cannot be made, after "Error in removal of seam edge\n" when a seam
// edge cannot be taken out, or when the surface trim fails (the uv curves then stay).
int fit_closed_face_surface(gco_block* block, int face_id);

// The same for faces on any surface, psurfaces included (0 at once only for a face without
// loops); the uv curves are made first when any use lacks one.
int fit_closed_psurface_face(gco_block* block, int face_id);

// [in/out] f: the origins of its uv curves only. uclosed, vclosed: the closed flags; box:
// the surface box. Chains each loop's curves across the periods, moves whole loops lying one
// period outside the box back into it (u pass, then v pass, which stops once a loop was found
// inside the box), and on a surface closed both ways pairs a forward and a backward wrapping
// loop. Uses without a uv curve are passed over. Returns 0.
int align_face_uv_loops_to_period(gco::face* f, int uclosed, int vclosed, const double box[4]);
