// Copy of one detail into a compact block: what is taken, how it is renumbered and
// flagged, and what is refused.
#include "gco/detail_copy.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/detail.h"
#include "gco/records/dimension2.h"
#include "gco/records/ditto.h"
#include "gco/records/face.h"
#include "gco/records/xhatch.h"
#include "gco/tests/support/fixtures.h"
#include "gco/tests/support/fixtures_blockops.h"
#include "gco/tests/support/gco_test_block.h"
#include "gco/tests/support/record_test_log.h"
#include "gco/typed_attributes.h"

using ::testing::HasSubstr;

namespace {

// The old and new numbers agree here by arithmetic: dropping the point at slot 0 moves ids down by
// one, and the placeholder in slot 0 moves them up by one. The checks on ids inside records
// therefore compare with the source numbers directly.
TEST(DetailCopy, SolidMemberArrivesStandaloneWithItsPiecesSubordinate) {
  gcotest::test_block src;
  const fixtures::cube_ids cube = fixtures::add_cube(&src.b);
  blockops::add_point(&src.b, 9, 9, 9);  // not a member: not taken
  const int det = blockops::add_detail(&src.b, &cube.solid, 1, "BOX");
  gcotest::test_block dst;

  // Asserted rather than expected, because the lines below read slots that a failed copy would not
  // have filled.
  ASSERT_EQ(copy_detail_block(&src.b, det, &dst.b), 0);
  // Slot 0 holds the detail placeholder; the cube's slots follow in id order (its point,
  // slot 0 of the source, is no member).
  ASSERT_EQ(dst.b.count, 1 + cube.count - 1);
  // The compact block names no auxiliary entity, and its placeholder has a header but no record,
  // so code that walks the slots must test the record for null.
  EXPECT_EQ(dst.b.aux, -1);
  EXPECT_EQ(dst.b.slots[0].record, nullptr);
  EXPECT_EQ(dst.b.slots[0].header->subordinate, 'g');
  EXPECT_EQ(dst.b.slots[0].header->type, GCO_DETAIL);
  const int solid = cube.solid;  // old id x becomes x (the point at 0 drops, slot 0 is taken)
  // Only the solid was listed as a member, so it becomes standalone 'n'; the faces, planes, edges,
  // curves and vertices came along because the solid needs them, and they stay 'g'.
  EXPECT_EQ(dst.b.slots[solid].header->subordinate, 'n');
  for (int id : {cube.faces[0], cube.planes[2], cube.edges[5], cube.curves[5], cube.vertices[7]})
    EXPECT_EQ(dst.b.slots[id].header->subordinate, 'g') << id;
  const auto* s = static_cast<gco::bsolid*>(dst.b.slots[solid].record);
  EXPECT_EQ(s->faceid[0], cube.faces[0]);
  const auto* f = static_cast<gco::face*>(dst.b.slots[cube.faces[0]].record);
  EXPECT_EQ(f->surfid, cube.planes[0]);
  // A slot's own id is separate from its index: it is carried over as it was, while the index
  // follows the renumbering.
  EXPECT_EQ(dst.b.slots[solid].id, src.b.slots[cube.solid].id);
}

// Source slots are point 0, dimension 1, point 2 and detail 3. The copy holds the placeholder at
// 0, the dimension at 1 and the point at 2, which makes the count 3.
TEST(DetailCopy, ViewVisiblePmiAtTheTopOfTheRangeIsRenumbered) {
  gcotest::test_block src;
  blockops::add_point(&src.b, 0, 0, 0);
  const int dim = fixtures::add_entity(&src.b, GCO_DIMENSION2, 'n', create_dimension2(-1));
  const int p = blockops::add_point(&src.b, 1, 1, 1);
  const int members[2] = {dim, p};
  const int det = blockops::add_detail(&src.b, members, 2, nullptr);
  // Names the detail itself, the highest id of the range; a second value names slot 0,
  // which is outside the copy and stays as it was.
  add_int_attribute_u(&src.b, dim, 30301, "view_visible_pmi", p);
  add_int_attribute_u(&src.b, dim, 30301, "view_visible_pmi", 0);
  (void)det;
  gcotest::test_block dst;
  ASSERT_EQ(copy_detail_block(&src.b, det, &dst.b), 0);
  ASSERT_EQ(dst.b.count, 3);
  // The dimension is read at slot 1: it loses one place to the dropped point and gains one from
  // the placeholder.
  const attributes* l = slot_attributes(&dst.b, 1);
  ASSERT_NE(l, nullptr);
  // The first value was p, which is 2, and 2 - 1 + 1 is 2 again. The second value, 0, went in as
  // an attribute of its own, so it is found in items[1].
  EXPECT_EQ(l->items[0].values[0].i, 2);
  EXPECT_EQ(l->items[1].values[0].i, 0);
}

TEST(DetailCopy, UnsupportedMemberFailsAndLeavesTheDestinationEmpty) {
  // The log has to exist before the copy runs, since the refusal is checked by its message as well
  // as by the return value.
  record_test_log log;
  gcotest::test_block src;
  const int x = fixtures::add_entity(&src.b, GCO_XHATCH, 'g', create_xhatch(0));
  const int det = blockops::add_detail(&src.b, &x, 1, nullptr);
  gcotest::test_block dst;
  EXPECT_EQ(copy_detail_block(&src.b, det, &dst.b), -1);
  // After a refusal the destination has neither a count nor a slot array, so a caller finds no
  // half-built block.
  EXPECT_EQ(dst.b.count, 0);
  EXPECT_EQ(dst.b.slots, nullptr);
  EXPECT_THAT(log.text(), HasSubstr("Error in copy detail block - unsupported type 38\n"));
}

TEST(DetailAttributes, ExtRefPartTextsAndCsysType) {
  gcotest::test_block tb;
  const int p = blockops::add_point(&tb.b, 0, 0, 0);
  EXPECT_EQ(set_ext_ref_part(&tb.b, p, "first"), 0);
  // A second call replaces the text of the first, which is why one attribute is counted below and
  // not two.
  EXPECT_EQ(set_ext_ref_part(&tb.b, p, "second, longer"), 0);
  std::string text;
  ASSERT_EQ(get_text_attribute(&tb.b, p, 21002, text), 0);
  EXPECT_EQ(text, "second, longer");
  EXPECT_EQ(slot_attributes(&tb.b, p)->count, 1);
  // An integer attribute under the same code now sits beside the text, and from here the setter
  // answers -3 instead of replacing.
  add_int_attribute_u(&tb.b, p, 21002, "EXT_REF_PART", 3);
  EXPECT_EQ(set_ext_ref_part(&tb.b, p, "x"), -3);

  int n = 0;
  std::vector<std::string> out;
  EXPECT_EQ(get_attribute_texts(&tb.b, p, 0, &n, out), -1);  // asked for fewer than it holds
  // n goes in as the largest number of texts accepted and comes back as the number found: 4
  // becomes 1. The integer attribute adds nothing to the list.
  n = 4;
  EXPECT_EQ(get_attribute_texts(&tb.b, p, 0, &n, out), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(out, (std::vector<std::string>{"second, longer"}));
  EXPECT_EQ(get_csys_type_text(&tb.b, p, text), -1);
  add_text_attribute_u(&tb.b, p, 10161121, "CSYS_TYPE", "ABSOLUTE");
  EXPECT_EQ(get_csys_type_text(&tb.b, p, text), 0);
  EXPECT_EQ(text, "ABSOLUTE");
}

// Builds an assembly detail holding two dittos of one part detail; with_name gives the
// assembly its MPARTNAME.
struct assembly {
  // The slots come out as part 0, dittos 1 and 2, top 3. The order is forced, since a ditto needs
  // the id of its detail and the top detail needs the ids of its dittos.
  gcotest::test_block src;
  int part = 0, top = 0;
  explicit assembly(bool with_name) {
    part = blockops::add_detail(&src.b, nullptr, 0, "PART");
    const int d1 = blockops::add_ditto(&src.b, part, 1, 1, 0, 0, 'g');
    const int d2 = blockops::add_ditto(&src.b, part, 1, 2, 0, 0, 'g');
    const int members[2] = {d1, d2};
    top = blockops::add_detail(&src.b, members, 2, "ASSY");
    if (with_name) add_mpartname_attr(&src.b, top, "ASSY");
  }
};

// The cast is unchecked, so id must be a slot that holds a ditto. The result is a slot number in
// the same block.
int ditto_target(gco_block& b, int id) { return static_cast<gco::ditto*>(b.slots[id].record)->detail_id; }

TEST(AssemblyNode, NamedDetailIsCopiedAndItsPartSharedByBothDittos) {
  assembly a(true);
  gcotest::test_block dst;
  int index = 0;
  ASSERT_EQ(copy_assembly_node(&a.src.b, a.top, &dst.b, &index), 0);
  // index comes back as the last slot used, one less than the count. The walk goes depth first:
  // top 0, first ditto 1, the part it names 2, second ditto 3. The second ditto finds the part
  // already copied and points at slot 2.
  EXPECT_EQ(index, 3);
  ASSERT_EQ(dst.b.count, 4);
  const auto* top = static_cast<gco::detail*>(dst.b.slots[0].record);
  ASSERT_EQ(top->num_ents, 2);
  EXPECT_EQ(top->ent_ids[0], 1);
  EXPECT_EQ(top->ent_ids[1], 3);
  EXPECT_EQ(ditto_target(dst.b, 1), 2);
  EXPECT_EQ(ditto_target(dst.b, 3), 2);
  EXPECT_EQ(dst.b.slots[2].header->type, GCO_DETAIL);
  EXPECT_EQ(dst.b.slots[2].id, 100 + a.part);
}

TEST(AssemblyNode, UnnamedOutermostDetailIsFlattened) {
  assembly a(false);
  gcotest::test_block dst;
  int index = 0;
  ASSERT_EQ(copy_assembly_node(&a.src.b, a.top, &dst.b, &index), 0);
  // Without the top detail each slot moves down by one: ditto 0, part 1, ditto 2. The first ditto
  // has lost its owner, so its 'g' becomes 'n'.
  EXPECT_EQ(index, 2);
  EXPECT_EQ(dst.b.slots[0].header->type, GCO_DITTO);
  EXPECT_EQ(dst.b.slots[0].header->subordinate, 'n');
  EXPECT_EQ(ditto_target(dst.b, 0), 1);
  EXPECT_EQ(ditto_target(dst.b, 2), 1);
}

TEST(AssemblyNode, DetailThatHoldsADittoOfItselfIsNamedNotCopiedAgain) {
  gcotest::test_block src;
  const int loop = blockops::add_detail(&src.b, nullptr, 0, "LOOP");
  // The name keeps the outermost detail from being flattened, so there is a copied detail for the
  // ditto to point at.
  add_mpartname_attr(&src.b, loop, "LOOP");
  const int self = blockops::add_ditto(&src.b, loop, 1, 0, 0, 0, 'g');
  auto* d = static_cast<gco::detail*>(src.b.slots[loop].record);
  // The member list is filled in by hand afterwards, because the ditto could not be made before
  // the detail it names.
  d->ent_ids = new int32_t[1]{self};
  d->num_ents = 1;
  gcotest::test_block dst;
  int index = 0;
  ASSERT_EQ(copy_assembly_node(&src.b, loop, &dst.b, &index), 0);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(ditto_target(dst.b, 1), 0);
}

}  // namespace
