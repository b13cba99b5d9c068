// The closed-solid fixtures and the Open CASCADE converter checked together: each fixture
// passes the topology check without a word, has the Euler characteristic of its genus and
// every edge used twice in opposite senses; converted, Open CASCADE finds it valid and
// measures the volume of its closed form. Open solids (one-face sheets) become valid shells.
// The fuzz seeds of the topology check are written from three of the solids.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "brep/check/topology_check.h"
#include "brep/faces/face_boundary.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/file_encoding.h"
#include "gco/file_reader.h"
#include "gco/file_writer.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/occt_brep.h"
#include "support/solid_fixtures.h"

namespace {

class SolidFixtures : public ::testing::TestWithParam<solidfix::named_solid> {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
};

struct euler_counts {
  int v = 0, e = 0, f = 0, loops = 0, shells = 0;
};

euler_counts count_topology(gco_block* b, int solid) {
  euler_counts c;
  const auto* s = static_cast<gco::bsolid*>(b->slots[solid].record);
  std::set<int> verts, edges;
  int pos = 0;
  c.shells = s->nshells;
  for (int sh = 0; sh < s->nshells; ++sh)
    for (int k = 0; k < s->nfaces[sh]; ++k) {
      const auto* f = static_cast<gco::face*>(b->slots[s->faceid[pos++]].record);
      ++c.f;
      c.loops += f->ndom;
      for (int i = 0; i < face_edge_use_count(f); ++i) {
        const int eid = f->edgeptr[i];
        if (eid < 0) verts.insert(-eid);
        if (eid <= 0) continue;
        edges.insert(eid);
        const auto* e = static_cast<gco::edge*>(b->slots[eid].record);
        verts.insert(e->vertid[0]);
        verts.insert(e->vertid[1]);
      }
    }
  c.v = (int)verts.size();
  c.e = (int)edges.size();
  return c;
}

TEST_P(SolidFixtures, TopologySoundAndOpenCascadeMeasuresTheClosedForm) {
  const solidfix::named_solid& ns = GetParam();
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  const solidfix::solid_fixture fx = ns.build(b, ns.form);
  ASSERT_GE(fx.solid, 0) << "the fixture could not be built";

  {
    testlog::captured_log log;
    EXPECT_EQ(check_brep_topology(b, fx.solid), 0);
    EXPECT_EQ(log.text(), "");
  }

  const euler_counts c = count_topology(b, fx.solid);
  EXPECT_EQ(c.v - c.e + c.f - (c.loops - c.f), 2 * (c.shells - ns.genus))
      << "V " << c.v << " E " << c.e << " F " << c.f << " L " << c.loops;

  // Each edge: two uses, of opposite senses on the solid.
  std::map<int, std::pair<int, int>> uses;  // edge: count, sum of direction x dirn
  for (int fid : fx.faces) {
    const auto* f = static_cast<gco::face*>(b->slots[fid].record);
    for (int i = 0; i < face_edge_use_count(f); ++i)
      if (f->edgeptr[i] > 0) {
        auto& u = uses[f->edgeptr[i]];
        ++u.first;
        u.second += f->direction[i] * f->dirn;
      }
  }
  for (const auto& [eid, u] : uses) {
    EXPECT_EQ(u.first, 2) << "edge " << eid;
    EXPECT_EQ(u.second, 0) << "edge " << eid;
  }

  TopoDS_Shape shape;
  std::string why;
  ASSERT_EQ(occtbrep::to_occt_shape(b, fx.solid, solidfix::kUvTol, &shape, &why), 0) << why;
  EXPECT_TRUE(occtbrep::occt_valid(shape));
  EXPECT_LT(occtbrep::occt_max_edge_tolerance(shape), 10 * solidfix::kUvTol);
  const double vol = occtbrep::occt_volume(shape);
  EXPECT_NEAR(vol, ns.volume, 1e-5 * ns.volume);
}

INSTANTIATE_TEST_SUITE_P(All, SolidFixtures, ::testing::ValuesIn(solidfix::all_solid_fixtures()),
                         [](const auto& info) { return std::string(info.param.name); });

// The seeds of the topology-check fuzz target are fixture solids written by the GCO writer.
// GCO_WRITE_FUZZ_SEEDS=1 writes them afresh into testdata; otherwise the committed seeds
// must still read back into solids that pass the check.
TEST(SolidFixtureSeeds, FuzzSeedsReadBackIntoSoundSolids) {
  reset_run_state();
  reset_options();
  reset_progress_log();
  const std::string seeds = std::string(CAD_TESTDATA_DIR) + "/fuzz/brep_topology";
  const bool regenerate = std::getenv("GCO_WRITE_FUZZ_SEEDS") != nullptr;
  struct seed {
    const char* file;
    int form;
    solidfix::solid_fixture (*build)(gco_block*);
  };
  const seed list[] = {
      {"cube.vwr", GCO_FORM_BINARY, [](gco_block* b) { return solidfix::add_cube(b, 1.0); }},
      {"cylinder.gco", GCO_FORM_TEXT,
       [](gco_block* b) {
         return solidfix::add_cylinder_solid(b, solidfix::surface_form::analytic);
       }},
      {"bored_block.vwr", GCO_FORM_BINARY,
       [](gco_block* b) {
         return solidfix::add_bored_block(b, solidfix::surface_form::analytic);
       }},
  };
  for (const seed& s : list) {
    SCOPED_TRACE(s.file);
    const std::string path = seeds + "/" + s.file;
    int solid = -1;
    if (regenerate) {
      facefix::fixture_block fb;
      solid = s.build(&fb.b).solid;
      ASSERT_GE(solid, 0);
      ASSERT_EQ(write_gco_file(path.c_str(), s.form, fb.b.slots, fb.b.count), 0);
    } else {
      facefix::fixture_block fb;
      solid = s.build(&fb.b).solid;
    }
    facefix::fixture_block rb;
    ASSERT_GT(read_gco_file(path.c_str(), &rb.b), 0);
    ASSERT_GE(solid, 0);
    ASSERT_LT(solid, rb.b.count);
    testlog::captured_log log;
    EXPECT_EQ(check_brep_topology(&rb.b, solid), 0);
    EXPECT_EQ(log.text(), "");
  }
}

// An open solid becomes a shell: the one-face sheets of closed surfaces (seams used twice,
// poles without edges), their uv curves made again.
TEST(SolidFixtureSheets, OpenSolidsBecomeValidShells) {
  using facefix::closed_kind;
  for (closed_kind kind : {closed_kind::cylinder, closed_kind::cone, closed_kind::sphere,
                           closed_kind::torus, closed_kind::nurbs_tube}) {
    SCOPED_TRACE((int)kind);
    reset_run_state();
    reset_options();
    reset_progress_log();
    facefix::fixture_block fb;
    const facefix::fixture fx = facefix::add_closed_sheet(&fb.b, kind);
    ASSERT_GE(fx.solid, 0);
    ASSERT_EQ(generate_face_edge_data(&fb.b, fx.faces[0], solidfix::kUvTol, 1), 0);
    TopoDS_Shape shape;
    std::string why;
    ASSERT_EQ(occtbrep::to_occt_shape(&fb.b, fx.solid, solidfix::kUvTol, &shape, &why), 0) << why;
    EXPECT_EQ(shape.ShapeType(), TopAbs_SHELL);
    EXPECT_TRUE(occtbrep::occt_valid(shape));
    EXPECT_LT(occtbrep::occt_max_edge_tolerance(shape), 10 * solidfix::kUvTol);
  }
}

}  // namespace
