// Exploded views: the view's VIEW_TYPE, which dittos get their exploded position (leaves
// always, dittos with child dittos only when moved, erased ones never) and views without an
// explosion.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dbio/src/UG/RD_UG/views/ug_exploded_views.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/point.h"
#include "gco/records/view_3d.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

// Each test starts from one leaf part, a unit cube, placed three times in top.prt at the same
// origin and orientation. Positions therefore differ only through the explosion, which is attached
// to the Top view alone. The helpers fill a GCO block with dittos and views that refer to those NX
// tags, and the tests then run mark_exploded_dittos over it.
struct ug_exploded_views : ug_fixture {
  gco_block block;
  tag_t inst_a = 0, inst_b = 0, inst_c = 0, occ_a = 0, occ_b = 0, occ_c = 0, top_view = 0, front_view = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    start();
    tag_t leaf = 0, top = 0, f = 0;
    ASSERT_EQ(UF_PART_new(path("leaf.prt").c_str(), UF_PART_metric, &leaf), 0);
    const double corner[3] = {0, 0, 0};
    char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("1"), const_cast<char*>("1")};
    ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    ASSERT_EQ(UF_PART_save(), 0);
    ASSERT_EQ(UF_PART_new(path("top.prt").c_str(), UF_PART_metric, &top), 0);
    const double o[3] = {0, 0, 0}, ident[6] = {1, 0, 0, 0, 1, 0};
    nx_load_status st;
    const std::string leaf_file = path("leaf.prt");
    ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top, leaf_file.c_str(), "", "A", o, ident, 0, &inst_a, &st), 0);
    ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top, leaf_file.c_str(), "", "B", o, ident, 0, &inst_b, &st), 0);
    ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top, leaf_file.c_str(), "", "C", o, ident, 0, &inst_c, &st), 0);
    occ_a = occ_of(inst_a);
    occ_b = occ_of(inst_b);
    occ_c = occ_of(inst_c);
    ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("Top", &top_view), 0);
    ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("Front", &front_view), 0);
    ASSERT_NE(front_view, NULL_TAG);
    // A moved along x by 100; B turned a quarter about z and moved by (0, 50, 5); C not moved.
    nxk_explosion_fixture_comp a, b;
    a.path = {inst_a};
    // Both positions are 4x4 matrices written row by row, with the translation in the fourth
    // column, so they apply to column vectors.
    const double pa[16] = {1, 0, 0, 100, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::copy(pa, pa + 16, a.position);
    b.path = {inst_b};
    const double pb[16] = {0, -1, 0, 0, 1, 0, 0, 50, 0, 0, 1, 5, 0, 0, 0, 1};
    std::copy(pb, pb + 16, b.position);
    tag_t explosion = 0;
    ASSERT_EQ(nxk_make_explosion(top, {top_view}, {a, b}, &explosion), 0);
    ASSERT_EQ(grow_gco_block(&block, 16), 0);
    // The point takes slot 0, so the slot indices of dittos and views start at 1.
    add(1, GCO_POINT, create_point(0));
  }
  void TearDown() override {
    free_gco_block(&block);
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  // Gives the instance's first part occurrence, or 0 if it has none. The tag is copied out before
  // the array is freed.
  static tag_t occ_of(tag_t inst) {
    tag_t* occs = nullptr;
    const int n = UF_ASSEM_ask_part_occs_of_inst(inst, &occs);
    const tag_t out = n > 0 ? occs[0] : 0;
    UF_free(occs);
    return out;
  }
  // Returns the slot index, not the id stored in the slot; the other helpers and the tests address
  // entities by this index. The slot reference is taken after any growth, so it refers to the
  // grown block.
  int add(int id, int type, void* record) {
    if (block.count >= block.capacity) grow_gco_block(&block, block.count + 8);
    gco_slot& s = block.slots[block.count];
    s.id = id;
    s.header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'n');
    s.record = record;
    return block.count++;
  }
  int view(tag_t tag, const char* name) {
    gco::view_3d* v = create_view_3d(0);
    // The name is replaced by a new[] buffer of its own, with one char more for the terminator.
    delete[] v->name;
    v->name = new char[std::char_traits<char>::length(name) + 1];
    std::snprintf(v->name, std::char_traits<char>::length(name) + 1, "%s", name);
    return add(tag, GCO_VIEW_3D, v);
  }
  // A ditto of an instance (id) and its part occurrence (-second id) over a detail holding
  // `members`.
  int ditto(tag_t inst, tag_t occ, const std::vector<int32_t>& members = {}) {
    // The count rises with every add, so each detail gets a different id even when dittos share an
    // instance. The members, like detail_id below, are slot indices.
    const int detail = add(9000 + block.count, GCO_DETAIL,
                           create_detail(2700, static_cast<int>(members.size()), members.data()));
    gco::ditto* d = create_ditto(0);
    d->detail_id = detail;
    const int id = add(inst, GCO_DITTO, d);
    block.slots[id].second_id = -occ;
    return id;
  }
  // Collects the 13 texts of each exploded attribute on a slot, so the outer size tells how often
  // the ditto was marked. Starting at -1 lets the search include the first attribute; it ends at
  // the first nonzero return.
  std::vector<std::vector<std::string>> exploded(int id) {
    std::vector<std::vector<std::string>> out;
    int index = -1;
    while (find_next_attribute(&block, id, ATTR_CODE_EXPLODED, &index) == 0) {
      int n = 13;
      std::vector<std::string> texts;
      EXPECT_EQ(get_attr_texts(&block, id, index, &n, texts), 0);
      out.push_back(texts);
    }
    return out;
  }
  std::string view_type(int id) {
    std::string t;
    return get_text_attribute(&block, id, 30312, t) == 0 ? t : "(none)";
  }
};

TEST_F(ug_exploded_views, leaves_always_parents_only_when_moved_erased_never) {
  const int leaf_c = ditto(inst_c, occ_c);             // unmoved leaf: marked all the same
  const int child_a = ditto(inst_a, occ_a);
  // Children must be built before their parent, whose detail lists their slot indices.
  const int parent_c = ditto(inst_c, occ_c, {child_a});  // unmoved, with a child: not marked
  const int child_a2 = ditto(inst_a, occ_a);
  const int parent_b = ditto(inst_b, occ_b, {child_a2});  // moved, with a child: marked
  const int erased_a = ditto(inst_a, occ_a);
  const int front = view(front_view, "Front");
  const int top = view(top_view, "Top");
  // The mask covers block.count slots, all set to 1, so it comes after the last entity is added.
  // Clearing one bit then erases only erased_a in Top.
  ASSERT_EQ(add_view_vis_bitmask(&block, top, block.count, 1), 0);
  ASSERT_EQ(set_view_vis_bit(&block, top, erased_a, 0), 0);

  // Front's slot is passed, yet Top is the view that gets marked: the argument does not confine
  // the pass to that view.
  EXPECT_EQ(mark_exploded_dittos(&block, front), 0);
  EXPECT_EQ(view_type(top), "Exploded");
  EXPECT_EQ(view_type(front), "(none)");
  EXPECT_TRUE(logged("is exploded"));
  EXPECT_EQ(exploded(leaf_c).size(), 1u);
  EXPECT_EQ(exploded(child_a).size(), 1u);  // once, though its parent handed it on too
  EXPECT_TRUE(exploded(parent_c).empty());
  EXPECT_EQ(exploded(child_a2).size(), 1u);
  ASSERT_EQ(exploded(parent_b).size(), 1u);
  EXPECT_TRUE(exploded(erased_a).empty());
  EXPECT_TRUE(logged("WARN : AND HAS 1 CHILD DITTOS"));
  // B's position carries over: p M + T with x -> y, y -> -x, then (0, 50, 5).
  const auto b = exploded(parent_b)[0];
  // Must hold before the loop reads up to b[12]: the view name, nine matrix values, then three of
  // translation.
  ASSERT_EQ(b.size(), 13u);
  EXPECT_EQ(b[0], "Top");
  double t[12];
  for (int i = 0; i < 12; ++i) t[i] = std::atof(b[static_cast<size_t>(i + 1)].c_str());
  const double p[3] = {1, 2, 3};
  double q[3];
  // The stored matrix is the transpose of the fixture's, as it multiplies a row vector: 0 1 0, -1
  // 0 0, 0 0 1, then 0 50 5. So (1, 2, 3) gives -2, 1 + 50 and 3 + 5. An untransposed matrix would
  // give (2, 49, 8) and fail.
  for (int j = 0; j < 3; ++j) q[j] = p[0] * t[j] + p[1] * t[3 + j] + p[2] * t[6 + j] + t[9 + j];
  EXPECT_DOUBLE_EQ(q[0], -2);
  EXPECT_DOUBLE_EQ(q[1], 51);
  EXPECT_DOUBLE_EQ(q[2], 8);
  // A second pass starts its done flags afresh: every marked ditto gets one more.
  EXPECT_EQ(mark_exploded_dittos(&block, top), 0);
  // New attributes are added beside the old ones, not written over them.
  EXPECT_EQ(exploded(leaf_c).size(), 2u);
  EXPECT_EQ(exploded(child_a).size(), 2u);
}

TEST_F(ug_exploded_views, dead_instances_and_blocks_without_dittos_are_left) {
  const int top = view(top_view, "Top");
  EXPECT_EQ(mark_exploded_dittos(&block, 0), 0);
  EXPECT_EQ(view_type(top), "(none)");  // no dittos: views not even asked
  // This has to be checked before any ditto is added, because the next pass does look at the
  // views.
  EXPECT_FALSE(called("UF_ASSEM_ask_view_explosion"));
  const int gone = ditto(inst_b, occ_b);
  const int wrong_occ = ditto(inst_a, occ_b);  // its occurrence is not the instance's
  // Removed only after its ditto was built, so the block still holds the tag of an instance that
  // is gone.
  ASSERT_EQ(UF_ASSEM_remove_instance(inst_b), 0);
  EXPECT_EQ(mark_exploded_dittos(&block, 0), 0);
  // The view gets its type from the explosion itself, even though neither ditto receives a
  // position.
  EXPECT_EQ(view_type(top), "Exploded");
  EXPECT_TRUE(exploded(gone).empty());
  EXPECT_TRUE(exploded(wrong_occ).empty());
  EXPECT_TRUE(logged("does not match gco"));
}

}  // namespace
