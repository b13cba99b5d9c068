/*
 * Finds the 3D views that show an explosion and stores, for each ditto whose occurrence can be
 * matched in NX, its position in that explosion on the view's slot. A table of the block's dittos
 * is built first and shared by all views; its done flags keep a ditto from being placed twice in
 * one view and are cleared before the next. Dittos with children pass through
 * add_nested_exploded_transforms before their own position is considered.
 */
#include "dbio/src/UG/RD_UG/views/ug_exploded_views.h"

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/assembly/ug_exploded_transforms.h"
#include "dbio/src/UG/RD_UG/views/ug_model_view.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/view_3d.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"

namespace {

constexpr int kAlive = 3;
constexpr int kPartOccType = 63;

// Gives null for an id out of range, another type or a slot without a record, so callers can cast
// the record of a non-null result directly.
const gco_slot* typed_slot(const gco_block* block, int id, int type) {
  if (id < 0 || id >= block->count) return nullptr;
  const gco_slot& s = block->slots[id];
  return s.header && s.header->type == type && s.record ? &s : nullptr;
}

// The child dittos of a ditto: the members of its detail that are dittos.
std::vector<int> child_dittos(const gco_block* block, const gco_slot& ditto) {
  // A missing detail or member list gives an empty result, which makes the ditto count as one
  // without children.
  std::vector<int> out;
  const int detail_id = static_cast<const gco::ditto*>(ditto.record)->detail_id;
  const gco_slot* det = typed_slot(block, detail_id, GCO_DETAIL);
  if (!det) return out;
  const auto* d = static_cast<const gco::detail*>(det->record);
  for (int k = 0; k < d->num_ents && d->ent_ids; ++k)
    if (typed_slot(block, d->ent_ids[k], GCO_DITTO)) out.push_back(d->ent_ids[k]);
  return out;
}

// The ditto's own occurrence among its instance's, or 0 (with the debug line of the test
// that failed).
tag_t ditto_occurrence(tag_t instance, tag_t own_occ) {
  tag_t* occs = nullptr;
  const int n = UF_ASSEM_ask_part_occs_of_inst(instance, &occs);
  tag_t use = NULL_TAG;
  // The loop ends through its condition once a match is found, rather than by returning, so that
  // the NX array is still freed below.
  for (int i = 0; i < n && occs && use == NULL_TAG; ++i) {
    const tag_t p = occs[i];
    if (p != own_occ) {
      progress_debug("INFO : part occ %d (of inst %d) does not match gco (%d)\n", p, instance, own_occ);
      continue;
    }
    if (UF_OBJ_ask_status(p) != kAlive) {
      progress_debug("INFO : part occ %d (of inst %d) is NOT alive\n", p, instance);
      continue;
    }
    int type = 0, subtype = 0;
    UF_OBJ_ask_type_and_subtype(p, &type, &subtype);
    if (type != kPartOccType && subtype != 1) {
      progress_debug("INFO :  part occ %d is type, stype (%d, %d)\n", p, type, subtype);
      continue;
    }
    // Asks the occurrence back for its instance, so a match has to hold in both directions.
    const tag_t inst = UF_ASSEM_ask_inst_of_part_occ(p);
    if (inst != instance) {
      progress_debug("INFO :  part occ %d has inst %d (%d)\n", p, inst, instance);
      continue;
    }
    use = p;
  }
  if (n > 0) UF_free(occs);
  return use;
}

}  // namespace

int mark_exploded_dittos(gco_block* block, int first_view_slot) {
  if (!block || !block->slots) return 0;
  std::vector<ug_exploded_ditto> table;
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (!s.header || s.header->type != GCO_DITTO || s.id <= 0) continue;
    ug_exploded_ditto row;
    row.gco_id = i;
    // The result is ignored: a ditto without TAG text keeps an empty name, which is later passed
    // on as null.
    get_tag_attr(block, i, row.name);
    table.push_back(row);
  }
  // With no dittos to place, the views are not visited and get no VIEW_TYPE either.
  if (table.empty()) return 0;
  progress_debug("INFO : there are %d dittos\n", static_cast<int>(table.size()));
  int status = 0;
  for (int v = first_view_slot < 0 ? 0 : first_view_slot; v < block->count; ++v) {
    const gco_slot* view = typed_slot(block, v, GCO_VIEW_3D);
    if (!view) continue;
    tag_t explosion = NULL_TAG;
    const int asked = report_uf_error("UF_ASSEM_ask_view_explosion",
                                      UF_ASSEM_ask_view_explosion(static_cast<tag_t>(view->id), &explosion));
    if (asked != 0) status = asked;
    // A view without an explosion is simply passed over; only a failed query changes the status.
    if (asked != 0 || explosion == NULL_TAG) continue;
    const auto* vr = static_cast<const gco::view_3d*>(view->record);
    const std::string view_name = vr->name ? vr->name : "";
    progress_debug("INFO : View (tag %d) '%s' gco id %d is exploded\n", view->id, view_name.c_str(), v);
    add_text_attribute_u(block, v, ATTR_CODE_VIEW_TYPE, "VIEW_TYPE", "Exploded");
    for (ug_exploded_ditto& row : table) {
      const gco_slot* d = typed_slot(block, row.gco_id, GCO_DITTO);
      if (!d) continue;
      // The second id is stored negated, so a second_id of -512 gives tag 512. With unique_occ the
      // slot's id is the occurrence and the second id the instance; without it the roles are
      // swapped.
      const tag_t id = static_cast<tag_t>(d->id), other = static_cast<tag_t>(-d->second_id);
      const tag_t instance = nx_read_options.unique_occ ? other : id;
      const tag_t own_occ = nx_read_options.unique_occ ? id : other;
      // The instance must be present and alive before NX is asked for its occurrences.
      if (instance == NULL_TAG || UF_OBJ_ask_status(instance) != kAlive) continue;
      const tag_t occ = ditto_occurrence(instance, own_occ);
      if (occ == NULL_TAG) continue;
      if (!row.name.empty()) progress_debug(" '%s'", row.name.c_str());
      progress_debug(" in view '%s'\n", view_name.c_str());
      const std::vector<int> children = child_dittos(block, *d);
      // Children are handed on before the ditto's own placement, and the shared table goes with
      // them.
      for (int c : children) status = add_nested_exploded_transforms(block, v, c, explosion, table);
      // The view's attributes may have grown: look at the slot afresh.
      const bool erased = is_ent_erased_in_view(block->slots[v].attrs, row.gco_id) != 0;
      const char* name = row.name.empty() ? nullptr : row.name.c_str();
      // A ditto with children is not placed in this step. A childless one is placed whether or not
      // the explosion moves it, unless it is done or erased in the view.
      if (!children.empty()) {
        progress_debug("WARN : AND HAS %d CHILD DITTOS\n", static_cast<int>(children.size()));
      } else if (row.done == 0 && !erased) {
        status = add_exploded_transform(block, v, row.gco_id, explosion, name, occ);
        if (status == 0) row.done = 1;
      }
      // Reached with done still 0 by dittos with children and by childless ones whose first
      // attempt failed. They are placed only if the explosion moves their component.
      if (row.done == 0 && !erased && comp_moved_in_explosion(explosion, occ) == 1) {
        status = add_exploded_transform(block, v, row.gco_id, explosion, name, occ);
        if (status == 0) row.done = 1;
      }
    }
    // The flags hold for one view only; without this reset, a ditto placed in the first exploded
    // view would be left out of the later ones.
    for (ug_exploded_ditto& row : table) row.done = 0;
  }
  return status;
}
