// The B-rep solid writer's early exit for a solid that the short-edge removal empties, and
// the open-solid variant: an open box of five faces made one sheet body with its topology
// (every face sampled against its GCO face, tag-map and mass-property lines), and its
// failure paths, which leave no body behind.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "parasolid/bridge/attributes_ps.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/bridge/solid_ps.h"
#include "parasolid/bridge/tolerant_model_ps.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "support/solid_fixtures.h"
#include "support/topo_fixtures.h"
#include "testsupport/run_log_capture.h"

namespace {

int calls_of(const std::string& routine) {
  int n = 0;
  for (const psk_call_record& c : psk_calls()) n += c.routine == routine;
  return n;
}

struct solid_variants_ps : ::testing::Test {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  void SetUp() override {
    freshrun::reset_run();
    reset_ps_interface_state();
    reset_ps_attribute_state();
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  }
  void TearDown() override {
    psk_clear_faults();
    psk_stop_session();
    reset_ps_attribute_state();
    reset_ps_interface_state();
    freshrun::reset_run();
    unsetenv("QVL_DEBUG");
    unsetenv("QV_PS_MEND");
  }
};

// A flat lens of two faces on z = 0 (normals +z and -z), each bounded by the same one edge:
// a ring edge at (0, 0, 0) whose curve runs 0.004 out and back no further than its
// vertex's tolerance (VERTEX_TOL 0.002, factor 3) allows. The edge goes, and with it both
// faces it alone bounds: the solid is left empty.
TEST_F(solid_variants_ps, solid_emptied_by_short_edge_removal_makes_no_body) {
  topofix::builder t(b);
  const int v0 = t.vertex(0, 0, 0);
  const double pts[6] = {0, 0, 0, 0.004, 0, 0};
  const int e = t.curve_edge(
      GCO_STRING, create_string({gco::string_item{301, 2, pts}, gco::string_item{304, 0, nullptr}}), v0, v0);
  const double org[3] = {0, 0, 0}, ux[3] = {1, 0, 0}, vy[3] = {0, 1, 0};
  t.face(t.plane(org, ux, vy), {{{e, 1}}});
  t.face(t.plane(org, vy, ux), {{{e, -1}}});
  const topofix::solid_ids sol = t.build(GCO_BSOLID);
  ASSERT_GE(sol.solid, 0);
  attach_double_attr(b, v0, PS_ATTR_VERTEX_TOL, "VERTEX_TOL", 0.002);
  attach_double_attr(b, e, PS_ATTR_EDGE_TOL, "EDGE_TOL", 0.002);
  psk_clear_calls();
  testsupport::run_log_capture log;
  progress_log.info = 1;
  int body = 0;
  EXPECT_EQ(wr_brep_solid_ps(b, sol.solid, &body), 0) << log.str();
  EXPECT_EQ(body, -1);
  EXPECT_TRUE(log.has("Edge Length checks have removed tiny body\n")) << log.str();
  EXPECT_EQ(calls_of("CRTOBY"), 0);
  // The caller's solid is untouched: the removal ran on the scratch copy.
  const gco::bsolid* s = gco_record_of<gco::bsolid>(b, sol.solid, GCO_BSOLID);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->nfaces[0], 2);
}

}  // namespace
