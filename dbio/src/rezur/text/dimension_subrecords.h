#pragma once
// Decoders of the typed sub-records of a REZUR dimension entity: header 4448, value entry
// 4544, picture list 2720, graphics 4896, arrowhead 4928, datum 4576 and the dimension
// text sub-records 4800, 4736, 4768 and 4864; and the fixed tables the dimension reader
// keeps them in (15 arrowhead and arrow position slots, 100 picture numbers, 10
// associated entities).
//
// Conventions shared by every decoder here:
// - They work on the entity record open in the record layer (rezur_part_file.h) of the
//   current part. `find` 1 searches the next sub-record of the type first, 0 decodes the
//   current one from its read position (it must be of the type).
// - Integer fields are 16-bit big-endian words in both precisions; reals take 2 words
//   (single) or 4 (double). Bits h-l of a word count from bit 0, the least significant.
// - Each returns 0, or -1 when the sub-record is absent, cannot be read or is too short
//   for the fields it must yield; on -1 the output record is untouched, so the caller's
//   start values (the records' defaults) stand. Optional fields are taken only when the
//   sub-record holds all of their words.

#include <string>
#include <vector>

constexpr int DIM_ARROW_SLOTS = 15;
constexpr int DIM_PICTURE_NUMBERS = 100;
constexpr int DIM_ASSOCIATED_ENTITIES = 10;
constexpr int DIM_TEXT_GRAPHIC_REALS = 30;
constexpr int DIM_TEXT_MAX_CHARS = 255;

// Sub-record 4448.
struct dim_header_4x {
  int dim_type = -1;          // word 0 bits 15-8: 3 geometric tolerance ... 12 chamfer
  int label_sub_type = -1;    // word 0 bits 7-0
  int standard = -1;          // word 1 bits 15-14: drafting standard
  int view_plane = 0;         // word 2 bit 15
  int measurement_class = 0;  // word 2 bits 11-9; 0 no dimension value
  int associative = 0;        // word 2 bit 8
  int flags[3] = {0, 0, 0};   // word 2 bits 6, 5, 4
  int orientation = -1;       // word 2 bits 3-2 for class 1; 5 when view plane and class are 1
  int radial_form = -1;       // word 2 bits 3-2 for class 3
  double value = -1.0;        // the dimension value (class not 0)
  int bytes[2] = {0, 0};      // next word: bits 15-8, 7-0
  int pairs[2] = {0, 0};      // next word: bits 15-14, 11-10
  int dual_mode = 0;          // same word bits 7-6
  int dual_position = 0;      // same word bits 5-4
  // From the last word, each only for the types listed (else -1).
  int linear_form_a = -1;     // bits 7-6, type 7
  int linear_form_b = -1;     // bits 15-14, type 7 with orientation 0
  int linear_form_c = -1;     // bits 15-14, type 7 with orientation 1 or 2
  int angular_form_a = -1;    // bits 7-6, type 9
  int angular_form_b = -1;    // bits 15-14, type 9
  int radial_leader_form = -1;  // bits 7-6, types 10 and 11
  int side = 0;               // bit 11, every type
  int leader_length[2] = {-1, -1};  // bits 5-4 in [side], the other -1
  int bit0_flag = -1;         // bit 0, type 7 with orientation 1
  int bit2_flag = -1;         // bit 2, types 7 and 9 with the side flag set
  int arrows_outside = -1;    // bit 3, types 7, 9, 10 and 11
};

// Sub-record 4544.
struct dim_value_4x {
  int units = -1;             // word 0 bits 15-12
  int flags[8] = {0, 0, 0, 0, 0, 0, 0, 0};  // word 0 bit i
  int format_code = 0;        // word 1 bits 15-12
  int format_field = -1;      // word 1 bits 7-5, format code not 0
  int format_flags[8] = {-1, -1, -1, -1, -1, -1, -1, -1};  // [1..7] word 1 bit i, code 0;
                                                           // [7] decimal comma; [0] unused
  int factor_present = 0;     // word 1 bit 8
  int tol_precision = 0;      // word 2 bits 15-8 (decimal places)
  int value_precision = 0;    // word 2 bits 7-0
  int tol_kind = 0;           // word 3 bits 7-4: 0 none, 1 plus/minus, 2 and 3 limits
  double upper_tol = -1.0;    // from word 4 when the kind is not 0
  double lower_tol = -1.0;
  double factor = 0.0;        // after them when factor_present
};

// Sub-record 4896.
struct dim_graphics_4x {
  int line_type = -1;         // word 0 bits 14-12; -1 when hidden (bit 15)
  int kind = 0;               // word 0 bits 3-0: 3 polyline, 4 dashed leader, 5 arc
  int flags[8] = {0, 0, 0, 0, 0, 0, 0, 0};  // word 1 bits 0-7; [7] erased: the caller
                                            // drops the graphic; [2] arrow bytes present
  int start_arrow = 0;        // word 2 low byte (0 without the arrows flag)
  int end_arrow = 0;          // word 2 high byte
  double optional[3] = {0.0, 0.0, 0.0};  // word 1 bits 3, 4, 5 say which are present
  std::vector<double> points; // (x, y) pairs; a polyline's coincident points dropped
  int segments = 0;           // polyline: points kept - 1; otherwise 0
  double arc[5] = {0.0, 0.0, 0.0, 0.0, 0.0};  // centre x, y, radius, start, end angle
};

// Sub-record 4928, and one slot of the arrowhead table.
struct dim_arrowhead_4x {
  int id = -1;                // high byte of word 0; -1 an empty slot
  int shape = 0;              // low four bits of word 0
  double size = 0.0;
  double length = 0.0;
  double third = 0.0;
};

// Sub-record 4576.
struct dim_datum_4x {
  int number = 0;             // word 0 bits 15-8
  int type = 0;               // word 0 bits 7-0 (dimension2 datum type codes)
  char associative = 'n';     // word 1 bit 15: 'y' / 'n'
  char second = 'n';          // word 1 bit 14: 'y' / 'n'
  char third = 'm';           // word 1 bit 13: 'd' set / 'm' clear
  int ref = 0;                // word 1 bits 7-0: index into the associated entities
  int point_code = 0;         // word 2 bits 15-8
  int point_kind = 0;         // word 2 bits 7-0
  double r[3] = {0.0, 0.0, 0.0};  // reals from word 4 (word 3 skipped)
};

// Sub-record 4736.
struct dim_text_param_4x {
  int flags0[9] = {};         // word 0 bits 0-4, 8, 9, 10, 12
  int flags1[5] = {};         // word 1 bits 0-4
  double reals[8] = {};       // origin x, y, angle, height, width factor, second size,
                              // line spacing, slant
  int number = 0;             // bits 6-0 of the word after them: the font
  int number_flag = 0;        // its bit 7: fixed spacing
  int fields[4] = {};         // next word bits 15-14, 11-10, 9-8, 7-6
  int chars[2] = {0, 0};      // double: two words; single: one word's high and low bytes
                              // with the top bit cleared
};

// Sub-record 4768.
struct dim_text_block_4x {
  int field = 0;              // word 0 bits 15-11
  int bits[11] = {};          // word 0 bit k at [k] for k = 0-4 and 7-10 (5, 6 not kept)
  double position[2] = {0.0, 0.0};
  double angle_increment = 1.0;  // bit 1
  double height_factor = 1.0;    // bit 2
  double width_factor = 1.0;     // bit 3
  double second_factor = 1.0;    // bit 4
  double slant = 1.0;            // bit 9
  int number = -1;            // with bit 10: bits 6-0 of one more word (the font)
  int number_flag = 0;        // its bit 7
};

// Sub-record 4864.
struct dim_text_graphics_4x {
  int flag = 0;               // word 0 bit 15
  int kind = 0;               // word 0 bits 3-0: 3 polyline, 5 arc
  int real_count = 0;         // every real after word 0, at most DIM_TEXT_GRAPHIC_REALS
  double reals[DIM_TEXT_GRAPHIC_REALS] = {};
  int point_count = 0;        // kind 3: (real_count - 2) / 2, the segments of the n + 1
                              // points the text reader takes
};

// 4448. The value takes a real of the part's precision when the class is not 0, else 4
// bytes in both precisions and stays -1.0. The view-plane override of the orientation
// comes after the last word is decoded.
int rd_dimension_header_rec_4x(int find, dim_header_4x* out);
// 4544. Tolerances only for a kind not 0 and both reals present (else -1.0 each); the
// factor only when flagged and present (else 0), after the two tolerance slots when the
// kind is not 0, else at word 4.
int rd_dimension_value_rec_4x(int find, dim_value_4x* out);
// 2720: word 0 the list kind, words 1 on the list. [out] *kind, *count, numbers[0..count).
// -1 also for a list of more than DIM_PICTURE_NUMBERS numbers (outputs untouched).
int rd_picture_rec_4x(int find, int* kind, int* count, int numbers[DIM_PICTURE_NUMBERS]);
// 4896. A polyline drops each point within 1e-10 / u^2 squared distance of the point kept
// before it (u = run_options.units_factor; 1 when not positive) unless arrow bytes are
// present. -1 also for a polyline without a point or an arc of fewer than 5 reals.
int rd_dimension_graphics_rec_4x(int find, dim_graphics_4x* out);
// 4928: word 0, then size, length and the third value.
int rd_dimension_arrowhead_rec_4x(int find, dim_arrowhead_4x* out);
// 4576. Without room for r1 (fewer than 4 + one real's words): r1 = 1.0 for point kind 1,
// else -2.0, and the point kind becomes 1. r2 and r3 only when wholly present (else 0).
int rd_dimension_datum_rec_4x(int find, dim_datum_4x* out);
// 4800: word 0 a number, word 1 the count n, then the characters (single: n bytes from
// byte 4, top bit cleared; double: low bytes of n words from word 2), n clipped to the
// data; n <= 0 an empty text. A first NUL of a text of 2 or more becomes ' ', or '[' with
// the next NUL made ']'. -1 also for n above DIM_TEXT_MAX_CHARS (outputs untouched).
int rd_dimension_text_string_rec_4x(int find, int* number, std::string* text);
// 4736.
int rd_dimension_text_param_rec_4x(int find, dim_text_param_4x* out);
// 4768: word 0, the position, the optional reals of bits 1, 2, 3, 4, 9 in that order,
// then with bit 10 the number word.
int rd_dimension_text_block_rec_4x(int find, dim_text_block_4x* out);
// 4864. -1 also for more than DIM_TEXT_GRAPHIC_REALS reals, a polyline of fewer than 2 or
// an arc of fewer than 5.
int rd_dimension_text_graphics_rec_4x(int find, dim_text_graphics_4x* out);

// ---- the dimension reader's fixed tables ----------------------------------------------

struct dim_arrowhead_table {
  int count = 0;              // slots filled, in order
  dim_arrowhead_4x slot[DIM_ARROW_SLOTS];
};

struct dim_arrow_position {
  int id = -1;                // -1 empty
  double x = 0.0;
  double y = 0.0;
  double angle = 0.0;         // direction, radians
};

struct dim_arrow_position_table {
  int count = 0;
  dim_arrow_position slot[DIM_ARROW_SLOTS];
};

// Puts the arrowhead (or position) in the next slot. 0, or -1 when all 15 are taken (the
// table unchanged).
int add_dim_arrowhead(dim_arrowhead_table* table, const dim_arrowhead_4x& head);
int add_dim_arrow_position(dim_arrow_position_table* table, const dim_arrow_position& pos);

// What a datum's reference index reaches: the first DIM_ASSOCIATED_ENTITIES numbers of
// the associated-entity list and the datum picture list as read.
struct dim_datum_references {
  int entity_count = 0;
  int entities[DIM_ASSOCIATED_ENTITIES] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int picture_count = 0;
  int pictures[DIM_PICTURE_NUMBERS] = {};
};

// [out] refs: the first DIM_ASSOCIATED_ENTITIES numbers of `list` (the rest stay -1).
void keep_associated_entities(const std::vector<int>& list, dim_datum_references* refs);
// Reference index ref (from 1). [out] *entity: entity ref of the kept list, -1 when ref is
// not among those read; *picture: picture ref when it was read, else untouched. 0 when an
// entity was found, else -1.
int resolve_datum_reference(const dim_datum_references& refs, int ref, int* entity,
                            int* picture);
