#pragma once
// Cutting-plane symbols of PMI section views: each "CuttingPlaneSymbol" annotation the
// drafting-aid reader made is completed from the section view that owns it: the section
// plane's outline stretched over the model extents, one or two arrows with the symbol's
// text, the text's orientation, a section-plane text attribute and a name.

#include "gco/block.h"

// Completes the annotations of cutting_plane_slots (type 37, dim_type 30, with text) from
// their owner views among the 3D views from first_view_slot: views whose section plane
// origin lies within 0.001 of the text origin and whose lightweight section shows its clip
// and symbol. Arrow lines become pcurve entities of the block from *top on (top advances);
// an arrow that would not fit in the block is not drawn ("Error - No more GCO space for
// cutting plane symbol %d", read status 1). -1 when there are no symbols, else 0 (also
// after an NX Open exception, which ends the pass).
int process_pmi_cutting_plane_symbols(gco_block* items, int* top, int first_view_slot);

// The extension factors taken from the environment are reported once a process; this makes
// the next pass report them again (for tests).
void forget_cutting_plane_factor_report();
