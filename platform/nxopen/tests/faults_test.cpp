// Fault injection in each form, the call log, and equal reruns.

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

using fault_fixture = nx_fixture;

// A part with one named point; the dump of its state as saved text.
struct scene {
  tag_t part = 0, point = 0;
};
// The new part becomes the current one, so a later UF_PART_save without arguments saves it. The
// point is its first object, which is why the log shows it as #1.
scene build(const std::string& file) {
  scene s;
  EXPECT_EQ(UF_PART_new(file.c_str(), UF_PART_metric, &s.part), 0);
  EXPECT_EQ(nxk_make_object(s.part, UF_point_type, 0, &s.point), 0);
  return s;
}

TEST_F(fault_fixture, each_form_changes_nothing_and_is_logged) {
  struct row {
    const char* name;
    // Gets the tag because a fault by tag can only be armed once the point exists; the other forms
    // ignore it.
    std::function<void(tag_t point)> arm;
    std::vector<int> want;  // statuses of successive UF_OBJ_set_color calls on the point
  } rows[] = {
      {"kth", [](tag_t) { nxk_fault("UF_OBJ_set_color", 2, 650004, 0); }, {0, 650004, 0, 0}},
      {"every_from_k", [](tag_t) { nxk_fault("UF_OBJ_set_color", 2, 650004, 1); },
       {0, 650004, 650004, 650004}},
      {"by_tag", [](tag_t p) { nxk_fault_tag("UF_OBJ_set_color", p, 650004); },
       {650004, 650004, 650004, 650004}},
      {"spec", [](tag_t) { ASSERT_EQ(nxk_fault_spec("UF_OBJ_set_color:3:875283"), 0); },
       {0, 0, 875283, 0}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string file = path(std::string(r.name) + ".prt");
    scene s = build(file);
    ASSERT_EQ(UF_PART_save(), 0);
    // For nxk_fault the second argument is k and the last one tells whether the fault goes on.
    // With k = 2, a 0 gives 0, 650004, 0, 0 and a 1 gives 0, 650004, 650004, 650004.
    r.arm(s.point);
    nxk_clear_calls();
    for (size_t i = 0; i < r.want.size(); ++i) {
      // The colours asked for are 2, 3, 4 and 5, each new to the point. If the call for 3 fails,
      // the point still has 2, so a refused change can't look like one that was made.
      const int before = static_cast<int>(i) + 2;  // the default colour is 1
      ASSERT_EQ(UF_OBJ_set_color(s.point, before), 0 == r.want[i] ? 0 : r.want[i]);
      nx_obj_disp_props p;
      ASSERT_EQ(UF_OBJ_ask_display_properties(s.point, &p), 0);
      // An injected fault leaves the colour of the call before.
      if (r.want[i]) EXPECT_NE(p.color, before);
      else EXPECT_EQ(p.color, before);
    }
    int injected = 0;
    for (const nxk_call_record& c : nxk_calls())
      if (c.routine == "UF_OBJ_set_color") {
        // rfind with position 0 tests for a prefix: the logged arguments must begin with the
        // point.
        EXPECT_EQ(c.args.rfind("#1,", 0), 0u) << c.args;
        injected += c.injected;
      }
    int want_injected = 0;
    for (int w : r.want) want_injected += w != 0;
    EXPECT_EQ(injected, want_injected);
    // Faults by tag and from the kth call on never run out by themselves, so they are cleared
    // before the next row.
    nxk_clear_faults();
    ASSERT_EQ(UF_PART_close_all(), 0);
  }
  // A fault on an asking routine zeroes its outputs.
  scene s = build(path("ask.prt"));
  nxk_fault("UF_OBJ_ask_type_and_subtype", 1, 990002, 0);
  int type = 5, sub = 5;
  EXPECT_EQ(UF_OBJ_ask_type_and_subtype(s.point, &type, &sub), 990002);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(sub, 0);
  EXPECT_NE(nxk_call_log_text().find("UF_OBJ_ask_type_and_subtype(#1) -> 990002 injected\n"),
            std::string::npos);
  // A fault on a save leaves no file.
  nxk_fault("UF_PART_save", 1, NXK_ERR_NO_FILE, 0);
  EXPECT_EQ(UF_PART_save(), NXK_ERR_NO_FILE);
  // This part has not been saved before, so a file could only come from the save that was made to
  // fail.
  EXPECT_FALSE(std::filesystem::exists(path("ask.prt")));
  struct bad {
    const char* spec;
  } specs[] = {{"UF_PART_save"}, {"UF_PART_save:0:1"}, {"UF_PART_save:x:1"}, {":1:1"},
               {"UF_PART_save:1:1:1:1"}};
  // In order: no status, a k of 0, a k that is no number, no routine name, and one field too many.
  for (const bad& b : specs) EXPECT_EQ(nxk_fault_spec(b.spec), NXK_ERR_INVALID_ARG) << b.spec;
  // Specs can be joined with commas, a routine name may itself contain a double colon, and a
  // fourth field is allowed.
  EXPECT_EQ(nxk_fault_spec("Session::Parts:1:3,UF_PART_new:2:990005:1"), 0);
}

// The child's half of the next test: runs only when the parent starts it.
TEST(nx_child, faults_from_the_environment) {
  // In a normal run the variable isn't set and the test skips itself. In the child it holds the
  // parent's directory, where child.prt is written.
  if (!std::getenv("NXK_TEST_CHILD")) GTEST_SKIP() << "run by faults_reach_a_child";
  nxk_reset();
  ASSERT_EQ(UF_initialize(), 0);
  const std::string dir = std::getenv("NXK_TEST_CHILD");
  tag_t part = 0;
  ASSERT_EQ(UF_PART_new((dir + "/child.prt").c_str(), UF_PART_metric, &part), 0);
  // Nothing here arms a fault; it comes from NXK_FAULTS, whose k of 1 makes the first save fail
  // and lets the second through.
  EXPECT_EQ(UF_PART_save(), NXK_ERR_NO_FILE);
  EXPECT_EQ(UF_PART_save(), 0);
  nxk_reset();
}

TEST_F(fault_fixture, faults_reach_a_child) {
  const std::string log = path("calls.log");
  // The child runs its one test whatever shard of the tests this process is.
  const std::string cmd = "env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX NXK_TEST_CHILD=" + dir() + " NXK_FAULTS=UF_PART_save:1:990004 NXK_CALL_LOG=" +
                          log + " /proc/" + std::to_string(getpid()) +
                          "/exe --gtest_filter=nx_child.faults_from_the_environment > " +
                          path("out.txt") + " 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << read(path("out.txt"));
  // The exit status isn't enough: a skipped test, or a filter that matches nothing, also ends with
  // 0.
  EXPECT_NE(read(path("out.txt")).find("[  PASSED  ] 1 test."), std::string::npos) << read(path("out.txt"));
  const std::string text = read(log);
  // Log lines start with the number of the call, and UF_initialize comes before the part's
  // creation, so that is call 2 and the saves are 3 and 4.
  EXPECT_NE(text.find("2 UF_PART_new("), std::string::npos) << text;
  EXPECT_NE(text.find("3 UF_PART_save(part1) -> 990004 injected\n"), std::string::npos) << text;
  EXPECT_NE(text.find("4 UF_PART_save(part1) -> 0\n"), std::string::npos) << text;
  EXPECT_NE(read(path("child.prt")).find("NXKPRT 1\n"), std::string::npos);
}

TEST_F(fault_fixture, reruns_give_equal_logs_and_bytes) {
  auto run = [&](const std::string& file) {
    // The reset starts tags and call numbers afresh; without it the second log would differ from
    // the first.
    nxk_reset();
    EXPECT_EQ(UF_initialize(), 0);
    scene s = build(file);
    tag_t g = 0;
    // The statuses of these calls aren't checked one by one, but they stand in the log, which is
    // compared as a whole.
    UF_OBJ_set_name(s.point, "P");
    UF_ATTR_set_real_user_attribute(s.point, "R", -3, 1.0 / 3.0, nullptr, 1);
    UF_GROUP_create_group(&s.point, 1, &g);
    UF_PART_save();
    UF_PART_close_all();
    std::string log = nxk_call_log_text();
    // The file name differs between the runs; nothing else may.
    for (size_t at; (at = log.find(file)) != std::string::npos;) log.replace(at, file.size(), "F");
    return std::make_pair(log, read(file));
  };
  const auto a = run(path("one.prt"));
  const auto b = run(path("two.prt"));
  EXPECT_EQ(a.first, b.first);
  EXPECT_EQ(a.second, b.second);
  // 1/3 has no finite decimal form, so its digits show how fully a double is written to the file.
  EXPECT_NE(a.second.find("A 1 1\"R\" r -3 0 0.3333333333333333\n"), std::string::npos) << a.second;
}

}  // namespace
