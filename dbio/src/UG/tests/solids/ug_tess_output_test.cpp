// Tessellated output with a fake strake.cmd in a scratch QV_INST/bin: the script records
// its arguments, keeps a copy of the GCO file it was given, writes a canned progress file
// where it is told to and exits with FAKE_EXIT.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/UG/solids/ug_tess_output.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "gco/records/point.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::file_exists;
using testsupport::read_file;
using testsupport::read_lines;
using testsupport::scratch_dir;
using testsupport::write_file;

// SetUp and TearDown both unset each of these, so a value inherited from the shell or left by a
// test reaches neither the next test nor the fake script. Another variable that a test sets
// belongs in this list too.
const char* const kVariables[] = {"QV_INST", "QVC_RETAIN_GCO", "FAKE_EXIT", "FAKE_PROGRESS"};

// `$0` lies in inst/bin, so `$d` is the inst folder and args.txt and seen.vwr land there. `$1` is
// the GCO file and `$7` the path that follows the word progress_file, so a change in the argument
// order breaks the script as well as the expected lists. args.txt is overwritten on each run and
// holds one argument per line, the script's own path first.
const char* kFakeStrake =
    "#!/bin/sh\n"
    "d=\"$(dirname \"$0\")/..\"\n"
    "printf '%s\\n' \"$0\" \"$@\" > \"$d/args.txt\"\n"
    "[ -f \"$1\" ] && cp \"$1\" \"$d/seen.vwr\"\n"
    "[ -n \"$FAKE_PROGRESS\" ] && cp \"$FAKE_PROGRESS\" \"$7\"\n"
    "exit ${FAKE_EXIT:-0}\n";

// Two "gco id" lines stand before "Reading done" and one after it. The first two must turn into
// the count 2, while the third shows that the suppression ends at the first different line.
const char* kProgress =
    "gco id 0 - Point entity read\n"
    "gco id 1 - Point entity read\n"
    "Reading done\n"
    "gco id 7 - a later line\n"
    "JT file written\n";

// Each test gets its own scratch folder holding a complete fake installation, plus a block of
// three points to write. The tests call write_tess_output and then look at three traces: the
// arguments the script recorded, the files left behind and the captured run log.
class TessOutput : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* v : kVariables) unsetenv(v);
    reset_run_state();
    reset_options();
    // The log's name ends in .log, but the converter's progress file is expected beside it under
    // the same stem with .lai.
    progress_log.name = dir.file("qvcprogress6u.log");
    progress_log.info = progress_log.errors = progress_log.warnings = 1;
    mkdir((dir.path + "/inst").c_str(), 0755);
    mkdir((dir.path + "/inst/bin").c_str(), 0755);
    write_file(dir.file("inst/bin/strake.cmd"), kFakeStrake);
    // Without the execute bits the script could not be started, and every test that expects a run
    // would fail.
    chmod(dir.file("inst/bin/strake.cmd").c_str(), 0755);
    write_file(dir.file("progress.txt"), kProgress);
    setenv("QV_INST", dir.file("inst").c_str(), 1);
    setenv("FAKE_PROGRESS", dir.file("progress.txt").c_str(), 1);
    for (int k = 0; k < 3; ++k) {
      gco_slot& s = slots[k];
      // The ids are 40, 47 and 54, unlike the slot indexes 0, 1 and 2, so a mix-up of the two
      // shows when the file is read back.
      s.id = 40 + 7 * k;
      const double p[3] = {1.0 * k, 2.0, 3.0};
      s.header = create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n');
      s.record = create_point(101, p);
    }
    // The block looks at the member array `slots`, which is not heap memory; TearDown therefore
    // deletes the entities slot by slot and does not release the block.
    block = fixed_block_view(slots, 3, 3);
  }
  void TearDown() override {
    for (const char* v : kVariables) unsetenv(v);
    for (int k = 0; k < 3; ++k) delete_gco_entity(slots, k);
  }
  // Element 0 is the script path, so element k is the script's `$k`. The file is that of the
  // latest run, and has to be read before another call replaces it.
  std::vector<std::string> args() { return read_lines(dir.file("inst/args.txt")); }

  scratch_dir dir;
  testsupport::run_log_capture log;
  gco_slot slots[3];
  gco_block block;
};

TEST_F(TessOutput, TenArgumentsInOrderGcoFileHandedOverAndRemoved) {
  const std::string out = dir.file("part1.prt");
  EXPECT_EQ(write_tess_output(out.c_str(), &block), 0);
  const std::string progress = dir.file("qvcprogress6u.lai");
  const std::vector<std::string> expect = {dir.file("inst/bin/strake.cmd"),
                                           dir.file("part1.vwr"),
                                           "-o",
                                           dir.file("part1.jt"),
                                           "-z",
                                           dir.file("inst/etc/tessUG.config"),
                                           "progress_file",
                                           progress,
                                           "tess_output",
                                           "quiet"};
  EXPECT_EQ(args(), expect);
  // The GCO file is gone once the call returns; its contents can be checked further down only
  // because the script made a copy while it ran.
  EXPECT_FALSE(file_exists(dir.file("part1.vwr")));
  EXPECT_EQ(run_status.write_status, 0);

  const std::string text = log.str();
  EXPECT_NE(text.find("INFO : Setting strake script location to : " + dir.file("inst/bin") +
                      " (from QV_INST) \n"),
            std::string::npos);
  EXPECT_NE(text.find("INFO : Progress file for VWR->JT converter assumed to be " + progress),
            std::string::npos);
  EXPECT_NE(text.find("INFO : Invoking VWR->JT converter with the command : " +
                      dir.file("inst/bin/strake.cmd") + " " + dir.file("part1.vwr") + " -o"),
            std::string::npos);
  // The leading "gco id " lines become one count; a later one is copied.
  EXPECT_EQ(text.find("gco id 0"), std::string::npos);
  EXPECT_NE(text.find("INFO : ........... 2 GCO Read messages have been suppressed \n"
                      "Reading done\ngco id 7 - a later line\nJT file written\n"),
            std::string::npos);

  // The file the script was given holds the block.
  gco_block back;
  ASSERT_EQ(read_gco_file(dir.file("inst/seen.vwr").c_str(), &back), 3);
  ASSERT_EQ(back.count, 3);
  // Slot 2 was given the id 40 + 7 * 2 = 54.
  EXPECT_EQ(back.slots[2].id, 54);
  release_scratch_block(&back);
}

TEST_F(TessOutput, NamesFromTheOutputName) {
  // Relative names, as given on a command line, from inside the scratch folder.
  char here[4096];
  // The working directory belongs to the whole process, so it is remembered here and put back
  // after the loop.
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir.path.c_str()), 0);
  struct row {
    const char* output;
    const char* gco;
    // A name without an extension just gains the new one. In ".prt" the leading dot starts the
    // name and not an extension, so the result is ".prt.vwr" and not ".vwr".
    const char* jt;
  } rows[] = {{"part1", "part1.vwr", "part1.jt"}, {".prt", ".prt.vwr", ".prt.jt"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.output);
    EXPECT_EQ(write_tess_output(r.output, &block), 0);
    const std::vector<std::string> a = args();
    ASSERT_EQ(a.size(), 10u);
    EXPECT_EQ(a[1], r.gco);
    EXPECT_EQ(a[3], r.jt);
    EXPECT_FALSE(file_exists(dir.file(r.gco)));
  }
  ASSERT_EQ(chdir(here), 0);
}

TEST_F(TessOutput, SolidToleranceAndDebugAddThreeArguments) {
  // The tolerance is passed as text with six decimals, so 0.5 arrives as "0.500000". It follows
  // the ten usual arguments, and "debug" comes last.
  brep_options.surface_facet_tol = 0.5;
  progress_log.debug = 1;
  EXPECT_EQ(write_tess_output(dir.file("part1.prt").c_str(), &block), 0);
  const std::vector<std::string> a = args();
  ASSERT_EQ(a.size(), 13u);
  EXPECT_EQ(a[10], "sol_tol");
  EXPECT_EQ(a[11], "0.500000");
  EXPECT_EQ(a[12], "debug");
}

TEST_F(TessOutput, ExistingTemporaryNames) {
  // A file that already has the temporary name is left untouched, and the "_jjtt" name is used and
  // removed in its place.
  write_file(dir.file("part1.vwr"), "keep me");
  EXPECT_EQ(write_tess_output(dir.file("part1.prt").c_str(), &block), 0);
  EXPECT_EQ(args().at(1), dir.file("part1_jjtt.vwr"));
  EXPECT_EQ(read_file(dir.file("part1.vwr")), "keep me");
  EXPECT_FALSE(file_exists(dir.file("part1_jjtt.vwr")));

  // Both taken: nothing written, the script not run.
  write_file(dir.file("part1_jjtt.vwr"), "mine too");
  // The first call left an args.txt. Only with that one deleted does its absence after the second
  // call prove that the script did not run.
  std::remove(dir.file("inst/args.txt").c_str());
  EXPECT_EQ(write_tess_output(dir.file("part1.prt").c_str(), &block), -1);
  EXPECT_TRUE(log.has("ERROR : Temporary GCO file " + dir.file("part1_jjtt.vwr") +
                      " already exists \n"));
  EXPECT_FALSE(file_exists(dir.file("inst/args.txt")));
  EXPECT_EQ(read_file(dir.file("part1_jjtt.vwr")), "mine too");
}

TEST_F(TessOutput, ExitCodeFailsWithoutWriteStatus) {
  // A converter that exits with 3 makes the call return -1 but leaves write_status at 0, so a
  // caller learns of this failure from the return value alone.
  setenv("FAKE_EXIT", "3", 1);
  EXPECT_EQ(write_tess_output(dir.file("part1.prt").c_str(), &block), -1);
  EXPECT_EQ(run_status.write_status, 0);
  EXPECT_TRUE(log.has("JT file written\n"));  // the progress file is still copied
  EXPECT_FALSE(file_exists(dir.file("part1.vwr")));
}

TEST_F(TessOutput, RetainedGcoFileAndMissingProgressFile) {
  setenv("QVC_RETAIN_GCO", "1", 1);
  // With the variable unset the script skips its copy and still exits with 0. The missing progress
  // file is then logged and sets write_status to 1 while the call returns 0, the reverse of the
  // exit code case.
  unsetenv("FAKE_PROGRESS");
  EXPECT_EQ(write_tess_output(dir.file("part1.prt").c_str(), &block), 0);
  EXPECT_TRUE(file_exists(dir.file("part1.vwr")));
  EXPECT_TRUE(log.has("ERROR : opening VWR->JT progress file \n"));
  EXPECT_EQ(run_status.write_status, 1);
}

TEST_F(TessOutput, MissingScriptWithAndWithoutQvInst) {
  // The message about QV_INST appears although the variable is set, because it is the script that
  // is missing. No GCO file may be left behind either.
  std::remove(dir.file("inst/bin/strake.cmd").c_str());
  EXPECT_EQ(write_tess_output(dir.file("part1.prt").c_str(), &block), -1);
  EXPECT_TRUE(log.has("ERROR : VWR->JT Script (" + dir.file("inst/bin/strake.cmd") +
                      ") not found \n"
                      "ERROR : The environment variable QV_INST needs setting to the location \n"
                      "ERROR : of the Corvane Installation \n"));
  EXPECT_FALSE(file_exists(dir.file("part1.vwr")));

  // Without QV_INST the script is sought beside the running program.
  unsetenv("QV_INST");
  EXPECT_EQ(write_tess_output(dir.file("part1.prt").c_str(), &block), -1);
  char self[4096];
  // readlink adds no terminating zero, so the string below is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  std::string bin(self, static_cast<size_t>(n));
  // For a program /a/bin/prog this leaves /a/bin. The next step cuts at the last slash again,
  // keeps that slash and appends "etc", which gives /a/etc.
  bin.resize(bin.rfind('/'));
  const std::string etc = bin.substr(0, bin.rfind('/') + 1) + "etc";
  EXPECT_TRUE(log.has("WARNING : QV_INST is NOT set \n"
                      "WARNING : Setting strake script location to : " + bin + " \n"
                      "WARNING : Setting strake config file location to : " + etc + " \n"));
  EXPECT_TRUE(log.has("ERROR : VWR->JT Script (" + bin + "/strake.cmd) not found \n"));
}

// A GCO file that could not be written is not handed to the converter.
TEST_F(TessOutput, FailedGcoWriteRunsNoConverter) {
  // The folder does not exist, so the GCO file cannot be created. The scratch folder is new for
  // this test, so a missing args.txt means that the script never ran.
  EXPECT_EQ(write_tess_output(dir.file("no_such_folder/part1.prt").c_str(), &block), -1);
  EXPECT_FALSE(file_exists(dir.file("inst/args.txt")));
  EXPECT_EQ(run_status.write_status, 1);
}

}  // namespace
