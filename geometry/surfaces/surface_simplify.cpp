/*
 * Works on control nets and on line directions. A net is averaged along its degenerate sides, or
 * tested for flatness through a scatter matrix and, where that yields no plane, through three of
 * its own points. Net coordinates are relative to the surface's origin, so the plane routines have
 * to add that origin to get the plane's point. The planes are built through one helper that
 * derives the offset from normal and point. The axis fit is the one routine here that evaluates
 * the surface.
 */
#include "geometry/surfaces/surface_simplify.h"

#include <cmath>
#include <vector>

#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/planes_lines.h"
#include "geometry/surfaces/psurface_eval.h"
#include "geometry/surfaces/surface_to_psurface.h"

namespace {

// A cell is four doubles: x, y, z, weight. The pointer reaches the live net, so set_to_mean writes
// through it.
double* net_point(const gco::psurface* s, int row, int col) { return s->rows[row] + 4 * col; }

bool has_low(int code) { return code == 1 || code == 3; }
bool has_high(int code) { return code == 2 || code == 3; }

// Every point of the listed (row, col) cells set to their mean (x, y, z).
void set_to_mean(gco::psurface* s, const std::vector<std::pair<int, int>>& cells) {
  if (cells.empty()) return;
  double m[3] = {0, 0, 0};
  for (const auto& [r, c] : cells)
    for (int k = 0; k < 3; ++k) m[k] += net_point(s, r, c)[k];
  for (double& x : m) x /= (double)cells.size();
  // Written only once the sum is complete; a cell listed twice counts twice in the mean but ends
  // with the same value.
  for (const auto& [r, c] : cells)
    for (int k = 0; k < 3; ++k) net_point(s, r, c)[k] = m[k];
}

std::vector<std::pair<int, int>> column(const gco::psurface* s, int c) {
  std::vector<std::pair<int, int>> v;
  for (int r = 0; r < s->nrows; ++r) v.push_back({r, c});
  return v;
}

std::vector<std::pair<int, int>> row(const gco::psurface* s, int r) {
  std::vector<std::pair<int, int>> v;
  for (int c = 0; c < s->ncols; ++c) v.push_back({r, c});
  return v;
}

// P must already include the surface's origin, since the offset comes from it: N = (0, 0, 1) and P
// = (1, 2, 5) give d = -5.
gco::plane* make_plane(const double* N, const double* P, const double* u, const double* v) {
  return create_plane(2500, N[0], N[1], N[2], -vec_dot(N, P), P, u, v);
}

}  // namespace

void collapse_psurface_sides(gco::psurface* s, int ucode, int vcode) {
  if (!s || !s->rows || s->ncols < 1 || s->nrows < 1) return;
  // Collapsing both ends of such a direction would leave the net with two distinct points, a line
  // instead of a surface.
  if ((ucode == 3 && s->degree_u == 1 && s->ncols == 2) ||
      (vcode == 3 && s->degree_v == 1 && s->nrows == 2))
    return;
  const int lc = s->ncols - 1, lr = s->nrows - 1;
  if (ucode == 0 || vcode == 0) {
    if (has_low(ucode)) set_to_mean(s, column(s, 0));
    if (has_high(ucode)) set_to_mean(s, column(s, lc));
    if (has_low(vcode)) set_to_mean(s, row(s, 0));
    if (has_high(vcode)) set_to_mean(s, row(s, lr));
    return;
  }
  if (ucode == 3 || vcode == 3) return;
  // Both codes are now 1 or 2, so one column and one row meet in a corner. In a net of 3 rows and
  // 4 columns that gives 7 entries for 6 cells, and the corner weighs 2/7.
  auto cells = column(s, ucode == 1 ? 0 : lc);
  const auto r = row(s, vcode == 1 ? 0 : lr);
  cells.insert(cells.end(), r.begin(), r.end());  // the shared corner twice, as it weighs
  set_to_mean(s, cells);
}

int convert_rsurface_to_psurface(const gco::rsurface* r, gco::psurface** out) {
  return rsurface_to_psurface(r, out);
}

int fit_plane_to_psurface(const gco::psurface* s, gco::plane** out, double tol) {
  if (!s || !out || !s->rows || s->ncols < 1 || s->nrows < 1) return -1;
  *out = nullptr;
  const int n = s->ncols * s->nrows;
  double c[3] = {0, 0, 0};
  for (int r = 0; r < s->nrows; ++r)
    for (int k = 0; k < s->ncols; ++k)
      for (int i = 0; i < 3; ++i) c[i] += net_point(s, r, k)[i];
  for (double& x : c) x /= n;
  // Scatter matrix of the centred points; the normal of a flat net is its null vector. For a net
  // in the plane x = 2 the x terms vanish, and points that are not collinear give N = (1, 0, 0).
  double S[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  for (int r = 0; r < s->nrows; ++r)
    for (int k = 0; k < s->ncols; ++k) {
      const double* p = net_point(s, r, k);
      const double d[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) S[i][j] += d[i] * d[j];
    }
  // The normal scaled so that its components sum to 1: the first row asks for that sum,
  // the other two for the normal to be a null vector of S's last rows.
  double A[12] = {1 + S[0][0], 1 + S[0][1], 1 + S[0][2], 1,
                  S[0][1],     S[1][1],     S[1][2],     0,
                  S[0][2],     S[1][2],     S[2][2],     0};
  double N[3];
  if (util_gauss_solve(A, 3, N) != 0 || vec_normalize(N) != 0) return -1;
  // Starting from 0 is sound because heights are measured from the centroid, where they average 0.
  double smax = 0.0, smin = 0.0;
  for (int k = 0; k < s->ncols; ++k)
    for (int r = 0; r < s->nrows; ++r) {
      const double* p = net_point(s, r, k);
      const double d[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
      const double h = vec_dot(d, N);
      smax = std::max(smax, h);
      smin = std::min(smin, h);
      if (smax - smin > 2.0 * tol) return -1;
    }
  double P[3];
  // Moving to the middle of the spread brings the points within tol on both sides. With tol 0.005
  // and heights from -0.002 to 0.006 the spread 0.008 passes, the plane shifts by 0.002 and no
  // point is farther than 0.004.
  for (int i = 0; i < 3; ++i) P[i] = s->origin[i] + c[i] + 0.5 * (smax + smin) * N[i];
  const int mid = s->ncols / 2;
  const double* q0 = net_point(s, 0, 0);
  double D[3];
  // Only a direction hint for the u axis. If the last row's middle point falls on the first
  // corner, the column before it is tried.
  vec_sub(net_point(s, s->nrows - 1, mid), q0, D);
  if (std::fabs(D[0]) + std::fabs(D[1]) + std::fabs(D[2]) < 1e-4 && mid >= 1)
    vec_sub(net_point(s, s->nrows - 1, mid - 1), q0, D);
  const double t = tol * 1e-6;
  double V[3], U[3];
  // V = N x D and U = V x N leave U as the part of D lying in the plane, so D itself need not be
  // exactly in it.
  if (vec_unit_cross(N, D, V, t) != 0 || vec_unit_cross(V, N, U, t) != 0) return -1;
  *out = make_plane(N, P, U, V);
  return *out ? 0 : -1;
}

int psurface_to_plane_general(const gco::psurface* s, gco::plane** out, double tol) {
  // Row 1 and column 1 are read below, hence at least two of each.
  if (!s || !out || !s->rows || s->ncols < 2 || s->nrows < 2) return -1;
  if (fit_plane_to_psurface(s, out, tol) == 0) return 0;
  *out = nullptr;
  const double* R = net_point(s, 0, 0);
  const int mc = s->ncols / 2, mr = s->nrows / 2;
  double Q[3], D[3], N[3], V[3];
  vec_sub(net_point(s, 1, mc), R, Q);
  vec_sub(net_point(s, mr, 1), R, D);
  const double t = tol * 1e-6;
  if (vec_normalize(Q) != 0) return -1;
  // If the first two directions span no plane, a point of the last row gets a second try before
  // giving up.
  if (vec_unit_cross(Q, D, N, t) != 0) {
    vec_sub(net_point(s, s->nrows - 1, mc), R, D);
    if (vec_unit_cross(Q, D, N, t) != 0) return -1;
  }
  if (vec_unit_cross(N, Q, V, t) != 0) return -1;
  double P[3];
  for (int i = 0; i < 3; ++i) P[i] = s->origin[i] + R[i];
  for (int k = 0; k < s->ncols; ++k)
    for (int r = 0; r < s->nrows; ++r) {
      const double* p = net_point(s, r, k);
      double d[3];
      for (int i = 0; i < 3; ++i) d[i] = s->origin[i] + p[i] - P[i];
      // Measured from a plane through a corner point, not a centred one, so a net bulging 1.5 tol
      // to one side fails here though its spread is below 2 tol.
      if (std::fabs(vec_dot(N, d)) > tol) return -1;
    }
  *out = make_plane(N, P, Q, V);
  return *out ? 0 : -1;
}

int simplify_tcyl_to_plane(const gco::tcylinder* t, gco::plane** out) {
  if (!t || !out || !t->curve || !t->directrix) return -1;
  *out = nullptr;
  if (t->curve->curve_type != 3 || t->directrix->curve_type != 3) return -1;
  double gends[6], g[3], dends[6], e[3];
  if (get_line_direction(static_cast<const gco::string*>(t->curve->curve), gends, g) != 0 ||
      get_line_direction(static_cast<const gco::string*>(t->directrix->curve), dends, e) != 0)
    return -1;
  double N[3], V[3];
  // With V = N x g the generator direction g serves as the u axis, and g, V, N are right-handed.
  if (vec_unit_cross(g, e, N, 1e-4) != 0 || vec_unit_cross(N, g, V, 1e-4) != 0) return -1;
  *out = make_plane(N, gends, g, V);
  return *out ? 0 : -1;
}

int align_srev_axis_to_poles(const gco::psurface* s, double tol, int ucode, int vcode,
                             double axis_point[3], double axis_dir[3], const double box[4]) {
  if (ucode + vcode <= 0) return 0;
  if (!s || !box) return 0;
  const double uv[4] = {box[0], box[1], box[2], box[3]};
  double P[6];
  if (eval_psurface_points(s, 2, uv, P) != 0) return 0;
  const double* P0 = P;
  const double* P1 = P + 3;
  // Work on copies: a failure leaves the caller's axis as it was.
  double dir[3] = {axis_dir[0], axis_dir[1], axis_dir[2]};
  double pt[3] = {axis_point[0], axis_point[1], axis_point[2]};
  // Gives the offset of a pole from the axis, square to it; dir must be a unit vector. It captures
  // dir by reference, so calls after the update below use the new direction. For the z axis
  // through 0 and the pole (0.001, 0, 7), e is (0.001, 0, 0).
  auto across = [&](const double* pole, double* e) {
    double w[3];
    vec_sub(pole, pt, w);
    const double a = vec_dot(w, dir);
    for (int i = 0; i < 3; ++i) e[i] = w[i] - a * dir[i];
  };
  double e[3];
  if (has_low(ucode) || has_low(vcode)) {
    if (has_high(ucode) || has_high(vcode)) {
      double D[3];
      vec_sub(P1, P0, D);
      // Poles that coincide give no join, and the given direction stays.
      if (vec_normalize(D) == 0) {
        // The join is turned to agree with the given axis, so the sense of revolution survives.
        if (vec_dot(D, dir) < 0.0)
          for (double& x : D) x = -x;
        // The test is on the cosine, not the angle: tol 1e-6 admits a tilt of about 0.0014
        // radians.
        if (std::fabs(vec_dot(D, dir) - 1.0) > tol) return -1;
        for (int i = 0; i < 3; ++i) dir[i] = D[i];
      }
    }
    across(P0, e);
    if (vec_norm(e) > tol) return -1;
    for (int i = 0; i < 3; ++i) pt[i] = P0[i];
  } else {
    across(P1, e);
    if (vec_norm(e) > tol) return -1;
    // With a high pole alone the point moves only sideways, keeping its position along the axis.
    for (int i = 0; i < 3; ++i) pt[i] += e[i];
  }
  for (int i = 0; i < 3; ++i) axis_point[i] = pt[i], axis_dir[i] = dir[i];
  return 0;
}
