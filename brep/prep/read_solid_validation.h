#pragma once
// Cleaning of a B-rep solid read back from the kernel, right after its faces got their
// definitions: tiny edges removed, 2D edges built and faces on closed surfaces split, the
// new faces added to the solid's shells. The slot array is the caller's: slots, capacity
// (never grown) and *top (the slots in use; new entities go to *top). Removing an entity
// frees its record, sets its header type to 0 and negates its slot id; invalidating sets
// the slot id to -1.

#include "gco/block.h"

// 1 unless the type is a psurface (7) or a ruled surface (10).
int is_not_parametric_surface(int type);

// By ps_reader_options.read_nurbs_mode: every face, or (0) only faces on psurfaces and
// ruled surfaces. Small edges (tolerance 0.0001), then the closed-surface split with curve
// flags kept at 0. Returns the split's result.
int validate_read_solid(gco_slot* slots, int capacity, int solid_id, int first, int* top);

// Edges (slots first .. *top - 1) whose mid point lies so close to both vertices that the
// sum of the squared distances is below tol^2 / 2 go; an edge of a face with fewer than 5
// edge uses in all stays. The second vertex is merged into the first. 0, or -1 when a
// curve cannot be evaluated ("Error in mid point evaluation of curve %d\n").
int remove_small_edges_ps(gco_slot* slots, int capacity, int solid_id, int first, int* top,
                          double tol);
// The same for edges all of whose faces lie on psurfaces or ruled surfaces.
int remove_small_psurface_edges_ps(gco_slot* slots, int capacity, int solid_id, int first,
                                   int* top, double tol);

// Doubled edges of faces on closed surfaces taken out, then each face's 2D edges built
// (create_face_uv_edges), splitting faces on closed surfaces; the new faces follow the
// faces they came from in each shell. QVC_VALIDATE exactly "OFF": 0, nothing done. A face
// that fails is invalidated with the faces it made and taken out of the solid's lists and
// of its edges, the solid becomes open (type 27, complet 1) and the other faces go on.
// 0; -1 without faces or when memory runs out.
int split_closed_faces_ps(gco_slot* slots, int capacity, int solid_id, int first, int* top,
                          int keep_curve_flags);
// The same for faces on psurfaces and ruled surfaces only.
int split_closed_psurface_faces_ps(gco_slot* slots, int capacity, int solid_id, int first,
                                   int* top, int keep_curve_flags);

// Widens the face's open surface so that the control points of the face's uv curves lie in
// its parameter range (psurfaces, tabulated cylinders, surfaces of revolution, planes; a
// cylinder, cone or sphere is left alone). 0 or -1 (unsupported type, failed extension).
int extend_surface_for_trim(gco_slot* slots, int capacity, int* top, int face_id);
