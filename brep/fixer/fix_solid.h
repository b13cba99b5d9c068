#pragma once
// The solid fixer's driver: repairs a B-rep or open solid so that its vertices lie on their
// surfaces and its edges on their faces, using the smaller of 0.001 / units_factor and
// heal_tol for the surface pass and fix_tol (ps_length_scale x 2.5e-10 at the writers) as
// its length tolerance. Stages in order: surface preparation, the constraint stage, the
// first vertex fixes, then up to five passes of vertex fixes, edge fixes, checks and
// zero-length edge deletion, each pass on tables rebuilt from the geometry. fix_debug is set
// from the environment at every call (trace lines while it is on).

#include "gco/block.h"

// 0 when every stage succeeded; -1 at once (nothing read or changed) for a slot that holds
// no B-rep (26) or open (27) solid; else the status of the first stage that failed
// ("Error in fix processing for solid surfaces" is only reported). Nothing is undone.
int fix_solid(gco_block* block, int solid, double heal_tol, double fix_tol);
