#pragma once
// The NX edges and faces of a body that stand for a form feature's GCO references, found by
// geometry: parent edges, placement, reference, groove and through-slot faces, and whether a
// chamfer lies the way the source's did. Each routine takes the block, its slot count
// (passed along, not read) and the gco id of the feature's psol; every id read from the
// primitive's records is checked (slot and type) before use, and a bad one fails the step
// as a failed evaluation (-1). Millimetre constants are divided by run_options.units_factor.
// NX failures are reported (report_uf_error) and returned; nothing sets the write-leg error.

#include <vector>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// One NX edge of the body as the edge search sees it. Marks: 0 not found on a candidate
// curve, 1 found away from its ends, 2 at the curve's end of the same side, 3 at the other.
struct ug_body_edge {
  tag_t edge = 0;
  int start_mark = 0, end_mark = 0, mid_mark = 0;
  int matched = -1;  // gco id of the parent edge it lies on; -1 while unmatched
  int bridged = 0;   // 1: added between two matched edges
  int orient = 1;    // +1 along the parent edge, -1 against it
  double start[3] = {0, 0, 0}, end[3] = {0, 0, 0}, mid[3] = {0, 0, 0};
  double limits[2] = {0, 0};
};

// Edge search: mode 0 over all parent edges, 1 over the chain of connected parent edges
// from *ribbon_start (which then moves on by the chain's size). [out] *count, *list (a new
// NX list, the caller's; null when nothing was selected), *orient (one +1/-1 per listed
// edge). body_pos 0 is the first body (diagnostic vertex points with feat_diags, whole
// search only). A variable-radius fillet (kind 30) whose edge is matched reversed in a whole
// search gets that fillet edge's radius-point positions turned into 1 - position. 0, or the
// failing status with count 0, no list and nothing left made. [out] records (optional): the
// body edges with their marks after the search.
int find_feature_edges_ug(gco_block* block, int count, int prim_id, tag_t body, int body_pos,
                          int mode, int* ribbon_start, int* n_found, nx_list_p* list,
                          std::vector<int>* orient, std::vector<ug_body_edge>* records = nullptr);

// The parent edges' curves written to the part, named "F%dE%d" and coloured 4; a curve that
// cannot be written is skipped. The status of the last NX call.
int file_reference_edges_ug(gco_block* block, int count, int prim_id);

// The planar face of body (or of a feature's body) nearest the location. 0 with the face;
// -9999 when none lies within 0.1 mm; -1 for a tag that is no body or feature; else the
// failing status.
int find_placement_face_ug(gco_block* block, int count, int prim_id, tag_t body, tag_t* face);

// The body faces nearest the feature's reference faces (limit entities, else its faces):
// one per distinct reference centre. [out] *flag 1 when a face lies over 10 mm from every
// centre or fewer faces than centres were found (warned); *faces a new list, the caller's.
int find_feature_faces_ug(gco_block* block, int count, int prim_id, tag_t body, int* flag,
                          nx_list_p* faces);

// The cylindrical or conical face a groove cuts (0 with face 0 when the body has none). -1
// for a bad body tag or a groove surface that is neither cylinder nor cone.
int find_groove_face_ug(gco_block* block, int count, int prim_id, tag_t body, tag_t* face);

// The two faces nearest the slot's middle along its x direction.
int find_slot_thru_faces_ug(gco_block* block, int count, int prim_id, tag_t body, tag_t* face1,
                            tag_t* face2);

// Compares the chamfer made (the NX feature in the psol slot's second id) with the source
// faces of the ribbon's edges. [out] *flip 1 or 0 keep it, -1 invert it; 1 unchecked when
// the feature has fewer faces than the ribbon needs.
int check_chamfer_flip_ug(gco_block* block, int count, int prim_id, int ribbon_start,
                          int ribbon_count, int* flip);
