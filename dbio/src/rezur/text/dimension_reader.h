#pragma once
// The REZUR dimension reader: one dimension entity (types 32 to 37) read from its open
// record into a work record (header, values, depth, picture, texts, graphics with their
// arrow positions, arrowheads, datums, frame), its arrowheads reconciled with the arrow
// positions, then converted into one dimension2 record (dimension_convert.h).
//
// Every step works on the entity record open in the record layer (rezur_part_file.h) and
// rewinds it first. The fixed tables (15 arrowhead and arrow position slots, 100 picture
// numbers, 10 associated entities) refuse what does not fit, never overrun.

#include <vector>

#include "dbio/src/rezur/text/dimension_subrecords.h"
#include "dbio/src/rezur/text/dimension_text.h"
#include "gco/records/dimension2.h"

// One kept graphics sub-record 4896. The geometry is kept as read: points (x, y pairs;
// segments + 1 of them for a polyline, none or some for a dashed leader) or the arc
// (centre x, y, radius, start and end angle), mapped through the frame for view-plane
// dimensions.
struct dim_graphic_entry {
  int line_type = -1;         // -1 hidden
  int kind = 0;               // 3 polyline, 4 dashed leader, 5 arc
  int flags[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  int start_arrow = 0;
  int end_arrow = 0;
  double optional[3] = {0.0, 0.0, 0.0};
  std::vector<double> points;
  int segments = 0;
  double arc[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
};

// One datum sub-record 4576 with what the datum step worked out.
struct dim_datum_entry {
  int number = 0;
  int type = 0;
  char associative = 'n';
  char second = 'n';
  char third = 'm';
  int ref = 0;
  int point_code = 0;
  int point_kind = 0;
  int32_t parameter = 0;      // a small integer or the bits of a float
  int entity = -1;            // entity number (miptr); -1 unresolved
  int32_t picture = 0;        // a picture number, or the bits of a float
};

// The work record of one dimension.
struct dimension_work_4x {
  int entity_type = 0;        // REZUR type, 32 to 37
  int detail_id = 0;
  int frame_number = 1;
  dim_header_4x header;
  double depth = 0.0;
  std::vector<dim_value_4x> values;
  int picture_number = 0;
  dimension_texts_4x texts;   // prefix, main and suffix lists and the text origin
  std::vector<dim_text_graphics_4x> text_graphics;  // stroked text graphics (4864)
  std::vector<dim_graphic_entry> graphics;
  dim_arrowhead_table arrowheads;
  dim_arrow_position_table positions;
  std::vector<dim_datum_entry> datums;
  double frame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // by rows
};

// A new empty work record (every count 0, slots empty, frame the identity). Null with
// "Out of memory!" on the screen when it cannot be made.
dimension_work_4x* dr_alloc_dimension_4x();
// [in/out] releases the work record and its texts; nulls the pointer. Null does nothing.
void free_dimension_work(dimension_work_4x** work);

// The steps; each rewinds the open record first. [in/out] work.
// First 4448 into the header: 0, or -1 when absent or undecodable (header untouched).
int dr_dimension_header_4x(dimension_work_4x* work);
// The first run of 4544 into the value entries. [out] *factor: the last entry factor
// above 1e-8 that is not 1 (within 1e-7), else -1. Always 0.
int dr_dimension_value_4x(dimension_work_4x* work, double* factor);
// The first run of 4896 (4928 passed over): graphics entries and their arrow positions.
// 0; 3 when the record has no 4896; another search status (4 no record open).
int dr_dimension_graphics_4x(dimension_work_4x* work);
// The first run of 4928 into the arrowhead slots (past 15 refused with an error line).
// Always 0.
int dr_dimension_arrowhead_4x(dimension_work_4x* work);
// Datum entries with their parameters, associated entities and pictures. 0, or -1 when
// there is no datum (datums then empty).
int dr_dimension_datums_4x(dimension_work_4x* work);
// Adds the arrow positions of one graphic (not hidden, arrows flag set) to the table; a
// full table refuses the rest. entity_type 37 numbers an end arrow one up.
void dim_graphics_arrow_positions_4x(const dim_graphic_entry& g, int entity_type,
                                     dim_arrow_position_table* positions);
// Arrowheads reconciled with the arrow positions (nothing when there is no arrowhead).
void dr_reconcile_dimension_arrows_4x(dimension_work_4x* work);

// Reads the dimension entity whose record is open. [out] *out the new record. 0; -1 when
// a required step fails or out is null; -2 for a type or label sub-type that is not
// converted. *out is untouched unless 0.
int dr_create_dimension_4x(gco::dimension2** out, int entity);
