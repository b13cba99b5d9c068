// The history table of a body's CSG solid from hand-made feature records: tags, gco ids and
// work ids are far apart (and gco ids differ from the indices) so that a walk confusing them
// makes other lines.

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/csg_builder.h"
#include "dbio/src/UG/RD_UG/csol/csg_history.h"
#include "dbio/src/UG/RD_UG/session/feat_struc.h"
#include "support/ug_fixture.h"

namespace {

// One feature record in short form. Rows are brace lists filled by position, so the order of the
// fields matters and a new one belongs at the end with a default. The defaults stand for a record
// with no body tag (-1), no target or tool (0) and a history not yet used up (1). A reference is
// either a positive work id, as 9001, or a negated record tag, as -701.
struct rec {
  const char* type;
  int cls;
  tag_t tag;
  int gco;
  int work_id = -1;
  int target_ref = 0;
  int tool_ref = 0;
  int hist = 1;
  std::vector<tag_t> parents = {};
};

// Expands short rows into the structures the walk reads. The walk writes its results into these,
// so a test that runs it twice builds them anew.
std::vector<feat_struc> records(const std::vector<rec>& rows) {
  std::vector<feat_struc> feat(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const rec& r = rows[i];
    feat_struc& f = feat[i];
    copy_feat_text(f.ftype, FEAT_TYPE_BUFSIZE, r.type);
    // The name carries the 1-based position, so a CHAMFER at index 3 becomes "CHAMFER(4)"; the
    // expected log texts rely on this.
    copy_feat_text(f.fname, FEAT_NAME_BUFSIZE, (std::string(r.type) + "(" + std::to_string(i + 1) + ")").c_str());
    f.ftype_id = r.cls;
    f.ug_tag = r.tag;
    f.gco_id = r.gco;
    f.work_id = r.work_id;
    f.target_ref = r.target_ref;
    f.tool_ref = r.tool_ref;
    f.hist_proc_no = r.hist;
    f.parent_tags = r.parents;
    // The count is taken from the same vector as the tags, so the two can't disagree.
    f.num_parents = static_cast<int>(r.parents.size());
  }
  return feat;
}

using lines = std::vector<std::vector<int>>;

// Cuts the flat table into triples of operation code, first operand and second operand. The table
// must hold at least 3 * n ints, as nothing here checks its size.
lines lines_of(const std::vector<int>& table, int n) {
  lines out;
  for (int f = 0; f < n; ++f) out.push_back({table[3 * f], table[3 * f + 1], table[3 * f + 2]});
  return out;
}

struct nx_history_table : ug_fixture {
  std::vector<int> table;
  // Runs the walk with room for 5 x lhis + 3 ints, as the builder gives it.
  int run(std::vector<feat_struc>& feat, int* lhis, const std::vector<int>& codes, int prim_ops = 0) {
    // On entry lhis is the expected number of lines and sets the room: 0 gives 3 ints, 1 gives 8,
    // 2 gives 13. Assigning zeros also wipes the lines of an earlier run in the same test.
    table.assign(static_cast<size_t>(5 * *lhis + 3), 0);
    // The walk changes the records, lhis and the table in place; callers read all three
    // afterwards. codes needs an entry for every record, primitives included, because it is passed
    // as a bare pointer without a length.
    return process_history(feat.data(), static_cast<int>(feat.size()), lhis, &table, codes.data(), prim_ops);
  }
};

// Two cylinders (gco ids 11, 12 at indices 0, 1), body tags 9001 and 9002.
std::vector<rec> two_cylinders() {
  return {{"CYLINDER", FEAT_PRIM, 701, 11, 9001}, {"CYLINDER", FEAT_PRIM, 702, 12, 9002}};
}

TEST_F(nx_history_table, booleans_operations_and_splits_take_their_operands) {
  struct test_case {
    const char* what;
    std::vector<rec> rows;
    std::vector<int> codes;
    lines expected;
  };
  std::vector<rec> unite = two_cylinders();
  unite.push_back({"META", FEAT_BOOL, 703, 13, -1, 9001, 9002});
  std::vector<rec> blend_after = unite;
  blend_after.push_back({"BLEND", FEAT_OPER, 704, 14, -1, 9001});
  std::vector<rec> patch = two_cylinders();
  patch.push_back({"PATCH", FEAT_BOOL, 705, 15, -1, 9001, 9002});
  std::vector<rec> no_target = unite;
  // Target and tool stay 0 here, so the record itself names no body.
  no_target.push_back({"CHAMFER", FEAT_OPER, 706, 16});
  const test_case cases[] = {
      {"unite", unite, {0, 0, 1}, {{1, 11, 12}}},
      {"blend after the unite", blend_after, {0, 0, 1, 11}, {{1, 11, 12}, {11, -1, 14}}},
      {"patch: tool first", patch, {0, 0, 18}, {{18, 12, 11}}},
      {"trim sheet: its own id first",
       {{"CYLINDER", FEAT_PRIM, 701, 11, 9001}, {"TRIM_SHT", FEAT_OPER, 705, 15, -1, -701}},
       {0, 4},
       {{4, 15, 11}}},
      {"no target: the body of the latest line", no_target, {0, 0, 1, 13}, {{1, 11, 12}, {13, -1, 16}}},
      // The subdivided face made no primitive: the blend after it took its gco id, and a
      // chamfer placed on the subdivided face works on the blended body.
      {"subdivided face target",
       {{"CYLINDER", FEAT_PRIM, 701, 11, 9001},
        {"SUBDIVIDE_FACE", FEAT_NOPROCESS, 706, 16, -1, -701},
        {"BLEND", FEAT_OPER, 707, 16, -1, -701},
        {"CHAMFER", FEAT_OPER, 708, 17, -1, -706}},
       {0, 0, 11, 13},
       {{11, 11, 16}, {13, -1, 17}}},
  };
  for (const test_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<feat_struc> feat = records(c.rows);
    // The walk is told the right number of lines, so these cases test the operands and not the
    // handling of a wrong count.
    int lhis = static_cast<int>(c.expected.size());
    ASSERT_EQ(run(feat, &lhis, c.codes), 0) << log();
    EXPECT_EQ(lhis, static_cast<int>(c.expected.size()));
    EXPECT_EQ(lines_of(table, lhis), c.expected);
  }
}

// Follows hist_proc_no through the walk. Records start at 1; a negative value names the line
// holding the body's current result, and 0 means the record is used up and can't serve as an
// operand by itself.
TEST_F(nx_history_table, a_boolean_leaves_its_target_as_the_result_and_its_tool_consumed) {
  std::vector<rec> rows = two_cylinders();
  rows.push_back({"META", FEAT_BOOL, 703, 13, -1, 9001, 9002});
  std::vector<feat_struc> feat = records(rows);
  int lhis = 1;
  ASSERT_EQ(run(feat, &lhis, {0, 0, 1}), 0);
  EXPECT_EQ(feat[0].hist_proc_no, -1);
  EXPECT_EQ(feat[1].hist_proc_no, 0);
  EXPECT_EQ(feat[1].target_ref, 9001);  // the tool now belongs to the target's body
  EXPECT_EQ(feat[2].hist_proc_no, 0);

  // An operation that names no body takes the latest line's and is pointed at its record.
  rows.push_back({"CHAMFER", FEAT_OPER, 706, 16});
  feat = records(rows);
  lhis = 2;
  ASSERT_EQ(run(feat, &lhis, {0, 0, 1, 13}), 0);
  EXPECT_EQ(feat[3].target_ref, -701);
  EXPECT_TRUE(logged("<FEAT> - Warning - No FEAT_PRIM found for feature CHAMFER(4)\n")) << log();
}

// With no operation there is still one line, with code 0, the primitive's gco id and an empty
// second operand. lhis stays 0 on entry, and the 3 ints it gives are just enough for that line.
TEST_F(nx_history_table, one_primitive_makes_the_single_line) {
  std::vector<feat_struc> feat = records({{"BLOCK", FEAT_PRIM, 701, 21}, {"META", FEAT_NOPROCESS, 702, 22}});
  int lhis = 0;
  ASSERT_EQ(run(feat, &lhis, {0, 0}), 0);
  EXPECT_EQ(lines_of(table, 1), (lines{{0, 21, 0}}));
  feat = records(two_cylinders());
  lhis = 0;
  // Two primitives with no line to join them are not a single body, so the walk returns 1.
  EXPECT_EQ(run(feat, &lhis, {0, 0}), 1);
}

TEST_F(nx_history_table, a_table_too_small_for_the_lines_grows) {
  // Expected one line, the records make three: the table has room for 8 ints.
  std::vector<feat_struc> feat = records({{"CYLINDER", FEAT_PRIM, 701, 11, 9001},
                                          {"BLEND", FEAT_OPER, 702, 12, -1, 9001},
                                          {"CHAMFER", FEAT_OPER, 703, 13, -1, 9001},
                                          {"BLEND", FEAT_OPER, 704, 14, -1, 9001}});
  // Three lines need 9 ints, one more than the 8 allotted. The operations chain on one body: the
  // first takes the cylinder's gco id 11, the second the result -1, the third -2.
  int lhis = 1;
  ASSERT_EQ(run(feat, &lhis, {0, 11, 13, 11}), 0);
  // lhis comes back as the number of lines really made, not the number expected.
  EXPECT_EQ(lhis, 3);
  ASSERT_EQ(table.size(), 9u);
  EXPECT_EQ(lines_of(table, 3), (lines{{11, 11, 12}, {13, -1, 13}, {11, -2, 14}}));
  EXPECT_TRUE(logged("<FEAT> - WARNING - history line mis-match between calculated (1) and actual (3)\n"));
}

TEST_F(nx_history_table, histories_that_can_not_be_traced_fail) {
  struct test_case {
    const char* what;
    std::vector<rec> rows;
    const char* message;
  };
  // The third number after the work id or target is the tool, and the last is the starting
  // hist_proc_no, where 0 marks a record as consumed beforehand. In the last case -702 leads to
  // -703 and back to -702, so following consumed targets must end in an error and not run forever.
  const test_case cases[] = {
      {"boolean without tool",
       {{"CYLINDER", FEAT_PRIM, 701, 11, 9001}, {"META", FEAT_BOOL, 703, 13, -1, 9001, 0}},
       nullptr},
      {"boolean tool already consumed",
       {{"CYLINDER", FEAT_PRIM, 701, 11, 9001}, {"CYLINDER", FEAT_PRIM, 702, 12, 9002, 0, 0, 0},
        {"META", FEAT_BOOL, 703, 13, -1, 9001, 9002}},
       "<FEAT> - Error processing tool ref\n"},
      // No record is the tool: a line with an empty operand would be read as a good history.
      {"boolean tool matching no record",
       {{"CYLINDER", FEAT_PRIM, 701, 11, 9001}, {"META", FEAT_BOOL, 703, 13, -1, 9001, 9555}},
       "<FEAT> - Error processing history\n"},
      {"consumed target whose target is no record",
       {{"CYLINDER", FEAT_PRIM, 701, 11, 9001}, {"BLOCK", FEAT_SUPPRESSED, 702, 12, -1, -999, 0, 0},
        {"BLEND", FEAT_OPER, 704, 14, -1, -702}},
       "<FEAT> - Error processing history\n"},
      {"consumed targets naming each other",
       {{"CYLINDER", FEAT_PRIM, 701, 11, 9001}, {"BLOCK", FEAT_SUPPRESSED, 702, 12, -1, -703, 0, 0},
        {"BLOCK", FEAT_SUPPRESSED, 703, 13, -1, -702, 0, 0}, {"BLEND", FEAT_OPER, 704, 14, -1, -702}},
       "<FEAT> - Error processing history\n"},
  };
  for (const test_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<feat_struc> feat = records(c.rows);
    // One code for every record, primitives too, keeps the pointer handed to the walk valid for
    // the whole list.
    std::vector<int> codes(feat.size(), 1);
    int lhis = 1;
    EXPECT_EQ(run(feat, &lhis, codes), 1);
    // A null message means that just the return value is checked for that case.
    if (c.message) {
      EXPECT_TRUE(logged(c.message)) << log();
    }
  }
}

TEST_F(nx_history_table, a_consumed_target_follows_its_body_to_the_latest_result) {
  // The second cylinder was united into the first; a blend on the second cylinder's feature
  // works on the united body.
  std::vector<rec> rows = two_cylinders();
  rows.push_back({"META", FEAT_BOOL, 703, 13, -1, 9001, 9002});
  rows.push_back({"BLEND", FEAT_OPER, 704, 14, -1, -702});
  std::vector<feat_struc> feat = records(rows);
  int lhis = 2;
  ASSERT_EQ(run(feat, &lhis, {0, 0, 1, 11}), 0);
  EXPECT_EQ(lines_of(table, 2), (lines{{1, 11, 12}, {11, -1, 14}}));
  EXPECT_EQ(feat[0].hist_proc_no, -2);
}

// In the first run the primbool has no target reference and finds its partner through the parent
// tag 701. The last argument of run is the number of primbools counted as operations.
TEST_F(nx_history_table, a_primbool_joins_its_target) {
  // The second cylinder was united with the first when it was made: no META feature.
  std::vector<feat_struc> feat = records({{"CYLINDER", FEAT_PRIM, 701, 11, 9001},
                                          {"CYLINDER", FEAT_PRIMBOOL, 702, 12, -1, 0, 0, 1, {701}}});
  int lhis = 1;
  ASSERT_EQ(run(feat, &lhis, {0, 1}, 1), 0);
  EXPECT_EQ(lines_of(table, 1), (lines{{1, 11, 12}}));
  // Without primbools counted the record makes no line.
  feat = records({{"CYLINDER", FEAT_PRIM, 701, 11, 9001}, {"CYLINDER", FEAT_PRIMBOOL, 702, 12, -1, 9001}});
  lhis = 1;
  ASSERT_EQ(run(feat, &lhis, {0, 1}, 0), 0);
  // lhis drops from the expected 1 to 0.
  EXPECT_EQ(lhis, 0);
}

// The expected numbers fit one rule. Lines are the primitives and primbools less one, plus the
// operations; prim_ops is what remains after taking off operations and booleans. For primitive,
// primbool and operation that is 2 - 1 + 1 = 2 lines and 2 - 1 - 0 = 1. A primitive with a boolean
// gives 0 lines and -1, a boolean short of an operand.
TEST_F(nx_history_table, counts_after_reading_decide_whether_the_history_is_built) {
  struct test_case {
    const char* what;
    std::vector<int> classes;
    int lhis;
    int check;  // check_feature_counts
    int recount, prim_ops;
  };
  const test_case cases[] = {
      {"primitive and operation", {FEAT_PRIM, FEAT_OPER}, 1, 0, 1, 0},
      {"line count off", {FEAT_PRIM, FEAT_OPER}, 2, 2, 1, 0},
      {"boolean without its second primitive", {FEAT_PRIM, FEAT_BOOL}, 1, 1, 0, -1},
      {"primbool", {FEAT_PRIM, FEAT_PRIMBOOL, FEAT_OPER}, 2, 0, 2, 1},
      {"failed and unprocessed features count for nothing",
       {FEAT_PRIM, FEAT_SUPPRESSED, FEAT_NOPROCESS, FEAT_UNSUPPORTED, FEAT_OPER}, 1, 0, 1, 0},
  };
  for (const test_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<feat_struc> feat(c.classes.size());
    for (size_t i = 0; i < feat.size(); ++i) feat[i].ftype_id = c.classes[i];
    EXPECT_EQ(check_feature_counts(feat.data(), static_cast<int>(feat.size()), c.lhis), c.check);
    // 99 is a value no case expects, so a function that left prim_ops unwritten would fail the
    // check.
    int prim_ops = 99;
    EXPECT_EQ(recount_history_lines(static_cast<int>(feat.size()), feat.data(), &prim_ops), c.recount);
    EXPECT_EQ(prim_ops, c.prim_ops);
  }
}

TEST_F(nx_history_table, a_primbool_feeding_a_boolean_is_a_primitive_again) {
  std::vector<feat_struc> feat = records({{"CYLINDER", FEAT_PRIM, 701, 11, 9001},
                                          {"CYLINDER", FEAT_PRIMBOOL, 702, 12},
                                          {"CYLINDER", FEAT_PRIMBOOL, 703, 13},
                                          {"META", FEAT_BOOL, 704, 14}});
  // Tag 704 is the META boolean, which makes this primbool an operand of it. The record at index 2
  // has no child and must keep its class.
  feat[1].child_tags = {704};
  feat[1].num_childs = 1;
  int processed = 0;
  EXPECT_EQ(resolve_primbool_mismatch(feat.data(), 4, 1, &processed), 0);
  EXPECT_EQ(feat[1].ftype_id, FEAT_PRIM);
  EXPECT_EQ(feat[2].ftype_id, FEAT_PRIMBOOL);
  EXPECT_EQ(processed, 1);
  feat[2].ftype_id = FEAT_PRIMBOOL;
  // Two are asked for now, but the record at index 1 is already a plain primitive and the one at
  // index 2 feeds no boolean, so the mismatch can't be settled and the call returns 1.
  EXPECT_EQ(resolve_primbool_mismatch(feat.data(), 4, 2, &processed), 1);
  EXPECT_TRUE(logged("<FEAT> - Unable to resolve primitive boolean mis-match\n"));
}

}  // namespace
