#pragma once
// Small vector helpers and curve facts shared by the curve, read-out and transform files.
// Internal to platform/parasolid. Metres and kernel parameters throughout.

#include <vector>

#include "platform/parasolid/geom/store.h"

constexpr double PSK_TWO_PI = 6.283185307179586;

inline double psk_dot(const double a[3], const double b[3]) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
void psk_cross(const double a[3], const double b[3], double out[3]);
double psk_norm(const double a[3]);
// out = v / |v|, or v itself when it is unit already to rounding (so a unit input reads back
// bit for bit). -1 for a zero vector (out untouched).
int psk_unit_form(const double v[3], double out[3]);
// The reference direction of a normal: the world axis least aligned with it (first of x, y, z
// on ties), made orthogonal to it and unit. -1 for a zero normal.
int psk_reference_direction(const double normal[3], double x[3]);

// Frame of a circle or ellipse definition: unit x (parameter 0), y = n x x, unit n. 0 or -1.
int psk_conic_frame(const psk_geom& g, double x[3], double y[3], double n[3]);
// 1 for curves whose parameter wraps (full circles and ellipses), else 0.
int psk_curve_periodic(const psk_geom& g);
// Interval of a curve definition (psk_curve_interval without the entity look-up).
void psk_geom_interval(const psk_geom& g, double* t0, double* t1);
// Point and derivative of a curve definition at t (d1 may be null). 0 or a code.
int psk_geom_eval(const psk_geom& g, double t, double p[3], double d1[3]);
// Nearest point of the curve definition to p, within its interval. 0 or a code.
int psk_geom_project(const psk_geom& g, const double p[3], double* t, double foot[3], double* dist);

// An exact B-curve form: dim 3 or 4 (Euclidean point then weight), order, n, full knots.
struct psk_bcurve {
  int dim = 3;
  int order = 2;
  int n = 0;
  std::vector<double> points;  // dim * n
  std::vector<double> knots;   // n + order
};
// The curve over [t0, t1] (inside its interval; a wrapping curve over at most one turn) as
// an exact B-curve whose knots span [t0, t1]. 9003 for curves without an exact form.
int psk_geom_to_bcurve(const psk_geom& g, double t0, double t1, psk_bcurve* out);
// Reverses the direction of a B-curve (same point set, knots mirrored in their range).
void psk_reverse_bcurve(psk_bcurve* b);

// Scale factor, orthonormal part and determinant sign of a transform's 3 x 3 part.
struct psk_motion {
  double m[16];    // row-major, metres
  double s = 1;    // uniform scale
  double r0[9];    // rotation part / s (orthogonal)
  double det = 1;  // +1 or -1
};
// 0, or 962 when the matrix is not a rotation or reflection times a uniform scale with
// last row 0 0 0 1.
int psk_motion_of(const double m[16], psk_motion* out);
void psk_move_point(const psk_motion& mo, const double p[3], double out[3]);
void psk_move_direction(const psk_motion& mo, const double d[3], double out[3]);  // r0 d
