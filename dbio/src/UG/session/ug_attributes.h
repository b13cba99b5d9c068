#pragma once
// GCO attribute lists written as NX user attributes: the design's (or a detail's) onto its
// part as strings, any other entity's onto its NX object with the value kinds kept.
// The write_attrs switch chooses: 1 (default) leaves out known ('k') attributes (on
// objects: unless their code is 0), 2 writes all, 0 none on objects.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

constexpr int kAttrCodeParameterName = 44448;
constexpr int kAttrCodeParameterValue = 44449;

// The attributes of the design (gco_id 0, type 13) or of a detail (gco_id > 0, type 35)
// onto `part` as string attributes: doubles and integers as "%f " (a text over 132
// characters is left out), texts as they are (several as array elements 0, 1, ...), null
// as an empty text. Titles through the CAD property mapping (write_options), whose codes
// other than 1 suppress the attribute. [out] written: the attributes whose last call
// succeeded. Returns the status of the last attribute call, 0 when nothing was written or
// the entity is not of the type expected (information line).
int wr_part_attrs_ug(gco_block* block, int gco_id, tag_t part, int* written);

// The attributes of entity `gco_id` onto NX object `object`: real, integer, null and
// string attributes titled by the attribute's name (several values as array elements); a
// PARAMETER_NAME text followed by a PARAMETER_VALUE text becomes one string attribute
// named by the first and holding the second. Returns the status of the last attribute
// call, -1 when memory runs out.
int wr_entity_attrs_ug(gco_block* block, int gco_id, tag_t object);

// Reports a failed attribute call: a reserved title (512093) and an existing title
// (512035) on the information channel naming the title and the gco id, any other status
// as "ERROR : <label> - <NX message>". Nothing when status is 0 or NX has no message.
// Returns the status.
int report_attr_error_ug(const char* label, int status, const char* title, int gco_id);
