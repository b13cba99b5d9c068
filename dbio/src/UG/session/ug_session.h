#pragma once
// The NX session of the write leg and its target parts: starting NX, the assembly load
// options, creating (from a seed or new) and re-opening a target part, and finding part
// files on the search path.

#include <string>

#include "platform/nxopen/uf_types.h"

// Starts NX Open in this process (once; an initialised session is kept) and, unless
// `nocheck`, sets the kernel's self-intersection check default. [out] status 0 when NX is
// usable. Returns 0, or -1 when NX could not be initialised (reported).
int init_nx_session_ug(int* status);

// Applies the load options file (UGII_LOAD_OPTIONS, else ./load_options.def when it exists;
// its problems are reported and passed over) and switches off loading components, loading
// fully and loading WAVE data. 0, or the status of the assembly-options call that failed.
int set_load_options_ug();

// Part kinds of open_target_part_ug.
constexpr int UG_MASTER_PART = 1;
constexpr int UG_DRAWING_PART = 2;

// Creates the target part `name` (".prt" appended when missing) from the seed the run
// names (seed_assy when assembly_seed, else seed_part; master and drawing parts their
// QV_ seed variables) or as a new part, frees the name first (an earlier file is set aside
// until the run ends, ug_output_files.h), saves, closes and re-opens it, sets the display fit mode 1 to 2 and lowers the distance
// tolerance to 1.001e-05 mm / 3.94e-07 inch. units: 1 metric, 2 English, else the unit
// factor decides (neither mm nor inch: -1 before any NX call). [out] part: the open part.
// 0, or -1 after its messages (the part may stay open). The tolerance found is kept in
// ug_write_state.saved_distance_tolerance. work_file: the part is written under a temporary
// beside the target (work_part_name_ug) and saved under it only when the run ends well
// (save_part_files_ug); the earlier file is not touched meanwhile. Every part a program
// writes is a work file.
int open_target_part_ug(const char* name, int part_kind, int units, bool assembly_seed,
                        tag_t* part, bool work_file = false);

// [out] path: the first <folder>/<base>.<ext> of QV_UG_SEARCH_PATH (the search path list,
// built once in the run) that is a regular file, else `name` itself. Returns 1 when a
// regular file was found (`name` itself counts), else 0.
int find_part_in_search_path_ug(const char* name, std::string* path);
