#pragma once
// Shared operations of the annotation readers on a dimension2: NX arrows become terminator
// symbols on the graphic end they sit on, the graphics are put in their fixed order, and
// graphics and terminators take their display from the drafting preferences.
// MPI and MPR are NX's preference arrays as read (slot n at index n - 1).

#include "gco/records/dimension2.h"

// An arrow of NX form 1-7 at pos (annotation plane) with direction angle (radians): the
// terminator goes on the first graphic whose nearer end lies on it (location 1 start, 2
// end), else on the first graphic the arrow lies on (location 0), else on none (-1, 0).
// The record's sub_type becomes -1. Other forms add nothing. 0, or -1 (nothing added) for
// a null record or no memory.
int dr_ug_dim2_arrow(gco::dimension2* d, int form, const double pos[2], double angle,
                     const int* mpi, const double* mpr);
// Appends one terminator of the form (attached to graphic `graphic` when it is 0 or more:
// that graphic's term_symbols lists the new index). 0, or -1 (nothing added) for a null
// record, a graphic index outside the record, or no memory.
int dr_ug_dim2_add_term_symbol(gco::dimension2* d, int form, double angle, int graphic,
                               int location, double x, double y, const int* mpi,
                               const double* mpr);
// Stable reorder: dimension lines (type 0), then leaders (2), then the rest.
void dr_ug_dim2_order_graphics(gco::dimension2* d);
// The display of every graphic from its preference slot; [out] the index of the first
// dimension line and of the first extension line (-1 when none). Either out may be null.
void dr_ug_dim2_graphic_prefs(gco::dimension2* d, const int* mpi, int* first_dim,
                              int* first_ext);
// One graphic / terminator from the colour, font, density triple starting at MPI slot
// `slot` (numbered from 1). An index outside the record changes nothing.
void dr_ug_dim2_graphic_display(gco::dimension2* d, const int* mpi, int slot, int index);
void dr_ug_dim2_symbol_display(gco::dimension2* d, const int* mpi, int slot, int index);
// The first two terminators from "Arrow Head 1" (MPI 54) and "Arrow Head 2" (MPI 57).
void dr_ug_dim2_symbol_prefs(gco::dimension2* d, const int* mpi);
