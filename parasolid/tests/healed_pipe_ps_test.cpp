// The solid fixer on the way to the kernel: a pipe of two bends whose section radii and
// vertices are 1e-6 off, healed and checked by the solid writer, reaches the kernel with
// every geometry attached and no distance fault, at the volume of its settled radius.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/layer_services.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "parasolid/bridge/attributes_ps.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/bridge/solid_ps.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "support/bend_pipe.h"
#include "support/fresh_run.h"
#include "testsupport/run_log_capture.h"

namespace {

double volume_mm3(int body) {
  const int one = 1, sel = 14002;
  const double acc = 0.95;
  int l[5] = {0, 0, 0, 0, 0}, ifail = 0;
  MASSPR(&one, &body, &sel, &acc, &l[0], &l[1], &l[2], &l[3], &l[4], &ifail);
  EXPECT_EQ(ifail, 0);
  double v = 0.0;
  GTRLLI(&l[1], &one, &one, &v, &ifail);
  return v * 1e9;
}

struct healed_pipe : ::testing::Test {
  void SetUp() override {
    freshrun::reset_run();
    install_layer_services();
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
  }
};

TEST_F(healed_pipe, bends_off_by_1e6_reach_the_kernel_clean) {
  {
    gco_block out;
    ASSERT_EQ(bendpipe::build_s_bend(&out), 0);
    bendpipe::perturb(&out, {1e-6, -0.7e-6});
    ps_bridge_options.heal = 1;
    ps_bridge_options.nocheck = 0;
    psk_clear_calls();
    testsupport::run_log_capture log;
    int body = 0;
    const int rc = wr_brep_solid_ps(&out, 0, &body);
    int attgeo_999 = 0, checks = 0;
    for (const psk_call_record& c : psk_calls()) {
      attgeo_999 += c.routine == "ATTGEO" && c.error == 999;
      checks += c.routine == "CHCKEN";
    }
    EXPECT_EQ(attgeo_999, 0);
    EXPECT_GE(checks, 1);  // the body was checked
    bool distance_fault = false;
    for (const int code : {PSK_CHECK_VERTEX_NOT_ON_CURVE, PSK_CHECK_VERTEX_NOT_ON_SURFACE,
                           PSK_CHECK_EDGE_NOT_ON_SURFACE})
      distance_fault = distance_fault || log.has("CHCKEN error " + std::to_string(code));
    ASSERT_EQ(rc, 0) << log.str();
    ASSERT_GT(body, 0);
    EXPECT_FALSE(distance_fault) << log.str();
    EXPECT_FALSE(log.has("Unsuccessful result for healing process")) << log.str();
    const double r = bendpipe::kSectionRadius, v = bendpipe::s_bend_volume(r);
    EXPECT_NEAR(volume_mm3(body), v, (2 * 1.01e-6 / r + 1e-6) * v);
    free_gco_block(&out);
  }
}

}  // namespace
