// Face uv operations: surface pair midpoint and pole uses.

#include "brep/faces/face_uv_ops.h"

#include <cmath>
#include <new>

#include "geometry/curves/curve_length.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/uv_lines.h"

int surface_pair_midpoint(gco_block* block, int s1, int s2, const double uv1[2],
                          const double uv2[2], double tol, double point[3]) {
  double a[3], b[3];
  if (eval_surface_points(block, s1, 1, uv1, a) != 0) return -1;
  if (eval_surface_points(block, s2, 1, uv2, b) != 0) return -1;
  const double d = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                             (a[2] - b[2]) * (a[2] - b[2]));
  if (!(d <= tol)) return -1;
  for (int i = 0; i < 3; ++i) point[i] = 0.5 * (a[i] + b[i]);
  return 0;
}

namespace {

// The loop that receives a use inserted at position p of n uses.
int loop_at(const gco::face* f, int p, int n) {
  int end = 0;
  for (int d = 0; d < f->ndom; ++d) {
    end += f->nedges[d];
    if (end > p) return d;
  }
  return p == n ? f->ndom - 1 : -1;
}

}  // namespace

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
    const int d = loop_at(f, pos, count);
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
    if (b == 1 && q > p) ++q;
  }
  if (b == 1) put(q, lines[1]);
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

int pcurve_uv_area_v(gco::pcurve* pc, double* area) {
  if (pc == nullptr) return -1;
  return pcurve_area_integral(pc, 2, area);
}
