#pragma once
// Scaling a whole block to millimetres before it is written to a system that works in them.

#include "gco/block.h"

// Scales every entity once by the factor (millimetres per block unit): standalone entities
// and group members, then the members of details, ditto translations, detail mass
// properties (volume x^3, area x^2, centre x) and the translation of placement attributes
// (code 44445, 13 doubles) of dittos and designs. Group members get their own subordinate
// flags back. The sum of the entity transform and mass-property results (0 when all
// succeeded); every pass runs to its end.
int scale_gco_block_to_mm(gco_block* block, double factor);
