#pragma once
// The per-entity dispatch as its writers see it: one call of an entity writer, the table of
// the writers by GCO type, and the dispatch's entry and services that writers call back
// (writing a member entity, the work layer, names). The dispatch itself stands with the
// driver, above every writer it calls.

#include "gco/block.h"
#include "geometry/transforms/gco_transform.h"
#include "platform/nxopen/uf_types.h"

// The output name, the block, the slot count of the pass (slots up to it may lie past
// block->count, in the extra slots of the later passes), the entity's gco id, and the scale
// and transform the ditto writers take.
struct ug_entity_call {
  const char* output_name = "";
  gco_block* block = nullptr;
  int count = 0;
  int gco_id = 0;
  double scale = 1.0;
  const gco_transform* transform = nullptr;
};
// An entity writer: 0 with the created object in *tag (0 when it made none), or non-zero.
using ug_entity_writer = int (*)(const ug_entity_call& call, tag_t* tag);

// The writers process_entity calls, by GCO type (the conic by kind; the datum axis of an
// "Axis" string; a ditto as a component or a drafting pattern). Start as the build's own;
// tests put their writers in and reset_ug_writers() puts the build's back.
struct ug_writer_table {
  ug_entity_writer point;
  ug_entity_writer arc;
  ug_entity_writer ellipse;
  ug_entity_writer hyperbola;
  ug_entity_writer parabola;
  ug_entity_writer string;
  ug_entity_writer pcurve;
  ug_entity_writer psurface;
  ug_entity_writer tcylinder;
  ug_entity_writer srevolution;
  ug_entity_writer text;
  ug_entity_writer drawing;
  ug_entity_writer view;
  ug_entity_writer espace;
  ug_entity_writer plane;
  ug_entity_writer trimmed_face;
  ug_entity_writer solid;  // wr_solid_ug through kestrow
  ug_entity_writer open_solid;
  ug_entity_writer fsol;
  ug_entity_writer fsol2;
  ug_entity_writer csg_features;
  ug_entity_writer ditto_component;
  ug_entity_writer drawing_pattern;
  ug_entity_writer dimension;
  ug_entity_writer xhatch;
  ug_entity_writer group;
  ug_writer_table();
};extern ug_writer_table ug_writers;
void reset_ug_writers();

// 1 (or the product of the mask flags, non-zero) when the entity passes the mask file: the
// flag of its mask class times the flag of its layer; 1 without a mask file. A layer the
// layer mask does not hold passes nothing. 0 for a slot without a header.
int entity_in_mask(const gco_slot* slot);

// Writes entity gco_id (below count) into the open part. Skips (0) an empty slot, one of
// usage 'g' and one the mask rejects. Returns 0 when written or skipped, else the writer's
// status (a composite curve: the sum of its members'); an entity met again inside itself
// (a composite curve or group that holds itself) is refused with -1. On success the slot's
// second id holds the NX tag and ug_write_state.pass_written_count grows by one.
int process_entity(const char* output_name, gco_block* block, int count, int gco_id,
                   double scale, const gco_transform* transform);

// The word process_entity's loss line names the entity's type by ("point", "curve", ...; ""
// for a type it writes none of), so an entity refused before its writer is named alike.
const char* entity_type_word_ug(gco_block* block, const gco_slot& s);

// Makes `layer` the NX work layer; a layer outside 1-256 becomes base_layer (when within
// 1-256), else with cycle_layer the layer modulo 256, else 256. A refusal is reported and
// sets the write status.
void set_work_layer_ug(int layer);

// Trims leading and trailing blanks, makes every character other than a letter, digit,
// blank or one of "-_.#/" and every remaining blank '_', and cuts to 30 characters.
void clean_name_ug(char* name);
// Names the object "ENT<tag>".
void set_ent_name_ug(tag_t tag);
