#pragma once
// Surface and face makers of the Vase (revolved profile) B-rep builder. The builder chooses
// the layout and numbers the slots, edges and vertices of its scratch block; the routines
// here make the records it has ids for. New records go to the caller through the out
// pointers; on failure nothing is made and the out pointers are untouched.
//
// The profile lies in the plane of the contour definition's frame (origin O, x axis X, y
// axis Y); the axis runs from the axis point A along the unit vector V. A surface of
// revolution has u along its generator (the generator's own range u0..u1) and v the angle.
// Parameter-space curves on planes are in the plane's (u, v) offsets from its origin:
// straight edges are degree-1 pcurves of two control points (knots 0 and 1, origin 0),
// circles the rational arcs of uv_arc_pcurve (brep/shapes/sweep_numerics.h).

#include <vector>

#include "gco/block.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "geometry/transforms/gco_transform.h"

// [out] *out: the straight uv edge from (u0, v0) to (u1, v1). Returns 0; -1 (*out untouched)
// when the record cannot be made.
int straight_uv_pcurve(double u0, double v0, double u1, double v1, gco::pcurve** out);

// Face-making steps shared with the pipe, cylinder and cone faces.
// Frees every curve of the list and nulls the entries.
void free_uv_curve_list(std::vector<gco::pcurve*>& curves);
// [out] *out: a face (mode 2100) of loop_sizes.size() loops holding, loop after loop, the
// uses, their directions and uv curves. The curves are handed over on success (entries
// nulled) and freed on failure. Returns 0; -1 (no face) for a missing curve, sizes that do
// not match or no memory.
int make_face_with_loops(int solid, int surface, int dirn, const std::vector<int>& loop_sizes,
                         const std::vector<int>& uses, const std::vector<int>& dirs,
                         std::vector<gco::pcurve*>& curves, gco::face** out);
// [out] *out: a face of one loop of the four edges (directions dirs) around the uv box
// u0..u1 by v0..v1: (u0, v0) to (u1, v0), to (u1, v1), to (u0, v1), back to (u0, v0).
// Returns 0; -1 (no face) when a record cannot be made.
int uv_rectangle_face(double u0, double u1, double v0, double v1, int solid, int surface,
                      const int edges[4], const int dirs[4], int dirn, gco::face** out);

// [out] *flag: 1 when the slot holds a string of exactly one section of two points whose
// difference has |d . V| < 0.001 (a segment square to the axis V), else 0 (also for a
// missing argument or record).
void profile_segment_square_to_axis(const double V[3], const gco_slot* curve, int* flag);

// The band a profile curve sweeps from angle start to end: a surface of revolution about
// the axis string A to A + V whose generator is a copy of the curve (an arc for an arc
// conic or for a pcurve that pcurve_to_arc takes for one within 0.001 / units_factor, u
// over its angles; a string over 0..1; another pcurve over get_pcurve_extents), and a
// face of one loop of the four edges (directions 1, 1, -1, -1) around the uv box u0..u1 by
// start..end, starting at (u0, start). [out] *surface_out, *face_out. Returns 0; -1
// (nothing made) for another curve ("Unsupported srev generator type %d\n" with its type
// code), a missing argument or record, or no memory.
int create_srev_profile_face(const gco::prswp* vase, const gco_slot* curve, double start,
                             double end, int solid, int surface, const int edges[4], int dirn,
                             gco::srevolution** surface_out, gco::face** face_out);

// The end face of a partial turn of a closed profile, in the profile plane moved by M (a
// point p maps to p M + T): plane origin O M + T, u vector X M, v vector Y M, normal
// (X x Y) M, d = -(normal . origin); one loop of the given edges (one per profile curve,
// directions 1), whose uv curves are the profile curves in the unmoved frame (O, X, Y):
// strings and pcurves as such, conics through their rational pcurve. [in] curve_ids: count
// profile curve gco_ids. [out] *plane_out, *face_out. Returns 0; -1 (nothing made) when a
// conic cannot be converted, for another curve type ("Unsupported curve type %d\n"), an id
// outside the block, a missing profile or no memory.
int create_profile_end_face(const gco::prswp* vase, gco_block* block, const int* curve_ids,
                            int count, int dirn, int solid, int surface, const int* edges,
                            const gco_transform& M, gco::plane** plane_out,
                            gco::face** face_out);

// The end face of a partial turn of an open profile closed by straight segments: the plane
// as above and one loop of, in order, the leading segment (when close_first is 1), the
// profile curves, the trailing segment (when close_last is 1) and the final segment along
// the axis: close_first + count + close_last + 1 edges, directions 1 except -1 for the
// trailing segment. The segments are strings given by the caller (their first section). [in]
// edges: that many gco_ids. Returns 0; -1 (nothing made) as above, or for a missing final
// segment or a missing closing segment that the flags ask for.
int create_open_profile_end_face(const gco::prswp* vase, gco_block* block, const int* curve_ids,
                                 int count, int dirn, int close_first, int close_last,
                                 const gco::string* leading, const gco::string* trailing,
                                 const gco::string* final_segment, int solid, int surface,
                                 const int* edges, const gco_transform& M,
                                 gco::plane** plane_out, gco::face** face_out);

// The disc a profile end point P off the axis sweeps in a full turn: centre C = A + s V
// (s = (P - A) . V), radius r = (P - A) . X for the unit radial direction X; plane origin C,
// normal V, u vector X, v vector V x X, d = -(V . C); one loop of the two edges (directions
// 1, 1) with the upper then the lower half circle of radius r. Returns 0; -1 (nothing made)
// for a missing argument or no memory.
int create_revolved_end_disc(const gco::prswp* vase, int solid, int surface, const int edges[2],
                             int dirn, const double P[3], const double X[3],
                             gco::plane** plane_out, gco::face** face_out);

// The sector a profile segment from P square to the axis sweeps from angle a to b: the plane
// of the disc, R = |P - C|, one loop of the three edges (directions 1, 1, -1) with the uv
// curves (0, 0) to (R cos a, R sin a), the arc of radius R from a to b, and (R cos b, R sin b)
// to (0, 0). Returns 0; -1 (nothing made) for a zero sweep, a missing argument or no memory.
int create_revolved_end_sector(const gco::prswp* vase, int solid, int surface,
                               const int edges[3], int dirn, double a, double b,
                               const double P[3], const double X[3], gco::plane** plane_out,
                               gco::face** face_out);
