// The PMI attribute map: the map file's lines and load statuses with their report lines,
// matching a note's TAG, the note's text as a user attribute (lines, codes, comparison
// signs, columns), and a listed note through the PMI entry.
#include "jt/pmi/pmi_attr_map.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/dimension2.h"
#include "gco/typed_attributes.h"
#include "jt/geometry/jt_run_tables.h"
#include "jt/pmi/jt_pmi_writers.h"
#include "jt/pmi/pmi_kind_writers.h"
#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"
#include "support/fixtures.h"
#include "testsupport/run_log_capture.h"
#include "dim2_builders.h"

namespace fs = std::filesystem;
using fixtures::add_entity;

namespace {

class PmiAttrMap : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_options();
    resetPMIAttrMap();
    jtk_reset();
    reset_jt_run_values();
    run_status = run_status_rec();
    // Both variables change results: QV_INST supplies the map path when no option does, and
    // QV_DEBUG_USER_ATTR makes the search print to stdout. Values from the developer's shell must
    // not leak in.
    unsetenv("QV_INST");
    unsetenv("QV_DEBUG_USER_ATTR");
    // The process id keeps test processes that run at the same time out of each other's folder,
    // which TearDown deletes.
    dir = fs::path(::testing::TempDir()) / ("pmi_attr_map_" + std::to_string(getpid()));
    fs::create_directories(dir);
    part = JtkEntityFactory::createPart("p", 0);
    part->setId(31);
  }
  void TearDown() override {
    free_gco_block(&block);
    resetPMIAttrMap();
    jtk_reset();
    reset_jt_run_values();
    run_status = run_status_rec();
    reset_options();
    unsetenv("QV_INST");
    fs::remove_all(dir);
  }
  std::string write_file(const std::string& name, const std::string& bytes) {
    const fs::path p = dir / name;
    // The name may contain folders, as in "data/jt/pmi_attr_map.txt", so these are created first.
    fs::create_directories(p.parent_path());
    // Binary mode keeps NULs and line feeds as given. The stream is a temporary, so the file is
    // flushed and closed at the end of this statement and can be loaded at once.
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  void use_file(const std::string& path) {
    jt_options.pmi_attr_map_file = path;
    jt_options.pmi_attr_map_file_set = true;
  }
  // A note whose TAG is tag (none for null) at a slot id that differs from its index.
  int note(const char* tag) {
    // The id is 500 plus the slot count before the add, so code that mixes up a slot's index and
    // its id fails.
    const int id = add_entity(&block, GCO_DIMENSION2, 'n', dim2::make(9), 500 + block.count);
    if (tag) add_tag_attr(&block, id, tag);
    return id;
  }
  const attributes* attrs(int id) { return block.slots[id].attrs; }
  // The user attributes of the part, from the dump.
  std::string user_attributes() {
    const std::string dump = jtk_dump();
    std::string out;
    // Each piece runs from the dot to the end of its line, leaving out the receiver's name in
    // front, so expected texts start with ".addUserAttribute(". Searching again from at + 1 finds
    // the next call.
    for (size_t at = dump.find(".addUserAttribute("); at != std::string::npos;
         at = dump.find(".addUserAttribute(", at + 1))
      out += dump.substr(at, dump.find('\n', at) - at) + "\n";
    return out;
  }

  fs::path dir;
  gco_block block{};
  JtkPart* part = nullptr;
};

TEST_F(PmiAttrMap, FileLinesAndStatus) {
  const std::string long_line = "T;" + std::string(1100, 'x') + "\n";
  // One row per map file. The invalid count includes ignored lines: in "four lines" the comment,
  // the empty line and the one without a separator make 3. The row with a leading NUL passes its
  // length of 8, because a plain C string would end at that NUL.
  const struct {
    const char* what;
    std::string bytes;
    std::vector<std::pair<std::string, std::string>> entries;
    // Each is looked for as a part of the log, with %s standing for the path of the file, which is
    // known only at run time.
    std::vector<std::string> lines;  // run-log lines expected
  } cases[] = {
      {"four lines",
       "# comment\n\nTAG1;Name one\nabc\n",
       {{"TAG1", "Name one"}},
       {"\t(line 0) Ignored : Comment line\n", "(line 1) : WARNING : not enough text !\n",
        "\t(line 2) Valid   : [TAG1] -> [Name one] recorded\n", "(line 3) Invalid : WARNING : Missing seperator [;]\n",
        "PMI Attribute Filter : WARNING : File [%s] has [3] invalid lines\n"}},
      {"empty TAG", ";x\n", {{"", "x"}}, {"\t(line 0) Valid   : [] -> [x] recorded\n", "File [%s] loaded\n"}},
      {"nothing after the separator",
       "ab;\n",
       {},
       {"(line 0) Invalid : WARNING : No text after seperator [;]\n", "File [%s] has NO valid lines\n"}},
      {"two characters at the end", "a;", {}, {"(line 0) : WARNING : not enough text !\n"}},
      {"NAME keeps further separators, TAG repeated",
       "A;first\nA;second;more",
       {{"A", "first"}, {"A", "second;more"}},
       {"File [%s] loaded\n"}},
      // A read takes at most 1022 characters; the rest of the line is a read of its own.
      {"long line",
       long_line,
       {{"T", std::string(1020, 'x')}},
       {"(line 1) Invalid : WARNING : Missing seperator [;]\n", "has [1] invalid lines\n"}},
      {"a NUL first is an empty read",
       std::string("\0ab\nT;n\n", 8),
       {{"T", "n"}},
       {"\t(line 0) Ignored : Empty line\n", "has [1] invalid lines\n"}},
  };
  for (const auto& c : cases) {
    // Starts each case with an empty map and a cleared warning flag, since write_warning is
    // compared per case below.
    SetUp();
    testsupport::run_log_capture log;
    const std::string path = write_file("map.txt", c.bytes);
    use_file(path);
    EXPECT_EQ(loadPMIAttrMap(), 0);
    // The map counts as loaded even when no line was valid, as with "ab;", so loaded does not mean
    // that there are entries.
    EXPECT_EQ(pmiAttrMapLoaded(), 1);
    // The count must hold before the entries are dereferenced below. A failure leaves the test
    // here, and the framework's own TearDown still cleans up.
    ASSERT_EQ(pmiAttrMapCount(), static_cast<int>(c.entries.size())) << c.what << log.str();
    for (size_t k = 0; k < c.entries.size(); ++k) {
      EXPECT_EQ(pmiAttrMapEntry(static_cast<int>(k))->tag, c.entries[k].first) << c.what;
      EXPECT_EQ(pmiAttrMapEntry(static_cast<int>(k))->name, c.entries[k].second) << c.what;
    }
    // Taken by value because the placeholder is replaced in the copy; the table is const.
    for (std::string line : c.lines) {
      if (const size_t at = line.find("%s"); at != std::string::npos) line.replace(at, 2, path);
      EXPECT_TRUE(log.has(line)) << c.what << ": " << line << log.str();
    }
    EXPECT_TRUE(log.has("PMI Attribute Filter : Process mapping file [" + path + "] :\n"));
    // Only a file without a single invalid line gets the "loaded" line. Ignored lines are enough
    // to raise the warning flag too.
    EXPECT_EQ(run_status.write_warning, log.has("] loaded\n") ? 0 : 1) << c.what;
    TearDown();
  }
}

TEST_F(PmiAttrMap, StatusesWithoutLoadableFile) {
  const std::string dashes = "---------------------------------------------------------------------\n";
  struct row {
    const char* what;
    int status;
    std::string text;
  };
  // Given path missing.
  {
    testsupport::run_log_capture log;
    use_file((dir / "none.txt").string());
    ::testing::internal::CaptureStdout();
    loadPMIAttrMap();
    const std::string screen = ::testing::internal::GetCapturedStdout();
    const std::string text = "PMI Attribute Filter : WARNING : File [" + (dir / "none.txt").string() + "] not found\n";
    EXPECT_TRUE(log.has(dashes + text + dashes)) << log.str();
    // The text already ends in a line feed, so this asks for an empty line after it on the screen,
    // which the log does not have.
    EXPECT_NE(screen.find(text + "\n"), std::string::npos) << screen;
    EXPECT_EQ(pmiAttrMapCount(), 0);
    EXPECT_EQ(run_status.write_warning, 1);
  }
  // The log capture of the block above has ended by now. The reset clears the path option and
  // write_warning, which would otherwise carry over and let the next check pass by itself.
  TearDown();
  SetUp();
  // No path and QV_INST unset: the screen line has no extra line feed.
  {
    testsupport::run_log_capture log;
    ::testing::internal::CaptureStdout();
    loadPMIAttrMap();
    const std::string screen = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(log.has("PMI Attribute Filter : WARNING : QV_INST is unset\n")) << log.str();
    EXPECT_EQ(screen.find("QV_INST is unset\n\n"), std::string::npos);
    EXPECT_EQ(run_status.write_warning, 1);
  }
  TearDown();
  SetUp();
  // QV_INST names an installation without the file (4), then with it (3, loaded).
  {
    testsupport::run_log_capture log;
    setenv("QV_INST", dir.c_str(), 1);
    const std::string path = dir.string() + "/data/jt/pmi_attr_map.txt";
    // The first load fails for want of the file. The second, after the file is written, must read
    // again, so a failed load may not block later ones.
    loadPMIAttrMap();
    EXPECT_TRUE(log.has("File [" + path + "] not found\n")) << log.str();
    write_file("data/jt/pmi_attr_map.txt", "T;n\n");
    loadPMIAttrMap();
    EXPECT_TRUE(log.has("PMI Attribute Filter : File [" + path + "] loaded\n")) << log.str();
    EXPECT_EQ(pmiAttrMapCount(), 1);
    // Still 1 from the first load: a later load that succeeds does not clear the flag.
    EXPECT_EQ(run_status.write_warning, 1);
  }
  TearDown();
  SetUp();
  // A folder exists but is no file to read.
  {
    testsupport::run_log_capture log;
    use_file(dir.string());
    loadPMIAttrMap();
    EXPECT_TRUE(log.has("PMI Attribute Filter : WARNING : File [" + dir.string() + "] failed to open for read\n"))
        << log.str();
    EXPECT_EQ(run_status.write_warning, 1);
  }
  // The report's own statuses: 0 and 3 do not reach it after a load.
  {
    testsupport::run_log_capture log;
    // Status 0 has no line of its own in the report and falls to the general warning.
    reportPMIAttrMapStatus(0, "x", 0, 0);
    EXPECT_TRUE(log.has("PMI Attribute Filter : WARNING : Unexpected status condition !\n"));
  }
}

TEST_F(PmiAttrMap, MatchingTakesTheLastEntryAndCaseCounts) {
  // The entries get indices 0, 1 and 2 in file order, so "TAG" stands at 0 and 2.
  use_file(write_file("map.txt", "TAG;first\nOther;o\nTAG;second\n"));
  const int plain = note("TAG");
  const int upper = note("Tag");
  const int untagged = note(nullptr);
  const int empty_tag = note("");
  // -1 means no match, because 0 is a valid index.
  EXPECT_EQ(findPMIAttrMapEntry(attrs(plain)), -1);  // nothing loaded yet
  loadPMIAttrMap();
  setenv("QV_DEBUG_USER_ATTR", "1", 1);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(findPMIAttrMapEntry(attrs(plain)), 2);
  const std::string screen = ::testing::internal::GetCapturedStdout();
  // Two matches are printed for one search: it goes on after index 0 and the last match, 2, is
  // returned.
  EXPECT_EQ(screen, "Searching for attribute filter for 'TAG'\n ... Found Match\n ... Found Match\n");
  unsetenv("QV_DEBUG_USER_ATTR");
  EXPECT_EQ(findPMIAttrMapEntry(attrs(upper)), -1);
  EXPECT_EQ(findPMIAttrMapEntry(attrs(untagged)), -1);
  EXPECT_EQ(findPMIAttrMapEntry(attrs(empty_tag)), -1);
  EXPECT_EQ(findPMIAttrMapEntry(nullptr), -1);
}

TEST_F(PmiAttrMap, NoteTextAsUserAttribute) {
  use_file(write_file("map.txt", "T;Part Number\n"));
  loadPMIAttrMap();
  // A UTF-8 sub-text on line 1, one on line 3 with a less-than-or-equal sign, then codes.
  gco::dimension2* d = dim2::make(9);
  set_stxt_utf8(d->text[0]->stxt[0], "A1");
  d->text[0]->stxt[0]->nline = 1;
  gco::stxt* third = create_dim2_text(0);
  set_stxt_utf8(third, "x \xE2\x89\xA4 5");
  third->nline = 3;
  append_dim2_stxt(d->text[0], third);
  // No line number is set for this sub-text, and its codes follow directly on the text before
  // them, giving "5QR".
  gco::stxt* codes = create_dim2_text(0);
  const int32_t c[] = {'Q', 'R'};
  set_stxt_codes(codes, 2, c);
  append_dim2_stxt(d->text[0], codes);
  EXPECT_EQ(writeNoteAsUserAttributes(part, d, 0), 0);
  EXPECT_EQ(user_attributes(), ".addUserAttribute(\"Part Number\", \"A1\\x0A\\x0Ax <= 5QR\")\n") << jtk_dump();
  // The last argument is an index into the map. The map has one entry, so 1 is out of range and
  // nothing is written.
  EXPECT_EQ(writeNoteAsUserAttributes(part, d, 1), -1);
  EXPECT_EQ(writeNoteAsUserAttributes(part, nullptr, 0), -1);
  gco::dimension2* holder = d;
  // This record was never put into the block, so TearDown does not free it.
  free_dimension2(&holder);
}

TEST_F(PmiAttrMap, WideTextSplitsIntoColumns) {
  use_file(write_file("map.txt", "T;N\n"));
  loadPMIAttrMap();
  gco::dimension2* d = dim2::make(9);
  // 25 characters against a width of 10 give pieces of 10, 10 and 5. The longest line sets the
  // number of columns, so the 12 characters of the second line are spread over the same three.
  set_stxt_utf8(d->text[0]->stxt[0], "abcdefghijKLMNOPQRSTuvwxy");
  d->text[0]->stxt[0]->nline = 1;
  gco::stxt* second = create_dim2_text(0);
  set_stxt_utf8(second, "0123456789AB");
  second->nline = 2;
  append_dim2_stxt(d->text[0], second);
  jt_options.pmi_attr_split = 1;
  jt_options.pmi_attr_width = 10;
  testsupport::run_log_capture log;
  progress_log.info = 1;
  EXPECT_EQ(writeNoteAsUserAttributes(part, d, 0), 0);
  EXPECT_TRUE(log.has("PMI Attr width exceeds 10 (width 25) - split into 3\n")) << log.str();
  // Column 0 of both lines, column 1 (the second line has two characters left), column 2
  // (the first line's last five; nothing of the second).
  EXPECT_EQ(user_attributes(),
            ".addUserAttribute(\"N\", \"abcdefghij\\x0A0123456789\\x0AKLMNOPQRST\\x0AAB\\x0Auvwxy\\x0A\")\n");
  // With pmi_attr_blank a line without a piece gives a blank line.
  jt_options.pmi_attr_blank = 1;
  // Clears the recorded calls so that the dump holds the second write alone; the part is made anew
  // after the reset, as in SetUp.
  jtk_reset();
  part = JtkEntityFactory::createPart("p", 0);
  EXPECT_EQ(writeNoteAsUserAttributes(part, d, 0), 0);
  EXPECT_EQ(user_attributes(),
            ".addUserAttribute(\"N\", \"abcdefghij\\x0A0123456789\\x0AKLMNOPQRST\\x0AAB\\x0Auvwxy\\x0A \\x0A\")\n");
  gco::dimension2* holder = d;
  free_dimension2(&holder);
}

TEST_F(PmiAttrMap, ComparisonSigns) {
  JtkString text("kept");
  EXPECT_EQ(fixComparisonSigns("no signs", text), 0);
  // Without a sign to replace, the output string is left untouched although the result is 0, so a
  // caller has to keep its own text in that case.
  EXPECT_EQ(text.bytes(), "kept");
  // The literal is split after \xA5 because b is a hex digit and would be read into the escape.
  // The last two bytes are another UTF-8 character, which must pass through unchanged.
  EXPECT_EQ(fixComparisonSigns("a\xE2\x89\xA5" "b\xE2\x89\xA4\xC3\xA9", text), 0);
  EXPECT_EQ(text.bytes(), "a>=b<=\xC3\xA9");
}

TEST_F(PmiAttrMap, ListedNoteBecomesUserAttributeThroughTheEntry) {
  // The file is only named here; the entry loads it by itself on the way, which the
  // pmiAttrMapLoaded check confirms.
  use_file(write_file("map.txt", "DRAWING_NO;Drawing number\n"));
  jt_options.pmi_attr_map = 1;
  testsupport::run_log_capture log;
  // A stroked note linked to its own record.
  gco::dimension2* d = dim2::make(9, 99);
  set_stxt_utf8(d->text[0]->stxt[0], "D-1234");
  dim2::add_line(d, 0, 0, 0, 1, 0);
  const int id = add_entity(&block, GCO_DIMENSION2, 'n', d, 900);
  add_tag_attr(&block, id, "DRAWING_NO");
  // The link names the note's own slot, so the linked text is the note's own "D-1234".
  add_int_attribute_u(&block, id, 30311, "SEMANTIC_PMI", id);
  EXPECT_EQ(writePMIEntity(part, &block, id), 0) << log.str();
  EXPECT_EQ(pmiAttrMapLoaded(), 1);
  EXPECT_EQ(user_attributes(), ".addUserAttribute(\"Drawing number\", \"D-1234\")\n") << jtk_dump();
  // The note writer is not asked for it.
  EXPECT_FALSE(log.has("putPMINote")) << log.str();
}

}  // namespace
