/*
 * Lists what a model view shows and keeps one visibility state per entity and view in the block.
 * Both listing functions go through fitted_work_view, which switches the session's work view and
 * fits it, so calling them changes what the display part shows. The object listing gathers tags in
 * three passes, first the visible objects, then dittos still on the original layer, then
 * view-dependent objects, and the earlier passes change ditto layers that the later ones read.
 * States go through set_obj_3d_view_vis, where the first state stored for a view stays. The slot
 * finders serve these passes and the PMI pass.
 */
#include "dbio/src/UG/RD_UG/views/ug_view_objects.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/drawings/ug_view_visibility.h"
#include "dbio/src/UG/drafting/dimensions/drafting_shared.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/uf.h"

namespace {

// Length of the mask used when a view has none of its own; layers above it then count as not
// shown.
constexpr int kAllLayers = 256;
constexpr int kOriginalLayer = 9999;  // a component shown on its own layers
// Compared with a view slot's second id to choose a log message; it does not alter which state is
// stored.
constexpr int kSectionClipSlice = -999;
constexpr int kDraftingEntity = 25;
constexpr int kDimension = 26;
constexpr int kPartOccType = 63;

bool trace_on() { return ug_read_state.trace != 0; }

// Gives null for a null block, a block without slots or an id outside 0 to count - 1, so callers
// can test one pointer instead of repeating the range check.
gco_slot* slot_at(gco_block* block, int id) {
  return block && block->slots && id >= 0 && id < block->count ? &block->slots[id] : nullptr;
}


// The view's layer mask: its QV_GCO_VIEW_3D_LAYMASK values, or every layer shown.
std::vector<int32_t> view_mask(gco_block* block, int view_id) {
  int index = -1;
  if (slot_at(block, view_id) && find_attr_by_code(block, view_id, ATTR_CODE_VIEW_3D_LAYMASK, &index) == 0) {
    const attributes* l = block->slots[view_id].attrs;
    // The attribute must hold integers and at least one value before its count is used as a size.
    // A missing, empty or unreadable mask falls through to the default below, where layers 1 to
    // 256 are shown.
    if (l && index >= 0 && index < l->count && l->items[index].kind == 'i' && l->items[index].count > 0) {
      int n = l->items[index].count;
      std::vector<int32_t> mask(static_cast<size_t>(n));
      if (get_attr_ints(block, view_id, index, &n, mask.data()) == 0 && n > 0) {
        // The read may change n, so the vector is cut to the number of values it reports.
        mask.resize(static_cast<size_t>(n));
        return mask;
      }
    }
  }
  return std::vector<int32_t>(kAllLayers, 1);
}

// Layers count from 1 and mask entries from 0. With mask {1, 0, 1}, layers 1 and 3 are shown,
// layer 2 is hidden, and layers 0 and 4 are outside the mask and so not shown.
bool layer_shown(int layer, const std::vector<int32_t>& mask) {
  return layer >= 1 && layer <= static_cast<int>(mask.size()) && mask[static_cast<size_t>(layer - 1)] == 1;
}

std::string name_of(tag_t o) {
  char name[NXK_TEXT_BUFSIZE] = {};
  UF_OBJ_ask_name(o, name);
  return name;
}

// Makes the named view the work view of the display part's layout unless it is already,
// fits it and gives what it shows. Throws NXException.
NXOpen::ModelingView* fitted_work_view(tag_t view_tag, const char* name, std::vector<tag_t>* shown) {
  NXOpen::Part* display = NXOpen::Session::GetSession()->Parts()->Display();
  // Thrown rather than returned, so that the callers' NXException handler deals with it like any
  // other NX failure and gives an empty list.
  if (!display) throw NXOpen::NXException(NXK_ERR_NO_PART);
  NXOpen::ModelingView* work = display->ModelingViews()->WorkView();
  progress_debug("INFO : Current work view (Tag %d) is '%s'\n", static_cast<int>(view_tag),
                 work ? work->Name().GetText() : "");
  // Replacing the view is skipped when the wanted one is already the work view; the fit and the
  // listing below are done in both cases.
  if (!work || work->Tag() != view_tag) {
    NXOpen::Layout* layout = display->Layouts()->Current();
    const std::string layout_name = layout->Name().Text();
    progress_debug("INFO : Current View Layout '%s'\n", layout_name.c_str());
    const std::vector<NXOpen::View*> views = layout->GetViews();
    progress_debug("INFO : No of views in Layout '%s' = %d\n", layout_name.c_str(), static_cast<int>(views.size()));
    for (size_t k = 0; k < views.size(); ++k)
      progress_debug("INFO : View %d, Tag %d, Name '%s'\n", static_cast<int>(k), static_cast<int>(views[k]->Tag()),
                     views[k]->Name().GetText());
    NXOpen::ModelingView* wanted = display->ModelingViews()->FindObject(name ? name : "");
    layout->ReplaceView(work, wanted, false);
    // The pointer still refers to the view that was replaced, so the work view is asked for again
    // before it is fitted and listed.
    work = display->ModelingViews()->WorkView();
    progress_debug("INFO : New work view (Tag %d) is '%s'\n", static_cast<int>(work->Tag()), work->Name().GetText());
  }
  work->Fit();
  int n = 0;
  tag_t* objects = nullptr;
  report_uf_error("UF_VIEW_ask_visible_objects", UF_VIEW_ask_visible_objects(work->Tag(), &n, &objects));
  // The tags are copied before the NX array is freed. If the query fails and leaves n at 0, the
  // result is an empty list; the max keeps a negative n from giving a reversed range.
  shown->assign(objects, objects + std::max(n, 0));
  UF_free(objects);
  return work;
}

void hand_over(const std::vector<tag_t>& found, int* count, tag_t** list) {
  // An empty result leaves the caller's count at 0 and list at null, as set on entry, so no
  // zero-length array is allocated.
  if (found.empty()) return;
  *list = new tag_t[found.size()];
  std::copy(found.begin(), found.end(), *list);
  *count = static_cast<int>(found.size());
}

bool listed(const std::vector<tag_t>& found, tag_t o) {
  return std::find(found.begin(), found.end(), o) != found.end();
}

// A shown body occurrence of a component that keeps its own layers: its ditto takes the
// body's layer and the component is listed.
void body_occurrence(gco_block* block, int n, tag_t body, int layer, std::vector<tag_t>* found) {
  const tag_t owner = UF_ASSEM_ask_part_occurrence(body);
  int otype = 0, osub = 0;
  UF_OBJ_ask_type_and_subtype(owner, &otype, &osub);
  // The instance is asked for when the owner is a part occurrence of subtype 1. Otherwise inst
  // stays 0, which switches off the ditto search below.
  const tag_t inst = otype == kPartOccType && osub == 1 ? UF_ASSEM_ask_inst_of_part_occ(owner) : 0;
  auto* comp = dynamic_cast<NXOpen::Assemblies::Component*>(NXOpen::NXObjectManager::Get(owner));
  // An owner that is not a component gives option 0, which fails the test for -1, so its dittos
  // keep their layer.
  const int option = comp ? comp->GetLayerOption() : 0;
  const std::string owner_name = comp ? comp->DisplayName().GetText() : "";
  if (option == -1 && inst != 0) {
    const int last = std::min(n, block ? block->count : 0);
    for (int i = 0; i < last; ++i) {
      gco_slot& s = block->slots[i];
      if (!s.header || s.header->type != GCO_DITTO) continue;
      // A ditto matches by its id, or with unique_occ also by its second id without the sign: for
      // instance 512 a second id of 512 or -512 will do. The search stops at the first match, so
      // one ditto at most takes the layer.
      const bool match = s.id == static_cast<int>(inst) ||
                         (nx_read_options.unique_occ && std::abs(s.second_id) == static_cast<int>(inst));
      if (!match) continue;
      s.header->layer = layer;
      // The component's tag is listed here, not the ditto's id, in addition to the body that the
      // caller has already listed.
      found->push_back(owner);
      progress_debug("INFO : Adding Ditto gco id %d (tag %d), layer %d to vis_tags for instance %d\n", i,
                     static_cast<int>(owner), layer, static_cast<int>(inst));
      break;
    }
  }
  progress_debug("     : is a Body Occurrence - component owner = '%s', tag %d (%d %d), inst_tag = %d, LayerOption = %d\n",
                 owner_name.c_str(), static_cast<int>(owner), otype, osub, static_cast<int>(inst), option);
}

// Dittos on the 'Original' layer take the layer of their first member ditto shown in the
// view, are listed and get state 1.
void original_layer_dittos(gco_block* block, int n, int view_id, tag_t view_tag, const std::vector<int32_t>& mask,
                           std::vector<tag_t>* found) {
  const int last = std::min(n, block ? block->count : 0);
  for (int i = 0; i < last; ++i) {
    gco_slot& s = block->slots[i];
    if (!s.header || s.header->type != GCO_DITTO || s.id <= 0 || s.header->layer != kOriginalLayer) continue;
    progress_debug("INFO :  Ditto gco id %d (tag %d), layer 'Original' ", i, s.id);
    // The record may be cast because the header type was tested above. The chain runs from the
    // ditto to its detail slot and on to the member slots, and a broken link at any point leaves
    // the ditto on its original layer.
    const auto* d = static_cast<const gco::ditto*>(s.record);
    const gco_slot* det = d ? slot_at(block, d->detail_id) : nullptr;
    const auto* members = det && det->header && det->header->type == GCO_DETAIL
                              ? static_cast<const gco::detail*>(det->record)
                              : nullptr;
    for (int k = 0; members && members->ent_ids && k < members->num_ents; ++k) {
      const gco_slot* m = slot_at(block, members->ent_ids[k]);
      if (!m || !m->header || m->header->type != GCO_DITTO) continue;
      const int layer = m->header->layer;
      // A member that is itself still at 9999 has no usable layer and is passed over. With members
      // on layers 9999, 40 and 12, and only 12 shown by the mask, the ditto takes layer 12.
      if (layer < 1 || layer > kOriginalLayer - 1 || !layer_shown(layer, mask)) continue;
      // This changes the ditto in the block, so a later call for another view no longer meets it
      // at 9999 and does not treat it here again.
      s.header->layer = layer;
      progress_debug(" - added to vis_tags");
      found->push_back(static_cast<tag_t>(s.id));
      if (view_id >= 1) set_obj_3d_view_vis(n, block, i, view_id, view_tag, 1);
      break;
    }
    progress_debug("\n");
  }
}

void dependent_objects(gco_block* block, int n, int view_id, tag_t view_tag, const char* name,
                       std::vector<tag_t>* found) {
  progress_debug("INFO : START Cycling VIEW Dependent objects in view %d (%s)\n", static_cast<int>(view_tag), name);
  tag_t o = NULL_TAG, previous = NULL_TAG;
  for (;;) {
    const int st = report_uf_error("UF_VIEW_cycle_objects (Dependent)",
                                   UF_VIEW_cycle_objects(view_tag, UF_VIEW_DEPENDENT_OBJECTS, &o));
    // The cycle ends on an error, on a null tag or when the same tag comes back, which keeps a
    // cycle that stops advancing from looping for ever.
    if (st != 0 || o == NULL_TAG || o == previous) break;
    previous = o;
    int type = 0, subtype = 0;
    UF_OBJ_ask_type_and_subtype(o, &type, &subtype);
    progress_info("   View %d dependent : object %d : %d,%d\n", static_cast<int>(view_tag), static_cast<int>(o), type,
                  subtype);
    const bool accepted = is_view_vis_type_ug(type, subtype) != 0;
    // State 2 is stored before the duplicate and blank tests below, so a dimension already listed
    // by the first pass gets its state too.
    if (accepted && view_id > 0 && (type == kDraftingEntity || type == kDimension)) {
      int index = -1;
      if (find_gco_slot_by_id(o, block, n, GCO_DIMENSION2, 0, &index) == 0)
        set_obj_3d_view_vis(n, block, index, view_id, view_tag, 2);
    }
    // The visible-object pass may have listed this tag already, and a second entry would make the
    // caller handle it twice.
    if (!accepted || listed(*found, o)) {
      progress_info("\n");
      continue;
    }
    int displayable = 0;
    nx_obj_disp_props props;
    // Both queries must succeed and the object must not be blanked. The view's layer mask is not
    // consulted here; check_view_dependent_pmi tests the layer when it goes through the list.
    const bool visible = UF_OBJ_is_displayable(o, &displayable) == 0 &&
                         UF_OBJ_ask_display_properties(o, &props) == 0 && props.blank_status == 0;
    progress_debug("INFO : vis tag %d Type (%d, %d) on layer %d, visible = %d\n", static_cast<int>(o), type, subtype,
                   props.layer, visible ? 1 : 0);
    if (visible) found->push_back(o);
  }
  progress_debug("INFO : END Cycling VIEW DEPENDENT object in view %d (%s)\n", static_cast<int>(view_tag), name);
}

}  // namespace

int set_obj_3d_view_vis(int n, gco_block* block, int gco_id, int view_id, tag_t view_tag, int state) {
  (void)n;
  // The slot count passed as n is not used; the block's own count sets the range.
  gco_slot* s = slot_at(block, gco_id);
  if (!s) return -1;
  for (int k = 0; s->attrs && s->attrs->items && k < s->attrs->count; ++k) {
    const attribute& a = s->attrs->items[k];
    // An entity may carry one such attribute per view, so the first value, the view's gco id,
    // picks the right one. Fewer than three values means there is no state to read, and the
    // attribute is passed over.
    if (a.code != ATTR_CODE_OBJ_3D_VIEW_VIS || a.kind != 'i' || !a.values || a.count < 3 || a.values[0].i != view_id)
      continue;
    const int had = a.values[2].i;
    const gco_slot* v = slot_at(block, view_id);
    // The branches differ in the message they log and none writes the state. An entity stored with
    // state 1 for view 7 and called again with 0 or 2 keeps 1 and the result is 1. The order in
    // which callers record states therefore decides the outcome.
    if (had == state)
      progress_debug("INFO : attr QV_GCO_OBJ_3D_VIEW_VIS for view %d already exists for gco id %d with this state %d\n",
                     view_id, gco_id, state);
    else if (had == 1 && state == 0)
      progress_debug("INFO : attr QV_GCO_OBJ_3D_VIEW_VIS for view %d, gco id %d has state %d (no change to %d)\n",
                     view_id, gco_id, had, state);
    else if (had == 0 && v && v->second_id == kSectionClipSlice)
      progress_debug(
          "INFO : attr QV_GCO_OBJ_3D_VIEW_VIS for view %d  (Section ClipSlice), gco id %d has state %d (NO change to "
          "%d)\n",
          view_id, gco_id, had, state);
    return 1;
  }
  const int32_t values[3] = {view_id, static_cast<int32_t>(view_tag), state};
  return add_int_arr_attribute_k_u(block, gco_id, ATTR_CODE_OBJ_3D_VIEW_VIS, "QV_GCO_OBJ_3D_VIEW_VIS", 3, values, 'k');
}

namespace {
// Shared search behind both finders. The index is set to -1 before anything else, a negative start
// counts as 0, and the end is the smaller of n and the block's count. The match test runs after
// the header and type tests, so it may rely on a slot of the right type.
template <typename Match>
int find_slot(gco_block* block, int n, int type, int start, int* index, Match match) {
  if (index) *index = -1;
  const int last = block && block->slots ? std::min(n, block->count) : 0;
  for (int i = std::max(start, 0); i < last; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.header && s.header->type == type && match(s)) {
      if (index) *index = i;
      return 0;
    }
  }
  return -1;
}
}  // namespace

int find_gco_slot_by_id(tag_t tag, gco_block* block, int n, int type, int start, int* index) {
  // The test for a positive id keeps tag 0 from matching slots whose id is 0.
  return find_slot(block, n, type, start, index,
                   [tag](const gco_slot& s) { return s.id > 0 && s.id == static_cast<int>(tag); });
}

int find_gco_slot_by_id2(tag_t tag, gco_block* block, int n, int type, int start, int* index) {
  return find_slot(block, n, type, start, index,
                   [tag](const gco_slot& s) { return std::abs(s.second_id) == static_cast<int>(tag); });
}

int list_vis_objects_in_view(int view_id, tag_t view_tag, const char* name, int* count, tag_t** list,
                             gco_block* block, int n) {
  if (trace_on()) progress_debug("DEBG : Begin list_vis_objects_in_view\n");
  *count = 0;
  *list = nullptr;
  const char* vname = name ? name : "";
  std::vector<int32_t> mask;
  std::vector<tag_t> found;
  // The mask has its own handler because running out of memory here is the one failure reported as
  // -1. It is read before the work view is touched, so that result leaves the display unchanged.
  try {
    mask = view_mask(block, view_id);
  } catch (const std::bad_alloc&) {
    if (trace_on()) progress_debug("DEBG : End list_vis_objects_in_view [-1]\n");
    return -1;
  }
  try {
    std::vector<tag_t> shown;
    fitted_work_view(view_tag, vname, &shown);
    progress_debug("INFO : there are %d visible objects in view '%s'\n", static_cast<int>(shown.size()), vname);
    for (const tag_t o : shown) {
      int type = 0, subtype = 0;
      if (UF_OBJ_ask_type_and_subtype(o, &type, &subtype) != 0 || !is_view_vis_type_ug(type, subtype)) continue;
      nx_obj_disp_props props;
      UF_OBJ_ask_display_properties(o, &props);
      progress_debug("INFO : vis tag %d Type (%d, %d), Name '%s' Colour %d, on layer %d in view gco id %d\n",
                     static_cast<int>(o), type, subtype, name_of(o).c_str(), props.color, props.layer, view_id);
      found.push_back(o);
      if (type == UF_solid_type && subtype == UF_solid_body_subtype && UF_ASSEM_is_occurrence(o))
        body_occurrence(block, n, o, props.layer, &found);
    }
    // This must follow the loop above: a ditto that took its layer from a shown body is no longer
    // at 9999, so it is not listed again under its own id or given state 1.
    if (nx_read_options.use_assy_original_layer) original_layer_dittos(block, n, view_id, view_tag, mask, &found);
    dependent_objects(block, n, view_id, view_tag, vname, &found);
  } catch (const NXOpen::NXException& e) {
    std::cout << "ERROR : Exception thrown in 'list_vis_objects_in_view' for view tag " << static_cast<int>(view_tag)
              << " Message : " << e.Message() << " Code : " << e.ErrorCode() << "\n";
    // A failure part way drops the whole list, yet the result is still 0. Ditto layers and states
    // already written to the block stay there.
    found.clear();
  } catch (...) {
    std::cout << "ERROR : Unknown Exception thrown for View Tag " << static_cast<int>(view_tag) << "\n";
    found.clear();
  }
  hand_over(found, count, list);
  if (trace_on()) progress_debug("DEBG : End list_vis_objects_in_view [0]\n");
  return 0;
}

int list_vis_bodies_in_view(tag_t view_tag, const char* name, int* count, tag_t** list) {
  if (trace_on()) progress_debug("DEBG : Begin list_vis_bodies_in_view\n");
  *count = 0;
  *list = nullptr;
  const char* vname = name ? name : "";
  std::vector<tag_t> found;
  try {
    std::vector<tag_t> shown;
    fitted_work_view(view_tag, vname, &shown);
    progress_debug("INFO : Processing visible bodies in view '%s'\n", vname);
    for (const tag_t o : shown) {
      int type = 0, subtype = 0;
      if (UF_OBJ_ask_type_and_subtype(o, &type, &subtype) != 0 || !is_view_vis_type_ug(type, subtype) ||
          type != UF_solid_type || subtype != UF_solid_body_subtype)
        continue;
      // A body that belongs to the part itself is listed under its own tag; the steps below are
      // for occurrences.
      if (!UF_ASSEM_is_occurrence(o)) {
        progress_debug("INFO : Body  tag %d Type (%d, %d)\n", static_cast<int>(o), type, subtype);
        found.push_back(o);
        continue;
      }
      // Occurrences are replaced by their prototype, and repeats are not removed: two shown
      // occurrences of body 900 put 900 in the list twice.
      const tag_t proto = UF_ASSEM_ask_prototype_of_occ(o);
      int ptype = 0, psub = 0;
      UF_OBJ_ask_type_and_subtype(proto, &ptype, &psub);
      progress_debug("INFO : Body occ  tag %d (%d) Type (%d, %d)\n", static_cast<int>(proto), static_cast<int>(o),
                     ptype, psub);
      int promotion = 0;
      tag_t down = NULL_TAG;
      if (proto != NULL_TAG) UF_OBJ_is_object_a_promotion(proto, &promotion);
      // The mapping runs only for a promotion. If it fails or gives a null tag, the promoted
      // body's own tag is listed instead.
      if (promotion &&
          report_uf_error("UF_MODL_prom_map_object_down", UF_MODL_prom_map_object_down(proto, &down)) == 0 &&
          down != NULL_TAG) {
        progress_debug("INFO : Body occ tag %d is a promotion (tag %d)\n", static_cast<int>(o), static_cast<int>(down));
        found.push_back(down);
      } else {
        found.push_back(proto);
      }
    }
    progress_info("INFO : there are %d visible bodies in view '%s'\n", static_cast<int>(found.size()), vname);
  } catch (const NXOpen::NXException& e) {
    std::cout << "ERROR : Exception thrown in 'list_vis_bodies_in_view' for view tag " << static_cast<int>(view_tag)
              << " Message : " << e.Message() << " Code : " << e.ErrorCode() << "\n";
    found.clear();
  } catch (...) {
    std::cout << "ERROR : Unknown Exception thrown for View Tag " << static_cast<int>(view_tag) << "\n";
    found.clear();
  }
  hand_over(found, count, list);
  if (trace_on()) progress_debug("DEBG : End list_vis_bodies_in_view\n");
  return 0;
}
