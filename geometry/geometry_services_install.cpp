#include "geometry/geometry_services_install.h"

#include "gco/geometry_services.h"
#include "geometry/curves/curve_range.h"
#include "geometry/blocks/extents.h"
#include "geometry/blocks/material_properties.h"
#include "geometry/surfaces/surface_projection.h"

namespace {
// The GCO layer asks for the foot point only; its flags are bit 0 wrap on closed surfaces,
// bit 1 start from the given uv.
int surface_foot_point(const double point[3], gco_block* block, int surface_id, double tol,
                       int flags, double foot[3], double uv[2]) {
  double result[9];
  double start[2] = {uv[0], uv[1]};
  if (project_point_to_surface(point, block, surface_id, tol, (flags & 2) ? 1 : 0,
                               (flags & 1) ? 1 : 0, result, start) != 0)
    return -1;
  for (int i = 0; i < 3; ++i) foot[i] = result[i];
  uv[0] = start[0];
  uv[1] = start[1];
  return 0;
}
}  // namespace

void install_geometry_layer_services() {
  geometry_services_hooks h;
  h.get_block_extents = compute_block_extents;
  h.get_curve_end_points = curve_end_points_by_id;
  h.eval_surface_point_normal = surface_foot_point;
  fill_material_service_hooks(&h);
  install_geometry_services(&h);
}
