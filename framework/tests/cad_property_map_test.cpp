#include "framework/cad_property_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/run_log.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::read_lines;
using testsupport::scratch_dir;
using testsupport::write_file;

const std::vector<std::string> kHeader = {
    "# Mapping from input attribute name to JT property name",
    "#",
    "# Line Format:-",
    "# Source name,Target name,Data derived from,Default Value,Value Type,Default Units",
    "#     Data derived from:-",
    "#     0 - Do not convert",
    "#     1 - Use the source values as given",
    "#     2 - Calculate the values form the source data",
    "#     3 - Always use the default values",
    "#     4 - Use the default values where no other values are found",
    "#     5 - Use null values only where no other values are found",
    "#     6 - Use the source values as given and hide",
    "#",
};

class CadPropertyMap : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_cad_property_map();
    reset_progress_log();
    log_path = dir.file("progress.log");
    progress_log.file = std::fopen(log_path.c_str(), "w");
    progress_log.debug = 1;
  }
  void TearDown() override {
    reset_progress_log();
    reset_cad_property_map();
  }
  std::vector<std::string> log_lines() {
    std::fflush(progress_log.file);
    return read_lines(log_path);
  }
  long log_count(const std::string& line) {
    std::vector<std::string> lines = log_lines();
    return std::count(lines.begin(), lines.end(), line);
  }
  scratch_dir dir;
  std::string log_path;
};

TEST(CadPropertyLine, FieldsAndEscapes) {
  struct Case {
    std::string line;
    int result;
    std::string source, target;
    int mode;
    std::string value, type, units;
  };
  const Case cases[] = {
      {"Part\\,No,PARTNO,1,,,", 0, "Part,No", "PARTNO", 1, "", "", ""},
      {"a\\\\,b,2,x,y,z", 0, "a\\", "b", 2, "x", "y", "z"},
      {"a\\\\\\,b,c\\,d,6,v,t,u", 0, "a\\,b", "c,d", 6, "v", "t", "u"},
      {"p\\q,r,1,,,", 0, "p\\q", "r", 1, "", "", ""},
      {",,4,,,", 0, "NULL", "NULL", 4, "", "", ""},
      {"x,y,1,a\\,b,,", -1, "", "", 0, "", "", ""},  // no escapes after the two names
      {"a,b,c,d,e", -1, "", "", 0, "", "", ""},
      {"a,b,c,d,e,f,g", -1, "", "", 0, "", "", ""},
      {"", -1, "", "", 0, "", "", ""},
  };
  for (const Case& c : cases) {
    cad_property_entry e;
    ASSERT_EQ(parse_cad_property_line(c.line, e), c.result) << c.line;
    if (c.result != 0) continue;
    EXPECT_EQ(e.source_name, c.source) << c.line;
    EXPECT_EQ(e.target_name, c.target) << c.line;
    EXPECT_EQ(e.derive_mode, c.mode) << c.line;
    EXPECT_EQ(e.default_value, c.value) << c.line;
    EXPECT_EQ(e.value_type, c.type) << c.line;
    EXPECT_EQ(e.default_units, c.units) << c.line;
  }
}

TEST(CadPropertyLine, WrittenNamesReadBackAsOneName) {
  for (std::string name : {"plain", "Part,No", "a\\b", "tail\\", "\\,", "x,,y", "\\\\,"}) {
    std::string n = escape_cad_property_name(name);
    cad_property_entry e;
    ASSERT_EQ(parse_cad_property_line(n + "," + n + ",1,0,0,0", e), 0) << name;
    EXPECT_EQ(e.source_name, name);
    EXPECT_EQ(e.target_name, name);
  }
  EXPECT_EQ(escape_cad_property_name("two\r\nlines"), "two  lines");
}

TEST_F(CadPropertyMap, NoPathDoesNothing) {
  cad_property_mapping out;
  out.target_name = "stale";
  EXPECT_EQ(map_cad_property(nullptr, "Mass", &out), 0);
  EXPECT_EQ(map_cad_property("", "Mass", &out), 0);
  EXPECT_EQ(out.target_name, "");
  EXPECT_FALSE(cad_property_map.loaded);
}

TEST_F(CadPropertyMap, MissingFileIsCreatedAndRecordsEachNameOnce) {
  const std::string path = dir.file("props.map");
  cad_property_mapping out;
  for (const char* name : {"PartNo", "Mass", "PartNo", "Part,No", "a\\b", "two\nlines", "Part,No"})
    EXPECT_EQ(map_cad_property(path.c_str(), name, &out), 0) << name;
  EXPECT_EQ(cad_property_map.count, -1);

  std::vector<std::string> expected = kHeader;
  for (const char* line : {"PartNo,PartNo,1,0,0,0", "Mass,Mass,1,0,0,0",
                           "Part\\,No,Part\\,No,1,0,0,0", "a\\\\b,a\\\\b,1,0,0,0",
                           "two lines,two lines,1,0,0,0"})
    expected.push_back(line);
  EXPECT_EQ(read_lines(path), expected);
  EXPECT_EQ(log_count("CAD Property File " + path + " : created "), 1);

  // The next run reads the recorded file back: every name maps to itself.
  reset_cad_property_map();
  for (const char* name : {"PartNo", "Part,No", "a\\b", "two\nlines"}) {
    ASSERT_EQ(map_cad_property(path.c_str(), name, &out), 1) << name;
    EXPECT_EQ(out.derive_mode, 1);
    EXPECT_EQ(out.default_value, "0");
  }
  EXPECT_EQ(out.target_name, "two lines");
  EXPECT_EQ(cad_property_map.count, 5);
  EXPECT_EQ(read_lines(path), expected);
}

TEST_F(CadPropertyMap, LookupInAnExistingFile) {
  const std::string path = dir.file("props.map");
  write_file(path,
             "# comment\n"
             "\n"
             "Part\\,No,PARTNO,1,,,\r\n"
             "four,commas,1,,\n"
             "Dup,FIRST,1,a,b,c\n"
             "Dup,SECOND,6,,,\n"
             "Hidden,H,6,,,\n"
             "Gone,G,0,,,\n"
             "Odd,O,3,,,\n"
             "NULL,,4,,,\n");
  cad_property_mapping out;
  ASSERT_EQ(map_cad_property(path.c_str(), "Part,No", &out), 1);
  EXPECT_EQ(out.target_name, "PARTNO");
  EXPECT_EQ(out.derive_mode, 1);
  EXPECT_TRUE(out.values_set);
  EXPECT_EQ(out.default_value + out.value_type + out.default_units, "");
  EXPECT_EQ(cad_property_map.count, 7);

  ASSERT_EQ(map_cad_property(path.c_str(), "Dup", &out), 1);
  EXPECT_EQ(out.target_name, "FIRST");
  EXPECT_EQ(out.default_units, "c");

  // Unmapped names take the default line's mode under their own name.
  ASSERT_EQ(map_cad_property(path.c_str(), "Other", &out), 1);
  EXPECT_EQ(out.target_name, "Other");
  EXPECT_EQ(out.derive_mode, 4);
  EXPECT_FALSE(out.values_set);
  ASSERT_EQ(map_cad_property(path.c_str(), "part,no", &out), 1);
  EXPECT_EQ(out.target_name, "part,no");

  for (const char* name : {"Hidden", "Gone", "Odd", "Part,No", "Hidden"})
    EXPECT_EQ(map_cad_property(path.c_str(), name, &out), 1);

  EXPECT_EQ(log_count("CAD Property Mapping file \"" + path + "\" contains 7 mappings"), 1);
  EXPECT_EQ(log_count("Ignoring line in property mapping table :- \"four,commas,1,,\""), 1);
  EXPECT_EQ(log_count("Ignoring line in property mapping table :- \"# comment\""), 1);
  EXPECT_EQ(log_count("CAD Property Mapping Part,No, PARTNO, 1, , ,"), 1);
  EXPECT_EQ(log_count("CAD Property Part,No : Mapped to PARTNO by CAD Property Mapping"), 1);
  EXPECT_EQ(log_count("CAD Property Hidden : Mapped to H and HIDDEN by CAD Property Mapping"), 1);
  EXPECT_EQ(log_count("CAD Property Gone : Suppressed by CAD Property Mapping"), 1);
  EXPECT_EQ(log_count("CAD Property Odd : Suppressed by invalid \"derive from\" setting in CAD "
                      "Property Mapping"),
            1);
}

TEST_F(CadPropertyMap, WithoutDefaultLineUnmappedNamesAreReported) {
  const std::string path = dir.file("props.map");
  write_file(path, "A,B,1,,,\n");
  cad_property_mapping out;
  out.target_name = "stale";
  EXPECT_EQ(map_cad_property(path.c_str(), "C", &out), 0);
  EXPECT_EQ(out.target_name, "");
  EXPECT_EQ(log_count("No mapping found for CAD Property C in CAD Property Mapping file"), 1);

  // A file without any mapping line maps nothing and is not read again.
  reset_cad_property_map();
  write_file(path, "# only a comment\n");
  EXPECT_EQ(map_cad_property(path.c_str(), "A", &out), 0);
  EXPECT_TRUE(cad_property_map.loaded);
  EXPECT_EQ(cad_property_map.count, 0);
}

TEST_F(CadPropertyMap, LongLinesAreBadLines) {
  const std::string path = dir.file("props.map");
  write_file(path, std::string(1100, 'L') + ",T,1,,,\nShort,S,1,,,\n");
  cad_property_mapping out;
  EXPECT_EQ(map_cad_property(path.c_str(), "Short", &out), 1);
  EXPECT_EQ(cad_property_map.count, 1);
}

TEST_F(CadPropertyMap, UnreadableFileIsRetried) {
  const std::string path = dir.file("folder.map");
  std::filesystem::create_directories(path);
  cad_property_mapping out;
  EXPECT_EQ(map_cad_property(path.c_str(), "A", &out), 0);
  EXPECT_EQ(map_cad_property(path.c_str(), "A", &out), 0);
  EXPECT_FALSE(cad_property_map.loaded);
  std::vector<std::string> lines = log_lines();
  ASSERT_EQ(lines.size(), 1u);  // the error line has no line end of its own
  EXPECT_EQ(lines[0], "Unable to open CAD Property Mapping file " + path +
                          "Unable to open CAD Property Mapping file " + path);
}

}  // namespace
