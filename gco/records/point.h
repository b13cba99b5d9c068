#pragma once
// Point record (type 1). Records live in namespace gco under their own names; the leading
// type code is `rec_type` in every record, because some records have a field named `type`.

#include <cstdint>

#include "gco/block.h"

namespace gco {
struct point {
  int32_t rec_type = GCO_POINT;
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};
}  // namespace gco

// Mode 0 or -1: the origin. Any other mode of this form: GCO error 2, the origin returned
// (only the type code set). Null only when memory runs out (GCO error 6).
gco::point* create_point(int mode);
// Mode 100: the point (x, y, z); mode 0/-1 as above; other modes: GCO error 2, the origin.
gco::point* create_point(int mode, double x, double y, double z);
// Mode 101: the point at xyz[0..2]; mode 0/-1 as above; other modes: GCO error 2, the origin.
// A null xyz in mode 101: GCO error 7, null.
gco::point* create_point(int mode, const double* xyz);
// [in] address of a point pointer. A deep copy, or null (GCO error 1) when either is null.
gco::point* qv_copy_point(gco::point** src);
// [in/out] address of a point pointer: frees the point and nulls the pointer. GCO error 1
// and nothing freed when either is null.
void free_point(gco::point** pt);
// Object dump ("GCO POINT OBJECT STRUCTURE") through progress_info, one call per line; the
// record is not changed. Nothing for null.
void dump_gco_point(const gco::point* pt);
