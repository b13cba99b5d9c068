#pragma once
// Curves on surfaces through Open CASCADE, with plain types for the rest of the stand-in.

// The 3D curve of SP-curve `sp` (or a trimmed SP-curve) over its interval, on the same
// parameter, as a new B-curve entity. [out] curve tag and the largest distance (metres)
// from the SP-curve at sampled parameters. 0 or a code (nothing made).
int psk_occt_curve_of_spcurve(int sp, int* curve, double* deviation);
