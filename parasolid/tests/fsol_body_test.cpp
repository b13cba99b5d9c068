// A facetted solid through the kernel: massaged, built as planar faces and written as one
// solid body; face by face with split_brep; the run log says what the massage returned.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "fsol_fixtures.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/typed_attributes.h"
#include "geometry/geometry_services_install.h"
#include "parasolid/bridge/attributes_ps.h"
#include "parasolid/bridge/entity_properties.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/builder/fsol_body.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "support/fresh_run.h"
#include "testsupport/run_log_capture.h"

namespace {

// Runs a facetted solid through isolated_fsol_to_ps inside a fresh kernel session per test. SetUp
// resets the bridge state and options before starting the session, make fills the slot, and each
// test then checks the return code, the body count, the captured log or the record. TearDown stops
// the session and releases what the slot owns.
struct fsol_body : ::testing::Test {
  testsupport::run_log_capture* log = nullptr;
  gco_slot slot;
  void SetUp() override {
    freshrun::reset_run();
    log = new testsupport::run_log_capture;
    install_geometry_layer_services();
    reset_ps_interface_state();
    reset_ps_attribute_state();
    reset_entity_property_state();
    ps_bridge_options = ps_bridge_options_rec{};
    progress_log.errors = progress_log.info = progress_log.writeents = 1;
    // A fatal failure here skips the test body, but gtest still runs TearDown.
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  }
  void TearDown() override {
    psk_clear_faults();
    psk_stop_session();
    reset_ps_interface_state();
    reset_ps_attribute_state();
    reset_entity_property_state();
    ps_bridge_options = ps_bridge_options_rec{};
    gco::fsol* f = static_cast<gco::fsol*>(slot.record);
    free_fsol(&f);
    free_entity_header(&slot.header);
    free_attributes(&slot.attrs);
    delete log;
  }
  // Call once per test: a second call would overwrite the header and record pointers, and TearDown
  // frees just the ones the slot holds last.
  void make(const fsol_mesh& m) {
    slot.id = 41;
    slot.header = create_entity_header(600, GCO_FSOL, 3, 'm', 'y', 'y', 'n');
    slot.record = fsolfix::make_record(m);
  }
  // Counts through a kernel list, which is deleted here because just its length is needed. A
  // failed query gives -1, which no real count can equal.
  int faces_of(int body) {
    int cls = 5004, list = 0, n = 0, err = 0;
    IDCOEN(&body, &cls, &list, &n, &err);
    if (err) return -1;
    DELENT(&list, &err);
    return n;
  }
};

TEST_F(fsol_body, MassagedCubeBecomesOneSolidBody) {
  fsol_mesh m = fsolfix::make_mesh(fsolfix::cube_points(10.0), fsolfix::cube_facets());
  // Lifts corner 6 from z = 10 to 10.0002, off the top plane but still on x = 10 and y = 10.
  // make_mesh has already computed the normals, so they remain those of the exact cube.
  m.pts[3 * 6 + 2] += 2e-4;
  make(m);
  int count = 0;
  std::vector<int> bodies;
  ASSERT_EQ(isolated_fsol_to_ps(&slot, &count, &bodies), 0) << log->str();
  // Fatal, because bodies[0] is read next.
  ASSERT_EQ(count, 1);
  EXPECT_EQ(faces_of(bodies[0]), 6);
  const int one = 1, sel = 14002;
  const double acc = 0.99;
  int l[5] = {0, 0, 0, 0, 0}, err = 0;
  MASSPR(&one, &bodies[0], &sel, &acc, &l[0], &l[1], &l[2], &l[3], &l[4], &err);
  ASSERT_EQ(err, 0);
  double v = 0.0;
  GTRLLI(&l[1], &one, &one, &v, &err);
  // A 10 mm cube is 1e-6 cubic metres, and times 1e9 that is 1000 cubic millimetres.
  EXPECT_NEAR(v * 1e9, 1000.0, 1e-6);  // the kernel works in metres
  EXPECT_TRUE(log->has("Solid massage process returns 0\n"));
  // The massage put the corner back on its three planes in the record itself.
  EXPECT_DOUBLE_EQ(static_cast<gco::fsol*>(slot.record)->points[3 * 6 + 2], 10.0);
  EXPECT_EQ(ps_bridge_options.heal, 0);
}

TEST_F(fsol_body, NoFixWritesFacetsAsTheyAreAndSplitBrepGivesFaces) {
  make(fsolfix::make_mesh(fsolfix::cube_points(10.0), fsolfix::cube_facets()));
  ps_bridge_options.fsol_fix = 0;
  ps_bridge_options.split_brep = 1;
  ps_bridge_options.heal = 1;
  int count = 0;
  std::vector<int> bodies;
  EXPECT_EQ(isolated_fsol_to_ps(&slot, &count, &bodies), 0) << log->str();
  EXPECT_GE(count, 1);
  EXPECT_FALSE(log->has("Solid massage process returns"));
  // The caller's heal setting must survive the conversion.
  EXPECT_EQ(ps_bridge_options.heal, 1);
}

// Points followed by vertex normals ("CGR" layout) with a short edge: merging it would move
// the last normal into a position's slot, so the solid goes to the kernel as it is.
TEST_F(fsol_body, PointsWithNormalsAreNotMassaged) {
  fsol_mesh m = fsolfix::ten_point_solid();
  // Facet loops index points 0 to 9, so the normals appended as 10 to 19 belong to no loop.
  for (int p = 0; p < 10; ++p) m.pts.insert(m.pts.end(), {0.0, 0.0, 1.0});
  make(m);
  gco_block view = fixed_block_view(&slot, 1, 1);
  ASSERT_EQ(add_text_attribute_u(&view, 0, FSOL_ATTR_CGR_FLAG, "CGR_FLAG", "CGR"), 0);
  int count = 0;
  std::vector<int> bodies;
  isolated_fsol_to_ps(&slot, &count, &bodies);
  EXPECT_TRUE(log->has("Solid massage process returns -1\n"));
  const gco::fsol* f = static_cast<gco::fsol*>(slot.record);
  // Fatal, since the loop below reads up to index 59 of points.
  ASSERT_EQ(f->npts, 20);
  // Point 3 lies about 3.2e-5 from corner 7, so a merge would show up here.
  EXPECT_EQ(f->points[3 * 3 + 2], 10 - 3e-5);
  for (int p = 10; p < 20; ++p) EXPECT_EQ(f->points[3 * p + 2], 1.0);
}

TEST_F(fsol_body, UnbuildableFacetsFail) {
  std::vector<fsolfix::loops_t> f = fsolfix::cube_facets();
  // Edge 0-1 already joins the bottom and front faces, so this triangle makes a third face on it;
  // the same happens at 1-2.
  f.push_back({{0, 1, 2}});
  make(fsolfix::make_mesh(fsolfix::cube_points(10.0), f));
  ps_bridge_options.fsol_fix = 0;
  int count = 0;
  std::vector<int> bodies;
  EXPECT_EQ(isolated_fsol_to_ps(&slot, &count, &bodies), -1);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(log->has("Edge with 3 faces\n"));
}

}  // namespace
