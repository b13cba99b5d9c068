#pragma once
// The GD&T feature kind of a GCO face from its own surface, for faces whose NX type does not
// tell it.

#include "gco/block.h"

// [out] kind, code: a planar psurface 0, 8; a surface of revolution (given, or the psurface
// as one) that is a cylinder 1 with 4 (outward) or 3, a sphere 2 with 6 or 5, a torus 1, 18;
// all within 1e-4. 0, or -1 (not a face with a surface, or none of these).
int get_gdt_feature_type_from_surface(gco_block* block, int face_id, int* kind, int* code);
