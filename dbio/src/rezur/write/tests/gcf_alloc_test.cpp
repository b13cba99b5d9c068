// The drawing and view set-up under memory exhaustion: the n-th allocation of this process
// fails on request. Every other test of the binary runs with these operators unarmed, as
// plain malloc and free.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "dbio/src/rezur/write/gcf_setup.h"
#include "dbio/src/rezur/write/prep/tag_names.h"
#include "gco/records/point.h"
#include "gco/typed_attributes.h"
#include "testsupport/run_log_capture.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/drawing.h"
#include "gco/records/view.h"

namespace {
// -1 unarmed; n >= 0: the allocation after n more succeed throws.
int allocations_before_failure = -1;
}  // namespace

// Counts down while armed. At 0 it throws and stays at 0, so later allocations fail as well until
// the test sets -1 again.
void* operator new(std::size_t n) {
  if (allocations_before_failure == 0) throw std::bad_alloc();
  if (allocations_before_failure > 0) --allocations_before_failure;
  // malloc(0) may return null, which would look like exhaustion, so an empty request asks for one
  // byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  // An exception leaving a noexcept function would end the process; callers of this form get
  // nullptr instead.
  try {
    return ::operator new(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return ::operator new(n, t); }
// The forms of delete are replaced along with new, since memory from malloc has to go back through
// free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

using namespace rezur_write;

TEST(GcfSetupMemory, EveryAllocationFailureGivesMinusOneAndNoRecord) {
  gco_block b;
  ASSERT_EQ(grow_gco_block(&b, 8), 0);
  // Fills the next free slot without a capacity check; eight slots were made for the four entries.
  auto add = [&](int id, int type, void* record) {
    b.slots[b.count].id = id;
    b.slots[b.count].header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'n');
    b.slots[b.count].record = record;
    ++b.count;
  };
  const int ids[2] = {21, 22};
  add(21, GCO_VIEW, create_view(1600, "A", 1, 0, 0, 0, 1, 1, -1, 1, 1, 1, 0, 0, nullptr, 0, nullptr, 0, nullptr));
  add(22, GCO_VIEW, create_view(1600, "B", 2, 0, 0, 0, 1, 1, -1, 1, 1, 1, 0, 0, nullptr, 0, nullptr, 0, nullptr));
  add(30, GCO_DRAWING, create_drawing(1000, "S", 7, 1, 0, 0, 1, 1, 1, 2, ids, 0, nullptr, 0, nullptr, 0, 0));
  add(31, GCO_DRAWING, create_drawing(1000, "T", 8, 1, 0, 0, 1, 1, 1, 0, nullptr, 0, nullptr, 0, nullptr, 0, 0));

  int failures = 0;
  int rc = -1;
  // Each round lets one more allocation through until the set-up succeeds; 1000 only bounds the
  // loop. The counter is armed around the call alone, because the test macros may allocate too.
  for (int n = 0; n < 1000 && rc != 0; ++n) {
    allocations_before_failure = n;
    rc = setup_gcf_data_4x(&b, b.count);
    allocations_before_failure = -1;
    if (rc != 0) {
      EXPECT_EQ(rc, -1);
      // A half-built record must not stay reachable after a failure.
      EXPECT_EQ(c4x_current_gcf_data, nullptr) << "after failing allocation " << n;
      ++failures;
    }
  }
  ASSERT_EQ(rc, 0);
  // The record and each of its arrays, at least.
  EXPECT_GE(failures, 20);
  EXPECT_EQ(c4x_current_gcf_data->view_numbers, (std::vector<int>{1, 2, -1}));
  // Drawing 30 takes 19-26 and its views 27-31 and 32-35. Drawing 31 takes 36-43 and its one empty
  // view entry 44-48, with the group record at 47.
  EXPECT_EQ(c4x_current_gcf_data->view_group_gmi, (std::vector<int>{30, 47}));
  c4x_free_gcf_data();
  free_gco_block(&b);
}

// The tag pass under memory exhaustion: -1 with its message, tags changed so far stay valid.
TEST(TagNamesMemory, AFailingAllocationEndsThePassWithMinusOne) {
  gco_block b;
  ASSERT_EQ(grow_gco_block(&b, 4), 0);
  const char* tags[3] = {"pin", "PIN", "bolt_1"};
  b.count = 3;
  for (int i = 0; i < 3; ++i) {
    b.slots[i].id = 40 + i;
    b.slots[i].header = create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n');
    b.slots[i].record = create_point(100, i, 0, 0);
    ASSERT_EQ(add_tag_attr(&b, i, tags[i]), 0);
  }
  testsupport::run_log_capture log;
  progress_log.errors = 1;
  int failures = 0;
  int rc = -1;
  // The rounds work on the same block, so tags altered in a failed round are the input of the
  // next. The final names therefore also show that no tag got its suffix twice.
  for (int n = 0; n < 1000 && rc != 0; ++n) {
    allocations_before_failure = n;
    rc = rezur_write::fix_tag_names_4x(&b, b.count);
    allocations_before_failure = -1;
    if (rc != 0) {
      EXPECT_EQ(rc, -1);
      ++failures;
    }
  }
  ASSERT_EQ(rc, 0);
  EXPECT_GE(failures, 1);
  EXPECT_TRUE(log.has("Memory exhausted whilst processing tag names for duplicates\n"));
  std::string t;
  ASSERT_EQ(get_tag_attr(&b, 1, t), 0);
  EXPECT_EQ(t, "PIN");
  ASSERT_EQ(get_tag_attr(&b, 2, t), 0);
  EXPECT_EQ(t, "BOLT-1");
  ASSERT_EQ(get_tag_attr(&b, 0, t), 0);
  // Both pins become PIN in capitals; slot 1 keeps that name and slot 0 gets the added A.
  EXPECT_EQ(t, "PINA");
  free_gco_block(&b);
}

}  // namespace
