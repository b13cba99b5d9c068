#pragma once
// Bodies of single GCO entities that are not solids, as the part writer and the detail
// writer make them: a point as a minimum body, a curve as a wire, a swept surface as a sheet,
// a face as a sheet (with a surface-and-wire fallback), and a face's whole topology given to
// the kernel at once. Lengths go to the kernel divided by ps_length_scale. Every builder
// writes its own message on failure and returns -1; bodies made before a failed check stay.

#include <vector>

#include "gco/block.h"
#include "gco/records/tcylinder.h"

// The point gco_id as a minimum body moved from the origin to the point. [out] *body.
int wr_point_ps(gco_block* block, int gco_id, int* body);

// The conic, string or pcurve gco_id as a wire body ("pstrim" on for the curve); a string's
// wire runs over its length. With "check", one fault or more make it -1 (the body stays).
int wr_wire_body_ps(gco_block* block, int gco_id, int* body);

// The face gco_id as a sheet body, or with "create_wire" on as an assembly of its surface and
// edge wires. [out] *tags (cleared first), *count: 1 when made, else 0.
int wr_face_ps(gco_block* block, int gco_id, std::vector<int>* tags, int* count);

// The face gco_id through the open-solid writer, as a one-face open solid added for the call
// and taken out again. [out] *tags (cleared first), *count. 0 when a body was made, else -1.
int wr_face_sheet_ps(gco_block* block, int gco_id, std::vector<int>* tags, int* count);

// A psurface, tabulated cylinder or surface of revolution gco_id as a sheet body: the
// kernel's own swept or spun surface when it takes it, over the record's own range (a
// tabulated cylinder's sheet through create_tcyl_sheet_ps; a surface of revolution's spun
// surface from a copy, not widened), else the entity is turned into a psurface in the block
// (type 7) and that is written. [out] *body.
int wr_swept_surface_ps(gco_block* block, int gco_id, int* body);

// The sheet of tabulated cylinder t on `surface`, its kernel swept surface (which runs on
// without end along the directrix): one face bounded by the generator at both ends of the
// directrix and, for a generator that does not close, the rulings through its ends (a ring
// at each end when it closes), the rubber face pierced away. [out] *body. 0, or -1 after
// its message.
int create_tcyl_sheet_ps(gco::tcylinder* t, int surface, int* body);

// Topology description of a sheet of one face with L loops of edges_per_loop[l] uses:
// entities 1..n (n = 2L + 2E + 4): body, shell, the face, a rubber face, the face's loops,
// the rubber face's loops, an edge per use, a vertex per use; each edge has its own use's
// vertex and the next use's (one vertex for the edge of a one-use loop). [out] classes,
// children (identifiers; the rubber face's loops run the same edges back, negated).
void face_sheet_topology(const std::vector<int>& edges_per_loop, std::vector<int>* classes,
                         std::vector<std::vector<int>>* children);

// The face gco_id as a sheet body made by CRTOBY from its whole topology: its surface (a
// reversed face's on a copy, the block's surface left as it is), a curve in the direction
// of each use and a point at each use's start, the rubber face pierced away. [out] *body
// (0 when a check fails).
int create_face_sheet_ps(gco_block* block, int gco_id, int* body);

// A real list (10002) holding values[0 .. count-1]. [out] *list. 0, or -1 after "Error %d in
// opening list entity\n" or "Error %d in creating real list entity\n".
int create_real_list_ps(const double* values, int count, int* list);
