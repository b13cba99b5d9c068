// Face extraction into a work block: the slot layout, shared junction vertices, twice-used
// seams and vertex loops, refusals, and the source block left byte for byte as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "brep/check/topology_check.h"
#include "brep/facet/face_extraction.h"
#include "brep/tests/support/face_fixtures.h"
#include "brep/tests/support/solid_fixtures.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/file_writer.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"
#include "support/block_builders.h"

namespace {

using blocks::owned_block;

// The bytes the GCO writer makes of the block.
std::string gco_bytes(gco_block* b) {
  // mkstemp replaces the six X characters and creates the file, so the name is unique to this
  // call. It needs a writable array, hence the char[] and not a pointer to a literal.
  char name[] = "/tmp/fx1_extract_XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return "";
  // The writer takes a path, so the descriptor has served its purpose once the file exists.
  close(fd);
  if (write_gco_file(name, 0, b->slots, b->count) != 0) return "write failed";
  std::ifstream in(name, std::ios::binary);
  std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(name);
  return s;
}

// Typed slot lookup: relies on a record beginning with its type number as an int32_t and compares
// that before casting. A missing slot, an empty record or another type gives null, so one null
// check covers the three cases.
template <typename T>
T* rec(gco_block* b, int id, int type) {
  gco_slot* s = gco_slot_at(b, id);
  if (!s || !s->record || *static_cast<int32_t*>(s->record) != type) return nullptr;
  return static_cast<T*>(s->record);
}

// One fixture with the counts its extraction must give. They are tied together: slots = 3 (solid,
// face, surface) + 2 per distinct edge (edge and curve) + vertex loops + junctions. For the cone
// apex that is 3 + 2 + 1 + 1 = 7.
struct extract_case {
  const char* name;
  std::function<facefix::fixture(gco_block*)> build;
  int slots;        // new slots
  int edges;        // distinct work edges
  int vertex_loops;
  int junctions;    // junction vertices
};

class FaceExtraction : public ::testing::TestWithParam<extract_case> {
 protected:
  void SetUp() override {
    reset_run_state();
    progress_log.file = std::tmpfile();
  }
  void TearDown() override { reset_progress_log(); }
};

// Extracts the fixture's first face into an empty block, checks the slot layout, then walks source
// and copy side by side, use by use. The source is serialised before and after, so a change that
// reaches the written file shows up as a byte difference.
TEST_P(FaceExtraction, CopiesFaceIntoWorkSlotsAndLeavesSourceAlone) {
  const extract_case& c = GetParam();
  owned_block src;
  const facefix::fixture fx = c.build(&src.b);
  ASSERT_GE(fx.solid, 0);
  const int face_id = fx.faces[0];
  const std::string before = gco_bytes(&src.b);
  // Rules out both failure results of gco_bytes, "" and "write failed" (12 characters). Without
  // this, two failed writes would compare equal at the end and pass.
  ASSERT_GT(before.size(), 16u);

  owned_block work;
  work.b.aux = 6;
  int ws = -1;
  ASSERT_EQ(extract_face_to_work_block(&src.b, face_id, &work.b, &ws), 0);
  EXPECT_EQ(ws, 0);
  EXPECT_EQ(work.b.count, c.slots);
  EXPECT_EQ(check_brep_topology(&work.b, ws), 0);

  auto* sol = rec<gco::bsolid>(&work.b, ws, GCO_BSOLID);
  ASSERT_NE(sol, nullptr);
  // The record is a GCO_BSOLID while the slot header says GCO_OSOLID; the two types are separate
  // and both are checked.
  EXPECT_EQ(work.b.slots[ws].header->type, GCO_OSOLID);
  ASSERT_EQ(bsolid_face_count(sol), 1);
  // Fixed order from the returned index: solid at ws, face at ws + 1, surface at ws + 2. Edges,
  // curves and vertices follow.
  EXPECT_EQ(sol->faceid[0], ws + 1);
  auto* wf = rec<gco::face>(&work.b, ws + 1, GCO_FACE);
  auto* sf = rec<gco::face>(&src.b, face_id, GCO_FACE);
  ASSERT_NE(wf, nullptr);
  EXPECT_EQ(wf->solid, ws);
  EXPECT_EQ(wf->surfid, ws + 2);
  EXPECT_EQ(work.b.slots[ws + 2].header->type, src.b.slots[sf->surfid].header->type);

  int edges = 0, vloops = 0, junctions = 0;
  for (int i = 0; i < work.b.count; ++i) {
    const gco_slot& s = work.b.slots[i];
    EXPECT_EQ(s.second_id, -1) << i;
    EXPECT_NE(s.id, -1) << i;
    if (s.header && s.header->type == GCO_EDGE) ++edges;
  }
  // Source ids kept, positions copied, loop chains closed through shared vertices.
  EXPECT_EQ(work.b.slots[ws + 1].id, src.b.slots[face_id].id);
  // Index of the current loop's first use. The loops lie one after another in edgeptr and
  // direction, so it advances by nedges[l] after each loop.
  int first = 0;
  for (int l = 0; l < wf->ndom; ++l) {
    const int n = wf->nedges[l];
    std::vector<int> uses;
    for (int j = 0; j < n; ++j) {
      const int id = wf->edgeptr[first + j];
      // A negative entry is a vertex loop and its negation is the vertex's slot; a positive one is
      // an edge use. Zero is counted as neither.
      if (id < 0) {
        ++vloops;
        auto* wv = rec<gco::vertex>(&work.b, -id, GCO_VERTEX);
        auto* sv = rec<gco::vertex>(&src.b, -sf->edgeptr[first + j], GCO_VERTEX);
        ASSERT_NE(wv, nullptr);
        ASSERT_NE(sv, nullptr);
        for (int d = 0; d < 3; ++d) EXPECT_EQ(wv->org[d], sv->org[d]);
        EXPECT_EQ(wv->solid, ws);
      } else if (id > 0) {
        uses.push_back(first + j);
      }
    }
    for (size_t u = 0; u < uses.size(); ++u) {
      // The use before p, wrapping to the last one when u is 0. Adding the size first keeps the
      // unsigned arithmetic from going below zero. With a single use q equals p, so a closed edge
      // must have the same vertex at both ends.
      const int p = uses[u], q = uses[(u + uses.size() - 1) % uses.size()];
      auto* pe = rec<gco::edge>(&work.b, wf->edgeptr[p], GCO_EDGE);
      auto* qe = rec<gco::edge>(&work.b, wf->edgeptr[q], GCO_EDGE);
      ASSERT_NE(pe, nullptr);
      ASSERT_NE(qe, nullptr);
      EXPECT_EQ(pe->faceid[0], ws + 1);
      // A use with direction 1 runs from vertid[0] to vertid[1], one with -1 the other way. Its
      // start must be the very slot where the previous use ends; equal coordinates in two vertices
      // would not do.
      const int pstart = pe->vertid[wf->direction[p] >= 1 ? 0 : 1];
      const int qend = qe->vertid[wf->direction[q] >= 1 ? 1 : 0];
      EXPECT_EQ(pstart, qend) << c.name << " loop " << l << " use " << u;
      auto* wv = rec<gco::vertex>(&work.b, pstart, GCO_VERTEX);
      ASSERT_NE(wv, nullptr);
      EXPECT_GT(pstart, ws + 2);
      // The work vertex sits where the source edge's vertex is.
      auto* se = rec<gco::edge>(&src.b, sf->edgeptr[p], GCO_EDGE);
      // The source vertex is picked with the copy's direction and the same use index, so this also
      // depends on extraction keeping the order and direction of the uses.
      auto* sv = rec<gco::vertex>(&src.b, se->vertid[wf->direction[p] >= 1 ? 0 : 1],
                                  GCO_VERTEX);
      for (int d = 0; d < 3; ++d) EXPECT_EQ(wv->org[d], sv->org[d]);
      bool lists = false;
      for (int e = 0; e < wv->ncurves; ++e) lists |= wv->edgelist[e] == wf->edgeptr[p];
      EXPECT_TRUE(lists);
    }
    first += n;
  }
  for (int i = 0; i < work.b.count; ++i) {
    auto* v = rec<gco::vertex>(&work.b, i, GCO_VERTEX);
    if (v == nullptr) continue;
    bool loop_vertex = false;
    // Vertices named by a negated use belong to vertex loops; those left over are junctions. Slot
    // 0 holds the solid here, so the ambiguous -0 never comes up.
    for (int j = 0; j < face_edge_use_count(wf); ++j) loop_vertex |= wf->edgeptr[j] == -i;
    if (!loop_vertex) ++junctions;
  }
  EXPECT_EQ(edges, c.edges);
  EXPECT_EQ(vloops, c.vertex_loops);
  EXPECT_EQ(junctions, c.junctions);

  EXPECT_EQ(gco_bytes(&src.b), before);
}

// Puts the cube's solid and faces into the fixture type that extract_case::build returns.
facefix::fixture cube_face(gco_block* b) {
  const solidfix::solid_fixture s = solidfix::add_cube(b, 2.0);
  facefix::fixture fx;
  fx.solid = s.solid;
  fx.faces = s.faces;
  return fx;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, FaceExtraction,
    ::testing::Values(
        // solid, face, surface, 4 x (edge, curve), 4 junctions.
        extract_case{"planar_four_edges", cube_face, 15, 4, 0, 4},
        // one closed edge: one edge, one vertex at both its ends.
        extract_case{"one_closed_edge", facefix::add_sphere_cap, 6, 1, 0, 1},
        // circle and the apex as a vertex loop.
        extract_case{"apex_vertex_loop", facefix::add_cone_apex, 7, 1, 1, 1},
        // seam used twice: copied once, its two end vertices shared by both uses.
        extract_case{"seam_used_twice", facefix::add_cylinder_seam, 11, 3, 0, 2}),
    [](const ::testing::TestParamInfo<extract_case>& i) { return std::string(i.param.name); });

class FaceExtractionDetails : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    progress_log.file = std::tmpfile();
  }
  void TearDown() override { reset_progress_log(); }
};

TEST_F(FaceExtractionDetails, CubeJunctionsListTwoEdgesAndHeadersCarrySolidLayer) {
  owned_block src;
  const solidfix::solid_fixture s = solidfix::add_cube(&src.b, 1.0);
  // Set on the source solid's header alone, so finding 17 on the copied edges, face and solid
  // shows where their layer comes from.
  src.b.slots[s.solid].header->layer = 17;
  owned_block work;
  int ws = -1;
  ASSERT_EQ(extract_face_to_work_block(&src.b, s.faces[2], &work.b, &ws), 0);
  for (int i = 0; i < work.b.count; ++i) {
    const gco_slot& sl = work.b.slots[i];
    if (sl.header->type == GCO_VERTEX) {
      auto* v = static_cast<gco::vertex*>(sl.record);
      // Each corner of a square face joins two different edges, although a cube corner has three;
      // the copy lists just those of the extracted face.
      EXPECT_EQ(v->ncurves, 2);
      EXPECT_NE(v->edgelist[0], v->edgelist[1]);
    } else if (sl.header->type == GCO_EDGE || sl.header->type == GCO_FACE ||
               sl.header->type == GCO_OSOLID) {
      EXPECT_EQ(sl.header->layer, 17);
      EXPECT_EQ(sl.header->realm, 'm');
      EXPECT_EQ(sl.header->subordinate, sl.header->type == GCO_OSOLID ? 'n' : 'g');
    }
  }
}

TEST_F(FaceExtractionDetails, SeamCopyListsFaceTwice) {
  owned_block src;
  const facefix::fixture fx = facefix::add_cylinder_seam(&src.b);
  owned_block work;
  int ws = -1;
  ASSERT_EQ(extract_face_to_work_block(&src.b, fx.faces[0], &work.b, &ws), 0);
  auto* wf = rec<gco::face>(&work.b, ws + 1, GCO_FACE);
  // Uses 0 and 2 are the two passes along the seam and must name one copied edge. That edge has
  // the face on both sides, so its face list holds the same slot twice.
  ASSERT_EQ(wf->edgeptr[0], wf->edgeptr[2]);
  auto* seam = rec<gco::edge>(&work.b, wf->edgeptr[0], GCO_EDGE);
  EXPECT_EQ(seam->nface, 2);
  EXPECT_EQ(seam->faceid[0], ws + 1);
  EXPECT_EQ(seam->faceid[1], ws + 1);
  EXPECT_NE(seam->vertid[0], seam->vertid[1]);
}

TEST_F(FaceExtractionDetails, AppendsAfterExistingSlots) {
  owned_block src;
  const solidfix::solid_fixture s = solidfix::add_cube(&src.b, 1.0);
  owned_block work;
  int ws = -1;
  ASSERT_EQ(extract_face_to_work_block(&src.b, s.faces[0], &work.b, &ws), 0);
  const int top = work.b.count;
  int ws2 = -1;
  ASSERT_EQ(extract_face_to_work_block(&src.b, s.faces[1], &work.b, &ws2), 0);
  // The second copy starts where the first ended. Both faces are squares and need 15 slots, so ws2
  // is 15 and the count 30; the second copy's references must be shifted by 15 for the topology
  // check to pass.
  EXPECT_EQ(ws2, top);
  EXPECT_EQ(work.b.count, 2 * top);
  EXPECT_EQ(check_brep_topology(&work.b, ws2), 0);
}

TEST_F(FaceExtractionDetails, RefusalsLeaveWorkBlockAsItWas) {
  owned_block src;
  const solidfix::solid_fixture s = solidfix::add_cube(&src.b, 1.0);
  auto* f = rec<gco::face>(&src.b, s.faces[0], GCO_FACE);
  owned_block work;
  // A value that is neither a slot index nor one of the return codes, so the last check can tell
  // that no refusal wrote to it.
  int ws = -7;
  // Not a face.
  EXPECT_EQ(extract_face_to_work_block(&src.b, f->surfid, &work.b, &ws), -1);
  EXPECT_EQ(extract_face_to_work_block(&src.b, src.b.count + 5, &work.b, &ws), -1);
  // The face's solid slot holds a surface.
  const int solid = f->solid;
  f->solid = f->surfid;
  EXPECT_EQ(extract_face_to_work_block(&src.b, s.faces[0], &work.b, &ws), -2);
  EXPECT_EQ(work.b.count, 0);
  // Zero capacity as well as zero count: the refusal came before the work block reserved storage.
  EXPECT_EQ(work.b.capacity, 0);
  // A solid that does not list the face.
  f->solid = solid;
  auto* sol = rec<gco::bsolid>(&src.b, solid, GCO_BSOLID);
  const int keep = sol->faceid[0];
  // The face still names its solid, but the solid no longer names the face. The link must hold
  // both ways, or the result is -2.
  sol->faceid[0] = s.faces[1];
  EXPECT_EQ(extract_face_to_work_block(&src.b, s.faces[0], &work.b, &ws), -2);
  EXPECT_EQ(work.b.count, 0);
  sol->faceid[0] = keep;
  // A loop naming a slot beyond the block.
  const int e0 = f->edgeptr[1];
  // The bad index sits in the second use, so looking at the loop's first entry alone would not
  // find it. It gives -1, like an unusable face id, and not the -2 of a broken solid link.
  f->edgeptr[1] = src.b.count + 3;
  EXPECT_EQ(extract_face_to_work_block(&src.b, s.faces[0], &work.b, &ws), -1);
  f->edgeptr[1] = e0;
  EXPECT_EQ(ws, -7);
}

}  // namespace
