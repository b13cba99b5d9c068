#pragma once
// Small file-system helpers: temporary folders and names, file and folder tests, copy,
// move and removal, whole-file reading and writing, line reading of text files, path
// splitting, the readers' search paths and the REZUR font mapping file. Paths use '/'
// as separator; where a helper splits or searches a path it accepts '\\' as well.
// A null path makes every helper return its failure value without touching the disk.

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "framework/generic_map.h"

class Generic_Str_List;
class Generic_Char_Big_Buffer;

// ---- temporary folders, installation, temporary names ---------------------------------
// Four lookups with their own orders serve different callers; only get_temp_dir and
// get_env_temp_dir check that the folder exists.

// First set of QV_TEMP_DIR, QVC_TEMP_DIR, TEMP, TMP; else "/tmp".
std::string get_temp_dir_copy();
// First set of QVC_TEMP_DIR, QV_TEMP_DIR, QV_TMP_DIR, TEMP, TMP; else "/tmp" when it is a
// folder; else none. The first text found is kept for the rest of the process.
std::optional<std::string> get_temp_dir_cached();
// Forgets the text kept by get_temp_dir_cached (tests).
void reset_temp_dir_cache();
// First of QVC_TEMP_DIR, TEMP, TMP longer than one character, else "/tmp"; always ends
// with '/'.
std::string get_temp_dir_path();
// [out] folder from the first of QVC_TEMP_DIR, QVC_TMP_DIR, QV_TEMP_DIR, QV_TMP_DIR, TEMP,
// TMP that get_env_temp_dir accepts, else "/tmp/". Returns 0.
int get_temp_dir(std::string& folder);
// 1 when variable `name` is set, longer than one character and names a folder:
// [out] folder = its value ending in one '/'. Else 0 and folder emptied; a value that is
// not a folder is reported through progress_debug.
int get_env_temp_dir(const char* name, std::string& folder);
// QV_INST when it names a folder; else none.
std::optional<std::string> get_install_dir();
// "<temp>/<name>.<extension>" (or "<temp>/<name>" without extension) from the folder of
// get_temp_dir_cached; none without a temporary folder or name.
std::optional<std::string> make_temp_path(const char* name, const char* extension);
// Makes "<temp>/<subdir>" (one level) when missing; none when it is not a folder
// afterwards; else "<temp>/<subdir>/<name>[.<extension>]".
std::optional<std::string> make_temp_subdir_path(const char* subdir, const char* name, const char* extension);
// "<temp>/<pid>_<name>[.<extension>]".
std::optional<std::string> make_temp_file_name(const char* name, const char* extension);
// As make_temp_subdir_path, the name led by "<pid>_".
std::optional<std::string> make_temp_subdir_file_name(const char* subdir, const char* name,
                                                      const char* extension);
// The folder "<temp>/<pid>_<name>" (null name: empty), emptied: an existing one is
// removed with its content and made again. Its path, or none when it is not a folder
// afterwards or there is no temporary folder.
std::optional<std::string> make_process_temp_dir(const char* name);

// ---- files and folders ------------------------------------------------------------

// 1 when the path names something other than a folder that can be opened for reading.
int util_file_exists(const char* path);
// 0 when stat finds the path (a file or a folder), -1 otherwise (also for null).
int util_stat_file(const char* path);
// Non-zero when the path names a folder (trailing separators ignored, never the first).
int util_is_directory(const char* path);
// 1 for exactly a letter and a colon ("c:"), else 0.
int is_drive_spec(const char* text);
// 0 when the folder exists already; else makes it (one level) and returns non-zero when
// it is a folder afterwards (0 when that failed).
int make_dir(const char* path);
// Makes one folder. 0 and "Dir created OK " on standard output; 1 with the system's
// reason through progress_error when it could not be made.
int qv_create_dir(const char* path);
// [out] text = the system's message for the last error number (errno), empty when it is
// 0. Returns text.
Generic_Char_String& report_last_windows_error(Generic_Char_String& text);
// Removes the folder and everything in it, never following a link (a link inside is
// removed, not its target). 1 when it is gone afterwards; 0 when the path is not a folder
// (a link to a folder is not one), is "" or "/", or could not be removed.
int remove_dir_tree(const char* path);
// Copies source over any existing target. 1 when the copy was made; 0 when an argument
// is null, the source does not exist or the copy failed.
int copy_file(const char* source, const char* target);
// Copies the folder's files and sub-folders, all levels, into target (made when
// missing), replacing files of the same name; links are copied as links. 1 when all of
// it was copied, 0 otherwise.
int copy_dir_tree(const char* source, const char* target);
// Moves source to target, replacing an existing target file. 1 when moved; 0 otherwise
// (the source is then still there).
int move_file(const char* source, const char* target);
// The folder of an existing file (text before its last separator) when that is a
// folder; none otherwise or for a path without separator.
std::optional<std::string> get_file_folder(const char* path);
// The current folder followed by '/'.
Generic_Char_String get_current_dir_string();
// Adds every entry name of the folder ("." and ".." included, in the system's order) to
// `list`: 1. 0 with a message on standard output when it cannot be listed.
int list_dir_entries(const char* folder, Generic_Str_List& list);
// Sum over the folder's files whose name ends with `ending` (exact case; all files when
// null) of size / 1000, counting only files above 1000 bytes; sub-folders too when
// `recurse` is non-zero (links are not followed). 0 when not a folder.
long long get_dir_size_kb(const char* folder, const char* ending, int recurse);
// Size in bytes; 0 when absent.
long long get_file_size(const char* path);
// size / 1000 when the size is above 1000 bytes, else 0.
long long get_file_size_kb(const char* path);
// 0: the time stamp is not read.
long get_file_time(const char* path);
// Seconds since get_file_time when that is above 0, else -1 (so always -1).
long get_file_age(const char* path);

// ---- whole files ------------------------------------------------------------------

// Appends the text (the file is made when missing): 1, or 0 when an argument is null or
// the file cannot be written.
int append_text_to_file(const char* path, const char* text);
// Puts the text (bytes) in front of an existing file's content. The new file is written
// beside it and renamed over it, so on failure (0) the file is untouched; 1 on success.
int prepend_text_to_file(const char* path, const char* text);
int prepend_bytes_to_file(const char* path, const void* bytes, size_t count);

// A replacement for a file, written beside it and put in its place only when complete, so a
// failed write leaves the earlier file (or none) as it was. Through a link, the file the
// link names is replaced and the link stays.
struct replacement_file {
  FILE* file = nullptr;  // open for writing while the replacement is made
  std::string temp;      // "<target>.XXXXXX" in the target's folder (the name cut to fit)
  std::string target;    // the file that commit replaces
};
// Makes the replacement of `path`, empty and open for writing. 0, or -1 (errno kept, r
// empty) when it cannot be made.
int open_replacement_file(const char* path, replacement_file* r);
// Flushes, syncs and closes the replacement, gives it the mode of the file it replaces (else
// 0666 less the umask) and renames it over the target. 0; -1 when a step fails, the
// replacement then removed and the target untouched. r is emptied either way.
int commit_replacement_file(replacement_file* r);
// Closes and removes the replacement; the target stays as it was. r is emptied.
void drop_replacement_file(replacement_file* r);
// Empties `buffer`, then appends the file's lines as read (pieces of at most 1022
// characters, line ends kept). Returns the buffer's count.
int read_text_file_lines(const char* path, Generic_Char_Big_Buffer& buffer);
// As read_text_file_lines, stopping after n pieces.
int read_text_file_head(const char* path, Generic_Char_Big_Buffer& buffer, int n);
// The whole file; none for a missing or empty file.
std::optional<std::string> read_text_file_whole(const char* path);
// The file's bytes; none when it cannot be opened or fully read.
std::optional<std::vector<unsigned char>> read_binary_file(const char* path);
// Number of pieces of at most 1022 characters (lines); 0 when absent.
int count_file_lines(const char* path);

// ---- text files read line by line -------------------------------------------------
// The three error texts are written straight into the progress file while it is open.

// [out] handle. 0, or -1 (handle null) with two error lines in the progress file.
int open_text_file_read(const char* path, FILE** handle);
// Reads one line of at most size - 1 characters into buffer, cut at its first CR or LF.
// 0; -1 at the end of the file; -2 on a read error or a buffer smaller than 2.
int read_text_line(FILE* handle, char* buffer, int size);
// Reads at most 82 characters. When a LF (or the end of the text) lies within them the
// line is cut there and a CR just before it removed; a longer line stays as read and
// goes on with the next call. 0, -1 at the end, -2 on error.
int read_text_line81(FILE* handle, char buffer[83]);
// Back to the start: 0, or -1 with a message.
int rewind_text_file(FILE* handle);
// Closes: 0, or -1 with a message.
int close_text_file_read(FILE* handle);

// ---- paths, search paths, fonts ---------------------------------------------------

// Splits in place: from the end, the first '.' met before any separator ends the base
// and starts the extension; the first separator ('/' or '\\') ends the folder. [out]
// folder and extension are null when absent; base is the whole path without either.
// -1 for a null or empty path, else 0.
int split_file_path(char* path, char** folder, char** base, char** extension);
// Empties the list, then adds each non-empty component between separators ('/' or
// '\\'); bytes outside printable ASCII never start or end a component. Returns the count.
int split_path_components(const char* path, Generic_Str_List& list);

// The readers' search paths, in order.
struct search_path_list {
  int count = 0;
  int capacity = 0;  // grows by 10
  std::vector<std::string> paths;
};
// Fills `list` from the first of: the search_path option, the variable named by
// `variable` (may be null), QV_SEARCH_PATH, RMQ_PATH. A source that names a regular file
// is replaced by its content (one path per line); otherwise paths are separated by ';'.
// Returns the count (0 with warnings when there is no source), -2 on a read error of
// the file, -3 when its read ended early.
int get_search_paths(const char* variable, search_path_list& list);
// Reads the font mapping file named by QV_FONT_MAP_FILE: lines "word int word int"
// (commas count as blanks, '*' starts a comment), taken when the source font is >= -1
// and the target font >= 0. [out] the pairs sorted by source font, count. 0, or -1 with
// errors (read_status 1) when the variable is unset or the file cannot be opened
// (outputs emptied).
int read_font_map_file(std::vector<int>& source_fonts, std::vector<int>& target_fonts, int& count);
