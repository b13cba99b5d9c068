// Which pieces of a split a surface split keeps: boxes and cylinders cut by the kernel's
// plane section, sorted against the GCO plane (given as the plane, a face on it or an open
// solid of that face), pieces decided by their edges' curves, pieces that cannot be decided.
// Kernel lengths are metres, the GCO model millimetres; slot ids differ from gco ids.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/bsolid.h"
#include "gco/records/cylinder.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "geometry/geometry_services_install.h"
#include "geometry/surfaces/surface_range.h"
#include "parasolid/bridge/ps_interface.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "platform/parasolid/tokens.h"
#include "programs/kestrow/split_bodies.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "testsupport/run_log_capture.h"

namespace {

std::array<double, 6> box_of(int body) {
  std::array<double, 6> b{};
  int err = 0;
  ENBXEN(&body, b.data(), &err);
  EXPECT_EQ(err, 0);
  return b;
}

// The kernel's section of a body by the plane through p with normal n: {front, back}.
std::array<std::vector<int>, 2> section(int body, std::array<double, 3> p, std::array<double, 3> n) {
  int plane = 0, err = 0;
  CRPLSU(p.data(), n.data(), &plane, &err);
  EXPECT_EQ(err, 0);
  const int targets = fx_tag_list({body});
  int front = 0, nfront = 0, back = 0, nback = 0;
  SECTBY(&targets, &plane, &front, &nfront, &back, &nback, &err);
  EXPECT_EQ(err, 0);
  return {fx_list_items(front), fx_list_items(back)};
}

struct fresh_state {
  fresh_state() { freshrun::reset_run(); }
};

struct split_bodies : ::testing::Test {
  fresh_state fresh;  // before the capture: it resets the log
  testsupport::run_log_capture log;
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  void SetUp() override {
    install_geometry_layer_services();
    ps_length_scale = 1000.0;
    progress_log.errors = 1;
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
    // Filler slots, so that gco ids and slot ids both differ from 0-based counts.
    facefix::add_entity(b, GCO_PLANE, 'n', create_plane(-1));
  }
  void TearDown() override {
    psk_clear_faults();
    psk_stop_session();
    ps_length_scale = 1000.0;
  }
  // A GCO plane through z0 (mm) with normal (0, 0, nz); its gco id.
  int z_plane(double z0, double nz) {
    const double org[3] = {0, 0, z0}, u[3] = {1, 0, 0}, v[3] = {0, nz, 0};
    return facefix::add_entity(b, GCO_PLANE, 'n', create_plane(2500, 0, 0, nz, -nz * z0, org, u, v));
  }
  int x_plane(double x0, double nx) {
    const double org[3] = {x0, 0, 0}, u[3] = {0, 1, 0}, v[3] = {0, 0, nx};
    return facefix::add_entity(b, GCO_PLANE, 'n', create_plane(2500, nx, 0, 0, -nx * x0, org, u, v));
  }
  int face_on(int surface) {
    gco::face* f = create_face(-1);
    f->surfid = surface;
    return facefix::add_entity(b, GCO_FACE, 'n', f);
  }
  int open_solid_of(int face) {
    const int32_t nfaces[1] = {1}, ids[1] = {face};
    return facefix::add_entity(b, GCO_OSOLID, 'n', create_bsolid(2400, 0, 1, nfaces, ids));
  }
};

}  // namespace

TEST_F(split_bodies, a_box_cut_by_a_plane_keeps_the_half_its_normal_names) {
  const int up = z_plane(300.0, 1.0), down = z_plane(300.0, -1.0);
  const int up_face = face_on(up), down_solid = open_solid_of(face_on(down));
  struct row {
    int entity, op;
    bool keeps_upper;
  } rows[] = {{up, 4, true},           {up, 5, false},        {down, 4, false},
              {down, 5, true},         {up_face, 4, true},    {up_face, 5, false},
              {down_solid, 4, false},  {down_solid, 5, true}};
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << "entity " << r.entity << " op " << r.op);
    const fx_body box = fx_box({0, 0, 0}, {1, 2, 1});
    const auto halves = section(box.body, {0, 0, 0.3}, {0, 0, 1});
    ASSERT_EQ(halves[0].size(), 1u);
    ASSERT_EQ(halves[1].size(), 1u);
    // The lower half first, so that the order shows through.
    const int pieces[2] = {halves[1][0], halves[0][0]};
    std::vector<int> kept, discarded;
    ASSERT_EQ(identify_split_bodies_ps(r.op, pieces, 2, b, r.entity, &kept, &discarded), 0) << log.str();
    ASSERT_EQ(kept.size(), 1u);
    ASSERT_EQ(discarded.size(), 1u);
    const auto k = box_of(kept[0]);
    EXPECT_NEAR(k[2], r.keeps_upper ? 0.3 : 0.0, 1e-9);
    EXPECT_NEAR(k[5], r.keeps_upper ? 1.0 : 0.3, 1e-9);
    EXPECT_EQ(discarded[0], r.keeps_upper ? pieces[0] : pieces[1]);
  }
}

TEST_F(split_bodies, ring_edges_and_arcs_that_start_on_the_surface_decide_their_piece) {
  // Across the axis: ring edges, each on its own vertex, read by their centres.
  {
    const int plane = z_plane(200.0, 1.0);
    const fx_body cyl = fx_cylinder(0.5, 0.6);
    const auto halves = section(cyl.body, {0, 0, 0.2}, {0, 0, 1});
    ASSERT_EQ(halves[0].size(), 1u);
    ASSERT_EQ(halves[1].size(), 1u);
    const int pieces[2] = {halves[0][0], halves[1][0]};
    std::vector<int> kept, discarded;
    ASSERT_EQ(identify_split_bodies_ps(5, pieces, 2, b, plane, &kept, &discarded), 0) << log.str();
    ASSERT_EQ(kept, std::vector<int>{pieces[1]});
    EXPECT_NEAR(box_of(kept[0])[5], 0.2, 1e-9);
  }
  // Along the axis: every vertex lies on the plane; only the arcs between them leave it.
  {
    const int plane = x_plane(0.0, 1.0);
    const fx_body cyl = fx_cylinder(0.5, 0.6);
    const auto halves = section(cyl.body, {0, 0, 0}, {1, 0, 0});
    ASSERT_EQ(halves[0].size(), 1u);
    ASSERT_EQ(halves[1].size(), 1u);
    const int pieces[2] = {halves[1][0], halves[0][0]};
    std::vector<int> kept, discarded;
    psk_clear_calls();
    ASSERT_EQ(identify_split_bodies_ps(4, pieces, 2, b, plane, &kept, &discarded), 0) << log.str();
    ASSERT_EQ(kept, std::vector<int>{pieces[1]});
    EXPECT_NEAR(box_of(kept[0])[0], 0.0, 1e-9);
    EXPECT_NEAR(box_of(kept[0])[3], 0.5, 1e-9);
    int polylines = 0;
    for (const psk_call_record& c : psk_calls()) polylines += c.routine == "OUCOCU";
    EXPECT_GE(polylines, 2);
  }
}

TEST_F(split_bodies, pieces_that_cannot_be_decided) {
  const int plane = z_plane(0.0, 1.0);
  // A sheet in the plane: vertices and edges on it, its box on it; with the box refused it
  // stays undecided.
  auto sheet = [] { return fx_square_sheet(0.5).body; };
  const int upper = fx_box({0, 0, 0}, {1, 1, 1}).body;
  const int lower = fx_box({0, 0, -1}, {1, 1, 0}).body;
  const int lower2 = fx_box({2, 0, -1}, {3, 1, 0}).body;
  struct row {
    int op;
    std::vector<int> pieces;
    int result;
    std::vector<int> kept_at;  // indexes into pieces
  } rows[] = {
      {4, {upper, 0}, 0, {0}},                 // the other piece is discarded
      {5, {0, upper}, 0, {0}},                 // the other piece is kept
      {4, {upper, lower, 0}, -1, {}},          // one kept, one discarded, one undecided
      {4, {lower, 0, lower2}, 0, {1}},         // all but the undecided one discarded
  };
  for (row& r : rows) {
    SCOPED_TRACE(testing::Message() << "op " << r.op << " pieces " << r.pieces.size());
    for (int& p : r.pieces)
      if (p == 0) p = sheet();
    psk_clear_faults();
    ASSERT_EQ(psk_fault("ENBXEN", 1, 9003, 0, 1), 0);
    std::vector<int> kept, discarded;
    testsupport::run_log_capture here;
    const int got = identify_split_bodies_ps(r.op, r.pieces.data(), static_cast<int>(r.pieces.size()),
                                             b, plane, &kept, &discarded);
    EXPECT_EQ(got, r.result);
    if (r.result != 0) {
      EXPECT_TRUE(here.has("Error in split - required body not identified\n")) << here.str();
      continue;
    }
    std::vector<int> want;
    for (int i : r.kept_at) want.push_back(r.pieces[static_cast<size_t>(i)]);
    EXPECT_EQ(kept, want);
    EXPECT_EQ(kept.size() + discarded.size(), r.pieces.size());
    EXPECT_TRUE(here.has("Error 9003 in box calcs for surface split result\n")) << here.str();
  }
}

TEST_F(split_bodies, a_piece_without_edges_fails_the_split) {
  const int plane = z_plane(0.0, 1.0);
  const int pieces[2] = {fx_box({0, 0, 0}, {1, 1, 1}).body, fx_minimum({0, 0, -1}).body};
  std::vector<int> kept, discarded;
  EXPECT_EQ(identify_split_bodies_ps(4, pieces, 2, b, plane, &kept, &discarded), -1);
  EXPECT_TRUE(log.has("Error in split - body edges not available\n")) << log.str();
}

TEST_F(split_bodies, windows_of_planes_and_other_surfaces) {
  const int plane = z_plane(5.0, 1.0);
  double w[4];
  split_surface_window(b, plane, w);
  EXPECT_EQ(std::vector<double>(w, w + 4), (std::vector<double>{-10000, -10000, 10000, 10000}));
  const double at[3] = {0, 0, 0};
  const int cyl = facefix::add_entity(b, GCO_CYLINDER, 'n', create_cylinder(3002, 10.0, at));
  double box[4];
  get_surface_param_box(b, cyl, box);
  split_surface_window(b, cyl, w);
  for (int k = 0; k < 2; ++k) {
    const double len = box[k + 2] - box[k];
    EXPECT_DOUBLE_EQ(w[k], box[k] - 1e-5 * len);
    EXPECT_DOUBLE_EQ(w[k + 2], box[k + 2] + 1e-5 * len);
  }
}
