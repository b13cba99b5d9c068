// The reader's slot array: the trace line, the overflow report, writes at top, give-ups and
// the indexed lookups of slots already read.

#include "parasolid/reader/reader_slots.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/string.h"
#include "parasolid/tests/reader_support.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "testsupport/run_log_capture.h"

namespace {

// The reader options and the run state are globals, so both are reset before and after each test;
// a trace switch left on would add lines to the next test's log.
struct reader_slots : ::testing::Test {
  void SetUp() override {
    reset_run_state();
    ps_reader_options = ps_reader_options_rec{};
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  }
  void TearDown() override {
    psk_clear_faults();
    psk_stop_session();
    reset_run_state();
    ps_reader_options = ps_reader_options_rec{};
  }
  // Counts the recorded kernel calls of one routine by name. Clear the record first when only the
  // calls of one step matter.
  static int count_calls(const char* routine) {
    int n = 0;
    for (const psk_call_record& r : psk_calls()) n += r.routine == routine;
    return n;
  }
};

int some_point() {
  const double x = 0.1, y = 0.2, z = 0.3;
  int p = 0, err = 0;
  CRCAPO(&x, &y, &z, &p, &err);
  EXPECT_EQ(err, 0);
  return p;
}

TEST_F(reader_slots, the_trace_line_names_the_identifier_or_else_the_tag) {
  // Tags count on across sessions, identifiers start again: the two differ.
  some_point();
  // The first point used up a tag in the old session, so the point made after this restart has a
  // tag ahead of its identifier.
  psk_stop_session();
  ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  const int p = some_point();
  {
    // Trace off: nothing written, the kernel not asked.
    testsupport::run_log_capture log;
    // Clearing here keeps earlier calls out of the zero count expected below.
    psk_clear_calls();
    log_ps_entity(7, "vertex", p);
    EXPECT_EQ(log.str(), "");
    EXPECT_EQ(count_calls("OUIDEN"), 0);
  }
  ps_reader_options.read_trace = 1;
  testsupport::run_log_capture log;
  log_ps_entity(7, "edge vertex", p);
  // With OUIDEN refused, the second trace line has to fall back to the tag and say so in its
  // wording.
  ASSERT_EQ(psk_fault("OUIDEN", 1, 9001, 0, 0), 0);
  log_ps_entity(8, "vertex", p);
  EXPECT_EQ(log.str(), "Parasolid id " + std::to_string(rdtest::identifier(p)) +
                           "  edge vertex entity  gco id 7\nParasolid tag " + std::to_string(p) +
                           "  vertex entity  gco id 8\n");
  // If the two numbers were equal, the log comparison could not tell whether the right one was
  // printed.
  EXPECT_NE(rdtest::identifier(p), p);
}

TEST_F(reader_slots, an_overflow_is_reported_and_sets_the_read_status) {
  testsupport::run_log_capture log;
  EXPECT_EQ(report_slot_overflow(40, 57), -1);
  EXPECT_EQ(log.str(), "Error in entity input - 40 allocated, 57 input\n");
  EXPECT_EQ(run_status.read_status, 1);
}

TEST_F(reader_slots, slots_are_written_at_top_and_given_up_whole) {
  // Two slots are filled beforehand, so top starts at 2 and slots 0 and 1 stand for earlier input
  // that must survive.
  rdtest::read_slots rs(8, 2);
  const double pts[6] = {0, 0, 0, 1, 1, 1};
  gco::string* s = create_string({{302, 2, pts}, {304, 0, nullptr}});
  // The slot is written at the index passed in and top is not moved; advancing it is the caller's
  // job, as the separate increment below shows.
  ASSERT_EQ(put_read_slot(rs.data(), rs.top, GCO_STRING, 'g', 4711, s), 0);
  const entity_header* h = rs.at(rs.top).header;
  // Type, subordinate flag and id come from the arguments; layer, realm, status and visibility are
  // the defaults given to a slot being read.
  EXPECT_EQ(h->type, GCO_STRING);
  EXPECT_EQ(h->layer, 1);
  EXPECT_EQ(h->realm, 'm');
  EXPECT_EQ(h->status_flag, 'y');
  EXPECT_EQ(h->visible, 'y');
  EXPECT_EQ(h->subordinate, 'g');
  EXPECT_EQ(rs.at(rs.top).id, 4711);
  ++rs.top;
  ASSERT_EQ(put_read_slot(rs.data(), rs.top++, GCO_POINT, 'n', 12, nullptr), 0);
  // Gives up slots 2 and 3 and takes top from 4 back to 2. Headers and records become null and ids
  // are marked unused, while slot 1 is untouched.
  free_read_slots(rs.data(), 2, &rs.top);
  EXPECT_EQ(rs.top, 2);
  for (int i = 2; i < 4; ++i) {
    EXPECT_EQ(rs.at(i).header, nullptr);
    EXPECT_EQ(rs.at(i).record, nullptr);
    EXPECT_EQ(rs.at(i).id, GCO_SLOT_UNUSED);
  }
  EXPECT_NE(rs.at(1).header, nullptr);
}

TEST_F(reader_slots, lookups_find_the_first_slot_of_the_body_and_follow_give_ups) {
  rdtest::read_slots rs(16, 3);  // ids 900, 907, 914 before the body
  const int start = rs.top;
  // Edges by tag and vertices by identifier: the same number on two types.
  ASSERT_EQ(put_read_slot(rs.data(), rs.top++, GCO_EDGE, 'g', 57, nullptr), 0);
  ASSERT_EQ(put_read_slot(rs.data(), rs.top++, GCO_VERTEX, 'g', 57, nullptr), 0);
  // A second edge 57, at slot 5: lookups must return the first match, slot 3.
  ASSERT_EQ(put_read_slot(rs.data(), rs.top++, GCO_EDGE, 'g', 57, nullptr), 0);
  ASSERT_EQ(put_read_slot(rs.data(), rs.top++, GCO_VERTEX, 'g', 907, nullptr), 0);
  EXPECT_EQ(find_read_slot(rs.data(), start, rs.top, 57, GCO_EDGE), start);
  EXPECT_EQ(find_read_slot(rs.data(), start, rs.top, 57, GCO_VERTEX), start + 1);
  // Type 0 matches any type, so the edge at slot 3 wins over the vertex at slot 4.
  EXPECT_EQ(find_read_slot(rs.data(), start, rs.top, 57, 0), start);
  // 907 before start is not the body's; the one at start + 3 is.
  EXPECT_EQ(find_read_slot(rs.data(), start, rs.top, 907, GCO_VERTEX), start + 3);
  EXPECT_EQ(find_read_slot(rs.data(), 0, rs.top, 907, 0), 1);
  // The end of the range is exclusive: slots 3 to 5 are searched, and the vertex 907 at slot 6 is
  // just outside.
  EXPECT_EQ(find_read_slot(rs.data(), start, start + 3, 907, 0), -1);
  EXPECT_EQ(find_read_slot(rs.data(), start, rs.top, 58, 0), -1);
  // Given up and written anew with other ids: the lookups see the new slots.
  free_read_slots(rs.data(), start + 1, &rs.top);
  // Slots 4 to 6 are gone, and edge 57 at slot 3 remains but has the wrong type.
  EXPECT_EQ(find_read_slot(rs.data(), start, rs.top, 57, GCO_VERTEX), -1);
  ASSERT_EQ(put_read_slot(rs.data(), rs.top++, GCO_VERTEX, 'g', 61, nullptr), 0);
  ASSERT_EQ(put_read_slot(rs.data(), rs.top++, GCO_VERTEX, 'g', 57, nullptr), 0);
  EXPECT_EQ(find_read_slot(rs.data(), start, rs.top, 61, GCO_VERTEX), start + 1);
  // Vertex 57 was at slot 4 before the give-up and is now at slot 5; an index entry kept from
  // before would give the wrong slot.
  EXPECT_EQ(find_read_slot(rs.data(), start, rs.top, 57, GCO_VERTEX), start + 2);
  EXPECT_EQ(find_read_slot(rs.data(), start, rs.top, 907, 0), -1);
  // Another array is its own.
  rdtest::read_slots other(4, 0);
  ASSERT_EQ(put_read_slot(other.data(), other.top++, GCO_EDGE, 'g', 61, nullptr), 0);
  EXPECT_EQ(find_read_slot(other.data(), 0, other.top, 61, 0), 0);
  // Id 61 is at slot 0 of the other array and at slot 4 of this one, so writing to one must not
  // disturb lookups in the other.
  EXPECT_EQ(find_read_slot(rs.data(), start, rs.top, 61, 0), start + 1);
}

TEST_F(reader_slots, a_slot_changed_behind_the_index_is_not_taken) {
  rdtest::read_slots rs(8, 0);
  ASSERT_EQ(put_read_slot(rs.data(), rs.top++, GCO_EDGE, 'g', 5, nullptr), 0);
  ASSERT_EQ(put_read_slot(rs.data(), rs.top++, GCO_EDGE, 'g', 6, nullptr), 0);
  EXPECT_EQ(find_read_slot(rs.data(), 0, rs.top, 5, GCO_EDGE), 0);
  // The id is changed directly, without put_read_slot, so a lookup has to check the slot itself: 5
  // must no longer be found, and 9 must be found although it was never put.
  rs.at(0).id = 9;  // rewritten in place
  EXPECT_EQ(find_read_slot(rs.data(), 0, rs.top, 5, GCO_EDGE), -1);
  EXPECT_EQ(find_read_slot(rs.data(), 0, rs.top, 9, GCO_EDGE), 0);
}

}  // namespace
