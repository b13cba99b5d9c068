#pragma once
// The part files a write run makes, and the earlier files of those names: an earlier file
// is set aside beside its target while the run writes the new part under the target name
// (so every name the run reports and records stays the target's), and comes back when the
// run fails. One run at a time; the list lives in ug_write_state.

#include <string>

// Frees the name `target` for a new part of this run. An earlier regular file is renamed
// beside it (same folder) and kept until end_part_files_ug; a file this run made itself,
// or one that is not a regular file, is deleted. 0 when the name is free, -1 when it is not
// (nothing reported: the caller says what failed).
int free_target_part_name_ug(const std::string& target);

// The name the run writes the part of `target` under: a temporary beside the target named
// for it and this process, removed at SIGINT/SIGTERM, so the target keeps its earlier file
// until end_part_files_ug renames the finished part over it. Temporaries of the target that
// runs no longer running left are removed first. "" when the name cannot be had.
std::string work_part_name_ug(const std::string& target);

// The target a name given by work_part_name_ug stands for, and the work name of a target
// (".prt" added when the name has none); any other name as it is.
std::string target_of_work_part_ug(const std::string& name);
std::string work_of_target_part_ug(const std::string& name);

// The run ended. succeeded: the earlier files set aside are deleted and each work part is
// renamed over its target. Otherwise each target with an earlier file gets it back or keeps
// it (the new part is dropped), with a warning naming the target; a target without one
// keeps what the run wrote. The list is emptied. Returns the
// number of earlier files that could not be put back (each reported; the kept copy stays).
int end_part_files_ug(bool succeeded);
