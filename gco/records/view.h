#pragma once
// Drawing view record (type 15): a window of the model placed on a drawing, with its
// transformation, masks and hidden-line parameters. The layer mask of a count n holds
// (|n| + 15) / 16 words, the entity mask (n + 15) / 16 (none for n <= 0).

#include <cstdint>

#include "gco/block.h"
#include "gco/records/drawing.h"

namespace gco {
// Hidden-line parameters; -1 means unset.
struct view_parms {
  int32_t hidden_line = -1;  // 0 display, 1 remove, 2 undefined
  int32_t hidden_line_colour = -1;
  int32_t hidden_line_font = -1;
  int32_t hidden_line_density = -1;  // 1 Normal, 2 Heavy, 3 Thin, 4 undefined
  double hidden_line_width = 0.0;
  int32_t smooth_edges = -1;  // 0 remove, 1 display, 2 undefined
  int32_t smooth_edge_colour = -1;
  int32_t smooth_edge_font = -1;
  int32_t smooth_edge_density = -1;
  double smooth_edge_width = 0.0;
  int32_t silhouettes = -1;         // 0 remove, 1 display, 2 undefined
  int32_t section_background = -1;  // 0 remove, 1 display, 2 undefined
  int32_t section_xhatch = -1;      // 0 remove, 1 display
};

struct view {
  int32_t rec_type = GCO_VIEW;
  char* name = nullptr;  // owned (new[]); null in an empty record
  int32_t number = 0;    // realm_id of the view's entities
  int32_t drawing_id = 0;  // slot id of the drawing the view is on
  drawing_extents extents;
  double zmin = 0.0;
  double zmax = 0.0;
  drawing_point scale;
  drawing_point model_origin;  // where the model origin lands on the drawing
  double model_to_draw[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // by rows
  int32_t layer_mask_count = 0;
  uint16_t* layer_mask = nullptr;  // owned
  int32_t entity_mask_count = 0;
  uint16_t* entity_mask = nullptr;  // owned
  int32_t draw_data = 0;
  double draw_angle = 0.0;
  double draw_tr[2] = {0.0, 0.0};
  view_parms* parms = nullptr;  // owned; absent in modes 0 and -1
  int32_t view_type = 0;        // 0 normal, 1 section, 2 detail
  int32_t parent_view = -1;
  int32_t section_line = -1;
};
}  // namespace gco

// Words of the view's layer mask of count bits: (|count| + 15) / 16.
int view_layer_mask_words(int count);

// Mode -1: "GCOVIEW", extents (0, 0)-(84.1, 118.9), depth -10000..10000, scales 1, model
// origin 0, identity, both masks 256 bits all set, no parms, view_type 0, parent_view and
// section_line -1. Mode 0: no name, every number 0 (scales too), identity, no masks or
// parms, parent_view and section_line -1. The mode is read as 16 bits; others: GCO error
// 2, null. No memory: GCO error 6, null.
gco::view* create_view(int mode);
// Mode 1600: the fields from the arguments (model_to_draw: nine values by rows, null
// keeps the identity; masks copied, zeros for a null mask), draw data 0 and a parameter
// block with every integer -1 and both widths 0.
gco::view* create_view(int mode, const char* name, int number, int drawing_id, double min_x,
                       double min_y, double max_x, double max_y, double zmin, double zmax,
                       double scale_x, double scale_y, double origin_x, double origin_y,
                       const double* model_to_draw, int layer_mask_count,
                       const uint16_t* layer_mask, int entity_mask_count,
                       const uint16_t* entity_mask);
// Mode 1601: as 1600 with the draw data.
gco::view* create_view(int mode, const char* name, int number, int drawing_id, double min_x,
                       double min_y, double max_x, double max_y, double zmin, double zmax,
                       double scale_x, double scale_y, double origin_x, double origin_y,
                       const double* model_to_draw, int layer_mask_count,
                       const uint16_t* layer_mask, int entity_mask_count,
                       const uint16_t* entity_mask, int draw_data, double draw_angle,
                       double draw_tr0, double draw_tr1);
// Mode 1602: as 1601 with the parameter values (copied; null gives no parameter block),
// view_type, parent_view and section_line.
gco::view* create_view(int mode, const char* name, int number, int drawing_id, double min_x,
                       double min_y, double max_x, double max_y, double zmin, double zmax,
                       double scale_x, double scale_y, double origin_x, double origin_y,
                       const double* model_to_draw, int layer_mask_count,
                       const uint16_t* layer_mask, int entity_mask_count,
                       const uint16_t* entity_mask, int draw_data, double draw_angle,
                       double draw_tr0, double draw_tr1, const gco::view_parms* parms,
                       int view_type, int parent_view, int section_line);
// [in] address of a view pointer. A deep copy (empty for a record without a name; a view
// without parameters copies without them), or null with GCO error 1 "copy_view".
gco::view* copy_view(gco::view** src);
// [in/out] releases name, masks, parameters and the record; nulls the pointer. GCO error
// 1 "free_view" when either is null; a record whose type code is not 15 is left alone.
void free_view(gco::view** v);
// Object dump through progress_info; the record is not changed. Nothing for null.
void dump_gco_view(const gco::view* v);
