#pragma once
// CYLINDER, SPHERE and CONE features as rotational primitives (psol kinds 3, 1, 4 with a
// prot) whose texts keep the NX expressions. The primitive takes slots[*next_gco_id] (id
// the feature's tag, type 29 on `layer`) and *next_gco_id goes up by one; a refused
// parameter query makes nothing. index, feat and count are not used.

#include "dbio/src/UG/RD_UG/session/feat_struc.h"
#include "gco/block.h"

void get_cylinder_info(tag_t tag, int layer, int index, feat_struc* feat, int count,
                       const double direction[3], const double location[3], gco_slot* slots,
                       int* next_gco_id);
void get_sphere_info(tag_t tag, int layer, int index, feat_struc* feat, int count,
                     const double location[3], gco_slot* slots, int* next_gco_id);
void get_cone_info(tag_t tag, int layer, int index, feat_struc* feat, int count,
                   const double direction[3], const double location[3], gco_slot* slots,
                   int* next_gco_id);

