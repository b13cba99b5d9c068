#pragma once
// Output names of the NX reader's details, instances and per-part runs, rewritten for the
// target system by the QV_CATIA5_* settings.

#include <string>

// The name (null taken as empty) with QV_CATIA5_NAME_PREFIX before it, the characters of
// QV_CATIA5_OUTCHARS replaced by QV_CATIA5_REPCHAR's first ('-' unset, dropped for "NULL";
// an empty value ends the name there), 7-bit letters re-cased by QV_CATIA5_CASE ('U' or
// 'L'). A result longer than QV_CATIA5_MAX_NAME_LEN is kept whole with a warning.
std::string map_catia5_output_name(const char* name);
