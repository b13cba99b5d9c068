#include "dbio/src/UG/RD_UG/pmi/pd_note_texts.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/pmi_nx_report.h"
#include "dbio/src/UG/RD_UG/pmi/pmi_text_codes.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/typed_attributes.h"
#include "geometry/blocks/block_transform.h"
#include "platform/nxopen/nxopen.h"

namespace A = NXOpen::Annotations;

namespace {

constexpr size_t kPositionCut = 49;  // a surface finish position's characters

bool debug2() {
  const char* v = std::getenv("QVL_DEBUG");
  return v && std::strcmp(v, "2") == 0;
}

double text_height() {
  int mpi[NXK_DRF_MPI] = {};
  double mpr[NXK_DRF_MPR] = {};
  char rad[NXK_TEXT_BUFSIZE] = {}, dia[NXK_TEXT_BUFSIZE] = {};
  if (report_uf_error("calling UF_DRF_ask_preferences", UF_DRF_ask_preferences(mpi, mpr, rad, dia)) != 0) return 3.5;
  return mpr[44];
}

// A new text block at the end of the record's texts (null, record unchanged, when memory ran out).
gco::Gco_char_block2* new_text(gco::dimension2* d) {
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  if (!t) return nullptr;
  t->text_type = 0;
  if (append_dim2_text(d, t) != 0) {
    free_dim2_texts(&t);
    return nullptr;
  }
  return t;
}

// A sub-text of the line's bytes (each read as a signed 8-bit code).
gco::stxt* line_stxt(const std::string& line, int nline, double height) {
  gco::stxt* s = create_dim2_text(0);
  if (!s) return nullptr;
  if (!line.empty()) {
    std::vector<int32_t> codes;
    codes.reserve(line.size());
    for (char c : line) codes.push_back(static_cast<int32_t>(static_cast<signed char>(c)));
    set_stxt_codes(s, static_cast<int>(codes.size()), codes.data());
  }
  s->nline = nline;
  s->params.height = height, s->params.width = height;
  s->params.line_spacing = 1.0, s->params.inter_char_spacing = 1.0;
  return s;
}

// Appends a line numbered after the block's lines.
void add_line(gco::Gco_char_block2* t, const std::string& line, double height) {
  gco::stxt* s = line_stxt(line, t->nlines + 1, height);
  if (!s) return;
  if (append_dim2_stxt(t, s) != 0) {
    free_dim2_stxt(&s);
    return;
  }
  t->nlines = t->nstxt;
}

const char* group_title(const nx_pd_text& g) { return g.title ? g.title : ""; }

int n_groups(const nx_pd_attribute* a) { return a && a->value_datas ? a->num_value_datas : 0; }

// The non-empty strings of group g.
std::vector<std::string> strings_of(const nx_pd_text& g) {
  std::vector<std::string> out;
  for (int i = 0; g.strings && i < g.num_strings; ++i)
    if (g.strings[i] && g.strings[i][0]) out.emplace_back(g.strings[i]);
  return out;
}

// ---- surface finish layouts ----

enum class sf_layout { jis, ansi, general };

// The position of value group g (slash: "/" goes first), or -1.
int sf_position(sf_layout l, int g, bool* slash) {
  *slash = false;
  static const int jis[8] = {0, 1, 4, 6, 2, 5, 5, 5};
  static const int ansi[6] = {1, 3, 4, 6, 2, 4};
  static const int general[8] = {0, 1, 3, 4, 6, 2, 4, 5};
  switch (l) {
    case sf_layout::jis:
      if (g < 0 || g > 7) return -1;
      *slash = g == 6;
      return jis[g];
    case sf_layout::ansi:
      if (g < 0 || g > 5) return -1;
      *slash = g == 5;
      return ansi[g];
    case sf_layout::general:
      if (g < 0 || g > 7) return -1;
      *slash = g == 6;
      return general[g];
  }
  return -1;
}

void append_cut(std::string& position, const std::string& more) {
  position += more;
  if (position.size() > kPositionCut) position.resize(kPositionCut);
}

int surface_finish_text(gco::dimension2* d, const nx_pd_attribute* attr, sf_layout layout) {
  if (!d || !attr) return -1;
  const double height = text_height();
  gco::Gco_char_block2* t = new_text(d);
  if (!t) return -1;
  t->nlines = 1;
  std::string pos[7];
  for (int g = 0; g < n_groups(attr); ++g) {
    const nx_pd_text& group = attr->value_datas[g];
    progress_info("INFO :      Attr value dat %d title = '%s'\n", g, group_title(group));
    for (const std::string& s : strings_of(group)) {
      if (layout == sf_layout::ansi && s.find('#') != std::string::npos) {
        const std::string plain = convert_ansi_surfin_string(s.c_str());
        if (!plain.empty()) append_cut(pos[2], plain);
        break;  // the group's other strings are passed over
      }
      bool slash = false;
      const int p = sf_position(layout, g, &slash);
      if (p < 0) {
        progress_debug(layout == sf_layout::ansi ? "INFO : Unrecognised (ANSI) surf finish string '%s' at pos %d\n"
                                                 : "INFO : Unrecognised surf finish string '%s' at pos %d\n",
                       s.c_str(), g);
        continue;
      }
      if (slash) append_cut(pos[p], "/");
      append_cut(pos[p], s);
    }
  }
  int lines = 0;
  for (int p = 0; p < 7; ++p) {
    gco::stxt* s = nullptr;
    if (pos[p].empty()) {
      s = create_dim2_text(0);
      if (s) s->nline = 1;
    } else {
      progress_info("INFO :      Pos %d, string = '%s'\n", p, pos[p].c_str());
      s = line_stxt(pos[p], ++lines, height);
      t->nlines = lines;
    }
    if (s && append_dim2_stxt(t, s) != 0) free_dim2_stxt(&s);
  }
  return 0;
}

// ---- note layouts ----

void log_group(int g, const nx_pd_text& group) {
  progress_debug("INFO :      Attr value dat %d title = '%s'\n", g, group_title(group));
}

void skip(const std::string& s, int g) { progress_debug("INFO : skipping attr string '%s' at pos %d\n", s.c_str(), g); }

// A joined line: logged, the mismatch noted, then made; nothing when nothing was met.
void joined_line(gco::Gco_char_block2* t, const std::string& line, size_t expected, double height) {
  if (expected == 0) return;
  progress_debug("INFO : Adding str '%s' to dimension2\n", line.c_str());
  if (line.size() != expected)
    progress_debug("INFO : (Mis-match) len = %d, attr_str_len = %d\n", static_cast<int>(line.size()),
                   static_cast<int>(expected));
  add_line(t, line, height);
}

// A line per string of the groups `take` accepts, the others skipped and logged.
template <class F>
int lines_per_string(gco::dimension2* d, const nx_pd_attribute* attr, F&& take, bool convert = false) {
  if (!d || !attr) return 0;
  const double height = text_height();
  gco::Gco_char_block2* t = new_text(d);
  if (!t) return 0;
  for (int g = 0; g < n_groups(attr); ++g) {
    log_group(g, attr->value_datas[g]);
    for (const std::string& s : strings_of(attr->value_datas[g])) {
      if (!take(g)) {
        skip(s, g);
        continue;
      }
      if (convert && s.find('<') != std::string::npos && s.find('>') != std::string::npos) {
        char* texts[1] = {const_cast<char*>(s.c_str())};
        char empty[1] = {0};
        char* keys[2] = {empty, empty};
        char* out = nullptr;
        convert_nx_text_codes(texts, 1, keys, 0, 1, &out);
        const std::string plain = out ? out : "";
        delete[] out;
        if (!plain.empty()) add_line(t, plain, height);
        continue;
      }
      add_line(t, s, height);
    }
  }
  return 0;
}

int type7_layout(gco::dimension2* d, const nx_pd_attribute* attr) {
  if (!d || !attr) return 0;
  const double height = text_height();
  gco::Gco_char_block2* t = new_text(d);
  if (!t) return 0;
  std::string first;
  size_t expected = 0;
  bool first_done = false;
  auto finish_first = [&] {
    if (!first_done) joined_line(t, first, expected, height);
    first_done = true;
  };
  for (int g = 0; g < n_groups(attr); ++g) {
    log_group(g, attr->value_datas[g]);
    if (g >= 2) finish_first();
    for (const std::string& s : strings_of(attr->value_datas[g])) {
      if (g == 0) {
        first += s, expected += s.size();
      } else if (g == 1) {
        first += " (" + s + ")", expected += s.size() + 3;
      } else if (g <= 3) {
        add_line(t, s, height);
      } else {
        skip(s, g);
      }
    }
  }
  finish_first();
  return 0;
}

int notice_layout(gco::dimension2* d, const nx_pd_attribute* attr, std::string* notice) {
  if (!d || !attr) return 0;
  const double height = text_height();
  gco::Gco_char_block2* t = new_text(d);
  if (!t) return 0;
  std::string line, text;
  size_t expected = 0;
  const int groups = n_groups(attr) < 2 ? n_groups(attr) : 2;
  for (int g = 0; g < groups; ++g) {
    const nx_pd_text& group = attr->value_datas[g];
    progress_debug("INFO : attr_title [%d] = '%s'\n", g, group_title(group));
    int i = 0;
    for (const std::string& s : strings_of(group)) {
      progress_debug("INFO : attr_data.value_dats[%d].dat.strings[%d] = '%s'\n", g, i++, s.c_str());
      expected = s.size();
      if (g == 0) {
        line += s;
      } else {
        progress_debug("INFO : skipping attr title '%s' string '%s' at pos %d\n", group_title(group), s.c_str(), g);
        text += "\n" + s;
      }
    }
  }
  joined_line(t, line, line.empty() ? 0 : expected, height);
  if (notice && !text.empty()) *notice = text;
  return 0;
}

std::string trimmed_number(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%f", v);
  std::string s = buf;
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s;
}

// The builder of surface finish `tag` in the display part (the caller destroys it).
A::SurfaceFinishBuilder* surface_finish_builder(tag_t tag) {
  NXOpen::Part* p = NXOpen::Session::GetSession()->Parts()->Display();
  auto* f = dynamic_cast<A::SurfaceFinish*>(NXOpen::NXObjectManager::Get(tag));
  if (!p || !f) return nullptr;
  return p->PmiManager()->PmiAttributes()->CreateSurfaceFinishBuilder(f);
}

}  // namespace

int parse_surface_finish_symbol(const char* symbol, int* standard) {
  if (!symbol) return -1;
  const std::string s = symbol;
  const size_t marker = s.find("_surfin_");
  if (marker == std::string::npos) return -1;
  const size_t colon = s.find(':');
  if (colon != std::string::npos) {
    const size_t under = s.find('_', colon + 1);
    if (under != std::string::npos) {
      const std::string name = s.substr(colon + 1, under - colon - 1);
      if (!name.empty() && name.size() <= 49) {
        progress_debug("INFO : Surface Finish Standard '%s'\n", name.c_str());
        const int code = name == "iso" ? 0 : name == "jis" ? 1 : name == "ansi" ? 2 : name == "din" ? 4 : -1;
        if (code >= 0 && standard) *standard = code;
      }
    }
  }
  const std::string k = s.substr(marker + 8);
  progress_debug("     : parsing roughness string '%s'\n", k.c_str());
  if (k.size() > 55) return -1;
  auto has = [&k](const char* w) { return k.find(w) != std::string::npos; };
  if (k == "basic") return 31;
  if (k == "all") return 21;
  if (k == "std") return 11;
  if (k == "mrr" || k == "mrr_with_ra") return 12;
  if (has("mrr")) return has("all") ? 22 : has("basic") ? 32 : -1;
  if (k == "mrp" || k == "mrp_with_ra") return 13;
  if (has("mrp")) return has("all") ? 23 : has("basic") ? 33 : -1;
  return -1;
}

int get_pmi_surface_finish_standard(tag_t tag, int* standard) {
  A::SurfaceFinishBuilder* b = nullptr;
  try {
    b = surface_finish_builder(tag);
    if (!b) return 0;
    const int nx = b->Standard();
    const int code = nx == 0 ? 2 : (nx == 1 || nx == 4) ? 0 : nx == 2 ? 1 : (nx == 3 || nx == 5) ? 4 : -1;
    if (standard) *standard = code;
  } catch (const NXOpen::NXException& e) {
    pmi_report_nx_exception("ERROR : Exception thown in 'get_pmi_surface_finish_standard' for tag ",
                            static_cast<long long>(tag), e);
  } catch (...) {
    pmi_report_unknown_exception("ERROR : Unknown Exception thown for Surface Finish Standard PMI Tag ",
                                 static_cast<long long>(tag));
  }
  if (b) b->Destroy();
  return 0;
}

int get_pmi_surface_finish_symbol_angle(tag_t tag, double* angle) {
  A::SurfaceFinishBuilder* b = nullptr;
  int result = 0;
  try {
    b = surface_finish_builder(tag);
    if (b && angle) *angle = b->Angle();
  } catch (const NXOpen::NXException& e) {
    pmi_report_nx_exception("ERROR : Exception thown in 'get_pmi_surface_finish_symbol_angle' for tag ",
                            static_cast<long long>(tag), e);
  } catch (...) {
    pmi_report_unknown_exception("ERROR : Unknown Exception thown for Surface Finish PMI Tag ",
                                 static_cast<long long>(tag));
    result = -1;
  }
  if (b) b->Destroy();
  return result;
}

int make_axis_rotation_matrix(const double axis[3], double angle, double m[3][3]) {
  if (!axis || !m) return -1;
  double r[9];
  if (axis_rotation_matrix(angle * 3.14159265 / 180.0, axis, r) != 0) return -1;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m[i][j] = r[3 * i + j];
  return 0;
}

std::string convert_ansi_surfin_string(const char* s) {
  if (!s) return "";
  const std::string t = s;
  if (t.find("<#a") == std::string::npos && t.find("<#A") == std::string::npos) return "";
  const size_t lt = t.find('<');
  std::string text;
  if (lt != 0) {
    text = t.substr(0, lt);
  } else {
    const size_t hash = t.find('#');
    const size_t gt = t.find('>', hash);
    text = t.substr(hash + 1, gt == std::string::npos ? std::string::npos : gt - hash - 1);
  }
  return text.empty() ? "" : text + "X";
}

int add_jis_surface_finish_text_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr) {
  return surface_finish_text(d, attr, sf_layout::jis);
}
int add_ansi_surface_finish_text_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr) {
  return surface_finish_text(d, attr, sf_layout::ansi);
}
int add_surface_finish_text_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr) {
  return surface_finish_text(d, attr, sf_layout::general);
}

int add_product_def_text_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr, int type, std::string* notice) {
  if (debug2()) progress_debug("DEBG : Begin add_product_def_text_to_dim2\n");
  switch (type) {
    case 5: add_pd_type5_text_to_dim2(d, attr); break;
    case 6: add_pd_type6_text_to_dim2(d, attr); break;
    case 7: add_pd_type7_text_to_dim2(d, attr); break;
    case 8: add_pd_type8_text_to_dim2(d, attr); break;
    case 10: add_pd_type10_text_to_dim2(d, attr); break;
    case 11: add_pd_type11_text_to_dim2(d, attr); break;
    case 12: add_balloon_note_text_to_dim2(d, attr); break;
    case 13: add_locator_designator_text_to_dim2(d, attr); break;
    case 15: add_pd_type15_text_to_dim2(d, attr, notice); break;
    case 16: add_pd_type16_text_to_dim2(d, attr, notice); break;
    case 17: add_pd_type17_text_to_dim2(d, attr, notice); break;
    default: add_pd_note_text_to_dim2(d, attr); break;
  }
  if (debug2()) progress_debug("DEBG : End add_product_def_text_to_dim2 [0]\n");
  return 0;
}

int add_pd_type5_text_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr) {
  return lines_per_string(d, attr, [](int g) { return g <= 3; });
}

int add_pd_type6_text_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr) {
  if (!d || !attr) return 0;
  const double height = text_height();
  gco::Gco_char_block2* t = new_text(d);
  if (!t) return 0;
  std::string line;
  size_t expected = 0;
  static const char* before[5] = {"", " (", " ", " ", " - "};
  static const char* after[5] = {"", ")", ",", "", ""};
  for (int g = 0; g < n_groups(attr); ++g) {
    log_group(g, attr->value_datas[g]);
    for (const std::string& s : strings_of(attr->value_datas[g])) {
      expected += s.size();
      if (g > 4) {
        skip(s, g);
        continue;
      }
      const std::string piece = before[g] + s + after[g];
      expected += piece.size() - s.size();
      line += piece;
    }
  }
  joined_line(t, line, expected, height);
  return 0;
}

int add_pd_type7_text_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr) { return type7_layout(d, attr); }
int add_pd_type8_text_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr) { return type7_layout(d, attr); }

int add_pd_type10_text_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr) {
  return lines_per_string(d, attr, [](int g) { return g == 3; });
}

int add_pd_type11_text_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr) {
  return lines_per_string(d, attr, [](int g) { return g == 3; }, true);
}

int add_balloon_note_text_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr) {
  if (!d || !attr) return 0;
  if (debug2()) progress_debug("DEBG : Begin add_balloon_note_text_to_dim2\n");
  const double height = text_height();
  gco::Gco_char_block2* t = new_text(d);
  if (t) {
    t->nlines = 1;
    std::string text;
    for (int g = 0; g < n_groups(attr); ++g) {
      log_group(g, attr->value_datas[g]);
      for (const std::string& s : strings_of(attr->value_datas[g])) {
        if (g == 4) text += s;
        else if (g > 4) progress_debug("INFO : Unrecognised attr string '%s' at pos %d\n", s.c_str(), g);
      }
    }
    if (!text.empty()) progress_debug("INFO :      Pos %d, string = '%s'\n", 4, text.c_str());
    gco::stxt* s = line_stxt(text, text.empty() ? 0 : 1, height);
    if (s && append_dim2_stxt(t, s) != 0) free_dim2_stxt(&s);
  }
  if (debug2()) progress_debug("DEBG : End add_balloon_note_text_to_dim2 [0]\n");
  return 0;
}

int add_locator_designator_text_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr) {
  if (!d || !attr) return 0;
  const double height = text_height();
  gco::Gco_char_block2* t = new_text(d);
  if (!t) return 0;
  t->nlines = 1;
  std::string pos[3];
  for (int g = 0; g < n_groups(attr); ++g) {
    log_group(g, attr->value_datas[g]);
    for (const std::string& s : strings_of(attr->value_datas[g])) {
      if (g == 1) pos[0] += s;
      else if (g == 2 || g == 4) pos[1] += s + "  ";
      else if (g == 3 || g == 5) pos[2] += s + "  ";
      else if (g == 6) pos[2] += s;
    }
  }
  for (int p = 0; p < 3; ++p) {
    if (!pos[p].empty()) {
      progress_debug("INFO :      Pos %d, string = '%s'\n", p, pos[p].c_str());
      t->nlines = 3;
    }
    // Every position carries the size: the symbol is drawn from the first one's.
    gco::stxt* s = line_stxt(pos[p], pos[p].empty() ? 0 : p + 1, height);
    if (s && append_dim2_stxt(t, s) != 0) free_dim2_stxt(&s);
  }
  return 0;
}

int add_pd_type15_text_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr, std::string* notice) {
  return notice_layout(d, attr, notice);
}
int add_pd_type16_text_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr, std::string* notice) {
  return notice_layout(d, attr, notice);
}
int add_pd_type17_text_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr, std::string* notice) {
  return notice_layout(d, attr, notice);
}

int add_pd_note_text_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr) {
  return lines_per_string(d, attr, [](int) { return true; });
}

int add_pd_attribute_values_to_dim2(gco::dimension2* d, const nx_pd_attribute* attr) {
  if (!d || !attr || !attr->values) return 0;
  const double height = text_height();
  for (int i = 0; i < attr->num_values; ++i) {
    const nx_pd_value& v = attr->values[i];
    gco::Gco_char_block2* t = new_text(d);
    if (!t) return 0;
    std::string name, value;
    switch (v.type) {
      case 0: name = "Integer", value = std::to_string(v.integer); break;
      case 1: name = "Number", value = trimmed_number(v.number); break;
      case 2: name = "String", value = v.string ? v.string : ""; break;
      case 3: name = "List", value = v.string ? v.string : ""; break;
      case 4: name = "URL Note", value = v.string ? v.string : ""; break;
      default:
        progress_error("ERROR: Unrecognised attr value type %d\n", v.type);
        name = "?", value = "?????";
    }
    progress_debug("INFO :      Attr value %d type %d value = '%s'\n", i, v.type, name.c_str());
    add_line(t, name, height);
    const std::string second = std::string(v.title ? v.title : "") + ": " + value;
    progress_debug("INFO :      Attr value %d type %d value = '%s'\n", i, v.type, second.c_str());
    add_line(t, second, height);
  }
  return 0;
}

int set_notice_text_attr(gco_block* block, int gco_id, const std::string& text) {
  if (text.empty()) {
    progress_debug("INFO : No Copyright text  set!!\n");
    return -1;
  }
  int index = -1;
  if (find_attr_by_code(block, gco_id, 10000, &index) != 0) {
    add_text_attribute_k_u(block, gco_id, 10000, "ATTR_COPYRIGHT_NOTICE_TEXT", text.c_str(), 'k');
    return 0;
  }
  std::vector<std::string> texts;
  int n = 1;
  if (get_attr_texts(block, gco_id, index, &n, texts) != 0 || texts.empty()) return 0;
  progress_debug("INFO : Current Copyright text '%s'\n", texts[0].c_str());
  gco_slot* s = gco_slot_at(block, gco_id);
  attribute& a = s->attrs->items[index];
  const std::string joined = texts[0] + "\n\n" + text;
  char* copy = new (std::nothrow) char[joined.size() + 1];
  if (!copy) return 0;
  std::memcpy(copy, joined.c_str(), joined.size() + 1);
  delete[] a.values[0].t;
  a.values[0].t = copy;
  return 0;
}
