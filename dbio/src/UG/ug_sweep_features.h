#pragma once
// Profile sweep primitives as NX features (the writers are declared with the other feature
// writers in ug_later.h): the revolution of a vase.

// The revolution's start and end in degrees from the vase angles in radians: swapped when
// the start exceeds the end, moved by whole turns so that the start lies in [0, 360), the
// span capped at a turn, and a span of 359.9999 or more made 0 to 360. [out] *changed: any
// of those steps changed them. 0; -1 for a non-finite angle (outputs untouched).
int vase_revolve_angles(double start_rad, double end_rad, double* start_deg, double* end_deg,
                        int* changed);
