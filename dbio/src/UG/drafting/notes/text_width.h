#pragma once
// The width of NX note text as NX draws it: the text rendered through callbacks that
// collect every stroke into a pen_data record; and the tool that measures the characters of
// one NX font into a width table (the form of the font width files and a built-in table).

#include <vector>

#include "gco/block.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_types.h"

struct pen_point {
  double x = 0, y = 0, z = 0;
};

// The strokes of a rendering. Points and arcs are held in arrays of `*_capacity` entries
// of which `*_count` are used; the arrays start at 500 points and 100 arcs and double when
// full. Made by make_text_stroke_data, released by free_text_stroke_data.
struct pen_data {
  std::vector<pen_point> line_loc;
  std::vector<int> line_pen;  // per point: 0 moved to, 1 drawn to
  int line_count = 0;
  int line_capacity = 0;
  std::vector<pen_point> arc_centre;
  std::vector<double> arc_radius;
  std::vector<double> arc_start;  // radians
  std::vector<double> arc_end;
  int arc_count = 0;
  int arc_capacity = 0;
  double orientation[9] = {0};  // the last pushed
};

// A new record with room for 500 points and 100 arcs.
pen_data* make_text_stroke_data();
// Frees the record and its arrays and nulls *pen. 0 (also for a null record).
int free_text_stroke_data(pen_data** pen);

// The render callbacks, with the record as their data; each returns 0.
int render_begin_line_cb(void* data);
int render_end_line_cb(void* data);
int render_set_to_position_cb(double position[3], int* flag, void* data);
int render_draw_to_position_cb(double position[3], int* flag, void* data);
int render_draw_arc_cb(double centre[3], double radius, double start_param, double end_param,
                       void* data);
int render_draw_char_cb(double origin[3], char character, void* data);
int render_user_symbol_cb(const char* name, double origin[3], void* data);
int render_set_cfw_cb(int color, int font, int width, void* data);
int render_push_orientation_cb(double orientation[9], void* data);
int render_pop_orientation_cb(void* data);
int render_fill_region_cb(int num_points, double* points, double fill_dist, int* flag, void* data);
// The table of the callbacks above in NX's order (the reserved slot and the last field 0).
nx_drf_render_callbacks text_render_callbacks();

// The x extent of the strokes so far: maximum - minimum over every point and every arc's
// x range (its end points, centre x + radius where it passes parameter 0, centre x - radius
// where it passes pi); 0 without strokes.
double pen_x_extent(const pen_data& pen);

// [out] width: the x extent of the strokes of the note's texts as NX renders them (the
// strokes of every entry count; a note without entries leaves width unchanged). 0.
int get_ug_text_width(tag_t note, double* width);

// The width table of the NX font QV_USE_FONT, measured with notes written from dimension2
// gco_id (the record is turned into a one-character text annotation): printed to the run
// log as a width file ("Contents of file <font>.txt" ... "End of file <font>.txt") and as a
// built-in table, then checked on strings of ten characters. 0; -1 for a record that is
// not a dimension2 (error line, flag), without QV_USE_FONT ("QV_USE_FONT not defined" on
// standard output) or at the first note that cannot be made or read.
int make_font_width_table_ug(gco_block* block, int count, int gco_id);
