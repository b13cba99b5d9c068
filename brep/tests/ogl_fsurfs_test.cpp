// Facetted-surface blocks of the GCO file: which entities get block pairs and in what
// order, the detail walks behind dittos, a facetted solid's triangles, and the point-index
// limit of the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "brep/facet/facet_data.h"
#include "brep/facet/ogl_fsurfs.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/fsol.h"
#include "gco/records/psol.h"
#include "gco/typed_attributes.h"
#include "support/face_fixtures.h"

namespace {

const double kNoMove[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// Run log to a scratch file while the test runs.
class OglBlocks : public ::testing::Test {
 protected:
  void SetUp() override { progress_log.file = std::tmpfile(); }
  void TearDown() override { reset_progress_log(); }
  std::string log() {
    std::fflush(progress_log.file);
    std::rewind(progress_log.file);
    std::string s;
    char buf[512];
    while (std::fgets(buf, sizeof buf, progress_log.file)) s += buf;
    return s;
  }
};

int add(gco_block* b, int type, char subordinate, void* record = nullptr) {
  return facefix::add_entity(b, type, subordinate, record);
}

int add_ditto(gco_block* b, int detail, double scale, char subordinate = 'n') {
  return add(b, GCO_DITTO, subordinate, create_ditto(2710, detail, scale, kNoMove));
}

// Surfaces, solids, facetted solids and pipes get pairs in slot order, a solid one per face;
// planes, subordinate and drawing entities, dead slots and other primitives get none.
TEST_F(OglBlocks, NumberingInSlotOrder) {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  const int ps = add(b, GCO_PSURFACE, 'n');
  const int plane = add(b, GCO_PLANE, 'n');
  const int32_t nf[2] = {4, 2};
  const int32_t faces[6] = {0, 0, 0, 0, 0, 0};
  const int solid = add(b, GCO_BSOLID, 'n', create_bsolid(2400, 0, 2, nf, faces));
  const int sub = add(b, GCO_TCYLINDER, 'g');
  const int drawing = add(b, GCO_SREVOLUTION, 'n');
  b->slots[drawing].header->realm = 'd';
  const int dead = add(b, GCO_RSURFACE, 'n');
  b->slots[dead].id = -999;
  const int fsol = add(b, GCO_FSOL, 'n', create_fsol(0));
  const int pipe = add(b, GCO_PSOL, 'n', create_psol(0));
  static_cast<gco::psol*>(b->slots[pipe].record)->kind = 7;
  const int box = add(b, GCO_PSOL, 'n', create_psol(0));
  static_cast<gco::psol*>(b->slots[box].record)->kind = 2;
  const int open = add(b, GCO_OSOLID, 'n', create_bsolid(2400, 0, 1, nf, faces));
  for (int i = 0; i < b->count; ++i) b->slots[i].second_id = -1;

  EXPECT_EQ(count_ogl_fsurfs(b), 1 + 6 + 1 + 1 + 4);
  EXPECT_EQ(b->slots[ps].second_id, 0);
  EXPECT_EQ(b->slots[solid].second_id, 1);
  EXPECT_EQ(b->slots[fsol].second_id, 7);
  EXPECT_EQ(b->slots[pipe].second_id, 8);
  EXPECT_EQ(b->slots[open].second_id, 9);
  for (int id : {plane, sub, drawing, dead, box}) EXPECT_EQ(b->slots[id].second_id, -1) << id;
}

// Two dittos of one detail: its members are numbered once, at the first ditto; the detail
// is marked -2; a non-unit scale is reported and the ditto still walked; a nested ditto's
// detail is numbered through its parent; a detail that holds a ditto of itself is reported
// and the walk ends.
TEST_F(OglBlocks, DittosNumberTheirDetailOnce) {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  const int surf = add(b, GCO_PSURFACE, 'g');
  const int inner_surf = add(b, GCO_SREVOLUTION, 'g');
  const int32_t inner_members[1] = {inner_surf};
  const int inner = add(b, GCO_DETAIL, 'g', create_detail(2700, 1, inner_members));
  const int inner_ditto = add_ditto(b, inner, 1.0, 'g');
  const int32_t members[3] = {surf, inner_ditto, 77};
  const int detail = add(b, GCO_DETAIL, 'n', create_detail(2700, 3, members));
  const int d1 = add_ditto(b, detail, 1.0);
  const int d2 = add_ditto(b, detail, 2.0);
  const int after = add(b, GCO_TCYLINDER, 'n');
  for (int i = 0; i < b->count; ++i) b->slots[i].second_id = -1;

  EXPECT_EQ(count_ogl_fsurfs(b), 3);
  EXPECT_EQ(b->slots[surf].second_id, 0);
  EXPECT_EQ(b->slots[inner_surf].second_id, 1);
  EXPECT_EQ(b->slots[after].second_id, 2);
  EXPECT_EQ(b->slots[detail].second_id, -2);
  EXPECT_EQ(b->slots[inner].second_id, -2);
  EXPECT_EQ(b->slots[d1].second_id, -1);
  EXPECT_EQ(b->slots[d2].second_id, -1);
  EXPECT_NE(log().find("Error - member 77 of detail " + std::to_string(detail) +
                       " is not in the block"),
            std::string::npos);

  // A detail whose member is a ditto of itself.
  facefix::fixture_block cyc;
  const int s2 = add(&cyc.b, GCO_PSURFACE, 'g');
  const int self = add(&cyc.b, GCO_DETAIL, 'g', create_detail(2700, 0, nullptr));
  const int self_ditto = add_ditto(&cyc.b, self, 1.0, 'g');
  const int32_t loop[2] = {s2, self_ditto};
  auto* det = static_cast<gco::detail*>(cyc.b.slots[self].record);
  det->num_ents = 2;
  det->ent_ids = new int32_t[2]{loop[0], loop[1]};
  add_ditto(&cyc.b, self, 1.0);
  add_ditto(&cyc.b, self, 1.0);
  for (int i = 0; i < cyc.b.count; ++i) cyc.b.slots[i].second_id = -1;
  EXPECT_EQ(count_ogl_fsurfs(&cyc.b), 1);
  EXPECT_NE(log().find("Error - detail " + std::to_string(self) +
                       " is reached again through its own dittos"),
            std::string::npos);
}

// A facetted solid of a quad and a triangle: the quad is split, every triangle keeps its
// facet's normal, indices follow the record's former points, owner 0, uv 0; the model's
// record keeps its quad; a vertex layout with normals copies only the positions.
TEST_F(OglBlocks, FacetedSolidTrianglesAppended) {
  gco::fsol* f = create_fsol(2851, 5, 2);
  ASSERT_NE(f, nullptr);
  const double pts[15] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0.5, 0.5, 1};
  std::copy(pts, pts + 15, f->points);
  const int32_t quad[5] = {4, 0, 1, 2, 3};
  const int32_t tri[4] = {3, 0, 1, 4};
  f->facets[0].nloops = 1;
  ASSERT_EQ(set_facet_loops(&f->facets[0].loops, &f->facets[0].loops_len, 5, quad), 0);
  f->facets[0].normal[2] = 1;
  f->facets[1].nloops = 1;
  ASSERT_EQ(set_facet_loops(&f->facets[1].loops, &f->facets[1].loops_len, 4, tri), 0);
  f->facets[1].normal[1] = -1;

  face_facet_data d;
  init_facet_data(&d);
  ASSERT_EQ(grow_face_facet_data(&d, 2, 0), 0);
  d.npts = 2;  // two points already there
  ASSERT_EQ(append_fsol_facets(f, 0, &d), 0);
  EXPECT_EQ(d.npts, 7);
  ASSERT_EQ(d.nfacets, 3);
  for (int p = 0; p < 5; ++p)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(d.points[3 * (2 + p) + c], pts[3 * p + c]);
  for (int p = 2; p < 7; ++p) EXPECT_EQ(d.uv[2 * p] + d.uv[2 * p + 1], 0.0);
  double quad_area = 0.0;
  for (int k = 0; k < 3; ++k) {
    const facet& t = d.facets[k];
    ASSERT_EQ(t.nloops, 1);
    ASSERT_EQ(t.loops.size(), 4u);
    EXPECT_EQ(t.loops[0], 3);
    EXPECT_EQ(t.owner, 0);
    EXPECT_TRUE(t.vertex_normals.empty());
    for (int i = 1; i <= 3; ++i) EXPECT_GE(t.loops[i], 2);
    if (k < 2) {
      EXPECT_EQ(t.normal[2], 1.0);
      const double* a = &d.points[3 * t.loops[1]];
      const double* b2 = &d.points[3 * t.loops[2]];
      const double* c = &d.points[3 * t.loops[3]];
      quad_area += 0.5 * ((b2[0] - a[0]) * (c[1] - a[1]) - (b2[1] - a[1]) * (c[0] - a[0]));
    } else {
      EXPECT_EQ(t.normal[1], -1.0);
      EXPECT_EQ(std::vector<int>(t.loops.begin() + 1, t.loops.end()), (std::vector<int>{2, 3, 6}));
    }
  }
  EXPECT_NEAR(quad_area, 1.0, 1e-12) << "the two triangles cover the quad, counter-clockwise";
  EXPECT_EQ(f->facets[0].loops_len, 5) << "the model's polygon is left alone";

  // Layout 1: positions then normals; only the positions become points.
  face_facet_data e;
  init_facet_data(&e);
  gco::fsol* g = create_fsol(2851, 6, 1);
  for (int k = 0; k < 18; ++k) g->points[k] = k;
  const int32_t t2[4] = {3, 0, 1, 2};
  g->facets[0].nloops = 1;
  ASSERT_EQ(set_facet_loops(&g->facets[0].loops, &g->facets[0].loops_len, 4, t2), 0);
  ASSERT_EQ(append_fsol_facets(g, 1, &e), 0);
  EXPECT_EQ(e.npts, 3);
  // A facet naming a point past the positions is refused, the record untouched.
  g->facets[0].loops[3] = 4;
  EXPECT_EQ(append_fsol_facets(g, 1, &e), -1);
  EXPECT_EQ(e.npts, 3);
  EXPECT_EQ(e.nfacets, 1);
  free_fsol(&g);
  free_fsol(&f);
  free_facet_data(&d);
  free_facet_data(&e);
}

// The file's point-index field holds 32767 at most.
TEST_F(OglBlocks, IndexLimitOfABlock) {
  face_facet_data d;
  init_facet_data(&d);
  ASSERT_EQ(grow_face_facet_data(&d, 32769, 1), 0);
  d.npts = 32769;
  d.nfacets = 1;
  d.facets[0].nloops = 1;
  d.facets[0].loops = {3, 0, 1, 32767};
  EXPECT_EQ(ogl_block_fits(&d), 1);
  d.facets[0].loops = {3, 0, 32768, 1};
  EXPECT_EQ(ogl_block_fits(&d), 0);
  free_facet_data(&d);
}

}  // namespace
