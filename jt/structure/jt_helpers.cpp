/*
 * Reads the default model view's id from an integer attribute of the design entity in slot 0,
 * giving -1 when that entity or a usable value is absent.
 */
#include "jt/structure/jt_helpers.h"

#include "gco/attributes.h"
#include "gco/entity_header.h"

namespace {

constexpr int kDefaultViewCode = 20150216;

}  // namespace

int default_view_he_id(gco_block* block) {
  if (!block || block->count <= 0) return -1;
  const gco_slot& s = block->slots[0];
  if (s.id < 0 || !s.header || s.header->type != GCO_DESIGN || !s.attrs || !s.attrs->items) return -1;
  for (int i = 0; i < s.attrs->count; ++i) {
    const attribute& a = s.attrs->items[i];
    if (a.code == kDefaultViewCode && a.kind == 'i' && a.count > 0 && a.values) return a.values[0].i;
  }
  return -1;
}
