#pragma once
// The assembly folder replaced whole: the new folder is written in a staging folder beside
// the target (".<name>.new.<pid>.XXXXXX") and swapped with the earlier one in one step
// (renameat2 with RENAME_EXCHANGE), so a run that fails or is killed at any moment leaves
// either the whole earlier folder or the whole new one. The earlier folder may hold only
// what assembly and part writes make; every part in it is replaced (or, for parts the new
// assembly has not, removed) only under overwrite.

#include <string>
#include <vector>

namespace rezur_write {

struct assembly_stage {
  std::string target;                    // the assembly folder (a link resolved)
  std::string shown;                     // the folder as the caller named it
  std::string folder;                    // the staging folder; "" when none
  bool replaces = false;                 // the target folder exists
  std::vector<std::string> earlier_parts;  // parts in it: "" the folder itself, else a sub-folder
};

// Checks the target (a folder we may write, holding nothing that no assembly or part write
// made) and makes the staging folder beside it; removes the staging folders killed runs
// left there. While the stage is open its folder stands for the target in part names
// (c4x_set_folder_alias). 0, or -1 with the error lines written and nothing changed.
int begin_assembly_stage(const std::string& output, assembly_stage* stage);
// The overwrite rule against the earlier folder: 0, or -1 after the lines naming each part
// in it when overwrite is off.
int check_assembly_overwrite(const assembly_stage& stage);
// Under overwrite, a line for each part of the earlier folder: replaced when it is among
// `parts` (the new assembly's part folders below the assembly folder), else removed.
void report_earlier_parts(const assembly_stage& stage, const std::vector<std::string>& parts);
// Puts the staging folder in the target's place and removes the earlier folder. 0, or -1
// with an error (a file system that refuses the exchange included): the earlier folder is
// kept and the staging folder removed.
int commit_assembly_stage(assembly_stage* stage);
// Removes the staging folder and ends the alias; the target is not touched.
void discard_assembly_stage(assembly_stage* stage);

}  // namespace rezur_write
