// The legacy transformations: matrices of a move and a scale, and moving objects by one.

#include <cmath>
#include <vector>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/uf_views.h"

namespace {

// The matrix is three rows of four, with the translation in m[3], m[7] and m[11]. The result is
// built in q first, so p and out may be the same array, as they are for the points and poles moved
// below.
void apply(const double m[12], const double* p, double* out) {
  double q[3];
  for (int i = 0; i < 3; ++i) q[i] = m[4 * i] * p[0] + m[4 * i + 1] * p[1] + m[4 * i + 2] * p[2] + m[4 * i + 3];
  for (int i = 0; i < 3; ++i) out[i] = q[i];
}

// 0 with s when R = s Q for a rotation Q, else 2.
int similarity(const double m[12], double* s) {
  // The dot products of the columns must all be equal on the diagonal and zero off it. Scaling by
  // 2 gives s2 = 4, zero cross products and s = 2; scales of 1, 1, 2 fail because the third column
  // gives 4 against s2 = 1.
  const double c[3][3] = {{m[0], m[4], m[8]}, {m[1], m[5], m[9]}, {m[2], m[6], m[10]}};  // columns
  auto dot = [&](int a, int b) { return c[a][0] * c[b][0] + c[a][1] * c[b][1] + c[a][2] * c[b][2]; };
  const double s2 = dot(0, 0);
  // Written as a negated comparison so that NaN is refused along with zero. The tolerance below is
  // relative to s2, so the test works alike for small and large scales.
  if (!(s2 > 0)) return 2;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b)
      if (std::fabs(dot(a, b) - (a == b ? s2 : 0.0)) > 1e-9 * s2) return 2;
  // A mirror has orthogonal columns of equal length and passes the test above. Its determinant is
  // negative, which is what rules it out here.
  const double det = m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
                     m[2] * (m[4] * m[9] - m[5] * m[8]);
  if (!(det > 0)) return 2;
  *s = std::sqrt(s2);
  return 0;
}

}  // namespace

void uf5943(const double rotation[9], const double translation[3], double matrix[12]) {
  nxk_call c("uf5943");
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) matrix[4 * i + j] = rotation[3 * i + j];
    matrix[4 * i + 3] = translation[i];
  }
  c.done(0);
}

void uf5944(const double origin[3], const double scales[3], double matrix[12]) {
  nxk_call c("uf5944");
  for (int i = 0; i < 12; ++i) matrix[i] = 0;
  for (int i = 0; i < 3; ++i) {
    // Index 5 * i gives 0, 5 and 10, the diagonal of the 3 by 4 matrix.
    matrix[5 * i] = scales[i];
    // This translation keeps the origin fixed. With origin 10 and scale 2 it is -10, so 10 maps to
    // 20 - 10 = 10 and 12 maps to 14.
    matrix[4 * i + 3] = origin[i] * (1 - scales[i]);
  }
  c.done(0);
}

// The outcome goes to *status: 0 done, 1 a kind of object that can't be moved, 2 an arc or conic
// that the matrix would distort or whose plane matrix is missing, 3 a refused call, argument or
// tag. An object listed twice is moved twice.
void uf5947(const double matrix[12], const tag_t* objects, const int* count, const int* mode,
            int* status) {
  *status = 0;
  nxk_call c("uf5947");
  c.num(*count).num(*mode);
  if (int s = nxk_begin(c)) {
    *status = 3;
    c.done(s);
    return;
  }
  bool finite = true;
  for (int i = 0; i < 12; ++i) finite = finite && std::isfinite(matrix[i]);
  if (*count < 1 || *mode != 1 || !finite) {
    *status = 3;
    c.done(NXK_ERR_INVALID_ARG);
    return;
  }
  // Every object is checked before any moves.
  std::vector<std::pair<nxk_part*, nxk_object*>> todo;
  // Filled in by similarity() when an arc or conic is checked, and used again when it is moved.
  // One value serves them all because the matrix is the same.
  double s = 0;
  for (int k = 0; k < *count; ++k) {
    c.tag(objects[k]);
    nxk_object* o = nullptr;
    nxk_part* p = nullptr;
    if (nxk_object_of(objects[k], &o, &p)) {
      *status = 3;
      c.done(NXK_ERR_BAD_TAG);
      return;
    }
    const std::string& kind = o->geom.kind;
    const bool plane = kind == "ARC" || kind == "CONIC";
    if (!(kind == "POINT" || kind == "LINE" || kind == "SPLINE" || plane)) {
      *status = 1;
      c.done(NXK_ERR_WRONG_TYPE);
      return;
    }
    if (plane && (similarity(matrix, &s) || !nxk_matrix_of(*p, o->geom.refs[0]))) {
      *status = 2;
      c.done(NXK_ERR_INVALID_ARG);
      return;
    }
    todo.emplace_back(p, o);
  }
  for (auto& po : todo) {
    nxk_part* p = po.first;
    nxk_geom& g = po.second->geom;
    if (g.kind == "POINT" || g.kind == "LINE") {
      for (size_t i = 0; i + 2 < g.reals.size(); i += 3) apply(matrix, &g.reals[i], &g.reals[i]);
    } else if (g.kind == "SPLINE") {
      // Poles follow the first n + k reals, four values each. With n = 4 and k = 4, the first pole
      // starts at reals[8].
      const size_t n = static_cast<size_t>(g.ints[0]), k = static_cast<size_t>(g.ints[1]);
      for (size_t i = 0; i < n; ++i) {
        double* pole = &g.reals[n + k + 4 * i];
        const double w = pole[3];
        // Poles are stored multiplied by their weight. They are divided out before the move and
        // multiplied back after, since the translation must act on the real point; the weight
        // itself stays.
        double q[3] = {pole[0] / w, pole[1] / w, pole[2] / w};
        apply(matrix, q, q);
        for (int j = 0; j < 3; ++j) pole[j] = q[j] * w;
      }
    } else {
      // The plane's axes turn with Q = R / s; the centre (in those axes) and sizes scale.
      const double* a = nxk_matrix_of(*p, g.refs[0]);
      double rows[9];
      for (int r = 0; r < 3; ++r)
        for (int i = 0; i < 3; ++i)
          rows[3 * r + i] = (matrix[4 * i] * a[3 * r] + matrix[4 * i + 1] * a[3 * r + 1] + matrix[4 * i + 2] * a[3 * r + 2]) / s;
      const double t[3] = {matrix[3], matrix[7], matrix[11]};
      // The centre starts at reals[2] in an arc and at reals[3] in a conic. With unturned axes, s
      // = 2 and a translation of 5 in X, a centre (1, 2, 0) becomes (7, 4, 0).
      const size_t at = g.kind == "ARC" ? 2 : 3;
      for (int r = 0; r < 3; ++r)
        g.reals[at + r] = s * g.reals[at + r] + rows[3 * r] * t[0] + rows[3 * r + 1] * t[1] + rows[3 * r + 2] * t[2];
      if (g.kind == "ARC") {
        g.reals[5] *= s;
      } else {
        g.reals[6] *= s;
        g.reals[7] *= s;
      }
      // A new matrix is added and the old one left alone, so other objects that refer to the old
      // one don't turn.
      g.refs[0] = nxk_add_matrix(p, rows)->pid;
    }
    p->modified = 1;
  }
  c.done(0);
}
