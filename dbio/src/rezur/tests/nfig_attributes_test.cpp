// The NFIG file's node table: node names by route kind and grouping style, pairs, members,
// mapped figures skipped; and the connected-line labelling.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbio/src/rezur/figures/nfig_attributes.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "testsupport/test_support.h"

namespace {

// Writes small report texts to a scratch folder, loads each into a node table and checks names,
// property pairs and members, then tests the text helpers and the line labelling on their own.
// Node names depend on global settings as well as on the file: the route kind, the data style, the
// solid library switch and the assembly root name. They are therefore reset before each test and
// set before a table is built. Problems met while loading are reported through the progress log,
// which the fixture opens in the same folder.
class NfigNodeTable : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_options();
    reset_progress_log();
    progress_log.name = dir.file("progress.log");
    ASSERT_EQ(open_progress_file(), 0);
    assembly_root_name.clear();
    assembly_route_kind = 0;
    assembly_solid_library = 0;
  }
  void TearDown() override {
    reset_progress_log();
    reset_options();
    assembly_root_name.clear();
    assembly_route_kind = 0;
  }
  // The running number gives each call a new file, so one test can build several tables without
  // overwriting an earlier text.
  std::string nfig_file(const std::string& text) {
    const std::string path = dir.file("n" + std::to_string(files++) + ".outReport");
    testsupport::write_file(path, text);
    return path;
  }
  // The flush is needed because the log is still open and its last lines may sit in the stream
  // buffer.
  std::string log() {
    std::fflush(progress_log.file);
    return testsupport::read_file(dir.file("progress.log"));
  }
  testsupport::scratch_dir dir;
  int files = 0;
};

constexpr const char* kV1 = "NFIG MIPTR 12  NAME \"V1\"  PROPERTY_PAIRS  LAYNUM 4 WPACKAGE \"W7\"\n";

}  // namespace

// Name parts come from the root name, the property pairs or a fixed filler. Root "plant_da12abc"
// with ITEMNUMB 42 gives DA12, ABC and 42, while root "x" without an item number falls back to
// DAXX and SYSXXX. In style 0, route 4 puts the name before the number (V1-12) and route 1 the
// number before the name (9-P).
TEST_F(NfigNodeTable, NodeNamesByRouteAndStyle) {
  struct name_case {
    int route, style, solid_library;
    const char* root;
    const char* line;
    const char* name;
  };
  const name_case cases[] = {
      {5, 2, 0, "", kV1, "ST-W7-P0-AECX-S0-BDEL0-UIDXX"},
      {4, 0, 0, "", kV1, "V1-12"},
      {3, 1, 0, "plant_da12abc", "NFIG MIPTR 3  NAME \"E\"  PROPERTY_PAIRS  LAYNUM 0 ITEMNUMB \"42\"\n",
       "ELECTRICAL-DA12-ABC-42-0"},
      {3, 1, 0, "x", "NFIG MIPTR 3  NAME \"E\"  PROPERTY_PAIRS  LAYNUM 0\n", "ELECTRICAL-DAXX-SYSXXX"},
      {4, 1, 0, "pl_da34cmpfam1x", "NFIG MIPTR 3  NAME \"E\"  PROPERTY_PAIRS  LAYNUM 0\n", "LAYOUT-DA34-cmp-FAM1-P0"},
      {4, 0, 1, "lib", "NFIG MIPTR 3  NAME \"E\"  PROPERTY_PAIRS  LAYNUM 0\n", "lib-E"},
      {5, 1, 0, "u123a45", "NFIG MIPTR 3  NAME \"E\"  PROPERTY_PAIRS  LAYNUM 0 AECTYPE \"AEC_BEAM\"\n",
       "ST-U123-A45-WP0-P0-BEAM-S0"},
      {1, 0, 0, "", "NFIG MIPTR 9  NAME \"P\"  PROPERTY_PAIRS  LAYNUM 0\n", "9-P"},
  };
  for (const name_case& c : cases) {
    assembly_route_kind = c.route;
    read_options.data_style = c.style;
    assembly_solid_library = c.solid_library;
    assembly_root_name = c.root;
    // A new table per case keeps names from colliding, as a repeated name in one table would be
    // renamed.
    Nfig_File table(nfig_file(c.line).c_str());
    ASSERT_EQ(table.getNodeCount(), 1) << c.name;
    EXPECT_STREQ(table.getNodeName(0), c.name);
  }
}

// Member 99 stands before the first figure and belongs to none. Figure 13 maps to a library part,
// so it gets no node and its member 30 is dropped too. Two nodes remain, and the second V1-12 is
// made unique by adding its own MIPTR.
TEST_F(NfigNodeTable, PairsMembersAndRepeatedNames) {
  assembly_route_kind = 4;
  Nfig_File table(nfig_file(std::string("# Extended NFIG report file for REZUR part p\n MIPTR 99\n") + kV1 +
                            " MIPTR 20\n MIPTR 21\n"
                            "NFIG MIPTR 13  NAME \"L\"  MAPS TO \"LIB\"  PROPERTY_PAIRS  LAYNUM 1\n MIPTR 30\n" +
                            "NFIG MIPTR 12  NAME \"V1\"  PROPERTY_PAIRS  LAYNUM 2 BDELNAME \"B\" UID \"7\"\n"
                            " MIPTR 22\n")
                      .c_str());
  ASSERT_EQ(table.getNodeCount(), 2);
  EXPECT_STREQ(table.getNodeName(0), "V1-12");
  EXPECT_STREQ(table.getNodeName(1), "V1-12-MIPTR12");
  // Indexes out of range are answered, not trapped: null for a name, -1 for a MIPTR and 0 for
  // members.
  EXPECT_EQ(table.getNodeName(2), nullptr);
  EXPECT_EQ(table.getNodeMiptr(1), 12);
  EXPECT_EQ(table.getNodeMiptr(-1), -1);
  std::vector<std::string> pairs;
  table.getNodeAttribs(0, pairs);
  EXPECT_EQ(pairs, (std::vector<std::string>{"LAYNUM", "4", "WPACKAGE", "W7"}));
  pairs.clear();
  table.getNodeAttribs(1, pairs);
  EXPECT_EQ(pairs, (std::vector<std::string>{"LAYNUM", "2", "UID", "7"})) << "BDELNAME is left out";
  std::vector<int> members;
  EXPECT_EQ(table.getNodeMembers(0, members), 2);
  // Members are appended to the caller's list and the return value counts just those added, so the
  // list holds 20, 21 and 22 after returns of 2 and 1.
  EXPECT_EQ(table.getNodeMembers(1, members), 1);
  EXPECT_EQ(members, (std::vector<int>{20, 21, 22})) << "the mapped figure's and the early member are ignored";
  EXPECT_EQ(table.getNodeMembers(5, members), 0);
  const std::string text = log();
  EXPECT_NE(text.find("**** WARNING NON UNIQUE NAME !!! [V1-12]\n"), std::string::npos);
  EXPECT_NE(text.find("**** Renamed [V1-12-MIPTR12]\n"), std::string::npos);
}

// A file that can't be opened and one holding only a comment both end as a table of 0 nodes; just
// the first is checked for a log message.
TEST_F(NfigNodeTable, UnreadableFileGivesAnEmptyTable) {
  const std::string missing = dir.file("none.outReport");
  Nfig_File table(missing.c_str());
  EXPECT_EQ(table.getNodeCount(), 0);
  EXPECT_NE(log().find("Unable to open file [" + missing + "]"), std::string::npos);
  Nfig_File none(nfig_file("# NO NFIGS FOUND\n").c_str());
  EXPECT_EQ(none.getNodeCount(), 0);
}

// Splitting appends to the list, treats a run of blanks or tabs as one separator and keeps the
// quotes on a quoted word. Quotes come off only as a pair, so a lone one stays. Stripping a
// comment returns 0 when no text is left.
TEST(NfigText, WordsQuotesAndComments) {
  std::vector<std::string> w{"x"};
  split_nfig_words("a\t\"b c\"  d", w);
  EXPECT_EQ(w, (std::vector<std::string>{"x", "a", "\"b c\"", "d"}));
  EXPECT_EQ(unquoted("\"q\""), "q");
  EXPECT_EQ(unquoted("\""), "\"");
  std::string t = copy_printable("ab\x01\tc\n");
  EXPECT_EQ(t, "ab\tc");
  EXPECT_EQ(strip_comment(t), 1);
  std::string c = "# only";
  EXPECT_EQ(strip_comment(c), 0);
}

// Lines 0-1-2 joined through nodes 1 and 2, line 3 apart; a chain labelled from its middle.
TEST(NfigText, ConnectedLinesGetOneLabel) {
  // Line k joins node first[k] to node second[k].
  const int first[] = {0, 1, 2, 7};
  const int second[] = {1, 2, 3, 8};
  int labels[] = {-1, -1, -1, -1};
  ASSERT_EQ(label_connected_lines(0, 1, 1, 4, labels, first, second), 0);
  ASSERT_EQ(label_connected_lines(0, 1, 2, 4, labels, first, second), 0);
  EXPECT_EQ(std::vector<int>(labels, labels + 4), (std::vector<int>{0, 0, 0, -1}));
  ASSERT_EQ(label_connected_lines(1, 3, 7, 4, labels, first, second), 0);
  EXPECT_EQ(labels[3], 1);
  EXPECT_EQ(label_connected_lines(1, 4, 7, 4, labels, first, second), -1);

  const int n = 3000;
  std::vector<int> a(n), b(n), l(n, -1);
  for (int k = 0; k < n; ++k) a[k] = k, b[k] = k + 1;
  ASSERT_EQ(label_connected_lines(5, n / 2, n / 2, n, l.data(), a.data(), b.data()), 0);
  EXPECT_EQ(l.front(), 5);
  EXPECT_EQ(l.back(), -1) << "only through the given node";
  ASSERT_EQ(label_connected_lines(5, n / 2, n / 2 + 1, n, l.data(), a.data(), b.data()), 0);
  EXPECT_EQ(l.back(), 5);
}
