#pragma once
// A row of control points measured against the line through its ends and against the plane
// through that line and its farthest point: the classification of boundary rows of the
// close-surface and projected primitives.

// Line from the first to the last of n points (3 doubles each). [out] O: the first point;
// D: unit direction to the last; t: n parameters along D (0 first, the end distance last,
// projections between); *far_index: the inner point farthest from the line (the first of
// equal ones; 0 when there is no inner point). Returns -1 when the ends are closer than tol
// (only O written), 1 when every inner point lies within tol of the line (also when there
// is none), else 0.
int fit_point_row_line(const double* points, int n, double tol, double O[3], double D[3],
                       double* t, int* far_index);

// The plane through the line (O, D, t from fit_point_row_line) and the point far_index.
// [out] Y: unit in-plane direction square to D towards that point; s: n coordinates along Y
// (0 at both ends). Returns 1 when every point lies within tol of the plane (also when there
// is no inner point), 0 when one does not, -1 (Y and s untouched) when the farthest point's
// offset from the line is below tol or no normal can be formed.
int fit_point_row_plane(const double* points, int n, double tol, const double O[3],
                        const double D[3], const double* t, int far_index, double Y[3],
                        double* s);
