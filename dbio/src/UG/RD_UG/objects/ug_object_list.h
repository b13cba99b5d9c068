#pragma once
// The NX reader's view of an NX part's objects: display information, the listing in the
// reader's fixed type order under its occurrence rules, the NX to GCO type map, the slot
// estimates that size the GCO block, and the growing tag list.

#include <vector>

#include "platform/nxopen/uf_types.h"

// [out] type, subtype, layer, shown, colour, font and width of an object. An object NX
// cannot display (or cannot say so) gives 0 for all but type and subtype. shown is 1 when
// not blanked (158 always counts as not blanked), on a layer 1-256 and alive. A component
// (63) whose colour is one of the read's two default colours gets colour 0.
void ask_ug_object_display_info(tag_t tag, int* type, int* subtype, int* layer, int* shown,
                                int* colour, int* font, int* width);

// The next object of the work part to read after `previous` (0: start a new listing at the
// first table entry). [out] its tag, type, subtype, layer and show flag; or end 1 and tag 0
// when none is left (the next listing then starts again at the first entry). status is 0.
// Occurrences met are judged by the read's ditto, reference-set and component settings; PMI
// occurrences are appended to ug_read_state.pmi_occurrences when assembly PMI is read.
void next_entity(tag_t previous, tag_t* tag, int* type, int* subtype, int* layer, int* show,
                 int* end, int* status);

// The listing's occurrence rules: the verdict for object `tag` of NX `type` whose verdict so
// far is `accepted` (an object that is no occurrence keeps it).
int ug_occurrence_verdict(tag_t tag, int type, int accepted);

// The GCO entity type of an NX type; -1 for a type the reader does not map.
int ug_type_to_gco_type(int nx_type);

// GCO slots to reserve for a body (0 for one NX flags) and for an old-style surface.
int estimate_solid_gco_slots(tag_t body);
int estimate_surface_gco_slots(tag_t surface);

// Appends a tag. 0, or -1 when memory runs out (the list unchanged).
int append_tag_to_list(tag_t tag, std::vector<tag_t>* list);

// Reader utilities of the feature and component reads.
// [out] tags: the features of `features` whose type is `type_name`, in list order. Their
// count; -1 when a feature's type cannot be asked.
int get_body_type_features(nx_list_p features, std::vector<tag_t>& tags, const char* type_name);
