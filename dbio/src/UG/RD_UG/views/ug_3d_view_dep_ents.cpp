/*
 * Walks the 3D view slots of a block, makes each view the NX work view and writes onto the block's
 * entities what that view hides. Hidden components are marked first; then, if the view has visible
 * objects, the bodies it does not list are marked along with their dittos, and the sorted object
 * list goes to view_visible_pmi. The ditto slots are gathered once, before the view loop, and
 * serve every view. A view that cannot become the work view ends the walk. A separate routine
 * prints the stored bitmasks.
 */
#include "dbio/src/UG/RD_UG/views/ug_3d_view_dep_ents.h"

#include <algorithm>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/drawings/ug_drawing_views.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/drawings/ug_view_visibility.h"
#include "dbio/src/UG/RD_UG/session/ug_work_view.h"
#include "dbio/src/UG/RD_UG/views/ug_view_objects.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/view_3d.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"

namespace {

constexpr int kPartOccType = 63;
constexpr int kPartOccSubtype = 1;

// The range test comes first, so ids read from records may be passed unchecked, negative ones
// included. A true result also guarantees a record, which the callers rely on when they cast it.
bool has_type(const gco_block* b, int id, int top, int type) {
  return id >= 0 && id < top && b->slots[id].header && b->slots[id].header->type == type && b->slots[id].record;
}

// Whether the ditto's detail (below top) lists the entity among its members.
bool ditto_holds(const gco_block* b, int top, int ditto, int entity) {
  // The record is used unchecked here because the ditto list only takes slots that passed
  // has_type.
  const int detail_id = static_cast<const gco::ditto*>(b->slots[ditto].record)->detail_id;
  if (!has_type(b, detail_id, top, GCO_DETAIL)) return false;
  const auto* d = static_cast<const gco::detail*>(b->slots[detail_id].record);
  for (int k = 0; k < d->num_ents && d->ent_ids; ++k)
    if (d->ent_ids[k] == entity) return true;
  return false;
}

// The ditto of a hidden part occurrence: by its id, its second id, then its instance. The
// slot (0 when none) and the tag that found it.
int hidden_ditto(gco_block* items, int top, tag_t occ, tag_t* found_by) {
  int idx = -1;
  *found_by = occ;
  // The order matters: the first lookup that succeeds wins, and found_by stays the occurrence
  // unless the instance lookup is reached.
  if (find_gco_slot_by_id(occ, items, top, GCO_DITTO, 0, &idx) == 0) return idx;
  if (find_gco_slot_by_id2(occ, items, top, GCO_DITTO, 0, &idx) == 0) return idx;
  tag_t parent = NULL_TAG;
  // The parent is asked for the log only and has no effect on which ditto is found.
  if (report_uf_error("UF_ASSEM_ask_parent_component for occ", UF_ASSEM_ask_parent_component(occ, &parent)) == 0 &&
      parent != NULL_TAG)
    progress_debug("INFO : parent occ = %d \n", parent);
  const tag_t inst = UF_ASSEM_ask_inst_of_part_occ(occ);
  if (inst == NULL_TAG) return 0;
  progress_debug("INFO : inst of part occ = %d \n", inst);
  *found_by = inst;
  return find_gco_slot_by_id(inst, items, top, GCO_DITTO, 0, &idx) == 0 ? idx : 0;
}

void mark_hidden_comps(gco_block* items, int top, int l, tag_t tag, const char* name) {
  progress_debug("INFO : calling 'UF_ASSEM_ask_hidden_comps' for view tag %d\n", tag);
  int n = 0;
  tag_t* comps = nullptr;
  const int st = UF_ASSEM_ask_hidden_comps(tag, &n, &comps);
  if (st != 0) {
    // A failed query leaves this view's components unmarked, and the caller carries on with the
    // bodies. The status is reported only in debug mode.
    if (ug_read_state.debug) report_uf_error("UF_ASSEM_ask_hidden_comps", st);
    return;
  }
  progress_debug("INFO : There are %d hidden conmponents in view (gco id %d, tag %d '%s'\n", n, l, tag, name);
  for (int i = 0; i < n && comps; ++i) {
    const tag_t occ = comps[i];
    int type = 0, subtype = 0;
    UF_OBJ_ask_type_and_subtype(occ, &type, &subtype);
    progress_debug("     : comp %d  type,stype (%d %d)\n", occ, type, subtype);
    if (type != kPartOccType || subtype != kPartOccSubtype) continue;
    // The name serves the log alone, so an occurrence whose name cannot be asked is still marked.
    char occ_name[NXK_TEXT_BUFSIZE] = {};
    const int ns = UF_OBJ_ask_name(occ, occ_name);
    if (ns == 0)
      progress_debug("INFO : part_occ %d '%s'\n", occ, occ_name);
    else if (ug_read_state.debug)
      report_uf_error("UF_OBJ_ask_name for occ", ns);
    tag_t by = NULL_TAG;
    const int d = hidden_ditto(items, top, occ, &by);
    // 0 means that no ditto was found; the upper bound keeps the slot within the range being
    // processed.
    if (d <= 0 || d >= top) continue;
    progress_info("   - View HIDDEN entity %d (gco %d type DITTO) for view %s, gco id %d\n", by, d, name, l);
    set_obj_3d_view_vis(top, items, d, l, tag, 0);
  }
  // NX allocated this array, so UF_free releases it, unlike the lists from the reader's own
  // helpers, which are released with delete[].
  if (n > 0) UF_free(comps);
}

// Bodies the view does not show are hidden there, and so are the dittos that hold them.
void mark_hidden_bodies(gco_block* items, int top, int l, tag_t tag, const char* name,
                        const std::vector<int>& dittos) {
  int nb = 0;
  tag_t* bodies = nullptr;
  list_vis_bodies_in_view(tag, name, &nb, &bodies);
  // An empty list marks nothing: with nb 0 every body keeps its state instead of all being hidden.
  if (nb > 0 && bodies) {
    std::vector<tag_t> listed(bodies, bodies + nb);
    // binary_search below needs ascending tags.
    std::sort(listed.begin(), listed.end());
    for (int k = 0; k < top; ++k) {
      const gco_slot& s = items->slots[k];
      if (!s.header || s.header->type != GCO_BSOLID || s.id <= 0) continue;
      std::string text;
      // A TAG text that contains the view name settles visibility by itself, without looking at
      // NX's list.
      bool visible = get_tag_attr(items, k, text) == 0 && text.find(name) != std::string::npos;
      // Being listed is not enough: the body must also have a nonzero find_view_vis_state for this
      // view, otherwise it is handled as hidden.
      if (!visible && std::binary_search(listed.begin(), listed.end(), static_cast<tag_t>(s.id)))
        visible = find_view_vis_state(top, items, k, l) != 0;
      if (visible) continue;
      progress_debug("INFO : blank body gco id %d (Tag %d) in view %s\n", k, s.id, name);
      set_obj_3d_view_vis(top, items, k, l, tag, 0);
      // One hidden body is enough to mark a ditto, even if the same detail holds visible bodies
      // too. Only direct members of the detail count; nested dittos are not searched.
      for (int d : dittos) {
        if (!ditto_holds(items, top, d, k)) continue;
        progress_debug("INFO : blank ditto gco id %d (Tag %d) (blanked body %d) in view %s\n", d,
                       items->slots[d].id, k, name);
        set_obj_3d_view_vis(top, items, d, l, tag, 0);
      }
    }
  }
  delete[] bodies;
}

// Makes the view the work view, by the layout when uc6449 alone cannot. 0, or uc6449's status.
int make_work_view(tag_t tag, const char* name) {
  tag_t work = NULL_TAG;
  // Two failures lead to the layout route below: NX cannot tell the work view, or uc6449 refuses
  // the change. A view that already is the work view needs no call at all.
  int failed = report_uf_error("UF_VIEW_ask_work_view", UF_VIEW_ask_work_view(&work)) != 0;
  if (!failed) {
    progress_debug("INFO : Work view Tag is %d\n", work);
    if (work != tag && uc6449(name) != 0) {
      progress_debug(
          "INFO : Unable to change work view to '%s' [in process_3d_view_dep_ents], attempting alt method\n", name);
      failed = 1;
    }
  }
  if (!failed) return 0;
  progress_debug("INFO : make displayed view (Tag %d, Name '%s'\n", tag, name);
  // The view has to be displayed before the second uc6449 attempt, and the status of that attempt
  // alone decides the result.
  make_displayed_view(tag, name);
  const int st = uc6449(name);
  if (st == 0) progress_debug("INFO : Alt method worked, work view set to '%s'\n", name);
  return st;
}

}  // namespace

int process_3d_view_dep_ents(gco_block* items, int first_view_slot, int top) {
  if (ug_read_state.trace) progress_info("DEBG : Begin process_3d_view_dep_ents\n");
  // Without a block top becomes 0, so neither loop runs and the result is 0. Otherwise top is cut
  // to the block's count, which keeps all later slot accesses in range.
  if (!items || !items->slots) top = 0;
  if (items && top > items->count) top = items->count;
  std::vector<int> dittos;
  for (int i = 0; i < top; ++i)
    if (items->slots[i].id > 0 && has_type(items, i, top, GCO_DITTO)) dittos.push_back(i);
  for (int l = first_view_slot < 0 ? 0 : first_view_slot; l < top; ++l) {
    const gco_slot& v = items->slots[l];
    if (!v.header || v.header->type != GCO_VIEW_3D || v.id <= 0) continue;
    const tag_t tag = static_cast<tag_t>(v.id);
    char name[NXK_TEXT_BUFSIZE] = {};
    // A view whose name cannot be asked is passed over without failing the walk, since both the
    // work view change and the TAG test need the name.
    if (report_uf_error("UF_OBJ_ask_name of view", UF_OBJ_ask_name(tag, name)) != 0) continue;
    progress_debug("INFO : cycling views (gco %d) itag %d, ViewName '%s'\n", l, tag, name);
    // Nothing is allocated for this view yet, so returning here leaves nothing to release.
    if (const int st = make_work_view(tag, name)) {
      progress_error("ERROR: %d from uc6449 view [%s] will be skipped\n", st, name);
      if (ug_read_state.trace) progress_info("DEBG : End process_3d_view_dep_ents [-1]\n");
      return -1;
    }
    mark_hidden_comps(items, top, l, tag, name);
    int count = 0;
    tag_t* list = nullptr;
    list_vis_objects_in_view(l, tag, name, &count, &list, items, top);
    if (count > 0 && list) {
      std::sort(list, list + count);
      progress_debug("INFO : there are %d visible objects in view %d '%s'\n", count, l, name);
      // This asks for its own list of visible bodies; the object list is only the condition for
      // running it.
      mark_hidden_bodies(items, top, l, tag, name, dittos);
      view_visible_pmi(top, items, l, name, count, list);
    }
    if (nx_read_options.publish_pfd_views) {
      // For example, a published view with tag 345 in slot 12 stores 12, 345, 1.
      const int32_t values[3] = {l, tag, is_publish_for_disclosure(tag) != 0 ? 1 : 0};
      add_int_arr_attribute_k_u(items, l, ATTR_CODE_PUBLISH_FOR_DISCLOSURE, "QV_ATTR_PUBLISH_FOR_DISCLOSURE", 3,
                                values, 'k');
    }
    // Released outside the count test, so a list returned with a count of 0 is freed too; deleting
    // null does nothing.
    delete[] list;
  }
  if (ug_read_state.trace) progress_info("DEBG : End process_3d_view_dep_ents\n");
  return 0;
}

int print_view_vis_bitmask(gco_block* items, int slot) {
  if (!items || slot < 0 || slot >= items->count) return 0;
  const gco_slot& s = items->slots[slot];
  if (!s.attrs || !s.attrs->items) return 0;
  std::string view_name;
  if (s.header && s.header->type == GCO_VIEW_3D && s.record) {
    const auto* v = static_cast<const gco::view_3d*>(s.record);
    if (v->name) view_name = v->name;
  }
  for (int i = 0; i < s.attrs->count; ++i) {
    const attribute& a = s.attrs->items[i];
    if (a.code != ATTR_CODE_VIEW_VIS_BITMASK) continue;
    // The first value holds the number of bits and the second the bytes; an attribute without
    // values counts as 0 bits.
    const int nbits = a.values && a.count >= 1 ? a.values[0].i : 0;
    progress_info("View ent vis bitmask (nbits = %d) for view %d '%s'\n", nbits, slot, view_name.c_str());
    // A mask without its bytes shows only its title.
    if (!a.values || a.count < 2 || !a.values[1].bits) continue;
    const unsigned char* bits = a.values[1].bits;
    // With nbits 100 the first row prints bytes 0 to 7. The second starts at r 64 and prints the
    // five bytes labelled 64, 72, 80, 88 and 96, which are bits[8] to bits[12]. The last byte is
    // printed whole although only four of its bits lie below 100, so the array must hold nbits
    // rounded up to full bytes.
    for (int r = 0; r < nbits; r += 64) {
      for (int j = 0; j < 8 && r + 8 * j < nbits; ++j) {
        const unsigned b = bits[r / 8 + j];
        // Each byte is printed from its highest bit down: 5 appears as 00000101.
        progress_info("%5d %d%d%d%d%d%d%d%d ", r + 8 * j, (b >> 7) & 1, (b >> 6) & 1, (b >> 5) & 1, (b >> 4) & 1,
                      (b >> 3) & 1, (b >> 2) & 1, (b >> 1) & 1, b & 1);
      }
      progress_info("\n");
    }
  }
  return 0;
}
