#pragma once
// Rewriting a block's curves, surfaces and faces into forms the Parasolid kernel accepts,
// just before its solids are handed over. Three passes in order: curves (explicit knots, no
// negative weights, straight edge curves as lines), solids (ruled surfaces as NURBS, vertex
// loops at poles, flat bilinear patches as planes, revolution faces over half a turn cut in
// two) and faces (small degenerate boundary strips trimmed off, generator ends snapped onto
// the axis, ranges widened to cover their faces). Lengths are millimetres divided by
// run_options.units_factor. Entities made are appended to the block (its count grows).

#include "gco/block.h"

namespace gco {
struct pcurve;
struct psurface;
struct srevolution;
}  // namespace gco

// The three passes; stops at the first nonzero one after "ERROR : while processing curves
// for Parasolid\n" (solids, faces) through progress_error, and returns its code. 0 when all
// succeed. [in/out] block.
int prepare_block_for_parasolid(gco_block* block);

// Curves pass over every B-rep and open solid: generator pcurves of surfaces of revolution
// and tabulated cylinders get explicit knots and no negative weights; straight edge pcurves
// become two-point strings (slot type 3), other edge pcurves get explicit knots or the
// weight fix. Returns 0.
int prepare_curves_for_ps(gco_block* block);

// Solids pass over the B-rep solids (type 26) present at the call. Returns 0; -1 when the
// list of a cut face cannot be allocated (the cuts made so far stay).
int fix_solid_ps(gco_block* block);

// Faces pass over every slot below the count: ruled surfaces of faces as psurfaces, small
// patches of NURBS surfaces, generator ends, ranges of surfaces of revolution and tabulated
// cylinders; every surface of revolution's generator ends snapped. Returns 0.
int prepare_faces_for_ps(gco_block* block);

// A rational pcurve with a negative weight gets the midpoint of every knot span inserted
// once (multiplicity the smaller of its two knots'). Returns 0 (also when nothing was to be
// done); -1 when the knots cannot be grouped or an insertion fails (curve unchanged).
int fix_negative_weights(gco::pcurve* pc);

// Cuts off an end strip of a NURBS psurface (v first, then u) whose control rows and
// surface lie within tol of its boundary while the surface is not small along that whole
// direction. Other kinds and a failing trim leave the surface as it was.
void remove_small_patches(gco::psurface* s, double tol);

// Generator ends of the face's surface of revolution closer than tol to the axis are moved
// onto it (strings and untrimmed pcurves); when neither end is on it and the axis crosses
// the generator's chord inside, the generator is trimmed to the face's u range. Returns 0;
// -1 after "Error in evaluation of srev generator curve\n" (nothing changed) or when the
// face or surface is not usable.
int fix_srev_generator_for_face(gco_block* block, int face_id, double tol);

// The end-snapping step above on a surface of revolution alone. Returns 0; -1 after the
// evaluation message (nothing changed).
int snap_srev_generator_ends(gco::srevolution* s, double tol);

// Widens the surface's u and v ranges to cover the face's uv box with a margin of 5e-5 of
// the face's extent (a closed direction at most to one period). Returns 1 when a range was
// set, 0 when none needed it, -1 for another surface type, no uv box or a failing trim
// (the ranges set before it stay).
int extend_srev_to_face(gco_block* block, int face_id);
int extend_tcyl_to_face(gco_block* block, int face_id);
