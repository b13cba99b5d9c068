#pragma once
// Primitive solids that no NX feature carries (closed-surface kind 11, offset 12, pipe 7,
// projection 13) as one kernel solid body each, in the caller's session and partition.
// Each entry builds the primitive as a GCO B-rep in a scratch block and writes it with
// wr_brep_solid_ps; one-curve pipes try the toroidal pipe first, offsets of swept surfaces
// the swept solid. Scratch blocks are released on every path.
//
// psol_slot: the primitive's slot (its record a psol of the kind); block: the caller's,
// which holds the base entities. [out] *body: the body tag (-1 until one is made).
// Returns 0 on success; -1, or the failing step's code, otherwise.

#include "gco/block.h"

// Kind 11: a B-rep solid base is written straight from the caller's block; a psurface base
// has its collapsed boundary spans repaired (0.001/unit; "Degenerate surface fixed for
// close solid\n" through progress_write, or "Error in processing degenerate surface for
// close solid\n" through progress_error and the build goes on) and is built as a B-rep.
int close_prim_to_ps(const gco_slot* psol_slot, gco_block* block, int* body);
// Kind 12: the swept-solid route first, then the B-rep at 5e-6/unit (a closed base with
// its short edges and two-edge faces removed at 1e-4/unit); a face base gets one retry at
// 20 times the tolerance after "Offset face solid creation - retry with relaxed
// tolerance\n".
int offset_prim_to_ps(const gco_slot* psol_slot, gco_block* block, int* body);
// Kind 7: one centre-line curve tries the toroidal pipe (monikers on the body and its
// faces); else, or when that fails, the pipe's B-rep, checked (report only) and written.
int pipe_prim_to_ps(const gco_slot* psol_slot, gco_block* block, int* body);
// Kind 13: the projected solid's B-rep, prepared for the kernel, written.
int project_prim_to_ps(const gco_slot* psol_slot, gco_block* block, int* body);
// Kind 12 on a psurface recognised as a tabulated cylinder (linear sweep) or a surface of
// revolution (rotational sweep) at 5e-6/unit: 0 when a body was made; non-zero when the
// route does not apply (-1) or the sweep's failure code.
int offset_surface_to_swept_ps(const gco_slot* psol_slot, gco_block* block, int* body);
