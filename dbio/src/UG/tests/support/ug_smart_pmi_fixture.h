#pragma once
// Smart PMI part files for the note readers: one point (pid 1), one product definition
// (pid 4) of one attribute with typed values and value groups, and the smart PMI (pid 5)
// that shows it, attached to the point, with its leaders at its attach point. Written from
// testdata/nx/pmi_fixtures.prt's header and preference snapshot.

#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct smart_pd_value {
  int type = 0;  // 0 integer, 1 number, 2 string, 3 list, 4 URL
  std::string title;
  int integer = 0;
  double number = 0.0;
  std::string text;
};
struct smart_pd_group {
  std::string title;
  std::vector<std::string> strings;
};
struct smart_pmi_spec {
  int pd_type = 12;
  int attr_type = 10;
  std::string type_name = "Note";
  std::vector<smart_pd_value> values;
  std::vector<smart_pd_group> groups;
  int leaders = 1;
  double attach[3] = {12.5, 0.0, -3.0};
  double point[3] = {1.5, -2.0, 7.0};  // the attached point (a coordinate note's tracking point)
  double text_size = 2.5;              // the snapshot's lettering size
};

// A part file string: bytes outside 0x20-0x7e and the backslash as \xHH.
inline std::string smart_quoted(const std::string& s) {
  std::string body;
  for (unsigned char c : s) {
    if (c < 0x20 || c > 0x7e || c == '\\') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      body += hex;
    } else {
      body.push_back(static_cast<char>(c));
    }
  }
  return std::to_string(s.size()) + "\"" + body + "\"";
}

// Shortest round-trip form.
inline std::string smart_real(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// The part file's text for `spec` (empty when the template cannot be read).
inline std::string smart_pmi_prt(const smart_pmi_spec& spec) {
  std::ifstream in(std::string(CAD_TESTDATA_DIR) + "/nx/pmi_fixtures.prt", std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  std::istringstream lines(text);
  std::string line, head, prefs;
  const std::string smart_head = "D 5 342 view=0 0 7 8 0 0 1 1\"1\" 0 1 1 3 4 0 1 3 3 4 5 ";
  while (std::getline(lines, line)) {
    if (line.rfind("O 1 ", 0) == 0) break;
    head += line + "\n";
  }
  for (std::istringstream again(text); std::getline(again, line);)
    if (line.rfind(smart_head, 0) == 0) prefs = line.substr(smart_head.size());
  if (prefs.empty()) return "";
  if (spec.text_size > 0) {
    // The snapshot: 100 ints, then the reals; MPR 45 is the lettering size.
    std::istringstream words(prefs);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.size() > 144) w[144] = smart_real(spec.text_size);
    prefs.clear();
    for (size_t i = 0; i < w.size(); ++i) prefs += (i ? " " : "") + w[i];
  }
  std::vector<std::string> strings = {"GRP", "PD 1", "SF:iso_surfin_std"};
  strings.push_back(spec.type_name);
  strings.push_back("ATTR");
  for (const smart_pd_value& v : spec.values) strings.push_back(v.title), strings.push_back(v.text);
  std::vector<int> ints = {spec.pd_type, 1, 0, 1, spec.attr_type, static_cast<int>(spec.values.size())};
  for (const smart_pd_value& v : spec.values) ints.push_back(v.type), ints.push_back(v.integer);
  ints.push_back(static_cast<int>(spec.groups.size()));
  for (const smart_pd_group& g : spec.groups) {
    ints.push_back(static_cast<int>(g.strings.size()));
    strings.push_back(g.title);
    for (const std::string& s : g.strings) strings.push_back(s);
  }
  std::string pd = "D 4 343 view=0 0 0 0 0 0 " + std::to_string(strings.size());
  for (const std::string& s : strings) pd += " " + smart_quoted(s);
  pd += " 0 " + std::to_string(ints.size());
  for (int i : ints) pd += " " + std::to_string(i);
  pd += " 1 1 " + std::to_string(spec.values.size());
  for (const smart_pd_value& v : spec.values) pd += " " + smart_real(v.number);
  std::string smart = "D 5 342 view=0 0 7 8 0 0 1 1\"1\" 0 1 " + std::to_string(spec.leaders) + " 3 4 0 1 3";
  for (double c : spec.attach) smart += " " + smart_real(c);
  std::string point = "G 1 POINT 0 0 3";
  for (double c : spec.point) point += " " + smart_real(c);
  return head + "O 1 2 0 lay=1 col=1 font=0 wid=0 blank=0 name=0\"\"\n" + point + "\n" +
         "O 4 340 0 lay=1 col=1 font=0 wid=0 blank=0 name=0\"\"\n" + pd + " " + prefs + "\n" +
         "O 5 158 0 lay=1 col=1 font=0 wid=0 blank=0 name=0\"\"\n" + smart + " " + prefs + "\nEND\n";
}
