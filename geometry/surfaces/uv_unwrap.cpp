/*
 * Makes a list of (u, v) pairs continuous across closed directions and repairs its end points on
 * degenerate sides, in place. Unwrapping treats u and v separately, adding whole periods after
 * each jump; the end repair reads at most three points at either end.
 */
#include "geometry/surfaces/uv_unwrap.h"

#include <algorithm>
#include <cmath>

namespace {

// One coordinate k (0 u, 1 v) of the list.
void unwrap_direction(double* uv, int count, int k, double lo, double hi) {
  const double P = hi - lo, half = 0.5 * P, rejoin = 0.4 * P;
  if (!(P > 0.0)) return;
  bool shifted = false;
  auto x = [&](int i) -> double& { return uv[2 * i + k]; };
  for (int i = 1; i < count; ++i) {
    const double d = x(i) - x(i - 1);
    if (!(d > half || -d > half)) continue;
    const double j = std::fabs(d);
    int n = 1;
    // With P = 1, a jump of 2.7 gives n = 2, and the remaining 0.7 exceeds half a period, so n
    // becomes 3.
    if (j > half + P) {
      n = (int)(j / P);
      if (j - n * P > half) ++n;
    }
    const double shift = (d > 0.0 ? -1.0 : 1.0) * n * P;
    for (int m = i; m < count; ++m) {
      x(m) += shift;
      // The shift stops where the list rejoins by itself. With P = 1, the list 0.9, 0.1, 0.2, 0.9
      // becomes 0.9, 1.1, 1.2, 0.9.
      if (m < count - 1 && std::fabs(x(m) - x(m + 1)) < rejoin) break;
    }
    shifted = true;
  }
  if (!shifted) return;
  double mean = 0.0;
  for (int i = 0; i < count; ++i) mean += x(i);
  mean /= count;
  // That list has mean 1.025, above hi = 1, so all of it moves down by 1.
  const double back = mean < lo ? P : (mean > hi ? -P : 0.0);
  if (back != 0.0)
    for (int i = 0; i < count; ++i) x(i) += back;
}

// A: the end point; B, C its first and second neighbour (C null when count is 2).
void fix_end(double* A, const double* B, const double* C, int ucode, int vcode,
             const double* box, double du, double dv) {
  const double umin = box[0], vmin = box[1], umax = box[2], vmax = box[3];
  const double us[2] = {umin, umax}, vs[2] = {vmin, vmax};
  const bool upole[2] = {(ucode & 1) != 0, (ucode & 2) != 0};
  const bool vpole[2] = {(vcode & 1) != 0, (vcode & 2) != 0};
  int mark = 0;
  for (int s = 0; s < 2; ++s)
    if (upole[s] && std::fabs(A[0] - us[s]) < du) mark = 1;
  for (int s = 0; s < 2; ++s)
    if (vpole[s] && std::fabs(A[1] - vs[s]) < dv) mark = 2;
  if (mark == 0 && C) {
    for (int s = 0; s < 2; ++s) {
      if (!upole[s]) continue;
      // Catches an end slightly off the pole: its two neighbours share v while the end's own v
      // jumps away. A jump of about half the v range or more also puts it exactly on the pole.
      if (std::fabs(B[1] - C[1]) < dv && std::fabs(B[1] - A[1]) > 100.0 * dv &&
          std::fabs(A[0] - us[s]) < 10.0 * du && std::fabs(A[0] - C[0]) > 100.0 * du) {
        mark = 1;
        if (std::fabs(B[1] - A[1]) > 0.5 * (vmax - vmin) - 10.0 * dv) A[0] = us[s];
      }
    }
    for (int s = 0; s < 2; ++s) {
      if (!vpole[s]) continue;
      if (std::fabs(B[0] - C[0]) < du && std::fabs(B[0] - A[0]) > 100.0 * du &&
          std::fabs(A[1] - vs[s]) < 10.0 * dv && std::fabs(A[1] - C[1]) > 100.0 * dv) {
        mark = 2;
        if (std::fabs(B[0] - A[0]) > 0.5 * (umax - umin) - 10.0 * du) A[1] = vs[s];
      }
    }
  }
  if (mark == 1) {
    const double g = std::fabs(A[0] - B[0]);
    // At a pole the other coordinate is arbitrary, so the neighbour's is taken, unless the two
    // points run along the degenerate side itself.
    if (!(g < 0.1 * du && g < 0.1 * std::fabs(B[1] - A[1]))) A[1] = B[1];
  } else if (mark == 2) {
    const double g = std::fabs(A[1] - B[1]);
    if (!(g < 0.1 * dv && g < 0.1 * std::fabs(B[0] - A[0]))) A[0] = B[0];
  }
}

}  // namespace

int unwrap_uv_points(double* uv, int count, int uclosed, int vclosed, const double* box) {
  if (!uv || !box || count < 2) return 0;
  if (uclosed == 1) unwrap_direction(uv, count, 0, box[0], box[2]);
  if (vclosed == 1) unwrap_direction(uv, count, 1, box[1], box[3]);
  return 0;
}

int fix_uv_ends_at_poles(double* uv, int count, double /*tol*/, int ucode, int vcode,
                         const double* box) {
  if (!uv || !box || count < 2) return 0;
  // A range of 6.28 gives a tolerance of 0.00628; ranges above 10 are capped at 0.01.
  const double du = std::min(0.001 * (box[2] - box[0]), 0.01);
  const double dv = std::min(0.001 * (box[3] - box[1]), 0.01);
  fix_end(uv, uv + 2, count > 2 ? uv + 4 : nullptr, ucode, vcode, box, du, dv);
  const int l = count - 1;
  fix_end(uv + 2 * l, uv + 2 * (l - 1), count > 2 ? uv + 2 * (l - 2) : nullptr, ucode, vcode,
          box, du, dv);
  return 0;
}
