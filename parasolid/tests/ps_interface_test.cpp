// Kernel lists, error reports and the once-per-run choice of roll-mark kind.

#include "parasolid/bridge/ps_interface.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/run_log.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "testsupport/run_log_capture.h"

namespace {

// Each test gets a fresh kernel session and freshly reset bridge state, because the error word,
// the length scale and the mark flags are globals that outlive a single test.
struct ps_interface : ::testing::Test {
  void SetUp() override {
    reset_ps_interface_state();
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  }
  void TearDown() override {
    // Armed faults are dropped here as well, so a test that stops early on a failed assertion
    // leaves none behind for the next one.
    psk_clear_faults();
    psk_stop_session();
    reset_ps_interface_state();
  }
};

// Reads a kernel list back: COLIST gives the length, then GTTGLI or GTINLI copies that many
// entries from position 1. The flag must match the kind of list that was created.
std::vector<int> read_list(int list, bool tags) {
  int count = 0, err = 0, first = 1;
  COLIST(&list, &count, &err);
  EXPECT_EQ(err, 0);
  std::vector<int> v(count);
  // An empty list has no position 1, so it returns before the read.
  if (count == 0) return v;
  if (tags)
    GTTGLI(&list, &first, &count, v.data(), &err);
  else
    GTINLI(&list, &first, &count, v.data(), &err);
  EXPECT_EQ(err, 0);
  return v;
}

TEST_F(ps_interface, lists_hold_the_values_from_position_one) {
  int a = 0, b = 0, err = 0;
  double x = 1, y = 2, z = 3;
  CRCAPO(&x, &y, &z, &a, &err);
  ASSERT_EQ(err, 0);
  CRCAPO(&x, &y, &z, &b, &err);
  // The later point goes first, so a list returned in creation order would fail the comparison.
  const int tags[2] = {b, a};
  int list = 0;
  ASSERT_EQ(create_tag_list_ps(tags, 2, &list), 0);
  EXPECT_EQ(read_list(list, true), (std::vector<int>{b, a}));

  const int values[3] = {7, -1, 15201};
  int ilist = 0;
  ASSERT_EQ(create_int_list_ps(values, 3, &ilist), 0);
  EXPECT_NE(ilist, list);
  EXPECT_EQ(read_list(ilist, false), (std::vector<int>{7, -1, 15201}));

  // A null array is accepted when the count is 0, and still gives a real list that COLIST can
  // measure.
  int empty = 0;
  ASSERT_EQ(create_int_list_ps(nullptr, 0, &empty), 0);
  EXPECT_TRUE(read_list(empty, false).empty());
}

TEST_F(ps_interface, a_failed_list_call_is_reported_with_its_code) {
  struct row {
    const char* routine;
    bool tags;
    const char* message;
  };
  // Each creator can fail at two steps: opening the list, where both share one message, or filling
  // it, where the message names the kind of list.
  const row rows[] = {
      {"CRLIST", true, "Error 900 in opening list entity\n"},
      {"PTTGLI", true, "Error 900 in creating tag list entity\n"},
      {"CRLIST", false, "Error 900 in opening list entity\n"},
      {"PTINLI", false, "Error 900 in creating integer list entity\n"},
  };
  for (const row& r : rows) {
    testsupport::run_log_capture log;
    // The next call of the routine fails with 900. That code must show up in the error word and in
    // the message, while the creator itself returns just -1.
    ASSERT_EQ(psk_fault(r.routine, 1, 900, 0, 0), 0);
    const int values[1] = {1};
    int list = -5;
    const int rc =
        r.tags ? create_tag_list_ps(values, 1, &list) : create_int_list_ps(values, 1, &list);
    EXPECT_EQ(rc, -1) << r.routine;
    EXPECT_EQ(ps_error_word, 900) << r.routine;
    EXPECT_EQ(log.str(), r.message) << r.routine;
    psk_clear_faults();
  }
}

TEST_F(ps_interface, error_reports_go_through_the_error_printer_and_fail) {
  testsupport::run_log_capture log;
  EXPECT_EQ(report_ps_error("Error %d in creation of cone\n", 925), -1);
  EXPECT_EQ(report_ps_error2("Error %d on face %d\n", 13, 4), -1);
  // With the error switch at 0 the third report prints nothing but still returns -1, so callers
  // can pass the result on whatever the log setting. The log therefore holds the first two lines
  // only.
  progress_log.errors = 0;
  EXPECT_EQ(report_ps_error("Error %d in circle creation\n", 1), -1);
  EXPECT_EQ(log.str(), "Error 925 in creation of cone\nError 13 on face 4\n");
}

TEST_F(ps_interface, the_mark_kind_is_found_once_per_flag) {
  EXPECT_EQ(ps_face_mark_env, PS_MARKS_UNKNOWN);
  EXPECT_EQ(find_ps_mark_env(&ps_face_mark_env), PS_MARKS_INTERFACE);
  EXPECT_EQ(ps_face_mark_env, PS_MARKS_INTERFACE);
  EXPECT_EQ(ps_sew_mark_env, PS_MARKS_UNKNOWN);
  // An unchanged call count shows that a settled flag is answered without asking the kernel again.
  const size_t calls = psk_calls().size();
  EXPECT_EQ(find_ps_mark_env(&ps_face_mark_env), PS_MARKS_INTERFACE);
  EXPECT_EQ(psk_calls().size(), calls);  // answered from the flag

  // In the NX environment ROLSMK fails: the other flag settles on PK marks.
  psk_stop_session();
  ASSERT_EQ(psk_start_session(PSK_ENV_NX), 0);
  EXPECT_EQ(find_ps_mark_env(&ps_sew_mark_env), PS_MARKS_PK);
  // The face flag keeps its earlier answer although the session is now of another kind; only a
  // reset makes it unknown again.
  EXPECT_EQ(ps_face_mark_env, PS_MARKS_INTERFACE);
}

TEST_F(ps_interface, the_length_scale_starts_at_a_thousand) {
  ps_length_scale = 25.4;
  reset_ps_interface_state();
  EXPECT_EQ(ps_length_scale, 1000.0);
}

}  // namespace
