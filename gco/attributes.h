#pragma once
// Attribute lists: named, coded, typed values that travel with an entity.
// Lists are heap records reached through the address of their owning pointer (the slot's
// attrs or a local pointer). Texts and mask buffers are allocated with new[].

#include <cstdint>

#include "gco/block.h"
#include "gco/entity_header.h"

// One value cell: room for a double or a text, whatever the kind.
union attribute_value {
  char c;
  int16_t s;
  int32_t i;
  float f;
  double d;
  char* t;               // owned text of a 't' attribute
  unsigned char* bits;   // owned mask bytes of a code-1 attribute (value 1)
};

struct attribute {
  char flag = ATTR_KNOWN;  // 'k' or 'u'
  int32_t code = 0;
  char name[80] = {0};     // at most 79 characters
  char kind = 'n';         // 'c' 's' 'i' 'f' 'd' 't' 'n'
  int16_t count = 0;
  attribute_value* values = nullptr;  // owned, count cells
};

struct attributes {
  int16_t count = 0;
  attribute* items = nullptr;  // owned; absent in an empty list
};

// Code of the bit-mask attribute: value 0 the bit count n, value 1 (n + 8) / 8 mask bytes.
constexpr int32_t ATTR_CODE_BITMASK = 1;
// Bytes of the mask of a bit-mask attribute of n bits (0 for a negative n).
int bitmask_bytes(int32_t nbits);

// One attribute of create_attributes modes 1900 and 1902. Mode 1900 reads `cells` (one
// cell per value; a code-1 attribute gives its bit count in cell 0 and its mask, or null,
// in cell 1); mode 1902 reads `values`, an array of `count` values in the kind's own width
// (char, int16_t, int32_t, float, double, or const char* texts). A null text becomes "".
struct attribute_group {
  int32_t code = 0;
  char flag = ATTR_KNOWN;
  const char* name = nullptr;  // cut to 79 characters; null gives ""
  char kind = 'n';
  int count = 0;
  const attribute_value* cells = nullptr;
  const void* values = nullptr;
};

// Mode 0 or -1: empty list (a count is ignored). Other modes: GCO error 2, null.
attributes* create_attributes(int mode);
attributes* create_attributes(int mode, int count);
// Mode 1900 or 1902: one attribute per group. Mode 1901 is the attribute-record form.
// A count outside 0..32,767 (groups or values) or a mode this form lacks: GCO error 2,
// null; allocation failure: GCO error 6, null. Nothing half-made is returned.
attributes* create_attributes(int mode, int count, const attribute_group* groups);
// Mode 1901: deep copies of count attribute records.
attributes* create_attributes(int mode, int count, const attribute* items);
// Deep copy of a list; null (GCO error 1) when the pointer or the list is missing.
attributes* copy_attributes(attributes** src);
// [out] dst: deep copy of src (name cut to 79 characters; a code-1 mask copied whole and
// marked 't'). 0, or -1 when memory ran out (dst then holds no values).
int copy_attribute(attribute* dst, const attribute* src);
// op 61: replace by a copy of *(attributes**)value; 99: append copies of all attributes of
// *(attributes**)value; 101: append a copy of *(const attribute*)value. Appending past
// 32,767 attributes: GCO error 3 and nothing appended. Returns *target.
attributes* modify_attributes(attributes** target, int op, void* value);
// op 103: removes every attribute with the code (a new list replaces the old). Null with
// GCO error 1 when there is no list; other ops: GCO error 3.
attributes* modify_attributes(attributes** target, int op, int32_t code);
// Appends copies of the source attributes whose code and name the target does not already
// have. 0, or -1 (GCO error 1) when the target list is missing; an absent or empty source
// changes nothing. Past 32,767 attributes: GCO error 3, -1, nothing appended.
int merge_attributes(attributes** target, attributes** source);
// Frees every attribute, the items and the list; nulls the pointer. GCO error 1 when missing.
void free_attributes(attributes** list);
// Frees the attribute's texts or mask and its value array, not the record itself.
void free_attribute(attribute* attr);

// Slot-level operations; an id outside the block counts as a slot without a list.
// A copy of list becomes the slot's list, or copies of its attributes are appended.
int attach_attributes(gco_block* block, int gco_id, attributes* list);
// Appends a copy, creating an empty list first when *list is null. 0 or -1.
int append_attribute(attributes** list, const attribute* attr);
// [out] index of the first attribute with the code. 0, or -1 when none.
int find_attr_by_code(gco_block* block, int gco_id, int32_t code, int* index);
// [in/out] index: from the one after it (from 0 when negative) to the next with the code.
// 0, or -1 when none (index untouched).
int find_next_attribute(gco_block* block, int gco_id, int32_t code, int* index);
// -2 when an attribute with the code exists, else 0.
int has_attr_code(gco_block* block, int gco_id, int32_t code);
// [out] code, kind and value count of the attribute at index. 0, or -1 past the end.
int get_attribute_by_index(gco_block* block, int gco_id, int index, int32_t* code, char* kind,
                           int* count);
// [out] value count of the attribute at index. 0, or -1 past the end.
int get_attribute_length(gco_block* block, int gco_id, int index, int* count);
// Removes the attribute at index, closing the gap; an emptied list keeps count 0 and no
// items. 0, or -1 past the end or without a list.
int delete_attribute(gco_block* block, int gco_id, int index);
// Deletes every attribute with the code. 0.
int remove_attributes_by_code(gco_block* block, int gco_id, int32_t code);
// Gives the attribute at index room for n empty values when it has fewer (count kept).
// -1 past the end, for a kind other than the given one, or when memory runs out.
int resize_attribute_values(gco_block* block, int gco_id, int index, int n, char kind);
// Resizes the 'd' attribute at index, sets its count to n and stores the doubles. 0 or -1.
int set_attribute_doubles(gco_block* block, int gco_id, int index, int n, const double* doubles);

// The slot's attribute list, or null when the id is outside the block or it has none.
attributes* slot_attributes(gco_block* block, int gco_id);
