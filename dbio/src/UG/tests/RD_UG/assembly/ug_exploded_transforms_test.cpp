// Exploded ditto transforms: the scale of the position matrix, the nested path's leaf dittos,
// erased and done dittos, the roles of the ditto's tags, and whether a component moved.

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dbio/src/UG/RD_UG/assembly/ug_exploded_transforms.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/options.h"
#include "gco/attribute_codes.h"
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

// Builds a small NX assembly with one explosion, plus a hand-made block of entities, and checks
// which transforms the code under test writes as attributes on dittos. SetUp makes three instances
// of a unit block, explodes two of them and puts a point and a view in the first two slots. Each
// test then adds dittos with the helpers, calls the code under test with slot numbers and reads
// the attributes back as texts. A sample point sent through those texts shows the transform, so
// the tests need not compare matrices term by term. The read state is reset before and after each
// test because it is shared by the whole process.
struct ug_exploded_transforms : ug_fixture {
  gco_block block;
  tag_t top = 0, inst_a = 0, inst_b = 0, inst_c = 0, occ_a = 0, occ_b = 0, occ_c = 0,
        explosion = 0;
  int view = -1;
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    start();
    tag_t leaf = 0, f = 0;
    ASSERT_EQ(UF_PART_new(path("leaf.prt").c_str(), UF_PART_metric, &leaf), 0);
    const double corner[3] = {0, 0, 0};
    char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("1"), const_cast<char*>("1")};
    ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    // The leaf must be on disk before the top part exists, since the assembly calls below name it
    // by its file.
    ASSERT_EQ(UF_PART_save(), 0);
    ASSERT_EQ(UF_PART_new(path("top.prt").c_str(), UF_PART_metric, &top), 0);
    const double o1[3] = {100, 0, 0}, o2[3] = {0, 50, 0}, o3[3] = {0, 0, 0};
    const double ident[6] = {1, 0, 0, 0, 1, 0};
    nx_load_status st;
    const std::string leaf_file = path("leaf.prt");
    ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top, leaf_file.c_str(), "", "A", o1, ident, 0, &inst_a, &st), 0);
    ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top, leaf_file.c_str(), "", "B", o2, ident, 0, &inst_b, &st), 0);
    ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top, leaf_file.c_str(), "", "C", o3, ident, 0, &inst_c, &st), 0);
    occ_a = occ_of(inst_a);
    occ_b = occ_of(inst_b);
    occ_c = occ_of(inst_c);
    tag_t top_view = 0;
    ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("Top", &top_view), 0);
    // A: rotation and translation all doubled with w = 2 (so (100, 0, 10) after the scale);
    // B moved by (0, 0, 5); C not moved.
    nxk_explosion_fixture_comp a, b;
    a.path = {inst_a};
    // Row by row with the translation in the fourth column: elements 3, 7 and 11 hold it and
    // element 15 is the divisor. Here 200 / 2 = 100 and 20 / 2 = 10.
    const double pa[16] = {2, 0, 0, 200, 0, 2, 0, 0, 0, 0, 2, 20, 0, 0, 0, 2};
    std::copy(pa, pa + 16, a.position);
    b.path = {inst_b};
    const double pb[16] = {0, -1, 0, 0, 1, 0, 0, 50, 0, 0, 1, 5, 0, 0, 0, 1};
    std::copy(pb, pb + 16, b.position);
    // C is left out of the list of components, and that alone makes it the unmoved case.
    ASSERT_EQ(nxk_make_explosion(top, {top_view}, {a, b}, &explosion), 0);
    ASSERT_EQ(grow_gco_block(&block, 8), 0);
    add(1, GCO_POINT, create_point(0));  // slot 0
    view = add(top_view, GCO_VIEW_3D, create_view_3d(0));
    auto* v = static_cast<gco::view_3d*>(block.slots[view].record);
    delete[] v->name;
    // Eight letters and the closing zero. The array comes from new[] because the record's old name
    // was released with delete[].
    v->name = new char[9];
    std::snprintf(v->name, 9, "Exploded");
  }
  void TearDown() override {
    free_gco_block(&block);
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  static tag_t occ_of(tag_t inst) {
    tag_t* occs = nullptr;
    const int n = UF_ASSEM_ask_part_occs_of_inst(inst, &occs);
    const tag_t out = n > 0 ? occs[0] : 0;
    UF_free(occs);
    return out;
  }
  // Returns the slot number, which is what the records refer to, not the id. The slot reference is
  // taken only after growing, as growth may move the array.
  int add(int id, int type, void* record) {
    if (block.count >= block.capacity) grow_gco_block(&block, block.count + 4);
    gco_slot& s = block.slots[block.count];
    s.id = id;
    s.header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'n');
    s.record = record;
    return block.count++;
  }
  // A ditto of instance/occurrence (id the instance, -id2 the occurrence) of an empty detail.
  int ditto(tag_t inst, tag_t occ, int detail = -1) {
    // The detail goes in ahead of its ditto: with two slots used it gets id 9002 in slot 2, and
    // the ditto lands in slot 3.
    if (detail < 0) detail = add(9000 + block.count, GCO_DETAIL, create_detail(2700, 0, nullptr));
    gco::ditto* d = create_ditto(0);
    d->detail_id = detail;
    const int id = add(static_cast<int>(inst), GCO_DITTO, d);
    block.slots[id].second_id = -static_cast<int>(occ);
    return id;
  }
  // The QV_ATTR_EXPLODED texts of a slot, one vector per attribute.
  std::vector<std::vector<std::string>> exploded(int id) {
    std::vector<std::vector<std::string>> out;
    int index = -1;
    // Index starts at -1 and is carried from call to call, so each search goes on from the last
    // match until a nonzero status ends it.
    while (find_next_attribute(&block, id, ATTR_CODE_EXPLODED, &index) == 0) {
      // Thirteen texts: the view name, nine matrix values and three of translation. The count is
      // passed by address, so it is set afresh for each attribute.
      int n = 13;
      std::vector<std::string> texts;
      EXPECT_EQ(get_attr_texts(&block, id, index, &n, texts), 0);
      out.push_back(texts);
    }
    return out;
  }
  // A point placed by the attribute's transform: p M + T.
  static std::vector<double> place(const std::vector<std::string>& a, const double p[3]) {
    double t[12];
    for (int i = 0; i < 12; ++i) t[i] = std::atof(a[static_cast<size_t>(i + 1)].c_str());
    std::vector<double> q(3);
    // The point is a row vector here, so the attribute holds the transpose of the rotation NX
    // gives. For B the nine values are 0 1 0, -1 0 0, 0 0 1, and (1, 2, 3) goes to (-2, 1 + 50, 3
    // + 5).
    for (int j = 0; j < 3; ++j) q[j] = p[0] * t[j] + p[1] * t[3 + j] + p[2] * t[6 + j] + t[9 + j];
    return q;
  }
};

TEST_F(ug_exploded_transforms, the_position_is_scaled_by_its_last_value) {
  const int d = ditto(inst_a, occ_a);
  ASSERT_EQ(add_exploded_transform(&block, view, d, explosion, "A", occ_a), 0);
  const auto a = exploded(d);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0][0], "Exploded");
  const double p[3] = {1, 2, 3};
  EXPECT_EQ(place(a[0], p), (std::vector<double>{101, 2, 13}));
  EXPECT_TRUE(logged("to be multiplied by 0.500000"));
  // The rotated one: x goes to y, y to -x; then (0, 50, 5).
  const int db = ditto(inst_b, occ_b);
  ASSERT_EQ(add_exploded_transform(&block, view, db, explosion, nullptr, occ_b), 0);
  EXPECT_EQ(place(exploded(db)[0], p), (std::vector<double>{-2, 51, 8}));
  // A position whose last value is 0 has no scale: nothing added, no division.
  ASSERT_EQ(nxk_answer("UF_ASSEM_ask_comp_position",
                       {1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0}),
            0);
  EXPECT_EQ(add_exploded_transform(&block, view, d, explosion, "A", occ_a), -1);
  // The one attribute is from the first call; the refused call left it alone and added no second.
  EXPECT_EQ(exploded(d).size(), 1u);
  // A failed position query adds nothing and gives NX's status.
  EXPECT_NE(add_exploded_transform(&block, view, db, explosion, nullptr, inst_b), 0);
  EXPECT_EQ(exploded(db).size(), 1u);
}

TEST_F(ug_exploded_transforms, the_nested_path_gives_leaves_their_unscaled_transforms) {
  const int da = ditto(inst_a, occ_a);
  const int db = ditto(inst_b, occ_b);
  const int32_t members[2] = {da, db};
  const int assembly_detail = add(8000, GCO_DETAIL, create_detail(2700, 2, members));
  // C's ditto points at a detail that holds the other two, so the walk has to go down through it
  // to reach the leaves.
  const int outer = ditto(inst_c, occ_c, assembly_detail);
  // The middle value is the done flag: A starts open and B starts done, so one walk shows both
  // cases.
  std::vector<ug_exploded_ditto> list{{outer, 0, ""}, {da, 0, "A"}, {db, 1, "B"}};
  EXPECT_EQ(add_nested_exploded_transforms(&block, view, outer, explosion, list), 0);
  EXPECT_TRUE(exploded(outer).empty());
  EXPECT_TRUE(logged("WARN : DETAIL WITH GCO ID " + std::to_string(assembly_detail) +
                     " HAS 2 CHILD DITTOS"));
  const auto a = exploded(da);
  ASSERT_EQ(a.size(), 1u);
  const double p[3] = {1, 2, 3};
  // The divisor 2 is not applied on this path: 2 * 1 + 200, 2 * 2 and 2 * 3 + 20.
  EXPECT_EQ(place(a[0], p), (std::vector<double>{202, 4, 26}));  // as NX gives it
  EXPECT_EQ(list[1].done, 1);
  EXPECT_TRUE(exploded(db).empty());  // done already
  // Erased in the view: none.
  list[2].done = 0;
  ASSERT_EQ(add_view_vis_bitmask(&block, view, block.count, 1), 0);
  ASSERT_EQ(set_view_vis_bit(&block, view, db, 0), 0);
  EXPECT_EQ(add_nested_exploded_transforms(&block, view, db, explosion, list), 0);
  EXPECT_TRUE(exploded(db).empty());
  EXPECT_EQ(list[2].done, 0);
}

TEST_F(ug_exploded_transforms, unique_occurrences_swap_the_tags_of_a_ditto) {
  nx_read_options.unique_occ = 1;
  // The helper's arguments are swapped on purpose, to store the tags in the order this option
  // expects.
  const int d = ditto(occ_b, inst_b);  // id the occurrence, -id2 the instance
  std::vector<ug_exploded_ditto> list{{d, 0, ""}};
  EXPECT_EQ(add_nested_exploded_transforms(&block, view, d, explosion, list), 0);
  EXPECT_EQ(exploded(d).size(), 1u);
  nx_read_options.unique_occ = 0;
  const int wrong = ditto(occ_a, inst_a);  // read the other way round: no instance
  std::vector<ug_exploded_ditto> other{{wrong, 0, ""}};
  add_nested_exploded_transforms(&block, view, wrong, explosion, other);
  EXPECT_TRUE(exploded(wrong).empty());
}

TEST_F(ug_exploded_transforms, a_component_moved_or_not) {
  EXPECT_EQ(comp_moved_in_explosion(explosion, occ_c), 0);
  EXPECT_EQ(comp_moved_in_explosion(explosion, occ_a), 1);
  EXPECT_EQ(comp_moved_in_explosion(explosion, occ_b), 1);
  // Without a position there is nothing to compare, and the answer falls to moved rather than to
  // an error.
  EXPECT_EQ(comp_moved_in_explosion(explosion, inst_a), 1);  // no position: moved
}

}  // namespace
