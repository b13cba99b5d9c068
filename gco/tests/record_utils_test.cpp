// Detail membership, derived attributes and the small numerics of the record utilities.
#include "gco/record_utils.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/tests/support/fixtures_blockops.h"
#include "gco/tests/support/gco_test_block.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"

namespace {

// Runs the record utilities on small data built in the test and checks what they leave behind as
// well as what they return. The slot tests fill a test_block through blockops, whose functions
// hand back the slot ids that later calls take. The numeric tests need no block and work on plain
// arrays. This helper casts without a check, so the id must name a slot that holds a detail
// record.
gco::detail* detail_of(gco_block& b, int id) { return static_cast<gco::detail*>(b.slots[id].record); }

TEST(DetailMember, AddsOnceMarksSubordinateAndGrowsByFifty) {
  gcotest::test_block tb;
  std::vector<int> members;
  // The detail starts with exactly 50 members, so one more needs a larger array: the recorded
  // allocation then reads 100, not 51.
  for (int i = 0; i < 50; ++i) members.push_back(blockops::add_point(&tb.b, i, 0, 0));
  const int extra = blockops::add_point(&tb.b, 99, 0, 0);
  const int det = blockops::add_detail(&tb.b, members.data(), 50, nullptr);

  EXPECT_EQ(add_detail_member(&tb.b, det, members[7]), 0);  // already there
  // A repeated member also returns 0, so only the unchanged count and the absent attribute list
  // show that nothing was added.
  EXPECT_EQ(detail_of(tb.b, det)->num_ents, 50);
  EXPECT_EQ(slot_attributes(&tb.b, det), nullptr);

  ASSERT_EQ(add_detail_member(&tb.b, det, extra), 0);
  EXPECT_EQ(detail_of(tb.b, det)->num_ents, 51);
  EXPECT_EQ(detail_of(tb.b, det)->ent_ids[50], extra);
  int32_t alloc = 0;
  get_num_alloc_attr(&tb.b, det, &alloc);
  EXPECT_EQ(alloc, 100);
  EXPECT_EQ(tb.b.slots[extra].header->subordinate, 'g');
}

// A NUM_ALLOC larger than the member array (as after a record copy) must not let the
// append write past the array.
TEST(DetailMember, StaleNumAllocDoesNotOverrunTheArray) {
  gcotest::test_block tb;
  const int a = blockops::add_point(&tb.b, 0, 0, 0);
  const int b = blockops::add_point(&tb.b, 1, 0, 0);
  const int det = blockops::add_detail(&tb.b, &a, 1, nullptr);
  // The attribute claims 40 places for a detail made with one member; the second id must still
  // land at index 1.
  set_num_alloc_attr(&tb.b, det, 40);
  ASSERT_EQ(add_detail_member(&tb.b, det, b), 0);
  EXPECT_EQ(detail_of(tb.b, det)->num_ents, 2);
  EXPECT_EQ(detail_of(tb.b, det)->ent_ids[1], b);
}

TEST(DetailMember, RefusesOtherTypesAndIdsOutsideTheBlock) {
  gcotest::test_block tb;
  const int p = blockops::add_point(&tb.b, 0, 0, 0);
  const int det = blockops::add_detail(&tb.b, nullptr, 0, nullptr);
  // The point's slot is passed where the detail belongs and is refused by its type; 77 is the id
  // outside the block.
  EXPECT_EQ(add_detail_member(&tb.b, p, det), -1);
  EXPECT_EQ(add_detail_member(&tb.b, det, 77), -1);
  EXPECT_EQ(detail_of(tb.b, det)->num_ents, 0);
}

TEST(DimExtents, ReplacesAnExistingDoubleAttributeElseAppends) {
  gcotest::test_block tb;
  const int p = blockops::add_point(&tb.b, 0, 0, 0);
  const double a[8] = {1, 2, 3, 4, 5, 6, 7, 8}, b[8] = {8, 7, 6, 5, 4, 3, 2, 1};
  ASSERT_EQ(set_dim_extents_attr(&tb.b, p, a), 0);
  ASSERT_EQ(set_dim_extents_attr(&tb.b, p, b), 0);
  const attributes* l = slot_attributes(&tb.b, p);
  // A count of 1 shows that the second call overwrote the first. The arrays are reversed, so 8 at
  // the front and 1 at the end can only come from b.
  ASSERT_EQ(l->count, 1);
  EXPECT_STREQ(l->items[0].name, "QV_ATTR_DIM_EXTENTS");
  EXPECT_EQ(l->items[0].values[0].d, 8.0);
  EXPECT_EQ(l->items[0].values[7].d, 1.0);
}

TEST(Numerics, AnglesPointsAndSymbols) {
  const double pi = 4 * std::atan(1.0);
  const double up[2] = {0, 1}, left[2] = {-1, 0}, diag[2] = {-std::sqrt(0.5), std::sqrt(0.5)};
  // This convention is not atan2(y, x): (0, 1) gives -pi/2, and the direction at 135 degrees gives
  // pi/4. Code that relies on these angles cannot swap in atan2.
  EXPECT_NEAR(vector_angle_2d(up), -pi / 2, 1e-15);
  EXPECT_NEAR(vector_angle_2d(left), pi, 1e-15);
  EXPECT_NEAR(vector_angle_2d(diag), pi / 4, 1e-15);
  const double p[3] = {1, 2, 3}, q[3] = {1.05, 2, 2.95};
  // The tolerance holds for each coordinate, not for the distance: x and z differ by 0.05, which
  // makes the points about 0.07 apart, yet they count as equal. The 1e-12 absorbs rounding.
  EXPECT_EQ(points_equal_tol(p, q, 0.05 + 1e-12), 0);
  EXPECT_EQ(points_equal_tol(p, q, 0.04), -1);
  EXPECT_EQ(gdt_symbol_char(5022), 82);
  EXPECT_EQ(gdt_symbol_char(5015), 32);
  EXPECT_EQ(gdt_symbol_char(5103), 169);
  // Each three values are the image of one axis, so (1, 0, 5) becomes 1*(0, 1, 0) + 5*(0, 0, 1) =
  // (0, 1, 5). Read as rows times a column, y would come out as -1.
  const double m[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  double v[3] = {1, 0, 5};
  EXPECT_EQ(rotate_point_mat3(m, v), 0);
  EXPECT_EQ(v[0], 0.0);
  EXPECT_EQ(v[1], 1.0);
  EXPECT_EQ(rotate_point_mat3(m, nullptr), -1);
}

TEST(Numerics, CopyBytesHonoursBothOffsets) {
  const unsigned char src[6] = {1, 2, 3, 4, 5, 6};
  unsigned char dst[6] = {0, 0, 0, 0, 0, 0};
  // Three bytes go from src[2] to dst[1], so dst[1] to dst[3] become 3, 4, 5 and the zeros on both
  // sides must survive.
  copy_bytes(3, src, 2, dst, 1);
  EXPECT_EQ(dst[0], 0);
  EXPECT_EQ(dst[1], 3);
  EXPECT_EQ(dst[3], 5);
  EXPECT_EQ(dst[4], 0);
}

TEST(BodyFacetAssociation, AddedOnceDifferentTagReportedAndAddedWrongTypeRefused) {
  gcotest::test_block tb;
  const int p = blockops::add_point(&tb.b, 0, 0, 0);
  tb.b.slots[p].header->type = GCO_FSOL;  // a facetted solid stands in; no record needed
  // Starts at 0 so that the -1 must have been written by the lookup that finds nothing.
  int tag = 0;
  EXPECT_EQ(get_body_facet_association(&tb.b, p, &tag), 0);
  EXPECT_EQ(tag, -1);
  EXPECT_EQ(put_body_facet_association_attr(&tb.b, p, GCO_BSOLID, 17), 0);
  // The same tag again returns 1 and adds nothing; tag 18 returns 0 and is stored beside 17, hence
  // the count of 2.
  EXPECT_EQ(put_body_facet_association_attr(&tb.b, p, GCO_BSOLID, 17), 1);
  EXPECT_EQ(put_body_facet_association_attr(&tb.b, p, GCO_BSOLID, 18), 0);
  EXPECT_EQ(slot_attributes(&tb.b, p)->count, 2);
  // With two associations stored the lookup still returns 1 and gives the tag added first.
  EXPECT_EQ(get_body_facet_association(&tb.b, p, &tag), 1);
  EXPECT_EQ(tag, 17);
  // Here the partner type is wrong; in the last call it is the slot's own type.
  EXPECT_EQ(put_body_facet_association_attr(&tb.b, p, GCO_POINT, 19), -1);
  tb.b.slots[p].header->type = GCO_POINT;
  EXPECT_EQ(put_body_facet_association_attr(&tb.b, p, GCO_BSOLID, 19), -1);
}

TEST(RotAngles, RebuildTheMatrixIncludingTheGimbalCase) {
  const double pi = 4 * std::atan(1.0);
  double angles[3];
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  ASSERT_EQ(matrix_to_rot_angles(identity, angles), 0);
  for (double a : angles) EXPECT_NEAR(a, 0, 1e-12);
  const double cases[][3] = {{0.3, -0.7, 1.1}, {2.5, 0.2, -3.0}, {0, pi / 2, 0.4}, {-1.2, -pi / 2, 0}};
  for (const auto& want : cases) {
    double m[9], back[9];
    // The matrices are compared, not the angles, because different angles can describe one
    // rotation. With y at plus or minus pi/2, x and z turn about the same axis and cannot be told
    // apart.
    euler_angles_to_matrix(want, m);
    ASSERT_EQ(matrix_to_rot_angles(m, angles), 0) << want[0] << " " << want[1];
    euler_angles_to_matrix(angles, back);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(back[k], m[k], 1e-6);
  }
  // A quarter turn about y (m02 = -1) takes the gimbal path: x is 0.
  const double about_y[3] = {0, pi / 2, 0};
  double m[9];
  euler_angles_to_matrix(about_y, m);
  ASSERT_EQ(matrix_to_rot_angles(m, angles), 0);
  EXPECT_EQ(angles[0], 0.0);
  // A singular matrix has no angles.
  const double flat[9] = {1, 0, 0, 1, 0, 0, 0, 0, 0};
  EXPECT_EQ(matrix_to_rot_angles(flat, angles), -1);
}

TEST(MatchPoints, NearPointsMergeIntoTheLaterOneUnlessNormalsDiffer) {
  const double tol = 0.01;
  const double pts[9] = {0, 0, 0, 0.005, 0, 0, 1, 1, 1};
  const double up[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  const double tilted[9] = {0, 0, 1, 0, 1, 0, 0, 0, 1};
  int map[3];
  // Points 0 and 1 are 0.005 apart, within 0.01, so point 0 maps to index 1. A point that merges
  // with no later one maps to itself.
  ASSERT_EQ(match_points_and_normals(pts, up, 3, tol, 0.1, map), 0);
  EXPECT_EQ(map[0], 1);
  EXPECT_EQ(map[1], 1);
  EXPECT_EQ(map[2], 2);
  // The normals of points 0 and 1 now differ by a right angle, far beyond 0.1, which keeps the
  // points apart.
  ASSERT_EQ(match_points_and_normals(pts, tilted, 3, tol, 0.1, map), 0);
  EXPECT_EQ(map[0], 0);
  EXPECT_EQ(map[1], 1);
  // A negative angle tolerance switches the normal test off, so the same input merges again.
  ASSERT_EQ(match_points_and_normals(pts, tilted, 3, tol, -1, map), 0);
  EXPECT_EQ(map[0], 1);
}

// Two points on either side of a grid cell face (the box [0, 1] with tol 0.01 has a face
// at x = 0.5) are still compared.
TEST(MatchPoints, PointsAcrossACellFaceMerge) {
  const double tol = 0.01;
  // The first two points only span the box; the last two lie 0.0002 apart around x = 0.5.
  const double pts[12] = {0, 0, 0, 1, 1, 1, 0.4999, 0.3, 0.3, 0.5001, 0.3, 0.3};
  for (const bool reversed : {false, true}) {
    double p[12];
    for (int k = 0; k < 12; ++k) p[k] = pts[k];
    // Swapping the pair makes the search cross the face in the other direction too.
    if (reversed)
      for (int k = 0; k < 3; ++k) std::swap(p[6 + k], p[9 + k]);
    int map[4];
    ASSERT_EQ(match_points_and_normals(p, nullptr, 4, tol, 0, map), 0);
    EXPECT_EQ(map[2], map[3]) << reversed;
    EXPECT_NE(map[0], map[2]);
  }
}

}  // namespace
