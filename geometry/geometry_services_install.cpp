#include "geometry/geometry_services_install.h"

#include "gco/geometry_services.h"
#include "geometry/curve_range.h"
#include "geometry/extents.h"
#include "geometry/material_properties.h"

void install_geometry_layer_services() {
  geometry_services_hooks h;
  h.get_block_extents = compute_block_extents;
  h.get_curve_end_points = curve_end_points_by_id;
  fill_material_service_hooks(&h);
  install_geometry_services(&h);
}
