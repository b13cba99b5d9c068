/*
 * Bounds a face's pcurves in the plane's parameters and turns that rectangle into a bilinear
 * patch. plane_to_psurface asks plane_patch_box for the bounds, evaluates the plane at the four
 * corners through plane_point and hands poles relative to the first corner to create_psurface.
 */
#include "jt/geometry/plane_patch.h"

namespace {
constexpr double kMinSpan = 0.01;

void plane_point(const gco::plane* p, double u, double v, double* out) {
  for (int k = 0; k < 3; ++k) out[k] = p->org[k] + u * p->uvec[k] + v * p->vvec[k];
}
}  // namespace

bool plane_patch_box(const gco::face* face, double box[4]) {
  if (!face || !face->edgecurve) return false;
  const int uses = face_edge_use_count(face);
  bool started = false;
  double umin = 0, umax = 0, vmin = 0, vmax = 0;
  for (int i = 0; i < uses; ++i) {
    const gco::pcurve* pc = face->edgecurve[i];
    if (!pc || !pc->points) continue;
    for (int k = 0; k < pc->npoints; ++k) {
      // Points are stored as four doubles relative to the pcurve's origin: 1.5 with origin 2 means
      // u = 3.5.
      const double u = pc->points[4 * k] + pc->origin[0];
      const double v = pc->points[4 * k + 1] + pc->origin[1];
      // The first point seeds both bounds, which keeps umin <= umax and lets the tests below use
      // else-if.
      if (!started) {
        umin = umax = u;
        vmin = vmax = v;
        started = true;
        continue;
      }
      if (u < umin) umin = u; else if (u > umax) umax = u;
      if (v < vmin) vmin = v; else if (v > vmax) vmax = v;
    }
  }
  if (!started) return false;
  // Widens a degenerate box, as from a pcurve along constant u: 2..2 becomes 2..2.01, so the end
  // knots differ.
  if (umax < umin + kMinSpan) umax = umin + kMinSpan;
  if (vmax < vmin + kMinSpan) vmax = vmin + kMinSpan;
  box[0] = umin;
  box[1] = umax;
  box[2] = vmin;
  box[3] = vmax;
  return true;
}

int plane_to_psurface(const gco::plane* plane, const gco::face* face, gco::psurface** out) {
  if (!out) return 0;
  *out = nullptr;
  double box[4];
  if (!plane || !plane_patch_box(face, box)) return 0;
  double c00[3], c10[3], c01[3], c11[3];
  plane_point(plane, box[0], box[2], c00);
  plane_point(plane, box[1], box[2], c10);
  plane_point(plane, box[0], box[3], c01);
  plane_point(plane, box[1], box[3], c11);
  double poles[16] = {0, 0, 0, 1};
  for (int k = 0; k < 3; ++k) {
    poles[4 + k] = c10[k] - c00[k];
    poles[8 + k] = c01[k] - c00[k];
    poles[12 + k] = c11[k] - c00[k];
  }
  poles[7] = poles[11] = poles[15] = 1.0;
  const double uk[2] = {0.0, box[1] - box[0]};
  const double vk[2] = {0.0, box[3] - box[2]};
  *out = create_psurface(802, 1, 1, 2, 2, poles, 0.0, uk, vk, c00, 0, 0, 0, 0, 0, 0, 0);
  return 0;
}
