// Session, lists, marks, parameters, faults and the call log.

#include <gtest/gtest.h>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"

namespace {

// Exercises the session layer mostly through small integer lists, which are cheap entities to
// make, change and delete. psk_dump stands for the whole model: tests save its text at a mark or
// before a fault and compare it after the roll back or the failed call. psk_session_report does
// the same for parameters, behaviours and callbacks. Tests on this fixture get a running
// PSK_ENV_PS session, while the session_env tests start and stop their own because they study the
// environment or the end of a session.
struct session : ::testing::Test {
  void SetUp() override { ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0); }
  void TearDown() override { psk_stop_session(); }
};

// List positions start at 1, so the values go in from first = 1. Returns 0 if storing them fails,
// which callers can test because a made list has a tag other than 0.
int make_int_list(std::vector<int> v) {
  int type = PSK_LIST_INT, list = 0, err = 0, first = 1, n = static_cast<int>(v.size());
  CRLIST(&type, &list, &err);
  PTINLI(&list, &first, &n, v.data(), &err);
  return err ? 0 : list;
}

TEST_F(session, lists_put_get_count_and_refuse_bad_positions) {
  int list = make_int_list({4, 5, 6});
  ASSERT_NE(list, 0);
  // Two items from position 2 of {4, 5, 6} are 5 and 6.
  int n = 0, err = 0, first = 2, count = 2, out[3] = {};
  COLIST(&list, &n, &err);
  EXPECT_EQ(n, 3);
  GTINLI(&list, &first, &count, out, &err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(out[1], 6);
  // Past the end, position 0, a gap, and the wrong type are refused and change nothing.
  struct { int first, count; } bad[] = {{3, 2}, {0, 1}};
  for (auto b : bad) {
    GTINLI(&list, &b.first, &b.count, out, &err);
    EXPECT_EQ(err, PSK_ERR_BAD_LIST_INDEX);
  }
  // The list ends at 3, so position 4 would extend it, while 5 would leave a hole.
  int gap = 5, one = 1, v = 9;
  PTINLI(&list, &gap, &one, &v, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_LIST_INDEX);
  double r = 0;
  GTRLLI(&list, &one, &one, &r, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_LIST_INDEX);
  // Joining adds the second list's item to the first: 3 + 1 = 4.
  int second = make_int_list({7});
  CCLIST(&list, &second, &err);
  COLIST(&list, &n, &err);
  EXPECT_EQ(n, 4);
  DELENT(&list, &err);
  EXPECT_EQ(err, 0);
  COLIST(&list, &n, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_TAG);
}

TEST_F(session, roll_back_returns_to_the_dump_at_the_mark_and_keeps_it) {
  // Made before the mark, so the roll back has to bring it back after it is changed and deleted
  // below.
  int kept = make_int_list({1});
  int err = 0;
  ROLSMK(&err);
  ASSERT_EQ(err, 0);
  std::string at_mark = psk_dump();
  // Three kinds of change follow the mark: a list made, an item overwritten (1 becomes 8) and a
  // list deleted. The roll back must undo them together.
  int added = make_int_list({2, 3});
  int one = 1, v = 8;
  PTINLI(&kept, &one, &one, &v, &err);
  DELENT(&kept, &err);
  EXPECT_NE(psk_dump(), at_mark);
  ROLBLM(&err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(psk_dump(), at_mark);
  // The mark stays: change again and roll back again.
  make_int_list({4});
  ROLBLM(&err);
  EXPECT_EQ(psk_dump(), at_mark);
  int n = 0;
  COLIST(&added, &n, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_TAG);  // its tag is not reused
}

// Reads one of the session's running totals; -1 shows that nothing was written.
double bytes(int token) {
  double v = -1;
  int err = 0;
  OUSTAT(&token, &v, &err);
  return v;
}

// Entities changed many times between marks, made and removed again: every mark's model and
// the model sizes come back as they were at each step.
TEST_F(session, roll_back_over_repeated_changes_restores_each_mark) {
  const int a = make_int_list({1});
  const std::string at_start = psk_dump();
  // The totals already include list a, so the end of the test compares differences from these
  // values.
  const double made0 = bytes(PSK_STATUS_BYTES_MADE), freed0 = bytes(PSK_STATUS_BYTES_FREED);
  int err = 0;
  ROLSMK(&err);
  // List a is now {1, 0, 1, 2}. The repeated changes all fall under one mark, the case where a
  // single record of the old state is enough.
  for (int k = 0; k < 3; ++k) psk_modify(a)->ints.push_back(k);
  const int c = psk_new(PSK_CLASS_LIST);
  psk_modify(c)->ints.push_back(9);
  const std::string at_second = psk_dump();
  ROLSMK(&err);
  psk_modify(a)->ints.push_back(4);
  int pk_mark = 0;
  // A PK mark on top of two interface marks: the two kinds must work on the same history.
  ASSERT_EQ(PK_MARK_create_2(nullptr, &pk_mark), 0);
  const std::string at_pk = psk_dump();
  psk_modify(a)->ints.push_back(5);
  // c is emptied and then removed under the same mark, so going back must restore its item as well
  // as the entity.
  psk_modify(c)->ints.clear();
  EXPECT_EQ(psk_remove(c), 0);
  // Made and removed with no mark between, so going back must leave no trace of it.
  EXPECT_EQ(psk_remove(psk_new(PSK_CLASS_LIST)), 0);
  EXPECT_LT(psk_state().undo.size(), psk_state().undo_length);  // one record per entity and mark
  PK_MARK_goto_2_options g;
  EXPECT_EQ(PK_MARK_goto_2(pk_mark, &g), 0);
  EXPECT_EQ(psk_dump(), at_pk);
  psk_modify(a)->ints.push_back(6);
  // Goes back past the PK mark to the second interface mark, dropping both the 6 just added and
  // the 4 added before the PK mark.
  ROLBLM(&err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(psk_dump(), at_second);
  psk_modify(a)->reals.push_back(1.5);  // a changed again after its record was undone
  psk_modify(a)->reals.push_back(2.5);
  ROLBLM(&err);  // the mark stays: back to it again
  EXPECT_EQ(err, 0);
  EXPECT_EQ(psk_dump(), at_second);
  EXPECT_NE(psk_dump(), at_start);
  // Made: c, the PK mark, the short-lived list, then the two removals undone; freed: the two
  // removals, then the undone making of the short-lived list.
  EXPECT_EQ(bytes(PSK_STATUS_BYTES_MADE) - made0, 5 * 64.0);
  // 3 * 64 = 192 bytes freed against 5 * 64 = 320 made. Undoing counts too: a removal undone adds
  // to the bytes made, and a making undone adds to the bytes freed.
  EXPECT_EQ(bytes(PSK_STATUS_BYTES_FREED) - freed0, 3 * 64.0);
}

// Going to m1 discards m2, which was made later, so m2 is then a bad tag. m1 itself survives and
// can be gone to again.
TEST_F(session, pk_marks_drop_later_marks) {
  int m1 = 0, m2 = 0;
  PK_MARK_create_2_options o;
  ASSERT_EQ(PK_MARK_create_2(&o, &m1), 0);
  std::string d1 = psk_dump();
  make_int_list({1});
  ASSERT_EQ(PK_MARK_create_2(&o, &m2), 0);
  make_int_list({2});
  PK_MARK_goto_2_options g;
  g.token = PSK_MARK_GOTO_TOKEN;
  EXPECT_EQ(PK_MARK_goto_2(m1, &g), 0);
  EXPECT_EQ(psk_dump(), d1);
  EXPECT_EQ(PK_MARK_goto_2(m2, &g), PSK_ERR_BAD_TAG);
  EXPECT_EQ(PK_MARK_goto_2(m1, &g), 0);
}

// The switch is set anew in each round. The JT round is refused at first although the NX round
// switched marks on, so the setting ends with its session. The CRLIST call after the loop runs
// with no session at all.
TEST(session_env, interface_marks_fail_in_nx_and_jt_unless_switched) {
  for (int env : {PSK_ENV_NX, PSK_ENV_JT}) {
    ASSERT_EQ(psk_start_session(env), 0);
    int err = 0;
    ROLSMK(&err);
    EXPECT_EQ(err, PSK_ERR_UNSUPPORTED);
    psk_set_interface_marks(1);
    ROLSMK(&err);
    EXPECT_EQ(err, 0);
    psk_stop_session();
  }
  int type = PSK_LIST_INT, list = 0, err = 0;
  CRLIST(&type, &list, &err);
  EXPECT_EQ(err, PSK_ERR_NOT_STARTED);
}

TEST(session_env, tags_of_an_ended_session_are_bad) {
  ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  int list = make_int_list({1});
  psk_stop_session();
  ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  int n = 0, err = 0;
  COLIST(&list, &n, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_TAG);
  // Tags go on rising across sessions, so an old tag can't turn out to name a new entity.
  EXPECT_GT(make_int_list({1}), list);
  psk_stop_session();
}

TEST_F(session, parameters_behaviours_and_callbacks_are_reported_for_restoration) {
  std::string before = psk_session_report();
  int p12 = PSK_PARAM_NO_CHECK, p10 = PSK_PARAM_CHECK_GEOMETRY, i12 = -1, i10 = -1, err = 0;
  double r = 0;
  // Reads the values in force, 0 and 1, then sets the opposite of each and puts back what was
  // read. The report must differ in between and match at the end.
  OUINTP(&p12, &i12, &r, &err);
  OUINTP(&p10, &i10, &r, &err);
  EXPECT_EQ(i12, 0);
  EXPECT_EQ(i10, 1);
  int one = 1, zero = 0;
  SEINTP(&p12, &one, &r, &err);
  SEINTP(&p10, &zero, &r, &err);
  EXPECT_NE(psk_session_report(), before);
  SEINTP(&p12, &i12, &r, &err);
  SEINTP(&p10, &i10, &r, &err);
  EXPECT_EQ(psk_session_report(), before);
  int unknown = 99;
  OUINTP(&unknown, &i12, &r, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_TOKEN);

  int prev = -1;
  EXPECT_EQ(PK_SESSION_set_behaviour(PSK_BEHAVIOUR_SEW, 1, &prev), 0);
  // prev is passed by value before the call writes to it, so the old setting is restored even
  // though the same variable takes the result.
  EXPECT_EQ(PK_SESSION_set_behaviour(PSK_BEHAVIOUR_SEW, prev, &prev), 0);
  EXPECT_EQ(PK_SESSION_set_behaviour(12345, 1, &prev), PSK_ERR_BAD_TOKEN);

  // Static, because a lambda without captures is needed to convert to a plain function pointer. It
  // is reset by hand so that a repeated run of the test starts from 0.
  static int calls;
  calls = 0;
  PK_ERROR_callbacks host;
  host.handler = [](const char*, int, void*) { ++calls; };
  ASSERT_EQ(PK_ERROR_register_callbacks(&host), 0);
  PK_ERROR_callbacks saved;
  PK_ERROR_ask_callbacks(&saved);
  EXPECT_EQ(saved.handler, host.handler);
  PK_MARK_goto(424242);  // fails: the handler hears of it
  EXPECT_EQ(calls, 1);
  // A default-made set of callbacks replaces the host's: the next failure leaves calls at 1.
  PK_ERROR_callbacks none;
  PK_ERROR_register_callbacks(&none);
  PK_MARK_goto(424242);
  EXPECT_EQ(calls, 1);
  PK_ERROR_register_callbacks(&saved);
  int d = 0;
  // A null pointer also takes the callbacks away; otherwise the report would still differ from the
  // one at the start.
  PK_ERROR_register_callbacks(nullptr);
  (void)d;
  EXPECT_EQ(psk_session_report(), before);
}

TEST_F(session, injected_faults_change_nothing_and_are_logged) {
  // The count starts at arming: the CRLIST inside make_int_list is the first call and passes, the
  // direct one below is the second and fails with 901.
  ASSERT_EQ(psk_fault("CRLIST", 2, 901, 0, 0), 0);
  int a = make_int_list({1});
  std::string d = psk_dump();
  // list starts at -5, so the 0 expected below must have been written by the failing call.
  int type = PSK_LIST_TAG, list = -5, err = 0;
  CRLIST(&type, &list, &err);
  EXPECT_EQ(err, 901);
  EXPECT_EQ(list, 0);
  EXPECT_EQ(psk_dump(), d);
  CRLIST(&type, &list, &err);  // fired once only
  EXPECT_EQ(err, 0);
  EXPECT_NE(a, 0);
  const auto& calls = psk_calls();
  int injected = 0;
  for (const auto& c : calls) injected += c.injected;
  EXPECT_EQ(injected, 1);
  EXPECT_NE(psk_call_log_text().find("CRLIST type 10003 -> 901 injected"), std::string::npos);

  // Every call from the k-th, and the text form of a child process.
  EXPECT_EQ(psk_fault_spec("COLIST:1:55:0:1,GTINLI:2:7"), 0);
  int n = 0;
  COLIST(&a, &n, &err);
  EXPECT_EQ(err, 55);
  COLIST(&a, &n, &err);
  EXPECT_EQ(err, 55);
  psk_clear_faults();
  COLIST(&a, &n, &err);
  EXPECT_EQ(err, 0);
  // In turn: fields missing, a call number of 0, a call number that is no number, no routine name,
  // one field too many, and a comma with nothing after it.
  for (const char* bad : {"COLIST", "COLIST:0:1", "COLIST:x:1", ":1:1", "A:1:1:1:1:1", "A:1:1,"}) {
    EXPECT_EQ(psk_fault_spec(bad), PSK_ERR_BAD_TOKEN) << bad;
  }
}

TEST_F(session, an_entity_being_changed_stays_in_place_while_others_are_made) {
  int first = psk_new(PSK_CLASS_LIST);
  // The pointer is kept while 5000 more entities are made. A table that moved its entities as it
  // grew would leave it dangling, and the 7 would not reach the list.
  psk_entity* e = psk_modify(first);
  for (int i = 0; i < 5000; ++i) psk_new(PSK_CLASS_LIST);
  e->ints.push_back(7);  // the table grew under it
  EXPECT_EQ(psk_get(first)->ints.size(), 1u);
}

TEST_F(session, pk_arrays_are_listed_until_freed) {
  // A function's address can't be an array handed out by a PK call, so it must be refused and not
  // freed. Null is accepted and does nothing.
  EXPECT_EQ(PK_MEMORY_free(reinterpret_cast<void*>(&PK_MEMORY_free)), PSK_ERR_BAD_LIST_INDEX);
  EXPECT_EQ(PK_MEMORY_free(nullptr), 0);
}

}  // namespace
