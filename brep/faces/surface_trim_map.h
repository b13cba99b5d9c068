#pragma once
// Small surface and uv-curve operations of the split faces: trimming a surface entity to a
// parameter range without the guard at collapsed sides, a copy of a NURBS psurface that
// keeps only the spans a parameter box needs, carrying a face's uv curves from one
// parameter box to another, and the points of a straight string at given parameters.
//
// Parameter box: umin, vmin, umax, vmax.

#include "gco/block.h"
#include "gco/records/face.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"

// Trims the surface at gco_id to start..end in u (v) by its type: psurface by knot
// insertion to the range asked for even next to a collapsed side (trim_psurface_u / _v),
// tabulated cylinder (u: its generator, v: trim_tcylinder), surface of revolution (generator
// / angles), ruled surface (u only). Planes, cylinders, cones, spheres and tori: 0, nothing
// done. Returns the trim's result (0; -1, the trim's own message, the surface as it was);
// -1 without a message for another type, a ruled surface in v or an id outside the block.
int trim_surface_u_raw(gco_block* block, int gco_id, double start, double end);
int trim_surface_v_raw(gco_block* block, int gco_id, double start, double end);

// A new psurface for the box u a..b, v c..d (the caller's, free_psurface): kinds other
// than 'n', and nets without spans wholly outside the box, give copy_psurface of s. With
// spans to drop, the reduced net is cut to the box (psurface_trim_u / _v) and the result is
// copy_psurface of s all the same: the reduced net's knot vector no longer starts clamped,
// so only a whole copy evaluates like s everywhere. Null after GCO error 1 for
// "copy_partial_psurface" when s is not a psurface, or when memory runs out.
gco::psurface* copy_partial_psurface(gco::psurface* s, double a, double b, double c, double d);

// Carries every uv curve of the face from box src to box dst in u (direction 1), v (2) or
// both (3): x -> (x - src.umin) (dst width / src width) + dst.umin, and the same in v. Each
// curve keeps the form origin + relative points (new u origin: the image of the first
// control point's u; new v origin: that of the second control point's v). Returns 0; -1
// with nothing changed for a source range narrower than 1e-6 or a bad direction.
int map_face_uv_curves(gco::face* f, int direction, const double src[4], const double dst[4]);

// [out] points (3 per parameter): P0 + (P1 - P0) t_i with P0, P1 the first two points of
// the string's first section. Nothing written for a string without two points.
void string_line_points(const gco::string* s, int count, const double* params, double* points);
