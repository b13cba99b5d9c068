// The solid passes of the JT export: facetted solids as B-rep solids and the fix-up.
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "brep/check/topology_edit.h"
#include "brep/faces/face_boundary.h"
#include "gco/brep_ops.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/detail.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/fsol.h"
#include "gco/records/plane.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "jt/structure/jt_run_values.h"
#include "jt/structure/jt_solid_prep.h"
#include "jt/structure/jt_tree.h"
#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"
#include "brep/layer_services.h"
#include "support/fixtures.h"
#include "testsupport/run_log_capture.h"

using fixtures::add_entity;

namespace {

// A facetted solid of the given points and facets (each facet one loop); colour words of
// its facets all 0x1000000 (no colour of their own).
gco::fsol* make_fsol(const std::vector<std::array<double, 3>>& pts, const std::vector<std::vector<int>>& facets) {
  // The points are stored flat, so coordinate k of point i lies at 3 * i + k.
  gco::fsol* f = create_fsol(2851, static_cast<int>(pts.size()), static_cast<int>(facets.size()));
  for (size_t i = 0; i < pts.size(); ++i)
    for (int k = 0; k < 3; ++k) f->points[3 * i + k] = pts[i][k];
  for (size_t i = 0; i < facets.size(); ++i) {
    // A loop is stored as its point count followed by its point indexes: the facet 0, 1, 2 becomes
    // 3, 0, 1, 2.
    std::vector<int32_t> ints{static_cast<int32_t>(facets[i].size())};
    ints.insert(ints.end(), facets[i].begin(), facets[i].end());
    // Newell's normal of the loop.
    double* n = f->facets[i].normal;
    // The modulo closes the loop from its last point to its first. For (0,0,0), (1,0,0), (0,1,0)
    // the second side adds 1 to n[2] and the others nothing, which gives (0,0,1). The sum is not
    // normalised; its length is twice the facet's area. It adds to what the normal holds, so it
    // needs normals that start at zero.
    for (size_t k = 0; k < facets[i].size(); ++k) {
      const auto& a = pts[facets[i][k]];
      const auto& b = pts[facets[i][(k + 1) % facets[i].size()]];
      n[0] += (a[1] - b[1]) * (a[2] + b[2]);
      n[1] += (a[2] - b[2]) * (a[0] + b[0]);
      n[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    f->facets[i].nloops = 1;
    set_facet_loops(&f->facets[i].loops, &f->facets[i].loops_len, static_cast<int>(ints.size()), ints.data());
  }
  return f;
}

// The unit cube as six four-point facets, outward.
gco::fsol* cube_fsol() {
  std::vector<std::array<double, 3>> pts;
  // The bits of the corner number are its coordinates: bit 0 is x, bit 1 is y, bit 2 is z, so
  // corner 5 is (1,0,1). The facets index these points through kCubeFaces, so this numbering has
  // to agree with the fixture's.
  for (int v = 0; v < 8; ++v) pts.push_back({double(v & 1), double(v >> 1 & 1), double(v >> 2 & 1)});
  std::vector<std::vector<int>> facets;
  for (const auto& f : fixtures::kCubeFaces) facets.push_back({f[0], f[1], f[2], f[3]});
  return make_fsol(pts, facets);
}

// Returns a copy of the detail's member list, or an empty list when the slot holds no detail.
std::vector<int> members(gco_block* b, int detail) {
  auto* d = gco_record_of<gco::detail>(b, detail, GCO_DETAIL);
  return d ? std::vector<int>(d->ent_ids, d->ent_ids + d->num_ents) : std::vector<int>{};
}

// The tests change the global options and run status, so the fixture saves both and puts them
// back. The block is freed after each test with whatever the passes added to it.
class SolidPrep : public ::testing::Test {
 protected:
  void SetUp() override {
    // The split-solid lists are run-wide, and tests below expect to find exactly one entry in
    // them.
    reset_jt_run_values();
    saved_jt = jt_options;
    saved_status = run_status;
    // The tests read the passes' messages from the captured log, so the four message classes are
    // switched on.
    progress_log.info = progress_log.debug = progress_log.warnings = progress_log.errors = 1;
  }
  void TearDown() override {
    jt_options = saved_jt;
    run_status = saved_status;
    free_gco_block(&block);
  }
  gco_block block;
  jt_options_rec saved_jt;
  run_status_rec saved_status;
};

// Two equal solids, one listed and coloured in a detail, one loose and uncoloured, show what the
// new B-rep solid takes over: the place in the detail, the subordinate mark and the colour.
TEST_F(SolidPrep, FsolInADetailBecomesItsColouredSolid) {
  add_entity(&block, GCO_POINT, 'n', nullptr);  // ids do not start at 0
  const int fsol = add_entity(&block, GCO_FSOL, 'g', cube_fsol());
  ASSERT_EQ(add_colour_attr(&block, fsol, 100, 0x336699), 0);
  const int32_t ids[1] = {fsol};
  const int detail = add_entity(&block, GCO_DETAIL, 'n', create_detail(2700, 1, ids));
  const int loose = add_entity(&block, GCO_FSOL, 'n', cube_fsol());
  testsupport::run_log_capture log;
  // The limit is the count before the call and the start is -1, so the window covers the slots
  // filled so far. The new solids land behind them.
  EXPECT_EQ(convert_fsols_to_brep(&block, block.count, -1), 0);
  EXPECT_TRUE(log.has("Converting FSOL -> BREP ...\n"));
  // The message shows the id after the removal: the slot is already marked -1 when it is logged.
  EXPECT_TRUE(log.has("FSOL [" + std::to_string(fsol) + "] REMOVED he-id = -1\n"));
  EXPECT_TRUE(log.has("FSOL [" + std::to_string(loose) + "] REMOVED he-id = -1\n"));
  EXPECT_EQ(block.slots[fsol].id, -1);
  EXPECT_EQ(block.slots[loose].id, -1);
  // The detail keeps the removed id and lists the new solid after it.
  const std::vector<int> m = members(&block, detail);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0], fsol);
  std::vector<int> solids;
  // A slot may lack a header, so that is tested before the type. The scan runs upwards, so
  // solids[0] comes from the detail's member, which was converted first.
  for (int i = 0; i < block.count; ++i)
    if (block.slots[i].header && block.slots[i].header->type == GCO_BSOLID) solids.push_back(i);
  ASSERT_EQ(solids.size(), 2u);
  EXPECT_EQ(m[1], solids[0]);
  EXPECT_EQ(block.slots[solids[0]].header->subordinate, 'g');
  EXPECT_EQ(block.slots[solids[1]].header->subordinate, 'n');
  int32_t sys = 0, num = 0;
  ASSERT_EQ(get_colour_attr(&block, solids[0], &sys, &num), 0);
  EXPECT_EQ(sys, 100);
  EXPECT_EQ(num, 0x336699);
  // The loose solid had no colour, so none may turn up on its successor.
  EXPECT_NE(get_colour_attr(&block, solids[1], &sys, &num), 0);
  // One shell of six faces, every edge of two faces, every corner a vertex at its point.
  auto* s = gco_record_of<gco::bsolid>(&block, solids[0], GCO_BSOLID);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->complet, 0);
  EXPECT_EQ(s->nshells, 1);
  EXPECT_EQ(bsolid_face_count(s), 6);
  std::set<int> edges;
  for (int k = 0; k < 6; ++k) {
    auto* f = gco_record_of<gco::face>(&block, s->faceid[k], GCO_FACE);
    ASSERT_NE(f, nullptr);
    // Six faces with four uses each give 24 uses. The set keeps each edge once, so 12 remain if
    // neighbouring faces share their edges.
    for (int u = 0; u < face_edge_use_count(f); ++u) edges.insert(f->edgeptr[u]);
  }
  EXPECT_EQ(edges.size(), 12u);
  for (int e : edges) {
    auto* edge = gco_record_of<gco::edge>(&block, e, GCO_EDGE);
    ASSERT_NE(edge, nullptr);
    EXPECT_EQ(edge->nface, 2);
    for (int v : edge->vertid) {
      auto* vx = gco_record_of<gco::vertex>(&block, v, GCO_VERTEX);
      ASSERT_NE(vx, nullptr);
      // The points are copied, not computed, so the coordinates can be compared exactly.
      for (int k = 0; k < 3; ++k) EXPECT_TRUE(vx->org[k] == 0.0 || vx->org[k] == 1.0);
    }
  }
}

// Facets 0-1-2, 1-0-3 and 0-1-4 meet at one side, where an edge can join two faces at most. The
// solid stays live and no slot is added, yet the call returns 0: a solid left as it is does not
// fail the pass.
TEST_F(SolidPrep, FsolWithAnEdgeOfThreeFacetsStays) {
  // Three triangles on one side (0, 1).
  gco::fsol* f = make_fsol({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, -1, 0}},
                           {{0, 1, 2}, {1, 0, 3}, {0, 1, 4}});
  add_entity(&block, GCO_POINT, 'n', nullptr);
  const int id = add_entity(&block, GCO_FSOL, 'n', f);
  const int count = block.count;
  testsupport::run_log_capture log;
  EXPECT_EQ(convert_fsols_to_brep(&block, block.count, -1), 0);
  // The fixture gives an entity the id 100 plus its slot unless told otherwise, so this shows the
  // id is untouched.
  EXPECT_EQ(block.slots[id].id, 100 + id);
  EXPECT_EQ(block.count, count);
  EXPECT_TRUE(log.has("Edge with 3 faces\n")) << log.str();
  // The message is followed by the position of the edge, here point 0.
  EXPECT_TRUE(log.has("x=0.000000 y=0.000000 z=0.000000\n")) << log.str();
  EXPECT_FALSE(log.has("REMOVED"));
}

TEST_F(SolidPrep, ConversionWindow) {
  const int a = add_entity(&block, GCO_FSOL, 'n', cube_fsol());
  const int b = add_entity(&block, GCO_FSOL, 'n', cube_fsol());
  const int c = add_entity(&block, GCO_FSOL, 'n', cube_fsol());
  testsupport::run_log_capture log;
  // After the start slot and below the limit only.
  EXPECT_EQ(convert_fsols_to_brep(&block, c, a), 0);
  EXPECT_FALSE(log.has("Converting"));
  EXPECT_GE(block.slots[a].id, 0);
  EXPECT_EQ(block.slots[b].id, -1);
  EXPECT_GE(block.slots[c].id, 0);
}

TEST_F(SolidPrep, FixupOff) {
  fixtures::add_cube(&block);
  const int count = block.count;
  for (int source : {0, 1, 2}) {
    // Source system 0 is tried with the fix-up switched off, 1 and 2 with it switched on. In the
    // three cases the pass is omitted and returns 1, with the block and the failure count
    // unchanged.
    jt_options.fixup = source == 0 ? 0 : 1;
    jt_options.source_system = source;
    testsupport::run_log_capture log;
    int failures = 0;
    EXPECT_EQ(fix_solids_for_jt(&block, &failures), 1);
    EXPECT_TRUE(log.has("User has selected to omit the fixup phase\n"));
    EXPECT_EQ(block.count, count);
    EXPECT_EQ(failures, 0);
  }
}

TEST_F(SolidPrep, SolidNames) {
  const fixtures::cube_ids cube = fixtures::add_cube(&block);
  // A solid that no detail lists has an empty name, and so has a slot number out of range.
  EXPECT_EQ(get_solid_detail_name(&block, cube.solid), "");
  EXPECT_EQ(get_solid_detail_name(&block, -4), "");
  const int32_t ids[1] = {cube.solid};
  const int first = add_entity(&block, GCO_DETAIL, 'n', create_detail(2700, 1, ids));
  add_tag_attr(&block, first, "FIRST");
  EXPECT_EQ(get_solid_detail_name(&block, cube.solid), "FIRST");
  // The last detail that lists the solid names it, by MPARTNAME before TAG.
  const int last = add_entity(&block, GCO_DETAIL, 'n', create_detail(2700, 1, ids));
  add_tag_attr(&block, last, "LAST");
  // The first detail still lists the solid, but its name no longer counts.
  EXPECT_EQ(get_solid_detail_name(&block, cube.solid), "LAST");
  add_mpartname_attr(&block, last, "PART");
  EXPECT_EQ(get_solid_detail_name(&block, cube.solid), "PART");
  // 0 means listed and -1 not listed. The last call passes a solid where a detail is expected,
  // which also gives -1.
  EXPECT_EQ(detail_lists_entity(&block, first, cube.solid), 0);
  EXPECT_EQ(detail_lists_entity(&block, first, cube.faces[0]), -1);
  EXPECT_EQ(detail_lists_entity(&block, cube.solid, cube.solid), -1);
}

TEST_F(SolidPrep, CorruptFaceIsOmitted) {
  const fixtures::cube_ids cube = fixtures::add_cube(&block);
  const int32_t ids[1] = {cube.solid};
  const int detail = add_entity(&block, GCO_DETAIL, 'n', create_detail(2700, 1, ids));
  add_tag_attr(&block, detail, "BOX");
  // The solid still lists this face, but the face's slot is no longer live.
  block.slots[cube.faces[2]].id = -1;
  jt_options.fixup = 1;
  // Cleared first, so that the 1 expected at the end must come from this pass.
  run_status.write_status = 0;
  testsupport::run_log_capture log;
  int failures = 0;
  EXPECT_EQ(fix_solids_for_jt(&block, &failures), 0);
  EXPECT_TRUE(log.has("Start of Fix\n"));
  EXPECT_TRUE(log.has("Skipping Corrupt Face [" + std::to_string(cube.faces[2]) + "]\n")) << log.str();
  // The name in brackets is the one get_solid_detail_name finds, here the TAG of the detail that
  // lists the solid.
  EXPECT_TRUE(log.has("Invalid Face omitted - GCO ID [" + std::to_string(cube.faces[2]) + "] [BOX] \n"))
      << log.str();
  EXPECT_TRUE(log.has("End of Fix\n"));
  // The solid keeps its slot and loses the face; the run does not end clean.
  EXPECT_GE(block.slots[cube.solid].id, 0);
  // The record has the same layout as a closed solid, but with a face gone it is looked up as
  // GCO_OSOLID, the type of an open solid.
  auto* s = gco_record_of<gco::bsolid>(&block, cube.solid, GCO_OSOLID);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(bsolid_face_count(s), 5);
  for (int k = 0; k < 5; ++k) EXPECT_NE(s->faceid[k], cube.faces[2]);
  EXPECT_EQ(run_status.write_status, 1);
  // An omitted face shows in the write status; the failure count stays at 0 because the solid
  // itself was kept.
  EXPECT_EQ(failures, 0);
}

// The cube less three faces: an open solid of faces 0, 2 and 4 (the three at the origin).
void keep_three_faces(gco_block* b, const fixtures::cube_ids& cube) {
  // ASSERT_EQ leaves only this function when it fails, and needs it to return void; the calling
  // test would go on.
  for (int f : {1, 3, 5}) ASSERT_EQ(delete_face_from_solid(b, cube.faces[f]), 0);
}

TEST_F(SolidPrep, SolidReplacedByItsFaces) {
  const fixtures::cube_ids cube = fixtures::add_cube(&block);
  keep_three_faces(&block, cube);
  const int32_t ids[2] = {cube.point, cube.solid};
  const int detail = add_entity(&block, GCO_DETAIL, 'n', create_detail(2700, 2, ids));
  gco_block copy;
  // The face solids are made with the help of this scratch copy of the solid, so it has to stay
  // valid until the replacement returns.
  ASSERT_EQ(copy_brep_block(&block, cube.solid, &copy), 0);
  // New entities go behind the existing ones, so slots from this count on are what the replacement
  // made.
  const int before = block.count;
  int failures = 0;
  testsupport::run_log_capture log;
  EXPECT_EQ(replace_solid_by_face_solids(&block, cube.solid, &copy, &failures), 0);
  release_scratch_block(&copy);
  EXPECT_TRUE(log.has("...valid faces of solid will be created as separate tsurfs\n"));
  std::vector<int> sheets;
  for (int i = before; i < block.count; ++i)
    if (block.slots[i].header && block.slots[i].header->type == GCO_OSOLID) sheets.push_back(i);
  ASSERT_EQ(sheets.size(), 3u);
  // The solid's own number is gone from the detail, unlike an FSOL's, which stays listed after its
  // conversion.
  EXPECT_EQ(members(&block, detail), (std::vector<int>{cube.point, sheets[0], sheets[1], sheets[2]}));
  ASSERT_EQ(jt_run.split_solids.size(), 1u);
  // The run keeps which solid was split and into what, and separately that the solid was a member
  // of a detail.
  EXPECT_EQ(jt_run.split_solids[0].solid_id, cube.solid);
  EXPECT_EQ(jt_run.split_solids[0].face_solids, sheets);
  EXPECT_EQ(jt_run.split_solids_in_details, std::vector<int>{cube.solid});
  // Each sheet is one of the kept faces, bounded by the four corners of that face.
  std::set<std::set<int>> corners_seen;
  for (int id : sheets) {
    EXPECT_EQ(block.slots[id].header->subordinate, 'g');
    auto* s = gco_record_of<gco::bsolid>(&block, id, GCO_OSOLID);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(bsolid_face_count(s), 1);
    auto* f = gco_record_of<gco::face>(&block, s->faceid[0], GCO_FACE);
    ASSERT_NE(f, nullptr);
    // The face must point back to its new sheet, not to the solid it came from.
    EXPECT_EQ(f->solid, id);
    // Four edges name eight end points, two at each corner; the set reduces them to four.
    std::set<int> corners;
    for (int u = 0; u < face_edge_use_count(f); ++u) {
      auto* e = gco_record_of<gco::edge>(&block, f->edgeptr[u], GCO_EDGE);
      ASSERT_NE(e, nullptr);
      for (int v : e->vertid) {
        auto* vx = gco_record_of<gco::vertex>(&block, v, GCO_VERTEX);
        ASSERT_NE(vx, nullptr);
        // Packs a corner back into the number used by cube_fsol: (1,0,1) gives 1 | 0 << 1 | 1 << 2
        // = 5. The conversion to int cuts off fractions, so it relies on coordinates of exactly 0
        // or 1.
        corners.insert(int(vx->org[0]) | int(vx->org[1]) << 1 | int(vx->org[2]) << 2);
      }
    }
    corners_seen.insert(corners);
  }
  std::set<std::set<int>> expected;
  for (int f : {0, 2, 4})
    expected.insert(std::set<int>(fixtures::kCubeFaces[f], fixtures::kCubeFaces[f] + 4));
  // Comparing sets of sets leaves the order of the sheets and of their corners open, but a face
  // missing or made twice would show.
  EXPECT_EQ(corners_seen, expected);
  EXPECT_EQ(failures, 0);
}

// The part writer puts the one-face solids of one replaced solid into one region again, so
// the JT B-rep keeps the solid as one body of its kept faces.
TEST_F(SolidPrep, OneFaceSolidsOfOneSolidShareARegionInTheirPart) {
  install_layer_services();
  const fixtures::cube_ids cube = fixtures::add_cube(&block);
  keep_three_faces(&block, cube);
  const int32_t ids[2] = {cube.point, cube.solid};
  const int detail = add_entity(&block, GCO_DETAIL, 'n', create_detail(2700, 2, ids));
  gco_block copy;
  ASSERT_EQ(copy_brep_block(&block, cube.solid, &copy), 0);
  int failures = 0;
  ASSERT_EQ(replace_solid_by_face_solids(&block, cube.solid, &copy, &failures), 0);
  release_scratch_block(&copy);
  jt_options.brep_type = 0;
  // Clears earlier JT entities, so the regions and faces counted in the dump belong to this part.
  jtk_reset();
  JtkPart* part = JtkEntityFactory::createPart(JtkString("cube"), 0);
  part->setId(detail);
  std::vector<int> ids_of_detail = members(&block, detail);
  // The detail was created with the point first and the replacement leaves it there, so the first
  // member is the one to drop.
  ids_of_detail.erase(ids_of_detail.begin());  // the point has a writer of its own
  EXPECT_EQ(write_jt_leaf_part(&block, detail, ids_of_detail, part, nullptr), 0);
  const std::string dump = jtk_dump();
  size_t regions = 0, faces = 0;
  for (size_t at = dump.find("Region #"); at != std::string::npos; at = dump.find("Region #", at + 1)) ++regions;
  // The leading blank keeps a longer word that ends in "Face #" from being counted.
  for (size_t at = dump.find(" Face #"); at != std::string::npos; at = dump.find(" Face #", at + 1)) ++faces;
  // Three solids of one face each would give three regions if they were written separately.
  EXPECT_EQ(regions, 1u) << dump;
  EXPECT_EQ(faces, 3u) << dump;
  part->unref();
  jtk_reset();
}

TEST_F(SolidPrep, SolidFailingValidationBecomesItsFaces) {
  // Three faces of the cube; the first keeps one loop of no edge uses, which its boundary
  // generation passes over and the face validation refuses.
  const fixtures::cube_ids cube = fixtures::add_cube(&block);
  keep_three_faces(&block, cube);
  gco::face* refused = gco_record_of<gco::face>(&block, cube.faces[0], GCO_FACE);
  const int uses = refused->nedges[0];
  // The face keeps its loop, but the loop now claims no edge uses. The old number is held in uses
  // for the end of the test.
  refused->nedges[0] = 0;
  const int32_t ids[2] = {cube.solid, cube.point};
  const int detail = add_entity(&block, GCO_DETAIL, 'n', create_detail(2700, 2, ids));
  add_tag_attr(&block, detail, "BOX");
  const int before = block.count;
  jt_options.fixup = 1;
  run_status.write_status = 0;
  int failures = 0;
  testsupport::run_log_capture log;
  EXPECT_EQ(fix_solids_for_jt(&block, &failures), 0);
  EXPECT_TRUE(log.has("solid [" + std::to_string(cube.solid) + "] [BOX] is not acceptably defined\n")) << log.str();
  EXPECT_TRUE(log.has("...valid faces of solid will be created as separate tsurfs\n")) << log.str();
  // The replaced solid is no longer live, whereas a solid that merely loses a corrupt face keeps
  // its id.
  EXPECT_EQ(block.slots[cube.solid].id, -1);
  EXPECT_EQ(failures, 1);
  std::vector<int> sheets;
  for (int i = before; i < block.count; ++i)
    if (block.slots[i].header && block.slots[i].header->type == GCO_OSOLID && block.slots[i].id >= 0)
      sheets.push_back(i);
  ASSERT_EQ(sheets.size(), 3u);
  // The solid stood before the point here, so this order shows that the sheets are appended to the
  // remaining members, not put in the solid's place.
  EXPECT_EQ(members(&block, detail), (std::vector<int>{cube.point, sheets[0], sheets[1], sheets[2]}));
  for (int id : sheets) EXPECT_EQ(block.slots[id].header->subordinate, 'g');
  ASSERT_EQ(jt_run.split_solids.size(), 1u);
  EXPECT_EQ(jt_run.split_solids[0].face_solids, sheets);
  EXPECT_EQ(run_status.write_status, 0);  // a replaced solid is no error of the run
  refused->nedges[0] = uses;  // so the block's release reaches the loop's uses
}

TEST_F(SolidPrep, OneFaceSolidIsNotReplaced) {
  const fixtures::cube_ids cube = fixtures::add_cube(&block);
  // Leaves face 0 alone. Splitting a solid of one face would only produce the same face again, so
  // the replacement gives up.
  for (int f : {1, 2, 3, 4, 5}) ASSERT_EQ(delete_face_from_solid(&block, cube.faces[f]), 0);
  gco_block copy;
  ASSERT_EQ(copy_brep_block(&block, cube.solid, &copy), 0);
  const int before = block.count;
  int failures = 0;
  testsupport::run_log_capture log;
  // Refusal returns -1, counts one failure and adds nothing to the block. The scratch copy still
  // belongs to the caller, who releases it either way.
  EXPECT_EQ(replace_solid_by_face_solids(&block, cube.solid, &copy, &failures), -1);
  release_scratch_block(&copy);
  EXPECT_TRUE(log.has("Face processing failure - single face omitted\n")) << log.str();
  EXPECT_EQ(block.count, before);
  EXPECT_EQ(failures, 1);
}

TEST_F(SolidPrep, ExtractionRefusesWhatIsNoSolid) {
  const fixtures::cube_ids cube = fixtures::add_cube(&block);
  const int before = block.count;
  // Each function checks the type behind the slot number: a face is no solid, an edge is no face.
  // They refuse before adding anything, so the count stays the same.
  EXPECT_EQ(extract_solid_faces(&block, cube.faces[0]), -1);
  int made = -1;
  EXPECT_NE(try_extract_face(&block, cube.edges[0], &made), 0);
  EXPECT_EQ(block.count, before);
  EXPECT_EQ(refit_face_vertices(&block, cube.edges[0]), -1);
  // The same call on a real face succeeds, so the refusal above is due to the type.
  EXPECT_EQ(refit_face_vertices(&block, cube.faces[0]), 0);
}

}  // namespace
