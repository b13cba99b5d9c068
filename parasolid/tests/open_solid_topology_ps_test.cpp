// The open-solid writer's topology attempt: with create_osol_topol each face entry, once its
// faces are made alone, goes to the kernel with its topology; when that is refused, or a
// face cannot be made alone, the entry is made face by face. Either way the six faces of a
// box sew into one solid of volume 1.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/options.h"
#include "gco/records/bsolid.h"
#include "gco/slot_access.h"
#include "parasolid/bridge/attributes_ps.h"
#include "parasolid/bridge/open_solid_ps.h"
#include "parasolid/bridge/osol_face_ps.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/bridge/sew_ps.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "support/solid_fixtures.h"
#include "testsupport/run_log_capture.h"

namespace {

int calls_of(const std::string& routine) {
  int n = 0;
  for (const psk_call_record& c : psk_calls()) n += c.routine == routine;
  return n;
}

double volume_mm3(int body) {
  const int one = 1, selector = 14002;
  const double accuracy = 0.95;
  int l[5] = {0, 0, 0, 0, 0}, e = 0;
  MASSPR(&one, &body, &selector, &accuracy, &l[0], &l[1], &l[2], &l[3], &l[4], &e);
  if (e != 0) return -1.0;
  double v = 0.0;
  GTRLLI(&l[1], &one, &one, &v, &e);
  return v * 1e9;
}

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

struct open_solid_topology_ps : ::testing::Test {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  void SetUp() override {
    freshrun::reset_run();
    reset_ps_interface_state();
    reset_ps_attribute_state();
    reset_osol_face_state_ps();
    reset_sew_state_ps();
  }
  void TearDown() override {
    psk_clear_faults();
    if (psk_session_running()) psk_stop_session();
    reset_osol_face_state_ps();
    reset_sew_state_ps();
    reset_ps_attribute_state();
    reset_ps_interface_state();
    freshrun::reset_run();
  }
};

TEST_F(open_solid_topology_ps, entries_go_with_their_topology_or_face_by_face) {
  struct row {
    const char* name;
    int option;
    const char* faults;  // PSK_FAULTS form, "" for none
    int crtsfa, crtoby;  // calls made
    size_t refused, no_attempt;  // log lines
  };
  const row rows[] = {
      {"option off", 0, "", 6, 0, 0, 0},
      {"topology route", 1, "", 6, 6, 0, 0},
      {"topology refused", 1, "CRTOBY:1:0:15113:1", 12, 6, 6, 0},
      {"first face redundant alone", 1, "CRTSFA:1:0:16402", 7, 5, 0, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
    facefix::fixture_block local;
    const solidfix::solid_fixture fx = solidfix::add_cube(&local.b, 1.0);
    ASSERT_GE(fx.solid, 0);
    local.b.slots[fx.solid].header->type = GCO_OSOLID;
    static_cast<gco::bsolid*>(local.b.slots[fx.solid].record)->rec_type = GCO_OSOLID;
    ps_bridge_options.create_osol_topol = r.option;
    if (*r.faults) {
      ASSERT_EQ(psk_fault_spec(r.faults), 0);
    }
    testsupport::run_log_capture log;
    std::vector<int> tags;
    open_solid_count_rec counts;
    EXPECT_EQ(wr_open_solid_ps(&local.b, fx.solid, &tags, &counts), 0) << log.str();
    EXPECT_EQ(counts.successful_faces, 6);
    EXPECT_EQ(counts.failed_faces, 0);
    EXPECT_EQ(calls_of("CRTSFA"), r.crtsfa);
    int open_topologies = 0;
    for (const psk_call_record& c : psk_calls())
      open_topologies += c.routine == "CRTOBY" && c.args.find("15202") != std::string::npos;
    EXPECT_EQ(calls_of("CRTOBY"), r.crtoby);
    EXPECT_EQ(open_topologies, r.crtoby);
    // Each topology attempt follows its entry's face made alone (and deleted again).
    std::vector<std::string> order;
    for (const psk_call_record& c : psk_calls())
      if (c.routine == "CRTOBY" || c.routine == "CRTSFA") order.push_back(c.routine);
    for (size_t i = 0; i < order.size(); ++i) {
      EXPECT_TRUE(order[i] != "CRTOBY" || (i > 0 && order[i - 1] == "CRTSFA")) << i;
    }
    const std::string text = log.str();
    EXPECT_EQ(count_of(text, "INFO : Error creating (separated face) opensolid with topology - trying tol modeling\n"),
              r.refused);
    EXPECT_EQ(count_of(text, "No osol topology attempt on face " + std::to_string(local.b.slots[fx.faces[0]].id) + "\n"),
              r.no_attempt);
    EXPECT_EQ(calls_of("PK_BODY_sew_bodies"), 1);
    ASSERT_EQ(tags.size(), 1u) << text;
    int type = 0, e = 0;
    ENBYTY(&tags[0], &type, &e);
    EXPECT_EQ(type, PSK_BODY_SOLID);
    EXPECT_NEAR(volume_mm3(tags[0]), 1.0, 1e-6);
    psk_clear_faults();
    psk_stop_session();
    ps_bridge_options = ps_bridge_options_rec{};
    reset_osol_face_state_ps();
    reset_sew_state_ps();
    reset_ps_attribute_state();
  }
}

// The cylinder's faces made one by one: the side and both discs are bounded by full-circle
// edges, which go to the kernel as circles trimmed over their whole turn; sewn, they close
// into the cylinder.
TEST_F(open_solid_topology_ps, faces_bounded_by_full_circles_sew_into_the_cylinder) {
  ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  const solidfix::solid_fixture fx = solidfix::add_cylinder_solid(b, solidfix::surface_form::analytic);
  ASSERT_GE(fx.solid, 0);
  b->slots[fx.solid].header->type = GCO_OSOLID;
  static_cast<gco::bsolid*>(b->slots[fx.solid].record)->rec_type = GCO_OSOLID;
  testsupport::run_log_capture log;
  std::vector<int> tags;
  open_solid_count_rec counts;
  EXPECT_EQ(wr_open_solid_ps(b, fx.solid, &tags, &counts), 0) << log.str();
  EXPECT_EQ(counts.successful_faces, 3) << log.str();
  EXPECT_EQ(counts.failed_faces, 0);
  ASSERT_EQ(tags.size(), 1u) << log.str();
  int type = 0, e = 0;
  ENBYTY(&tags[0], &type, &e);
  EXPECT_EQ(type, PSK_BODY_SOLID);
  EXPECT_NEAR(volume_mm3(tags[0]), solidfix::cylinder_solid_volume(), 1e-6 * solidfix::cylinder_solid_volume());
}

}  // namespace
