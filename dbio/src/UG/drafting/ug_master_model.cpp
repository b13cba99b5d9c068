#include "dbio/src/UG/drafting/ug_master_model.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "dbio/src/UG/assembly/ug_assembly_walks.h"
#include "dbio/src/UG/drafting/ug_drawing_contents.h"
#include "dbio/src/UG/drafting/ug_drawing_ids.h"
#include "dbio/src/UG/session/ug_output_files.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_session.h"
#include "dbio/src/UG/assembly/ug_sub_parts.h"
#include "dbio/src/UG/drafting/ug_title_block.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"

namespace {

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
    if (on) continue;
    report_uf_error("UF_DRAW_set_auto_update", UF_DRAW_set_auto_update(1));
    report_uf_error("UF_DRAW_ask_auto_update", UF_DRAW_ask_auto_update(&on));
    auto_update_line("<INFO> -   (after set_update) view ", views[i], view_name, on);
  }
  UF_free(views);
  if (report_uf_error("UF_DRF_update_views", UF_DRF_update_views(name, 0, "")) == 0)
    progress_info("<INFO> - All views updated\n");
  return 0;
}

}  // namespace

int update_out_of_date_drawings(tag_t part) {
  int result = -1;
  const tag_t previous = UF_PART_ask_display_part();
  const bool switched = previous != part;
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
        if (result == -1) result = 0;
        continue;
      }
      if (update_drawing(drawings[i], name) != 0) break;
      result = 1;
    }
    UF_free(drawings);
    if (result == 1) report_uf_error("UF_PART_save", UF_PART_save());
  }
  if (switched && previous) report_uf_error("UF_PART_set_display_part", UF_PART_set_display_part(previous));
  return result;
}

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

int delete_dummy_view_ug() {
  tag_t view = 0;
  if (const int s = UF_VIEW_ask_tag_of_view_name("Dummy", &view)) return s;
  // The last finished 3D view leaves Dummy the work view, which NX deletes not.
  tag_t work = 0;
  if (view != 0 && UF_VIEW_ask_work_view(&work) == 0 && work == view && uc6449("Trimetric") != 0) uc6449("Isometric");
  return UF_VIEW_delete(view);
}

// ---- master-model mode ----

std::time_t ug_date_stamp_clock = 0;

int date_stamp(char buffer[9]) {
  const std::time_t now = ug_date_stamp_clock ? ug_date_stamp_clock : std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(buffer, 9, "%Y%m%d", &local);
  return 0;
}

namespace {

struct mm_run {
  bool one_part = false;
  bool debug = false;
  int last = 0;  // the last status
  bool abort = false;
  // Trace lines: with QVL_DEBUG only; information lines, debug lines in the one-part layout.
  void trace(const std::string& line) const {
    if (!debug) return;
    if (one_part)
      progress_debug("%s", line.c_str());
    else
      progress_info("%s", line.c_str());
  }
  // A line that is information in the per-drawing layout, an error or a warning in the
  // one-part layout.
  void note(bool as_error, const std::string& line) const {
    if (!one_part)
      progress_info("%s", line.c_str());
    else if (as_error)
      progress_error("%s", line.c_str());
    else
      progress_warn("%s", line.c_str());
  }
  // Reports a failing labelled call; true when it failed.
  bool failed(const char* label, int status) {
    last = status;
    return report_uf_error(label, status) != 0;
  }
};

void trace_tags(mm_run& r, const std::vector<tag_t>& tags, size_t n) {
  if (!r.debug) return;
  std::string line;
  for (size_t i = 0; i < n; ++i) {
    line += std::to_string(static_cast<int>(tags[i]));
    line += (i + 1) % 10 == 0 || i + 1 == n ? '\n' : ' ';
  }
  r.trace(line);
}

void export_options_of(int option, nx_export_options* o) {
  o->new_part = 0;
  switch (option) {
    case 1: o->params_mode = 2, o->expression_mode = 0; break;
    case 2: o->params_mode = 2, o->expression_mode = 1; break;
    case 3: o->params_mode = 0, o->expression_mode = 1; break;
    case 4: o->params_mode = 1, o->expression_mode = 0; break;
    case 5: o->params_mode = 1, o->expression_mode = 1; break;
    default: o->params_mode = 0, o->expression_mode = 0; break;
  }
}

void set_drawing_display(mm_run& r) {
  int state = 0;
  UF_DRAW_ask_display_state(&state);
  if (state != 1) return;
  if (const int s = UF_DRAW_set_display_state(2)) {
    r.note(true, util_format("INFO> - Error %d setting draw state\n", s));
    report_uf_error("UF_DRAW_set_display_state", s);
  }
}

// The view display of a drawing's member views, as the drawing part gets it.
void views_display(mm_run& r, const char* drawing_name, tag_t drawing) {
  int n = 0;
  tag_t* views = nullptr;
  if (r.failed("UF_DRAW_ask_views", UF_DRAW_ask_views(drawing, &n, &views))) return;
  r.trace(util_format("<INFO> - Alternate - exp dwg '%s' has %d views\n", drawing_name, n));
  set_drawing_display(r);
  for (int i = 0; i < n; ++i) {
    char name[NXK_TEXT_BUFSIZE] = "";
    report_uf_error("UF_OBJ_ask_name for view tag", UF_OBJ_ask_name(views[i], name));
    progress_debug("INFO : exp_view_name = '%s'\n", name);
    set_view_display_ug(views[i], name, 0);
  }
  UF_free(views);
}

struct mm_master {
  tag_t part = 0;
  int units = 1;
  std::string fspec, top_name, master_name;
  std::vector<tag_t> drafting;
  std::vector<group_record> groups;
  int export_groups = 0, regroups = 0;
  std::vector<colour_entry> colours;
  layer_table vis{};
  layer_table statuses{};
  bool vis_file = false;
  int assy_layer = -1;
  nx_export_options options;
};

// The drawing part: created with the master as its component, blanked and saved; the
// master is the display part again. 0 or the failing status (r.abort).
int make_drawing_part(mm_run& r, const mm_master& m, const std::string& part_name, tag_t* dpart,
                      bool* seed_sheet) {
  const std::string file = part_name + ".prt";
  // Written beside its target until the run ends: no part places a drawing part.
  r.last = open_target_part_ug(part_name.c_str(), UG_DRAWING_PART, m.units, false, dpart, true);
  if (r.last != 0) {
    progress_error("ERROR : creation of new part (%s)\n", part_name.c_str());
    r.abort = true;
    return r.last;
  }
  if (!r.one_part) {
    int n = 0;
    tag_t* drawings = nullptr;
    if (!r.failed("UF_DRAW_ask_drawings", UF_DRAW_ask_drawings(&n, &drawings)) && n > 0) {
      r.trace(util_format("<INFO> - Seed part contains %d drawings\n", n));
      for (int i = 0; i < n; ++i) {
        char name[NXK_TEXT_BUFSIZE] = "";
        report_uf_error("UF_OBJ_ask_name", UF_OBJ_ask_name(drawings[i], name));
        r.trace(util_format("<INFO> - Draw %d, tag %d, name '%s'\n", i + 1, static_cast<int>(drawings[i]), name));
        if (std::strcmp(name, "SHT1") == 0) *seed_sheet = true;
      }
    }
    UF_free(drawings);
  }
  r.trace(util_format("<INFO> - New part (tag %d) '%s' created successfully\n", static_cast<int>(*dpart), file.c_str()));
  if ((r.abort = r.failed("Setting dwg file to display part", UF_PART_set_display_part(*dpart)))) return r.last;
  const double origin[3] = {0, 0, 0}, rows[6] = {1, 0, 0, 0, 1, 0};
  tag_t instance = 0;
  nx_load_status st;
  r.last = UF_ASSEM_add_part_to_assembly(*dpart, m.fspec.c_str(), "", m.master_name.c_str(), origin, rows,
                                         m.assy_layer, &instance, &st);
  UF_PART_free_load_status(&st);
  if ((r.abort = report_uf_error("adding master part to assembly", r.last) != 0)) return r.last;
  r.trace(util_format("<INFO> - Master part '%s' successfully added as component\n", m.fspec.c_str()));
  blank_marked_objects(*dpart);
  const std::string label = "saving part '" + file + "'";
  if ((r.abort = r.failed(label.c_str(), UF_PART_save()))) return r.last;
  r.trace(util_format("<INFO> - New part '%s' saved successfully\n", file.c_str()));
  r.abort = r.failed("Setting master part to display part", UF_PART_set_display_part(m.part));
  return r.last;
}

// Exports the first n tags into the drawing part. A failure turns *delete off; 641075 lists
// the objects that cannot go, any other status the whole list and (one part per drawing)
// aborts.
void export_tags(mm_run& r, const std::string& part_name, const std::vector<tag_t>& tags, int n,
                 const nx_export_options& options, bool* delete_flag) {
  if (n <= 0) return;
  // Into the loaded drawing part, which has its work name while the run lasts.
  const std::string work = work_of_target_part_ug(part_name);
  const int s = UF_PART_export_with_options(work.c_str(), n, tags.data(), &options);
  r.last = s;
  if (s == 0) return;
  report_uf_error("calling UF_PART_export_with_options", s);
  *delete_flag = false;
  // What the drawing part should hold is not all there: the write is incomplete.
  run_status.write_status = 1;
  for (int i = 0; i < n; ++i) {
    int type = 0, subtype = 0, transferable = 1;
    const int st = UF_OBJ_ask_type_and_subtype(tags[static_cast<size_t>(i)], &type, &subtype);
    if (s == NXK_ERR_NOT_TRANSFERABLE) {
      UF_OBJ_is_type_transferable(type, &transferable);
      if (!transferable)
        progress_info("<INFO> - Object '%d', type '%d' (subtype %d) is not transferable\n",
                      static_cast<int>(tags[static_cast<size_t>(i)]), type, subtype);
      continue;
    }
    if (i == 0) progress_info("<INFO> - export_tags :\n");
    progress_info("<INFO> - Object[%d] '%d', type '%d' (subtype %d), status = %d\n", i,
                  static_cast<int>(tags[static_cast<size_t>(i)]), type, subtype, st);
  }
  if (s != NXK_ERR_NOT_TRANSFERABLE && !r.one_part) r.abort = true;
}

// The drawing part finished: layers, colours, its drawings' view display (and, one part per
// drawing, the kept drawing as "SHT1", the others deleted, patterns and attributes), views
// updated, groups made again, saved and closed; the master the display part again.
void finish_drawing_part(mm_run& r, const mm_master& m, tag_t dpart, const std::string& part_name,
                         const std::string& master_drawing, bool seed_sheet, part_attr_list* attrs) {
  const std::string file = part_name + ".prt";
  if ((r.abort = r.failed("Setting dwg file to display part", UF_PART_set_display_part(dpart)))) return;
  set_layer_status_from_list(std::vector<int>(m.statuses.begin(), m.statuses.end()));
  if (!m.colours.empty()) set_colour_table(m.colours, static_cast<int>(m.colours.size()));
  r.trace(util_format("<INFO> - Tag of display part is %d\n", static_cast<int>(dpart)));
  tag_t kept = 0;
  std::string kept_name;
  tag_t d = 0;
  int s = UF_OBJ_cycle_objs_in_part(dpart, UF_drawing_type, &d);
  if ((r.abort = r.failed("UF_OBJ_cycle_objs_in_part - first exp drawing", s))) return;
  while (d) {
    char name[NXK_TEXT_BUFSIZE] = "";
    if ((r.abort = r.failed("UF_OBJ_ask_name", UF_OBJ_ask_name(d, name)))) return;
    views_display(r, name, d);
    if (r.one_part && m.vis_file) set_drawing_layer_visibility(m.vis);
    const bool sht1 = std::strcmp(name, "SHT1") == 0;
    if (!r.one_part &&
        ((name == master_drawing && !sht1) || (sht1 && master_drawing == "SHT1" && !seed_sheet) ||
         std::strncmp(name, "SHT1_", 5) == 0)) {
      kept = d;
      kept_name = name;
    }
    const tag_t here = d;
    s = UF_OBJ_cycle_objs_in_part(dpart, UF_drawing_type, &d);
    if (s) {
      report_uf_error("UF_OBJ_cycle_objs_in_part - next exp drawing", s);
      d = 0;
    }
    if (!r.one_part && name != master_drawing && std::strncmp(name, "SHT1", 4) != 0) {
      r.trace(util_format("<INFO> - deleting dwg '%s', tag %d\n", name, static_cast<int>(here)));
      r.failed("deleting dwg", UF_OBJ_delete_object(here));
    }
  }
  if (!r.one_part) {
    r.last = rename_drawing_sht1(dpart, kept_name, kept);
    if ((r.abort = r.last != 0)) return;
    if (m.vis_file) set_drawing_layer_visibility(m.vis);
    const char* patt = std::getenv("QV_MIGRATE_PATT_MAP_FILE");
    if (read_options.kwq && patt) migrate_patterns(patt, kept);
    if (!attrs->empty()) {
      set_part_attrs(dpart, *attrs);
      attrs->clear();
    }
  }
  update_out_of_date_drawings(dpart);
  if (m.regroups > 0) {
    r.trace(util_format("<INFO> - Re-grouping objects\n"));
    regroup_objects(dpart, m.groups, m.regroups);
  }
  int state = 0;
  UF_DRAW_ask_display_state(&state);
  const std::string label = util_format("saving part '%s' after export (state = %d)", file.c_str(), state);
  if ((r.abort = r.failed(label.c_str(), UF_PART_save()))) return;
  r.trace(util_format("<INFO> - Dwg part '%s' saved successfully after import of '%s'\n", file.c_str(), m.fspec.c_str()));
  r.failed("UF_PART_close of dwg part", UF_PART_close(dpart, 0, 1));
  r.abort = r.failed("Setting master part to display part", UF_PART_set_display_part(m.part));
}

}  // namespace

int process_master_model(int* count) {
  *count = 0;
  mm_run r;
  r.one_part = std::getenv("QV_ALL_DWGS_IN_1PART") != nullptr;
  r.debug = ug_diagnostics_on() != 0;
  const bool kwq = read_options.kwq != 0;
  const std::string& equip = run_options.equipment_id;

  // Set-up.
  if (!r.one_part) {
    char date[9] = "";
    date_stamp(date);
    r.trace(util_format("<INFO> - Date = '%s'\n", date));
  }
  const char* prefix_env = std::getenv("QV_DWG_PREFIX");
  const std::string prefix = prefix_env ? prefix_env : "dr";
  dwg_prefix_map map;
  bool have_map = false;
  const char* map_file = std::getenv("QV_DWG_PREFIX_MAP_FILE");
  if ((!equip.empty() || kwq) && map_file) {
    have_map = read_dwg_prefix_map(map_file, &map) == 0;
    for (const dwg_prefix_rec& rec : map) {
      r.trace(util_format("<INFO> - Prefix '%s' maps %d original prefixes\n", rec.prefix.c_str(),
                          static_cast<int>(rec.sources.size())));
      std::string line;
      for (const std::string& src : rec.sources) line += src + " ";
      r.trace(line + "\n");
    }
  }
  if (kwq && std::getenv("QVL_VIEW_VIS")) {
    progress_warn("<WARNING> - View visibility control via env var 'QVL_VIEW_VIS'\n");
    progress_warn("<WARNING> -    this functionality is NOT yet implemented\n");
    r.trace("<INFO> - view_vis set\n");
    const char* names[3] = {"QVL_SILHOETTE", "QVL_HIDDENEDGE", "QVL_SMOOTHEDGE"};
    const char* lines[3] = {"silhouette", "hiddenedge", "smoothedge"};
    for (int i = 0; i < 3; ++i) {
      const char* v = std::getenv(names[i]);
      r.trace(util_format("<INFO> - %s set to %d\n", lines[i], v ? std::atoi(v) : 1));
    }
  }
  bool delete_flag = std::getenv("QVL_NO_DEL_MASTER_DWGS") == nullptr;
  const bool always_delete = std::getenv("QVL_ALWAYS_DEL_MASTER_DWGS") != nullptr;
  const bool no_views = std::getenv("QVL_NO_EXPORT_VIEWS") != nullptr;
  const bool no_view_ents = std::getenv("QVL_NO_EXPORT_VIEW_ENTS") != nullptr;
  const bool no_export = std::getenv("QVL_NO_EXPORT") != nullptr;
  const bool no_draw_view = r.one_part && std::getenv("QVL_NO_EXPORT_DRAW_VIEW") != nullptr;
  mm_master m;
  if (kwq) {
    if (const char* v = std::getenv("QVL_ASSY_LAYER")) {
      m.assy_layer = std::atoi(v);
      r.trace(util_format("<INFO> - layer set to %d\n", m.assy_layer));
    }
  }
  m.vis.fill(1);
  if (const char* vis = std::getenv("QV_LAY_VIS_FILE")) {
    m.vis_file = true;
    read_layer_vis_map(vis, &m.vis);
  }
  ask_layer_statuses(&m.statuses);
  int option = 0;
  if (const char* v = std::getenv("QVL_EXPORT_OPTION")) {
    option = std::atoi(v);
    r.trace(util_format("<INFO> - Export option %d selected\n", option));
  }
  export_options_of(option, &m.options);

  m.part = UF_PART_ask_display_part();
  UF_PART_ask_units(m.part, &m.units);
  char fspec[NXK_PART_NAME_BUFSIZE] = "";
  UF_PART_ask_part_name(m.part, fspec);
  m.fspec = fspec;
  r.trace(util_format("<INFO> - Current part (tag %d) = %s\n", static_cast<int>(m.part), fspec));
  r.trace(util_format("<INFO> - Part Units = %d\n", m.units));
  // The drawing parts place the master under its work name; theirs follow its target's.
  m.top_name = target_of_work_part_ug(m.fspec);
  if (m.top_name.size() > 3 && m.top_name.compare(m.top_name.size() - 4, 4, ".prt") == 0)
    m.top_name.resize(m.top_name.size() - 4);
  const size_t slash = m.top_name.find_last_of('\\');
  m.master_name = slash == std::string::npos ? m.top_name : m.top_name.substr(slash + 1);
  r.trace(util_format("<INFO> - part_fspec = '%s'\n", fspec));
  r.trace(util_format("<INFO> - master_partname = '%s'\n", m.master_name.c_str()));
  r.trace(util_format("<INFO> - top_partname = '%s'\n", m.top_name.c_str()));

  int n_drafting = 0, n_groups = 0;
  list_model_drafting_objects(m.part, &m.drafting, &n_drafting);
  r.trace(util_format("<INFO> - nmodl_draft_objs = %d\n", n_drafting));
  list_groups(m.part, &m.groups, &n_groups);
  r.trace(util_format("<INFO> - ngroup_objs = %d\n", n_groups));
  for (size_t g = 0; g < m.groups.size(); ++g) {
    const group_record& rec = m.groups[g];
    r.trace(util_format("<INFO> - Group %d (Name '%s'), members :-\n", static_cast<int>(g), rec.name.c_str()));
    for (tag_t t : rec.members) r.trace(util_format("<INFO> -     member %d\n", static_cast<int>(t)));
    for (const std::string& pn : rec.pattern_names) progress_info("<INFO> - Pattern name = '%s'\n", pn.c_str());
    for (const std::string& on : rec.member_names) r.trace(util_format("<INFO> - Group object name = '%s'\n", on.c_str()));
  }
  m.export_groups = m.regroups = n_groups;
  if (std::getenv("QV_UNGROUP_OBJS")) {
    for (const group_record& rec : m.groups) report_uf_error("UF_GROUP_ungroup_all", UF_GROUP_ungroup_all(rec.tag));
    m.export_groups = 0;
    if (r.one_part) m.regroups = 0;
  }
  if (std::getenv("QV_NO_EXPORT_GROUPS")) m.export_groups = 0;

  int n_drawings = 0;
  {
    tag_t t = 0;
    int s = UF_OBJ_cycle_objs_in_part(m.part, UF_drawing_type, &t);
    if (report_uf_error("UF_OBJ_cycle_objs_in_part - first dwg count", s)) return -1;
    while (t) {
      ++n_drawings;
      s = UF_OBJ_cycle_objs_in_part(m.part, UF_drawing_type, &t);
      if (report_uf_error("UF_OBJ_cycle_objs_in_part - next dwg count", s)) return -1;
    }
  }
  std::vector<drawing_id_entry> table;
  if (n_drawings > 0) {
    if (!std::getenv("QV_NO_MASTER_COL")) {
      int nc = 0;
      read_master_colour_table(&m.colours, &nc);
    }
    int nt = 0;
    r.last = r.one_part ? read_drawing_ids(m.part, &table, &nt, prefix)
                        : assign_drawing_ids(m.part, &table, &nt, have_map ? &map : nullptr, prefix);
  }
  std::vector<tag_t> processed;
  try {
    processed.reserve(static_cast<size_t>(n_drawings));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  r.trace(util_format("<INFO> - No of dwgs in part = %d\n", n_drawings));

  // The drawings.
  tag_t dpart = 0;  // the one drawing part of the one-part layout, once made
  std::string dpart_name;
  for (const drawing_id_entry& e : table) {
    const tag_t drawing = e.tag;
    const char* dname = e.name.c_str();
    r.trace(util_format("<INFO> - draw_name_orig = %s (Tag %d)\n", dname, static_cast<int>(drawing)));
    int nv = 0;
    tag_t* views = nullptr;
    if ((r.abort = r.failed("UF_DRAW_ask_views", UF_DRAW_ask_views(drawing, &nv, &views)))) break;
    const std::vector<tag_t> members(views, views + nv);
    UF_free(views);
    if (r.one_part) {
      r.trace(util_format("<INFO> - dwg '%s' has %d views\n", dname, nv));
    } else {
      r.trace(util_format("<INFO> - Alternate method ==> dwg '%s' has %d views\n", dname, nv));
      for (int i = 0; i < nv; ++i) {
        char vn[NXK_TEXT_BUFSIZE] = "";
        UF_OBJ_ask_name(members[static_cast<size_t>(i)], vn);
        r.trace(util_format("<INFO> - view %d tag %d, name '%s'\n", i, static_cast<int>(members[static_cast<size_t>(i)]), vn));
      }
    }
    if (update_out_of_date_drawings(m.part) == 1)
      r.failed("UF_PART_save main part after view update", UF_PART_save());
    tag_t sheet = 0;
    char sheet_name[NXK_TEXT_BUFSIZE] = "";
    if (r.one_part) {
      const std::string vname = e.name + "@0";
      if ((r.abort = r.failed("calling UF_VIEW_ask_tag_of_view_name for dwg view",
                              UF_VIEW_ask_tag_of_view_name(vname.c_str(), &sheet))))
        break;
      std::snprintf(sheet_name, sizeof sheet_name, "%s", vname.c_str());
      r.trace(util_format("<INFO> - tag of drawing view '%s' = %d\n", sheet_name, static_cast<int>(sheet)));
    } else {
      r.failed("calling UF_DRAW_ask_view_of_drawing", UF_DRAW_ask_view_of_drawing(drawing, &sheet));
      UF_OBJ_ask_name(sheet, sheet_name);
      r.trace("<INFO> - >>>>>        Alternate method\n");
      r.trace(util_format("<INFO> - tag of drawing view '%s' = %d\n", sheet_name, static_cast<int>(sheet)));
      r.trace("<INFO> - >>>>> End of Alternate method\n");
    }
    int n_objects = 0;
    std::vector<tag_t> objects;
    list_view_objects(drawing, sheet_name, &n_objects, &objects);
    if (nv == 0 && objects.empty()) {
      r.note(false, util_format("<INFO> - Dwg '%s' has no views and no draw entities - ignored\n", dname));
      if ((r.abort = r.failed("Setting master part to display part", UF_PART_set_display_part(m.part)))) break;
      processed.push_back(drawing);
      continue;
    }
    part_attr_list attrs;
    if (!r.one_part && ug_write_state.valid_attr_list_loaded) {
      if (!std::getenv("QV_NOAUTOANN_PROPS")) check_for_autoann_ent_props(m.part, &objects, &attrs);
      if (!equip.empty()) set_equip_id_attrs(m.part, m.master_name.c_str(), equip.c_str(), &attrs);
    }
    std::vector<tag_t> list = {drawing};
    if (!no_draw_view) list.push_back(sheet);
    set_drawing_display(r);
    int step = 0;
    for (tag_t v : members) {
      char vn[NXK_TEXT_BUFSIZE] = "";
      UF_OBJ_ask_name(v, vn);
      progress_debug("<INFO> - Alternate method - view %d tag %d, name '%s'\n", static_cast<int>(list.size()),
                     static_cast<int>(v), vn);
      step = set_view_display_ug(v, vn, 0);
      list.push_back(v);
    }
    list.insert(list.end(), objects.begin(), objects.end());
    if (r.debug) {
      for (size_t i = 0; i < members.size(); ++i) {
        char vn[NXK_TEXT_BUFSIZE] = "";
        UF_OBJ_ask_name(members[i], vn);
        r.trace(util_format("<INFO> - view %d is '%s'\n", static_cast<int>(i + 1), vn));
        int k = 0;
        std::vector<tag_t> seen;
        step = list_view_objects(drawing, vn, &k, &seen);
      }
    }
    if (step != 0) {
      r.last = step;
      r.abort = true;
      break;
    }
    list.insert(list.end(), m.drafting.begin(), m.drafting.end());
    for (int g = 0; g < m.export_groups && g < static_cast<int>(m.groups.size()); ++g)
      list.push_back(m.groups[static_cast<size_t>(g)].tag);
    r.trace(util_format("<INFO> - No of tags for export = %d\n", static_cast<int>(list.size())));
    r.trace(util_format("<INFO> - nview = %d, nents = %d, nmodl_draft_objs = %d, ngroups = %d\n", nv,
                        static_cast<int>(objects.size()), static_cast<int>(m.drafting.size()), m.export_groups));
    trace_tags(r, list, list.size());

    if (!r.one_part || !dpart) {
      std::string cleaned = e.name;
      fix_name_chars_ug(cleaned);
      dpart_name = m.top_name + "_" + e.id;
      r.trace(util_format("<INFO> - Dwg ('%s') => part name = %s\n", cleaned.c_str(), dpart_name.c_str()));
    }
    bool seed_sheet = false;
    if (!r.one_part || !dpart) {
      if (make_drawing_part(r, m, dpart_name, &dpart, &seed_sheet) != 0 || r.abort) break;
    }
    int n_export = static_cast<int>(list.size());
    if (no_export)
      n_export = 0;
    else if (no_views)
      n_export = 1;
    else if (no_view_ents)
      n_export = nv + (no_draw_view ? 1 : 2);
    r.trace("<INFO> - UF_PART_export_with_options\n");
    r.trace(util_format("<INFO> - current display part = %d\n", static_cast<int>(UF_PART_ask_display_part())));
    r.trace(util_format("<INFO> - exporting to '%s'\n", dpart_name.c_str()));
    r.trace(util_format("<INFO> - num_export_tags = %d\n", n_export));
    trace_tags(r, list, static_cast<size_t>(n_export));
    export_tags(r, dpart_name, list, n_export, m.options, &delete_flag);
    if (r.abort) break;
    if (!r.one_part) {
      finish_drawing_part(r, m, dpart, dpart_name, e.name, seed_sheet, &attrs);
      dpart = 0;
      if (r.abort) break;
    }
    if ((r.abort = r.failed("Setting master part to display part", UF_PART_set_display_part(m.part)))) break;
    processed.push_back(drawing);
  }
  if (r.one_part && dpart && !r.abort) {
    part_attr_list none;
    finish_drawing_part(r, m, dpart, dpart_name, "", false, &none);
  }

  // The end.
  if (r.abort) {
    r.note(true, "<INFO> - Errors processing master model - drawings NOT deleted from main part\n");
  } else {
    if (delete_flag || always_delete) {
      int state = 0;
      UF_DRAW_ask_display_state(&state);
      r.trace(util_format("<INFO> - Current Part is %d, state = %d\n", static_cast<int>(m.part), state));
      if (const int s = UF_DRAW_set_display_state(1)) {
        report_uf_error("UF_DRAW_set_display_state to model", s);
        r.note(true, util_format("<INFO> - Error %d setting model state \n", s));
      }
      for (tag_t d : processed) {
        if (!r.failed("UF_OBJ_delete_object", UF_OBJ_delete_object(d))) {
          r.trace(util_format("<INFO> - Drawing tag %d deleted from master part\n", static_cast<int>(d)));
          continue;
        }
        r.note(true, util_format("<INFO> - Unable to delete Drawing (tag %d)\n", static_cast<int>(d)));
        if (r.debug) {
          int type = 0, subtype = 0;
          UF_OBJ_ask_type_and_subtype(d, &type, &subtype);
          progress_debug("<INFO> - Tag '%d' is type %d, stype %d, status '%d'\n", static_cast<int>(d), type,
                         subtype, UF_OBJ_ask_status(d));
        }
      }
    }
    const int modified = UF_PART_is_modified(m.part) & 0xff;
    r.trace(util_format("<INFO> - part mod status = %d\n", modified));
    const char* def = std::getenv("QV_DEF_MODEL_VIEW");
    set_model_view_layout(def ? def : "TFR-ISO");
    if (UF_PART_is_modified(m.part) & 0xff) r.failed("UF_PART_save of master part", UF_PART_save());
  }
  *count = static_cast<int>(processed.size());
  return r.last;
}
