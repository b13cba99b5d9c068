#pragma once
// The run-wide values of the JT export (the record itself is in jt/geometry/jt_run_tables.h,
// the mapped geometry of PMI associations in jt/pmi/mapped_geometry.h): the unit code, the
// C1 pass, the detail of an entity and the split-solid lists.

#include <vector>

#include "gco/block.h"
#include "jt/geometry/jt_run_tables.h"
#include "jt/pmi/mapped_geometry.h"

// The JT unit code of a unit factor (millimetres per unit); [out] name its word.
int jt_unit_code(double unit_factor, const char** name);

// The export's C1 pass (run when the C1 mode is above 0). 0, or -1 when a surface could
// not be tested or the repair failed.
int check_c1_surfaces(gco_block* block);

// The first live detail whose member list holds gco_id; -1 when none or the id is negative.
int find_detail_of_entity(gco_block* block, int gco_id);

// The split-solid lists. store_split_solid_faces: 0 for a count of 0, else 1.
int store_split_solid_faces(int solid_id, int count, const int* face_solid_ids);
int store_split_solid_in_detail(int solid_id);
