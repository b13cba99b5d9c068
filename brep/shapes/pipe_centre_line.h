#pragma once
// Centre lines of the spline-way pipe and of linear sweeps, cut into polynomial Bezier
// pieces, and the calculation positions (parameters of the cross-sections) of a piece.
//
// A piece is a new kind 'n' pcurve of degree d (d + 1 control points, weights 1, stored
// knots d zeros then d ones), the origin of the curve it came from, not trimmed, flags 0.
// Rational curves become degree-7 polynomial pieces. The edge curves re-based on their
// first control point use pcurve_origin_to_first_point (brep/shapes/pcurve_origin.h).

#include <cstdint>
#include <vector>

#include "gco/block.h"
#include "gco/records/pcurve.h"

// Releases every piece and empties the list.
void free_pipe_pieces(std::vector<gco::pcurve*>* pieces);

// Bezier pieces of the centre-line curves ids[0..n-1] of the block, curve after curve, each
// curve's pieces in its parameter direction: a string gives the line through the first two
// points of its first section; a pcurve one piece per knot span. A pcurve with the trim
// flag is first trimmed to its extents in place in the block (the trim stays, also when a
// later curve fails). [out] *pieces (caller frees with free_pipe_pieces), *npieces.
// Returns 0; -1 (outputs untouched, nothing left allocated) after "Error - unsupported
// curve for split contour" " - type %d\n" for another curve type or an id outside the
// block, "Pipe centre line curve cannot be trimmed\n" "Error in conversion\n" for a failed
// trim, or a failed decomposition.
int split_pipe_centre_line(int n, const int32_t* ids, gco_block* block, int* npieces,
                           std::vector<gco::pcurve*>* pieces);

// Bezier segments of a B-spline: n control points (x, y, z triples), degree d, stored knots
// (n + d - 1), weights (rational only; may be null otherwise). Knots within 1e-7 of the
// range of a break point are snapped to it; every interior break point is raised to
// multiplicity d. A rational curve's segments become polynomial ones of degree 7.
// [out] *segments: (degree + 1) * 3 doubles per segment, *nseg, *seg_degree.
// Returns 0; -1 (outputs untouched) for d < 1, n < d + 1, a knot vector that does not
// decompose into n-point Bezier spans, or a failed degree conversion.
int split_bspline_to_bezier(const double* points, int n, int d, const double* knots,
                            int rational, const double* weights, std::vector<double>* segments,
                            int* nseg, int* seg_degree);

// Calculation positions of a piece for chord height tol: the parameters where the chord
// count of pcurve_chord_subdivision reaches 0, 1, ..., b (b = ceil(last count - 0.01)) when
// b > 2, else the four thirds 0, L/3, 2L/3, L of the knot range L. [out] *count (at least
// 4), *positions. Returns 0; -1 (outputs untouched) when the subdivision fails (a vanishing
// first derivative).
int pipe_piece_positions(gco::pcurve* piece, double tol, int* count,
                         std::vector<double>* positions);

// out point i = sum over k of matrix[i][k] * point k (n x n matrix by rows, n points of
// three doubles). out may not alias points.
void mat_mult_points(int n, const double* matrix, const double* points, double* out);
