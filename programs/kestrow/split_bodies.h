#pragma once
// Which pieces of a body cut by a sheet of a GCO surface a split keeps: operation 4 the
// pieces towards which the surface's normal points, operation 5 those on the other side.
// A piece's side is read from its points near the surface projected onto the GCO surface
// itself: the side value of a point P is (P - F) . (Su x Sv) at its foot F. Kernel lengths
// are multiplied by ps_length_scale before projecting.
//
// Window: four doubles umin, vmin, umax, vmax; a projection counts only strictly inside.

#include <vector>

#include "gco/block.h"

// The surface a split by entity gco_id runs on: a face's surface, an open solid's first
// face's surface, else the entity itself; -1 when a face or solid names none.
int split_surface_id(gco_block* block, int gco_id);

// The projection window of surface surface_id: its parameter box, -10000..10000 both ways
// for a plane, any other surface widened by 1e-5 of each range at both ends. [out] window.
void split_surface_window(gco_block* block, int surface_id, double window[4]);

// Sorts the count pieces of a split by entity gco_id into *kept and *discarded (cleared
// first, piece order kept). Returns 0, or -1 after "Error in split - body edges not
// available\n" or "Error in split - required body not identified\n".
int identify_split_bodies_ps(int op, const int* pieces, int count, gco_block* block, int gco_id,
                             std::vector<int>* kept, std::vector<int>* discarded);

// Side of an edge that has a vertex on the surface, from the first point of its polyline
// (OUCOCU) that lies off the surface, visited from the vertex on it. [out] *side. 0; the
// kernel code of a failed call; -1 when no point gives a side.
int edge_side_of_surface_ps(int edge, gco_block* block, int surface_id, const double window[4],
                            double* side);

// Side of the centre of a body's box. [out] *side. 0, or -1 when the box fails ("Error %d in
// box calcs for surface split result\n"), the projection fails or lands outside the
// surface's parameter box.
int box_side_of_surface_ps(int body, gco_block* block, int surface_id, double* side);
