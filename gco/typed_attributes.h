#pragma once
// Slot-level routines for typed attributes and for the attributes with a fixed meaning
// (tag, colour, times, part names, member capacity, explosion, view visibility masks).
// Every routine takes the block and the entity's GCO id first; an id outside the block
// counts as an entity without attributes. Results: 0 success, -1 failure, -2 "already
// there" where stated; nothing else of the entity changes on failure.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gco/attributes.h"
#include "gco/block.h"

// One new attribute with flag 'u' (the _k_u forms: the given flag, 'k' or 'u' only; any
// other letter writes three run-log error lines and adds nothing). No duplicate check.
int add_text_attribute_u(gco_block* block, int gco_id, int32_t code, const char* name,
                         const char* text);
int add_int_attribute_u(gco_block* block, int gco_id, int32_t code, const char* name,
                        int32_t value);
int attach_double_attr(gco_block* block, int gco_id, int32_t code, const char* name, double value);
int add_int_arr_attribute_u(gco_block* block, int gco_id, int32_t code, const char* name, int n,
                            const int32_t* values);
int add_double_attribute_u(gco_block* block, int gco_id, int32_t code, const char* name, int n,
                           const double* values);
int add_text_attribute_k_u(gco_block* block, int gco_id, int32_t code, const char* name,
                           const char* text, char flag);
int add_int_attribute_k_u(gco_block* block, int gco_id, int32_t code, const char* name,
                          int32_t value, char flag);
int add_double_attribute_k_u(gco_block* block, int gco_id, int32_t code, const char* name,
                             double value, char flag);
int add_int_arr_attribute_k_u(gco_block* block, int gco_id, int32_t code, const char* name,
                              int n, const int32_t* values, char flag);
int add_double_arr_attribute_k_u(gco_block* block, int gco_id, int32_t code, const char* name,
                                 int n, const double* values, char flag);
// As add_int_attribute_u, only when no attribute has the code (else 0, nothing added).
int add_int_attr_if_absent(gco_block* block, int gco_id, int32_t code, const char* name,
                           int32_t value);

// [in/out] n: room in out; set to the value count when it fits (0), else the first n values
// are copied and the result is -1. -1 also without a list, past the end or for another kind.
int get_attr_doubles(gco_block* block, int gco_id, int index, int* n, double* out);
int get_attr_ints(gco_block* block, int gco_id, int index, int* n, int32_t* out);
// The texts go to out (replaced); same count rule.
int get_attr_texts(gco_block* block, int gco_id, int index, int* n, std::vector<std::string>& out);
// [out] text: first value of the first 't' attribute with the code. 0, or -1 when none.
int get_text_attribute(gco_block* block, int gco_id, int32_t code, std::string& text);

// Tag (code 1001).
int add_tag_attr(gco_block* block, int gco_id, const char* text);  // -2 when one exists
// Sets the text of every tag, adding one when there is none; -3 (nothing changed) when a
// tag is not of kind 't'.
int set_tag_attr(gco_block* block, int gco_id, const char* text);
int get_tag_attr(gco_block* block, int gco_id, std::string& text);  // 0, or -1 when none
// Bounded copy of the first tag into buffer (size bytes, always terminated). -1 when none.
int copy_tag_attr(gco_block* block, int gco_id, char* buffer, size_t size);
// [out] id: lowest slot below count holding a detail (type 35) whose tag equals text.
int find_detail_by_tag_in_array(gco_slot* slots, int count, const char* text, int* id);

// Colour (code 1002: colour system, colour number).
int add_colour_attr(gco_block* block, int gco_id, int32_t system, int32_t number);  // -2 exists
int get_colour_attr(gco_block* block, int gco_id, int32_t* system, int32_t* number);
int set_colour_attr(gco_block* block, int gco_id, int32_t system, int32_t number);
// An existing colour only gets the flag ('u' when given 'u', else 'k') and -2.
int set_colour_attribute(gco_block* block, int gco_id, int32_t system, int32_t number, char flag);
// Sets flag and values of an existing colour (0), or adds one (-1).
int set_colour_attr_k_u(gco_block* block, int gco_id, int32_t system, int32_t number, char flag);

// Other fixed attributes.
int add_mtime_attr(gco_block* block, int gco_id, const char* text);       // -2 when one exists
int add_mpartname_attr(gco_block* block, int gco_id, const char* text);   // -2 when one exists
// [out] n: first value of the first NUM_ALLOC attribute, 0 when none. 0.
int get_num_alloc_attr(gco_block* block, int gco_id, int32_t* n);
// Sets the first NUM_ALLOC value or adds the attribute. 0, or -1 when it could not be made.
int set_num_alloc_attr(gco_block* block, int gco_id, int32_t n);
// Dittos only: appends QV_ATTR_EXPLODED (the text and the 12 numbers as "%f"). 0 or -1.
int add_exploded_attr(gco_block* block, int gco_id, const double* matrix, const char* text);
// Makes the 't' attribute at index hold exactly the n texts. 0 or -1.
int modify_text_attr_values(gco_block* block, int gco_id, int index, int n,
                            const char* const* texts);
// Multiplies x, y, z of every FACET_POINT attribute of every face by factor.
void scale_face_check_points(gco_block* block, double factor);

// View visibility masks (code 1); bit b is bit 7 - b % 8 of byte b / 8.
// -2 when the view has a code-1 attribute; else a mask of (nbits + 8) / 8 bytes, all set
// when initial is 1. 0 or -1.
int add_view_vis_bitmask(gco_block* block, int view_id, int32_t nbits, int initial);
// Appends a mask of nbits bits holding a copy of bits ((nbits + 8) / 8 bytes), whatever masks
// the view has. 0 or -1.
int append_view_vis_bitmask(gco_block* block, int view_id, int32_t nbits,
                            const unsigned char* bits);
// Sets the bit in each mask of the view (stops at one that already has it). 0, or -1
// without a list, for a missing mask, a bit past its count or a negative bit.
int set_view_vis_bit(gco_block* block, int view_id, int bit, int value);
// 1 when the last mask of the list has the bit (or its bit count, if smaller) clear.
int is_ent_erased_in_view(const attributes* list, int bit);
