// A face's geometry as an assembly: a cube's planar face gives one wire body per edge and no
// sheet, a cylinder's side its surface as a sheet beside its edge wires; each wire's vertices
// sampled against the face's own corners; interface parameters as before; a failed assembly.

#include "parasolid/bridge/face_wire_ps.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/records/face.h"
#include "gco/slot_access.h"
#include "parasolid/bridge/entity_properties.h"
#include "parasolid/bridge/ps_interface.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "platform/parasolid/tokens.h"
#include "support/solid_fixtures.h"
#include "testsupport/run_log_capture.h"

namespace {

struct face_wire : ::testing::Test {
  testsupport::run_log_capture log;
  gco_block blk{};
  gco_block* block = &blk;
  void SetUp() override {
    ps_bridge_options = ps_bridge_options_rec{};
    run_status = run_status_rec{};
    reset_ps_interface_state();
    reset_entity_property_state();
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  }
  void TearDown() override {
    free_gco_block(block);
    psk_clear_faults();
    psk_stop_session();
    ps_bridge_options = ps_bridge_options_rec{};
    run_status = run_status_rec{};
  }
  // Bodies of the assembly's instances, in order, with their types.
  static std::vector<std::pair<int, int>> members(int assembly) {
    std::vector<std::pair<int, int>> r;
    for (const psk_call_record& c : psk_calls())
      if (c.routine == "CREINS" && c.error == 0) {
        int part = 0, a = 0;
        if (std::sscanf(c.args.c_str(), "assembly %d part %d", &a, &part) == 2 && a == assembly) {
          int type = 0;
          EXPECT_EQ(PK_BODY_ask_type(part, &type), 0);
          r.push_back({part, type});
        }
      }
    return r;
  }
  // A wire body's two vertex positions in model units, sorted.
  static std::vector<std::array<double, 3>> wire_ends(int body) {
    const std::vector<int> verts = fx_list_items([&] {
      const int cls = 5001;
      int list = 0, n = 0, ifail = 0;
      IDCOEN(&body, &cls, &list, &n, &ifail);
      return list;
    }());
    std::vector<std::array<double, 3>> r;
    for (int v : verts) {
      int point = 0, ifail = 0;
      IDPOFV(&v, &point, &ifail);
      double xyz[3];
      OUTPOI(&point, xyz, &ifail);
      EXPECT_EQ(ifail, 0);
      r.push_back({xyz[0] * ps_length_scale, xyz[1] * ps_length_scale, xyz[2] * ps_length_scale});
    }
    return r;
  }
};

TEST_F(face_wire, a_planar_face_gives_one_wire_per_edge_and_no_sheet) {
  const solidfix::solid_fixture cube = solidfix::add_cube(block, 2.0);
  ASSERT_GE(cube.solid, 0);
  const std::string params_before = psk_session_report();
  for (int fid : cube.faces) {
    SCOPED_TRACE(fid);
    psk_clear_calls();
    int assy = 0;
    ASSERT_EQ(create_face_wire_assembly_ps(block, fid, &assy), 0);
    ASSERT_GT(assy, 0);
    const auto m = members(assy);
    ASSERT_EQ(m.size(), 4u) << psk_call_log_text();
    // The edge wires' ends are the face's four corners, each met by two wires.
    const gco::face* f = gco_record_of<gco::face>(block, fid, GCO_FACE);
    std::set<std::array<long, 3>> corners;
    std::multiset<std::array<long, 3>> ends;
    for (const auto& [body, type] : m) {
      EXPECT_EQ(type, 5604);
      const auto e = wire_ends(body);
      ASSERT_EQ(e.size(), 2u);
      for (const auto& p : e) {
        for (double c : p) EXPECT_NEAR(std::fabs(c - 1.0), 1.0, 1e-9);  // 0 or 2
        ends.insert({std::lround(p[0]), std::lround(p[1]), std::lround(p[2])});
        corners.insert({std::lround(p[0]), std::lround(p[1]), std::lround(p[2])});
      }
    }
    EXPECT_EQ(corners.size(), 4u);
    for (const auto& c : corners) EXPECT_EQ(ends.count(c), 2u);
    // The corners span a plane of the cube: one coordinate is shared by all four.
    int shared = 0;
    for (int k = 0; k < 3; ++k) {
      std::set<long> v;
      for (const auto& c : corners) v.insert(c[static_cast<size_t>(k)]);
      shared += v.size() == 1 ? 1 : 0;
    }
    EXPECT_EQ(shared, 1);
    (void)f;
  }
  EXPECT_EQ(psk_session_report(), params_before);
  EXPECT_EQ(run_status.write_status, 0);
}

TEST_F(face_wire, a_curved_face_gives_its_surface_as_a_sheet_and_its_edges) {
  const solidfix::solid_fixture cyl =
      solidfix::add_cylinder_solid(block, solidfix::surface_form::analytic);
  ASSERT_GE(cyl.solid, 0);
  ps_bridge_options.nocheck = 0;
  for (int fid : cyl.faces) {
    const gco::face* f = gco_record_of<gco::face>(block, fid, GCO_FACE);
    if (gco_slot_type(block, f->surfid) == GCO_PLANE) continue;
    psk_clear_calls();
    int assy = 0;
    ASSERT_EQ(create_face_wire_assembly_ps(block, fid, &assy), 0);
    const auto m = members(assy);
    int edges = 0;
    for (int k = 0; k < face_edge_use_count(f); ++k) edges += f->edgeptr[k] > 0 ? 1 : 0;
    ASSERT_EQ(m.size(), static_cast<size_t>(1 + edges)) << psk_call_log_text();
    EXPECT_EQ(m[0].second, 5602);
    for (size_t k = 1; k < m.size(); ++k) {
      EXPECT_EQ(m[k].second, 5604);
      // Ring and seam vertices lie on the cylinder: radius 1.25 about (0.4, -0.3).
      for (const auto& p : wire_ends(m[k].first))
        EXPECT_NEAR(std::hypot(p[0] - 0.4, p[1] + 0.3), 1.25, 1e-9);
    }
  }
}

TEST_F(face_wire, no_assembly_no_members) {
  const solidfix::solid_fixture cube = solidfix::add_cube(block, 1.0);
  const std::string before = psk_session_report();
  ASSERT_EQ(psk_fault("CREASS", 1, 9001, 0, 0), 0);
  int assy = 0;
  EXPECT_EQ(create_face_wire_assembly_ps(block, cube.faces[0], &assy), -1);
  EXPECT_EQ(assy, -1);
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_NE(log.str().find("  Error creating assembly when processing face " +
                           std::to_string(cube.faces[0]) + " as wire body\n"),
            std::string::npos);
  EXPECT_EQ(psk_session_report(), before);
  // A failed edge curve ends its loop's edges only: the assembly stays with fewer members.
  psk_clear_faults();
  ASSERT_EQ(psk_fault("CRTOBY", 2, 9001, 0, 0), 0);
  run_status.write_status = 0;
  psk_clear_calls();
  EXPECT_EQ(create_face_wire_assembly_ps(block, cube.faces[0], &assy), 0);
  EXPECT_EQ(members(assy).size(), 1u);
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_NE(log.str().find("CRTOBY error 9001 ret code 0\n"), std::string::npos);
}

}  // namespace
