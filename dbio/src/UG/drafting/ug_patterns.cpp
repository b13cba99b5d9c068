// Drafting patterns for dittos of external drawing parts.
#include "dbio/src/UG/drafting/ug_patterns.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "dbio/src/UG/drafting/triangle_pattern_ug.h"
#include "dbio/src/UG/assembly/ug_components.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/ditto.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"

namespace {

// Places the drawing part referenced by a ditto record as one or more patterns in the current NX
// drawing. The external part name is read from the ditto's detail, may have its transform reset by
// one text file, and may be mapped by another to several pattern files with their own positions.
// Each file is then located on disk, retrieved through uc5823 and optionally grouped, moved to a
// layer and given triangle patterns for its notes. The transform reset has to run before the
// mapping, because mapped positions are offsets from the translation. Environment variables and
// the run's options choose the optional steps.
constexpr int kExtRefPart = 21002;
// Counts the first pattern of a mapping line too, so at most four further ones are taken from it.
constexpr int kMaxPatterns = 5;

// True only when the whole word is a number: "12.5" passes, "12mm" does not. The empty string is
// refused first because strtod would stop at once on its terminator and look successful. *v is
// written even when the trailing text makes the result false.
bool whole_real(const std::string& s, double* v) {
  if (s.empty()) return false;
  char* end = nullptr;
  *v = std::strtod(s.c_str(), &end);
  return end && *end == '\0';
}

// Same whole-word test for a decimal integer. The range check runs on the long before the cast, so
// the narrowing cannot lose digits; *v is left alone on failure.
bool whole_int(const std::string& s, int* v) {
  if (s.empty()) return false;
  char* end = nullptr;
  const long n = std::strtol(s.c_str(), &end, 10);
  if (!end || *end != '\0' || n < -1000000 || n > 1000000) return false;
  *v = static_cast<int>(n);
  return true;
}

bool readable(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return in.good();
}

// Treats a variable that is set but empty like an unset one. The switches read with plain getenv
// in write_drawing_pattern differ: for those, being set is enough, even with no text.
const char* env_text(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

// Determinant of a 3x3 matrix held row by row; a negative value means the transform mirrors.
double det3(const double m[9]) {
  return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
         m[2] * (m[3] * m[7] - m[4] * m[6]);
}

// Checks the id against both the caller's count and the block's capacity before indexing the
// slots, and the header type before the cast. Null for anything that is not a filled ditto slot.
const gco::ditto* ditto_of(gco_block* block, int count, int id) {
  if (!block || !block->slots || id < 0 || id >= count || id >= block->capacity) return nullptr;
  const gco_slot& s = block->slots[id];
  if (s.id < 0 || !s.header || s.header->type != GCO_DITTO || !s.record) return nullptr;
  return static_cast<const gco::ditto*>(s.record);
}

// The group named `name` among the displayed part's groups, 0 when none.
tag_t named_group(const char* name) {
  const tag_t part = UF_PART_ask_display_part();
  tag_t g = 0;
  // The cycle starts from a zero tag and hands back zero after the last group, so g must be
  // carried unchanged from one call to the next.
  while (UF_OBJ_cycle_objs_in_part(part, UF_group_type, &g) == 0 && g) {
    char have[NXK_TEXT_BUFSIZE] = "";
    if (UF_OBJ_ask_name(g, have) == 0 && std::strcmp(have, name) == 0) return g;
  }
  return 0;
}

// Creates the group with the pattern as its first member, so the caller must not add that pattern
// again. 0 when NX refuses.
tag_t new_group(tag_t member) {
  tag_t g = 0;
  if (report_uf_error("UF_GROUP_create_group", UF_GROUP_create_group(&member, 1, &g)) != 0)
    return 0;
  if (ug_write_state.diagnostics)
    progress_write("<PATTERN_INFO> - pattern tag '%d' added to new pattern group\n", member);
  return g;
}

void add_to_group(tag_t member, tag_t g) {
  if (report_uf_error("UF_GROUP_add_member_to_group", UF_GROUP_add_member_to_group(member, g)) == 0 &&
      ug_write_state.diagnostics)
    progress_write("<PATTERN_INFO> - pattern tag '%d' added to pattern group\n", member);
}

}  // namespace

// Fills the list from the line whose first word equals the name exactly, adding the translation t
// to each position read. Returns 0 with at least one entry, or 1 with an empty list. With t = (1,
// 2, 0), the line "A p 10 20 1 q 30 40" for name "A" gives p at (11, 22) and q at (31, 42).
int read_pattern_map_file(const char* path, const double t[3], const char* name,
                          std::vector<pattern_entry>* list) {
  list->clear();
  if (!readable(path)) {
    progress_debug("<PATTERN_INFO> - Pattern mapping file '%s' does not exist or is not accessible\n", path);
    return 1;
  }
  std::ifstream in(path);
  if (!in) {
    progress_debug("<PATTERN_INFO> - Error opening mapping file '%s'\n", path);
    return 1;
  }
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string s; words >> s;) w.push_back(s);
    if (w.empty() || w[0] != name) continue;
    // The first line of the name decides, usable or not.
    double x = 0, y = 0;
    int n = 0;
    if (w.size() >= 2) {
      const bool pos = w.size() >= 4 && whole_real(w[2], &x) && whole_real(w[3], &y);
      // A line holding just the name and a pattern puts it at the ditto's translation. A third
      // word without a valid pair of numbers adds nothing, and the function then returns 1.
      if (!pos && w.size() == 2) {
        list->push_back({w[1], t[0], t[1], ""});
      } else if (pos) {
        list->push_back({w[1], x + t[0], y + t[1], ""});
        // The fifth word counts the patterns that follow the first, each as name, x and y. A
        // missing or unreadable count leaves only the first pattern.
        if (w.size() >= 5 && whole_int(w[4], &n)) {
          for (int j = 0; j < n && list->size() < kMaxPatterns; ++j) {
            const size_t at = 5 + 3 * static_cast<size_t>(j);
            // A count larger than the groups of three actually present ends here, keeping the
            // entries already read.
            if (at + 2 >= w.size()) break;
            if (!whole_real(w[at + 1], &x) || !whole_real(w[at + 2], &y)) break;
            list->push_back({w[at], x + t[0], y + t[1], ""});
          }
        }
      }
    }
    break;
  }
  if (list->empty()) {
    progress_debug("<PATTERN_INFO> - Warning - unable to find pattern name '%s' in mapping file '%s'\n",
                   name, path);
    return 1;
  }
  if (ug_write_state.diagnostics) {
    progress_write("<PATTERN_INFO> - File '%s' maps to %d pattern file(s) : \n", name,
                   static_cast<int>(list->size()));
    for (size_t k = 0; k < list->size(); ++k)
      progress_write("<PATTERN_INFO> -   Pattern File (%d) - '%s' at dwg pos (%f, %f)\n",
                     static_cast<int>(k + 1), (*list)[k].text.c_str(), (*list)[k].x, (*list)[k].y);
  }
  return 0;
}

// A line starting with the name resets w to identity and t to zero; otherwise both stay as they
// were. The result is 0 whether or not the name was found, and 1 only when the file cannot be
// read.
int read_pattern_transform_file(const char* path, const char* name, double w[9], double t[3]) {
  if (!readable(path)) {
    progress_debug("<PATTERN_INFO> - Pattern transform file '%s' does not exist or is not accessible\n",
                   path);
    return 1;
  }
  std::ifstream in(path);
  if (!in) {
    progress_debug("<PATTERN_INFO> - Error opening Pattern transform file '%s'\n", path);
    return 1;
  }
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first;
    if (!(words >> first) || first != name) continue;
    progress_debug("<PATTERN_INFO> - Re-setting transform matrix for file '%s'\n", name);
    // Indices 0, 4 and 8 are the diagonal of the row-ordered matrix.
    for (int k = 0; k < 9; ++k) w[k] = (k % 4 == 0) ? 1.0 : 0.0;
    t[0] = t[1] = t[2] = 0.0;
    break;
  }
  return 0;
}

// Opens the part of entry k, looks through its drafting notes for a marked title and adds a
// triangle pattern for each one found. A note that fails is passed over. The result is the close
// status if that is nonzero, else the last status stored in the loop, so an earlier failure can be
// replaced by a later success. -1 when k is outside the list.
int link_pattern_note_texts(const std::vector<pattern_entry>& list, int k, int layer, tag_t group) {
  if (k < 0 || k >= static_cast<int>(list.size())) return -1;
  const pattern_entry& e = list[static_cast<size_t>(k)];
  const std::string& file = e.file.empty() ? e.text + ".prt" : e.file;
  tag_t part = 0;
  nx_load_status ls;
  int status = UF_PART_open_quiet(file.c_str(), &part, &ls);
  if (report_uf_error("UF_PART_open_quiet on pattern part", status) != 0) return status;
  const size_t slash = file.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : file.substr(0, slash + 1);
  if (ug_write_state.diagnostics) progress_info("<INFO> - Pattern path = '%s'\n", folder.c_str());
  tag_t obj = 0;
  while (UF_OBJ_cycle_objs_in_part(part, UF_drafting_entity_type, &obj) == 0 && obj) {
    int type = 0, subtype = 0;
    if (UF_OBJ_ask_type_and_subtype(obj, &type, &subtype) != 0 || subtype != UF_draft_note_subtype)
      continue;
    int n = 0;
    nx_drf_draft_aid_text_info* info = nullptr;
    status = UF_DRF_ask_draft_aid_text_info(obj, &n, &info);
    if (report_uf_error("UF_DRF_ask_draft_aid_text_info", status) != 0) continue;
    std::string first;
    // Only the first line of the first text block is examined. It is copied into a string because
    // the NX text is freed before the parsing below.
    if (n > 0 && info && info[0].num_lines > 0 && info[0].text && info[0].text[0])
      first = info[0].text[0];
    UF_DRF_free_text(n, &info);
    if (ug_write_state.diagnostics) progress_info("<INFO> - Text Note string = '%s'\n", first.c_str());
    // The title lies between the '@' after "<W" and the next '>', or runs to the end of the line
    // when there is no '>'. "<W12@AB>" has '@' at 4 and '>' at 7, giving "AB".
    const size_t w = first.find("<W");
    if (w == std::string::npos) continue;
    const size_t at = first.find('@', w + 2);
    if (at == std::string::npos) continue;
    const size_t close = first.find('>', at + 1);
    const std::string title =
        first.substr(at + 1, close == std::string::npos ? std::string::npos : close - at - 1);
    double origin[3] = {0, 0, 0};
    status = UF_DRF_ask_origin(obj, origin);
    if (report_uf_error("UF_DRF_ask_origin", status) != 0) continue;
    // The note's origin is in the pattern part's coordinates; adding the entry's position moves it
    // to where that pattern sits on the drawing.
    origin[0] += e.x;
    origin[1] += e.y;
    status = add_triangle_pattern_ug(folder.c_str(), origin, layer, group, title.c_str());
  }
  const int closed = UF_PART_close(part, 0, 1);
  report_uf_error("UF_PART_close on pattern part", closed);
  return closed ? closed : status;
}

// Returns 0 when every listed pattern was placed, and -1 at the first that cannot be found or
// retrieved. Patterns placed before such a failure stay, and *tag holds the last one created, not
// the group.
int write_drawing_pattern(const ug_entity_call& call, tag_t* tag) {
  *tag = 0;
  const bool diags = ug_write_state.diagnostics != 0;
  const bool kwq = read_options.kwq != 0;
  const char* map_file = env_text("QV_PATTERN_MAP_FILE");
  const char* transform_file = env_text("QVL_KWQ_IGNORE_PATT_TRANSFORM");
  const char* patdir = env_text("UGII_PATDIR");
  const char* autoscale = env_text("QVL_PATT_AUTOSCALE");
  // Unset, empty or "1" gives mode 1; any other text gives 2.
  const int scale_mode = !autoscale || std::atoi(autoscale) == 1 ? 1 : 2;
  const bool noname = std::getenv("QVL_PATT_NONAME") != nullptr;
  const bool no_groups = std::getenv("QV_NO_GROUPS") != nullptr;
  const char* group_name = env_text("QV_PATTERN_GROUP_NAME");
  const char* layer_text = env_text("QVL_PATTERN_LAYER");
  // 0 means the layer is left as it is, which is also what atoi yields for text that is not a
  // number.
  const int layer = kwq && layer_text ? std::atoi(layer_text) : 0;
  const char* attr_pattern = env_text("QV_KWQ_ATTR_PATTERN");
  const bool markers_off = std::getenv("QV_PATT_ORG_DISP_OFF") != nullptr;

  gco_block* block = call.block;
  const gco::ditto* d = ditto_of(block, call.count, call.gco_id);
  if (diags) {
    const gco_slot* s = d ? &block->slots[call.gco_id] : nullptr;
    if (s) progress_write("<PATTERN_INFO> - realm '%c', id %d\n", s->header->realm, s->header->realm_id);
    int state = 0;
    if (UF_DRAW_ask_display_state(&state) == 0 && state == 1) {
      progress_write("<PATTERN_INFO> - current state = 'Modelling'\n");
    } else {
      tag_t dwg = 0;
      char name[NXK_TEXT_BUFSIZE] = "";
      if (report_uf_error("calling UF_DRAW_ask_current_drawing", UF_DRAW_ask_current_drawing(&dwg)) == 0 &&
          report_uf_error("calling UF_OBJ_ask_name for current dwg", UF_OBJ_ask_name(dwg, name)) == 0)
        progress_write("<PATTERN_INFO> - current dwg = '%s'\n", name);
      progress_write("<PATTERN_INFO> - current state = 'Draw'\n");
    }
    if (layer) progress_write("<PATTERN_INFO> - layer set to = '%d'\n", layer);
  }
  if (!d) {
    progress_error("ERROR : gco id %d holds no ditto record\n", call.gco_id);
    return -1;
  }
  double checked[12];
  if (check_transform_ug(d->transform, checked) != 0) return -1;
  double w[9];
  for (int k = 0; k < 9; ++k) w[k] = checked[k];
  // Without a caller transform the identity stays, so the determinant is 1 and nothing is
  // mirrored.
  double x[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  if (call.transform)
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) x[r * 3 + c] = call.transform->m[r][c];
  // The determinant multiplies the translation, while only its sign enters the scale. With x =
  // diag(-1, 1, 1), a ditto scale of 2, a call scale of 0.5 and a translation of 10 along x, det
  // is -1, t[0] becomes -5 and the scale -1.
  const double det = det3(x);
  const double mirror = det < 0 ? -1.0 : 1.0;
  double t[3];
  for (int i = 0; i < 3; ++i) t[i] = d->transform[9 + i] * call.scale * det;
  const double scale = d->scale * call.scale * mirror;
  if (diags) {
    progress_write("Ditto %d references (pattern part) detail %d at scale %f\n", call.gco_id,
                   d->detail_id, scale);
    progress_write("Translation vector = %f %f %f\n", t[0], t[1], t[2]);
    progress_write("transform matrix = \n");
    for (int k = 0; k < 9; ++k) progress_write("%f%c", w[k], k % 3 == 2 ? '\n' : ' ');
    progress_write("ditto_scale = %f, det = %f\n", call.scale, det);
  } else if (std::fabs(t[0]) > 1e-6 && std::fabs(t[1]) > 1e-6) {
    progress_info("<INFO> - Pattern origin (%f,%f)\n", t[0], t[1]);
  }
  std::string ext;
  if (get_text_attribute(block, d->detail_id, kExtRefPart, ext) != 0) {
    progress_error("Error getting EXT_REF_PART attr details\n");
    return -1;
  }
  if (diags) progress_write("EXT_PART_REF name = %s\n", ext.c_str());
  // The status is not needed: on failure w and t simply keep the ditto's values.
  if (transform_file) read_pattern_transform_file(transform_file, ext.c_str(), w, t);
  std::vector<pattern_entry> list;
  if (!map_file) {
    list.push_back({ext, t[0], t[1], ""});
  } else if (read_pattern_map_file(map_file, t, ext.c_str(), &list) != 0) {
    // A file that was read without a usable line places the part at the drawing origin;
    // one that could not be read at the ditto's translation, as without a file.
    list.clear();
    const bool was_read = readable(map_file);
    list.push_back({ext, was_read ? 0.0 : t[0], was_read ? 0.0 : t[1], ""});
  }
  tag_t group = 0;
  for (size_t k = 0; k < list.size(); ++k) {
    pattern_entry& e = list[k];
    std::string file = e.text + ".prt";
    if (diags) progress_write("<PATTERN_INFO> - mapped name = '%s'\n", file.c_str());
    // The name is tried as it stands first, and the pattern folder only when that cannot be read.
    if (!readable(file) && patdir) {
      // The folder and the name joined by this system's separator.
      std::string folder = patdir;
      if (folder.back() != '/' && folder.back() != '\\') folder += '/';
      file = folder + file;
      if (diags) progress_write("<PATTERN_INFO> - patdir mapped name = '%s'\n", file.c_str());
    }
    if (!readable(file)) {
      progress_debug("<PATTERN_INFO> Warning - pattern part %s is not found or no read access\n",
                     file.c_str());
      screen_message("<PATTERN_INFO> Warning - pattern part %s is not found or no read access\n",
                     file.c_str());
      return -1;
    }
    // Kept for link_pattern_note_texts, which would otherwise rebuild the name without the folder
    // found here.
    e.file = file;
    // Layout handed to uc5823: nine matrix values, the position with z fixed at 0, then the signed
    // scale.
    double params[13];
    for (int i = 0; i < 9; ++i) params[i] = w[i];
    params[9] = e.x;
    params[10] = e.y;
    params[11] = 0.0;
    params[12] = scale;
    const std::string pname = noname ? "" : e.text;
    if (diags) {
      progress_write("<PATTERN_INFO> - Pattern_name = '%s'\n", pname.c_str());
      progress_write("<PATTERN_INFO> - pattern fullname = '%s'\n", file.c_str());
      progress_write("<PATTERN_INFO> - pattern auto_scale = %d\n", scale_mode);
    }
    tag_t pattern = 0;
    const int st = uc5823(file.c_str(), pname.c_str(), scale_mode, params, &pattern);
    if (st != 0) {
      const std::string label = "Error from uc5823 (pattern '" + pname + "')";
      report_uf_error(label.c_str(), st);
      progress_error("retcode from uc5823 = %d\n", st);
      return -1;
    }
    if (markers_off) {
      if (diags) progress_write("<PATTERN_INFO> - Setting pattern origin markers invisible\n");
      report_uf_error("UF_PATT_set_params for pattern", UF_PATT_set_params(pattern, 0, 0, 0));
    }
    *tag = pattern;
    if (diags)
      progress_write("<PATTERN_INFO> - Pattern part (%d) %s successfully retrieved\n",
                     static_cast<int>(k + 1), file.c_str());
    // A single pattern is never grouped. The first of several joins an existing group of the
    // configured name or starts a new one, and later patterns reuse that tag; if creation failed,
    // the next pattern tries again.
    if (kwq && !no_groups && list.size() > 1) {
      if (group) {
        add_to_group(pattern, group);
      } else if (group_name) {
        group = named_group(group_name);
        if (group) {
          add_to_group(pattern, group);
        } else if ((group = new_group(pattern)) != 0) {
          if (report_uf_error("UF_OBJ_set_name", UF_OBJ_set_name(group, group_name)) == 0 && diags)
            progress_write("<PATTERN_INFO> - pattern group named '%s'\n", group_name);
        }
      } else {
        group = new_group(pattern);
      }
    }
    if (layer) {
      nx_obj_disp_props props;
      if (report_uf_error("UF_OBJ_ask_display_properties", UF_OBJ_ask_display_properties(pattern, &props)) == 0 &&
          props.layer != layer &&
          report_uf_error("UF_OBJ_set_layer", UF_OBJ_set_layer(pattern, layer)) == 0 && diags)
        progress_write("<PATTERN_INFO> - Pattern layer set to %d\n", layer);
    }
    // The text is looked for in the whole path, so a folder name can match as well. Failures in
    // the notes do not change this function's result.
    if (attr_pattern && file.find(attr_pattern) != std::string::npos)
      link_pattern_note_texts(list, static_cast<int>(k), layer, group);
  }
  if (diags && group) {
    tag_t* members = nullptr;
    int n = 0;
    if (report_uf_error("UF_GROUP_ask_group_data", UF_GROUP_ask_group_data(group, &members, &n)) == 0) {
      progress_write("<PATTERN_INFO> - No in group = %d\n", n);
      for (int i = 0; i < n; ++i) progress_write("<PATTERN_INFO> - Group member %d = '%d'\n", i + 1, members[i]);
      // NX allocates the member array, so it must be released with UF_free.
      UF_free(members);
    }
  }
  return 0;
}
