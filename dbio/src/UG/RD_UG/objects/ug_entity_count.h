#pragma once
// Which NX objects the reader reads and how many GCO slots they need: the walk over the part
// that lists and weighs them, the filter for one object, and the layer mask from the part's
// layer states.

#include <vector>

#include "platform/nxopen/uf_types.h"

// One body of the read's solid table: its tag, its prototype (an occurrence's) and whether
// it is to be read.
struct ug_solid_entry {
  tag_t body = 0;
  tag_t prototype = 0;
  int required = 0;
};
// The solid table (filled by the read's body pass; empty until then).
struct ug_solid_table_rec {
  int solid_count = 0;
  int occurrence_count = 0;
  std::vector<ug_solid_entry> entries;
};
extern ug_solid_table_rec solid_table;

// The most objects one walk looks at.
constexpr int UG_MAX_WALK_OBJECTS = 5000000;

// Walks the work part in the reader's order. [out] list: the tags to read (room for 20000,
// grown by 5000), count its length, solids the solid bodies in it. Returns the weighted
// count (each listed object's slot estimate), -1 when memory runs out or the walk meets
// more than max_objects objects, -2 when an NX call of the walk fails (the list so far is
// handed back).
int count_ents_ug(std::vector<tag_t>* list, int* count, int* solids,
                  int max_objects = UG_MAX_WALK_OBJECTS);

// Whether object `tag` of NX type *type on `layer` (shown 0 or 1) is read: 0 no, else 1 or
// the layer's mask value. A body whose type NX cannot give is read by the face class as
// type 201 (*type changed) when the solid class is off.
int is_ug_object_required(tag_t tag, int* type, int layer, int shown);

// Layer mask entries 1-256 from the display part's layer states (1 for a selectable,
// work or visible layer; else 2 when a 3D view shows it with read_views, otherwise 0).
// Returns the status of the last layer asked.
int set_part_layer_mask();
