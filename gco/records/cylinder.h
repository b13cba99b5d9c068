#pragma once
// Cylinder record (type 31): radius, centre line and reference axis.

#include <cstdint>

#include "gco/block.h"

namespace gco {
struct cylinder {
  int32_t rec_type = GCO_CYLINDER;
  double radius = 1.0;
  double point[3] = {0.0, 0.0, 0.0};     // centre-line point
  double ref_axis[3] = {1.0, 0.0, 0.0};  // unit reference axis, perpendicular to axis
  double axis[3] = {0.0, 0.0, 1.0};      // unit centre-line vector
};
}  // namespace gco

// Mode -1: the defaults. Every other mode of this form, 0 included: GCO error 2, a record
// with only its type code set. Null only when memory runs out (GCO error 6).
gco::cylinder* create_cylinder(int mode);
// Mode 3000: radius, point, ref_axis and axis; the frame is made orthonormal
// (axis made unit and kept, ref_axis turned perpendicular to it). A degenerate vector or a failed
// cross product: null without a message. A null array: GCO error 7, null. Mode -1 and other modes
// as above.
gco::cylinder* create_cylinder(int mode, double radius, const double* point, const double* ref_axis,
                               const double* axis);
// Mode 3002: radius and point with the default axes. Mode -1 and other modes as
// above.
gco::cylinder* create_cylinder(int mode, double radius, const double* point);
// [in] address of a cylinder pointer: mode 3000 from its fields. A null source or a
// failed copy: GCO error 1 and null.
gco::cylinder* copy_cylinder(gco::cylinder** src);
// [in/out] frees the record and nulls the pointer; GCO error 1 for a null record.
void free_cylinder(gco::cylinder** rec);
// Debug listing through progress_info; nothing for a null record.
void dump_gco_cylinder(const gco::cylinder* rec);
