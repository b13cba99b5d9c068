#pragma once
// Helpers of the JT structure that the PMI writers call: the default model view; node paths
// through dittos (addDittoPathLinks) are in jt/pmi/reference_paths.h.

#include "gco/block.h"
#include "jt/pmi/reference_paths.h"

// The he_id of the default model view: the first value of the DEF_VIEW_HEID attribute
// (20150216, ints) of the design entity in slot 0; -1 otherwise.
int default_view_he_id(gco_block* block);
