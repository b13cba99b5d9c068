// NFIG and relation reports of a routed part: the files the loop's writers fill, their
// expansion, the marking of mapped figures' members and the clean-up of extended geometry.
// Reports go to a scratch temporary folder (QVC_TEMP_DIR).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/rezur/figures/nfig_reports.h"
#include "dbio/src/rezur/read/rezur_figure_entities.h"
#include "dbio/src/rezur/read/rezur_figure_records.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/read/rezur_properties.h"
#include "dbio/src/rezur/tests/support/figure_reports.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/typed_attributes.h"
#include "testsupport/rezur/figure_records.h"
#include "testsupport/test_support.h"

using namespace rezur_fixture;

namespace {

// Takes the figure reports through their whole life: opened for a part, filled by the record
// readers, closed, expanded into one flat report, and then used to clean up a block of entities.
// The open report files, the current part, the property definitions and the options are global
// state, so the fixture resets them around each test. Reports are named after the part's folder
// and placed in the temporary folder, which lets a test also write them by hand and start at the
// expansion. The later tests begin with a finished report and check which entities of a block it
// causes to be changed or removed.
class NfigReports : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    reset_rezur_record_layer();
    progress_log.name = dir.file("progress.log");
    ASSERT_EQ(open_progress_file(), 0);
    temp = dir.file("tmp");
    ASSERT_EQ(::mkdir(temp.c_str(), 0755), 0);
    ::setenv("QVC_TEMP_DIR", temp.c_str(), 1);
    read_options.fig_read = 1;
    // A non-zero kind is what makes reports get written at all; with 0, opening them succeeds but
    // creates no file.
    read_options.plant_design_kind = 5;
  }
  // A failed assertion can leave a test with the part and the reports still open, so both are
  // closed here before the state they depend on is reset.
  void TearDown() override {
    close_part();
    rezur_test::close_figure_reports();
    ::unsetenv("QVC_TEMP_DIR");
    reset_progress_log();
    reset_rezur_record_layer();
    free_property_definitions();
    reset_options();
  }
  // The part header takes number 1, so the first entity passed in is MIPTR 2, the next 3 and so
  // on; the numbers in the tests' trailing comments follow from this.
  std::string open_part(std::vector<entity> entities) {
    part pt;
    pt.precision = 2;
    pt.model.push_back(part_header());
    for (entity& e : entities) pt.model.push_back(std::move(e));
    pt.uid_table = 1;
    pt.uid_first = 1;
    // The table starts at number 1, so the header gets 0 and MIPTR 2 gets 777. The expected lines
    // show a UID for that entity alone.
    pt.uid_values = {0, 777};
    const std::string folder = dir.file("pump");
    // These checks don't stop the test, because the fatal form can't be used in a function that
    // returns a value.
    EXPECT_EQ(write_part_folder(folder, build_pd(pt)), 0);
    EXPECT_EQ(open_rezur_part(folder.c_str(), &opened), 0);
    // The report writers take only an entity number, so the part they read from has to be made
    // current first.
    set_current_rezur_part(opened);
    return folder;
  }
  void close_part() { rezur_test::close_current_part(&opened); }
  static entity make(int type, std::vector<sub_record> subs, int layer = 0) {
    entity e;
    e.type = type;
    e.layer = layer;
    e.subs = std::move(subs);
    return e;
  }
  // Members and nested figures go into two separate lists, 0xD000 and 0x9FFE. The nested list is
  // left out when empty, and properties come straight after the name.
  static entity instance(const std::string& name, int layer, std::vector<int> members, std::vector<int> nested,
                         std::vector<sub_record> properties = {}) {
    std::vector<sub_record> subs = {text_sub(name, 2)};
    for (sub_record& p : properties) subs.push_back(std::move(p));
    subs.push_back(reals_sub(1056, {0, 0, 0}, 2));
    subs.push_back(entity_list_sub(0xD000, 0, members, 2));
    if (!nested.empty()) subs.push_back(entity_list_sub(0x9FFE, 0, nested, 2));
    return make(83, subs, layer);
  }
  std::string log() {
    std::fflush(progress_log.file);
    return testsupport::read_file(dir.file("progress.log"));
  }
  std::string in_temp(const std::string& name) const { return temp + "/" + name; }
  testsupport::scratch_dir dir;
  std::string temp;
  rezur_part* opened = nullptr;
};

// Shows how properties are written: the integers 3 and 4 are joined by a comma, the quote inside
// AB"C becomes a blank so that it can't end the quoted value early, and property 99 is missing
// because its code has no definition.
constexpr const char* kLine2 =
    "NFIG MIPTR 2  NAME \"A\"  PROPERTY_PAIRS  LAYNUM 1 WEIGHT \"3,4\" STOCKNO \"AB C\" UID \"777\"\n";
constexpr const char* kLine5 = "NFIG MIPTR 5  NAME \"B\"  PROPERTY_PAIRS  LAYNUM 2\n";
constexpr const char* kLine6 = "NFIG MIPTR 6  NAME \"C\"  PROPERTY_PAIRS  LAYNUM 3\n";
constexpr const char* kLine7 = "NFIG MIPTR 7  NAME \"D\"  PROPERTY_PAIRS  LAYNUM 4\n";

// A block of n empty slots.
struct test_block {
  gco_block b;
  // Growing the block only reserves slots, so the count is set by hand to make them part of the
  // block.
  explicit test_block(int n) {
    grow_gco_block(&b, n);
    b.count = n;
  }
  ~test_block() { free_gco_block(&b); }
  // Gives the slot an id and a header but no record. The grouping letter ends up as the header's
  // subordinate field, with 'g' for grouped and 'n' for standalone.
  void point(int index, int id, char grouping = 'n') {
    b.slots[index].id = id;
    b.slots[index].header = create_entity_header(600, GCO_POINT, 0, 'm', 'y', 'y', grouping);
  }
};

}  // namespace

// The loop's writers fill both reports; the expansion inlines relations (three children
// become three lines, none leaves nothing), NFIG 7's members under the figure nesting it
// with its later block left out, and NFIG 5's block kept because it comes before its parent.
TEST_F(NfigReports, RoutedPartReportsAndTheirExpansion) {
  // Codes and names are parallel lists: code 42 is WEIGHT and 47108 is STOCKNO.
  rezur_property_defs.codes = {42, 47108};
  rezur_property_defs.names = {"WEIGHT", "STOCKNO"};
  const std::string folder = open_part({
      instance("A", 1, {3, 4, 13}, {7},
               {int_property_sub(42, {3, 4}), int_property_sub(99, {1}), text_property_sub(47108, "AB\"C", 2)}),  // 2
      make(87, {entity_list_sub(1, 0, {10, 11, 12}, 2)}),  // 3
      make(87, {entity_list_sub(1, 0, {0}, 2)}),  // 4
      instance("B", 2, {14}, {}),  // 5
      instance("C", 3, {15}, {5}),  // 6
      instance("D", 4, {16, 17}, {}),  // 7
  });
  ASSERT_EQ(open_nfig_reports(folder.c_str()), 0);
  ASSERT_NE(nfig_report_file, nullptr);
  ASSERT_NE(relation_report_file, nullptr);
  std::string name;
  gco::detail* d = nullptr;
  ASSERT_EQ(report_figure_instance_4x(2, name), 0);
  // The reader hands over a detail record that the caller must free, which is done before the
  // pointer is used again. The relation report is filled as a side effect of this read.
  ASSERT_EQ(RD_Relation_4x(3, &d), 0);
  free_detail(&d);
  ASSERT_EQ(RD_Relation_4x(4, &d), 0);
  free_detail(&d);
  for (int n : {5, 6, 7}) ASSERT_EQ(report_figure_instance_4x(n, name), 0);
  // The files have to be closed before they are read back below, and the global pointer is null
  // again afterwards.
  ASSERT_EQ(close_nfig_reports(), 0);
  EXPECT_EQ(nfig_report_file, nullptr);

  const std::string fig = in_temp("pump.figReport"), rel = in_temp("pump.relReport");
  // At this stage nothing is resolved: relations 3 and 4 are listed as plain members, and nested
  // figures only by number.
  EXPECT_EQ(testsupport::read_file(fig), "# Extended NFIG report file for REZUR part " + folder + "\n" + kLine2 +
                                             " MIPTR 3\n MIPTR 4\n MIPTR 13\n NESTED CHILD MIPTR 7\n" + kLine5 +
                                             " MIPTR 14\n" + kLine6 + " MIPTR 15\n NESTED CHILD MIPTR 5\n" + kLine7 +
                                             " MIPTR 16\n MIPTR 17\n");
  // The list of entity 4 holds just a 0, so its relation is written without a child line.
  EXPECT_EQ(testsupport::read_file(rel), "# Relation report file for REZUR part " + folder +
                                             "\nRELATION MIPTR 3\n CHILD MIPTR 10\n CHILD MIPTR 11\n CHILD MIPTR "
                                             "12\nRELATION MIPTR 4\n");

  // Figure parts wrote reports of their own under their figure names.
  testsupport::write_file(in_temp("A.figReport"), "x");
  testsupport::write_file(in_temp("D.relReport"), "x");
  const std::string out = in_temp("pump.outReport");
  // The path of the _pd file gives the same base name, pump, as the folder used when opening, so
  // the same reports are found.
  ASSERT_EQ(expand_nfig_report((folder + "/_pd").c_str(), out.c_str()), 0);
  // For figure 2, member 3 becomes 10, 11 and 12, member 4 vanishes, 13 stays and nested figure 7
  // adds 16 and 17. Member 14 comes out twice, under figure 5 itself and under figure 6, which
  // nests it.
  EXPECT_EQ(testsupport::read_file(out), "# Extended NFIG report file for REZUR part " + folder + "\n" + kLine2 +
                                             " MIPTR 10\n MIPTR 11\n MIPTR 12\n MIPTR 13\n MIPTR 16\n MIPTR 17\n" +
                                             kLine5 + " MIPTR 14\n" + kLine6 + " MIPTR 15\n MIPTR 14\n");
  // Once expanded, the inputs, the two intermediate files and the reports named after figures A
  // and D are all deleted, leaving only the result.
  for (const char* gone : {"A.figReport", "D.relReport", "pump.figReport", "pump.relReport", "pump.tmpReport1",
                           "pump.tmpReport2"})
    EXPECT_FALSE(testsupport::file_exists(in_temp(gone))) << gone;
}

// Expansion yields a file in each case, so a later step can open it whether or not there were
// figures. No report at all gives the NO NFIGS line, while a report without figures is carried
// over as its header.
TEST_F(NfigReports, NothingWithoutARouteKindAndNoNfigsWithoutAReport) {
  read_options.plant_design_kind = 0;
  ASSERT_EQ(open_nfig_reports("/parts/pump"), 0);
  EXPECT_EQ(nfig_report_file, nullptr);
  EXPECT_EQ(relation_report_file, nullptr);
  EXPECT_FALSE(testsupport::file_exists(in_temp("pump.figReport")));

  const std::string out = in_temp("pump.outReport");
  ASSERT_EQ(expand_nfig_report("/parts/pump", out.c_str()), 0);
  EXPECT_EQ(testsupport::read_file(out), "# NO NFIGS FOUND\n");

  // A part without figures: the header line alone.
  read_options.plant_design_kind = 4;
  ASSERT_EQ(open_nfig_reports("/parts/pump"), 0);
  ASSERT_EQ(close_nfig_reports(), 0);
  ASSERT_EQ(expand_nfig_report("/parts/pump", out.c_str()), 0);
  EXPECT_EQ(testsupport::read_file(out), "# Extended NFIG report file for REZUR part /parts/pump\n");
}

// Debug messages keep the part's own reports; a figure name that is not a plain file name
// deletes nothing, and repeated relation children and nested members come out once.
TEST_F(NfigReports, DebugKeepsReportsAndOnlyPlainNamesAreDeleted) {
  progress_log.debug = 1;
  testsupport::write_file(in_temp("w.figReport"),
                          "# h\nNFIG MIPTR 2  NAME \"../victim\"  PROPERTY_PAIRS  LAYNUM 0\n MIPTR 3\n MIPTR 9\n"
                          " MIPTR 9\n MIPTR x\n NESTED CHILD MIPTR 4\nNFIG MIPTR 4  NAME \"sub/x\"  PROPERTY_PAIRS "
                          " LAYNUM 0\n MIPTR 8\n MIPTR 8\n");
  testsupport::write_file(in_temp("w.relReport"), "# r\nRELATION MIPTR 3\n CHILD MIPTR 5\n CHILD MIPTR 5\n");
  // The scratch temporary folder lies inside the test's folder, so "../victim" would resolve to
  // exactly this file if the name were used as a path.
  testsupport::write_file(dir.file("victim.figReport"), "keep");
  ASSERT_EQ(::mkdir(in_temp("sub").c_str(), 0755), 0);
  testsupport::write_file(in_temp("sub/x.figReport"), "keep");
  const std::string out = in_temp("w.outReport");
  // Backslashes also separate folders, so this path has base name w and picks up the reports
  // written above.
  ASSERT_EQ(expand_nfig_report("C:\\parts\\w", out.c_str()), 0);
  // Duplicates are removed only where a list is pulled in: child 5 of relation 3 and member 8 of
  // nested figure 4 appear once, but the figure's own member 9 is kept twice. The line with "x"
  // for a number is dropped.
  EXPECT_EQ(testsupport::read_file(out),
            "# h\nNFIG MIPTR 2  NAME \"../victim\"  PROPERTY_PAIRS  LAYNUM 0\n MIPTR 5\n MIPTR 9\n MIPTR 9\n"
            " MIPTR 8\n");
  EXPECT_TRUE(testsupport::file_exists(dir.file("victim.figReport")));
  EXPECT_TRUE(testsupport::file_exists(in_temp("sub/x.figReport")));
  EXPECT_TRUE(testsupport::file_exists(in_temp("w.figReport")));
  EXPECT_TRUE(testsupport::file_exists(in_temp("w.relReport")));
  EXPECT_FALSE(testsupport::file_exists(in_temp("w.tmpReport1")));
}

// A trailing _pd component is skipped and the folder above it gives the name. A plain name holds
// no separator of either kind and isn't empty, "." or ".."; a dot inside it is fine.
TEST(NfigReportNames, BaseNamesAndPlainNames) {
  EXPECT_EQ(nfig_part_base_name("/parts/pump/_pd"), "pump");
  EXPECT_EQ(nfig_part_base_name("C:\\parts\\pump\\_pd"), "pump");
  EXPECT_EQ(nfig_part_base_name("pump"), "pump");
  EXPECT_EQ(nfig_part_base_name("a/b.prt"), "b.prt");
  for (const char* bad : {"", ".", "..", "a/b", "a\\b", "/x"}) EXPECT_EQ(is_plain_report_name(bad), 0) << bad;
  EXPECT_EQ(is_plain_report_name("V1.x"), 1);
}

// One stream serves all the queries, and they jump back and forth in it, so each must find its
// record wherever the previous one stopped reading.
TEST_F(NfigReports, QueriesOverAReport) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  std::fputs("NFIG MIPTR 3  NAME \"P 1\" \n MIPTR 4\n MIPTR 4\n MIPTR 6\nNFIG MIPTR 8  NAME \"Q\" \n MIPTR 9\n"
             "RELATION MIPTR 12\n CHILD MIPTR 2\nRELATION MIPTR 13\n",
             f);
  std::vector<int> v;
  // Member 4 is listed twice but collected once, hence 2 and not 3.
  EXPECT_EQ(collect_nfig_members(f, 3, v), 2);
  EXPECT_EQ(v, (std::vector<int>{4, 6}));
  EXPECT_EQ(collect_nfig_members(f, 5, v), 0);
  EXPECT_EQ(collect_relation_children(f, 12, v), 1);
  std::string name = "old";
  EXPECT_EQ(find_nfig_name(f, 3, name), 0);
  EXPECT_EQ(name, "P") << "a name with a blank is cut at it";
  EXPECT_EQ(find_nfig_name(f, 8, name), 0);
  EXPECT_EQ(name, "Q");
  // Number 9 occurs only as a member, so the search fails and the caller's string is left alone.
  EXPECT_EQ(find_nfig_name(f, 9, name), -1);
  EXPECT_EQ(name, "Q");
  std::vector<int> list;
  EXPECT_EQ(is_relation_miptr(f, 13, list), 1);
  // The caller's list is filled with the relation numbers found, closed by -1. It is passed on to
  // the next query, where 3 is refused because it names a figure, not a relation.
  EXPECT_EQ(list, (std::vector<int>{12, 13, -1}));
  EXPECT_EQ(is_relation_miptr(f, 3, list), 0);
  std::fclose(f);
}

// Members of a mapped figure lose their attributes and become grouped; others stay.
TEST_F(NfigReports, MappedMembersGroupedWithoutAttributes) {
  read_options.routed_grouping = 1;  // no assembly structure here
  const std::string out = in_temp("p.outReport");
  testsupport::write_file(out, "# h\nNFIG MIPTR 2  NAME \"V\"  MAPS TO \"LIB\"  PROPERTY_PAIRS  LAYNUM 0\n MIPTR 21\n"
                               " MIPTR 22\nNFIG MIPTR 3  NAME \"W\"  PROPERTY_PAIRS  LAYNUM 0\n MIPTR 23\n");
  // Slots 0 to 2 get ids 21 to 23: the first two are members of the mapped figure, the third of an
  // ordinary one.
  test_block tb(3);
  for (int k = 0; k < 3; ++k) {
    tb.point(k, 21 + k);
    add_text_attribute_u(&tb.b, k, 4455, "A", "x");
    add_text_attribute_u(&tb.b, k, 4455, "B", "y");
  }
  ASSERT_EQ(remove_extref_duplicates(&tb.b, out.c_str()), 0);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(tb.b.slots[k].header->subordinate, 'g');
    // Either a missing attribute set or an empty one is accepted as having no attributes.
    EXPECT_EQ(slot_attributes(&tb.b, k) ? slot_attributes(&tb.b, k)->count : 0, 0);
  }
  EXPECT_EQ(tb.b.slots[2].header->subordinate, 'n');
  ASSERT_NE(slot_attributes(&tb.b, 2), nullptr);
  EXPECT_EQ(slot_attributes(&tb.b, 2)->count, 2);
  EXPECT_NE(log().find("External referenced geometry duplicates have been removed\n"), std::string::npos);
  // The NLINE warning is not expected here, as the fixture's kind is 5 and the test below gets it
  // with kind 2.
  EXPECT_EQ(log().find("No REZUR NLINES"), std::string::npos);
}

// The warning depends on the block and not on the report: a point is no NLINE, so it appears even
// though the report has no figures. With nothing mapped, the message about removed duplicates must
// stay away.
TEST_F(NfigReports, HvacPartWithoutNlinesWarns) {
  read_options.plant_design_kind = 2;
  read_options.routed_grouping = 1;
  const std::string out = in_temp("p.outReport");
  testsupport::write_file(out, "# NO NFIGS FOUND\n");
  test_block tb(1);
  tb.point(0, 5);
  ASSERT_EQ(remove_extref_duplicates(&tb.b, out.c_str()), 0);
  EXPECT_NE(log().find("Warning - No REZUR NLINES exist in this part, so no HVAC routes will be traced\n"),
            std::string::npos);
  EXPECT_EQ(log().find("duplicates have been removed"), std::string::npos);

  // A string with the NLINE attribute silences it.
  reset_progress_log();
  progress_log.name = dir.file("progress.log");
  // The same path is opened again, and it has to start as an empty file, or the warning from the
  // first run would still be found.
  ASSERT_EQ(open_progress_file(), 0);
  // Both parts are set, the string type in the header and the NLINE attribute, and the slot still
  // has no record.
  tb.b.slots[0].header->type = GCO_STRING;
  add_int_attribute_u(&tb.b, 0, 170209, "NLINE_CNODE_MIPTRS", 3);
  ASSERT_EQ(remove_extref_duplicates(&tb.b, out.c_str()), 0);
  EXPECT_EQ(log().find("No REZUR NLINES"), std::string::npos);
}

// The standalone members of an imported figure's group go; grouped ones, mapped figures'
// and figures without a (non-empty) group stay, each with its message; the last block counts.
TEST_F(NfigReports, CleanupOfExtendedGeometry) {
  // Member 41 is listed under three figures that must each leave it alone: 40 has no group in the
  // block, 50 has an empty one and 60 is mapped. Figure 30 stands last so that a block ended by
  // the end of the file is handled too.
  const std::string out = in_temp("p.outReport");
  testsupport::write_file(out, "# h\nNFIG MIPTR 40  NAME \"N\"  PROPERTY_PAIRS  LAYNUM 0\n MIPTR 41\n"
                               "NFIG MIPTR 50  NAME \"E\"  PROPERTY_PAIRS  LAYNUM 0\n MIPTR 41\n"
                               "NFIG MIPTR 60  NAME \"M\"  MAPS TO \"L\"  PROPERTY_PAIRS  LAYNUM 0\n MIPTR 41\n"
                               "NFIG MIPTR 30  NAME \"V1\"  PROPERTY_PAIRS  LAYNUM 0\n MIPTR 31\n MIPTR 32\n");
  test_block tb(5);
  const int32_t ids[] = {1, 2};
  tb.b.slots[0].id = 30;
  tb.b.slots[0].header = create_entity_header(600, GCO_GROUP, 0, 'm', 'y', 'y', 'n');
  // A group with two entries stands for a figure that was really imported, which is the condition
  // for removing the figure's loose members.
  tb.b.slots[0].record = create_detail(2701, 2, ids);
  tb.b.slots[1].id = 50;
  tb.b.slots[1].header = create_entity_header(600, GCO_GROUP, 0, 'm', 'y', 'y', 'n');
  tb.b.slots[1].record = create_detail(2);
  tb.point(2, 31);
  tb.point(3, 32, 'g');
  tb.point(4, 41);
  ASSERT_EQ(cleanup_extended_nfig_geometry(&tb.b, out.c_str()), 0);
  // Removal empties the slot but doesn't close the gap, so other slots keep their indexes: id -1,
  // no header and no record.
  EXPECT_EQ(tb.b.slots[2].id, -1);
  EXPECT_EQ(tb.b.slots[2].header, nullptr);
  EXPECT_EQ(tb.b.slots[2].record, nullptr);
  // Entity 32 belongs to the same imported figure but is already grouped, so it stays.
  EXPECT_EQ(tb.b.slots[3].id, 32);
  EXPECT_EQ(tb.b.slots[4].id, 41);
  const std::string text = log();
  // Messages follow the order of the report. Mapped figure 60 causes none, and the gcoid in the
  // removal line is the slot index, 2 for entity 31.
  EXPECT_NE(text.find("Start cleanup of extended NFIG geometry\n"
                      "a GROUP representing NFIG N  MIPTR 40 was not found\n"
                      "an empty GROUP representing NFIG E  MIPTR 50 was found\n"
                      "removing extended NFIG entity MIPTR 31 gcoid 2 - replaced by imported NFIG V1\n"
                      "End cleanup of extended NFIG geometry\n"),
            std::string::npos)
      << text;
}
