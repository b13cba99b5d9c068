// The in-session NX read leg on the sample bracket orvell writes, in an interactive session
// of the NX stand-in in this process; and the run headers of the in-session legs.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/env_switches.h"
#include "framework/keyword_mavrin.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "programs/pellow/leg/in_session_leg.h"
#include "programs/quillon/quillon.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::file_exists;
using testsupport::program_run;
using testsupport::read_file;
using testsupport::scratch_dir;

const std::string kBin = CAD_BIN_DIR;
const char* const kVersion = "28.1.001";

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::vector<std::string> env_of(const scratch_dir& tmp) {
  return testsupport::scratch_environment(tmp.path, {"UGII_TMP_DIR=" + tmp.path});
}

// The sample bracket as orvell writes it, <tmp>/bracket.prt.
std::string bracket(const scratch_dir& tmp) {
  const std::string part = tmp.file("bracket.prt");
  const program_run o = testsupport::run_program(
      kBin + "/orvell", {std::string(CAD_TESTDATA_DIR) + "/sample/bracket", part}, env_of(tmp),
      tmp.path);
  EXPECT_EQ(o.exit_code, 0) << o.out << o.err;
  return part;
}

// Entities of a GCO file by type.
std::map<int, int> types_in(const std::string& gco) {
  gco_block block;
  std::map<int, int> n;
  EXPECT_GT(read_gco_file(gco.c_str(), &block), 0) << gco;
  for (int i = 0; i < block.count; ++i)
    if (block.slots[i].header) ++n[block.slots[i].header->type];
  free_gco_block(&block);
  return n;
}

int nothing_read(const char*, gco_block*, const char*) { return 0; }

// Changes the part as a reader may (a point), then fails the way NX Open does.
int throwing_reader(const char*, gco_block*, const char*) {
  const double at[3] = {1, 2, 3};
  tag_t p = 0;
  UF_CURVE_create_point(at, &p);
  throw NXOpen::NXException(990077);
}

int unknown_throw_reader(const char*, gco_block*, const char*) {
  const double at[3] = {4, 5, 6};
  tag_t p = 0;
  UF_CURVE_create_point(at, &p);
  throw 7;
}

// An interactive session on the bracket, the read options as a fresh action has them.
struct in_session : ::testing::Test {
  scratch_dir tmp;
  std::string part;
  quillon_reader saved_reader = quillon_read_leg;
  void SetUp() override {
    nxk_reset();
    setenv("UGII_TMP_DIR", tmp.path.c_str(), 1);
    part = bracket(tmp);
    ASSERT_EQ(nxk_start_interactive(part.c_str()), 0);
    reset_options_ug4x();
    reset_progress_switches();
    // As the action does after its option parser: every entity class let through.
    read_mask_file("");
    ug_read_state = ug_read_state_rec();
    run_status.read_status = 0;
    run_status.write_status = 0;
  }
  void TearDown() override {
    quillon_read_leg = saved_reader;
    nx_read_options.upload_tdp = 0;
    nxk_reset();
    unsetenv("UGII_TMP_DIR");
  }
  // The work part saved under another name, as text.
  std::string saved_now(const char* name) {
    const std::string file = tmp.file(name);
    EXPECT_EQ(UF_PART_save_as(file.c_str()), 0);
    return read_file(file);
  }
};

TEST_F(in_session, reads_the_loaded_part_into_a_gco_file_in_a_new_folder) {
  // quillon on the same part file, for the counts.
  const std::string batch = tmp.file("batch.vwr");
  const program_run q =
      testsupport::run_program(kBin + "/quillon", {part, batch}, env_of(tmp), tmp.path);
  ASSERT_EQ(q.exit_code, 0) << q.out << q.err;

  const std::string gco = tmp.file("made/bracket.prt.gco");
  testsupport::run_log_capture log;
  progress_log.info = 1;
  EXPECT_EQ(run_in_undo_mark(part.c_str(), gco.c_str(), kVersion), 0);
  EXPECT_TRUE(log.has("INFO : Output directory '" + tmp.file("made") + "' does not exist\n"))
      << log.str();
  EXPECT_TRUE(log.has("INFO : Directory has been created\n")) << log.str();
  ASSERT_TRUE(file_exists(gco)) << log.str();
  EXPECT_EQ(run_status.read_status, 0);
  const std::map<int, int> read = types_in(gco);
  EXPECT_FALSE(read.empty());
  EXPECT_EQ(read, types_in(batch));
  // The entity report is in the log, and the session still shows the part as it was.
  EXPECT_TRUE(log.has("List of entities")) << log.str();
  EXPECT_EQ(UF_PART_ask_display_part(), UF_PART_ask_part_tag(part.c_str()));
  EXPECT_EQ(saved_now("after.prt"), read_file(part));
}

TEST_F(in_session, upload_mode_gives_back_the_staging_status) {
  // A staging folder that is the GCO file's own folder cannot be used: -1, after the file
  // was written, and the upload settings are gone from the environment all the same.
  nx_read_options.upload_tdp = 2;
  setenv("QV_TDP_SCRATCH_DIR", tmp.path.c_str(), 1);
  setenv("QV_INTERNAL_USER_PASSWORD", "pw", 1);
  testsupport::run_log_capture log;
  const std::string gco = tmp.file("bracket.gco");
  EXPECT_EQ(run_in_undo_mark(part.c_str(), gco.c_str(), kVersion), -1) << log.str();
  EXPECT_TRUE(file_exists(gco));
  EXPECT_EQ(std::getenv("QV_INTERNAL_USER_PASSWORD"), nullptr);
  unsetenv("QV_TDP_SCRATCH_DIR");
}

TEST_F(in_session, a_folder_that_cannot_be_made_ends_the_leg) {
  testsupport::write_file(tmp.file("file"), "x");
  testsupport::run_log_capture log;
  progress_log.info = 1;
  const std::string gco = tmp.file("file/sub/out.gco");
  EXPECT_EQ(run_in_undo_mark(part.c_str(), gco.c_str(), kVersion), -1);
  EXPECT_TRUE(log.has("INFO : Failed to create directory\n")) << log.str();
  EXPECT_FALSE(log.has("Directory has been created")) << log.str();
}

TEST_F(in_session, nothing_read_gives_minus_997_and_no_file) {
  quillon_read_leg = nothing_read;
  testsupport::run_log_capture log;
  const std::string gco = tmp.file("none.gco");
  EXPECT_EQ(run_in_undo_mark(part.c_str(), gco.c_str(), kVersion), 0);
  EXPECT_EQ(run_status.read_status, -997);
  EXPECT_FALSE(file_exists(gco));
  // In upload mode nothing is staged either.
  nx_read_options.upload_tdp = 2;
  EXPECT_EQ(run_in_undo_mark(part.c_str(), gco.c_str(), kVersion), 1);
}

TEST_F(in_session, an_exception_is_reported_and_the_part_restored) {
  const std::string before = read_file(part);
  testsupport::run_log_capture log;
  struct row {
    quillon_reader reader;
    const char* said;
  };
  const row rows[] = {{throwing_reader, "ERROR : Exception thown in 'quillon' "},
                      {unknown_throw_reader, "ERROR : Unknown Exception thown \n "}};
  // The code of the NX exception is in its line.
  const char* const nx_code = " 990077\n";
  for (const row& r : rows) {
    quillon_read_leg = r.reader;
    testing::internal::CaptureStdout();
    const int result = run_in_undo_mark(part.c_str(), tmp.file("x.gco").c_str(), kVersion);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, -1) << r.said;
    EXPECT_TRUE(has(out, r.said)) << out;
    if (r.reader == throwing_reader) {
      EXPECT_TRUE(has(out, nx_code)) << out;
    }
  }
  // Both points were undone: the part saves as it was read.
  EXPECT_EQ(saved_now("restored.prt"), before);
}

TEST_F(in_session, a_failed_undo_is_a_failure) {
  ASSERT_EQ(nxk_fault("Session::UndoToMark", 1, 990077, 0), 0);
  testsupport::run_log_capture log;
  testing::internal::CaptureStdout();
  const int result = run_in_undo_mark(part.c_str(), tmp.file("y.gco").c_str(), kVersion);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, -1);
  EXPECT_TRUE(has(out, "ERROR : Failure to undo to mark 'Start'")) << out;
  EXPECT_TRUE(log.has("ERROR : Failure to undo to mark 'Start'")) << log.str();
}

}  // namespace
