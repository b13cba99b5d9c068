#pragma once
// The part files a write run makes: each is written under a work name beside its target,
// which keeps its earlier file until the part is saved under the target name whole. One run
// at a time; the list lives in ug_write_state.

#include <string>

// Frees the name `target` for a new part written under it (open_target_part_ug without
// work_file; no program part is now). An earlier regular file is renamed
// beside it (same folder) and kept until end_part_files_ug; a file this run made itself,
// or one that is not a regular file, is deleted. 0 when the name is free, -1 when it is not
// (nothing reported: the caller says what failed).
int free_target_part_name_ug(const std::string& target);

// The name the run writes the part of `target` under: a temporary beside the target named
// for it and this process, removed at SIGINT/SIGTERM, so the target keeps its earlier file
// until save_part_files_ug saves the finished part under it. Temporaries of the target that
// runs no longer running left are removed first (and an earlier file an older run set aside
// is put back). "" when the name cannot be had.
std::string work_part_name_ug(const std::string& target);

// The target a name given by work_part_name_ug stands for, and the work name of a target
// (".prt" added when the name has none); any other name as it is.
std::string target_of_work_part_ug(const std::string& name);
std::string work_of_target_part_ug(const std::string& name);

// The run's parts are written, still loaded: each to be kept (all when succeeded, else those
// whose target had no earlier file) is opened from its work file if need be, then, children
// first, saved under its target name (its loaded parents then name the target) and its work
// file removed. Returns the number of parts that could not be saved (each reported; the
// target keeps its earlier file).
int save_part_files_ug(bool succeeded);

// The run ended. succeeded: each work part not saved under its target is renamed over it,
// and the earlier files set aside are deleted. Otherwise each target with an earlier file
// keeps it or gets it back (the new part is dropped), with a warning naming the target; a
// target without one keeps what the run wrote. The list is emptied. Returns the number of
// targets that could not be replaced or given back (each reported; a kept copy stays).
int end_part_files_ug(bool succeeded);
