/*
 * Refreshes the drawings of a part, finds the default view that a block names and lays that view
 * out in the part. Drawings are walked one by one, and update_drawing deals with those NX reports
 * as out of date. The default view comes from two attributes of a slot, and the name found can
 * then go to set_model_view_layout, which retrieves a layout, sets the view and rewrites its
 * clipping. Most NX failures are logged and the work goes on, so the return values need reading
 * with care.
 */
#include "dbio/src/UG/ug_master_model.h"

#include <cstring>
#include <vector>

#include "dbio/src/UG/ug_report.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"

namespace {

// The attributes find_default_view looks for: the first holds the view name as text, the second
// the view as an integer.
constexpr int kDefViewName = 20150213;
constexpr int kDefViewHeid = 20150216;

void auto_update_line(const char* lead, tag_t view, const char* name, int on) {
  progress_info("%s%d '%s' is %sauto update\n", lead, static_cast<int>(view), name, on ? "" : "NOT ");
}

// The views of an out-of-date drawing switched to automatic update, then updated. 0, or
// the status that ends the walk.
int update_drawing(tag_t drawing, const char* name) {
  progress_info("<INFO> - draw '%s' is out of date\n", name);
  int n = 0;
  tag_t* views = nullptr;
  int s = UF_DRAW_ask_views(drawing, &n, &views);
  if (s) {
    report_uf_error("UF_DRAW_ask_views", s);
    return s;
  }
  progress_info("<INFO> - draw '%s' has %d views\n", name, n);
  for (int i = 0; i < n; ++i) {
    char view_name[NXK_TEXT_BUFSIZE] = "";
    UF_OBJ_ask_name(views[i], view_name);
    int on = 0;
    report_uf_error("UF_DRAW_ask_auto_update", UF_DRAW_ask_auto_update(&on));
    auto_update_line("<INFO> -   view ", views[i], view_name, on);
    // A view that already reports automatic update needs no change; the others are switched on and
    // asked again, so that the log shows the result.
    if (on) continue;
    report_uf_error("UF_DRAW_set_auto_update", UF_DRAW_set_auto_update(1));
    report_uf_error("UF_DRAW_ask_auto_update", UF_DRAW_ask_auto_update(&on));
    auto_update_line("<INFO> -   (after set_update) view ", views[i], view_name, on);
  }
  UF_free(views);
  // The status of this update is logged but not returned: the drawing counts as updated, and a
  // failed view query above is what ends the caller's walk.
  if (report_uf_error("UF_DRF_update_views", UF_DRF_update_views(name, 0, "")) == 0)
    progress_info("<INFO> - All views updated\n");
  return 0;
}

}  // namespace

// Returns -1 when no drawing was handled, 0 when those met were current and 1 once one was
// updated. A failure ends the walk and keeps the result so far: a failure on the first drawing
// gives -1, one after an update gives 1.
int update_out_of_date_drawings(tag_t part) {
  int result = -1;
  const tag_t previous = UF_PART_ask_display_part();
  const bool switched = previous != part;
  // UF_DRAW_ask_drawings takes no part argument, so the requested part has to be the display part
  // before the walk starts.
  if (switched) {
    char name[NXK_PART_NAME_BUFSIZE] = "";
    UF_PART_ask_part_name(previous, name);
    progress_info("<INFO> - Previous part set (tag %d) = %s\n", static_cast<int>(previous), name);
    UF_PART_ask_part_name(part, name);
    progress_info("<INFO> - Requested part (tag %d) = %s\n", static_cast<int>(part), name);
    report_uf_error("UF_PART_set_display_part", UF_PART_set_display_part(part));
  }
  int n = 0;
  tag_t* drawings = nullptr;
  if (report_uf_error("UF_DRAW_ask_drawings", UF_DRAW_ask_drawings(&n, &drawings)) == 0) {
    progress_info("<INFO> - ndraw = %d\n", n);
    for (int i = 0; i < n; ++i) {
      int out_of_date = 0;
      if (report_uf_error("UF_DRAW_is_object_out_of_date",
                          UF_DRAW_is_object_out_of_date(drawings[i], &out_of_date)) != 0)
        break;
      char name[NXK_TEXT_BUFSIZE] = "";
      UF_OBJ_ask_name(drawings[i], name);
      if (!out_of_date) {
        progress_info("<INFO> - draw '%s' is NOT out of date\n", name);
        // Only -1 becomes 0, so a current drawing met after an updated one leaves the result at 1.
        if (result == -1) result = 0;
        continue;
      }
      if (update_drawing(drawings[i], name) != 0) break;
      result = 1;
    }
    UF_free(drawings);
    // The save names no part either, so it has to come before the display goes back to the
    // previous part.
    if (result == 1) report_uf_error("UF_PART_save", UF_PART_save());
  }
  // A previous tag of 0 means that no part was displayed, so there is nothing to return to.
  if (switched && previous) report_uf_error("UF_PART_set_display_part", UF_PART_set_display_part(previous));
  return result;
}

// Returns 1 when either attribute is present, even if its value could not be read. *name and *view
// are then left untouched, so the caller must give them start values.
int find_default_view(gco_block* block, int slot, std::string* name, int* view) {
  int found = 0;
  int index = 0;
  int count = 0;
  if (find_attr_by_code(block, slot, kDefViewName, &index) == 0) {
    found = 1;
    std::vector<std::string> texts;
    if (get_attribute_length(block, slot, index, &count) == 0 && count > 0 &&
        get_attr_texts(block, slot, index, &count, texts) == 0 && !texts.empty())
      *name = texts[0];
  }
  if (find_attr_by_code(block, slot, kDefViewHeid, &index) == 0) {
    found = 1;
    std::vector<int32_t> values;
    if (get_attribute_length(block, slot, index, &count) == 0 && count > 0) {
      values.resize(static_cast<size_t>(count));
      if (get_attr_ints(block, slot, index, &count, values.data()) == 0) *view = values[0];
    }
  }
  return found;
}

// Returns 0 or the last failure met after the layout is created, since a later failing step
// overwrites an earlier status. A null name is used as an empty one.
int set_model_view_layout(const char* view_name) {
  const char* view = view_name ? view_name : "";
  int state = 0;
  report_uf_error("UF_DRAW_ask_display_state", UF_DRAW_ask_display_state(&state));
  progress_info("<INFO> - State = %d\n", state);
  progress_info("Current state before part save = %d\n", state);
  if (state == 2) {
    if (const int s = UF_DRAW_set_display_state(1)) {
      progress_error("Error %d from UF_DRAW_set_display_state, setting modeling state\n", s);
      report_uf_error("UF_DRAW_set_display_state", s);
    }
  }
  char layout[NXK_TEXT_BUFSIZE] = "", work[NXK_TEXT_BUFSIZE] = "";
  if (const int s = uc6466(layout, work)) {
    progress_error("Error %d from uc6466\n", s);
  } else {
    progress_info("<INFO> - layout_name = '%s', work_name = '%s'\n", layout, work);
    const size_t len = std::strlen(work);
    if (len > 2 && std::strcmp(work + len - 2, "_D") == 0) progress_info("<INFO> - '%s' is a draw view\n", work);
  }
  int s = uc6460("ISO_LAYOUT", 1, view, 1, 1.0);
  if (s) {
    progress_error("Error %d from uc6460\n", s);
    // Status 14 is tolerated and the existing flow continues with the retrieval; any other status
    // returns before the view is changed.
    if (s != 14) return s;
  }
  s = uc6468("ISO_LAYOUT", 1, 1.0);
  if (s) {
    progress_error("Error %d from uc6468\n", s);
  } else if ((s = uc6449(view)) != 0) {
    progress_error("Error %d from uc6449, setting view to '%s'\n", s, view);
  }
  int status[2] = {0, 0};
  double distance[2] = {0.0, 0.0};
  if (const int c = uc6436(view, status, distance)) {
    s = c;
    progress_error("Error %d from uc6436, reading  view clipping\n", c);
    // The distances are passed to uc6437 below even after a failed read, so they are cleared here.
    distance[0] = distance[1] = 0.0;
  } else {
    progress_info("<INFO> - clip status front = %d, back = %d\n", status[0], status[1]);
    progress_info("<INFO> - clip dist front = %f, back = %f\n", distance[0], distance[1]);
  }
  const int automatic[2] = {3, 3};
  if (const int c = uc6437(view, automatic, distance)) {
    s = c;
    progress_error("Error %d from uc6437, setting  view clipping\n", c);
  }
  if (const int c = uc6432(view, 1)) {
    s = c;
    progress_error("Error %d from uc6432, setting auto max/min view\n", c);
  }
  return s;
}

// When the lookup of "Dummy" fails, its status is returned and nothing is deleted.
int delete_dummy_view_ug() {
  tag_t view = 0;
  if (const int s = UF_VIEW_ask_tag_of_view_name("Dummy", &view)) return s;
  return UF_VIEW_delete(view);
}
