// Boolean history decisions on hand-built body feature lists: booleaned-at-create, the root
// target, work ids, earlier-primitive targets and lookups. Tags are far from the indices so
// that a routine confusing the two fails; META children are real stand-in features where
// their NX type is asked.

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/boolean_history.h"
#include "dbio/src/UG/RD_UG/csol/extract_body_list.h"
#include "dbio/src/UG/RD_UG/session/feat_struc.h"
#include "dbio/src/UG/RD_UG/csol/mirror_sets.h"
#include "dbio/src/UG/RD_UG/csol/prim_target.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_parts.h"
#include "support/ug_fixture.h"

namespace {

// One feature in positional form, so a test can spell a whole body history as nested braces. The
// last two members have defaults and may be left out, but they go in order: a row that sets
// ug_boolean must also spell out target_ref, which is why the ARRAY rows read -1, 6.
struct row {
  const char* type;
  int cls;
  const char* name;
  tag_t tag;
  std::vector<tag_t> parents;
  std::vector<tag_t> children;
  int target_ref = -1;
  int ug_boolean = UF_NO_BOOLEAN;
};

// Copies the rows into records and takes both counts from the vectors, so num_parents and
// num_childs can't disagree with the tag lists. Fields a row doesn't carry, such as work_id and
// hist_proc_no, keep their feat_struc defaults until a test sets them.
std::vector<feat_struc> list_of(const std::vector<row>& rows) {
  std::vector<feat_struc> feat(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const row& r = rows[i];
    feat_struc& f = feat[i];
    copy_feat_text(f.ftype, FEAT_TYPE_BUFSIZE, r.type);
    copy_feat_text(f.fname, FEAT_NAME_BUFSIZE, r.name);
    f.ftype_id = r.cls;
    f.ug_tag = r.tag;
    f.parent_tags = r.parents;
    f.num_parents = static_cast<int>(r.parents.size());
    f.child_tags = r.children;
    f.num_childs = static_cast<int>(r.children.size());
    f.target_ref = r.target_ref;
    f.ug_boolean = r.ug_boolean;
  }
  return feat;
}

// Gathers the work ids in list order, so that one comparison shows both the records a routine
// changed and those it had to leave alone.
std::vector<int> work_ids(const std::vector<feat_struc>& feat) {
  std::vector<int> out;
  for (const feat_struc& f : feat) out.push_back(f.work_id);
  return out;
}

// The mirror set table outlives a test, and root_target adds an entry to it. Clearing it on both
// sides keeps a set from one test from removing candidates in another.
struct boolean_history : ug_fixture {
  void SetUp() override {
    ug_fixture::SetUp();
    clear_mirror_sets();
  }
  void TearDown() override {
    clear_mirror_sets();
    ug_fixture::TearDown();
  }
};

// The decision comes back through the record and the counter, not through the return value, which
// is 0 for both outcomes. A booleaned primitive changes from class 1 to FEAT_PRIMBOOL and raises
// the counter by one; otherwise both stay as they were.
TEST_F(boolean_history, primitives_booleaned_at_creation) {
  struct test_case {
    const char* what;
    std::vector<row> rows;
    int index;
    int cls;  // of rows[index] afterwards
  };
  const test_case cases[] = {
      {"OFFSET with parents and a target", {{"BLOCK", 1, "BLOCK(1)", 701, {}, {}}, {"OFFSET", 1, "OFFSET(2)", 702, {701}, {}, 9}}, 1, FEAT_PRIM},
      {"SEW with a target", {{"SEW", 1, "SEW(2)", 702, {}, {}, 9}}, 0, FEAT_PRIM},
      {"positive target_ref", {{"CYLINDER", 1, "CYLINDER(2)", 702, {}, {}, 9}}, 0, FEAT_PRIMBOOL},
      {"parents", {{"BLOCK", 1, "BLOCK(1)", 701, {}, {702}}, {"CYLINDER", 1, "CYLINDER(2)", 702, {701}, {}}}, 1, FEAT_PRIMBOOL},
      {"free", {{"CYLINDER", 1, "CYLINDER(2)", 702, {}, {}}}, 0, FEAT_PRIM},
      {"first instance with a booleaning ARRAY child",
       {{"CYLINDER", 1, "CYLINDER(3)/INSTANCE[0](4)", 702, {}, {705}},
        {"CIRCULAR_ISET", 0, "CIRCULAR_ARRAY(5)", 705, {702}, {}, -1, 6}},
       0, FEAT_PRIMBOOL},
      {"first instance whose ARRAY child does not boolean",
       {{"CYLINDER", 1, "CYLINDER(3)/INSTANCE[0](4)", 702, {}, {705}},
        {"CIRCULAR_ISET", 0, "CIRCULAR_ARRAY(5)", 705, {702}, {}, -1, UF_NO_BOOLEAN}},
       0, FEAT_PRIM},
      {"first instance whose ARRAY child has no parents",
       {{"CYLINDER", 1, "CYLINDER(3)/INSTANCE[0](4)", 702, {}, {705}},
        {"CIRCULAR_ISET", 0, "CIRCULAR_ARRAY(5)", 705, {}, {}, -1, 6}},
       0, FEAT_PRIM},
      {"own META child",
       {{"BLOCK", 1, "BLOCK(1)", 701, {}, {702}},
        {"CYLINDER", 1, "CYLINDER(2)", 702, {701}, {704}},
        {"META", 2, "UNITE(4)", 704, {702}, {}}},
       1, FEAT_PRIM},
      {"META child shared with a primitive parent",
       {{"BLOCK", 1, "BLOCK(1)", 701, {}, {702, 704}},
        {"CYLINDER", 1, "CYLINDER(2)", 702, {701}, {704}},
        {"META", 2, "UNITE(4)", 704, {702}, {}}},
       1, FEAT_PRIMBOOL},
      {"META child used by an earlier primitive",
       {{"BLOCK", 1, "BLOCK(1)", 701, {}, {}},
        {"CYLINDER", 1, "CYLINDER(2)", 702, {701}, {704}},
        {"META", 2, "UNITE(4)", 704, {701, 702}, {}}},
       1, FEAT_PRIMBOOL},
      {"parentless META child of an earlier primitive",
       {{"BLOCK", 1, "BLOCK(1)", 701, {}, {704}},
        {"CYLINDER", 1, "CYLINDER(2)", 702, {703}, {704}},
        {"META", 2, "UNITE(4)", 704, {}, {}}},
       1, FEAT_PRIMBOOL},
  };
  env("QVL_DEBUG", "1");
  for (const test_case& c : cases) {
    std::vector<feat_struc> feat = list_of(c.rows);
    // Starting at 5 instead of 0 tells adding one from setting the value: a booleaned primitive
    // must leave 6, any other 5.
    int counter = 5;
    EXPECT_EQ(check_booleaned_at_create(feat.data(), c.index, static_cast<int>(feat.size()), &counter), 0);
    EXPECT_EQ(feat[static_cast<size_t>(c.index)].ftype_id, c.cls) << c.what;
    EXPECT_EQ(counter, c.cls == FEAT_PRIMBOOL ? 6 : 5) << c.what;
  }
  // The log gathers the messages of the whole loop, so these lines are looked for once, after it.
  // This one belongs to the case with its own META child, where the cylinder is feature 1 and the
  // UNITE feature 2.
  EXPECT_TRUE(logged("<FEAT> - feat 1 'CYLINDER(2)' has child META (feat 2) - assumed NOT booleaned at create time"))
      << log();
  EXPECT_TRUE(logged("<FEAT> - INSTANCE feat 0 'CYLINDER(3)/INSTANCE[0](4)' assumed booleaned at create time"));
  EXPECT_TRUE(logged("<FEAT> - Boolean child tag 704 is also a child of a parent - ignored"));
}

// The returned index names the root primitive, or is -1 when no single one remains. The work ids
// show a second result: primitives set aside as tools get 0, meaning they wait for a body, while
// the chosen root keeps -1 here until its body is known. With a lone primitive, every record gets
// 0.
TEST_F(boolean_history, root_target) {
  struct test_case {
    const char* what;
    std::vector<row> rows;
    // Passed on as the third argument. The last two cases have the same rows and differ only in
    // this flag: with 1 the PRIMBOOL gets work id 0 and the root is 0, with 0 nothing is settled
    // and the result is -1.
    int release;
    int target;
    std::vector<int> work;
  };
  // In the elimination case both primitives have UNITE(3) as a child, so children alone can't tell
  // them apart. The boolean's parent list names 702 only, which makes the cylinder the tool (work
  // id 0) and leaves index 0 as the target.
  const test_case cases[] = {
      {"one primitive feeding no boolean",
       {{"BLOCK", 1, "BLOCK(1)", 701, {}, {}}, {"BLEND", 0, "BLEND(2)", 702, {701}, {}}}, 0, 0, {0, 0}},
      {"two free primitives", {{"BLOCK", 1, "BLOCK(1)", 701, {}, {}}, {"BLOCK", 1, "BLOCK(2)", 702, {}, {}}}, 0, -1,
       {-1, -1}},
      {"elimination by the boolean's parents",
       {{"BLOCK", 1, "BLOCK(1)", 701, {}, {703}},
        {"CYLINDER", 1, "CYLINDER(2)", 702, {}, {703}},
        {"META", 2, "UNITE(3)", 703, {702}, {}}},
       0, 0, {-1, 0, -1}},
      {"PRIMBOOLs released by the flag",
       {{"BLOCK", 1, "BLOCK(1)", 701, {}, {704}},
        {"CYLINDER", 1, "CYLINDER(2)", 702, {}, {704}},
        {"CYLINDER", 3, "CYLINDER(3)", 703, {}, {}},
        {"META", 2, "UNITE(4)", 704, {}, {}}},
       1, 0, {-1, -1, 0, -1}},
      {"PRIMBOOLs kept without the flag",
       {{"BLOCK", 1, "BLOCK(1)", 701, {}, {704}},
        {"CYLINDER", 1, "CYLINDER(2)", 702, {}, {704}},
        {"CYLINDER", 3, "CYLINDER(3)", 703, {}, {}},
        {"META", 2, "UNITE(4)", 704, {}, {}}},
       0, -1, {-1, -1, -1, -1}},
  };
  for (const test_case& c : cases) {
    std::vector<feat_struc> feat = list_of(c.rows);
    EXPECT_EQ(get_target_id(feat.data(), static_cast<int>(feat.size()), c.release), c.target) << c.what;
    EXPECT_EQ(work_ids(feat), c.work) << c.what;
  }
  EXPECT_TRUE(logged("<FEAT> - possible target (2) - feat[1]")) << log();
  EXPECT_TRUE(logged("<FEAT> - targets_found = 2"));

  // A mirror set member is no candidate: of two free primitives the other one is the target.
  std::vector<feat_struc> feat = list_of({{"BLOCK", 1, "BLOCK(1)", 701, {}, {}}, {"BLOCK", 1, "BLOCK(3)", 703, {}, {}}});
  // Two free primitives gave -1 in the table above. Here 703 is registered as the mirrored child
  // of 701, so it drops out and index 0 is the one candidate left.
  mirror_set m;
  m.set_tag = 790;
  m.parent_tags = {701};
  m.child_tags = {703};
  mirror_set_table.push_back(m);
  EXPECT_EQ(get_target_id(feat.data(), 2, 0), 0);
}

// assign_ref_work_id takes a body id, the current feature's index and a kind, where 1 reads
// tool_ref_feats and 2 reads target_ref_feats. It writes the id into the one primitive it can
// single out and returns that index. It first looks for a sole waiting primitive, then at the
// current feature's own list, then at the lists of earlier features.
TEST_F(boolean_history, body_tags_matched_to_primitives) {
  // 0 BLOCK, 1 CYL, 2 CYL all waiting; 3 UNITE (lists name 702 as tool); 4 SUBTRACT.
  auto base = [] {
    // Built anew for most steps, because a successful match fills in a work id and so shortens the
    // set of waiting primitives for the next call.
    std::vector<feat_struc> f = list_of({{"BLOCK", 1, "BLOCK(1)", 701, {}, {}},
                                         {"CYLINDER", 1, "CYLINDER(2)", 702, {}, {}},
                                         {"CYLINDER", 1, "CYLINDER(3)", 703, {}, {}},
                                         {"META", 2, "UNITE(4)", 704, {702}, {}},
                                         {"META", 2, "SUBTRACT(5)", 705, {703}, {}}});
    // A work id of 0 marks a record as waiting. The booleans get it too, so a routine that counted
    // them as candidates would find more than one match.
    for (feat_struc& e : f) e.work_id = 0;
    return f;
  };
  // Only one waiting before the current feature (a boolean waiting does not count).
  std::vector<feat_struc> feat = base();
  // With bodies given to 0 and 1, index 2 is the one primitive still waiting before feature 3, so
  // it takes 5001 though no list names it.
  feat[0].work_id = feat[1].work_id = 9001;
  EXPECT_EQ(assign_ref_work_id(5001, feat.data(), 3, 1), 2);
  EXPECT_EQ(feat[2].work_id, 5001);
  // The current feature's list for the kind names one of them.
  feat = base();
  // Tag 999 belongs to no record. It is logged and passed over, and the remaining 703 still gives
  // a unique match at index 2.
  feat[4].tool_ref_feats = {703, 999};
  feat[4].target_ref_feats = {701};
  EXPECT_EQ(assign_ref_work_id(5001, feat.data(), 4, 1), 2);
  // Index 2 now has its body, but 0 and 1 still wait, so the choice again needs a list. Kind 2
  // reads the target list, where 701 leads to index 0.
  EXPECT_EQ(assign_ref_work_id(5002, feat.data(), 4, 2), 0);
  EXPECT_EQ(work_ids(feat), (std::vector<int>{5002, 0, 5001, 0, 0}));
  EXPECT_TRUE(logged("<FEAT> -   ERROR - CAN'T find feature having ug tag = 999"));
  // Ambiguous own list: the first earlier list naming exactly one decides.
  feat = base();
  // Both tags name waiting primitives, so the feature's own list gives two matches. Feature 3
  // stands earlier and names 702 alone, which settles on index 1.
  feat[4].tool_ref_feats = {702, 703};
  feat[3].tool_ref_feats = {702};
  EXPECT_EQ(assign_ref_work_id(5003, feat.data(), 4, 1), 1);
  EXPECT_EQ(feat[1].work_id, 5003);
  // Nothing unique anywhere: -1 and nothing changes.
  feat = base();
  feat[4].tool_ref_feats = {702, 703};
  feat[3].target_ref_feats = {702};  // the other kind's list is not read
  EXPECT_EQ(assign_ref_work_id(5004, feat.data(), 4, 1), -1);
  EXPECT_EQ(work_ids(feat), (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_TRUE(logged("<FEAT> -   2 possible matches for ref_id (5004)"));
}

// Each boolean may hand its tool_ref to a parent that still waits. Only UNITE(5) can do so here:
// 701 already has 8000, so 702 takes 8100. The target_ref of 8200 is not handed out, and 703 and
// 704 stay at 0.
TEST_F(boolean_history, remaining_primitives_take_the_tool_bodies_of_their_booleans) {
  std::vector<feat_struc> feat = list_of({{"BLOCK", 1, "BLOCK(1)", 701, {}, {}},
                                          {"CYLINDER", 1, "CYLINDER(2)", 702, {}, {}},
                                          {"CYLINDER", 1, "CYLINDER(3)", 703, {}, {}},
                                          {"CYLINDER", 1, "CYLINDER(4)", 704, {}, {}},
                                          {"META", 2, "UNITE(5)", 705, {701, 702}, {}},
                                          {"META", 2, "UNITE(6)", 706, {703}, {}},
                                          {"META", 2, "UNITE(7)", 707, {704}, {}}});
  feat[0].work_id = 8000;
  feat[1].work_id = feat[2].work_id = feat[3].work_id = 0;
  feat[4].tool_ref = 8100;  // first waiting parent: 702 (701 has its body)
  feat[4].target_ref = 8200;
  feat[5].tool_ref = 8000;  // already a work_id: not given again
  feat[6].tool_ref = -704;  // not a body tag
  // Matches the three zeros set above, so no mismatch is logged. The count is then brought up to
  // date: one body placed, two primitives left.
  int unset = 3;
  EXPECT_EQ(process_unset_work_ids(feat.data(), 7, &unset), 0);
  EXPECT_EQ(work_ids(feat), (std::vector<int>{8000, 8100, 0, 0, -1, -1, -1}));
  EXPECT_EQ(unset, 2);
  EXPECT_FALSE(logged("unset work id mismatch"));
  // By now 8100 is a work id as well, so the second run places nothing. It counts two waiting
  // primitives against the 5 it was given, logs the difference and corrects the variable.
  unset = 5;  // a stale count is told
  process_unset_work_ids(feat.data(), 7, &unset);
  EXPECT_EQ(unset, 2);
  EXPECT_TRUE(logged("<FEAT> - Error - unset work id mismatch"));
}

// An operation after an EXTRACT_BODY targets the extract when one of its parents was taken
// into it, and only when the extract stands earlier in the list.
TEST_F(boolean_history, an_operation_on_an_extracted_body_targets_the_extract) {
  std::vector<feat_struc> feat = list_of({{"EXTRACT_BODY", 1, "EXTRACT_BODY(7)", 707, {}, {}},
                                          {"BLEND", 0, "BLEND(8)", 708, {650, 651}, {}},
                                          {"BLEND", 0, "BLEND(9)", 709, {652}, {}},
                                          {"BLEND", 0, "BLEND(10)", 710, {653}, {}}});
  // The three extracts cover three outcomes: 799 holds none of the parents asked about, 707 stands
  // at index 0 and holds 651, the second parent of BLEND(8), and 710 holds 652 but stands at index
  // 3, after the BLEND(9) that uses it.
  ug_extract_body other, taken, later;
  other.extract_tag = 799;
  other.feat_tags = {640};
  taken.extract_tag = 707;
  taken.feat_tags = {649, 651};
  later.extract_tag = 710;
  later.feat_tags = {652};
  ug_solid_lists.extract_bodies = {other, taken, later};
  EXPECT_EQ(locate_extract_body_target(feat.data(), 1), 1);
  // A feature used as target is stored as its negated tag, which keeps it apart from a positive
  // body tag.
  EXPECT_EQ(feat[1].target_ref, -707);
  // The extract of its parent is not before it; a parent no extract holds.
  EXPECT_EQ(locate_extract_body_target(feat.data(), 2), 0);
  EXPECT_EQ(locate_extract_body_target(feat.data(), 3), 0);
  EXPECT_EQ(feat[2].target_ref, -1);
  EXPECT_EQ(feat[3].target_ref, -1);
  // The lists are global, so they are emptied for the tests that follow. The checks above are
  // EXPECTs, which let the test run on to this line when they fail; an ASSERT would skip it.
  reset_ug_solid_lists();
}

TEST_F(boolean_history, lookups_over_the_feature_list) {
  std::vector<feat_struc> feat = list_of({{"BLOCK", 1, "BLOCK(1)", 701, {}, {}},
                                          {"META", 2, "UNITE(2)", 702, {}, {}},
                                          {"BLEND", 0, "BLEND(3)", 703, {}, {}},
                                          {"CYLINDER", 1, "CYLINDER(4)/INSTANCE[0](5)", 704, {}, {}},
                                          {"META", 2, "UNITE(6)", 702, {}, {}}});
  // The most negative number counts as the last history step. Over all five records that is -5,
  // held by indices 2 and 3; over the first two it is -2 at index 1; the first record alone has a
  // positive number and gives -1.
  const int hist[5] = {1, -2, -5, -5, 0};
  for (int i = 0; i < 5; ++i) feat[static_cast<size_t>(i)].hist_proc_no = hist[i];
  feat[2].work_id = 77;
  EXPECT_EQ(find_last_history_feat(feat.data(), 5), 2);  // tie: the lower index
  EXPECT_EQ(find_last_history_feat(feat.data(), 2), 1);
  EXPECT_EQ(find_last_history_feat(feat.data(), 1), -1);
  EXPECT_EQ(find_feat_by_work_id(77, feat.data(), 5), 2);
  EXPECT_EQ(find_feat_by_work_id(78, feat.data(), 5), -1);
  EXPECT_EQ(get_feat_index_by_tag(702, feat.data(), 5), 1);  // the first with the tag
  EXPECT_EQ(get_feat_index_by_tag(2, feat.data(), 5), -1);   // an index is no tag
  EXPECT_EQ(get_feat_class_by_tag(703, feat.data(), 5), FEAT_OPER);
  EXPECT_EQ(get_feat_class_by_tag(3, feat.data(), 5), -1);
  // Filled beforehand to show that an unknown tag leaves the caller's buffer untouched.
  char name[FEAT_NAME_BUFSIZE] = "kept";
  get_feat_name_by_tag(9, feat.data(), 5, name);
  EXPECT_STREQ(name, "kept");
  get_feat_name_by_tag(703, feat.data(), 5, name);
  EXPECT_STREQ(name, "BLEND(3)");
  // The search runs downwards from just below the given index and skips operations and booleans:
  // from 3 it passes the BLEND and the UNITE and stops at 0. Starting at 5, one past the end, is
  // allowed and finds the last primitive.
  EXPECT_EQ(find_previous_prim(feat.data(), 3), 0);
  EXPECT_EQ(find_previous_prim(feat.data(), 5), 3);
  EXPECT_EQ(find_previous_prim(feat.data(), 0), -1);
  EXPECT_EQ(get_name_index("UNITE(6)", feat.data(), 5), 4);
  // When the name isn't found as given, the parts on both sides of the slash are swapped and
  // looked up again, which turns this one into the CYLINDER(4)/INSTANCE[0](5) stored at index 3.
  EXPECT_EQ(get_name_index("INSTANCE[0](5)/CYLINDER(4)", feat.data(), 5), 3);  // reversed
  EXPECT_TRUE(logged("<FEAT> - reversed name 'CYLINDER(4)/INSTANCE[0](5)'"));
  EXPECT_EQ(get_name_index("CYLINDER(4)INSTANCE[0](5)", feat.data(), 5), -1);  // no "/"
  EXPECT_EQ(get_name_index("A/B", feat.data(), 5), -1);  // no first instance
  EXPECT_EQ(get_name_index(nullptr, feat.data(), 5), -1);
}

// Adds a metric part with real features, since the routines tested with it ask NX for the type of
// child tags. Invented tags would make those queries fail, which only some cases want.
struct prim_targets : boolean_history {
  tag_t meta1 = 0, meta2 = 0, block1 = 0;
  void SetUp() override {
    boolean_history::SetUp();
    start();
    tag_t part = 0;
    ASSERT_EQ(UF_PART_new(path("t.prt").c_str(), UF_PART_metric, &part), 0);
    // Two real META features (unites of overlapping blocks); block1 a feature of another type.
    block1 = block(0);
    meta1 = unite(block1, block(5));
    // The blocks are 10 long, so offsets of 5 and 3 both overlap the first. This second unite
    // works on the body that already carries meta1, so its own feature has to be picked out as the
    // newest one.
    meta2 = unite(block1, block(3));
    for (tag_t m : {meta1, meta2}) {
      char* type = nullptr;
      ASSERT_EQ(UF_MODL_ask_feat_type(m, &type), 0);
      EXPECT_STREQ(type, "META");
      UF_free(type);
    }
  }
  tag_t block(double x) {
    const double corner[3] = {x, 0, 0};
    // The lengths are passed as char pointers to non-const, so they need a writable array, not a
    // string literal. All three directions can share it.
    char l10[] = "10";
    char* lens[3] = {l10, l10, l10};
    tag_t f = 0;
    EXPECT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    return f;
  }
  static tag_t body(tag_t f) {
    tag_t b = 0;
    UF_MODL_ask_feat_body(f, &b);
    return b;
  }
  // The META feature of the unite of the two blocks' bodies.
  static tag_t unite(tag_t target, tag_t tool) {
    // A nonzero return code means that no unite was made, and 0 stands for the missing feature.
    if (UF_MODL_unite_bodies(body(target), body(tool))) return 0;
    tag_t next = 0, last = 0;
    // Steps from the target block through the features that follow it until the query fails or
    // gives a null tag. The last one seen is the newest, the unite just made; 0 comes back if
    // nothing follows the block.
    for (tag_t f = target; UF_MODL_ask_next_feature(f, &next) == 0 && next; f = next) last = next;
    return last;
  }
};

TEST_F(prim_targets, the_earlier_primitive_a_primbool_meets) {
  const tag_t bad = 12345;  // no object: its type cannot be asked
  struct test_case {
    const char* what;
    std::vector<row> rows;
    int current;
    int target;
  };
  // In the case of two blocks consumed later, the cylinder's child block1 is passed over as it is
  // no META, so meta2 decides: it is the first child of BLOCK(2), index 1, while BLOCK(1) starts
  // with meta1. The last case has nearly the same shape, but the bad tag comes before meta2, so
  // the search ends with -1 before the matching child is reached.
  const test_case cases[] = {
      {"one earlier primitive", {{"BLOCK", 1, "BLOCK(1)", 701, {}, {bad}}, {"CYLINDER", 3, "CYLINDER(2)", 702, {}, {}}}, 1, 0},
      {"no earlier primitive", {{"BLEND", 0, "BLEND(1)", 701, {}, {}}, {"CYLINDER", 3, "CYLINDER(2)", 702, {}, {}}}, 1, -1},
      {"the other is consumed before the current feature",
       {{"BLOCK", 1, "BLOCK(1)", 701, {}, {meta1}},
        {"BLOCK", 1, "BLOCK(2)", 702, {}, {}},
        {"META", 2, "UNITE(3)", meta1, {}, {}},
        {"CYLINDER", 3, "CYLINDER(4)", 704, {}, {}}},
       3, 1},
      {"both consumed later: the one whose first child is the current feature's META",
       {{"BLOCK", 1, "BLOCK(1)", 701, {}, {meta1}},
        {"BLOCK", 1, "BLOCK(2)", 702, {}, {meta2, meta1}},
        {"CYLINDER", 3, "CYLINDER(3)", 703, {}, {block1, meta2}},
        {"META", 2, "UNITE(4)", meta1, {}, {}},
        {"META", 2, "UNITE(5)", meta2, {}, {}}},
       2, 1},
      {"both later, no META child: the one with no META child",
       {{"BLOCK", 1, "BLOCK(1)", 701, {}, {meta1}},
        {"BLOCK", 1, "BLOCK(2)", 702, {}, {block1}},
        {"CYLINDER", 3, "CYLINDER(3)", 703, {}, {block1}},
        {"META", 2, "UNITE(4)", meta1, {}, {}}},
       2, 1},
      {"no children: the childless one",
       {{"BLOCK", 1, "BLOCK(1)", 701, {}, {meta1}},
        {"BLOCK", 1, "BLOCK(2)", 702, {}, {}},
        {"CYLINDER", 3, "CYLINDER(3)", 703, {}, {}},
        {"META", 2, "UNITE(4)", meta1, {}, {}}},
       2, 1},
      {"a failing child query of the current feature ends the search",
       {{"BLOCK", 1, "BLOCK(1)", 701, {}, {meta1}},
        {"BLOCK", 1, "BLOCK(2)", 702, {}, {meta2}},
        {"CYLINDER", 3, "CYLINDER(3)", 703, {}, {bad, meta2}},
        {"META", 2, "UNITE(4)", meta1, {}, {}},
        {"META", 2, "UNITE(5)", meta2, {}, {}}},
       2, -1},
  };
  for (const test_case& c : cases) {
    std::vector<feat_struc> feat = list_of(c.rows);
    // SetUp and the earlier cases ask for feature types too, so the record is emptied before each
    // call to make the check below speak for this case alone.
    nxk_clear_calls();
    EXPECT_EQ(check_for_previous_prim_target(feat.data(), c.current, static_cast<int>(feat.size())), c.target)
        << c.what;
    // Index 1 occurs in the first two cases, with one or no earlier primitive. The answer is then
    // settled without asking for any type, so the bad child tag in the first case does no harm.
    if (c.current == 1) {
      EXPECT_FALSE(called("UF_MODL_ask_feat_type")) << c.what;
    }
  }
  EXPECT_TRUE(logged("<FEAT> - target pos '1' from 'check_for_previous_prim_target'"));
}

// The arguments after the list are the primitive, the current feature and the list length. The
// primitive's first META child decides: if it stands at or before the current feature, the
// primitive is used up and the result is 0.
TEST_F(prim_targets, a_primitive_stays_a_candidate_until_its_meta_child) {
  std::vector<feat_struc> feat = list_of({{"BLOCK", 1, "BLOCK(1)", 701, {}, {block1, meta1}},
                                          {"META", 2, "UNITE(2)", meta1, {}, {}},
                                          {"BLOCK", 1, "BLOCK(3)", 703, {}, {12345, meta1}},
                                          {"BLOCK", 1, "BLOCK(4)", 704, {}, {meta2}},
                                          {"BLOCK", 1, "BLOCK(5)", 705, {}, {block1}}});
  // The child block1 is no META and is skipped; meta1 stands at index 1. With 1 as the current
  // feature it has already taken effect, with 0 it has not.
  EXPECT_EQ(is_prim_target_candidate(feat.data(), 0, 1, 5), 0);  // consumed at the current one
  EXPECT_EQ(is_prim_target_candidate(feat.data(), 0, 0, 5), 1);  // consumed later
  // The failing tag comes first and ends the walk through the children. Otherwise meta1, at index
  // 1 and so before 4, would have ruled this block out.
  EXPECT_EQ(is_prim_target_candidate(feat.data(), 2, 4, 5), 1);  // a failed query first
  EXPECT_EQ(is_prim_target_candidate(feat.data(), 3, 4, 5), 1);  // its META is not in the list
  EXPECT_EQ(is_prim_target_candidate(feat.data(), 4, 4, 5), 1);  // no META child
}

}  // namespace
