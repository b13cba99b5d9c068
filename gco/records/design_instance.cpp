/*
 * Builds, copies and releases design instance records. The one-argument create handles the preset
 * modes, and the long form handles mode 400 and forwards the other modes to it. A copy is made by
 * feeding the source's fields back through these create routines, so every record gets its own
 * name buffer.
 */
#include "gco/records/design_instance.h"

#include <cstddef>
#include <cstring>
#include <new>

namespace {
gco::design_instance* new_instance() {
  gco::design_instance* d = new (std::nothrow) gco::design_instance();
  if (!d) print_gco_error(GCO_ERR_ALLOC, "create_design_instance");
  return d;
}

// A null name counts as success and leaves d->name null. On failure d still owns nothing, so
// callers release it with a plain delete.
bool set_name(gco::design_instance* d, const char* name) {
  if (!name) return true;
  const size_t n = std::strlen(name) + 1;
  d->name = new (std::nothrow) char[n];
  if (!d->name) {
    print_gco_error(GCO_ERR_ALLOC, "create_design_instance");
    return false;
  }
  std::memcpy(d->name, name, n);
  return true;
}
}  // namespace

gco::design_instance* create_design_instance(int mode) {
  if (mode != 0 && mode != -1) {
    print_gco_error(GCO_ERR_CREATE, "create_design_instance");
    return new_instance();
  }
  gco::design_instance* d = new_instance();
  if (!d) return nullptr;
  // The new matrix is all zero, so setting the diagonal is enough for identity.
  for (int i = 0; i < 3; ++i) d->matrix[i][i] = 1.0;
  if (mode == -1) {
    for (int i = 0; i < 3; ++i) d->scale[i] = 1.0;
    d->params[3] = 1.0;
    if (!set_name(d, "GCODESIGNINSTANCE")) {
      delete d;
      return nullptr;
    }
  }
  return d;
}

gco::design_instance* create_design_instance(int mode, const char* name, const double* origin,
                                             const double* scale, const double* matrix,
                                             const double* params) {
  if (mode != 400) return create_design_instance(mode);
  if (!origin || !scale || !matrix || !params) {
    print_gco_error(GCO_ERR_NULL, "create_design_instance");
    return nullptr;
  }
  gco::design_instance* d = new_instance();
  if (!d) return nullptr;
  if (!set_name(d, name)) {
    delete d;
    return nullptr;
  }
  for (int i = 0; i < 3; ++i) {
    d->origin[i] = origin[i];
    d->scale[i] = scale[i];
  }
  // The flat input is read row by row: index 5 lands in matrix[1][2].
  for (int i = 0; i < 9; ++i) d->matrix[i / 3][i % 3] = matrix[i];
  for (int i = 0; i < 4; ++i) d->params[i] = params[i];
  return d;
}

gco::design_instance* copy_design_instance(gco::design_instance** src) {
  if (check_gco_pointer(GCO_DESIGN_INSTANCE, src) != 0) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_design_instance");
    return nullptr;
  }
  const gco::design_instance* s = *src;
  // The empty path takes no field from the source. The other passes the matrix as nine consecutive
  // values, the order mode 400 reads.
  gco::design_instance* c =
      check_null_structure(GCO_DESIGN_INSTANCE, src) == 0
          ? create_design_instance(0)
          : create_design_instance(400, s->name, s->origin, s->scale, &s->matrix[0][0], s->params);
  // The create routine has already reported its own cause, so a failed copy logs two errors.
  if (!c) print_gco_error(GCO_ERR_BAD_TYPE, "copy_design_instance");
  return c;
}

void free_design_instance(gco::design_instance** di) {
  if (check_gco_pointer(GCO_DESIGN_INSTANCE, di) != 0) {
    print_gco_error(GCO_ERR_BAD_TYPE, "free_design_instance");
    return;
  }
  // The name must go first, while the record holding its pointer still exists.
  delete[] (*di)->name;
  delete *di;
  *di = nullptr;
}
