// The open-solid writer: an open box of six faces made face by face and sewn into one solid
// in the three session environments; grouped faces unsewn; face-creation states that skip a
// face or end an entry; a 2D-mode failure starting the solid again once.

#include "parasolid/bridge/open_solid_ps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/slot_access.h"
#include "parasolid/bridge/attributes_ps.h"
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

// Routine names of the call log from the first call of `from` on, those in `keep` only.
std::vector<std::string> sequence(const std::vector<std::string>& keep) {
  std::vector<std::string> out;
  for (const psk_call_record& c : psk_calls())
    for (const std::string& k : keep)
      if (c.routine == k) out.push_back(c.routine + (c.args.find("25841") != std::string::npos ? " 25841" : ""));
  return out;
}

double volume_mm3(int body) {
  const int one = 1, selector = 14002;
  const double accuracy = 0.95;
  int l[5] = {0, 0, 0, 0, 0}, e = 0;
  MASSPR(&one, &body, &selector, &accuracy, &l[0], &l[1], &l[2], &l[3], &l[4], &e);
  if (e != 0) return -1.0;
  double v = 0.0;
  const int first = 1;
  GTRLLI(&l[1], &first, &one, &v, &e);
  return v * 1e9;
}

std::vector<int> items_of(int entity, int cls) {
  int list = 0, count = 0, e = 0;
  IDCOEN(&entity, &cls, &list, &count, &e);
  std::vector<int> out(static_cast<size_t>(count > 0 ? count : 0));
  const int first = 1;
  if (count > 0) GTTGLI(&list, &first, &count, out.data(), &e);
  return out;
}

// The unit cube's six faces as an open solid (type 27).
int add_open_box(gco_block* b) {
  const solidfix::solid_fixture fx = solidfix::add_cube(b, 1.0);
  if (fx.solid < 0) return -1;
  b->slots[fx.solid].header->type = GCO_OSOLID;
  static_cast<gco::bsolid*>(b->slots[fx.solid].record)->rec_type = GCO_OSOLID;
  return fx.solid;
}

struct open_solid_ps : ::testing::Test {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  void start(int env) {
    freshrun::reset_run();
    reset_ps_interface_state();
    reset_ps_attribute_state();
    reset_osol_face_state_ps();
    reset_sew_state_ps();
    ps_jt_mark_calls = env == PSK_ENV_JT;
    ASSERT_EQ(psk_start_session(env), 0);
  }
  void TearDown() override {
    psk_clear_faults();
    if (psk_session_running()) psk_stop_session();
    ps_jt_mark_calls = 0;
    reset_osol_face_state_ps();
    reset_sew_state_ps();
    reset_ps_attribute_state();
    reset_ps_interface_state();
    freshrun::reset_run();
  }
};

TEST_F(open_solid_ps, open_box_becomes_one_solid_of_volume_one_in_each_environment) {
  struct row {
    int env;
    const char* mark;
  };
  const row rows[] = {{PSK_ENV_PS, "ROLSMK"}, {PSK_ENV_NX, "PK_MARK_create_2"},
                      {PSK_ENV_JT, "PK_MARK_create"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.mark);
    start(r.env);
    gco_block* blk = b;
    const int solid = add_open_box(blk);
    ASSERT_GE(solid, 0);
    const std::string session_before = psk_session_report();
    testsupport::run_log_capture log;
    std::vector<int> tags;
    open_solid_count_rec counts;
    EXPECT_EQ(wr_open_solid_ps(blk, solid, &tags, &counts), 0) << log.str();
    EXPECT_EQ(counts.successful_faces, 6);
    EXPECT_EQ(counts.failed_faces, 0);
    int ok_faces = 0;
    for (const psk_call_record& c : psk_calls())
      ok_faces += c.routine == "CRTSFA" && c.error == 0 && c.state == PSK_CRTSFA_OK;
    EXPECT_EQ(ok_faces, 6);
    EXPECT_EQ(calls_of("PK_BODY_sew_bodies"), 1);
    ASSERT_EQ(tags.size(), 1u) << log.str();
    int type = 0, e = 0;
    ENBYTY(&tags[0], &type, &e);
    EXPECT_EQ(type, PSK_BODY_SOLID);
    EXPECT_NEAR(volume_mm3(tags[0]), 1.0, 1e-6);
    EXPECT_EQ(items_of(tags[0], PSK_CLASS_FACE).size(), 6u);
    // Every edge of the sewn body matched a GCO edge and carries its attribute.
    const std::vector<int> edges = items_of(tags[0], PSK_CLASS_EDGE);
    EXPECT_EQ(edges.size(), 12u);
    for (int edge : edges) {
      int attrib = 0;
      IDATEN(&edge, &ps_attdef_entity_id, &attrib, &e);
      EXPECT_NE(attrib, 0) << "edge " << edge;
    }
    // Around the sew: behaviour 25841 set and reverted, the host's handlers away and back,
    // under the environment's kind of roll mark.
    const std::vector<std::string> seq =
        sequence({"PK_SESSION_set_behaviour", "PK_ERROR_register_callbacks", "PK_BODY_sew_bodies"});
    const std::vector<std::string> want = {"PK_SESSION_set_behaviour 25841",
                                           "PK_BODY_sew_bodies",
                                           "PK_SESSION_set_behaviour 25841"};
    std::vector<std::string> behaviour_and_sew;
    for (const std::string& s : seq)
      if (s != "PK_ERROR_register_callbacks") behaviour_and_sew.push_back(s);
    EXPECT_EQ(behaviour_and_sew, want);
    EXPECT_GT(calls_of(r.mark), 0);
    EXPECT_FALSE(log.has("Failure to create face"));
    psk_stop_session();
  }
}

TEST_F(open_solid_ps, grouped_faces_stay_six_unsewn_sheets) {
  start(PSK_ENV_PS);
  const int solid = add_open_box(b);
  ASSERT_GE(solid, 0);
  gco_slot& s = b->slots[solid];
  if (!s.attrs) s.attrs = new attributes{};
  attribute* items = new attribute[s.attrs->count + 1];
  for (int i = 0; i < s.attrs->count; ++i) items[i] = s.attrs->items[i];
  items[s.attrs->count].code = 21117;
  delete[] s.attrs->items;
  s.attrs->items = items;
  ++s.attrs->count;
  ASSERT_EQ(has_grouped_faces_attr(b, solid), 1);
  testsupport::run_log_capture log;
  std::vector<int> tags;
  open_solid_count_rec counts;
  EXPECT_EQ(wr_open_solid_ps(b, solid, &tags, &counts), 0);
  EXPECT_EQ(tags.size(), 6u);
  EXPECT_EQ(calls_of("PK_BODY_sew_bodies"), 0);
  EXPECT_TRUE(log.has("PS write - Auto Skipping Sew - grouped faces\n"));
  for (int t : tags) {
    int type = 0, e = 0;
    ENBYTY(&t, &type, &e);
    EXPECT_EQ(type, PSK_BODY_SHEET);
  }
}

// Face-creation answers: a redundant face (16402) ends its entry and a face made but
// refused by the check (16401) is skipped, neither counted; a face the kernel keeps
// refusing is counted failed, explained and, with create_wire, listed as an assembly; in
// 2D mode the first refusal starts the whole solid again with full preparation, once.
TEST_F(open_solid_ps, face_states_skip_end_or_fail_and_2d_mode_restarts_once) {
  struct row {
    const char* name;
    const char* fault;  // PSK_FAULTS form
    int check, wire, use2d;
    int ok, failed, n_tags, result, restarts;
  };
  const row rows[] = {
      {"redundant first face", "CRTSFA:1:0:16402", 0, 0, 0, 5, 0, 1, 0, 0},
      {"failed faces answering 16401", "CRTSFA:1:9007:16401:1", 0, 0, 0, 0, 0, 0, -1, 0},
      {"faces refused, wires", "CRTSFA:1:9007:16403:1", 0, 1, 0, 0, 6, 6, 0, 0},
      {"faces refused in 2D mode", "CRTSFA:1:9007:16403:1", 0, 0, 1, 0, 6, 0, -1, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    start(PSK_ENV_PS);
    facefix::fixture_block local;
    const int solid = add_open_box(&local.b);
    ASSERT_GE(solid, 0);
    ps_bridge_options.nocheck = r.check ? 0 : 1;
    ps_bridge_options.create_wire_code = r.wire ? 1505 : 0;
    ps_bridge_options.ps_use2d = r.use2d;
    ASSERT_EQ(psk_fault_spec(r.fault), 0);
    testsupport::run_log_capture log;
    std::vector<int> tags;
    open_solid_count_rec counts;
    EXPECT_EQ(wr_open_solid_ps(&local.b, solid, &tags, &counts), r.result) << log.str();
    EXPECT_EQ(counts.successful_faces, r.ok);
    EXPECT_EQ(counts.failed_faces, r.failed);
    EXPECT_EQ(static_cast<int>(tags.size()), r.n_tags) << log.str();
    EXPECT_EQ(ps_bridge_options.ps_use2d, r.use2d);
    const std::string text = log.str();
    int restarts = 0;
    for (size_t at = text.find("re-trying with full data preparation"); at != std::string::npos;
         at = text.find("re-trying with full data preparation", at + 1))
      ++restarts;
    EXPECT_EQ(restarts, r.restarts);
    EXPECT_EQ(log.has("Failure to create face for solid face"), r.failed > 0);
    EXPECT_EQ(run_status.write_status != 0, r.failed > 0);
    for (int t : tags) {
      int types[20] = {0}, ntypes = 0, e = 0;
      const int max = 20;
      ENENTY(&t, &max, types, &ntypes, &e);
      EXPECT_EQ(types[1], r.wire ? PSK_CLASS_ASSEMBLY : PSK_CLASS_BODY);
    }
    psk_clear_faults();
    psk_stop_session();
    ps_bridge_options = ps_bridge_options_rec{};
    run_status = run_status_rec{};
  }
}

}  // namespace
