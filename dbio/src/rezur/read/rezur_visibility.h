#pragma once
// Per-view visibility of REZUR entities: the visibility sub-records of an entity as a
// list of entries, their re-ordering, the line-font to layer lookup, the "ENT VIS ATTR"
// attributes made from the list, and the view visibility masks settled from them once
// the block is read.

#include <vector>

#include "gco/attributes.h"
#include "gco/block.h"

// One view and stretch of an entity's visibility.
struct VisEntry {
  int view = -1;        // REZUR view number; -1 every view
  int partial = 0;      // 1: covers start..end only
  double start = 0.0;   // segment index plus position in that segment
  double end = 1.0;
  int c4xfontid = -1;   // REZUR line font; -1 none, -2 reset or exclusion
  int view_incl = 0;    // 1 inclusion list, -1 exclusion list, 0 otherwise
};
// The entries in reading order (the count is entries.size()).
struct VisData {
  std::vector<VisEntry> entries;
};

// Appends the entries of the visibility sub-records (96 kinds 1 and 2, 2656, 2688, 2752)
// of the record open in the record layer, rewinding it first. A sub-record that cannot be
// read is skipped; no visibility sub-records give no entries. 0 (memory failure: -1 with
// the entries so far kept).
int read_visibility_list(VisData& list);
// Sort key: the smaller of start and end for a partial entry, 0 otherwise.
double vis_entry_start(const VisEntry& e);
// Re-orders the entries that carry fonts or stretches: per view in order of first
// appearance, those with a font above -1 in list order, then the reset ones (font -2) by
// ascending start; entries of a list (view_incl != 0) or without a font keep their
// places. Returns 0.
int reorder_visibility_list(VisData& list);
// [out] *layer the layer of REZUR line font `font` in the line-font to layer map. 0, or -1
// with *layer = -1 when the map has no row for it.
int font_layer_lookup(int font, int* layer);

// "ENT VIS ATTR" (code 2, 'i', 8 values) of a view: slot 0 view; 1 and 3 the whole parts
// of start and end (truncated), 2 and 4 (doubles) their fractions, or 0, 0.0, 0, 1.0 when
// not ranged; 5 font or marker; 6 and 7 -1. Appended to the slot's list (made when
// missing). 0 or -1 ("Error: in malloc/realloc for visibility attributes\n").
int add_ent_vis_attr(gco_block* block, int slot, int view, int ranged, double start, double end, int font);

// The visibility attributes of entity n (its record in the model or drawing realm) in
// slot: include and exclude markers, then the general entries (re-ordered when
// QV_ORDER_VIS_PARMS is set), fonts mapped through map_rezur_line_font; a class 'd'
// entity with a loaded line-font to layer map moves to the font's layer. Returns 0, -1
// when the record cannot be read or an attribute not made (those made stay), or the
// failed layer lookup's -1. The model realm is selected afterwards.
int rd_entity_vis_attrs_4x(gco_block* block, int slot, int entity);

// For every edge (type 24 with a record): its bit is cleared in each listed view whose
// mask erases its curve, and copies of the curve's code-2 and "HLRERASE" attributes are
// appended to the edge. Ids outside the block are skipped.
void copy_curve_vis_to_edges(gco_block* block, int nviews, const int* view_ids);

// Gives every view a mask of the block's count with all bits set (views chained in slot
// order through second ids), applies the include (-2) and exclude (-3) markers of every
// entity's attributes and removes them (with the general attributes naming a view the
// entity is hidden from), copies curve visibility to edges, and with wireframe_edges and
// without QV_NO_BLANK_WIRE_SOLIDS hides every solid in every view. 0, or -1 when a mask
// cannot be made ("Warning - view visibility attribute creation failure\n").
int build_view_visibility(gco_block* block);
