// Thickened sheets read back: the sheet (the fixture block's top face extracted) read once
// as an open solid, the offsets and their texts against those given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/body_feature_readers.h"
#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "platform/nxopen/standin.h"
#include "ug_feature_reader_fixture.h"

namespace {

// Reads thicken features of one sheet into the fixture's slots. thicken() must come before read(),
// because it puts the feature into feat[1], the entry the tests check; the reader moves next past
// whatever it adds.
struct thicken_reader : feature_reader_fixture {
  std::vector<feat_struc> feat = std::vector<feat_struc>(3);
  tag_t sheet = 0;
  void SetUp() override {
    feature_reader_fixture::SetUp();
    // A global mode, cleared before and after each test so that it can not leak either way.
    single_feature_mode = 0;
    ASSERT_EQ(UF_MODL_extract_face(face(0, 0, 1), 0, &sheet), 0);
  }
  void TearDown() override {
    single_feature_mode = 0;
    feature_reader_fixture::TearDown();
  }
  tag_t thicken(const char* a, const char* b) {
    tag_t f = 0;
    EXPECT_EQ(UF_MODL_create_thicken_sheet(sheet, a, b, UF_NULLSIGN, &f), 0);
    feat[1].ug_tag = f;
    // Cleared so that a gco id found here later was set by the read that followed.
    feat[1].gco_id = 0;
    return f;
  }
  int read(tag_t f) { return get_thicken_sheet_info(f, 4, 1, feat.data(), 3, slots(), &next, block.capacity); }
  // Gives null for an empty slot or a primitive of another kind; the kind is tested before prim is
  // cast, as the cast itself checks nothing.
  const gco::pofst* prim_at(int i) {
    const auto* p = static_cast<const gco::psol*>(slots()[i].record);
    if (!p || p->kind != 12) return nullptr;
    EXPECT_EQ(header_type(i), 29);
    return static_cast<const gco::pofst*>(p->prim);
  }
};

TEST_F(thicken_reader, a_thickened_sheet_is_an_offset_of_its_sheet_read_once) {
  const tag_t first = thicken("ta=0", "tb=2.5");
  ASSERT_EQ(read(first), 0);
  // The offset primitive takes the last slot used; the sheet's body sits in a slot of its own,
  // reached through sheet_id.
  EXPECT_EQ(feat[1].gco_id, next - 1);
  const gco::pofst* p = prim_at(next - 1);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->offset1, 0.0);
  EXPECT_STREQ(p->offset1_exp, "ta=0");
  EXPECT_EQ(p->offset2, 2.5);
  EXPECT_STREQ(p->offset2_exp, "tb=2.5");
  const int body = p->sheet_id;
  ASSERT_EQ(header_type(body), GCO_OSOLID);
  // The body carries the sheet's NX tag as its slot id.
  EXPECT_EQ(slots()[body].id, static_cast<int>(sheet));
  EXPECT_EQ(slots()[body].header->subordinate, 'g');
  // A second thicken of the same sheet finds the body again.
  const int at = next;
  const tag_t second = thicken("tc=1", "td=3");
  ASSERT_EQ(read(second), 0);
  // Only the new offset primitive is added: one slot, with no second copy of the sheet.
  EXPECT_EQ(next, at + 1);
  ASSERT_NE(prim_at(next - 1), nullptr);
  EXPECT_EQ(prim_at(next - 1)->sheet_id, body);
  EXPECT_STREQ(prim_at(next - 1)->offset2_exp, "td=3");
}

// A feature without expressions keeps NX's offset texts.
TEST_F(thicken_reader, offsets_without_expressions_keep_their_texts) {
  const tag_t f = thicken("ta=0", "tb=2.5");
  // The expression query is made to fail, yet values and texts must come out as in the test above.
  ASSERT_EQ(nxk_fault("UF_MODL_ask_exps_of_feature", 1, 990002, 0), 0);
  ASSERT_EQ(read(f), 0);
  const gco::pofst* p = prim_at(next - 1);
  ASSERT_NE(p, nullptr);
  EXPECT_STREQ(p->offset1_exp, "ta=0");
  EXPECT_EQ(p->offset2, 2.5);
  EXPECT_STREQ(p->offset2_exp, "tb=2.5");
}

// The two failures differ in their result: -1 when the references can not be had, 0 when the
// parameters can not. Since the starting id is taken before both reads, the final checks cover
// both.
TEST_F(thicken_reader, without_references_or_parameters_nothing_is_made) {
  const tag_t f = thicken("ta=0", "tb=2.5");
  const int at = next;
  ASSERT_EQ(nxk_fault("UF_MODL_ask_references_of_features", 1, 990002, 0), 0);
  EXPECT_EQ(read(f), -1);
  ASSERT_EQ(nxk_fault("UF_MODL_ask_thicken_sheet_parms", 1, 990002, 0), 0);
  EXPECT_EQ(read(f), 0);
  EXPECT_EQ(next, at);
  EXPECT_EQ(feat[1].gco_id, 0);
}

}  // namespace
