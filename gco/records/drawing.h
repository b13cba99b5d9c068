#pragma once
// Drawing record (type 14): a drawing sheet with its size, scale, member views and layer
// and entity masks. A mask of n bits holds (n + 15) / 16 16-bit words.

#include <cstdint>

#include "gco/block.h"

namespace gco {
struct drawing_point {
  double x = 0.0;
  double y = 0.0;
};

// Drawing coordinates of a sheet or a view window.
struct drawing_extents {
  drawing_point min_extent;
  drawing_point max_extent;
};

struct drawing {
  int32_t rec_type = GCO_DRAWING;
  char* name = nullptr;  // owned (new[]); null in an empty record
  int32_t number = 0;    // realm_id of the drawing's entities
  double units = 0.0;
  drawing_extents extents;
  double scale = 0.0;
  int32_t view_count = 0;
  int32_t* view_ids = nullptr;  // owned, slot ids of the drawing's views
  int32_t layer_mask_count = 0;  // bits
  uint16_t* layer_mask = nullptr;  // owned, (count + 15) / 16 words
  int32_t entity_mask_count = 0;
  uint16_t* entity_mask = nullptr;
  int32_t creation_date = 0;
  int32_t last_modification_date = 0;
};
}  // namespace gco

// Words of a mask of count bits: (count + 15) / 16, 0 for a count of 0 or less.
int drawing_mask_words(int count);

// Mode -1: "GCODRAWING", units 1, extents (0, 0)-(118.9, 84.1), scale 1, no views, both
// masks 256 bits all set, both dates now. Mode 0: everything 0 or null. The mode is read
// as 16 bits; others: GCO error 2, null. No memory: GCO error 6, null.
gco::drawing* create_drawing(int mode);
// Mode 1000: copies of name, of the view ids (none when view_count < 1) and of the
// (count + 15) / 16 words of each mask (a count of 0 or less gives count 0 and no words);
// the other fields as given. A mask or id list given as null with a positive count gets
// zero words / ids. Modes 0 and -1 ignore the arguments.
gco::drawing* create_drawing(int mode, const char* name, int number, double units,
                             double min_x, double min_y, double max_x, double max_y,
                             double scale, int view_count, const int32_t* view_ids,
                             int layer_mask_count, const uint16_t* layer_mask,
                             int entity_mask_count, const uint16_t* entity_mask,
                             int32_t creation_date, int32_t last_modification_date);
// [in] address of a drawing pointer. A deep copy (empty for a record without a name), or
// null with GCO error 1 "copy_drawing".
gco::drawing* copy_drawing(gco::drawing** src);
// [in/out] releases name, view ids, masks and the record; nulls the pointer. GCO error 1
// "free_drawing" when either is null; a record whose type code is not 14 is left alone.
void free_drawing(gco::drawing** d);
// One dump line "<int*>\t\t rd-><name> = " with each of the words as "%d,".
void dump_mask_words(const char* name, const uint16_t* mask, int words);
// Object dump through progress_info; the record is not changed. Nothing for null.
void dump_gco_drawing(const gco::drawing* d);
