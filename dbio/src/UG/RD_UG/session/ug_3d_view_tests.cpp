/*
 * Answers questions about a part's 3D views by asking NX, and records the part's layer status on
 * its GCO entity. Both view tests may make the view the displayed one, so they can change session
 * state: the standard-view test does it when asked to check, the section test inside an undo mark.
 * The layer scan adds to the caller's flags array without clearing it, so results can gather over
 * several calls.
 */
#include "dbio/src/UG/RD_UG/session/ug_3d_view_tests.h"

#include <cstring>
#include <iostream>
#include <string>
#include <strings.h>

#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/session/ug_work_view.h"
#include "dbio/src/UG/session/ug_listing.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/uf.h"

namespace {

constexpr int kViewType = 60;
constexpr int kDraftingEntity = 25;
constexpr int kDimension = 26;
constexpr int32_t kPartLaymask = 20150422;

bool trace_on() { return ug_read_state.trace != 0; }

bool std_name(const char* name) {
  static const char* k_any_case[] = {"Back", "Bottom", "Front", "Left", "Right", "Top", "Isometric"};
  if (!name) return false;
  for (const char* n : k_any_case)
    if (strcasecmp(name, n) == 0) return true;
  return std::strcmp(name, "Trimetric") == 0;
}

// Whether the view shows a drafting entity or a dimension among objects of `kind`.
bool shows_annotation(tag_t view, int kind) {
  // NULL_TAG starts the cycle, and each call goes on from the tag the previous one left in o;
  // NULL_TAG coming back means there are no more objects.
  tag_t o = NULL_TAG;
  while (UF_VIEW_cycle_objects(view, kind, &o) == 0 && o != NULL_TAG) {
    int type = 0, subtype = 0;
    if (UF_OBJ_ask_type_and_subtype(o, &type, &subtype) == 0 &&
        (type == kDraftingEntity || type == kDimension))
      return true;
  }
  return false;
}

}  // namespace

int is_a_std_view(tag_t view, const char* name, int check) {
  if (trace_on()) progress_debug("DEBG : Begin is_a_std_view\n");
  int result = std_name(name) ? 1 : 0;
  // The annotation check can only turn a 1 into 0. A view whose name is not a standard one is
  // never displayed here.
  if (result == 1 && check == 1 && view != NULL_TAG) {
    make_displayed_view(view, name);
    if (shows_annotation(view, UF_VIEW_VISIBLE_OBJECTS) ||
        shows_annotation(view, UF_VIEW_DEPENDENT_OBJECTS))
      result = 0;
  }
  if (trace_on()) progress_debug("DEBG : End is_a_std_view [%d]\n", result);
  return result;
}

int get_visible_layers_in_3d_views(tag_t part, int flags[257]) {
  progress_debug("INFO : Cycling 3D views for layer status\n");
  tag_t view = NULL_TAG;
  while (UF_OBJ_cycle_objs_in_part(part, kViewType, &view) == 0 && view != NULL_TAG) {
    char name[NXK_TEXT_BUFSIZE] = {};
    // Unnamed views are passed over because uc6446 is asked by view name, not by tag.
    if (UF_OBJ_ask_name(view, name) != 0 || !name[0]) continue;
    int mode = 0, mask[NXK_MAX_LAYER] = {};
    if (const int st = uc6446(name, &mode, mask)) {
      progress_info("Error %d from uc6446 (layer mask) view %s (in get_visible_layers_in_3d_views)\n",
                    st, name);
      continue;
    }
    if (mode != 2) continue;
    // mask counts from 0 and flags by layer number: mask[0] sets flags[1] and mask[255] sets
    // flags[256], the last of the 257 entries. The bound of 256 keeps the write inside flags
    // whatever NXK_MAX_LAYER is.
    for (int i = 0; i < NXK_MAX_LAYER && i < 256; ++i)
      if (mask[i] == 1) flags[i + 1] = 1;
  }
  return 0;
}

int is_a_section_view(tag_t view) {
  int found = 0;
  try {
    NXOpen::Session* session = NXOpen::Session::GetSession();
    // The mark has to come before the view is displayed, so that the undo below takes the display
    // change back once the listing has been read.
    session->SetUndoMark(NXOpen::Session::MarkVisibilityVisible, "Start");
    char name[NXK_TEXT_BUFSIZE] = {};
    UF_OBJ_ask_name(view, name);
    make_displayed_view(view, name);
    std::string value;
    if (ask_object_detail_ug(view, "Lightweight Section View", &value) == 1 ||
        ask_object_detail_ug(view, "SECTION VIEW INPUT", &value) == 1)
      found = 1;
    session->UndoLastNVisibleMarks(1);
  } catch (const NXOpen::NXException& e) {
    std::cout << "ERROR : Exception thrown in 'is_a_section_view' for tag " << view
              << " Message : " << e.Message() << " Code : " << e.ErrorCode() << std::endl;
  } catch (...) {
    std::cout << "ERROR : Unknown Exception thrown for View (is a section) Tag " << view
              << std::endl;
  }
  return found;
}

int add_part_laymask_attr(gco_block* block, int gco_id, int count, const int* values) {
  const gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !s->header || (s->header->type != GCO_DESIGN && s->header->type != GCO_DETAIL))
    return -1;
  // An attribute already there is left as it is, so a second call does not replace the first
  // call's values.
  if (has_attr_code(block, gco_id, kPartLaymask) != 0) return 1;
  return add_int_arr_attribute_u(block, gco_id, kPartLaymask, "QV_GCO_PART_LAYMASK", count,
                                 values);
}
