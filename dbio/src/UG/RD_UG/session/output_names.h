#pragma once
// Output names of the NX reader's details, instances and per-part runs, rewritten for the
// target system by the QV_CATIA5_* settings.

#include <string>

#include "gco/block.h"

// The name (null taken as empty) with QV_CATIA5_NAME_PREFIX before it, the characters of
// QV_CATIA5_OUTCHARS replaced by QV_CATIA5_REPCHAR's first ('-' unset, dropped for "NULL";
// an empty value ends the name there), 7-bit letters re-cased by QV_CATIA5_CASE ('U' or
// 'L'). A result longer than QV_CATIA5_MAX_NAME_LEN is kept whole with a warning.
std::string map_catia5_output_name(const char* name);

// Names the detail at gco_id after its part: REFASSYNAME (the path as given), MPARTNAME (the
// mapped base name without ".prt") and its tag, which is what follows the top part's base
// name in the part's base name, else the mapped name. The result of adding the tag: 0, or
// non-zero (-2 when the detail has a name already).
int set_detail_names(const char* part_path, const char* top_path, gco_block* block, int gco_id);
// Adds the REFERENCE_SET attribute (the reference set the part is used through) to the
// detail. 0, or non-zero when it could not be added.
int add_reference_set_attr(const char* refset_name, gco_block* block, int gco_id);
