#pragma once
// The entity loop of a REZUR part: the walk over every entity number (drawing realm,
// frame records, model realm), the mask test, the tag decoder, the reading of one entity
// into a slot with its header and attributes, and the fixed sequence of passes that fills
// the block from the open part (design header, drawings, views, axis systems, solids,
// figure details, all other entities, re-processing of dimensions and hatches, then
// relations, sets, visibility and the block checks).
//
// Everything here works on the current part of the record layer and leaves the model
// realm selected with no record open.

#include <string>

#include "gco/block.h"
#include "gco/records/dimension2.h"

struct entity_header;

// One entity as the walk yields it.
struct rezur_entity_info {
  int number = 0;          // miptr
  int rezur_type = -1;     // type of its index entry (-1 for a frame record)
  int gco_type = 0;        // GCO type from the type table (0: not read by type)
  int layer = 0;
  char entity_class = 'm'; // 'm' model, 'd' drawing realm, 'v' view-dependent
  int owner = 0;           // drawing number ('d'), first view ('v'), else 0
  char flag = 'y';
  char visible = 'y';
  char mark = 'n';
  int name_words[2] = {0, 0};
  int parametric = 0;      // the entry's parametric flag
};

// GCO type of a REZUR entity type (the loop's table); the drawing walk's variant gives 0
// for 11, 24, 25 and 45 for 87. 0 for types the table does not hold.
int rezur_gco_type(int rezur_type);
int rezur_drawing_gco_type(int rezur_type);

// The entity after `number` in walk order: from 0 or 1 the drawing realm's entities, then
// the frame records, then the model realm from number 2. [out] *info. Returns its number,
// or -1 after the last (info untouched) or without a current part.
int next_rezur_entity(int number, rezur_entity_info* info);
// The same walk with the drawing table, from 0 first yielding the part header (1, type
// 13, layer 0, class 'm', flags 'n'). [out] *info and a new header of it in *header (the
// caller owns it). Returns the number or -1.
int next_drawing_realm_entity(int number, rezur_entity_info* info, entity_header** header);

// The mask test (mask file switches, read_blank): 1 when the entity is to be read.
int rezur_entity_wanted(int layer, int gco_type, char entity_class, char visible);

// Up to 6 characters from two base-40 words (three characters each, alphabet
// " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-"; 38 and above end the tag), trailing blanks
// dropped. [out] tag. Returns its length.
int decode_entity_tag(const int words[2], std::string& tag);

// 100, or QV_READ_REZUR_ERROR_LIMIT when that is a whole number above 0.
int rezur_error_limit();

// Reads entity `info.number` as GCO type `gco_type` into `slot` (below the block's
// capacity; the block's count is raised to slot + 1 while it is read). [out] *is_entity 1
// when the slot now holds an entity (its id the number, its header made from info), 0
// when the type is not read or the entity is not wanted (slot left empty); name the
// entity's word for the run log. 0, or -1 on a read error (slot left empty).
int read_rezur_entity(gco_block* block, int slot, const rezur_entity_info& info, int gco_type,
                      const std::string& tag, int* is_entity, std::string& name);

// For every edge slot, the second id of its curve's slot becomes the edge's slot. 0.
int link_edge_curves(gco_block* block);
// Datums of an associative dimension whose entity number (map: entity number to slot, -1
// none) names a curve used by an edge (the curve slot's second id, link_edge_curves) take
// that edge's entity number instead. Other datums and other dimensions are untouched. 0.
int repoint_dimension_edges(gco_block* block, gco::dimension2* d, const int* map, int map_size);
// Datums of an associative dimension that name a vertex take the entity number of the
// vertex's first edge in use, and their dim_point marks which end of it the vertex is (1
// start, 2 end; unchanged when it is neither). A vertex without an edge in use stays. 0.
int repoint_dimension_vertices(gco_block* block, gco::dimension2* d, const int* map, int map_size);
// Relations (type 18) marked RELATION_DATA "MIPTR": member entity numbers become the
// slots with those ids; members without a slot are dropped. 0.
int resolve_relation_members(gco_block* block);
// Empties every relation slot (type 18): its detail-shaped record freed (the block's free
// does not know it), header type 0, id -1. Returns the number removed.
int free_rezur_relations(gco_block* block);

// Runs every pass over the open part. The block must hold `capacity` empty slots. An
// entry of a type the reader does not know is dropped with "Warning - unknown entity type
// %d miptr %d ignored" (not an error). [out] colours: the layer colour table (256 values). Returns the number of slots used
// (also the block's count), or -1 when the part header cannot be read, the block cannot
// grow or the error count passes the limit.
int read_rezur_entities(gco_block* block, int capacity, int* colours);
