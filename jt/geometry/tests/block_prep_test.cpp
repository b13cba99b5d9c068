// The block passes of the JT export that need no JT structure: the relabelling of the
// tessellated-output mode and the master geometry split.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/block_copy.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/fsol.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "geometry/blocks/extents.h"
#include "jt/geometry/fsol_relabel.h"
#include "jt/geometry/master_split.h"
#include "support/fixtures.h"
#include "testsupport/run_log_capture.h"

using fixtures::add_entity;

namespace {

// Reads the header's type, which relabelling rewrites. The record below it keeps its own kind,
// which gco_slot_record_kind reports.
int type_of(gco_block* b, int id) { return b->slots[id].header->type; }

// Mode 0 retypes, mode 1 undoes it, and any other mode tried here is refused with -1.
TEST(Relabel, RetypesSolidsOnlyAndGivesBackTheirTypes) {
  gco_block block;
  const fixtures::cube_ids cube = fixtures::add_cube(&block);
  // An open solid whose complet is 0, and facetted solids whose point counts (the record's
  // second int) are 0 and 1: the complet rule alone would take all three for B-reps.
  const int32_t one = 1, face = cube.faces[0];
  const int open = add_entity(&block, GCO_OSOLID, 'n', create_bsolid(2400, 0, 1, &one, &face));
  const int empty_fsol = add_entity(&block, GCO_FSOL, 'n', create_fsol(2851, 0, 0));
  const int point_fsol = add_entity(&block, GCO_FSOL, 'n', create_fsol(2851, 1, 0));
  // The last argument, -1, marks the slot as removed, so it must keep its type although its record
  // is built just like the open solid's.
  const int removed = add_entity(&block, GCO_BSOLID, 'n', create_bsolid(2400, 0, 1, &one, &face), -1);

  EXPECT_EQ(relabel_solids_for_tess(&block, 0), 0);
  EXPECT_EQ(type_of(&block, cube.solid), GCO_FSOL);
  EXPECT_EQ(type_of(&block, open), GCO_FSOL);
  EXPECT_EQ(type_of(&block, removed), GCO_BSOLID);
  // Order counts in this comparison: the cube's solid was added before the open one. The facetted
  // solids are absent because their type did not change.
  EXPECT_EQ(jt_relabelled_slots(), (std::vector<int>{cube.solid, open}));
  EXPECT_EQ(jt_slot_relabelled(cube.solid), 1);
  EXPECT_EQ(jt_slot_relabelled(empty_fsol), 0);
  EXPECT_EQ(jt_relabelled_type(open), GCO_OSOLID);
  // -1 means "not relabelled"; the header type alone cannot tell, since this slot and the retyped
  // ones all read GCO_FSOL.
  EXPECT_EQ(jt_relabelled_type(point_fsol), -1);

  // Meanwhile a retyped slot copies and measures as the solid it holds.
  EXPECT_EQ(gco_slot_record_kind(&block.slots[cube.solid]), GCO_BSOLID);
  EXPECT_EQ(gco_slot_record_kind(&block.slots[point_fsol]), GCO_FSOL);
  double box[6];
  extents_set_empty(box);
  get_bsolid_extents(&block, cube.solid, box);
  const double unit[6] = {0, 0, 0, 1, 1, 1};
  for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(box[k], unit[k]);
  gco_block copy;
  ASSERT_EQ(copy_gco_block(&block, &copy), 0);
  std::vector<int> face_counts;
  for (int i = 0; i < copy.count; ++i) {
    // The copy carries the changed header types, so true facetted solids pass this test too; the
    // record type on the next line sorts them out.
    if (!copy.slots[i].header || copy.slots[i].header->type != GCO_FSOL) continue;
    if (gco_record_rec_type(&copy, i) != GCO_BSOLID) continue;
    auto* s = static_cast<gco::bsolid*>(copy.slots[i].record);
    face_counts.push_back(bsolid_face_count(s));
    // The copy's faces are its own, renumbered.
    for (int k = 0; k < bsolid_face_count(s); ++k) EXPECT_EQ(gco_slot_type(&copy, s->faceid[k]), GCO_FACE);
  }
  // Six faces from the cube, one from the open solid.
  EXPECT_EQ(face_counts, (std::vector<int>{6, 1}));
  free_gco_block(&copy);

  EXPECT_EQ(relabel_solids_for_tess(&block, 1), 0);
  EXPECT_EQ(type_of(&block, cube.solid), GCO_BSOLID);
  EXPECT_EQ(type_of(&block, open), GCO_OSOLID);
  // The undo must go by the recorded slots: turning every GCO_FSOL back would also hit these two.
  EXPECT_EQ(type_of(&block, empty_fsol), GCO_FSOL);
  EXPECT_EQ(type_of(&block, point_fsol), GCO_FSOL);
  // The list is read without naming a block, so it lives outside it and has to be emptied by the
  // undo.
  EXPECT_TRUE(jt_relabelled_slots().empty());
  EXPECT_EQ(relabel_solids_for_tess(&block, 2), -1);
  free_gco_block(&block);
}

// run_options is shared by the whole program, so each test puts it back. TearDown also runs when
// an ASSERT leaves a test early, which is why the block is freed there.
class MasterSplit : public ::testing::Test {
 protected:
  void SetUp() override { saved = run_options; }
  void TearDown() override {
    run_options = saved;
    free_gco_block(&block);
  }
  gco_block block;
  run_options_rec saved;
};

TEST_F(MasterSplit, FiveSolidsInGroupsOfTwo) {
  add_entity(&block, GCO_POINT, 'n', nullptr);
  std::vector<int> solids;
  for (int k = 0; k < 5; ++k) {
    // Both arms of the conditional need a common type, hence the cast to void*. The facetted solid
    // shows that the split gathers that type too.
    solids.push_back(add_entity(&block, k == 2 ? GCO_FSOL : GCO_BSOLID, 'n',
                                k == 2 ? static_cast<void*>(create_fsol(0)) : create_bsolid(0)));
    if (k == 1) {
      // These two sit between the second and third solids, so counting either one would shift the
      // groups after it.
      add_entity(&block, GCO_BSOLID, 'g', create_bsolid(0));  // in a detail already
      add_entity(&block, GCO_BSOLID, 'n', create_bsolid(0), -1);  // removed
    }
  }
  const int n = block.count;
  run_options.scale_factor = 1000.0;
  // Here 1 is success and 0 failure, the reverse of relabelling and block copying.
  EXPECT_EQ(split_master_geom(&block, "box", 2), 1);
  // Five solids in twos make three groups, and each adds a detail and a ditto: 6 slots. The loop
  // below indexes them, so a wrong count must stop the test.
  ASSERT_EQ(block.count, n + 6);
  const std::vector<std::vector<int>> groups = {{solids[0], solids[1]}, {solids[2], solids[3]}, {solids[4]}};
  for (int g = 0; g < 3; ++g) {
    // Details and dittos alternate from slot n: group 1 has its detail at n + 2 and its ditto at n
    // + 3.
    const int d = n + 2 * g, t = d + 1;
    auto* detail = gco_record_of<gco::detail>(&block, d, GCO_DETAIL);
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(std::vector<int>(detail->ent_ids, detail->ent_ids + detail->num_ents), groups[g]);
    std::string tag;
    ASSERT_EQ(get_tag_attr(&block, d, tag), 0);
    EXPECT_EQ(tag, "box_geom" + std::to_string(g + 1));
    EXPECT_EQ(block.slots[d].header->subordinate, 'g');
    EXPECT_GE(block.slots[d].id, 0);
    auto* ditto = gco_record_of<gco::ditto>(&block, t, GCO_DITTO);
    ASSERT_NE(ditto, nullptr);
    EXPECT_EQ(ditto->detail_id, d);
    EXPECT_EQ(ditto->scale, 1000.0);
    // Nine rotation terms, then three of translation. The factor of 1000 stays in the ditto's
    // scale and must not show up in the matrix.
    const double identity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    for (int k = 0; k < 12; ++k) EXPECT_EQ(ditto->transform[k], identity[k]);
    EXPECT_EQ(block.slots[t].header->subordinate, 'n');
  }
  // This mark is what keeps the solids out of a second split.
  for (int id : solids) EXPECT_EQ(block.slots[id].header->subordinate, 'g');
  // A second split finds nothing left to gather, and the new details are not walked.
  EXPECT_EQ(split_master_geom(&block, "box", 2), 1);
  EXPECT_EQ(block.count, n + 6);
}

TEST_F(MasterSplit, Preconditions) {
  testsupport::run_log_capture log;
  EXPECT_EQ(split_master_geom(nullptr, "a", 2), 0);
  EXPECT_EQ(split_master_geom(&block, nullptr, 2), 0);
  EXPECT_EQ(split_master_geom(&block, "a", 0), 0);
  // The message is matched letter for letter, newline included.
  EXPECT_TRUE(log.has("split_master_geom, PRE CONDITION (1) failire\n"));
  EXPECT_EQ(block.count, 0);
}

}  // namespace
