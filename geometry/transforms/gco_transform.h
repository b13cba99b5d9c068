#pragma once
// The similarity transform that every entity transform takes: a 3x3 matrix by rows (row i
// is the image of the i-th axis) and a translation row. A point p (a row vector) maps to
// p M + T, a direction v to v R. Callers pass beside M the derived scale s (length of M's
// first column), the rotation R (M / s, zero translation) and the determinant d of M.

struct gco_transform {
  double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double t[3] = {0, 0, 0};
};

// Scales below this are refused: R = M / s would blow up.
constexpr double GCO_TRANSFORM_MIN_SCALE = 1e-12;

// [in] M. [out] R (may be null), s, d (each may be null). Returns 0, or -1 when the scale
// is below GCO_TRANSFORM_MIN_SCALE (outputs untouched).
int derive_transform_values(const gco_transform& M, gco_transform* R, double* s, double* d);

// The transform with matrix s * rot (rot by rows, 9 doubles) and translation t (3 doubles).
gco_transform make_gco_transform(const double* rot, double s, const double* t);

// p := p M + T (three doubles in place).
void apply_transform_point(const gco_transform& M, double* p);
// v := v M (the 3x3 part only).
void apply_transform_vector(const gco_transform& M, double* v);
