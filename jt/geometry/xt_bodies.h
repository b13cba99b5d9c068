#pragma once
// Parasolid bodies in JT parts (B-rep type XT): B-rep solids, open solids, primitive solids
// and free surfaces of a leaf part become kernel bodies through the Parasolid bridge and the
// builder, and their tags the part's XT bodies. The writers themselves are declared with the
// other geometry writers (jt_writers.h); here are the run-wide counters, the part mapping
// table they add to, the merge, the XT_ENTITY_ID read-back and the body check reports.
//
// The solid list is bsolid_results and the open-solid counts open_solid_counts
// (gco/solid_summary.h): print_solid_summary prints both at the end of the run.

#include <vector>

#include "gco/block.h"
#include "platform/parasolid/pk.h"

class JtkPart;
class Generic_Int_Graph;

// Running numbers of the B-rep and open solids handed to the XT writers (for the range
// keywords), from 0.
struct xt_body_counters {
  int solids = 0;
  int open_solids = 0;
};
extern xt_body_counters xt_counters;

// The counters back to 0 (start of a run, tests). The solid list and the open-solid counts
// are reset with reset_solid_results.
void reset_xt_body_state();

// Room reserved for the body tags of a solid of face_count faces: 20000 below 1000 faces,
// 10 per face below 10000, 5 per face below 50000, else 2 per face. The tags are kept in a
// std::vector, so a route that makes more bodies than this still fits.
int xt_tag_buffer_size(int face_count);

// 1 when the tag is a live body of the kernel session, else 0: the check the JT toolkit
// makes of an XT body, which the host running both sessions installs.
int xt_tag_is_live_body(int tag);

// The part's XT bodies: the first one set, later ones added. 1, or the toolkit's 0 (a tag
// that is no live body among its refusals, once the host installed xt_tag_is_live_body).
int attach_xt_body(JtkPart* part, int body);

// MERGEN on the body; its lines ("INFO : Entities merged via MERGEN on tag %d \n", nothing
// for 48, else "INFO : Return code %d from MERGEN call for BODY tag %d \n"). MERGEN's code.
int merge_body_entities(int body);

// The he_id the bridge stored on a face or edge (first integer of its last XT_ENTITY_ID
// attribute); -1 when it has none (silently), or after one error line when a kernel call
// fails or the definition was never made.
int get_xt_entity_id(int entity);

// The body listing: face and edge counts, then "EDGE %d ID %d PS Tag %d\n" per edge (from 0).
void list_xt_body(int body);

// PK_BODY_check on the body: version 5, at most 10 faults, the normal settings; with
// validate_XT_plus at most 200 faults and the extended first and thirteenth settings. The
// open-solid check always takes the normal ones. [out] the faults (emptied first) and their
// count. The kernel's code.
int check_xt_body(int body, int* fault_count, std::vector<PK_check_fault_t>* faults);
int check_xt_open_body(int body, int* fault_count, std::vector<PK_check_fault_t>* faults);

// The name printed for a fault state ("normnal" kept as the kernel spells it); null for a
// state without one.
const char* xt_fault_state_name(int state);

// Checks every XT body of the part, in order, and reports under the solid's gco id:
// "Validate GCO Solid %d - Checked Okay\n", or "... - Checked %d Faults\n" and a line per
// fault. The open-solid form says "Validate GCO Open Solid %d".
void report_xt_body_check(int solid_id, JtkPart* part);
void report_xt_open_body_check(int solid_id, JtkPart* part);
