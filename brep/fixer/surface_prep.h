#pragma once
// The solid fixer's surface preparation: every face of the solid is brought to a surface
// that the fixer's solvers handle (psurface, tcylinder, srevolution, plane), nearly regular
// geometry is made exactly regular (face_directions.h), srevolution generators are put into
// one plane through their axis, tcylinder conics made square to their sweep, and plane
// origins moved into their faces. Surface records are replaced or edited in place in their
// slots; a surface shared by several faces is converted once.
//
// prep_tol is absolute (model units); s = 0.1 prep_tol. Trace lines only while fix_debug is
// on.

#include "gco/block.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"

// 0 when every step succeeded, else the sum of the failing (negative) results of the
// direction write-back and the generator alignment. A solid without faces gives 0.
int prepare_fix_surfaces(gco_block* block, int solid, double prep_tol);

// The ruled surface as a psurface between its generators converted within tol (the one of
// lower degree converted again at the higher degree; the first reversed when it runs
// against the second). [out] *out. 0; -1 (with "Error in conversion of ruled surface to
// psurface %d" when the builder fails).
int rsurface_to_psurface_tol(const gco::rsurface* r, double tol, gco::psurface** out);

// A face whose cylinder, cone or torus became an srevolution: the srevolution's u range
// (and for a conic generator its v range) trimmed to the face's parameter box unless the
// box lies inside (0, 1) in u; the face's uv curves are then made again on the trimmed
// surface. 0; -1 when the surface is no srevolution of a conic or string, or a rebuild, the
// box or a trim fails.
int fit_srev_to_face(gco_block* block, int face_id);

// The srevolution's axis ends snapped (coordinates below a = 0.01 prep_tol to 0, coordinates
// of P1 within a of P0's to P0's), then its generator put onto one plane through the axis:
// a conic whose plane holds the axis is made to hold it exactly, else an axis end within a
// of the conic's plane moves onto it; a string or pcurve farther than prep_tol (squared
// distance against the tolerance) from the axis is projected onto the plane through the
// axis and its farthest point when every point lies within a of that plane, points within
// a of the axis put on it and radial offsets within a of the previous point's made equal.
// 0; -1 when the radial direction cannot be made.
int align_srev_generator(gco_block* block, int surf_id, double prep_tol, double s);

// A tcylinder's conic generator whose plane is square to the sweep within prep_tol at its
// rim is made exactly square. Returns 0.
int align_tcyl_conic(gco_block* block, int surf_id, double prep_tol, double s);

// A plane face lying farther from its plane's origin than its own size in u or v gets the
// origin moved to the centre of its parameter box (the plane unchanged) and its uv curves
// shifted to match. Returns 0.
int centre_plane_origin(gco_block* block, int face_id);
