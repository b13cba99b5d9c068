#pragma once
// kestrow's write leg: the GCO slots of the run into Parasolid bodies, filed as a text
// transmit file named after the output name.

#include "gco/block.h"

// Writes the slots of the run. [in/out] slots, count: the slot array (allocated with
// new[], room for at least 5 x count slots) and its entity count; the writer may replace
// the array by a larger one, or free it and leave null and 0, and the caller frees what it
// holds afterwards. Returns 0 on success, -1 when the block cannot be prepared or the first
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
