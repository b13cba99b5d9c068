#include "brep/layer_services.h"

#include "brep/faces/face_boundary.h"
#include "brep/faces/face_transform.h"
#include "geometry/face_service_hooks.h"
#include "geometry/geometry_services_install.h"

void install_layer_services() {
  install_geometry_layer_services();
  install_brep_transform_hooks();
  // Edge-data generation and the uv fit come with face boundary generation; until then
  // their hooks stay empty and report that they are not available.
  install_face_service_hooks(reverse_face, nullptr, nullptr);
}
