// Block, detail and group transforms, scaling to millimetres and drawing units, and the
// transform builders.
#include "geometry/blocks/block_transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "framework/options.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/drawing.h"
#include "gco/records/face.h"
#include "gco/records/point.h"
#include "gco/typed_attributes.h"
#include "geometry/blocks/block_scale_mm.h"
#include "geometry/blocks/mass_properties.h"
#include "support/block_builders.h"

using Points = std::vector<std::vector<double>>;

namespace {

// Builds small blocks by hand, runs one transform, scale, lookup or attribute call on them, and
// reads the changed records, flags and attributes back in place. Points are row vectors, so a
// transform gives p m + t and the inner of two transforms stands on the left. Several tests share
// one rule: an entity reachable by more than one route changes exactly once. The helper below sets
// only the translation and relies on a default gco_transform being the identity. Only the drawing
// test touches global options, and it resets them before and after.
gco_transform translation(double x, double y, double z) {
  gco_transform t;
  t.t[0] = x;
  t.t[1] = y;
  t.t[2] = z;
  return t;
}

// The first point is in two groups and the second is both standalone and a group member, so a walk
// that forgot what it had moved would give x = 21 or 20 instead of 11 and 10. The 'g' point that
// no group lists must stay where it is.
TEST(BlockTransform, GroupMembersMoveOnceAndKeepTheirOwnFlags) {
  blocks::owned_block tb;
  gco_block* b = &tb.b;
  const int shared = blocks::add_point(b, 1, 0, 0, 'g');
  const int loose = blocks::add_point(b, 0, 1, 0, 'n');
  blocks::add_group(b, {shared, loose});
  blocks::add_group(b, {shared});
  const int hidden = blocks::add_point(b, 0, 0, 1, 'g');  // a member of nothing standalone

  EXPECT_EQ(transform_gco_block(b, translation(10, 0, 0)), 0);
  EXPECT_EQ(blocks::live_points(b), (Points{{11, 0, 0}, {10, 1, 0}, {0, 0, 1}}));
  EXPECT_EQ(b->slots[shared].header->subordinate, 'g');
  EXPECT_EQ(b->slots[loose].header->subordinate, 'n');
  EXPECT_EQ(b->slots[hidden].header->subordinate, 'g');
}

// The reverse order would be visible: outer first takes (1, 0, 0) to (7, 0, 0), and inner then
// gives (0, 7, 1). The ditto is flagged 'g', yet its placement must still be composed.
TEST(BlockTransform, PlacementAttributeComposesInnerFirst) {
  blocks::owned_block tb;
  gco_block* b = &tb.b;
  const int det = blocks::add_detail(b, {});
  const int d = blocks::add_ditto(b, det, 1, 0, 0, 0, 'g');
  // Inner placement: a quarter turn about z, then up by 1.
  const double place[13] = {1, 0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 1};
  add_double_attribute_u(b, d, 44445, "PLACEMENT", 13, place);
  gco_transform outer = translation(5, 0, 0);
  outer.m[0][0] = outer.m[1][1] = outer.m[2][2] = 2;
  transform_gco_block(b, outer);
  const attribute& a = slot_attributes(b, d)->items[0];
  // p inner outer for p = (1, 0, 0): (0, 1, 1) -> (5, 2, 2).
  double p[3] = {1, 0, 0}, q[3];
  // Value 0 is not part of the matrix: the rows start at 1, 4 and 7 and the translation at 10.
  for (int c = 0; c < 3; ++c)
    q[c] = p[0] * a.values[1 + c].d + p[1] * a.values[4 + c].d + p[2] * a.values[7 + c].d +
           a.values[10 + c].d;
  EXPECT_DOUBLE_EQ(q[0], 5);
  EXPECT_DOUBLE_EQ(q[1], 2);
  EXPECT_DOUBLE_EQ(q[2], 2);
}

TEST(EntityTransform, FaceOnlyFlipsUnderAMirrorAndSolidsAreRefused) {
  blocks::owned_block tb;
  gco_block* b = &tb.b;
  const int f = blocks::add_entity(b, GCO_FACE, 'n', create_face(2100, 0, 0, 1, 1, 1));
  gco_transform mirror;
  mirror.m[2][2] = -1;
  EXPECT_EQ(transform_gco_entity(b, f, mirror), 0);
  EXPECT_EQ(static_cast<gco::face*>(b->slots[f].record)->dirn, -1);
  // A translation does not reverse orientation, so dirn must stay at the -1 the mirror left,
  // neither flipped again nor reset.
  EXPECT_EQ(transform_gco_entity(b, f, translation(1, 2, 3)), 0);
  EXPECT_EQ(static_cast<gco::face*>(b->slots[f].record)->dirn, -1);
  const int det = blocks::add_detail(b, {});
  EXPECT_EQ(transform_gco_entity(b, det, mirror), -1);
}

// With k = 1000 the mass properties scale by different powers: value 0 by k cubed (2 to 2e9),
// value 1 by k squared (3 to 3e6) and value 4 by k.
TEST(ScaleToMillimetres, MetresBlockScalesPointsMassPropertiesAndDittoTranslation) {
  blocks::owned_block tb;
  gco_block* b = &tb.b;
  const int top = blocks::add_point(b, 1, 2, 3, 'n');
  const int member = blocks::add_point(b, 1, 1, 1, 'g');
  const int det = blocks::add_detail(b, {member});
  const double mp[5] = {2, 3, 1, 1, 1};
  ASSERT_EQ(store_mprops_attr(b, det, mp, 5), 0);
  const int d = blocks::add_ditto(b, det, 2, 0, 5, 0);
  const double place[13] = {1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 4, 5, 6};
  add_double_attribute_u(b, d, 44445, "PLACEMENT", 13, place);

  EXPECT_EQ(scale_gco_block_to_mm(b, 1000), 0);
  const auto* p = static_cast<gco::point*>(b->slots[top].record);
  EXPECT_EQ(p->x, 1000);
  EXPECT_EQ(p->z, 3000);
  EXPECT_EQ(static_cast<gco::point*>(b->slots[member].record)->y, 1000);  // once
  double got[5];
  ASSERT_EQ(get_assembly_mprops(b, det, got), 0);
  EXPECT_DOUBLE_EQ(got[0], 2e9);
  EXPECT_DOUBLE_EQ(got[1], 3e6);
  EXPECT_DOUBLE_EQ(got[4], 1000);
  const auto* dt = static_cast<gco::ditto*>(b->slots[d].record);
  // Index 10 is the y translation here, because the record's translation starts at 9; in the
  // attribute below, the leading value shifts it, so 10 is x.
  EXPECT_EQ(dt->transform[10], 5000);
  EXPECT_EQ(dt->transform[0], 1);
  // The detail's own points are already scaled, so the ditto's scale and matrix must stay;
  // changing them would enlarge the placed geometry twice.
  EXPECT_EQ(dt->scale, 2);
  const attribute& a = slot_attributes(b, d)->items[0];
  EXPECT_EQ(a.values[10].d, 4000);
  EXPECT_EQ(a.values[1].d, 1);
}

// The point is listed by the detail and by the group inside it; scaling it along both routes would
// give 645.16.
TEST(ScaleToMillimetres, GroupInsideADetailScalesItsMembersOnce) {
  blocks::owned_block tb;
  gco_block* b = &tb.b;
  const int p = blocks::add_point(b, 1, 0, 0, 'g');
  const int g = blocks::add_group(b, {p}, 'g');
  blocks::add_detail(b, {g, p});
  EXPECT_EQ(scale_gco_block_to_mm(b, 25.4), 0);
  EXPECT_DOUBLE_EQ(static_cast<gco::point*>(b->slots[p].record)->x, 25.4);
  EXPECT_EQ(b->slots[p].header->subordinate, 'g');
}

TEST(DrawingUnits, OnlyDrawingsWhoseUnitsDifferAreScaled) {
  reset_options();
  read_options.draft_mode = 2;
  run_options.units_factor = 1.0;
  blocks::owned_block tb;
  gco_block* b = &tb.b;
  for (const double units : {1.0, 25.4}) {
    gco::drawing* dw = create_drawing(-1);
    dw->units = units;
    dw->number = units > 1 ? 2 : 1;
    blocks::add_entity(b, GCO_DRAWING, 'n', dw);
    const int pt = blocks::add_point(b, 1, 2, 0, 'n');
    b->slots[pt].header->realm = 'd';
    // The realm and its id tie the point to its drawing. Drawing 1 matches the run's factor of 1.0
    // and keeps its point, while drawing 2 scales by 25.4.
    b->slots[pt].header->realm_id = dw->number;
  }
  EXPECT_EQ(scale_gco_block(0, b, b->count), 0);
  EXPECT_EQ(blocks::live_points(b), (Points{{1, 2, 0}, {25.4, 50.8, 0}}));
  reset_options();
}

TEST(Lookup, TagsFindOnlyTheirOwnType) {
  blocks::owned_block tb;
  gco_block* b = &tb.b;
  const int det = blocks::add_detail(b, {}, "NUT");
  int index = -7;
  EXPECT_EQ(find_detail_by_tag(b, "NUT", &index), 0);
  EXPECT_EQ(index, det);
  // The sentinel shows that a failed lookup leaves the index unwritten, so callers must test the
  // return code.
  index = -7;
  EXPECT_EQ(find_ditto_by_tag(b, "NUT", &index), -1);
  EXPECT_EQ(index, -7);
}

TEST(Builders, ComposeAppliesInnerThenOuterAndAxisLengthIsChecked) {
  gco_transform inner = translation(1, 2, 3), outer;
  outer.m[0][0] = 0;
  outer.m[0][1] = 1;
  outer.m[1][0] = -1;
  outer.m[1][1] = 0;
  outer.t[2] = 10;
  gco_transform both;
  compose_transforms(outer, inner, &both);
  // (1, 0, 0) -> (2, 2, 3) -> (-2, 2, 13).
  double p[3] = {1, 0, 0};
  apply_transform_point(both, p);
  EXPECT_DOUBLE_EQ(p[0], -2);
  EXPECT_DOUBLE_EQ(p[1], 2);
  EXPECT_DOUBLE_EQ(p[2], 13);

  double m[9];
  const double z[3] = {0, 0, 1}, xy[3] = {0.6, 0.8, 0}, bad[3] = {1, 1, 0};
  const double h = std::sqrt(0.5), half[3] = {h, h, 0};
  EXPECT_EQ(axis_rotation_matrix(std::acos(0.0), z, m), 0);
  // The sign is opposite to outer.m[0][1] of the quarter turn above, so the nine values are not
  // interchangeable row for row with a gco_transform matrix.
  EXPECT_NEAR(m[1], -1, 1e-15);
  EXPECT_EQ(axis_rotation_matrix(1.0, xy, m), 0);
  EXPECT_EQ(axis_rotation_matrix(1.0, half, m), 0);  // length 1 within rounding
  EXPECT_EQ(axis_rotation_matrix(1.0, bad, m), -1);
}

// The slots are created in the order point, detail, ditto, against the flow of the attribute, so
// one call must carry the text through both levels whatever the slot order. Code 11001, set on the
// point itself, must be gone afterwards.
TEST(Attributes, PropagateFromDittoToDetailToMembers) {
  blocks::owned_block tb;
  gco_block* b = &tb.b;
  const int p = blocks::add_point(b, 0, 0, 0);
  const int det = blocks::add_detail(b, {p});
  const int d = blocks::add_ditto(b, det, 1, 0, 0, 0);
  add_text_attribute_u(b, d, 7000, "OWNER", "me");
  add_int_attribute_u(b, p, 11001, "DROP", 1);
  EXPECT_EQ(propagate_entity_attributes(b), 0);
  std::string text;
  EXPECT_EQ(get_text_attribute(b, det, 7000, text), 0);
  EXPECT_EQ(get_text_attribute(b, p, 7000, text), 0);
  EXPECT_EQ(has_attr_code(b, p, 11001), 0);
}

}  // namespace
