#include "dbio/src/UG/RD_UG/csol/get_section_data.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>

#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf.h"

namespace {

// The source named in failure reports.
constexpr const char* kSource = "dbio/src/UG/RD_UG/csol/get_section_data.cpp";
constexpr size_t kMaxTypeName = 255;
// Boundary rules nest inside face rules; deeper than this is no section NX makes.
constexpr int kMaxRuleDepth = 16;

#define UF_CALL(call) report_uf_call(kSource, __LINE__, #call, (call))

// One field of a rule type's input, in the order the report lists them.
enum class field { tag, list, list2, flag0, flag1, tol0, tol1 };
struct input_field {
  field kind;
  const char* name;  // a list: its element name; its count is named by count
  const char* count = nullptr;
};
struct rule_layout {
  int code;
  const char* type_name;
  const char* input;
  std::vector<input_field> fields;
  bool boundary_rules = false;
};

const std::vector<rule_layout>& layouts() {
  using f = field;
  static const std::vector<rule_layout> table = {
      {0, "UF_SC_EDGE_DUMB_EDGES", "edge_dumb_input", {{f::list, "edges", "num_edges"}}},
      {1, "UF_SC_EDGE_CHAIN_EDGES", "edge_chain_input", {{f::tag, "start_edge"}, {f::tag, "end_edge"}, {f::flag0, "from_start"}}},
      {2, "UF_SC_EDGE_TANGENT_EDGES", "edge_tangent_input",
       {{f::tag, "start_edge"}, {f::tag, "end_edge"}, {f::flag0, "from_start"}, {f::tol0, "angle_tol"}, {f::flag1, "same_convexity"}}},
      {3, "UF_SC_EDGE_FACE_EDGES", "edge_face_input", {{f::list, "faces", "num_faces"}}},
      {4, "UF_SC_EDGE_BODY_EDGES", "edge_body_input", {{f::tag, "body"}}},
      {5, "UF_SC_EDGE_FEATURE_EDGES", "edge_feature_input", {{f::list, "features", "num_features"}}},
      {6, "UF_SC_EDGE_SHBNDARY_EDGES", "edge_shbndary_input", {{f::tag, "sheet"}}},
      {7, "UF_SC_EDGE_BOUNDARY_EDGES", "edge_boundary_input", {{f::list, "faces_n_features", "num_faces_n_features"}}},
      {8, "UF_SC_EDGE_VERTEX_EDGES", "edge_vertex_input", {{f::tag, "start_edge"}, {f::flag0, "from_start"}}},
      {9, "UF_SC_EDGE_VERTEX_TANGENT_EDGES", "edge_vertex_tangent_input",
       {{f::tag, "start_edge"}, {f::flag0, "from_start"}, {f::tol0, "angle_tol"}, {f::flag1, "same_convexity"}}},
      {10, "UF_SC_EDGE_INTERSECT_EDGES", "edge_intersect_input",
       {{f::list, "faces_n_features1", " num_faces_n_features1"}, {f::list2, "faces_n_features2", " num_faces_n_features2"}}},
      {11, "UF_SC_EDGE_MSEEDTAN_EDGES", "edge_mseedtan_input",
       {{f::list, "seed_edges", "num_seed_edges"}, {f::tol0, "angle_tol"}, {f::flag1, "same_convexity"}}},
      {16, "UF_SC_FACE_DUMB_FACES", "face_dumb_input", {{f::list, "faces", "num_faces"}}},
      {17, "UF_SC_FACE_REGION_FACES", "face_region_input",
       {{f::tag, "seed_face"}, {f::list, "bndary_faces", "num_bndary_faces"}}, true},
      {18, "UF_SC_FACE_TANGENT_FACES", "face_tangent_input",
       {{f::tag, "seed_face"}, {f::list, "bndary_faces", "num_bndary_faces"}, {f::tol0, "angle_tol"}}, true},
      {19, "UF_SC_FACE_FEATURE_FACES", "face_feature_input", {{f::list, "features", "num_features"}}},
      {20, "UF_SC_FACE_BODY_FACES", "face_body_input", {{f::tag, "body"}}},
      {21, "UF_SC_FACE_ADJACENT_FACES", "face_adjacent_input", {{f::tag, "seed"}}},
      {34, "UF_SC_CURVE_DUMB_CURVES", "curve_dumb_input", {{f::list, "curves", "num_curves"}}},
      {35, "UF_SC_CURVE_FEATURE_CURVES", "curve_feature_input", {{f::list, "features", "num_features"}}},
      {36, "UF_SC_CURVE_FEAT_CHAIN_CURVES", "curve_feat_chain_input",
       {{f::list, "features", "num_features"}, {f::tag, "seed_curve"}, {f::tag, "end_curve"}, {f::flag0, "from_seed_start"},
        {f::tol0, "gap_tol"}}},
      {37, "UF_SC_CURVE_FEAT_TANGENT_CURVES", "curve_feat_tangent_input",
       {{f::list, "features", "num_features"}, {f::tag, "seed_curve"}, {f::tag, "end_curve"}, {f::tol0, "gap_angle_tols[0]"},
        {f::tol1, "gap_angle_tols[1]"}}},
      {44, "UF_SC_BODY_DUMB_BODIES", "body_dumb_input", {{f::list, "bodies", "num_bodies"}}},
  };
  return table;
}

const rule_layout* layout_of(int code) {
  for (const rule_layout& l : layouts())
    if (l.code == code) return &l;
  return nullptr;
}

int count_tags(const rule_layout& l) {
  int n = 0;
  for (const input_field& f : l.fields) n += f.kind == field::tag;
  return n;
}

void report_rules(int n_rules, const int* rule_types, const nx_sc_input* inputs, int depth);

// Reports one rule's input. Tags sit among the objects in field order; the one list takes
// what the tags leave (the first list of two ends at split_at).
void report_input(const rule_layout& l, const nx_sc_input& in, int depth) {
  const int n = in.objects && in.n_objects > 0 ? in.n_objects : 0;
  const std::string prefix = std::string("rules[ii].") + l.input + ".";
  const int tags = count_tags(l);
  const int list_len = std::max(0, n - tags);
  const int split = std::min(std::max(in.split_at, 0), n);
  int next = 0;
  auto tag_at = [&](int k) { return k >= 0 && k < n ? in.objects[k] : NULL_TAG; };
  auto list = [&](const input_field& f, int from, int count) {
    report_int((prefix + f.count).c_str(), count);
    for (int jj = 0; jj < count; ++jj) {
      report_int("jj", jj);
      report_object((prefix + f.name + "[jj]").c_str(), tag_at(from + jj));
    }
  };
  for (const input_field& f : l.fields) {
    const std::string label = prefix + f.name;
    switch (f.kind) {
      case field::tag: report_object(label.c_str(), tag_at(next++)); break;
      case field::list:
        if (l.code == 10) {
          list(f, 0, split);
          next = split;
        } else {
          list(f, next, list_len);
          next += list_len;
        }
        break;
      case field::list2: list(f, split, n - split); break;
      case field::flag0: report_logical(label.c_str(), in.flags[0]); break;
      case field::flag1: report_logical(label.c_str(), in.flags[1]); break;
      case field::tol0: report_double(label.c_str(), in.tolerances[0]); break;
      case field::tol1: report_double(label.c_str(), in.tolerances[1]); break;
    }
  }
  if (l.boundary_rules && depth < kMaxRuleDepth && in.n_boundary_rules > 0 && in.boundary_rule_types && in.boundary_rules) {
    report_rules(in.n_boundary_rules, in.boundary_rule_types, in.boundary_rules, depth + 1);
  }
}

void report_rules(int n_rules, const int* rule_types, const nx_sc_input* inputs, int depth) {
  report_int("n_rules", n_rules);
  for (int ii = 0; rule_types && inputs && ii < n_rules; ++ii) {
    report_int("ii", ii);
    report_int("rule_types[ii]", rule_types[ii]);
    const rule_layout* l = layout_of(rule_types[ii]);
    if (!l) continue;
    report_int(l->type_name, l->code);
    report_input(*l, inputs[ii], depth);
  }
}

}  // namespace

void report_selection_rules(int n_rules, const int* rule_types, const nx_sc_input* inputs) {
  report_rules(n_rules, rule_types, inputs, 0);
}

int report_uf_call(const char* source, int line, const char* call, int status) {
  if (status == 0) return 0;
  char msg[NXK_TEXT_BUFSIZE];
  const std::string header = util_format("*** ERROR code %d at line %d in %s:\n+++ ", status, line, source);
  progress_info("%s %s\n %s\n", header.c_str(), uf_fail_text(status, msg), call);
  return status;
}

void report_int(const char* label, int value) { progress_info("%s = %d\n", label, value); }
void report_double(const char* label, double value) { progress_info("%s = %f\n", label, value); }
void report_logical(const char* label, int value) { progress_info(value ? "%s = TRUE\n" : "%s = FALSE\n", label); }
void report_string(const char* label, const char* value) { progress_info("%s = \"%s\"\n", label, value ? value : ""); }

void report_doubles(const char* label, const double* values, int rows, int per_row) {
  if (!values) return;
  const std::string indent(std::string(label).size() + 3, ' ');
  for (int r = 0; r < rows; ++r) {
    if (r == 0)
      progress_info("%s = ", label);
    else
      progress_info("%s", indent.c_str());
    for (int k = 0; k < per_row; ++k) progress_info(k ? ", %f" : "%f", values[r * per_row + k]);
    progress_info("\n");
  }
}

bool parse_type_define(std::string_view line, std::string* name, int* value) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
  size_t i = 0;
  const std::string_view head = "#define";
  if (line.compare(i, head.size(), head) != 0) return false;
  i += head.size();
  while (i < line.size() && space(line[i])) ++i;
  if (line.compare(i, 3, "UF_") != 0) return false;
  i += 3;
  const size_t from = i;
  while (i < line.size() && !space(line[i])) ++i;
  if (i == from || i - from > kMaxTypeName) return false;
  std::string n(line.substr(from, i - from));
  while (i < line.size() && space(line[i])) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  long long v = 0;
  const size_t digits = i;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
    v = v * 10 + (line[i++] - '0');
    if (v > std::numeric_limits<int>::max()) return false;
  }
  if (i == digits) return false;
  *name = std::move(n);
  *value = static_cast<int>(negative ? -v : v);
  return true;
}

std::string object_type_name_from(std::istream& in, int type, int subtype) {
  std::string text = "Unknown type", line, name, type_name;
  int value = 0;
  bool have_type = false;
  while (std::getline(in, line)) {
    if (!parse_type_define(line, &name, &value)) continue;
    const size_t t = name.find("_type");
    if (!have_type) {
      if (t != std::string::npos && value == type) {
        type_name = name.substr(0, t);
        text = type_name;
        have_type = true;
      }
      continue;
    }
    if (t != std::string::npos) break;
    if (value != subtype) continue;
    const size_t s = name.find("_subtype");
    const std::string sub = s == std::string::npos ? name : name.substr(0, s);
    text = sub.compare(0, type_name.size(), type_name) == 0 ? sub : type_name + "/" + sub;
    break;
  }
  for (char& c : text)
    if (c == '_') c = ' ';
  return text;
}

std::string lookup_object_type_name(int type, int subtype) {
  if (type == 5) return "arc";
  if (type == 65536) return "expression";
  if (type == 65537) return "part";
  char* base_dir = nullptr;
  char api_dir[NXK_PART_NAME_BUFSIZE] = "", uoth_file[NXK_PART_NAME_BUFSIZE] = "";
  const std::string missing = "(uf_object_types.h not found)";
  if (UF_CALL(UF_translate_variable("UGII_BASE_DIR", &base_dir)) || !base_dir) return missing;
  if (UF_CALL(uc4575(base_dir, 100, "ugopen", api_dir))) return missing;
  if (UF_CALL(uc4575(api_dir, 0, "uf_object_types.h", uoth_file))) return missing;
  std::ifstream in(uoth_file);
  if (!in) return missing;
  return object_type_name_from(in, type, subtype);
}

void report_object(const char* label, tag_t object) {
  if (object == NULL_TAG) return;
  int type = 0, subtype = 0;
  UF_CALL(UF_OBJ_ask_type_and_subtype(object, &type, &subtype));
  const std::string name = lookup_object_type_name(type, subtype);
  progress_info("%s = eid %d:  %s (%d/%d)\n", label, static_cast<int>(object), name.c_str(), type, subtype);
}

void report_curve_struct(tag_t curve_struct) {
  int type = 0;
  double* curve_data = nullptr;
  const int st = UF_CALL(UF_CURVE_ask_curve_struct_data(curve_struct, &type, &curve_data));
  const double* d = st == 0 ? curve_data : nullptr;
  switch (type) {
    case 2:
      progress_info("Point:\n ");
      progress_info(" Absolute coordinates:");
      report_doubles("curve_data", d, 1, 3);
      break;
    case 3:
      progress_info("Line:\n");
      progress_info(" Start coordinates:  ");
      report_doubles("&curve_data[3]", d ? d + 3 : nullptr, 1, 3);
      progress_info(" End coordinates:  ");
      report_doubles("&curve_data[6]", d ? d + 6 : nullptr, 1, 3);
      break;
    case 5:
      progress_info("Arc:\n");
      progress_info(" Start angle (radians):  ");
      if (d) report_double("curve_data[3]", d[3]);
      progress_info(" End angle (radians):  ");
      if (d) report_double("curve_data[4]", d[4]);
      progress_info(" Center coordinates:  ");
      report_doubles("&curve_data[6]", d ? d + 6 : nullptr, 1, 3);
      progress_info(" X axis of construction plane:  ");
      report_doubles("&curve_data[9]", d ? d + 9 : nullptr, 1, 3);
      progress_info(" Y axis of construction plane:  ");
      report_doubles("&curve_data[12]", d ? d + 12 : nullptr, 1, 3);
      break;
    case 6:
      progress_info("Conic:\n");
      progress_info(" Center coordinates:  ");
      report_doubles("&curve_data[8]", d ? d + 8 : nullptr, 1, 3);
      progress_info(" axis1:  ");
      report_doubles("&curve_data[11]", d ? d + 11 : nullptr, 1, 3);
      progress_info(" axis2:  ");
      report_doubles("&curve_data[14]", d ? d + 14 : nullptr, 1, 3);
      break;
    case 9: {
      progress_info("Spline:\n");
      // Pole count and order as NX gave them; values beyond what they promise are not read.
      const bool sane = d && std::isfinite(d[3]) && std::isfinite(d[4]) && d[3] >= 1 && d[4] >= 1 &&
                        d[3] <= 1e6 && d[4] <= 1e3;
      const int poles = sane ? static_cast<int>(d[3]) : 0, order = sane ? static_cast<int>(d[4]) : 0;
      progress_info(" Number of poles:  ");
      if (d) report_double("curve_data[3]", d[3]);
      progress_info(" Order:  ");
      if (d) report_double("curve_data[4]", d[4]);
      progress_info(" Knots:  ");
      if (sane) report_doubles("&curve_data[5]", d + 5, 1, poles + order);
      progress_info(" Poles:  ");
      if (sane) report_doubles("(&curve_data[5])+(int)(curve_data[3]+curve_data[4])", d + 5 + poles + order, poles, 4);
      break;
    }
    default:
      progress_info("Unknown curve type ");
      report_int("type", type);
  }
  if (curve_data) UF_free(curve_data);
}

void collect_section_outputs(tag_t section, std::vector<tag_t>* tags, std::vector<std::string>* texts) {
  int n_rules = 0;
  nx_section_rule* sec_rules = nullptr;
  tag_t starting_object = NULL_TAG;
  double starting_point[3] = {0, 0, 0}, direction[3] = {0, 0, 0};
  if (UF_CALL(UF_MODL_ask_section(section, &n_rules, &sec_rules, &starting_object, starting_point, direction))) return;
  std::vector<tag_t> out_tags;
  std::vector<std::string> out_texts;
  size_t total = 0;
  for (int ii = 0; sec_rules && ii < n_rules; ++ii)
    total += sec_rules[ii].n_output_objects > 0 ? static_cast<size_t>(sec_rules[ii].n_output_objects) : 0;
  out_tags.reserve(total);
  out_texts.reserve(total);
  for (int ii = 0; sec_rules && ii < n_rules; ++ii) {
    nx_section_rule& r = sec_rules[ii];
    report_int("ii", ii);
    report_selection_rules(r.n_rules, r.rule_types, r.inputs);
    report_double("sec_rules[ii].chaining_tolerance", r.chaining_tolerance);
    report_double("sec_rules[ii].distance_tolerance", r.distance_tolerance);
    report_object("sec_rules[ii].start_connector", r.start_connector);
    report_object("sec_rules[ii].end_connector", r.end_connector);
    report_doubles("sec_rules[ii].help_point", r.help_point, 1, 3);
    report_doubles("sec_rules[ii].intersection_point_1", r.intersection_point_1, 1, 3);
    report_doubles("sec_rules[ii].intersection_point_2", r.intersection_point_2, 1, 3);
    report_int("sec_rules[ii].n_output_objects", r.n_output_objects);
    for (int jj = 0; r.output_objects && jj < r.n_output_objects; ++jj) {
      const nx_sc_output& o = r.output_objects[jj];
      report_object("sec_rules[ii].output_objects[jj].output_object", o.output_object);
      out_tags.push_back(o.output_object);
      out_texts.emplace_back("Extrude Section");
      report_object("sec_rules[ii].output_objects[jj].start_connected_object", o.start_connected_object);
      report_doubles("sec_rules[ii].output_objects[jj].start_point", o.start_point, 1, 3);
      report_object("sec_rules[ii].output_objects[jj].end_connected_object", o.end_connected_object);
      report_doubles("sec_rules[ii].output_objects[jj].end_point", o.end_point, 1, 3);
    }
    UF_CALL(UF_MODL_free_section_data(&sec_rules[ii]));
  }
  if (!out_tags.empty()) {
    *tags = std::move(out_tags);
    *texts = std::move(out_texts);
  }
  UF_free(sec_rules);
  report_object("starting_object", starting_object);
  report_doubles("starting_point", starting_point, 1, 3);
  report_doubles("direction", direction, 1, 3);
}

int get_section_data(tag_t section, std::vector<tag_t>* tags, std::vector<std::string>* texts) {
  tags->clear();
  texts->clear();
  collect_section_outputs(section, tags, texts);
  int n_curves = 0;
  int* indices = nullptr;
  tag_t* curve_structs = nullptr;
  report_uf_call(kSource, __LINE__, "UF_MODL_ask_output_curves_from_section( section, &n_curves, &indices, &curve_structs)",
                 UF_MODL_ask_output_curves_from_section(section, &n_curves, &indices, &curve_structs));
  report_int("n_curves", n_curves);
  for (int jj = 0; indices && curve_structs && jj < n_curves; ++jj) {
    report_int("jj", jj);
    report_int("indices[jj]", indices[jj]);
    report_curve_struct(curve_structs[jj]);
  }
  if (n_curves > 0) {
    UF_free(indices);
    UF_free(curve_structs);
  }
  return 0;
}
