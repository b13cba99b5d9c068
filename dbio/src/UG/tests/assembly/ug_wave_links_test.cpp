// CSG operands from sub-parts: a ditto's bodies WAVE-linked into the current part, and
// the copies of a transform primitive (linked components, an imported body scaled or
// mirrored). Sub-parts are made through the stand-in; the results are checked by the
// bounding boxes of the bodies made.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/assembly/ug_components.h"
#include "dbio/src/UG/assembly/ug_sub_parts.h"
#include "framework/options.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/feature_info.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_block.h"
#include "support/ug_fixture.h"

namespace {

// The first three rows of three are the images of the local x, y and z axes, and the last three
// values are the translation.
const double kIdentity[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};

// Fixture in which a test writes its sub-parts with child(), opens the receiving part with
// current(), adds a ditto and perhaps a transform to b, and ties file and ditto together with
// list(). The order matters: child() closes the part it makes, so the receiving part is created
// last, and list() needs the entry number that ditto() returns.
struct ug_wave_links : ug_fixture {
  ug_block b;
  std::string top;
  void SetUp() override {
    ug_fixture::SetUp();
    // The list is global, so an entry left by an earlier test could match a ditto number used
    // again here; it is emptied before and after each test.
    clear_sub_part_list();
    start();
    b.point();
  }
  void TearDown() override {
    clear_sub_part_list();
    ug_fixture::TearDown();
  }
  // A saved sub-part: one block [0,1] x [0,2] x [0,3], or none.
  void child(const std::string& name, bool solid = true) {
    tag_t p = 0, f = 0;
    // ASSERT_ macros return from child() alone, so after a failure here the calling test still
    // runs on.
    ASSERT_EQ(UF_PART_new(path(name).c_str(), UF_PART_metric, &p), 0);
    if (solid) {
      const double corner[3] = {0, 0, 0};
      char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("2"), const_cast<char*>("3")};
      ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    } else {
      tag_t pt = 0;
      const double at[3] = {0, 0, 0};
      ASSERT_EQ(UF_CURVE_create_point(at, &pt), 0);
    }
    ASSERT_EQ(UF_PART_save(), 0);
    ASSERT_EQ(UF_PART_close(p, 1, 1), 0);
  }
  void current() {
    tag_t p = 0;
    top = path("top.prt");
    ASSERT_EQ(UF_PART_new(top.c_str(), UF_PART_metric, &p), 0);
  }
  int ditto(const double* t = kIdentity, double scale = 1.0) {
    const int det = b.add(GCO_DETAIL, create_detail(0), 1, 'm', 'g');
    return b.add(GCO_DITTO, create_ditto(2710, det, scale, t), 1, 'm', 'g');
  }
  void list(const std::string& file, int d, int mirror = 1) {
    // mirror is 1 for a plain placement and -1 for a mirrored one, and has to agree with the ditto
    // for the entry to be found. LEAF is the node name that appears in the message for a refused
    // component.
    sub_part_list.push_back(sub_part_entry{path(file), 0, 1.0, mirror, 0, {d}, {"LEAF"}});
  }
  // The tests use kind 1 for rotation, 2 for translation, 3 for scaling and 4 for mirroring. count
  // is the number of copies beyond the original and matters for kinds 1 and 2, factor for kind 3;
  // the tests pass 0 where a value does not apply.
  int transform(int kind, int count, double factor, const double matrix[12], bool frame = true,
                double origin_x = 0) {
    const double loc[3] = {origin_x, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, none[3] = {0, 0, 0};
    gco::feature_info* fi = create_feature_info(2600, 0, 0, nullptr, 0, nullptr, nullptr, loc,
                                                frame ? x : none, frame ? y : none, 0, nullptr, 0,
                                                nullptr);
    gco::psol* ps = create_psol(2600, 29);
    ps->prim = create_ptransf(2600, fi, kind, count, "", factor, "", matrix);
    free_feature_info(&fi);
    return b.add(GCO_PSOL, ps, 1, 'm', 'g');
  }
  static std::vector<std::vector<double>> boxes(const std::vector<tag_t>& bodies) {
    std::vector<std::vector<double>> out;
    for (tag_t t : bodies) {
      double box[6];
      EXPECT_EQ(UF_MODL_ask_bounding_box(t, box), 0);
      std::vector<double> v(box, box + 6);
      // Rounding to 1e-6 lets boxes be compared with ==: 2.9999999 becomes 3. Adding 0.0 turns a
      // negative zero into an ordinary one. The boxes are then sorted, so expected lists must be
      // in sorted order too.
      for (double& x : v) x = std::round(x * 1e6) / 1e6 + 0.0;
      out.push_back(v);
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(ug_wave_links, linked_ditto_body_follows_the_normalised_placement) {
  child("leaf.prt");
  current();
  // Orthogonal columns of length 2 (rows X = (0, 2, 0), Y = (-2, 0, 0)), translation (5, 0, 0).
  const double t[12] = {0, 2, 0, -2, 0, 0, 0, 0, 2, 5, 0, 0};
  // Once normalised, (x, y, z) goes to (5 - y, x, z), so the block lands on [3,5] x [0,1] x [0,3].
  // With the length of 2 kept it would come out twice as large.
  const int d = ditto(t);
  list("leaf.prt", d);
  std::vector<tag_t> bodies;
  ASSERT_EQ(link_ditto_bodies_ug(top.c_str(), &b.block, b.block.count, d, &bodies), 0);
  EXPECT_EQ(boxes(bodies), (std::vector<std::vector<double>>{{3, 0, 0, 5, 1, 3}}));
  EXPECT_TRUE(called("UF_WAVE_create_linked_body"));
  EXPECT_EQ(args_of("UF_OBJ_set_blank_status").size(), 1u);
  EXPECT_TRUE(logged("INFO : Adding part " + path("leaf.prt") + " to part " + top + "\n"));
}

TEST_F(ug_wave_links, placement_and_list_failures) {
  child("leaf.prt");
  child("empty.prt", false);
  current();
  std::vector<tag_t> bodies;
  // The first two rows have a dot product of 0.5 instead of 0. The ditto is listed all the same,
  // so the failure comes from the placement and not from a missing entry.
  const double skew[12] = {1, 0.5, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  const int d1 = ditto(skew);
  list("leaf.prt", d1);
  EXPECT_EQ(link_ditto_bodies_ug(top.c_str(), &b.block, b.block.count, d1, &bodies), -1);
  EXPECT_TRUE(logged("Error in transformation - not-orthogonal\n"));
  // A mirrored placement is found only under the mirrored entry.
  const double mirror[12] = {1, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0};
  const int d2 = ditto(mirror);
  list("leaf.prt", d2, 1);
  EXPECT_EQ(link_ditto_bodies_ug(top.c_str(), &b.block, b.block.count, d2, &bodies), -1);
  EXPECT_TRUE(logged("ERROR : Ditto id " + std::to_string(d2) + " not found in parts list\n"));
  list("leaf.prt", d2, -1);
  EXPECT_EQ(link_ditto_bodies_ug(top.c_str(), &b.block, b.block.count, d2, &bodies), 0);
  // The negated orientation of the mirrored placement turns the block about z.
  EXPECT_EQ(boxes(bodies), (std::vector<std::vector<double>>{{-1, -2, 0, 0, 0, 3}}));
  // A sub-part without solids.
  const int d3 = ditto();
  list("empty.prt", d3);
  EXPECT_EQ(link_ditto_bodies_ug(top.c_str(), &b.block, b.block.count, d3, &bodies), -1);
  EXPECT_TRUE(logged("ERROR : No solids added from part " + path("empty.prt") + " \n"));
  // The vector still held the body of the mirrored ditto, so this also shows that the failed call
  // empties it.
  EXPECT_TRUE(bodies.empty());
}

TEST_F(ug_wave_links, translation_copies_and_the_reversed_third_axis) {
  child("leaf.prt");
  current();
  write_options.feat_diags = 1;
  const double step[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 10};
  // A count of 3 means the original and three copies, hence 4 components and 4 linked bodies. A
  // negative count steps the other way: -3 puts the bodies at z = 0, -10, -20 and -30. The block
  // is 3 high, so a step of 10 leaves gaps of 7.
  struct row {
    int count;
    double z0;
  } rows[] = {{3, 10}, {-3, -10}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.count);
    const int d = ditto();
    const int tp = transform(2, r.count, 0, step);
    list("leaf.prt", d);
    // Earlier calls are dropped so that the counts of 4 below belong to this row alone.
    nxk_clear_calls();
    std::vector<tag_t> bodies;
    ASSERT_EQ(wr_transformed_primitive_ug(top.c_str(), &b.block, b.block.count, d, tp, &bodies), 0) << log();
    EXPECT_EQ(args_of("UF_ASSEM_add_part_to_assembly").size(), 4u);
    EXPECT_EQ(args_of("UF_WAVE_create_linked_body").size(), 4u);
    // Apart along z, nothing unites.
    std::vector<std::vector<double>> want;
    for (int k = 0; k < 4; ++k) {
      const double z = r.z0 * k;
      want.push_back({0, 0, z, 1, 2, z + 3});
    }
    std::sort(want.begin(), want.end());
    EXPECT_EQ(boxes(bodies), want);
    clear_sub_part_list();
  }
  EXPECT_TRUE(logged("<FEAT> : 4 bodies added from 4 instances - 1 bodies per instance\n"));
  EXPECT_TRUE(logged("<FEAT> : 4 bodies remain after linking\n"));
}

TEST_F(ug_wave_links, rotation_copies_turn_about_the_frame_origin) {
  child("leaf.prt");
  current();
  const double quarter[12] = {0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0};  // +90 degrees about z
  const int d = ditto();
  // The matrix has no translation; the centre comes from the frame origin, x = 5. One turn takes
  // (x, y) to (5 - y, x - 5), giving [3,5] x [-5,-4]. Two turns give (10 - x, -y), so [9,10] x
  // [-2,0], and three give (5 + y, 5 - x), so [5,7] x [4,5].
  const int tp = transform(1, 3, 0, quarter, true, 5.0);
  list("leaf.prt", d);
  std::vector<tag_t> bodies;
  ASSERT_EQ(wr_transformed_primitive_ug(top.c_str(), &b.block, b.block.count, d, tp, &bodies), 0);
  // [0,1] x [0,2] turned about (5, 0, 0) once, twice and three times.
  std::vector<std::vector<double>> want = {
      {0, 0, 0, 1, 2, 3}, {3, -5, 0, 5, -4, 3}, {9, -2, 0, 10, 0, 3}, {5, 4, 0, 7, 5, 3}};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(boxes(bodies), want);
}

TEST_F(ug_wave_links, fewer_solids_than_instances_gives_no_bodies) {
  child("leaf.prt");
  current();
  const double step[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 10};
  const int d = ditto();
  const int tp = transform(2, 3, 0, step);
  list("leaf.prt", d);
  // The second component is refused: one instance's solid for four instances.
  ASSERT_EQ(nxk_fault("UF_ASSEM_add_part_to_assembly", 2, 990008, 0), 0);
  std::vector<tag_t> bodies;
  EXPECT_EQ(wr_transformed_primitive_ug(top.c_str(), &b.block, b.block.count, d, tp, &bodies), -1);
  EXPECT_TRUE(bodies.empty());
  EXPECT_TRUE(logged("ERROR : Error adding part (" + path("leaf.prt") + "), nodename (LEAF) to assembly " + top + "\n"));
  EXPECT_TRUE(logged("ERROR : 1 solids added from part " + path("leaf.prt") + " for 4 instances\n"));
  // Solids are counted against instances before linking starts, so a shortfall leaves no partial
  // set of linked bodies.
  EXPECT_FALSE(called("UF_WAVE_create_linked_body"));
}

TEST_F(ug_wave_links, mirror_gives_the_imported_body_and_its_image) {
  child("leaf.prt");
  current();
  write_options.feat_diags = 1;
  // For a mirror the values are a point on the plane, (0, 0, 10), then two directions lying in it.
  // A point at z goes to 20 - z, so the block's [0,3] becomes [17,20], and the original is kept
  // beside it.
  const double plane[12] = {0, 0, 10, 1, 0, 0, 0, 1, 0, 0, 0, 0};  // z = 10
  const int d = ditto();
  const int tp = transform(4, 0, 0, plane);
  list("leaf.prt", d);
  std::vector<tag_t> bodies;
  ASSERT_EQ(wr_transformed_primitive_ug(top.c_str(), &b.block, b.block.count, d, tp, &bodies), 0) << log();
  EXPECT_TRUE(logged("<FEAT> : 2 bodies remain after linking\n"));
  EXPECT_EQ(boxes(bodies), (std::vector<std::vector<double>>{{0, 0, 0, 1, 2, 3}, {0, 0, 17, 1, 2, 20}}));
  EXPECT_TRUE(called("UF_PART_import"));
}

TEST_F(ug_wave_links, scale_about_its_fixed_point) {
  child("leaf.prt");
  current();
  const double shift[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0};
  const int d = ditto();
  const int tp = transform(3, 0, 2.0, shift);
  list("leaf.prt", d);
  tag_t wcs_before = 0;
  ASSERT_EQ(UF_CSYS_ask_wcs(&wcs_before), 0);
  std::vector<tag_t> bodies;
  ASSERT_EQ(wr_transformed_primitive_ug(top.c_str(), &b.block, b.block.count, d, tp, &bodies), 0) << log();
  // p -> 2p + (10, 0, 0): about (-10, 0, 0).
  EXPECT_EQ(boxes(bodies), (std::vector<std::vector<double>>{{10, 0, 0, 12, 4, 6}}));
  tag_t wcs_after = 0;
  ASSERT_EQ(UF_CSYS_ask_wcs(&wcs_after), 0);
  EXPECT_EQ(wcs_after, wcs_before);
  // A scale of 1 has no fixed point.
  const int d1 = ditto();
  // The fixed point solves p = s*p + t, so p = t / (1 - s). A factor of 2 gives 10 / (1 - 2) =
  // -10; a factor of 1 would divide by zero, and the call returns -1 instead.
  const int one = transform(3, 0, 1.0, shift);
  list("leaf.prt", d1);
  EXPECT_EQ(wr_transformed_primitive_ug(top.c_str(), &b.block, b.block.count, d1, one, &bodies), -1);
  EXPECT_TRUE(logged("has a scale of 1\n"));
}

}  // namespace
