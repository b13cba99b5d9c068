#pragma once
// What the per-object read of an NX part shares with its body and facet-model steps: the
// state of the object being read, the part's tallies by kind, and the settings made once at
// the start of a call (facet parameters, fsol kind). The read's root sets the top part name
// and the time-out state.

#include <string>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// One tally per line of the part listing, in listing order, and the tabular notes (counted,
// never listed).
enum ug_tally_line : int {
  UG_TALLY_POINTS = 0, UG_TALLY_LINES, UG_TALLY_CIRCLES, UG_TALLY_CONICS, UG_TALLY_SPLINES,
  UG_TALLY_BSURFACES, UG_TALLY_PLANES, UG_TALLY_SOLIDS, UG_TALLY_FSOLS, UG_TALLY_DRAFT,
  UG_TALLY_DIMENSIONS, UG_TALLY_COMPONENTS, UG_TALLY_GDT, UG_TALLY_CSYS, UG_TALLY_OTHERS,
  UG_TALLY_TABULAR, UG_TALLY_COUNT
};
struct ug_reader_tallies {
  int count[UG_TALLY_COUNT] = {};
};

// The object being read. The fields from first_gco to he_id are reset for every object;
// word and kind keep the last object's until a branch sets them; csg_id and the created
// facet model belong to the body steps (the created model lives across objects until its
// read clears it).
struct ug_object_read_state {
  const char* word = "";   // kind read ("point", "solid" ...), for the log
  int kind = 0;            // GCO entity type given to the finishing step
  int first_gco = -1;      // first slot of the object's entities, used when > 0
  int extents_mode = -1;   // dimension extents: -1 never, 0 when absent, > 0 always
  int stroked_gco = -1;    // slot of the rendered PMI entity (>= 0: PMI polyline attributes)
  int semantic_gco = -1;   // slot of the semantic twin (> 0: linked)
  int outcome = 0;         // 0 finish; -2 done or skipped; -99 abandoned; other: failed
  int report = 1;          // 1 while a failure is to be reported
  int he_id = -1;          // gco id of the body's B-rep solid
  int csg_id = -1;         // gco id of the body's CSG solid, -1 none
  int start = 0;           // first slot of the body's entities
  int brep_start = 0;      // first slot of its B-rep
  tag_t created_facet_model = NULL_TAG;
};

// Back to the start of an object: first_gco to he_id (word, kind, csg_id and the created
// facet model kept).
void reset_object_read_state(ug_object_read_state* state);

struct ug_gco_read_rec {
  int time_out_state = 0;     // 1 the user's time-out expired; -1 time stamps with QV_DIAGS
  // Made at the start of each call of read_ug_gco.
  ug_reader_tallies tallies;
  int fsol_kind = GCO_FSOL;     // GCO_FSOL2 with fsol2
  nx_facet_params facet_params;  // with create_facet: NX's defaults, triangles
  int first_slot = 0;           // top when the call started
  int part_cleaned = 0;         // part_cleanup done in this call
  // Drafting and PMI objects passed over because no PMI mode reads them in this part.
  int pmi_not_read = 0;
};
extern ug_gco_read_rec ug_gco_read;

// Back to the defaults (top part name emptied, time-out state 0).
void reset_ug_gco_read();
