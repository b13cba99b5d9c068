// GCO solids through the solid writer (with and without face preparation) and back through
// the body reader: each comes back as one closed B-rep solid whose topology checks silently,
// which the oracle finds valid, and whose area, volume and mass properties are the source's.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <BRepPrimAPI_MakeSphere.hxx>
#include <TopExp_Explorer.hxx>

#include "brep/check/edge_merge.h"
#include "brep/check/topology_check.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "parasolid/bridge/attributes_ps.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/bridge/solid_ps.h"
#include "parasolid/reader/body_rd.h"
#include "parasolid/tests/reader_support.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "support/occt_brep.h"
#include "support/sample_parts.h"
#include "support/solid_fixtures.h"
#include "testsupport/run_log_capture.h"

namespace {

// A solid read back, its topology checked silently, as an Open CASCADE shape the oracle
// finds valid; null when the shape could not be made.
TopoDS_Shape checked_shape(gco_block* blk, int solid) {
  {
    testsupport::run_log_capture tlog;
    EXPECT_EQ(check_brep_topology(blk, solid), 0) << tlog.str();
    EXPECT_EQ(tlog.str(), "");
  }
  TopoDS_Shape back;
  std::string why;
  EXPECT_EQ(occtbrep::to_occt_shape(blk, solid, 1e-7, &back, &why), 0) << why;
  if (!back.IsNull()) {
    EXPECT_TRUE(occtbrep::occt_valid(back));
  }
  return back;
}


struct BodyRoundTrip : ::testing::Test {
  void SetUp() override {
    freshrun::reset_run();
    reset_masks();
    reset_ps_interface_state();
    reset_ps_attribute_state();
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  }
  void TearDown() override {
    psk_clear_faults();
    psk_stop_session();
    reset_ps_attribute_state();
    reset_ps_interface_state();
    reset_masks();
    freshrun::reset_run();
  }
};

TEST_F(BodyRoundTrip, SolidFixturesComeBackAsTheSolidsTheyWere) {
  std::vector<solidfix::named_solid> all = solidfix::all_solid_fixtures();
  all.push_back({"cube", [](gco_block* b, solidfix::surface_form) { return solidfix::add_cube(b, 2.0); },
                 solidfix::surface_form::analytic, 8.0, 0});
  // Each also with face preparation, which takes the seams out of faces that fill their
  // surface's period (but a ball's, its face's only edge).
  for (const bool prep : {false, true})
    for (const solidfix::named_solid& ns : all) [&] {
      SCOPED_TRACE(std::string(ns.name) + (prep ? " with brep_prep" : ""));
      ps_bridge_options.mprops_code = 11295;
      ps_bridge_options.brep_prep_code = prep ? 0 : 1111;
      facefix::fixture_block fb;
      const solidfix::solid_fixture src = ns.build(&fb.b, ns.form);
      ASSERT_GE(src.solid, 0);
      TopoDS_Shape src_shape;
      ASSERT_EQ(occtbrep::to_occt_shape(&fb.b, src.solid, 1e-7, &src_shape), 0);
      const double src_area = occtbrep::occt_area(src_shape);
      int body = -1;
      {
        testsupport::run_log_capture wlog;
        ASSERT_EQ(wr_brep_solid_ps(&fb.b, src.solid, &body), 0) << wlog.str();
      }
      ASSERT_GT(body, 0);
      rdtest::read_slots rs(6000, 3);
      int mergen = 0;
      testsupport::run_log_capture log;
      ASSERT_EQ(RD_ps_body(body, rs.data(), 6000, &rs.top, &mergen), 0) << log.str();
      std::vector<int> solids;
      for (int id = 3; id < rs.top; ++id) {
        const gco_slot& s = rs.at(id);
        if (s.header && s.record && s.id >= 0 &&
            (s.header->type == GCO_BSOLID || s.header->type == GCO_OSOLID))
          solids.push_back(id);
      }
      ASSERT_EQ(solids.size(), 1u) << log.str();
      const int solid = solids[0];
      EXPECT_EQ(rs.at(solid).header->type, GCO_BSOLID);
      EXPECT_EQ(rs.at(solid).id, body);
      const auto* bs = static_cast<const gco::bsolid*>(rs.at(solid).record);
      EXPECT_EQ(bs->nshells, 1);
      EXPECT_GE(bsolid_face_count(bs), static_cast<int>(src.faces.size()));
      gco_block blk = rs.block();
      const TopoDS_Shape back = checked_shape(&blk, solid);
      ASSERT_FALSE(back.IsNull());
      EXPECT_NEAR(occtbrep::occt_area(back), src_area, 1e-6 * src_area);
      EXPECT_NEAR(occtbrep::occt_volume(back), ns.volume, 1e-6 * ns.volume);
      int index = -1;
      ASSERT_EQ(find_attr_by_code(&blk, solid, 80001, &index), 0);
      double mp[5];
      int n = 5;
      ASSERT_EQ(get_attr_doubles(&blk, solid, index, &n, mp), 0);
      EXPECT_NEAR(mp[0], ns.volume, 1e-3 * ns.volume) << log.str();
      EXPECT_NEAR(mp[1], src_area, 1e-3 * src_area);
    }();
}

// A cube of side a at corner t appended to the block, facing in when `inward`; its slots
// are moved onto `solid`'s record as one more shell and its own solid slot emptied.
void add_cube_shell(gco_block* b, int solid, double a, const double t[3], bool inward) {
  const int from = b->count;
  const solidfix::solid_fixture c = solidfix::add_cube(b, a);
  ASSERT_GE(c.solid, 0);
  for (int id = from; id < b->count; ++id) {
    gco_slot& sl = b->slots[id];
    if (!sl.header || !sl.record) continue;
    switch (sl.header->type) {
      case GCO_VERTEX:
        for (int k = 0; k < 3; ++k) static_cast<gco::vertex*>(sl.record)->org[k] += t[k];
        break;
      case GCO_STRING: {
        auto* st = static_cast<gco::string*>(sl.record);
        for (int q = 0; q < st->nsections; ++q)
          for (int p = 0; p < st->sections[q].npoints; ++p)
            for (int k = 0; k < 3; ++k) st->sections[q].points[3 * p + k] += t[k];
        break;
      }
      case GCO_PLANE: {
        auto* pl = static_cast<gco::plane*>(sl.record);
        for (int k = 0; k < 3; ++k) pl->org[k] += t[k];
        pl->d = -(pl->a * pl->org[0] + pl->b * pl->org[1] + pl->c * pl->org[2]);
        break;
      }
      case GCO_FACE: {
        auto* f = static_cast<gco::face*>(sl.record);
        f->solid = solid;
        if (inward) f->dirn = -f->dirn;
        break;
      }
      default:
        break;
    }
  }
  auto* s = static_cast<gco::bsolid*>(b->slots[solid].record);
  const int old = bsolid_face_count(s);
  auto* nf = new int32_t[static_cast<size_t>(s->nshells) + 1];
  auto* ids = new int32_t[static_cast<size_t>(old) + c.faces.size()];
  std::copy(s->nfaces, s->nfaces + s->nshells, nf);
  nf[s->nshells] = static_cast<int32_t>(c.faces.size());
  std::copy(s->faceid, s->faceid + old, ids);
  std::copy(c.faces.begin(), c.faces.end(), ids + old);
  delete[] s->nfaces;
  delete[] s->faceid;
  s->nfaces = nf;
  s->faceid = ids;
  ++s->nshells;
  auto* cs = static_cast<gco::bsolid*>(b->slots[c.solid].record);
  free_bsolid(&cs);
  b->slots[c.solid].record = nullptr;
  b->slots[c.solid].header->type = 0;
}

// Several shells in one solid region: an outer shell with two voids gives one solid of
// three shells, the voids' faces after the outer ones; two outer shells give two solids,
// both with the region's mass properties, after the "inconsistent shells" errors.
TEST_F(BodyRoundTrip, ShellsOfOneRegion) {
  struct row {
    const char* name;
    bool voids;
    size_t solids;
    int shells;
    double volume;  // of each solid read
    double region_volume;
  };
  const row rows[] = {{"outer and two voids", true, 1, 3, 62.0, 62.0},
                      {"two outer shells", false, 2, 1, 1.0, 2.0}};
  for (const row& r : rows) [&] {
    SCOPED_TRACE(r.name);
    ps_bridge_options.mprops_code = 11295;
    facefix::fixture_block fb;
    const solidfix::solid_fixture outer = solidfix::add_cube(&fb.b, r.voids ? 4.0 : 1.0);
    ASSERT_GE(outer.solid, 0);
    if (r.voids) {
      const double t1[3] = {0.5, 0.5, 0.5}, t2[3] = {2.5, 2.5, 2.5};
      add_cube_shell(&fb.b, outer.solid, 1.0, t1, true);
      add_cube_shell(&fb.b, outer.solid, 1.0, t2, true);
    } else {
      const double t[3] = {3.0, 0.0, 0.0};
      add_cube_shell(&fb.b, outer.solid, 1.0, t, false);
    }
    int body = -1;
    {
      testsupport::run_log_capture wlog;
      ASSERT_EQ(wr_brep_solid_ps(&fb.b, outer.solid, &body), 0) << wlog.str();
    }
    rdtest::read_slots rs(2000, 3);
    int mergen = 0;
    testsupport::run_log_capture log;
    progress_log.debug = 1;
    ASSERT_EQ(RD_ps_body(body, rs.data(), 2000, &rs.top, &mergen), 0) << log.str();
    std::vector<int> solids;
    for (int id = 3; id < rs.top; ++id) {
      const gco_slot& s = rs.at(id);
      if (s.header && s.record && s.id >= 0 && s.header->type == GCO_BSOLID) solids.push_back(id);
    }
    ASSERT_EQ(solids.size(), r.solids) << log.str();
    EXPECT_EQ(log.has("ERROR : inconsistent shells in region "), !r.voids) << log.str();
    gco_block blk = rs.block();
    for (int solid : solids) {
      const auto* bs = static_cast<const gco::bsolid*>(rs.at(solid).record);
      EXPECT_EQ(bs->nshells, r.shells);
      TopoDS_Shape back;
      std::string why;
      ASSERT_EQ(occtbrep::to_occt_shape(&blk, solid, 1e-7, &back, &why), 0) << why;
      EXPECT_TRUE(occtbrep::occt_valid(back));
      EXPECT_NEAR(occtbrep::occt_volume(back), r.volume, 1e-6 * r.volume);
      int index = -1;
      ASSERT_EQ(find_attr_by_code(&blk, solid, 80001, &index), 0);
      double mp[5];
      int n = 5;
      ASSERT_EQ(get_attr_doubles(&blk, solid, index, &n, mp), 0);
      EXPECT_NEAR(mp[0], r.region_volume, 1e-3 * r.region_volume);
    }
  }();
}

// What a solid written and read back gives: Open CASCADE's area and volume of the solid
// read and the kernel's mass properties stored on it; ok once all of it was had.
struct read_back {
  double area = 0, volume = 0, mass_volume = 0, mass_area = 0, mass_centre[3] = {0, 0, 0};
  bool ok = false;
};

// The solid at src through the writer and the body reader: one closed B-rep solid comes back
// whose topology checks silently and which the oracle finds valid.
void write_and_read_back(gco_block* b, int src, read_back* out) {
  int body = -1;
  {
    testsupport::run_log_capture wlog;
    ASSERT_EQ(wr_brep_solid_ps(b, src, &body), 0) << wlog.str();
  }
  rdtest::read_slots rs(20000, 3);
  int mergen = 0;
  testsupport::run_log_capture log;
  ASSERT_EQ(RD_ps_body(body, rs.data(), 20000, &rs.top, &mergen), 0) << log.str();
  std::vector<int> solids;
  for (int id = 3; id < rs.top; ++id) {
    const gco_slot& s = rs.at(id);
    if (s.header && s.record && s.id >= 0 && (s.header->type == GCO_BSOLID || s.header->type == GCO_OSOLID))
      solids.push_back(id);
  }
  ASSERT_EQ(solids.size(), 1u) << log.str();
  const int solid = solids[0];
  EXPECT_EQ(rs.at(solid).header->type, GCO_BSOLID) << log.str();
  gco_block blk = rs.block();
  const TopoDS_Shape back = checked_shape(&blk, solid);
  ASSERT_FALSE(back.IsNull());
  out->area = occtbrep::occt_area(back);
  out->volume = occtbrep::occt_volume(back);
  int index = -1;
  ASSERT_EQ(find_attr_by_code(&blk, solid, 80001, &index), 0);
  double mp[5];
  int n = 5;
  ASSERT_EQ(get_attr_doubles(&blk, solid, index, &n, mp), 0);
  out->mass_volume = mp[0], out->mass_area = mp[1];
  for (int k = 0; k < 3; ++k) out->mass_centre[k] = mp[2 + k];
  out->ok = true;
}

// The sample models' solids through the writer and back: one closed solid each, valid by
// the oracle, with the source's area and volume and the kernel's mass properties. The
// face-by-face uv curves are fitted within 0.01 mm, which moves a volume by a few parts in
// a million. Rows that do not come back yet say why.
TEST_F(BodyRoundTrip, SampleModelsComeBack) {
  struct row {
    const char* file;
    int back;         // how many of its solids come back, from the first; -1 all
    const char* why;  // why the others do not
    bool prep = false;  // with face preparation
  };
  const row rows[] = {
      {"occ/bottle.brep", -1, nullptr},
      {"occ/Pump_Nut.brep", -1, nullptr},
      {"occ/wedge_ok.brep", -1, nullptr},
      {"occ/MAT.brep", -1, nullptr},
      {"occ/Ball.brep", -1, nullptr},
      // The second solid has B-surfaces with tangent breaks of about 1e-4 rad, which the
      // kernel refuses (129) unless the faces are prepared. The faces on its two whole-turn
      // cylinders are read as B-surfaces whose period starts inside their loops.
      {"occ/CrankArm.brep", -1, nullptr, true},
      {"step/screw.step", -1, nullptr},
  };
  for (const row& r : rows) [&] {
    SCOPED_TRACE(r.file);
    TopoDS_Shape shape;
    std::string why;
    const int rr = sampleparts::read_sample_part(r.file, &shape, &why);
    if (rr == 1) GTEST_SKIP() << why;
    ASSERT_EQ(rr, 0) << why;
    facefix::fixture_block fb;
    occtimport::imported_model model;
    ASSERT_EQ(occtimport::import_occt_shape(&fb.b, shape, &model, &why), 0) << why;
    std::vector<TopoDS_Shape> sources;
    for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next()) sources.push_back(ex.Current());
    std::vector<int> closed;
    for (int src : model.solids)
      if (fb.b.slots[src].header->type == GCO_BSOLID) closed.push_back(src);
    ASSERT_EQ(closed.size(), sources.size());
    ps_bridge_options.mprops_code = 11295;
    ps_bridge_options.brep_prep_code = r.prep ? 0 : 1111;
    const size_t back = r.back < 0 ? closed.size() : static_cast<size_t>(r.back);
    for (size_t k = 0; k < back; ++k) {
      const int src = closed[k];
      SCOPED_TRACE(src);
      const double area = occtbrep::occt_area(sources[k]);
      const double volume = std::fabs(occtbrep::occt_volume(sources[k]));
      read_back got;
      write_and_read_back(&fb.b, src, &got);
      if (!got.ok) return;
      EXPECT_NEAR(got.area, area, 1e-6 * area);
      EXPECT_NEAR(got.volume, volume, 1e-5 * volume);
      EXPECT_NEAR(got.mass_volume, volume, 1e-5 * volume);
      EXPECT_NEAR(got.mass_area, area, 1e-5 * area);
    }
  }();
}

// Balls about axes along and across the kernel's, through the writer and back: one closed
// solid each, valid by the oracle, with the ball's closed-form volume, area and centre.
// With face preparation each keeps its seam, its face's only edge; without it, the seam is
// first taken out of the face's loop, leaving a vertex loop at each pole, which on an axis
// across the kernel's lies at an ordinary point of the kernel's sphere.
TEST_F(BodyRoundTrip, BallsOfAnyAxisComeBackWhole) {
  const double r = 5.0, pi = 3.14159265358979323846, c[3] = {1, 2, 3};
  const double volume = 4.0 / 3.0 * pi * r * r * r, area = 4.0 * pi * r * r;
  for (const bool pole_loops : {false, true})
    for (const gp_Dir& axis : {gp_Dir(0, 0, 1), gp_Dir(1, 0, 0), gp_Dir(0, 1, 0), gp_Dir(1, 1, 1), gp_Dir(0.3, -0.8, 0.1)})
    [&] {
      SCOPED_TRACE(std::to_string(axis.X()) + " " + std::to_string(axis.Y()) + " " + std::to_string(axis.Z()) +
                   (pole_loops ? " pole vertex loops" : " prepared"));
      const TopoDS_Shape ball = BRepPrimAPI_MakeSphere(gp_Ax2(gp_Pnt(c[0], c[1], c[2]), axis), r).Shape();
      facefix::fixture_block fb;
      occtimport::imported_model model;
      std::string why;
      ASSERT_EQ(occtimport::import_occt_shape(&fb.b, ball, &model, &why), 0) << why;
      ASSERT_EQ(model.solids.size(), 1u);
      if (pole_loops) {
        ASSERT_EQ(model.faces.size(), 1u);
        const int face = model.faces[0].gco_id;
        const gco::face* f = gco_record_of<gco::face>(&fb.b, face, GCO_FACE);
        ASSERT_NE(f, nullptr);
        int seam = 0;
        for (int u = 0; u < f->nedges[0] && !seam; ++u)
          if (f->edgeptr[u] > 0) seam = f->edgeptr[u];
        ASSERT_GT(seam, 0);
        ASSERT_EQ(split_loop_at_double_edge(&fb.b, seam), 0);
        f = gco_record_of<gco::face>(&fb.b, face, GCO_FACE);
        ASSERT_EQ(f->ndom, 2);
        ASSERT_LT(f->edgeptr[0], 0);
        ASSERT_LT(f->edgeptr[1], 0);
      }
      ps_bridge_options.mprops_code = 11295;
      ps_bridge_options.brep_prep_code = pole_loops ? 1111 : 0;
      read_back got;
      write_and_read_back(&fb.b, model.solids[0], &got);
      if (!got.ok) return;
      EXPECT_NEAR(got.volume, volume, 1e-6 * volume);
      EXPECT_NEAR(got.area, area, 1e-6 * area);
      EXPECT_NEAR(got.mass_volume, volume, 1e-9);
      EXPECT_NEAR(got.mass_area, area, 1e-9);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(got.mass_centre[k], c[k], 1e-9);
    }();
}

}  // namespace
