#include "gco/records/espace.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "framework/run_log.h"

namespace {
gco::espace* new_espace() {
  gco::espace* e = new (std::nothrow) gco::espace();
  if (!e) print_gco_error(GCO_ERR_ALLOC, "create_espace");
  return e;
}

void set_identity(gco::espace* e) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) e->matrix[r][c] = r == c ? 1.0 : 0.0;
}

// Stores a copy of the name. False when memory ran out (reported).
bool set_name(gco::espace* e, const char* name) {
  if (!name) return true;
  const size_t n = std::strlen(name) + 1;
  e->name = new (std::nothrow) char[n];
  if (!e->name) {
    print_gco_error(GCO_ERR_ALLOC, "create_espace");
    return false;
  }
  std::memcpy(e->name, name, n);
  return true;
}
}  // namespace

gco::espace* create_espace(int mode) {
  if (mode != 0 && mode != -1) {
    print_gco_error(GCO_ERR_CREATE, "create_espace");
    return new_espace();
  }
  gco::espace* e = new_espace();
  if (!e) return nullptr;
  set_identity(e);
  if (mode == -1) {
    for (int i = 0; i < 3; ++i) e->scale[i] = 1.0;
    if (!set_name(e, "GCOESPACE")) {
      delete e;
      return nullptr;
    }
  }
  return e;
}

gco::espace* create_espace(int mode, const char* name, double ox, double oy, double oz,
                           double sx, double sy, double sz, const double* matrix) {
  if (mode != 1800) return create_espace(mode);
  if (!matrix) {
    print_gco_error(GCO_ERR_NULL, "create_espace");
    return nullptr;
  }
  gco::espace* e = new_espace();
  if (!e) return nullptr;
  if (!set_name(e, name)) {
    delete e;
    return nullptr;
  }
  e->origin[0] = ox;
  e->origin[1] = oy;
  e->origin[2] = oz;
  e->scale[0] = sx;
  e->scale[1] = sy;
  e->scale[2] = sz;
  for (int i = 0; i < 9; ++i) e->matrix[i / 3][i % 3] = matrix[i];
  return e;
}

gco::espace* copy_espace(gco::espace** src) {
  if (check_gco_pointer(GCO_ESPACE, src) != 0) {
    print_gco_error(GCO_ERR_BAD_TYPE, "copy_espace");
    return nullptr;
  }
  const gco::espace* s = *src;
  gco::espace* c = nullptr;
  if (check_null_structure(GCO_ESPACE, src) == 0)
    c = create_espace(0);
  else
    c = create_espace(1800, s->name, s->origin[0], s->origin[1], s->origin[2], s->scale[0],
                      s->scale[1], s->scale[2], &s->matrix[0][0]);
  if (!c) print_gco_error(GCO_ERR_BAD_TYPE, "copy_espace");
  return c;
}

void free_espace(gco::espace** e) {
  if (check_gco_pointer(GCO_ESPACE, e) != 0) {
    print_gco_error(GCO_ERR_BAD_TYPE, "free_espace");
    return;
  }
  delete[] (*e)->name;
  delete *e;
  *e = nullptr;
}

void dump_gco_espace(const gco::espace* e) {
  if (!e) return;
  progress_info("----------- GCO ESPACE OBJECT STRUCTURE -----------\n");
  progress_info("<char *>\tespace->name\t\t= %s\n", e->name ? e->name : "NULL");
  progress_info("<Vector>\tespace->offset\t\t= %g, %g, %g\n", e->origin[0], e->origin[1], e->origin[2]);
  progress_info("<Scale>\tespace->scale\t\t= %g, %g, %g\n", e->scale[0], e->scale[1], e->scale[2]);
  for (int r = 0; r < 3; ++r)
    progress_info("<Mat3x3>\tespace->mapping[%d]\t= %g, %g, %g\n", r, e->matrix[r][0], e->matrix[r][1],
                  e->matrix[r][2]);
  progress_info("---------------------------------------------------\n");
}
