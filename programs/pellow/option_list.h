#pragma once
// The arguments of a publishing configuration appended to the user's options file, so a
// child translation reads both.

// Appends the lines of arguments file `arguments_file` to the existing options file
// `options_file`; in an interactive run a line beginning with "qv_cfile" (any case) and the
// line after it are left out. 0, -1 no options file, -3 arguments file not readable, -4
// options file not writable.
int append_option_list(const char* options_file, const char* arguments_file);
