/*
 * Rescales stored face check points in place, so a second call multiplies again.
 */
#include "gco/check_point_scale.h"

#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"

int scale_surface_check_points(gco_block* block, double factor) {
  if (!block || !block->slots) return 0;
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.id < 0 || !s.header || s.header->type != GCO_FACE || !s.attrs) continue;
    for (int a = 0; a < s.attrs->count; ++a) {
      attribute& at = s.attrs->items[a];
      if (at.code != ATTR_CODE_FACET_POINT || at.kind != 'd' || !at.values) continue;
      // Only the position scales: with factor 10, values 1, 2, 3, 0.5 become 10, 20, 30, 0.5.
      // Shorter lists scale what they have.
      for (int k = 0; k < at.count && k < 3; ++k) at.values[k].d *= factor;
    }
  }
  return 0;
}
