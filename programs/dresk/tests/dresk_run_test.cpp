// Runs the built dresk and reads what it wrote: exit code, screen, run log, confirm file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_writer.h"
#include "gco/records/dimension2.h"
#include "gco/records/view.h"
#include "gco/records/point.h"
#include "gco/records/drawing.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/string.h"
#include "gco/typed_attributes.h"
#include "support/fixtures.h"
#include "testsupport/test_support.h"

using testsupport::file_exists;
using testsupport::has_line;
using testsupport::program_run;
using testsupport::read_file;
using testsupport::read_lines;
using testsupport::scratch_dir;
using testsupport::write_file;

namespace {

const std::string kDresk = std::string(CAD_BIN_DIR) + "/dresk";
const std::string kGcoFile = std::string(CAD_TESTDATA_DIR) + "/fuzz/gco_reader/every_type.gco";
// Curves only: a write that starts no solid process, whose own progress would join the log.
const std::string kCurvesFile = std::string(CAD_TESTDATA_DIR) + "/fuzz/gco_to_ps/curves.gco";

struct dresk_run {
  program_run run;
  std::string log_path;
  std::vector<std::string> log;
};

// Runs dresk with the temporary folders pointing at `tmp`, so the default log and the
// confirm files land there.
dresk_run run_dresk(const scratch_dir& tmp, const std::vector<std::string>& args,
                    const std::vector<std::string>& extra_env = {}) {
  const std::vector<std::string> env = testsupport::scratch_environment(tmp.path, extra_env);
  dresk_run r;
  r.run = testsupport::run_program(kDresk, args, env, tmp.path);  // relative names land in tmp
  r.log_path = tmp.file("qvcprogressa5.log");
  r.log = read_lines(r.log_path);
  return r;
}

std::vector<std::string> xml_elements(const std::string& doc,
                                      std::vector<std::map<std::string, std::string>>* attrs = nullptr) {
  std::vector<std::string> elements, texts;
  std::vector<std::map<std::string, std::string>> a;
  std::string err = testsupport::parse_xml(doc, &elements, &texts, &a);
  EXPECT_EQ(err, "") << doc;
  if (attrs) *attrs = a;
  return elements;
}

int count_of(const std::vector<std::string>& v, const std::string& s) {
  int n = 0;
  for (const auto& x : v) n += x == s;
  return n;
}

TEST(DreskRun, TooFewArgumentsPrintUsageAndEndWithThree) {
  scratch_dir tmp;
  dresk_run r = run_dresk(tmp, {"in.gco"});
  EXPECT_EQ(r.run.exit_code, 3);
  EXPECT_EQ(r.run.out.find("  Usage - dresk gco_file_name NX-filename\n  e.g. dresk gco_data nx_file\n"),
            0u) << r.run.out;
  ASSERT_TRUE(file_exists(r.log_path));
  EXPECT_TRUE(testsupport::any_line_contains(r.log, "GCO->NX returning completion code 3"));
  // "confirm" without a number behind it names no confirm file.
  dresk_run c = run_dresk(tmp, {"confirm"});
  EXPECT_EQ(c.run.exit_code, 3);
  EXPECT_FALSE(file_exists(tmp.file("qv_confirm1")));
}

TEST(DreskRun, UnopenableLogWithConfirmEndsWithThreeAndThirteen) {
  scratch_dir tmp;
  std::string bad = tmp.file("no/such/folder/run.log");
  dresk_run r = run_dresk(tmp, {"in.gco", "out.prt", "progress_file", bad, "confirm", "5"});
  EXPECT_EQ(r.run.exit_code, 3);
  EXPECT_FALSE(file_exists(bad));
  EXPECT_FALSE(file_exists(r.log_path));
  EXPECT_NE(r.run.out.find("Failed To Open New Progress File\n"), std::string::npos) << r.run.out;
  EXPECT_EQ(read_lines(tmp.file("qv_confirm5")), std::vector<std::string>{"13,out.prt"});
}

TEST(DreskRun, MissingGcoFileEndsWithFourAndFourteen) {
  scratch_dir tmp;
  dresk_run r = run_dresk(tmp, {tmp.file("missing.gco"), "out.prt", "confirm", "3"});
  EXPECT_EQ(r.run.exit_code, 4);
  std::string log = read_file(r.log_path);
  EXPECT_NE(log.find(tmp.file("missing.gco")), std::string::npos) << log;
  EXPECT_TRUE(has_line(r.log, "No entities found"));
  EXPECT_FALSE(testsupport::any_line_contains(r.log, "put_UG_gco_block"));
  EXPECT_EQ(r.log.back(), "GCO->NX returning completion code 4");
  EXPECT_EQ(read_lines(tmp.file("qv_confirm3")), std::vector<std::string>{"14,out.prt"});
}

TEST(DreskRun, ReadableFileReachesTheWriteLeg) {
  scratch_dir tmp;
  dresk_run r = run_dresk(tmp, {kGcoFile, "out.prt", "confirm", "2", "CONFIRM", "2"});
  // The file's dittos place no detail (one names a conic, one holds no record): each fails
  // alone, the part is written, and the failures make the completion code 1.
  EXPECT_EQ(r.run.exit_code, 1);
  EXPECT_TRUE(has_line(r.log, "    GCO File      : " + kGcoFile));
  EXPECT_TRUE(has_line(r.log, "    NX Part       : out.prt"));
  EXPECT_TRUE(testsupport::any_line_contains(r.log, "* GCO - Siemens NX(2506) "));
  EXPECT_TRUE(testsupport::any_line_contains(r.log, "| confirm       | ON                 |"));
  EXPECT_TRUE(testsupport::any_line_contains(r.log, "  Bsolids       1"));
  EXPECT_TRUE(has_line(r.log, "ERROR : gco id 1 of ditto 73 is not a detail - ditto not written"));
  EXPECT_TRUE(has_line(r.log, "ERROR : Error - Ditto id 73 not found in parts list"));
  EXPECT_TRUE(has_line(r.log, "ERROR : gco id 74 holds no ditto record"));
  EXPECT_TRUE(testsupport::any_line_contains(r.log, "* Incomplete Siemens NX(2506) file created *"));
  EXPECT_TRUE(file_exists(tmp.file("out.prt")));
  EXPECT_EQ(r.log.back(), "GCO->NX returning completion code 1");
  EXPECT_EQ(read_lines(tmp.file("qv_confirm2")), std::vector<std::string>{"2,out.prt"});
}

// Curves only: the part is created, saved and opens again with the curves the curve writers
// made; its stray drawing entity makes the code 1.
TEST(DreskRun, CurvesMakeASavedPartThatOpensAgain) {
  scratch_dir tmp;
  const std::string curves = std::string(CAD_TESTDATA_DIR) + "/fuzz/gco_to_ps/curves.gco";
  dresk_run r = run_dresk(tmp, {curves, tmp.file("part"), "confirm", "4"});
  EXPECT_EQ(r.run.exit_code, 1) << read_file(r.log_path);
  EXPECT_TRUE(has_line(r.log, "Unigraphics release NX V2506"));
  // NX's standard TFR-ISO view takes the layout.
  EXPECT_FALSE(testsupport::any_line_contains(r.log, "from uc6460")) << read_file(r.log_path);
  EXPECT_TRUE(testsupport::any_line_contains(r.log, "INFO : Part " + tmp.file("part.prt") +
                                                        " successfully opened - Part tag "));
  EXPECT_TRUE(testsupport::any_line_contains(r.log, " Type 2 Colour 1 ent type point"));
  EXPECT_TRUE(testsupport::any_line_contains(r.log, " Type 5 Colour 1 ent type conic"));
  EXPECT_TRUE(testsupport::any_line_contains(r.log, " Type 9 Colour 1 ent type curve"));
  EXPECT_FALSE(testsupport::any_line_contains(r.log, "ERROR : Error in NX write on gco id "));
  EXPECT_FALSE(testsupport::any_line_contains(r.log, "not available in this build"));
  // Its drawing entity names no drawing: the write is incomplete.
  EXPECT_TRUE(has_line(r.log, "Error - Cannot find Drawing for Entity 5"));
  EXPECT_TRUE(has_line(r.log, "  * Incomplete Siemens NX(2506) file created *"));
  EXPECT_EQ(r.log.back(), "GCO->NX returning completion code 1");
  EXPECT_EQ(read_lines(tmp.file("qv_confirm4")), std::vector<std::string>{"2," + tmp.file("part")});
  std::vector<nxk_prt_record> records;
  std::string fault;
  ASSERT_EQ(nxk_read_part_file(tmp.file("part.prt").c_str(), &records, &fault), 0) << fault;
  EXPECT_EQ(records.back().kind, "END");
  int points = 0, splines = 0;
  for (const nxk_prt_record& rec : records) {
    if (rec.kind != "O") continue;
    points += rec.fields.at(1) == "2";
    splines += rec.fields.at(1) == "9";
  }
  EXPECT_EQ(points, 1);
  EXPECT_GE(splines, 4);
}

// The file written is the name with ".prt" (exact case) added where it lacks it; the run
// header, the banner and the confirm line repeat the name as given, as callers parse it.
TEST(DreskRun, ATargetWithoutPrtWritesThatFileAndConfirmsTheNameGiven) {
  const std::string bracket = std::string(CAD_TESTDATA_DIR) + "/fuzz/gco_to_ps/bracket.gco";
  struct name_case {
    const char* given;
    const char* written;
  } cases[] = {{"part", "part.prt"}, {"part.prt", "part.prt"}, {"part.PRT", "part.PRT.prt"}};
  for (const name_case& c : cases) {
    SCOPED_TRACE(c.given);
    scratch_dir tmp;
    const std::string given = tmp.file(c.given);
    dresk_run r = run_dresk(tmp, {bracket, given, "confirm", "1"});
    EXPECT_EQ(r.run.exit_code, 0) << read_file(r.log_path);
    EXPECT_EQ(testsupport::folder_names(tmp.path),
              (std::vector<std::string>{c.written, "qv_confirm1", "qvcprogressa5.log"}));
    EXPECT_EQ(read_lines(tmp.file("qv_confirm1")), std::vector<std::string>{"0," + given});
    EXPECT_TRUE(has_line(r.log, "    NX Part       : " + given));
    const auto banner = std::find(r.log.begin(), r.log.end(), "  * Siemens NX(2506) file successfully created *");
    ASSERT_NE(banner, r.log.end()) << read_file(r.log_path);
    ASSERT_NE(banner + 1, r.log.end());
    EXPECT_EQ(banner[1].rfind("  * " + given + " ", 0), 0u) << banner[1];
    ASSERT_FALSE(r.log.empty());
    EXPECT_EQ(r.log.back(), "GCO->NX returning completion code 0");
  }
}

// What a run log says of the read: the entities read whole (the read-leg lines from gco id 0
// on), those of them the entity table counts, and the table's Total column summed.
struct read_report {
  int read_whole = 0, reportable = 0, listed = 0;
};

read_report report_of(const std::vector<std::string>& log) {
  read_report rr;
  bool in_list = false;
  int rules = 0;
  for (const auto& l : log) {
    int id = -1;
    if (std::sscanf(l.c_str(), "gco id %d - ", &id) == 1 && id == rr.read_whole) {
      ++rr.read_whole;
      // The entity table leaves out empty slots and the design entity.
      if (l.find(" - redundant ") == std::string::npos && l.find(" - design ") == std::string::npos)
        ++rr.reportable;
    }
    if (l.rfind("  -----------  -------", 0) == 0) {
      in_list = ++rules == 1;
      continue;
    }
    int total = 0;  // the Total column of the entity table
    if (in_list && l.size() > 15 && std::sscanf(l.c_str() + 15, "%d", &total) == 1) rr.listed += total;
  }
  return rr;
}

TEST(DreskRun, TruncatedFileKeepsWholeEntitiesAndReportsTheRead) {
  scratch_dir tmp;
  std::string whole = read_file(kGcoFile);
  for (size_t cut : {whole.size() / 2, whole.size() / 3, whole.size() - 10}) {
    write_file(tmp.file("cut.gco"), whole.substr(0, cut));
    std::remove(tmp.file("qv_confirm1").c_str());
    dresk_run r = run_dresk(tmp, {tmp.file("cut.gco"), "out.prt", "confirm", "1"});
    EXPECT_EQ(r.run.exit_code, 1);
    read_report rr = report_of(r.log);
    EXPECT_GT(rr.read_whole, 0) << cut;
    EXPECT_EQ(rr.listed, rr.reportable) << cut << "\n" << read_file(r.log_path);
    // The write leg's failure decides the confirm code; the read status was set too.
    EXPECT_EQ(read_lines(tmp.file("qv_confirm1")), std::vector<std::string>{"2,out.prt"});
  }
}

// A GCO file that can be read only once, as a named pipe or a shell's process substitution
// gives it: the entities read whole before the cut still reach the report and the write leg.
TEST(DreskRun, TruncatedFileFromAPipeKeepsItsWholeEntities) {
  scratch_dir tmp;
  const std::string whole = read_file(kGcoFile);
  const std::string cut = whole.substr(0, whole.size() / 2);
  const std::string pipe = tmp.file("cut.gco");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::signal(SIGPIPE, SIG_IGN);
  std::atomic<bool> done{false};
  // The first reader to open the pipe gets the bytes; any later one an empty file.
  std::thread writer([&] {
    bool sent = false;
    while (!done) {
      int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      if (!sent) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        for (size_t at = 0; at < cut.size();) {
          ssize_t n = ::write(fd, cut.data() + at, cut.size() - at);
          if (n <= 0) break;
          at += static_cast<size_t>(n);
        }
        sent = true;
      }
      ::close(fd);
    }
  });
  dresk_run r = run_dresk(tmp, {pipe, "out.prt", "confirm", "1"});
  done = true;
  writer.join();
  EXPECT_EQ(r.run.exit_code, 1) << read_file(r.log_path);
  read_report rr = report_of(r.log);
  EXPECT_GT(rr.read_whole, 0);
  EXPECT_GT(rr.reportable, 0);
  EXPECT_EQ(rr.listed, rr.reportable) << read_file(r.log_path);
  EXPECT_FALSE(has_line(r.log, "No entities found"));
  EXPECT_EQ(r.log.back(), "GCO->NX returning completion code 1");
  EXPECT_EQ(read_lines(tmp.file("qv_confirm1")), std::vector<std::string>{"2,out.prt"});
}

TEST(DreskRun, QuietXmlKeepsOnlyTheWriteLegElements) {
  scratch_dir tmp;
  dresk_run r = run_dresk(tmp, {kCurvesFile, "o.prt", "progress_xml", "quiet"});
  std::string doc = read_file(r.log_path);
  std::vector<std::map<std::string, std::string>> attrs;
  std::vector<std::string> el = xml_elements(doc, &attrs);
  ASSERT_FALSE(el.empty());
  EXPECT_EQ(el[0], "qv_progress");
  EXPECT_EQ(count_of(el, "qv_header"), 0);
  EXPECT_EQ(count_of(el, "qv_read_leg"), 0);
  ASSERT_EQ(count_of(el, "qv_write_leg"), 1);
  for (size_t i = 0; i < el.size(); ++i) {
    if (el[i] == "qv_write_leg") {
      EXPECT_EQ(attrs[i]["Name"], "NX");
    }
  }
  EXPECT_NE(doc.find("</qv_progress>"), std::string::npos);
}

TEST(DreskRun, XmlLogHasHeaderReadAndWriteLegs) {
  scratch_dir tmp;
  dresk_run r = run_dresk(tmp, {kCurvesFile, "o.prt", "progress_xml"});
  std::vector<std::map<std::string, std::string>> attrs;
  std::vector<std::string> el = xml_elements(read_file(r.log_path), &attrs);
  int header = -1, read_leg = -1, write_leg = -1;
  for (size_t i = 0; i < el.size(); ++i) {
    if (el[i] == "qv_header") header = (int)i;
    if (el[i] == "qv_read_leg") read_leg = (int)i;
    if (el[i] == "qv_write_leg") write_leg = (int)i;
  }
  ASSERT_GE(header, 0);
  ASSERT_GT(read_leg, header);
  ASSERT_GT(write_leg, read_leg);
  EXPECT_EQ(attrs[read_leg]["Name"], "GCO");
  EXPECT_EQ(attrs[read_leg]["Version"], "28.1.001");
  EXPECT_EQ(attrs[header]["Translator"].rfind("GCO - Siemens NX(2506) ", 0), 0u);
}

TEST(DreskRun, NoFooterDropsTheCompletionLineOnly) {
  scratch_dir tmp;
  dresk_run r = run_dresk(tmp, {tmp.file("missing.gco"), "out.prt", "nofooter"});
  EXPECT_EQ(r.run.exit_code, 4);
  EXPECT_FALSE(testsupport::any_line_contains(r.log, "returning completion code"));
  EXPECT_TRUE(has_line(r.log, "No entities found"));
}

TEST(DreskRun, AppendProgressFileAppendsAndLeavesTheDocumentOpen) {
  scratch_dir tmp;
  std::string log = tmp.file("mine.log");
  write_file(log, "<?xml version=\"1.0\" ?>\n<qv_progress>\n<qv_info> earlier run </qv_info>\n");
  dresk_run r = run_dresk(tmp, {tmp.file("missing.gco"), "out.prt", "progress_xml",
                                "append_progress_file", log});
  EXPECT_EQ(r.run.exit_code, 4);
  std::string doc = read_file(log);
  EXPECT_EQ(doc.rfind("<?xml version=\"1.0\" ?>\n<qv_progress>\n<qv_info> earlier run </qv_info>\n", 0),
            0u);
  EXPECT_EQ(doc.find("</qv_progress>"), std::string::npos);
  EXPECT_NE(doc.find("<qv_options "), std::string::npos);
  // Closed by hand, the appended document is well formed.
  xml_elements(doc + "</qv_progress>\n");

  dresk_run missing = run_dresk(tmp, {"in.gco", "out.prt", "append_progress_file",
                                      tmp.file("none.log"), "confirm", "8"});
  EXPECT_EQ(missing.run.exit_code, 3);
  EXPECT_NE(missing.run.out.find("(dosnt exists)"), std::string::npos);
  EXPECT_EQ(read_lines(tmp.file("qv_confirm8")), std::vector<std::string>{"13,out.prt"});
}

TEST(DreskRun, ProgressNoneWritesNothingButTheLogFile) {
  scratch_dir tmp;
  dresk_run r = run_dresk(tmp, {tmp.file("missing.gco"), "out.prt"}, {"QV_PROGRESS=NONE"});
  EXPECT_EQ(r.run.exit_code, 4);
  EXPECT_TRUE(file_exists(r.log_path));
  for (const auto& l : r.log) {
    EXPECT_EQ(l.find('|'), std::string::npos) << l;
    EXPECT_EQ(l.find("completion code"), std::string::npos) << l;
    EXPECT_EQ(l.find("List of entities"), std::string::npos) << l;
    EXPECT_EQ(l.find("Translator Version"), std::string::npos) << l;
  }
}

TEST(DreskRun, OptionsFileFolderComesFirstAndTheCommandLineWins) {
  scratch_dir tmp, cfg;
  write_file(cfg.file("qv_cfile.5a"), "* site options\nnofooter\nconfirm 9\nunits inches\n");
  dresk_run r = run_dresk(tmp, {tmp.file("missing.gco"), "out.prt", "QV_CFILE", cfg.path, "footer"});
  EXPECT_EQ(r.run.exit_code, 4);
  EXPECT_EQ(r.log.back(), "GCO->NX returning completion code 4");
  EXPECT_TRUE(testsupport::any_line_contains(r.log, "| units         | 25.4 "));
  EXPECT_EQ(read_lines(tmp.file("qv_confirm9")), std::vector<std::string>{"14,out.prt"});
}

TEST(DreskRun, KeywordErrorReachesTheConfirmLineNotTheCode) {
  scratch_dir tmp;
  dresk_run r = run_dresk(tmp, {tmp.file("missing.gco"), "out.prt", "confirm", "4", "stroke_pmi",
                                "mask", tmp.file("none.msk"), "units"});
  EXPECT_EQ(r.run.exit_code, 4);
  EXPECT_NE(r.run.out.find("Error - Units option specified but no value supplied\n"), std::string::npos);
  EXPECT_NE(r.run.out.find("    Mask file defined - cannot be opened => " + tmp.file("none.msk")),
            std::string::npos);
  // An empty block has no annotation to stroke.
  EXPECT_FALSE(testsupport::any_line_contains(r.log, "PMI has been stroked"));
  // No entities overrides the keyword error's read status.
  EXPECT_EQ(read_lines(tmp.file("qv_confirm4")), std::vector<std::string>{"14,out.prt"});
}

// A GCO file of one model note "PMI" (built-in font) at slot 0 whose id is 40.
void write_annotation_file(const std::string& path) {
  gco_block b;
  ASSERT_EQ(grow_gco_block(&b, 1), 0);
  b.count = 1;
  b.slots[0].id = 40;
  b.slots[0].header = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
  gco::dimension2* d = create_dimension2(0);
  d->dim_type = 9;
  d->picture_number = 3;
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  for (int i = 0; i < 3; ++i) t->orient[i][i] = 1.0;
  t->nlines = 1;
  gco::stxt* s = create_dim2_text(0);
  const int32_t codes[3] = {'P', 'M', 'I'};
  set_stxt_codes(s, 3, codes);
  s->nline = 1;
  s->params.height = 3.5;
  s->params.width = 3.0;
  s->params.line_spacing = 1.5;
  s->params.inter_char_spacing = 1.3;
  append_dim2_stxt(t, s);
  append_dim2_text(d, t);
  b.slots[0].record = d;
  ASSERT_EQ(write_gco_file(path.c_str(), 2, b.slots, b.count), 0);
  release_scratch_block(&b);
}

// pp_pmi and stroke_pmi check and stroke the annotations after the read and before the
// write leg; dresk gives no input name, so no pass file is written beside the input.
TEST(DreskRun, PmiKeywordsStrokeAnnotationsBeforeTheWriteLeg) {
  scratch_dir tmp;
  const std::string gco = tmp.file("note.gco");
  write_annotation_file(gco);
  dresk_run r = run_dresk(tmp, {gco, "out.prt", "pp_pmi", "stroke_pmi", "confirm", "6"});
  EXPECT_EQ(r.run.exit_code, 0) << read_file(r.log_path);
  size_t stroked = r.log.size(), writer = r.log.size();
  for (size_t i = 0; i < r.log.size(); ++i) {
    if (r.log[i] == "INFO : PMI has been stroked") stroked = i;
    if (writer == r.log.size() && r.log[i].rfind("INFO : Processing Gco id 0 ", 0) == 0) writer = i;
  }
  ASSERT_LT(stroked, r.log.size());
  EXPECT_LT(stroked, writer);
  EXPECT_TRUE(testsupport::any_line_contains(r.log, "gco id 0 - "));
  EXPECT_FALSE(file_exists(gco + ".pp"));
  EXPECT_FALSE(file_exists(gco + ".stroked"));
  EXPECT_TRUE(file_exists(tmp.file("out.prt")));  // an empty part: no entity writer is built
  EXPECT_EQ(read_lines(tmp.file("qv_confirm6")), std::vector<std::string>{"0,out.prt"});
  dresk_run plain = run_dresk(tmp, {gco, "out.prt"});
  EXPECT_FALSE(testsupport::any_line_contains(plain.log, "PMI has been stroked"));
}

// The PMI text frame classes are in dresk's dynamic symbol table for programs that load it.
TEST(DreskRun, FrameClassMembersAreExported) {
  const program_run which =
      testsupport::run_program("/bin/sh", {"-c", "command -v nm"}, testsupport::base_environment());
  if (which.exit_code != 0) GTEST_SKIP() << "nm is not installed";
  const program_run nm = testsupport::run_program("/bin/sh", {"-c", "nm -DC \"$0\"", kDresk},
                                                  testsupport::base_environment());
  ASSERT_EQ(nm.exit_code, 0) << nm.err;
  for (const char* member :
       {"PMITessFrame_GCO::PMITessFrame_GCO(PMIAttrGeneric const*)", "PMITessFrame_GCO::~PMITessFrame_GCO()",
        "PMITessFrame_GCO::_getPolylineForGcoChar(", "PMITessFrame_GCO::_getPolylineForSymbol2(",
        "PMITessFrame_GCO::_getPolylineForUTF8(", "PMITessNoteFrame_GCO::createPolylines(",
        "PMITessNoteFrame_GCO::PMITessNoteFrame_GCO(PMIAttrNote const&)",
        "PMITessNoteFrame_GCO::operator=(PMITessNoteFrame_GCO const&)", "vtable for PMITessFrame_GCO",
        "vtable for PMITessNoteFrame_GCO", "typeinfo for PMITessNoteFrame_GCO"})
    EXPECT_NE(nm.out.find(member), std::string::npos) << member;
}

}  // namespace

namespace {

// A GCO file of the unit cube with a TAG, a face colour and a density on the solid.
std::string write_box_file(const scratch_dir& tmp) {
  gco_block b;
  const fixtures::cube_ids cube = fixtures::add_cube(&b);
  add_tag_attr(&b, cube.solid, "BOX 1");
  const double density = 7.85e-6;
  add_double_arr_attribute_k_u(&b, cube.solid, 80002, "DENSITY", 1, &density, 'k');
  for (int f : cube.faces) add_colour_attr(&b, f, 5, 42);
  const std::string file = tmp.file("box.gco");
  EXPECT_EQ(write_gco_file(file.c_str(), 0, b.slots, b.count), 0);
  free_gco_block(&b);
  return file;
}

}  // namespace

// kestrow signals its run once it has written part of its output (a replacement file and a
// split piece still under their temporary names): a termination removes them with the
// run's own files; after a kill outright the next run removes the half-written ones.
TEST(DreskRun, KestrowsHalfWrittenOutputGoesWithItsRun) {
  scratch_dir tmp;
  const std::string box = write_box_file(tmp);
  std::filesystem::create_directories(tmp.file("bin"));
  write_file(tmp.file("bin/kestrow371"),
             "#!/bin/sh\n"
             ": > \"$2.xmt_txt.$$.Ab12cd.tmp\"\n"
             ": > \"$2-01.xmt_txt.$$.Cd34ef.tmp\"\n"
             "kill -$FAKE_SIG $PPID\n"
             "[ \"$FAKE_SIG\" = KILL ] && exit 0\n"
             "exec sleep 10\n");
  ASSERT_EQ(chmod(tmp.file("bin/kestrow371").c_str(), 0755), 0);
  auto solid_files = [&] {
    std::vector<std::string> names;
    for (const std::string& n : testsupport::folder_names(tmp.path))  // the temporary folder
      if (n.rfind("qvcug", 0) == 0) names.push_back(n);
    return names;
  };
  auto with_sig = [&](const char* sig) {
    return std::vector<std::string>{"QVC_LOAD_LIB=" + tmp.file("bin"), std::string("FAKE_SIG=") + sig};
  };
  run_dresk(tmp, {box, tmp.file("box")}, with_sig("TERM"));
  EXPECT_EQ(solid_files(), std::vector<std::string>{});

  run_dresk(tmp, {box, tmp.file("box")}, with_sig("KILL"));
  int half = 0;
  for (const std::string& n : solid_files()) half += n.size() > 4 && n.compare(n.size() - 4, 4, ".tmp") == 0;
  EXPECT_EQ(half, 2);
  // The next run, with the built kestrow, removes them.
  run_dresk(tmp, {box, tmp.file("box")}, {"QVC_LOAD_LIB=" + std::string(CAD_BIN_DIR)});
  for (const std::string& n : solid_files()) EXPECT_NE(n.compare(n.size() - 4, 4, ".tmp"), 0) << n;
}

TEST(DreskRun, AGcoBoxBecomesOneNamedColouredDenseSolidBody) {
  scratch_dir tmp;
  const std::string box = write_box_file(tmp);
  dresk_run r = run_dresk(tmp, {box, tmp.file("box"), "write_names"},
                          {"QVC_LOAD_LIB=" + std::string(CAD_BIN_DIR), "QVC_TEMP_DIR=" + tmp.path});
  const std::string log = read_file(r.log_path);
  EXPECT_TRUE(testsupport::any_line_contains(r.log, " : Type SOLID BODY : Ident BOX_1 : Colour 42"))
      << log;
  EXPECT_TRUE(testsupport::any_line_contains(r.log, "Solid Processing Summary")) << log;
  EXPECT_FALSE(testsupport::any_line_contains(r.log, "in Importing of")) << log;
  std::vector<nxk_prt_record> records;
  std::string fault;
  ASSERT_EQ(psk_start_session(PSK_ENV_NX), 0);
  const int read = nxk_read_part_file(tmp.file("box.prt").c_str(), &records, &fault);
  psk_stop_session();
  ASSERT_EQ(read, 0) << fault << log;
  int bodies = 0, faces = 0;
  bool named = false, dense = false;
  std::string body_line;
  for (const nxk_prt_record& rec : records) {
    if (rec.kind == "O" && rec.fields.size() > 2 && rec.fields[1] == "70") {
      if (rec.fields[2] == "0") {
        ++bodies;
        for (const std::string& f : rec.fields) {
          body_line += f + " ";
          named = named || f.find("BOX_1") != std::string::npos;
        }
      }
      faces += rec.fields[2] == "2";
    }
    if (rec.kind == "G" && rec.fields.size() > 1 && rec.fields[1] == "BODY") {
      std::string all;
      for (const std::string& f : rec.fields) all += f + " ";
      dense = all.find("0.00785") != std::string::npos && all.find(" 3 ") != std::string::npos;
    }
  }
  EXPECT_EQ(bodies, 1);
  EXPECT_EQ(faces, 6);
  EXPECT_TRUE(named) << body_line;
  EXPECT_TRUE(dense) << read_file(tmp.file("box.prt")).substr(0, 3000);
  // The solid step's temporary files are gone.
  for (const auto& e : std::filesystem::directory_iterator(tmp.path))
    EXPECT_NE(e.path().filename().string().rfind("qvcug", 0), 0u) << e.path();
}

// An open box whose fourth face names a surface that is not in the file: the face is named
// as lost, the five others come into NX as one sheet, and the run confirms the loss.
TEST(DreskRun, AFaceThatCannotBeSeparatedIsALossAndTheOthersAreWritten) {
  scratch_dir tmp;
  const std::string in = std::string(CAD_TESTDATA_DIR) + "/fuzz/gco_to_ps/box_open_bad_surface.gco";
  dresk_run r = run_dresk(tmp, {in, "open.prt", "confirm", "4"}, {"QVC_TEMP_DIR=" + tmp.path});
  const std::string log = read_file(r.log_path);
  EXPECT_EQ(r.run.exit_code, 1) << log;
  EXPECT_EQ(read_lines(tmp.file("qv_confirm4")), std::vector<std::string>{"2,open.prt"});
  EXPECT_EQ(count_of(r.log, "Error : face Original System id 6 of solid Original System id 2 could not be "
                            "separated - left out"),
            1)
      << log;
  std::vector<nxk_prt_record> records;
  std::string fault;
  ASSERT_EQ(psk_start_session(PSK_ENV_NX), 0);
  const int read = nxk_read_part_file(tmp.file("open.prt").c_str(), &records, &fault);
  psk_stop_session();
  ASSERT_EQ(read, 0) << fault << log;
  int bodies = 0, faces = 0;
  for (const nxk_prt_record& rec : records)
    if (rec.kind == "O" && rec.fields.size() > 2 && rec.fields[1] == "70") {
      bodies += rec.fields[2] == "0";
      faces += rec.fields[2] == "2";
    }
  EXPECT_EQ(bodies, 1);
  EXPECT_EQ(faces, 5);
}

namespace {

const uint16_t kAllBits[16] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                               0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

int add_slot(gco_block* b, int type, void* record) {
  if (b->count >= b->capacity) grow_gco_block(b, b->count + 8);
  const int id = b->count++;
  gco_slot& s = b->slots[id];
  s.id = 500 + id;
  s.second_id = -1;
  s.header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'n');
  s.record = record;
  return id;
}

// A GCO file of a point and two drawings, each with a view of the model placed on it.
std::string write_two_drawings_file(const scratch_dir& tmp) {
  gco_block b;
  add_slot(&b, GCO_POINT, create_point(100, 50, 40, 0));
  gco::view_parms parms;
  const char* names[2] = {"Sheet", "Second"};
  const char* views[2] = {"Main", "Side"};
  for (int k = 0; k < 2; ++k) {
    const int d = add_slot(&b, GCO_DRAWING, create_drawing(1000, names[k], 1, 1.0, 0, 0, 420, 297, 1.0, 0,
                                                           nullptr, 256, kAllBits, 256, kAllBits, 0, 0));
    add_slot(&b, GCO_VIEW, create_view(1602, views[k], 2 + k, b.slots[d].id, 20, 20, 200, 150, -1e4, 1e4, 1, 1,
                                       100, 80, nullptr, 256, kAllBits, 256, kAllBits, 0, 0, 0, 0, &parms, 0,
                                       -1, -1));
  }
  const std::string file = tmp.file("dwgs.gco");
  EXPECT_EQ(write_gco_file(file.c_str(), 0, b.slots, b.count), 0);
  free_gco_block(&b);
  return file;
}

// The drawings (their name fields) and the member views of a part file; -1 views when it
// cannot be read.
std::pair<std::vector<std::string>, int> drawings_in(const std::string& file, std::string* fault) {
  std::vector<nxk_prt_record> records;
  std::pair<std::vector<std::string>, int> out{{}, -1};
  if (psk_start_session(PSK_ENV_NX) != 0) return out;
  const int read = nxk_read_part_file(file.c_str(), &records, fault);
  psk_stop_session();
  if (read != 0) return out;
  out.second = 0;
  for (const nxk_prt_record& r : records) {
    if (r.kind == "O" && r.fields.size() > 8 && r.fields[1] == "62") out.first.push_back(r.fields[8]);
    out.second += r.kind == "V" && r.fields.size() > 2 && r.fields[0] == "VIEW" && r.fields[2] == "2";
  }
  return out;
}

}  // namespace

// Master-model mode: each drawing goes with its member view into a drawing part of its own
// as "SHT1" and leaves the master; a refused export keeps the master's drawings and the run
// confirms 2.
TEST(DreskRun, MasterModelMovesEachDrawingIntoAPartOfItsOwn) {
  scratch_dir tmp;
  const std::string gco = write_two_drawings_file(tmp);
  dresk_run r = run_dresk(tmp, {gco, "out.prt", "confirm", "1"}, {"QV_MASTER_MODEL=1", "QVL_DEBUG=1"});
  const std::string log = read_file(r.log_path);
  EXPECT_EQ(r.run.exit_code, 0) << log;
  EXPECT_EQ(read_lines(tmp.file("qv_confirm1")), std::vector<std::string>{"0,out.prt"}) << log;
  EXPECT_TRUE(has_line(r.log, "Return code from process_master_model = 0")) << log;
  EXPECT_TRUE(testsupport::any_line_contains(r.log, "<INFO> - Dwg ('SHEET') => part name = ")) << log;
  EXPECT_TRUE(testsupport::any_line_contains(r.log, "<INFO> - Dwg ('SECOND') => part name = ")) << log;
  std::string fault;
  const auto master = drawings_in(tmp.file("out.prt"), &fault);
  EXPECT_EQ(master.second, 0) << fault;
  EXPECT_TRUE(master.first.empty());
  for (const char* part : {"out_dr01.prt", "out_dr02.prt"}) {
    SCOPED_TRACE(part);
    const auto d = drawings_in(tmp.file(part), &fault);
    EXPECT_EQ(d.first, std::vector<std::string>{"name=SHT1"}) << fault;
    EXPECT_EQ(d.second, 1);
  }

  scratch_dir again;
  const std::string gco2 = write_two_drawings_file(again);
  dresk_run refused = run_dresk(again, {gco2, "out.prt", "confirm", "1"},
                                {"QV_MASTER_MODEL=1", "NXK_FAULTS=UF_PART_export_with_options:1:990004"});
  const std::string log2 = read_file(refused.log_path);
  EXPECT_EQ(read_lines(again.file("qv_confirm1")), std::vector<std::string>{"2,out.prt"}) << log2;
  EXPECT_TRUE(has_line(refused.log, "<INFO> - Errors processing master model - drawings NOT deleted from main part"))
      << log2;
  EXPECT_EQ(drawings_in(again.file("out.prt"), &fault).first.size(), 2u) << fault;
}


// The file's primitives of kinds kestrow cannot make give no body: each is logged with
// kestrow's own cause and the converter's line, none as an NX error code, and the run
// confirms 2; the primitives it can make come in as bodies.
TEST(DreskRun, PrimitivesWithoutBodiesNameTheirCause) {
  scratch_dir tmp;
  dresk_run r = run_dresk(tmp, {kGcoFile, "out.prt", "confirm", "2"},
                          {"QVC_LOAD_LIB=" + std::string(CAD_BIN_DIR)});
  const std::string log = read_file(r.log_path);
  EXPECT_EQ(read_lines(tmp.file("qv_confirm2")), std::vector<std::string>{"2,out.prt"}) << log;
  EXPECT_FALSE(testsupport::any_line_contains(r.log, "ERROR : code -1")) << log;
  EXPECT_TRUE(testsupport::any_line_contains(r.log, " : Type SOLID BODY : ")) << log;
  int none = 0;
  for (size_t i = 0; i < r.log.size(); ++i) {
    if (r.log[i] != "ERROR : No bodies imported for Primitive solid for NX") continue;
    ++none;
    ASSERT_LT(i + 1, r.log.size());
    EXPECT_EQ(r.log[i + 1].rfind("ERROR : GCO->PS converter made no body for gco id ", 0), 0u) << r.log[i + 1];
    // kestrow's own line for that entity came before.
    const std::string id = r.log[i + 1].substr(std::string("ERROR : GCO->PS converter made no body for gco id ").size());
    const std::string gco_id = id.substr(0, id.find(' '));
    bool cause = false;
    for (size_t k = i; k-- > 0 && !cause;) cause = r.log[k].rfind("Error -1 gco id " + gco_id + " ", 0) == 0;
    EXPECT_TRUE(cause) << gco_id;
  }
  EXPECT_GT(none, 0) << log;
}

// An entity NX refuses (a line of zero length) is lost to the part, wherever it stands: last
// or first of the top part's entities, or the only member of a detail written as a
// sub-part. The banner of the part that lacks it says incomplete, the run completes with 1
// and confirms 2, and an earlier part of the name stays as it was.
TEST(DreskRun, AnEntityNxRefusesFailsTheRun) {
  const double bad[6] = {1, 1, 1, 1, 1, 1}, good[6] = {0, 0, 0, 1, 1, 1};
  auto line = [](gco_block* b, const double* at, char usage, int id) {
    return fixtures::add_entity(b, GCO_STRING, usage, create_string({{302, 2, at}, {304, 0, nullptr}}), id);
  };
  struct row {
    const char* name;
    const char* incomplete;  // a part whose banner says so
  } rows[] = {{"refused last", "out"}, {"refused first", "out"}, {"refused in a sub-part", "bolt"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    scratch_dir tmp;
    gco_block b;
    if (r.name == rows[0].name) {
      line(&b, good, 'n', 9);
      line(&b, bad, 'n', 11);
    } else if (r.name == rows[1].name) {
      line(&b, bad, 'n', 9);
      line(&b, good, 'n', 11);
    } else {
      const int32_t members[1] = {line(&b, bad, 'g', 9)};
      const int det = fixtures::add_entity(&b, GCO_DETAIL, 'g', create_detail(2700, 1, members), 11);
      add_tag_attr(&b, det, "bolt");
      const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
      fixtures::add_entity(&b, GCO_DITTO, 'n', create_ditto(2710, det, 1.0, identity), 13);
    }
    const std::string gco = tmp.file("in.gco");
    ASSERT_EQ(write_gco_file(gco.c_str(), 0, b.slots, b.count), 0);
    free_gco_block(&b);
    // A part of that name from an earlier run is not replaced by one that lacks an entity.
    write_file(tmp.file("out.prt"), "earlier");
    dresk_run run = run_dresk(tmp, {gco, "out", "confirm", "2"});
    EXPECT_EQ(read_file(tmp.file("out.prt")), "earlier");
    const std::string log = read_file(run.log_path);
    EXPECT_EQ(run.run.exit_code, 1) << log;
    EXPECT_TRUE(testsupport::any_line_contains(run.log, "ERROR : Error in NX write on gco id ")) << log;
    const std::string banner = "* Incomplete Siemens NX(2506) file created *";
    bool said = false;
    for (size_t k = 0; k + 1 < run.log.size(); ++k)
      said = said || (run.log[k].find(banner) != std::string::npos &&
                      run.log[k + 1].find(std::string("* ") + r.incomplete + " ") != std::string::npos);
    EXPECT_TRUE(said) << log;
    EXPECT_FALSE(testsupport::any_line_contains(run.log, "file successfully created *")) << log;
    EXPECT_EQ(run.log.back(), "GCO->NX returning completion code 1");
    EXPECT_EQ(read_lines(tmp.file("qv_confirm2")), std::vector<std::string>{"2,out"}) << log;
  }
}
