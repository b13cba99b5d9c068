// Frame matrices, the small sub-record readers, the font and "set" attributes and the
// property annotation, on fixture parts of both precisions.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/rezur/read/rezur_frames.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/typed_attributes.h"
#include "testsupport/param_names.h"
#include "testsupport/rezur/geometry_records.h"
#include "testsupport/test_support.h"

using namespace rezur_fixture;
using testsupport::scratch_dir;

namespace {

// Adds nothing to its base; the separate name lets this suite be instantiated for both precisions
// on its own. prec(), folder() and the state resets come from the shared base.
class RezurFrames : public rezur_test::rezur_record_test {};

// A block of `n` empty slots, slot i under the source id 1000 + i.
struct test_block {
  gco_block b;
  // Growing only makes room, so the count is set by hand afterwards. The tests then address slots
  // 0 to n - 1, and an index equal to n is already out of range.
  explicit test_block(int n) {
    grow_gco_block(&b, n);
    for (int i = 0; i < n; ++i) b.slots[i].id = 1000 + i;
    b.count = n;
  }
  ~test_block() { free_gco_block(&b); }
};

std::string set_name(gco_block* b, int id) {
  std::string text;
  return get_text_attribute(b, id, 11001, text) == 0 ? text : "<none>";
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(BothPrecisions, RezurFrames, ::testing::Values(1, 2),
                         testsupport::precision_name);

// Stored column by column: the reals 1 .. 9 in file order give the rows (1 4 7) (2 5 8)
// (3 6 9).
TEST_P(RezurFrames, FrameMatrixFromItsColumns) {
  const int p = prec();
  part pt = one_entity_part(p, 2, {reals_sub(1056, {0, 0, 0}, p)},
                            {{1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 4, 7, 2, 5, 8, 3, 6, 9}});
  layout where;
  const std::vector<unsigned char> bytes = build_pd(pt, &where);
  // The second frame's reals start 56 * p bytes into the segment and are 4 * p bytes each: 56 and
  // 4 in single precision, 112 and 8 in double. The raw bytes are checked first, because a builder
  // and a reader that both swapped rows and columns would otherwise agree with each other.
  const long long second = where.seg_offset[3] + 56LL * p;
  for (int k = 0; k < 9; ++k)
    ASSERT_NEAR(decode_rezur_real(&bytes[second + 4LL * p * k], p), k + 1, 1e-6) << "file order";
  open_entity e(pt, folder(), 2);
  ASSERT_TRUE(e.ok);
  double m[9];
  ASSERT_EQ(rd_frame_matrix_4x(2, m), 0);
  const double rows[9] = {1, 4, 7, 2, 5, 8, 3, 6, 9};
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(m[k], rows[k], 1e-6);
  // Frame 0 and a frame past the segment give the identity.
  for (int bad : {0, -3, 3, 1000000}) {
    SCOPED_TRACE(bad);
    // The middle element is spoiled before each call; otherwise the identity left by the previous
    // round would pass the check even if the call wrote nothing. The part has two frames, so 3 is
    // the first number past the end.
    m[4] = 7.0;
    EXPECT_EQ(rd_frame_matrix_4x(bad, m), -1);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(m[k], k % 4 == 0 ? 1.0 : 0.0);
  }
}

// The fixture's unit block holds one model unit as 0.1 cm: the factor is exactly 1 in
// both precisions (a single-precision one snapped).
TEST_P(RezurFrames, FixturePartsHaveUnitFactorOne) {
  open_entity e(one_entity_part(prec(), 2, {reals_sub(1056, {0, 0, 0}, prec())}), folder(), 2);
  ASSERT_TRUE(e.ok);
  EXPECT_EQ(e.opened->unit_factor, 1.0);
}

TEST(RezurFramesNoPart, FrameWithoutAPartIsTheIdentity) {
  reset_rezur_record_layer();
  // The fives show that the identity is written even though the call fails with no part open. A
  // caller that ignores the -1 therefore works with an unrotated frame.
  double m[9] = {5, 5, 5, 5, 5, 5, 5, 5, 5};
  EXPECT_EQ(rd_frame_matrix_4x(1, m), -1);
  EXPECT_EQ(m[0], 1.0);
  EXPECT_EQ(m[1], 0.0);
}

TEST_P(RezurFrames, SmallSubRecordReaders) {
  const int p = prec();
  // Built by hand because this sub-record mixes one word with a real: the word comes first and the
  // real directly behind it, with a width that depends on the precision.
  sub_record word_real;
  word_real.type = 288;
  add_word(word_real, 42);
  add_real(word_real, 2.5, p);
  open_entity e(one_entity_part(p, 2, {reals_sub(992, {-3.5, 8}, p), reals_sub(1056, {1, 2, 3, 4, 5, 6}, p),
                                       word_real, words_sub(512, {7}), words_sub(512, {8, 9}),
                                       words_sub(608, {-4, 1})}),
                folder(), 2);
  ASSERT_TRUE(e.ok);
  double value = 1.0;
  EXPECT_EQ(rd_first_real_992_4x(1, &value), 0);
  EXPECT_NEAR(value, -3.5, 1e-6);
  EXPECT_EQ(rd_first_real_992_4x(1, &value), -1) << "only one 992";
  // A failed read sets the value to 0 and doesn't keep -3.5.
  EXPECT_EQ(value, 0.0);

  int found = 0, length = 0, status = 0;
  // Goes back to the front, so that the reads of types 1056 and 288 don't depend on the failed
  // search for a second 992.
  rd_find_record_4x(-1, &found, &length, &status);
  int count = 0;
  std::vector<double> reals;
  ASSERT_EQ(rd_point_list_4x(1, &count, &reals), 0);
  // The count is in points, not reals: six reals make two points, and reals[5] is the z of the
  // second.
  EXPECT_EQ(count, 2);
  EXPECT_NEAR(reals[5], 6.0, 1e-6);

  int word = 0;
  EXPECT_EQ(rd_word_and_real_4x(1, &word, &value), 0);
  EXPECT_EQ(word, 42);
  EXPECT_NEAR(value, 2.5, 1e-6);

  int first = 0, second = 0;
  // With a single word the call returns -1 but still delivers the 7. Only the outputs tell this
  // case from "none left", where both are -1.
  EXPECT_EQ(rd_one_or_two_words_4x(1, &first, &second), -1) << "one word only";
  EXPECT_EQ(first, 7);
  EXPECT_EQ(second, -1);
  EXPECT_EQ(rd_one_or_two_words_4x(1, &first, &second), 0);
  EXPECT_EQ(first, 8);
  EXPECT_EQ(second, 9);
  EXPECT_EQ(rd_one_or_two_words_4x(1, &first, &second), -1) << "none left";
  EXPECT_EQ(first, -1);
  EXPECT_EQ(second, -1);

  rd_find_record_4x(-1, &found, &length, &status);
  EXPECT_EQ(rd_first_word_608_4x(1, &word), 0);
  EXPECT_EQ(word, -4);
  // find 0 reads the current sub-record only when it is of the reader's type.
  rd_find_record_4x(-992, &found, &length, &status);
  EXPECT_EQ(rd_first_word_608_4x(0, &word), -1);
  EXPECT_EQ(rd_word_and_real_4x(0, &word, &value), -1);
  EXPECT_EQ(rd_point_list_4x(0, &count, &reals), -1);
  EXPECT_EQ(count, 0);
}

TEST_P(RezurFrames, ShortWordAndRealIsRefused) {
  const int p = prec();
  // Two words are four bytes: after the first word only two are left, too few for a real in either
  // precision. Unlike the 992 reader, this one leaves its outputs as they were.
  open_entity e(one_entity_part(p, 2, {words_sub(288, {42, 0})}), folder(), 2);
  ASSERT_TRUE(e.ok);
  int word = 5;
  double value = 1.5;
  EXPECT_EQ(rd_word_and_real_4x(1, &word, &value), -1);
  EXPECT_EQ(word, 5);
  EXPECT_EQ(value, 1.5);
}

// Font word 0x0123 gives the line-font id 0x23; a first word other than 1 or no 96 gives
// nothing.
TEST_P(RezurFrames, LineFontAttribute) {
  const int p = prec();
  part pt;
  pt.precision = p;
  pt.model.push_back(part_header());
  // These become entities 2, 3 and 4: a valid font, a wrong first word, and a sub-record without a
  // font word. Entity 5 has no 96 at all and 99 doesn't exist, so the last four numbers cover each
  // way to fail.
  for (const std::vector<int>& words : {std::vector<int>{1, 0x0123}, std::vector<int>{2, 0x0123},
                                        std::vector<int>{1}}) {
    entity e;
    e.type = 3;
    e.subs = {words_sub(96, words)};
    pt.model.push_back(e);
  }
  entity none;
  none.type = 3;
  none.subs = {reals_sub(1056, {0, 0, 0}, p)};
  pt.model.push_back(none);
  // Only the header is opened here; the attribute reader gets the entity number and opens that
  // entity itself.
  open_entity e(pt, folder(), 1);
  ASSERT_TRUE(e.ok);
  attributes* list = nullptr;
  ASSERT_EQ(rd_line_font_attr_4x(2, &list), 0);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count, 1);
  EXPECT_EQ(list->items[0].code, 1110);
  EXPECT_EQ(list->items[0].flag, 'k');
  EXPECT_STREQ(list->items[0].name, "Line Font Attribute");
  EXPECT_EQ(list->items[0].kind, 'i');
  ASSERT_EQ(list->items[0].count, 1);
  EXPECT_EQ(list->items[0].values[0].i, 0x23);
  free_attributes(&list);
  for (int n : {3, 4, 5, 99}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(rd_line_font_attr_4x(n, &list), -1);
    EXPECT_EQ(list, nullptr);
  }
  // State 0 means that no record is open, so the failing calls have cleaned up after themselves as
  // well.
  EXPECT_EQ(rezur_cursor.state, 0);
}

// Without text parameters the default font -1; with them the font of the flag word; an
// entity that cannot be opened is refused.
TEST_P(RezurFrames, TextFontAttribute) {
  const int p = prec();
  part pt;
  pt.precision = p;
  pt.model.push_back(part_header());
  entity plain;
  plain.type = 85;
  plain.subs = {text_sub("AB", p)};
  pt.model.push_back(plain);
  // A copy of the first text with a 480 sub-record added, so the parameters are the one difference
  // between entities 2 and 3. 0x0F20 shifted right by five is 121, whose low five bits are 25.
  entity with_params = plain;
  with_params.subs.push_back(words_sub(480, {0x0F20, 1, 2, 3}));
  pt.model.push_back(with_params);
  open_entity e(pt, folder(), 1);
  ASSERT_TRUE(e.ok);
  attributes* list = nullptr;
  ASSERT_EQ(rd_text_font_attr_4x(2, &list), 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->items[0].code, 1120);
  EXPECT_STREQ(list->items[0].name, "Text font attribute");
  EXPECT_EQ(list->items[0].kind, 'i');
  EXPECT_EQ(list->items[0].values[0].i, -1);
  free_attributes(&list);
  // Flag word 0x0F20: the font is bits 9-5, 25.
  ASSERT_EQ(rd_text_font_attr_4x(3, &list), 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->items[0].values[0].i, 25);
  free_attributes(&list);
  EXPECT_EQ(rd_text_font_attr_4x(9, &list), -1);
}

TEST(RezurFramesAttributes, SetNameAddedThenReplaced) {
  test_block t(3);
  EXPECT_EQ(set_member_name_attr(&t.b, 1, "/a/b"), 0);
  EXPECT_EQ(set_name(&t.b, 1), "/a/b");
  EXPECT_EQ(set_member_name_attr(&t.b, 1, "/c"), 0);
  EXPECT_EQ(set_name(&t.b, 1), "/c");
  ASSERT_NE(t.b.slots[1].attrs, nullptr);
  // The second call changed the value in place: a count of 2 would mean that /c was added next to
  // /a/b. The calls below use 3, equal to the slot count, and -1, both of which are refused.
  EXPECT_EQ(t.b.slots[1].attrs->count, 1);
  EXPECT_EQ(set_member_name_attr(&t.b, 3, "/x"), -1);
  EXPECT_EQ(set_member_name_attr(&t.b, -1, "/x"), -1);
}

TEST(RezurFramesAttributes, PropertyTextAnnotation) {
  // Starts with no slots at all, so add_property_text_4x has to make room itself. It returns with
  // header, record and source id filled in, and the text stands at the given point with an
  // identity orientation.
  gco_block b;
  const double at[3] = {1.5, -2, 0.25};
  ASSERT_EQ(add_property_text_4x(&b, "AB7", at, 12, 345), 0);
  ASSERT_EQ(b.count, 1);
  const gco_slot& s = b.slots[0];
  EXPECT_EQ(s.id, 345);
  ASSERT_NE(s.header, nullptr);
  EXPECT_EQ(s.header->type, GCO_DIMENSION2);
  EXPECT_EQ(s.header->layer, 12);
  EXPECT_EQ(s.header->realm, 'm');
  EXPECT_EQ(s.header->status_flag, 'y');
  EXPECT_EQ(s.header->visible, 'y');
  EXPECT_EQ(s.header->subordinate, 'n');
  const gco::dimension2* d = static_cast<const gco::dimension2*>(s.record);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->dim_type, 9);
  ASSERT_EQ(d->ntext, 1);
  const gco::Gco_char_block2* t = d->text[0];
  EXPECT_EQ(t->text_type, 1);
  EXPECT_EQ(t->nlines, 1);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(t->origin[k], at[k]);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(t->orient[k][j], k == j ? 1.0 : 0.0);
  }
  ASSERT_EQ(t->nstxt, 1);
  const gco::stxt* sub = t->stxt[0];
  EXPECT_EQ(sub->nline, 1);
  EXPECT_EQ(sub->origin_in_use, 1);
  ASSERT_NE(sub->string, nullptr);
  ASSERT_EQ(sub->string->nchars, 3);
  EXPECT_EQ(sub->string->gco_chars[0], 'A');
  EXPECT_EQ(sub->string->gco_chars[2], '7');
  // The block grows as texts are added.
  for (int k = 0; k < 30; ++k) ASSERT_EQ(add_property_text_4x(&b, "x", at, 1, 400 + k), 0);
  EXPECT_EQ(b.count, 31);
  EXPECT_EQ(b.slots[30].id, 429);
  free_gco_block(&b);
}

// The name in path form goes to the slots that the map gives for the values of the 0xD000
// lists; other lists, values outside the map and slots at or past the limit are skipped.
TEST_P(RezurFrames, SetMembersNamed) {
  // The name changes in four places besides its case: = and . become slashes, & an underscore and
  // @ a dot, so =A.B&C@D is stored as /a/b_c.d.
  const int p = prec();
  open_entity e(one_entity_part(p, 80, {text_sub("=A.B&C@D", p),
                                        entity_list_sub(0xD000, 0, {2, 3, 7}, p),
                                        entity_list_sub(0x1234, 0, {4}, p),
                                        entity_list_sub(0xD000, 0, {5, 99, 0, -1}, p)}),
                folder(), 2);
  ASSERT_TRUE(e.ok);
  test_block t(7);
  // Indexed by list value, giving the slot: 2, 3 and 7 lead to slots 1, 2 and 5, and 5 leads to
  // slot 4. Value 4 would name slot 3 but stands in a list of another type, 99 is past the eight
  // entries, and slot 0 stays unnamed although the list holds a 0.
  const int map[8] = {0, 0, 1, 2, 3, 4, 6, 5};
  ASSERT_EQ(rd_set_members_4x(map, 8, &t.b, 6), 0);
  const char* expect[7] = {"<none>", "/a/b_c.d", "/a/b_c.d", "<none>", "/a/b_c.d", "/a/b_c.d", "<none>"};
  for (int id = 0; id < 7; ++id) EXPECT_EQ(set_name(&t.b, id), expect[id]) << id;
}

TEST_P(RezurFrames, SetMembersFromTheFirstFiftyLists) {
  const int p = prec();
  std::vector<sub_record> subs = {text_sub("SET", p)};
  // 62 entries and 62 slots, with a limit of 100 in the call, leave room for all sixty lists. When
  // slot 51 has no name, it can only be because reading stopped after fifty lists.
  std::vector<int> map(62);
  for (int k = 1; k <= 60; ++k) {
    subs.push_back(entity_list_sub(0xD000, 0, {k}, p));
    map[k] = k;
  }
  open_entity e(one_entity_part(p, 83, subs), folder(), 2);
  ASSERT_TRUE(e.ok);
  test_block t(62);
  ASSERT_EQ(rd_set_members_4x(map.data(), (int)map.size(), &t.b, 100), 0);
  EXPECT_EQ(set_name(&t.b, 50), "set");
  EXPECT_EQ(set_name(&t.b, 51), "<none>");
}

TEST_P(RezurFrames, SetWithoutANameChangesNothing) {
  const int p = prec();
  open_entity e(one_entity_part(p, 80, {entity_list_sub(0xD000, 0, {1}, p)}), folder(), 2);
  ASSERT_TRUE(e.ok);
  test_block t(3);
  const int map[3] = {0, 1, 2};
  // The list and the map would lead to slot 1, but the missing name fails the call before a slot
  // is touched.
  EXPECT_EQ(rd_set_members_4x(map, 3, &t.b, 3), -1);
  EXPECT_EQ(set_name(&t.b, 1), "<none>");
}
