// Runs the built kestrow371 and reads what it wrote: exit code, screen, run log, confirm file
// and the transmit file, on good runs and on filings that fail.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/gco_read_bytes.h"
#include "testsupport/silent_start.h"
#include "testsupport/test_support.h"

using testsupport::file_exists;
using testsupport::has_line;
using testsupport::program_run;
using testsupport::read_file;
using testsupport::read_lines;
using testsupport::scratch_dir;
using testsupport::write_file;

namespace {

const std::string kKestrow = std::string(CAD_BIN_DIR) + "/kestrow371";
const std::string kGcoFile = std::string(CAD_TESTDATA_DIR) + "/fuzz/gco_reader/every_type.gco";

// One finished run. log_path is the default log in the scratch folder, even when the arguments
// send the log elsewhere; tests that do so read their own file.
struct kestrow_run {
  program_run run;
  std::string log_path;
  std::vector<std::string> log;
};

// Runs kestrow371 with the temporary folders pointing at `tmp`, so the default log and the
// confirm files land there.
kestrow_run run_kestrow(const scratch_dir& tmp, const std::vector<std::string>& args,
                        const std::vector<std::string>& extra_env = {}) {
  const std::vector<std::string> env = testsupport::scratch_environment(tmp.path, extra_env);
  kestrow_run r;
  r.run = testsupport::run_program(kKestrow, args, env);
  r.log_path = tmp.file("qvcprogressa6.log");
  r.log = read_lines(r.log_path);
  return r;
}

// Counts entity lines by their prefix, so 0 means that the read leg never completed an entity.
int read_lines_in(const std::vector<std::string>& log) {
  int n = 0;
  for (const auto& l : log) n += l.rfind("gco id ", 0) == 0;
  return n;
}

// The two lists run in parallel: attrs[i] belongs to elements[i]. index_of gives the first match
// or -1, so comparing two indices tells which element opens earlier in the document.
struct xml_doc {
  std::vector<std::string> elements;
  std::vector<std::map<std::string, std::string>> attrs;
  int index_of(const std::string& e) const {
    for (size_t i = 0; i < elements.size(); ++i)
      if (elements[i] == e) return static_cast<int>(i);
    return -1;
  }
};

// A parse error is recorded without stopping the test, so callers check the element list before
// they index it.
xml_doc parse_doc(const std::string& doc) {
  xml_doc d;
  EXPECT_EQ(testsupport::parse_xml(doc, &d.elements, nullptr, &d.attrs), "") << doc;
  return d;
}

// The exit code is 3 although the parser itself returns 1 for the same mistake. The log is already
// created by then but stays empty.
TEST(KestrowRun, OneFileNameGivesTheUsageAnEmptyLogAndThree) {
  scratch_dir tmp;
  kestrow_run r = run_kestrow(tmp, {"in.gco"});
  EXPECT_EQ(r.run.exit_code, 3);
  EXPECT_EQ(r.run.out, "  Usage - kestrow gco_file_name ParaSolids-filename\n  e.g. kestrow gco_data ps_file\n");
  ASSERT_TRUE(file_exists(r.log_path));
  EXPECT_EQ(read_file(r.log_path), "");
}

TEST(KestrowRun, UnopenableLogWritesOneConfirmLineAndEndsWithThree) {
  scratch_dir tmp;
  // The parent folders do not exist, so the open has to fail. The program must not fall back to
  // the default log, hence the check that neither file is there.
  const std::string bad = tmp.file("no/such/folder/run.log");
  kestrow_run r = run_kestrow(tmp, {kGcoFile, "out", "progress_file", bad, "confirm", "5"});
  EXPECT_EQ(r.run.exit_code, 3);
  EXPECT_FALSE(file_exists(bad));
  EXPECT_FALSE(file_exists(r.log_path));
  EXPECT_NE(r.run.out.find("Failed To Open New Progress File\n"), std::string::npos) << r.run.out;
  // The number after confirm becomes the end of the file name, and the file holds a single line
  // with the status. It is written even though no log could be opened.
  EXPECT_EQ(read_lines(tmp.file("qv_confirm5")), std::vector<std::string>{"13"});
}

TEST(KestrowRun, UnreadableAndEmptyGcoFilesEndWithFour) {
  scratch_dir tmp;
  // A valid header that announces no entities. Unlike the other two files it is opened and read
  // without an error, and fails only because there is nothing to write.
  write_file(tmp.file("empty.gco"), gcobytes::file_head(9, 0));
  write_file(tmp.file("junk.gco"), "not a gco file at all\n");
  struct read_case {
    std::string file;
    std::vector<std::string> said;  // lines of the run log
  } cases[] = {
      {tmp.file("missing.gco"), {"Error in opening gco file " + tmp.file("missing.gco"), "  Error in reading model"}},
      {tmp.file("junk.gco"), {"Error in opening gco file " + tmp.file("junk.gco"), "  Error in reading model"}},
      {tmp.file("empty.gco"), {"No entities found"}},
  };
  for (const read_case& c : cases) {
    SCOPED_TRACE(c.file);
    // All cases share one confirm file name, so the old file is removed; otherwise a run that
    // wrote none would pass on its predecessor's.
    std::remove(tmp.file("qv_confirm3").c_str());
    kestrow_run r = run_kestrow(tmp, {c.file, "out", "confirm", "3"});
    EXPECT_EQ(r.run.exit_code, 4);
    for (const std::string& l : c.said) EXPECT_TRUE(has_line(r.log, l)) << l << "\n" << read_file(r.log_path);
    EXPECT_EQ(read_lines_in(r.log), 0);
    // A failed or empty read ends the run before the write leg, so the log must not mention the
    // block writer.
    EXPECT_FALSE(testsupport::any_line_contains(r.log, "put_ps_gco_block"));
    ASSERT_FALSE(r.log.empty());
    EXPECT_EQ(r.log.back(), "GCO->PS returning completion code 4");
    // No entities: read status -997.
    EXPECT_EQ(read_lines(tmp.file("qv_confirm3")), std::vector<std::string>{"14"});
  }
}

TEST(KestrowRun, ReadableFileIsWrittenWithTheErrorsOfItsUnwritableEntities) {
  scratch_dir tmp;
  const std::string out = tmp.file("out");
  // The output name is given without an extension and comes back with .xmt_txt added. The version
  // 5 is refused, and the run goes on with 37.1, as its banner shows.
  kestrow_run r = run_kestrow(tmp, {kGcoFile, out, "confirm", "2", "psver", "5"});
  // Entities of every type: some cannot be written, so the write status makes it 1.
  EXPECT_EQ(r.run.exit_code, 1);
  EXPECT_NE(r.run.out.find(" INVALID Parasolid version supplied - ignored"), std::string::npos);
  EXPECT_TRUE(testsupport::any_line_contains(r.log, "* GCO - Parasolid 37.1 Translator Version 28.1.001 *"));
  EXPECT_TRUE(has_line(r.log, "    GCO File       : " + kGcoFile));
  EXPECT_TRUE(has_line(r.log, "    Parasolid File : " + out));
  EXPECT_TRUE(has_line(r.log, "| confirm       | ON                 | Create file containing exit code |"));
  EXPECT_TRUE(has_line(r.log, "gco id 0 - point entity read"));
  EXPECT_TRUE(testsupport::any_line_contains(r.log, "  Bsolids       1"));
  EXPECT_TRUE(testsupport::any_line_contains(r.log, "ent type solid body"));
  EXPECT_TRUE(file_exists(out + ".xmt_txt"));
  EXPECT_EQ(r.log.back(), "GCO->PS returning completion code 1");
  EXPECT_EQ(read_lines(tmp.file("qv_confirm2")), std::vector<std::string>{"2"});
}

// Runs kestrow371 with its files unable to grow past `limit` bytes, as on a full disk (a
// write past it fails with EFBIG; kestrow371 takes no SIGXFSZ); its run log goes to a pipe,
// which the limit does not reach. [out] log: the run log's lines.
int run_kestrow_on_a_full_disk(const scratch_dir& tmp, std::vector<std::string> args,
                               rlim_t limit, std::vector<std::string>* log) {
  // The helper expects the program itself as the first argument. args is taken by value, so the
  // caller's list stays as it was.
  args.insert(args.begin(), kKestrow);
  const int status = testsupport::run_with_file_size_limit(tmp.path, args, testsupport::scratch_environment(tmp.path),
                                                           static_cast<long>(limit), log);
  // -1 covers both a run that could not be made and one ended by a signal. A real exit code lies
  // between 0 and 255, so it cannot be mistaken for one.
  return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(KestrowRun, AFailedFilingEndsWithTheKernelCodeConfirmsTwoAndKeepsTheEarlierFile) {
  scratch_dir tmp;
  const std::string cube = std::string(CAD_TESTDATA_DIR) + "/fuzz/brep_topology/cube.vwr";
  // The output gets a folder of its own below the scratch folder, so that listing it shows exactly
  // what the writes left there and no logs or confirm files.
  const std::string parts = tmp.file("parts"), out = parts + "/cube";
  std::filesystem::create_directory(parts);
  // A good run first supplies the earlier file that the failing runs must leave alone.
  kestrow_run good = run_kestrow(tmp, {cube, out, "confirm", "1"});
  ASSERT_EQ(good.run.exit_code, 0) << read_file(good.log_path);
  EXPECT_EQ(read_lines(tmp.file("qv_confirm1")), std::vector<std::string>{"0"});
  const std::string earlier = read_file(out + ".xmt_txt");
  constexpr rlim_t kFullAt = 4096;
  // The limit only bites if the file is larger than it, so a cube that fits in 4096 bytes would
  // make the disk case meaningless.
  ASSERT_GT(earlier.size(), kFullAt);

  // A key of 250 characters makes a file name of 258.
  const std::string long_key = parts + "/" + std::string(250 - parts.size() - 1, 'n');
  struct filing_case {
    const char* what;
    std::string out;
    int code;
    const char* message;
    bool full_disk;
    std::string detail;  // the line after the message ("" for none)
  } cases[] = {
      {"folder not there", tmp.file("none/cube"), 928, "Error opening the transmit file", false,
       "Cannot write " + tmp.file("none/cube") + ".xmt_txt - No such file or directory"},
      {"name too long", long_key, 565, "The Parasolid file name is not valid", false, ""},
      {"disk full", out, 973, "Error writing or closing the Parasolid file", true, ""},
  };
  for (const filing_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(tmp.file("qv_confirm2").c_str());
    const std::vector<std::string> args = {cube, c.out, "confirm", "2"};
    std::vector<std::string> log;
    int exit_code;
    if (c.full_disk) {
      // The log comes back through a pipe here. Written to a file, it would be under the same size
      // limit as the part.
      exit_code = run_kestrow_on_a_full_disk(tmp, args, kFullAt, &log);
    } else {
      kestrow_run r = run_kestrow(tmp, args);
      exit_code = r.run.exit_code;
      log = r.log;
    }
    const std::string code = std::to_string(c.code);
    // An exit status keeps only the low eight bits, so 928 arrives as 160, 565 as 53 and 973 as
    // 205. The full code can be read only in the log.
    EXPECT_EQ(exit_code, c.code & 255);
    EXPECT_TRUE(has_line(log, "Error in save of ParaSolids data " + code));
    const auto at = std::find(log.begin(), log.end(), c.message);
    ASSERT_NE(at, log.end());
    // The detail must directly follow the message, so the iterator is checked against the end
    // before the next line is read.
    if (!c.detail.empty()) {
      ASSERT_NE(at + 1, log.end());
      EXPECT_EQ(at[1], c.detail);
    }
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "GCO->PS returning completion code " + code);
    // The write failed: 2, as after any write error.
    EXPECT_EQ(read_lines(tmp.file("qv_confirm2")), std::vector<std::string>{"2"});
    // The earlier part is whole, with nothing left beside it, and the stopped modeller's
    // roll-back file is gone.
    EXPECT_EQ(read_file(out + ".xmt_txt"), earlier);
    // The cube is the only file in the folder after each case, so neither a partly written file
    // nor one under the long name has been left there.
    EXPECT_EQ(testsupport::folder_names(parts), std::vector<std::string>{"cube.xmt_txt"});
    for (const std::string& name : testsupport::folder_names(tmp.path)) EXPECT_EQ(name.rfind("rollback", 0), std::string::npos) << name;
  }
}

TEST(KestrowRun, XmlLogHasTheLegsAndQuietDropsTheWriteLeg) {
  for (bool quiet : {false, true}) {
    SCOPED_TRACE(quiet);
    // A new folder for each pass, so the quiet run cannot be judged by the log of the run before
    // it.
    scratch_dir tmp;
    std::vector<std::string> args = {kGcoFile, tmp.file("out"), "progress_xml"};
    if (quiet) args.push_back("quiet");
    kestrow_run r = run_kestrow(tmp, args);
    EXPECT_EQ(r.run.exit_code, 1);
    xml_doc d = parse_doc(read_file(r.log_path));
    ASSERT_FALSE(d.elements.empty());
    EXPECT_EQ(d.elements[0], "qv_progress");
    const int header = d.index_of("qv_header"), read = d.index_of("qv_read_leg");
    const int write = d.index_of("qv_write_leg");
    ASSERT_GE(header, 0);
    ASSERT_GT(read, header);
    EXPECT_EQ(d.attrs[read]["Name"], "GCO");
    EXPECT_EQ(d.attrs[read]["Version"], "28.1.001");
    // quiet removes the write leg from the log but not the header or the read leg, and the exit
    // code stays 1, so the writing itself still took place.
    if (quiet) {
      EXPECT_EQ(write, -1);
    } else {
      ASSERT_GT(write, read);
      EXPECT_EQ(d.attrs[write]["Name"], "PS");
    }
  }
}

TEST(KestrowRun, ProgressVariablesApplyOnlyWithAKeyword) {
  scratch_dir tmp;
  const std::string missing = tmp.file("missing.gco");
  // The variable is set but no keyword is given, so it is ignored and the banner and the
  // completion line appear as usual.
  kestrow_run bare = run_kestrow(tmp, {missing, "out"}, {"QV_PROGRESS=NONE"});
  EXPECT_EQ(bare.run.exit_code, 4);
  EXPECT_TRUE(testsupport::any_line_contains(bare.log, "Translator Version"));
  EXPECT_EQ(bare.log.back(), "GCO->PS returning completion code 4");

  // verbose is the keyword that brings the variable into play, and NONE then silences the log. The
  // exit code does not depend on it.
  kestrow_run none = run_kestrow(tmp, {missing, "out", "verbose"}, {"QV_PROGRESS=NONE"});
  EXPECT_EQ(none.run.exit_code, 4);
  // Only the system line, which the options table writes whatever the switches.
  EXPECT_EQ(read_file(none.log_path), "\n  System Information   : Linux\n");
}

TEST(KestrowRun, AppendedXmlLogIsLeftOpenForItsOwner) {
  scratch_dir tmp;
  const std::string log = tmp.file("mine.log");
  // An XML log as an earlier run would leave it: the root element is open, and its closing tag is
  // still to come.
  const std::string earlier = "<?xml version=\"1.0\" ?>\n<qv_progress>\n<qv_info> earlier run </qv_info>\n";
  write_file(log, earlier);
  kestrow_run r = run_kestrow(tmp, {tmp.file("missing.gco"), "out", "progress_xml",
                                    "append_progress_file", log});
  EXPECT_EQ(r.run.exit_code, 4);
  const std::string doc = read_file(log);
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // earlier text is still there unchanged and the new part follows it.
  EXPECT_EQ(doc.rfind(earlier, 0), 0u);
  EXPECT_NE(doc.find("<qv_options "), std::string::npos);
  // The appended part adds no closing tag of its own: closed by its owner, it is well formed.
  EXPECT_EQ(doc.find("</qv_progress>"), std::string::npos);
  parse_doc(doc + "</qv_progress>\n");
}

}  // namespace
