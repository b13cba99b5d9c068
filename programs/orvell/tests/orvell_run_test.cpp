// Runs the built orvell and reads what it wrote: exit code, screen and run log.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/rezur/rezur_fixture.h"
#include "testsupport/test_support.h"

using testsupport::has_line;
using testsupport::program_run;
using testsupport::read_file;
using testsupport::read_lines;
using testsupport::scratch_dir;

namespace {

const std::string kOrvell = std::string(CAD_BIN_DIR) + "/orvell";

struct orvell_run {
  program_run run;
  std::string log_path;
  std::vector<std::string> log;
};

// Runs orvell with the temporary folder pointing at `tmp`, so the default log lands there.
orvell_run run_orvell(const scratch_dir& tmp, const std::vector<std::string>& args,
                      std::vector<std::string> extra_env = {}) {
  std::vector<std::string> env = testsupport::base_environment();
  env.push_back("QVC_TEMP_DIR=" + tmp.path);
  for (auto& e : extra_env) env.push_back(e);
  orvell_run r;
  r.run = testsupport::run_program(kOrvell, args, env);
  r.log_path = tmp.file("qvcprogress05.log");
  r.log = read_lines(r.log_path);
  return r;
}

int index_of(const std::vector<std::string>& lines, const std::string& prefix) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind(prefix, 0) == 0) return (int)i;
  return -1;
}

TEST(OrvellRun, ProgramNameOnlyGivesUsageAndCodeThree) {
  scratch_dir tmp;
  orvell_run r = run_orvell(tmp, {});
  EXPECT_EQ(r.run.exit_code, 3);
  EXPECT_NE(r.run.out.find("  Usage - orvell 4x-partname UGII-filename\n"), std::string::npos);
  ASSERT_TRUE(testsupport::file_exists(r.log_path)) << "default progress file not created";
  ASSERT_GE(r.log.size(), 2u);
  EXPECT_TRUE(has_line(r.log, "Program code CTR4XQ05UG version 28.1.001"));
  EXPECT_EQ(r.log.back(), "REZUR->NX returning completion code 3");
}

TEST(OrvellRun, ProgressFileThatCannotBeOpenedGivesCodeThreeAndNoLog) {
  scratch_dir tmp;
  std::string bad = tmp.file("no/such/folder/run.log");
  orvell_run r = run_orvell(tmp, {"in_pd", "out.prt", "progress_file", bad});
  EXPECT_EQ(r.run.exit_code, 3);
  EXPECT_FALSE(testsupport::file_exists(bad));
  EXPECT_FALSE(testsupport::file_exists(r.log_path));
  EXPECT_NE(r.run.out.find("Failed To Open New Progress File\n"), std::string::npos);
  EXPECT_NE(r.run.out.find("Check permissions on file [" + bad + "]\n"), std::string::npos);
}

// An input that cannot be read as a REZUR part: the run reaches its end (code 0), confirms
// the read error (1), writes no part, and the reader's first error is in the run log as well
// as on the screen. A REZUR part that reads but holds no entity is "nothing read" (14).
TEST(OrvellRun, InputThatCannotBeReadConfirmsOneWithItsErrorInTheLog) {
  const std::string not_rezur = "    Error - Part selected is not a REZUR Parts";
  const std::string bad_format = "  Error in format of REZUR part";
  rezur_fixture::part header_only;
  header_only.model.push_back(rezur_fixture::part_header());
  const std::vector<unsigned char> no_entities = rezur_fixture::build_pd(header_only);
  struct input_case {
    const char* what;
    bool folder;
    std::vector<unsigned char> pd;  // bytes of <folder>/_pd (none when empty)
    std::string error;              // "" for none
    const char* confirm;
  } cases[] = {
      {"missing", false, {}, not_rezur, "1"},
      {"empty folder", true, {}, not_rezur, "1"},
      {"part file of junk", true, {'j', 'u', 'n', 'k', '\n'}, bad_format, "1"},
      {"part without entities", true, no_entities, "", "14"},
  };
  for (const input_case& c : cases) {
    SCOPED_TRACE(c.what);
    scratch_dir tmp;
    const std::string input = tmp.file("part");
    if (c.folder && c.pd.empty()) std::filesystem::create_directory(input);
    if (!c.pd.empty()) {
      ASSERT_EQ(rezur_fixture::write_part_folder(input, c.pd), 0);
    }
    orvell_run r = run_orvell(tmp, {input, tmp.file("out.prt"), "confirm", "1"}, {"TEMP=" + tmp.path});
    EXPECT_EQ(r.run.exit_code, 0);
    if (!c.error.empty()) {
      EXPECT_NE(r.run.out.find(c.error + "\n"), std::string::npos) << r.run.out;
      EXPECT_TRUE(has_line(r.log, c.error)) << read_file(r.log_path);
    } else {
      EXPECT_FALSE(testsupport::any_line_contains(r.log, "Error")) << read_file(r.log_path);
    }
    EXPECT_EQ(read_lines(tmp.file("qv_confirm1")), std::vector<std::string>{c.confirm});
    EXPECT_FALSE(testsupport::file_exists(tmp.file("out.prt")));
    ASSERT_FALSE(r.log.empty());
    EXPECT_EQ(r.log.back(), "REZUR->NX returning completion code 0");
  }
}

TEST(OrvellRun, PlainLogHasHeaderInputsAndCompletionLine) {
  scratch_dir tmp;
  std::string part = std::string(CAD_TESTDATA_DIR) + "/sample/bracket";
  std::string out = tmp.file("bracket.prt");
  orvell_run r = run_orvell(tmp, {part, out});
  // The sample reads and the NX write leg writes it whole.
  EXPECT_EQ(r.run.exit_code, 0);
  int title = index_of(r.log, "  * REZUR - Siemens NX(2506) ");
  ASSERT_GE(title, 2) << read_file(r.log_path);
  // The frame: border, framed lines ending in the border's last column, border.
  const std::string& border = r.log[title + 1];
  EXPECT_EQ(border.find_first_not_of('*', 2), std::string::npos);
  EXPECT_EQ(r.log[title].size(), border.size());
  EXPECT_EQ(r.log[title].back(), '*');
  EXPECT_TRUE(has_line(r.log, "  Input "));
  EXPECT_TRUE(has_line(r.log, "    REZUR Part    : " + part));
  EXPECT_TRUE(has_line(r.log, "    NX Part       : " + out));
  EXPECT_TRUE(has_line(r.log, "    Progress File : " + r.log_path));
  EXPECT_TRUE(has_line(r.log, "design entity miptr 1 gco id 0 layer 0 read"));
  EXPECT_TRUE(testsupport::any_line_contains(r.log, "INFO : gco id 1 NX id "));
  // The point's colour goes through the palette (its number is the palette's).
  EXPECT_TRUE(testsupport::any_line_contains(r.log, "INFO : gco id 1 NX id "));
  EXPECT_TRUE(testsupport::any_line_contains(r.log, " Type 2 Colour "));
  EXPECT_TRUE(testsupport::any_line_contains(r.log, " ent type point"));
  EXPECT_TRUE(testsupport::any_line_contains(r.log, "  * Siemens NX(2506) file successfully created"));
  EXPECT_TRUE(testsupport::file_exists(out));
  EXPECT_EQ(r.log.back(), "REZUR->NX returning completion code 0");
}

TEST(OrvellRun, ClassifiedLogLeadsEveryLineWithItsClass) {
  scratch_dir tmp;
  std::string part = std::string(CAD_TESTDATA_DIR) + "/sample/bracket";
  orvell_run r = run_orvell(tmp, {part, tmp.file("o.prt"), "classify"});
  EXPECT_EQ(r.run.exit_code, 0);
  EXPECT_TRUE(has_line(r.log, "HDR :   Input ")) << read_file(r.log_path);
  // The write leg's markers give way to the class prefixes.
  EXPECT_GE(index_of(r.log, "WRITE: Processing Gco id 1 C4X miptr 2 type 1 "), 0) << read_file(r.log_path);
  EXPECT_TRUE(testsupport::any_line_contains(r.log, "WRITE: gco id 1 NX id "));
  ASSERT_FALSE(r.log.empty());
  EXPECT_EQ(r.log.back(), "INFO : REZUR->NX returning completion code 0");
}

TEST(OrvellRun, XmlLogIsWellFormedWithAwkwardNames) {
  scratch_dir tmp;
  std::string part = std::string(CAD_TESTDATA_DIR) + "/sample/bracket";
  std::string out = tmp.file("a<b&\"c'.prt");
  orvell_run r = run_orvell(tmp, {part, out, "progress_xml"});
  EXPECT_EQ(r.run.exit_code, 0);
  std::string doc = read_file(r.log_path);
  std::vector<std::string> elements, texts;
  std::vector<std::map<std::string, std::string>> attrs;
  ASSERT_EQ(testsupport::parse_xml(doc, &elements, &texts, &attrs), "") << doc;
  ASSERT_FALSE(elements.empty());
  EXPECT_EQ(elements[0], "qv_progress");
  int header = -1, read_leg = -1, write_leg = -1;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (elements[i] == "qv_header" && header < 0) header = (int)i;
    if (elements[i] == "qv_read_leg") read_leg = (int)i;
    if (elements[i] == "qv_write_leg") write_leg = (int)i;
  }
  ASSERT_GE(header, 0);
  ASSERT_GT(read_leg, header);
  ASSERT_GT(write_leg, read_leg);
  EXPECT_EQ(attrs[read_leg]["Name"], "REZUR");
  EXPECT_EQ(attrs[read_leg]["Version"], "28.1.001");
  EXPECT_EQ(attrs[write_leg]["Name"], "NX");
  EXPECT_EQ(attrs[header]["Translator"].rfind("REZUR - Siemens NX(2506) ", 0), 0u);
  bool output_named = false;
  for (const auto& t : texts)
    if (t.find("NX Part") != std::string::npos && t.find(out) != std::string::npos) output_named = true;
  EXPECT_TRUE(output_named) << "the output name does not come back unchanged";
  // The completion line needs an open section, and none is open at the end.
  EXPECT_EQ(doc.find("returning completion code"), std::string::npos);
}

TEST(OrvellRun, QuietDropsTheWriteLegElement) {
  scratch_dir tmp;
  orvell_run r = run_orvell(tmp, {tmp.file("missing"), tmp.file("o.prt"), "progress_xml", "quiet"});
  EXPECT_EQ(r.run.exit_code, 0);
  std::string doc = read_file(r.log_path);
  ASSERT_EQ(testsupport::parse_xml(doc), "") << doc;
  EXPECT_NE(doc.find("<qv_read_leg"), std::string::npos);
  EXPECT_EQ(doc.find("<qv_write_leg"), std::string::npos);
}

TEST(OrvellRun, AppendToMissingLogFailsWithCodeThree) {
  scratch_dir tmp;
  std::string missing = tmp.file("gone.log");
  orvell_run r = run_orvell(tmp, {"a_pd", "b.prt", "append_progress_file", missing});
  EXPECT_EQ(r.run.exit_code, 3);
  EXPECT_NE(r.run.out.find("Failed To Append Progress File [" + missing + "] (dosnt exists)\n"),
            std::string::npos);
  EXPECT_FALSE(testsupport::file_exists(missing));
}

TEST(OrvellRun, AppendKeepsTheEarlierLog) {
  scratch_dir tmp;
  std::string log = tmp.file("kept.log");
  testsupport::write_file(log, "earlier run\n");
  orvell_run r = run_orvell(tmp, {tmp.file("missing"), "b.prt", "append_progress_file", log});
  EXPECT_EQ(r.run.exit_code, 0);
  std::vector<std::string> lines = read_lines(log);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front(), "earlier run");
  EXPECT_EQ(lines.back(), "REZUR->NX returning completion code 0");
}

}  // namespace
