/*
 * Binds the shared radius-and-frame record templates to the sphere type. Each create, copy and
 * free call passes kKind, so what sets a sphere apart from other records of that form sits in one
 * constant.
 */
#include "gco/records/sphere.h"

#include "framework/run_log.h"
#include "gco/records/analytic_frame.h"
#include "gco/records/radius_frame_record.h"

namespace {
// Holds the type code, the two creation modes, the routine names and the frame function.
constexpr radius_frame_kind kKind = {GCO_SPHERE, 3200, 3202, "create_sphere", "copy_sphere",
                                     "free_sphere", orthonormal_frame_keep_ref_axis};
}  // namespace

gco::sphere* create_sphere(int mode) { return radius_frame_create<gco::sphere>(kKind, mode); }

gco::sphere* create_sphere(int mode, double radius, const double* point, const double* ref_axis,
                      const double* axis) {
  return radius_frame_create<gco::sphere>(kKind, mode, radius, point, ref_axis, axis);
}

gco::sphere* create_sphere(int mode, double radius, const double* point) {
  return radius_frame_create<gco::sphere>(kKind, mode, radius, point);
}

gco::sphere* copy_sphere(gco::sphere** src) { return radius_frame_copy(kKind, src); }

void free_sphere(gco::sphere** rec) { radius_frame_free(kKind, rec); }

void dump_gco_sphere(const gco::sphere* rec) {
  if (!rec) return;
  progress_info("----------- GCO SPHERE   OBJECT STRUCTURE -------\n");
  progress_info("   radius %f\n", rec->radius);
  // The axis precedes the reference axis here, the reverse of their order in create_sphere.
  dump_analytic_frame(rec->point, rec->axis, rec->ref_axis);
  progress_info("----- SPHERE   ------- END ---------------------------\n");
}
