#include "brep/layer_services.h"

#include "brep/faces/face_boundary.h"
#include "brep/faces/face_transform.h"
#include "geometry/face_service_hooks.h"
#include "geometry/geometry_services_install.h"

void install_layer_services() {
  install_geometry_layer_services();
  install_brep_transform_hooks();
  // The uv fit comes with the edge curve fitting; until it is installed its hook stays
  // empty and reports that it is not available.
  install_face_service_hooks(reverse_face, generate_face_edge_data_unit, nullptr);
}
