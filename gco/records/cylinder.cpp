#include "gco/records/cylinder.h"

#include <new>

#include "framework/run_log.h"
#include "gco/records/analytic_frame.h"

namespace {
gco::cylinder* new_cylinder() {
  gco::cylinder* r = new (std::nothrow) gco::cylinder();
  if (!r) print_gco_error(GCO_ERR_ALLOC, "create_cylinder");
  return r;
}

// An unknown mode gives the record with its type code and nothing else.
gco::cylinder* bad_mode() {
  print_gco_error(GCO_ERR_CREATE, "create_cylinder");
  gco::cylinder* r = new_cylinder();
  if (r) {
    r->rec_type = GCO_CYLINDER;
    r->radius = 0.0;
    for (int i = 0; i < 3; ++i) r->point[i] = r->ref_axis[i] = r->axis[i] = 0.0;
  }
  return r;
}
}  // namespace

gco::cylinder* create_cylinder(int mode) {
  if (mode == -1) return new_cylinder();
  return bad_mode();
}

gco::cylinder* create_cylinder(int mode, double radius, const double* point, const double* ref_axis,
                               const double* axis) {
  if (mode != 3000) return create_cylinder(mode);
  if (!point || !ref_axis || !axis) {
    print_gco_error(GCO_ERR_NULL, "create_cylinder");
    return nullptr;
  }
  gco::cylinder* r = new_cylinder();
  if (!r) return nullptr;
  r->radius = radius;
  for (int i = 0; i < 3; ++i) {
    r->point[i] = point[i];
    r->ref_axis[i] = ref_axis[i];
    r->axis[i] = axis[i];
  }
  if (orthonormal_frame_keep_axis(r->axis, r->ref_axis) != 0) {
    delete r;
    return nullptr;
  }
  return r;
}

gco::cylinder* create_cylinder(int mode, double radius, const double* point) {
  if (mode != 3002) return create_cylinder(mode);
  if (!point) {
    print_gco_error(GCO_ERR_NULL, "create_cylinder");
    return nullptr;
  }
  gco::cylinder* r = new_cylinder();
  if (!r) return nullptr;
  r->radius = radius;
  for (int i = 0; i < 3; ++i) r->point[i] = point[i];
  return r;
}

gco::cylinder* copy_cylinder(gco::cylinder** src) {
  gco::cylinder* c = nullptr;
  if (src && *src) {
    const gco::cylinder* s = *src;
    c = create_cylinder(3000, s->radius, s->point, s->ref_axis, s->axis);
  }
  if (!c) print_gco_error(GCO_ERR_BAD_TYPE, "copy_cylinder");
  return c;
}

void free_cylinder(gco::cylinder** rec) {
  if (!rec || !*rec) {
    print_gco_error(GCO_ERR_BAD_TYPE, "free_cylinder");
    return;
  }
  delete *rec;
  *rec = nullptr;
}

void dump_gco_cylinder(const gco::cylinder* rec) {
  if (!rec) return;
  progress_info("----------- GCO CYLINDER OBJECT STRUCTURE -------\n");
  progress_info("   radius %f\n", rec->radius);
  dump_analytic_frame(rec->point, rec->axis, rec->ref_axis);
  progress_info("----- CYLINDER-------- END ---------------------------\n");
}
