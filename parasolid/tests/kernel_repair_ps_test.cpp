// The kernel's repairs of surfaces, curves and a body's edges, faces and shells, driven
// into their failure branches by injected faults and read on the run log, the call log and
// the run's issue list; the issue list's limit and the kernel error names.

#include "parasolid/bridge/kernel_repair_ps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "platform/parasolid/tokens.h"
#include "testsupport/run_log_capture.h"

namespace {

// Each test gets a fresh kernel session, default options (report_issues off) and an empty issue
// list. Faults are cleared in TearDown because one that was armed but not reached could otherwise
// strike in a later test.
struct kernel_repair : ::testing::Test {
  // Captures from construction on, before SetUp, and gathers the text of the whole test. Tests
  // that run several cases therefore note its length first and compare only what follows.
  testsupport::run_log_capture log;
  void SetUp() override {
    ps_bridge_options = ps_bridge_options_rec{};
    ps_issue_list = ps_issue_list_rec{};
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  }
  void TearDown() override {
    psk_clear_faults();
    psk_stop_session();
    ps_bridge_options = ps_bridge_options_rec{};
    ps_issue_list = ps_issue_list_rec{};
  }
  // Routines called since the last clear, in order.
  static std::vector<std::string> called() {
    std::vector<std::string> r;
    for (const psk_call_record& c : psk_calls()) r.push_back(c.routine);
    return r;
  }
  // Makes a new plane through the origin with its normal along z and returns its tag, so that each
  // case repairs a surface of its own.
  static int plane() {
    const double p[3] = {0.0, 0.0, 0.0}, n[3] = {0.0, 0.0, 1.0};
    int s = 0, ifail = 0;
    CRPLSU(p, n, &s, &ifail);
    EXPECT_EQ(ifail, 0);
    return s;
  }
  static int line() {
    const double p[3] = {0.0, 0.0, 0.0}, d[3] = {1.0, 0.0, 0.0};
    int c = 0, ifail = 0;
    CRLICU(p, d, &c, &ifail);
    EXPECT_EQ(ifail, 0);
    return c;
  }
  // Copies the kernel's array into a vector and frees the original at once; the caller of a PK
  // enquiry owns the array it returns.
  static std::vector<int> body_edges(int body) {
    int n = 0;
    int* edges = nullptr;
    EXPECT_EQ(PK_BODY_ask_edges(body, &n, &edges), 0);
    std::vector<int> r(edges, edges + n);
    PK_MEMORY_free(edges);
    return r;
  }
};

// ---- error names and the issue list ----

TEST(ki_error_name, named_codes_and_codes_without_a_name) {
  // The code 2, next to the named 1, and the codes 0 and -1 check that a code without a name falls
  // back to a text with its number, whatever its sign.
  const struct {
    int code;
    const char* name;
  } cases[] = {
      {1, "KI_bad_angle"},
      {141, "KI_su_self_intersect"},
      {547, "KI_non_manifold"},
      {999, "KI_invalid_geometry"},
      {1034, "KI_cu_self_intersect"},
      {1064, "KI_tolerances_too_tight"},
      {1078, "KI_empty_body"},
      {1234, "PS code 1234 - needs mapping to string!"},
      {0, "PS code 0 - needs mapping to string!"},
      {2, "PS code 2 - needs mapping to string!"},
      {-1, "PS code -1 - needs mapping to string!"},
  };
  for (const auto& c : cases) EXPECT_EQ(ki_error_name(c.code), c.name) << c.code;
  // Each call hands back its own text.
  const std::string a = ki_error_name(1234), b = ki_error_name(96);
  EXPECT_EQ(a, "PS code 1234 - needs mapping to string!");
  EXPECT_EQ(b, "KI_missing_geom");
}

TEST_F(kernel_repair, an_issue_line_names_the_code_and_what_is_known) {
  ps_bridge_options.report_issues = 1;
  record_ps_issue("Repair Edge Issue ", -1, 812, 1073);
  record_ps_issue("Repair Face Issue ", 17, 90, 141);
  record_ps_issue("Surface Issue", 23, -1, 999);
  // With neither id nor tag known, the line ends at the bracket with the code's name.
  record_ps_issue("Repair Shell Issue ", -1, -1, 1234);
  record_ps_issue(nullptr, 4, 5, 999);  // no message: not an issue
  const std::vector<std::string> want = {
      "Repair Edge Issue  [KI_non_smooth_edge] PS TAG 812",
      "Repair Face Issue  [KI_su_self_intersect] GCO ID 17 PS TAG 90",
      "Surface Issue [KI_invalid_geometry] GCO ID 23",
      "Repair Shell Issue  [PS code 1234 - needs mapping to string!]",
  };
  EXPECT_EQ(ps_issue_list.lines, want);
  // Five calls, four issues: the one without a message is not even counted.
  EXPECT_EQ(ps_issue_list.count, 4);
}

TEST_F(kernel_repair, issues_are_neither_stored_nor_counted_without_report_issues) {
  record_ps_issue("Repair Edge Issue ", -1, 812, 1073);
  EXPECT_TRUE(ps_issue_list.lines.empty());
  EXPECT_EQ(ps_issue_list.count, 0);
}

TEST_F(kernel_repair, the_256th_issue_is_the_limit_line_and_later_ones_are_only_counted) {
  ps_bridge_options.report_issues = 1;
  // The calls for 0 to 254 store their own lines. The call for 255 stores the limit text in place
  // of its issue, and those for 256 to 299 raise the count alone, giving 256 lines for a count of
  // 300.
  for (int i = 0; i < 300; ++i) record_ps_issue("Repair Face Issue ", i, 1000 + i, 141);
  ASSERT_EQ(ps_issue_list.lines.size(), 256u);
  EXPECT_EQ(ps_issue_list.lines[0],
            "Repair Face Issue  [KI_su_self_intersect] GCO ID 0 PS TAG 1000");
  EXPECT_EQ(ps_issue_list.lines[254],
            "Repair Face Issue  [KI_su_self_intersect] GCO ID 254 PS TAG 1254");
  EXPECT_EQ(ps_issue_list.lines[255], "Max PS Issues Found !");
  EXPECT_EQ(ps_issue_list.count, 300);
}

TEST_F(kernel_repair, the_option_parser_clears_the_issue_list) {
  ps_bridge_options.report_issues = 1;
  record_ps_issue("Repair Shell Issue ", -1, -1, 547);
  ASSERT_EQ(ps_issue_list.count, 1);
  // The issue list is not an option, yet resetting the options must empty it, or issues of one run
  // would show up in the next run's report.
  reset_options();
  EXPECT_TRUE(ps_issue_list.lines.empty());
  EXPECT_EQ(ps_issue_list.count, 0);
}

// ---- surfaces and curves ----

struct geom_case {
  const char* name;
  // Faults armed before the repair: routine, error, state.
  std::vector<std::tuple<const char*, int, int>> faults;
  // The value the repair must return, which is not always the kernel's error code.
  int answer;
  std::vector<std::string> lines;  // the run log, %T standing for the tag
  // The exact issue list after the repair; empty means that nothing may be recorded.
  std::vector<std::string> issues;
};

// Replaces each %T in turn, searching from the start again. The loop ends because a number never
// brings in a new %T.
std::string with_tag(std::string text, int tag) {
  for (size_t at; (at = text.find("%T")) != std::string::npos;)
    text.replace(at, 2, std::to_string(tag));
  return text;
}

TEST_F(kernel_repair, surface_repairs_by_what_the_kernel_finds_and_fixes) {
  // A fault with error 0 is no failure but sets what the call reports: for a search, the state is
  // the number found; for a fix, it is the result token. A failed degeneracy fix answers -1 even
  // though the kernel gave 999, while a failed degeneracy search passes its 999 on. A failed
  // self-intersection fix does not end the repair, so the later degeneracy step decides the
  // answer.
  const geom_case cases[] = {
      {"nothing found", {}, 0, {}, {}},
      {"self-intersections fixed",
       {{"PK_SURF_find_self_int", 0, 2}},
       0,
       {"INFO : Surface %T has 2 self-intersections\n",
        "INFO : Self-intersections in surface %T repaired \n"},
       {}},
      {"self-intersection fix fails: the answer is the degeneracy search's",
       {{"PK_SURF_find_self_int", 0, 1}, {"PK_SURF_fix_self_int", 141, 0}},
       0,
       {"INFO : Surface %T has 1 self-intersections\n"},
       {}},
      {"self-intersection fix with another result token is not taken",
       {{"PK_SURF_find_self_int", 0, 1}, {"PK_SURF_fix_self_int", 0, 24040}},
       0,
       {"INFO : Surface %T has 1 self-intersections\n"},
       {}},
      {"degeneracies fixed",
       {{"PK_SURF_find_degens", 0, 3}},
       0,
       {"INFO : Surface %T has 3 degeneracies\n", "INFO : Degeneracies in surface %T repaired \n"},
       {}},
      {"degeneracy fix fails",
       {{"PK_SURF_find_degens", 0, 1}, {"PK_SURF_fix_degens", 999, 0}},
       -1,
       {"INFO : Surface %T has 1 degeneracies\n"},
       {}},
      {"degeneracy search fails", {{"PK_SURF_find_degens", 999, 0}}, 999, {}, {}},
  };
  // Switched on so that the empty list checked below means surface repairs record nothing, and not
  // merely that recording was off.
  ps_bridge_options.report_issues = 1;
  for (const geom_case& c : cases) {
    SCOPED_TRACE(c.name);
    const int s = plane();
    // The 1 picks the next call of the routine, counted from the moment the fault is armed.
    for (const auto& [routine, error, state] : c.faults)
      ASSERT_EQ(psk_fault(routine, 1, error, state, 0), 0);
    const std::string before = log.str();
    psk_clear_calls();
    // The repair takes the tag by address and so could hand back another surface; the original is
    // kept in s for comparison.
    int tag = s;
    EXPECT_EQ(repair_surface_ps(&tag), c.answer);
    EXPECT_EQ(tag, s);  // the stand-in fixes in place
    std::string want;
    for (const std::string& l : c.lines) want += with_tag(l, s);
    EXPECT_EQ(log.str().substr(before.size()), want);
    // Surface repairs record no issues.
    EXPECT_TRUE(ps_issue_list.lines.empty());
    // What was found is released, and only then.
    const std::vector<std::string> calls = called();
    // The expected releases follow from the first log line. That is enough because no case finds
    // both self-intersections and degeneracies.
    const bool self_ints = !c.lines.empty() && c.lines[0].find("self-int") != std::string::npos;
    const bool degens = !c.lines.empty() && c.lines[0].find("degeneracies") != std::string::npos;
    // The found array must be released exactly once even when the fix fails or its token is not
    // taken.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "PK_SURF_self_ints_f"), self_ints ? 1 : 0);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "PK_SURF_degens_f"), degens ? 1 : 0);
    psk_clear_faults();
  }
  // Read once after all cases, so an array leaked by any of them shows up here.
  EXPECT_NE(psk_session_report().find("unfreed arrays 0\n"), std::string::npos)
      << psk_session_report();
}

TEST_F(kernel_repair, curve_repairs_record_failed_fixes_as_issues) {
  // As with surfaces, a failed self-intersection fix still answers 0 and a failed degeneracy fix
  // -1, but here a kernel error also becomes an issue. An unexpected token with error 0 does not:
  // it merely leaves out the "repaired" line. The issue texts are compared exactly, including the
  // two spaces after "(fix de-gen)".
  const geom_case cases[] = {
      {"self-intersections fixed",
       {{"PK_CURVE_find_self_int", 0, 1}},
       0,
       {"INFO : Curve %T has 1 self-intersections\n",
        "INFO : Self-intersections in curve %T repaired \n"},
       {}},
      {"a surface's result token is not a curve's",
       {{"PK_CURVE_find_self_int", 0, 1}, {"PK_CURVE_fix_self_int", 0, 24030}},
       0,
       {"INFO : Curve %T has 1 self-intersections\n"},
       {}},
      {"self-intersection fix fails",
       {{"PK_CURVE_find_self_int", 0, 2}, {"PK_CURVE_fix_self_int", 1034, 0}},
       0,
       {"INFO : Curve %T has 2 self-intersections\n"},
       {"Repair Curve Issue (self-intersect) [KI_cu_self_intersect]"}},
      {"degeneracies fixed",
       {{"PK_CURVE_find_degens", 0, 1}},
       0,
       {"INFO : Curve %T has 1 degeneracies\n", "INFO : Degeneracies in curve %T repaired \n"},
       {}},
      {"degeneracy fix fails",
       {{"PK_CURVE_find_degens", 0, 2}, {"PK_CURVE_fix_degens", 1074, 0}},
       -1,
       {"INFO : Curve %T has 2 degeneracies\n"},
       {"Repair Curve Issue (fix de-gen)  [KI_degenerate_vertex]"}},
  };
  ps_bridge_options.report_issues = 1;
  for (const geom_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each case because the whole list is compared below, and an issue from the
    // previous case would fail the next.
    ps_issue_list = ps_issue_list_rec{};
    const int curve = line();
    for (const auto& [routine, error, state] : c.faults)
      ASSERT_EQ(psk_fault(routine, 1, error, state, 0), 0);
    const std::string before = log.str();
    int tag = curve;
    EXPECT_EQ(repair_curve_ps(&tag), c.answer);
    EXPECT_EQ(tag, curve);
    std::string want;
    for (const std::string& l : c.lines) want += with_tag(l, curve);
    EXPECT_EQ(log.str().substr(before.size()), want);
    EXPECT_EQ(ps_issue_list.lines, c.issues);
    psk_clear_faults();
  }
  EXPECT_NE(psk_session_report().find("unfreed arrays 0\n"), std::string::npos)
      << psk_session_report();
}

// ---- topology ----

TEST_F(kernel_repair, empty_lists_answer_minus_one_without_a_kernel_call) {
  // Drops any calls logged while the session was starting, so that an empty log proves the repairs
  // made none. The answer -1 sets an empty list apart from a repair that returned 0.
  psk_clear_calls();
  EXPECT_EQ(repair_edges_ps(0, nullptr), -1);
  EXPECT_EQ(repair_faces_ps(0, nullptr), -1);
  EXPECT_TRUE(psk_calls().empty());
}

TEST_F(kernel_repair, each_edge_is_repaired_alone_and_failures_are_logged_by_position) {
  fx_body cube = fx_unit_cube();
  ASSERT_EQ(cube.ifail, 0);
  const std::vector<int> edges = body_edges(cube.body);
  ASSERT_EQ(edges.size(), 12u);
  ps_bridge_options.report_issues = 1;
  // Calls count from 1 and log positions from 0, so the third call is reported as "Edge 2".
  ASSERT_EQ(psk_fault("PK_EDGE_repair", 3, 1073, 0, 0), 0);
  psk_clear_calls();
  // The 1073 of the third edge does not reach the caller: nine more edges are repaired after it,
  // and the last of them returns 0. Earlier failures can be seen in the log and the issue list
  // alone.
  EXPECT_EQ(repair_edges_ps(12, edges.data()), 0);  // the last repair's code
  int repairs = 0;
  for (const psk_call_record& c : psk_calls()) {
    if (c.routine != "PK_EDGE_repair") continue;
    // One edge per call, in the order of the list, so that a failure can be tied to its edge and
    // does not keep the others from being repaired.
    EXPECT_EQ(c.args, "count 1 first " + std::to_string(edges[static_cast<size_t>(repairs)]));
    ++repairs;
  }
  EXPECT_EQ(repairs, 12);
  EXPECT_EQ(log.str(), "INFO : Edge 2 tag " + std::to_string(edges[2]) +
                           " Return code from edge repair = 1073\n");
  EXPECT_EQ(ps_issue_list.lines,
            std::vector<std::string>{"Repair Edge Issue  [KI_non_smooth_edge] PS TAG " +
                                     std::to_string(edges[2])});

  // The answer is the code of the last edge's repair.
  ASSERT_EQ(psk_fault("PK_EDGE_repair", 12, 1031, 0, 0), 0);
  // The twelve repairs above came before the fault was armed and do not count towards it, so call
  // 12 is the last edge of this second run.
  EXPECT_EQ(repair_edges_ps(12, edges.data()), 1031);
}

TEST_F(kernel_repair, a_self_intersecting_face_gets_its_own_line) {
  fx_body cube = fx_unit_cube();
  ASSERT_EQ(cube.ifail, 0);
  ps_bridge_options.report_issues = 1;
  // The sixth call is the last face, at position 5, so its code is also the answer.
  ASSERT_EQ(psk_fault("PK_FACE_repair", 6, 141, 0, 0), 0);
  EXPECT_EQ(repair_faces_ps(6, cube.faces.data()), 141);
  const std::string tag = std::to_string(cube.faces[5]);
  EXPECT_EQ(log.str(), "INFO : Face 5 tag " + tag +
                           " Return code from face repair = 141\n"
                           "INFO : Self-intersection in face\n");
  EXPECT_EQ(ps_issue_list.lines,
            std::vector<std::string>{"Repair Face Issue  [KI_su_self_intersect] PS TAG " + tag});

  // Other codes: the line without the self-intersection note; off: no issue recorded.
  ps_bridge_options.report_issues = 0;
  ASSERT_EQ(psk_fault("PK_FACE_repair", 1, 547, 0, 0), 0);
  const std::string before = log.str();
  // The failure is now on the first face, and the last face's 0 hides it from the caller.
  EXPECT_EQ(repair_faces_ps(6, cube.faces.data()), 0);
  EXPECT_EQ(log.str().substr(before.size()),
            "INFO : Face 0 tag " + std::to_string(cube.faces[0]) +
                " Return code from face repair = 547\n");
  // Still the one issue from the first half of the test; the 547 was logged but not recorded.
  EXPECT_EQ(ps_issue_list.count, 1);
}

TEST_F(kernel_repair, shell_repair_statuses_and_failures) {
  const struct {
    const char* name;
    // The error is the code the kernel call returns; the state is the repair status it reports
    // when the call itself succeeds.
    int error, state;
    const char* line;  // after "INFO : Body tag <b> "
    // Number of issues expected: a poor status is only logged, while a kernel error is recorded as
    // well.
    int issues;
  } cases[] = {
      {"nothing to repair", 0, 0, nullptr, 0},
      {"repaired", 0, 24600, nullptr, 0},
      {"unsuccessful", 0, 24601, "Shell repair unsuccessful\n", 0},
      {"partly", 0, 24602, "Shell repair partially successful\n", 0},
      {"kernel error", 547, 0, "Return code from face repair = 547\n", 1},
  };
  fx_body cube = fx_unit_cube();
  ASSERT_EQ(cube.ifail, 0);
  ps_bridge_options.report_issues = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ps_issue_list = ps_issue_list_rec{};
    if (c.error || c.state) {
      ASSERT_EQ(psk_fault("PK_BODY_repair_shells", 1, c.error, c.state, 0), 0);
    }
    const std::string before = log.str();
    // Statuses 24601 and 24602 still answer 0, so a caller that looks at the return value alone
    // does not learn that the shells were left unrepaired or only partly repaired.
    EXPECT_EQ(repair_shells_ps(cube.body), c.error);
    const std::string want =
        c.line ? "INFO : Body tag " + std::to_string(cube.body) + " " + c.line : "";
    EXPECT_EQ(log.str().substr(before.size()), want);
    ASSERT_EQ(static_cast<int>(ps_issue_list.lines.size()), c.issues);
    if (c.issues) {
      // The issue carries neither id nor tag; the body's tag appears in the log line alone.
      EXPECT_EQ(ps_issue_list.lines[0], "Repair Shell Issue  [KI_non_manifold]");
    }
    psk_clear_faults();
  }
}

}  // namespace
