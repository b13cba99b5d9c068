#include "framework/jt_config.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "framework/keyword_table.h"
#include "framework/string_utils.h"

namespace {

std::string_view trim(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\r')) v.remove_suffix(1);
  return v;
}

bool same(std::string_view a, const char* b) {
  const std::string s(a);
  return util_str_equal_ci(s.c_str(), b) == 1;
}

struct word_map {
  const char* value;
  const char* keyword;  // null: the default, no keyword
};

constexpr word_map kBrepType[] = {{"JT", "jt_brep"}, {"XTJT", "jt_xt_brep"}, {"XT", nullptr}};
constexpr word_map kCollapse[] = {
    {"false", "collapse_hierarchy_false"},
    {"toSets", "collapse_hierarchy_toSets"},
    {"toPart", "collapse_hierarchy_toPart"},
    {"SURandFACtoDetail", "collapse_hierarchy_SURandFACtoDetail"},
    {"toPartOptimized", "collapse_hierarchy_toPartOptimized"},
    {"expandPart", "collapse_hierarchy_expandPart"},
    {"SOLtoDetail", nullptr}};

// A true/false key whose one value off the default gives a keyword.
struct switch_key {
  const char* key;
  bool on_gives;  // true: "true" gives the keyword; false: "false" does
  const char* keyword;
};

constexpr switch_key kSwitches[] = {
    {"BrepWireframe", false, "no_brep_wire"},
    {"ExplodeSolidsToFaces", true, "split_brep"},
    {"FixSmallFeaturesOpenSolids", true, "ps_fix_osol"},
    {"ModelViews", false, "modelviews_off"},
    {"ProduceTessellatedOutput", true, "tess_output"},
};

constexpr double kFaceEdgeTolDefault = 0.000006;

void unknown(const char* name, int line, std::string_view key, std::string_view value) {
  kw_say("Warning - configuration file %s line %d: %s value '%s' not recognised - ignored\n", name,
         line, std::string(key).c_str(), std::string(value).c_str());
}

// One key = value line of JtOptions.
void jt_option(std::string_view key, std::string_view value, const char* name, int line,
               std::vector<std::string>& keywords) {
  auto from_map = [&](std::span<const word_map> map) {
    for (const word_map& m : map)
      if (same(value, m.value)) {
        if (m.keyword) keywords.emplace_back(m.keyword);
        return;
      }
    unknown(name, line, key, value);
  };
  if (same(key, "BrepType")) return from_map(kBrepType);
  if (same(key, "CollapseHierarchy")) return from_map(kCollapse);
  for (const switch_key& k : kSwitches) {
    if (!same(key, k.key)) continue;
    const bool t = same(value, "true"), f = same(value, "false");
    if (!t && !f) return unknown(name, line, key, value);
    if (t == k.on_gives) keywords.emplace_back(k.keyword);
    return;
  }
  if (same(key, "FaceEdgeTol")) {
    const std::string text(value);
    char* end = nullptr;
    const double x = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !(x > 0) || x > 1e300) return unknown(name, line, key, value);
    if (x != kFaceEdgeTolDefault) {
      keywords.emplace_back("face_edge_tol");
      keywords.push_back(text);
    }
  }
}

}  // namespace

int parse_jt_config_text(const std::string& text, const char* name, std::vector<std::string>& keywords) {
  if (!name) name = "";
  std::string block;
  int line_no = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line = trim(std::string_view(text).substr(at, end - at));
    at = end + 1;
    ++line_no;
    if (line.empty() || line.front() == '#' || line.front() == '!') continue;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      if (line == "{") continue;
      if (line == "}") {
        block.clear();
        continue;
      }
      if (line.back() == '{') line = trim(line.substr(0, line.size() - 1));
      block = std::string(line);
      continue;
    }
    if (!same(block, "JtOptions")) continue;
    std::string_view key = trim(line.substr(0, eq));
    std::string_view value = trim(line.substr(eq + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = trim(value.substr(1, value.size() - 2));
    jt_option(key, value, name, line_no, keywords);
  }
  return 0;
}

int read_jt_config_file(const char* path, std::vector<std::string>& keywords) {
  std::string name = path ? path : "";
  util_replace_char(name.data(), '\\', '/');
  FILE* f = name.empty() ? nullptr : std::fopen(name.c_str(), "rb");
  if (!f) {
    kw_say("Error - configuration file %s cannot be read\n", name.c_str());
    return -1;
  }
  std::string text;
  char buf[4096];
  size_t n;
  bool too_large = false;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    if (text.size() + n > kJtConfigMaxBytes) {
      too_large = true;
      break;
    }
    text.append(buf, n);
  }
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (too_large) {
    kw_say("Error - configuration file %s is too large\n", name.c_str());
    return -1;
  }
  if (failed) {
    kw_say("Error - configuration file %s cannot be read\n", name.c_str());
    return -1;
  }
  return parse_jt_config_text(text, name.c_str(), keywords);
}
