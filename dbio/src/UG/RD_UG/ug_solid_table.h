#pragma once
// The solid table of a read: the part's solid bodies and occurrences, screened for the
// promoted, linked and extracted bodies before the objects are read.

#include "platform/nxopen/uf_types.h"

// Builds and screens the solid table of part `part`; *n grows by one for every object of the
// part the pass visits. 0, or -1 when the occurrence flags cannot be had.
int build_solid_table_ug(tag_t part, int* n);
