#pragma once
// The PMI cutting-plane symbols of a part's section views, as outlines, arrows and text.

#include "gco/block.h"

// The cutting-plane symbols of the 3D views from slot `first_view_slot` on, added at *top
// (advanced). -1 when no cutting-plane symbol was met, else 0.
int process_pmi_cutting_plane_symbols(gco_slot* items, int* top, int first_view_slot);
