#pragma once
// The assembly script of the NX read: one translator run per (part, reference set) of the
// valid_refsets list, then one structure read of the top assembly.

// Writes the script named by ug_read_state.assy_script_file in its style (batch: "call"
// and "REM"; shell: "#") from the as_* settings. Model values that could end a line or
// run a command in that style are reported and their line is disabled. 0 always; nothing is
// written without records, without an output folder (as_out_dir; the read status then 1)
// or when the file cannot be made (an earlier script then stays).
int write_assembly_script();
