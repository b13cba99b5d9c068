/*
 * Checks the side files of a run: the confirm file that takes a status code, the environment file
 * that sets variables, and the mask file that switches entity classes and layers. A test writes
 * its input to a scratch folder, calls the function and compares its result and the global records
 * it fills, such as run_status, run_options, entity_mask and layer_mask. Because data passes
 * through these globals, the fixture resets the options before and after a test. Log messages are
 * caught by pointing the global progress log at a scratch file.
 */
#include "framework/run_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::read_file;
using testsupport::read_lines;
using testsupport::scratch_dir;
using testsupport::write_file;

// Sends the run log's plain form to a file of the scratch folder.
struct captured_log {
  // Opens the stream directly instead of through open_progress_file, so the reset has to come
  // first: it sets progress_log.file back to null and would drop a stream stored before it.
  explicit captured_log(const scratch_dir& dir) : path(dir.file("progress.log")) {
    reset_progress_log();
    progress_log.file = std::fopen(path.c_str(), "w");
  }
  // Declare this object after its scratch_dir: locals are destroyed in reverse order, so the log
  // lets go of its file before the folder object ends.
  ~captured_log() { reset_progress_log(); }
  std::vector<std::string> lines() {
    // The stream stays open while the file is read by name. Without the flush, lines still in the
    // stdio buffer would be missing from the result.
    std::fflush(progress_log.file);
    return read_lines(path);
  }
  std::string path;
};

class RunFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_options();
    // An inherited QVL_DEBUG would add "Opening env file" and "setting" lines to the log and upset
    // the exact line counts of the failure test.
    unsetenv("QVL_DEBUG");
  }
  void TearDown() override { reset_options(); }
};

// ---- confirm file ----

TEST(ConfirmCode, FromBothStatuses) {
  struct Case {
    int read, write, code;
  };
  // An ordinary nonzero read status counts 1 and a nonzero write status counts 2, so (1, 1) gives
  // 3. Read status -998 starts from 13, and the write error adds 2 to make 15, the same code as
  // (-996, 0). A write status of -998 gives 12 in both of its rows, whether the read status is 0
  // or 1.
  const Case cases[] = {{0, 0, 0},     {1, 1, 3},     {0, 1, 2},     {-998, 0, 13},
                        {-997, 0, 14}, {-996, 0, 15}, {7, 0, 1},     {0, -998, 12},
                        {1, -998, 12}, {-998, 1, 15}, {-997, -5, 16}};
  for (const Case& c : cases)
    EXPECT_EQ(confirm_code(c.read, c.write), c.code) << c.read << " " << c.write;
}

TEST_F(RunFiles, ConfirmLineIsAppendedPerRun) {
  scratch_dir dir;
  // The confirm file is placed in the folder named by TEMP, so this keeps the test's files inside
  // the scratch folder.
  setenv("TEMP", dir.path.c_str(), 1);
  const std::string path = dir.path + "/qv_confirm4";
  EXPECT_EQ(confirm_file_path(4), path);

  // Both statuses 1 give code 3. Clearing the read status below leaves the write error alone,
  // which gives 2; the file then holds both lines, so the second call appended.
  run_status.read_status = 1;
  run_status.write_status = 1;
  EXPECT_EQ(write_confirm_file(4), 0);
  run_status.read_status = 0;
  EXPECT_EQ(write_confirm_file(4), 0);
  EXPECT_EQ(read_file(path), "3\n2\n");

  // Number 0 asks for no confirm file: the call succeeds and creates nothing.
  EXPECT_EQ(write_confirm_file(0), 0);
  EXPECT_FALSE(testsupport::file_exists(dir.path + "/qv_confirm0"));

  // The folder does not exist, so the file cannot be created and the call returns -1.
  setenv("TEMP", (dir.path + "/missing").c_str(), 1);
  EXPECT_EQ(write_confirm_file(4), -1);

  // An unset and an empty TEMP both lead to /tmp. Here just the path is asked for, so nothing is
  // written outside the scratch folder.
  unsetenv("TEMP");
  EXPECT_EQ(confirm_file_path(9), "/tmp/qv_confirm9");
  setenv("TEMP", "", 1);
  EXPECT_EQ(confirm_file_path(9), "/tmp/qv_confirm9");
  unsetenv("TEMP");
}

TEST_F(RunFiles, EarlyStopConfirmTakesLowerCaseKeywordWithPositiveNumber) {
  scratch_dir dir;
  setenv("TEMP", dir.path.c_str(), 1);
  // Builds an argv from strings. The vector is taken by value, so the character pointers stay
  // valid and writable during the call. The array has no closing null pointer, so
  // confirm_from_args has to go by the count.
  auto run = [](std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    confirm_from_args(static_cast<int>(argv.size()), argv.data());
  };

  run({"orvell", "a", "b", "CONFIRM", "4"});
  // Number 0 is not accepted, and the last "confirm" has no argument after it to read.
  run({"orvell", "a", "b", "confirm", "0", "confirm"});
  EXPECT_FALSE(testsupport::file_exists(dir.path + "/qv_confirm4"));
  // Without an accepted keyword and number the statuses stay untouched as well.
  EXPECT_EQ(run_status.read_status, 0);

  // Both statuses 0: the run stopped without a reason of its own, so -997 (code 14).
  run({"orvell", "confirm", "x", "confirm", "5"});
  // The first "confirm" is followed by "x", which is no number, so the scan goes on and finds the
  // second pair.
  EXPECT_EQ(run_status.read_status, -997);
  EXPECT_EQ(read_file(dir.path + "/qv_confirm5"), "14\n");

  // A status that is already set is kept: -998 gives 13, where the default -997 would have given
  // 14.
  run_status.read_status = -998;
  run({"orvell", "a", "b", "confirm", "6"});
  EXPECT_EQ(read_file(dir.path + "/qv_confirm6"), "13\n");
  unsetenv("TEMP");
}

// ---- environment file ----

TEST_F(RunFiles, EnvironmentFileLinesAndForms) {
  scratch_dir dir;
  std::string env = dir.file("run.env");
  // Four lines take effect: A, B, D and I. The others are passed over: two kinds of remark, an
  // empty line, setenv without a value, export, set without "=", and SET in capitals. The last
  // line has neither blanks between its words, just tabs, nor a line end.
  write_file(env,
             "set QV_OPTS_A=abc\n"
             "setenv QV_OPTS_B abc def\n"
             "# set QV_OPTS_C=comment\n"
             "rem set QV_OPTS_C=remark\n"
             "\n"
             "set QV_OPTS_D=x y\r\n"
             "setenv QV_OPTS_E\n"
             "export QV_OPTS_F=1\n"
             "set QV_OPTS_G\n"
             "SET QV_OPTS_H=upper\n"
             "setenv\tQV_OPTS_I\tti");
  std::vector<std::string> assignments;
  // Lines of an unknown form are no error; the result is still 0.
  ASSERT_EQ(read_env_assignments(env, assignments), 0);
  // setenv takes one word as its value, so "abc def" becomes "abc". set takes the rest of the
  // line, so "x y" keeps its blank and loses just the carriage return.
  EXPECT_EQ(assignments, (std::vector<std::string>{"QV_OPTS_A=abc", "QV_OPTS_B=abc",
                                                   "QV_OPTS_D=x y", "QV_OPTS_I=ti"}));

  // Clears values inherited from the shell, so what getenv finds below can only come from
  // apply_env_file.
  for (const char* v : {"QV_OPTS_A", "QV_OPTS_B", "QV_OPTS_C", "QV_OPTS_D", "QV_OPTS_H"})
    unsetenv(v);
  run_options.env_file_name = env;
  std::vector<std::string> saved;
  EXPECT_EQ(apply_env_file(saved), 0);
  EXPECT_EQ(saved.size(), 4u);
  release_env_assignments(saved);
  EXPECT_TRUE(saved.empty());
  // setenv keeps its own copies: the values outlive the saved list.
  EXPECT_STREQ(std::getenv("QV_OPTS_A"), "abc");
  EXPECT_STREQ(std::getenv("QV_OPTS_B"), "abc");
  EXPECT_STREQ(std::getenv("QV_OPTS_D"), "x y");
  EXPECT_EQ(std::getenv("QV_OPTS_C"), nullptr);
  EXPECT_EQ(std::getenv("QV_OPTS_H"), nullptr);
}

TEST_F(RunFiles, EnvironmentFileLongLineIsReadInPieces) {
  scratch_dir dir;
  std::string env = dir.file("long.env");
  write_file(env, "set QV_OPTS_L=" + std::string(300, 'v') + "\nset QV_OPTS_M=m\n");
  std::vector<std::string> assignments;
  ASSERT_EQ(read_env_assignments(env, assignments), 0);
  // The other 59 of the 300 characters form a second piece. It starts with neither set nor setenv
  // and adds no assignment, and reading then continues normally with the next line.
  ASSERT_EQ(assignments.size(), 2u);
  // A piece holds 255 characters: "set " and the name take 14 of them.
  EXPECT_EQ(assignments[0], "QV_OPTS_L=" + std::string(241, 'v'));
  EXPECT_EQ(assignments[1], "QV_OPTS_M=m");
}

TEST_F(RunFiles, EnvironmentFileFailures) {
  scratch_dir dir;
  captured_log log(dir);
  // A leftover entry shows that the list is emptied even when no file is named.
  std::vector<std::string> saved = {"stale"};

  EXPECT_EQ(apply_env_file(saved), 0);  // no name: nothing to do
  EXPECT_TRUE(saved.empty());

  run_options.env_file_name = dir.file("missing.env");
  EXPECT_EQ(apply_env_file(saved), 1);
  // A failed open also empties the option, so the name has to be set again for the next case.
  EXPECT_EQ(run_options.env_file_name, "");
  // A folder exists but is no readable environment file; it gets the same message and result as a
  // missing one.
  run_options.env_file_name = dir.path;
  EXPECT_EQ(apply_env_file(saved), 1);

  std::string bad = dir.file("bad.env");
  // The reader passes this line on as "=novar". setenv refuses an empty variable name with EINVAL,
  // the 22 in the log line below.
  write_file(bad, "set =novar\n");
  run_options.env_file_name = bad;
  EXPECT_NE(apply_env_file(saved), 0);
  EXPECT_TRUE(saved.empty());

  std::vector<std::string> lines = log.lines();
  // Three failures, three lines: the first call, without a file name, logs nothing.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0],
            "env_file '" + dir.file("missing.env") + "' does not exist or is not accessible");
  EXPECT_EQ(lines[1], "env_file '" + dir.path + "' does not exist or is not accessible");
  EXPECT_EQ(lines[2], "Error 22 setting env var '=novar'");
}

TEST_F(RunFiles, EnvironmentFileDebugLines) {
  scratch_dir dir;
  captured_log log(dir);
  std::string env = dir.file("dbg.env");
  write_file(env, "setenv QV_OPTS_DBG on\n");
  run_options.env_file_name = env;
  // With the variable set, the log names the file first and then the assignment, in the order of
  // the work.
  setenv("QVL_DEBUG", "1", 1);
  std::vector<std::string> saved;
  EXPECT_EQ(apply_env_file(saved), 0);
  unsetenv("QVL_DEBUG");
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"Opening env file '" + env + "'",
                                                   "setting 'QV_OPTS_DBG=on'"}));
}

// ---- mask file ----

TEST(MaskFile, WordSplitterPassesOverOneCharacterPieces) {
  struct Case {
    std::string line;
    std::vector<std::string> words;
  };
  // The line end belongs to the last piece, so "7\n" counts two characters and stays, while the
  // "5" before it is passed over. Two blanks in a row give an empty piece, which is kept. A lone
  // "x" without a line end yields no word.
  const Case cases[] = {
      {"ON LAYER 5 7\n", {"ON", "LAYER", "7\n"}},
      {"ON LAYER 5-7\n", {"ON", "LAYER", "5-7\n"}},
      {"ON  LAYER\n", {"ON", "", "LAYER\n"}},
      {"a b cd\n", {"cd\n"}},
      {"OFF ALL\n", {"OFF", "ALL\n"}},
      {"x", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    std::vector<int> starts, lengths;
    int n = util_split_words(c.line, starts, lengths);
    std::vector<std::string> words;
    for (int i = 0; i < n; ++i) {
      std::string w;
      EXPECT_EQ(util_copy_token(i, starts, lengths, c.line, w), 0);
      words.push_back(w);
    }
    EXPECT_EQ(words, c.words) << c.line;
    // Index n is one past the last word. The preset "x" shows that a failed copy also clears the
    // output string.
    std::string w = "x";
    EXPECT_EQ(util_copy_token(n, starts, lengths, c.line, w), -1);
    EXPECT_EQ(w, "");
  }
}

TEST(MaskFile, NumberRanges) {
  struct Case {
    const char* text;
    std::set<int> marked;
  };
  // Blanks and commas both separate numbers, and blanks may stand around the dash. A reversed
  // range marks nothing, but reading goes on: "12-10 4" still marks 4. An open "2-" marks 2.
  // "1023-2000" is cut at the last flag, 1024, and a number too large for an int marks nothing.
  const Case cases[] = {
      {"5-7,9", {5, 6, 7, 9}},
      {"3 - 4\n", {3, 4}},
      {"7-5", {}},
      {"2-", {2}},
      {"0", {0}},
      {"abc", {}},
      {"9 1,2", {1, 2, 9}},
      {"12-10 4", {4}},
      {"1023-2000", {1023, 1024}},
      {"99999999999", {}},
  };
  // The flags start at 7 and are reused from case to case, so the parser must write each of them;
  // a flag it left alone would fail the check for 0 or 1 or show up as a stale mark.
  std::vector<int> flags(kMaskLayers, 7);
  for (const Case& c : cases) {
    parse_number_ranges(c.text, kMaskLayers, flags.data());
    std::set<int> marked;
    for (int i = 0; i < kMaskLayers; ++i) {
      if (flags[i]) marked.insert(i);
      ASSERT_TRUE(flags[i] == 0 || flags[i] == 1);
    }
    EXPECT_EQ(marked, c.marked) << c.text;
  }
}

class MaskFileRead : public RunFiles {
 protected:
  // Writes the text to a file and reads it as a mask file. Tests call it several times, and a call
  // does not build on the one before: the masks go back to their start values first.
  int read(const std::string& content) {
    path = dir.file("run.msk");
    write_file(path, content);
    testing::internal::CaptureStdout();
    int r = read_mask_file(path);
    out = testing::internal::GetCapturedStdout();
    return r;
  }
  std::set<int> layers_on() const {
    std::set<int> on;
    for (int i = 0; i < kMaskLayers; ++i)
      if (layer_mask[i]) on.insert(i);
    return on;
  }
  scratch_dir dir;
  std::string path, out;
};

TEST_F(MaskFileRead, StartValuesWithoutFile) {
  EXPECT_EQ(read_mask_file(""), 0);
  EXPECT_EQ(entity_mask[MASK_POINT], 1);
  EXPECT_EQ(entity_mask[MASK_AXIS], 0);
  EXPECT_EQ(entity_mask[MASK_DRAW], 0);
  EXPECT_EQ(entity_mask[MASK_FILE_GIVEN], 0);
  EXPECT_EQ(layers_on().size(), static_cast<size_t>(kMaskLayers));

  // The drafting mode is taken into account while the start values are set, so MASK_DRAW is on
  // even though the file cannot be opened.
  read_options.draft_mode = 2;
  testing::internal::CaptureStdout();
  EXPECT_EQ(read_mask_file(dir.file("none.msk")), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "    Mask file defined - cannot be opened => " + dir.file("none.msk") + "\n");
  EXPECT_EQ(entity_mask[MASK_DRAW], 1);
  EXPECT_EQ(entity_mask[MASK_FILE_GIVEN], 0);
}

TEST_F(MaskFileRead, LayerLines) {
  // Layer 5 stays off because the word splitter passes over one-character words; the 7 is kept
  // together with its line end. "5-7" in the next read is long enough and works as a range.
  ASSERT_EQ(read("OFF ALL LAYERS\nON LAYER 5 7\n"), 0);
  EXPECT_EQ(layers_on(), (std::set<int>{7}));
  EXPECT_EQ(entity_mask[MASK_POINT], 1);

  ASSERT_EQ(read("OFF ALL LAY\nON LAYER 5-7\non layer 1000-2000, 3\n"), 0);
  EXPECT_EQ(layers_on(), (std::set<int>{3,    5,    6,    7,    1000, 1001, 1002, 1003, 1004, 1005,
                                        1006, 1007, 1008, 1009, 1010, 1011, 1012, 1013, 1014, 1015,
                                        1016, 1017, 1018, 1019, 1020, 1021, 1022, 1023, 1024}));

  // A last line without its line end keeps its last character.
  ASSERT_EQ(read("OFF LAYER 7"), 0);
  EXPECT_EQ(layer_mask[7], 0);
  // All layers but 7 are on, although the read before left most of them off.
  EXPECT_EQ(layers_on().size(), static_cast<size_t>(kMaskLayers - 1));
}

TEST_F(MaskFileRead, AllAndClassLines) {
  // Without a further word, ALL covers the entity classes and the layers. MASK_FILE_GIVEN shares
  // the array but is no class, so it lies outside the loop and is set to 1 by a file that could be
  // read.
  ASSERT_EQ(read("OFF ALL\n"), 0);
  for (int i = 0; i <= MASK_GROUP; ++i) EXPECT_EQ(entity_mask[i], 0) << i;
  EXPECT_EQ(entity_mask[MASK_FILE_GIVEN], 1);
  EXPECT_TRUE(layers_on().empty());

  // ALL ENTITIES switches off just the classes, so the layers are still on at the end. "ON BLANK"
  // sets a read option instead of a class.
  ASSERT_EQ(read("OFF ALL ENTITIES\nON POINT\non text\nOn LINE\nON AXIS\nONWARD SOLID\nON BLANK\n"
                 "ON Curve\nON surfaces\n"),
            0);
  EXPECT_EQ(entity_mask[MASK_POINT], 1);
  EXPECT_EQ(entity_mask[MASK_TEXT], 1);
  EXPECT_EQ(entity_mask[MASK_LINE], 0);  // "On" is not a state word
  EXPECT_EQ(entity_mask[MASK_AXIS], 1);
  EXPECT_EQ(entity_mask[MASK_SOLID], 1);  // the state is read from two letters
  EXPECT_EQ(entity_mask[MASK_CURVE], 0);  // "Curve" is neither all capitals nor all small
  EXPECT_EQ(entity_mask[MASK_SURFACE], 1);
  EXPECT_EQ(read_options.read_blank, 1);
  EXPECT_EQ(layers_on().size(), static_cast<size_t>(kMaskLayers));

  // The carriage return before the line end must not hinder the match of the class name.
  ASSERT_EQ(read("OFF ALL ENTITIES\nON CURVE\r\nON SURFACE\n"), 0);
  EXPECT_EQ(entity_mask[MASK_CURVE], 1);
  EXPECT_EQ(entity_mask[MASK_SURFACE], 1);
}

TEST_F(MaskFileRead, DraftingLines) {
  read_options.draft_mode = -1;
  ASSERT_EQ(read("OFF DRAFTING\n"), 0);
  EXPECT_EQ(read_options.draft_mode, 0);
  EXPECT_EQ(entity_mask[MASK_DRAW], 0);

  // The text after DRAFTING, blank included, becomes the drawing name and selects mode 1; ALL
  // DRAFTING selects mode 2. Both switch MASK_DRAW on.
  ASSERT_EQ(read("ON DRAFTING SHEET 1\n"), 0);
  EXPECT_EQ(read_options.draft_mode, 1);
  EXPECT_EQ(read_options.draft_name, "SHEET 1");
  EXPECT_EQ(entity_mask[MASK_DRAW], 1);

  ASSERT_EQ(read("ON ALL DRAFTING\n"), 0);
  EXPECT_EQ(read_options.draft_mode, 2);
  EXPECT_EQ(entity_mask[MASK_DRAW], 1);
}

TEST_F(MaskFileRead, LongLinesAreReadInPieces) {
  // The 79 characters of the first piece are one word; the rest is read as its own line.
  ASSERT_EQ(read(std::string(79, 'a') + "OFF LINE\n" + std::string(500, ' ') + "\n"), 0);
  EXPECT_EQ(entity_mask[MASK_LINE], 0);
  EXPECT_EQ(entity_mask[MASK_POINT], 1);
}

TEST_F(MaskFileRead, MaskTable) {
  scratch_dir logdir;
  captured_log log(logdir);
  ASSERT_EQ(read("OFF POINT\nOFF LAYER 3\n"), 0);
  // Changed by hand after the read, so the table has to show the present values. A value other
  // than 1 still prints as ON.
  entity_mask[MASK_CURVE] = 6;
  entity_mask[MASK_SURFACE] = 0;
  run_options.print_mask = 2;
  print_mask_table();
  std::vector<std::string> lines = log.lines();
  // Heading at index 0, 33 class rows, the GROUP row at 34, a rule at 35, 41 layer rows from 36 to
  // 76 and the closing rule at 77.
  ASSERT_EQ(lines.size(), 1u + 33u + 1u + 1u + 41u + 1u);
  const std::string rule =
      "+---------------+--------------------+----------------------------------+";
  EXPECT_EQ(lines[0], "+-Mask-Entity---+-Mask-State---------+----------------------------------+");
  EXPECT_EQ(lines[1], "| Point         | OFF                |                                  |");
  EXPECT_EQ(lines[2], "| Line          | ON                 |                                  |");
  EXPECT_EQ(lines[5], "| Bspline curve | ON                 |                                  |");
  EXPECT_EQ(lines[6], "| Nurbs curve   | ON                 |                                  |");
  EXPECT_EQ(lines[7], "| Comp_crv      | ON                 |                                  |");
  EXPECT_EQ(lines[8], "| Surface       | OFF                |                                  |");
  EXPECT_EQ(lines[12], "| Axis          | OFF                |                                  |");
  EXPECT_EQ(lines[22], "| Draw          | OFF                |                                  |");
  EXPECT_EQ(lines[34], "| GROUP         | ON                 |                                  |");
  EXPECT_EQ(lines[35], rule);
  // Layer 3 is off, hence the fourth flag is 0. A row holds 25 flags in groups of five, and the
  // upper number of its label is the next row's first layer: 41 rows of 25 cover layers 0 to 1024.
  EXPECT_EQ(lines[36], "| Layer   0- 25 | 1 1 1 0 1.1 1 1 1 1.1 1 1 1 1.1 1 1 1 1.1 1 1 1 1     |");
  EXPECT_EQ(lines[76],
            "| Layer 1000-1025 | 1 1 1 1 1.1 1 1 1 1.1 1 1 1 1.1 1 1 1 1.1 1 1 1 1     |");
  EXPECT_EQ(lines[77], rule);
  // Stops before the layer rows, because the label "1000-1025" makes the last of them two
  // characters wider than the rule.
  for (size_t i = 1; i < 35; ++i) EXPECT_EQ(lines[i].size(), rule.size()) << lines[i];
}

}  // namespace
