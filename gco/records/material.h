#pragma once
// Material record (type 48) with its two lists of material properties, and the material
// property attributes (codes 99991001-99991015) that travel on bodies.

#include <cstdint>

#include "gco/attributes.h"
#include "gco/block.h"

namespace gco {
// A material property: like an attribute, with an owned name of any length.
struct material_parameter {
  char flag = 'u';       // 'k' or 'u'
  int32_t code = 0;
  char* name = nullptr;  // owned (new[])
  char kind = 'c';       // 'c' 's' 'i' 'f' 'd' 't'
  int16_t count = 0;
  attribute_value* values = nullptr;  // owned, count cells; 't' texts owned (new[])
};

struct material {
  int32_t rec_type = GCO_MATERIAL;
  char* name = nullptr;         // owned; empty in an empty record
  char* description = nullptr;  // owned; empty in an empty record
  int16_t material_code = 0;
  int32_t nproperties = 0;
  material_parameter** properties = nullptr;  // owned; absent when nproperties <= 0
  int32_t nproperties2 = 0;
  material_parameter** properties2 = nullptr;
};
}  // namespace gco

// Mode 0 or -1: an empty record (both texts allocated empty, no lists). The mode is read
// as 16 bits; others: GCO error 2 "create_material", a record with only its type code.
// No memory: GCO error 6, null.
gco::material* create_material(int mode);
// Mode 3501: texts copied, every given property deep-copied (a null entry stays null);
// mode 3502: the record takes over the given property pointers (and the caller's array
// entries are left as they are; the caller no longer frees them). A count of 0 or less
// gives no list. Modes 0/-1 as above.
gco::material* create_material(int mode, const char* name, const char* description,
                               int material_code, int nproperties,
                               gco::material_parameter* const* properties, int nproperties2,
                               gco::material_parameter* const* properties2);
// [in] address of a material pointer. A deep copy (empty for a record without a name), or
// null with GCO error 1 "copy_material".
gco::material* copy_material(gco::material** src);
// [in/out] releases texts, every property and both lists and the record; nulls the
// pointer. Null: nothing.
void free_material(gco::material** m);
// Object dump ("GCO MATERIAL OBJECT STRUCTURE": name, family (the description), type (the
// material code), then the analysis parameters (the first list) and the render parameters
// (the second), each with its flag, code, name, kind, count and one line per value of kinds
// c d f i s t) through progress_info; the record is not changed. A null entry of a list
// lists nothing. Returns 0; nothing printed for null.
int dump_gco_material(const gco::material* m);

// Mode 0 or -1: flag 'u', code 0, empty name, kind 'c', no values. The mode is read as 16
// bits; others: GCO error 2 "create_material_parameter", an unfilled property (no name).
gco::material_parameter* create_material_parameter(int mode);
// Mode 3601: the fields and count values in the kind's own width at values (char,
// int16_t, int32_t, float, double, or const char* texts; a null text becomes ""); name
// and texts copied. A count outside 0..32767, or values missing for a positive count:
// GCO error 2, null.
gco::material_parameter* create_material_parameter(int mode, char flag, int32_t code,
                                                   const char* name, char kind, int count,
                                                   const void* values);
// Mode 3602: a deep copy of src (null src: GCO error 2, null).
gco::material_parameter* create_material_parameter(int mode, const gco::material_parameter* src);
// [in/out] releases the name, the texts, the values and the property; nulls the pointer.
void free_material_parameter(gco::material_parameter** p);

// Name of a material property code (99991001-99991015 or 1-15), or null.
const char* material_property_name(int code);

// Adds material property code (99991001-99991015 or 1-15) to the entity with the values
// (first, value): kind 'i' (value truncated) for the colours 1-4 and 10, else 'd'. An
// entity that already has the code only gets the flag ('u' when given 'u', else 'k').
// A shininess outside 0..1 is reported and stored. 1 added, 0 already there, -1 for an
// unknown code or when the attribute could not be added.
int add_material_attr(gco_block* block, int gco_id, int first, double value, int code,
                      char flag);
// Copies the colour (and, on a B-rep solid, its face colours), the material properties
// 99991005-99991009 and 99991001-99991004 (first number 100) and the first MATERIAL_NAME
// attribute from one entity to another, also across blocks. Returns the status of the
// last colour or property step that ran, 0 when none ran.
int copy_material_attributes(gco_block* src_block, int src_id, gco_block* dst_block, int dst_id);
