#pragma once
// Pieces of an unstroked GD&T display instance: the line groups of a GD&T symbol and the
// frame lines and arcs of the instance, into its dimension2.

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_types.h"

// Appends one leader line (type 2, z dropped, colour 0 for the caller to set) per segment
// of the group; its associated objects make d associative and become datum entries (point,
// end 1), each tag once.
void add_gdt_symbol_lines_to_dim2(gco::dimension2* d, const nx_drf_line_group* group);

// Appends the NX line (or arc) as a frame graphic (type -1) in the plane of d's first text
// when that text has an orientation, its values converted from the part's units to the
// run's. 0, or -1 when NX cannot give the curve (error written, the run's error flag set).
int add_fcf_line_to_dim2(tag_t line, gco::dimension2* d);
int add_fcf_arc_to_dim2(tag_t arc, gco::dimension2* d);

// [out] name: the font at `index` of font_table for a GD&T sub-text: at most 15
// characters, "KANJ" for "kanji", "0" when NX gives none.
void gdt_font_name(tag_t font_table, int index, char name[16]);

// Sorts the text entries by the x of their origin, smallest first (selection: each
// position takes the first smallest of the rest).
void sort_gdt_text_entries(int n, nx_drf_draft_aid_text_info* entries);

// Fills d from display instance `instance`: one text block per text (behind any texts d
// had; sub_type 1 when it had none), one sub-text per text entry and per change its codes
// make, the symbol lines and arrows of a GD&T symbol, and the instance's frame lines and
// arcs.
void util_gdt_display_instance(tag_t instance, gco::dimension2* d);

// Reads the display instances (248) of `subtype` of GD&T object `object`. Stroked PMI
// (read_pmi 1): each is rendered at *count. Otherwise the first is read into a dimension2
// left in the pending slot (slot *count, count not raised) and later ones are passed over
// with a warning. The pending slot's record is cleared first.
void util_gdt_tol_feat_instances(tag_t object, gco_block* block, int* count, int subtype);
// As util_gdt_tol_feat_instances, stroked or read as `stroked` says whatever the read mode.
void read_gdt_tol_feat_instances(tag_t object, gco_block* block, int* count, int subtype, bool stroked);
