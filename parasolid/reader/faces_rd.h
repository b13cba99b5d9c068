#pragma once
// Kernel faces read into GCO faces: the surface first (slot *top), then the loops' edges with
// their curves and vertices (shared with the faces read before them from slot start on) and
// lone vertices, then the face itself (the last slot written), with its colour and opacity.
// A face that cannot be read leaves nothing behind: the slots it wrote are given up (*top
// back where it was), no edge names it and no vertex of an earlier face lists its edges.

#include "gco/block.h"
#include "gco/records/face.h"

// [out] *face_id the face's GCO id, *surface_type its kernel surface type. 0, or -1 after a
// reported failure (a full slot array also sets the read status).
int rd_face(int face, gco_slot* slots, int capacity, int* top, int start, int* face_id,
            int* surface_type);
// Kernel surface type of the face. 0 or -1.
int ask_face_surface_type_ps(int face, int* surface_type);
// One loop's edges into the face's uses from first_use on; *count (the loop's entry of
// nedges) drops by two for each pair of adjacent duplicate edges removed. 0 or -1.
int rd_loop_edges_ps(int face, int loop, int* count, int edge_list, int first_use,
                     gco_slot* slots, int* top, int start, gco::face* f);
// A loop without edges: its vertex as the lone-vertex use `use`. 0 recorded, -1 failure,
// -2 the face's NURBS surface has no degenerate side, -3 the face lies on a plane or
// cylinder.
int rd_loop_vertex_ps(int face, int loop, int use, gco_slot* slots, int* top, gco::face* f);
// Packed 0xRRGGBB colour of the face, or -1 when it has none.
int rd_face_colour_ps(int face);
// Translucency of the face, or -1.0 when it has none.
double rd_face_translucency_ps(int face);

// Mode of the kernel body and face readers, 1 by default; callers that read single faces or
// bodies of a feature clear it for the call and put back what they found.
extern int ps_recovery_switch;
