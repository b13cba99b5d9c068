#pragma once
// The per-object read of one NX part: every listed object is tallied, filtered, dispatched to
// the reader of its NX type and finished into the GCO block; then GD&T relations are
// resolved, PMI instance names and 3D views read, and the part's objects listed.

#include <vector>

#include "dbio/src/UG/RD_UG/objects/ug_object_read_state.h"
#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Code of the RGB colour attribute readers add (scheme 100).
constexpr int UG_RGB_COLOUR_SCHEME = 100;
// Relation codes of GD&T links whose id holds an NX tag until the pass after the loop.
constexpr int UG_GDT_RELATION_CODES[2] = {1022, 1026};

// Reads the objects `tags` (in reading order; the body pre-pass may exchange two entries)
// of part `part_name` into `block` from its count on, never growing it: the block's capacity
// bounds the read. The block's count follows every entity read. Returns the count after the
// call; -1 when a list of the body pre-pass cannot be made; -1001 (read status -1001) when
// the user's time-out ends the read (the entities read so far stay).
int read_ug_gco(gco_block* block, tag_t* tags, int count, const char* part_name);

// Appends an NX tag to the list of drafting and PMI objects that gave no entity. 0, or -1
// when the list cannot grow (the tag not recorded).
int add_unread_pmi_tag(std::vector<tag_t>* list, tag_t tag);

// Replaces the NX tag of every 1022 and 1026 relation of the dimension2 entities from slot
// `first` to count - 1 by the gco id of the first slot from 0 whose id is that tag. A tag no
// slot holds stays, with "Error - Cannot find GD+T Relationship - NX tag %d\n" and read
// status 1. The number of relations left unresolved.
int resolve_gdt_relations(gco_block* block, int first);

// The faces of a solid object (201) one by one from the block's count on: the face reader's
// result (RD_solid_faces_UG's).
int read_ug_solid_faces(tag_t tag, int layer, gco_block* block);

// The readers of drafting and PMI objects as the dispatch calls them; each writes at
// *count, the block's own count. Tests put fakes in their place.
struct ug_gco_pmi_readers {
  int (*drafting_aid_stroke)(tag_t tag, int subtype, gco_block* block, int* count);
  int (*drafting_aid)(tag_t tag, int subtype, gco_block* block, int* count);
  int (*dimension)(tag_t tag, gco_block* block, int* count);
  int (*dimension_stroke)(tag_t tag, int subtype, gco_block* block, int* count);
  int (*tabular_note_stroke)(tag_t tag, int subtype, gco_block* block, int* count);
  int (*region)(tag_t tag, int subtype, gco_block* block);
  int (*smart_instance)(tag_t tag, int subtype, int layer, gco_block* block, int* count,
                        int top_part);
  int (*gdt_info)(tag_t tag, int subtype, gco_block* block, int* count);
  int (*gdt_stroke)(tag_t tag, int subtype, gco_block* block, int* count);
};
// The body steps as the dispatch calls them (ug_solid_read.h gives the routines behind them).
struct ug_gco_body_steps {
  int (*prepare)(tag_t* tags, int count, gco_block* block);
  int (*body)(tag_t tag, int layer, gco_block* block, const char* part_name,
              ug_object_read_state* state);
  int (*facet_model)(tag_t tag, int layer, gco_block* block, ug_object_read_state* state);
  int (*associate)(tag_t tag, gco_block* block, int fsol_slot, ug_object_read_state* state);
  int (*created_facet_model)(gco_block* block, int layer, ug_object_read_state* state);
  int (*replace_solids)(gco_block* block, int first, ug_reader_tallies* tallies);
  int (*release)();
};
// The readers in use: the real ones until set. Null puts the real ones back.
const ug_gco_pmi_readers& ug_gco_pmi_readers_in_use();
void set_ug_gco_pmi_readers(const ug_gco_pmi_readers* readers);
void set_ug_gco_body_steps(const ug_gco_body_steps* steps);
