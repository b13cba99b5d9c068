#pragma once
// NX PMI regions (151/0) into the block, appended at its count (the next free GCO id): as
// graphic lines (a member entity per boundary and hatch curve, each with the region's SET
// attribute), as a dimension2 of pcurve graphics naming member pcurves (pmi_pcurves on), or
// as one dimension2 in the region's plane whose graphics are the curves themselves.

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_types.h"

// Code of a region member's SET attribute (its value the region's name).
constexpr int UG_REGION_SET_CODE = 11001;

// Reads region `tag` by its type (3 cylindrical, 4 arbitrary, others planar; with
// pmi_pcurves the pcurve readers) inside an undo mark that is undone and deleted on every
// exit, exceptions included (a failed undo is logged as an error). The reader's result; -1
// when the object is no region; 0 after an exception.
int get_pmi_region_data(tag_t tag, gco_block* block);

// The readers. Each: -1 for a region of another type (nothing added; the pcurve readers
// also for a region without curves), else 0 once read; after an exception what was added
// stays and the result is the last status.
int get_cylindrical_region_data(tag_t tag, gco_block* block);
int get_planar_region_data(tag_t tag, gco_block* block);
int get_arbitrary_region_data(tag_t tag, gco_block* block);
int get_arbitrary_region_data_pcurves(tag_t tag, gco_block* block);
int get_rectangular_region_data_pcurves(tag_t tag, gco_block* block);

// Makes the region-plane dimension2 of region `tag` from the curves of `curves` (slots 0 to
// n - 1, ids their NX tags) at the block's count when they lie in one plane (tolerance
// 0.01 / units_factor), and hands it out in *out (owned by the block's slot). 0 when made,
// -1 when the curves are not coplanar or no plane can be had (nothing added).
int create_coplanar_curves_dim2(tag_t tag, gco_block* curves, int n, gco::dimension2** out,
                                gco_block* block);

// An NX PMI region (151) of subtype 0 through the PMI region reader at the block's count: 0
// whatever it returns. Another subtype: the "contact Corvane" line and -1.
int RD_pmi_region_UG(tag_t tag, int subtype, gco_block* block);
