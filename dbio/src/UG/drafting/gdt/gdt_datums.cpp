/*
 * Carries an annotation's associated geometry over from its relations into its datum list, then
 * drops the relations. The longer list is completed before the old one is released, so running out
 * of memory leaves the record as it was.
 */
#include "dbio/src/UG/drafting/gdt/gdt_datums.h"

#include <cstddef>
#include <new>
#include <vector>

#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/graphics.h"

int gdt_relations_to_datums_ug(gco_block* block, int gco_id) {
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || s->id < 0 || !s->header || s->header->type != GCO_DIMENSION2 || !s->record) return 0;
  if (!s->rels) return 0;
  auto* d = static_cast<gco::dimension2*>(s->record);
  if (!(d->dim_type == 0 && d->ndatum == 2) && s->rels->entries) {
    std::vector<int> add;
    for (int i = 0; i < s->rels->count; ++i) {
      const relation_entry& e = s->rels->entries[i];
      if (e.code != 1022) continue;
      // Checked against the existing entries and those already collected: with datum 7 present,
      // relations to 7, 9 and 9 add a single entry for 9.
      bool known = false;
      for (int k = 0; k < d->ndatum && !known; ++k) known = d->datum && d->datum[k] &&
                                                            d->datum[k]->he_id == e.id;
      for (int id : add) known = known || id == e.id;
      if (!known) add.push_back(e.id);
    }
    if (!add.empty()) {
      const int n = d->ndatum + static_cast<int>(add.size());
      auto** list = new (std::nothrow) gco::dim_datum*[static_cast<size_t>(n)];
      if (!list) return -1;
      int made = 0;
      for (; made < static_cast<int>(add.size()); ++made) {
        list[d->ndatum + made] = new (std::nothrow) gco::dim_datum();
        if (!list[d->ndatum + made]) break;
      }
      if (made < static_cast<int>(add.size())) {
        for (int k = 0; k < made; ++k) delete list[d->ndatum + k];
        delete[] list;
        return -1;
      }
      // Existing entries move over by pointer, so only the old array is deleted below, not what it
      // points to.
      for (int k = 0; k < d->ndatum; ++k) list[k] = d->datum[k];
      for (int k = 0; k < made; ++k) {
        gco::dim_datum* e = list[d->ndatum + k];
        e->he_id = add[static_cast<size_t>(k)];
        e->picture = 0;
        e->type = 9;
        e->dim_point = 0;
      }
      delete[] d->datum;
      d->datum = list;
      d->ndatum = n;
    }
  }
  // This happens even when nothing was appended. Code that reads the relations, such as
  // create_gdt_datum_targets_ug or prepare_gdt_datum_label_ug, finds none afterwards and must run
  // earlier.
  free_relations(&s->rels);
  s->rels = nullptr;
  return 0;
}
