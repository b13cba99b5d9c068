#pragma once
// The solid passes the JT export runs on the block before the tree: facetted solids become
// B-rep solids of planar faces, and the fix-up mends or replaces the B-rep and open solids
// that JT could not take. They sit beside the run-wide tables they fill (the detail of an
// entity, the packed colour, the split-solid lists).

#include <string>

#include "gco/block.h"

// Facetted solids (28, with their own record) among the slots after start_slot and below
// slot_limit become B-rep solids (build_brep_from_fsol), appended to the block: the new
// solid joins the end of the member list of the detail that lists the facetted solid (mark
// 'g'; else it keeps 'n') and takes its colour. Each facetted solid met, converted or not
// appended, gets slot id -1 with "FSOL [%d] REMOVED he-id = -1\n"; one that cannot be built
// stays. A negative start_slot starts at slot 0 after "Converting FSOL -> BREP ...\n".
// Returns 0.
int convert_fsols_to_brep(gco_block* block, int slot_limit, int start_slot);
// 1 with rgb the red, green and blue fractions of the entity's COLOUR attribute when its
// colour system converts; 0 otherwise.
int get_fsol_rgb(gco_block* block, int fsol_id, double rgb[3]);

// The fix-up phase ("fixup"; off with "no_fixup", "-catia5", "-solidworks2013"): faces whose
// parameter-space boundary cannot be built leave their solids, solids with a corrupt face
// are dropped, and a solid that fails the face validation is replaced by one-face solids.
// [in/out] *failures: one more for each solid dropped or not fixed. Every face omitted or
// not omitted and every solid not fixed sets the write status. Returns 1 when the phase is
// off ("User has selected to omit the fixup phase\n"), else 0.
int fix_solids_for_jt(gco_block* block, int* failures);
// The replacement of a solid that failed the face validation: the first multi-face solid of
// copy (the solid's copy_brep_block copy) gives up its faces as one-face solids, which are
// appended to the block; the split-solid lists get them (not under a hierarchy-collapse
// mode), and the first live detail that listed the solid lists them after its other
// members (mark 'g'). 0; -1 after the step that failed was reported and counted in
// *failures (a copy of only one-face solids: "Face processing failure - single face
// omitted\n").
int replace_solid_by_face_solids(gco_block* block, int solid_id, gco_block* copy, int* failures);
// The MPARTNAME (else TAG) text of the last live detail that lists the solid; "" when none
// has either, and for a negative id.
std::string get_solid_detail_name(gco_block* block, int solid_id);
// 0 when the detail's member list holds gco_id, -1 otherwise (also for a slot that is no
// detail).
int detail_lists_entity(gco_block* block, int detail_id, int gco_id);
// One one-face solid appended for each face of the solid (all shells, in order), each face's
// vertices refitted. 0; -1 for an entity that is no B-rep or open solid, and after the first
// face that cannot be extracted ("Error in extract - cannot extract face id %d of solid\n";
// the slots of that face removed, those of the faces before it kept).
int extract_solid_faces(gco_block* block, int solid_id);
// One one-face solid of the face appended to the block. [out] *solid_id. 0, or the failure
// code with every slot appended during the call removed and the count put back.
int try_extract_face(gco_block* block, int face_id, int* solid_id);
// Refits, at the start vertex of every edge use with a positive edge id, the edges meeting
// there, within 0.001 / unit factor (0.001 for a unit factor of magnitude 0.01 or less).
// -1 when the slot is no face or has no record; else 0.
int refit_face_vertices(gco_block* block, int face_id);
