#pragma once
// The create, copy and free routines shared by the analytic records that hold a radius,
// a point and a frame (cylinder, sphere). Each record's file names its routines, modes
// and frame rule in one radius_frame_kind and forwards to these.

#include <new>

#include "gco/block.h"

struct radius_frame_kind {
  int type;                              // GCO type code
  int full_mode;                         // radius, point, ref_axis, axis
  int point_mode;                        // radius and point, default axes
  const char* create_name;
  const char* copy_name;
  const char* free_name;
  int (*make_frame)(double* axis, double* ref_axis);  // 0, or -1 for a degenerate frame
};

template <class R>
R* radius_frame_new(const radius_frame_kind& k) {
  R* r = new (std::nothrow) R();
  if (!r) print_gco_error(GCO_ERR_ALLOC, k.create_name);
  return r;
}

// Mode -1: the defaults. Any other mode: GCO error 2 and a record with only its type code.
template <class R>
R* radius_frame_create(const radius_frame_kind& k, int mode) {
  if (mode == -1) return radius_frame_new<R>(k);
  print_gco_error(GCO_ERR_CREATE, k.create_name);
  R* r = radius_frame_new<R>(k);
  if (r) {
    r->rec_type = k.type;
    r->radius = 0.0;
    for (int i = 0; i < 3; ++i) r->point[i] = r->ref_axis[i] = r->axis[i] = 0.0;
  }
  return r;
}

template <class R>
R* radius_frame_create(const radius_frame_kind& k, int mode, double radius, const double* point,
                       const double* ref_axis, const double* axis) {
  if (mode != k.full_mode) return radius_frame_create<R>(k, mode);
  if (!point || !ref_axis || !axis) {
    print_gco_error(GCO_ERR_NULL, k.create_name);
    return nullptr;
  }
  R* r = radius_frame_new<R>(k);
  if (!r) return nullptr;
  r->radius = radius;
  for (int i = 0; i < 3; ++i) {
    r->point[i] = point[i];
    r->ref_axis[i] = ref_axis[i];
    r->axis[i] = axis[i];
  }
  if (k.make_frame(r->axis, r->ref_axis) != 0) {
    delete r;
    return nullptr;
  }
  return r;
}

template <class R>
R* radius_frame_create(const radius_frame_kind& k, int mode, double radius, const double* point) {
  if (mode != k.point_mode) return radius_frame_create<R>(k, mode);
  if (!point) {
    print_gco_error(GCO_ERR_NULL, k.create_name);
    return nullptr;
  }
  R* r = radius_frame_new<R>(k);
  if (!r) return nullptr;
  r->radius = radius;
  for (int i = 0; i < 3; ++i) r->point[i] = point[i];
  return r;
}

template <class R>
R* radius_frame_copy(const radius_frame_kind& k, R** src) {
  R* c = nullptr;
  if (src && *src) {
    const R* s = *src;
    c = radius_frame_create<R>(k, k.full_mode, s->radius, s->point, s->ref_axis, s->axis);
  }
  if (!c) print_gco_error(GCO_ERR_BAD_TYPE, k.copy_name);
  return c;
}

template <class R>
void radius_frame_free(const radius_frame_kind& k, R** rec) {
  if (!rec || !*rec) {
    print_gco_error(GCO_ERR_BAD_TYPE, k.free_name);
    return;
  }
  delete *rec;
  *rec = nullptr;
}
