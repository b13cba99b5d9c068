#pragma once
// KWQ mode: GCO attributes carried over to the NX object written for an entity, for the
// names of the valid attribute list, under the names of the attribute mapping; AUTOANN
// through its own value mapping.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// wr_kwq_attrs_ug: the attributes of entity gco_id on *tag. With
// QVL_NO_CHINESE_ATTRS set, a note in the font "chinesef" and a dimension2 with a sub-text
// of font "chinese" get none. Without an attribute mapping only AUTOANN is written; a
// name mapped to "NO_TRANSLATE" or not mapped is passed over. Doubles and ints are
// assigned value by value, texts by their first value, nulls as null (then the line font
// QV_ATTR_LINE_FONT_NUM, read once a run, when QV_ATTR_LINE_FONT is set). NX failures are
// reported and the next attribute written. AUTOANN may delete the object: *tag is then 0.
// The status of the last step (0 all well), -1 when memory for values runs out.

// Tests: the line font read again at the next null attribute.
void reset_kwq_attr_state();

// The KWQ attributes of one written entity; *tag becomes 0 when AUTOANN deleted it.
int wr_kwq_attrs_ug(gco_block* block, int gco_id, tag_t* tag);
