// quillon's entry with fake NX readers: the run log, the GCO file, the confirm file and the
// completion code of each way a run can go.
#include <gtest/gtest.h>
#include <malloc.h>

#include <stdexcept>

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "gco/records/dimension2.h"
#include "gco/records/point.h"
#include "support/quillon_support.h"

namespace {

using namespace quillon_test;
using testsupport::file_exists;
using testsupport::read_file;
using testsupport::write_file;

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The log without the options table (its own tests cover it): from the system line to the
// table's closing rule and the blank line after it.
std::string without_options_table(const std::string& log) {
  const std::string rule = "+---------------+--------------------+----------------------------------+\n\n";
  const size_t from = log.find("\n  System Information");
  const size_t end = log.find(rule, from);
  if (from == std::string::npos || end == std::string::npos) return log;
  return log.substr(0, from + 1) + "<options>\n" + log.substr(end + rule.size());
}

const char* const kHeader =
    "\n"
    "  ******************************************************\n"
    "  * Corvane Translators - batch CAD data translation   *\n"
    "  * Siemens NX(2506) - GCO Translator Version 28.1.001 *\n"
    "  ******************************************************\n"
    "\n"
    "  <date>\n"
    " \n"
    "  Input \n"
    "    NX Part       : in.prt\n"
    "    GCO File      : <tmp>/out.vwr\n"
    "    Progress File : <tmp>/qvcprogress5a.log\n"
    " \n";

const char* const kReport =
    " \n"
    "  List of entities :-\n"
    "  -----------------------\n"
    "  Type         Total    Standalone  Subordinate\n"
    "  -----------  -------  ----------  -----------\n"
    "  Points        2        2       \n"
    "  Lines         1        1       \n"
    "  -----------  -------  ----------  -----------\n"
    "  \n";

const char* const kWritten =
    "  *********************************\n"
    "  * VWR file successfully created *\n"
    "  * <tmp>/out.vwr   *\n"
    "  *********************************\n";

// The two names only: header, options table, entity report, the binary GCO file of what
// the reader gave, no confirm line, code 0.
TEST(QuillonRun, TwoNamesWriteABinaryGcoFile) {
  quillon_env env;
  const std::string out = env.tmp.file("out.vwr");
  run_result r = env.run({"in.prt", out}, points_and_lines);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(masked(r.log, env.tmp.path),
            std::string(kHeader) +
                "\n"
                "  System Information   : Linux\n"
                "\n"
                "+-----------------------------------------------------------------------+\n"
                "|     Print of Selected and Default Options                             |\n"
                "+-----------------------------------------------------------------------+\n"
                "| Option        | Value              | Description                      |\n"
                "+---------------+--------------------+----------------------------------+\n"
                "| concat_assy   | ON                 | Assy toplevel name prefixed      |\n"
                "| delete_parts  | OFF                | Use pre-existing assembly parts  |\n"
                "| Polys to tris | ON                 | Convert polygons to tristrips    |\n"
                "| create_       | OFF                | Dont create material entities -  |\n"
                "| materials     |                    | store colours on solids          |\n"
                "| remove_axis_  | OFF                | Create file listing attributes   |\n"
                "| system_groups |                    |                                  |\n"
                "| read_name     | ON                 | Read entity names                |\n"
                "| Arrangements  | OFF                | Don't read assembly arrangements |\n"
                "| Section Cap   | CHECKBOX           | Settings from the check box      |\n"
                "| Inst Colour   | DERIVED            | Instance colours derived         |\n"
                "| Assy Layer    | ON                 | Use original assembly layers     |\n"
                "| Read Views    | OFF                | Don't read 3D views              |\n"
                "| system attrs  | OFF                | Don't read system attributes     |\n"
                "| null attrs    | OFF                | Don't read null value attributes |\n"
                "| ref_set       | ON                 | Reference set processing         |\n"
                "| Part Layers   | ON                 | Part layers only                 |\n"
                "| Read JT parts | ON                 | Read JT parts                    |\n"
                "| ref_set_pname | ON                 | Ref set names with part name     |\n"
                "| read_facet    | ON                 | Read standalone facet bodies     |\n"
                "| Facet sol read| OFF                | Don't read facet solids          |\n"
                "| ditto         | ON                 | Read Assembly Structure          |\n"
                "| Read NURBS    | ON                 | Read surfaces as NURBS           |\n"
                "| Prepare Solid | ON                 | Prepare solid faces/edges        |\n"
                "| Surf trimming | ON                 | All surfaces trimmed to faces    |\n"
                "| textstruct    | ON                 | Write Structure to an _ps        |\n"
                "| part ext strip| ON                 | Strip part extensions            |\n"
                "+---------------+--------------------+----------------------------------+\n"
                "\n" +
                kReport + kWritten + "NX->VWR returning completion code 0\n");
  EXPECT_TRUE(has(r.out, "* Siemens NX(2506) - GCO Translator Version 28.1.001 *")) << r.out;
  EXPECT_TRUE(env.confirm(1).empty());
  EXPECT_EQ(read_file(out).substr(0, 8), "qvc gco ");

  gco_block back;
  ASSERT_EQ(read_gco_file(out.c_str(), &back), 3);
  EXPECT_EQ(back.slots[0].id, 101);
  EXPECT_EQ(back.slots[2].id, 103);
  const auto* p = static_cast<const gco::point*>(back.slots[1].record);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(back.slots[1].header->type, GCO_POINT);
  EXPECT_EQ(p->x, 4.0);
  EXPECT_EQ(p->z, 6.0);
  EXPECT_EQ(back.slots[2].header->type, GCO_STRING);
  free_gco_block(&back);
}

// ascii writes the text form under the same name; quiet drops the header (screen and log)
// and the writer's banner;
// a reader that gives nothing (0 or a failure) writes no file, and its read status -997
// reaches the confirm file as 14 while the run ends with 0.
TEST(QuillonRun, AsciiQuietAndNothingRead) {
  quillon_env env;
  const std::string out = env.tmp.file("out.vwr");
  {
    SCOPED_TRACE("ascii");
    run_result r = env.run({"in.prt", out, "ASCII"}, points_and_lines);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(without_options_table(masked(r.log, env.tmp.path)),
              std::string(kHeader) + "\n<options>\n" + kReport + kWritten + "NX->VWR returning completion code 0\n");
    EXPECT_EQ(read_file(out).substr(0, 8), "QVC GCO ");
    gco_block back;
    EXPECT_EQ(read_gco_file(out.c_str(), &back), 3);
    free_gco_block(&back);
  }
  {
    SCOPED_TRACE("quiet");
    run_result r = env.run({"in.prt", out, "quiet"}, points_and_lines);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(without_options_table(masked(r.log, env.tmp.path)),
              std::string("\n<options>\n") + kReport + "NX->VWR returning completion code 0\n");
    EXPECT_FALSE(has(r.out, "Translator Version")) << r.out;
    EXPECT_EQ(read_file(out).substr(0, 8), "qvc gco ");
  }
  for (quillon_reader reader : {nothing_read, read_failed}) {
    SCOPED_TRACE(reader == nothing_read ? "reader gave 0" : "reader failed");
    const std::string none = env.tmp.file("none.vwr");
    run_result r = env.run({"in.prt", none, "confirm", "2"}, reader);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(run_status.read_status, -997);
    EXPECT_FALSE(file_exists(none));
    std::string header = kHeader;
    header.replace(header.find("<tmp>/out.vwr"), 13, "<tmp>/none.vwr");
    EXPECT_EQ(without_options_table(masked(r.log, env.tmp.path)),
              header +
                  "\n<options>\n"
                  " \n"
                  "  List of entities :-\n"
                  "  -----------------------\n"
                  "  Type         Total    Standalone  Subordinate\n"
                  "  -----------  -------  ----------  -----------\n"
                  "No entities found\n"
                  "  -----------  -------  ----------  -----------\n"
                  "  \n"
                  "NX->VWR returning completion code 0\n");
    EXPECT_EQ(env.confirm(2), std::vector<std::string>{"14," + none});
    std::remove(env.tmp.file("qv_confirm2").c_str());
  }
}

// The write-leg markers of the XML log: present in a plain run, gone with quiet, with
// assy_script and in upload mode.
TEST(QuillonRun, WriteLegMarkers) {
  quillon_env env;
  const std::string out = env.tmp.file("out.vwr");
  struct marker_case {
    std::vector<std::string> keywords;
    bool write_leg;
  } cases[] = {{{}, true}, {{"quiet"}, false}, {{"assy_script"}, false}, {{"upload_TDP"}, false}};
  for (const marker_case& c : cases) {
    std::vector<std::string> args = {"in.prt", out, "progress_xml"};
    args.insert(args.end(), c.keywords.begin(), c.keywords.end());
    SCOPED_TRACE(args.back());
    run_result r = env.run(args, nothing_read);
    EXPECT_EQ(has(r.log, "<qv_write_leg Name=\"GCO\" Version=\"28.1.001\">"), c.write_leg) << r.log;
    EXPECT_TRUE(has(r.log, "<qv_read_leg")) << r.log;
    EXPECT_TRUE(has(r.log, "</qv_progress>")) << r.log;
  }
}

std::string script_seen;  // the assembly script's name when the reader ran
int script_reader(const char*, gco_block*, const char*) {
  script_seen = ug_read_state.assy_script_file;
  return 0;
}

// assy_script: the script's name (".bat" unless the name ends in ".cmd" or ".bat", case
// exact) is there for the reader and shown in the header; no GCO file, no entity report,
// and the read status stays as the reader left it (confirm 0, not 14).
TEST(QuillonRun, AssemblyScriptMode) {
  quillon_env env;
  struct script_case {
    std::string name, script;
  } cases[] = {{"asm", "asm.bat"}, {"asm.cmd", "asm.cmd"}, {"asm.bat", "asm.bat"}, {"asm.CMD", "asm.CMD.bat"}};
  for (const script_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = env.tmp.file(c.name);
    script_seen.clear();
    run_result r = env.run({"in.prt", name, "ASSY_SCRIPT", "confirm", "6"}, script_reader);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(script_seen, env.tmp.file(c.script));
    EXPECT_TRUE(has(r.log, "    Assembly Script File : " + env.tmp.file(c.script) + "\n")) << r.log;
    EXPECT_FALSE(has(r.log, "List of entities")) << r.log;
    EXPECT_FALSE(has(r.log, "No entities found")) << r.log;
    EXPECT_FALSE(file_exists(name));
    EXPECT_EQ(env.confirm(6), std::vector<std::string>{"0," + name});
    std::remove(env.tmp.file("qv_confirm6").c_str());
  }
  // Quiet: no header, the name is made all the same.
  script_seen.clear();
  env.run({"in.prt", "asm", "assy_script", "quiet"}, script_reader);
  EXPECT_EQ(script_seen, "asm.bat");
}

// read_linked_pmi: the pass sees only semantic PMI (the other dimension is not stroked)
// and the hidden ids come back after it. A slot already out of use (-1) or hidden by the
// reader (-204) keeps its negative id: only the slots the pass hid are shown again.
TEST(QuillonRun, LinkedPmiLimitsThePmiPass) {
  quillon_env env;
  const std::string out = env.tmp.file("out.vwr");
  struct pmi_case {
    std::vector<std::string> keywords;
    std::vector<int> stroked;  // sub_type 99 per slot 1..4
  } cases[] = {
      {{"read_linked_pmi", "stroke_pmi"}, {1, 0, 0, 0}},
      {{"stroke_pmi"}, {1, 1, 0, 0}},
      {{"READ_LINKED_PMI_ON"}, {0, 0, 0, 0}},  // no pass without a PMI switch
  };
  for (const pmi_case& c : cases) {
    std::vector<std::string> args = {"in.prt", out};
    args.insert(args.end(), c.keywords.begin(), c.keywords.end());
    SCOPED_TRACE(args[2]);
    run_result r = env.run(args, pmi_notes);
    EXPECT_EQ(r.code, 0) << r.log;
    gco_block back;
    ASSERT_EQ(read_gco_file(out.c_str(), &back), 5);
    const int ids[] = {100, 201, 202, -1, -204};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(back.slots[k].id, ids[k]) << k;
    for (int k = 1; k < 5; ++k) {
      const auto* d = static_cast<const gco::dimension2*>(back.slots[k].record);
      ASSERT_NE(d, nullptr) << k;
      EXPECT_EQ(d->sub_type == 99, c.stroked[k - 1] == 1) << "slot " << k;
    }
    free_gco_block(&back);
  }
}

// The debug lines of the GCO file writing, gone after a PMI pass (it switches the debug
// class off), and the routine trace of dev_debug.
TEST(QuillonRun, DebugLinesAndTrace) {
  quillon_env env;
  const std::string out = env.tmp.file("out.vwr");
  struct debug_case {
    std::vector<std::string> keywords;
    bool writing, trace;
  } cases[] = {
      {{"debug"}, true, false},
      {{"debug", "stroke_pmi"}, false, false},
      {{"debug", "DEV_DEBUG"}, true, true},
      {{"print_routine"}, false, false},  // trace lines are debug lines
  };
  for (const debug_case& c : cases) {
    std::vector<std::string> args = {"in.prt", out};
    args.insert(args.end(), c.keywords.begin(), c.keywords.end());
    SCOPED_TRACE(args.back());
    run_result r = env.run(args, points_and_lines);
    EXPECT_EQ(has(r.log, "writing gco_data '" + out + "'\n"), c.writing) << r.log;
    EXPECT_EQ(has(r.log, "writing gco_data '" + out + "' completed\n"), c.writing);
    EXPECT_EQ(has(r.log, "Begin quillon\n"), c.trace) << r.log;
    EXPECT_EQ(has(r.log, "End quillon [0]\n"), c.trace);
    EXPECT_TRUE(file_exists(out));
  }
}

// upload_TDP: only the reader runs; its result is the read status; no GCO file, no entity
// report and no confirm line, even with confirm and a number.
TEST(QuillonRun, UploadModeWritesNothing) {
  quillon_env env;
  const std::string out = env.tmp.file("out.vwr");
  run_result r = env.run({"in.prt", out, "UPLOAD_tdp", "confirm", "3"}, points_and_lines);
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(run_status.read_status, 3);
  EXPECT_FALSE(file_exists(out));
  EXPECT_FALSE(has(r.log, "List of entities")) << r.log;
  EXPECT_TRUE(has(r.log, "NX->VWR returning completion code 0\n"));
  EXPECT_TRUE(env.confirm(3).empty());
}

// The confirm line of a run that got to its end: the code, a comma and the GCO file.
TEST(QuillonRun, ConfirmLinesAndCompletionCodes) {
  quillon_env env;
  struct confirm_case {
    std::string out;
    int code;
    std::string line;
  } cases[] = {
      {env.tmp.file("out.vwr"), 0, "0,"},
      {env.tmp.file("no/such/folder/out.vwr"), 1, "2,"},  // the writer sets the write status
  };
  for (const confirm_case& c : cases) {
    SCOPED_TRACE(c.out);
    run_result r = env.run({"in.prt", c.out, "CONFIRM", "4"}, points_and_lines);
    EXPECT_EQ(r.code, c.code);
    EXPECT_TRUE(has(r.log, "NX->VWR returning completion code " + std::to_string(c.code) + "\n")) << r.log;
    EXPECT_EQ(env.confirm(4), std::vector<std::string>{c.line + c.out});
    std::remove(env.tmp.file("qv_confirm4").c_str());
  }
}

// Fewer than two names: the usage line, a run log of the completion line alone, no confirm
// line, 3. A run log that cannot be opened: confirm 13 twice (as always), nothing else, 3.
TEST(QuillonRun, FrontEndAndRunLogFailures) {
  quillon_env env;
  {
    SCOPED_TRACE("one name");
    run_result r = env.run({"in.prt"}, points_and_lines);
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.out, "  Usage - quillon UG-FILE GCO-FILE\n");
    EXPECT_EQ(r.log, "NX->VWR returning completion code 3\n");
  }
  {
    SCOPED_TRACE("QV_SCREEN_PRINT OFF silences the usage line");
    setenv("QV_SCREEN_PRINT", "OFF", 1);
    run_result r = env.run({"in.prt"}, points_and_lines);
    unsetenv("QV_SCREEN_PRINT");
    EXPECT_EQ(r.code, 3);
    EXPECT_EQ(r.out, "");
  }
  {
    SCOPED_TRACE("run log not openable");
    const std::string bad = env.tmp.file("no/such/folder/run.log");
    const std::string out = env.tmp.file("out.vwr");
    run_result r = env.run({"in.prt", out, "progress_file", bad, "confirm", "2"}, points_and_lines);
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(has(r.out, "Failed To Open New Progress File\n")) << r.out;
    EXPECT_FALSE(file_exists(bad));
    EXPECT_FALSE(file_exists(out));
    EXPECT_EQ(env.confirm(2), (std::vector<std::string>{"13," + out, "13," + out}));
  }
  EXPECT_TRUE(env.confirm(1).empty());
}

// The environment's switches come before every keyword: QV_PROGRESS_MESSAGE_FOOTER OFF drops
// the completion line, and the keyword footer brings it back.
TEST(QuillonRun, EnvironmentSwitchesYieldToKeywords) {
  quillon_env env;
  const std::string out = env.tmp.file("out.vwr");
  setenv("QV_PROGRESS_MESSAGE_FOOTER", "OFF", 1);
  run_result off = env.run({"in.prt", out}, points_and_lines);
  run_result on = env.run({"in.prt", out, "footer"}, points_and_lines);
  unsetenv("QV_PROGRESS_MESSAGE_FOOTER");
  EXPECT_EQ(off.code, 0);
  EXPECT_FALSE(has(off.log, "returning completion code")) << off.log;
  EXPECT_TRUE(has(off.log, "List of entities")) << off.log;
  EXPECT_TRUE(has(on.log, "NX->VWR returning completion code 0\n")) << on.log;
}

// The options file's keywords are parsed before the command line's, so the command line
// wins; a keyword's value in the file is used with it.
TEST(QuillonRun, OptionsFileComesBeforeTheCommandLine) {
  quillon_env env;
  const std::string out = env.tmp.file("out.vwr");
  write_file(env.tmp.file("opts"), "ascii\nconfirm 5\n");
  struct file_case {
    std::vector<std::string> args;
    const char* magic;
  } cases[] = {
      {{"in.prt", out, "qv_cfile", env.tmp.file("opts")}, "QVC GCO "},
      {{"in.prt", out, "QV_CFILE", env.tmp.file("opts"), "binary"}, "qvc gco "},
  };
  for (const file_case& c : cases) {
    SCOPED_TRACE(c.args.size());
    run_result r = env.run(c.args, points_and_lines);
    EXPECT_EQ(r.code, 0) << r.log;
    EXPECT_TRUE(has(r.log, "    GCO File      : " + out + "\n")) << r.log;
    EXPECT_EQ(read_file(out).substr(0, 8), c.magic);
    EXPECT_EQ(env.confirm(5), std::vector<std::string>{"0," + out});
    std::remove(env.tmp.file("qv_confirm5").c_str());
  }
}

// A reader that throws after filling its block: the leg frees the block on the way out
// (seen in the heap in use; a sanitizer build has its own leak check).
int throws_after_filling(const char*, gco_block* block, const char*) {
  if (grow_gco_block(block, 200000) != 0) return -1;
  block->count = 0;
  throw std::runtime_error("reader failed");
}

TEST(QuillonRun, AReaderThatThrowsLeavesNoBlockBehind) {
  quillon_env env;
  const std::string out = env.tmp.file("out.vwr");
  const quillon_reader saved = quillon_read_leg;
  quillon_read_leg = throws_after_filling;
  auto in_use = [] {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;  // small blocks and mapped ones
  };
  const size_t before = in_use();
  EXPECT_THROW(run_nx_read_leg("in.prt", out.c_str(), "28.1.001"), std::runtime_error);
  const size_t after = in_use();
  quillon_read_leg = saved;
  EXPECT_LT(after, before + 100000) << before << " " << after;
}

}  // namespace
