// Surface normals and points on two surfaces.

#include "brep/check/surface_normal.h"

#include <cmath>

#include "gco/vector_algebra.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_projection.h"
#include "geometry/surfaces/surface_range.h"

namespace {

// Normal from the unit derivative (0: u, 1: v) at two parameter pairs.
int normal_from_two(gco_block* block, int surface_id, const double a[2], const double b[2],
                    int which, double normal[3]) {
  double uv[4] = {a[0], a[1], b[0], b[1]}, out[18];
  if (eval_surface_points_derivs(block, surface_id, 2, uv, out) != 0) return -1;
  double da[3], db[3];
  for (int i = 0; i < 3; ++i) {
    // Each point fills nine values: position, u derivative, v derivative. With which = 1, da takes
    // out[6] to out[8] and db out[15] to out[17].
    da[i] = out[3 + 3 * which + i];
    db[i] = out[9 + 3 + 3 * which + i];
  }
  if (vec_normalize(da) != 0 || vec_normalize(db) != 0) return -1;
  return vec_unit_cross(da, db, normal, 0.001) == 0 ? 0 : -1;
}

}  // namespace

int eval_surface_normal(gco_block* block, int surface_id, const double uv[2], double normal[3]) {
  double out[9];
  if (eval_surface_points_derivs(block, surface_id, 1, uv, out) != 0) return -1;
  double su[3] = {out[3], out[4], out[5]}, sv[3] = {out[6], out[7], out[8]};
  // Two usable derivatives settle the answer here: if they are parallel the result is -1 and the
  // pole cases below are not tried.
  if (vec_normalize(su) == 0 && vec_normalize(sv) == 0)
    return vec_unit_cross(su, sv, normal, 0.001) == 0 ? 0 : -1;

  int uf = 0, vf = 0;
  double box[4] = {0.0, 0.0, 1.0, 1.0};
  get_surface_range_tol(block, surface_id, 0.001, &uf, &vf, box);
  const double u = uv[0], v = uv[1];
  const double du = box[2] - box[0], dv = box[3] - box[1];
  // The second sample must stay inside the range, so near the upper end it is taken below the
  // point. With v from 0 to 1, v = 0.95 pairs with 0.85, but v = 0.5 with 0.6.
  const bool v_high = std::fabs(box[3] - v) < 0.1 * dv;
  const bool u_high = std::fabs(box[2] - u) < 0.1 * du;
  int rc = -1;
  if ((uf & 1) && std::fabs(u - box[0]) < 0.001 * du) {
    // Near low u the v derivative is about (u - box[0]) times the change of the u derivative with
    // v, so the smaller v must come first to match Su x Sv. At high u that factor is negative,
    // hence the swapped order there.
    const double a[2] = {u, v_high ? v - 0.1 * dv : v}, b[2] = {u, v_high ? v : v + 0.1 * dv};
    rc = normal_from_two(block, surface_id, a, b, 0, normal);
    if (rc == 0) return 0;
  }
  if ((uf & 2) && std::fabs(u - box[2]) < 0.001 * du) {
    const double a[2] = {u, v_high ? v : v + 0.1 * dv}, b[2] = {u, v_high ? v - 0.1 * dv : v};
    rc = normal_from_two(block, surface_id, a, b, 0, normal);
    if (rc == 0) return 0;
  }
  if ((vf & 1) && std::fabs(v - box[1]) < 0.001 * dv) {
    // On a v side it is Su, the first factor, that vanishes, so low v takes the larger u first and
    // high v the smaller.
    const double a[2] = {u_high ? u : u + 0.1 * du, v}, b[2] = {u_high ? u - 0.1 * du : u, v};
    rc = normal_from_two(block, surface_id, a, b, 1, normal);
    if (rc == 0) return 0;
  }
  if ((vf & 2) && std::fabs(v - box[3]) < 0.001 * dv) {
    const double a[2] = {u_high ? u - 0.1 * du : u, v}, b[2] = {u_high ? u : u + 0.1 * du, v};
    rc = normal_from_two(block, surface_id, a, b, 1, normal);
    if (rc == 0) return 0;
  }
  return rc;
}

namespace {

// Unit normal of a projection result, falling back to the pole rule at its pair.
int projection_normal(gco_block* block, int surface_id, const double res[9], const double uv[2],
                      double tol, double n[3]) {
  if (vec_unit_cross(res + 3, res + 6, n, tol) == 0) return 0;
  return eval_surface_normal(block, surface_id, uv, n);
}

}  // namespace

int point_on_two_surfaces(gco_block* block, int s1, int s2, double tol, double point[3],
                          double n1[3], double n2[3], double uv1[2], double uv2[2], int mode) {
  double f = 1.0, prev_offset = 100000.0, best_offset = 100000.0;
  int c = 0, clean = 0, retreats_in_row = 0;
  bool have_best = false;
  double best_base[3] = {0, 0, 0}, best_dir[3] = {0, 0, 0}, best_point[3] = {0, 0, 0};
  double best_uv1[2] = {0, 0}, best_uv2[2] = {0, 0};
  double s_last = 0.0;  // length of the last step, before the step factor
  bool first_pass = true;
  for (;;) {
    int retreats = 0;
    double q1[9], q2[9], N1[3], N2[3], C[3], D[3], o = 0.0, s_ang = 0.0;
    for (;;) {
      const int start = first_pass ? mode : 1;
      if (project_point_to_surface(point, block, s1, 0.01 * tol, start, 1, q1, uv1) != 0)
        return -1;
      if (project_point_to_surface(q1, block, s2, 0.01 * tol, start, 1, q2, uv2) != 0) return -1;
      if (projection_normal(block, s1, q1, uv1, tol, N1) != 0) return -1;
      if (projection_normal(block, s2, q2, uv2, tol, N2) != 0) return -1;
      vec_cross(N1, N2, C);
      s_ang = std::sqrt(C[0] * C[0] + C[1] * C[1] + C[2] * C[2]);
      if (vec_unit_cross(C, N1, D, tol) != 0) {
        // Parallel normals: the surfaces touch here or not at all.
        double gap = 0.0;
        vec_distance(q1, q2, &gap);
        if (gap >= tol) return -1;
        for (int i = 0; i < 3; ++i) point[i] = 0.5 * (q1[i] + q2[i]);
        for (int i = 0; i < 3; ++i) n1[i] = N1[i], n2[i] = N2[i];
        return 0;
      }
      // Signed distance from q1 to the tangent plane of s2 at q2. D has the positive component
      // s_ang along N2, so a positive o means a step forward along D.
      o = (q2[0] - q1[0]) * N2[0] + (q2[1] - q1[1]) * N2[1] + (q2[2] - q1[2]) * N2[2];
      // A first pass has no earlier step to go back to, so it never retreats.
      if (std::fabs(o) > prev_offset && retreats < 4 && have_best) {
        // Successive retreats in one pass try 0.2, 0.04, 0.008 and 0.0016 of the last step from
        // the best base; after the fourth the pass goes on even with a larger offset.
        s_last *= 0.2;
        ++c;
        ++retreats;
        for (int i = 0; i < 3; ++i) point[i] = best_base[i] + s_last * best_dir[i];
        continue;
      }
      break;
    }
    first_pass = false;
    if (retreats == 0) {
      retreats_in_row = 0;
      ++clean;
    } else {
      ++retreats_in_row;
      clean = 0;
    }
    // Three passes in a row with retreats cut f to a fifth; six clean ones double it while it is
    // below 0.5. From 1 it drops to 0.2, then recovers to 0.4 and 0.8, where it stays until the
    // next cut.
    if (retreats_in_row > 2) {
      f *= 0.2;
      retreats_in_row = 0;
    } else if (clean > 5 && f < 0.5) {
      f *= 2.0;
      clean = 0;
    }
    // A move of s along D changes the offset by s * s_ang, so o = 0.05 with s_ang = 0.5 needs s =
    // 0.1. Nearly tangent surfaces make this quotient huge, hence the damping below.
    double s = o / s_ang;
    if ((s_ang < 0.001 && c < 20) || c > 50) s *= 0.01;
    else if ((s_ang < 0.01 && c < 20) || c > 45) s *= 0.1;
    prev_offset = std::fabs(o);
    for (int i = 0; i < 3; ++i) n1[i] = N1[i], n2[i] = N2[i];
    // At c = 0 this test is skipped, so the first pass steps and projects again unless the normals
    // are parallel.
    if (c > 0 && (std::fabs(o) < 0.01 * tol || std::fabs(s) < tol)) {
      for (int i = 0; i < 3; ++i) point[i] = q1[i];
      return 0;
    }
    s_last = s;
    for (int i = 0; i < 3; ++i) point[i] = q1[i] + s * f * D[i];
    if (std::fabs(o) < best_offset) {
      have_best = true;
      best_offset = std::fabs(o);
      for (int i = 0; i < 3; ++i) {
        best_base[i] = q1[i];
        best_dir[i] = D[i];
        best_point[i] = point[i];
      }
      best_uv1[0] = uv1[0], best_uv1[1] = uv1[1];
      best_uv2[0] = uv2[0], best_uv2[1] = uv2[1];
    }
    ++c;
    // Retreats raise c as well as steps, so it can jump past 55 and the test must be >=.
    if (c >= 55) {
      if (have_best && best_offset < 10000.0) {
        for (int i = 0; i < 3; ++i) point[i] = best_point[i];
        uv1[0] = best_uv1[0], uv1[1] = best_uv1[1];
        uv2[0] = best_uv2[0], uv2[1] = best_uv2[1];
      }
      return -1;
    }
  }
}
