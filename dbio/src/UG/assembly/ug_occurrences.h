#pragma once
// Operations on single component occurrences of the written assembly: which ditto an
// occurrence stands for, its instance colour, blanking and hiding, the work view,
// reference-set membership of a body, and instance attributes copied onto the occurrence.

#include <string>
#include <vector>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// The ditto (gco id >= 1) that part occurrence `occ` stands for: the absolute value of its
// integer "DITTO_ID". 0 when it has none, -1 when its attributes cannot be read.
int ask_occ_ditto_id(tag_t occ);

// Gives occurrence `occ` the mapped COLOUR of ditto `ditto_id`. 0 when the ditto has no
// COLOUR or a negative colour value; else the status of setting the colour.
int colour_ditto_occurrence(gco_block* block, int ditto_id, tag_t occ);

// Blanks a component occurrence in the displayed part. Faults go to standard output. 0.
int hide_assembly_occ(tag_t occ);
// Hides a component occurrence in the work view. Faults go to standard output. 0.
int hide_instance_in_view(tag_t view, tag_t occ);
// Makes modelling view `name` the work view unless `view` is it already. 0.
int change_work_view(tag_t view, const char* name);

// [out] the names of the reference sets of the body's part that hold it; one name "None"
// when none does. 0, or an NX status.
int ask_ref_set_membership_ug(tag_t body, std::vector<std::string>* names);
// True when `body` is a member of a reference set named `name`.
bool body_in_ref_set(tag_t body, const char* name);

// Copies the user attributes of component instance `instance` onto part occurrence `occ`
// (same title, type, index and value), except titles locked on the occurrence; "MATERIAL"
// after the first attribute becomes "MATERIAL_". 0, or -1 when the titles cannot be counted.
int copy_instance_attrs_to_occ(tag_t instance, tag_t occ);
