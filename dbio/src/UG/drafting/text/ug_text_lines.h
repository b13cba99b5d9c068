#pragma once
// Bounded line reading for the text font files.

#include <cstdio>
#include <string>

// The next line of `file` without its line end, cut to its first `limit` bytes (the rest of
// a longer line is passed over, never read as a line of its own). False at the end of the
// file.
bool read_text_file_line(FILE* file, std::string* line, size_t limit);
