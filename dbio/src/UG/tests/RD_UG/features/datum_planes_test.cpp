// DATUM_PLANE features of the feature list as hidden GCO planes, read once each, their
// origins in run units, and the cutting objects of a trim feature.

#include <cmath>
#include <string>
#include <iterator>
#include <vector>

#include "dbio/src/UG/RD_UG/features/datum_planes.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/options.h"
#include "gco/entity_header.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

struct datum_planes : ug_fixture {
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    start();
    // The feature calls below need an open part. A failed ASSERT in SetUp keeps the test body from
    // running without one.
    ASSERT_EQ(UF_PART_new(path("a.prt").c_str(), UF_PART_metric, &part), 0);
  }
  void TearDown() override {
    free_gco_block(&block);
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
  // Returns the tag of the feature, not of the datum plane object that it makes. ASSERT does not
  // compile in a function that returns a value, so a failure is reported by EXPECT and the tag
  // stays 0.
  tag_t dplane(const double pt[3], const double n[3]) {
    tag_t f = 0;
    EXPECT_EQ(UF_MODL_create_fixed_dplane(pt, n, &f), 0);
    return f;
  }
  tag_t block_feature(double size) {
    const double corner[3] = {0, 0, 0};
    // UF takes edge lengths as expression texts, so 10 is passed as "10.000000". All three entries
    // of len point into this one string, which must live until the create call returns.
    const std::string s = std::to_string(size);
    char* len[3] = {const_cast<char*>(s.c_str()), const_cast<char*>(s.c_str()),
                    const_cast<char*>(s.c_str())};
    tag_t f = 0;
    EXPECT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, len, &f), 0);
    return f;
  }
  // A slot appended with a header of `type` and id `id`.
  void add_slot(int id, int type, void* record) {
    // Capacity is secured before count serves as the index of the new slot: with count 3 this
    // fills slots[3] and leaves count at 4.
    ASSERT_EQ(grow_gco_block(&block, block.count + 1), 0);
    gco_slot& s = block.slots[block.count++];
    s.id = id;
    s.header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'n');
    s.record = record;
  }
  // Counts the entries of the call list that equal the name. The list runs on until
  // nxk_clear_calls, so a test clears it just before the calls it wants to measure.
  static int count(const std::string& routine) {
    int n = 0;
    for (const std::string& r : routines()) n += r == routine;
    return n;
  }
  tag_t part = 0;
  gco_block block;
};

// The first read appends the plane and the second finds it by id and returns the same index. The
// found counter still rises once per feature, to 2, while NX is asked for the parameters only
// once.
TEST_F(datum_planes, one_plane_for_two_features) {
  const double pt[3] = {1, 2, 3}, n[3] = {0, 0.6, 0.8};
  const tag_t blk = block_feature(10);
  const tag_t dp = dplane(pt, n);
  // Decoys: the feature's tag on a point, and a plane of another id.
  add_slot(dp, GCO_POINT, create_point(0));
  // A search by id alone would stop at slot 0 and one by type alone at slot 1. The right answer is
  // a new slot at index 2.
  add_slot(5, GCO_PLANE, create_plane(0));
  tag_t parents_a[2] = {blk, dp}, parents_b[1] = {dp};
  feat_struc feats[3];
  feats[0].ug_tag = blk;
  feats[1].ug_tag = 901;
  // The block stands first among the parents, so the reader has to pass over a parent that is no
  // datum plane. The plane itself has no entry in feats.
  feats[1].num_parents = 2;
  feats[1].parent_tags.assign(std::begin(parents_a), std::end(parents_a));
  feats[2].ug_tag = 902;
  feats[2].num_parents = 1;
  feats[2].parent_tags.assign(std::begin(parents_b), std::end(parents_b));
  nxk_clear_calls();

  int found = 0, id_a = -1, id_b = -1;
  EXPECT_EQ(read_feature_datum_plane(&block, 7, &found, &id_a, feats, 3, 1), 0);
  EXPECT_EQ(read_feature_datum_plane(&block, 7, &found, &id_b, feats, 3, 2), 0);
  EXPECT_EQ(found, 2);
  EXPECT_EQ(id_a, 2);
  EXPECT_EQ(id_b, 2);
  ASSERT_EQ(block.count, 3);
  EXPECT_EQ(count("UF_MODL_ask_datum_plane_parms"), 1);
  const gco_slot& s = block.slots[2];
  EXPECT_EQ(s.id, dp);
  ASSERT_NE(s.header, nullptr);
  EXPECT_EQ(s.header->type, GCO_PLANE);
  EXPECT_EQ(s.header->layer, 7);
  EXPECT_EQ(s.header->realm, 'm');
  EXPECT_EQ(s.header->status_flag, 'y');
  EXPECT_EQ(s.header->visible, 'n');
  EXPECT_EQ(s.header->subordinate, 'g');
  EXPECT_EQ(s.rels, nullptr);
  EXPECT_EQ(s.attrs, nullptr);
  // Points of the record's plane lie on the NX plane n . (x - pt) = 0.
  const auto* p = static_cast<const gco::plane*>(s.record);
  // Six points built from org, uvec and vvec must satisfy both the NX point and normal and the
  // record's own a, b, c, d. Here n . pt = 0.6 * 2 + 0.8 * 3 = 3.6, so d is -3.6 when (a, b, c)
  // equals n.
  for (double a : {-4.0, 0.0, 3.0})
    for (double b : {-2.0, 5.0}) {
      double x[3], on = 0.0, eq = p->d;
      for (int k = 0; k < 3; ++k) x[k] = p->org[k] + a * p->uvec[k] + b * p->vvec[k];
      for (int k = 0; k < 3; ++k) on += n[k] * (x[k] - pt[k]);
      eq += p->a * x[0] + p->b * x[1] + p->c * x[2];
      EXPECT_NEAR(on, 0.0, 1e-9);
      EXPECT_NEAR(eq, 0.0, 1e-9);
    }
  EXPECT_TRUE(logged(util_format("<FEAT> -     processing plane_id (%d) into gco id 2\n", dp)));
  EXPECT_TRUE(logged(util_format("<FEAT> -     plane_id (%d) already read (gco id = 2)\n", dp)));
  EXPECT_TRUE(logged(util_format("<FEAT> -     Finished processing plane_id (%d)\n", dp)));
}

TEST_F(datum_planes, no_plane_parent_or_unreadable_plane_changes_nothing) {
  const double pt[3] = {0, 0, 0}, n[3] = {1, 0, 0};
  const tag_t blk = block_feature(10);
  const tag_t dp = dplane(pt, n);
  tag_t only_block[1] = {blk}, with_plane[1] = {dp};
  feat_struc feats[1];
  feats[0].ug_tag = 901;
  feats[0].num_parents = 1;
  feats[0].parent_tags.assign(std::begin(only_block), std::end(only_block));
  // No slot has index -5, so any write to id on a path that finds no plane would show.
  int found = 0, id = -5;
  EXPECT_EQ(read_feature_datum_plane(&block, 1, &found, &id, feats, 1, 0), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(id, -5);
  EXPECT_EQ(block.count, 0);

  // The same feature now has the plane as its parent, but the query fails. That is logged and
  // still returns 0, and no half-filled slot may stay in the block.
  feats[0].parent_tags.assign(std::begin(with_plane), std::end(with_plane));
  nxk_fault("UF_MODL_ask_datum_plane_parms", 1, 990002, 0);
  EXPECT_EQ(read_feature_datum_plane(&block, 1, &found, &id, feats, 1, 0), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(id, -5);
  EXPECT_EQ(block.count, 0);
  EXPECT_TRUE(logged("ERROR : UF_MODL_ask_datum_plane_parms - "));
  EXPECT_TRUE(logged(util_format("<FEAT> - ERROR - reading datum plane entity - ug tag %d)\n", dp)));
  // Out of range index: refused.
  EXPECT_EQ(read_feature_datum_plane(&block, 1, &found, &id, feats, 1, 1), -1);
}

TEST_F(datum_planes, origin_units) {
  const double pt[3] = {25.4, -50.8, 2.54}, n[3] = {0, 0, 1};
  const tag_t dp = dplane(pt, n);
  struct ucase {
    double part, run, scale;
  };
  // The scale is the part's factor over the run's. For x = 25.4 the first row gives 1 and the
  // second 645.16; equal factors leave the origin alone whatever their value.
  const ucase cases[] = {{1.0, 25.4, 1.0 / 25.4}, {25.4, 1.0, 25.4}, {1.0, 1.0, 1.0},
                         {25.4, 25.4, 1.0}};
  for (const ucase& c : cases) {
    ug_read_state.unit_factor = c.part;
    run_options.units_factor = c.run;
    gco_slot slot;
    ASSERT_EQ(read_datum_plane_parms(dp, &slot), 0);
    auto* p = static_cast<gco::plane*>(slot.record);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p->org[k], pt[k] * c.scale, 1e-12) << c.part << c.run;
    EXPECT_DOUBLE_EQ(p->c, 1.0);  // the normal is not scaled
    // d is minus the normal times the origin, so it follows the scaled origin: 2.54 / 25.4 gives
    // -0.1 in the first row.
    EXPECT_NEAR(p->d, -pt[2] * c.scale, 1e-12);
    // This slot is not in the fixture's block, so TearDown does not reach its record.
    free_plane(&p);
  }
  // A slot that already holds a record is not overwritten (nor its record lost).
  gco_slot taken;
  gco::plane* held = create_plane(0);
  taken.record = held;
  nxk_clear_calls();
  // The refusal has to come before NX is asked, which the emptied call list proves below.
  EXPECT_EQ(read_datum_plane_parms(dp, &taken), -1);
  EXPECT_EQ(taken.record, held);
  EXPECT_FALSE(called("UF_MODL_ask_datum_plane_parms"));
  free_plane(&held);
}

// Trims and their cutting objects.
struct trim_parents : datum_planes {
  // A sheet copying face `k` of the block's body, and its feature.
  tag_t sheet_feature(tag_t blk, int k) {
    // Goes from the feature to its body and on to the k-th face. The extract call returns the
    // sheet, so the feature that made it is looked up afterwards; that feature's tag is what goes
    // into parent_tags.
    tag_t body = 0, face = 0, sheet = 0, f = 0;
    EXPECT_EQ(UF_MODL_ask_feat_body(blk, &body), 0);
    nx_list_p faces = nullptr;
    EXPECT_EQ(UF_MODL_ask_body_faces(body, &faces), 0);
    EXPECT_EQ(UF_MODL_ask_list_item(faces, k, &face), 0);
    UF_MODL_delete_list(&faces);
    EXPECT_EQ(UF_MODL_extract_face(face, 0, &sheet), 0);
    EXPECT_EQ(UF_MODL_ask_object_feat(sheet, &f), 0);
    return f;
  }
  // The tool may be a plane, a datum plane object or a face; the tests below pass all three.
  tag_t trim_by(tag_t blk, tag_t tool) {
    tag_t body = 0, f = 0;
    EXPECT_EQ(UF_MODL_ask_feat_body(blk, &body), 0);
    EXPECT_EQ(UF_MODL_trim_body(body, tool, 0, &f), 0);
    return f;
  }
};

// The cut is made by a plain plane while feats names sheet features as parents. This keeps the two
// sources apart: the sheet entry can only come from feats and the plane only from the trim itself.
TEST_F(trim_parents, one_sheet_body_and_a_plane) {
  const tag_t blk = block_feature(10);
  const tag_t fs = sheet_feature(blk, 0), fs2 = sheet_feature(blk, 1);
  const double o[3] = {5, 5, 5}, n[3] = {1, 0, 0};
  tag_t plane = 0;
  ASSERT_EQ(UF_MODL_create_plane(o, n, &plane), 0);
  const tag_t t = trim_by(blk, plane);
  tag_t one[1] = {fs}, two[2] = {fs, fs2};
  feat_struc feats[2];
  feats[0].ug_tag = blk;
  feats[1].ug_tag = t;
  feats[1].num_parents = 1;
  feats[1].parent_tags.assign(std::begin(one), std::end(one));
  int n_out = -1;
  std::vector<tag_t> tags;
  std::vector<int> types;
  EXPECT_EQ(get_trim_sheet_parents(t, 1, feats, 2, &n_out, &tags, &types), 0);
  ASSERT_EQ(n_out, 2);
  // The sheet comes before the cutting plane, and types runs parallel to tags.
  EXPECT_EQ(tags, (std::vector<tag_t>{fs, plane}));
  EXPECT_EQ(types, (std::vector<int>{UF_feature_type, UF_plane_type}));
  EXPECT_TRUE(logged("is a SHEET_BODY and is NOT in the feat struc - assuming trim body\n"));
  EXPECT_TRUE(logged("<FEAT> - Num of trim bodies = 1\n"));

  // Two different trimming bodies: no sheet entry.
  feats[1].num_parents = 2;
  feats[1].parent_tags.assign(std::begin(two), std::end(two));
  // The outputs still hold the two entries of the first call, so a size of one also shows that
  // they are replaced and not added to.
  EXPECT_EQ(get_trim_sheet_parents(t, 1, feats, 2, &n_out, &tags, &types), 0);
  EXPECT_EQ(n_out, 1);
  EXPECT_EQ(tags, (std::vector<tag_t>{plane}));
  EXPECT_EQ(types, (std::vector<int>{UF_plane_type}));
  EXPECT_TRUE(logged("<FEAT> - Num of trim bodies = 2\n"));
}

// The trim refers to the datum plane object, but the result must name its feature. If that feature
// is not among the parents, nothing is listed and the call still returns 0.
TEST_F(trim_parents, datum_plane_reference_needs_its_feature) {
  const tag_t blk = block_feature(10);
  const double o[3] = {5, 5, 5}, n[3] = {0, 1, 0};
  const tag_t dp = dplane(o, n);
  int n_obj = 0;
  tag_t* objs = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_object(dp, &n_obj, &objs), 0);
  ASSERT_GE(n_obj, 1);
  const tag_t dplane_obj = objs[0];
  UF_free(objs);
  const tag_t t = trim_by(blk, dplane_obj);
  feat_struc feats[2];
  feats[0].ug_tag = blk;
  feats[1].ug_tag = t;
  int n_out = -1;
  std::vector<tag_t> tags;
  std::vector<int> types;
  EXPECT_EQ(get_trim_sheet_parents(t, 1, feats, 2, &n_out, &tags, &types), 0);
  EXPECT_EQ(n_out, 0);
  EXPECT_TRUE(logged(util_format(
      "<FEAT> : Datum plane feature for parent %d string  Trim Face  f not found\n",
      dplane_obj))) << log();

  tag_t with_plane[1] = {dp};
  feats[1].num_parents = 1;
  feats[1].parent_tags.assign(std::begin(with_plane), std::end(with_plane));
  EXPECT_EQ(get_trim_sheet_parents(t, 1, feats, 2, &n_out, &tags, &types), 0);
  ASSERT_EQ(n_out, 1);
  EXPECT_EQ(tags[0], dp);
  EXPECT_EQ(types[0], UF_datum_plane_type);
  EXPECT_TRUE(logged(util_format("<FEAT> - Datum plane feature %d object %d\n", dp, dplane_obj)));
  EXPECT_TRUE(logged(util_format("<FEAT> - Accessing Datum plane feature %d\n", dp)));
}

TEST_F(trim_parents, face_references_are_checked_not_listed) {
  const tag_t blk = block_feature(10);
  // This cube spans x from 5 to 45 and y and z from -20 to 20, so its face at x = 5 reaches right
  // across the first block, which spans 0 to 10.
  const double corner[3] = {5, -20, -20};
  const std::string big = "40";
  char* len[3] = {const_cast<char*>(big.c_str()), const_cast<char*>(big.c_str()),
                  const_cast<char*>(big.c_str())};
  tag_t other = 0, other_body = 0, face = 0;
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, len, &other), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(other, &other_body), 0);
  // The other block's face at x = 5 cuts the first block.
  nx_list_p faces = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_faces(other_body, &faces), 0);
  int n_faces = 0;
  ASSERT_EQ(UF_MODL_ask_list_count(faces, &n_faces), 0);
  for (int k = 0; k < n_faces && !face; ++k) {
    tag_t f = 0;
    int type = 0, norm_dir = 0;
    double pt[3], dir[3], box[6], r, rd;
    UF_MODL_ask_list_item(faces, k, &f);
    // The status is tested first, so the box is read only after a call that filled it. box[0] and
    // box[3] are the least and greatest x: both are 5 on the wanted face, both 45 on the opposite
    // one, and 5 and 45 on the four others.
    if (UF_MODL_ask_face_data(f, &type, pt, dir, box, &r, &rd, &norm_dir) == 0 &&
        std::fabs(box[0] - 5) < 1e-9 && std::fabs(box[3] - 5) < 1e-9)
      face = f;
  }
  UF_MODL_delete_list(&faces);
  ASSERT_NE(face, 0);
  const tag_t t = trim_by(blk, face);
  feat_struc feats[1];
  feats[0].ug_tag = t;
  ug_read_state.debug = 1;
  int n_out = -1;
  std::vector<tag_t> tags;
  std::vector<int> types;
  EXPECT_EQ(get_trim_sheet_parents(t, 0, feats, 1, &n_out, &tags, &types), 0);
  EXPECT_EQ(n_out, 0);
  EXPECT_TRUE(logged(util_format("<FEAT> - Tag %d has status 3\n", face))) << log();
  EXPECT_TRUE(logged("<FEAT> - Face box minimum : 5.000000 : "));
  EXPECT_FALSE(logged("NOT ALIVE"));
}

}  // namespace
