// nxk_host end to end: the built host plays the interactive session for the test module
// (which links no stand-in) on the sample bracket the built orvell writes; and the
// installation's fakes the in-session actions run (testsupport/).

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf_session.h"
#include "testsupport/fake_nx_install.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::program_run;
using testsupport::read_file;
using testsupport::scratch_dir;

const std::string kBin = CAD_BIN_DIR;
const std::string kHost = kBin + "/nxk_host";
const std::string kModule = kBin + "/nxk_test_module.so";

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::vector<std::string> env_of(const scratch_dir& tmp, std::vector<std::string> extra = {}) {
  extra.push_back("UGII_TMP_DIR=" + tmp.path);
  return testsupport::scratch_environment(tmp.path, extra);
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

program_run host(const scratch_dir& tmp, const std::vector<std::string>& args,
                 const std::vector<std::string>& extra_env = {}) {
  return testsupport::run_program(kHost, args, env_of(tmp, extra_env), tmp.path);
}

// The points of a part file, by its records.
int points_in(const std::string& file) {
  // The reader hands the bodies to a kernel session.
  nxk_reset();
  EXPECT_EQ(UF_initialize(), 0);
  std::vector<nxk_prt_record> records;
  std::string fault;
  EXPECT_EQ(nxk_read_part_file(file.c_str(), &records, &fault), 0) << fault;
  nxk_reset();
  int n = 0;
  for (const nxk_prt_record& r : records)
    if (r.kind == "O" && r.fields.size() > 1 && r.fields[1] == "2") ++n;
  return n;
}

TEST(nxk_host, calls_ufusr_per_param_in_one_session_on_the_display_part) {
  scratch_dir tmp;
  const std::string part = bracket(tmp);
  const int points = points_in(part);
  const std::string log = tmp.file("calls.log");
  const program_run r = host(tmp,
                             {"--part", part, "--module", kModule, "--param", "look", "--param",
                              "point", "--param", "look", "--param", "dialog", "--param", "undo",
                              "--dialogs", tmp.file("dialogs.txt"), "--save-as", tmp.file("after.prt")},
                             {"NXK_CALL_LOG=" + log});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  const std::string shown = "display " + part + " loaded 1 found 1 cpp 1 points ";
  // The second look sees the point the first call made: one session, nothing closed by the
  // module's UF_terminate; the undo puts its own point away again.
  EXPECT_EQ(r.out, shown + std::to_string(points) + " ugmgr 0 release V9.0\nufusr look rc 0\n"
                   "point 0\nufusr point rc 0\n" +
                   shown + std::to_string(points + 1) + " ugmgr 0 release V9.0\nufusr look rc 0\n"
                   "dialog 0 response 1\nufusr dialog rc 0\n"
                   "point 0\nundone points " + std::to_string(points + 1) + "\nufusr undo rc 0\n");
  EXPECT_EQ(read_file(tmp.file("dialogs.txt")),
            "dialog 1 type 2 count 3 translate 0 response 1\ntitle Module Notice\n"
            "line 1 first line\nline 2 (null)\nline 3 third line\n");
  EXPECT_EQ(points_in(tmp.file("after.prt")), points + 1);
  // The call log holds the module's calls, and no part was closed.
  const std::string calls = read_file(log);
  for (const char* line : {"UF_PART_ask_display_part() -> 0", "PartCollection::Display() -> 0",
                           "UF_CURVE_create_point(1,2,3) -> 0",
                           "UF_UI_message_dialog(Module Notice,2,3,0,1) -> 0",
                           "Session::UndoToMark(", "UF_terminate() -> 0"})
    EXPECT_TRUE(has(calls, line)) << line << "\n" << calls;
  // Only the host's own end closes the parts, after it saved them.
  EXPECT_GT(calls.find("UF_PART_close"), calls.find("UF_PART_save_as(part1,")) << calls;
}

TEST(nxk_host, module_session_saves_the_part_as_before_and_sees_its_settings) {
  scratch_dir tmp;
  const std::string part = bracket(tmp);
  testsupport::write_file(tmp.file("table.txt"),
                          "# spec\tcli\tnumber\trev\ttype\tfile\tdb name\tdesc\tloaded\n\n"
                          "%UGMGR=V3.2 PH=101\t@DB/101/A\t101\tA\tmaster\t101_A.prt\tbracket\t\t@DB/101/A\n");
  const program_run r =
      host(tmp, {"--part", part, "--managed-name", "@DB/101/A", "--ugmgr-table", tmp.file("table.txt"),
                 "--release", "NX 2506", "--version", "2506.0.1",
                 "--answer", "UF_UI_message_dialog:7", "--module", kModule, "--param", "look",
                 "--param", "dialog", "--param", "undo", "--save-as", tmp.file("again.prt")},
           {"NXK_FAULTS=Session::UndoToMark:1:990077"});
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(has(r.out, "display @DB/101/A loaded 1 found 1 cpp 1 points ")) << r.out;
  EXPECT_TRUE(has(r.out, " ugmgr 1 release NX 2506\n")) << r.out;
  EXPECT_TRUE(has(r.out, "dialog 0 response 7\n")) << r.out;
  // The host's exception reaches the module's handler.
  EXPECT_TRUE(has(r.out, "caught 990077\n")) << r.out;
  // Its point stays (the undo failed); without the fault the part saves as it was read.
  const program_run plain = host(tmp, {"--part", part, "--module", kModule, "--param", "undo",
                                       "--save-as", tmp.file("same.prt")});
  ASSERT_EQ(plain.exit_code, 0) << plain.out << plain.err;
  EXPECT_EQ(read_file(tmp.file("same.prt")), read_file(part));
}

// A call whose rc is not 0 (a failed or cancelled action) ends the host with 1; the calls
// after it still run in the session, and the dialogs are still written.
TEST(nxk_host, a_failed_call_ends_the_host_with_1_after_every_call) {
  scratch_dir tmp;
  const std::string part = bracket(tmp);
  struct row {
    const char* name;
    std::vector<std::string> params;
    int code;
    std::string out;
  } rows[] = {
      {"failed first", {"nothing", "dialog"}, 1, "ufusr nothing rc 1\ndialog 0 response 1\nufusr dialog rc 0\n"},
      {"failed last", {"dialog", "nothing"}, 1, "dialog 0 response 1\nufusr dialog rc 0\nufusr nothing rc 1\n"},
      {"none failed", {"dialog"}, 0, "dialog 0 response 1\nufusr dialog rc 0\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<std::string> args = {"--part", part, "--module", kModule, "--dialogs", tmp.file("dialogs.txt")};
    for (const std::string& p : r.params) args.insert(args.end(), {"--param", p});
    std::remove(tmp.file("dialogs.txt").c_str());
    const program_run run = host(tmp, args);
    EXPECT_EQ(run.exit_code, r.code) << run.out << run.err;
    EXPECT_EQ(run.out, r.out);
    EXPECT_TRUE(has(read_file(tmp.file("dialogs.txt")), "title Module Notice\n"));
  }
}

TEST(nxk_host, refuses_what_it_cannot_run) {
  scratch_dir tmp;
  const std::string part = bracket(tmp);
  testsupport::write_file(tmp.file("short.txt"), "%x\tonly two\n");
  struct row {
    const char* name;
    std::vector<std::string> args;
    int code;
    const char* says;
  } rows[] = {
      {"nothing", {}, 2, "no --module"},
      {"no value", {"--module"}, 2, "no value after --module"},
      {"no param", {"--module", kModule}, 2, "no --param"},
      {"unknown option", {"--modul", kModule, "--param", "look"}, 2, "unknown option --modul"},
      {"bad version", {"--module", kModule, "--version", "2506.0", "--param", "look"}, 2, "bad version"},
      {"bad answer", {"--module", kModule, "--answer", "UF_UI_message_dialog:x", "--param", "look"}, 2,
       "bad answer"},
      {"answer refused", {"--module", kModule, "--answer", "UF_PART_save:1", "--param", "look"}, 3,
       "answer for 'UF_PART_save' refused"},
      {"missing part", {"--part", tmp.file("missing.prt"), "--module", kModule, "--param", "look"}, 3,
       "status 990004"},
      {"managed name", {"--part", part, "--managed-name", "plain", "--module", kModule, "--param", "look"},
       3, "managed name 'plain' refused"},
      {"short table", {"--ugmgr-table", tmp.file("short.txt"), "--module", kModule, "--param", "look"},
       3, "line 1: 2 fields, not 9"},
      {"missing module", {"--module", tmp.file("none.so"), "--param", "look"}, 4, "cannot load"},
      {"no ufusr", {"--module", kBin + "/fake_brellpdf.so", "--param", "look"}, 4, "has no ufusr"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const program_run run = host(tmp, r.args);
    EXPECT_EQ(run.exit_code, r.code) << run.err;
    EXPECT_TRUE(has(run.err, r.says)) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// A fake installation under <tmp>/inst for release "v2506".
std::string install(const scratch_dir& tmp) {
  const std::string inst = tmp.file("inst");
  EXPECT_EQ(testsupport::make_fake_nx_install(inst, "v2506", kBin), "");
  return inst;
}

TEST(fake_panels, ufsta_logs_writes_the_options_and_sets_variables_in_its_process) {
  scratch_dir tmp;
  const std::string inst = install(tmp);
  const std::string app = inst + "/ugmenus/v2506/ug_customisations/application/";
  testsupport::write_file(tmp.file("load.txt"), tmp.path + "/\n" + tmp.file("panel options.txt") + "\n0\n0\n");
  testsupport::write_file(tmp.file("script.txt"), "line 1\n\"quoted item\"\n");
  testsupport::write_file(tmp.file("vars.txt"), "QV_INTERNAL_LOG_DIR=/logs/with blank\nQV_GONE\n");
  struct row {
    const char* panel;
    std::vector<std::string> extra;
    std::string out;
  } rows[] = {
      {"brellqzv",
       {"FAKE_BRELLQZV_OPTIONS=" + tmp.file("script.txt"), "FAKE_BRELLQZV_VARIABLES=" + tmp.file("vars.txt"),
        "FAKE_BRELLQZV_CODE=99", "FAKE_BRELLQZV_LOG=" + tmp.file("qzv.log"), "QV_GONE=here"},
       "panel result 99 variable /logs/with blank\n"},
      // Another panel reads its own variables only.
      {"brellpdf", {"FAKE_BRELLQZV_CODE=99", "FAKE_BRELLPDF_LOG=" + tmp.file("pdf.log")},
       "panel result 0 variable (unset)\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.panel);
    std::vector<std::string> env = r.extra;
    env.push_back("NXK_TEST_PANEL=" + app + r.panel + ".dll");
    env.push_back("NXK_TEST_LOAD_OPTIONS=" + tmp.file("load.txt"));
    env.push_back("NXK_TEST_VARIABLE=QV_INTERNAL_LOG_DIR");
    const program_run run = host(tmp, {"--module", kModule, "--param", "panel"}, env);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, r.out + "ufusr panel rc 0\n");
  }
  const std::string logged = "path " + tmp.file("load.txt") + "\nline 1 " + tmp.path +
                             "/\nline 2 " + tmp.file("panel options.txt") + "\nline 3 0\nline 4 0\nend\n";
  EXPECT_EQ(read_file(tmp.file("qzv.log")),
            "ufsta brellqzv length " + std::to_string(tmp.file("load.txt").size()) + "\n" + logged);
  EXPECT_EQ(read_file(tmp.file("pdf.log")),
            "ufsta brellpdf length " + std::to_string(tmp.file("load.txt").size()) + "\n" + logged);
  // Only the scripted panel wrote the options file.
  EXPECT_EQ(read_file(tmp.file("panel options.txt")), "line 1\n\"quoted item\"\n");
}

TEST(fake_run_script, logs_each_argument_whole_and_answers_each_use) {
  scratch_dir tmp;
  const std::string script = install(tmp) + "/bin/wendrill.cmd";
  const std::string part = bracket(tmp);
  testsupport::write_file(tmp.file("config args.txt"), "simplify_solids\n0.5\n");
  const std::vector<std::string> env = {"FAKE_WENDRILL_LOG=" + tmp.file("wendrill.log"),
                                        "FAKE_WENDRILL_ARGS=" + tmp.file("config args.txt")};
  struct row {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> extra;
    int code;
    std::string file;      // what it writes
    std::string content;
  } rows[] = {
      {"listing", {"NX2506_3DPDF", "-l", tmp.file("list ing.txt")}, {}, 0, tmp.file("list ing.txt"), "default\n"},
      {"configuration", {"-a", "my config", "-o", tmp.file("args.txt")}, {}, 0, tmp.file("args.txt"),
       "simplify_solids\n0.5\n"},
      {"write leg", {"GCO_3DPDF", "-i", tmp.file("in put.gco"), "-o", tmp.file("out.pdf"), "progress_file",
                     tmp.file("child.log2"), " lead blank", "trail blank "},
       {"FAKE_WENDRILL_EXIT=5"}, 5, tmp.file("out.pdf"),
       "fake output of GCO_3DPDF from " + tmp.file("in put.gco") + "\n"},
      {"import", {"VWR_NX", "-i", tmp.file("a.vwr"), "-o", tmp.file("imported.prt")},
       {"FAKE_WENDRILL_PRT=" + part}, 0,
       tmp.file("imported.prt"), read_file(part)},
      {"import without a fixture", {"VWR_NX", "-i", tmp.file("a.vwr"), "-o", tmp.file("none.prt")},
       {}, 9, tmp.file("none.prt"), ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::remove(tmp.file("wendrill.log").c_str());
    std::vector<std::string> e = env;
    e.insert(e.end(), r.extra.begin(), r.extra.end());
    const program_run run = testsupport::run_program(script, r.args, testsupport::scratch_environment(tmp.path, e));
    EXPECT_EQ(run.exit_code, r.code) << run.err;
    EXPECT_EQ(read_file(r.file), r.content);
    std::string logged = "begin\n";
    for (size_t i = 0; i < r.args.size(); ++i)
      logged += "arg " + std::to_string(i + 1) + " [" + r.args[i] + "]\n";
    EXPECT_EQ(read_file(tmp.file("wendrill.log")), logged + "end\n");
  }
  EXPECT_EQ(read_file(tmp.file("child.log2")), "fake write leg GCO_3DPDF\n");
}

}  // namespace
