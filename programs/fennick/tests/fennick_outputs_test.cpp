// The .bbx line and the assembly-structure dump, on blocks built here.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/block.h"
#include "gco/records/detail.h"
#include "programs/fennick/fennick.h"
#include "support/fixtures_blockops.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

using testsupport::file_exists;
using testsupport::read_file;
using testsupport::read_lines;
using testsupport::scratch_dir;

namespace {

// Captures the run log in memory for the life of the object, errors, warnings and
// information on.
struct log_capture : testsupport::run_log_capture {
  // The body runs after the base constructor, so these switches hold whatever the base has set.
  log_capture() { progress_log.errors = progress_log.info = progress_log.warnings = 1; }
};

// Gives a test a part folder with a _pd file and a block of two points, (1,2,3) and (-4,5,-6).
// Their box runs from (-4,2,-6) to (1,5,3), the source of the numbers expected below.
struct FennickBbx : ::testing::Test {
  scratch_dir tmp;
  gco_block block;
  std::string part;
  void SetUp() override {
    reset_options();
    unsetenv("QV_APPEND_TO_CONFIRM_FILE");
    part = tmp.file("p1");
    ::mkdir(part.c_str(), 0755);
    // The content is no real part. The box comes from the block, and the file has only to be
    // there.
    testsupport::write_file(part + "/_pd", "x");
    blockops::add_point(&block, 1, 2, 3);
    blockops::add_point(&block, -4, 5, -6);
  }
  void TearDown() override {
    free_gco_block(&block);
    unsetenv("QV_APPEND_TO_CONFIRM_FILE");
    reset_options();
  }
  // The fields of the only line of the file.
  std::vector<std::string> fields(const std::string& file) {
    std::vector<std::string> lines = read_lines(file);
    // An EXPECT, since ASSERT cannot be used in a function that returns a value. The test runs on
    // after a failure, so the empty case is caught before lines[0] is read.
    EXPECT_EQ(lines.size(), 1u);
    std::vector<std::string> out;
    if (lines.empty()) return out;
    size_t at = 0;
    for (;;) {
      size_t comma = lines[0].find(',', at);
      // For the last field comma is npos; the length is then huge and substr cuts it at the end of
      // the line. "a,b" gives "a" with at 0, then "b" with at 2.
      out.push_back(lines[0].substr(at, comma - at));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    return out;
  }
};

TEST_F(FennickBbx, FolderAndPdInputShareTheLineFormat) {
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so this is 2 January 2026, 03:04:05 local time.
  t.tm_year = 2026 - 1900, t.tm_mon = 0, t.tm_mday = 2, t.tm_hour = 3, t.tm_min = 4, t.tm_sec = 5;
  // Lets mktime work out daylight saving, so that the time converts back to the same local digits.
  t.tm_isdst = -1;
  const std::time_t start = std::mktime(&t);
  // Both spellings of the input lead to the same _pd.bbx. The second write replaces the first,
  // which is why fields() still finds one line.
  for (const std::string& input : {part, part + "/_pd"}) {
    SCOPED_TRACE(input);
    ASSERT_EQ(write_bbx_file(&block, input.c_str(), start), 0);
    std::vector<std::string> f = fields(part + "/_pd.bbx");
    ASSERT_EQ(f.size(), 10u);
    EXPECT_EQ(f[0], input);
    EXPECT_EQ(f[1], "20260102030405");
    EXPECT_GE(std::atoi(f[2].c_str()), 0);
    // The three minima come first, then the three maxima, each with six decimals.
    const char* box[] = {"-4.000000", "2.000000", "-6.000000", "1.000000", "5.000000", "3.000000"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(f[3 + i], box[i]) << i;
    EXPECT_EQ(f[9], "mm");
  }
}

TEST_F(FennickBbx, AppendSwitchCollectsLines) {
  setenv("QV_APPEND_TO_CONFIRM_FILE", "1", 1);
  ASSERT_EQ(write_bbx_file(&block, part.c_str(), std::time(nullptr)), 0);
  ASSERT_EQ(write_bbx_file(&block, part.c_str(), std::time(nullptr)), 0);
  EXPECT_EQ(read_lines(part + "/_pd.bbx").size(), 2u);
  unsetenv("QV_APPEND_TO_CONFIRM_FILE");
  // Without the switch the same call starts the file afresh, and the two collected lines become
  // one.
  ASSERT_EQ(write_bbx_file(&block, part.c_str(), std::time(nullptr)), 0);
  EXPECT_EQ(read_lines(part + "/_pd.bbx").size(), 1u);
}

// Unit factor of the part and bbx_units against the scaled box and the label.
TEST_F(FennickBbx, UnitsScaleTheBoxAndNameIt) {
  // With a known unit the scale is the part's factor over that unit's size in mm: 25.4 to mm gives
  // 25.4, 1 to cm gives 0.1, 1000 to M gives 1. With none, or an unknown one such as feet, the
  // scale is 1 and the label names the part's own unit, or prints the factor when it has no name,
  // as for 0.5.
  struct units_case {
    double factor;
    const char* bbx_units;  // null: not given
    double scale;
    const char* label;
    bool error;
  } cases[] = {
      {25.4, "mm", 25.4, "mm", false}, {25.4, nullptr, 1, "i", false},
      {1, "cm", 0.1, "cm", false},     {1000, "M", 1, "m", false},
      {25.4, "inch", 1, "i", false},   {10, nullptr, 1, "cm", false},
      {1000, nullptr, 1, "m", false},  {25.4, "feet", 1, "i", true},
      {0.5, nullptr, 1, "0.5", false},
  };
  for (const units_case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new capture for each row keeps the error of the feet row out of the others.
    log_capture log;
    run_options.units_factor = c.factor;
    read_options.bbx_units_set = c.bbx_units != nullptr;
    read_options.bbx_units = c.bbx_units ? c.bbx_units : "";
    ASSERT_EQ(write_bbx_file(&block, part.c_str(), std::time(nullptr)), 0);
    std::vector<std::string> f = fields(part + "/_pd.bbx");
    ASSERT_EQ(f.size(), 10u);
    EXPECT_NEAR(std::atof(f[3].c_str()), -4 * c.scale, 1e-6);
    EXPECT_NEAR(std::atof(f[8].c_str()), 3 * c.scale, 1e-6);
    EXPECT_EQ(f[9], c.label);
    // Compares two truth values, so the message must be present in the feet row and absent from
    // the rest.
    EXPECT_EQ(log.str().find("Error: Unrecognised unit feet. Using Part units.\n") !=
                  std::string::npos,
              c.error);
  }
}

TEST_F(FennickBbx, EmptyBlockGivesTheUnitBox) {
  gco_block empty;
  read_options.bbx_units_set = true;
  read_options.bbx_units = "mm";
  run_options.units_factor = 25.4;
  ASSERT_EQ(write_bbx_file(&empty, part.c_str(), std::time(nullptr)), 0);
  std::vector<std::string> f = fields(part + "/_pd.bbx");
  ASSERT_EQ(f.size(), 10u);
  // With nothing to measure the box runs from -1 to 1, and it is still scaled from inches to mm:
  // -1 becomes -25.4.
  EXPECT_EQ(f[3], "-25.400000");
  EXPECT_EQ(f[8], "25.400000");
}

TEST_F(FennickBbx, MissingPartOrPdFailsWith888AndWritesNothing) {
  log_capture log;
  EXPECT_EQ(write_bbx_file(&block, tmp.file("none").c_str(), 0), 888);
  EXPECT_NE(log.str().find("Error: Unable to locate part whilst calculating Bounding Box data\n"),
            std::string::npos);
  const std::string bare = tmp.file("bare");
  ::mkdir(bare.c_str(), 0755);
  // The folder exists this time but holds no _pd: the same 888, told apart by its message.
  EXPECT_EQ(write_bbx_file(&block, bare.c_str(), 0), 888);
  EXPECT_NE(log.str().find("Error: No _pd found whilst calculating Bounding Box data\n"),
            std::string::npos);
  EXPECT_FALSE(file_exists(bare + "/_pd.bbx"));
}

// ---- assembly dump ----

std::string dump_of(gco_block* block, const scratch_dir& tmp) {
  const std::string name = tmp.file("o.gco.assembly");
  EXPECT_EQ(write_assembly_structure(block, "in", name.c_str()), 0);
  return read_file(name);
}

TEST(FennickAssemblyDump, LeafAndBranchTreesIndentByLevel) {
  scratch_dir tmp;
  gco_block block;
  const int p = blockops::add_point(&block, 0, 0, 0, 'g');
  const int leaf = blockops::add_detail(&block, &p, 1, "LEAF");
  const int inner = blockops::add_ditto(&block, leaf, 1, 0, 0, 0, 'g');
  // The point is a member as well, but it gets no line in the dump; dittos and their details do.
  const int members[] = {p, inner};
  const int branch = blockops::add_detail(&block, members, 2, "BRANCH");
  const int top = blockops::add_ditto(&block, branch, 1, 0, 0, 0, 'n');
  // The ids are read from the block rather than written out. A level adds four spaces: one before
  // DITTO at level 0, five at level 1.
  const std::string expected =
      "Assembly structure of input file in\n"
      " DITTO gcoid " + std::to_string(top) + " he_id " + std::to_string(block.slots[top].id) +
      " level 0 TAG NULL\n"
      " References DETAIL gcoid " + std::to_string(branch) + " TAG BRANCH\n"
      " BRANCH NODE\n"
      "     DITTO gcoid " + std::to_string(inner) + " he_id " +
      std::to_string(block.slots[inner].id) + " level 1 TAG NULL\n"
      "     References DETAIL gcoid " + std::to_string(leaf) + " TAG LEAF\n"
      "     LEAF NODE\n";
  EXPECT_EQ(dump_of(&block, tmp), expected);
  free_gco_block(&block);
}

TEST(FennickAssemblyDump, CycleAndDepthStopWithAnErrorLine) {
  scratch_dir tmp;
  {
    // A detail holding a ditto of itself.
    gco_block block;
    // The detail is made empty first because the ditto needs its index; the member list is then
    // filled by hand to close the loop.
    const int d = blockops::add_detail(&block, nullptr, 0, "SELF");
    const int x = blockops::add_ditto(&block, d, 1, 0, 0, 0, 'n');
    auto* det = static_cast<gco::detail*>(block.slots[d].record);
    det->ent_ids = new int32_t[1];
    det->ent_ids[0] = x;
    det->num_ents = 1;
    const std::string text = dump_of(&block, tmp);
    // The outer ditto is printed normally. The loop is noticed when the same ditto turns up as a
    // member, so the error line carries the indent of level 1.
    EXPECT_NE(text.find(" BRANCH NODE\n     Error - DITTO gcoid " + std::to_string(x) +
                        " references itself - not followed\n"),
              std::string::npos)
        << text;
    free_gco_block(&block);
  }
  {
    // 300 nested levels: the dump stops below level 256.
    gco_block block;
    int below = -1;
    for (int k = 0; k < 300; ++k) {
      // The first detail is empty, and each later one holds the ditto made in the round before, so
      // the chain grows from the bottom up.
      const int d = blockops::add_detail(&block, below >= 0 ? &below : nullptr, below >= 0 ? 1 : 0,
                                         "D");
      // The ditto of the last round is the top of the chain and the one marked 'n'; the others are
      // members of a detail and get 'g'.
      below = blockops::add_ditto(&block, d, 1, 0, 0, 0, k == 299 ? 'n' : 'g');
    }
    const std::string text = dump_of(&block, tmp);
    // The 300 dittos would reach levels 0 to 299. Level 255 must still be printed, 256 must not,
    // and the error line stands in its place.
    EXPECT_NE(text.find(" level 255 "), std::string::npos);
    EXPECT_EQ(text.find(" level 256 "), std::string::npos);
    EXPECT_NE(text.find("Error - assembly deeper than 255 levels"), std::string::npos);
    free_gco_block(&block);
  }
}

TEST(FennickAssemblyDump, UncreatableFileGivesMinusOne) {
  gco_block block;
  // The folder does not exist, so the file cannot be created, whatever the block holds.
  EXPECT_EQ(write_assembly_structure(&block, "in", "/no/such/folder/x.assembly"), -1);
}

}  // namespace
