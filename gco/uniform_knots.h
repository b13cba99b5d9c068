#pragma once
// Uniform integer knot vectors in the system's knot convention (outermost knots left out).

// [out] knots[0..m-1]: p zeros, then 1, 2, 3 ... from position p to m - p, then the last
// value repeated to the end (p = 3, m = 6: 0 0 0 1 1 1). Nothing for m <= 0.
void util_uniform_knots(int p, int m, double* knots);
