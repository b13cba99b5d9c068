#include "gco/records/sphere.h"

#include <new>

#include "framework/run_log.h"
#include "gco/records/analytic_frame.h"

namespace {
gco::sphere* new_sphere() {
  gco::sphere* r = new (std::nothrow) gco::sphere();
  if (!r) print_gco_error(GCO_ERR_ALLOC, "create_sphere");
  return r;
}

// An unknown mode gives the record with its type code and nothing else.
gco::sphere* bad_mode() {
  print_gco_error(GCO_ERR_CREATE, "create_sphere");
  gco::sphere* r = new_sphere();
  if (r) {
    r->rec_type = GCO_SPHERE;
    r->radius = 0.0;
    for (int i = 0; i < 3; ++i) r->point[i] = r->ref_axis[i] = r->axis[i] = 0.0;
  }
  return r;
}
}  // namespace

gco::sphere* create_sphere(int mode) {
  if (mode == -1) return new_sphere();
  return bad_mode();
}

gco::sphere* create_sphere(int mode, double radius, const double* point, const double* ref_axis,
                           const double* axis) {
  if (mode != 3200) return create_sphere(mode);
  if (!point || !ref_axis || !axis) {
    print_gco_error(GCO_ERR_NULL, "create_sphere");
    return nullptr;
  }
  gco::sphere* r = new_sphere();
  if (!r) return nullptr;
  r->radius = radius;
  for (int i = 0; i < 3; ++i) {
    r->point[i] = point[i];
    r->ref_axis[i] = ref_axis[i];
    r->axis[i] = axis[i];
  }
  if (orthonormal_frame_keep_ref_axis(r->axis, r->ref_axis) != 0) {
    delete r;
    return nullptr;
  }
  return r;
}

gco::sphere* create_sphere(int mode, double radius, const double* point) {
  if (mode != 3202) return create_sphere(mode);
  if (!point) {
    print_gco_error(GCO_ERR_NULL, "create_sphere");
    return nullptr;
  }
  gco::sphere* r = new_sphere();
  if (!r) return nullptr;
  r->radius = radius;
  for (int i = 0; i < 3; ++i) r->point[i] = point[i];
  return r;
}

gco::sphere* copy_sphere(gco::sphere** src) {
  gco::sphere* c = nullptr;
  if (src && *src) {
    const gco::sphere* s = *src;
    c = create_sphere(3200, s->radius, s->point, s->ref_axis, s->axis);
  }
  if (!c) print_gco_error(GCO_ERR_BAD_TYPE, "copy_sphere");
  return c;
}

void free_sphere(gco::sphere** rec) {
  if (!rec || !*rec) {
    print_gco_error(GCO_ERR_BAD_TYPE, "free_sphere");
    return;
  }
  delete *rec;
  *rec = nullptr;
}

void dump_gco_sphere(const gco::sphere* rec) {
  if (!rec) return;
  progress_info("----------- GCO SPHERE   OBJECT STRUCTURE -------\n");
  progress_info("   radius %f\n", rec->radius);
  dump_analytic_frame(rec->point, rec->axis, rec->ref_axis);
  progress_info("----- SPHERE   ------- END ---------------------------\n");
}
