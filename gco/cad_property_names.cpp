/*
 * Looks up an entity's name in its attribute list; the first usable entry wins.
 */
#include "gco/cad_property_names.h"

#include "gco/attributes.h"

int get_name_attribute_text(gco_block* block, int gco_id, std::string& text) {
  text.clear();
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || check_gco_pointer(GCO_KIND_ATTRIBUTES, &slot->attrs) != 0) return -1;
  const attributes* list = slot->attrs;
  for (int i = 0; i < list->count; ++i) {
    const attribute& a = list->items[i];
    if (a.code != kNameAttributeCode) continue;
    // A name entry of another kind or without text does not end the search; a later one may still
    // match.
    if (a.kind != 't' || a.count < 1 || !a.values || !a.values[0].t) continue;
    text = a.values[0].t;
    return 0;
  }
  return -1;
}
