// Attribute listing, bill of materials, visibility-state view and small listing services.
#include "gco/listings.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "framework/file_utils.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/design.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/view_3d.h"
#include "gco/typed_attributes.h"

namespace {

constexpr const char* kRule = "\n--------------------------------------------------------------------\n";
constexpr int kMaxNesting = 64;

std::vector<std::string> include_list;

gco_slot* slot_of(gco_block* block, int id) { return gco_slot_at(block, id); }

int type_of(gco_block* block, int id) {
  gco_slot* s = slot_of(block, id);
  return s && s->header ? s->header->type : -1;
}

template <class T>
T* record_of(gco_block* block, int id, int type) {
  gco_slot* s = slot_of(block, id);
  if (!s || !s->header || s->header->type != type) return nullptr;
  return static_cast<T*>(s->record);
}

std::string tag_of(gco_block* block, int id) {
  std::string tag;
  get_tag_attr(block, id, tag);
  return tag;
}

void write_pairs(FILE* f, const std::vector<std::string>& k, const std::vector<std::string>& v) {
  for (size_t i = 0; i < k.size(); ++i) std::fprintf(f, "\t%s = %s\n", k[i].c_str(), v[i].c_str());
}

bool has_pairs(const std::vector<std::string>& k, const std::vector<std::string>& v) {
  return !k.empty() && k.size() == v.size();
}

int nested_count(gco_block* block, int ditto_id, std::vector<int>& stack) {
  auto* d = record_of<gco::ditto>(block, ditto_id, GCO_DITTO);
  if (!d) return 0;
  for (int open : stack)
    if (open == d->detail_id) {
      progress_error("Error - detail %d instances itself through ditto %d\n", d->detail_id, ditto_id);
      return 0;
    }
  auto* det = record_of<gco::detail>(block, d->detail_id, GCO_DETAIL);
  if (!det || (int)stack.size() >= kMaxNesting) return 0;
  stack.push_back(d->detail_id);
  int n = 0;
  for (int i = 0; det->ent_ids && i < det->num_ents; ++i)
    if (type_of(block, det->ent_ids[i]) == GCO_DITTO)
      n += 1 + nested_count(block, det->ent_ids[i], stack);
  stack.pop_back();
  return n;
}

void collect_paths(gco_block* block, int ditto_id, std::vector<int>& depth,
                   std::vector<occurrence_path>& paths, std::vector<int>& open_details) {
  auto* d = record_of<gco::ditto>(block, ditto_id, GCO_DITTO);
  if (!d) return;
  depth.push_back(ditto_id);
  bool cycle = false;
  for (int open : open_details) cycle = cycle || open == d->detail_id;
  auto* det = record_of<gco::detail>(block, d->detail_id, GCO_DETAIL);
  if (cycle) {
    progress_error("Error - detail %d instances itself through ditto %d\n", d->detail_id, ditto_id);
  } else if (det && (int)open_details.size() < kMaxNesting) {
    open_details.push_back(d->detail_id);
    for (int i = 0; det->ent_ids && i < det->num_ents; ++i)
      if (type_of(block, det->ent_ids[i]) == GCO_DITTO)
        collect_paths(block, det->ent_ids[i], depth, paths, open_details);
    open_details.pop_back();
  }
  paths.push_back({depth});
  depth.pop_back();
}

}  // namespace

std::vector<std::string>& attribute_include_list() { return include_list; }

int format_attribute_value(gco_block* block, int gco_id, int index, std::string& out) {
  out.clear();
  const attributes* l = slot_attributes(block, gco_id);
  if (!l || index < 0 || index >= l->count || !l->items[index].values) return 0;
  const attribute& a = l->items[index];
  char buf[64];
  for (int i = 0; i < a.count; ++i) {
    if (i > 0 && a.kind != 't') out += ' ';
    switch (a.kind) {
      case 't': {
        if (i > 0) out += ' ';
        for (const char* p = a.values[i].t; p && *p; ++p) out += (*p == '\n' || *p == '\r') ? ' ' : *p;
        continue;
      }
      case 'c': std::snprintf(buf, sizeof buf, "%c", a.values[i].c); break;
      case 'd': std::snprintf(buf, sizeof buf, "%.16g", a.values[i].d); break;
      case 'f': std::snprintf(buf, sizeof buf, "%.6g", (double)a.values[i].f); break;
      case 'i': std::snprintf(buf, sizeof buf, "%d", a.values[i].i); break;
      case 's': std::snprintf(buf, sizeof buf, "%d", (int)a.values[i].s); break;
      default: return 0;
    }
    out += buf;
  }
  return out.empty() ? 0 : 1;
}

void collect_entity_attributes(gco_block* block, int gco_id, std::vector<std::string>& keys,
                               std::vector<std::string>& values) {
  const attributes* l = slot_attributes(block, gco_id);
  if (!l) return;
  const bool is_detail = type_of(block, gco_id) == GCO_DETAIL;
  std::vector<std::string> pkeys, pvals;
  for (int i = 0; l->items && i < l->count; ++i) {
    const attribute& a = l->items[i];
    progress_debug("[%d] attr name %s\n", i, a.name);
    if (tess_options.remove_qv_attrs && a.flag == ATTR_KNOWN) {
      if (!(is_detail && std::strcmp(a.name, "TAG") == 0)) {
        progress_debug("Known (Corvane) Attribute [%s] omitted\n", a.name);
        continue;
      }
      progress_debug("Known (Corvane) Attribute [TAG] kept - is part name\n");
    }
    if (!include_list.empty()) {
      bool listed = false;
      for (const std::string& n : include_list) listed = listed || n == a.name;
      if (!listed) {
        progress_debug("Filter Attribute [%s] from node [%d]\n", a.name, gco_id);
        continue;
      }
      progress_debug("Include Attribute[%s] from node[ %d]\n", a.name, gco_id);
    }
    if (a.code == 80001) {
      // Mass properties of any entity that carries them (details and dittos included).
      if (a.kind == 'd' && a.count >= 5 && a.count <= 20 && a.values) {
        static const char* kNames[5] = {"Volume mm3", "Area   mm2", "CofG x mm ", "CofG y mm ",
                                        "CofG z mm "};
        for (int k = 0; k < 5; ++k) {
          char buf[64];
          std::snprintf(buf, sizeof buf, "%.3f", a.values[k].d);
          keys.push_back(kNames[k]);
          values.push_back(buf);
        }
      }
      continue;
    }
    if ((a.code == 44448 || a.code == 44449) && a.kind == 't') {
      std::string text;
      format_attribute_value(block, gco_id, i, text);
      (a.code == 44448 ? pkeys : pvals).push_back(text);
      continue;
    }
    size_t room = 0;
    if (a.kind == 't') {
      for (int k = 0; a.values && k < a.count; ++k) room += a.values[k].t ? std::strlen(a.values[k].t) + 1 : 1;
    } else {
      room = 64 * (size_t)(a.count > 0 ? a.count : 0);
    }
    if (room < 256) room = 256;
    if (room > 32000) {
      progress_warn("Very Large (32K plus) attribute detected [%s] (ignored)\n", a.name);
      continue;
    }
    std::string value;
    format_attribute_value(block, gco_id, i, value);
    progress_debug("attr key  = [%s](%d)\n", a.name, (int)std::strlen(a.name));
    progress_debug("attr val  = [%s](%d)\n", value.c_str(), (int)value.size());
    keys.push_back(a.name);
    values.push_back(util_is_valid_utf8(value.c_str()) ? value : util_latin1_to_utf8(value.c_str()));
  }
  if (!pkeys.empty() && pkeys.size() == pvals.size()) {
    for (size_t k = 0; k < pkeys.size(); ++k) {
      progress_debug("param attr key  = [%s]\n", pkeys[k].c_str());
      progress_debug("param attr val  = [%s]\n", pvals[k].c_str());
      keys.push_back(pkeys[k]);
      values.push_back(pvals[k]);
    }
  }
}

int read_attribute_filter(const char* file_name, std::vector<std::string>& names) {
  FILE* f = file_name ? std::fopen(file_name, "r") : nullptr;
  if (!f) return -1;
  char line[1024];
  while (std::fgets(line, sizeof line, f)) {
    std::string s;
    for (const char* p = line; *p; ++p)
      if (*p != '\r' && *p != '\n') s += *p;
    names.push_back(s);
  }
  std::fclose(f);
  return 0;
}

void list_gco_attributes(gco_block* block) {
  if (!block || !tess_options.attributes_file_set || tess_options.attributes_file.empty()) return;
  const int saved = tess_options.remove_qv_attrs;
  tess_options.remove_qv_attrs = 0;
  include_list.clear();
  if (tess_options.attr_file_include_set && !tess_options.attr_file_include.empty()) {
    struct stat st;
    if (::stat(tess_options.attr_file_include.c_str(), &st) == 0)
      read_attribute_filter(tess_options.attr_file_include.c_str(), include_list);
  }
  // Written beside its name and renamed over it when whole.
  replacement_file beside;
  FILE* f = open_replacement_file(tess_options.attributes_file.c_str(), &beside) == 0 ? beside.file : nullptr;
  if (!f) {
    tess_options.remove_qv_attrs = saved;
    return;
  }
  std::fputs("Attributes in GCO\n\n", f);
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (!s.header || s.header->type != GCO_DESIGN || s.id < 0) continue;
    std::vector<std::string> k, v;
    collect_entity_attributes(block, i, k, v);
    if (has_pairs(k, v)) {
      std::fputs("Design Ent Attrs\n\n", f);
      write_pairs(f, k, v);
    }
    break;
  }
  std::set<int> dittos, details_done;
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.header && s.header->type == GCO_DITTO && s.id >= 0) dittos.insert(i);
  }
  for (int id : dittos) {
    auto* d = record_of<gco::ditto>(block, id, GCO_DITTO);
    const int detail = d ? d->detail_id : -1;
    std::vector<std::string> k, v;
    collect_entity_attributes(block, id, k, v);
    if (has_pairs(k, v)) {
      std::fputs(kRule, f);
      std::fprintf(f, "Ditto Ent Attrs - (instance_node) (%d) -> (part_node) (%d) \n\n", id, detail);
      write_pairs(f, k, v);
    }
    if (detail < 0 || !details_done.insert(detail).second) continue;
    std::vector<std::string> dk, dv;
    collect_entity_attributes(block, detail, dk, dv);
    if (has_pairs(dk, dv)) {
      std::fputs(kRule, f);
      std::fprintf(f, "Detail Ent Attrs - (part_node) (%d)\n\n", detail);
      write_pairs(f, dk, dv);
    }
  }
  std::fputs(kRule, f);
  std::fputs(kRule, f);
  commit_replacement_file(&beside);
  include_list.clear();
  tess_options.remove_qv_attrs = saved;
}

int count_nested_dittos(gco_block* block, int ditto_id) {
  std::vector<int> stack;
  return nested_count(block, ditto_id, stack);
}

void collect_occurrence_paths(gco_block* block, int ditto_id, std::vector<int>& depth,
                              std::vector<occurrence_path>& paths) {
  std::vector<int> open;
  for (int id : depth)
    if (auto* d = record_of<gco::ditto>(block, id, GCO_DITTO)) open.push_back(d->detail_id);
  collect_paths(block, ditto_id, depth, paths, open);
}

int detail_is_assembly(gco_block* block, int detail_id) {
  auto* det = record_of<gco::detail>(block, detail_id, GCO_DETAIL);
  for (int i = 0; det && det->ent_ids && i < det->num_ents; ++i)
    if (type_of(block, det->ent_ids[i]) == GCO_DITTO) return 1;
  return 0;
}

int list_bom_and_occurrences(gco_block* block) {
  if (!block || block->count < 1) return -1;
  std::vector<int> tops;
  int total = 0;
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (!s.header || s.header->type != GCO_DITTO || s.header->subordinate != 'n' || !s.record) continue;
    tops.push_back(i);
    total += 1 + count_nested_dittos(block, i);
  }
  progress_debug("DITTO : Top Level Total : %d\n", total);
  int result = -1;
  if (total > 0) {
    std::vector<occurrence_path> paths;
    for (int top : tops) {
      std::vector<int> depth;
      collect_occurrence_paths(block, top, depth, paths);
    }
    std::vector<int> details, tally;
    for (const occurrence_path& p : paths) {
      progress_debug("OCCURRENCE Ditto List :");
      for (int id : p.dittos) {
        const int det = record_of<gco::ditto>(block, id, GCO_DITTO)->detail_id;
        progress_debug(": %s(%d) %d HEID %d ", tag_of(block, det).c_str(), det, id,
                       block->slots[id].id);
      }
      progress_debug("\n");
      const int det = record_of<gco::ditto>(block, p.dittos.back(), GCO_DITTO)->detail_id;
      size_t k = 0;
      while (k < details.size() && details[k] != det) ++k;
      if (k == details.size()) {
        details.push_back(det);
        tally.push_back(0);
      }
      ++tally[k];
    }
    for (size_t k = 0; k < details.size(); ++k) {
      char line[512];
      std::snprintf(line, sizeof line,
                    detail_is_assembly(block, details[k]) ? "BOM: Assy: %s: Quantity %d"
                                                          : "BOM: Part: %s: Quantity %d",
                    tag_of(block, details[k]).c_str(), tally[k]);
      result = add_text_attribute_k_u(block, 0, 20200114, "BOM_PROPERTY", line, ATTR_KNOWN);
      progress_debug("%s\n", line);
    }
  }
  auto* design = record_of<gco::design>(block, 0, GCO_DESIGN);
  char line[512];
  std::snprintf(line, sizeof line, "BOM: Input: %s: Quantity 1",
                design && design->name ? design->name : "");
  result = add_text_attribute_k_u(block, 0, 20200114, "BOM_PROPERTY", line, ATTR_KNOWN);
  progress_debug("%s\n", line);
  return result;
}

void create_visibility_state_view(gco_block* block, int* count) {
  if (!block || !count || !tess_options.visibility_state_view) return;
  const std::string name =
      tess_options.visibility_view_name_set ? tess_options.visibility_view_name : "Active View";
  const int n = *count;
  if (n < 0 || n >= block->capacity || n > block->count) return;
  for (int i = 0; i < n; ++i) {
    auto* v = record_of<gco::view_3d>(block, i, GCO_VIEW_3D);
    if (v && block->slots[i].header->subordinate == 'n' && v->name && name == v->name) return;
  }
  const double origin[3] = {0, 0, 0}, xv[3] = {1, 1, 0}, yv[3] = {1, -1, 0};
  gco::view_3d* view = create_view_3d(3402, name.c_str(), origin, xv, yv, {1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
  if (!view) return;
  gco_slot& s = block->slots[n];
  s = gco_slot{};
  s.id = n;
  s.second_id = 0;
  s.header = create_entity_header(600, GCO_VIEW_3D, 0, 'm', 'y', 'y', 'n');
  s.record = view;
  // The attribute routines look slots up below the count.
  const int saved = block->count;
  if (block->count <= n) block->count = n + 1;
  const double zero3[3] = {0, 0, 0};
  add_text_attribute_k_u(block, n, 30305, "CAPTURE_VIEW_TYPE", "3DUnknownCamera", ATTR_KNOWN);
  add_text_attribute_k_u(block, n, 30312, "VIEW_TYPE", "Capture", ATTR_KNOWN);
  add_double_attribute_k_u(block, n, 30306, "CAPTURE_ZOOM", 1.0, ATTR_KNOWN);
  add_double_attribute_k_u(block, n, 30307, "CAPTURE_ANGLE", 0.0, ATTR_KNOWN);
  add_double_arr_attribute_k_u(block, n, 444445, "CAMERA_TARGET", 3, zero3, ATTR_KNOWN);
  add_text_attribute_k_u(block, n, 20150213, "CURRENT CAPTURE", name.c_str(), ATTR_KNOWN);
  add_int_attribute_k_u(block, n, 20150216, "CURRENT CAPTURE HEID", n, ATTR_KNOWN);
  if (type_of(block, 0) == GCO_DESIGN) {
    add_text_attribute_k_u(block, 0, 20150213, "DEF_VIEW_NAME", name.c_str(), ATTR_KNOWN);
    add_int_attribute_k_u(block, 0, 20150216, "DEF_VIEW_HEID", n, ATTR_KNOWN);
  }
  add_view_vis_bitmask(block, n, n, 0);
  for (int i = 0; i < n; ++i) {
    const gco_slot& e = block->slots[i];
    if (!e.header || e.header->visible != 'y') continue;
    set_view_vis_bit(block, n, i, 1);
    if (e.header->type == GCO_DIMENSION2) {
      add_int_attribute_k_u(block, i, 30301, "view_visible_pmi", n, ATTR_KNOWN);
      add_int_attribute_k_u(block, n, 30301, "view_visible_pmi", i, ATTR_KNOWN);
    }
  }
  block->count = saved;
  *count = n + 1;
}

void add_visibility_state_view(gco_block* block) {
  if (!block || !tess_options.visibility_state_view) return;
  if (block->count >= block->capacity && grow_gco_block(block, 1) != 0) return;
  int count = block->count;
  create_visibility_state_view(block, &count);
  block->count = count;
}

std::string strip_enclosing_quotes(const std::string& text) {
  if (text.size() > 1 && text.front() == '"' && text.back() == '"')
    return text.substr(1, text.size() - 2);
  return text;
}

int read_text_file(const char* file_name, std::string& text) {
  text.clear();
  FILE* f = file_name ? std::fopen(file_name, "rb") : nullptr;
  if (!f) return -1;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  return text.empty() ? -1 : 0;
}

std::string read_css_style() {
  const char* css = std::getenv("QV_HTML_DATA_CSS_STYLE");
  if (!css) return "";
  std::string text;
  read_text_file(strip_enclosing_quotes(css).c_str(), text);
  return text;
}

int get_file_owner(const char* file_name, std::string& owner) {
  struct stat st;
  if (!file_name || ::stat(file_name, &st) != 0) return 0;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf((size_t)(size > 0 ? size : 16384));
  struct passwd pw;
  struct passwd* found = nullptr;
  if (::getpwuid_r(st.st_uid, &pw, buf.data(), buf.size(), &found) != 0 || !found) return 0;
  owner = found->pw_name;
  return 1;
}

void map_view_point_to_drawing(const text_move_settings& m, const double point[2],
                               double result[2]) {
  const double x = point[0] * m.xscale, y = point[1] * m.yscale;
  const double c = std::cos(-m.angle), s = std::sin(-m.angle);
  result[0] = x * c - y * s + m.origin[0];
  result[1] = x * s + y * c + m.origin[1];
}
