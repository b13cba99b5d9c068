/*
 * Makes, copies, prints and frees point records. The mode has to match the overload, 100 for three
 * coordinates and 101 for an array, and a mismatch is reported but still yields a point at the
 * origin. Copying and freeing first have check_gco_pointer accept the record as a point.
 */
#include "gco/records/point.h"

#include <cstddef>
#include <new>

#include "framework/run_log.h"
#include "gco/block.h"

namespace {
gco::point* new_point() {
  gco::point* p = new (std::nothrow) gco::point();
  if (!p) print_gco_error(GCO_ERR_ALLOC, "create_point");
  return p;
}

// A mode that the called form does not have: the record comes back with its type only.
gco::point* bad_mode() {
  print_gco_error(GCO_ERR_CREATE, "create_point");
  return new_point();
}
}  // namespace

gco::point* create_point(int mode) {
  if (mode == 0 || mode == -1) return new_point();
  return bad_mode();
}

gco::point* create_point(int mode, double x, double y, double z) {
  if (mode == 0 || mode == -1) return new_point();
  if (mode != 100) return bad_mode();
  gco::point* p = new_point();
  // Null here means the allocation failed, which new_point has already reported.
  if (p) {
    p->x = x;
    p->y = y;
    p->z = z;
  }
  return p;
}

gco::point* create_point(int mode, const double* xyz) {
  if (mode == 0 || mode == -1) return new_point();
  if (mode != 101) return bad_mode();
  if (!xyz) {
    print_gco_error(GCO_ERR_NULL, "create_point");
    return nullptr;
  }
  // The array form passes on mode 100, because the three-coordinate form would reject 101.
  return create_point(100, xyz[0], xyz[1], xyz[2]);
}

gco::point* qv_copy_point(gco::point** src) {
  if (check_gco_pointer(GCO_POINT, src) != 0) {
    print_gco_error(GCO_ERR_BAD_TYPE, "qv_copy_point");
    return nullptr;
  }
  return create_point(100, (*src)->x, (*src)->y, (*src)->z);
}

void free_point(gco::point** pt) {
  // A rejected pointer is left as it was, neither freed nor cleared.
  if (check_gco_pointer(GCO_POINT, pt) != 0) {
    print_gco_error(GCO_ERR_BAD_TYPE, "free_point");
    return;
  }
  delete *pt;
  *pt = nullptr;
}

void dump_gco_point(const gco::point* pt) {
  if (!pt) return;
  // The labels say int although the coordinates are reals: the listing's own wording.
  progress_info("----------- GCO POINT OBJECT STRUCTURE -----------\n");
  progress_info("<int>\tpoint->x\t\t= %f\n", pt->x);
  progress_info("<int>\tpoint->y\t\t= %f\n", pt->y);
  progress_info("<int>\tpoint->z\t\t= %f\n", pt->z);
  progress_info("---------------------------------------------------\n");
}
