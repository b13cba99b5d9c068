#pragma once
// Conic record (type 2): arc, ellipse, hyperbola or parabola in its own local frame.

#include <cstdint>

#include "gco/block.h"

namespace gco {
struct conic {
  int32_t rec_type = GCO_CONIC;
  char type = 0;  // 'a' arc, 'e' ellipse, 'h' hyperbola, 'p' parabola; 0 when empty
  double vertex[3] = {0.0, 0.0, 0.0};  // centre (vertex) in the conic's own axes
  double theta = 0.0;                  // turn of the major axis from local x
  double hmajor = 0.0;                 // major half-axis, the radius of an arc
  double hminor = 0.0;
  double start_angle = 0.0;
  double end_angle = 0.0;
  double orient[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // by rows; columns are local axes
};
}  // namespace gco

// Mode 0: empty record (type 0, numbers 0, orient identity). Mode -1: the unit circle from
// 0 to 2*pi. Any other mode of this form: GCO error 2, null.
gco::conic* create_conic(int mode);
// Mode 200, an arc: vertex[3], radius, angles, orient[9] by rows. Mode 0/-1 as above.
gco::conic* create_conic(int mode, const double* vertex, double hmajor, double start_angle,
                         double end_angle, const double* orient);
// Mode 208, a parabola: vertex, theta, hmajor, angles, orient. Mode 0/-1 as above.
gco::conic* create_conic(int mode, const double* vertex, double theta, double hmajor,
                         double start_angle, double end_angle, const double* orient);
// Mode 204 (ellipse) or 206 (hyperbola): vertex, theta, hmajor, hminor, angles, orient.
gco::conic* create_conic(int mode, const double* vertex, double theta, double hmajor,
                         double hminor, double start_angle, double end_angle,
                         const double* orient);
// The filling modes take orient elements above 1e-15 in size and make the matrix
// orthonormal from its x and z columns; when that fails the result is null with no
// message. Null vertex or orient: GCO error 7, null. Other modes: GCO error 2, null.

// [in] address of a conic pointer. Deep copy, or null: GCO error 1 for a null pointer,
// GCO error 4 for an unknown conic kind.
gco::conic* copy_conic(gco::conic** src);
// [in/out] frees the conic and nulls the pointer; GCO error 1 when either is null.
void free_conic(gco::conic** c);
// Debug listing through progress_info; the record is not changed.
void dump_gco_conic(const gco::conic* c);
