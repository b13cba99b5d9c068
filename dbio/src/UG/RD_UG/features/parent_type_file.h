#pragma once
// The user parent-type file (QVL_PARENT_TYPE_FILE): lines of a kind name and a parent text
// in single quotes, naming kinds for parent strings the built-in rules miss.

// The kind code (1-21) of the first line of the file at file_path whose quoted text occurs
// in parent_string; 0 when none does, the name is unknown or the file cannot be read.
// A line's text runs from its first quote to its end, less a closing quote; a line
// without a quote is reported and skipped, one with an empty text matches nothing.
int get_parent_type_code(const char* parent_string, const char* file_path);
