/*
 * Builds, copies, frees and lists cone records. The filling forms of create_cone check their
 * pointers, take a record from new_cone and fill it, and hand any mode that is not theirs to the
 * one-argument form. copy_cone does no copying of its own: it calls create_cone again with the
 * source's fields, so a copy passes the same checks as a new cone. Records come from new and must
 * go back through free_cone.
 */
#include "gco/records/cone.h"

#include <new>

#include "framework/run_log.h"
#include "gco/records/analytic_frame.h"

namespace {
gco::cone* new_cone() {
  gco::cone* r = new (std::nothrow) gco::cone();
  if (!r) print_gco_error(GCO_ERR_ALLOC, "create_cone");
  return r;
}

// An unknown mode gives the record with its type code and nothing else.
gco::cone* bad_mode() {
  // Reported before the allocation, so a caller that also runs out of memory sees two messages.
  print_gco_error(GCO_ERR_CREATE, "create_cone");
  gco::cone* r = new_cone();
  if (r) {
    r->rec_type = GCO_CONE;
    r->radius = 0.0;
    r->angle = 0.0;
    for (int i = 0; i < 3; ++i) r->point[i] = r->ref_axis[i] = r->axis[i] = 0.0;
  }
  return r;
}
}  // namespace

gco::cone* create_cone(int mode) {
  if (mode == -1) return new_cone();
  return bad_mode();
}

gco::cone* create_cone(int mode, double radius, double angle, const double* point,
                       const double* ref_axis, const double* axis) {
  // Any other mode ignores the remaining arguments, so mode -1 works here even with null vectors.
  if (mode != 3100) return create_cone(mode);
  if (!point || !ref_axis || !axis) {
    print_gco_error(GCO_ERR_NULL, "create_cone");
    return nullptr;
  }
  gco::cone* r = new_cone();
  if (!r) return nullptr;
  r->radius = radius;
  r->angle = angle;
  for (int i = 0; i < 3; ++i) {
    r->point[i] = point[i];
    r->ref_axis[i] = ref_axis[i];
    r->axis[i] = axis[i];
  }
  // Runs on the record's own arrays after the copy, because the caller's vectors are const. The
  // axis goes first here, the reverse of the parameter order.
  if (orthonormal_frame_keep_axis(r->axis, r->ref_axis) != 0) {
    delete r;
    return nullptr;
  }
  return r;
}

gco::cone* create_cone(int mode, double radius, double angle, const double* point) {
  if (mode != 3102) return create_cone(mode);
  if (!point) {
    print_gco_error(GCO_ERR_NULL, "create_cone");
    return nullptr;
  }
  gco::cone* r = new_cone();
  if (!r) return nullptr;
  r->radius = radius;
  r->angle = angle;
  for (int i = 0; i < 3; ++i) r->point[i] = point[i];
  return r;
}

gco::cone* copy_cone(gco::cone** src) {
  gco::cone* c = nullptr;
  if (src && *src) {
    const gco::cone* s = *src;
    c = create_cone(3100, s->radius, s->angle, s->point, s->ref_axis, s->axis);
  }
  if (!c) print_gco_error(GCO_ERR_BAD_TYPE, "copy_cone");
  return c;
}

void free_cone(gco::cone** rec) {
  if (!rec || !*rec) {
    print_gco_error(GCO_ERR_BAD_TYPE, "free_cone");
    return;
  }
  delete *rec;
  *rec = nullptr;
}

void dump_gco_cone(const gco::cone* rec) {
  if (!rec) return;
  progress_info("----------- GCO CONE OBJECT STRUCTURE -----------\n");
  progress_info("   radius %f   cone angle %f\n", rec->radius, rec->angle);
  // Takes axis before ref_axis, unlike create_cone.
  dump_analytic_frame(rec->point, rec->axis, rec->ref_axis);
  progress_info("----- CONE ----------- END ---------------------------\n");
}
