#pragma once
// Mass properties of the NX solids the reader measures in the absolute frame before it
// rebuilds them from features, and the feature processing summary tables.

#include "dbio/src/UG/RD_UG/session/feat_struc.h"
#include "platform/nxopen/uf_types.h"

// [out] mprops: volume, area, centre x, y, z of `body` in the absolute frame (the given
// CSYS made the WCS for the call when the WCS differs from its matrix or origin by more than
// 1e-7, and set back after, also when the call fails): inches in an inch run (NX units 1),
// else millimetres (asked in NX units 4, kilograms and metres). Untouched on failure. The
// last NX status. A CSYS tag of 0 or less: the WCS as it is.
int ask_solid_mass_props_ug(tag_t body, tag_t csys, const double matrix[9],
                            const double origin[3], double mprops[5]);

// The feature processing summary of the list from `first` on, on the read-leg printer:
// post 0 the pre-processing table with its key (and the warning about unsupported
// features, also on the screen), post 1 the post-processing table of the bodies without
// referenced unsupported features (nothing when there are none).
void print_feature_summary_ug(const Feature_process_list* first, int post);
