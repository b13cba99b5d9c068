#pragma once
// Inline forms of the vector_algebra.h routines that inner loops call per sample. Each does
// the arithmetic of its out-of-line namesake in the same order, so both give the same bits;
// the out-of-line routines stay for everyone else.

#include <cmath>

// As vec_sub: out = a - b (out may be a or b).
inline void vec_sub_inline(const double* a, const double* b, double* out) {
  out[0] = a[0] - b[0];
  out[1] = a[1] - b[1];
  out[2] = a[2] - b[2];
}

// As vec_dot.
inline double vec_dot_inline(const double* a, const double* b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// As vec_cross (vec_cross_fwd): out = a x b; out must not be a or b.
inline void vec_cross_inline(const double* a, const double* b, double* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// As vec_normalize: v to unit length in place; -1 (v untouched) when |v|^2 < 1e-10.
inline int vec_normalize_inline(double* v) {
  const double s = vec_dot_inline(v, v);
  if (s < 1e-10) return -1;
  const double f = 1.0 / std::sqrt(s);
  v[0] *= f;
  v[1] *= f;
  v[2] *= f;
  return 0;
}

// |a - b|^2, the difference's dot product with itself.
inline double vec_dist2_inline(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return vec_dot_inline(d, d);
}

// As vec_unit_cross: out = unit(a x b). -1 with out untouched when |a| or |b| is below tol;
// -1 with out the raw a x b when the sine of their angle is below tol; else 0. out must not
// be a or b.
inline int vec_unit_cross_inline(const double* a, const double* b, double* out, double tol) {
  const double sa = vec_dot_inline(a, a);
  const double sb = vec_dot_inline(b, b);
  const double tol2 = tol * tol;
  if (tol2 > sa || tol2 > sb) return -1;
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
  const double len = std::sqrt(vec_dot_inline(out, out));
  if (tol > len / std::sqrt(sa * sb)) return -1;
  const double f = 1.0 / len;
  out[0] *= f;
  out[1] *= f;
  out[2] *= f;
  return 0;
}

// The two sums a projection of p onto the line a-b reads, over n coordinates (clamped to
// 1..3, the clamped n returned): dd = |b - a|^2 and dw = (b - a).(p - a).
inline int vec_line_sums_inline(const double* a, const double* b, const double* p, int n,
                                double* dd, double* dw) {
  if (n < 1) n = 1;
  if (n > 3) n = 3;
  double sd = 0.0, sw = 0.0;
  for (int i = 0; i < n; ++i) {
    const double d = b[i] - a[i];
    sd += d * d;
    sw += d * (p[i] - a[i]);
  }
  *dd = sd;
  *dw = sw;
  return n;
}

// |p - a|^2 and |p - b|^2 over n coordinates: which end a segment too short to take gives.
inline void vec_end_dist2_inline(const double* a, const double* b, const double* p, int n,
                                 double* pa, double* pb) {
  double sa = 0.0, sb = 0.0;
  for (int i = 0; i < n; ++i) {
    sa += (p[i] - a[i]) * (p[i] - a[i]);
    sb += (p[i] - b[i]) * (p[i] - b[i]);
  }
  *pa = sa;
  *pb = sb;
}

// As vec_project_point_to_line: foot of p on the line a-b over n (2 or 3; clamped to 1..3)
// coordinates; t in units of b - a, unclamped. A segment with |b - a|^2 < 1e-13 gives the
// nearer end (b on a tie) and t 0 or 1.
inline void vec_project_point_to_line_inline(const double* a, const double* b, const double* p,
                                             int n, double* foot, double* t, double* dist) {
  double dd, dw;
  n = vec_line_sums_inline(a, b, p, n, &dd, &dw);
  if (dd < 1e-13) {
    // The ends' distances only here, where they are read.
    double pa, pb;
    vec_end_dist2_inline(a, b, p, n, &pa, &pb);
    const double* end = pb > pa ? a : b;
    for (int i = 0; i < n; ++i) foot[i] = end[i];
    *t = pb > pa ? 0.0 : 1.0;
    *dist = std::sqrt(pb > pa ? pa : pb);
    return;
  }
  const double tt = dw / dd;
  double s = 0.0;
  for (int i = 0; i < n; ++i) {
    foot[i] = a[i] + tt * (b[i] - a[i]);
    s += (p[i] - foot[i]) * (p[i] - foot[i]);
  }
  *t = tt;
  *dist = std::sqrt(s);
}

// The t of vec_project_point_to_line alone (the same operations), for callers that read
// neither the foot nor the distance.
inline double vec_line_param_inline(const double* a, const double* b, const double* p, int n) {
  double dd, dw;
  n = vec_line_sums_inline(a, b, p, n, &dd, &dw);
  if (dd < 1e-13) {
    double pa, pb;
    vec_end_dist2_inline(a, b, p, n, &pa, &pb);
    return pb > pa ? 0.0 : 1.0;
  }
  return dw / dd;
}
