#pragma once
// GD&T frame rows of the NX reader: the characteristic as a tolerance type code, one row's
// value and datum references in the frame's dimension2, and graphics moved between two
// dimension2 records.

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_types.h"

// The GD&T tolerance type code (5001-5014) of NX frame characteristic 0-13; -1 for any
// other characteristic.
int gdt_characteristic_to_tolerance_type(int characteristic);

// Stores row `row` (from 1) of the frame in slot gco_id: its tolerance value at row - 1
// (value arrays grown to cover it), the composite relation ('u', 1024, 1) for every row
// after the first and ('k', 1023, id) for each of datums[0..2] that is not negative. 0, or
// -1 (nothing changed, error written) when the slot holds no feature control frame or the
// row is below 1.
int add_fcf_frame_row_to_dim2(gco_block* block, int gco_id, int row, double value, const int datums[3]);

// Moves the graphics of `from` behind those of `to`; `from` ends with none. When the list
// cannot grow both stay as they were.
void append_dim2_graphics(gco::dimension2* to, gco::dimension2* from);

// Reads the texts of feature control frame `fcf` (lines, arcs, texts and arrows of each) into
// its dimension2 d, in NX order; its curves are not read here.
void util_gdt_fcf_display_instance(tag_t fcf, gco::dimension2* d);
// [out] a GD&T display instance's curves and texts (UF_free both), with the debug account of
// the query (named by `routine`) and of the texts' origins.
void ask_gdt_instance_tags(tag_t instance, const char* routine, int* ncurves, tag_t** curves, int* ntexts,
                           tag_t** texts);
