#pragma once
// Reference sets of the current part by name, and the table of the parts an assembly read
// made into details and dittos.

#include "platform/nxopen/uf_types.h"

// The reference set of that exact name among the current part's reference sets; failing
// that, the first reference set of the name among all objects of it. 0 (with "Error getting
// ref set info") when there is none.
tag_t find_reference_set_by_name(const char* name);
// Prints the "Part Processing Summary" table of the part structure list (nothing when it is
// empty): per part its dittos, detail, file name and reference set.
void print_part_processing_summary_rd();
