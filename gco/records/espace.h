#pragma once
// Axis system record (type 16): a named coordinate frame.

#include <cstdint>

#include "gco/block.h"

namespace gco {
struct espace {
  int32_t rec_type = GCO_ESPACE;
  char* name = nullptr;  // owned (new[]); null: empty record
  double origin[3] = {0.0, 0.0, 0.0};
  double scale[3] = {0.0, 0.0, 0.0};   // one per axis
  double matrix[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};  // orientation, by rows
};
}  // namespace gco

// Mode -1: "GCOESPACE", origin 0, scales 1, identity. Mode 0: no name, origin 0, scales 0,
// identity. Other modes: GCO error 2, a record with only its type code. Null only when
// memory runs out (GCO error 6).
gco::espace* create_espace(int mode);
// Mode 1800: a copy of name, origin, scale and the nine matrix values by rows. A null
// matrix: GCO error 7, null. Mode 0/-1 and other modes as above.
gco::espace* create_espace(int mode, const char* name, double ox, double oy, double oz,
                           double sx, double sy, double sz, const double* matrix);
// [in] address of an espace pointer. A source without a name: an empty record (mode 0);
// else mode 1800 from all fields. GCO error 1 and null when the pointer check fails or
// the copy cannot be made.
gco::espace* copy_espace(gco::espace** src);
// [in/out] frees the name and the record, nulls the pointer; GCO error 1 and nothing freed
// when the pointer check fails.
void free_espace(gco::espace** e);
// Object dump ("GCO ESPACE OBJECT STRUCTURE": name, or "NULL" without one, origin, scales and
// the matrix rows) through progress_info; the record is not changed. Nothing for null.
void dump_gco_espace(const gco::espace* e);
