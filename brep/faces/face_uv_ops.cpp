// Face uv operations: uv forms in the parameter box, surface pair midpoint, pole uses and
// uv curve areas.

#include "brep/faces/face_uv_ops.h"

#include <cmath>
#include <new>
#include <vector>

#include "geometry/curves/curve_length.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/uv_lines.h"

namespace {

// 1 when every point's coordinate coord (0 u, 1 v) lies within t of x.
int all_within(const double* uv, int n, int coord, double x, double t) {
  // A NaN coordinate fails the negated comparison below, so it counts as outside.
  for (int i = 0; i < n; ++i)
    if (!(std::fabs(uv[2 * i + coord] - x) <= t)) return 0;
  return 1;
}

// The uv points with coordinate coord set to x, evaluated on the surface: 1 when each lies
// within tol of its 3D point, 0 when one does not, -1 when the evaluation fails.
int points_on_line(gco_block* block, int surface_id, const double* points, const double* uv,
                   int n, double tol, int coord, double x) {
  // The shift is made on a copy, so the caller's uv points stay as they are. Each point keeps its
  // other coordinate and moves only across to the line.
  std::vector<double> q(uv, uv + 2 * (size_t)n), s(3 * (size_t)n);
  for (int i = 0; i < n; ++i) q[2 * (size_t)i + coord] = x;
  if (eval_surface_points(block, surface_id, n, q.data(), s.data()) != 0) return -1;
  for (int i = 0; i < n; ++i) {
    const double* a = &s[3 * (size_t)i];
    const double* b = points + 3 * (size_t)i;
    const double d = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                               (a[2] - b[2]) * (a[2] - b[2]));
    if (!(d <= tol)) return 0;
  }
  return 1;
}

}  // namespace

// The box is read as umin, vmin, umax, vmax. Flags 0 to 3 stand for the sides umin, umax, vmin,
// vmax, flags 4 and 5 for constant u and constant v; flag k matches form k + 1 in the functions
// below. When no flag gets set, the result is still 0 and *value keeps what it held.
int classify_uv_points_form(const double* uv, int n, const double box[4], double tu, double tv,
                            int flags[6], double* value) {
  if (!uv || n < 1 || !box || !flags || !value) return -1;
  for (int k = 0; k < 6; ++k) flags[k] = 0;
  flags[0] = all_within(uv, n, 0, box[0], tu);
  flags[1] = all_within(uv, n, 0, box[2], tu);
  flags[2] = all_within(uv, n, 1, box[1], tv);
  flags[3] = all_within(uv, n, 1, box[3], tv);
  if (flags[0] || flags[1] || flags[2] || flags[3]) {
    *value = box[2] * flags[1] + box[0] * flags[0] + box[1] * flags[2] + box[3] * flags[3];
    return 0;
  }
  double line[2] = {0.0, 0.0};
  for (int coord = 0; coord < 2; ++coord) {
    const double t = coord == 0 ? tu : tv;
    const double first = uv[coord];
    // Values within t of a common line can lie 2t apart, hence the doubled tolerance against the
    // first point. With t = 0.1, the values 0, 0.18, 0.18 pass here, but their mean 0.12 is more
    // than 0.1 from the first, so the line is taken at 0.
    if (!all_within(uv, n, coord, first, 2.0 * t)) continue;
    double mean = 0.0;
    for (int i = 0; i < n; ++i) mean += uv[2 * i + coord];
    mean /= n;
    // A spread run is taken at its first point rather than at a mean no point is near.
    if (!all_within(uv, n, coord, mean, t)) mean = first;
    flags[4 + coord] = 1;
    line[coord] = mean;
  }
  // Points that stay put in both coordinates set both flags; the value is then the u one.
  if (flags[4])
    *value = line[0];
  else if (flags[5])
    *value = line[1];
  return 0;
}

// Only forms 5 and 6 are tried. A side that misses some point by more than tol leaves form and
// value alone and still returns 0; -1 means bad arguments or a failed evaluation.
int snap_iso_form_to_boundary(gco_block* block, int surface_id, const double* points,
                              const double* uv, int n, double tol, const double box[4],
                              int* form, double* value) {
  if (!form || !value) return -1;
  if (*form != 5 && *form != 6) return 0;
  if (!points || !uv || n < 1 || !box) return -1;
  const int coord = *form == 5 ? 0 : 1;
  const double lo = box[coord], hi = box[coord + 2];
  // The nearer side is tried, the high one on a tie. In a u range of 0 to 10, value 3 is 7 from
  // the high side and 3 from the low one, so form 5 can become form 1 with value 0.
  const bool low = std::fabs(*value - hi) > std::fabs(*value - lo);
  const double b = low ? lo : hi;
  const int rc = points_on_line(block, surface_id, points, uv, n, tol, coord, b);
  if (rc < 0) return -1;
  if (rc == 1) {
    *form = (coord == 0 ? 1 : 3) + (low ? 0 : 1);
    *value = b;
  }
  return 0;
}

// A point out of tolerance and a failed evaluation both give -1, so the caller cannot tell them
// apart.
int verify_uv_form(gco_block* block, int surface_id, const double* points, const double* uv,
                   int n, double tol, int form, double value) {
  if (form < 1 || form > 6 || !points || !uv || n < 1) return -1;
  const int coord = (form == 1 || form == 2 || form == 5) ? 0 : 1;
  return points_on_line(block, surface_id, points, uv, n, tol, coord, value) == 1 ? 0 : -1;
}

int surface_pair_midpoint(gco_block* block, int s1, int s2, const double uv1[2],
                          const double uv2[2], double tol, double point[3]) {
  double a[3], b[3];
  if (eval_surface_points(block, s1, 1, uv1, a) != 0) return -1;
  if (eval_surface_points(block, s2, 1, uv2, b) != 0) return -1;
  const double d = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                             (a[2] - b[2]) * (a[2] - b[2]));
  // Points farther apart than tol have no midpoint here, and point is left unwritten.
  if (!(d <= tol)) return -1;
  for (int i = 0; i < 3; ++i) point[i] = 0.5 * (a[i] + b[i]);
  return 0;
}

namespace {

// The loop that receives a use inserted at position p of n uses.
int loop_at(const gco::face* f, int p, int n) {
  // A position on the border of two loops goes to the later one. With loops of 3 and 2 uses,
  // position 3 opens the second loop, and position 5, past the end, is appended to it.
  int end = 0;
  for (int d = 0; d < f->ndom; ++d) {
    end += f->nedges[d];
    if (end > p) return d;
  }
  return p == n ? f->ndom - 1 : -1;
}

}  // namespace

// Both p and q count positions in the face as it was before the call. Every allocation comes
// before the first change to the face, so a failure leaves it untouched.
int insert_pole_uses(gco::face* f, int a, int b, int p, int q, const double seg1[4],
                     const double seg2[4]) {
  if (f == nullptr) return -1;
  const int add = (a == 1 ? 1 : 0) + (b == 1 ? 1 : 0);
  if (add == 0) return 0;
  const int n = face_edge_use_count(f);
  if (n < 0 || f->ndom < 1 || f->nedges == nullptr) return -1;
  if ((n > 0 && (f->edgeptr == nullptr || f->direction == nullptr || f->edgecurve == nullptr)))
    return -1;
  if ((a == 1 && (p < 0 || p > n)) || (b == 1 && (q < 0 || q > n))) return -1;

  // Both lines first, so that nothing changes when one cannot be made.
  gco::pcurve* lines[2] = {nullptr, nullptr};
  if (a == 1) create_uv_line(seg1[0], seg1[1], seg1[2], seg1[3], &lines[0]);
  if (b == 1) create_uv_line(seg2[0], seg2[1], seg2[2], seg2[3], &lines[1]);
  auto* ep = new (std::nothrow) int32_t[n + add];
  auto* dir = new (std::nothrow) int32_t[n + add];
  auto* ec = new (std::nothrow) gco::pcurve*[n + add]();
  if ((a == 1 && lines[0] == nullptr) || (b == 1 && lines[1] == nullptr) || !ep || !dir || !ec) {
    free_pcurve(&lines[0]);
    free_pcurve(&lines[1]);
    delete[] ep;
    delete[] dir;
    delete[] ec;
    return -1;
  }
  for (int i = 0; i < n; ++i) {
    ep[i] = f->edgeptr[i];
    dir[i] = f->direction[i];
    ec[i] = f->edgecurve[i];
  }
  int count = n;
  auto put = [&](int pos, gco::pcurve* line) {
    // The loop is looked up before its count grows, against the running count, which already
    // includes a first insertion.
    const int d = loop_at(f, pos, count);
    // Entries move from the top down so that none is overwritten before it is copied.
    for (int i = count; i > pos; --i) {
      ep[i] = ep[i - 1];
      dir[i] = dir[i - 1];
      ec[i] = ec[i - 1];
    }
    ep[pos] = 0;
    dir[pos] = 1;
    ec[pos] = line;
    f->nedges[d] += 1;
    ++count;
  };
  if (a == 1) {
    put(p, lines[0]);
    // The first insertion pushed later uses up one place: with p = 1 and q = 3, the old use 3 now
    // sits at 4. When q equals p it stays, so the second line lands ahead of the first.
    if (b == 1 && q > p) ++q;
  }
  if (b == 1) put(q, lines[1]);
  // Only the old arrays go; the curves they pointed to now belong to the new array.
  delete[] f->edgeptr;
  delete[] f->direction;
  delete[] f->edgecurve;
  f->edgeptr = ep;
  f->direction = dir;
  f->edgecurve = ec;
  return 0;
}

int pcurve_uv_area(gco::pcurve* pc, double* area) {
  if (pc == nullptr) return -1;
  return pcurve_area_integral(pc, 1, area);
}

// Differs from pcurve_uv_area only in passing 2 instead of 1 to the integral.
int pcurve_uv_area_v(gco::pcurve* pc, double* area) {
  if (pc == nullptr) return -1;
  return pcurve_area_integral(pc, 2, area);
}
