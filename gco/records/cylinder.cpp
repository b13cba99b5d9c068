/*
 * Gives the cylinder record its typed create, copy and free routines by handing one descriptor to
 * the shared radius-and-frame templates, and adds its own listing.
 */
#include "gco/records/cylinder.h"

#include "framework/run_log.h"
#include "gco/records/analytic_frame.h"
#include "gco/records/radius_frame_record.h"

namespace {
// The entries are matched by position. The mode numbers and the axis routine here govern all the
// calls below, so the three create forms and the copy follow the same rules.
constexpr radius_frame_kind kKind = {GCO_CYLINDER, 3000, 3002, "create_cylinder", "copy_cylinder",
                                     "free_cylinder", orthonormal_frame_keep_axis};
}  // namespace

gco::cylinder* create_cylinder(int mode) { return radius_frame_create<gco::cylinder>(kKind, mode); }

// ref_axis comes before axis here, while dump_analytic_frame takes axis first. Both are plain
// double pointers, so the compiler cannot catch a swap.
gco::cylinder* create_cylinder(int mode, double radius, const double* point, const double* ref_axis,
                      const double* axis) {
  return radius_frame_create<gco::cylinder>(kKind, mode, radius, point, ref_axis, axis);
}

gco::cylinder* create_cylinder(int mode, double radius, const double* point) {
  return radius_frame_create<gco::cylinder>(kKind, mode, radius, point);
}

gco::cylinder* copy_cylinder(gco::cylinder** src) { return radius_frame_copy(kKind, src); }

void free_cylinder(gco::cylinder** rec) { radius_frame_free(kKind, rec); }

void dump_gco_cylinder(const gco::cylinder* rec) {
  if (!rec) return;
  progress_info("----------- GCO CYLINDER OBJECT STRUCTURE -------\n");
  progress_info("   radius %f\n", rec->radius);
  dump_analytic_frame(rec->point, rec->axis, rec->ref_axis);
  progress_info("----- CYLINDER-------- END ---------------------------\n");
}
