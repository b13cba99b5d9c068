// The trim-face selection's diagnostic reference faces, written as one-face open solids.

#include "dbio/src/UG/features/trim_analysis_ug.h"
#include "framework/options.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "geometry/blocks/extents.h"
#include "platform/nxopen/uf_features.h"
#include "ug_bodies_fixture.h"

namespace {

// Runs the trim-face selection with diagnostics on and checks that the reference face is also
// written as an open solid in the next block slot. The cube comes from the fixture, a hole
// primitive names one of its faces as limit, and an NX box of the same place supplies the faces to
// choose from.
TEST_F(ug_bodies_test, DiagnosticReferenceFaceTakesTheNextSlotAsAnOpenSolid) {
  write_options.feat_diags = 1;
  const int ref = cube.faces[0];
  // The box starts inside out, with minima at 1e5 and maxima at -1e5, so that the first point of
  // the face replaces both ends.
  double box[6] = {1e5, 1e5, 1e5, -1e5, -1e5, -1e5};
  extent_face(&block, ref, box);
  // The psol that names the face as its limit.
  ASSERT_EQ(grow_gco_block(&block, block.count + 1), 0);
  const int prim = block.count++;
  auto* h = new gco::phole();
  h->feature = create_feature_info(-1);
  h->feature->n_faces = 1;
  // The limit is given as the slot index of the face.
  h->feature->face_ids = new int32_t[1]{ref};
  h->feature->face_flags = new int32_t[1]{0};
  auto* p = create_psol(2600, 16);
  p->prim = h;
  block.slots[prim].id = 100 + prim;
  block.slots[prim].header = create_entity_header(600, GCO_PSOL, 1, 'm', 'y', 'y', 'n');
  block.slots[prim].record = p;
  // An NX box over the cube.
  const double corner[3] = {0, 0, 0};
  std::string t = "10";
  // All three edge lengths point at the same text, so the box is 10 x 10 x 10.
  char* len[3] = {t.data(), t.data(), t.data()};
  tag_t feat = 0, nx_box = 0;
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, len, &feat), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(feat, &nx_box), 0);

  int first_free = block.count, status = -1;
  const int slot = first_free;
  std::vector<nx_list_p> lists;
  ASSERT_EQ(select_trim_faces_ug(&block, &first_free, prim, 1, &nx_box, &status, &lists), 0) << log();
  EXPECT_EQ(first_free, slot + 1);
  ASSERT_GT(block.count, slot);
  ASSERT_NE(block.slots[slot].header, nullptr);
  EXPECT_EQ(block.slots[slot].header->type, GCO_OSOLID);
  EXPECT_EQ(block.slots[slot].id, block.slots[ref].id);
  // The name joins the primitive's slot index and the number of the reference: slot 7 would give
  // F7FACE0.
  const std::string name = "F" + std::to_string(prim) + "FACE0";
  EXPECT_TRUE(logged("name " + name + " stored in part")) << log();
  EXPECT_EQ(status, 0);
  ASSERT_EQ(lists.size(), 1u);
  const std::vector<tag_t> picked = items(lists[0]);
  ASSERT_EQ(picked.size(), 1u);
  double fb[6];
  ASSERT_EQ(UF_MODL_ask_bounding_box(picked[0], fb), 0);
  // The centres of the two bounding boxes are compared, which shows that the chosen NX face is the
  // one in the place of the reference.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR((fb[i] + fb[i + 3]) / 2, (box[i] + box[i + 3]) / 2, 1e-9);
}

}  // namespace
