// The front end that GCO-reading programs share: options file, environment switches,
// dresk's keywords, mask file, confirm line and options table.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "framework/child_process.h"
#include "framework/env_switches.h"
#include "framework/keyword_dresk.h"
#include "framework/options.h"
#include "framework/options_file.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "run_log_fixture.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::read_lines;
using testsupport::scratch_dir;
using testsupport::write_file;

// Sets (or, for null, removes) a variable for the test's lifetime.
class env_guard {
 public:
  env_guard(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      had_ = true;
      old_ = old;
    }
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~env_guard() {
    if (had_) setenv(name_.c_str(), old_.c_str(), 1);
    else unsetenv(name_.c_str());
  }
 private:
  std::string name_, old_;
  bool had_ = false;
};

std::vector<std::string> entries_of(const char* line) {
  std::vector<std::string> e;
  split_options_line(line, e);
  return e;
}

struct fresh_options {
  fresh_options() { reset_options_dresk(); }
  ~fresh_options() { reset_options_dresk(); }
};

// ---- options file ----

TEST(DreskOptionsFile, LinesGiveOneKeywordAndAtMostOneValue) {
  using V = std::vector<std::string>;
  EXPECT_EQ(entries_of("nocheck\n"), V{"nocheck"});
  EXPECT_EQ(entries_of("  units   inches  \n"), (V{"units", "inches"}));
  // A value holding a blank is passed on in quotes, the whole rest of the line included.
  EXPECT_EQ(entries_of("progress_file /tmp/a b/run.log\n"),
            (V{"progress_file", "\"/tmp/a b/run.log\""}));
  EXPECT_EQ(entries_of("progress_file \"/tmp/a b.log\"\n"),
            (V{"progress_file", "\"/tmp/a b.log\""}));
  EXPECT_EQ(entries_of("mask m.msk * not a comment\n"), (V{"mask", "\"m.msk * not a comment\""}));
  EXPECT_EQ(entries_of("    * a comment\n"), V{});
  EXPECT_EQ(entries_of("*nocheck\n"), V{});
  EXPECT_EQ(entries_of("      \n"), V{});
  // A bare line end is kept (the first character is never stripped) and matches nothing.
  EXPECT_EQ(entries_of("\n"), V{"\n"});
}

TEST(DreskOptionsFile, FindsAFolderOrAFileAndNothingElse) {
  scratch_dir d;
  write_file(d.file("qv_cfile.5a"), "nocheck\n");
  EXPECT_EQ(find_options_file(d.path.c_str(), "5a"), d.file("qv_cfile.5a"));
  EXPECT_EQ(find_options_file((d.path + "/  ").c_str(), "5a"), d.file("qv_cfile.5a"));
  EXPECT_EQ(find_options_file((d.path + "\\").c_str(), "5a"), d.file("qv_cfile.5a"));
  write_file(d.file("other.opt"), "check\n");
  EXPECT_EQ(find_options_file(d.file("other.opt").c_str(), "5a"), d.file("other.opt"));
  EXPECT_EQ(find_options_file(d.file("none").c_str(), "5a"), "");
  EXPECT_EQ(find_options_file(nullptr, "5a"), "");
  scratch_dir empty;
  EXPECT_EQ(find_options_file(empty.path.c_str(), "5a"), "");
}

TEST(DreskOptionsFile, SearchOrderIsPathThenVariableThenWorkingFolderThenHome) {
  scratch_dir given, var, cwd, home;
  write_file(given.file("qv_cfile.5a"), "from_given\n");
  write_file(var.file("qv_cfile.5a"), "from_var\n");
  write_file(cwd.file("qv_cfile.5a"), "from_cwd\n");
  write_file(home.file("qv_cfile.5a"), "from_home\n");
  char old_cwd[4096];
  ASSERT_NE(getcwd(old_cwd, sizeof old_cwd), nullptr);
  ASSERT_EQ(chdir(cwd.path.c_str()), 0);
  env_guard v("QV_CFILE", var.path.c_str());
  env_guard h("HOME", home.path.c_str());
  std::vector<std::string> e;
  EXPECT_EQ(read_options_file(given.path.c_str(), "5a", e), 0);
  EXPECT_EQ(e, std::vector<std::string>{"from_given"});
  EXPECT_EQ(read_options_file(nullptr, "5a", e), 0);
  EXPECT_EQ(e, std::vector<std::string>{"from_var"});
  unsetenv("QV_CFILE");
  EXPECT_EQ(read_options_file("/no/such/place", "5a", e), 0);
  EXPECT_EQ(e, std::vector<std::string>{"from_cwd"});
  std::remove(cwd.file("qv_cfile.5a").c_str());
  EXPECT_EQ(read_options_file(nullptr, "5a", e), 0);
  EXPECT_EQ(e, std::vector<std::string>{"from_home"});
  std::remove(home.file("qv_cfile.5a").c_str());
  EXPECT_EQ(read_options_file(nullptr, "5a", e), 0);
  EXPECT_TRUE(e.empty());
  ASSERT_EQ(chdir(old_cwd), 0);
}

TEST(DreskOptionsFile, APipeThatCannotBeRewoundGives103) {
  scratch_dir d;
  std::string fifo = d.file("qv_cfile.5a");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] {
    FILE* f = std::fopen(fifo.c_str(), "w");
    if (!f) return;
    std::fputs("nocheck\nunits inches\n", f);
    std::fclose(f);
  });
  std::vector<std::string> e{"stale"};
  int rc = read_options_file(d.path.c_str(), "5a", e);
  writer.join();
  EXPECT_EQ(rc, 103);
  EXPECT_TRUE(e.empty());
}

TEST(DreskOptionsFile, FileEntriesComeFirstAndTheCommandLineWins) {
  scratch_dir d;
  write_file(d.file("qv_cfile.5a"), "* site settings\nunits inches\nconfirm 4\nnofooter\n");
  std::vector<std::string> args = {"dresk", "in.gco", "out.prt", "QV_CFILE", d.path, "units", "m"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  std::vector<std::string> list;
  ASSERT_EQ(merge_options_file_arguments((int)argv.size(), argv.data(), "5a", list), 0);
  EXPECT_EQ(list, (std::vector<std::string>{"units", "inches", "confirm", "4", "nofooter",
                                            "in.gco", "out.prt", "QV_CFILE", d.path, "units",
                                            "m"}));
  fresh_options f;
  std::string mask;
  parse_options_dresk(list, mask);
  EXPECT_EQ(run_options.units_factor, 1000.0);
  EXPECT_EQ(run_status.confirm_number, 4);
  EXPECT_EQ(progress_log.footer, 0);
}

TEST(DreskOptionsFile, WithoutTheKeywordOrAFileTheCommandLineStandsAlone) {
  std::vector<std::string> args = {"dresk", "in.gco", "out.prt", "qv_cfile"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  scratch_dir home;
  env_guard h("HOME", home.path.c_str());
  env_guard v("QV_CFILE", nullptr);
  std::vector<std::string> list;
  ASSERT_EQ(merge_options_file_arguments((int)argv.size(), argv.data(), "5a", list), 0);
  EXPECT_EQ(list, (std::vector<std::string>{"in.gco", "out.prt", "qv_cfile"}));
}

// ---- environment switches ----

struct switches {
  int header, footer, listents, errors, warnings, info, debug, readents, writeents, options;
  bool operator==(const switches&) const = default;
};
switches current() {
  const progress_log_rec& p = progress_log;
  return {p.header, p.footer, p.listents, p.errors, p.warnings, p.info, p.debug,
          p.readents, p.writeents, p.options};
}

TEST(DreskEnvSwitches, ProgressLevelsAndSwitchVariables) {
  struct row {
    std::vector<std::pair<const char*, const char*>> env;
    switches expect;
  };
  const std::vector<row> rows = {
      {{}, {1, 1, 1, 1, 1, 1, 0, 1, 1, 1}},
      {{{"QV_PROGRESS", "NONE"}}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {{{"QV_PROGRESS", "SUMMARY"}, {"QV_PROGRESS_MESSAGE_INFO", "ON"}},
       {1, 1, 1, 1, 0, 1, 0, 0, 0, 1}},
      {{{"QV_PROGRESS", "none"}}, {1, 1, 1, 1, 1, 1, 0, 1, 1, 1}},
      {{{"QV_PROGRESS_MESSAGE_ERRORS", "off"}}, {1, 1, 1, 1, 1, 1, 0, 1, 1, 1}},
      {{{"QV_PROGRESS_MESSAGE_ERRORS", "OFF"}, {"QV_PROGRESS_MESSAGE_DEBUG", "ON"}},
       {1, 1, 1, 0, 1, 1, 1, 1, 1, 1}},
      {{{"QV_PROGRESS", "NONE"}, {"QV_PROGRESS_MESSAGE_FOOTER", "ON"}},
       {0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    std::vector<std::unique_ptr<env_guard>> guards;
    for (const char* n : {"QV_PROGRESS", "QV_PROGRESS_MESSAGE_INFO", "QV_PROGRESS_MESSAGE_ERRORS",
                          "QV_PROGRESS_MESSAGE_DEBUG", "QV_PROGRESS_MESSAGE_FOOTER"})
      guards.push_back(std::make_unique<env_guard>(n, nullptr));
    for (auto& [n, v] : rows[i].env) setenv(n, v, 1);
    fresh_options f;
    apply_progress_env_switches();
    EXPECT_EQ(current(), rows[i].expect) << "row " << i;
  }
}

TEST(DreskEnvSwitches, FormSwitchesAndTextFontFile) {
  env_guard x("QV_PROGRESS_XML", "ON"), c("QV_PROGRESS_CLASSIFY", "ON"),
      s("QV_SCREEN_PRINT", "OFF"), t("QV_TFONT_FILE", "/site/fonts.map");
  fresh_options f;
  apply_progress_env_switches();
  EXPECT_EQ(progress_log.xml, 1);
  EXPECT_EQ(progress_log.classify, 1);
  EXPECT_EQ(progress_log.screenprint, 0);
  EXPECT_EQ(write_options.tfont_mapping, 2);
  EXPECT_EQ(write_options.tfont_file, "/site/fonts.map");
  // A keyword parsed afterwards overrides the variable.
  std::string mask;
  parse_options_dresk({"in", "out", "noprogress_xml"}, mask);
  EXPECT_EQ(progress_log.xml, 0);
}

// ---- keywords ----

std::string parse(const std::vector<std::string>& words) {
  reset_options_dresk();
  std::string mask;
  testing::internal::CaptureStdout();
  parse_options_dresk(words, mask);
  return testing::internal::GetCapturedStdout();
}

TEST(DreskKeywords, ConfirmTakesTheNextEntryAlways) {
  fresh_options f;
  parse({"in", "out", "confirm"});
  EXPECT_EQ(run_status.confirm_number, 1);
  parse({"in", "out", "confirm", "0"});
  EXPECT_EQ(run_status.confirm_number, 1);
  parse({"in", "out", "CONFIRM", "7"});
  EXPECT_EQ(run_status.confirm_number, 7);
  parse({"in", "out", "confirm", "nocheck", "check"});
  EXPECT_EQ(run_status.confirm_number, 1);
  EXPECT_EQ(ps_bridge_options.nocheck, 0);  // "check" after it still acts
  parse({"in", "out", "confirm", "nocheck"});
  EXPECT_EQ(ps_bridge_options.nocheck, 1);  // the default, nocheck itself not applied
}

TEST(DreskKeywords, UnitsScaleAndVersion) {
  fresh_options f;
  parse({"in", "out", "units", "inches"});
  EXPECT_EQ(run_options.units_factor, 25.4);
  parse({"in", "out", "units", "2.5"});
  EXPECT_EQ(run_options.units_factor, 2.5);
  EXPECT_NE(parse({"in", "out", "units", "-3"}).find("Error - Units value invalid - -3\n"),
            std::string::npos);
  EXPECT_EQ(run_options.units_factor, 1.0);
  EXPECT_EQ(run_status.read_status, 0);
  parse({"in", "out", "units"});
  EXPECT_EQ(run_status.read_status, 1);
  parse({"in", "out", "psver", "37.1"});
  EXPECT_EQ(ps_bridge_options.psversion, 370);
  parse({"in", "out", "psver", "371"});
  EXPECT_EQ(ps_bridge_options.psversion, 371);
  EXPECT_NE(parse({"in", "out", "psver", "5"}).find(" INVALID Parasolid version supplied - ignored"),
            std::string::npos);
  EXPECT_EQ(ps_bridge_options.psversion, 0);
}

TEST(DreskKeywords, SewingEntityMessagesAndNames) {
  fresh_options f;
  parse({"in", "out", "sew_increm", "1"});
  EXPECT_EQ(ps_bridge_options.sew_increm, 0);
  parse({"in", "out", "sew_increm", "4"});
  EXPECT_EQ(ps_bridge_options.sew_increm, 4);
  parse({"in", "out", "no_ent_messages"});
  EXPECT_EQ(progress_log.readents, 0);
  EXPECT_EQ(progress_log.writeents, 0);
  EXPECT_EQ(run_options.entity_messages, 0);
  parse({"in", "out", "ALT_MESSAGES_DIR", "/m"});
  std::string upper = run_options.alt_messages_dir;
  parse({"in", "out", "alt_messages_dir", "/m"});
  EXPECT_EQ(run_options.alt_messages_dir, upper);
  EXPECT_NE(parse({"in", "out", "assy_ref_set", std::string(31, 'r')})
                .find("Error - Assembly reference set name more than 30 characters\n"),
            std::string::npos);
  EXPECT_TRUE(write_options.assy_ref_set.empty());
  parse({"in", "out", "smart_sketch"});
  EXPECT_EQ(write_options.smart, 1);
  EXPECT_EQ(write_options.smart_sketch, 1);
  parse({"in", "out", "smartx"});
  EXPECT_EQ(write_options.smart, 0);
  parse({"in", "out", "tag_all_holes"});
  EXPECT_EQ(tess_options.tag_holes, 3);
  EXPECT_EQ(tess_options.remove_features, 1);
  parse({"in", "out", "seed_part"});
  EXPECT_EQ(run_status.write_status, 1);
  // equip_id copies the second entry of the list: the NX part without an options file.
  parse({"in.gco", "out.prt", "equip_id"});
  EXPECT_EQ(run_options.equipment_id, "out.prt");
}

TEST(DreskKeywords, ReaderKeywordsOfTheRezurReaderAreNotTaken) {
  fresh_options f;
  parse({"in", "out", "props", "fig", "kwq", "e2d", "wireframe_edges", "draft", "map_fig"});
  EXPECT_EQ(read_options.props, 0);
  EXPECT_EQ(read_options.fig_read, 0);
  EXPECT_EQ(read_options.wireframe_edges, 0);
  EXPECT_EQ(write_options.assoc_code, 25497);  // e2d would have made it 0
  EXPECT_EQ(read_options.kwq, 1);
  EXPECT_EQ(read_options.draft_mode, 2);
  EXPECT_EQ(read_options.figure_mapping, 1);
  EXPECT_TRUE(is_rezur_reader_keyword("piping"));
  EXPECT_FALSE(is_rezur_reader_keyword("nocheck"));
}

TEST(DreskKeywords, DefaultsDifferFromOrvellOnlyInKeepBodies) {
  fresh_options f;
  EXPECT_EQ(ps_bridge_options.keep_bodies, 1);
  EXPECT_EQ(run_status.confirm_number, 0);
  EXPECT_EQ(progress_log.info, 1);
  EXPECT_EQ(progress_log.debug, 0);
}

// ---- mask file ----

class DreskMask : public testing::Test {
 protected:
  std::string mask(const std::string& text) {
    write_file(dir.file("m.msk"), text);
    return dir.file("m.msk");
  }
  scratch_dir dir;
};

TEST_F(DreskMask, NoNameTurnsEverythingOnWithoutTheGivenFlag) {
  entity_mask.fill(0);
  layer_mask.fill(0);
  EXPECT_EQ(read_mask_file_dresk(""), 0);
  for (int i = 0; i <= 32; ++i) EXPECT_EQ(entity_mask[i], 1) << i;
  EXPECT_EQ(entity_mask[MASK_FILE_GIVEN], 0);
  EXPECT_EQ(layer_mask[1024], 1);
}

TEST_F(DreskMask, OffAllThenOnSolidLeavesSolidAndBrep) {
  EXPECT_EQ(read_mask_file_dresk(mask("OFF ALL\nON SOLID\n")), 0);
  for (int i = 0; i <= 32; ++i)
    EXPECT_EQ(entity_mask[i], (i == MASK_SOLID || i == MASK_BREP) ? 1 : 0) << i;
  EXPECT_EQ(entity_mask[MASK_FILE_GIVEN], 1);
  for (int l = 0; l < kMaskLayers; ++l) ASSERT_EQ(layer_mask[l], 0) << l;
}

TEST_F(DreskMask, LayerRangesAndWordRules) {
  EXPECT_EQ(read_mask_file_dresk(mask("OFF LAYER 10-20 30\n")), 0);
  for (int l = 0; l < kMaskLayers; ++l)
    ASSERT_EQ(layer_mask[l], ((l >= 10 && l <= 20) || l == 30) ? 0 : 1) << l;
  // A one-digit first layer is passed over by the word scan and keeps its flag.
  EXPECT_EQ(read_mask_file_dresk(mask("OFF LAYER 5 7\n")), 0);
  EXPECT_EQ(layer_mask[5], 1);
  EXPECT_EQ(layer_mask[7], 0);
  // Mixed-case state words and class words are ignored; later lines win.
  EXPECT_EQ(read_mask_file_dresk(mask("Off POINT\nOFF Point\noff brep\nOFF AXIS \non all ent\n"
                                      "off line\n")),
            0);
  EXPECT_EQ(entity_mask[MASK_POINT], 1);
  EXPECT_EQ(entity_mask[MASK_BREP], 1);
  EXPECT_EQ(entity_mask[MASK_AXIS], 1);
  EXPECT_EQ(entity_mask[MASK_LINE], 0);
  // A line beginning with a blank begins with an empty word and is ignored.
  EXPECT_EQ(read_mask_file_dresk(mask(" OFF ALL\n")), 0);
  EXPECT_EQ(entity_mask[MASK_POINT], 1);
  EXPECT_EQ(read_mask_file_dresk(mask("OFF ALL LAY\n")), 0);
  EXPECT_EQ(layer_mask[0], 0);
  EXPECT_EQ(entity_mask[MASK_POINT], 1);
}

TEST_F(DreskMask, UnopenableFileIsReportedAndLeavesEverythingOn) {
  std::string out = captured_stdout([&] { EXPECT_EQ(read_mask_file_dresk(dir.file("none")), -1); });
  EXPECT_EQ(out, "    Mask file defined - cannot be opened => " + dir.file("none") + "\n");
  EXPECT_EQ(entity_mask[MASK_SOLID], 1);
  EXPECT_EQ(entity_mask[MASK_FILE_GIVEN], 1);
}

// ---- confirm line ----

TEST(DreskConfirm, CodesOfBothStatuses) {
  struct row { int read, write, code; };
  const row rows[] = {{0, 0, 0},     {-998, 0, 13}, {-997, 0, 14}, {-996, 0, 15}, {1, 0, 1},
                      {0, -998, 12}, {-997, 1, 2},  {1, 1, 2},     {0, -1, 2}};
  for (const row& r : rows) EXPECT_EQ(confirm_code_out(r.read, r.write), r.code) << r.read << "," << r.write;
}

TEST(DreskConfirm, LinesAreAppendedWithTheOutputName) {
  scratch_dir tmp;
  env_guard t("TEMP", tmp.path.c_str());
  reset_run_state();
  run_status.confirm_number = 3;
  EXPECT_EQ(write_confirm_file_out("out.prt"), 0);
  run_status.write_status = 1;
  EXPECT_EQ(write_confirm_file_out(nullptr), 0);
  std::string long_name(1001, 'n');
  std::string out = captured_stdout([&] { write_confirm_file_out(long_name.c_str()); });
  EXPECT_EQ(out, "QV Confirm file name too long !\n");
  EXPECT_EQ(read_lines(tmp.file("qv_confirm3")), (std::vector<std::string>{"0,out.prt", "2", "2"}));
  run_status.confirm_number = 0;
  EXPECT_EQ(write_confirm_file_out("x"), 0);
  reset_run_state();
}

TEST(DreskConfirm, EarlyFormReadsTheLastConfirmAndMarksTheStart) {
  scratch_dir tmp;
  env_guard t("TEMP", tmp.path.c_str());
  reset_run_state();
  std::vector<std::string> args = {"dresk", "in", "out", "confirm", "2", "confirm", "6", "confirm"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  write_confirm_file_early((int)argv.size(), argv.data(), "out");
  EXPECT_EQ(read_lines(tmp.file("qv_confirm6")), std::vector<std::string>{"14,out"});
  EXPECT_FALSE(testsupport::file_exists(tmp.file("qv_confirm2")));
  reset_run_state();
  std::vector<std::string> zero = {"dresk", "confirm", "0"};
  std::vector<char*> zargv;
  for (auto& a : zero) zargv.push_back(a.data());
  write_confirm_file_early(3, zargv.data(), "out");
  EXPECT_EQ(run_status.confirm_number, 0);
  EXPECT_EQ(run_status.read_status, 0);
  reset_run_state();
}

// ---- child start ----

TEST(DreskChildStart, StartFailureIsToldApartFromExitCodes) {
  int code = -5;
  EXPECT_EQ(spawn_and_wait({"/bin/sh", "-c", "exit 202"}, &code), 0);
  EXPECT_EQ(code, 202);  // large codes keep their low eight bits unsigned
  EXPECT_EQ(spawn_and_wait({"/bin/sh", "-c", "exit 0"}, &code), 0);
  EXPECT_EQ(code, 0);
  code = -5;
  EXPECT_NE(spawn_and_wait({"/no/such/program"}, &code), 0);
  EXPECT_EQ(code, -5);
  // A word with blanks reaches the child as one argument.
  EXPECT_EQ(spawn_and_wait({"/bin/sh", "-c", "[ \"$1\" = 'a b' ]", "sh", "a b"}, &code), 0);
  EXPECT_EQ(code, 0);
}

}  // namespace
