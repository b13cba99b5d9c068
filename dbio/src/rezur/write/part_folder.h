#pragma once
// The part folder: opening a part (folder, list files, CSG history file), switching the
// current part, and removing the temporary files once the part file is made.

#include <cstdio>
#include <string>

#include "dbio/src/rezur/write/c4x_part.h"

namespace rezur_write {

// Parts opened by the current run of the writer main; the writer main sets it to 0, so
// the part of a run takes list number 1.
extern int c4x_part_counter;
// Keywords overwrite and delete_parts (write_options.delete_parts): an existing part in
// the folder is replaced.
extern int& c4x_delete_parts;

// How the CSG history file was made, so that one that received no history can go.
constexpr int kCsgBcdCreated = -3;    // "_bcd" made for it
constexpr int kCsgBcdExisted = -2;    // "_bcd" was there
constexpr int kCsgInPartFolder = -1;  // "_bcd" is not a folder: "csghist" in the part folder
constexpr int kCsgNoFile = -100;      // it could not be created
constexpr int kCsgWritten = 1;        // a CSG history was written into it
extern int csg_history_state;
// Open from the list files' creation until the part file is assembled; null when none.
extern FILE* csg_history_file;

// Longest part folder name: the longest file path (255) less "/_bcd/csghist".
constexpr int kMaxPartFolderLength = 242;

// Creates the part, prepares the folder and its list files, makes it current and gives it
// its record buffers. 0 and *part, or -1 and a null *part (messages said why).
int c4x_open_part(const std::string& folder, c4x_part** part);
// The initialised record, or null when memory runs out.
c4x_part* c4x_new_part(const std::string& folder);
// Creates the folder or replaces the part in it, then creates the list files. 0 or -1.
int c4x_make_part_directory(c4x_part* part);
// The five list files and the CSG history file. 0 (a file that cannot be made keeps the
// handle -1; the first write to it fails).
int c4x_create_list_files(c4x_part* part);
// Makes the part current, closing the list files of the one it replaces. 0.
int c4x_set_current_part(c4x_part* part);
// Reopens, for reading and writing, every list file whose handle is -1.
void c4x_reopen_list_files(c4x_part* part);
// Closes every open list file; its handle becomes -1.
void c4x_close_list_files(c4x_part* part);
// Closes the CSG history file when it is open.
void c4x_close_csg_history_file();
// Deletes the list files, and the CSG history file (with a "_bcd" made for it) when it
// received no history. 0.
int c4x_remove_list_files(c4x_part* part);
// 0, or -1 when memory runs out.
int c4x_alloc_record_buffers(c4x_part* part);
void c4x_free_record_buffers(c4x_part* part);
// Frees the buffers and the record and nulls the pointer (and the current part if it was).
void c4x_free_part(c4x_part** part);
// A part written for the writer main goes into a staging folder of its own beside the part
// folder and replaces what the part folder holds only once it is complete, so a failed
// write (a full disk, every entity refused) leaves an earlier part as it was.
struct c4x_stage {
  std::string target;          // the part folder as the caller gave it
  std::string folder;          // where the part's files are written; "" when none
  bool replaces_part = false;  // the target holds a part (_pd) that overwrite replaces
};

// Checks the part folder as c4x_make_part_directory does (name length, access, a part in it
// without overwrite, part files that could not be replaced), with its messages, but changes
// nothing in it; then makes the staging folder beside it (inside it when its parent takes
// none). 0, or -1 with stage->folder "".
int c4x_begin_stage(const std::string& folder, c4x_stage* stage);
// c4x_open_part on the staging folder (already checked and empty).
int c4x_open_staged_part(const c4x_stage& stage, c4x_part** part);
// Puts the closed part in the part folder's place: a missing part folder becomes the staging
// folder itself; an existing one is exchanged with the staging folder in one step, its files
// that are not part files carried over as links (the staging name then holds the earlier
// folder, for c4x_discard_stage). Where that cannot be (a folder in it other than "_bcd",
// the stage inside it, a file system without the exchange) the files are moved in one by
// one, the part file last, and what the old part had and the new one has not is removed;
// files that are not part files stay either way. 0, or -1 with an error (the staging folder
// is left to c4x_discard_stage).
int c4x_commit_stage(const c4x_stage& stage, int list_number);
// Removes the staging folder with whatever it still holds; the part folder is not touched.
void c4x_discard_stage(c4x_stage* stage);

// Removes the tree below and at path; links are removed, never followed.
void c4x_remove_tree(const std::string& path);
// Removes the staging folders "<prefix><pid>.XXXXXX" in `folder` whose process has ended.
void c4x_remove_stale_stages(const std::string& folder, const std::string& prefix);
// A file a part of this writer consists of ("_pd", "_fd", "_pd.attr", "layexec",
// "csghist", a list file); "_bcd" is its folder for "csghist".
bool c4x_is_part_file_name(const char* name);

// While an assembly is written in a staging folder, that folder stands for its target:
// part folder names below it are checked against, and reported as, the target's. Empty
// names end it.
void c4x_set_folder_alias(const std::string& staged, const std::string& target);
// The path as the user named it: below the staging folder, the target's path in its place.
std::string c4x_shown_path(const std::string& path);

// folder + "/" + name.
std::string c4x_part_path(const std::string& folder, const std::string& name);
// "_TMP4<list number>_LF<slot>".
std::string c4x_list_file_name(int list_number, int slot);

}  // namespace rezur_write
