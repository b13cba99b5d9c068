#include "jt/structure/jt_helpers.h"

#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "platform/jt/jtk.h"

namespace {

constexpr int kDefaultViewCode = 20150216;

// The GCO id of the live DITTO slot with the he_id, or -1.
int ditto_of_he_id(gco_block* block, int he_id) {
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.id == he_id && s.id >= 0 && s.header && s.header->type == GCO_DITTO) return i;
  }
  return -1;
}

}  // namespace

int addDittoPathLinks(gco_block* block, int count, const int* chain, JtkHierarchy* start, JtkReference* reference) {
  JtkHierarchy* current = start;
  int result = 0;
  for (int k = 0; k < count && chain && current && reference; ++k) {
    JtkHierarchy* node = current;
    if (node->typeID() == JtkINSTANCE) node = static_cast<JtkInstance*>(node)->getInstancedNode();
    result = 0;
    const int ditto = ditto_of_he_id(block, chain[k]);
    JtkHierarchy* next = nullptr;
    if (ditto >= 0 && node && node->typeID() == JtkASSEMBLY) {
      auto* assembly = static_cast<JtkAssembly*>(node);
      for (int c = 0; c < assembly->numChildren() && !next; ++c) {
        JtkHierarchy* child = assembly->getChild(c);
        if (child && child->getId() == ditto) next = child;
      }
    }
    if (!next) {
      progress_debug("CURRENT NODE Pointer %p\n", static_cast<void*>(current));
      continue;
    }
    JtkReferenceLink* link = nullptr;
    if (reference->addLink(link) && link && link->setNode(next)) result = 1;
    current = next;
  }
  return result;
}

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
