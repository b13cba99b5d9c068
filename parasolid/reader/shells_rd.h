#pragma once
// Readers of kernel shells into the caller's slot array (slots, capacity, *top; see
// reader_slots.h): the faces of a shell for a solid, a face alone as an open solid, every
// face of a shell alone, wire shells as curves, a minimal body's vertex as a point, the
// body's density, and one group of shells into one B-rep or open solid.

#include "gco/block.h"

// [in/out] *face_count: in, room of the out arrays (ignored when 0 or below); out, the faces
// that stayed. face_ids / classes: their GCO ids and kernel surface types from index 0. A
// face that fails is given up and read again alone afterwards. 0, -1 for a failed kernel
// enquiry, or the sum of the failing faces' results.
int RD_shell(int shell, gco_slot* slots, int capacity, int* top, int* face_count, int* face_ids,
             int* classes);
// One face into an open solid of its own. 0, or -1 with every slot made since the call
// freed and *top back.
int RD_single_face(int face, gco_slot* slots, int capacity, int* top);
// Every face of the shell alone. -1 (face list unreadable), -2 (no face), else the status
// of the last face.
int RD_shell_faces(int shell, gco_slot* slots, int capacity, int* top);
int RD_wire_shell(int body, int shell, gco_slot* slots, int capacity, int* top);
int RD_wire_shell_edges(int body, int shell, gco_slot* slots, int capacity, int* top);
int RD_minimal_shell(int body, int shell, gco_slot* slots, int capacity, int* top);
int rd_point(int point, gco_slot* slots, int* top);
// [out] *density in model units. 0 or -1.
int rd_density_attr_ps(int body, double* density);

// Kernel body types.
constexpr int PS_BODY_SOLID = 5601;
constexpr int PS_BODY_SHEET = 5602;
constexpr int PS_BODY_MINIMAL = 5603;
constexpr int PS_BODY_WIRE = 5604;

// One group of shells (an outer shell and its voids, or one sheet shell) into one solid slot
// (type 26, or 27 when faces were lost or removed) whose id is the body tag. area, volume,
// cog: the region's mass properties (for "MPROPS" with mass properties on; none when the
// volume or area is not a number: not computed). 0 when the
// solid was made; -1 when a shell's face list cannot be identified; -2 when the shells hold
// no face; else the non-zero status of a later step (the solid slot exists then).
int RD_shell_group(int body, int nshells, const int* shells, int body_type, gco_slot* slots,
                   int capacity, int* top, double area, double volume, const double cog[3]);
