// Members of a detail of an assembly read: what its reference set keeps, generator usage,
// the REF_SET attribute, and whether its solids carry colours of their own.

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/assembly/ug_detail_members.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"
#include "gco/attributes.h"
#include "gco/records/csol.h"
#include "gco/records/detail.h"
#include "gco/records/psol.h"
#include "testsupport/run_log_capture.h"
#include "ug_bodies_fixture.h"

namespace {

// Checks how the members of a detail are filtered, marked and asked about, on a block whose cube
// B-rep is tied to a live NX body. The fixture makes that body, a line and three reference sets;
// tests then add further slots and pass lists of gco ids to the functions. Results show in two
// places, the member list and the slots themselves, and a member can leave the list while its slot
// stays alive. A slot id of -1 or a negated tag marks an entity as removed.
struct ug_detail_members : ug_bodies_test {
  tag_t body = 0;
  tag_t line = 0;
  void SetUp() override {
    ug_bodies_test::SetUp();
    reset_ug_read_state();
    const double corner[3] = {0, 0, 0};
    char l10[] = "10";
    char* lens[3] = {l10, l10, l10};
    tag_t f = 0;
    ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    ASSERT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
    const double p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0};
    nx_curve_line lc{};
    std::copy(p0, p0 + 3, lc.start_point);
    std::copy(p1, p1 + 3, lc.end_point);
    ASSERT_EQ(UF_CURVE_create_line(&lc, &line), 0);
    const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    tag_t a = 0, b = 0, c = 0;
    // A and B hold just the body and C holds nothing. The line is in none of them, so it is never
    // a member.
    ASSERT_EQ(UF_ASSEM_create_ref_set("A", corner, m, &body, 1, &a), 0);
    ASSERT_EQ(UF_ASSEM_create_ref_set("B", corner, m, &body, 1, &b), 0);
    ASSERT_EQ(UF_ASSEM_create_ref_set("C", corner, m, nullptr, 0, &c), 0);
    // Gives the cube's slot the tag of the NX body, which is how membership in a reference set is
    // matched to the B-rep.
    block.slots[cube.solid].id = static_cast<int>(body);
  }
  void TearDown() override {
    reset_ug_read_state();
    ug_bodies_test::TearDown();
  }
  // A new slot of the type with NX tag `id`; its gco id.
  int add(int type, int id, void* record = nullptr) {
    const int at = block.count;
    // The block must grow before the slot is written, and count goes up only once the slot is
    // complete. The gco id is simply the slot's position.
    EXPECT_EQ(grow_gco_block(&block, at + 1), 0);
    block.slots[at].id = id;
    block.slots[at].header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'n');
    block.slots[at].record = record;
    block.count = at + 1;
    return at;
  }
  // A CSG history with the given gco id as its single operand, so it stands or falls with that one
  // entity.
  gco::csol* history_of(int operand) {
    const int32_t opers[3] = {1, operand, 0};
    const int32_t ids[1] = {1};
    return create_csol(2800, 1, opers, ids, 0, nullptr);
  }
};

TEST_F(ug_detail_members, reference_sets_keep_their_members) {
  const int curve = add(GCO_STRING, static_cast<int>(line));
  const int sketch = add(GCO_SKETCH, 4444);
  const int expr = add(GCO_EXPRESSION, 5555);
  const int history = add(GCO_CSOL, 0, history_of(cube.solid));
  {
    SCOPED_TRACE("the body's own set");
    // With set B the curve alone leaves the list. The sketch and the expression stay although
    // their tags are in no set, and the history stays because its operand, the cube, is kept.
    std::vector<int> members = {cube.solid, curve, sketch, expr, history};
    testsupport::run_log_capture capture;
    progress_log.readents = 1;
    EXPECT_EQ(filter_refset_members(&block, 77, members, "B"), 0);
    EXPECT_EQ(members, (std::vector<int>{cube.solid, sketch, expr, history}));
    EXPECT_TRUE(capture.has("gco id " + std::to_string(curve) + " is NOT a refset member\n"));
    EXPECT_EQ(block.slots[curve].id, static_cast<int>(line)) << "the curve stays in the block";
    EXPECT_EQ(block.slots[history].id, 0) << "its history uses the kept body";
  }
  {
    SCOPED_TRACE("a set without the body");
    // With the empty set C the cube goes, its faces are marked -1 with it, and the history follows
    // since nothing is left for it to use. The sketch is again untouched.
    std::vector<int> members = {cube.solid, sketch, history};
    EXPECT_EQ(filter_refset_members(&block, 77, members, "C"), 0);
    EXPECT_EQ(members, (std::vector<int>{sketch}));
    EXPECT_EQ(block.slots[cube.solid].id, -1) << "removed with its B-rep";
    for (int f : cube.faces) EXPECT_EQ(block.slots[f].id, -1);
    EXPECT_EQ(block.slots[history].id, -1) << "its only operand was dropped";
  }
}

TEST_F(ug_detail_members, a_lone_history_and_a_held_brep) {
  // The operand is a gco id outside the member list, which would normally drop the history, but a
  // detail's only member is kept.
  const int history = add(GCO_CSOL, 0, history_of(cube.solid + 1000));
  std::vector<int> members = {history};
  EXPECT_EQ(filter_refset_members(&block, 77, members, "C"), 0);
  EXPECT_EQ(members, std::vector<int>{history}) << "the only member stays";

  gco::psol* held = create_psol(2600, 14);
  // The primitive points to the B-rep through prim_id. Dropping the primitive negates its own NX
  // tag, while the B-rep it holds, though not in the member list, gets -1.
  held->prim_id = cube.solid;
  const int prim = add(GCO_PSOL, static_cast<int>(body), held);
  members = {prim};
  filter_refset_members(&block, 77, members, "C");
  EXPECT_TRUE(members.empty());
  EXPECT_EQ(block.slots[prim].id, -static_cast<int>(body));
  EXPECT_EQ(block.slots[cube.solid].id, -1) << "the B-rep it holds goes too";
}

TEST_F(ug_detail_members, generator_usage_of_feature_history) {
  const int plain = add(GCO_STRING, 7);
  const int ditto = add(GCO_DITTO, 8);
  const int marked = add(GCO_STRING, 9);
  block.slots[marked].header->subordinate = 'g';
  // A history with id -1 is already removed and does not count as live, so the first call returns
  // 0 and changes nothing.
  const int gone = add(GCO_CSOL, -1, history_of(plain));
  std::vector<int> members = {plain, ditto, marked, gone};
  EXPECT_EQ(set_generator_usage(&block, 1, members), 0) << "no live CSG solid";
  EXPECT_EQ(members.size(), 4u);
  const int history = add(GCO_CSOL, 0, history_of(plain));
  members = {plain, ditto, marked, gone, history};
  EXPECT_EQ(set_generator_usage(&block, 1, members), 1);
  // With a live history, an entity that already carried 'g' and the removed history leave the
  // list. The others, the ditto included, stay and are marked 'g'.
  EXPECT_EQ(members, (std::vector<int>{plain, ditto, history}));
  for (int m : members) EXPECT_EQ(block.slots[m].header->subordinate, 'g');
  EXPECT_EQ(block.slots[gone].header->subordinate, 'n');
}

TEST_F(ug_detail_members, ref_set_attribute_once) {
  const int detail = add(GCO_DETAIL, 900, create_detail(0));
  EXPECT_EQ(add_refset_attr(&block, detail, "BODY"), 0);
  // The second name is refused with -2 and the first one stays, so a detail never holds two.
  EXPECT_EQ(add_refset_attr(&block, detail, "OTHER"), -2);
  std::string name;
  EXPECT_EQ(get_text_attribute(&block, detail, 20160309, name), 0);
  EXPECT_EQ(name, "BODY");
  EXPECT_EQ(block.slots[detail].attrs->count, 1);
}

TEST_F(ug_detail_members, body_colours) {
  // A marker value: the call must set it to 0 even when the detail has no members and the answer
  // is -1.
  int linked = -5;
  const int32_t none[1] = {0};
  const int empty = add(GCO_DETAIL, 901, create_detail(2700, 0, none));
  EXPECT_EQ(detail_has_body_colours(block.count, &block, empty, &linked), -1);
  EXPECT_EQ(linked, 0);

  const int32_t ids[1] = {cube.solid};
  const int detail = add(GCO_DETAIL, 902, create_detail(2700, 1, ids));
  nx_obj_disp_props props;
  ASSERT_EQ(UF_OBJ_ask_display_properties(body, &props), 0);
  // Makes the default colour equal to the body's, so the body counts as having no colour of its
  // own and the answer is 0.
  ug_read_state.default_body_colour = props.color;
  EXPECT_EQ(detail_has_body_colours(block.count, &block, detail, &linked), 0);
  // The first argument is an exclusive limit on gco ids. With the limit at cube.solid the cube
  // itself is outside, which leaves no solid to judge.
  EXPECT_EQ(detail_has_body_colours(cube.solid, &block, detail, &linked), -1) << "beyond the limit";
  nx_list_p faces = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_faces(body, &faces), 0);
  tag_t face = 0;
  ASSERT_EQ(UF_MODL_ask_list_item(faces, 2, &face), 0);
  UF_MODL_delete_list(&faces);
  // Picks 7, or 8 when the body is already 7, so the face is sure to differ from its body.
  ASSERT_EQ(UF_OBJ_set_color(face, props.color == 7 ? 8 : 7), 0);
  EXPECT_EQ(detail_has_body_colours(block.count, &block, detail, &linked), 1) << "one face of its own colour";
}

TEST_F(ug_detail_members, only_solids_of_csg_histories_and_held_breps_are_asked_about_promotion) {
  const int csg = add(GCO_CSOL, static_cast<int>(body), history_of(1));
  const int none = add(GCO_CSOL, 0, history_of(1));
  // Empties the record of NX calls made by the setup, so the check below sees only what
  // is_referenced_body asked.
  nxk_clear_calls();
  // An id of 0, a gco id past the end and a plain B-rep are each answered with 0 before NX is
  // asked.
  EXPECT_EQ(is_referenced_body(&block, 0, none), 0);
  EXPECT_EQ(is_referenced_body(&block, 0, block.count), 0);
  EXPECT_EQ(is_referenced_body(&block, 0, cube.solid), 0);  // a B-rep, not a primitive holding one
  EXPECT_FALSE(called("UF_OBJ_ask_type_and_subtype"));
  // Asked, and referenced only once a promoted body names it as its parent.
  EXPECT_EQ(is_referenced_body(&block, 0, csg), 0);
  EXPECT_TRUE(called("UF_OBJ_ask_type_and_subtype"));
  ug_promote_body promoted;
  promoted.body = body + 1;
  // The parent link alone turns the answer to 1; the promoted body's own tag is just a different
  // number.
  promoted.parent = body;
  ug_solid_lists.promote_bodies.push_back(promoted);
  EXPECT_EQ(is_referenced_body(&block, 0, csg), 1);
  // The promotion list is shared between tests, so the entry added here is taken out again.
  reset_ug_solid_lists();
}

}  // namespace
