#pragma once
// Axis and generator shifts of a pipe bend (a surface of revolution whose generator is a
// circle) against tube neighbours whose axes cross its axis at right angles: tcylinders
// swept from a circle (axis: circle centre, sweep direction) and srevolutions with a
// straight generator (their axis). Each shift works on copies of the bend's axis and
// generator and stores both only when it succeeded, so a refused shift leaves the bend as it
// was. [out] points: up to three axis stations (nine doubles) for the edge re-fits.
// The axis and conic shift lines go through progress_info always.

#include "gco/block.h"
#include "gco/records/conic.h"

// One neighbour N: the axis is made square to N's axis through the foot of N's axis point;
// point 0 the foot on N's axis. 0; -1 for another kind or a degenerate direction.
int shift_srev_type11_axis(gco_block* block, int S, int N, double points[9]);

// Neighbours N1, N2 with crossing axes: the axis goes square to their plane through the
// bisector line of the two axes; point 0 on N1's axis, point 1 the point of N2's axis nearest
// the new axis. Parallel axes (|cosine| within 1e-5 of 1): as shift_srev_type11_axis with
// N1, point 1 again N2's axis point nearest the new axis. 0 or -1.
int shift_srev_type11_axis_pair(gco_block* block, int S, int N1, int N2, double points[9]);

// The axis onto tcylinder T's axis, the generator shifted against N; points 0 and 1 the
// station on N's axis. 0 or -1.
int shift_srev_type11c_axis(gco_block* block, int S, int N, int T, double points[9]);

// The axis onto tcylinder T's axis, the generator shifted against N2 (point 1); point 2 the
// foot of N1's axis point on the new axis and point 0 that point's foot on N1's axis. 0 or -1.
int shift_srev_type11d_axis(gco_block* block, int S, const int N[2], int T, double points[9]);

// Moves conic c (the bend's generator) to the station of Q's foot F on the bend's axis
// (P, unit a) and to the distance from that axis of F's foot U on the neighbour's axis
// (Q, unit r), keeping its place about the axis; its plane becomes the meridian plane
// through the new centre (P a point of the axis). [out] out = U. 0; -1 (c untouched) when
// the frame cannot be rebuilt.
int shift_srev_type11_conic(gco::conic* c, const double P[3], const double a[3],
                            const double Q[3], const double r[3], double out[3]);
