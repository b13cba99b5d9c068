#pragma once
// Parametric surface record (type 7): Bezier, B-spline or NURBS tensor-product surface.
//
// Only the struct lives here so far (the geometry evaluators read it). Its create, copy,
// free and dump routines belong in gco/records/psurface.cpp with the other surface
// records; keep these field names, the evaluators and their tests use them. Arrays are
// allocated with new[] like those of the curve records (the knot routines replace
// uknots and vknots that way).

#include <cstdint>

#include "gco/block.h"

namespace gco {
// Iso-curve cache of a psurface, owned by it; defined with the surface routines that
// build it.
struct psurface_iso_cache;

struct psurface {
  int32_t rec_type = GCO_PSURFACE;
  char kind = 0;            // 's' B-spline, 'z' Bezier, 'n' NURBS; 0 when empty
  int16_t degree_u = 0;
  int16_t degree_v = 0;
  int16_t ncols = 0;        // control points per row (u direction)
  int16_t nrows = 0;        // rows (v direction)
  double spare_value = 0.0; // kept and written, never interpreted
  // nrows row pointers into one block of nrows * ncols points (x, y, z, w) relative to
  // origin, row after row; the block is owned through rows[0]. Null: empty record.
  double** rows = nullptr;
  double* uknots = nullptr;  // NURBS: ncols + degree_u - 1 (outermost knots left out)
  double* vknots = nullptr;  // NURBS: nrows + degree_v - 1
  double origin[3] = {0.0, 0.0, 0.0};
  int16_t uniform_u = 0;
  int16_t uniform_v = 0;
  int16_t rational = 0;      // > 0: the weights matter
  int16_t uclosed = 0;
  int16_t vclosed = 0;
  int16_t iges_type = 0;
  int16_t planar = 0;
  int16_t closure_cache = 0; // 0 not computed, else 1 + u code + 4 * v code
  int16_t reserved1 = 0;
  int16_t reserved2 = 0;
  psurface_iso_cache* cache = nullptr;  // owned
};
}  // namespace gco
