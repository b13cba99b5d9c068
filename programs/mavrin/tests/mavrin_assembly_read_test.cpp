// The built mavrin end to end on a stand-in NX assembly made here by UF calls: the REZUR part
// set it writes and its run log.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::scratch_dir;

// top.prt (mm): A1 and A2, two instances of a.prt (a 10 mm block), A2 turned 90 degrees
// about Z; B1, an instance of b.prt (one point). NX is ended afterwards.
void make_assembly(const scratch_dir& tmp) {
  nxk_reset();
  ASSERT_EQ(UF_initialize(), 0);
  tag_t p = 0, f = 0, t = 0;
  const double zero[3] = {0, 0, 0}, at[3] = {1, 2, 3};
  ASSERT_EQ(UF_PART_new(tmp.file("a.prt").c_str(), UF_PART_metric, &p), 0);
  char* lens[3] = {const_cast<char*>("10"), const_cast<char*>("10"), const_cast<char*>("10")};
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, zero, lens, &f), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_new(tmp.file("b.prt").c_str(), UF_PART_metric, &p), 0);
  ASSERT_EQ(UF_CURVE_create_point(at, &t), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_new(tmp.file("top.prt").c_str(), UF_PART_metric, &p), 0);
  const double ident[6] = {1, 0, 0, 0, 1, 0}, turned[6] = {0, 1, 0, -1, 0, 0};
  const double a1[3] = {100, 0, 0}, a2[3] = {0, 50, 0}, b1[3] = {0, 0, 70};
  nx_load_status st;
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(p, tmp.file("a.prt").c_str(), "", "A1", a1, ident, 0, &t, &st), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(p, tmp.file("a.prt").c_str(), "", "A2", a2, turned, 0, &t, &st), 0);
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(p, tmp.file("b.prt").c_str(), "", "B1", b1, ident, 0, &t, &st), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close_all(), 0);
  UF_terminate();
  nxk_reset();
}

// The values of each component's `key` line in the text assembly file, by component number.
std::map<int, std::string> ps_field(const std::vector<std::string>& lines, const std::string& key) {
  std::map<int, std::string> out;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    int n = 0;
    std::string k;
    if (in >> n >> k && k == key) {
      std::string rest;
      std::getline(in, rest);
      out[n] = rest.substr(rest.find_first_not_of(' '));
    }
  }
  return out;
}
std::vector<double> numbers(const std::string& text) {
  std::istringstream in(text);
  std::vector<double> v;
  for (double x = 0; in >> x;) v.push_back(x);
  return v;
}

// The assembly becomes a part set: the text assembly file naming one REZUR part per NX part
// (a once for both instances), each instance placed as NX placed it (translations in
// centimetres, A2 turned a quarter turn about Z); the run log counts the read's entities and
// ends with completion code 0.
TEST(MavrinAssemblyRead, AnAssemblyBecomesAPartSetAndItsRunLog) {
  scratch_dir tmp;
  make_assembly(tmp);
  const std::string out = tmp.file("out");
  const testsupport::program_run r = testsupport::run_program(
      std::string(CAD_BIN_DIR) + "/mavrin", {tmp.file("top.prt"), out}, testsupport::scratch_environment(tmp.path),
      tmp.path);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(testsupport::folder_names(out), (std::vector<std::string>{"_ps", "a", "b"}));
  for (const char* part : {"a", "b"}) {
    EXPECT_EQ(testsupport::folder_names(out + "/" + part), (std::vector<std::string>{"_pd", "_pd.attr"})) << part;
    EXPECT_FALSE(testsupport::read_file(out + "/" + part + "/_pd").empty()) << part;
  }

  const std::vector<std::string> ps = testsupport::read_lines(out + "/_ps");
  const std::map<int, std::string> names = ps_field(ps, "COMPONENT-NAME"), classes = ps_field(ps, "CLASS-NAME"),
                                   parents = ps_field(ps, "PARENT-NAME"), types = ps_field(ps, "TYPE"),
                                   places = ps_field(ps, "ORIENTATION");
  EXPECT_EQ(names, (std::map<int, std::string>{{1, "out_1"}, {2, "a_1"}, {3, "a_2"}, {4, "b_1"}}));
  EXPECT_EQ(classes, (std::map<int, std::string>{{1, "out"}, {2, "a"}, {3, "a"}, {4, "b"}}));
  EXPECT_EQ(parents, (std::map<int, std::string>{{1, "NULL"}, {2, "out_1"}, {3, "out_1"}, {4, "out_1"}}));
  for (int c = 2; c <= 4; ++c) EXPECT_EQ(types.at(c), "P REZUR N") << c;
  const std::map<int, std::vector<double>> want = {{2, {10, 0, 0, 0, 0, 0}},
                                                   {3, {0, 5, 0, 0, 0, std::acos(0.0)}},
                                                   {4, {0, 0, 7, 0, 0, 0}}};
  for (const auto& [c, v] : want) {
    const std::vector<double> got = numbers(places.at(c));
    ASSERT_EQ(got.size(), 6u) << c;
    for (size_t k = 0; k < 6; ++k) EXPECT_NEAR(got[k], v[k], 1e-8) << c << " " << k;
  }

  const std::vector<std::string> log = testsupport::read_lines(tmp.file("qvcprogress50.log"));
  EXPECT_TRUE(testsupport::has_line(log, "    NX Part       : " + tmp.file("top.prt")));
  EXPECT_TRUE(testsupport::has_line(log, "    REZUR Part    : " + out));
  for (const char* row : {"  Bsolids       1                    1       ", "  Details       2       ",
                          "  Dittos        3        3       "})
    EXPECT_TRUE(testsupport::has_line(log, row)) << row;
  for (const char* part : {"a", "b"})
    EXPECT_TRUE(testsupport::any_line_contains(log, "* " + out + "/" + part)) << part;
  // One detail per NX part, each read once.
  for (const char* part : {"a.prt", "b.prt"}) {
    int details = 0;
    for (const std::string& line : log)
      if (line.rfind("Detail ", 0) == 0 && line.find(" Part name " + tmp.file(part)) != std::string::npos) ++details;
    EXPECT_EQ(details, 1) << part;
  }
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "UG->REZUR returning completion code 0");
}

}  // namespace
