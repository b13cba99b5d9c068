// Surfaces: creation, derived records, evaluation. (Being built.)

#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/tokens.h"

int psk_derive_surface(psk_geom*) { return PSK_ERR_UNSUPPORTED; }
int psk_surface_box(int, double*) { return PSK_ERR_UNSUPPORTED; }
int psk_surface_eval(int, double, double, double*, double*, double*, double*) {
  return PSK_ERR_UNSUPPORTED;
}
int psk_surface_project(int, const double*, double*, double*, double*) {
  return PSK_ERR_UNSUPPORTED;
}
int psk_transform_surface_def(const psk_geom&, const double*, std::vector<int>*,
                              std::vector<double>*) {
  return PSK_ERR_UNSUPPORTED;
}
