// The assembly script of the NX read (both styles, update files, model values that would
// break the script) and the output-name mapping its component names go through.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/assembly/assembly_script.h"
#include "dbio/src/UG/RD_UG/session/output_names.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/typed_attributes.h"
#include "ug_block_fixture.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::read_file;
using testsupport::scratch_dir;
using testsupport::write_file;

// Feeds the script writer and the two name functions through process-wide state, then compares
// what they leave in the script file, the gco block and the run log. The name mapping reads
// environment variables, while the writer reads tess_options, nx_read_options and the records in
// ug_read_state. Each test must therefore set that state before the call and leave none behind for
// the next. The last script test also runs a generated shell script, with a small recording
// program as its command. The detail-name test at the end needs only a block of its own.
const char* const name_variables[] = {"QV_CATIA5_NAME_PREFIX", "QV_CATIA5_OUTCHARS",
                                      "QV_CATIA5_REPCHAR", "QV_CATIA5_CASE",
                                      "QV_CATIA5_MAX_NAME_LEN", "QVL_DEBUG"};

// Each row runs with its own variables alone, so a row also shows the defaults of the settings it
// leaves out.
TEST(ug_output_names, mapped_by_the_name_settings) {
  struct name_case {
    std::vector<std::pair<const char*, const char*>> env;
    const char* name;
    std::string mapped;
  };
  // In the third row only the first character of "_x" replaces the blank and the dot, giving
  // WHEEL_HUB_V2. The prefix "pre. " goes on afterwards, since its lower case, dot and blank
  // survive. Without a replacement character '-' is used, "NULL" drops the characters, and an
  // empty value ends the name at the first one, so "ab cd" becomes "ab". Mapping works on bytes:
  // "\xc3" alone is replaced and "\x89" stays, and the case change touches only the ASCII letters.
  const name_case cases[] = {
      {{}, "Wheel Hub.v2", "Wheel Hub.v2"},
      {{}, nullptr, ""},
      {{{"QV_CATIA5_NAME_PREFIX", "pre. "}, {"QV_CATIA5_OUTCHARS", " ."}, {"QV_CATIA5_REPCHAR", "_x"},
        {"QV_CATIA5_CASE", "Upper"}},
       "wheel hub.v2",
       "pre. WHEEL_HUB_V2"},
      {{{"QV_CATIA5_OUTCHARS", " ."}}, "a b.c", "a-b-c"},
      {{{"QV_CATIA5_OUTCHARS", " ."}, {"QV_CATIA5_REPCHAR", "NULL"}}, "a b.c", "abc"},
      {{{"QV_CATIA5_OUTCHARS", " "}, {"QV_CATIA5_REPCHAR", ""}}, "ab cd", "ab"},
      {{{"QV_CATIA5_CASE", "L"}, {"QV_CATIA5_OUTCHARS", "\xc3"}}, "AB\xc3\x89", "ab-\x89"},
      {{{"QV_CATIA5_CASE", "Lower"}}, "AB\xc3\x89", "ab\xc3\x89"},
  };
  for (const name_case& c : cases) {
    // Clears the whole list first, so neither the previous row nor the shell that started the test
    // can add a setting. A variable newly read by the mapping belongs in name_variables too.
    for (const char* v : name_variables) unsetenv(v);
    for (const auto& [name, value] : c.env) setenv(name, value, 1);
    // A null name must map to an empty string. The message swaps in "(null)" because streaming a
    // null char pointer is not allowed.
    EXPECT_EQ(map_catia5_output_name(c.name), c.mapped) << (c.name ? c.name : "(null)");
  }
  for (const char* v : name_variables) unsetenv(v);

  // The maximum length only warns: six characters against a limit of 4 come back uncut.
  setenv("QV_CATIA5_MAX_NAME_LEN", "4", 1);
  testsupport::run_log_capture capture;
  EXPECT_EQ(map_catia5_output_name("abcdef"), "abcdef");
  EXPECT_EQ(capture.str(),
            "**** WARNING **** Length of Output name abcdef (6) exceeds maximum length (4)\n");
  unsetenv("QV_CATIA5_MAX_NAME_LEN");
}

// Gives every script test the same baseline of options and an empty record list in a scratch
// folder of its own. Tests change single settings from there and switch to shell style by setting
// assy_script_batch to 0.
struct ug_assembly_script : ::testing::Test {
  scratch_dir dir;
  std::string d;
  // Has to rebuild all the state by itself, because settings_and_update_files calls it again for
  // each of its cases.
  void SetUp() override {
    for (const char* v : name_variables) unsetenv(v);
    reset_ug_read_state();
    tess_options = tess_options_rec{};
    nx_read_options = nx_read_options_rec{};
    d = dir.path;
    ug_read_state.assy_script_file = dir.file("assy.bat");
    tess_options.as_command_set = true;
    // The command already carries its quotes and the expected lines show just one pair. The shell
    // test gives the command without quotes, so both forms are covered.
    tess_options.as_command = "\"/opt/t/run\"";
    tess_options.as_out_dir_set = true;
    tess_options.as_out_dir = "/o";
    // The value counts only while its _set flag is on: the "no output type" case clears just the
    // flag and the ending disappears from the output name.
    tess_options.as_out_type_set = true;
    tess_options.as_out_type = "stp";
    tess_options.as_leaf_node_args_set = true;
    tess_options.as_leaf_node_args = "-a";
    tess_options.as_top_level_args_set = true;
    tess_options.as_top_level_args = "-t";
  }
  // The options and the read state outlive the fixture, so they go back to their defaults here for
  // whatever test runs next.
  void TearDown() override {
    reset_ug_read_state();
    tess_options = tess_options_rec{};
    nx_read_options = nx_read_options_rec{};
  }
  // A record; its part file is made unless the name says "missing".
  void add(const std::string& file, const std::string& refset, tag_t instance = 7) {
    const std::string path = d + "/" + file;
    // Whether the file exists on disk decides between a translation line and an "IS MISSING"
    // remark, so ordinary records need a real file.
    if (file.find("missing") == std::string::npos) write_file(path, "part");
    // Order matters: the script follows the record order, and the last record gets the extra
    // struct_read line. That is why the tests add top.prt last.
    ug_read_state.valid_refsets.push_back({refset, path, instance, 0});
  }
  // One record for each kind of line: no reference set, a named one, a part file that does not
  // exist, the set "Empty", and the top part.
  void add_assembly() {
    add("comp.prt", "None");
    add("rs.prt", "BODY");
    add("missing.prt", "None");
    add("empty.prt", "Empty");
    add("top.prt", "None");
  }
  std::string script() { return read_file(ug_read_state.assy_script_file); }
};

TEST_F(ug_assembly_script, golden_scripts_in_both_styles) {
  add_assembly();
  testsupport::run_log_capture capture;
  ASSERT_EQ(write_assembly_script(), 0);
  // Five records make six steps, because the top part is translated twice, the second time with
  // struct_read and a log ending in _sr that leaves the first log alone. Skipped records keep
  // their step number and become REM lines. A named reference set joins the output name, as in
  // rs_BODY.stp, while "None" adds nothing.
  const std::string batch =
      "echo \"Executing translation ..... 1 of 6 \"\n"
      " call \"/opt/t/run\" \"" + d + "/comp.prt\" \"/o/comp.stp\" default_header component this_part -a  progress_file \"/o/comp.log\"\n"
      "echo \"Executing translation ..... 2 of 6 \"\n"
      " call \"/opt/t/run\" \"" + d + "/rs.prt\" \"/o/rs_BODY.stp\" default_header ref_sets \"BODY\" component this_part -a  progress_file \"/o/rs_BODY.log\"\n"
      "echo \"Executing translation ..... 3 of 6 \"\n"
      "REM .......Part Name " + d + "/missing.prt Component name missing instanced with ref_set None IS MISSING \n"
      "echo \"Executing translation ..... 4 of 6 \"\n"
      "REM .......Part Name " + d + "/empty.prt Component name empty_Empty instanced with ref_set Empty progress_file \"/o/empty_Empty.log\"\n"
      "echo \"Executing translation ..... 5 of 6 \"\n"
      " call \"/opt/t/run\" \"" + d + "/top.prt\" \"/o/top.stp\" default_header component this_part -a  progress_file \"/o/top.log\"\n"
      "echo \"Executing translation ..... 6 of 6 \"\n"
      "call \"/opt/t/run\" \"" + d + "/top.prt\" \"/o/top.stp\" default_header ref_set struct_read -t progress_file \"/o/top.log_sr\"\n";
  EXPECT_EQ(script(), batch);
  EXPECT_TRUE(capture.has("Assembly Script")) << capture.str();

  ug_read_state.assy_script_batch = 0;
  ug_read_state.assy_script_file = dir.file("assy.sh");
  ASSERT_EQ(write_assembly_script(), 0);
  // The shell form is derived from the batch text, so the two styles may differ only in these
  // three replacements. A line starting with " call " then starts with two blanks, and the last
  // line's "call " at the line start becomes one blank.
  std::string shell = batch;
  for (auto [from, to] : {std::pair<std::string, std::string>{" call ", "  "}, {"REM ", "# "},
                          {"\ncall ", "\n "}})
    for (size_t at = shell.find(from); at != std::string::npos; at = shell.find(from, at + to.size()))
      shell.replace(at, from.size(), to);
  EXPECT_EQ(script(), shell);
}

TEST_F(ug_assembly_script, settings_and_update_files) {
  struct setting_case {
    const char* name;
    // A plain function pointer, so the lambdas can capture nothing and get the scratch folder as
    // an argument.
    void (*set)(const std::string& d);
    std::vector<std::string> lines;  // lines the script holds
  };
  // An '@' in an expected line stands for the scratch folder. With ref_set off the set leaves both
  // the arguments and the output name. With ref_set_part_name off, ref_sets "BODY" stays but the
  // file is rs.stp. The vwr type drops default_header and names the second output top_sr.vwr,
  // while stp uses top.stp for both steps.
  const setting_case cases[] = {
      {"ref_set off", [](const std::string&) { nx_read_options.ref_set = 0; },
       {" call \"/opt/t/run\" \"@/rs.prt\" \"/o/rs.stp\" default_header component this_part -a  progress_file \"/o/rs.log\"",
        "call \"/opt/t/run\" \"@/top.prt\" \"/o/top.stp\" default_header  struct_read -t progress_file \"/o/top.log_sr\""}},
      {"no part names", [](const std::string&) { nx_read_options.ref_set_part_name = 0; },
       {" call \"/opt/t/run\" \"@/rs.prt\" \"/o/rs.stp\" default_header ref_sets \"BODY\" component this_part -a  progress_file \"/o/rs.log\"",
        "call \"/opt/t/run\" \"@/top.prt\" \"/o/top.stp\" default_header ref_set noref_set_part_name struct_read -t progress_file \"/o/top.log_sr\""}},
      {"update file",
       [](const std::string& d) {
         // Only rs.prt is listed, so the other parts' lines are disabled by REM, though the
         // closing struct_read line still runs. Its options "-x;-y" arrive as "-x -y": the
         // semicolon separates them and the carriage return is dropped. A line naming no record
         // has no effect.
         write_file(d + "/update.txt", "other line\n" + d + "/rs.prt -x;-y\r\n");
         tess_options.as_update_file_set = true;
         tess_options.as_update_file = d + "/update.txt";
       },
       {"REM call \"/opt/t/run\" \"@/comp.prt\" \"/o/comp.stp\" default_header component this_part -a  progress_file \"/o/comp.log\"",
        " call \"/opt/t/run\" \"@/rs.prt\" \"/o/rs_BODY.stp\" default_header ref_sets \"BODY\" component this_part -a  -x -y progress_file \"/o/rs_BODY.log\"",
        "REM call \"/opt/t/run\" \"@/top.prt\" \"/o/top.stp\" default_header component this_part -a  progress_file \"/o/top.log\"",
        "call \"/opt/t/run\" \"@/top.prt\" \"/o/top.stp\" default_header ref_set struct_read -t progress_file \"/o/top.log_sr\""}},
      {"update file missing",
       [](const std::string& d) {
         // An update file that cannot be opened is reported, and the lines are then written
         // enabled, as if no update file had been set.
         tess_options.as_update_file_set = true;
         tess_options.as_update_file = d + "/none.txt";
       },
       {" call \"/opt/t/run\" \"@/comp.prt\" \"/o/comp.stp\" default_header component this_part -a  progress_file \"/o/comp.log\""}},
      {"top name", [](const std::string&) {
         // The given name replaces only the output and log names; the part path is still top.prt.
         tess_options.as_top_level_name_set = true;
         tess_options.as_top_level_name = "TOP";
       },
       {" call \"/opt/t/run\" \"@/top.prt\" \"/o/TOP.stp\" default_header component this_part -a  progress_file \"/o/TOP.log\"",
        "call \"/opt/t/run\" \"@/top.prt\" \"/o/TOP.stp\" default_header ref_set struct_read -t progress_file \"/o/TOP.log_sr\""}},
      {"vwr", [](const std::string&) { tess_options.as_out_type = "vwr"; },
       {" call \"/opt/t/run\" \"@/comp.prt\" \"/o/comp.vwr\"  component this_part -a  progress_file \"/o/comp.log\"",
        "call \"/opt/t/run\" \"@/top.prt\" \"/o/top_sr.vwr\"  ref_set struct_read -t progress_file \"/o/top.log_sr\""}},
      {"no output type", [](const std::string&) { tess_options.as_out_type_set = false; },
       {"call \"/opt/t/run\" \"@/top.prt\" \"/o/top\"  ref_set struct_read -t progress_file \"/o/top.log_sr\""}},
  };
  for (const setting_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the records and options of the previous case. It must come before the records are
    // added and before c.set, whose changes it would otherwise undo.
    SetUp();
    add("comp.prt", "None");
    add("rs.prt", "BODY");
    add("top.prt", "None");
    c.set(d);
    testsupport::run_log_capture capture;
    ASSERT_EQ(write_assembly_script(), 0);
    const std::vector<std::string> lines = testsupport::read_lines(ug_read_state.assy_script_file);
    for (std::string expected : c.lines) {
      // The search restarts at the front after each replacement, so the scratch path itself must
      // not contain an '@'.
      for (size_t at = expected.find('@'); at != std::string::npos; at = expected.find('@'))
        expected.replace(at, 1, d);
      EXPECT_TRUE(testsupport::has_line(lines, expected)) << expected << "\n" << script();
    }
    // Wrapped in a std::string so that the text is compared and not two pointers.
    if (c.name == std::string("update file missing")) {
      EXPECT_TRUE(capture.has("Error opening assembly script update file " + d + "/none.txt\n"));
    }
  }
}

// With no records the script file is not even opened for writing, so its old text survives. A path
// that cannot be opened is logged, yet the call still returns 0, so callers cannot tell from the
// result.
TEST_F(ug_assembly_script, without_records_or_a_file_nothing_is_written) {
  write_file(ug_read_state.assy_script_file, "earlier\n");
  ASSERT_EQ(write_assembly_script(), 0);
  EXPECT_EQ(script(), "earlier\n") << "no records: the earlier script stays";
  add("top.prt", "None");
  ug_read_state.assy_script_file = dir.file("no/such/folder/assy.bat");
  testsupport::run_log_capture capture;
  ASSERT_EQ(write_assembly_script(), 0);
  EXPECT_TRUE(capture.has("Error opening assembly script file '" + ug_read_state.assy_script_file + "'\n"));
}

// Without an output folder every output would be named at the root: no script, an error.
TEST_F(ug_assembly_script, no_output_folder_is_an_error) {
  add("top.prt", "None");
  write_file(ug_read_state.assy_script_file, "earlier\n");
  // A folder value of two quotes and nothing between them must count as empty, just like an unset
  // or empty one.
  for (const char* how : {"unset", "empty", "quotes only"}) {
    SCOPED_TRACE(how);
    tess_options.as_out_dir_set = std::string(how) != "unset";
    tess_options.as_out_dir = std::string(how) == "quotes only" ? "\"\"" : "";
    // Reset on every pass, or the 1 left by the first pass would satisfy the check in the later
    // ones.
    run_status.read_status = 0;
    testsupport::run_log_capture capture;
    ASSERT_EQ(write_assembly_script(), 0);
    EXPECT_TRUE(capture.has("Error - no output directory for the assembly script (as_out_dir) - no script written\n"))
        << capture.str();
    EXPECT_EQ(run_status.read_status, 1);
    EXPECT_EQ(script(), "earlier\n");
  }
  // The fixture's TearDown does not touch run_status, so the error mark is taken back here.
  run_status.read_status = 0;
}

TEST_F(ug_assembly_script, batch_values_that_would_break_a_line) {
  // The quote and the ampersand each become an underscore, giving a__b, and the line is disabled
  // as well. A percent sign is doubled instead, since a batch file reads "%%" as one '%', and that
  // line stays active.
  add("a\"&b.prt", "None");
  add("50%x.prt", "None");
  add("top.prt", "None");
  testsupport::run_log_capture capture;
  ASSERT_EQ(write_assembly_script(), 0);
  const std::vector<std::string> lines = testsupport::read_lines(ug_read_state.assy_script_file);
  EXPECT_TRUE(testsupport::has_line(lines,
      "REM call \"/opt/t/run\" \"" + d + "/a__b.prt\" \"/o/a__b.stp\" default_header component this_part -a  progress_file \"/o/a__b.log\""))
      << script();
  EXPECT_TRUE(testsupport::has_line(lines,
      " call \"/opt/t/run\" \"" + d + "/50%%x.prt\" \"/o/50%%x.stp\" default_header component this_part -a  progress_file \"/o/50%%x.log\""));
  EXPECT_TRUE(capture.has("Error - unsafe characters in assembly script value '" + d +
                          "/a\"&b.prt' - line disabled\n"));
  // Three records and the second step of the top part make four steps of two lines each, an echo
  // and a command. A disabled line still counts.
  EXPECT_EQ(lines.size(), 8u);
}

TEST_F(ug_assembly_script, shell_script_runs_only_what_it_should) {
  ug_read_state.assy_script_batch = 0;
  ug_read_state.assy_script_file = dir.file("assy.sh");
  const std::string fake = dir.file("fake.sh");
  // Records one line per call, with a '|' after every argument, so a name split in two or an extra
  // argument would show. The log path is relative and lands in the folder the script runs in.
  write_file(fake, "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\" >> calls.log; done; echo >> calls.log\n");
  // The generated script starts this file directly, so it needs the execute permission.
  fs::permissions(fake, fs::perms::owner_all);
  tess_options.as_command = fake;
  tess_options.as_out_dir = d + "/o";
  add("good.prt", "None");
  // These names would run a command through substitution, backquotes, a closed quote or a line
  // break. Their files exist on disk, so the lines are disabled for their characters and not as
  // missing parts.
  add("$(touch pwned1).prt", "None");
  add("`touch pwned2`.prt", "None");
  add("q\"; touch pwned3; \".prt", "None");
  add("nl\ntouch pwned4\n.prt", "None");
  add("top.prt", "None");
  testsupport::run_log_capture capture;
  ASSERT_EQ(write_assembly_script(), 0);
  const std::vector<std::string> lines = testsupport::read_lines(ug_read_state.assy_script_file);
  // Six records and the second top step make seven steps of two lines, 14 in all. The name with
  // line breaks must not add to that.
  EXPECT_EQ(lines.size(), 14u) << "one line per record, whatever its name holds";
  int disabled = 0;
  for (const std::string& l : lines) disabled += l.rfind("#", 0) == 0;
  EXPECT_EQ(disabled, 4);
  EXPECT_TRUE(capture.has("Error - unsafe characters in assembly script value '" + d +
                          "/$(touch pwned1).prt' - line disabled\n"));

  // Runs in the scratch folder, where a touch from one of the names would leave its file for the
  // next check to find.
  const testsupport::program_run run =
      testsupport::run_program("/bin/sh", {ug_read_state.assy_script_file}, testsupport::base_environment(), d);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  for (const char* f : {"pwned1", "pwned2", "pwned3", "pwned4"}) EXPECT_FALSE(fs::exists(dir.file(f))) << f;
  const std::vector<std::string> calls = testsupport::read_lines(dir.file("calls.log"));
  const std::string o = d + "/o";
  // Only good.prt and the two steps of top.prt reach the command. The double blank after -a yields
  // no empty argument because it stands outside quotes.
  EXPECT_EQ(calls, (std::vector<std::string>{
      d + "/good.prt|" + o + "/good.stp|default_header|component|this_part|-a|progress_file|" + o + "/good.log|",
      d + "/top.prt|" + o + "/top.stp|default_header|component|this_part|-a|progress_file|" + o + "/top.log|",
      d + "/top.prt|" + o + "/top.stp|default_header|ref_set|struct_read|-t|progress_file|" + o + "/top.log_sr|"}));
}

}  // namespace

namespace {

// Checks the tag, the full part path (21101) and the bare part name (21001) that one call puts on
// a detail.
TEST(ug_detail_names, named_after_the_part_and_the_top_part) {
  struct detail_case {
    const char* part;
    const char* top;
    std::string tag;
  };
  // The top path is matched as a plain prefix: "/w/asm" is cut from "/w/asm_wheel.prt" together
  // with the underscore, leaving "wheel", whereas "/w/asm.prt" does not match and "asm_wheel"
  // stays. The tag loses only a lower-case ".prt", so "wheel.PRT" keeps its ending. A backslash
  // also ends a folder.
  const detail_case cases[] = {
      {"/w/asm_wheel.prt", "/w/asm", "wheel"},
      {"/w/asm_wheel.prt", "/w/asm.prt", "asm_wheel"},
      {"/w/asmwheel.PRT", "/w/asm", "wheel.PRT"},
      {"C:\\w\\axle.prt", "/w/asm", "axle"},
      {"/w/asm.prt", "/w/asm", "asm"},  // the top's own detail keeps its mapped name
  };
  for (const detail_case& c : cases) {
    ugtest::fixture_block fb;
    fb.put(3, 901, 35, nullptr);
    EXPECT_EQ(set_detail_names(c.part, c.top, &fb.b, 3), 0) << c.part;
    std::string text;
    EXPECT_EQ(get_tag_attr(&fb.b, 3, text), 0);
    EXPECT_EQ(text, c.tag) << c.part << " under " << c.top;
    EXPECT_EQ(get_text_attribute(&fb.b, 3, 21101, text), 0);
    EXPECT_EQ(text, c.part);
    EXPECT_EQ(get_text_attribute(&fb.b, 3, 21001, text), 0);
    const std::string base = std::string(c.part).substr(std::string(c.part).find_last_of("/\\") + 1);
    EXPECT_EQ(text, base.substr(0, base.size() - 4)) << "MPARTNAME without its ending, any case";
  }
  ugtest::fixture_block fb;
  fb.put(3, 901, 35, nullptr);
  // A detail that already has a tag makes set_detail_names fail with -2 and log it. The reference
  // set can still be attached to that detail afterwards.
  ASSERT_EQ(add_tag_attr(&fb.b, 3, "named"), 0);
  testsupport::run_log_capture capture;
  EXPECT_EQ(set_detail_names("/w/b.prt", "/w/asm", &fb.b, 3), -2);
  EXPECT_TRUE(capture.has("Error adding name to detail 3\n"));
  EXPECT_EQ(add_reference_set_attr("BODY", &fb.b, 3), 0);
  std::string refset;
  EXPECT_EQ(get_text_attribute(&fb.b, 3, 21105, refset), 0);
  EXPECT_EQ(refset, "BODY");
}

}  // namespace
