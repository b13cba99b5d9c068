#pragma once
// The files pellow's in-session actions work with: the output folder and file base of the
// displayed part, the installation's run script, the child translation's progress file
// merged into the session's, the options file of a leg's argument list and the panel's
// options file made into that form.

#include <string>
#include <vector>

// [out] folder: QV_OUT_DIR when set and a folder, else the part's folder (not in upload
// mode, nx_read_options.upload_tdp 2), else the temporary folder; it ends in '/'. [out]
// base: the part's file name without folder, cut at its first '.' after the first
// character; for a name beginning with '@' or '%' (database, item, revision) the component
// before the last separator, with one separator the text before it, with none the whole
// name. Once per session, not in upload mode, QV_OUT_DIR is seeded from the cache file
// "nx_outDir.txt" when unset. Sets QV_OUT_DIR to the folder and writes it to that cache
// file; returns the write's result (0, or -1).
int get_output_dir_spec(const char* part_name, std::string& folder, std::string& base);
// Lets the next get_output_dir_spec seed QV_OUT_DIR again, as in a new session (tests).
void reset_output_dir_seed();

// [out] path: "<folder>/wendrill.cmd", the folder QVC_LOAD_LIB, else QV_INST + "/bin",
// else the folder "bin" beside pellow's module. 0 when the file exists, -1 otherwise (a
// line on the screen says which path was looked for).
int locate_run_script(std::string& path);

// What the name of an output held before a translation: a run script that ends well may
// still have written nothing, leaving an earlier run's output in place.
struct output_stamp {
  bool present = false;
  unsigned long long device = 0, inode = 0, size = 0;
  long long modified_s = 0, modified_ns = 0, changed_s = 0, changed_ns = 0;
};
output_stamp stamp_output(const std::string& path);
// True when `path` names a file or folder that is not the one `before` found, unchanged:
// a new one, or that one written since.
bool written_since(const output_stamp& before, const std::string& path);

// Set when merge_child_progress_file found no child progress file to merge; a merge that
// opens its file clears it.
extern int child_progress_missing;

// Appends the child's progress file at `path` (write-leg code `write_leg_code`) line by
// line to the session's progress file: its first run of lines holding "gco id " becomes one
// information line with their count, later such lines stay; in the XML form lines holding
// "xml version" are left out and the child's root element is renamed with "_write"; the
// session's run log is then closed in the XML form (progress_end). A file that cannot be
// opened gives "Error opening %d progress file '%s'\n" and sets child_progress_missing.
// Returns 0.
int merge_child_progress_file(const char* path, int write_leg_code);

// When argv[index] is "qv_ifile" or "QV_IFILE" and a file name follows it: [out] out is
// argv[0], the items of that options file (one keyword and at most one value a line, a
// line in double quotes one item, '*' starting a comment; the surrounding quotes are not
// kept, as the items are arguments), then the arguments after the file name. 0; 101 the
// file cannot be opened ("File %s cannot be opened\n" on the screen when `messages` is
// set); 102 no memory; 103 the file cannot be read (a folder, a read error, over 16 MiB);
// 104 no such pair at `index`. out is emptied on failure.
int expand_options_list(int argc, char** argv, int index, int messages,
                        std::vector<std::string>& out);

// The panel's options file put into the options-file form: blanks and control characters
// cut from the end of every line, every line kept, written beside the file and renamed
// over it. 0, or -1 when it cannot be read (or is over 16 MiB) or written (the file is then
// as it was).
int conv_java_options_to_qvifile2(const char* path);
