#pragma once
// The objects of one NX drawing view (or sheet): its own view-dependent objects read into
// GCO, erasures and view-dependent edits as "ENT VIS ATTR" entries, section-line curves read
// twice dropped, and the view's visibility bits over the block.

#include <vector>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Appends one "ENT VIS ATTR" entry (code 2, 'i', 8 values) to the entity in `slot`: the view
// tag, 0, the range start (a double), 0, the range end (a double), the font (0-7, else -1),
// the width code (NX width 2: 1, 1: 4, else 2) and the colour (-1 for index -1, else the
// packed RGB of the NX colour). 0, or -1 ("Error in malloc/realloc for visiblity attributes")
// when memory runs out or the slot is none.
int add_ent_vis_attr_nx(gco_block* block, int slot, tag_t view, const double range[2], int font,
                        int width, int colour);

// The objects of view `view` (-1: the drawing's sheet, no visibility bits) of `view_name` on
// drawing `drawing` (units code 1 inch, 2 mm), reading new entities from slot *count on.
// 0; 1 when the view's own entity is not in the block; -1 when memory runs out; else the
// status of a failing object cycle or of the visibility builder.
int RD_view_dependent_objects_UG(int* count, gco_block* block, tag_t view, const char* view_name,
                                 tag_t drawing, int units_code);

// The reader RD_view_dependent_objects_UG hands each view-dependent object to (tests put a
// reader of their own in its place).
using rd_view_dependent_entity_fn = int (*)(tag_t, int*, gco_block*, tag_t, const char*, tag_t, int,
                                            std::vector<tag_t>*);
extern rd_view_dependent_entity_fn rd_view_dependent_entity_seam;

// One view-dependent object into slot *count (advanced when an entity was added); section
// lines append their segment curves to `segments`. Always 0.
int RD_view_dependent_entity_UG(tag_t tag, int* count, gco_block* block, tag_t view,
                                const char* view_name, tag_t drawing, int units_code,
                                std::vector<tag_t>* segments);
