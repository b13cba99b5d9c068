#pragma once
// Part-level attributes of the design header and of details: the attribute version, the
// default (work) view's name and tag, and the NX part's user attributes.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

constexpr int ATTR_VERSION_CODE = 33300002;
constexpr int DEF_VIEW_NAME_CODE = 20150213;
constexpr int DEF_VIEW_HEID_CODE = 20150216;

// Adds "QV_ATTR_VERSION" (text, 'k') to gco_id. 0, or -2 when it has one already.
int add_attr_version_attr(gco_block* block, int gco_id, const char* version);

// Adds "DEF_VIEW_NAME" (name) then "DEF_VIEW_HEID" (tag), both 'k'. 1 after adding, 0 when
// either is there already (nothing added), -1 for a missing name.
int add_default_view_attrs(const char* name, int tag, gco_block* block, int gco_id);

// Converts the user attributes of NX object `object` onto gco_id in iterator order, null
// values included. [out] count: the attributes added. 0, or -1 when NX cannot count them;
// NX failures during the walk end it, what was converted stays.
int read_part_user_attributes(gco_block* block, int gco_id, tag_t object, int* count);
