// Curves: creation, derived records, evaluation. (Being built.)

#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/tokens.h"

int psk_derive_curve(psk_geom*) { return PSK_ERR_UNSUPPORTED; }
int psk_curve_interval(int, double*, double*) { return PSK_ERR_UNSUPPORTED; }
int psk_curve_eval(int, double, double*, double*) { return PSK_ERR_UNSUPPORTED; }
int psk_curve_project(int, const double*, double*, double*, double*) { return PSK_ERR_UNSUPPORTED; }
int psk_transform_curve_def(const psk_geom&, const double*, std::vector<int>*,
                            std::vector<double>*) {
  return PSK_ERR_UNSUPPORTED;
}
