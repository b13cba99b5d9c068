// The face read of the per-object dispatch, apart: the solid-body readers' header and the
// entity count's name their solid tables alike.

#include "dbio/src/UG/RD_UG/ug_read_gco.h"
#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"

int read_ug_solid_faces(tag_t tag, int layer, gco_block* block) {
  if (!block || !block->slots) return -1;
  int scratch = 0;
  return RD_solid_faces_UG(tag, layer, block->slots, block->capacity, &block->count, &scratch);
}
