// The name the translators find a part by, from NX Manager's "%" specification, on the NX
// stand-in's interactive session and NX Manager table.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "programs/pellow/part_names.h"
#include "programs/pellow/session_state.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::read_file;
using testsupport::scratch_dir;

// These tests call resolve_part_spec directly and check its result, the name it leaves in spec,
// the kind, and the text it prints or logs. The fixture builds a session with two loaded parts,
// and each test then shapes one NX Manager row, the mode, the environment or a fault to steer the
// choice. The session, the manager table, the faults and the environment are shared by the whole
// process, so SetUp and TearDown reset them around each test. A kind preset to 77 is a marker:
// finding it afterwards means no kind was written.
const char* const kSpec = "%UGMGR=V3.2 PH=101 RH=7";
// The QV_USE_ variables steer the choice of name and the others concern the debug file, so a value
// inherited from the caller's shell could change a result. They are cleared before and after each
// test.
const char* const kVariables[] = {"QV_USE_CLI_NAME", "QV_USE_UGM_NAME", "QV_USE_UGM_NUM",
                                  "QVL_DEBUG", "QVC_DEBUG", "QV_DEBUG", "QVC_TEMP_DIR"};

// Two saved parts; the interactive session shows the first under the name NX Manager
// knows it by, the second is loaded too.
struct part_spec : ::testing::Test {
  void SetUp() override {
    for (const char* v : kVariables) unsetenv(v);
    shown_file = tmp.file("shown.prt");
    db_file = tmp.file("db.prt");
    // The first session serves only to put the two files on disk. The reset after the loop ends
    // it, and the interactive session then starts from the saved files.
    nxk_reset();
    ASSERT_EQ(UF_initialize(), 0);
    for (const std::string& f : {db_file, shown_file}) {
      tag_t part = 0;
      ASSERT_EQ(UF_PART_new(f.c_str(), UF_PART_metric, &part), 0);
      ASSERT_EQ(UF_PART_save(), 0);
    }
    nxk_reset();
    ASSERT_EQ(nxk_start_interactive(shown_file.c_str()), 0);
    shown = UF_PART_ask_display_part();
    tag_t db = 0;
    nx_load_status st;
    ASSERT_EQ(UF_PART_open_quiet(db_file.c_str(), &db, &st), 0);
    // Opening a part fills a load status that the caller has to free.
    UF_PART_free_load_status(&st);
    // From here on the shown part's name is the "%" specification instead of its path. Its tag
    // stays the same, which is why the tests hold on to shown.
    ASSERT_EQ(nxk_set_managed_name(shown, kSpec), 0);
    ASSERT_EQ(UF_PART_ask_display_part(), shown);
  }
  void TearDown() override {
    // The debug file can lie in the scratch folder, so it is closed here, before the tmp member is
    // destroyed.
    close_session_debug_file();
    for (const char* v : kVariables) unsetenv(v);
    nxk_reset();
  }
  // NX Manager knows the shown part: its database part is the shown part itself, whose
  // name is no file, and no name is loaded and on disk.
  nxk_ugmgr_entry row() const {
    // The values are matched to the fields by position, so their order must follow the struct. The
    // last one is loaded_part, which names the loaded part behind the row.
    return {kSpec, "@DB/101/A", "101", "A", "master", "101_A.prt", "bracket", "the bracket",
            kSpec};
  }
  // Installing a row also makes NX Manager count as active; a test that skips this call runs with
  // the manager inactive. A failed ASSERT in here leaves only this helper, and the test goes on.
  void use(const nxk_ugmgr_entry& r) {
    const std::vector<nxk_ugmgr_entry> rows{r};
    ASSERT_EQ(nxk_ugmgr_table(&rows), 0);
  }
  // Turns debug mode on with the debug file in the scratch folder.
  void debug_on() {
    setenv("QVL_DEBUG", "1", 1);
    setenv("QVC_TEMP_DIR", tmp.path.c_str(), 1);
    ASSERT_EQ(open_session_debug_file(), 0);
  }
  std::string debug_text() {
    // The text may still sit in the stream's buffer, while read_file reads from disk. Call
    // debug_on first, since handle and path belong to the file it opens.
    std::fflush(session_debug_file.handle);
    return read_file(session_debug_file.path);
  }

  scratch_dir tmp;
  std::string shown_file, db_file;
  tag_t shown = 0;
};

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(part_spec, a_name_without_percent_is_returned_with_the_manager_status) {
  use(row());
  for (const std::string& name : {std::string("/parts/plain.prt"), std::string("@DB/101/A")}) {
    std::string spec = name;
    int kind = 77;
    nxk_clear_calls();
    EXPECT_EQ(resolve_part_spec(spec, shown, &kind, 1), 0) << name;
    EXPECT_EQ(spec, name);
    EXPECT_EQ(kind, 77);
    // The whole call log is compared, so a name without "%" costs this one query and no name
    // conversion.
    EXPECT_EQ(nxk_call_log_text(), "1 UF_is_ugmanager_active(1) -> 0\n");
  }
  // Its failure is the result, printed with NX's text.
  ASSERT_EQ(nxk_fault("UF_is_ugmanager_active", 1, NXK_ERR_INVALID_ARG, 0), 0);
  // Even a plain name that needs no resolving gives back the error when the status query itself
  // fails.
  std::string spec = "plain.prt";
  int kind = 0;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(resolve_part_spec(spec, shown, &kind, 0), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "ERROR : UF_is_ugmanager_active - Invalid argument\n");
}

TEST_F(part_spec, manager_inactive_warns_and_still_runs_the_steps) {
  debug_on();
  std::string spec = kSpec;
  int kind = 77;
  nxk_clear_calls();
  ::testing::internal::CaptureStderr();
  const int s = resolve_part_spec(spec, shown, &kind, 1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(s, NXK_ERR_NOT_AVAILABLE);
  EXPECT_EQ(spec, kSpec);
  EXPECT_EQ(kind, 77);
  // rfind with position 0 is a prefix test: the warning has to come before the errors of the
  // routines that follow.
  EXPECT_EQ(err.rfind(std::string("<WARNING> - suspicious looking filename (") + kSpec +
                          ") and UG Manager not active\n",
                      0),
            0u)
      << err;
  EXPECT_TRUE(has(err, "ERROR : UF_UGMGR_convert_name_to_cli - not available in the NX stand-in\n"));
  EXPECT_TRUE(has(err, "ERROR : UF_UGMGR_decode_part_filename - not available in the NX stand-in\n"));
  // The call log shows that both routines were really tried although the manager is inactive, and
  // the debug file repeats what went to standard error.
  const std::string log = nxk_call_log_text();
  EXPECT_TRUE(has(log, "UF_UGMGR_convert_name_to_cli(")) << log;
  EXPECT_TRUE(has(log, "UF_UGMGR_decode_part_filename(")) << log;
  const std::string dbg = debug_text();
  EXPECT_TRUE(has(dbg, "<INFO> - UG manager active status = 0\n")) << dbg;
  EXPECT_TRUE(has(dbg, "<WARNING> - suspicious looking filename (")) << dbg;
  EXPECT_TRUE(has(dbg, "ERROR : UF_UGMGR_convert_name_to_cli - not available")) << dbg;
  EXPECT_TRUE(has(dbg, std::string("INFO : file_spec = '") + kSpec + "', <new?> tag = " +
                           std::to_string(shown) + "\n"))
      << dbg;
}

TEST_F(part_spec, the_database_part_file_on_disk_is_chosen_first) {
  debug_on();
  nxk_ugmgr_entry r = row();
  // Mode 1 and this command-line name would each give another answer, so the test fails if the
  // database part loses its first place.
  r.cli_name = shown_file;  // loaded and on disk, but the database part comes first
  r.loaded_part = db_file;
  use(r);
  std::string spec = kSpec;
  int kind = 0;
  EXPECT_EQ(resolve_part_spec(spec, shown, &kind, 1), 0);
  EXPECT_EQ(spec, db_file);
  EXPECT_EQ(kind, PART_SPEC_DB_FILE);
  const std::string dbg = debug_text();
  const tag_t db = UF_PART_ask_part_tag(db_file.c_str());
  EXPECT_TRUE(has(dbg, "<INFO> - db_tag from 'UF_UGMGR_ask_part_tag' = " + std::to_string(db) + "\n"))
      << dbg;
  EXPECT_TRUE(has(dbg, "<INFO> - UF_PART_ask_part_name for tag " + std::to_string(db) + " gives '" +
                           db_file + "'\n"))
      << dbg;
  EXPECT_TRUE(has(dbg, "<INFO> - UG Manager command line name = '" + shown_file +
                           "', load_status = 1, access = 0\n"))
      << dbg;
  // The status pair tells whether a name is loaded and whether it is on disk. The path above gives
  // 1 and 0, as access returns 0 for a file that exists; "101" is neither loaded nor a file and
  // gives 0 and -1.
  EXPECT_TRUE(has(dbg, "<INFO> - part_number = '101',load_status = 0, access = -1\n")) << dbg;
  EXPECT_TRUE(has(dbg, "<INFO> - part_rev   = 'A'\n<INFO> - part_ftype = 'master'\n")) << dbg;
}

TEST_F(part_spec, another_display_part_on_disk_is_chosen_with_kind_unchanged) {
  // The caller knew another display part; the shown one's name is its file.
  ASSERT_EQ(nxk_set_managed_name(shown, nullptr), 0);
  nxk_ugmgr_entry r = row();
  r.loaded_part = "";
  use(r);
  std::string spec = kSpec;
  int kind = 77;
  ::testing::internal::CaptureStderr();
  // The tag passed in differs from the part now displayed, so that part's file is taken at once.
  // Mode 1 plays no role and kind is not written.
  EXPECT_EQ(resolve_part_spec(spec, NULL_TAG, &kind, 1), 0);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(spec, shown_file);
  EXPECT_EQ(kind, 77);
  // The display part the caller knew: the rules choose.
  spec = kSpec;
  ::testing::internal::CaptureStderr();
  // With the tag of the displayed part the shortcut does not apply and mode 1 picks the
  // command-line name. Only the name and kind are checked here, not the result.
  resolve_part_spec(spec, shown, &kind, 1);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(spec, "@DB/101/A");
  EXPECT_EQ(kind, PART_SPEC_CLI_NAME);
}

// The rules after the files on disk: the first that applies chooses.
TEST_F(part_spec, the_first_rule_that_applies_chooses_the_name) {
  // A null in cli, number or db_name keeps the value from row(), and a null variable leaves the
  // environment alone. "<shown>" stands for a path known only at run time.
  struct rule_case {
    const char* what;
    const char* cli;      // null: the row's
    const char* number;
    const char* db_name;
    const char* variable;  // set to "1"
    int mode;
    const char* spec;     // expected; "<shown>" the shown part's file
    int kind;
  };
  // The cases follow the order of the rules. Names that are loaded and on disk win first: mode 3
  // alone would give "101", but with the shown file as command-line name it gives that path and
  // kind 4. Then the mode decides, and the variables count only in mode 0: QV_USE_UGM_NUM with
  // mode 2 still gives "bracket". With neither, the specification stays and kind keeps its 77.
  const rule_case cases[] = {
      {"command-line name loaded and on disk", "<shown>", nullptr, nullptr, nullptr, 3, "<shown>", 4},
      {"part number loaded and on disk", nullptr, "<shown>", nullptr, nullptr, 1, "<shown>", 5},
      {"database name loaded and on disk: the file name", nullptr, nullptr, "<shown>", nullptr, 1,
       "101_A.prt", 6},
      {"mode 1", nullptr, nullptr, nullptr, nullptr, 1, "@DB/101/A", 1},
      {"mode 1 whatever the variables", nullptr, nullptr, nullptr, "QV_USE_UGM_NUM", 1,
       "@DB/101/A", 1},
      {"QV_USE_CLI_NAME, mode 0", nullptr, nullptr, nullptr, "QV_USE_CLI_NAME", 0, "@DB/101/A", 1},
      {"mode 2", nullptr, nullptr, nullptr, nullptr, 2, "bracket", 2},
      {"QV_USE_UGM_NAME, mode 0", nullptr, nullptr, nullptr, "QV_USE_UGM_NAME", 0, "bracket", 2},
      {"mode 3", nullptr, nullptr, nullptr, nullptr, 3, "101", 3},
      {"QV_USE_UGM_NUM, mode 0", nullptr, nullptr, nullptr, "QV_USE_UGM_NUM", 0, "101", 3},
      {"QV_USE_UGM_NUM, mode 2", nullptr, nullptr, nullptr, "QV_USE_UGM_NUM", 2, "bracket", 2},
      {"none", nullptr, nullptr, nullptr, nullptr, 0, kSpec, 77},
  };
  auto fill = [&](const char* v) {
    if (!v) return std::string();
    return std::strcmp(v, "<shown>") == 0 ? shown_file : std::string(v);
  };
  for (const rule_case& c : cases) {
    // Every case starts from a fresh row, so a field changed for one case does not reach the next.
    nxk_ugmgr_entry r = row();
    if (c.cli) r.cli_name = fill(c.cli);
    if (c.number) r.part_number = fill(c.number);
    if (c.db_name) r.db_part_name = fill(c.db_name);
    use(r);
    if (c.variable) setenv(c.variable, "1", 1);
    std::string spec = kSpec;
    int kind = 77;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(resolve_part_spec(spec, shown, &kind, c.mode), 0) << c.what;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << c.what;
    EXPECT_EQ(spec, fill(c.spec)) << c.what;
    EXPECT_EQ(kind, c.kind) << c.what;
    // The variable must go before the next case, or it would steer the cases that run in mode 0.
    // The checks above are not fatal, so this line is reached even when one fails.
    if (c.variable) unsetenv(c.variable);
  }
}

// A name whose routine failed is never chosen; the failure is printed with NX's text.
TEST_F(part_spec, a_faulted_routine_name_is_never_chosen) {
  // Each routine is paired with the mode that would choose the name it supplies: 1 the
  // command-line name, 2 the database name, 3 the part number.
  struct fault_case {
    const char* routine;
    int mode;
    // A failed command-line conversion still returns 0, so the result alone does not show that a
    // name was lost; the unchanged spec and kind do.
    int result;     // what resolve_part_spec returns
  };
  const fault_case cases[] = {
      {"UF_UGMGR_convert_name_to_cli", 1, 0},
      {"UF_UGMGR_ask_part_name_desc", 2, NXK_ERR_NO_FILE},
      {"UF_UGMGR_decode_part_filename", 3, NXK_ERR_NO_FILE},
  };
  use(row());
  for (const fault_case& c : cases) {
    // Faults outlast a case, so the previous one is cleared before the next is set and the printed
    // text names one routine only.
    nxk_clear_faults();
    ASSERT_EQ(nxk_fault(c.routine, 1, NXK_ERR_NO_FILE, 0), 0);
    std::string spec = kSpec;
    int kind = 77;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(resolve_part_spec(spec, shown, &kind, c.mode), c.result) << c.routine;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              std::string("ERROR : ") + c.routine + " - File not found\n");
    EXPECT_EQ(spec, kSpec) << c.routine;
    EXPECT_EQ(kind, 77) << c.routine;
  }
  // A failed part tag falls back to the display part's database name.
  nxk_clear_faults();
  ASSERT_EQ(nxk_fault("UF_UGMGR_ask_part_tag", 1, NXK_ERR_NO_FILE, 0), 0);
  std::string spec = kSpec;
  int kind = 0;
  ::testing::internal::CaptureStderr();
  // The lookup error is printed but does not become the result: mode 2 still finds "bracket" and
  // returns 0.
  EXPECT_EQ(resolve_part_spec(spec, shown, &kind, 2), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "ERROR : UF_UGMGR_ask_part_tag - File not found\n");
  EXPECT_EQ(spec, "bracket");
  EXPECT_EQ(kind, PART_SPEC_DB_NAME);
}

}  // namespace
