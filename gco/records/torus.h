#pragma once
// Torus record (type 34): both radii, centre and frame.

#include <cstdint>

#include "gco/block.h"

namespace gco {
struct torus {
  int32_t rec_type = GCO_TORUS;
  double major_radius = 1.0;
  double minor_radius = 0.1;
  double point[3] = {0.0, 0.0, 0.0};     // centre-line point
  double ref_axis[3] = {1.0, 0.0, 0.0};  // unit reference axis, perpendicular to axis
  double axis[3] = {0.0, 0.0, 1.0};      // unit centre-line vector
};
}  // namespace gco

// Mode -1: the defaults. Every other mode of this form, 0 included: GCO error 2, a record
// with only its type code set. Null only when memory runs out (GCO error 6).
gco::torus* create_torus(int mode);
// Mode 3300: major_radius, minor_radius, point, ref_axis and axis; the frame is made orthonormal
// (ref_axis made unit and kept, axis turned perpendicular to it). A degenerate vector or a failed
// cross product: null without a message. A null array: GCO error 7, null. Mode -1 and other modes
// as above.
gco::torus* create_torus(int mode, double major_radius, double minor_radius, const double* point,
                         const double* ref_axis, const double* axis);
// Mode 3302: major_radius, minor_radius and point with the default axes. Mode -1 and other modes as
// above.
gco::torus* create_torus(int mode, double major_radius, double minor_radius, const double* point);
// [in] address of a torus pointer: mode 3300 from its fields. A null source or a
// failed copy: GCO error 1 and null.
gco::torus* copy_torus(gco::torus** src);
// [in/out] frees the record and nulls the pointer; GCO error 1 for a null record.
void free_torus(gco::torus** rec);
// Debug listing through progress_info; nothing for a null record.
void dump_gco_torus(const gco::torus* rec);
