/*
 * Creates NX drawings from GCO drawings and named modelling views from GCO views, and opens the
 * drawing a drawing-realm entity belongs to. Each NX name is mapped and upper-cased the same way,
 * so a drawing created here can be retrieved later by recomputing its name. The name of the view
 * in hand goes into a shared string, which add_member_view_ug reads to find the modelling view it
 * has to place. Failures are logged, mostly raise the run's write status, and come back as a
 * non-zero status.
 */
#include "dbio/src/UG/drafting/drawings/ug_drawings.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dbio/src/UG/drafting/drawings/ug_member_views.h"
#include "dbio/src/UG/drafting/ug_pmi_data.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/assembly/ug_sub_parts.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/drawing.h"
#include "gco/records/view.h"
#include "gco/view_ops.h"
#include "platform/nxopen/uf.h"

namespace {

// Raises the run's write status and passes the status through, so an error exit is a single return
// statement.
int fail(int status) {
  run_status.write_status = 1;
  return status;
}

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char above 127 can have.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The visible layers and entity types of a drawing or view, ten to a line.
void list_visible(gco_block* block, int gco_id) {
  // The layers and the entity types share this loop and differ only in range and in the test
  // passed as visible.
  auto list = [](const char* title, int first, int last, auto visible) {
    progress_debug("%s", title);
    int n = 0;
    std::string line;
    for (int i = first; i <= last; ++i) {
      if (!visible(i)) continue;
      line += util_format(" %d", i);
      if (++n % 10 == 0) line += "\n    ";
    }
    progress_debug("%s\n", line.c_str());
  };
  list("<DIAGS> - visible layers are :-\n    ", 1, NXK_MAX_LAYER,
       [&](int l) { return is_layer_visible_in_view(block, gco_id, l) == 1; });
  // Only a result of 0 counts as shown; the -1 for a slot that is neither drawing nor view lists
  // nothing.
  list("<DIAGS> - visible ent types are :-\n    ", 0, 255,
       [&](int t) { return is_ent_type_erased_in_view(block, gco_id, t) == 0; });
}

}  // namespace

// Callers assign through the returned reference, so a reference or c_str() kept from here follows
// later changes. Copy the string if the old name is still needed, as add_member_view_ug does.
std::string& ug_current_view_name() {
  static std::string name;
  return name;
}

// add_member_view_ug increments this after each successful import and uses the new value as the
// "@n" suffix of the member view's name.
int& ug_member_view_count() {
  static int count = 0;
  return count;
}

// A null name is treated as empty. Creation and retrieval both go through this mapping; if one of
// them used another, uc6494 would be given a name that was never created.
std::string ug_drawing_nx_name(const char* drawing) {
  std::string name = drawing ? drawing : "";
  fix_name_chars_ug(name);
  return upper(name);
}

// Layers count from 1 and the array from 0, so layer 1 is flags[0]. Every entry is written, and
// any answer other than 1 becomes 0.
void ug_layer_flags(gco_block* block, int gco_id, int flags[NXK_MAX_LAYER]) {
  for (int n = 1; n <= NXK_MAX_LAYER; ++n) flags[n - 1] = is_layer_visible_in_view(block, gco_id, n) == 1;
}

// Takes the mask from the view or the drawing record, then tests one bit, where a set bit means
// shown and a clear bit means erased.
int is_ent_type_erased_in_view(gco_block* block, int gco_id, int entity_type) {
  const gco_slot* s = gco_slot_at(block, gco_id);
  const int type = s && s->header && s->record ? s->header->type : -1;
  const uint16_t* mask = nullptr;
  int count = 0;
  if (type == GCO_VIEW) {
    const auto* v = static_cast<const gco::view*>(s->record);
    mask = v->entity_mask;
    count = v->entity_mask_count;
  } else if (type == GCO_DRAWING) {
    const auto* d = static_cast<const gco::drawing*>(s->record);
    mask = d->entity_mask;
    count = d->entity_mask_count;
  } else {
    progress_error("Error - wrong GCO type for entity type visibility check\n");
    return -1;
  }
  // Without a mask, or for a type the mask does not reach, nothing is erased.
  if (!mask || entity_type < 0 || entity_type >= count) return 0;
  unsigned char bytes[2];
  std::memcpy(bytes, &mask[entity_type / 16], 2);  // the mask's bytes in memory order
  // Within each byte the highest bit is the lowest type. Type 19 is in word 1, byte (19 / 8) % 2 =
  // 0, and is shifted down by 7 - 3 = 4.
  return ((bytes[(entity_type / 8) % 2] >> (7 - entity_type % 8)) & 1) ? 0 : 1;
}

// Fills the NX drawing description from the GCO record, creates the drawing, then sets the layers
// on its sheet view. The tag is set as soon as the drawing exists, so a failure in the layer step
// still returns it.
int create_drawing_ug(const ug_entity_call& call, tag_t* tag) {
  *tag = 0;
  gco_block* block = call.block;
  gco_slot* s = gco_slot_at(block, call.gco_id);
  if (!s || !s->header || s->header->type != GCO_DRAWING || !s->record) return fail(-1);
  auto* d = static_cast<gco::drawing*>(s->record);
  const bool debug = ug_diagnostics_on();
  const bool diags = write_options.dim_diags != 0;
  if (debug && !diags) {
    progress_debug("layer mask count = %d\n", d->layer_mask_count);
    progress_debug("gco drawing id = %d\n", call.gco_id);
  }
  if (debug || diags) dump_gco_drawing(d);

  nx_drawing_info info;
  if (std::fabs(d->units - 1.0) <= 0.000001) {
    info.units = 1;
  } else if (std::fabs(d->units - 25.4) <= 0.000001) {
    info.units = 2;
  } else {
    progress_error("Error - Drawing units are not handled by UG\n");
    return fail(-1);
  }
  double height = d->extents.max_extent.y - d->extents.min_extent.y;
  double width = d->extents.max_extent.x - d->extents.min_extent.x;
  // A zero side may come from empty views, so these are removed and the extents read once more
  // before a standard sheet is chosen.
  if (height == 0.0 || width == 0.0) {
    remove_empty_views(block->slots, block->count);
    height = d->extents.max_extent.y - d->extents.min_extent.y;
    width = d->extents.max_extent.x - d->extents.min_extent.x;
  }
  if (height == 0.0 || width == 0.0) {
    info.size_state = info.units == 2 ? UF_DRAW_ENGLISH_SIZE : UF_DRAW_METRIC_SIZE;
    info.size_code = info.units == 2 ? 2 : 4;
  } else {
    info.size_state = UF_DRAW_CUSTOM_SIZE;
    info.height = height;
    info.width = width;
  }
  info.scale = 1.0;
  const ug_write_state_rec& ws = ug_write_state;
  // The first non-zero value wins: a setting of 0 with a seed value of 2 gives 2, and two zeros
  // give 1.
  info.projection_angle = ws.proj_angle_setting != 0 ? ws.proj_angle_setting
                          : ws.seed_proj_angle != 0  ? ws.seed_proj_angle
                                                     : 1;
  const std::string name = ug_drawing_nx_name(d->name);
  tag_t current = 0;
  UF_DRAW_ask_current_drawing(&current);
  tag_t drawing = 0;
  const int st = UF_DRAW_create_drawing(name.c_str(), &info, &drawing);
  if (st != 0) {
    report_uf_error("UF_DRAW_create_drawing", st);
    progress_error("Error - Cannot create UG drawing - return code %d\n", st);
    return fail(-1);
  }
  *tag = drawing;
  if (debug) {
    progress_debug("current dwg = '%d', (created dwg = '%d')\n", static_cast<int>(current),
                   static_cast<int>(drawing));
    progress_debug("drawing_info.size_state = %d\n", info.size_state);
    progress_debug("drawing_info.size.custom_size[0] = %f\n", info.height);
    progress_debug("drawing_info.size.custom_size[1] = %f\n", info.width);
    progress_debug("drawing_info.drawing_scale = %f\n", info.scale);
    progress_debug("drawing_info.units = %d\n", info.units);
    progress_debug("drawing_info.projection_angle = %d\n", info.projection_angle);
  }
  std::string& view = ug_current_view_name();
  // The layer mask is set by view name, so the sheet view's name is built here: drawing PLATE has
  // the sheet view PLATE@0.
  view = name + "@0";
  int flags[NXK_MAX_LAYER];
  ug_layer_flags(block, call.gco_id, flags);
  if (debug) {
    progress_debug("<DIAGS> - (Drawing) View name is '%s'\n", view.c_str());
    list_visible(block, call.gco_id);
  }
  if (read_options.kwq) {
    const char* pattern = std::getenv("QVL_PATTERN_LAYER");
    const int layer = pattern ? std::atoi(pattern) : 0;
    // Text that is not a number becomes 0 through atoi and is ignored, like any layer out of
    // range. A layer that is already visible causes no message.
    if (layer >= 1 && layer <= NXK_MAX_LAYER && !flags[layer - 1]) {
      flags[layer - 1] = 1;
      progress_error("<INFO> - Warning - Pattern layer %d invisible in drawing has been made visible\n", layer);
    }
  }
  if (debug) progress_debug("<INFO> - Setting Layer vis mask on view '%s'\n", view.c_str());
  const int ls = uc6447(view.c_str(), 2, flags);
  if (ls != 0) {
    progress_error("Error %d in setting Layer visibility Mask for view %s \n", ls, view.c_str());
    return fail(ls);
  }
  return 0;
}

// Reads the six settings, changes them in memory and writes all six back only if something
// changed.
int apply_view_settings_env_ug(const char* view_name) {
  int settings[6] = {};
  int st = uc6444(view_name, settings);
  if (st != 0) {
    progress_error("Error in reading work view settings- %d\n", st);
    return st;
  }
  bool changed = false;
  if (const char* env = std::getenv("QVC_UG_VIEW_SETTINGS")) {
    static constexpr int kMax[6] = {6, 2, 2, 2, 2, 3};
    // The position in the string selects the setting. With "1x3" the first setting becomes 1, the
    // x is skipped, and the 3 is ignored because the third setting goes no higher than 2.
    for (int i = 0; i < 6 && env[i]; ++i) {
      if (!std::isdigit(static_cast<unsigned char>(env[i]))) continue;
      const int digit = env[i] - '0';
      if (digit < 1 || digit > kMax[i] || digit == settings[i]) continue;
      settings[i] = digit;
      changed = true;
    }
  }
  // Only the presence of the variable counts, not its value. It comes after the digits and so
  // overrides the fifth one.
  if (std::getenv("QVC_UG_SILHOUETTE_OFF")) {
    settings[4] = 2;
    changed = true;
  }
  if (!changed) return 0;
  st = uc6445(view_name, settings);
  if (st != 0) {
    progress_error("Error in setting work view settings- %d\n", st);
    return st;
  }
  st = uc6444(view_name, settings);
  if (st != 0) {
    progress_error("Error in reading new work view settings- %d\n", st);
    return st;
  }
  return 0;
}

// Works on the current work view: names it, orients it, fits it, saves it, and makes it the work
// view again under its new name. The tag of a modelling view is set only once that has succeeded.
int define_drawing_view_ug(const ug_entity_call& call, tag_t* tag) {
  *tag = 0;
  gco_block* block = call.block;
  gco_slot* s = gco_slot_at(block, call.gco_id);
  if (!s || !s->header || s->header->type != GCO_VIEW || !s->record) return fail(-1);
  auto* v = static_cast<gco::view*>(s->record);
  const bool debug = ug_diagnostics_on();
  const bool diags = write_options.dim_diags != 0;
  if (debug && !diags) {
    progress_debug("layer mask count = %d\n", v->layer_mask_count);
    progress_debug("gco view id = %d\n", call.gco_id);
  }
  if (diags) dump_gco_view(v);
  if (v->view_type == 1) {
    if (create_section_view_ug(block, call.count, call.gco_id, tag) == 0) return 0;
    // From here on the record is an ordinary view, so the steps below and later readers of
    // view_type do not treat it as a section.
    v->view_type = 0;
  }
  char layout[NXK_TEXT_BUFSIZE] = "";
  char work[NXK_TEXT_BUFSIZE] = "";
  int st = uc6466(layout, work);
  if (st != 0) {
    progress_error("Error in reading layout and work view names- %d\n", st);
    return fail(-1);
  }
  progress_info("Current work view name is %s\n", work);
  // add_member_view_ug works in display state 2, so the modelling state is set again before the
  // view is touched.
  st = UF_DRAW_set_display_state(1);
  if (st != 0) {
    progress_error("Error in setting modelling mode- %d\n", st);
    return fail(-1);
  }
  std::string name = std::string(v->name ? v->name : "") + "_D";
  progress_debug("DEBUG : converting view '%s'\n", name.c_str());
  name = ug_drawing_nx_name(name.c_str());
  progress_debug("DEBUG : converted view '%s'\n", name.c_str());
  // The limit leaves room for the member view suffix: 27 characters plus "@" and two digits make
  // the 30 that add_member_view_ug warns about. A name of 32 characters becomes 13 + 13 = 26.
  if (name.size() > 27) {
    progress_info("INFO : view name '%s' too long\n", name.c_str());
    name = name.substr(0, 13) + name.substr(name.size() - 13);
    progress_info("INFO : view name shortened to '%s'\n", name.c_str());
  }
  ug_current_view_name() = name;
  const char* vn = name.c_str();
  st = uc6450("", vn, 0, 0);
  if (st != 0) {
    progress_error("Error in renaming drawing view - %d\n", st);
    return fail(-1);
  }
  const double rows[6] = {v->model_to_draw[0][0], v->model_to_draw[0][1], v->model_to_draw[0][2],
                          v->model_to_draw[1][0], v->model_to_draw[1][1], v->model_to_draw[1][2]};
  st = uc6434(vn, 4, 0, rows);
  if (st != 0) {
    progress_error("Error in defining drawing view - %d\n", st);
    return fail(-1);
  }
  double centre[3] = {0, 0, 0};
  double scale = 1.0;
  st = uc6430(vn, centre, &scale);
  if (st != 0) {
    progress_error("Error in reading drawing view scale and centre - %d\n", st);
    return fail(-1);
  }
  st = uc6431(vn, centre, scale);
  if (st != 0) {
    progress_error("Error in setting drawing view scale - %d\n", st);
    return fail(-1);
  }
  // The result is not checked: a failure is logged and the view is completed with the settings it
  // has.
  apply_view_settings_env_ug(vn);
  st = uc6432(vn, 1);
  if (st != 0) {
    progress_error("Error %d in auto max/min view - %s\n", st, vn);
    return fail(-1);
  }
  // Saved again after the orientation, settings and fit, so that the stored view contains them.
  st = uc6450(vn, "", 0, 0);
  if (st != 0) {
    progress_error("Error in re-saving drawing view - %d\n", st);
    return fail(-1);
  }
  tag_t view = 0;
  st = UF_VIEW_ask_tag_of_view_name(vn, &view);
  if (st != 0 || view == 0) {
    char message[NXK_TEXT_BUFSIZE];
    progress_error("Error in getting view tag for view %s\n", vn);
    progress_error("Error code %d, %s\n", st, uf_fail_text(st, message));
    return fail(-1);
  }
  st = uc6449(vn);
  if (st != 0) {
    progress_error("Error %d in setting work view %d \n", st, static_cast<int>(view));
    return fail(-1);
  }
  *tag = view;
  int flags[NXK_MAX_LAYER];
  ug_layer_flags(block, call.gco_id, flags);
  if (debug) {
    progress_debug("<DIAGS> - View name is '%s'\n", vn);
    list_visible(block, call.gco_id);
    progress_debug("<INFO> - Setting Layer vis Mask on view '%s'\n", vn);
  }
  st = uc6447(vn, 2, flags);
  if (st != 0) {
    progress_error("Error %d in setting Layer visibility Mask for view %d \n", st, call.gco_id);
    return fail(-1);
  }
  return 0;
}

// Finds the drawing whose number equals the entity's realm_id and retrieves it by its NX name.
// Entities outside the drawing realm return 0 with no drawing opened.
int open_entity_drawing_ug(gco_block* block, int gco_id, int* drawing_id) {
  *drawing_id = -1;
  const gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !s->header || s->header->realm != 'd') return 0;
  const int owner = s->header->realm_id;
  // Returns the slot index of the first match, not the drawing's number. Slots with a negative id
  // are passed over.
  auto find = [&](int offset) {
    for (int i = 0; i < block->count; ++i) {
      const gco_slot& d = block->slots[i];
      if (d.id < 0 || !d.header || d.header->type != GCO_DRAWING || !d.record) continue;
      if (static_cast<const gco::drawing*>(d.record)->number + offset == owner) return i;
    }
    return -1;
  };
  int found = find(0);
  // The second search accepts owners numbered 100000 higher: owner 100003 then matches drawing 3.
  // An exact match always comes first.
  if (found < 0 && read_options.kwq) found = find(100000);
  if (found < 0) {
    progress_error("Error - Cannot find Drawing for Entity %d\n", gco_id);
    return fail(-1);
  }
  *drawing_id = found;
  const auto* d = static_cast<const gco::drawing*>(block->slots[found].record);
  const std::string name = ug_drawing_nx_name(d->name);
  const int st = uc6494(name.c_str());
  if (st != 0) {
    progress_error("Error %d in retrieving drawing %s\n", st, name.c_str());
    return fail(-1);
  }
  return 0;
}
