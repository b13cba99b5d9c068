/*
 * Replaces the NX tags in the datum entries of annotations by the indexes of the slots that hold
 * the referenced objects. Each entry is looked up with refers_to, and at_type_kind both names the
 * match and decides whether its type is accepted. An entry ends either rewritten, with an
 * attribute added to its annotation, or removed through drop_entry.
 */
#include "dbio/src/UG/RD_UG/views/ug_pmi_datum_attrs.h"

#include <cstdio>
#include <cstdlib>

#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"

namespace {

constexpr int kSecondIdEntry = 10;

// The AT-TYPE kind of a referenced entity's GCO type, null when it is not supported.
const char* at_type_kind(int type) {
  switch (type) {
    case GCO_POINT: return "VERTEX";
    case GCO_CONIC:
    case GCO_STRING:
    case GCO_EDGE: return "EDGE";
    case GCO_FACE: return "FACE";
    case GCO_BSOLID: return "BREPSOL";
    case GCO_DITTO: return "DITTO";
    case GCO_DIMENSION2: return "DIMENSION2";
    default: return nullptr;
  }
}

// The second id may be stored negated: an entry of type 10 with he_id 57 matches a slot whose
// second id is -57. Widening before llabs keeps the smallest int from overflowing.
bool refers_to(const gco_slot& s, const gco::dim_datum& e) {
  if (s.id == e.he_id) return true;
  return e.type == kSecondIdEntry && std::llabs(static_cast<long long>(s.second_id)) == e.he_id;
}

// Needs 0 <= i < ndatum. The array keeps its allocated size; its freed last place is set to null.
void drop_entry(gco::dimension2* d, int i) {
  delete d->datum[i];
  for (int k = i; k + 1 < d->ndatum; ++k) d->datum[k] = d->datum[k + 1];
  d->datum[d->ndatum - 1] = nullptr;
  --d->ndatum;
}

}  // namespace

int add_pmi_datum_attributes(gco_block* items, int start, int end) {
  if (ug_read_state.trace) progress_info("DEBG : Begin add_pmi_datum_attributes\n");
  if (items && items->slots) {
    if (end > items->count) end = items->count;
    if (start < 0) start = 0;
    for (int a = start; a < end; ++a) {
      const gco_slot& s = items->slots[a];
      if (s.id < 0 || !s.header || s.header->type != GCO_DIMENSION2 || !s.record) continue;
      auto* d = static_cast<gco::dimension2*>(s.record);
      int i = 0;
      while (i < d->ndatum && d->datum) {
        gco::dim_datum* e = d->datum[i];
        int found = -1;
        bool matched = false;
        // The search starts at slot 0, not at start, since the object may lie before the
        // annotations. A match of an unsupported type does not stop it, and a null entry finds
        // nothing and is dropped.
        for (int j = 0; e && j < end && found < 0; ++j) {
          const gco_slot& r = items->slots[j];
          if (!r.header || r.id <= 0 || !refers_to(r, *e)) continue;
          matched = true;
          if (at_type_kind(r.header->type)) {
            found = j;
          } else {
            progress_debug("Unsupported type (%d) for dim2 datum he_id %d (gco id %d)\n", r.header->type,
                           r.id, a);
          }
        }
        if (found >= 0) {
          char text[64];
          std::snprintf(text, sizeof text, "%s,%d", at_type_kind(items->slots[found].header->type),
                        items->slots[found].id);
          progress_debug("INFO : Adding AT-TYPE attr '%s' to gco id %d\n", text, a);
          add_text_attribute_k_u(items, a, ATTR_CODE_AT_TYPE, "AT-TYPE", text, 'k');
          // From here he_id is a slot index and no longer an NX tag, so an annotation must go
          // through this pass only once.
          e->he_id = found;
          ++i;
          continue;
        }
        if (e && nx_read_options.read_pmi > 0 && !matched) {
          int type = 0, subtype = 0;
          if (UF_OBJ_ask_type_and_subtype(e->he_id, &type, &subtype) == 0)
            progress_debug(
                "Warning - No GCO associativity found for datum id (NX tag %d, type [%d, %d]) for PMI %d\n",
                e->he_id, type, subtype, a);
          else
            progress_debug("Warning - No GCO associativity found for datum id (NX tag %d) for PMI %d\n",
                           e->he_id, a);
        }
        // i stays as it is, because the next entry has moved into this place.
        drop_entry(d, i);
      }
    }
  }
  if (ug_read_state.trace) progress_info("DEBG : End add_pmi_datum_attributes [0]\n");
  return 0;
}
