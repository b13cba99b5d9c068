// Face preparation before the kernel: the estimate and the prepared block, faces cut at C0
// lines, and the failures that must leave nothing behind.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <TopoDS_Shape.hxx>

#include "brep/check/topology_check.h"
#include "brep/faces/face_boundary.h"
#include "brep/prep/prepare_brep.h"
#include "brep/prep/face_c0_split.h"
#include "gco/entity_header.h"
#include "gco/typed_attributes.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/psurface.h"
#include "gco/records/tcylinder.h"
#include "gco/records/generator.h"
#include "geometry/surfaces/surface_eval.h"
#include "gco/records/vertex.h"
#include "geometry/curves/knots.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "support/occt_brep.h"
#include "support/solid_fixtures.h"
#include "testsupport/run_log_capture.h"

namespace {

using solidfix::surface_form;

// The prepared block handed back, freed with the test.
struct handed_back {
  gco_block b;
  ~handed_back() { free_gco_block(&b); }
};

const gco::bsolid* solid_of(gco_block* b, int id) { return static_cast<const gco::bsolid*>(b->slots[id].record); }

std::vector<int> faces_of(gco_block* b, int id) {
  const gco::bsolid* s = solid_of(b, id);
  return std::vector<int>(s->faceid, s->faceid + bsolid_face_count(s));
}

// Ids the solid uses besides itself: faces, surfaces, edges, curves, vertices.
int sub_entity_count(gco_block* b, int solid) {
  std::set<int> ids;
  for (int f : faces_of(b, solid)) {
    auto* fr = static_cast<gco::face*>(b->slots[f].record);
    ids.insert(f);
    ids.insert(fr->surfid);
    for (int i = 0; i < face_edge_use_count(fr); ++i) {
      const int e = fr->edgeptr[i];
      if (e > 0) {
        auto* er = static_cast<gco::edge*>(b->slots[e].record);
        ids.insert({e, er->curvid, er->vertid[0], er->vertid[1]});
      } else if (e < 0) {
        ids.insert(-e);
      }
    }
  }
  return (int)ids.size();
}

// Interior C0 knots of a NURBS psurface in both directions.
int c0_lines(const gco::psurface* s) {
  int n = 0;
  for (int dir = 0; dir < 2; ++dir) {
    const int p = dir ? s->degree_v : s->degree_u, m = (dir ? s->nrows : s->ncols) + p - 1;
    int count = 0;
    double* v = nullptr;
    int* mult = nullptr;
    unique_knots(dir ? s->vknots : s->uknots, m, &count, &v, &mult);
    for (int i = 1; i + 1 < count; ++i) n += mult[i] == p;
    delete[] v;
    delete[] mult;
  }
  return n;
}

class PrepareBrep : public ::testing::Test {
 protected:
  void SetUp() override {
    freshrun::reset_run();
    prepare_brep_face_split = split_psurface_face_at_c0;
  }
  void TearDown() override {
    prepare_brep_face_split = split_psurface_face_at_c0;
    freshrun::reset_run();
  }
};

TEST_F(PrepareBrep, AnalyticSolidsNeedNoBlock) {
  struct solid_case {
    const char* name;
    solidfix::solid_fixture (*build)(gco_block*, surface_form);
  };
  const solid_case cases[] = {
      {"cube", [](gco_block* b, surface_form) { return solidfix::add_cube(b, 2.0); }},
      {"cylinder", solidfix::add_cylinder_solid},
      {"cone", solidfix::add_cone_solid},
      {"torus", solidfix::add_torus_solid},
  };
  for (const auto& c : cases) {
    facefix::fixture_block fb;
    const auto fx = c.build(&fb.b, surface_form::analytic);
    ASSERT_GE(fx.solid, 0) << c.name;
    int changed = 7, count = fb.b.count, capacity = -5;
    gco_slot* prepared = nullptr;
    EXPECT_EQ(prepare_brep(&fb.b, fx.solid, &changed, &prepared, &count, &capacity), 0) << c.name;
    EXPECT_EQ(changed, 0) << c.name;
    EXPECT_EQ(prepared, nullptr) << c.name;
    EXPECT_EQ(capacity, -5) << c.name;  // nothing was allocated
    EXPECT_EQ(count, fb.b.count) << c.name;
  }
}

TEST_F(PrepareBrep, SphereOnlySolidGetsTwelveSpareSlotsAndIsDiscarded) {
  facefix::fixture_block fb;
  const auto fx = solidfix::add_sphere_solid(&fb.b, surface_form::analytic);
  ASSERT_GE(fx.solid, 0);
  const int entry = fb.b.count;
  int changed = 7, count = entry, capacity = -5;
  gco_slot* prepared = nullptr;
  EXPECT_EQ(prepare_brep(&fb.b, fx.solid, &changed, &prepared, &count, &capacity), 0);
  // The scan fits the face to its closed surface first (in the caller's block); the block then
  // holds the solid, what it uses after that, and 2 x 6 spare slots.
  const int N = 1 + sub_entity_count(&fb.b, fx.solid);
  EXPECT_EQ(capacity, N + 12);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(prepared, nullptr);
  EXPECT_EQ(count, entry);
  EXPECT_EQ(fb.b.count, entry);
}

TEST_F(PrepareBrep, NurbsFaceWithAC0LineBecomesTwoC0FreeFaces) {
  // The original, with uv curves, for the oracle's area.
  facefix::fixture_block orig;
  const auto fo = facefix::add_nurbs_c0(&orig.b);
  ASSERT_EQ(generate_face_edge_data(&orig.b, fo.faces[0], 1e-5, 0), 0);
  TopoDS_Shape before;
  std::string why;
  ASSERT_EQ(occtbrep::to_occt_shape(&orig.b, fo.solid, 1e-6, &before, &why), 0) << why;
  const double area = occtbrep::occt_area(before);

  facefix::fixture_block fb;
  const auto fx = facefix::add_nurbs_c0(&fb.b);
  // A named face: the faces cut from it carry its name and its slot id.
  ASSERT_EQ(add_tag_attr(&fb.b, fx.faces[0], "LID"), 0);
  const int entry = fb.b.count;
  const int nfaces = bsolid_face_count(solid_of(&fb.b, fx.solid));
  auto* caller_surface = static_cast<gco::psurface*>(fb.b.slots[static_cast<gco::face*>(fb.b.slots[fx.faces[0]].record)->surfid].record);
  int changed = 0, count = entry, capacity = 0;
  gco_slot* prepared = nullptr;
  testsupport::run_log_capture log;
  ASSERT_EQ(prepare_brep(&fb.b, fx.solid, &changed, &prepared, &count, &capacity), 0) << log.str();
  ASSERT_EQ(changed, 1);
  ASSERT_NE(prepared, nullptr);
  handed_back hb;
  hb.b.slots = prepared;
  hb.b.count = count;
  hb.b.capacity = capacity;
  EXPECT_LE(count, capacity);

  // The caller's block is as the scan left it: nothing split there.
  EXPECT_EQ(fb.b.count, entry);
  EXPECT_EQ(bsolid_face_count(solid_of(&fb.b, fx.solid)), nfaces);
  EXPECT_EQ(c0_lines(caller_surface), 1);

  // Slot 0 is the solid; it keeps its slot id; two faces, neither with a C0 line.
  EXPECT_EQ(hb.b.slots[0].id, fb.b.slots[fx.solid].id);
  const std::vector<int> faces = faces_of(&hb.b, 0);
  ASSERT_EQ(faces.size(), 2u);
  for (int f : faces) {
    auto* fr = static_cast<gco::face*>(hb.b.slots[f].record);
    auto* s = static_cast<gco::psurface*>(hb.b.slots[fr->surfid].record);
    ASSERT_EQ(hb.b.slots[fr->surfid].header->type, GCO_PSURFACE);
    EXPECT_EQ(c0_lines(s), 0) << f;
    EXPECT_EQ(fr->solid, 0);
    EXPECT_EQ(hb.b.slots[f].id, fb.b.slots[fx.faces[0]].id) << f;
    std::string tag;
    EXPECT_EQ(get_tag_attr(&hb.b, f, tag), 0) << f;
    EXPECT_EQ(tag, "LID") << f;
  }
  // Topology silent; valid and of the same area by the oracle.
  {
    testsupport::run_log_capture check;
    EXPECT_EQ(check_brep_topology(&hb.b, 0), 0);
    EXPECT_EQ(check.str(), "") << check.str();
  }
  TopoDS_Shape after;
  ASSERT_EQ(occtbrep::to_occt_shape(&hb.b, 0, 1e-6, &after, &why), 0) << why;
  EXPECT_TRUE(occtbrep::occt_valid(after));
  // Both sides' uv curves are fits (1e-5 and 5e-5 in uv); an offset of 5e-5 along a boundary
  // of length about 9 on a surface stretching uv about twofold moves the area by 1e-3 at most.
  EXPECT_NEAR(occtbrep::occt_area(after), area, 1e-3);
  EXPECT_EQ(occtbrep::occt_count_topology(after).faces, 2);
}

int failing_split(gco_block*, int, int*, int*, std::vector<int>*) { return -1; }

// A split that takes more slots than the block holds (it grows the block to get them).
int greedy_split(gco_block* block, int, int*, int* n, std::vector<int>* ids) {
  ids->clear();
  *n = 0;
  if (grow_gco_block(block, block->capacity) != 0) return -1;
  block->count = block->capacity - 1;
  return 0;
}

TEST_F(PrepareBrep, SplitFailuresLeaveNoBlock) {
  struct split_case {
    const char* name;
    prepare_face_split_fn split;
    const char* message;
  };
  const split_case cases[] = {
      {"failed split", failing_split, nullptr},
      {"split beyond the estimate", greedy_split, "Error in prepare brep - split needs more than"},
  };
  for (const auto& c : cases) {
    facefix::fixture_block fb;
    const auto fx = facefix::add_nurbs_c0(&fb.b);
    const int entry = fb.b.count;
    prepare_brep_face_split = c.split;
    int changed = 7, count = entry, capacity = 0;
    gco_slot* prepared = nullptr;
    testsupport::run_log_capture log;
    EXPECT_EQ(prepare_brep(&fb.b, fx.solid, &changed, &prepared, &count, &capacity), -1) << c.name;
    EXPECT_EQ(changed, 0) << c.name;
    EXPECT_EQ(prepared, nullptr) << c.name;
    EXPECT_EQ(count, entry) << c.name;
    if (c.message) {
      EXPECT_TRUE(log.has(c.message)) << log.str();
    }
  }
}

TEST_F(PrepareBrep, ScanConvertsATcylinderWithAC0GeneratorInTheCallersBlock) {
  // The generator made a polyline through the same four points: its two interior knots
  // are C0 knots. The surface stays a psurface in the caller's block, whatever the result.
  for (bool fail : {false, true}) {
    facefix::fixture_block fb;
    const auto fx = facefix::add_tcylinder(&fb.b);
    const int surf = static_cast<gco::face*>(fb.b.slots[fx.faces[0]].record)->surfid;
    auto* tc = static_cast<gco::tcylinder*>(fb.b.slots[surf].record);
    auto* g = static_cast<gco::pcurve*>(tc->curve->curve);
    const double knots[4] = {0, 1.0 / 3, 2.0 / 3, 1}, o[3] = {0, 0, 0}, ext[2] = {0, 1};
    gco::pcurve* line = create_pcurve(702, 1, 4, g->points, knots, o, 0, ext, 0, 0, 0, 0, 0);
    free_pcurve(&g);
    tc->curve->curve = line;
    double uv[2] = {0.5, 0.5}, at_before[3], at_after[3];
    ASSERT_EQ(eval_surface_points(&fb.b, surf, 1, uv, at_before), 0);
    if (fail) prepare_brep_face_split = failing_split;
    int changed = 0, count = fb.b.count, capacity = 0;
    gco_slot* prepared = nullptr;
    testsupport::run_log_capture log;
    const int r = prepare_brep(&fb.b, fx.solid, &changed, &prepared, &count, &capacity);
    handed_back hb;
    if (changed) hb.b = gco_block{prepared, count, capacity, 0};
    if (fail) {
      EXPECT_EQ(r, -1);
    }
    ASSERT_EQ(fb.b.slots[surf].header->type, GCO_PSURFACE) << fail;
    ASSERT_EQ(*static_cast<int32_t*>(fb.b.slots[surf].record), GCO_PSURFACE);
    // The same surface: the psurface's (u, v) is the tcylinder's.
    ASSERT_EQ(eval_surface_points(&fb.b, surf, 1, uv, at_after), 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(at_after[k], at_before[k], 1e-9) << fail;
  }
}

TEST_F(PrepareBrep, InvalidFaceIsReportedByPosition) {
  facefix::fixture_block fb;
  const auto fx = solidfix::add_cube(&fb.b, 1.0);
  const int second = faces_of(&fb.b, fx.solid)[1];
  fb.b.slots[second].id = -1;
  int changed = 7, count = fb.b.count, capacity = 0;
  gco_slot* prepared = nullptr;
  testsupport::run_log_capture log;
  EXPECT_EQ(prepare_brep(&fb.b, fx.solid, &changed, &prepared, &count, &capacity), -1);
  EXPECT_EQ(changed, 0);
  EXPECT_TRUE(log.has("Error: brep face[1] (" + std::to_string(second) + ") is invalid\n")) << log.str();
}

}  // namespace
