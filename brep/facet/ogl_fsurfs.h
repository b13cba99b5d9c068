#pragma once
// The facetted-surface blocks (`ogl_fsurfs`) that the GCO file writer appends after the
// entity records: a fine and a coarse block per free-standing surface (types 7-10), per
// face of a B-rep or open solid (26, 27, in shell order), per facetted solid (28) and per
// pipe primitive (29, kind 7). Pair k is blocks 2k (fine) and 2k + 1 (coarse).
//
// Numbering: while the blocks are built every slot's second id is scratch: -1 for a slot
// that gets no blocks, the index of its first pair for one that does, -2 for a detail whose
// members have been numbered. It keeps the numbering after the build. A slot takes part
// when its id is 0 or more, its header class (realm) is 'm' and its last flag
// (subordinate) is 'n'; detail members need only be live and of class 'm'. A detail used by
// several dittos gets its members' blocks once, at the first ditto met.
//
// A block whose facets would refer to a point index above 32767 (the file holds 16 bits)
// is facetted again at twice the tolerance until it fits (a warning each time); when it
// still does not fit it is left empty with an error. The file layout of a block is
// written by put_facet_surface_block (gco/file_writer.h).

#include <functional>
#include <vector>

#include "gco/block.h"
#include "gco/facet_services.h"
#include "gco/records/fsol.h"

// Largest point index a block may refer to.
constexpr int OGL_MAX_POINT_INDEX = 32767;

// Numbers the entities and fills 2P blocks. [out] *blocks (replaced), *nblocks = 2P.
// Returns 0; -1 with *nblocks 0 and *blocks empty after "Error - cannot allocate ogl_fsurfs
// array\n" when memory runs out. Per-entity failures are reported and leave that entity's
// blocks empty or partial. (The writer reaches it through build_ogl_fsurfs.)
int build_ogl_fsurf_array(gco_block* block, std::vector<face_facet_data>* blocks,
                          int* nblocks);

// The numbering walk over the slots (second ids as above; they must be -1 on entry).
// Returns the pair count P. A ditto whose scale differs from 1 by more than 1e-7 gets
// "Error - non unit scale %f\n" on the screen and is still walked.
int count_ogl_fsurfs(gco_block* block);
// Numbers the members of the detail (type 35, else nothing) and marks it -2. [in/out]
// *pairs. A member ditto's scale error goes to the error printer and the screen.
void count_detail_ogl_fsurfs(gco_block* block, int detail_id, int* pairs);
// For a detail already numbered: numbers nothing, reports the scale of each member ditto
// and walks its detail again when that is marked -2. A ditto path that comes back to a
// detail on it is reported as a cycle and not followed.
void recheck_detail_ogl_fsurfs(gco_block* block, int detail_id, int* pairs);

// Fills the pairs of every slot whose second id k is 0 or more and below the pair count.
// [in/out] *blocks, nblocks entries, emptied records on entry. Returns 0.
int fill_ogl_fsurfs(gco_block* block, std::vector<face_facet_data>* blocks, int nblocks);

// The pipe primitive's B-rep facetted into *d (appended). Always 0; a failed conversion or
// facetting sets run_status.write_status to 1 with its message. Nothing for another slot.
int facet_pipe_primitive(gco_block* block, int pipe_id, face_facet_data* d);

// The facetted solid's triangles appended to *d: its positions (fsol_position_count of the
// vertex layout), uv 0, one loop per facet with indices offset by the former npts, the
// facet's normal, owner 0, no vertex normals. Polygon facets are triangulated on a copy (the
// model's record is not changed). 0, or -1 (*d untouched) when the triangulation or growth
// fails or a facet refers to a point outside the positions.
int append_fsol_facets(const gco::fsol* f, int layout, face_facet_data* d);

// 1 when no facet of d refers to a point index above OGL_MAX_POINT_INDEX, else 0.
int ogl_block_fits(const face_facet_data* d);
// Makes *d fit the file's point-index range: while it does not, the surface facet tolerance
// is doubled (at most 10 times) and refacet fills the emptied *d again, with a warning each
// time; a block that still does not fit is emptied with an error. A null refacet (a block
// that cannot be made again) empties it at once. The run's tolerance is restored.
void fit_ogl_block_index_range(face_facet_data* d, int gco_id,
                               const std::function<void(face_facet_data*)>& refacet);
