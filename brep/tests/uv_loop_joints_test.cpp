// Closing a face's uv loops and ending edge curves on C0 knot lines: small gaps closed at
// the mean or at the end of an iso line, a sharp corner closed where the end legs cross, a
// gap of one period closed across the seam of a closed surface; a corner on the inner knot
// line of a ridge surface (closed form: the knot line interpolates its control column)
// reached by both edges' ends, and a surface of one piece left alone. Fixture slots have
// ids that are not their gco ids (100 + gco id).

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "brep/prep/uv_loop_joints.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/uv_lines.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "support/topo_fixtures.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The flat patch x = u, y = v over [0, 1] x [0, 1].
gco::psurface* flat_patch() {
  const double net[16] = {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1};
  const double uk[2] = {0, 1}, vk[2] = {0, 1}, o[3] = {0, 0, 0};
  return create_psurface(802, 1, 1, 2, 2, net, 0.0, uk, vk, o, 0, 0, 0, 0, 0, 0, 0);
}

using uv_seg = std::array<double, 4>;  // su, sv, eu, ev

// A face of one loop of uv lines (uses without edge geometry) on the surface.
struct uv_loop_face {
  facefix::fixture_block fb;
  int surface = -1, face = -1;
  uv_loop_face(int surface_type, void* surface_record, const std::vector<uv_seg>& segs) {
    surface = facefix::add_entity(&fb.b, surface_type, 'g', surface_record);
    gco::face* f = create_face(2100, 0, surface, 1, (int)segs.size(), 1);
    f->nedges[0] = (int)segs.size();
    for (size_t i = 0; i < segs.size(); ++i) {
      f->edgeptr[i] = 0;
      create_uv_line(segs[i][0], segs[i][1], segs[i][2], segs[i][3], &f->edgecurve[i]);
    }
    face = facefix::add_entity(&fb.b, GCO_FACE, 'g', f);
  }
  gco::pcurve* curve(int i) {
    return static_cast<gco::face*>(fb.b.slots[face].record)->edgecurve[i];
  }
  double start(int i, int k) { return curve(i)->points[k] + curve(i)->origin[k]; }
  double end(int i, int k) {
    gco::pcurve* c = curve(i);
    return c->points[4 * (c->npoints - 1) + k] + c->origin[k];
  }
};

TEST(UvLoopJoints, GapsCloseAtMeanIsoEndOrCornerOfTheEndLegs) {
  freshrun::reset_run();
  struct row {
    const char* name;
    uv_seg prev, cur;
    double joint[2];
  } rows[] = {
      {"5e-5 gap, neither an iso line: the mean", {0.2, 0.3, 0.5, 0.5},
       {0.50005, 0.50005, 0.8, 0.9}, {0.500025, 0.500025}},
      {"5e-5 gap, the first along v: its u", {0.5, 0.2, 0.5, 0.5}, {0.50005, 0.50005, 0.8, 0.7},
       {0.5, 0.500025}},
      {"5e-5 gap, the second along u: its v", {0.2, 0.3, 0.5, 0.5},
       {0.50005, 0.50005, 0.8, 0.50005}, {0.500025, 0.50005}},
      // Legs of u span 0.062 and v span 0.05: both tolerances 0.02; gap (0.006, 0.008).
      {"sharp corner, gap 0.01: where the legs cross", {0.45, 0.5, 0.512, 0.5},
       {0.506, 0.492, 0.506, 0.542}, {0.506, 0.5}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    const uv_seg closing = {r.cur[2], r.cur[3], r.prev[0], r.prev[1]};
    uv_loop_face f(GCO_PSURFACE, flat_patch(), {r.prev, r.cur, closing});
    ASSERT_EQ(join_face_loop_uv_ends(&f.fb.b, f.face), 0);
    for (int k = 0; k < 2; ++k) {
      EXPECT_NEAR(f.end(0, k), r.joint[k], 1e-12);
      EXPECT_NEAR(f.start(1, k), r.joint[k], 1e-12);
    }
    // The far ends and the closing curve stay where they were.
    EXPECT_NEAR(f.start(0, 0), r.prev[0], 1e-15);
    EXPECT_NEAR(f.start(0, 1), r.prev[1], 1e-15);
    EXPECT_NEAR(f.end(1, 0), r.cur[2], 1e-15);
    EXPECT_NEAR(f.end(1, 1), r.cur[3], 1e-15);
    EXPECT_NEAR(f.start(2, 0), closing[0], 1e-15);
    EXPECT_NEAR(f.end(2, 1), closing[3], 1e-15);
  }
}

// Degree-1 uv polyline through the (u, v) pairs, knots 0, 1, 2, ...
gco::pcurve* uv_polyline(const std::vector<std::array<double, 2>>& uv) {
  std::vector<double> pts, knots;
  for (size_t i = 0; i < uv.size(); ++i) {
    pts.insert(pts.end(), {uv[i][0], uv[i][1], 0.0, 1.0});
    knots.push_back((double)i);
  }
  const double origin[3] = {0, 0, 0}, ext[2] = {0, (double)uv.size() - 1};
  return create_pcurve(702, 1, (int)uv.size(), pts.data(), knots.data(), origin, 0, ext, 0, 0,
                       0, 0, 1);
}

TEST(UvLoopJoints, CurvesCrossingNearTheirEndsAreCutThere) {
  freshrun::reset_run();
  // The first runs along v = 0.5 on to u = 0.5, the second comes up u = 0.48 from v = 0.49:
  // they cross at (0.48, 0.5), in the last tenth of the first and the first tenth of the
  // second, where their end legs' lines do not meet (the second's first leg is short).
  std::vector<std::array<double, 2>> a, b;
  for (int i = 0; i < 19; ++i) a.push_back({0.1 + 0.02 * i, 0.5});
  a.push_back({0.49, 0.5});
  a.push_back({0.5, 0.5});
  b.push_back({0.48, 0.49});
  b.push_back({0.48, 0.491});
  for (int i = 0; i < 19; ++i) b.push_back({0.48, 0.51 + 0.02 * i});
  uv_loop_face f(GCO_PSURFACE, flat_patch(), {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}});
  gco::face* face = static_cast<gco::face*>(f.fb.b.slots[f.face].record);
  for (int i = 0; i < 3; ++i) free_pcurve(&face->edgecurve[i]);
  face->edgecurve[0] = uv_polyline(a);
  face->edgecurve[1] = uv_polyline(b);
  face->edgecurve[2] = uv_polyline({b.back(), a.front()});
  ASSERT_EQ(join_face_loop_uv_ends(&f.fb.b, f.face), 0);
  EXPECT_NEAR(f.end(0, 0), 0.48, 1e-6);
  EXPECT_NEAR(f.end(0, 1), 0.5, 1e-12);
  EXPECT_EQ(f.start(1, 0), f.end(0, 0));
  EXPECT_EQ(f.start(1, 1), f.end(0, 1));
  // What is left of each lies on its own side of the crossing.
  for (int c = 0; c < 2; ++c) {
    gco::pcurve* pc = f.curve(c);
    for (int i = 0; i < pc->npoints; ++i) {
      const double u = pc->points[4 * i] + pc->origin[0], v = pc->points[4 * i + 1] + pc->origin[1];
      if (c == 0) {
        EXPECT_LE(u, 0.48 + 1e-6);
        EXPECT_NEAR(v, 0.5, 1e-12);
      } else {
        EXPECT_NEAR(u, 0.48, 1e-12);
        EXPECT_GE(v, 0.5 - 1e-6);
      }
    }
  }
  EXPECT_NEAR(f.start(0, 0), 0.1, 1e-12);
  EXPECT_NEAR(f.end(1, 1), b.back()[1], 1e-12);
}

TEST(UvLoopJoints, OnePeriodGapClosesAcrossTheSeam) {
  freshrun::reset_run();
  facefix::fixture_block probe;
  const int cyl = facefix::add_closed_surface(&probe.b, facefix::closed_kind::cylinder);
  int uc = 0, vc = 0;
  double box[4];
  ASSERT_EQ(check_surface_closed(&probe.b, cyl, &uc, &vc, box), 0);
  ASSERT_EQ(vc, 1);
  const double V0 = box[1], V1 = box[3], u = 0.5 * (box[0] + box[2]);
  // Both along v: the first ends a hair below V1, the second starts a hair above V0.
  const uv_seg prev = {u, V1 - 0.3, u, V1 - 1e-9}, cur = {u, V0 + 1e-9, u, V0 + 0.3};
  const uv_seg closing = {u, V0 + 0.3, u, V1 - 0.3};
  uv_loop_face f(GCO_CYLINDER, probe.b.slots[cyl].record, {prev, cur, closing});
  probe.b.slots[cyl].record = nullptr;
  ASSERT_EQ(join_face_loop_uv_ends(&f.fb.b, f.face), 0);
  EXPECT_EQ(f.end(0, 1), V1);
  EXPECT_EQ(f.start(1, 1), V0);
  EXPECT_NEAR(f.end(0, 0), u, 1e-15);
  EXPECT_NEAR(f.start(1, 0), u, 1e-15);
}

// A square tube x = u, (y, z) round a square as v runs over [-0.5, 0.5], closed in v (the
// last row repeats the first), so its seam is not at v = 0.
gco::psurface* tube_about_zero() {
  std::vector<double> net;
  const double corner[5][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}};
  for (const auto& c : corner)
    for (double u : {0.0, 1.0}) net.insert(net.end(), {u, c[0], c[1], 1.0});
  const double uk[2] = {0, 1}, vk[5] = {-0.5, -0.25, 0, 0.25, 0.5}, o[3] = {0, 0, 0};
  return create_psurface(802, 1, 1, 2, 5, net.data(), 0.0, uk, vk, o, 0, 0, 0, 0, 1, 0, 0);
}

TEST(UvLoopJoints, SeamJoinOfAnIsoCurveOnARangeNotStartingAtZero) {
  freshrun::reset_run();
  // The first runs along u at v = V1 = 0.5, the second starts 1e-3 above V0 = -0.5 and is
  // no iso line: its start goes onto V0 exactly (V1 less the period).
  const uv_seg prev = {0.2, 0.5, 0.8, 0.5}, cur = {0.8, -0.499, 0.6, -0.3};
  const uv_seg closing = {0.6, -0.3, 0.2, 0.5};
  uv_loop_face f(GCO_PSURFACE, tube_about_zero(), {prev, cur, closing});
  ASSERT_EQ(join_face_loop_uv_ends(&f.fb.b, f.face), 0);
  EXPECT_EQ(f.end(0, 1), 0.5);
  EXPECT_NEAR(f.start(1, 1), -0.5, 1e-15);
  EXPECT_NEAR(f.start(1, 0), 0.8, 1e-15);
}

// The ridge patch x = 2u, y = 2v over [0, 1] x [0, 1], degree 2 in u with its C0 knot line
// at u = 0.5 (where the surface passes through its middle control column) and degree 1 in
// v; the face is the half u <= 0.5, bounded by straight edges whose corners on the knot line
// lie 1e-4 off the surface.
struct ridge_half_face {
  facefix::fixture_block fb;
  topofix::solid_ids s;
  int e[4];
  static constexpr double zc[5] = {0.0, 0.6, 0.8, 0.5, 0.0};
  // The knot line's points, by the closed form of the middle column.
  static void knot_line_point(double v, double out[3]) {
    out[0] = 1.0;
    out[1] = 2.0 * v;
    out[2] = zc[2] + 0.2 * v * 1.0;
  }
  // pcurve_edges: the edges are degree-1 pcurves (trimmed to the corner's projection first)
  // instead of two-point strings.
  explicit ridge_half_face(bool pcurve_edges) {
    std::vector<double> net;
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 5; ++c) net.insert(net.end(), {0.5 * c, 2.0 * r, zc[c] + 0.1 * r * c, 1.0});
    const double uk[6] = {0, 0, 0.5, 0.5, 1, 1}, vk[2] = {0, 1}, o[3] = {0, 0, 0};
    topofix::builder t(&fb.b);
    const int surf = facefix::add_entity(
        &fb.b, GCO_PSURFACE, 'g', create_psurface(802, 2, 1, 5, 2, net.data(), 0.0, uk, vk, o, 0, 0, 0, 0, 0, 0, 0));
    double k0[3], k1[3];
    knot_line_point(0.0, k0);
    knot_line_point(1.0, k1);
    const int a = t.vertex(0, 0, 0), b = t.vertex(k0[0], k0[1] + 1e-4, k0[2]),
              c = t.vertex(k1[0] + 1e-4, k1[1], k1[2] - 5e-5), d = t.vertex(0, 2, 0);
    auto edge = [&](int v0, int v1) {
      if (!pcurve_edges) return t.line(v0, v1);
      const double* p0 = static_cast<gco::vertex*>(fb.b.slots[v0].record)->org;
      const double* p1 = static_cast<gco::vertex*>(fb.b.slots[v1].record)->org;
      const double pts[8] = {p0[0], p0[1], p0[2], 1, p1[0], p1[1], p1[2], 1};
      const double knots[2] = {0, 1}, origin[3] = {0, 0, 0}, ext[2] = {0, 1};
      return t.curve_edge(GCO_PCURVE,
                          create_pcurve(702, 1, 2, pts, knots, origin, 0, ext, 0, 0, 0, 0, 1), v0,
                          v1);
    };
    e[0] = edge(a, b);
    e[1] = edge(b, c);
    e[2] = edge(c, d);
    e[3] = edge(d, a);
    t.face(surf, {{{e[0], 1}, {e[1], 1}, {e[2], 1}, {e[3], 1}}});
    s = t.build(GCO_OSOLID);
    gco::face* f = static_cast<gco::face*>(fb.b.slots[s.faces[0]].record);
    const double uv[5][2] = {{0, 0}, {0.5, 0}, {0.5, 1}, {0, 1}, {0, 0}};
    for (int i = 0; i < 4; ++i)
      create_uv_line(uv[i][0], uv[i][1], uv[i + 1][0], uv[i + 1][1], &f->edgecurve[i]);
  }
  void ends(int edge, double out[6]) {
    curve_end_points_by_id(&fb.b, static_cast<gco::edge*>(fb.b.slots[e[edge]].record)->curvid, out);
  }
};

double dist(const double* p, const double* q) {
  return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                   (p[2] - q[2]) * (p[2] - q[2]));
}

TEST(UvLoopJoints, CornersOnAC0KnotLineTakeBothEdgeEndsOntoTheSurfacePoint) {
  for (bool pcurves : {false, true}) {
    SCOPED_TRACE(pcurves ? "pcurve edges" : "string edges");
    freshrun::reset_run();
    ridge_half_face r(pcurves);
    double before[4][6];
    for (int i = 0; i < 4; ++i) r.ends(i, before[i]);
    ASSERT_EQ(fix_face_pcurves_at_c0_knots(&r.fb.b, r.s.faces[0], 0.0025), 0);
    double after[4][6], p0[3], p1[3];
    for (int i = 0; i < 4; ++i) r.ends(i, after[i]);
    ridge_half_face::knot_line_point(0.0, p0);
    ridge_half_face::knot_line_point(1.0, p1);
    // (0.5, 0): edge 0's end and edge 1's start; (0.5, 1): edge 1's end, edge 2's start.
    EXPECT_LT(dist(after[0] + 3, p0), 1e-10);
    EXPECT_LT(dist(after[1], p0), 1e-10);
    EXPECT_LT(dist(after[1] + 3, p1), 1e-10);
    EXPECT_LT(dist(after[2], p1), 1e-10);
    // Corners off the inner line (on the range end u = 0, already on the surface) stay.
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(after[0][k], before[0][k], 1e-15);
      EXPECT_NEAR(after[2][3 + k], before[2][3 + k], 1e-15);
      EXPECT_EQ(after[3][k], before[3][k]);
      EXPECT_EQ(after[3][3 + k], before[3][3 + k]);
    }
    // A corner farther than the tolerance from the line's point is not taken there.
    ridge_half_face far(pcurves);
    for (int i = 0; i < 4; ++i) far.ends(i, before[i]);
    ASSERT_EQ(fix_face_pcurves_at_c0_knots(&far.fb.b, far.s.faces[0], 5e-5), 0);
    far.ends(0, after[0]);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(after[0][k], before[0][k]);
  }
}

TEST(UvLoopJoints, SurfaceOfOnePieceLeavesEveryEdgeCurve) {
  freshrun::reset_run();
  facefix::fixture_block fb;
  const facefix::fixture box = facefix::add_box(&fb.b);
  std::vector<std::vector<double>> before;
  for (int i = 0; i < fb.b.count; ++i)
    if (fb.b.slots[i].header && fb.b.slots[i].header->type == GCO_STRING) {
      double ends[6];
      ASSERT_EQ(curve_end_points_by_id(&fb.b, i, ends), 0);
      before.emplace_back(ends, ends + 6);
    }
  for (int face : box.faces) EXPECT_EQ(fix_face_pcurves_at_c0_knots(&fb.b, face, 0.0025), 0);
  size_t n = 0;
  for (int i = 0; i < fb.b.count; ++i)
    if (fb.b.slots[i].header && fb.b.slots[i].header->type == GCO_STRING) {
      double ends[6];
      ASSERT_EQ(curve_end_points_by_id(&fb.b, i, ends), 0);
      EXPECT_EQ(std::vector<double>(ends, ends + 6), before[n++]);
    }
}

TEST(UvLoopJoints, EdgeAngleAtVertex) {
  freshrun::reset_run();
  facefix::fixture_block fb;
  topofix::builder t(&fb.b);
  const int v = t.vertex(0, 0, 0), a = t.vertex(2, 0, 0), b = t.vertex(0, 3, 0),
            c = t.vertex(-1, 1e-3, 0);
  const int ea = t.line(v, a), eb = t.line(v, b), ec = t.line(c, v);
  double angle = -1.0;
  ASSERT_EQ(edge_angle_at_vertex(&fb.b, v, ea, eb, &angle), 0);
  EXPECT_NEAR(angle, kPi / 2, 1e-12);
  // Curve tangents, not directions away from the vertex: c -> v runs along +x like v -> a.
  ASSERT_EQ(edge_angle_at_vertex(&fb.b, v, ea, ec, &angle), 0);
  EXPECT_NEAR(angle, std::atan2(1e-3, 1.0), 1e-12);
  EXPECT_EQ(edge_angle_at_vertex(&fb.b, ea, ea, eb, &angle), -1);
  EXPECT_EQ(edge_angle_at_vertex(&fb.b, v, ea, fb.b.count + 2, &angle), -1);
}

}  // namespace
