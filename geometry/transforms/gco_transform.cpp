/*
 * Splits a similarity matrix into scale, rotation and determinant, builds one from such parts, and
 * applies it to row vectors; points get the translation, directions do not.
 */
#include "geometry/transforms/gco_transform.h"

#include <cmath>

#include "gco/vector_algebra.h"

int derive_transform_values(const gco_transform& M, gco_transform* R, double* s, double* d) {
  const double scale =
      std::sqrt(M.m[0][0] * M.m[0][0] + M.m[1][0] * M.m[1][0] + M.m[2][0] * M.m[2][0]);
  // Written as a negated >= so that a non-number scale is refused too.
  if (!(scale >= GCO_TRANSFORM_MIN_SCALE)) return -1;
  if (R) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) R->m[i][j] = M.m[i][j] / scale;
    R->t[0] = R->t[1] = R->t[2] = 0.0;
  }
  if (s) *s = scale;
  if (d) matrix_determinant3(&M.m[0][0], d);
  return 0;
}

gco_transform make_gco_transform(const double* rot, double s, const double* t) {
  gco_transform M;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) M.m[i][j] = s * rot[3 * i + j];
    M.t[i] = t[i];
  }
  return M;
}

void apply_transform_point(const gco_transform& M, double* p) {
  // Turn first, then shift; the other order would turn the translation as well.
  vec_mult_mat3(p, &M.m[0][0]);
  for (int i = 0; i < 3; ++i) p[i] += M.t[i];
}

void apply_transform_vector(const gco_transform& M, double* v) { vec_mult_mat3(v, &M.m[0][0]); }
