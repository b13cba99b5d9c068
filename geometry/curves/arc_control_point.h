#pragma once
// The middle control point of the rational quadratic Bezier form of a circular arc.

// Arc about centre c from p1 to p2 (the shorter way; both at one distance from c). [out]
// q the middle control point in homogeneous form (x·w, y·w, z·w, w), w the cosine of half
// the arc angle: the end tangents' intersection times w; [out] *flag 0, or 1 when the
// chord is shorter than tol (q is then the chord's midpoint with weight 1). Returns 0; -1
// (q untouched, *flag 0) when w <= 0: half a turn (the chord's middle within 1e-5 of c),
// p1 within 1e-5 of c, or points so far off one circle that the chord's middle lies
// behind the centre; the end tangents then meet at no finite point.
int arc_middle_control_point(const double c[3], const double p1[3], const double p2[3],
                             double q[4], double tol, int* flag);
