// The block's growth rule, freeing and the one-slot operations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/entity_header.h"

namespace {

// `expected` is the capacity after the request. For the rows below it is the old capacity plus a
// fifth, or plus twice the request once that reaches the fifth: 4000 with 1001 gives 4000 + 2002 =
// 6002, and 10000 with 1999 gives 12000 but with 2000 gives 14000.
struct GrowCase {
  int capacity;
  int request;
  int expected;
};

class GrowthTable : public ::testing::TestWithParam<GrowCase> {};

TEST_P(GrowthTable, CapacityFollowsTheRule) {
  const GrowCase& c = GetParam();
  gco_block block;
  if (c.capacity > 0) {
    // An empty block grows to twice the request, so half the wanted capacity is asked for; 10000
    // comes from a request of 5000. An odd capacity could not be reached this way, and the ASSERT
    // below would stop the case.
    ASSERT_EQ(grow_gco_block(&block, c.capacity / 2), 0);
  }
  ASSERT_EQ(block.capacity, c.capacity);
  ASSERT_EQ(grow_gco_block(&block, c.request), 0);
  EXPECT_EQ(block.capacity, c.expected);
  // Covers old and new slots alike: growth has to leave each unused slot with ids of -1 and null
  // pointers.
  for (int i = 0; i < block.capacity; ++i) {
    ASSERT_EQ(block.slots[i].id, -1);
    ASSERT_EQ(block.slots[i].second_id, -1);
    ASSERT_EQ(block.slots[i].header, nullptr);
    ASSERT_EQ(block.slots[i].record, nullptr);
  }
  free_gco_block(&block);
}

// A bulk request grows by a fifth of the capacity only while it is less than that fifth.
INSTANTIATE_TEST_SUITE_P(Block, GrowthTable,
                         ::testing::Values(GrowCase{0, 1, 2}, GrowCase{10000, 1001, 12000},
                                           GrowCase{4000, 1001, 6002}, GrowCase{10000, 1000, 12000},
                                           GrowCase{0, 500, 1000}, GrowCase{10000, 2000, 14000},
                                           GrowCase{10000, 1999, 12000}),
                         [](const ::testing::TestParamInfo<GrowCase>& info) {
                           // Test names have to be unique and may hold just letters, digits and
                           // underscores, so a new row needs its own pair of capacity and request.
                           return "capacity" + std::to_string(info.param.capacity) + "_request" +
                                  std::to_string(info.param.request);
                         });

TEST(Block, GrowingKeepsFilledSlots) {
  gco_block block;
  ASSERT_EQ(grow_gco_block(&block, 1), 0);
  block.slots[0].id = 42;
  block.slots[0].header = create_entity_header(601, 1);
  block.count = 1;
  // Capacity 2 plus twice 5 gives 12. Growing may move the array, so the slot is read again
  // through `block.slots` instead of a kept pointer.
  ASSERT_EQ(grow_gco_block(&block, 5), 0);
  EXPECT_EQ(block.capacity, 12);
  EXPECT_EQ(block.slots[0].id, 42);
  ASSERT_NE(block.slots[0].header, nullptr);
  EXPECT_EQ(block.slots[0].header->type, 1);
  free_gco_block(&block);
  EXPECT_EQ(block.slots, nullptr);
  EXPECT_EQ(block.count, 0);
  EXPECT_EQ(block.capacity, 0);
}

TEST(Block, NegativeRequestIsRefused) {
  gco_block block;
  EXPECT_EQ(grow_gco_block(&block, -1), -1);
  EXPECT_EQ(block.capacity, 0);
}

TEST(Block, DontFreeLeavesTheBlockUntouched) {
  gco_block block;
  ASSERT_EQ(grow_gco_block(&block, 2), 0);
  block.slots[0].header = create_entity_header(601, 1);
  block.count = 1;
  setenv("QV_DONT_FREE_BLOCK", "", 1);
  EXPECT_EQ(free_gco_block(&block), 0);
  // The variable applies to the whole process. It must be gone before the second call, which
  // really frees the block, and before other tests run.
  unsetenv("QV_DONT_FREE_BLOCK");
  EXPECT_NE(block.slots, nullptr);
  EXPECT_EQ(block.count, 1);
  EXPECT_EQ(block.capacity, 4);
  ASSERT_NE(block.slots[0].header, nullptr);
  free_gco_block(&block);
  EXPECT_EQ(block.slots, nullptr);
}

// Fills six slots, exactly the capacity that a request of 3 gives an empty block. The ids 100 to
// 105 and the second id 7 differ from the values a cleared or deleted slot gets. The caller frees
// the block.
gco_block block_with_six_headers() {
  gco_block block;
  grow_gco_block(&block, 3);
  for (int i = 0; i < 6; ++i) {
    block.slots[i].id = 100 + i;
    block.slots[i].second_id = 7;
    block.slots[i].header = create_entity_header(601, 25);
    block.slots[i].attrs = create_attributes(0, 0);
    relation_entry e{ATTR_KNOWN, 1022, 3};
    block.slots[i].rels = create_relations(1701, 1, &e);
  }
  block.count = 6;
  return block;
}

// Clearing and deleting leave different marks. A cleared slot keeps a header of type 0 and gets id
// -1, while a deleted one loses its header and gets -999; the second id is -999 in both.
TEST(Block, ClearKeepsTheHeaderWithTypeZero) {
  gco_block block = block_with_six_headers();
  ASSERT_EQ(clear_gco_entity(block.slots, 5), 0);
  const gco_slot& s = block.slots[5];
  ASSERT_NE(s.header, nullptr);
  EXPECT_EQ(s.header->type, 0);
  EXPECT_EQ(s.record, nullptr);
  EXPECT_EQ(s.attrs, nullptr);
  EXPECT_EQ(s.rels, nullptr);
  EXPECT_EQ(s.id, -1);
  EXPECT_EQ(s.second_id, -999);
  free_gco_block(&block);
}

TEST(Block, DeleteReleasesEverything) {
  gco_block block = block_with_six_headers();
  ASSERT_EQ(delete_gco_entity(block.slots, 2), 0);
  const gco_slot& s = block.slots[2];
  EXPECT_EQ(s.header, nullptr);
  EXPECT_EQ(s.attrs, nullptr);
  EXPECT_EQ(s.rels, nullptr);
  EXPECT_EQ(s.id, -999);
  EXPECT_EQ(s.second_id, -999);
  // The neighbour keeps its id: deleting leaves a gap and does not shift later slots down.
  EXPECT_EQ(block.slots[1].id, 101);
  free_gco_block(&block);
}

TEST(Block, NegativeIdsAreRefused) {
  gco_block block = block_with_six_headers();
  EXPECT_EQ(clear_gco_entity(block.slots, -1), -1);
  EXPECT_EQ(delete_gco_entity(block.slots, -3), -1);
  free_gco_block(&block);
}

TEST(Block, CheckedAccessStaysInsideTheBlock) {
  gco_block block = block_with_six_headers();
  EXPECT_EQ(gco_slot_at(&block, 0), &block.slots[0]);
  EXPECT_EQ(gco_slot_at(&block, 5), &block.slots[5]);
  EXPECT_EQ(gco_slot_at(&block, 6), nullptr);  // allocated but not in use
  EXPECT_EQ(gco_slot_at(&block, -1), nullptr);
  EXPECT_EQ(gco_slot_at(nullptr, 0), nullptr);
  free_gco_block(&block);
}

TEST(GcoError, PrintsCodeRoutineAndText) {
  const char* texts[] = {"NO ERROR FOUND", "BAD OBJECT TYPE", "BAD ARGUMENT SENT TO CREATELIB",
                         "BAD ARGUMENT SENT TO MODIFYLIB", "BAD ARGUMENT SENT TO COPYLIB",
                         "BAD GCO POINTER FOUND", "MALLOC / REALLOC RETURNED A NULL POINTER",
                         "NULL POINTER"};
  // The code is the index into `texts`, so the order of that list matters. Output is captured anew
  // for each code to compare one message at a time.
  for (int code = 0; code < 8; ++code) {
    testing::internal::CaptureStdout();
    print_gco_error(code, "create_conic");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "\n%GCO_ERR% " + std::to_string(code) + " in Function [create_conic]\n [" +
                       texts[code] + "]\n");
  }
}

TEST(SwapStrings, ExchangesCopiesAndKeepsAbsentEntries) {
  char* s[3] = {strdup("alpha"), nullptr, strdup("gamma")};
  swap_strings(s, 0, 2);
  EXPECT_STREQ(s[0], "gamma");
  EXPECT_STREQ(s[2], "alpha");
  // Swapping with a null entry moves the null to the other place, so afterwards slot 1 holds
  // "alpha" and slot 2 is null.
  swap_strings(s, 1, 2);
  EXPECT_EQ(s[2], nullptr);
  EXPECT_STREQ(s[1], "alpha");
  // Frees what the array holds now, not the pointers first stored, so it stays right if a swap
  // replaces them. Freeing the null entry does nothing.
  for (char* p : s) std::free(p);
}

}  // namespace
