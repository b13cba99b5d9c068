#pragma once
// Design instance record (type 5): a named placement of another design; it lives only
// inside complex entities and is not written to the GCO file.

#include <cstdint>

#include "gco/block.h"

namespace gco {
struct design_instance {
  int32_t rec_type = GCO_DESIGN_INSTANCE;
  char* name = nullptr;  // owned (new[]); null: empty record
  double origin[3] = {0.0, 0.0, 0.0};
  double scale[3] = {0.0, 0.0, 0.0};
  double matrix[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};  // by rows
  double params[4] = {0.0, 0.0, 0.0, 0.0};                 // as the REZUR reader gives them
};
}  // namespace gco

// Mode -1: "GCODESIGNINSTANCE", origin 0, scales 1, identity, params (0, 0, 0, 1). Mode 0:
// no name, origin and scales 0, identity, params 0. Other modes: GCO error 2, a record
// with only its type code. Null only when memory runs out (GCO error 6).
gco::design_instance* create_design_instance(int mode);
// Mode 400: a copy of name, the three origin and scale values, the nine matrix values and
// the four params. A null array: GCO error 7, null. Mode 0/-1 and other modes as above.
gco::design_instance* create_design_instance(int mode, const char* name, const double* origin,
                                             const double* scale, const double* matrix,
                                             const double* params);
// [in] address of a design instance pointer. Without a name: an empty record; else mode
// 400 from all fields. GCO error 1 and null when the pointer check or the copy fails.
gco::design_instance* copy_design_instance(gco::design_instance** src);
// [in/out] frees the name and the record, nulls the pointer; GCO error 1 and nothing freed
// when the pointer check fails.
void free_design_instance(gco::design_instance** di);
