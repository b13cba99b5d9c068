/*
 * Turns two roughly given direction vectors into a perpendicular unit pair and prints such frames.
 * Both builders take the cross product of the pair, then cross it with the vector being kept, so
 * the other one stays on its original side.
 */
#include "gco/records/analytic_frame.h"

#include "framework/run_log.h"
#include "gco/vector_algebra.h"

namespace {
constexpr double kCrossTol = 1e-7;
}

int orthonormal_frame_keep_axis(double* axis, double* ref_axis) {
  // The kept vector is made unit first; axis (0,0,2) with ref_axis (1,0,1) gives t = (0,1,0) and
  // then ref_axis (1,0,0).
  if (vec_normalize(axis) != 0) return -1;
  double t[3];
  if (vec_unit_cross(axis, ref_axis, t, kCrossTol) != 0) return -1;
  double r[3];
  if (vec_unit_cross(t, axis, r, kCrossTol) != 0) return -1;
  for (int i = 0; i < 3; ++i) ref_axis[i] = r[i];
  return 0;
}

int orthonormal_frame_keep_ref_axis(double* axis, double* ref_axis) {
  if (vec_normalize(ref_axis) != 0) return -1;
  double t[3];
  if (vec_unit_cross(axis, ref_axis, t, kCrossTol) != 0) return -1;
  double a[3];
  // Operand order fixes the sign: ref_axis (1,0,0) and axis (1,0,1) give t = (0,1,0) and axis
  // (0,0,1), not its opposite.
  if (vec_unit_cross(ref_axis, t, a, kCrossTol) != 0) return -1;
  for (int i = 0; i < 3; ++i) axis[i] = a[i];
  return 0;
}

void dump_analytic_frame(const double* point, const double* axis, const double* ref_axis) {
  progress_info("Centre line point  %f %f %f \n", point[0], point[1], point[2]);
  progress_info("Centre line vector  %f %f %f \n", axis[0], axis[1], axis[2]);
  progress_info("Reference axis      %f %f %f \n", ref_axis[0], ref_axis[1], ref_axis[2]);
}
