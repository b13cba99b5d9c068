#pragma once
// Graphic element: one drawn line, arc or referenced curve of an annotation, shared by the
// cross-hatch and the dimension2 records; and the datum entry that the older dimension
// and the dimension2 share. Arrays are allocated with new[], records with new.

#include <cstdint>

namespace gco {
struct drafting_xy {
  double x;
  double y;
};

struct graphics_line {
  drafting_xy start;
  drafting_xy end;
};

struct graphics_arc {
  drafting_xy origin;
  double radius;
  double start_angle;
  double end_angle;
};

// The geometry by sub_type: 0 line, 1 arc, 2 conic, 3 pcurve, 4 and 5 facetted solid (the
// last three the GCO id of the entity).
union graphics_geometry {
  double raw[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
  graphics_line dim_line;
  graphics_arc dim_arc;
  int32_t dim_conic;
  int32_t dim_pcurve;
  int32_t dim_fsol;
};

struct graphics {
  int32_t type = -1;     // role: -1 unknown, 0 dimension, 1 extension, 2 leader, ...
  int32_t sub_type = 0;  // geometry kind, see graphics_geometry
  graphics_geometry dim_graphics;
  char visible = 'y';    // 'n' invisible, anything else visible
  int32_t colour = 0;
  int32_t line_font = 0;
  int32_t line_density = 0;
  double line_width = 0.0;
  int32_t nsymbols = 0;
  int32_t* term_symbols = nullptr;  // owned, nsymbols terminator symbol references
};

// Datum entry: an entity that an annotation refers to.
struct dim_datum {
  int32_t he_id = 0;      // GCO id of the entity
  int32_t picture = 0;
  int32_t type = 0;       // 1 tangent point, 2 point, 3 line, 5 arc, 6 conic, 7 spline, 8 edge, 9 face
  int32_t dim_point = 0;  // tangency parameter, end (0 all, 1, 2), vertex id; -1 the origin
};
}  // namespace gco

// [in] g: the element, may be null. A deep copy (geometry by sub_type only, none for an
// unknown sub_type; symbols copied when nsymbols is positive), or null for a null element.
// No memory: GCO error 1 "copy_dimension2" and null; a symbol array that cannot be made
// gives the element without symbols (same report).
gco::graphics* copy_dim2_graphic(const gco::graphics* g);
// [in/out] releases the symbol array and the element; nulls the pointer. Null: nothing.
void free_dim2_graphic(gco::graphics** g);
// Dump lines of element index (type, sub_type, geometry by sub_type, visibility, colour,
// line font, density, width) through progress_info. When with_symbols is set the symbol
// references follow.
void dump_dim2_graphic(const gco::graphics* g, const char* list, int index, bool with_symbols);

// Names of the drafting codes, for the dumps.
const char* hatch_type_name(int code);        // "unknown" when outside 0-19
const char* graphics_type_name(int code);     // "unknown" outside -1..12
const char* graphics_sub_type_name(int code); // "unknown" outside 0..4
const char* line_font_name(int code);         // "unknown style" below 1, "unknown" above 8
const char* line_density_name(int code);      // "unknown" outside 0..3
