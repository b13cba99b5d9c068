#pragma once
// Mitres: ducts and pipes along the NLINE in slot 0 with straight segments and sharp joints.
// MITR a rectangle w x h (w in the route's plane, h across it), MITn (mit1 .. mit4) a circle
// of diameter d1 tapering linearly per point to d2. The joint sections lie on the planes that
// bisect the bends; the end sections are square to their segments.

#include "gco/block.h"

// Keywords w and h (both needed: a missing or non-positive size is refused before any
// geometry). Points closer than 1/unit_size are merged; fewer than two left: a warning and
// -1. The solid takes the NLINE's slot id and layer. 0 or -1.
int create_mitr_shape(gco_block* block, char* keywords, double unit_size, int nline_count,
                      double figure_units);
// Keywords d or d1, d2 (0: d1). A centreline of fewer than two points or a diameter of 0 or
// less is refused before any geometry; when only the sewing fails the faces are appended
// and the shape fails. 0 or -1.
int create_mitn_shape(gco_block* block, char* keywords, double unit_size, int nline_count,
                      double figure_units);

// The section frame of a centreline p (n >= 2 points, 3 doubles each): [out] x across the
// route's plane and y in it, square to the first segment, y x d0 = x. A straight run (first
// segment along the chord) takes the rectangular duct's frame: u = (0, 1, 0) for a vertical
// segment t, else u = unit(t x Z); y = u and x = u x t.
void mitre_section_frame(const double* p, int n, double x[3], double y[3]);

// The segment surfaces of a round mitre from slot b->count on: for segment k, list[2k] the
// upper and list[2k + 1] the lower half (each degree 1 along the segment, u = 0 at point k,
// and the half circle's rational form across; both run the same way round). Radius d1/2 at
// p[0] falling by (d1 - d2)/(2(n - 1)) per point. [out] list (2(n - 1) entries). 0; -1
// after its message.
int build_round_mitre_surfaces(gco_block* b, double d1, double d2, const double* p, int n,
                               int* list);
// Sheet faces on the surfaces of list (laid out as build_round_mitre_surfaces makes them),
// two plane caps bounded by the first segment's u = 0 and the last segment's u = 1 sides,
// sewn at 0.1 mm under unit_factor. 0 with the solid in slot 0; -1 after its message, b
// holding the faces when only the sewing failed (*faces_left true).
int build_round_mitre_solid(gco_block* b, const double* p, int n, const int* list,
                            double unit_factor, bool* faces_left);
