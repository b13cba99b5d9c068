/*
 * Creates, copies, frees and lists torus records. Each long create_torus form accepts one mode and
 * passes the others to the short form, where -1 gives the defaults and the rest end in bad_mode.
 * copy_torus goes through mode 3300, so a copy's frame is made orthonormal again instead of being
 * copied as it stands.
 */
#include "gco/records/torus.h"

#include <new>

#include "framework/run_log.h"
#include "gco/records/analytic_frame.h"

namespace {
gco::torus* new_torus() {
  gco::torus* r = new (std::nothrow) gco::torus();
  if (!r) print_gco_error(GCO_ERR_ALLOC, "create_torus");
  return r;
}

// An unknown mode gives the record with its type code and nothing else.
gco::torus* bad_mode() {
  print_gco_error(GCO_ERR_CREATE, "create_torus");
  gco::torus* r = new_torus();
  if (r) {
    r->rec_type = GCO_TORUS;
    // The member initialisers have already set radii of 1.0 and 0.1 and unit axes, so they must be
    // zeroed by hand.
    r->major_radius = 0.0;
    r->minor_radius = 0.0;
    for (int i = 0; i < 3; ++i) r->point[i] = r->ref_axis[i] = r->axis[i] = 0.0;
  }
  return r;
}
}  // namespace

gco::torus* create_torus(int mode) {
  if (mode == -1) return new_torus();
  return bad_mode();
}

gco::torus* create_torus(int mode, double major_radius, double minor_radius, const double* point,
                         const double* ref_axis, const double* axis) {
  // Mode 3302 counts as unknown in this form: it gives the zeroed record, not null.
  if (mode != 3300) return create_torus(mode);
  if (!point || !ref_axis || !axis) {
    print_gco_error(GCO_ERR_NULL, "create_torus");
    return nullptr;
  }
  gco::torus* r = new_torus();
  if (!r) return nullptr;
  r->major_radius = major_radius;
  r->minor_radius = minor_radius;
  for (int i = 0; i < 3; ++i) {
    r->point[i] = point[i];
    r->ref_axis[i] = ref_axis[i];
    r->axis[i] = axis[i];
  }
  // The frame is corrected in the record's own arrays, so the caller's vectors keep their values.
  // The record already exists here and must be deleted on failure.
  if (orthonormal_frame_keep_ref_axis(r->axis, r->ref_axis) != 0) {
    delete r;
    return nullptr;
  }
  return r;
}

gco::torus* create_torus(int mode, double major_radius, double minor_radius, const double* point) {
  if (mode != 3302) return create_torus(mode);
  if (!point) {
    print_gco_error(GCO_ERR_NULL, "create_torus");
    return nullptr;
  }
  gco::torus* r = new_torus();
  if (!r) return nullptr;
  r->major_radius = major_radius;
  r->minor_radius = minor_radius;
  for (int i = 0; i < 3; ++i) r->point[i] = point[i];
  return r;
}

gco::torus* copy_torus(gco::torus** src) {
  gco::torus* c = nullptr;
  if (src && *src) {
    const gco::torus* s = *src;
    // A record from bad_mode cannot be copied: its zero axes are degenerate for the frame step,
    // which gives null and then the report below.
    c = create_torus(3300, s->major_radius, s->minor_radius, s->point, s->ref_axis, s->axis);
  }
  if (!c) print_gco_error(GCO_ERR_BAD_TYPE, "copy_torus");
  return c;
}

void free_torus(gco::torus** rec) {
  if (!rec || !*rec) {
    print_gco_error(GCO_ERR_BAD_TYPE, "free_torus");
    return;
  }
  delete *rec;
  *rec = nullptr;
}

void dump_gco_torus(const gco::torus* rec) {
  if (!rec) return;
  progress_info("----------- GCO TORUS    OBJECT STRUCTURE -------\n");
  progress_info("   major radius %f   minor radius %f\n", rec->major_radius, rec->minor_radius);
  dump_analytic_frame(rec->point, rec->axis, rec->ref_axis);
  progress_info("----- TORUS    ------- END ---------------------------\n");
}
