#pragma once
// One closed GCO B-rep solid (type 26) as one kernel solid body. The solid is copied into a
// scratch block and prepared there (healed, degenerate surfaces and vertices treated, uv
// curves made, optionally faces prepared, small features fixed, edge and vertex tolerances
// computed, short edges removed); the whole topology is made with one CRTOBY, a surface,
// curve and point attached to every face, edge and vertex (with the attributes), edges and
// vertices given their tolerances, the body repaired and, with "check", checked with its
// faults analysed. The caller's block is never changed when the copy succeeds; the body
// stays in the caller's partition.

#include <cstdio>

#include "gco/block.h"

// Run-wide timing record: one line of stage times (whole seconds) per solid while a front
// end has opened it; null otherwise.
extern FILE* brep_timing_stream;

// [out] *body: -1 from entry, the body tag once every geometry is attached (it stays
// written, and the body in the partition, when the repair or check stages fail after it).
// Returns the status of the body's attributes (0) when the body was made; -1 when a stage
// failed (a message sends the caller to sewing); 0 without a body when the solid slot has
// no record after the degenerate-surface fixes or the short-edge removal left none.
// Interface parameters 12 and 10, changed with "nocheck", are set back on every exit.
int wr_brep_solid_ps(gco_block* block, int solid_id, int* body);

// The open solid solid_id (type 27) with its topology as one kernel sheet body: the same
// road without the preparation stages, on a copy that carries the edge and vertex tolerances
// (the caller's block is not changed), the faces' surfaces attached without roll marks or
// psurface mends, no tolerance passes after the check (QV_PS_MEND set: MENDEN, then a second
// check). [out] *body: -1 from entry, the sheet body when 0 is returned. On any failure the
// body is deleted (or, when the kernel refuses that, its geometry detached and deleted) and
// -1 is returned.
int wr_open_solid_topol_ps(gco_block* block, int solid_id, int* body);
