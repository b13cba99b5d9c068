// Pole segments of face domains: lone vertices at a sphere's poles, and first loops that
// reach a pole at two v values, checked on the sphere's own evaluation.

#include "parasolid/reader/pole_curves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/run_log.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/sphere.h"
#include "gco/records/torus.h"
#include "gco/records/vertex.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/uv_lines.h"
#include "parasolid/tests/reader_support.h"
#include "testsupport/run_log_capture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
const double kCentre[3] = {10, -5, 20};
constexpr double kR = 50;

// Slots: three taken, a sphere, a plane, vertices at the south pole, the north pole and on
// the equator, a point.
struct pole_fixture : ::testing::Test {
  rdtest::read_slots rs{16, 3};
  int sphere = 0, plane = 0, south = 0, north = 0, equator = 0, other = 0;
  gco::face* face = nullptr;
  void SetUp() override {
    sphere = add(GCO_SPHERE, 77, create_sphere(3202, kR, kCentre));
    plane = add(GCO_PLANE, 78, create_plane(0));
    south = add_vertex(kCentre[0], kCentre[1], kCentre[2] - kR);
    north = add_vertex(kCentre[0], kCentre[1], kCentre[2] + kR);
    equator = add_vertex(kCentre[0] + kR, kCentre[1], kCentre[2]);
    other = add(GCO_POINT, 81, nullptr);
  }
  void TearDown() override {
    if (face) free_face(&face);
  }
  int add(int type, int id, void* rec) {
    EXPECT_EQ(put_read_slot(rs.data(), rs.top, type, 'g', id, rec), 0);
    return rs.top++;
  }
  int add_vertex(double x, double y, double z) {
    gco::vertex* v = create_vertex(0);
    v->org[0] = x, v->org[1] = y, v->org[2] = z;
    return add(GCO_VERTEX, 600 + rs.top, v);
  }
  // A face on `surf` with loops of uses; a use is an edge id (> 0) with its uv line, or a
  // lone vertex (< 0) without.
  struct use {
    int id;
    double su, sv, eu, ev;
  };
  void make_face(int surf, const std::vector<std::vector<use>>& loops) {
    int total = 0;
    for (const auto& l : loops) total += static_cast<int>(l.size());
    face = create_face(2100, 0, surf, static_cast<int>(loops.size()), total, 1);
    int k = 0;
    for (size_t d = 0; d < loops.size(); ++d) {
      face->nedges[d] = static_cast<int>(loops[d].size());
      for (const use& u : loops[d]) {
        face->edgeptr[k] = u.id;
        face->direction[k] = 1;
        if (u.id > 0) create_uv_line(u.su, u.sv, u.eu, u.ev, &face->edgecurve[k]);
        ++k;
      }
    }
  }
  // The curve's end points in uv.
  static std::vector<double> ends(gco::pcurve* pc) {
    double e[6];
    EXPECT_EQ(get_pcurve_end_points(pc, e), 0);
    return {e[0], e[1], e[3], e[4]};
  }
  // Every point of the uv curve lies on the sphere at the given vertex.
  void expect_maps_to(gco::pcurve* pc, int vertex) {
    gco_block b = rs.block();
    const double* org = static_cast<gco::vertex*>(rs.at(vertex).record)->org;
    for (double f : {0.0, 0.3, 0.7, 1.0}) {
      double t = pc->knots[0] + f * (pc->knots[pc->npoints + pc->degree - 2] - pc->knots[0]);
      double q[3], p[3];
      ASSERT_EQ(eval_nurbs_pcurve_points(pc, 1, &t, 0, q), 0);
      ASSERT_EQ(eval_surface_points(&b, sphere, 1, q, p), 0);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], org[k], 1e-9);
    }
  }
};

const double kBox[4] = {-kPi / 2, 0, kPi / 2, 2 * kPi};

TEST_F(pole_fixture, lone_vertices_take_the_segment_along_their_pole) {
  make_face(sphere, {{{-south, 0, 0, 0, 0}}, {{-north, 0, 0, 0, 0}}, {{-equator, 0, 0, 0, 0}}});
  EXPECT_EQ(make_vertex_loop_pcurve(rs.data(), face, 0), 0);
  EXPECT_EQ(ends(face->edgecurve[0]), (std::vector<double>{-kPi / 2, 2 * kPi, -kPi / 2, 0}));
  expect_maps_to(face->edgecurve[0], south);
  EXPECT_EQ(make_vertex_loop_pcurve(rs.data(), face, 1), 0);
  EXPECT_EQ(ends(face->edgecurve[1]), (std::vector<double>{kPi / 2, 0, kPi / 2, 2 * kPi}));
  expect_maps_to(face->edgecurve[1], north);
  EXPECT_EQ(make_vertex_loop_pcurve(rs.data(), face, 2), -2);
  EXPECT_EQ(face->edgecurve[2], nullptr);
}

TEST_F(pole_fixture, uses_that_are_no_lone_vertex_at_a_pole_surface_are_left_alone) {
  make_face(sphere, {{{5, 0, 0, 0, 1}, {-other, 0, 0, 0, 0}}});
  EXPECT_EQ(make_vertex_loop_pcurve(rs.data(), face, 0), -1);  // an edge use
  EXPECT_EQ(make_vertex_loop_pcurve(rs.data(), face, 1), -1);  // its slot is no vertex
  EXPECT_EQ(face->edgecurve[1], nullptr);
  free_face(&face);
  make_face(plane, {{{-south, 0, 0, 0, 0}}});
  testsupport::run_log_capture log;
  EXPECT_EQ(make_vertex_loop_pcurve(rs.data(), face, 0), -1);  // no degenerate side
  EXPECT_EQ(log.str(), "");
  EXPECT_EQ(face->edgecurve[0], nullptr);
}

TEST_F(pole_fixture, where_both_poles_meet_the_loops_vote_else_the_lone_vertex_order) {
  // A horn torus (major = minor radius): both u ends of its box meet at the centre.
  const int horn = add(GCO_TORUS, 79, create_torus(3302, 20.0, 20.0, kCentre));
  const int centre = add_vertex(kCentre[0], kCentre[1], kCentre[2]);
  struct vote_case {
    double v0, v1;            // v at the start and end of the edge loop
    std::vector<double> one;  // the first lone vertex's segment
    std::vector<double> two;  // the second's
  };
  const std::vector<double> at_ua = {-kPi, 2 * kPi, -kPi, 0}, at_ub = {kPi, 0, kPi, 2 * kPi};
  for (const vote_case& c : {vote_case{0.1, 6.0, at_ua, at_ua}, vote_case{6.0, 0.1, at_ub, at_ub},
                             vote_case{1.0, 2.0, at_ua, at_ub}}) {
    if (face) free_face(&face);
    make_face(horn, {{{41, 0.3, c.v0, 0.3, c.v1}}, {{-centre, 0, 0, 0, 0}},
                     {{-centre, 0, 0, 0, 0}}});
    ASSERT_EQ(make_vertex_loop_pcurve(rs.data(), face, 1), 0);
    ASSERT_EQ(make_vertex_loop_pcurve(rs.data(), face, 2), 0);
    EXPECT_EQ(ends(face->edgecurve[1]), c.one) << c.v0;
    EXPECT_EQ(ends(face->edgecurve[2]), c.two) << c.v0;
  }
}

TEST_F(pole_fixture, a_lune_reaching_one_pole_gets_one_segment_joining_its_meridians) {
  // Upper half lune: the equator backwards, up the meridian v = 0, down at v = pi.
  make_face(sphere, {{{11, 0, kPi, 0, 0}, {12, 0, 0, kPi / 2, 0}, {13, kPi / 2, kPi, 0, kPi}}});
  gco::pcurve* kept = face->edgecurve[2];
  int added = -1;
  ASSERT_EQ(add_pole_segments(face, kBox, 3, 1, &added), 0);
  EXPECT_EQ(added, 1);
  ASSERT_EQ(face->nedges[0], 4);
  EXPECT_EQ(std::vector<int>(face->edgeptr, face->edgeptr + 4), (std::vector<int>{11, 12, 0, 13}));
  EXPECT_EQ(face->direction[2], 1);
  EXPECT_EQ(face->edgecurve[3], kept);
  EXPECT_EQ(ends(face->edgecurve[2]), (std::vector<double>{kPi / 2, 0, kPi / 2, kPi}));
  expect_maps_to(face->edgecurve[2], north);
  // Lower half lune: the segment at the start pole runs down in v.
  free_face(&face);
  make_face(sphere, {{{11, 0, 0, 0, kPi}, {12, 0, kPi, -kPi / 2, kPi}, {13, -kPi / 2, 0, 0, 0}}});
  ASSERT_EQ(add_pole_segments(face, kBox, 3, 1, &added), 0);
  EXPECT_EQ(added, 1);
  EXPECT_EQ(std::vector<int>(face->edgeptr, face->edgeptr + 4), (std::vector<int>{11, 12, 0, 13}));
  EXPECT_EQ(ends(face->edgecurve[2]), (std::vector<double>{-kPi / 2, kPi, -kPi / 2, 0}));
  expect_maps_to(face->edgecurve[2], south);
}

TEST_F(pole_fixture, a_lune_from_pole_to_pole_gets_both_segments_in_place) {
  // Up the meridian v = 0, down the meridian v = pi: the start-pole segment goes before the
  // first use (the scan starts from the last use's end), the end-pole one before the second.
  make_face(sphere, {{{21, -kPi / 2, 0, kPi / 2, 0}, {22, kPi / 2, kPi, -kPi / 2, kPi}}});
  int added = -1;
  ASSERT_EQ(add_pole_segments(face, kBox, 3, 1, &added), 0);
  EXPECT_EQ(added, 2);
  ASSERT_EQ(face->nedges[0], 4);
  EXPECT_EQ(std::vector<int>(face->edgeptr, face->edgeptr + 4), (std::vector<int>{0, 21, 0, 22}));
  EXPECT_EQ(ends(face->edgecurve[0]), (std::vector<double>{-kPi / 2, kPi, -kPi / 2, 0}));
  EXPECT_EQ(ends(face->edgecurve[2]), (std::vector<double>{kPi / 2, 0, kPi / 2, kPi}));
  expect_maps_to(face->edgecurve[0], south);
  expect_maps_to(face->edgecurve[2], north);
}

TEST_F(pole_fixture, seam_jumps_and_small_gaps_need_no_segment_larger_gaps_fail) {
  struct gap_case {
    double jump;  // v gap between the second use's end and the third use's start
    int closed_v;
    int result;
  };
  // A strip at u 0.2..0.4 (away from the poles) whose loop jumps in v.
  for (const gap_case& g : {gap_case{2 * kPi, 1, 0}, gap_case{0.02, 1, 0}, gap_case{0.03, 1, -1},
                            gap_case{2 * kPi, 0, -1}}) {
    if (face) free_face(&face);
    make_face(sphere, {{{31, 0.2, 1, 0.2, 2},
                        {32, 0.2, 2, 0.4, 2},
                        {33, 0.4, 2 + g.jump, 0.4, 1 + g.jump},
                        {34, 0.4, 1 + g.jump, 0.2, 1}}});
    const int32_t* before = face->edgeptr;
    testsupport::run_log_capture log;
    int added = -1;
    EXPECT_EQ(add_pole_segments(face, kBox, 3, g.closed_v, &added), g.result) << g.jump;
    EXPECT_EQ(added, 0);
    EXPECT_EQ(face->nedges[0], 4);
    EXPECT_EQ(face->edgeptr, before);
    EXPECT_EQ(log.str(), g.result == 0 ? std::string()
                                       : "Error in processing sphere domain - error for surface " +
                                             std::to_string(sphere) + "\n");
  }
  free_face(&face);
  face = create_face(2100, 0, sphere, 0, 1, 1);
  int added = -1;
  EXPECT_EQ(add_pole_segments(face, kBox, 3, 1, &added), 0);
  EXPECT_EQ(added, 0);
}

}  // namespace
