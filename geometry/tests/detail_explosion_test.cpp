// Detail explosion: nested dittos innermost first, shared details copied, the last ditto
// of a detail taking its own members, groups moved once, and cycles refused.
#include "geometry/blocks/detail_explosion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "gco/entity_header.h"
#include "gco/geometry_services.h"
#include "gco/records/conic.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/typed_attributes.h"
#include "geometry/blocks/material_properties.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/curve_eval.h"
#include "support/block_builders.h"
#include "support/log_capture.h"

using ::testing::HasSubstr;
using Points = std::vector<std::vector<double>>;

namespace {

// Orders points by x, then y, then z, so that a test does not depend on which slot a placed copy
// landed in. The argument is a copy, and the caller's list stays as it was.
Points sorted(Points p) {
  std::sort(p.begin(), p.end());
  return p;
}

// Explosion runs with the material service hooks installed. They are process-wide, so TearDown
// removes them again to keep them out of other tests.
class Explosion : public ::testing::Test {
 protected:
  blocks::owned_block tb;
  gco_block* b = &tb.b;
  void SetUp() override {
    geometry_services_hooks h;
    fill_material_service_hooks(&h);
    install_geometry_services(&h);
  }
  void TearDown() override { install_geometry_services(nullptr); }
  // Beyond the absence of dittos and details, no slot may have a negative id, which means the
  // block has been closed up after the deletions.
  void expect_no_structure_left() {
    EXPECT_EQ(blocks::count_live(b, GCO_DITTO), 0);
    EXPECT_EQ(blocks::count_live(b, GCO_DETAIL), 0);
    for (int i = 0; i < b->count; ++i) EXPECT_GE(b->slots[i].id, 0) << "gap at " << i;
  }
};

// A detail that no ditto places is no reason to do anything: it stays in its slot, its member
// keeps its id, and the call still reports success.
TEST_F(Explosion, BlockWithoutDittosIsUntouched) {
  blocks::add_point(b, 1, 2, 3, 'n');
  const int p = blocks::add_point(b, 4, 5, 6);
  blocks::add_detail(b, {p});
  EXPECT_EQ(explode_details(b), 0);
  EXPECT_EQ(b->count, 3);
  EXPECT_EQ(b->slots[2].header->type, GCO_DETAIL);
  EXPECT_EQ(b->slots[1].id, 101);
}

// The inner dittos place the point at x = 11, 21 and 31 before the outer one lifts the three
// results by 100 in y. INNER is needed three times, so it must outlive the first two placements.
TEST_F(Explosion, ThreeDittosOfOneInnerDetail) {
  const int p = blocks::add_point(b, 1, 0, 0);
  const int inner = blocks::add_detail(b, {p}, "INNER");
  const int d1 = blocks::add_ditto(b, inner, 1, 10, 0, 0, 'g');
  const int d2 = blocks::add_ditto(b, inner, 1, 20, 0, 0, 'g');
  const int d3 = blocks::add_ditto(b, inner, 1, 30, 0, 0, 'g');
  const int outer = blocks::add_detail(b, {d1, d2, d3}, "OUTER");
  blocks::add_ditto(b, outer, 1, 0, 100, 0);
  add_colour_attr(b, d2, 1, 5);

  ASSERT_EQ(explode_details(b), 0);
  EXPECT_EQ(sorted(blocks::live_points(b)), (Points{{11, 100, 0}, {21, 100, 0}, {31, 100, 0}}));
  expect_no_structure_left();
  // The copy placed by the second ditto took that ditto's colour.
  int coloured = 0;
  for (int i = 0; i < b->count; ++i) {
    int32_t system = 0, number = 0;
    // The number is compared only when the lookup succeeds, so entities without a colour are not
    // counted.
    coloured += get_colour_attr(b, i, &system, &number) == 0 && number == 5;
  }
  EXPECT_EQ(coloured, 1);
}

// Scale, turn and shifts do not commute, which is what makes the order visible. Outermost first
// would take (1, 2, 3) to (1, 2, 103), then (-2, 11, 103), and end at (-3, 22, 206).
TEST_F(Explosion, ThreeLevelsApplyInnermostPlacementFirst) {
  const int p = blocks::add_point(b, 1, 2, 3);
  const int c = blocks::add_detail(b, {p}, "C");
  const int dc = blocks::add_ditto(b, c, 2, 1, 0, 0, 'g');
  const int bd = blocks::add_detail(b, {dc}, "B");
  const int db = blocks::add_ditto(b, bd, 1, 0, 10, 0, 'g');
  // A quarter turn about z: (x, y, z) -> (-y, x, z).
  const double turn[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 10, 0};
  // All twelve values are overwritten, the translation in the last three included, so the array
  // has to repeat the shift of 10 in y given to add_ditto.
  std::copy(turn, turn + 12, static_cast<gco::ditto*>(b->slots[db].record)->transform);
  const int a = blocks::add_detail(b, {db}, "A");
  blocks::add_ditto(b, a, 1, 0, 0, 100);

  ASSERT_EQ(explode_details(b), 0);
  // (1,2,3)*2 + (1,0,0) = (3,4,6); turned and moved: (-4,13,6); then up by 100.
  EXPECT_EQ(blocks::live_points(b), (Points{{-4, 13, 106}}));
  expect_no_structure_left();
}

// SHARED is reached by two routes, through OUTER at (1 + 5, 10, 0) and directly at (1, 0, 7).
// Using it up on the first route would leave nothing for the second, and moving it in place would
// add one shift to the other.
TEST_F(Explosion, DetailPlacedInsideAnotherAndAtTopLevel) {
  const int p = blocks::add_point(b, 1, 0, 0);
  const int shared = blocks::add_detail(b, {p}, "SHARED");
  const int inner = blocks::add_ditto(b, shared, 1, 5, 0, 0, 'g');
  const int outer = blocks::add_detail(b, {inner}, "OUTER");
  blocks::add_ditto(b, outer, 1, 0, 10, 0);
  blocks::add_ditto(b, shared, 1, 0, 0, 7);

  ASSERT_EQ(explode_details(b), 0);
  EXPECT_EQ(sorted(blocks::live_points(b)), (Points{{1, 0, 7}, {6, 10, 0}}));
  expect_no_structure_left();
}

// The point is reachable through both groups, yet it must be shifted once: 1 + 3 = 4, where a
// visit per group would give 7. It stays subordinate because the groups that hold it survive the
// explosion.
TEST_F(Explosion, MemberOfTwoGroupsMovesOnceAndStaysSubordinate) {
  const int p = blocks::add_point(b, 1, 0, 0);
  const int g1 = blocks::add_group(b, {p}, 'g');
  const int g2 = blocks::add_group(b, {p}, 'g');
  const int det = blocks::add_detail(b, {g1, g2});
  blocks::add_ditto(b, det, 1, 3, 0, 0);

  ASSERT_EQ(explode_details(b), 0);
  EXPECT_EQ(blocks::live_points(b), (Points{{4, 0, 0}}));
  for (int i = 0; i < b->count; ++i) {
    if (b->slots[i].header->type != GCO_POINT) continue;
    EXPECT_EQ(b->slots[i].header->subordinate, 'g');
  }
}

// The ditto's scale applies before its shift: (1, 1, 0) doubled is (2, 2, 0) and lands at (2, 12,
// 0). Shifting first would give (2, 22, 0).
TEST_F(Explosion, TwoDittosOfOneDetailEachGetAPlacedCopy) {
  const int p = blocks::add_point(b, 1, 1, 0);
  const int det = blocks::add_detail(b, {p}, "BOLT");
  blocks::add_ditto(b, det, 1, 10, 0, 0);
  blocks::add_ditto(b, det, 2, 0, 10, 0);
  ASSERT_EQ(explode_details(b), 0);
  EXPECT_EQ(sorted(blocks::live_points(b)), (Points{{2, 12, 0}, {11, 1, 0}}));
  expect_no_structure_left();
}

// Two dittos of one detail holding an arc: the first ditto exploded gets a copy, the last
// one the detail's own arc (the detail is deleted once no ditto places it). Each arc is
// checked by its sampled points against the original's points under its ditto's placement.
TEST_F(Explosion, TwoDittosOfOneDetailPlaceTheMemberCurveEach) {
  const double I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, centre[3] = {1, 2, 0.5};
  gco::conic* arc = create_conic(200, centre, 1.5, 0.2, 2.4, I);
  const double u[5] = {0.0, 0.2, 0.5, 0.8, 1.0};
  double original[15];
  // The samples are taken before the arc goes into the block, since the explosion later gives this
  // very arc the placement of the last ditto.
  ASSERT_EQ(eval_conic_points(arc, 5, u, 1, original), 0);
  const int member = blocks::add_entity(b, GCO_CONIC, 'g', arc);
  const int det = blocks::add_detail(b, {member}, "BOLT");
  const int first = blocks::add_ditto(b, det, 1, 10, 0, 0);
  const int last = blocks::add_ditto(b, det, 2, 0, 10, 0);
  // The last ditto turns a quarter about z: (x, y, z) -> (-y, x, z), then scales by 2.
  const double turn[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 10, 0};
  std::copy(turn, turn + 12, static_cast<gco::ditto*>(b->slots[last].record)->transform);
  // The colours mark which ditto produced which arc, so a swapped copy and original would show up
  // even if both placements were right.
  add_colour_attr(b, first, 1, 5);
  add_colour_attr(b, last, 1, 7);

  ASSERT_EQ(explode_details(b), 0);
  expect_no_structure_left();
  std::vector<int> arcs;
  for (int i = 0; i < b->count; ++i)
    if (b->slots[i].header && b->slots[i].header->type == GCO_CONIC) arcs.push_back(i);
  // Fatal on purpose, because the table below indexes arcs[0] and arcs[1].
  ASSERT_EQ(arcs.size(), 2u);
  // The detail's own arc keeps its place ahead of the appended copy.
  struct placed {
    int slot;
    double s, M[9], T[3];
    int colour;
  } expected[2] = {{arcs[0], 2.0, {0, 1, 0, -1, 0, 0, 0, 0, 1}, {0, 10, 0}, 7},
                   {arcs[1], 1.0, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {10, 0, 0}, 5}};
  for (const placed& e : expected) {
    SCOPED_TRACE(e.colour);
    double got[15];
    ASSERT_EQ(eval_gco_curve(b, e.slot, 5, u, 1, got), 0);
    for (int k = 0; k < 5; ++k) {
      const double* p = original + 3 * k;
      for (int j = 0; j < 3; ++j) {
        // Points are row vectors, so each row of M is the image of one axis. With the first entry
        // (1, 0, 0) turns to (0, 1, 0), doubles to (0, 2, 0) and ends at (0, 12, 0).
        const double q = e.s * (p[0] * e.M[j] + p[1] * e.M[3 + j] + p[2] * e.M[6 + j]) + e.T[j];
        EXPECT_NEAR(got[3 * k + j], q, 1e-12) << "sample " << k;
      }
    }
    // The arc was subordinate inside the detail; once placed it is independent, like the ditto it
    // replaces.
    EXPECT_EQ(b->slots[e.slot].header->subordinate, 'n');
    int32_t system = 0, number = 0;
    ASSERT_EQ(get_colour_attr(b, e.slot, &system, &number), 0);
    EXPECT_EQ(number, e.colour);
  }
}

TEST_F(Explosion, DetailThatInstancesItselfIsAnErrorNotARecursion) {
  testlog::captured_log log;
  const int p = blocks::add_point(b, 1, 0, 0);
  const int det = blocks::add_detail(b, {p}, "LOOP");
  const int self = blocks::add_ditto(b, det, 1, 1, 0, 0, 'g');
  auto* d = static_cast<gco::detail*>(b->slots[det].record);
  const int32_t ids[2] = {p, self};
  // The loop can only be closed afterwards: the ditto needs the detail's index and the detail
  // needs the ditto's. The member array is owned by the record, so the old one is deleted, and
  // num_ents has to change along with it.
  delete[] d->ent_ids;
  d->ent_ids = new int32_t[2]{ids[0], ids[1]};
  d->num_ents = 2;
  blocks::add_ditto(b, det, 1, 0, 0, 5);

  // The cycle is reported as failure, but the outer placement is still carried out: the point has
  // moved by 5 in z and not by the 1 in x of the inner ditto.
  EXPECT_EQ(explode_details(b), -1);
  EXPECT_THAT(log.text(), HasSubstr("instances itself"));
  EXPECT_EQ(blocks::live_points(b), (Points{{1, 0, 5}}));
}

// A ditto that is subordinate starts no explosion by itself, so its detail stays unplaced and the
// point keeps its original position. This counts as success.
TEST_F(Explosion, SubordinateDittoIsNotExploded) {
  const int p = blocks::add_point(b, 1, 0, 0);
  const int det = blocks::add_detail(b, {p});
  blocks::add_ditto(b, det, 1, 9, 0, 0, 'g');
  EXPECT_EQ(explode_details(b), 0);
  EXPECT_EQ(blocks::count_live(b, GCO_DITTO), 1);
  EXPECT_EQ(blocks::live_points(b), (Points{{1, 0, 0}}));
}

}  // namespace
