#pragma once
// The last steps of kestrow's part writer: filing the root assembly (or its lone body) as a
// text transmit file, the assembly's mass properties, and the outcome of the whole write.

// Files the assembly under file_name (a known Parasolid suffix is cut off: the file
// interface adds its own), a lone body with its instance transform instead of the assembly,
// then stops the modeller. 0; the kernel's code of a failed transmit (the modeller stays
// running) or of a failed stop.
int file_ps_part(const char* file_name, int assembly);

// The key passed to the kernel for file_name: the name cut at its last '.' when the text
// from there holds one of the Parasolid suffixes, else the name itself.
void ps_part_key(const char* file_name, char* key, int key_size);

// Mass properties of the assembly in the run log (millimetres when the part is small).
// Failures are reported; always 0.
int print_assembly_mprops_ps(int assembly);

// The issue and solid summaries, the screen lines of a write with errors or cut short by
// size, the failure lines, and the result banner. [in] end_index negative when the loop was
// cut short by the file size.
void report_ps_write_outcome(const char* output_name, int instances, int last_status,
                             int filing_result, int failed_entities, int end_index,
                             int file_count);

// The result code of the banner: 3 filing failed, 2 nothing instanced, 0 written with
// errors, 1 written without errors.
int ps_write_result_code(int instances, int last_status, int filing_result,
                         int failed_entities);
