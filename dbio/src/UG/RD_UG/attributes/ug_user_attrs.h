#pragma once
// NX user attributes on the GCO entities the reader makes: one NX attribute value as one GCO
// attribute, an object's attributes (or, for a curve or datum without any, its feature's),
// and a linked body's source attributes.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Appends one GCO attribute (flag 'u', code 0, the title cut to 79 characters) for an NX
// attribute value: integer 'i', real 'd', time, string and reference 't' (one copied text),
// null 'n' with no value (also a text kind NX gave no text for). The list is made when the
// entity has none. 0; -1 for an NX type without a GCO kind, or when the list cannot take
// one more (32,767 attributes), nothing added.
int add_ug_attribute_value(gco_block* block, int gco_id, const nx_attr_info& info);

// 1 for the NX types (3, 5, 6, 9, 134, 196, 197) that take their feature's attributes when
// they have none, else 0.
int is_feature_attribute_type(int nx_type);

// Copies the user attributes of `tag` to gco_id (null values only with
// read_null_value_attrs); a curve or datum without any takes its feature's, unless its
// header marks it a companion ('g'). [out] added: the growth of the attribute count. 0, or
// -1 when NX cannot count the attributes.
int add_ug_user_attributes(gco_block* block, int gco_id, tag_t tag, int* added);

// The attributes of the source body of the body's one LINKED_BODY feature (none when it
// has none or several: an error line). [out] added. 0.
int add_linked_body_attributes(gco_block* block, int gco_id, tag_t body, int* added);

// Copies every user attribute of `source` (null values, system and array elements
// included). [out] added. 0; -1 when counting fails; NX's status when the iterator cannot
// be made.
int add_source_user_attributes(gco_block* block, int gco_id, tag_t source, int* added);
