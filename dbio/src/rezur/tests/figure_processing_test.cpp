// The figure map file: the variable that names it sets the mapping mode; its lines map keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "dbio/src/rezur/figures/figure_processing.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

namespace {

// Environment variables outlive a test within the process, so both are cleared before and after
// each one; a leftover path would pick the mapping mode for the next test.
struct FigureMapFile : ::testing::Test {
  testsupport::scratch_dir tmp;
  std::optional<testsupport::run_log_capture> captured;
  void SetUp() override {
    unsetenv("QV_PATTERN_MAP_FILE");
    unsetenv("QV_EXTREF_MAP_FILE");
    reset_options();
    reset_run_state();
    // The capture lives in an optional so that it starts here, after the resets, and ends in
    // TearDown before them, not with the fixture object.
    captured.emplace();
    progress_log.errors = progress_log.debug = 1;
    read_options.figure_mapping = 1;
  }
  void TearDown() override {
    captured.reset();
    unsetenv("QV_PATTERN_MAP_FILE");
    unsetenv("QV_EXTREF_MAP_FILE");
    reset_options();
    reset_run_state();
  }
  std::string log() { return captured->str(); }
};

TEST_F(FigureMapFile, VariableSetsTheModeAndLinesMapKeys) {
  const std::string path = tmp.file("map.txt");
  // Four entries come of these six lines: both valve.gate lines, flange and the indented star. The
  // bare star and the one-word line add none, and words after the second are dropped, so flange
  // maps to FL-1 alone.
  testsupport::write_file(path,
                          "*\n"
                          "valve.gate   lib/gate_v2\n"
                          "lonely\n"
                          "\tflange\tFL-1 trailing words\n"
                          "valve.gate other\n"
                          " * star\n");
  struct mode_case {
    const char* variable;
    int mode;
  } cases[] = {{"QV_PATTERN_MAP_FILE", 1}, {"QV_EXTREF_MAP_FILE", 2}};
  for (const mode_case& c : cases) {
    SCOPED_TRACE(c.variable);
    unsetenv("QV_PATTERN_MAP_FILE");
    setenv(c.variable, path.c_str(), 1);
    // The read itself writes the mode, so each round starts again from 1; in the second round it
    // must move from 1 to 2.
    read_options.figure_mapping = 1;
    figure_map map;
    // Entries left from earlier use must be replaced, not appended to: the count stays 4 and
    // "stale" is no longer found.
    map.keys.push_back("stale");
    map.values.push_back("stale");
    ASSERT_EQ(read_figure_map_file(&map), 0) << log();
    EXPECT_EQ(read_options.figure_mapping, c.mode);
    ASSERT_EQ(map.keys.size(), 4u);
    std::string mapped = "untouched";
    EXPECT_EQ(lookup_figure_map(map, "valve.gate", mapped), 0);
    EXPECT_EQ(mapped, "lib/gate_v2");  // the first of two keys
    EXPECT_EQ(lookup_figure_map(map, "flange", mapped), 0);
    EXPECT_EQ(mapped, "FL-1");
    EXPECT_EQ(lookup_figure_map(map, "*", mapped), 0);  // " * star" is no skip line
    // The marker goes back in so that the three failed lookups can be seen to leave the output
    // alone. The last one shows that keys are case-sensitive.
    mapped = "untouched";
    EXPECT_EQ(lookup_figure_map(map, "lonely", mapped), -1);
    EXPECT_EQ(lookup_figure_map(map, "stale", mapped), -1);
    EXPECT_EQ(lookup_figure_map(map, "VALVE.GATE", mapped), -1);
    EXPECT_EQ(mapped, "untouched");
    free_figure_map(&map);
    EXPECT_TRUE(map.keys.empty() && map.values.empty());
    unsetenv(c.variable);
  }
  // A line without a value is skipped without counting as a read error.
  EXPECT_EQ(run_status.read_status, 0);
}

TEST_F(FigureMapFile, OnlyStarLinesMapNothingAndLongNamesAreBounded) {
  const std::string stars = tmp.file("stars.txt");
  testsupport::write_file(stars, "*\n*\n");
  setenv("QV_PATTERN_MAP_FILE", stars.c_str(), 1);
  figure_map map;
  ASSERT_EQ(read_figure_map_file(&map), 0);
  EXPECT_TRUE(map.keys.empty());

  const std::string longer = tmp.file("long.txt");
  // The 300-character key is cut to 255 while its value stays whole. How the 2000 x's are split is
  // left open, but no key may pass 255 and the line after them must still be read.
  testsupport::write_file(longer, std::string(300, 'k') + " " + std::string(100, 'v') + "\n" +
                                      std::string(2000, 'x') + "\nshort ok\n");
  setenv("QV_PATTERN_MAP_FILE", longer.c_str(), 1);
  ASSERT_EQ(read_figure_map_file(&map), 0);
  ASSERT_FALSE(map.keys.empty());
  EXPECT_EQ(map.keys[0], std::string(255, 'k'));
  EXPECT_EQ(map.values[0], std::string(100, 'v'));
  for (const std::string& k : map.keys) EXPECT_LE(k.size(), 255u);
  std::string mapped;
  EXPECT_EQ(lookup_figure_map(map, "short", mapped), 0);
  EXPECT_EQ(mapped, "ok");
}

TEST_F(FigureMapFile, NoVariableOrNoFileIsAnErrorAndAnEmptyMap) {
  figure_map map;
  EXPECT_EQ(read_figure_map_file(&map), -1);
  EXPECT_NE(log().find("Error in figure mapping file access\n"
                       "QV_PATTERN_MAP_FILE not set - no mapping definitions available\n"
                       "QV_EXTREF_MAP_FILE  not set - no mapping definitions available\n"),
            std::string::npos);
  EXPECT_EQ(run_status.read_status, 1);

  const std::string missing = tmp.file("missing.txt");
  // The other variable is still unset, so this name is the one used, and the failure moves from
  // naming the file to opening it.
  setenv("QV_EXTREF_MAP_FILE", missing.c_str(), 1);
  EXPECT_EQ(read_figure_map_file(&map), -1);
  EXPECT_NE(log().find("file " + missing + " cannot be opened\n"), std::string::npos);
  EXPECT_TRUE(map.keys.empty());

  read_options.figure_mapping = 0;
  // Mode 0 and a null map also give -1, so the result alone does not tell a caller which failure
  // it was.
  EXPECT_EQ(read_figure_map_file(&map), -1);
  EXPECT_EQ(read_figure_map_file(nullptr), -1);
}

}  // namespace
