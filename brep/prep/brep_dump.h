#pragma once
// Debug listing of a B-rep body record's shell and face structure.

#include "gco/records/bsolid.h"

// Lists complet, nshells, each shell's face count and every face gco id (shell after
// shell) through progress_info, between a heading and a closing rule. Nothing for null. The
// face counts are read only as far as the record holds them: no face lines when nfaces or
// faceid is missing or a count is negative.
void dump_gco_brep(const gco::bsolid* brep);
