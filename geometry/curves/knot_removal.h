#pragma once
// Knot removal (Tiller's algorithm) on B-spline curves given as homogeneous control points,
// and on the rows and columns of a tensor-product net. Knot vectors here are the full
// clamped vectors (point count + degree + 1 values), not the stored form of the records.

// For each distinct interior knot in order, how many of its occurrences can be removed one
// after another while every recomputed control point stays within tol (x, y, z, or x, y, z,
// w with the rational flag). points: n points of 4 doubles (x w, y w, z w, w) or (x, y, z,
// 1); knots: n + degree + 1 values. [out] counts[ndistinct]: counts[0] and the last are 0
// (end knots). Inputs are not changed. Returns the sum of the counts; -1 after "Memory
// allocation error" in the run log.
int count_removable_knots(const double* points, int npoints, int degree, int rational,
                          int ndistinct, const double* knots, int nknots, double tol,
                          int* counts);

// Removes every distinct interior knot counts[j] times with no deviation test.
// [in/out] points (compacted in place), *npoints. [in] mults, distinct, knots.
// [out] out_mults[ndistinct], out_knots (room for nknots), *out_nknots. The outputs start
// as copies of the inputs. Returns 0; -1 (nothing changed) for a count beyond a knot's
// multiplicity or the degree, or when memory runs out ("Memory allocation error").
int remove_knots_by_count(double* points, int* npoints, int degree, const int* mults,
                          const double* distinct, int ndistinct, const double* knots,
                          int nknots, const int* counts, int* out_mults, double* out_knots,
                          int* out_nknots);

// Removes, distinct interior knot after distinct interior knot (increasing, exact values), as
// many occurrences as come off one after another with every recomputed control point within
// tol (x w, y w, z w, and w with the rational flag; a distance equal to tol passes); a knot
// of multiplicity s is tried at most min(s, degree + 1) times. [in/out] points (homogeneous
// x w, y w, z w, w; compacted in place), *npoints, knots (the full clamped vector, compacted
// in place), *nknots. Returns the number of occurrences removed: 0 (nothing changed) for no
// interior knot, tol < 0, a degree below 1 or *nknots other than *npoints + degree + 1; -1
// (nothing changed) after "Memory allocation error" in the run log.
int remove_curve_knots(double* points, int* npoints, int degree, int rational, double* knots,
                       int* nknots, double tol);

// Thins the knots of a net within tol: interior u knots as far as every row allows, then
// v knots as far as every column allows, each pass within tol / 2 and at most degree times
// per knot, every row (column) losing the same knots. rows: *nrows arrays of *ncols points
// (x, y, z, w; distances in homogeneous form with the rational flag). [in/out] the net, its
// sizes, both full knot vectors with their lengths, and the multiplicities of the distinct
// values (in the order of the distinct-value arrays). Returns 0; -1 after "Memory
// allocation error" (the net may already be reduced in u, consistently).
int remove_surface_knots(double** rows, int* nrows, int* ncols, int degree_u, int degree_v,
                         int rational, double* uknots, int* nuknots, double* vknots,
                         int* nvknots, int* umults, const double* udistinct, int nudistinct,
                         int* vmults, const double* vdistinct, int nvdistinct, double tol);
