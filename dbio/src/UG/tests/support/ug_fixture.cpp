/*
 * Gives each test its own folder and default state, and puts the process back afterwards. SetUp
 * saves the working folder and, through env, the environment variables it clears; TearDown
 * restores both. The other methods search the NX call log, which start clears once the session is
 * up, or the records of a part file.
 */
#include "ug_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "dbio/src/UG/session/ug_mapping_files.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_state.h"
#include "gco/solid_summary.h"
#include "platform/nxopen/uf_session.h"
#include "platform/parasolid/standin.h"

void ug_fixture::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Suite, test name and process id together keep test processes that run at the same time out of
  // each other's folders.
  dir_ = (std::filesystem::temp_directory_path() /
          ("ugw_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
           std::to_string(getpid())))
             .string();
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
  old_cwd_ = std::filesystem::current_path().string();
  std::filesystem::current_path(dir_);
  // Clearing these through env, not unsetenv, records their old values for TearDown.
  for (const char* v : {"QVL_DEBUG", "UGII_LOAD_OPTIONS", "QV_UG_SEARCH_PATH", "QV_SEARCH_PATH",
                        "RMQ_PATH", "KWQ_UGII_SEED_PART", "QVL_UGII_SEED_DIR", "QV_DEL_SEED_DWGS",
                        "QV_MASTER_SEED_PART", "QV_DRAWING_SEED_PART"})
    env(v, nullptr);
  reset_options();
  reset_masks();
  reset_run_state();
  reset_ug_write_state();
  reset_solid_results();
  reset_ug_writers();
  release_mapping_tables_ug();  // a test may fill them by hand
  free_ug_colour_table();       // and the read leg's colour table
  nxk_reset();
  capture_ = std::make_unique<testsupport::run_log_capture>();
  progress_log.debug = 1;
}

void ug_fixture::TearDown() {
  nxk_reset();
  psk_clear_faults();
  // A Parasolid session that the test left running would otherwise carry over into the next test.
  if (psk_session_running()) psk_stop_session();
  capture_.reset();
  // The process leaves the folder before it is deleted, so its working folder never names a
  // removed directory.
  std::filesystem::current_path(old_cwd_);
  std::filesystem::remove_all(dir_);
  // A name is in just one of the two lists, so the order of these loops doesn't matter.
  for (auto& kv : saved_env_) setenv(kv.first.c_str(), kv.second.c_str(), 1);
  for (auto& name : unset_env_) unsetenv(name.c_str());
  reset_options();
  reset_run_state();
  reset_ug_write_state();
  reset_ug_writers();
  release_mapping_tables_ug();
  free_ug_colour_table();
}

void ug_fixture::start() {
  ASSERT_EQ(UF_initialize(), 0);
  // Cleared after UF_initialize, so the log a test sees starts with its own calls.
  nxk_clear_calls();
}

void ug_fixture::env(const char* name, const char* value) {
  // Only the first change of a variable records its old value. If X was "0" and a test sets "1"
  // and then "2", the saved value stays "0".
  const bool known = std::any_of(saved_env_.begin(), saved_env_.end(),
                                 [&](const auto& kv) { return kv.first == name; }) ||
                     std::find(unset_env_.begin(), unset_env_.end(), name) != unset_env_.end();
  if (!known) {
    if (const char* old = std::getenv(name))
      saved_env_.emplace_back(name, old);
    else
      unset_env_.emplace_back(name);
  }
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

std::vector<std::string> ug_fixture::routines() {
  std::vector<std::string> out;
  for (const nxk_call_record& r : nxk_calls()) out.push_back(r.routine);
  return out;
}

bool ug_fixture::called(const std::string& routine) { return call_index(routine) >= 0; }

std::vector<std::string> ug_fixture::args_of(const std::string& routine) {
  std::vector<std::string> out;
  for (const nxk_call_record& r : nxk_calls())
    if (r.routine == routine) out.push_back(r.args);
  return out;
}

// Names must match exactly. Comparing two indices shows which routine was called first.
int ug_fixture::call_index(const std::string& routine) {
  const auto& calls = nxk_calls();
  for (size_t i = 0; i < calls.size(); ++i)
    if (calls[i].routine == routine) return static_cast<int>(i);
  return -1;
}

int ug_fixture::read_prt(const std::string& file, std::vector<nxk_prt_record>* records) {
  std::string fault;
  // The fault text is dropped; the caller has just the result code to check.
  return nxk_read_part_file(file.c_str(), records, &fault);
}

// The pointer refers into records, so it is valid only while that vector lives unchanged.
const nxk_prt_record* ug_fixture::first(const std::vector<nxk_prt_record>& records,
                                        const std::string& kind) {
  for (const nxk_prt_record& r : records)
    if (r.kind == kind) return &r;
  return nullptr;
}
