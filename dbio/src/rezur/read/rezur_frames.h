#pragma once
// Frame matrices of REZUR entities and the small sub-record readers shared by the entity
// readers, plus two attribute builders and two loop helpers (property annotations, set
// members).
//
// Conventions: every reader works on the entity record that is open in the record layer
// (rezur_part_file.h) of the current part. `find` 1 searches the next sub-record of the
// type first, 0 reads the current one. A frame matrix is 9 doubles by rows; frame records
// are numbered from 1 and store the matrix column by column. Sub-record data are clipped
// to the sub-record by the record layer; a reader never uses words it was not given.

#include <string>
#include <vector>

#include "gco/attributes.h"
#include "gco/block.h"

// [out] m: the 3x3 matrix of frame record `frame` (by rows). 0; -1 when the number is
// below 1 or past the part's frame records, no part is current or the record cannot be
// read: m is then the identity.
int rd_frame_matrix_4x(int frame, double m[9]);

// Type 992. [out] *value: its first real. 0; the failure status of the read (-1) with
// *value 0.0 when absent or empty.
int rd_first_real_992_4x(int find, double* value);
// Type 1056. [out] *count = reals / 3, *reals every real of it. 0, or -1 when absent or
// empty (*count 0, reals cleared).
int rd_point_list_4x(int find, int* count, std::vector<double>* reals);
// Type 288: word 0 and the real that follows it. 0, or -1 when absent or too short
// (outputs untouched).
int rd_word_and_real_4x(int find, int* word, double* value);
// Type 512. [out] *first, *second: words 0 and 1. 0 when it holds two or more words; -1
// with *second -1 when it holds one; -1 with both -1 when absent.
int rd_one_or_two_words_4x(int find, int* first, int* second);
// Type 608. [out] *word: its first word. 0, or -1 when absent or empty (*word untouched).
int rd_first_word_608_4x(int find, int* word);

// Opens the model entity `entity` and makes its line-font attribute from its first
// sub-record 96: flag 'k', code 1110, "Line Font Attribute", one integer, the low byte of
// the font word (the second word, the first being 1). [out] *list: the new list. 0, or -1
// when the entity cannot be opened, has no such sub-record or the first word is not 1
// (*list untouched). Leaves no record open.
int rd_line_font_attr_4x(int entity, attributes** list);

// Opens the model entity `entity` and makes its text-font attribute from the parameters
// of its first sub-record 480 (rd_text_params_4x): flag 'k', code 1120, "Text font
// attribute", one integer, the font. [out] *list: the new list. 0, or -1 when the entity
// cannot be opened or its parameters cannot be read (*list untouched). Leaves no record
// open.
int rd_text_font_attr_4x(int entity, attributes** list);

// Sets the text attribute "set" (code 11001) of slot gco_id to name: the first such
// attribute's text is replaced, else one is appended. 0, or -1 for an id outside the
// block or when memory runs out (the list unchanged).
int set_member_name_attr(gco_block* block, int gco_id, const char* name);

// Adds a dimension2 text (dim_type 9) holding `text` at `point` in slot block->count (the
// block grows by 20 slots when full), with slot id `entity` and a header of type 37, the
// layer, class 'm', flags 'y' 'y', mark 'n'. 0, or -1 with "Memory allocation error\n"
// through the error printer (the block unchanged).
int add_property_text_4x(gco_block* block, const char* text, const double point[3], int layer,
                         int entity);

// Names the members of the REZUR set whose record is open: its name (sub-record 32,
// turned into a path) becomes the "set" attribute of every slot map[v] (0 < map[v] <
// slot_limit, slot_limit clipped to the block's count) for each value v of its first 50
// sub-records 2304 whose code word is 0xD000; map holds map_size entries and values
// outside 1..map_size - 1 are skipped. 0, or -1 when the name cannot be read (nothing
// changed).
int rd_set_members_4x(const int* map, int map_size, gco_block* block, int slot_limit);
