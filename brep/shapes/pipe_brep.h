#pragma once
// The pipe primitive (psol kind 7, a ppipe) as a closed B-rep solid in a scratch block.
//
// Layers: s = 2 when the inner radius is above 0 and below the outer one (layer 0 the outer
// wall, layer 1 the inner), else 1. Pieces m: the centre-line curves (analytic way: one
// string, or conics only) or the Bezier pieces of split_pipe_centre_line (spline way).
// With E = 4m + 2 edges and V = 2m + 2 vertices per layer and d = 4ms + 5, the slots are:
// 0 the bsolid; 1, 2 the start cap plane and face; 3 + 4(m i + k) + 2h and the slot after
// it the surface and face of layer i, piece k, half h; 4ms + 3, 4ms + 4 the end cap plane and
// face; d + E i + e edge e of layer i; d + E s + E i + e its curve; d + 2E s + V i + v vertex
// v of layer i. 14ms + 6s + 5 slots. Edges of a layer: 4j, 4j + 1 the half circles of
// section j (0..pi from vertex 2j, pi..2 pi from vertex 2j + 1), 4k + 2 and 4k + 3 the seams
// of piece k at angles 0 and pi. The solid is one shell of the faces 2, 4, ..., 4ms + 4.
// Headers as the primitive scratch blocks make them (primitives_brep.h): layer, realm,
// status_flag and visible of the pipe's header, 'n' on slot 0 and 'g' elsewhere; slot 0
// keeps the pipe's id.
//
// A centre line of two or more conics whose sweep closes the turn is a ring: no caps, one
// shell per layer of its 2m side faces, and the block compacted (copy_brep_block) to the
// entities the solid uses.
//
// Every builder here hands over its block only whole: on failure everything it made is
// released and *out is untouched.

#include <cstdint>

#include "brep/shapes/pipe_sections.h"
#include "gco/block.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"

// 1 for the analytic way (one conic, one string other than a single section of more than
// two points, or two or more curves all conics), else 0. For the spline way every string
// among the curves (also a lone string of one section of more than two points) becomes a
// degree-1 pcurve in place in the block (string_to_pcurve; the slot's record and type
// replaced), and that change stays whatever follows; a string that cannot be converted is
// left as it was.
// Ids outside the block count as neither string nor conic.
int classify_pipe_centre_line(int n, const int32_t* ids, gco_block* block);

// [in] pipe_slot: a copy of the pipe's slot (header, id, psol of kind 7 with its ppipe).
// [in/out] block: the centre-line curves (see classify_pipe_centre_line and
// split_pipe_centre_line for the changes made in place). [out] *out: the scratch block
// (count = its slots). Returns 0; -1 for a request that is no pipe or has no curves or a
// radius not above 0 ("Error: pipe radius %g is not positive\n"), or when a step fails (its
// message).
int convert_pipe_to_brep(const gco_slot* pipe_slot, gco_block* block, gco_block* out);
// The analytic way of convert_pipe_to_brep, with the same contract.
int convert_analytic_pipe_to_brep(const gco_slot* pipe_slot, gco_block* block, gco_block* out);

// Cap face on the section plane: a new plane with its coefficients, origin and axes, and a
// face (direction dirn) of s loops, loop i the half circles of radius radii[i] about the
// plane origin as uses of edges[2i], edges[2i + 1] with directions +1, +1 in the first loop
// and -1, -1 (curves reversed) after it. [out] *plane_out, *face_out. Returns 0; -1
// (nothing made) when a record cannot be made.
int build_pipe_cap_face(const gco::plane* plane, int dirn, const double* radii, int s, int solid,
                        int plane_slot, const int* edges, gco::plane** plane_out,
                        gco::face** face_out);

// Side face of one loop of the four edges with directions +1, +1, -1, -1 around the box
// (umin, vmin, umax, vmax): degree-1 uv lines along v = vmin, u = umax, v = vmax, u = umin.
// [out] *out. Returns 0; -1 (nothing made) when a record cannot be made.
int build_pipe_side_face(const double box[4], int solid, int surface_slot, const int edges[4],
                         int dirn, gco::face** out);

// Layout writers: fill the slots of the table above from the layers (whose records they
// take over: the layer entries are nulled as they go into slots). Return 0; -1 when a
// record cannot be made (what was stored stays in the block for its release).
int build_pipe_spline_faces(int m, int s, pipe_layer* layers, gco_block* b);
int build_pipe_spline_edges(int m, int s, pipe_layer* layers, gco_block* b);
int build_pipe_analytic_faces(int m, int s, pipe_layer* layers, gco_block* b);
int build_pipe_analytic_edges(int m, int s, pipe_layer* layers, gco_block* b);
int build_pipe_vertices(int m, int s, const pipe_layer* layers, gco_block* b);

// Closes a full layout whose first and last sections coincide into a ring: caps dropped,
// the last piece's side faces and seams joined to the start sections, one shell per layer,
// then the block compacted with copy_brep_block (count = the entities kept). [in/out] *b.
// Returns 0; -1 when a record cannot be made or the compaction fails (*b then holds the
// partly joined layout, for the caller to release).
int close_pipe_ring(int m, int s, gco_block* b);
