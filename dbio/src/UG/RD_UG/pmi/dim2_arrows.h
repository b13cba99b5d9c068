#pragma once
// Arrowheads of a stroked annotation as symbol graphics (type 3) of its dimension2: two or
// three lines and a base for the arrow shapes, two crossing lines for a cross, a circle for
// a dot; filled ones filled with nested outlines (QVL_ARROW_FILL_FAC of them, default 10;
// below 1 none). MPI and MPR are NX's preference arrays (slot n at index n - 1); the lines
// take colour, font and density from MPI 54-56 ("Arrow Head 1"), an arrow's base its colour
// from MPI 48 ("Arrow Line 1 Colour").

#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_types.h"

// Draws the visible arrows of annotation `tag` by MPI 33, "Arrow Display" (1 both, 2 the first, 3 the second,
// other none; a dimension with 2 or 3 draws only the arrow on a dimension line end, within
// 0.001, and stops there). The result of the last arrow drawn, 0 when none.
int add_ann_arrows_to_dim2(tag_t tag, gco::dimension2* d, const int* mpi, const double* mpr);
// One arrow part (ann_data of UF_DRF_ask_ann_data): NX's status of asking its arrowhead
// (nothing drawn on failure), else the result of add_arrow_record_to_dim2.
int add_arrow_graphics_to_dim2(gco::dimension2* d, const int ann_data[NXK_ANN_DATA], const int* mpi,
                               const double* mpr);
// Draws arrowhead `a` (type 6 a cross, only when MPI 30, "Arrowhead 1 Type", is 16; 1, 2, 3 tip at the origin,
// 1 with a base; 7 tip one length out, with a base; others a dot of diameter height). 0, or
// the result of its fill.
int add_arrow_record_to_dim2(gco::dimension2* d, const nx_drf_arrow_data& a, const int* mpi);
// Fills the triangle tip, p0, p2 with N triangles shrunk toward its centroid by (k + 1) /
// (N + 1). 0, or -1 when memory runs out (the arrow's lines stay).
int fill_arrow_triangle(gco::dimension2* d, const double tip[2], const double p0[2],
                        const double p1[2], const double p2[2], const int* mpi);
// N circles about the centre of radii radius (k + 1) / (N + 1). 0, or -1 when memory runs out.
int fill_arrow_circle(gco::dimension2* d, const double centre[2], double radius, const int* mpi);
