// Attribute lists: create modes, deep copies, appends, removal, the merge rule and the
// slot-level list operations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/entity_header.h"

namespace {

// Builds the full text of one error message. The tests compare it with all the captured output, so
// a missing, extra or reordered message fails too.
std::string gco_error(int code, const char* routine) {
  return "\n%GCO_ERR% " + std::to_string(code) + " in Function [" + routine + "]\n [" +
         gco_error_text(code) + "]\n";
}

// The group merely borrows name and values; both must stay valid until create_attributes has read
// them.
attribute_group group(int32_t code, const char* name, char kind, int count, const void* values,
                      char flag = 'k') {
  attribute_group g;
  g.code = code;
  g.flag = flag;
  g.name = name;
  g.kind = kind;
  g.count = count;
  g.values = values;
  return g;
}

attributes* one_int(int32_t code, const char* name, int32_t v) {
  // v is a parameter and gone once this function returns, so the tests that read the value later
  // rely on the list holding its own copy.
  attribute_group g = group(code, name, 'i', 1, &v);
  return create_attributes(1902, 1, &g);
}

std::vector<std::string> names_of(const attributes* l) {
  std::vector<std::string> out;
  // A null list gives no names instead of a crash.
  for (int i = 0; l && i < l->count; ++i) out.push_back(l->items[i].name);
  return out;
}

// A one-slot block whose slot may own a list; freed with the block.
struct one_slot_block {
  gco_block block;
  one_slot_block() {
    grow_gco_block(&block, 1);
    block.count = 1;
    block.slots[0].id = 1;
    block.slots[0].header = create_entity_header(601, 1);
  }
  ~one_slot_block() { free_gco_block(&block); }
  // Returns a reference to the slot's own pointer, so that calls which replace the list, or a
  // plain assignment, take effect in the block. A list put here is freed with the block.
  attributes*& list() { return block.slots[0].attrs; }
};

TEST(AttributeCreate, ValueArraysOfEveryKind) {
  const char c[2] = {'x', 'y'};
  const int16_t s[2] = {-3, 300};
  const int32_t i[2] = {70000, -1};
  const float f[1] = {2.5f};
  const double d[3] = {1.25, -2.0, 1e300};
  // The null and the empty text are both here because a list must not hold a null text: each has
  // to come out as "".
  const char* t[3] = {"alpha", nullptr, ""};
  std::string long_name(100, 'n');
  attribute_group g[6] = {group(10, "chars", 'c', 2, c),   group(11, "shorts", 's', 2, s),
                          group(12, long_name.c_str(), 'i', 2, i),
                          group(13, "float", 'f', 1, f),   group(14, nullptr, 'd', 3, d),
                          group(15, "texts", 't', 3, t, 'u')};
  // Mode 1902 reads values as a plain array of the type that kind names, such as int16_t for 's'
  // or const char* for 't'.
  attributes* l = create_attributes(1902, 6, g);
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(l->count, 6);
  EXPECT_EQ(l->items[0].values[1].c, 'y');
  EXPECT_EQ(l->items[1].values[0].s, -3);
  EXPECT_EQ(l->items[2].values[0].i, 70000);
  // Names are cut to 79 characters, so 79 of the 100 remain.
  EXPECT_EQ(std::string(l->items[2].name), std::string(79, 'n'));
  EXPECT_EQ(l->items[3].values[0].f, 2.5f);
  EXPECT_STREQ(l->items[4].name, "");
  EXPECT_EQ(l->items[4].values[2].d, 1e300);
  EXPECT_EQ(l->items[5].flag, 'u');
  EXPECT_STREQ(l->items[5].values[0].t, "alpha");
  EXPECT_STREQ(l->items[5].values[1].t, "");  // a null text becomes empty
  // A different address means the text was copied, so the list does not depend on the caller's
  // string.
  EXPECT_NE(l->items[5].values[0].t, t[0]);

  // Mode 1900 takes one cell per value.
  attribute_value cells[2];
  cells[0].d = 4.0;
  cells[1].d = 5.0;
  // The values pointer stays null because mode 1900 reads g.cells instead.
  attribute_group g2 = group(20, "cells", 'd', 2, nullptr);
  g2.cells = cells;
  attributes* l2 = create_attributes(1900, 1, &g2);
  ASSERT_NE(l2, nullptr);
  EXPECT_EQ(l2->items[0].values[1].d, 5.0);
  free_attributes(&l2);
  free_attributes(&l);
  // free_attributes takes the address of the pointer and sets it to null, which guards against
  // using the list afterwards.
  EXPECT_EQ(l, nullptr);
}

TEST(AttributeCreate, RefusedModesAndCounts) {
  // 40000 does not fit a signed 16-bit count, whose largest value is 32767.
  attribute_group g = group(1, "x", 'i', 40000, nullptr);
  testing::internal::CaptureStdout();
  EXPECT_EQ(create_attributes(1903), nullptr);
  EXPECT_EQ(create_attributes(1902, 1, &g), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            gco_error(2, "create_attributes") + gco_error(2, "create_attributes"));
  // With mode -1 the count of 5 is ignored: the result is a list without items, which is not the
  // same as a null list.
  attributes* empty = create_attributes(-1, 5);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->count, 0);
  EXPECT_EQ(empty->items, nullptr);
  free_attributes(&empty);
}

TEST(AttributeCopy, DeepCopiesTextsAndBitMasks) {
  const char* t[2] = {"one", "two"};
  attribute_group text = group(1001, "TAG", 't', 2, t);
  unsigned char zeros[3] = {0, 0, 0};
  attribute_value cells[2];
  // In this attribute the first cell holds the number of bits, 16, and the second a pointer to the
  // mask, although the kind says integer. Copying the cells as they stand would make two lists
  // share one mask.
  cells[0].i = 16;
  cells[1].bits = zeros;
  attribute_group mask = group(1, "VIEW ENT VIS BITMASK", 'i', 2, nullptr);
  mask.cells = cells;
  attribute_group both[2] = {text, mask};
  // A mode applies to all groups of a call, so the mask (cells, 1900) and the text (plain array,
  // 1902) are created as two lists and then joined.
  attributes* src = create_attributes(1900, 1, &both[1]);
  ASSERT_NE(src, nullptr);
  attributes* texts = create_attributes(1902, 1, &both[0]);
  modify_attributes(&src, 99, &texts);
  // Freed before src is read again, so the appended text must be a copy of src's own. The mask is
  // now item 0 and the text item 1.
  free_attributes(&texts);
  ASSERT_EQ(src->count, 2);
  EXPECT_NE(src->items[0].values[1].bits, zeros);  // the list owns its mask

  attributes* copy = copy_attributes(&src);
  ASSERT_NE(copy, nullptr);
  const attribute& m = copy->items[0];
  EXPECT_EQ(m.code, 1);
  EXPECT_EQ(m.kind, 'i');  // a text kind would have text readers take the bit count for a pointer
  EXPECT_EQ(m.values[0].i, 16);
  ASSERT_NE(m.values[1].bits, nullptr);
  EXPECT_NE(m.values[1].bits, src->items[0].values[1].bits);
  EXPECT_EQ(std::memcmp(m.values[1].bits, zeros, 3), 0);
  EXPECT_STREQ(copy->items[1].values[1].t, "two");
  EXPECT_NE(copy->items[1].values[1].t, src->items[1].values[1].t);
  // Copy of the copy: still a mask.
  attributes* again = copy_attributes(&copy);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(std::memcmp(again->items[0].values[1].bits, zeros, 3), 0);
  // The three lists are freed one by one; a mask or text shared between them would be freed twice
  // here.
  free_attributes(&again);
  free_attributes(&copy);
  free_attributes(&src);

  attributes* none = nullptr;
  testing::internal::CaptureStdout();
  EXPECT_EQ(copy_attributes(&none), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), gco_error(1, "copy_attributes"));
}

TEST(AttributeModify, ReplaceAppendAndRemoveByCode) {
  attributes* target = one_int(1002, "COLOUR", 1);
  attributes* other = one_int(1001, "A", 2);
  attributes* more = one_int(1002, "B", 3);
  // Op 99 appends copies of a whole list, op 101 a copy of one attribute. Here other becomes A, B;
  // target then becomes COLOUR, A, B, and the single append adds the second B.
  modify_attributes(&other, 99, &more);
  modify_attributes(&target, 99, &other);
  modify_attributes(&target, 101, &more->items[0]);
  EXPECT_EQ(names_of(target), (std::vector<std::string>{"COLOUR", "A", "B", "B"}));

  // Appending a list to itself copies its attributes before the array moves.
  modify_attributes(&target, 99, &target);
  EXPECT_EQ(target->count, 8);

  // Op 103 goes by code alone. COLOUR and B both have code 1002, so six of the eight attributes go
  // and the two named A stay.
  modify_attributes(&target, 103, 1002);
  EXPECT_EQ(names_of(target), (std::vector<std::string>{"A", "A"}));

  // Op 61 replaces the whole content with a copy of the source, so target and more remain separate
  // lists, each to be freed.
  modify_attributes(&target, 61, &more);
  EXPECT_EQ(names_of(target), (std::vector<std::string>{"B"}));
  EXPECT_NE(target, more);
  free_attributes(&target);
  free_attributes(&other);
  free_attributes(&more);
}

TEST(AttributeModify, RefusalsLeaveTheTarget) {
  attributes* none = nullptr;
  attributes* list = one_int(5, "x", 1);
  // The messages come in call order: code 1 for a null target (twice) and for op 61 with a null
  // source, code 7 for ops 99 and 101 with nothing to append, code 3 for the unknown op 7.
  testing::internal::CaptureStdout();
  EXPECT_EQ(modify_attributes(&none, 99, &list), nullptr);
  EXPECT_EQ(modify_attributes(&none, 103, 5), nullptr);
  modify_attributes(&list, 61, &none);
  modify_attributes(&list, 99, &none);
  modify_attributes(&list, 101, nullptr);
  modify_attributes(&list, 7, &none);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            gco_error(1, "modify_attributes") + gco_error(1, "modify_attributes") +
                gco_error(1, "modify_attributes") + gco_error(7, "modify_attributes") +
                gco_error(7, "modify_attributes") + gco_error(3, "modify_attributes"));
  EXPECT_EQ(none, nullptr);
  ASSERT_EQ(list->count, 1);
  EXPECT_EQ(list->items[0].values[0].i, 1);
  free_attributes(&list);
}

TEST(AttributeMerge, SkipsAttributesWhoseCodeAndNameTheTargetHas) {
  const int32_t kept[2] = {1, 2};
  const int32_t other[2] = {9, 9};
  attribute_group tg[2] = {group(1002, "COLOUR", 'i', 2, kept), group(1001, "TAG", 'i', 1, kept)};
  // Only the first of these matches the target in both code and name. COLOUR2 differs in its name
  // and colour in its case. The two TWINs match each other but nothing the target had, so both are
  // added: 2 + 4 = 6.
  attribute_group sg[5] = {group(1002, "COLOUR", 'i', 2, other), group(1002, "COLOUR2", 'i', 2, other),
                           group(1002, "colour", 'i', 2, other), group(7, "TWIN", 'i', 1, other),
                           group(7, "TWIN", 'i', 1, other)};
  attributes* target = create_attributes(1902, 2, tg);
  attributes* source = create_attributes(1902, 5, sg);
  EXPECT_EQ(merge_attributes(&target, &source), 0);
  EXPECT_EQ(names_of(target),
            (std::vector<std::string>{"COLOUR", "TAG", "COLOUR2", "colour", "TWIN", "TWIN"}));
  EXPECT_EQ(target->items[0].values[0].i, 1);  // the target's own colour stays
  EXPECT_EQ(target->items[0].values[1].i, 2);
  EXPECT_EQ(source->count, 5);

  attributes* none = nullptr;
  // A null source counts as nothing to merge and succeeds, while a null target is an error.
  EXPECT_EQ(merge_attributes(&target, &none), 0);
  EXPECT_EQ(target->count, 6);
  testing::internal::CaptureStdout();
  EXPECT_EQ(merge_attributes(&none, &source), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), gco_error(1, "merge_attributes"));
  free_attributes(&target);
  free_attributes(&source);
}

// 16-bit counts refuse to wrap: appending past 32,767 attributes appends nothing.
TEST(AttributeModify, CountsStopAtTheSixteenBitLimit) {
  // Exactly at the limit, with a value count of 0 so that no values are needed.
  std::vector<attribute_group> g(32767, group(3, "n", 'n', 0, nullptr));
  attributes* full = create_attributes(1902, 32767, g.data());
  ASSERT_NE(full, nullptr);
  attributes* two = one_int(4, "a", 1);
  attributes* b = one_int(4, "b", 2);
  modify_attributes(&two, 99, &b);
  testing::internal::CaptureStdout();
  // One more attribute would make 32768 and the two from the list 32769, both past the limit.
  modify_attributes(&full, 101, &two->items[0]);
  modify_attributes(&full, 99, &two);
  EXPECT_EQ(merge_attributes(&full, &two), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            gco_error(3, "modify_attributes") + gco_error(3, "modify_attributes") +
                gco_error(3, "merge_attributes"));
  EXPECT_EQ(full->count, 32767);
  // The last item still has code 3, so the refused appends did not write over the end of the list.
  EXPECT_EQ(full->items[32766].code, 3);
  free_attributes(&full);
  free_attributes(&two);
  free_attributes(&b);
}

TEST(SlotAttributes, AttachFindWalkAndDelete) {
  one_slot_block b;
  attributes* list = one_int(50, "first", 1);
  // Op 99 needs a list; attach gives the slot a copy instead.
  testing::internal::CaptureStdout();
  modify_attributes(&b.list(), 99, &list);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), gco_error(1, "modify_attributes"));
  EXPECT_EQ(b.list(), nullptr);
  ASSERT_EQ(attach_attributes(&b.block, 0, list), 0);
  ASSERT_NE(b.list(), list);
  // After the four attach calls the codes in the slot are 50, 50, 60, 50. Both source lists are
  // freed before the checks, so the slot must hold copies.
  attach_attributes(&b.block, 0, list);
  attributes* other = one_int(60, "other", 2);
  attach_attributes(&b.block, 0, other);
  attach_attributes(&b.block, 0, list);
  free_attributes(&other);
  free_attributes(&list);
  EXPECT_EQ(b.list()->count, 4);

  std::vector<int> seen;
  // index is input and output: the search starts behind it, so -1 begins at the first attribute,
  // while a start of 0 would skip it. A search that finds nothing more leaves the last hit, 3, in
  // place.
  int index = -1;
  while (find_next_attribute(&b.block, 0, 50, &index) == 0) seen.push_back(index);
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(index, 3);
  EXPECT_EQ(find_attr_by_code(&b.block, 0, 60, &index), 0);
  EXPECT_EQ(index, 2);
  // The sense of the result is the reverse of find_attr_by_code: here 0 means that the code is
  // absent.
  EXPECT_EQ(has_attr_code(&b.block, 0, 60), -2);
  EXPECT_EQ(has_attr_code(&b.block, 0, 61), 0);
  int32_t code = 0;
  char kind = 0;
  int count = 0;
  EXPECT_EQ(get_attribute_by_index(&b.block, 0, 2, &code, &kind, &count), 0);
  EXPECT_EQ(code, 60);
  EXPECT_EQ(kind, 'i');
  EXPECT_EQ(count, 1);
  // Four attributes have the indices 0 to 3, so 4 is the first one out of range.
  EXPECT_EQ(get_attribute_by_index(&b.block, 0, 4, &code, &kind, &count), -1);
  EXPECT_EQ(get_attribute_length(&b.block, 0, 4, &count), -1);
  // Ids outside the block are treated as entities without a list.
  EXPECT_EQ(find_attr_by_code(&b.block, 1, 50, &index), -1);
  EXPECT_EQ(attach_attributes(&b.block, -1, b.list()), -1);

  EXPECT_EQ(remove_attributes_by_code(&b.block, 0, 50), 0);
  EXPECT_EQ(names_of(b.list()), (std::vector<std::string>{"other"}));
  EXPECT_EQ(delete_attribute(&b.block, 0, 1), -1);
  // Deleting the last attribute leaves the slot with a list of count 0 and null items, so a
  // non-null list does not mean that there is something in it.
  EXPECT_EQ(delete_attribute(&b.block, 0, 0), 0);
  ASSERT_NE(b.list(), nullptr);
  EXPECT_EQ(b.list()->count, 0);
  EXPECT_EQ(b.list()->items, nullptr);
}

TEST(SlotAttributes, ResizeAndSetDoubles) {
  one_slot_block b;
  const double d[1] = {1.0};
  attribute_group g = group(80001, "MPROPS", 'd', 1, d);
  // Assigned straight to the slot, so the block owns this list and frees it.
  b.list() = create_attributes(1902, 1, &g);
  // The kind passed must be the attribute's own, 'd' here; a resize does not convert values.
  EXPECT_EQ(resize_attribute_values(&b.block, 0, 0, 3, 'i'), -1);
  EXPECT_EQ(resize_attribute_values(&b.block, 0, 1, 3, 'd'), -1);
  EXPECT_EQ(resize_attribute_values(&b.block, 0, 0, 1, 'd'), 0);
  EXPECT_EQ(b.list()->items[0].values[0].d, 1.0);  // already big enough: unchanged
  const double five[5] = {1, 2, 3, 4, 5};
  // Five values go into an attribute made for one, so the call has to enlarge the value array
  // itself.
  ASSERT_EQ(set_attribute_doubles(&b.block, 0, 0, 5, five), 0);
  ASSERT_EQ(b.list()->items[0].count, 5);
  EXPECT_EQ(b.list()->items[0].values[4].d, 5.0);

  attributes* none = nullptr;
  // A null list is created on the first append, whereas op 99 of modify_attributes refuses a null
  // target.
  EXPECT_EQ(append_attribute(&none, &b.list()->items[0]), 0);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->items[0].values[4].d, 5.0);
  free_attributes(&none);
}

}  // namespace
