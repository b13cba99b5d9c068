#pragma once
// The state the per-object read of an NX part keeps while it reads one object (what the
// object's reader left for the common tail), the part of it that lives for the whole call,
// and the tallies of the part's objects by kind.

#include <string>

#include "platform/nxopen/uf_types.h"

// One count per line of the part's object listing, and the tabular notes no line shows.
struct ug_reader_tallies {
  int points = 0, lines = 0, circles = 0, conics = 0, splines = 0, bsurfaces = 0, planes = 0;
  int solids = 0, fsols = 0, draft = 0, dimensions = 0, components = 0, gdt_features = 0;
  int coord_sys = 0, others = 0, tabular_notes = 0;
};

struct object_read_state {
  // Per object (reset_object_read_state); word and kind carry over from the last object.
  std::string word;
  int kind = 0;
  int first_gco = -1;     // first slot of the object's entities, used when > 0
  int extents_mode = -1;  // -1 never, 0 only when absent, > 0 always
  int stroked_gco = -1;
  int semantic_gco = -1;
  int outcome = 0;  // 0 read, to be finished; -2 done or skipped; -99 abandoned; else failed
  int report = 1;   // 1 while a failure is to be reported
  int he_id = -1;   // the body's B-rep solid slot
  int csg_solid = -1;  // the body's CSG solid slot, -1 none
  int start = 0;       // first slot of the body's entities
  int brep_start = 0;  // first slot of its B-rep
  // Per call.
  tag_t created_facet_model = 0;  // lives across objects until its body's tail reads it
  int first_slot = 0;             // top when the call started
  int part_cleaned = 0;           // the part is cleaned at most once a call
  int fsol_kind = 28;             // 47 with fsol2
  nx_facet_params facet_params;
  ug_reader_tallies tallies;
};

// The per-object fields back to their start values.
inline void reset_object_read_state(object_read_state* st) {
  st->first_gco = -1;
  st->extents_mode = -1;
  st->stroked_gco = -1;
  st->semantic_gco = -1;
  st->outcome = 0;
  st->report = 1;
  st->he_id = -1;
  st->csg_solid = -1;
}
