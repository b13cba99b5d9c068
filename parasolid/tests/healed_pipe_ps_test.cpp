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
#include "support/fixer_e2e_solids.h"
#include "support/solid_fixtures.h"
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

// Solids with curved faces whose surfaces are 1e-6 off (a cylinder's side between its
// caps, a block's rounded edge, a pipe run's runs and bend): healed on the way, each
// reaches the kernel with every geometry attached and no distance fault, at the volume that
// the same road gives the solid as built, within what the perturbation allows (sizes and
// radius up to 2e-6 off).
struct off_solid {
  const char* name;
  solidfix::solid_fixture (*clean)(gco_block*, solidfix::surface_form);
  int (*perturbed)(gco_block*);
  double rel;  // relative volume bound
};

class healed_psurface_solids : public healed_pipe, public ::testing::WithParamInterface<off_solid> {};

TEST_P(healed_psurface_solids, reach_the_kernel_clean) {
  const off_solid& c = GetParam();
  ps_bridge_options.heal = 1;
  ps_bridge_options.nocheck = 0;
  double clean_volume = 0.0;
  {
    gco_block clean;
    const int solid = c.clean(&clean, solidfix::surface_form::psurface).solid;
    ASSERT_GE(solid, 0);
    int body = 0;
    ASSERT_EQ(wr_brep_solid_ps(&clean, solid, &body), 0);
    clean_volume = volume_mm3(body);
    free_gco_block(&clean);
  }
  gco_block out;
  const int solid = c.perturbed(&out);
  ASSERT_GE(solid, 0);
  psk_clear_calls();
  testsupport::run_log_capture log;
  int body = 0;
  const int rc = wr_brep_solid_ps(&out, solid, &body);
  int attgeo_999 = 0, checks = 0;
  for (const psk_call_record& c : psk_calls()) {
    attgeo_999 += c.routine == "ATTGEO" && c.error == 999;
    checks += c.routine == "CHCKEN";
  }
  EXPECT_EQ(attgeo_999, 0);
  EXPECT_GE(checks, 1);
  ASSERT_EQ(rc, 0) << log.str();
  ASSERT_GT(body, 0);
  for (const int code : {PSK_CHECK_VERTEX_NOT_ON_CURVE, PSK_CHECK_VERTEX_NOT_ON_SURFACE,
                         PSK_CHECK_EDGE_NOT_ON_SURFACE})
    EXPECT_FALSE(log.has("CHCKEN error " + std::to_string(code))) << code << log.str();
  EXPECT_FALSE(log.has("Unsuccessful result for healing process")) << log.str();
  const double v = clean_volume;
  EXPECT_NEAR(volume_mm3(body), v, c.rel * v);
  free_gco_block(&out);
}

INSTANTIATE_TEST_SUITE_P(
    OffByOneMillionth, healed_psurface_solids,
    ::testing::Values(
        off_solid{"cylinder", solidfix::add_cylinder_solid, fixe2e::build_psurface_cylinder,
                  2 * 2.01e-6 / 1.25 + 2.01e-6 / 2.5 + 1e-6},
        off_solid{"rounded_block", solidfix::add_rounded_block, fixe2e::build_rounded_block,
                  2.01e-6 / 3 + 2.01e-6 / 2 + 2.01e-6 / 1.5 + 1e-6},
        // Section radius 0.5 and ends 2e-6 off over a centre line of some 7.7.
        off_solid{"pipe_run", solidfix::add_pipe_run, fixe2e::build_pipe_run,
                  2 * 1.01e-6 / 0.5 + 2 * 2.01e-6 / 7.7 + 1e-6}),
    [](const ::testing::TestParamInfo<off_solid>& i) { return std::string(i.param.name); });

}  // namespace
