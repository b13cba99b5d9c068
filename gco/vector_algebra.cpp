/*
 * Computes 3-vector and 3x3 matrix arithmetic on arrays the caller owns, plus a small sort,
 * search, bit field and file check. Products and norms feed the normalising, angle and distance
 * routines, and cross products feed the frame builders. Unit cross products and line projection
 * run the inline header's code, so both forms give the same bits. Matrices are applied as M v by
 * mat3_mult_vec or as v M by vec_mult_mat3; for a rotation one undoes the other.
 */
#include "gco/vector_algebra.h"
#include "gco/vector_algebra_inline.h"

#include <sys/stat.h>

#include <cmath>

void vec_add(const double* a, const double* b, double* out) {
  out[0] = a[0] + b[0];
  out[1] = a[1] + b[1];
  out[2] = a[2] + b[2];
}
void vec_add_b(const double* a, const double* b, double* out) { vec_add(a, b, out); }
void vec_add_pt(const double* a, const double* b, double* out) { vec_add(a, b, out); }

void vec_sub(const double* a, const double* b, double* out) {
  out[0] = a[0] - b[0];
  out[1] = a[1] - b[1];
  out[2] = a[2] - b[2];
}

double vec_dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
void vec_dot_out(const double* a, const double* b, double* out) { *out = vec_dot(a, b); }
double vec_norm(const double* v) { return std::sqrt(vec_dot(v, v)); }
void vec_length(const double* v, double* out) { *out = vec_norm(v); }

void vec_distance(const double* a, const double* b, double* out) {
  double d[3];
  vec_sub(a, b, d);
  *out = vec_norm(d);
}
void vec_distance_pt(const double* a, const double* b, double* out) { vec_distance(a, b, out); }
void vec_distance_pt2(const double* a, const double* b, double* out) { vec_distance(a, b, out); }
void vec_distance_pt3(const double* a, const double* b, double* out) { vec_distance(a, b, out); }
void vec_distance_pt4(const double* a, const double* b, double* out) { vec_distance(a, b, out); }

void vec_cross(const double* a, const double* b, double* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
void vec_cross_b(const double* a, const double* b, double* out) { vec_cross(a, b, out); }
void vec_cross_fwd(const double* a, const double* b, double* out) { vec_cross(a, b, out); }

int vec_normalize(double* v) {
  double s = vec_dot(v, v);
  // The limit is on the squared length, so vectors shorter than 1e-5 are refused: (1e-6, 0, 0)
  // gives 1e-12 and returns -1.
  if (s < 1e-10) return -1;
  double f = 1.0 / std::sqrt(s);
  v[0] *= f;
  v[1] *= f;
  v[2] *= f;
  return 0;
}

// Cuts off at the same length as vec_normalize but reports nothing; the caller sees a short vector
// only as zeros.
void unitise_vector(double* v) {
  double len = vec_norm(v);
  if (len < 1e-5) {
    v[0] = v[1] = v[2] = 0.0;
    return;
  }
  v[0] /= len;
  v[1] /= len;
  v[2] /= len;
}

int vec_unit_cross(const double* a, const double* b, double* out, double tol) {
  return vec_unit_cross_inline(a, b, out, tol);
}

double vec_angle(const double* a, const double* b) {
  double la = vec_norm(a);
  double lb = vec_norm(b);
  if (la * lb < 1e-6) return 0.0;
  double c = vec_dot(a, b) / (la * lb);
  // Rounding can carry c just past 1 or -1, where acos returns NaN, so both ends are answered
  // directly, as is the right angle.
  if (c > 0.9999999999999999) return 0.0;
  if (c < -0.9999999999999999) return 4.0 * std::atan(1.0);
  if (c > -1e-16 && c < 1e-16) return 2.0 * std::atan(1.0);
  return std::acos(c);
}

void vec_project_point_to_line(const double* a, const double* b, const double* p, int n,
                               double* foot, double* t, double* dist) {
  vec_project_point_to_line_inline(a, b, p, n, foot, t, dist);
}

void project_point_on_line_vec(const double* a, const double* dir, const double* p, int n,
                               double* foot, double* t, double* dist) {
  double b[3] = {0.0, 0.0, 0.0};
  // Only the first n coordinates of a and dir are read, so two-element arrays work with n = 2; the
  // rest of b stays zero.
  int m = n < 1 ? 1 : (n > 3 ? 3 : n);
  for (int i = 0; i < m; ++i) b[i] = a[i] + dir[i];
  vec_project_point_to_line(a, b, p, n, foot, t, dist);
}

int mat3_identity(double* m) {
  for (int i = 0; i < 9; ++i) m[i] = (i % 4 == 0) ? 1.0 : 0.0;
  return 0;
}

int mat3_equal(const double* a, const double* b) {
  for (int i = 0; i < 9; ++i)
    if (std::fabs(a[i] - b[i]) > 1e-6) return 0;
  return 1;
}

int mat3_equal_within(const double* a, const double* b, double tol) {
  // The negated test makes a NaN difference fail, since comparing NaN with <= is false.
  for (int i = 0; i < 9; ++i)
    if (!(std::fabs(a[i] - b[i]) <= tol)) return 0;
  return 1;
}

void mat3_multiply(const double* a, const double* b, double* c) {
  double r[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      r[3 * i + j] = a[3 * i] * b[j] + a[3 * i + 1] * b[3 + j] + a[3 * i + 2] * b[6 + j];
  for (int i = 0; i < 9; ++i) c[i] = r[i];
}

void matrix_determinant3(const double* m, double* out) {
  *out = m[0] * (m[4] * m[8] - m[7] * m[5]) + m[1] * (m[5] * m[6] - m[3] * m[8]) +
         m[2] * (m[7] * m[3] - m[4] * m[6]);
}

void mat3_mult_vec(const double* m, const double* v, double* out) {
  double r[3];
  for (int i = 0; i < 3; ++i) r[i] = m[3 * i] * v[0] + m[3 * i + 1] * v[1] + m[3 * i + 2] * v[2];
  out[0] = r[0];
  out[1] = r[1];
  out[2] = r[2];
}

void mat3_mult_vec_axes(const double* v, const double* m, double* out, double* col0,
                        double* col1, double* col2) {
  for (int i = 0; i < 3; ++i) {
    col0[i] = m[3 * i];
    col1[i] = m[3 * i + 1];
    col2[i] = m[3 * i + 2];
  }
  for (int i = 0; i < 3; ++i) out[i] = m[3 * i] * v[0] + m[3 * i + 1] * v[1] + m[3 * i + 2] * v[2];
}

void vec_mult_mat3(double* v, const double* m) {
  double r[3];
  for (int j = 0; j < 3; ++j) r[j] = v[0] * m[j] + v[1] * m[3 + j] + v[2] * m[6 + j];
  v[0] = r[0];
  v[1] = r[1];
  v[2] = r[2];
}

int rotate_vector(const double* m, double* v) {
  if (!v) return -1;
  vec_mult_mat3(v, m);
  return 0;
}

// The product Rx Ry Rz written out. Angles (0, 0, pi/2) give the first row (0, 1, 0), so the row
// vector (1, 0, 0) turns onto the y axis.
void euler_angles_to_matrix(const double* angles, double* m) {
  double sx = std::sin(angles[0]), cx = std::cos(angles[0]);
  double sy = std::sin(angles[1]), cy = std::cos(angles[1]);
  double sz = std::sin(angles[2]), cz = std::cos(angles[2]);
  m[0] = cy * cz;
  m[1] = cy * sz;
  m[2] = -sy;
  m[3] = sx * sy * cz - cx * sz;
  m[4] = sx * sy * sz + cx * cz;
  m[5] = sx * cy;
  m[6] = cx * sy * cz + sx * sz;
  m[7] = cx * sy * sz - sx * cz;
  m[8] = cx * cy;
}

int build_axis_system(const double* p, double* xdir, double* ydir, double* local, double* m) {
  // xdir is already normalised when a later step fails; ydir, local and m are written only after
  // both cross products succeed.
  if (vec_normalize(xdir) != 0) return -1;
  double z[3];
  if (vec_unit_cross(xdir, ydir, z, 1e-9) != 0) return -1;
  double y[3];
  // Removes the part of ydir along xdir: xdir (1, 0, 0) and ydir (1, 1, 0) give z (0, 0, 1) and y
  // (0, 1, 0).
  if (vec_unit_cross(z, xdir, y, 1e-9) != 0) return -1;
  ydir[0] = y[0];
  ydir[1] = y[1];
  ydir[2] = y[2];
  for (int i = 0; i < 3; ++i) {
    m[3 * i] = xdir[i];
    m[3 * i + 1] = ydir[i];
    m[3 * i + 2] = z[i];
  }
  local[0] = vec_dot(p, xdir);
  local[1] = vec_dot(p, ydir);
  local[2] = vec_dot(p, z);
  return 0;
}

int orthonormalise_matrix3(double* m) {
  double x[3] = {m[0], m[3], m[6]};
  double z[3] = {m[2], m[5], m[8]};
  double y[3], nx[3], nz[3];
  // The z column keeps its direction and x is turned square to it. The old y column is not read,
  // so a mirrored matrix comes back right-handed.
  if (vec_unit_cross(z, x, y, 1e-9) != 0) return -1;
  if (vec_unit_cross(y, z, nx, 1e-9) != 0) return -1;
  if (vec_unit_cross(nx, y, nz, 1e-9) != 0) return -1;
  for (int i = 0; i < 3; ++i) {
    m[3 * i] = nx[i];
    m[3 * i + 1] = y[i];
    m[3 * i + 2] = nz[i];
  }
  return 0;
}

void util_sort_doubles(double* values, int n) {
  if (!values || n <= 0) return;
  for (int i = 0; i < n; ++i) {
    bool swapped = false;
    // After pass i the last i values are final, so the scan shortens. 3 1 2 is sorted in one pass;
    // the second finds no swap and stops.
    for (int j = 0; j + 1 < n - i; ++j) {
      if (values[j] > values[j + 1]) {
        double tmp = values[j];
        values[j] = values[j + 1];
        values[j + 1] = tmp;
        swapped = true;
      }
    }
    if (!swapped) break;
  }
}

int util_bsearch_int(int value, const int* array, int n, int* index) {
  if (!array || n < 1 || value < array[0] || value > array[n - 1]) return -1;
  if (value == array[0]) {
    *index = 0;
    return 0;
  }
  if (value == array[n - 1]) {
    *index = n - 1;
    return 0;
  }
  // Both ends are ruled out by now, so the value lies between array[lo] and array[hi]; once these
  // are neighbours, mid equals lo and the loop ends. In 2 5 7 9, looking for 7 tries 5, then hits
  // index 2.
  int lo = 0, hi = n - 1, mid = hi / 2;
  for (int iter = 0; lo < mid && iter < n; ++iter) {
    if (array[mid] == value) {
      *index = mid;
      return 0;
    }
    if (value > array[mid])
      lo = mid;
    else
      hi = mid;
    mid = (lo + hi) / 2;
  }
  return -1;
}

uint16_t util_get_bits(unsigned int word, int end_bit, int width) {
  // Width 4 ending at bit 7 gives shift 4, so 0xAB yields 0xA.
  int shift = end_bit - width + 1;
  if (width <= 0 || shift < 0 || shift >= 32) return 0;
  // Wider fields keep their low 16 bits, all the return type holds, and no shift reaches the word
  // size.
  unsigned int mask = width >= 16 ? 0xffffu : ((1u << width) - 1u);
  return (uint16_t)((word >> shift) & mask);
}

int util_file_missing(const char* path) {
  struct stat st;
  // Any stat failure counts as missing, not just an absent file; an existing directory counts as
  // present.
  if (!path || stat(path, &st) != 0) return 1;
  return 0;
}
