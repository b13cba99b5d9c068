#pragma once
// Open solids handed to the kernel face by face: every face of a solid becomes a one-face
// open solid with its own copies of surface, curves, edges and vertices in a new slot
// array; before that, neighbouring faces on one plane may be merged into one face.
//
// Separated block: 2 x the sum over the solid's faces of (edge and lone-vertex uses + 2 x
// edge uses + 3) slots, all cleared. A separated face takes a run from its base w: w the
// open solid, w + 1 the face, w + 2 the surface, then one curve per distinct edge (first
// use order), the edges in the same order, then the vertices (edge vertices in order of
// first appearance, then the lone vertices as they come; a vertex listed again gets a slot
// with a header of type 0 and no record). The next base is w + 3 + 2 x edges + vertex
// entries.
//
// Face uses: one list over all loops; a positive direction runs from the edge's vertid[0]
// to vertid[1]. Every id read from a record is checked against the block's count before it
// is followed.

#include <vector>

#include "gco/block.h"

// Separates the faces of solid_id (type 26 or 27) whose slot id is not negative, whose
// loops pass check_face_edge_links and which have a loop. With the debug switch on, every
// pair of uses of one edge in a face is listed first ("Face %d has dupicate Edge %d").
// [out] *out: the separated block (capacity its size, count the slots used); *used: the
// base after the last separated face; *left_out (when given): the ids of the faces with a
// slot id not negative that were not separated, in face order. Returns 0; -1 when the
// solid is not a B-rep or open solid (out empty, *used 0) or a surface or curve copy fails
// ("Error trying to copy surface id %d for face id %d" / "Error trying to copy curve id %d
// for face id %d edge"): the failed face's slots are cleared and the later faces are still
// separated.
int separate_brep_faces(gco_block* block, int solid_id, gco_block* out, int* used,
                        std::vector<int>* left_out = nullptr);

// Loop consistency of a face: each edge use names an edge that names the face, vertices
// that name the edge, and starts where the previous use ended. Every fault goes to the run
// log as an error and the checks go on. 0 when none was found; -1 otherwise (also when the
// id names no face).
int check_face_edge_links(gco_block* block, int face_id);

// For a B-rep or open solid: each planar face whose first loop has an edge shared with a
// later-listed planar face G on a parallel plane (G and its plane reversed first when the
// normals are opposite) is merged with G (merge_faces_across_edge), its list position then
// looked at again, and the pairs of opposite uses of one edge taken out of the merged
// face. Returns 0.
int merge_coplanar_faces(gco_block* block, int solid_id);

// Merges the edge's second face B into its first face A where both use the edge in their
// first loop: the first loops joined round the edge (B's uses reversed when the faces'
// senses differ), B's other loops appended, B's edges naming A, B and the edge emptied,
// B leaving its solid's face list ("Solid %d problem in merge" through progress_info when
// the solid's topology check fails afterwards). With opposite senses A's uv curves are
// built, A turned over when its loops then run with a positive area, and its uv curves
// freed. Returns 0 when merged; -1 with nothing changed when the edge does not have two
// different faces using it in their first loops, or memory runs out.
int merge_faces_across_edge(gco_block* block, int edge_id);
