#pragma once
// Composite curve record (type 44): other curve entities joined in order.

#include <cstdint>

#include "gco/block.h"

namespace gco {
struct comp_crv {
  int32_t rec_type = GCO_COMP_CRV;
  int32_t ncurves = 0;
  int32_t* curve_ids = nullptr;   // owned, ncurves GCO ids (one element when ncurves is 0)
  int32_t* directions = nullptr;  // owned, sense of each member
  int32_t* continuity = nullptr;  // owned, continuity code of each member
  int32_t closed = 0;
  double tolerance = -1.0;
};
}  // namespace gco

// Mode 0 or -1: empty record (no arrays, tolerance -1). Other modes of this form: GCO
// error 2, a record with only its type code.
gco::comp_crv* create_comp_crv(int mode);
// Mode 3700: the three arrays of ncurves entries are copied. ncurves <= 0 gives ncurves 0
// with arrays of one zero element. A null array with ncurves > 0: GCO error 7, null.
// Other modes: GCO error 2, a record with only its type code. Null on no memory (error 6).
gco::comp_crv* create_comp_crv(int mode, int ncurves, const int32_t* curve_ids,
                               const int32_t* directions, const int32_t* continuity,
                               int closed, double tolerance);
// [in] address of a comp_crv pointer: mode 3700 from its fields; null (GCO error 1) when
// either is null.
gco::comp_crv* copy_comp_crv(gco::comp_crv** src);
// [in/out] frees the arrays and the record and nulls the pointer; nothing for a null record.
void free_comp_crv(gco::comp_crv** cc);
// Object dump ("GCO COMP_CRV OBJECT STRUCTURE": the members' ids, then their directions and
// continuity codes, closed and tolerance) through progress_info; the record is not changed.
// An array the record lacks lists nothing. Nothing for null.
void dump_gco_comp_crv(const gco::comp_crv* cc);
