#pragma once
// Face makers of the block (Ppiped) and pyramid B-rep builders. The builders number the
// slots of their scratch block, set the slots' types and make the edges and vertices; the
// routines here only create the surface and face records they are given ids for. New
// records go to the caller through the out pointers (null on failure: nothing is made).
//
// Parameter-space curves are pcurves of kind 'n' with z 0 and weights 1 unless said; a
// straight one has two control points (0, 0) and the step to its end, its start as
// origin, knots 0 and 1, no trimming and every flag off. On a plane (u, v) are the
// offsets along its u and v vectors from its origin.

#include "gco/block.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"

// One planar face of a block: origin, unit edge vectors U and V, lengths Lu and Lv, the
// solid's and the surface's gco_ids, four edge gco_ids (directions 1, 1, -1, -1) and the
// face direction. The plane has normal U x V (not normalised), u vector U and v vector the
// unit vector square to U towards V; the uv loop is (0, 0), (Lu, 0), (Lu + c Lv, s Lv),
// (c Lv, s Lv) with c = U . V and s = |U x V|. [out] *plane_out, *face_out. Returns 0; -1
// for |U x V|^2 < 1e-7 ("  Degenerate plane defined\n" and the uvec, vvec and norm lines
// through progress_error), a missing argument or no memory.
int create_block_face(const double origin[3], const double U[3], const double V[3], double Lu,
                      double Lv, int solid, int surface, const int edges[4], int dirn,
                      gco::plane** plane_out, gco::face** face_out);

// The base face of a pyramid: plane N = X x Y through the profile origin O with axes X and
// Y, one loop of the given edge ids (one per profile curve, directions 1) whose uv curves
// are the profile curves in the plane's coordinates. [out] *side_sign -1 when the apex lies
// on the negative side of N, else 1; the face direction is its negative. Returns 0; -1
// (nothing made, *side_sign untouched) for a profile curve that is neither a string nor a
// pcurve ("Unsupported curve type %d for pyramid\n"), an id outside the block, an empty
// profile or no memory.
int create_pyramid_base_face(const gco::pprmd* pyramid, gco_block* block, int solid, int surface,
                             const int* edges, int* side_sign, gco::plane** plane_out,
                             gco::face** face_out);

// One side face of a pyramid: the ruled psurface (kind 'n', degree 1 in v) from the
// profile curve (row 0, relative to its start point, which is the origin) to the apex
// (row 1), and a face of four uses (directions 1, 1, 1, -1; the callers pass the profile
// edge, the next slanted edge, 0 for the collapsed apex side and this curve's slanted edge)
// around the box u0..u1 by 0..1. A string gives its first segment (degree 1 over 0..1); a
// pcurve its degree, knots, weights and rational flag (u over its first to last knot).
// Returns 0; -1 (nothing made) for another curve type ("Unsupported curve type %d for
// pyramid\n"), a curve without the points it needs, or no memory.
int create_pyramid_side_face(const gco::pprmd* pyramid, const gco_slot* curve, int solid,
                             int surface, const int edges[4], int dirn,
                             gco::psurface** surface_out, gco::face** face_out);

// The first section of the string in plane coordinates ((P - O) . X, (P - O) . Y, 0,
// weight 1): degree 1, knots 0, 1, 2, ..., origin 0, untrimmed, iges type 1, planar.
// Returns 0; -1 (*out untouched) for fewer than two points or no memory.
int string_to_plane_uv_pcurve(const gco::string* s, const double O[3], const double X[3],
                              const double Y[3], gco::pcurve** out);
// The pcurve's control points (origin added) in plane coordinates, weights kept; degree,
// knots and flags copied, origin 0. Returns 0; -1 (*out untouched) for a curve without
// points or knots, or no memory.
int pcurve_to_plane_uv_pcurve(const gco::pcurve* pc, const double O[3], const double X[3],
                              const double Y[3], gco::pcurve** out);
