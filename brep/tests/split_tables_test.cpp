// Split face tables: the corner tables walk each quadrant counter-clockwise and come back
// after four corners; a uv curve lying along a seam or middle line goes to the half whose
// counter-clockwise boundary runs its way, moved by a period when it sits on the far seam.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brep/faces/split_lines.h"
#include "brep/faces/split_tables.h"
#include "gco/records/pcurve.h"
#include "support/split_face_fixtures.h"

namespace {

using splitface::kPi;

// uv of a position along a split line.
void line_uv(const double box[6], int line, double pos, double uv[2]) {
  const double d = box[line - 1];
  if (line % 2 == 1) uv[0] = d, uv[1] = pos;
  else uv[0] = pos, uv[1] = d;
}

// The quadrant's lines in counter-clockwise order from its bottom side.
std::vector<int> quadrant_lines(int q) {
  switch (q) {
    case 1: return {2, 3, 4, 1};
    case 2: return {2, 5, 4, 3};
    case 3: return {4, 3, 6, 1};
    default: return {4, 5, 6, 3};
  }
}

TEST(SplitTables, CornerTablesGoRoundEachQuadrantCounterClockwise) {
  const double pbox[4] = {0.0, -1.0, 4.0, 3.0};
  double box[6];
  make_split_box(pbox, box);
  const double umin = box[0], vmin = box[1], umid = box[2], vmid = box[3];
  const double pu = box[4] - box[0], pv = box[5] - box[1];
  const double corner_uv[4][2] = {{umin, vmin}, {umid, vmin}, {umin, vmid}, {umid, vmid}};
  for (int q = 1; q <= 4; ++q) {
    const double ulo = q == 2 || q == 4 ? umid : umin, vlo = q >= 3 ? vmid : vmin;
    for (int start : quadrant_lines(q)) {
      SCOPED_TRACE(testing::Message() << "quadrant " << q << " from line " << start);
      int line = start;
      std::vector<double> us, vs;
      std::vector<int> seen;
      for (int step = 0; step < 4; ++step) {
        int next = 0, corner = -1, next2 = 0, f2 = 0;
        double p = 0, pn = 0, x2 = 0;
        ASSERT_EQ(split_line_corner(line, q, box, &next, &corner, &p, &pn), 0);
        ASSERT_EQ(split_corner_turn(line, q, box, &next2, &x2, &f2), 0);
        // Both tables turn onto the same line at the same point, and the search continues in
        // the direction the boundary takes there.
        EXPECT_EQ(next2, next);
        EXPECT_DOUBLE_EQ(x2, pn);
        EXPECT_EQ(f2, split_line_direction(next, q));
        double a[2], b[2];
        line_uv(box, line, p, a);
        line_uv(box, next, pn, b);
        EXPECT_DOUBLE_EQ(a[0], b[0]);
        EXPECT_DOUBLE_EQ(a[1], b[1]);
        // The corner is a corner of the quadrant's rectangle, and its index names that point
        // up to whole periods.
        EXPECT_TRUE(std::fabs(a[0] - ulo) < 1e-12 || std::fabs(a[0] - ulo - pu / 2) < 1e-12);
        EXPECT_TRUE(std::fabs(a[1] - vlo) < 1e-12 || std::fabs(a[1] - vlo - pv / 2) < 1e-12);
        ASSERT_GE(corner, 0);
        const double du = std::remainder(a[0] - corner_uv[corner][0], pu);
        const double dv = std::remainder(a[1] - corner_uv[corner][1], pv);
        EXPECT_NEAR(du, 0.0, 1e-12);
        EXPECT_NEAR(dv, 0.0, 1e-12);
        // Along the line the boundary runs towards the corner it reaches.
        if (step > 0) {
          const double from = line % 2 == 1 ? vs.back() : us.back();
          EXPECT_EQ(p > from ? 1 : -1, split_line_direction(line, q));
        }
        us.push_back(a[0]);
        vs.push_back(a[1]);
        seen.push_back(corner);
        line = next;
      }
      EXPECT_EQ(line, start);
      // The corners reached make the quadrant's rectangle, counter-clockwise.
      double area = 0.0;
      for (int k = 0; k < 4; ++k) {
        const int m = (k + 1) % 4;
        area += us[k] * vs[m] - us[m] * vs[k];
      }
      EXPECT_NEAR(area * 0.5, pu * pv / 4, 1e-9);
      // The start line's own direction leads from the last corner to the first.
      const double last = start % 2 == 1 ? vs[3] : us[3], first = start % 2 == 1 ? vs[0] : us[0];
      EXPECT_EQ(first > last ? 1 : -1, split_line_direction(start, q));
    }
    // A line that does not bound the quadrant has no corner.
    for (int line = 1; line <= 6; ++line) {
      bool bounds = false;
      for (int l : quadrant_lines(q)) bounds |= l == line;
      if (bounds) continue;
      int next = 0, corner = 0, nx = 0, f = 0;
      double p = 0, pn = 0, x = 0;
      EXPECT_EQ(split_line_corner(line, q, box, &next, &corner, &p, &pn), -1);
      EXPECT_EQ(split_corner_turn(line, q, box, &nx, &x, &f), -1);
    }
  }
}

TEST(SplitTables, SeamCurveGoesToTheHalfWhoseBoundaryRunsItsWay) {
  const double pbox[4] = {0.0, 0.0, 2 * kPi, 6.0};
  double box[6];
  make_split_box(pbox, box);
  struct line_case {
    int direction;
    double value;  // the line's value in the direction
  };
  const line_case lines[] = {{1, box[0]}, {1, box[2]}, {1, box[4]},
                             {2, box[1]}, {2, box[3]}, {2, box[5]}};
  for (const line_case& lc : lines) {
    for (int sense : {1, -1}) {
      SCOPED_TRACE(testing::Message() << "direction " << lc.direction << " line " << lc.value
                                      << " sense " << sense);
      const int t = lc.direction - 1, o = 1 - t;
      const double lo_o = box[o], hi_o = box[o + 4];
      const double a = sense > 0 ? lo_o + 0.3 : hi_o - 0.3, b = sense > 0 ? hi_o - 0.3 : lo_o + 0.3;
      std::vector<double> uv(6);
      const double mid = (a + b) * 0.5;
      const double run[3] = {a, mid, b};
      for (int i = 0; i < 3; ++i) uv[2 * i + t] = lc.value, uv[2 * i + o] = run[i];
      gco::pcurve* c = splitface::uv_polyline(uv);
      int half = 0;
      ASSERT_EQ(pcurve_split_half(c, box, lc.direction, &half), 0);
      ASSERT_TRUE(half == 1 || half == 2);
      // Where the curve is now: on a line that bounds its half.
      const double now = c->points[t] + c->origin[t];
      const double lo = box[t], md = box[t + 2], hi = box[t + 4];
      const double side_lo = half == 1 ? lo : md, side_hi = half == 1 ? md : hi;
      EXPECT_TRUE(std::fabs(now - side_lo) < 1e-12 || std::fabs(now - side_hi) < 1e-12) << now;
      // Moved by a whole period or not at all, the other coordinate untouched.
      const double moved = now - lc.value;
      EXPECT_TRUE(std::fabs(moved) < 1e-12 || std::fabs(std::fabs(moved) - (hi - lo)) < 1e-12);
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(c->points[4 * i + t] + c->origin[t], now, 1e-12);
        EXPECT_NEAR(c->points[4 * i + o] + c->origin[o], run[i], 1e-12);
      }
      // The half's counter-clockwise boundary runs along that line in the curve's sense.
      int line = 0;
      for (int k = 0; k < 3; ++k)
        if (std::fabs(now - box[t + 2 * k]) < 1e-12) line = t + 2 * k + 1;
      const int q = lc.direction == 1 ? half : 1 + 2 * (half - 1);
      EXPECT_EQ(split_line_direction(line, q), sense);
      gco::pcurve* p = c;
      free_pcurve(&p);
    }
  }
}

TEST(SplitTables, CurveLeavingALineGoesToTheSideItEnters) {
  const double pbox[4] = {0.0, 0.0, 4.0, 4.0};
  double box[6];
  make_split_box(pbox, box);
  struct tcase {
    std::vector<double> uv;
    int direction, half;
  };
  const tcase cases[] = {
      {{0.0, 1.0, 0.0, 1.5, 1.0, 2.0}, 1, 1},  // from the low seam into half 1
      {{4.0, 1.0, 4.0, 1.5, 3.0, 2.0}, 1, 2},  // from the high seam into half 2
      {{2.0, 1.0, 2.0, 1.5, 1.0, 2.0}, 1, 1},  // from the middle line leftwards
      {{2.0, 1.0, 3.0, 1.5}, 1, 2},            // from the middle line rightwards
      {{1.0, 1.0, 3.0, 3.0}, 1, 1},            // starting inside half 1
      {{1.0, 2.0, 1.5, 3.5}, 2, 2},            // from the middle v line upwards
      {{1.0, 3.0, 1.5, 1.0}, 2, 2},            // inside half 2 of v
  };
  for (const tcase& tc : cases) {
    gco::pcurve* c = splitface::uv_polyline(tc.uv);
    int half = 0;
    ASSERT_EQ(pcurve_split_half(c, box, tc.direction, &half), 0);
    EXPECT_EQ(half, tc.half) << tc.uv[0] << "," << tc.uv[1];
    EXPECT_DOUBLE_EQ(c->origin[0], 0.0);
    EXPECT_DOUBLE_EQ(c->origin[1], 0.0);
    free_pcurve(&c);
  }
  int half = 7;
  EXPECT_EQ(pcurve_split_half(nullptr, box, 1, &half), -1);
  EXPECT_EQ(half, 7);
}

TEST(SplitTables, FaceUsesGrowKeepingWhatIsWritten) {
  gco::face* f = create_face(2100, 0, 1, 1, 1, 1);
  int cap = 1;
  f->edgeptr[0] = 7;
  f->direction[0] = -1;
  f->edgecurve[0] = splitface::uv_polyline({0, 0, 1, 0});
  ASSERT_EQ(reserve_face_uses(f, 1, &cap, 5), 0);
  EXPECT_GE(cap, 5);
  EXPECT_EQ(f->edgeptr[0], 7);
  EXPECT_EQ(f->direction[0], -1);
  ASSERT_NE(f->edgecurve[0], nullptr);
  for (int i = 1; i < cap; ++i) EXPECT_EQ(f->edgecurve[i], nullptr);
  f->nedges[0] = 1;
  free_face(&f);
}

}  // namespace
