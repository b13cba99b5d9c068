#include "geometry/geometry_services_install.h"

#include "gco/geometry_services.h"
#include "geometry/extents.h"

void install_geometry_layer_services() {
  geometry_services_hooks h;
  h.get_block_extents = compute_block_extents;
  install_geometry_services(&h);
}
