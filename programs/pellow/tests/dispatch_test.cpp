// The menu dispatchers with recording actions: which action each parameter reaches, with
// which names, extension, codes and upload mode, and the failures of the release form.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/options.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "programs/pellow/dispatch.h"
#include "programs/pellow/session_state.h"
#include "testsupport/param_names.h"
#include "testsupport/test_support.h"

namespace {

// One recorded action call. Source and code stay -1 for the saved-part and import actions, which
// receive neither; kRows relies on that default.
struct call {
  std::string action, leg, part, extension;
  int source = -1, code = -1;
};
// The recording lambdas capture nothing, so they report through these two globals. SetUp resets
// both, otherwise one test's calls would count in the next.
std::vector<call> calls;
int action_result = 0;

// Also records imports, whose file filter then lands in `extension`.
int saved(const char* name, const char* leg, const char* part, const char* ext) {
  calls.push_back({name, leg, part, ext});
  return action_result;
}
int loaded(const char* name, const char* leg, int source, int code, const char* part,
           const char* ext) {
  calls.push_back({name, leg, part, ext, source, code});
  return action_result;
}

// Every action that takes a part tag drops it here, so the 41 that run() passes is not checked by
// these tests.
pellow_actions recording_actions() {
  pellow_actions a;
  a.export_saved_part = [](const char* l, const char* p, tag_t, const char* e) {
    return saved("export_saved_part", l, p, e);
  };
  a.export_saved_3dpdf = [](const char* l, const char* p, tag_t, const char* e) {
    return saved("export_saved_3dpdf", l, p, e);
  };
  a.upload_saved_xr = [](const char* l, const char* p, tag_t, const char* e) {
    return saved("upload_saved_xr", l, p, e);
  };
  a.export_loaded_part = [](const char* l, int s, int c, const char* p, tag_t, const char* e) {
    return loaded("export_loaded_part", l, s, c, p, e);
  };
  a.export_loaded_3dpdf = [](const char* l, int s, int c, const char* p, tag_t, const char* e) {
    return loaded("export_loaded_3dpdf", l, s, c, p, e);
  };
  a.upload_loaded_xr = [](const char* l, int s, int c, const char* p, tag_t, const char* e) {
    return loaded("upload_loaded_xr", l, s, c, p, e);
  };
  a.import_part = [](const char* l, const char* p, const char* f) {
    return saved("import_part", l, p, f);
  };
  return a;
}

// Cleared before and after each test, so neither the machine's own settings nor an earlier test
// decides which installation is found or whether debug mode is on.
const char* const kVariables[] = {"CATIAV5R28_INST", "CATIAV5R2864_INST", "CATIAV5RXY_INST",
                                  "CATIAV5RXY64_INST", "QVL_DEBUG", "QVC_TEMP_DIR"};

struct dispatch : ::testing::Test {
  void SetUp() override {
    for (const char* v : kVariables) unsetenv(v);
    nxk_reset();
    ASSERT_EQ(nxk_start_interactive(""), 0);
    // Comes after the session start so that error_lines can count on seeing only the dialogs of
    // the test itself.
    nxk_clear_dialogs();
    calls.clear();
    action_result = 0;
    pellow_action_table = recording_actions();
    // These two names and the 7 below are markers that no row sets: finding them after a run shows
    // that the dispatcher left the field untouched.
    pellow_run.leg_name = "before";
    pellow_run.write_leg_name = "before write";
    nx_read_options.upload_tdp = 7;
  }
  void TearDown() override {
    for (const char* v : kVariables) unsetenv(v);
    pellow_action_table = {};
    nx_read_options.upload_tdp = 0;
    nxk_reset();
  }
  // Picks the dispatcher by prefix. CORVANE_TO_LOAD must be tested before the fallback, which
  // takes everything else, so "C" and "corvane_to_vwr" go to the saved-part dispatcher.
  int run(const std::string& param) {
    if (param.rfind("CORVANE_FROM", 0) == 0) return dispatch_import("/p/a.prt", param.c_str(), "NX2506");
    if (param.rfind("CORVANE_TO_LOAD", 0) == 0)
      return dispatch_export_loaded("/p/a.prt", 41, param.c_str(), "NX2506");
    return dispatch_export_saved("/p/a.prt", 41, param.c_str(), "NX2506");
  }
  // The one error dialog shown, its lines.
  std::vector<std::string> error_lines() {
    const std::vector<nxk_dialog>& d = nxk_dialogs();
    EXPECT_EQ(d.size(), 1u);
    // An ASSERT cannot be used in a function that returns a value, so the wrong count returns here
    // by hand before d[0] is read.
    if (d.size() != 1) return {};
    EXPECT_EQ(d[0].title, "Translation Error");
    EXPECT_EQ(d[0].type, UF_UI_MESSAGE_ERROR);
    return d[0].lines;
  }
};

struct row {
  const char* param;
  const char* action;
  const char* extension;  // the filter for an import
  const char* leg;
  const char* write_leg;  // "before write" where the row sets none
  int code;               // -1 for the saved-part and import actions
  int tdp_mode;           // 7 where the row leaves it as it was
};

// Exports join the release and the parameter's ending, so CORVANE_TO_VWR with NX2506 gives
// NX2506_VWR; imports turn it round, as in REZUR_NX2506, except VWR, whose leg starts with GCO.
// For loaded parts, the two rows with code 97 use the same name for both legs, while the others
// have a GCO_ write leg.
const row kRows[] = {
    {"CORVANE_TO_VWR", "export_saved_part", ".vwr", "NX2506_VWR", "before write", -1, 7},
    {"CORVANE_TO_REZUR", "export_saved_part", "", "NX2506_REZUR", "before write", -1, 7},
    {"CORVANE_TO_CATIA4", "export_saved_part", ".model", "NX2506_CATIA4", "before write", -1, 7},
    {"CORVANE_TO_CATIA5I", "export_saved_part", ".CATPart", "NX2506_CATIA5I", "before write", -1, 7},
    {"CORVANE_TO_3DPDF", "export_saved_3dpdf", ".pdf", "NX2506_3DPDF", "before write", -1, 7},
    {"CORVANE_TO_XR", "upload_saved_xr", ".tdp", "NX2506_XR", "NX2506_XR", -1, 1},
    {"CORVANE_TO_LOAD_VWR", "export_loaded_part", ".vwr", "NX2506_VWR", "NX2506_VWR", 97, 7},
    {"CORVANE_TO_LOAD_REZUR", "export_loaded_part", "", "NX2506_REZUR", "GCO_REZUR", 0, 7},
    {"CORVANE_TO_LOAD_CATIA4", "export_loaded_part", ".model", "NX2506_CATIA4", "GCO_CATIA4", 1, 7},
    {"CORVANE_TO_LOAD_CATIA5I", "export_loaded_part", ".CATPart", "NX2506_CATIA5I", "GCO_CATIA5I", 98, 7},
    {"CORVANE_TO_LOAD_3DPDF", "export_loaded_3dpdf", ".pdf", "NX2506_3DPDF", "GCO_3DPDF", 65, 7},
    {"CORVANE_TO_LOAD_XR", "upload_loaded_xr", ".vwr", "NX2506_XR", "NX2506_XR", 97, 2},
    {"CORVANE_FROM_VWR", "import_part", "*.vwr", "GCO_NX2506", "before write", -1, 7},
    {"CORVANE_FROM_REZUR", "import_part", "*.*", "REZUR_NX2506", "before write", -1, 7},
    {"CORVANE_FROM_CATIA4", "import_part", ".model", "CATIA4_NX2506", "before write", -1, 7},
    {"CORVANE_FROM_CATIA5I", "import_part", "*.CATPart,*.CATProduct,*.cgr,*.CGR", "CATIA5I_NX2506",
     "before write", -1, 7},
};

// Joins the fixture with the row parameter, so SetUp and TearDown run around each row and no row
// sees the names or mode another one set.
struct dispatch_row : dispatch, ::testing::WithParamInterface<row> {};

TEST_P(dispatch_row, reaches_its_action_with_its_names_and_modes) {
  const row& r = GetParam();
  // A result that is neither 0 nor -1 shows that the dispatcher hands back the action's own code
  // instead of a success or failure of its own.
  action_result = 13;
  EXPECT_EQ(run(r.param), 13);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].action, r.action);
  EXPECT_EQ(calls[0].leg, r.leg);
  EXPECT_EQ(calls[0].part, "/p/a.prt");
  EXPECT_EQ(calls[0].extension, r.extension);
  EXPECT_EQ(calls[0].code, r.code);
  // Code -1 doubles as the mark of an action without a source; each loaded-part row expects source
  // 5.
  EXPECT_EQ(calls[0].source, r.code == -1 ? -1 : 5);
  EXPECT_EQ(pellow_run.leg_name, r.leg);
  EXPECT_EQ(pellow_run.write_leg_name, r.write_leg);
  EXPECT_EQ(nx_read_options.upload_tdp, r.tdp_mode);
  EXPECT_TRUE(nxk_dialogs().empty());
}

INSTANTIATE_TEST_SUITE_P(table, dispatch_row, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<row>& i) {
                           return testsupport::name_part(i.param.param);
                         });

TEST_F(dispatch, parameters_outside_the_tables_are_unrecognised_and_change_nothing) {
  // Names must match whole and in case: a trailing space or a third release digit, as in
  // CATIA5281, is refused. The short form CATXY fails here with LOAD, although the saved-part
  // export accepts it in a later test.
  for (const char* p : {"corvane_to_vwr", "CORVANE_FROM_3DPDF",
                        "CORVANE_TO_CATIA5281", "CORVANE_TO_LOAD_CATIA5281", "CORVANE_TO_VWR ",
                        "CORVANE_TO_LOAD_CATXY", "CORVANE_FROM_CATIA5281", "C"}) {
    SCOPED_TRACE(p);
    // error_lines expects exactly one dialog, so the one from the previous parameter has to go
    // first.
    nxk_clear_dialogs();
    EXPECT_EQ(run(p), -1);
    EXPECT_EQ(error_lines(), std::vector<std::string>{"Error: Unrecognised parameter '" + std::string(p) + "'"});
  }
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(pellow_run.leg_name, "before");
  EXPECT_EQ(pellow_run.write_leg_name, "before write");
  EXPECT_EQ(nx_read_options.upload_tdp, 7);
}

TEST_F(dispatch, a_catia5_release_with_its_installation_exports_as_that_release) {
  testsupport::scratch_dir tmp;
  // The scratch folder stands in for an installation: the variable has to name something that
  // exists.
  setenv("CATIAV5R28_INST", tmp.path.c_str(), 1);
  EXPECT_EQ(run("CORVANE_TO_CATIA528"), 0);
  EXPECT_EQ(run("CORVANE_TO_LOAD_CATIA528"), 0);
  EXPECT_EQ(run("CORVANE_FROM_CATIA528"), 0);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].action, "export_saved_part");
  EXPECT_EQ(calls[0].leg, "NX2506_CATIA528");
  EXPECT_EQ(calls[0].extension, ".CATPart");
  EXPECT_EQ(calls[1].action, "export_loaded_part");
  EXPECT_EQ(calls[1].leg, "NX2506_CATIA528");
  EXPECT_EQ(calls[1].code, 121);
  EXPECT_EQ(calls[1].extension, ".CATPart");
  // Read after all three runs: the loaded-part export set this name and the import that followed
  // left it alone, as the import rows of kRows also expect.
  EXPECT_EQ(pellow_run.write_leg_name, "GCO_CATIA528");
  EXPECT_EQ(calls[2].action, "import_part");
  EXPECT_EQ(calls[2].leg, "CATIA528_NX2506");
  EXPECT_EQ(calls[2].extension, "*.CATPart,*.CATProduct,*.cgr,*.CGR");
  EXPECT_TRUE(nxk_dialogs().empty());
}

TEST_F(dispatch, the_64_bit_variable_serves_when_the_first_is_unset) {
  testsupport::scratch_dir tmp;
  // Only the second variable is set. For release 28 the lookup still accepts it, since SetUp has
  // unset CATIAV5R28_INST.
  setenv("CATIAV5R2864_INST", tmp.path.c_str(), 1);
  EXPECT_EQ(run("CORVANE_TO_CATIA528"), 0);
  ASSERT_EQ(calls.size(), 1u);
  // Named nothing that exists: the first variable's name with the second's value.
  const std::string missing = tmp.path + "/none";
  setenv("CATIAV5R2864_INST", missing.c_str(), 1);
  nxk_clear_dialogs();
  EXPECT_EQ(run("CORVANE_TO_CATIA528"), -1);
  EXPECT_EQ(error_lines(),
            (std::vector<std::string>{"Error: env 'CATIAV5R28_INST' set to '" + missing +
                                          "', but this does not exist",
                                      "      - Set this env correctly and restart NX"}));
  // Still the one call from the successful run, so the failed check stopped before the action.
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(dispatch, no_catia5_installation_fails_and_keeps_the_names) {
  EXPECT_EQ(run("CORVANE_TO_CATIA528"), -1);
  EXPECT_EQ(error_lines(), (std::vector<std::string>{"Error: env 'CATIAV5R28_INST' is not set",
                                                     "      - Set this env and restart NX"}));
  // The release form reads CATXY as release XY; only the installation check refuses it.
  nxk_clear_dialogs();
  EXPECT_EQ(run("CORVANE_TO_CATXY"), -1);
  EXPECT_EQ(error_lines(), (std::vector<std::string>{"Error: env 'CATIAV5RXY_INST' is not set",
                                                     "      - Set this env and restart NX"}));
  testsupport::scratch_dir tmp;
  setenv("CATIAV5RXY_INST", tmp.path.c_str(), 1);
  nxk_clear_dialogs();
  EXPECT_EQ(run("CORVANE_TO_CATXY"), 0);
  ASSERT_EQ(calls.size(), 1u);
  // The short CATXY still yields the CATIA5 spelling in the leg name.
  EXPECT_EQ(calls[0].leg, "NX2506_CATIA5XY");
  calls.clear();
  // The successful run above changed leg_name, so the marker is put back before the failing one.
  // write_leg_name needs no such reset, because a saved-part export leaves it alone.
  pellow_run.leg_name = "before";
  unsetenv("CATIAV5RXY_INST");
  EXPECT_EQ(run("CORVANE_TO_LOAD_CATIA5XY"), -1);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(pellow_run.leg_name, "before");
  EXPECT_EQ(pellow_run.write_leg_name, "before write");
}

TEST_F(dispatch, an_action_missing_from_the_build_says_so_and_fails) {
  // Empties a single entry; the next SetUp fills the whole table again. The message names the
  // action, not the menu parameter.
  pellow_action_table.export_loaded_3dpdf = nullptr;
  EXPECT_EQ(run("CORVANE_TO_LOAD_3DPDF"), -1);
  EXPECT_EQ(error_lines(),
            std::vector<std::string>{"Error: export_loaded_3dpdf not available in this build"});
}

TEST_F(dispatch, debug_mode_writes_the_release_errors_and_the_run_log_to_the_debug_file) {
  testsupport::scratch_dir tmp;
  // Both variables must be set before the file is opened: one turns debug mode on, the other puts
  // the file in the scratch folder.
  setenv("QVL_DEBUG", "1", 1);
  setenv("QVC_TEMP_DIR", tmp.path.c_str(), 1);
  ASSERT_EQ(open_session_debug_file(), 0);
  // Copied now because closing the file clears the stored path.
  const std::string path = session_debug_file.path;
  EXPECT_EQ(run("CORVANE_TO_CATIA528"), -1);
  EXPECT_EQ(run("CORVANE_TO_NONE"), -1);
  EXPECT_EQ(run("CORVANE_TO_VWR"), 0);
  // Closing flushes the stream's buffer, so the read below sees every line.
  close_session_debug_file();
  const std::string text = testsupport::read_file(path);
  // One unbroken search text, so it checks the order of the lines and that nothing stands between
  // them: three lines from the missing installation, one from the unknown parameter, then the
  // start of the successful export's. It stops at the quote because the file name after it is not
  // part of the check.
  EXPECT_NE(text.find("<DEBUG> - V5 Rel is '28'\n"
                      "<ERROR> - env 'CATIAV5R28_INST' is not set\n"
                      "<ERROR> - set this env and restart NX\n"
                      "<ERROR> - Unrecognised parameter 'CORVANE_TO_NONE'\n"
                      "<DEBUG> - Diagnostics file is '"),
            std::string::npos)
      << text;
}

}  // namespace
