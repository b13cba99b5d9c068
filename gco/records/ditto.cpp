#include "gco/records/ditto.h"

#include <cstddef>
#include <new>

#include "framework/run_log.h"

namespace {
gco::ditto* new_ditto() {
  gco::ditto* d = new (std::nothrow) gco::ditto();
  if (!d) print_gco_error(GCO_ERR_ALLOC, "create_ditto");
  return d;
}
}  // namespace

gco::ditto* create_ditto(int mode) {
  if (mode == 0 || mode == -1) return new_ditto();
  print_gco_error(GCO_ERR_CREATE, "create_ditto");
  gco::ditto* d = new_ditto();
  if (d)
    for (double& v : d->transform) v = 0.0;
  return d;
}

gco::ditto* create_ditto(int mode, int detail_id, double scale, const double* transform) {
  if (mode != 2710) return create_ditto(mode);
  if (!transform) {
    print_gco_error(GCO_ERR_NULL, "create_ditto");
    return nullptr;
  }
  gco::ditto* d = new_ditto();
  if (!d) return nullptr;
  d->detail_id = detail_id;
  d->scale = scale;
  for (int i = 0; i < 12; ++i) d->transform[i] = transform[i];
  return d;
}

gco::ditto* copy_ditto(gco::ditto** src) {
  gco::ditto* c = nullptr;
  if (src && *src) c = create_ditto(2710, (*src)->detail_id, (*src)->scale, (*src)->transform);
  if (!c) print_gco_error(GCO_ERR_BAD_TYPE, "copy_ditto");
  return c;
}

void free_ditto(gco::ditto** d) {
  if (!d) return;
  delete *d;
  *d = nullptr;
}

void dump_gco_ditto(const gco::ditto* d) {
  if (!d) return;
  progress_info("----------- GCO DITTO OBJECT STRUCTURE -----------\n");
  progress_info("Info: Detail id %d\n", d->detail_id);
  progress_info("Info: Scale %g\n", d->scale);
  for (int r = 0; r < 4; ++r)
    progress_info("Info: %g, %g, %g\n", d->transform[3 * r], d->transform[3 * r + 1], d->transform[3 * r + 2]);
}

int transform_object_ditto(void** record, const double* placement, const double* unit_matrix,
                           double factor) {
  if (!record || !*record || !placement || !unit_matrix) return -1;
  auto* d = static_cast<gco::ditto*>(*record);
  if (d->rec_type != GCO_DITTO) return -1;
  double t[3], k[9];
  for (int i = 0; i < 3; ++i) {
    t[i] = placement[9 + i];
    for (int j = 0; j < 3; ++j) t[i] += d->transform[9 + j] * placement[3 * j + i];
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      k[3 * i + j] = 0.0;
      for (int m = 0; m < 3; ++m) k[3 * i + j] += d->transform[3 * i + m] * unit_matrix[3 * m + j];
    }
  for (int i = 0; i < 9; ++i) d->transform[i] = k[i];
  for (int i = 0; i < 3; ++i) d->transform[9 + i] = t[i];
  d->scale *= factor;
  return 0;
}
