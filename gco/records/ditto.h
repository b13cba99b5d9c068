#pragma once
// Ditto record (type 36): one placed instance of a detail.

#include <cstdint>

#include "gco/block.h"

namespace gco {
struct ditto {
  int32_t rec_type = GCO_DITTO;
  int32_t detail_id = 0;   // GCO id of the instanced detail
  double scale = 0.0;
  // 3 x 3 matrix by rows, then the translation row; a point maps as p M + T.
  double transform[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
};
}  // namespace gco

// Mode 0 or -1: detail_id 0, scale 0, the identity with zero translation. Other modes:
// GCO error 2, a record with only its type code. Null only when memory runs out.
gco::ditto* create_ditto(int mode);
// Mode 2710: every field from the arguments (twelve transform values). A null transform:
// GCO error 7, null. Mode 0/-1 and other modes as above.
gco::ditto* create_ditto(int mode, int detail_id, double scale, const double* transform);
// [in] address of a ditto pointer: mode 2710 from its fields. GCO error 1 and null for a
// null source or a failed copy.
gco::ditto* copy_ditto(gco::ditto** src);
// [in/out] frees the record and nulls the pointer; nothing for null.
void free_ditto(gco::ditto** d);
// Object dump ("GCO DITTO OBJECT STRUCTURE": detail id, scale, the three matrix rows and the
// translation row; no closing line) through progress_info; the record is not changed.
// Nothing for null.
void dump_gco_ditto(const gco::ditto* d);
// [in/out] record: the address of a ditto record. Places the ditto by a placement A (the
// matrix by rows, then the translation row: 12 doubles), a unit matrix R (9 doubles by rows)
// and a factor b: the scale becomes scale * b, the translation t becomes t A + A's
// translation, and the matrix K becomes K R. 0, or -1 (nothing changed) when the record is
// null or not a ditto.
int transform_object_ditto(void** record, const double* placement, const double* unit_matrix,
                           double factor);
