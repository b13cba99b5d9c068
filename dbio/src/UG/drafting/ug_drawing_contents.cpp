#include "dbio/src/UG/drafting/ug_drawing_contents.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>

#include "dbio/src/UG/drafting/ug_patterns.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_report.h"
#include "platform/nxopen/uf.h"

namespace {

// Drafting objects of one type that are not view-dependent: counted, or collected.
void model_objects_of(tag_t part, int type, bool debug, std::vector<tag_t>* out, int* count) {
  tag_t t = 0;
  while (UF_OBJ_cycle_objs_in_part(part, type, &t) == 0 && t) {
    int status = 0;
    char view[NXK_TEXT_BUFSIZE] = "";
    uc6409(t, &status, view);
    if (debug) {
      int ty = 0, st = 0;
      char name[NXK_TEXT_BUFSIZE] = "";
      UF_OBJ_ask_type_and_subtype(t, &ty, &st);
      UF_OBJ_ask_name(t, name);
      std::string line = util_format("<INFO> - Object %d '%s', (type %d, stype %d), view status = %d",
                                     static_cast<int>(t), name, ty, st, status);
      if (status == 1) line += util_format(", viewname = '%s'", view);
      progress_debug("%s\n", line.c_str());
    }
    if (status != 0) continue;
    if (out) out->push_back(t);
    if (count) ++*count;
  }
}

void display_lines(const nx_view_display& d) {
  progress_debug("<INFO> -   hidden_line = %d\n", d.hidden_line);
  progress_debug("<INFO> -   hidden_line_font = %d\n", d.hidden_line_font);
  progress_debug("<INFO> -   visible_line_font = %d\n", d.visible_line_font);
  progress_debug("<INFO> -   visible_line_color = %d\n", d.visible_line_color);
  progress_debug("<INFO> -   edge_hiding_edge = %d\n", d.edge_hiding_edge);
  progress_debug("<INFO> -   silhouettes = %d\n", d.silhouettes);
  progress_debug("<INFO> -   smooth = %d\n", d.smooth);
}

struct blank_kind {
  int type;
  const char* first_error;
  const char* name_error;  // null: no name asked
  bool report_name;
  const char* blanked;
};

constexpr blank_kind kBlankKinds[] = {
    {UF_point_type, "Error trying to obtain tag of first point object\n", "Error %d trying to obtain Pt name\n",
     true, "Pt tag %d, name '%s' blanked (irc = %d)\n"},
    {UF_line_type, "Error trying to obtain tag of first line object\n", "Error %d trying to obtain Line name\n",
     false, "Line tag %d, name '%s' blanked (irc = %d)\n"},
    {UF_circle_type, "Error trying to obtain tag of first arc object\n", "Error %d trying to obtain Arc name\n",
     false, "Arc tag %d, name '%s' blanked (irc = %d)\n"},
    {UF_plane_type, "Error trying to obtain tag of first plane object\n", "Error %d trying to obtain Plane name\n",
     true, "Plane tag %d, name '%s' blanked (irc = %d)\n"},
    {UF_coordinate_system_type, "Error trying to obtain tag of first WCS object\n", nullptr, false,
     "WCS tag %d, name blanked (irc = %d)\n"},
};

// NX's layouts: never a group member to re-create.
constexpr int kLayoutType = 61;

struct pattern_data {
  char name[NXK_TEXT_BUFSIZE] = "";
  char part_name[NXK_PART_NAME_BUFSIZE] = "";
  int view_dep = 0;
  int layer = 0;
  int retrieved = 0;
  double params[13] = {};
};

int read_pattern_data(tag_t pattern, pattern_data* d) {
  return uc5822(pattern, d->name, d->part_name, &d->view_dep, &d->layer, &d->retrieved, d->params);
}

bool is_pattern(int type, int subtype) { return type == UF_pattern_type && subtype == 0; }

bool readable(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return in.good();
}

}  // namespace

int list_model_drafting_objects(tag_t part, std::vector<tag_t>* tags, int* count) {
  tags->clear();
  *count = 0;
  const bool debug = ug_diagnostics_on();
  model_objects_of(part, UF_drafting_entity_type, debug, nullptr, count);
  model_objects_of(part, UF_dimension_type, debug, nullptr, count);
  if (*count == 0) return 0;
  model_objects_of(part, UF_drafting_entity_type, false, tags, nullptr);
  model_objects_of(part, UF_dimension_type, false, tags, nullptr);
  // Objects may have changed view between the passes; the list is what was collected.
  *count = static_cast<int>(tags->size());
  return 0;
}

int read_master_colour_table(std::vector<colour_entry>* table, int* count) {
  table->clear();
  *count = 0;
  int n = 0;
  const int s = UF_DISP_ask_color_count(&n);
  if (s) {
    report_uf_error("UF_DISP_ask_colour_count", s);
    return 1;
  }
  progress_info("<INFO> - No of colours in master colour table = %d\n", n);
  try {
    table->reserve(static_cast<size_t>(n > 0 ? n : 0));
    // A palette numbered from 1 has no colour 0: that index is passed over, so the table
    // holds the palette's count of colours whichever index it starts from.
    for (int i = 0; i <= n && static_cast<int>(table->size()) < n; ++i) {
      const char* name = nullptr;
      colour_entry e;
      e.index = i;
      const int c = UF_DISP_ask_color(i, 0, &name, e.rgb);
      if (c && i == 0) continue;
      if (c) {
        report_uf_error("UF_DISP_ask_color", c);
        break;
      }
      e.name = name ? name : "";
      table->push_back(std::move(e));
    }
  } catch (const std::bad_alloc&) {
    table->clear();
    progress_error("<INFO> - Error malloc'ing colour table\n");
    return 1;
  }
  *count = static_cast<int>(table->size());
  if (ug_diagnostics_on()) {
    progress_debug("<INFO> - Master colour table :-\n");
    for (const colour_entry& e : *table)
      progress_debug("<INFO> - %d, '%s', %f,%f,%f\n", e.index, e.name.c_str(), e.rgb[0], e.rgb[1], e.rgb[2]);
  }
  return 0;
}

int set_colour_table(const std::vector<colour_entry>& table, int count) {
  progress_info("<INFO> - setting colour table in dwg part\n");
  int s = 0;
  const size_t n = std::min(table.size(), static_cast<size_t>(count > 0 ? count : 0));
  for (size_t i = 0; i < n; ++i) {
    const colour_entry& e = table[i];
    s = UF_DISP_set_color(e.index, e.model, e.name.c_str(), e.rgb);
    if (s) report_uf_error("UF_DISP_set_color", s);
  }
  return s;
}

int set_view_display_ug(tag_t view, const char* view_name, int hidden) {
  const char* vn = view_name ? view_name : "";
  const bool debug = ug_diagnostics_on();
  nx_view_display d;
  int s = UF_DRAW_ask_view_display(view, &d);
  if (s) return report_uf_error("UF_DRAW_ask_view_display", s);
  if (debug) {
    progress_debug("<INFO> - View Display Parms - view (tag %d) '%s'\n", static_cast<int>(view), vn);
    progress_debug("<INFO> -   hidden_line = %d\n", d.hidden_line);
    progress_debug("<INFO> -   hidden_line_font = %d\n", d.hidden_line_font);
    progress_debug("<INFO> -   edge_hiding_edge = %d\n", d.edge_hiding_edge);
    progress_debug("<INFO> -   silhouettes = %d\n", d.silhouettes);
    progress_debug("<INFO> -   smooth = %d\n", d.smooth);
    progress_debug("<INFO> -   tolerance = %f\n", d.tolerance);
    progress_debug("<INFO> -   smooth_edge_font = %d\n", d.smooth_edge_font);
    progress_debug("<INFO> -   visible_line_font = %d\n", d.visible_line_font);
    progress_debug("<INFO> -   visible_line_color = %d\n", d.visible_line_color);
    progress_debug("<INFO> -   extracted_edges = %d\n", d.extracted_edges);
  }
  for (int& w : d.other_widths)
    if (w < 5 || w > 13) w = -1;
  if (hidden) {
    d.smooth_edge_font = 1;
    d.hidden_line = 1;
    d.edge_hiding_edge = 1;
    d.hidden_line_font = 0;
  } else if (d.hidden_line == 1 && d.hidden_line_font == 1) {
    d.hidden_line_font = 0;
  }
  if (d.visible_line_font == 0) d.visible_line_font = 1;
  if (d.visible_line_color == 0) d.visible_line_color = 7;
  d.other_flags[0] = 1;
  d.other_flags[1] = 1;
  if (debug) {
    progress_debug("<INFO> - Setting View '%s' visibility to :\n", vn);
    display_lines(d);
  }
  s = UF_DRAW_set_view_display(view, &d);
  if (s) return report_uf_error("UF_DRAW_set_view_display", s);
  progress_info("<INFO> - View '%s' visibility set OK\n", vn);
  if (debug) {
    nx_view_display back;
    const int a = UF_DRAW_ask_view_display(view, &back);
    if (a) {
      report_uf_error("UF_DRAW_ask_view_display", a);
    } else {
      progress_debug("<INFO> - View '%s' visibility set to :\n", vn);
      display_lines(back);
    }
  }
  return 0;
}

int blank_marked_objects(tag_t part) {
  const bool debug = ug_diagnostics_on();
  int s = 0;
  for (const blank_kind& k : kBlankKinds) {
    tag_t t = 0;
    s = UF_OBJ_cycle_objs_in_part(part, k.type, &t);
    if (s) {
      progress_error("%s", k.first_error);
      continue;
    }
    for (; s == 0 && t; s = UF_OBJ_cycle_objs_in_part(part, k.type, &t)) {
      int kind = 0;
      UF_ATTR_find_attribute(t, 4, "QV_BLANKED", &kind);
      if (kind == 0) continue;
      char name[NXK_TEXT_BUFSIZE] = "";
      if (k.name_error) {
        s = UF_OBJ_ask_name(t, name);
        if (s) {
          progress_error(k.name_error, s);
          if (k.report_name) report_uf_error("UF_OBJ_ask_name", s);
        }
      }
      s = UF_OBJ_set_blank_status(t, 1);
      if (debug) {
        if (k.name_error)
          progress_write(k.blanked, static_cast<int>(t), name, s);
        else
          progress_write(k.blanked, static_cast<int>(t), s);
      }
    }
  }
  return s;
}

int migrate_patterns(const char* map_file, tag_t drawing) {
  const bool debug = ug_diagnostics_on();
  int layer = 0;
  if (const char* v = std::getenv("QVL_PATTERN_LAYER")) {
    layer = std::atoi(v);
    progress_info("<PATTERN_INFO> - layer set to = '%d'\n", layer);
  }
  tag_t current = 0;
  const int c = UF_DRAW_ask_current_drawing(&current);
  if (c) report_uf_error("calling UF_DRAW_ask_current_drawing", c);
  if (c || current != drawing) {
    const int o = UF_DRAW_open_drawing(drawing);
    if (o) report_uf_error("calling UF_DRAW_open_drawing", o);
  }
  if (debug) {
    int state = 0;
    UF_DRAW_ask_display_state(&state);
    if (state == 1) {
      progress_debug("<PATTERN_INFO> - current state = 'Modelling'\n");
    } else {
      char name[NXK_TEXT_BUFSIZE] = "";
      UF_OBJ_ask_name(drawing, name);
      progress_debug("<PATTERN_INFO> - current state = 'Draw'\n");
      progress_debug("<PATTERN_INFO> - current dwg = '%s'\n", name);
    }
  }
  int auto_scale = 2;
  if (const char* v = std::getenv("QVL_PATT_AUTOSCALE")) {
    const int a = std::atoi(v);
    if (a == 1 || a == 2) auto_scale = a;
  }
  const char* entry = surface_solid_count > 0 ? "migrated_3d" : "migrated";
  const double t[3] = {0.0, 0.0, 0.0};
  std::vector<pattern_entry> list;
  if (!map_file || read_pattern_map_file(map_file, t, entry, &list) != 0) {
    list.clear();
    list.push_back({entry, 0.0, 0.0, ""});
  }
  for (size_t k = 0; k < list.size(); ++k) {
    const pattern_entry& e = list[k];
    std::string file = e.text + ".prt";
    progress_info("<PATTERN_INFO> - mapped name = '%s'\n", file.c_str());
    const char* patdir = std::getenv("UGII_PATDIR");
    if (!readable(file) && patdir && *patdir) {
      // The folder and the name joined by this system's separator.
      std::string folder = patdir;
      if (folder.back() != '/' && folder.back() != '\\') folder += '/';
      file = folder + file;
      progress_info("<PATTERN_INFO> - patdir mapped name = '%s'\n", file.c_str());
    }
    if (!readable(file)) {
      progress_info("<PATTERN_INFO> Warning - pattern part %s is not found or no read access\n", file.c_str());
      screen_message("<PATTERN_INFO> Warning - pattern part %s is not found or no read access\n", file.c_str());
      return -1;
    }
    progress_info("<PATTERN_INFO> - Pattern_name = '%s'\n", e.text.c_str());
    progress_info("<PATTERN_INFO> - pattern fullname = '%s'\n", file.c_str());
    progress_info("<PATTERN_INFO> - pattern auto_scale = %d\n", auto_scale);
    const double params[13] = {1, 0, 0, 0, 1, 0, 0, 0, 1, e.x, e.y, 0.0, 1.0};
    tag_t pattern = 0;
    const int st = uc5823(file.c_str(), "", auto_scale, params, &pattern);
    if (st) {
      const std::string label = "Error from uc5823 (pattern '" + e.text + "')";
      report_uf_error(label.c_str(), st);
      progress_error("retcode from uc5823 = %d\n", st);
      return -1;
    }
    progress_info("<PATTERN_INFO> - Pattern part (%d) %s successfully retrieved\n", static_cast<int>(k + 1),
                  e.text.c_str());
    if (!layer) continue;
    nx_obj_disp_props d;
    const int a = UF_OBJ_ask_display_properties(pattern, &d);
    if (a) {
      report_uf_error("UF_OBJ_ask_display_properties", a);
      continue;
    }
    if (d.layer == layer) continue;
    const int l = UF_OBJ_set_layer(pattern, layer);
    if (l) {
      report_uf_error("OF_OBJ_set_layer", l);
      continue;
    }
    progress_info("<PATTERN_INFO> - Pattern layer set to %d\n", layer);
  }
  return 0;
}

int list_view_objects(tag_t drawing, const char* view_name, int* count, std::vector<tag_t>* objects) {
  const char* vn = view_name ? view_name : "";
  *count = 0;
  objects->clear();
  const bool debug = ug_diagnostics_on();
  int state = 0;
  int s = UF_DRAW_ask_display_state(&state);
  if (s) report_uf_error("UF_DRAW_ask_display_state", s);
  progress_info("<INFO> - State = %d\n", state);
  if (state == 1) {
    s = UF_DRAW_set_display_state(2);
    if (s) report_uf_error("UF_DRAW_set_display_state", s);
  }
  tag_t current = 0;
  s = UF_DRAW_ask_current_drawing(&current);
  if (s) report_uf_error("calling UF_DRAW_ask_current_drawing", s);
  if (current) {
    char name[NXK_TEXT_BUFSIZE] = "";
    s = UF_OBJ_ask_name(current, name);
    if (s) report_uf_error("calling UF_OBJ_ask_name for current dwg", s);
    progress_info("<INFO> - Current drawing name = '%s'\n", name);
    if (current != drawing) {
      s = UF_DRAW_open_drawing(drawing);
      if (s) report_uf_error("calling UF_DRAW_open_drawing", s);
    }
  }
  progress_info("\n");
  progress_info(" Processing View Dependent Objects in View %s\n", vn);
  progress_info("\n");
  tag_t view = 0;
  s = UF_VIEW_ask_tag_of_view_name(vn, &view);
  if (s) report_uf_error("calling UF_VIEW_ask_tag_of_view_name", s);
  auto describe = [](tag_t t, char name[NXK_TEXT_BUFSIZE], int* type, int* subtype) {
    name[0] = '\0';
    *type = *subtype = 0;
    UF_OBJ_ask_name(t, name);
    UF_OBJ_ask_type_and_subtype(t, type, subtype);
  };
  int n = 0;
  tag_t t = 0;
  while (true) {
    s = UF_VIEW_cycle_objects(view, UF_VIEW_DEPENDENT_OBJECTS, &t);
    if (s) {
      progress_error("Error trying to obtain object for view %s, tag %d\n", vn, static_cast<int>(view));
      report_uf_error("calling UF_VIEW_cycle_objects", s);
      return s;
    }
    if (!t) break;
    ++n;
    if (debug) {
      char name[NXK_TEXT_BUFSIZE];
      int ty = 0, st = 0;
      describe(t, name, &ty, &st);
      progress_debug("<INFO> - Object %d (Name '%s', type %d, stype %d) is View Dependent\n", static_cast<int>(t),
                     name, ty, st);
    }
  }
  progress_info("No of View Dependent objects in view %s = %d\n", vn, n);
  if (n > 0) {
    t = 0;
    while (UF_VIEW_cycle_objects(view, UF_VIEW_DEPENDENT_OBJECTS, &t) == 0 && t) objects->push_back(t);
  }
  progress_info("\n");
  progress_info(" Processing Visible Objects in View %s\n", vn);
  progress_info("\n");
  int visible = 0;
  t = 0;
  for (bool first = true;; first = false) {
    const int v = UF_VIEW_cycle_objects(view, UF_VIEW_VISIBLE_OBJECTS, &t);
    if (v) {
      if (first) {
        progress_error("Error %d trying to obtain object for View %s, tag %d\n", v, vn, static_cast<int>(view));
        report_uf_error("calling UF_VIEW_cycle_objects", v);
      } else {
        progress_error("Error %d trying to obtain object for view %s, tag %d\n", v, vn, static_cast<int>(view));
        report_uf_error("calling uc6457", v);
      }
      break;
    }
    if (!t) break;
    ++visible;
    if (debug) {
      char name[NXK_TEXT_BUFSIZE];
      int ty = 0, st = 0, shown = 0;
      describe(t, name, &ty, &st);
      UF_OBJ_is_type_displayable(ty, &shown);
      std::string line = util_format("<INFO> - Object %d (Name '%s', type %d, stype %d", static_cast<int>(t), name, ty, st);
      if (shown) {
        nx_obj_disp_props d;
        UF_OBJ_ask_display_properties(t, &d);
        line += util_format(", layer %d) is visible in view", d.layer);
      } else {
        line += ") is visible in view";
      }
      progress_debug("%s\n", line.c_str());
    }
  }
  progress_info("No of visible objects in view %s = %d\n", vn, visible);
  s = 0;
  *count = static_cast<int>(objects->size());
  if (state == 1) {
    const int b = UF_DRAW_set_display_state(1);
    if (b) {
      progress_error("Error %d from UF_DRAW_set_display_state\n", b);
      report_uf_error("UF_DRAW_set_display_state", b);
      s = b;
    }
  }
  return s;
}

int list_groups(tag_t part, std::vector<group_record>* groups, int* count) {
  groups->clear();
  *count = 0;
  int s = 0;
  for (tag_t g = 0; UF_OBJ_cycle_objs_in_part(part, UF_group_type, &g) == 0 && g;) {
    int type = 0, subtype = 0;
    char name[NXK_TEXT_BUFSIZE] = "";
    UF_OBJ_ask_type_and_subtype(g, &type, &subtype);
    UF_OBJ_ask_name(g, name);
    progress_info("<INFO> - Object %d '%s', (type %d, stype %d)\n", static_cast<int>(g), name, type,
                  subtype);
    tag_t* members = nullptr;
    int n = 0;
    s = UF_GROUP_ask_group_data(g, &members, &n);
    if (s) {
      report_uf_error("UF_GROUP_ask_group_data", s);
      UF_free(members);
      break;
    }
    progress_info("<INFO> - Group '%s' has %d members\n", name, n);
    group_record r;
    r.tag = g;
    r.name = name;
    for (int i = 0; i < n; ++i) {
      const tag_t m = members[i];
      char member_name[NXK_TEXT_BUFSIZE] = "";
      UF_OBJ_ask_name(m, member_name);
      int mt = 0, ms = 0;
      s = UF_OBJ_ask_type_and_subtype(m, &mt, &ms);
      if (s) report_uf_error("UF_OBJ_ask_type_and_subtype", s);
      r.members.push_back(m);
      if (s == 0 && is_pattern(mt, ms)) {
        pattern_data d;
        s = read_pattern_data(m, &d);
        if (s) {
          progress_error("<INFO> - Error - '%d' reading pattern data for tag %d\n", s, static_cast<int>(m));
          continue;
        }
        if (std::find(r.pattern_names.begin(), r.pattern_names.end(), d.name) == r.pattern_names.end())
          r.pattern_names.emplace_back(d.name);
        progress_info("<INFO> - Pattern tag '%d' name '%s', arch_name = '%s'\n", static_cast<int>(m), d.name,
                      d.part_name);
        progress_info("<INFO> -    Retrieve status = %d, layer = %d, view dep status = '%d'\n", d.retrieved,
                      d.layer, d.view_dep);
        continue;
      }
      r.member_names.emplace_back(member_name);
      progress_info("<INFO> - grp member '%s' %d is type %d, stype %d\n", member_name, static_cast<int>(m), mt,
                    ms);
    }
    UF_free(members);
    // The status is the last member's: a group ending on an unreadable member is not kept.
    if (s == 0 && n > 0) groups->push_back(std::move(r));
  }
  *count = static_cast<int>(groups->size());
  return s;
}

int regroup_objects(tag_t part, const std::vector<group_record>& groups, int count) {
  const size_t n = std::min(groups.size(), static_cast<size_t>(count > 0 ? count : 0));
  if (n == 0) return 0;
  std::vector<std::vector<tag_t>> added;
  try {
    added.resize(n);
    for (size_t k = 0; k < n; ++k) added[k].reserve(groups[k].members.size());
  } catch (const std::bad_alloc&) {
    progress_error("<INFO> - Error malloc'ing group structure\n");
    return -1;
  }
  auto has_room = [&](size_t k) { return added[k].size() < groups[k].members.size(); };
  int s = 0;
  for (tag_t t = 0; (s = UF_OBJ_cycle_all(part, &t)) == 0 && t;) {
    int type = 0, subtype = 0;
    UF_OBJ_ask_type_and_subtype(t, &type, &subtype);
    if (type == UF_pattern_type) {
      pattern_data d;
      if (read_pattern_data(t, &d) != 0) continue;
      bool joined = false;
      for (size_t k = 0; k < n; ++k) {
        const std::vector<std::string>& names = groups[k].pattern_names;
        if (std::find(names.begin(), names.end(), d.name) == names.end() || !has_room(k)) continue;
        added[k].push_back(t);
        joined = true;
        progress_info("<INFO> - pattern tag %d name '%s', added to group '%s'\n", static_cast<int>(t), d.name,
                      groups[k].name.c_str());
      }
      if (joined && read_options.kwq && std::strcmp(d.name, "MANU_TEXT") == 0)
        report_uf_error("UF_OBJ_set_blank_status on MANU_TEXT pattern", UF_OBJ_set_blank_status(t, 1));
      continue;
    }
    char name[NXK_TEXT_BUFSIZE] = "";
    if (UF_OBJ_ask_name(t, name) != 0 || type == kLayoutType) continue;
    for (size_t k = 0; k < n; ++k) {
      const std::vector<std::string>& names = groups[k].member_names;
      if (std::find(names.begin(), names.end(), name) == names.end()) continue;
      if (!has_room(k)) {
        progress_error("<INFO> - Error - extra group objects found, group '%s', ent '%s', type=%d\n",
                       groups[k].name.c_str(), name, type);
        continue;
      }
      added[k].push_back(t);
      progress_info("<INFO> - obj tag %d name '%s' (type %d, stype %d), added to group '%s'\n",
                    static_cast<int>(t), name, type, subtype, groups[k].name.c_str());
    }
  }
  if (s) report_uf_error("UF_OBJ_cycle_all", s);
  for (size_t k = 0; k < n; ++k) {
    if (added[k].empty()) continue;
    tag_t g = 0;
    s = UF_GROUP_create_group(added[k].data(), static_cast<int>(added[k].size()), &g);
    if (s) {
      report_uf_error("UF_GROUP_create_group", s);
      continue;
    }
    if (groups[k].name.empty()) continue;
    s = UF_OBJ_set_name(g, groups[k].name.c_str());
    if (s)
      report_uf_error("UF_OBJ_set_name", s);
    else
      progress_info("<INFO> - Object re-group named '%s', (%d members)\n", groups[k].name.c_str(),
                    static_cast<int>(added[k].size()));
  }
  return s;
}
