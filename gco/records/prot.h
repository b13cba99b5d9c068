#pragma once
// create_prot: the rotational primitive record (sphere, cylinder, cone, torus); its copy
// and free routines are with the other sub-records in psol_subrecords.h.

#include "gco/records/psol_subrecords.h"

// Mode 0 or -1 (low 16 bits): the default record: no feature record, base point (0,0,0),
// top point (0,0,1), all three values 1.0, no texts. Any other mode of this form: GCO
// error 2 under "create_prot" and the default record. Null when memory runs out (error 6).
gco::prot* create_prot(int mode);
// Mode 2600: the feature record copied with create_feature_info (2600), both points
// copied, each text duplicated into a string of its own. A missing feature record, point
// or text: GCO error 7, null. Modes 0, -1 and others as above (the fields are ignored).
gco::prot* create_prot(int mode, const gco::feature_info* feature, const double* base_point,
                       const double* top_point, double radius1, const char* radius1_exp,
                       double radius2, const char* radius2_exp, double height,
                       const char* height_exp);
