// Typed attribute routines, the attributes with a fixed meaning and the code table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/typed_attributes.h"
#include "support/record_test_log.h"

namespace {

// A block of n slots with point headers; slot types can be changed per test.
struct test_block {
  gco_block block;
  // Slot i gets id i + 1, while list() and item() take the slot's index, so the default slot 0
  // carries id 1. The tests pass indexes to the attribute routines as well.
  explicit test_block(int n = 1) {
    grow_gco_block(&block, n);
    block.count = n;
    for (int i = 0; i < n; ++i) {
      block.slots[i].id = i + 1;
      block.slots[i].header = create_entity_header(601, GCO_POINT);
    }
  }
  ~test_block() { free_gco_block(&block); }
  attributes* list(int id = 0) { return block.slots[id].attrs; }
  // There is no null check here: a slot without attributes has a null list, so tests make sure
  // that an attribute exists before they read one.
  const attribute& item(int i, int id = 0) { return block.slots[id].attrs->items[i]; }
};

// Every fixed attribute is made with the name, kind and flag of the code table.
TEST(AttributeCodes, FixedAttributesFollowTheTable) {
  test_block b;
  ASSERT_EQ(add_tag_attr(&b.block, 0, "T"), 0);
  ASSERT_EQ(add_colour_attr(&b.block, 0, 0, 5), 0);
  ASSERT_EQ(add_mtime_attr(&b.block, 0, "1700000000"), 0);
  ASSERT_EQ(add_mpartname_attr(&b.block, 0, "master"), 0);
  ASSERT_EQ(set_num_alloc_attr(&b.block, 0, 4), 0);
  ASSERT_EQ(add_view_vis_bitmask(&b.block, 0, 8, 1), 0);
  // The order must match the calls above, because attribute i of the slot is compared with
  // codes[i]; adding a call means adding its code at the same position.
  const int32_t codes[] = {ATTR_CODE_TAG,      ATTR_CODE_COLOUR,    ATTR_CODE_MTIME,
                           ATTR_CODE_MPARTNAME, ATTR_CODE_NUM_ALLOC, ATTR_CODE_VIEW_VIS_BITMASK};
  ASSERT_EQ(b.list()->count, 6);
  for (int i = 0; i < 6; ++i) {
    const attribute_code_info* row = find_attribute_code(codes[i]);
    ASSERT_NE(row, nullptr) << codes[i];
    EXPECT_EQ(b.item(i).code, codes[i]);
    EXPECT_STREQ(b.item(i).name, row->name);
    // The slot holds a copy of the mask, of the mask's own kind.
    EXPECT_EQ(b.item(i).kind, row->kind)
        << row->name;
    EXPECT_EQ(b.item(i).flag, row->flag) << row->name;
  }
  // Literal numbers are used here instead of the ATTR_CODE constants, so a changed constant can't
  // hide a changed table row. A code without a row gives an empty string, not null.
  EXPECT_STREQ(attribute_code_name(20160805), "QV_ATTR_EXPLODED");
  EXPECT_STREQ(attribute_code_name(241103), "FACET_POINT");
  EXPECT_STREQ(attribute_code_name(33300006), "FILESIZE");
  EXPECT_STREQ(attribute_code_name(12345), "");
}

// The forms ending in _u without k store flag 'u', and the _k_u forms store the flag passed last.
// The fourth argument is the name in each case; array forms take the count before the values.
TEST(TypedAttributes, AddersStoreKindFlagAndValues) {
  test_block b;
  const int32_t ints[3] = {7, 8, 9};
  const double doubles[2] = {0.5, -1.5};
  EXPECT_EQ(add_text_attribute_u(&b.block, 0, 8884, "AT-TYPE", "x"), 0);
  EXPECT_EQ(add_int_attribute_u(&b.block, 0, 30313, "CODE", 42), 0);
  EXPECT_EQ(attach_double_attr(&b.block, 0, 80002, "DENSITY", 7.85), 0);
  EXPECT_EQ(add_int_arr_attribute_u(&b.block, 0, 88888, "FACE_FEATURE_ATTR", 3, ints), 0);
  EXPECT_EQ(add_double_attribute_u(&b.block, 0, 241103, "FACET_POINT", 2, doubles), 0);
  EXPECT_EQ(add_text_attribute_k_u(&b.block, 0, 1, "t", "y", 'k'), 0);
  EXPECT_EQ(add_int_attribute_k_u(&b.block, 0, 2, "i", 3, 'k'), 0);
  EXPECT_EQ(add_double_attribute_k_u(&b.block, 0, 3, "d", 2.0, 'u'), 0);
  EXPECT_EQ(add_int_arr_attribute_k_u(&b.block, 0, 4, "ia", 3, ints, 'k'), 0);
  EXPECT_EQ(add_double_arr_attribute_k_u(&b.block, 0, 5, "da", 2, doubles, 'k'), 0);
  // Code 30313 is already present with 42, so this call succeeds without adding anything. Code
  // 30314 is absent and is added, which makes eleven attributes out of twelve calls.
  EXPECT_EQ(add_int_attr_if_absent(&b.block, 0, 30313, "CODE", 43), 0);
  EXPECT_EQ(add_int_attr_if_absent(&b.block, 0, 30314, "CODE2", 44), 0);
  ASSERT_EQ(b.list()->count, 11);
  struct expected {
    char kind, flag;
    int count;
  } want[11] = {{'t', 'u', 1}, {'i', 'u', 1}, {'d', 'u', 1}, {'i', 'u', 3}, {'d', 'u', 2},
                {'t', 'k', 1}, {'i', 'k', 1}, {'d', 'u', 1}, {'i', 'k', 3}, {'d', 'k', 2},
                {'i', 'u', 1}};
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(b.item(i).kind, want[i].kind) << i;
    EXPECT_EQ(b.item(i).flag, want[i].flag) << i;
    EXPECT_EQ(b.item(i).count, want[i].count) << i;
  }
  EXPECT_EQ(b.item(3).values[2].i, 9);
  EXPECT_EQ(b.item(4).values[1].d, -1.5);
  // Item 10 is CODE2 with 44. Had the earlier call appended its 43, that value would stand here
  // instead.
  EXPECT_EQ(b.item(10).values[0].i, 44);

  std::string text;
  EXPECT_EQ(get_text_attribute(&b.block, 0, 8884, text), 0);
  EXPECT_EQ(text, "x");
  EXPECT_EQ(get_text_attribute(&b.block, 0, 30313, text), -1);  // not a text attribute
}

// The flag is checked before the slot's list is created, so the list stays null after both calls.
// The check is case-sensitive: 'K' is refused although 'k' is valid.
TEST(TypedAttributes, BadFlagWritesThreeLinesAndAddsNothing) {
  test_block b;
  record_test_log log;
  EXPECT_EQ(add_int_attribute_k_u(&b.block, 0, 2, "i", 3, 'x'), -1);
  EXPECT_EQ(add_text_attribute_k_u(&b.block, 0, 2, "t", "v", 'K'), -1);
  EXPECT_EQ(b.list(), nullptr);
  EXPECT_EQ(log.text(),
            "ERROR: Invalid 'unknown' flag supplied 'x'\n"
            "     :  Must be ATTR_UNKNOWN or ATTR_KNOWN\n"
            "     :  (in add_int_attribute_k_u)\n"
            "ERROR: Invalid 'unknown' flag supplied 'K'\n"
            "     :  Must be ATTR_UNKNOWN or ATTR_KNOWN\n"
            "     :  (in add_text_attribute_k_u'\n");
}

TEST(TypedAttributes, ArrayReadersReportShortRoom) {
  test_block b;
  const int32_t ints[3] = {1, 2, 3};
  add_int_arr_attribute_u(&b.block, 0, 10, "ints", 3, ints);
  const char* texts[2] = {"a", "bc"};
  attribute_group g;
  g.code = 11;
  g.kind = 't';
  g.count = 2;
  g.values = texts;
  attributes* l = create_attributes(1902, 1, &g);
  attach_attributes(&b.block, 0, l);
  // The local list is freed before any read, yet the texts are read back through the block below,
  // so what the block holds must not depend on this list.
  free_attributes(&l);

  int32_t out[5] = {0, 0, 0, 0, 0};
  // n carries the room on entry and the number of values on return. With room for 2 of the 3
  // integers the reader fills out[0] and out[1], returns -1 and leaves n at 2; with room for 5 it
  // returns 0 and sets n to 3.
  int n = 2;
  EXPECT_EQ(get_attr_ints(&b.block, 0, 0, &n, out), -1);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(out[1], 2);
  EXPECT_EQ(out[2], 0);
  n = 5;
  EXPECT_EQ(get_attr_ints(&b.block, 0, 0, &n, out), 0);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(out[2], 3);
  double d[3];
  n = 3;
  EXPECT_EQ(get_attr_doubles(&b.block, 0, 0, &n, d), -1);  // not of kind 'd'
  EXPECT_EQ(get_attr_ints(&b.block, 0, 2, &n, out), -1);   // past the end
  std::vector<std::string> got;
  n = 4;
  EXPECT_EQ(get_attr_texts(&b.block, 0, 1, &n, got), 0);
  EXPECT_EQ(got, (std::vector<std::string>{"a", "bc"}));
}

TEST(TagAttribute, AddSetGetAndBoundedCopy) {
  test_block b;
  EXPECT_EQ(add_tag_attr(&b.block, 0, "FIRST"), 0);
  // A second tag is refused with -2 and the first one stays; replacing its text is the job of
  // set_tag_attr, which also accepts a longer text than the one stored.
  EXPECT_EQ(add_tag_attr(&b.block, 0, "SECOND"), -2);
  EXPECT_EQ(b.list()->count, 1);
  EXPECT_EQ(set_tag_attr(&b.block, 0, "A much longer tag text"), 0);
  std::string tag;
  EXPECT_EQ(get_tag_attr(&b.block, 0, tag), 0);
  EXPECT_EQ(tag, "A much longer tag text");
  // Eight bytes hold seven characters and the terminator, so the copy ends after "A much ".
  // Cutting the text short still counts as success.
  char small[8];
  EXPECT_EQ(copy_tag_attr(&b.block, 0, small, sizeof small), 0);
  EXPECT_STREQ(small, "A much ");

  test_block fresh;
  EXPECT_EQ(get_tag_attr(&fresh.block, 0, tag), -1);
  EXPECT_EQ(copy_tag_attr(&fresh.block, 0, small, sizeof small), -1);
  EXPECT_EQ(set_tag_attr(&fresh.block, 0, "made"), 0);  // none yet: one is added
  EXPECT_EQ(get_tag_attr(&fresh.block, 0, tag), 0);
  EXPECT_EQ(tag, "made");
}

TEST(TagAttribute, SetRefusesANonTextTagAndChangesNothing) {
  test_block b;
  add_tag_attr(&b.block, 0, "kept");
  // This puts a second attribute with the tag code behind the text one, but of kind 'i'. The
  // setter must look at both before it writes: changing the first and then failing on the second
  // would lose "kept".
  add_int_attribute_u(&b.block, 0, ATTR_CODE_TAG, "NODAL TEXT LAYER", 3);
  EXPECT_EQ(set_tag_attr(&b.block, 0, "new"), -3);
  EXPECT_STREQ(b.item(0).values[0].t, "kept");
}

TEST(TagAttribute, FindsTheLowestDetailWithTheTag) {
  test_block b(4);
  for (int i = 1; i < 4; ++i) b.block.slots[i].header->type = GCO_DETAIL;
  add_tag_attr(&b.block, 0, "D");  // a point, not a detail
  add_tag_attr(&b.block, 2, "D");
  add_tag_attr(&b.block, 3, "D");
  // The result is the slot's index, not its id: the match in slot 2 has id 3, but 2 is expected.
  // With a count of 2 only slots 0 and 1 are searched, and slot 1 is a detail without a tag. The
  // comparison is case-sensitive.
  int id = -7;
  EXPECT_EQ(find_detail_by_tag_in_array(b.block.slots, 4, "D", &id), 0);
  EXPECT_EQ(id, 2);
  EXPECT_EQ(find_detail_by_tag_in_array(b.block.slots, 2, "D", &id), -1);
  EXPECT_EQ(find_detail_by_tag_in_array(b.block.slots, 4, "d", &id), -1);
  EXPECT_EQ(find_detail_by_tag_in_array(b.block.slots, 0, "D", &id), -1);
}

TEST(ColourAttribute, AddGetSetAndFlags) {
  test_block b;
  int32_t sys = -1, num = -1;
  EXPECT_EQ(get_colour_attr(&b.block, 0, &sys, &num), -1);
  EXPECT_EQ(get_colour_attr(&b.block, -1, &sys, &num), -1);
  EXPECT_EQ(set_colour_attr(&b.block, 0, 0, 5), 0);  // none yet: added
  EXPECT_EQ(add_colour_attr(&b.block, 0, 1, 2), -2);
  EXPECT_EQ(get_colour_attr(&b.block, 0, &sys, &num), 0);
  EXPECT_EQ(sys, 0);
  EXPECT_EQ(num, 5);
  EXPECT_EQ(set_colour_attr(&b.block, 0, 100, 0xff0000), 0);
  get_colour_attr(&b.block, 0, &sys, &num);
  EXPECT_EQ(num, 0xff0000);
  EXPECT_EQ(b.list()->count, 1);

  // The flag is written directly so that the next call has something to change. That call finds an
  // existing colour, switches its flag to 'u' and returns -2 without touching the values, whereas
  // set_colour_attr_k_u replaces both. In both routines a flag other than 'u' or 'k' ends up as
  // 'k'.
  b.block.slots[0].attrs->items[0].flag = 'k';
  EXPECT_EQ(set_colour_attribute(&b.block, 0, 1, 1, 'u'), -2);
  EXPECT_EQ(b.item(0).flag, 'u');
  EXPECT_EQ(b.item(0).values[1].i, 0xff0000);  // the values stay
  EXPECT_EQ(set_colour_attr_k_u(&b.block, 0, 1, 3, 'x'), 0);
  EXPECT_EQ(b.item(0).flag, 'k');
  EXPECT_EQ(b.item(0).values[1].i, 3);

  test_block other;
  EXPECT_EQ(set_colour_attribute(&other.block, 0, 1, 4, 'q'), 0);
  EXPECT_EQ(other.item(0).flag, 'k');
  test_block third;
  EXPECT_EQ(set_colour_attr_k_u(&third.block, 0, 1, 4, 'u'), -1);  // added, reported as -1
  EXPECT_EQ(third.item(0).flag, 'u');
}

TEST(FixedAttributes, NumAllocMtimeAndPartName) {
  test_block b;
  int32_t n = -1;
  // A missing allocation count reads as 0 with status 0, unlike a missing tag or colour, which
  // gives -1. Setting it twice overwrites the value, so one attribute remains, while the add
  // routines below refuse a second one with -2.
  EXPECT_EQ(get_num_alloc_attr(&b.block, 0, &n), 0);
  EXPECT_EQ(n, 0);
  set_num_alloc_attr(&b.block, 0, 10);
  set_num_alloc_attr(&b.block, 0, 12);
  get_num_alloc_attr(&b.block, 0, &n);
  EXPECT_EQ(n, 12);
  EXPECT_EQ(b.list()->count, 1);
  EXPECT_EQ(add_mtime_attr(&b.block, 0, "1"), 0);
  EXPECT_EQ(add_mtime_attr(&b.block, 0, "2"), -2);
  EXPECT_EQ(add_mpartname_attr(&b.block, 0, "p"), 0);
  EXPECT_EQ(add_mpartname_attr(&b.block, 0, "q"), -2);
  EXPECT_EQ(b.list()->count, 3);
}

TEST(FixedAttributes, ExplodedOnlyOnDittos) {
  test_block b(2);
  b.block.slots[1].header->type = GCO_DITTO;
  // The label takes text 0 and m[k] goes to text k + 1, giving 1 + 12 = 13 texts. So m[9] = 10.5
  // is text 10, and m[11] = 0.1234567 is text 12, rounded to six decimals as 0.123457.
  const double m[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10.5, -2, 0.1234567};
  record_test_log log;
  EXPECT_EQ(add_exploded_attr(&b.block, 0, m, "exploded"), -1);
  EXPECT_EQ(log.text(), "ERROR: Exploded attr only applicable to DITTOs (not type 1)\n");
  EXPECT_EQ(b.list(0), nullptr);
  ASSERT_EQ(add_exploded_attr(&b.block, 1, m, "exploded"), 0);
  const attribute& a = b.item(0, 1);
  EXPECT_EQ(a.code, 20160805);
  EXPECT_EQ(a.flag, 'k');
  EXPECT_EQ(a.kind, 't');
  ASSERT_EQ(a.count, 13);
  EXPECT_STREQ(a.values[0].t, "exploded");
  EXPECT_STREQ(a.values[1].t, "1.000000");
  EXPECT_STREQ(a.values[10].t, "10.500000");
  EXPECT_STREQ(a.values[12].t, "0.123457");
}

TEST(FixedAttributes, TextValuesShrinkAndGrow) {
  test_block b;
  const char* three[3] = {"long text one", "two", "three"};
  attribute_group g;
  g.code = 9;
  g.kind = 't';
  g.count = 3;
  g.values = three;
  // The list goes straight into the slot and belongs to the block from here on, so it is not freed
  // in this test.
  b.block.slots[0].attrs = create_attributes(1902, 1, &g);
  // The count drops from 3 to 2 while the second text outgrows the "two" it replaces, so the
  // routine can't rely on the old text's length. The next call grows the count from 2 to 4.
  const char* two[2] = {"short", "a text longer than before"};
  ASSERT_EQ(modify_text_attr_values(&b.block, 0, 0, 2, two), 0);
  ASSERT_EQ(b.item(0).count, 2);
  EXPECT_STREQ(b.item(0).values[0].t, "short");
  EXPECT_STREQ(b.item(0).values[1].t, "a text longer than before");
  const char* four[4] = {"1", "2", "3", "4"};
  ASSERT_EQ(modify_text_attr_values(&b.block, 0, 0, 4, four), 0);
  ASSERT_EQ(b.item(0).count, 4);
  EXPECT_STREQ(b.item(0).values[3].t, "4");
  EXPECT_EQ(modify_text_attr_values(&b.block, 0, 1, 1, four), -1);
}

TEST(FixedAttributes, FaceCheckPointsScaleOnFacesOnly) {
  test_block b(2);
  b.block.slots[0].header->type = GCO_FACE;
  // The first three numbers are coordinates and get scaled, as in 3 * 25.4 = 76.2; the last two
  // are parameters. Slot 1 holds the same numbers on a point and must come out unchanged.
  const double p[5] = {1, 2, 3, 0.25, 0.75};
  add_double_attribute_u(&b.block, 0, ATTR_CODE_FACET_POINT, "FACET_POINT", 5, p);
  add_double_attribute_u(&b.block, 1, ATTR_CODE_FACET_POINT, "FACET_POINT", 5, p);
  scale_face_check_points(&b.block, 25.4);
  EXPECT_DOUBLE_EQ(b.item(0).values[2].d, 76.2);
  EXPECT_EQ(b.item(0).values[3].d, 0.25);  // parameters stay
  EXPECT_EQ(b.item(0, 1).values[0].d, 1.0);
}

TEST(ViewBitmask, CreateSetAndTestBits) {
  test_block b;
  ASSERT_EQ(add_view_vis_bitmask(&b.block, 0, 16, 1), 0);
  EXPECT_EQ(add_view_vis_bitmask(&b.block, 0, 8, 0), -2);
  const attribute& a = b.item(0);
  EXPECT_EQ(a.code, 1);
  EXPECT_EQ(a.values[0].i, 16);
  // This pointer is kept across the set calls below, which works only because set_view_vis_bit
  // changes the mask in place.
  const unsigned char* mask = a.values[1].bits;
  EXPECT_EQ(mask[0], 0xff);
  EXPECT_EQ(mask[2], 0xff);  // (16 + 8) / 8 = 3 bytes

  EXPECT_EQ(is_ent_erased_in_view(b.list(), 5), 0);
  EXPECT_EQ(set_view_vis_bit(&b.block, 0, 5, 0), 0);
  EXPECT_EQ(mask[0], 0xfb);  // bit 5 is bit 7 - 5 of byte 0
  EXPECT_EQ(is_ent_erased_in_view(b.list(), 5), 1);
  // The count itself is a valid bit number: bit 16 is the top bit of byte 2, so 0xff becomes 0x7f.
  // Bit 17 is refused, which is why the mask needs the extra byte.
  EXPECT_EQ(set_view_vis_bit(&b.block, 0, 16, 0), 0);
  EXPECT_EQ(mask[2], 0x7f);
  // A bit past the count is read as the count's bit.
  EXPECT_EQ(is_ent_erased_in_view(b.list(), 20), 1);
  EXPECT_EQ(set_view_vis_bit(&b.block, 0, 17, 0), -1);
  EXPECT_EQ(set_view_vis_bit(&b.block, 0, -1, 0), -1);
  EXPECT_EQ(is_ent_erased_in_view(nullptr, 3), 0);

  test_block none;
  EXPECT_EQ(set_view_vis_bit(&none.block, 0, 1, 1), -1);
  // A start value of 0 clears the bits, and a clear bit means erased, so view 0 is erased without
  // any set call.
  ASSERT_EQ(add_view_vis_bitmask(&none.block, 0, 3, 0), 0);
  EXPECT_EQ(is_ent_erased_in_view(none.list(), 0), 1);
}

TEST(ViewBitmask, LastMaskDecides) {
  test_block b;
  add_view_vis_bitmask(&b.block, 0, 8, 1);
  attributes* copy = copy_attributes(&b.block.slots[0].attrs);
  copy->items[0].values[1].bits[0] = 0x00;
  // The copied mask ends up behind the original as item 1. Item 0 then shows view 0 and item 1
  // hides it, and the later one wins.
  modify_attributes(&b.block.slots[0].attrs, 99, &copy);
  free_attributes(&copy);
  EXPECT_EQ(is_ent_erased_in_view(b.list(), 0), 1);
  // Setting stops at the first mask that already holds the value.
  EXPECT_EQ(set_view_vis_bit(&b.block, 0, 0, 1), 0);
  EXPECT_EQ(b.item(1).values[1].bits[0], 0x00);
  // Bit 0 of the first mask is still 1, so this call has to change it: 0xff becomes 0x7f.
  EXPECT_EQ(set_view_vis_bit(&b.block, 0, 0, 0), 0);
  EXPECT_EQ(b.item(0).values[1].bits[0], 0x7f);
}

}  // namespace
