// The loops of a cap face put outer loop first: a loop moved to the front with the others
// after it in their order, and loops side by side left as they are with the run-log line.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/extrude_contour.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/string.h"
#include "testsupport/run_log_capture.h"

namespace {

struct outer_loop : testing::Test {
  gco_block block;
  testsupport::run_log_capture log;
  void SetUp() override {
    progress_log.debug = 1;
    ASSERT_EQ(grow_gco_block(&block, 16), 0);
    block.count = 5;  // taken slots: loop ids differ from list places
  }
  void TearDown() override { free_gco_block(&block); }
  // A closed square string [x0, x0 + a] x [y0, y0 + a] at z = 0. Its gco id.
  int square(double x0, double y0, double a) {
    const double pts[15] = {x0, y0, 0, x0 + a, y0, 0, x0 + a, y0 + a, 0, x0, y0 + a, 0, x0, y0, 0};
    const int id = block.count++;
    gco_slot& s = block.slots[id];
    s.id = 700 + id;
    s.header = create_entity_header(600, GCO_STRING, 1, 'm', 'y', 'y', 'g');
    s.record = create_string({{301, 5, pts}, {304, 0, nullptr}});
    return id;
  }
  extrude_profile profile(std::vector<int> curves) {
    extrude_profile p;
    p.curves = curves;
    p.loop_counts.assign(curves.size(), 1);
    const double frame[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    std::copy(frame, frame + 9, p.cplane);
    return p;
  }
};

TEST_F(outer_loop, the_outer_loop_goes_first_and_the_others_keep_their_order) {
  const int a = square(1, 1, 2), outer = square(0, 0, 20), b = square(10, 10, 3);
  extrude_profile p = profile({a, outer, b});
  put_outer_loop_first(contour_rules::sweep, block.slots, block.count, block.capacity, &p);
  EXPECT_EQ(p.curves, (std::vector<int>{outer, a, b}));
  EXPECT_EQ(p.loop_counts, (std::vector<int>{1, 1, 1}));
  // Already first: unchanged.
  extrude_profile q = profile({outer, a});
  put_outer_loop_first(contour_rules::sweep, block.slots, block.count, block.capacity, &q);
  EXPECT_EQ(q.curves, (std::vector<int>{outer, a}));
}

TEST_F(outer_loop, loops_side_by_side_keep_their_order) {
  const int a = square(0, 0, 2), b = square(10, 0, 2);
  extrude_profile p = profile({b, a});
  put_outer_loop_first(contour_rules::sweep, block.slots, block.count, block.capacity, &p);
  EXPECT_EQ(p.curves, (std::vector<int>{b, a}));
  EXPECT_TRUE(log.has("<FEAT> - Multiple domain inout problem 2\n"));
}

}  // namespace
