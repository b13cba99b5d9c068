#pragma once
// The options file: keyword lines read ahead of the command line ("qv_cfile." and a
// suffix, "5a" for every program that reads one), and the merged argument list that the
// keyword parser walks. Lines hold one keyword and at most one value; "*" starts a comment;
// a value holding a blank is passed on in double quotes.

#include <string>
#include <vector>

// The suffix of the options file's name, the same for every program of the suite.
constexpr const char* kOptionsFileSuffix = "5a";

// The options file a candidate names: trailing blanks and then one trailing '\' or '/' are
// removed; a folder gives <folder>/qv_cfile.<suffix>, anything else the candidate itself.
// Returns the path when that names an existing file (not a folder), else "". A null or
// empty candidate gives "".
std::string find_options_file(const char* candidate, const char* suffix);

// Finds the file (the given path, then $QV_CFILE, the working folder, $HOME: the first
// that yields one) and reads its lines (pieces of 511 characters). [out] entries: one
// entry per keyword and one per value, in file order (emptied first). Returns 0 (also when
// no file is found or it cannot be opened: entries then empty), 102 when memory runs out,
// 103 when the file cannot be rewound after counting (a pipe); entries empty on failure.
int read_options_file(const char* path, const char* suffix, std::vector<std::string>& entries);

// The options-file entries of one line (the piece as read, line end included), appended to
// entries: nothing for a blank line or a comment; the keyword; the value when one follows,
// quoted when it holds a blank and is not already quoted at both ends.
void split_options_line(const char* line, std::vector<std::string>& entries);

// The argument list the keyword parser walks: when the command line holds "QV_CFILE" or
// "qv_cfile" (the first one only; its following argument is the candidate path) and the
// options file gives entries, those entries followed by every argument after the program
// name; else the arguments after the program name alone. An options-file error prints
// "Error: processing config file %s\n" and the command line is used alone.
// [out] list (emptied first). Returns 0, or -1 when memory runs out ("Memory allocation
// error\n" printed, list empty).
int merge_options_file_arguments(int argc, char** argv, const char* suffix,
                                 std::vector<std::string>& list);
