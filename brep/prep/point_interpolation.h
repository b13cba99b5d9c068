#pragma once
// Points placed along a 2D segment (the stroking of filled drafting symbols).

// out[i] = a + t[i] (b - a), coordinate by coordinate, for i from 0 to n - 1; parameters
// outside 0..1 extrapolate along the line. Nothing is written when n <= 0.
void interpolate_points_2d(const double a[2], const double b[2], int n, const double* t,
                           double (*out)[2]);
