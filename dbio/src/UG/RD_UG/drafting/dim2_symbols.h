#pragma once
// The geometry of ID symbols (balloons) and user-defined symbols that an annotation's
// segment list does not give. MPI and MPR are NX's preference arrays (slot n at n - 1).

#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_types.h"

// The balloon outline of ID symbol `tag`: a frame on the record's first text block (one
// empty block is made when there is none) and its lines and arcs as frame graphics
// (type 4). 0, or NX's status ("Error %d asking ID symbol information for tag", the read
// status set to 1, the record unchanged) when the symbol cannot be read.
int dr_ug_dim2_id_symbol(gco::dimension2* d, const int* mpi, const double* mpr, tag_t tag);
// The strokes of user-defined symbol `tag` as line graphics (type -1) in the plane: one
// per "Draw" point. 0, or NX's status when the symbol cannot be read (no font information:
// an information line only; no symbol data: an error and the read status set to 1).
int dr_ug_dim2_ud_symbol(gco::dimension2* d, const int* mpi, const double* mpr, tag_t tag);
