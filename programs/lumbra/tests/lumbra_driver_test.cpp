// lumbra's driver in this process: the font-name map each source system makes current
// before the write leg, and the read status of a file that gives no entity.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/rezur/write/font_map_4x.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "programs/lumbra/lumbra.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

namespace {

using namespace rezur_write;

class LumbraDriver : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override {
    reset();
    set_rezur_font_map_4x(nullptr);
  }
  static void reset() {
    reset_options();
    reset_run_state();
  }
  testsupport::scratch_dir tmp;
};

struct font_case {
  int source;              // source_system_code
  int font;                // source font number (below 1: by name)
  const char* name;
  int rezur_font;          // -1: not in the map
  const char* rezur_name;
};

// The map is chosen even when the read gives nothing to write.
TEST_F(LumbraDriver, SourceSystemChoosesTheFontNameMap) {
  const font_case cases[] = {
      {5, 9, nullptr, 17, "DIN"},           {5, 5, nullptr, 6, "NEWSGOTHIC"}, {5, 0, "lubalins", 7, "CENTURY"},
      {1, 0, "DSUS", 2, "LEROY"},           {1, 0, "DSUK", 2, "LEROY"},       {1, 2, nullptr, -1, nullptr},
      {10, 16, nullptr, 16, "ISO_FONT"},    {10, 17, nullptr, 17, "ISO_FONT"}, {10, 5, nullptr, 5, "LIGHTGOTH"},
      {10, 9, nullptr, -1, nullptr},        {0, 0, "CLEARFACE", 8, "CLEARFACE"}, {6, 14, nullptr, 14, "GREEK"},
      {22, 0, "blockfont", -1, nullptr},    {39, 3, nullptr, 3, "STICK"},
  };
  for (const font_case& c : cases) {
    SCOPED_TRACE(std::to_string(c.source) + " " + std::to_string(c.font) + " " + (c.name ? c.name : ""));
    reset();
    rezur_write_options.source_system_code = c.source;
    set_rezur_font_map_4x(c.source == 5 ? catia_font_map_4x() : nx_font_map_4x());
    testsupport::run_log_capture log;
    progress_log.errors = 1;
    translate_gco_4x(tmp.file("missing.gco").c_str(), tmp.file("out").c_str(), "28.1.001");
    EXPECT_EQ(run_status.read_status, -997);
    EXPECT_EQ(run_status.write_status, 0);
    EXPECT_TRUE(log.has("Error in opening gco file " + tmp.file("missing.gco"))) << log.str();
    EXPECT_EQ(rezur_font_map_4x(), font_map_for_source_4x(c.source));
    int number = -5;
    const char* name = nullptr;
    const int found = find_rezur_font_4x(c.font, c.name, &number, &name);
    if (c.rezur_font < 0) {
      EXPECT_EQ(found, -1);
      continue;
    }
    ASSERT_EQ(found, 0);
    EXPECT_EQ(number, c.rezur_font);
    EXPECT_STREQ(name, c.rezur_name);
  }
  EXPECT_FALSE(testsupport::file_exists(tmp.file("out")));
}

}  // namespace
