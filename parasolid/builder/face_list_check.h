#pragma once
// The clean-up that ends the feature removal pass: every face of every B-rep and open solid
// is checked against the block, and a face whose topology no longer holds (an edge use
// naming no edge, an edge naming a face outside the solid) is removed (slot id -1). The
// solids' face lists are not changed. Every finding goes to the information printer.

#include "gco/block.h"

// Checks every live solid (types 26, 27) of the block. An edge whose second face fails is
// cut back to one face. Uses of 0 (no edge geometry) and lone vertices are passed over.
// Returns 1.
int remove_features(gco_block* block);

// 1 when `solid` is a live B-rep or open solid with shells whose face ids (all shells) hold
// `face`, else 0.
int solid_has_face(gco_block* block, int solid, int face);
