// Details as sub-parts through put_UG_gco_block (stand-in writers for the members, the
// real component writer for dittos): the files, their names, the sub-part list and its
// summary, nested details, reuse of existing files, and the names on their own.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dbio/src/UG/assembly/ug_components.h"
#include "dbio/src/UG/assembly/ug_sub_parts.h"
#include "dbio/src/UG/entities/ug_curves.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "dbio/src/UG/ug_writer.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/csol.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/expression.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_block.h"
#include "support/ug_fixture.h"

namespace {

const double kIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
// The negative determinant makes a ditto placed with this matrix ask for a mirrored sub-part,
// whose file name ends in "_-1" at scale 1.
const double kMirror[12] = {1, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0};

struct ug_sub_parts : ug_fixture {
  ug_block b;
  void SetUp() override {
    ug_fixture::SetUp();
    install_test_writers();
    // Set after install_test_writers, so that the real component writer is the one in place when
    // the run starts.
    ug_writers.ditto_component = write_ditto_component_ug;
    write_options.write_attrs = 0;
    clear_sub_part_list();
    b.point();  // gco id 0: a top-level entity
  }
  void TearDown() override {
    clear_sub_part_list();
    ug_fixture::TearDown();
  }
  // A detail named `name` (none when empty) holding members, which become usage 'g'.
  int detail(const std::string& name, std::vector<int32_t> members) {
    // Every member is set to 'g' here. A test that wants a member of usage 'n' must therefore
    // change it after this call, not before.
    for (int m : members) b.slot(m).header->subordinate = 'g';
    const int d = b.add(GCO_DETAIL, create_detail(2700, static_cast<int>(members.size()),
                                                  members.empty() ? nullptr : members.data()),
                        1, 'm', 'g');
    // Without a name no attribute is added at all, which is the case where the sub-part file is
    // numbered by the detail id.
    if (!name.empty()) add_tag_attr(&b.block, d, name.c_str());
    return d;
  }
  // Usage 'n' makes a ditto placed at the top level. One that is to be a member of a detail is
  // made with 'g'.
  int ditto(int det, double scale, const double* t = kIdentity, char usage = 'n') {
    return b.add(GCO_DITTO, create_ditto(2710, det, scale, t), 1, 'm', usage);
  }
  // Three different coordinates, so a scaled or negated copy shows in each of them.
  int member_point() {
    const int p = b.point(1, 2, 3);
    b.slot(p).header->subordinate = 'g';
    return p;
  }
  // The status returned is not checked by the tests. They judge a run by its log, the files on
  // disk, the sub-part list and run_status.
  int run() { return put_UG_gco_block(path("out").c_str(), &b.block); }
  // A file that cannot be read fails the test here and gives an empty list, so a later check for
  // no records cannot pass unnoticed.
  std::vector<nxk_prt_record> prt(const std::string& file) {
    std::vector<nxk_prt_record> records;
    EXPECT_EQ(read_prt(path(file), &records), 0) << file;
    return records;
  }
  // Keeps the records of one kind in file order.
  static std::vector<nxk_prt_record> all(const std::vector<nxk_prt_record>& records,
                                         const std::string& kind) {
    std::vector<nxk_prt_record> out;
    for (const auto& r : records)
      if (r.kind == kind) out.push_back(r);
    return out;
  }
  static bool exists(const std::string& file) { return std::ifstream(file).good(); }
};

TEST_F(ug_sub_parts, one_detail_two_dittos_share_one_file_listed_in_the_summary) {
  const int det = detail("bracket", {member_point()});
  const int d1 = ditto(det, 1.0), d2 = ditto(det, 1.0);
  run();
  // Both dittos have the same detail, scale and handedness, so the second joins the entry of the
  // first. Its id and its instance name are appended at the same position of the two vectors.
  ASSERT_EQ(sub_part_list.size(), 1u);
  const sub_part_entry& e = sub_part_list[0];
  EXPECT_EQ(e.file_name, path("bracket.prt"));
  EXPECT_EQ(e.ditto_ids, (std::vector<int>{d1, d2}));
  EXPECT_EQ(e.instance_names, (std::vector<std::string>{"bracket", "bracket"}));
  // State 0 is a file written by this run and is printed as "New" in the summary; state 1 is a
  // file found already there, printed as "Old".
  EXPECT_EQ(e.state, 0);
  char line[256];
  // The summary shows the file without its directory, although the list entry holds the full path.
  std::snprintf(line, sizeof line, "|%7d   |%7d    | %-6s| %-30s| %-30s|\n", d1, det, "New",
                "bracket.prt", "bracket");
  EXPECT_TRUE(logged(line)) << log();
  // The second ditto of an entry gets a line with only its id and instance name. Detail, state and
  // file stay blank because the line above gives them.
  std::snprintf(line, sizeof line, "|%7d   |           |       |                               | %-30s|\n",
                d2, "bracket");
  EXPECT_TRUE(logged(line)) << log();
  EXPECT_TRUE(logged("|     Part Processing Summary"));
  // The sub-part holds the member point; the top part the two components.
  EXPECT_EQ(all(prt("bracket.prt"), "C").size(), 0u);
  const auto top = prt("out.prt");
  const auto comps = all(top, "C");
  ASSERT_EQ(comps.size(), 2u);
  // In a component record field 1 is the file of the part that was added.
  for (const auto& c : comps) EXPECT_EQ(c.fields.at(1), path("bracket.prt"));
  EXPECT_TRUE(logged("INFO : Added part '" + path("bracket.prt") +
                     "', nodename (bracket) to assembly '" + path("out") +
                     "' using ref set 'Entire Part'\n"));
}

// A detail that no ditto places has no NX form: it is named with the members only it would
// have written and the run's write status is set; its member of usage 'n' is written in the
// top part. A placed detail, a drawing pattern's detail and an empty detail are not named.
TEST_F(ug_sub_parts, a_detail_no_ditto_places_is_named_as_not_written) {
  const int placed = detail("bracket", {member_point()});
  ditto(placed, 1.0);
  const int shown = b.point(7, 8, 9);
  // Without smart the expression is left out by the run's keywords: not counted as lost.
  const int e = b.add(GCO_EXPRESSION, create_expression(3600, 0, "r2=1", 1.0, -1e20, 1e20), 256, 'm', 'g');
  // Of the four members only the two points count as lost: shown is written in the top part and
  // the expression is left out by the keywords. Hence "2 members" in the message.
  const int loose = detail("loose", {member_point(), member_point(), shown, e});
  // This must come after detail(), which has just set the usage to 'g'.
  b.slot(shown).header->subordinate = 'n';
  const int pattern = detail("sheet", {member_point()});
  add_text_attribute_u(&b.block, pattern, 21002, "EXT_REF_PART", "sheet.prt");
  detail("empty", {});
  run();
  EXPECT_EQ(run_status.write_status, 1);
  const std::string text = log();
  int named = 0;
  // logged() would show only that the message occurs. Counting the matches shows that the placed,
  // pattern and empty details did not cause one as well.
  for (size_t at = text.find("no ditto places it"); at != std::string::npos; at = text.find("no ditto places it", at + 1))
    ++named;
  EXPECT_EQ(named, 1) << text;
  EXPECT_TRUE(logged("ERROR : detail " + std::to_string(loose) +
                     " 'loose' not written - no ditto places it (2 members not written)\n"))
      << log();
  // The top part: the point of gco id 0 and that member.
  int points = 0;
  // Object records with "2" in field 1 are the points. The size test comes first because at(1)
  // throws on a shorter record.
  for (const auto& r : prt("out.prt")) points += r.kind == "O" && r.fields.size() > 1 && r.fields.at(1) == "2";
  EXPECT_EQ(points, 2);
}

// With smart, a detail no ditto places whose members all reach the part (a member of usage
// 'n', an expression the part gets as well, as a smart read repeats the part's expressions)
// loses nothing: one count line, and the write status stays clear. An expression only the
// detail holds is lost with it.
TEST_F(ug_sub_parts, a_detail_whose_members_reach_the_part_is_counted) {
  write_options.smart = 1;
  b.add(GCO_EXPRESSION, create_expression(3600, 0, "p0=10", 10.0, -1e20, 1e20), 256, 'm', 'n');
  // The same text as the expression of usage 'n' above. That one reaches the part, so this copy is
  // not a loss.
  const int again = b.add(GCO_EXPRESSION, create_expression(3600, 0, "p0=10", 10.0, -1e20, 1e20), 256, 'm', 'g');
  const int shown = b.point(7, 8, 9);
  detail("own", {again, shown});
  // Again after detail(), so that the point is a member and still goes to the top part.
  b.slot(shown).header->subordinate = 'n';
  run();
  EXPECT_EQ(run_status.write_status, 0) << log();
  EXPECT_TRUE(logged("WARNING : 1 details not written (no ditto places them; their members are in the part)\n"))
      << log();
  EXPECT_FALSE(logged("no ditto places it")) << log();

  // An expression of its own: named, the status set.
  clear_sub_part_list();
  // The first half expects 0. It is set again here so that the 1 below belongs to the second run.
  run_status.write_status = 0;
  // No expression of usage 'n' repeats "q1=2", so leaving out the detail loses it and one member
  // is counted.
  const int own = b.add(GCO_EXPRESSION, create_expression(3600, 0, "q1=2", 2.0, -1e20, 1e20), 256, 'm', 'g');
  const int lossy = detail("lossy", {own});
  run();
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_TRUE(logged("ERROR : detail " + std::to_string(lossy) +
                     " 'lossy' not written - no ditto places it (1 members not written)\n"))
      << log();
}

// The occurrence steps take placed dittos with a slot id above 0: the hidden one is blanked,
// the coloured one coloured; a shown ditto is not taken as hidden, and a ditto of slot id 0
// is written but left out of both.
TEST_F(ug_sub_parts, occurrence_steps_take_hidden_and_coloured_dittos_of_positive_slot_id) {
  const int det = detail("bracket", {member_point()});
  const int hidden = ditto(det, 1.0), coloured = ditto(det, 1.0), zero = ditto(det, 1.0);
  b.slot(hidden).header->visible = 'n';
  b.slot(zero).header->visible = 'n';
  // Only the id stored in the slot changes. The ditto keeps its place in the block, so
  // b.slot(zero) still reaches it.
  b.slot(zero).id = 0;
  ASSERT_EQ(add_colour_attr(&b.block, coloured, 5, 42), 0);
  // The same ditto is hidden and coloured, so it proves the omission from both steps.
  ASSERT_EQ(add_colour_attr(&b.block, zero, 5, 42), 0);
  run();
  // The two negative checks on this ditto would mean nothing had it not been written, so that is
  // checked first.
  EXPECT_GT(b.slot(zero).second_id, 0) << log();  // written
  auto line = [](const char* format, int id) {
    char text[128];
    std::snprintf(text, sizeof text, format, id);
    return std::string(text);
  };
  const char* hidden_line = "INFO : ditto [%d] '' is  hidden in the assembly\n";
  const char* colour_line = "INFO : ditto [%d] '' has instance colour set\n";
  EXPECT_TRUE(logged(line(hidden_line, hidden))) << log();
  EXPECT_FALSE(logged(line(hidden_line, coloured)));
  EXPECT_FALSE(logged(line(hidden_line, zero)));
  EXPECT_TRUE(logged(line(colour_line, coloured))) << log();
  EXPECT_FALSE(logged(line(colour_line, zero)));
}

// With QVL_DEBUG the ditto stages log each ditto they take: the leaf-geometry pass with its
// count of modified nodes, the sub-part pass with the ditto's detail and scale.
TEST_F(ug_sub_parts, ditto_diagnostics_of_the_leaf_geometry_and_ditto_passes) {
  const int det = detail("bracket", {member_point()});
  const int d = ditto(det, 2.0);
  env("QVL_DEBUG", "1");
  write_options.leaf_geom = 1;
  run();
  char line[128];
  // The two messages differ only in the case of some letters: "DittO" and "detail" here, "DITTO"
  // and "Detail" below. That is how each pass is recognised, so the spelling must be kept.
  std::snprintf(line, sizeof line, "DittO found GCO id %d , detail %d , scale %g\n", d, det, 2.0);
  EXPECT_TRUE(logged(line)) << log();
  EXPECT_TRUE(logged("    <DIAGS> - modified_geom_nodes =  ")) << log();
  std::snprintf(line, sizeof line, "DITTO found GCO id %d , Detail %d , Scale %g\n", d, det, 2.0);
  EXPECT_TRUE(logged(line)) << log();
  write_options.leaf_geom = 0;
}

TEST_F(ug_sub_parts, summary_in_xml_goes_to_the_progress_file) {
  const int det = detail("bracket", {member_point()});
  const int d1 = ditto(det, 1.0), d2 = ditto(det, 1.0);
  progress_log.xml = 1;
  const std::string file = path("progress.xml");
  // The stream in place is put aside and given back after the run, since this test points the
  // progress log at a file of its own.
  FILE* const captured = progress_log.file;
  progress_log.file = std::fopen(file.c_str(), "w");
  ASSERT_NE(progress_log.file, nullptr);
  run();
  // Closing flushes the buffered text, so it has to happen before the file is read back.
  std::fclose(progress_log.file);
  progress_log.file = captured;
  progress_log.xml = 0;
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  char want[512];
  // As in the table, the second ditto's element has only the ditto id and the instance name;
  // detail, state and file are given once per entry.
  std::snprintf(want, sizeof want,
                "<Part_Processing_Summary>\n<PPS Ditto_ID= \"%d\" Detail_ID= \"%d\" State= \"New\" "
                "UG_Instance_Name= \"bracket\" > bracket.prt </PPS>\n<PPS Ditto_ID= \"%d\" "
                "UG_Instance_Name= \"bracket\" > </PPS>\n</Part_Processing_Summary>\n",
                d1, det, d2);
  EXPECT_NE(text.str().find(want), std::string::npos) << text.str();
}

TEST_F(ug_sub_parts, scales_and_mirror_give_their_own_files_unless_names_keep_no_scale) {
  // Each of the two options is set on its own, so either one is shown to be enough to drop the
  // suffixes.
  struct row {
    int keep, no_append;
    std::vector<std::string> files;
  } rows[] = {
      {0, 0, {"bracket.prt", "bracket_2.prt", "bracket_-1.prt"}},
      {1, 0, {"bracket.prt"}},
      {0, 1, {"bracket.prt"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.files.size());
    // The helpers work on b.block, so an empty block is swapped in for the row and swapped out at
    // its end. The row's block is then released with `fresh`, and the fixture has its own back.
    ug_block fresh;
    std::swap(b.block, fresh.block);
    clear_sub_part_list();
    b.point();
    write_options.keep_detail_name = r.keep;
    write_options.no_append_scale = r.no_append;
    const int det = detail("bracket", {member_point()});
    const int d1 = ditto(det, 1.0), d2 = ditto(det, 2.0), d3 = ditto(det, 1.0, kMirror);
    run();
    std::vector<std::string> files;
    // Cuts off the directory and the separator after it, leaving the bare file name.
    for (const auto& e : sub_part_list) files.push_back(e.file_name.substr(dir().size() + 1));
    EXPECT_EQ(files, r.files);
    for (const auto& f : r.files) EXPECT_TRUE(exists(path(f))) << f;
    if (r.files.size() == 1) {
      // The entry of the first scale serves all three; it keeps that scale.
      EXPECT_EQ(sub_part_list[0].scale, 1.0);
      // Without suffixes all three dittos arrive at the same name, so they share one entry even
      // though scale and handedness differ.
      EXPECT_EQ(sub_part_list[0].ditto_ids, (std::vector<int>{d1, d2, d3}));
    }
    std::swap(b.block, fresh.block);
  }
}

TEST_F(ug_sub_parts, scaled_and_mirrored_copies_hold_the_transformed_member) {
  ug_writers.point = wr_point_ug;
  const int det = detail("bracket", {member_point()});  // (1, 2, 3)
  ditto(det, 1.0);
  ditto(det, 2.0);
  ditto(det, 1.0, kMirror);
  run();
  struct row {
    const char* file;
    // The signed scale of the copy. A mirrored part is negated in all three coordinates, not only
    // in Z: (1, 2, 3) becomes (-1, -2, -3). The component then has X and Y negated, which gives
    // (1, 2, -3), the point as kMirror places it.
    double f;
  } rows[] = {{"bracket.prt", 1}, {"bracket_2.prt", 2}, {"bracket_-1.prt", -1}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.file);
    std::vector<double> xyz;
    // The coordinates are the last three fields of a point's record, so they are counted from its
    // end.
    for (const auto& g : all(prt(r.file), "G"))
      if (g.fields.at(1) == "POINT")
        for (size_t k = g.fields.size() - 3; k < g.fields.size(); ++k) xyz.push_back(std::stod(g.fields[k]));
    EXPECT_EQ(xyz, (std::vector<double>{r.f, 2 * r.f, 3 * r.f}));
  }
  // The run's own member is given back to its detail.
  EXPECT_EQ(b.slot(1).header->subordinate, 'g');
}

TEST_F(ug_sub_parts, nested_ditto_part_is_written_first_and_becomes_a_component) {
  const int inner = detail("inner", {member_point()});
  // The usage 'g' makes this ditto a member of outer, so it belongs in outer.prt and not in the
  // top part.
  const int nd = ditto(inner, 1.0, kIdentity, 'g');
  const int outer = detail("outer", {member_point(), nd});
  const int od = ditto(outer, 1.0);
  nxk_clear_calls();
  run();
  // Listed in the order met (the outer entry is made before its members are walked).
  ASSERT_EQ(sub_part_list.size(), 2u);
  EXPECT_EQ(sub_part_list[0].file_name, path("outer.prt"));
  EXPECT_EQ(sub_part_list[0].ditto_ids, (std::vector<int>{od}));
  EXPECT_EQ(sub_part_list[1].file_name, path("inner.prt"));
  EXPECT_EQ(sub_part_list[1].ditto_ids, (std::vector<int>{nd}));
  // inner is created, saved and closed before outer is created.
  const auto& calls = nxk_calls();
  // For the two new parts the first matching call counts. For the close it is the last one seen
  // before outer is created, so inner_close stays at -1 if inner is still open at that point.
  int inner_new = -1, outer_new = -1, inner_close = -1;
  for (size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].routine == "UF_PART_new" && calls[i].args.find("inner.prt") != std::string::npos &&
        inner_new < 0)
      inner_new = static_cast<int>(i);
    if (calls[i].routine == "UF_PART_new" && calls[i].args.find("outer.prt") != std::string::npos &&
        outer_new < 0)
      outer_new = static_cast<int>(i);
    if (calls[i].routine == "UF_PART_close" && inner_new >= 0 && outer_new < 0)
      inner_close = static_cast<int>(i);
  }
  // These two are ASSERTs because -1 stands for "not found": with inner missing, any index of
  // outer would pass as later.
  ASSERT_GE(inner_new, 0);
  ASSERT_GT(outer_new, inner_new);
  EXPECT_GT(inner_close, inner_new);
  const auto comps = all(prt("outer.prt"), "C");
  ASSERT_EQ(comps.size(), 1u);
  EXPECT_EQ(comps[0].fields.at(1), path("inner.prt"));
  // The nested ditto has its usage 'g' back after the run.
  EXPECT_EQ(b.slot(nd).header->subordinate, 'g');
  // One component only: the nested ditto is not placed a second time in the top part.
  const auto top = all(prt("out.prt"), "C");
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].fields.at(1), path("outer.prt"));
}

TEST_F(ug_sub_parts, csg_operand_dittos_get_sub_parts_and_the_last_member_decides_components) {
  // holder holds a placed ditto and a CSG solid whose operand is a ditto; the member met
  // last decides whether the placed ditto becomes a component of holder.
  struct row {
    // The order of holder's two members is all that differs between the rows. With the solid last,
    // holder gets no component; with the placed ditto last, it gets one.
    bool solid_last;
    size_t components;
  } rows[] = {{true, 0}, {false, 1}};
  write_options.delete_parts = 1;  // the second run writes the files again
  for (const row& r : rows) {
    SCOPED_TRACE(r.solid_last);
    ug_block fresh;
    std::swap(b.block, fresh.block);
    clear_sub_part_list();
    b.point();
    const int prim = detail("prim", {member_point()});
    // Scale 2 gives the operand's part the name prim_2.prt.
    const int operand = ditto(prim, 2.0, kIdentity, 'g');
    const int32_t ops[3] = {1, operand, 0}, ids[1] = {1};
    b.add(GCO_CSOL, create_csol(2800, 1, ops, ids, 0, nullptr));  // a top-level one too
    const int solid = b.add(GCO_CSOL, create_csol(2800, 1, ops, ids, 0, nullptr), 1, 'm', 'g');
    const int leaf = detail("leaf", {member_point()});
    const int placed = ditto(leaf, 1.0, kIdentity, 'g');
    const int holder = detail("holder", r.solid_last ? std::vector<int32_t>{placed, solid}
                                                     : std::vector<int32_t>{solid, placed});
    ditto(holder, 1.0);
    run();
    // The top-level solid's operand is written in the first stage.
    ASSERT_EQ(sub_part_list.size(), 3u);
    EXPECT_EQ(sub_part_list[0].file_name, path("prim_2.prt"));
    EXPECT_EQ(sub_part_list[0].ditto_ids, (std::vector<int>{operand}));
    EXPECT_EQ(sub_part_list[1].file_name, path("holder.prt"));
    EXPECT_TRUE(exists(path("prim_2.prt")));
    EXPECT_TRUE(exists(path("leaf.prt")));
    EXPECT_EQ(all(prt("holder.prt"), "C").size(), r.components);
    std::swap(b.block, fresh.block);
  }
}

TEST_F(ug_sub_parts, ditto_of_no_detail_fails_alone) {
  const int det = detail("bracket", {member_point()});
  const int bad = ditto(0, 1.0);  // gco id 0 is a point
  // Added after the bad ditto, so its component shows that the run went on past the error.
  const int good = ditto(det, 1.0);
  run();
  EXPECT_TRUE(logged("ERROR : gco id 0 of ditto " + std::to_string(bad) + " is not a detail - ditto not written\n"));
  // The bad ditto got no entry in the list. The component writer therefore reports it a second
  // time when it looks the entry up.
  EXPECT_TRUE(logged("ERROR : Error - Ditto id " + std::to_string(bad) + " not found in parts list\n"));
  ASSERT_EQ(sub_part_list.size(), 1u);
  EXPECT_EQ(sub_part_list[0].ditto_ids, (std::vector<int>{good}));
  EXPECT_EQ(all(prt("out.prt"), "C").size(), 1u);
}

TEST_F(ug_sub_parts, a_detail_inside_itself_is_refused) {
  const int det = detail("loop", {member_point()});
  const int inside = ditto(det, 1.0, kIdentity, 'g');
  // The ditto needs the id of the detail, so the detail must exist first. The loop is closed
  // afterwards by giving the detail a new member list.
  auto* rec = static_cast<gco::detail*>(b.slot(det).record);
  delete[] rec->ent_ids;
  // The record holds its ids in an array made with new[], so the old one is released and the new
  // one made the same way. Slot 1 is the member point, and num_ents must agree with the new
  // length.
  rec->ent_ids = new int32_t[2]{1, inside};
  rec->num_ents = 2;
  ditto(det, 1.0);
  run();
  // The refusal is passed outwards: the inner detail is named first, then each level reports that
  // its scaled detail failed, and the run ends before the top part is saved.
  EXPECT_TRUE(logged("ERROR : Detail " + std::to_string(det) + " is a member of itself - not written\n"));
  EXPECT_TRUE(logged("ERROR : Error Creating Scaled Detail \n"));
  EXPECT_TRUE(logged("ERROR : Error creating scaled detail \n"));
  EXPECT_FALSE(exists(path("out.prt")));
  EXPECT_EQ(run_status.write_status, 1);
}

TEST_F(ug_sub_parts, failed_sub_part_open_ends_the_write) {
  const int det = detail("bracket", {member_point()});
  ditto(det, 1.0);
  // Sub-parts are created before the top part, so the first UF_PART_new that fails is the one for
  // bracket.
  ASSERT_EQ(nxk_fault_spec("UF_PART_new:1:990012"), 0);
  run();
  EXPECT_TRUE(logged("ERROR : Error in opening a sub-part (" + path("bracket") +
                     ") in Unigraphics system\n"));
  EXPECT_TRUE(logged("ERROR : Error creating scaled detail \n"));
  // A sub-part that cannot be made ends the whole run, unlike a ditto of no detail, which fails
  // alone.
  EXPECT_FALSE(exists(path("out.prt")));
  EXPECT_EQ(run_status.write_status, 1);
  // The member is given back to its detail.
  EXPECT_EQ(b.slot(1).header->subordinate, 'g');
}

TEST_F(ug_sub_parts, existing_file_is_reused_unless_overwrite) {
  {
    start();
    tag_t p = 0;
    // The part made here is saved empty. A point found in the file later must therefore have been
    // written by the run.
    ASSERT_EQ(UF_PART_new(path("bracket.prt").c_str(), UF_PART_metric, &p), 0);
    ASSERT_EQ(UF_PART_save(), 0);
    ASSERT_EQ(UF_PART_close(p, 1, 1), 0);
  }
  // The order matters: the reuse case has to come first, because the overwriting run leaves a
  // point in the file.
  for (int overwrite : {0, 1}) {
    SCOPED_TRACE(overwrite);
    write_options.delete_parts = overwrite;
    ug_block fresh;
    std::swap(b.block, fresh.block);
    b.point();
    const int det = detail("bracket", {member_point()});
    ditto(det, 1.0);
    run();
    // The test does not clear the list between the turns. One entry with the state of this turn
    // shows that the entry of the previous turn does not linger.
    ASSERT_EQ(sub_part_list.size(), 1u);
    const sub_part_entry& e = sub_part_list[0];
    EXPECT_EQ(e.state, overwrite ? 0 : 1);
    EXPECT_EQ(e.file_name, path("bracket.prt"));
    if (!overwrite) {
      EXPECT_TRUE(logged("WARNING : Sub-part " + path("bracket.prt") + " already exists\n"));
      EXPECT_TRUE(logged("INFO : - this will be used in the assembly\n"));
    }
    // Reused: the file keeps no point; rewritten: it holds the member.
    int points = 0;
    for (const auto& o : all(prt("bracket.prt"), "O")) points += o.fields.at(1) == "2";
    // The flag doubles as the expected count: 0 points when the file was reused, 1 when it was
    // written again.
    EXPECT_EQ(points, overwrite);
    std::swap(b.block, fresh.block);
  }
}

TEST_F(ug_sub_parts, file_on_the_search_path_is_listed_by_its_full_path) {
  const std::string library = path("library");
  // create_directories returns true only if it made the directory, so this also shows that the
  // library starts out empty.
  ASSERT_TRUE(std::filesystem::create_directories(library));
  start();
  tag_t p = 0;
  ASSERT_EQ(UF_PART_new((library + "/bracket.prt").c_str(), UF_PART_metric, &p), 0);
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close(p, 1, 1), 0);
  env("QV_UG_SEARCH_PATH", library.c_str());
  const int det = detail("bracket", {member_point()});
  const int d = ditto(det, 1.0);
  run();
  ASSERT_EQ(sub_part_list.size(), 1u);
  EXPECT_EQ(sub_part_list[0].state, 1);
  EXPECT_EQ(sub_part_list[0].file_name, library + "/bracket.prt");
  EXPECT_TRUE(logged("        : as " + library + "/bracket.prt\n"));
  // The part is used where it was found; no copy is made beside the top part.
  EXPECT_FALSE(exists(path("bracket.prt")));
  char line[256];
  // The summary still shows the bare file name, so the directory can be seen only in the log line
  // and in the list entry.
  std::snprintf(line, sizeof line, "|%7d   |%7d    | %-6s| %-30s| %-30s|\n", d, det, "Old",
                "bracket.prt", "bracket");
  EXPECT_TRUE(logged(line)) << log();
  const auto comps = all(prt("out.prt"), "C");
  ASSERT_EQ(comps.size(), 1u);
  EXPECT_EQ(comps[0].fields.at(1), library + "/bracket.prt");
}

TEST_F(ug_sub_parts, empty_detail_gets_the_empty_reference_set) {
  write_options.assy_ref_set = "MODEL";
  // A detail without members is still placed by a ditto, so a part has to be written for it.
  const int det = detail("blank", {});
  ditto(det, 1.0);
  run();
  ASSERT_EQ(sub_part_list.size(), 1u);
  const auto records = prt("blank.prt");
  // Stays true once an object record ends in a field that contains the set's name, wherever it
  // stands in the file.
  bool found = false;
  for (const auto& o : all(records, "O"))
    found = found || (o.fields.at(1) == "64" && o.fields.back().find("MODEL") != std::string::npos);
  EXPECT_TRUE(found) << log();
  EXPECT_TRUE(called("UF_ASSEM_create_ref_set"));
  // The component takes the reference set the sub-part now has.
  EXPECT_TRUE(logged("using ref set 'MODEL'\n"));
}

// Names on their own.
struct ug_sub_part_names : ug_sub_parts {
  std::string file, instance;
  // Calls the naming on its own, with no run and no files written. The two results are overwritten
  // by each call. The block's count is read at the time of the call, so the entities must be added
  // first.
  void name(int ditto_id, int mirror, double scale) {
    name_detail_sub_part(&b.block, b.block.count, ditto_id, mirror, scale, &file, &instance);
  }
};

TEST_F(ug_sub_part_names, from_geometry_part_name_or_detail_name) {
  struct row {
    const char* tag;
    const char* mpart;
    // The geometry part name. It decides the file name but not the instance name, which still
    // comes from the detail's tag. A '#' followed only by digits does not count as such a name.
    bool point_only;
    // Only what follows the last slash or backslash is kept, then odd characters and a trailing
    // space become '_': "a/b\c/wheel hub*2 " gives "wheel hub_2_". A ".prt" inside the name ends
    // it, so "part.prt.x" gives part.prt.
    const char* file;
    // Cleaned like the file name but not cut at ".prt". A null file marks the rows where the
    // detail id is expected as the name.
    const char* instance;
  } rows[] = {
      {"bracket", nullptr, false, "bracket.prt", "bracket"},
      {"bracket", "#12", false, "bracket.prt", "bracket"},
      {"bracket", "geo", true, "bracket.prt", "bracket"},
      {"bracket", "geo", false, "geo.prt", "bracket"},
      {"bracket", "a/b\\c/wheel hub*2 ", false, "wheel hub_2_.prt", "bracket"},
      {"det/1", nullptr, false, "1.prt", "1"},
      {"SECT A-A ", nullptr, false, "SECT A-A_.prt", "SECT A-A_"},
      {"part.prt.x", nullptr, false, "part.prt", "part.prt.x"},
      {nullptr, nullptr, false, nullptr, nullptr},
      // Named by its geometry part name, which a lone point replaces by the empty detail
      // name: numbered, not ".prt".
      {nullptr, "geo", true, nullptr, nullptr},
  };
  // No run sets this here, so the test does. The directory of the top part is where the sub-part
  // files are placed.
  ug_write_state.top_part_name = path("out");
  for (const row& r : rows) {
    SCOPED_TRACE(r.tag ? r.tag : "(none)");
    // A lone point makes the geometry name void. The other rows therefore start with a line and
    // add the point as a second member.
    std::vector<int32_t> members{r.point_only ? member_point() : b.line()};
    if (!r.point_only) members.push_back(member_point());
    b.slot(members[0]).header->subordinate = 'g';
    const int det = detail(r.tag ? r.tag : "", members);
    if (r.mpart) add_text_attribute_u(&b.block, det, 21001, "MPARTNAME", r.mpart);
    const int d = ditto(det, 1.0);
    name(d, 1, 1.0);
    if (!r.file) {
      // The number is the id of the detail, not that of the ditto.
      EXPECT_EQ(file, path(std::to_string(det) + ".prt"));
      continue;
    }
    EXPECT_EQ(file, path(r.file));
    EXPECT_EQ(instance, r.instance);
  }
}

TEST_F(ug_sub_part_names, scale_and_mirror_suffixes) {
  ug_write_state.top_part_name = path("out");
  const int det = detail("bracket", {member_point()});
  const int d = ditto(det, 1.0);
  // The suffix is mirror times scale in short form: -1 and 0.5 give "_-0.5". A product of 1 gives
  // none, and 1.00000001 is close enough to count as 1.
  struct row {
    int mirror;
    double scale;
    const char* file;
  } rows[] = {{1, 1.0, "bracket.prt"}, {1, 2.0, "bracket_2.prt"}, {-1, 1.0, "bracket_-1.prt"},
              {1, 1.00000001, "bracket.prt"}, {-1, 0.5, "bracket_-0.5.prt"}};
  for (const row& r : rows) {
    // Scale and mirror are passed in, not taken from the ditto, so one ditto of scale 1 serves all
    // the rows.
    name(d, r.mirror, r.scale);
    EXPECT_EQ(file, path(r.file));
  }
}

TEST_F(ug_sub_part_names, concat_assy_long_output_name_gives_the_cut_numbered_instance) {
  write_options.concat_assy = 1;
  const std::string output(35, 'o');
  ug_write_state.top_part_name = output;
  while (b.block.count < 7) b.point();
  // The points fill the ids up to 6, the member point takes 7 and the detail 8.
  const int det = detail("bracket", {member_point()});
  ASSERT_EQ(det, 8);  // a detail id that differs from its slot id
  const int d = ditto(det, 1.0);
  name(d, 1, 1.0);
  // The file name keeps the full output name; only the instance name is cut.
  EXPECT_EQ(file, output + "_bracket.prt");
  // Output name, '_' and "bracket" would make 35 + 1 + 7 = 43 characters. The instance is instead
  // the first 28 characters of the output name and "_8", which makes 30. The detail id keeps cut
  // names apart.
  EXPECT_EQ(instance, output.substr(0, 28) + "_8");
  EXPECT_EQ(instance.size(), 30u);
  EXPECT_TRUE(logged("INFO [WARNING] < Node text derived from Detail name exceeds NX max\n"));
}

TEST_F(ug_sub_part_names, geometry_name_over_the_file_limit_falls_back_to_the_detail_name) {
  ug_write_state.top_part_name = path("out");
  // The line keeps this from being a detail of a lone point, where the geometry name would be
  // dropped whatever its length.
  const int det = detail("bracket", {b.line(), member_point()});
  const std::string geo(3442, 'g');
  add_text_attribute_u(&b.block, det, 21001, "MPARTNAME", geo.c_str());
  const int d = ditto(det, 2.0);
  name(d, 1, 2.0);
  EXPECT_EQ(file, path("bracket_2.prt"));
  // The instance name carries the scale suffix too, not only the file name.
  EXPECT_EQ(instance, "bracket_2");
  EXPECT_TRUE(logged("INFO [WARNING] < Geomfile derived from geometry part name \n"));
  EXPECT_TRUE(logged("INFO [WARNING]   DETAIL name will be used instead\n"));
  // There is a further message for a detail name that is too long as well. "bracket" fits, so the
  // fallback ends one step earlier.
  EXPECT_FALSE(logged("DETAIL name also exceeds UG max"));
  EXPECT_TRUE(logged("INFO [WARNING]   Geomfile name has been abbreviated to '" + path("bracket_2.prt") +
                     "' >\n"));
  // One character less fits.
  const int det2 = detail("other", {b.line(), member_point()});
  add_text_attribute_u(&b.block, det2, 21001, "MPARTNAME", geo.substr(0, 3439).c_str());
  name(ditto(det2, 2.0), 1, 2.0);
  // The long name is used whole, with the scale suffix and the extension added after it.
  EXPECT_EQ(file, path(geo.substr(0, 3439) + "_2.prt"));
}

TEST_F(ug_sub_part_names, fix_name_chars_and_geometry_names) {
  // Letters, digits, '.', '-', '_' and inner spaces are kept. A slash, a trailing space and a byte
  // outside ASCII each become one '_', so the length does not change.
  struct row {
    const char* in;
    const char* out;
  } rows[] = {{"SECT A-A ", "SECT A-A_"}, {"DET/1", "DET_1"}, {"", ""}, {"a b.c-d_e", "a b.c-d_e"},
              {"x\xe9y", "x_y"}};
  for (const row& r : rows) {
    // The function changes its argument in place, so each row works on a copy.
    std::string s = r.in;
    fix_name_chars_ug(s);
    EXPECT_EQ(s, r.out);
  }
  EXPECT_FALSE(is_geom_part_name(""));
  // '#' with digits alone is refused, but one letter after them or a missing '#' is enough to make
  // it a name.
  EXPECT_FALSE(is_geom_part_name("#12"));
  EXPECT_TRUE(is_geom_part_name("#12a"));
  EXPECT_TRUE(is_geom_part_name("12"));
}

}  // namespace
