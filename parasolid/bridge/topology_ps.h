#pragma once
// The whole topology of a GCO B-rep in one kernel call (CRTOBY), before any geometry is
// attached.
//
// Numbering: every body, shell, face, loop, edge and vertex gets an identifier from 1: the
// body; the shells in the solid's order; the faces shell after shell; the loops face after
// face; the edges as first met along the loop child lists; then the vertices, the lone
// vertices of vertex loops first (as met), then the edge ends (start, end, edge after edge).
// A loop lists its edges as identifier x face dirn x use direction, in reverse use order for
// a face with dirn < 0; a loop of one use with a negative edge id lists that lone vertex;
// other uses with id 0 or below are left out. An edge lists its start and end vertex (one
// when they are the same).
//
// Results on success: tags[i] is the kernel tag of identifier i + 1 (body, shells, faces,
// loops, edges, vertices; exactly 1 + shells + faces + loops + edges + vertices of them),
// edge_ids the edge gco ids in edge-identifier order, vertex_ids the vertex gco ids in
// vertex-identifier order, and the counts. On failure the vectors are empty and the counts
// 0; kernel lists already made stay in the session. The error word is ps_error_word.
//
// Before any kernel call the solid's records are checked: a solid slot that holds no B-rep
// record, shell face counts that do not add up, a face listed twice, an id that names no
// slot of the block or a slot of the wrong kind (face, edge, vertex) is refused with a
// message and -1.

#include <vector>

#include "gco/block.h"

// Topology of the B-rep solid in slot solid_id (type 26; its record read as a B-rep record
// whatever the header says between 26 and 27): CRTOBY with option 15201. 0, or -1 (a refused
// record, a loop without a child "Face %d heid %d has no edges !", a face without loops
// "Error in edge-vertex topology %d %d", a kernel list failure, or a CRTOBY refusal reported
// by report_topology_fault_ps).
int create_brep_topology_ps(gco_block* block, int solid_id, std::vector<int>* tags,
                            std::vector<int>* edge_ids, std::vector<int>* vertex_ids, int* nfaces,
                            int* nloops, int* nedges, int* nverts);

// Topology of the open solid in slot 0 of a scratch block: each closed chain of boundary
// edges (edges with one face) becomes an extra face, added to the block's next free slot
// and to the solid's first shell, CRTOBY runs with option 15202, and PIERCE removes the
// extra faces again. The tags, ids and counts returned leave the extra faces and their
// loops out. The added slots and face ids stay in the scratch block. 0 or -1 as above (a
// loop without a child fails without a message; "Error %d in piercing face (tag %d)").
int create_open_solid_topology_ps(gco_block* scratch, std::vector<int>* tags,
                                  std::vector<int>* edge_ids, std::vector<int>* vertex_ids,
                                  int* nfaces, int* nloops, int* nedges, int* nverts);

// Explains a CRTOBY refusal in the run log: the error word, or the state with its line and
// the identifier it names; for a non-manifold vertex (15116) also the vertex's position,
// its edges and their faces, and its neighbours in vertex_ids (nverts gco ids; the vertex
// of identifier last_edge_id + k is vertex_ids[k - 1]). Prints only; returns 0.
int report_topology_fault_ps(int error_word, int state, int bad_id, int nverts,
                             const int* vertex_ids, int last_edge_id, gco_block* block);
