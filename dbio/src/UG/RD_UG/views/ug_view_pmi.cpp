/*
 * Turns the part's model views into view_3d entities and ties the block's dimensions and other
 * entities to the views that show them. Both passes cycle the part's views and filter them through
 * taken_view. The dependent PMI pass first builds a table of dimension tags sorted for binary
 * search, then makes each accepted view the work view, takes its object list from
 * list_vis_objects_in_view and handles each object by layer and type. Views and drafting aids met
 * on the way are appended to the block, so *count grows while the pass runs and later lookups must
 * use its current value.
 */
#include "dbio/src/UG/RD_UG/views/ug_view_pmi.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/pmi_stroke_services.h"
#include "dbio/src/UG/RD_UG/session/ug_3d_view_tests.h"
#include "dbio/src/UG/RD_UG/attributes/ug_entity_completion.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/views/ug_view_3d.h"
#include "dbio/src/UG/RD_UG/drawings/ug_view_visibility.h"
#include "dbio/src/UG/RD_UG/session/ug_work_view.h"
#include "dbio/src/UG/RD_UG/views/ug_view_objects.h"
#include "dbio/src/UG/drafting/dimensions/drafting_shared.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/int_sort.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"
#include "platform/nxopen/uf.h"

namespace {

constexpr int kViewType = 60;
// Length of the fallback mask for a view that stores none.
constexpr int kAllLayers = 256;
// Drafting entities of this subtype are stroked into the block when a view shows them and no slot
// holds them yet.
constexpr int kAidSubtype = 6;

bool trace_on() { return ug_read_state.trace != 0; }

// The view's name when the view filter takes it (named, not standard with ignore_std_views,
// a model view); "" otherwise.
std::string taken_view(tag_t view, int check) {
  char name[NXK_TEXT_BUFSIZE] = {};
  // An empty string is the refusal signal, so an unnamed view cannot be accepted. The name is also
  // what uc6449 needs to switch to the view.
  if (report_uf_error("UF_OBJ_ask_name (for view)", UF_OBJ_ask_name(view, name)) != 0 || !name[0]) return "";
  if (nx_read_options.ignore_std_views && is_a_std_view(view, name, check) == 1) return "";
  int type = 0, subtype = 0;
  report_uf_error("UF_VIEW_ask_type", UF_VIEW_ask_type(view, &type, &subtype));
  if (type != UF_VIEW_MODEL_TYPE) {
    progress_info("INFO : View %d name %s is not model type (type %d)\n", static_cast<int>(view), name, type);
    return "";
  }
  return name;
}

// Used for log lines; a failed query simply gives 0.
int subtype_of(tag_t view) {
  int type = 0, subtype = 0;
  UF_VIEW_ask_type(view, &type, &subtype);
  return subtype;
}

// Makes the view the work view by name unless it is already. 0, or the status that failed.
int change_work_view(tag_t view, const char* name) {
  tag_t work = NULL_TAG;
  int st = report_uf_error("UF_VIEW_ask_work_view", UF_VIEW_ask_work_view(&work));
  // Nothing is switched when the view is already the work view, or when the work view could not be
  // asked for; in the second case the failing status goes back to the caller.
  if (st == 0 && work != view) st = uc6449(name);
  return st;
}

void link_once(gco_block* block, int from, int to) {
  // The value is looked up first, so linking the same pair again adds no second attribute.
  if (has_int_attr_value(block, from, ATTR_CODE_VIEW_VISIBLE_PMI, to) == 0)
    add_int_attribute_k_u(block, from, ATTR_CODE_VIEW_VISIBLE_PMI, "view_visible_pmi", to, 'k');
}

void link_pmi(gco_block* block, int dim_id, int view_id) {
  // For dimension 12 and view 40, slot 12 receives the value 40 and slot 40 the value 12, so the
  // link can be followed from either end.
  link_once(block, dim_id, view_id);
  link_once(block, view_id, dim_id);
}

// The view's layer mask, all layers shown when it has none. Throws bad_alloc.
std::vector<int32_t> layer_mask(gco_block* block, int view_id) {
  int index = -1;
  // Slot 0 and ids outside the block skip the lookup and get the default mask, in which layers 1
  // to 256 are shown.
  if (view_id >= 1 && view_id < block->count && find_attr_by_code(block, view_id, ATTR_CODE_VIEW_3D_LAYMASK, &index) == 0) {
    const attributes* l = block->slots[view_id].attrs;
    if (l && index < l->count && l->items[index].kind == 'i' && l->items[index].count > 0) {
      int n = l->items[index].count;
      std::vector<int32_t> mask(static_cast<size_t>(n));
      if (get_attr_ints(block, view_id, index, &n, mask.data()) == 0) return mask;
    }
  }
  return std::vector<int32_t>(kAllLayers, 1);
}

}  // namespace

int read_3d_views(tag_t part, gco_block* block, int* count) {
  if (trace_on()) progress_debug("DEBG : Begin read_3d_views\n");
  progress_debug("INFO : Cycling 3D views\n");
  const int check = nx_read_options.read_pmi == 0 ? 0 : 1;
  tag_t view = NULL_TAG;
  // The cycle starts from a null tag and continues from the last view returned, so view must not
  // be changed inside the loop. A null tag or an error ends it.
  while (report_uf_error("UF_OBJ_cycle_objs_in_part (view type)", UF_OBJ_cycle_objs_in_part(part, kViewType, &view)) == 0 &&
         view != NULL_TAG) {
    const std::string name = taken_view(view, check);
    if (name.empty()) continue;
    progress_info("INFO : 3D View %d name %s, subtype %d\n", static_cast<int>(view), name.c_str(), subtype_of(view));
    if (RD_view_3d_UG(view, name.c_str(), block, count) == -1) continue;
    tag_t work = NULL_TAG;
    int st = report_uf_error("UF_VIEW_ask_work_view", UF_VIEW_ask_work_view(&work));
    if (st == 0 && work != view) {
      st = uc6449(name.c_str());
      if (st != 0) progress_debug("Error %d from uc6449 (changing work view [read_3d_views])\n", st);
    }
    // Reached both when the work view could not be asked for and when the switch by name failed;
    // the view is then made the displayed one instead.
    if (st != 0) make_displayed_view(view, name.c_str());
  }
  if (trace_on()) progress_debug("DEBG : End read_3d_views\n");
  return 0;
}

int check_view_dependent_pmi(tag_t part, gco_block* block, int start, int* count) {
  if (trace_on()) progress_debug("DEBG : Begin check_view_dependent_pmi\n");
  progress_info("INFO : Checking view dependent pmi in 3D views\n");
  auto end = [&](int result) {
    if (trace_on()) progress_debug("DEBG : End check_view_dependent_pmi [%d]\n", result);
    return result;
  };
  std::vector<int> tags, ids;
  try {
    const int last = std::min(*count, block->count);
    for (int i = std::max(start, 0); i < last; ++i) {
      const gco_slot& s = block->slots[i];
      // Taken are dimensions that have an NX tag and whose subordinate mark is 'n'. The others
      // stay out of the table and so are not linked through it.
      if (s.header && s.header->type == GCO_DIMENSION2 && s.id > 0 && s.header->subordinate == 'n') {
        tags.push_back(s.id);
        ids.push_back(i);
      }
    }
  } catch (const std::bad_alloc&) {
    ug_read_state.error_flag = 1;
    progress_error("Memory allocation error - unable to check for view dependent pmi\n");
    return end(-1);
  }
  // Without such a dimension the function ends here, before any view is visited, so no states are
  // recorded and no drafting aids are stroked.
  if (tags.empty()) return end(0);
  const int n_dims = static_cast<int>(tags.size());
  // The binary search needs ascending tags, and the slot ids must move with them. Tags {900, 310}
  // with ids {4, 9} become {310, 900} and {9, 4}, so finding 900 at position 1 leads to slot 4.
  util_sort_int_pairs(tags.data(), ids.data(), n_dims);
  progress_debug("INFO : There are %d dimensions to check for view visibility\n", n_dims);
  progress_debug("INFO : Cycling 3D views\n");
  tag_t view = NULL_TAG;
  while (report_uf_error("UF_OBJ_cycle_objs_in_part (view type)", UF_OBJ_cycle_objs_in_part(part, kViewType, &view)) == 0 &&
         view != NULL_TAG) {
    const std::string name = taken_view(view, 1);
    if (name.empty()) continue;
    progress_info("INFO : 3D View - Tag %d name '%s', subtype %d\n", static_cast<int>(view), name.c_str(),
                  subtype_of(view));
    // Three outcomes matter: a slot index, -1 for a view that could not be read and is skipped,
    // and 0 when the disclosure filter holds the view back. The tests for view_id of at least 1
    // further down keep links and states from being recorded for 0.
    int view_id = -1;
    if (find_gco_slot_by_id(view, block, *count, GCO_VIEW_3D, start, &view_id) != 0)
      view_id = RD_view_3d_UG(view, name.c_str(), block, count);
    if (view_id == -1) continue;
    if (change_work_view(view, name.c_str()) != 0) {
      progress_debug("INFO : Unable to change work view to '%s' [in check_view_dependent_pmi], attempting alt method\n",
                     name.c_str());
      progress_debug("INFO : make displayed view (Tag %d, Name '%s'\n", static_cast<int>(view), name.c_str());
      make_displayed_view(view, name.c_str());
      // The switch by name is tried once more after the view has been made the displayed one. If
      // it still fails the view is skipped, since its objects are listed from the work view.
      if (const int st = uc6449(name.c_str())) {
        progress_error("ERROR: %d from uc6449 view [%s] will be skipped\n", st, name.c_str());
        continue;
      }
      progress_debug("INFO : Alt method worked, work view set to '%s'\n", name.c_str());
    }
    std::vector<int32_t> mask;
    try {
      mask = layer_mask(block, view_id);
    } catch (const std::bad_alloc&) {
      return end(-1);
    }
    int n_vis = 0;
    tag_t* vis = nullptr;
    // A nonzero result means memory ran out for the mask and ends the pass. An NX exception gives
    // 0 with an empty list instead, so the loop below does nothing for that view.
    if (list_vis_objects_in_view(view_id, view, name.c_str(), &n_vis, &vis, block, *count) != 0) return end(-1);
    for (int k = 0; k < n_vis; ++k) {
      const tag_t o = vis[k];
      int type = 0, subtype = 0;
      // The type is tested again because the list also holds component tags and ditto ids that
      // were added without passing this filter.
      if (UF_OBJ_ask_type_and_subtype(o, &type, &subtype) != 0 || !is_view_vis_type_ug(type, subtype)) continue;
      progress_debug("   View %d visible : object %d : %d,%d", static_cast<int>(view), static_cast<int>(o), type, subtype);
      int displayable = 0;
      nx_obj_disp_props props;
      // An object without display properties has no layer: nothing is recorded for it.
      if (UF_OBJ_is_displayable(o, &displayable) != 0 || UF_OBJ_ask_display_properties(o, &props) != 0) {
        progress_debug("\n");
        continue;
      }
      progress_debug(" Layer %d", props.layer);
      int at = -1;
      // Looked up before the layer test because both outcomes need it: a hidden dimension gets
      // state 0, a shown one gets links.
      const bool is_dim = util_bsearch_int(static_cast<int>(o), tags.data(), n_dims, &at) == 0;
      const bool shown = props.layer >= 1 && props.layer <= static_cast<int>(mask.size()) &&
                         mask[static_cast<size_t>(props.layer - 1)] == 1;
      if (!shown) {
        progress_debug(" - is NOT on a visble layer\n");
        // State 0 has no effect if listing the view has already stored a state for this dimension,
        // because the first one is kept. Objects other than dimensions in the table are passed
        // over without a record.
        if (is_dim && view_id >= 1) set_obj_3d_view_vis(*count, block, ids[static_cast<size_t>(at)], view_id, view, 0);
        continue;
      }
      progress_debug("\n");
      if (is_dim) {
        const int dim = ids[static_cast<size_t>(at)];
        progress_info("   Object %d is dimension2 : gco id %d\n", static_cast<int>(o), dim);
        if (view_id < 1) continue;
        progress_info("   - View VISIBLE pmi entity %d for view %s, gco id %d\n", dim, name.c_str(), view_id);
        // Dimensions in the table are tied to the view by links in both directions and get no
        // state here, unlike the entity types handled below.
        link_pmi(block, dim, view_id);
        continue;
      }
      const int gco_type = ug_type_to_gco_type(type);
      if (gco_type <= 0) continue;
      int found = -1;
      if (find_gco_slot_by_id(o, block, *count, gco_type, start, &found) == 0) {
        progress_debug("   - View visible entity %d (type %d) (gco id %d) for view %s, gco id %d\n", static_cast<int>(o),
                       gco_type, found, name.c_str(), view_id);
        if (view_id >= 1) set_obj_3d_view_vis(*count, block, found, view_id, view, 2);
      } else if (gco_type == GCO_DITTO) {
        // A ditto may carry the occurrence's tag as its second id, so that is tried once the
        // search by first id has failed.
        if (find_gco_slot_by_id2(o, block, *count, GCO_DITTO, start, &found) == 0) {
          progress_debug("   - View visible entity %d (type %d) for view %s, gco id %d\n", static_cast<int>(o), gco_type,
                         name.c_str(), view_id);
          if (view_id >= 1) set_obj_3d_view_vis(*count, block, found, view_id, view, 2);
        }
      } else if (gco_type == GCO_DIMENSION2 && type == UF_drafting_entity_type && subtype == kAidSubtype) {
        // Taking the larger of the two counts keeps the new aid from landing on a slot already in
        // use when *count is behind the block's own count.
        int slot = std::max(*count, block->count);  // the next free slot
        // The reader may change slot, so it is checked again before slots is indexed: it may equal
        // block->count but must lie below the capacity, and it must hold a record.
        if (RD_drafting_aid2_stroke_UG(o, subtype, block, &slot) == 0 && slot >= 0 && slot < block->count + 1 &&
            slot < block->capacity && block->slots[slot].record) {
          complete_ug_entity(o, block, slot, GCO_DIMENSION2, "drafting aid", 0, -1, 0);
          *count = std::max(*count, block->count);
          if (view_id >= 1) {
            progress_info("   - View VISIBLE pmi entity %d for view %s, gco id %d\n", slot, name.c_str(), view_id);
            link_pmi(block, slot, view_id);
          }
        }
        *count = std::max(*count, block->count);
      }
    }
    // The list was allocated with new[] for this view alone; it is null when the view showed
    // nothing, which delete[] accepts.
    delete[] vis;
  }
  return end(0);
}
