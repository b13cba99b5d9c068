// Sewing of face bodies: the six faces of a unit cube sewn into one solid of volume 1 in the
// PS and NX environments, the sewing tolerance, batches of disjoint sheets, lists left alone,
// failed sews in one pass and in batches (the list keeps every tag it had once), and the
// flagging of bodies too small to keep.

#include "parasolid/bridge/sew_ps.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_state.h"
#include "parasolid/bridge/ps_interface.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "platform/parasolid/tokens.h"
#include "testsupport/run_log_capture.h"

namespace {

// Does nothing when called. The sew test registers it and later compares its address, to show that
// the caller's own error handler is in place again after a sew.
void host_handler(const char*, int, void*) {}

// Each test begins with default options, a zeroed run status and a new PS session. The log is a
// member, so it captures before SetUp runs and keeps growing for the whole test, also across
// sessions started inside one test.
struct sew_faces : ::testing::Test {
  testsupport::run_log_capture log;
  // Options and status go back to defaults before the session starts, so a test that changes
  // environment must set its options after this call. A running session has to be stopped first.
  // The ASSERT leaves only this function, not the test that called it.
  void start(int env) {
    ps_bridge_options = ps_bridge_options_rec{};
    run_status = run_status_rec{};
    reset_ps_interface_state();
    ASSERT_EQ(psk_start_session(env), 0);
  }
  void SetUp() override { start(PSK_ENV_PS); }
  void TearDown() override {
    // Faults, options, the JT mark switch and the environment variable outlive a test object. Left
    // set, they would change the sews of the next test in the same process. The last two are not
    // touched by start, so they are put back here.
    psk_clear_faults();
    psk_stop_session();
    ps_bridge_options = ps_bridge_options_rec{};
    run_status = run_status_rec{};
    reset_ps_interface_state();
    ps_jt_mark_calls = 0;
    unsetenv("QV_SEW_CHOP");
  }
  // The unit square sheet at z = 0 moved by a row-major 4 x 4 matrix.
  static int moved_square(const std::array<double, 16>& m) {
    const fx_body sq = fx_square_sheet(1.0);
    EXPECT_EQ(sq.ifail, 0);
    int t = 0, ifail = 0;
    CRETFM(m.data(), &t, &ifail);
    EXPECT_EQ(ifail, 0);
    APPTRA(&sq.body, &t, &ifail);
    EXPECT_EQ(ifail, 0);
    return sq.body;
  }
  // The six faces of [0,1]^3 as separate sheets, each facing out.
  static std::vector<int> cube_faces() {
    // The third column is the image of the square's +z normal, the fourth the shift. The first
    // matrix maps (x, y, z) to (y, x, -z), a bottom face looking down; the second only lifts by 1,
    // the top. The 3 x 3 parts are rotations of determinant +1, not mirrors, so a new row must
    // keep that for the normals to stay outward.
    const std::array<std::array<double, 16>, 6> m = {{
        {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1},
        {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1},
        {1, 0, 0, 0, 0, 0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1},
        {-1, 0, 0, 1, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 1},
        {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1},
        {0, 0, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1},
    }};
    std::vector<int> r;
    for (const auto& x : m) r.push_back(moved_square(x));
    return r;
  }
  // n unit squares 3 apart along x: nothing to sew.
  static std::vector<int> apart(int n) {
    // A pitch of 3 with squares 1 wide leaves a gap of 2 metres, far beyond the sewing tolerances
    // used here, so a sew hands back the same bodies.
    std::vector<int> r;
    for (int i = 0; i < n; ++i)
      r.push_back(moved_square({1, 0, 0, 3.0 * i, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    return r;
  }
  // An assembly is a list member that cannot be sewn. Tests mix it in to see that it survives and
  // where it ends up in the list.
  static int assembly() {
    const int type = 5051;
    int a = 0, ifail = 0;
    CREASS(&type, &a, &ifail);
    EXPECT_EQ(ifail, 0);
    return a;
  }
  // Argument strings of one routine in call order, counted from the last psk_clear_calls. Tests
  // clear the record just before the call they examine, or their own set-up would be included.
  static std::vector<std::string> calls_of(const std::string& routine) {
    std::vector<std::string> r;
    for (const psk_call_record& c : psk_calls())
      if (c.routine == routine) r.push_back(c.args);
    return r;
  }
  // Goes by the error code alone: the query fails for a tag that is no longer live. The types are
  // not looked at, and max must match the size of the array.
  static bool exists(int tag) {
    int types[20], n = 0, ifail = 0;
    const int max = 20;
    ENENTY(&tag, &max, types, &n, &ifail);
    return ifail == 0;
  }
};

// A session dump without its roll-mark lines.
std::string without_marks(const std::string& dump) {
  // A failed sew may leave the marks it set, so dumps from before and after can be compared only
  // without them. Every kept line gets a newline, also a last line that had none, which makes both
  // sides end alike.
  std::string r;
  size_t at = 0;
  while (at < dump.size()) {
    size_t end = dump.find('\n', at);
    if (end == std::string::npos) end = dump.size();
    const std::string line = dump.substr(at, end - at);
    if (line.find(" class 5803 ") == std::string::npos) r += line + "\n";
    at = end + 1;
  }
  return r;
}

// The amount is a volume only for a solid; for the unit cube it is 1.0 in cubic metres.
double volume(int body) {
  PK_TOPOL_eval_mass_props_options o;
  o.mass = 14001;
  o.periphery = 14006;
  double amount = 0, mass = 0, cog[3], moi[9], periphery = 0;
  EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &body, 0.9, &o, &amount, &mass, cog, moi, &periphery), 0);
  return amount;
}

TEST_F(sew_faces, cube_faces_become_one_solid_in_each_environment) {
  for (int env : {PSK_ENV_PS, PSK_ENV_NX, PSK_ENV_JT}) {
    SCOPED_TRACE(env);
    // SetUp has already started a PS session, and each round leaves its own running, so the old
    // one is stopped before the next start.
    psk_stop_session();
    start(env);
    PK_ERROR_callbacks host;
    host.handler = host_handler;
    ASSERT_EQ(PK_ERROR_register_callbacks(&host), 0);
    std::vector<int> tags = cube_faces();
    tags.push_back(assembly());
    const int assy = tags.back();
    ps_jt_mark_calls = env == PSK_ENV_JT ? 1 : 0;
    // Drops the calls made by the registration and the fixtures above, so that the order compared
    // below begins with the sew itself.
    psk_clear_calls();
    int count = 7, mode = PS_SEW_ONE_PASS;
    ASSERT_EQ(sew_face_bodies_ps(0, 0, tags.data(), &count, &mode), 0);
    // Mark, host handler away, behaviour set and put back around the sew, handler back.
    std::vector<std::string> order;
    for (const psk_call_record& c : psk_calls())
      if (c.routine.rfind("PK_MARK", 0) == 0 || c.routine.rfind("ROL", 0) == 0 ||
          c.routine.rfind("PK_ERROR", 0) == 0 || c.routine == "PK_SESSION_set_behaviour" ||
          c.routine == "PK_BODY_sew_bodies")
        order.push_back(c.routine);
    // Only the way of setting the mark differs between environments. The six calls appended after
    // it are the same for all three, and their order matters: the host handler is away before the
    // behaviour changes and returns last.
    const std::vector<std::string> marks =
        env == PSK_ENV_PS   ? std::vector<std::string>{"ROLSMK", "ROLBLM", "ROLSMK"}
        : env == PSK_ENV_NX ? std::vector<std::string>{"ROLSMK", "PK_MARK_create_2"}
                            : std::vector<std::string>{"ROLSMK", "PK_MARK_create"};
    std::vector<std::string> want = marks;
    for (const char* r : {"PK_ERROR_ask_callbacks", "PK_ERROR_register_callbacks",
                          "PK_SESSION_set_behaviour", "PK_BODY_sew_bodies",
                          "PK_SESSION_set_behaviour", "PK_ERROR_register_callbacks"})
      want.push_back(r);
    EXPECT_EQ(order, want);
    // Seven entries become two: the solid takes the first place and the assembly moves from index
    // 6 to index 1.
    ASSERT_EQ(count, 2);
    EXPECT_EQ(tags[1], assy);
    int type = 0;
    ASSERT_EQ(PK_BODY_ask_type(tags[0], &type), 0);
    EXPECT_EQ(type, 5601);
    EXPECT_NEAR(volume(tags[0]), 1.0, 1e-9);
    EXPECT_EQ(mode, PS_SEW_ONE_PASS);
    // The behaviour is raised for the sew alone. Without the second call with value 0 it would
    // stay on for whatever the session does next.
    EXPECT_EQ(calls_of("PK_SESSION_set_behaviour"),
              (std::vector<std::string>{"behaviour 25841 value 1", "behaviour 25841 value 0"}));
    PK_ERROR_callbacks now;
    ASSERT_EQ(PK_ERROR_ask_callbacks(&now), 0);
    EXPECT_EQ(now.handler, &host_handler);
    EXPECT_NE(log.str().find("INFO : Entities Created : 6 Bodies : 1 Wire Assembly\n"
                             "INFO : Open Solid with more than one face successfully translated "
                             "separately\n"
                             "INFO : Invoking Parasolid Sewing - tolerance = 0.0001 metres\n"
                             "INFO :   Incremental Parasolid Sewing -  Num iterations = 5\n"
                             "INFO : SEWING : After: 1 Sewn ; 0 Unsewn ; 0 Problems\n"),
              std::string::npos)
        << log.str();
  }
}

TEST_F(sew_faces, tolerance_and_iterations_come_from_the_options) {
  struct row {
    double pssew_tol;
    int sew_increm;
    const char* tol_arg;
    const char* line;
  };
  // An option of 0.01 reaches the kernel as 1e-05 metres, a factor of 1000. Zero and negative
  // tolerances fall back to 0.0001 metres. A sew_increm of 0 drops the incremental line from the
  // log, and 3 is taken as the iteration count.
  const row rows[] = {
      {0.01, -1, "tol 1e-05", "tolerance = 1e-05 metres\n"},
      {0.0, 0, "tol 0.0001", "tolerance = 0.0001 metres\n"},
      {-1.0, 3, "tol 0.0001", "Num iterations = 3\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.tol_arg);
    ps_bridge_options.pssew_tol = r.pssew_tol;
    ps_bridge_options.sew_increm = r.sew_increm;
    std::vector<int> tags = cube_faces();
    psk_clear_calls();
    // The log holds the earlier rows too, so only the text added after this point is searched;
    // otherwise a message from row one could satisfy row two.
    const std::string before = log.str();
    int count = 6, mode = PS_SEW_ONE_PASS;
    // The first argument is 1 here and 0 in the other tests; it selects the "Failed Brep Solid"
    // wording checked below.
    ASSERT_EQ(sew_face_bodies_ps(1, 0, tags.data(), &count, &mode), 0);
    EXPECT_EQ(count, 1);
    const std::vector<std::string> sews = calls_of("PK_BODY_sew_bodies");
    ASSERT_EQ(sews.size(), 1u);
    EXPECT_NE(sews[0].find(r.tol_arg), std::string::npos) << sews[0];
    const std::string added = log.str().substr(before.size());
    EXPECT_NE(added.find(r.line), std::string::npos) << added;
    EXPECT_NE(added.find("INFO : Failed Brep Solid with ALL faces successfully translated "
                         "separately\n"),
              std::string::npos);
    EXPECT_EQ(added.find("Incremental") != std::string::npos, r.sew_increm != 0);
  }
}

TEST_F(sew_faces, batches_of_a_fifth_and_a_last_body_as_it_is) {
  struct row {
    int n;
    const char* chop;
    std::vector<int> batch_sizes;
    int mode_out;
  };
  // QV_SEW_CHOP gives the number of batches. With 251 bodies and 5 batches, 251 / 5 is 50, which
  // covers 250; the one left over is not sewn but still has to be in the returned list. More than
  // one batch turns the mode into PS_SEW_MANY_BATCHES.
  const std::vector<row> rows = {
      {300, nullptr, {60, 60, 60, 60, 60}, PS_SEW_MANY_BATCHES},
      {251, "5", {50, 50, 50, 50, 50}, PS_SEW_MANY_BATCHES},
      {120, "0", {120}, PS_SEW_BATCHES},  // 0 counts as one batch
      {249, nullptr, {249}, PS_SEW_BATCHES},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.n);
    if (r.chop) setenv("QV_SEW_CHOP", r.chop, 1);
    else unsetenv("QV_SEW_CHOP");
    std::vector<int> tags = apart(r.n);
    const std::vector<int> given = tags;
    psk_clear_calls();
    int count = r.n, mode = PS_SEW_BATCHES;
    ASSERT_EQ(sew_face_bodies_ps(0, 0, tags.data(), &count, &mode), 0);
    EXPECT_EQ(mode, r.mode_out);
    std::vector<int> sizes;
    // Skips the two characters before the number in the recorded arguments; atoi then stops at the
    // first non-digit, leaving the body count of that sew.
    for (const std::string& a : calls_of("PK_BODY_sew_bodies")) sizes.push_back(std::atoi(a.c_str() + 2));
    EXPECT_EQ(sizes, r.batch_sizes);
    // Nothing sews: every body comes back once, in order.
    ASSERT_EQ(count, r.n);
    EXPECT_EQ(tags, given);
    for (int t : tags) EXPECT_TRUE(exists(t));
  }
}

TEST_F(sew_faces, lists_that_are_not_sewn_stay_as_they_are) {
  const int one = apart(1)[0];
  const int assy = assembly();
  struct row {
    const char* what;
    int pssew_code, split_brep;
    std::vector<int> tags;
  };
  const std::vector<row> rows = {
      {"a body and an assembly", 260198, 0, {one, assy}},
      {"sewing off", 0, 0, {}},
      {"split_brep", 260198, 1, {}},
  };
  // Rows are taken by copy because the empty tag lists are filled here with three new squares. The
  // first row brings its own list, where just one entry is a body.
  for (row r : rows) {
    SCOPED_TRACE(r.what);
    if (r.tags.empty()) r.tags = apart(3);
    ps_bridge_options.pssew_code = r.pssew_code;
    ps_bridge_options.split_brep = r.split_brep;
    const std::vector<int> given = r.tags;
    psk_clear_calls();
    int count = static_cast<int>(r.tags.size()), mode = PS_SEW_ONE_PASS;
    EXPECT_EQ(sew_face_bodies_ps(0, 0, r.tags.data(), &count, &mode), 0);
    EXPECT_EQ(count, static_cast<int>(given.size()));
    EXPECT_EQ(r.tags, given);
    EXPECT_TRUE(calls_of("PK_BODY_sew_bodies").empty());
  }
  // An empty list is answered with -1, unlike the lists above, which are left alone with 0. The
  // null pointer goes with a count of 0.
  int count = 0, mode = PS_SEW_ONE_PASS;
  EXPECT_EQ(sew_face_bodies_ps(0, 0, nullptr, &count, &mode), -1);
}

// A failed sew rolls the session back and leaves each received tag listed once: in one pass
// the list is untouched and empty by its count (the caller sews again in batches); in batches
// the list as received comes back with mode 0 and the write status set.
TEST_F(sew_faces, failed_sews_keep_every_tag_once) {
  struct row {
    int env;
    int mode_in;
    int fail_on;  // the sew that fails
    int n_apart;  // bodies beside the cube faces
    int ret, mode_out, write_status;
  };
  // In the fourth row 6 + 244 makes 250 bodies, enough for several batches, so two sews have
  // succeeded when the third fails. The rollback must then undo those as well.
  const row rows[] = {
      {PSK_ENV_PS, PS_SEW_ONE_PASS, 1, 0, -1, PS_SEW_ONE_PASS, 0},
      {PSK_ENV_NX, PS_SEW_ONE_PASS, 1, 0, -1, PS_SEW_ONE_PASS, 0},
      {PSK_ENV_PS, PS_SEW_BATCHES, 1, 0, 0, PS_SEW_ONE_PASS, 1},
      {PSK_ENV_NX, PS_SEW_BATCHES, 3, 244, 0, PS_SEW_ONE_PASS, 1},
      {PSK_ENV_PS, PS_SEW_FINAL_PASS, 1, 0, 0, PS_SEW_ONE_PASS, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.env << " mode " << r.mode_in << " fail " << r.fail_on);
    psk_stop_session();
    start(r.env);
    std::vector<int> tags = cube_faces();
    const std::vector<int> more = apart(r.n_apart);
    tags.insert(tags.end(), more.begin(), more.end());
    // The assembly goes among the cube faces on purpose. A list rebuilt as bodies first and
    // assemblies last would hold the same tags but fail the comparison with the given order.
    tags.insert(tags.begin() + 2, assembly());
    const std::vector<int> given = tags;
    const std::string dump = psk_dump();
    ASSERT_EQ(psk_fault("PK_BODY_sew_bodies", r.fail_on, 9001, 0, 0), 0);
    int count = static_cast<int>(tags.size()), mode = r.mode_in;
    EXPECT_EQ(sew_face_bodies_ps(0, 0, tags.data(), &count, &mode), r.ret);
    EXPECT_EQ(mode, r.mode_out);
    EXPECT_EQ(run_status.write_status, r.write_status);
    EXPECT_EQ(tags, given);
    EXPECT_EQ(count, r.ret == -1 ? 0 : static_cast<int>(given.size()));
    // Compared inside EXPECT_TRUE, so a mismatch does not print two whole session dumps.
    EXPECT_TRUE(without_marks(psk_dump()) == without_marks(dump));
    EXPECT_NE(log.str().find("Error 9001 in attempting to sew bodies\n"), std::string::npos);
    psk_clear_faults();
    if (r.ret == -1) {
      // The caller's next step: the list restored by count and sewn in batches.
      count = static_cast<int>(given.size());
      mode = PS_SEW_BATCHES;
      ASSERT_EQ(sew_face_bodies_ps(0, 0, tags.data(), &count, &mode), 0);
      ASSERT_EQ(count, 2);
      EXPECT_NEAR(volume(tags[0]), 1.0, 1e-9);
      EXPECT_EQ(tags[1], given[2]);
    }
  }
}

TEST_F(sew_faces, small_bodies_are_flagged_for_dropping) {
  std::vector<int> tags = cube_faces();
  int count = 6, mode = PS_SEW_ONE_PASS;
  ASSERT_EQ(sew_face_bodies_ps(0, 0, tags.data(), &count, &mode), 0);
  ASSERT_EQ(count, 1);
  const int solid = tags[0];
  // A 0.01 mm square (tiny), a 0.05 m square (area 2500 mm^2 against the cube's 6e6), a
  // 0.1 m square (1e4 mm^2, kept).
  auto scaled = [&](double a) {
    return moved_square({a, 0, 0, 0, 0, a, 0, 0, 0, 0, a, 0, 0, 0, 0, 1});
  };
  const std::vector<int> list = {scaled(1e-5), solid, scaled(0.05), scaled(0.1)};
  ps_body_keep_rec* r = nullptr;
  // Gives one record for each tag, in list order. The array belongs to the caller, who releases it
  // with delete[] below.
  ASSERT_EQ(flag_superfluous_bodies_ps(4, list.data(), &r), 0);
  ASSERT_NE(r, nullptr);
  struct want {
    int type, tiny, faces, keep;
    double area;
  };
  // Areas are in square millimetres: the cube has 6 x 1000 x 1000 = 6e6. The 50 mm square is about
  // 4.2e-4 of that and is dropped without being tiny; the 100 mm square is about 1.7e-3 and stays.
  const want w[] = {{5602, 1, 1, 0, 1e-4}, {5601, 0, 6, 1, 6e6}, {5602, 0, 1, 0, 2500.0},
                    {5602, 0, 1, 1, 1e4}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r[i].tag, list[static_cast<size_t>(i)]);
    EXPECT_EQ(r[i].body_type, w[i].type);
    EXPECT_EQ(r[i].tiny, w[i].tiny);
    EXPECT_EQ(r[i].n_faces, w[i].faces);
    EXPECT_EQ(r[i].keep, w[i].keep);
    // The tolerance is relative, since the areas run from 1e-4 to 6e6 and no single absolute one
    // would suit both ends.
    EXPECT_NEAR(r[i].area, w[i].area, 1e-6 * w[i].area);
  }
  delete[] r;
  EXPECT_EQ(log.str().find("A single solid has NOT been created"), std::string::npos);
}

}  // namespace
