// User attribute table lines and loading, part-file attributes, byte swaps.
#include "gco/attr_tables.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "gco/attributes.h"
#include "gco/tests/support/fixtures_blockops.h"
#include "gco/tests/support/gco_test_block.h"
#include "gco/tests/support/record_test_log.h"
#include "gco/typed_attributes.h"

using ::testing::HasSubstr;

namespace {

// A line reads code:name:mapped name. Without a mapped name the name serves for both, and with a
// blank name the mapped name does. Outer blanks are trimmed and inner ones kept, so "  A B  "
// gives "A B".
TEST(AttrTableLine, ColumnsTrimmingAndFallbacks) {
  struct row {
    const char* line;
    int made;
    int code;
    const char* name;
    const char* mapped;
  };
  const row rows[] = {
      {"4455:PART NAME:PARTNAME", 1, 4455, "PART NAME", "PARTNAME"},
      {"4455:PART NAME", 1, 4455, "PART NAME", "PART NAME"},
      {"12:   ", 1, 12, "", ""},
      {"12:   :MAPPED", 1, 12, "MAPPED", "MAPPED"},
      {"7:  A B  :", 1, 7, "A B", "A B"},
      {"# 1:COMMENT", 0, 0, "", ""},
      {"NO COLON HERE", 0, 0, "", ""},
      {":5", 0, 0, "", ""},  // a colon only at the very start does not count
  };
  for (const row& r : rows) {
    int32_t code = 0;
    std::string name, mapped;
    ASSERT_EQ(parse_attr_table_line(r.line, &code, name, mapped), r.made) << r.line;
    // For a refused line just the return value counts; the outputs are not looked at.
    if (!r.made) continue;
    EXPECT_EQ(code, r.code) << r.line;
    EXPECT_EQ(name, r.name) << r.line;
    EXPECT_EQ(mapped, r.mapped) << r.line;
  }
}

class AttrTableLoad : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    // mkdtemp writes the final name into its argument, so this has to be a writable array and not
    // a pointer to a literal.
    char tmpl[] = "/tmp/blockops_attrXXXXXX";
    dir = mkdtemp(tmpl);
    // These variables steer the code under test. A value inherited from the shell or left by
    // another test would send it to a different table or date format.
    for (const char* v : {"STEP_ATTR_TABLE", "KVR_USER_ATTR_TABLE", "QV_INST", "QV_TIME_DATE"})
      unsetenv(v);
  }
  void TearDown() override {
    for (const char* v : {"STEP_ATTR_TABLE", "KVR_USER_ATTR_TABLE", "QV_INST", "QV_TIME_DATE"})
      unsetenv(v);
    std::filesystem::remove_all(dir);
  }
};

TEST_F(AttrTableLoad, LooksUpByMappedNameFromTheNamedFile) {
  record_test_log log;
  const std::string file = dir + "/table";
  std::ofstream(file) << "# header\n4455:PART NAME:PARTNAME\n17:WEIGHT\nno colon\n";
  setenv("KVR_USER_ATTR_TABLE", file.c_str(), 1);
  attr_table t;
  ASSERT_EQ(load_attr_table(&t), 0);
  // Of the four lines two make entries; the comment and the line without a colon are passed over.
  EXPECT_EQ(t.count, 2);
  int32_t code = 0;
  std::string name;
  ASSERT_EQ(find_attr_table_entry(&t, "PARTNAME", &code, name), 0);
  EXPECT_EQ(code, 4455);
  EXPECT_EQ(name, "PART NAME");
  // The lookup is case-sensitive, and a miss sets the code to -1 instead of leaving the 4455 found
  // before.
  EXPECT_EQ(find_attr_table_entry(&t, "partname", &code, name), -1);
  EXPECT_EQ(code, -1);
  EXPECT_THAT(log.text(), HasSubstr("KVR_USER_ATTR_TABLE " + file + " file opened for attribute processing\n\n"));
  free_attr_table(&t);
  // WEIGHT was an entry of the file, so the miss shows that a freed table can still be searched
  // and is empty.
  EXPECT_EQ(find_attr_table_entry(&t, "WEIGHT", &code, name), -1);
}

TEST_F(AttrTableLoad, MissingInstallationTableFailsQuietly) {
  record_test_log log;
  // A table missing from the installation directory leaves no message, whereas one named outright
  // by STEP_ATTR_TABLE, as below, is reported.
  setenv("QV_INST", dir.c_str(), 1);
  attr_table t;
  EXPECT_EQ(load_attr_table(&t), -1);
  EXPECT_EQ(t.count, 0);
  EXPECT_EQ(log.text(), "");
  setenv("STEP_ATTR_TABLE", (dir + "/none").c_str(), 1);
  EXPECT_EQ(load_attr_table(&t), -1);
  EXPECT_THAT(log.text(), HasSubstr("STEP_ATTR_TABLE " + dir + "/none file cannot be opened\n"));
}

TEST_F(AttrTableLoad, PartFileAttributesFirstTimeThenOnlyMtime) {
  gcotest::test_block tb;
  const int p = blockops::add_point(&tb.b, 0, 0, 0);
  const std::string file = dir + "/part.prt";
  std::ofstream(file) << "0123456789";
  setenv("QV_TIME_DATE", "%Y%m%d", 1);
  ASSERT_EQ(add_part_file_attrs(file.c_str(), &tb.b, p), 1);
  std::string text;
  ASSERT_EQ(get_text_attribute(&tb.b, p, 33300001, text), 0);
  struct stat st;
  ::stat(file.c_str(), &st);
  // The expected date is worked out from the file's own modification time in the local time zone,
  // so the test does not depend on when or where it runs.
  struct tm local;
  localtime_r(&st.st_mtime, &local);
  char want[16];
  std::strftime(want, sizeof want, "%Y%m%d", &local);
  EXPECT_EQ(text, want);  // the whole date: only a line end would be dropped
  ASSERT_EQ(get_text_attribute(&tb.b, p, 33300005, text), 0);
  EXPECT_EQ(text, file);
  int index = -1;
  ASSERT_EQ(find_attr_by_code(&tb.b, p, 33300006, &index), 0);
  // 10 is the file's size in bytes, the length of "0123456789".
  EXPECT_EQ(slot_attributes(&tb.b, p)->items[index].values[0].i, 10);
  const int before = slot_attributes(&tb.b, p)->count;

  // The return value tells three cases apart: 1 attributes added, 0 nothing new, -1 no usable
  // file.
  EXPECT_EQ(add_part_file_attrs(file.c_str(), &tb.b, p), 0);
  EXPECT_EQ(add_part_file_attrs((dir + "/none").c_str(), &tb.b, p), -1);
  EXPECT_EQ(add_part_file_attrs(nullptr, &tb.b, p), -1);
  EXPECT_EQ(slot_attributes(&tb.b, p)->count, before);  // MTIME is there already
}

TEST(ByteOrder, SwapsAndModeBits) {
  EXPECT_EQ(swap_bytes32(0x01020304), 0x04030201);
  EXPECT_EQ(swap_bytes32(swap_bytes32(-2)), -2);
  const double d = 1.5;
  const double s = swap_double_bytes(&d);
  // Only the round trip is compared, because the bytes of 1.5 in reverse order give a number of no
  // use in a check.
  EXPECT_EQ(swap_double_bytes(&s), 1.5);
  // Both modes are octal: 0040000 is the directory type and 0100000 a regular file. The permission
  // bits, 755 and 644, must not affect the answer.
  EXPECT_EQ(is_directory_mode(0040755), 1);
  EXPECT_EQ(is_directory_mode(0100644), 0);
}

}  // namespace
