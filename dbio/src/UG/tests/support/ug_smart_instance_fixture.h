#pragma once
// Part files of one smart model instance over testdata/nx/read_core.prt's body: a point
// (pid 22), a product definition (pid 23) of chosen type, texts, attributes and geometry
// references (the body's faces, edges or the body itself), and the smart PMI (pid 24) that
// shows it, with its rows, text origin, leader count and attachment. The preference
// snapshot is testdata/nx/pmi_fixtures.prt's.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ug_smart_pmi_fixture.h"

struct smi_attribute {
  int type = 10;
  std::string type_name = "Note";
  std::string name = "ATTR";
  std::vector<smart_pd_value> values;
  std::vector<smart_pd_group> datas;
};
struct smi_spec {
  int pd_type = 7;
  int info = 1;  // 0: the product has no attribute information
  std::string symbol = "";
  std::vector<smart_pd_group> texts;
  std::vector<smi_attribute> attributes;
  std::vector<int> references;  // pids: 1 the body, 2-7 faces, 8-19 edges, 22 the point
  std::vector<std::string> rows = {"NOTE"};
  double origin[3] = {7.0, 8.0, 0.0};
  int leaders = 0;
  int attach = 22;  // 0: none
  double attach_point[3] = {30.0, 2.0, 0.0};
};

inline std::string smi_file_text(const std::string& name) {
  std::ifstream in(std::string(CAD_TESTDATA_DIR) + "/nx/" + name, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// The part file's text for `spec` (empty when a template cannot be read).
inline std::string smi_prt(const smi_spec& spec) {
  const std::string pmi = smi_file_text("pmi_fixtures.prt");
  const std::string core = smi_file_text("read_core.prt");
  const std::string smart_head = "D 5 342 view=0 0 7 8 0 0 1 1\"1\" 0 1 1 3 4 0 1 3 3 4 5 ";
  std::string prefs;
  std::istringstream lines(pmi);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(smart_head, 0) == 0) prefs = line.substr(smart_head.size());
  const size_t psk = core.find("\nPSK ");
  if (prefs.empty() || psk == std::string::npos) return "";
  std::string head = core.substr(0, psk + 1);
  const std::string tail = core.substr(psk + 1);
  const size_t part = head.find("PART 1 0.0254 0.5 22\n");
  if (part == std::string::npos) return "";
  head.replace(part, 21, "PART 1 0.0254 0.5 40\n");

  std::vector<std::string> strings = {"GRP", "PD", spec.symbol};
  std::vector<int> ints = {spec.pd_type, spec.info, static_cast<int>(spec.texts.size())};
  for (const smart_pd_group& t : spec.texts) {
    ints.push_back(static_cast<int>(t.strings.size()));
    strings.push_back(t.title);
    for (const std::string& s : t.strings) strings.push_back(s);
  }
  std::vector<double> reals;
  ints.push_back(static_cast<int>(spec.attributes.size()));
  for (const smi_attribute& a : spec.attributes) {
    ints.push_back(a.type);
    ints.push_back(static_cast<int>(a.values.size()));
    strings.push_back(a.type_name);
    strings.push_back(a.name);
    for (const smart_pd_value& v : a.values) {
      ints.push_back(v.type), ints.push_back(v.integer);
      strings.push_back(v.title), strings.push_back(v.text);
      reals.push_back(v.number);
    }
    ints.push_back(static_cast<int>(a.datas.size()));
    for (const smart_pd_group& g : a.datas) {
      ints.push_back(static_cast<int>(g.strings.size()));
      strings.push_back(g.title);
      for (const std::string& s : g.strings) strings.push_back(s);
    }
  }
  std::string pd = "D 23 343 view=0 0 0 0 0 0 " + std::to_string(strings.size());
  for (const std::string& s : strings) pd += " " + smart_quoted(s);
  pd += " 0 " + std::to_string(ints.size());
  for (int i : ints) pd += " " + std::to_string(i);
  pd += " " + std::to_string(spec.references.size());
  for (int r : spec.references) pd += " " + std::to_string(r);
  pd += " " + std::to_string(reals.size());
  for (double r : reals) pd += " " + smart_real(r);

  std::string smart = "D 24 342 view=0 0";
  for (double c : spec.origin) smart += " " + smart_real(c);
  smart += " 0 " + std::to_string(spec.rows.size());
  for (const std::string& r : spec.rows) smart += " " + smart_quoted(r);
  smart += " 0 1 " + std::to_string(spec.leaders) + " 3 23 0 " + std::to_string(spec.attach) + " 3";
  for (double c : spec.attach_point) smart += " " + smart_real(c);
  return head + "O 22 2 0 lay=1 col=1 font=0 wid=0 blank=0 name=0\"\"\nG 22 POINT 0 0 3 1.5 -2 7\n" +
         "O 23 340 0 lay=1 col=1 font=0 wid=0 blank=0 name=0\"\"\n" + pd + " " + prefs + "\n" +
         "O 24 158 0 lay=1 col=1 font=0 wid=0 blank=0 name=0\"\"\n" + smart + " " + prefs + "\n" + tail;
}
