#pragma once
// kestrow's write leg: the GCO slots of the run into Parasolid bodies, filed as a text
// transmit file named after the output name.

#include <vector>

#include "gco/block.h"

// Writes the slots of the run. [in/out] slots, count: the slot array (allocated with
// new[], room for at least 5 x count slots) and its entity count; the writer may replace
// the array by a larger one and never frees it (not even when the kernel runs out of memory),
// so the caller frees what it holds afterwards. Returns 0 on success, -1 when the block cannot be prepared or the first
// kernel session cannot start, else the kernel's failure code of filing the last part file.
// Sets run_status.write_status on every failure that leaves the output incomplete.
int put_ps_gco_block(const char* output_name, gco_slot** slots, int* count);

// Registers kestrow's file interface with the kernel and starts a session (journal from
// QVC_PS_JOURNAL, roll-back size from QVC_PS_ROLL_SIZE). [in] work: passed to STAMOD.
// 0, or -1 after the failure line.
int start_ps_session(void* work);
// Hands the kernel kestrow's file interface.
void register_ps_frustrum();
// Queries the model size values of the kernel and drops them (a trace point in the call log).
void probe_ps_status(const char* label);

// The size limit from QVC_PS_MAX_SIZE: M x 1000000 for 0 <= M <= 499, else 500000000; 0
// (no limit) when unset.
double ps_max_model_size();
// The roll-back file size from QVC_PS_ROLL_SIZE: R x 1000000 for 1 <= R <= 99, else 10000000.
int ps_rollback_size();
// The name of part file number n (from 1) of output name: "%s-%02d", or "%s-%d" from 100.
void ps_part_file_name(const char* output_name, int n, char* name, int name_size);

// The open-solid path shared by the writer and the detail writer: the fixed open-solid
// writer when ps_fix_osol is on (and ps_use2d off) and the solid's topology checks clean,
// else the plain one. Returns the writer's status; [out] tags: the bodies made.
int open_solid_path_ps(gco_block* block, int id, std::vector<int>* tags);

// Status of nurbs_surface_sheet_ps when no scratch block can be allocated, and when the
// surface cannot be copied into it (each after its failure line).
constexpr int kScratchUnavailable = -901;
constexpr int kSurfaceNotCopied = -902;
// Slots of a scratch block for one NURBS surface.
constexpr int kNurbsScratchSlots = 100;
// A NURBS psurface through a one-face sheet B-rep in a scratch block (allocated on first
// use, emptied before and after): simplified at simplify_tol when simplify is on (and, with
// edge_pass, the block's edges checked after), then written by wr_open_solid_ps.
// [out] tags: the bodies made. Returns the open-solid writer's status, -1 when no sheet
// could be made, or one of the two codes above.
int nurbs_surface_sheet_ps(gco_block* block, int id, gco_block* scratch, double simplify_tol,
                           bool edge_pass, std::vector<int>* tags);
