#pragma once
// Iso-split face services: the side of an iso line a uv curve lies on, the split
// parameters of a use that mark real crossings in 3D, the use split at those parameters, the
// pulling of split pieces back to their side, and the face assembly.
//
// Direction d: 1 the line u = a, 2 the line v = a; a point's coordinate is its u or v
// accordingly. Side 1: below the line, 2: above. A use is addressed by its position in the
// face's per-use arrays, counted over all loops in order. top: the block's next free id.

#include <cstddef>
#include <vector>

#include "gco/block.h"
#include "brep/faces/split_tables.h"
#include "brep/faces/split_undo.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"

// Side of the curve's control polygon against the band a - e .. a + e. [out] *side, *online
// (1 when every control point lies in the band; the side then follows the curve's run along
// the line: d 1 side 1 when v increases from the first to the last control point, d 2 side 2
// when u increases). Returns 0; -1 (outputs untouched) for a missing curve or control points
// on both sides of the band.
int pcurve_side_of_iso_line(const gco::pcurve* pc, int d, double a, double e, int* side,
                            int* online);

// Keeps of the ascending params of use `pos` (at least two; the use must have an edge) those
// between which the curve leaves the line in 3D (the surface point at a quarter point lies
// farther from its image on the line than from the edge's 3D curve, and more than 1e-5) or
// runs along it the way its start side asks; drops the others pairwise. Returns 0 (also with
// fewer than two parameters or no edge); -1 when an evaluation or projection fails or the
// face, use or edge is not usable (params keep the removals made so far).
int filter_iso_split_params(gco_block* block, int face_id, int pos, int d, double a, double b,
                            std::vector<double>* params);

// For the uses first .. first + added: a piece lying mainly below a has every control point
// more than b above a set to a + 0.9 b; otherwise every one more than b below a set to
// a - 0.9 b. Returns 0; -1 for a face or position range that is not usable (nothing moved).
int clamp_split_pieces_to_iso_side(gco_block* block, int face_id, int first, int added, int d,
                                   double a, double b);

// 1 only while faces of degenerate surfaces are being split for a target system: a split at
// an end of an edge whose piece there collapses on the surface makes that piece a use
// without edge geometry. Process-wide, 0 by default.
extern int degenerate_surface_split_mode;

// Splits use `pos` of loop `domain` at the ascending uv curve parameters given (absolute),
// from the last to the first, with its edge's 3D curve, the edge (new edge T = *top, vertex
// T + 1, curve part T + 2; *top grows by 3 per split) and the mating use (the other face,
// or the other use of a seam edge in the same face). The split point goes onto the line
// (the other coordinate following the tangent, unless the curve runs nearly across it) and
// check_iso_split_param decides each parameter. Both piece ends are set to the split point;
// a pcurve 3D curve gets its piece ends at the point nearest the surface point.
// [in/out] *count: the parameters given, then the splits made; *top. Returns 0; -1 after
// "Error in evaluation of edge curve split point", "Error in evaluation of edge curve
// surface point", "Error in evaluation of geometry curve split point", "Failure in edge
// split parameter check", "Failure to identify matching edgelist edge in split process",
// "Failure in splitting of seam edge next edge", "Failure in splitting of face edge",
// "Failure in splitting of edge geometry curve" or "Failure in splitting of seam edge face"
// (each with a line feed): the faces, edges, curves and vertices are then as at the call,
// the slots from the call's *top on are empty again, *top is as at the call, *count 0.
int split_iso_edge_use_at_params(gco_block* block, int face_id, int* top, int* count,
                                 const double* params, int domain, int pos, int d, double a);

// Whether the split of use `pos` (in `domain`) at uv parameter t (3D curve curve_id, -1
// without an edge, at tc; r: the surface point's distance to that curve; q: the split point
// u, v, z) is made: 1 split; 0 no split, the ends moved onto q instead (the uv curve, trimmed
// at t when t is not its end, and its neighbour's end, trimmed at q's parameter when that
// lies just inside it); -1 when tc lies outside the curve's range or an evaluation fails.
// Rules: tc within 1e-6 of the curve's range from an end gives 0 (any curve type); for a
// pcurve within 100 times that, and for t within 100e-6 of the uv range from an end (with
// an edge), the split is made only when the curve's end point lies at least 2.2 r from the
// point at tc; t within 1e-6 of the uv range from an end gives 0. With the degenerate split
// mode on, a 0 whose uv piece toward the nearer curve end collapses on the surface gives 1.
int check_iso_split_param(gco_block* block, int face_id, int domain, int pos, double t,
                          int curve_id, double tc, double r, const double q[3]);

// Whether the piece t0..t1 of the uv curve collapses on the surface: five points evaluated
// and compared with the first. Returns 1 degenerate (all within dist), 0 not, -1 when an
// evaluation fails. pcurve_is_degenerate_on_surface takes the curve's whole range.
int uv_piece_is_degenerate_on_surface(gco_block* block, int surface_id, gco::pcurve* pc,
                                      double t0, double t1, double dist);
int pcurve_is_degenerate_on_surface(gco_block* block, int surface_id, gco::pcurve* pc,
                                    double dist);

// Replaces the face by one face per side of the line from the table of its n uses (sides 1
// below, 2 above; start and end codes: 1 on the line, 0 or less minus the joined curve's
// index; start and end positions along the line). Each face is one traced loop of the
// face's curves and new edges along the line (the face on the other side takes an edge with
// direction -1), on its own surface copy trimmed to its side (solid 0); the holes go to the
// face of their side that surrounds them. The first face keeps face_id; on a psurface the
// uv curves are moved by the trim's lower value in d. The old surface is deleted when no
// face names it any more. [out] *extra, *ids (new[] array of the extra faces' ids, the
// caller's; null when none); [in/out] *top covers every slot written. Returns 0 (also when
// no curve reaches the line: nothing changed); -1 after the messages of the steps below,
// for a face or table that is not usable, or when a surface copy, vertex or edge cannot be
// made: the face's record, its edges' face ids and the vertices' edge lists are then as at
// the call, the slots written are emptied again (id -1) and *top still covers them.
int assemble_iso_split_faces(gco_block* block, int face_id, int* top, int n, const int* sides,
                             const int* start_codes, const int* end_codes,
                             const double* start_pos, const double* end_pos, int d, double a,
                             int* extra, int** ids);

// Steps of the assembly (the split's undo record u takes every change; a failure is undone
// by the caller through it).

// The next curve of side `side` along the line from position x: the smallest
// (start position - x) f in (0, 1e6) among the curves of that side whose start code is 1, f
// +1 for (side 1, d 1) and (side 2, d 2), else -1 (the side's counter-clockwise way); the
// first on a tie. [out] *next. Returns 0; -1 when there is none.
int find_next_iso_curve(double x, int side, const int* start_codes, const double* start_pos,
                        const int* sides, int n, int d, int* next);

// The loop from curve s through the table: [out] list (curve indices, s first), *nedges (one
// new edge per step along the line); used counts raised. Returns 0; -1 after "Error in split
// face assembly - unlinked gap in boundary\n" or "Error in split face assembly - face not
// closed\n" (n steps; also a join naming a curve outside the table).
int trace_iso_split_loop(int s, const int* start_codes, const int* end_codes,
                         const double* start_pos, const double* end_pos, const int* sides,
                         int n, int d, int* used, std::vector<int>* list, int* nedges);

// The copy of the surface for side `side` (a psurface by copy_partial_psurface, a
// tcylinder, a surface of revolution) at slot *top (*top grows), slot id the surface's,
// trimmed in d to [box min, a] or [a, box max] (a psurface copy open in d). [out] *copy_id,
// shift (u, v lower values). Returns 0; -1 for another surface type or no room, after
// "Error in trimming of split surface\n" when the trim fails.
int copy_iso_split_surface(int side, int d, double a, gco_block* block, int* top, int surface_id,
                           int* copy_id, double shift[2], split_undo* undo);

// The iso curve of the surface at `value` in d, trimmed to min(a, b)..max(a, b) (parameters
// as given) and reversed when a > b, and an edge on it (nface, faces f0, f1, vertices v0,
// v1, slot id 1) added to both vertices' edge lists; slots *top and *top + 1. [out]
// *edge_id. Returns 0; -1 after "Error in generation of surface edge curve\n" or "Error in
// trim of surface edge curve\n", or when a slot or an edge list cannot grow.
int create_iso_surface_edge_curve(double a, double b, double value, int d, int surface_id,
                                  gco_block* block, int* edge_id, int* top, int nface, int v0,
                                  int v1, int f0, int f1, split_undo* undo);

// Use *index of the new face (face_id): the straight uv line at `value` from a to b and the
// table's free edge from vb to va running the other way (taken with direction -1, nface 2,
// sense 0), else a new edge (direction +1, entry (va, vb, +1 or -1, edge, 1) appended).
// *index grows (the caller gives the face room for it). Returns 0; -1 when an edge fails.
int add_iso_split_edge(double a, double b, int va, int vb, double value, int d, gco::face* face,
                       int* index, int face_id, int surface_id, gco_block* block, int* top,
                       std::vector<split_edge_entry>* table, split_undo* undo);

// One new face from curve `start`: in the face's own slot (*entry 0) or a new slot at *top
// (*entry -1; *entry becomes its id), on its side's surface copy, its uses copied from the
// old record and the new edges along the line. [out] shift. Returns 0; -1 after the steps'
// messages or "Error - Out of Memory in Assemble Split Domain\n", and when a use at a
// break has neither edge nor vertex (nor a neighbour with one).
int assemble_split_domain(gco_block* block, int face_id, int* top, int n, const int* sides,
                          const int* start_codes, const int* end_codes, const double* start_pos,
                          const double* end_pos, int d, double value, int start, int* used,
                          int* entry, const gco::face* old,
                          std::vector<split_edge_entry>* table, double shift[2],
                          split_undo* undo);
