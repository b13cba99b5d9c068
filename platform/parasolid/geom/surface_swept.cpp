// Swept and spun surfaces: curves moved along a vector or turned about an axis.

#include "platform/parasolid/geom/surface_internal.h"
#include "platform/parasolid/tokens.h"

int psk_derive_swept_surface(psk_geom*) { return PSK_ERR_UNSUPPORTED; }
int psk_swept_uv_map(const psk_geom&, psk_uv_map*) { return PSK_ERR_UNSUPPORTED; }
int psk_swept_box(const psk_geom&, double*) { return PSK_ERR_UNSUPPORTED; }
int psk_ruled_bsurface_def(int, int, std::vector<int>*, std::vector<double>*) {
  return PSK_ERR_UNSUPPORTED;
}
gco::psurface* psk_swept_bspline(const psk_geom&, const double*) { return nullptr; }
