#pragma once
// Graphics and terminator symbols of a dimension2 that reads flipped in its view, carried
// into the corrected orientation; and the lists of its dual-bracket and basic-tolerance
// lines. Coordinates are those of the plane of the record's first text.

#include <vector>

#include "gco/records/dimension2.h"

// Every vector v becomes M2 (M1 v); m1 and m2 are 3 x 3 by rows. Lines and arc origins are
// carried at the first text's origin.z, arc angles snapped to 0, pi/2, pi, 3pi/2, 2pi within
// 0.0001 first and then carried by the quadrant rule. An arc keeps its sweep: it starts at
// the carried start (the carried end when the map mirrors the plane) and ends its old sweep
// later, so a full circle stays one. Acts on graphics a to b - 1. 0, or -1 with an error
// line and the record unchanged when it has no text, no graphics or fewer than a or b.
int reorient_dim2_graphics(gco::dimension2* d, int a, int b, const double m1[9], const double m2[9]);
// The same for term_symbols a to b - 1: positions, and the angles (degrees) of arrows (1) and
// double arrows (13).
int reorient_dim2_symbols(gco::dimension2* d, int a, int b, const double m1[9], const double m2[9]);

// The angle of the carried direction (x, y) by the quadrant rule, radians in [0, 2 pi);
// [out] quad 1-4.
double dim2_quadrant_angle(double x, double y, int* quad);

// [out] indices: the lines (sub_type 0) of type 7 (dual bracket) / 8 (basic tolerance), last
// first. 1 when there is any, 0 none, -1 (error line) when the record has no graphics.
int find_dual_bracket_graphics(const gco::dimension2* d, std::vector<int>* indices);
int find_basic_tol_graphics(const gco::dimension2* d, std::vector<int>* indices);
