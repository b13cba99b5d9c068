#pragma once
// Plane record (type 22): a x + b y + c z + d = 0 with a point and two in-plane axes.

#include <cstdint>

#include "gco/block.h"

namespace gco {
struct plane {
  int32_t rec_type = GCO_PLANE;
  double a = 0.0, b = 0.0, c = 1.0, d = 0.0;  // (a, b, c) the normal, not normalised
  double org[3] = {0.0, 0.0, 0.0};            // a point of the plane
  double uvec[3] = {1.0, 0.0, 0.0};           // in-plane axes, unit length
  double vvec[3] = {0.0, 1.0, 0.0};
};
}  // namespace gco

// Mode 0 or -1: the default plane z = 0. Other modes: GCO error 2, the default plane.
// Null only when memory runs out (GCO error 6).
gco::plane* create_plane(int mode);
// Mode 2500: the coefficients, org, uvec and vvec. Both axes are made unit; a degenerate
// one (shorter than 1e-5) is rebuilt from the normal and the other axis (both degenerate:
// from the x axis, else the y axis). A zero normal when an axis must be rebuilt, or a
// failed cross product: GCO error 2, null. A null array: GCO error 7, null. Mode 0/-1 and
// other modes as above.
gco::plane* create_plane(int mode, double a, double b, double c, double d, const double* org,
                         const double* uvec, const double* vvec);
// [in] address of a plane pointer: mode 2500 from its fields. Null (GCO error 1) when
// either is null.
gco::plane* copy_plane(gco::plane** src);
// [in/out] frees the record and nulls the pointer (nothing for null).
void free_plane(gco::plane** p);
// Debug listing through progress_info; nothing for a null record.
void dump_gco_plane(const gco::plane* p);
