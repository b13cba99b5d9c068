#pragma once
// Per-type record readers of the GCO file: what follows a slot's common parts, type by
// type, mirroring the writer's table. One row per type code in gco/file_reader_table.cpp;
// the readers of a family live in file_reader_<family>.cpp.
//
// Every reader takes the read's state and the place for the record (the slot's record
// pointer, or a local one for a record nested in another) and returns 0 with the new
// record in *place, or non-zero. Values are read in file order and handed to the type's
// create routine once; a failed value read reports where it failed (file_decoding.h) and
// the reader adds its type's creation message where the format keeps one. What a reader
// leaves in *place on failure is always safe for the type's free routine.

#include "gco/block.h"
#include "gco/file_decoding.h"

struct gco_block;

using gco_record_reader = int (*)(gco_file_reader* r, void** place);

// What the entity loop does after a type's record.
enum gco_read_step {
  GCO_STEP_NONE = 0,
  GCO_STEP_BREP,      // a record with complet set makes the entity an open solid (27)
  GCO_STEP_DESIGN,    // CAD_SOURCE, for the first design entity
  GCO_STEP_FSOL,      // note that a facetted solid was read
  GCO_STEP_GROUP,     // type code 45 and NUM_ALLOC
  GCO_STEP_MATERIAL,  // material dump in debug mode
};

struct gco_read_row {
  const char* word;          // type word of the read messages; null: unrecognised type
  gco_record_reader read;    // null: nothing to read (type 0) or not built yet
  gco_read_step step;
};

// The row of a type code; null for codes that are not entity types of the file (5, 12,
// 17-21, 43 and codes outside 0-48).
const gco_read_row* find_gco_read_row(int type);

// Curves (file_reader_curves.cpp).
int read_point_record(gco_file_reader* r, void** place);
int read_conic_record(gco_file_reader* r, void** place);
int read_string_record(gco_file_reader* r, void** place);
int read_pcurve_record(gco_file_reader* r, void** place);
int read_comp_crv_record(gco_file_reader* r, void** place);

// The polygon-to-triangle pass over facetted solids (file_reader_facets.cpp).
void convert_fsol_polygons(gco_block* block, int count);
// Forgets the run-wide notes of the pass (the first triangulation and the first plain
// fsol are reported once per run); for tests.
void reset_fsol_polygon_notes();
// [out] code: the last read-leg code (attribute 30313) of the first design entity.
// 0, or -1 when there is none.
int get_gco_read_leg_code(gco_slot* slots, int count, int* code);
