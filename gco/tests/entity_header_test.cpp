// Entity headers and relations: create modes, deep copies, appends and their refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gco/block.h"
#include "gco/entity_header.h"
#include "testsupport/param_names.h"

namespace {

// Builds the exact text of one error report. The tests compare whole captured output with it, so
// every newline and space counts, and the reports of several calls are joined in call order.
std::string gco_error(int code, const char* routine) {
  return "\n%GCO_ERR% " + std::to_string(code) + " in Function [" + routine + "]\n [" +
         gco_error_text(code) + "]\n";
}

// The first two fields are passed to create_entity_header; the others are what the header must
// hold afterwards.
struct HeaderCase {
  int mode;
  int type_arg;
  int type, layer;
  char realm, status, visible, subordinate;
};

class HeaderModes : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderModes, FillTheFieldsOfTheMode) {
  const HeaderCase& c = GetParam();
  // The same trailing values go in for each mode, so the table shows which modes use them: 600
  // takes over layer 9 and realm 'd', 601 keeps type 25 but sets its own layer and flags, -1
  // replaces even the type with 1, and 0 leaves all fields zero.
  entity_header* h = create_entity_header(c.mode, c.type_arg, 9, 'd', 'n', 'n', 'g');
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->type, c.type);
  EXPECT_EQ(h->layer, c.layer);
  EXPECT_EQ(h->realm, c.realm);
  EXPECT_EQ(h->realm_id, 0);
  EXPECT_EQ(h->status_flag, c.status);
  EXPECT_EQ(h->visible, c.visible);
  EXPECT_EQ(h->subordinate, c.subordinate);
  // Freeing takes the address of the pointer so that it can null the caller's copy as well.
  free_entity_header(&h);
  EXPECT_EQ(h, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Header, HeaderModes,
    ::testing::Values(HeaderCase{0, 25, 0, 0, 0, 0, 0, 0},
                      HeaderCase{600, 25, 25, 9, 'd', 'n', 'n', 'g'},
                      HeaderCase{601, 25, 25, 0, 'm', 'y', 'y', 'n'},
                      HeaderCase{-1, 25, 1, 0, 'm', 'y', 'y', 'n'}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) {
      // Test names may hold letters, digits and underscores, so the minus sign of mode -1 cannot
      // go in as it is.
      return "mode_" + testsupport::integer_name(info.param.mode);
    });

TEST(Header, UnknownModeReportsAndReturnsTypeSeventeen) {
  testing::internal::CaptureStdout();
  // An unknown mode is reported but still yields a header, which the caller has to free.
  entity_header* h = create_entity_header(602, 3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), gco_error(2, "create_entity_header"));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->type, 17);
  free_entity_header(&h);
}

TEST(Header, CopyKeepsRealmIdAndEmptiesAnEmptiedHeader) {
  entity_header* src = create_entity_header(600, 24, 3, 'v', 'y', 'n', 'g');
  // Set by hand because creation takes no realm id and leaves it 0.
  src->realm_id = 7;
  entity_header* copy = copy_entity_header(&src);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, src);
  EXPECT_EQ(copy->type, 24);
  EXPECT_EQ(copy->layer, 3);
  EXPECT_EQ(copy->realm, 'v');
  EXPECT_EQ(copy->realm_id, 7);
  EXPECT_EQ(copy->visible, 'n');
  EXPECT_EQ(copy->subordinate, 'g');
  free_entity_header(&copy);

  // Type 0 marks a header as emptied: the copy gets a zero layer, realm and subordinate flag
  // although the source still holds 3, 'v' and 'g'. The realm id 7 is carried over all the same.
  src->type = 0;
  copy = copy_entity_header(&src);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->layer, 0);
  EXPECT_EQ(copy->realm, 0);
  EXPECT_EQ(copy->subordinate, 0);
  EXPECT_EQ(copy->realm_id, 7);
  free_entity_header(&copy);
  free_entity_header(&src);
}

TEST(Header, MissingHeadersAreReported) {
  entity_header* none = nullptr;
  testing::internal::CaptureStdout();
  EXPECT_EQ(copy_entity_header(&none), nullptr);
  free_entity_header(&none);
  free_entity_header(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            gco_error(1, "copy_entity_header") + gco_error(1, "free_entity_header") +
                gco_error(1, "free_entity_header"));
}

// Copies the entries into a vector that can be checked by size. A null record or one without
// entries gives an empty vector, so no range is built from a null pointer.
std::vector<relation_entry> entries_of(const relations* r) {
  return r && r->entries ? std::vector<relation_entry>(r->entries, r->entries + r->count)
                         : std::vector<relation_entry>{};
}

void expect_entry(const relation_entry& e, char flag, int code, int id) {
  EXPECT_EQ(e.flag, flag);
  EXPECT_EQ(e.code, code);
  EXPECT_EQ(e.id, id);
}

TEST(Relations, CreateModes) {
  const int32_t ids[3] = {4, 9, 2};
  relations* r = create_relations_1703(3, 1022, 'k', ids);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->count, 3);
  for (int i = 0; i < 3; ++i) expect_entry(r->entries[i], 'k', 1022, ids[i]);
  free_relations(&r);
  EXPECT_EQ(r, nullptr);

  r = create_relations_1700({{1024, 'u', 1}, {1023, 'k', 12}});
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->count, 2);
  expect_entry(r->entries[0], 'u', 1024, 1);
  expect_entry(r->entries[1], 'k', 1023, 12);

  relations* copy = create_relations(1701, r->count, r->entries);
  r->entries[0].id = 99;  // the copy owns its own entries
  ASSERT_NE(copy, nullptr);
  expect_entry(copy->entries[0], 'u', 1024, 1);
  free_relations(&copy);
  free_relations(&r);

  // A count of 0 accepts a null id array and gives a real record with null entries, which still
  // has to be freed.
  r = create_relations_1703(0, 1022, 'k', nullptr);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->count, 0);
  EXPECT_EQ(r->entries, nullptr);
  free_relations(&r);

  testing::internal::CaptureStdout();
  // A refused mode returns null here, whereas create_entity_header returns a header after the same
  // error code.
  EXPECT_EQ(create_relations(1702, 1), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), gco_error(2, "create_relations"));
}

TEST(Relations, CopyOfAnEmptyRecordIsEmpty) {
  relations* r = create_relations(0);
  relations* copy = copy_relations(&r);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->count, 0);
  EXPECT_EQ(copy->entries, nullptr);
  free_relations(&copy);
  free_relations(&r);
}

TEST(Relations, AppendsKeepOrderAndDuplicates) {
  const int32_t ids[2] = {5, 6};
  relations* target = create_relations_1703(2, 1022, 'k', ids);
  relations* empty = create_relations(0);
  modify_relations(&target, 999, &empty);
  EXPECT_EQ(target->count, 2);

  relations* more = create_relations_1700({{1026, 'k', 5}, {1022, 'k', 5}});
  modify_relations(&target, 999, &more);
  relation_entry one{'u', 1025, 1};
  relations* result = modify_relations(&target, 1001, &one);
  EXPECT_EQ(result, target);
  // Two original entries, two from the appended record and the single one make 5. Id 5 under code
  // 1022 appears twice, at 0 and 3, because appends do not merge equal entries.
  std::vector<relation_entry> got = entries_of(target);
  ASSERT_EQ(got.size(), 5u);
  expect_entry(got[0], 'k', 1022, 5);
  expect_entry(got[1], 'k', 1022, 6);
  expect_entry(got[2], 'k', 1026, 5);
  expect_entry(got[3], 'k', 1022, 5);
  expect_entry(got[4], 'u', 1025, 1);

  // Appending a record to itself reads the entries before they move.
  modify_relations(&target, 999, &target);
  // The five entries are doubled to 10, so index 9 repeats index 4.
  EXPECT_EQ(target->count, 10);
  expect_entry(target->entries[9], 'u', 1025, 1);
  free_relations(&target);
  free_relations(&more);
  free_relations(&empty);
}

TEST(Relations, ReplaceAndRefusals) {
  const int32_t ids[1] = {3};
  relations* target = create_relations_1703(1, 1027, 'k', ids);
  relations* none = nullptr;
  testing::internal::CaptureStdout();
  // Four refusals in a row: a null source record gives code 1, a null entry 7, the unknown mode 62
  // gives 3, and a null target 1. The target must come through all of them unchanged.
  relations* same = modify_relations(&target, 61, &none);
  modify_relations(&target, 1001, nullptr);
  modify_relations(&target, 62, &none);
  modify_relations(&none, 1001, &target->entries[0]);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            gco_error(1, "modify_relations") + gco_error(7, "modify_relations") +
                gco_error(3, "modify_relations") + gco_error(1, "modify_relations"));
  EXPECT_EQ(same, target);
  ASSERT_EQ(target->count, 1);
  expect_entry(target->entries[0], 'k', 1027, 3);

  relations* other = create_relations_1700({{1002, 'k', 8}});
  // Mode 61 replaces the contents of the target rather than pointing it at the source, so both
  // records stay separate and each is freed once.
  modify_relations(&target, 61, &other);
  EXPECT_NE(target, other);
  ASSERT_EQ(target->count, 1);
  expect_entry(target->entries[0], 'k', 1002, 8);
  free_relations(&target);
  free_relations(&other);
}

// 16-bit counts refuse to wrap: an append past 32,767 entries appends nothing.
TEST(Relations, CountsStopAtTheSixteenBitLimit) {
  // 32767 is the largest signed 16-bit value, so this record is exactly full.
  std::vector<int32_t> ids(32767, 1);
  relations* full = create_relations_1703(32767, 1022, 'k', ids.data());
  ASSERT_NE(full, nullptr);
  relations* two = create_relations_1700({{1, 'k', 1}, {2, 'k', 2}});
  relation_entry one{'k', 3, 3};
  testing::internal::CaptureStdout();
  // One more entry would make 32768 and two would make 32769. Both are refused with code 3, the
  // code an unknown mode also gives.
  modify_relations(&full, 1001, &one);
  modify_relations(&full, 999, &two);
  std::vector<int32_t> more(32768, 1);
  // Creation has the same limit but answers with null, and the report names create_relations, not
  // the function called here.
  EXPECT_EQ(create_relations_1703(32768, 1022, 'k', more.data()), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            gco_error(3, "modify_relations") + gco_error(3, "modify_relations") +
                gco_error(2, "create_relations"));
  EXPECT_EQ(full->count, 32767);
  EXPECT_EQ(full->entries[32766].code, 1022);
  free_relations(&full);
  free_relations(&two);
}

}  // namespace
