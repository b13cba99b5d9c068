// Face loops that touch at a vertex, on sheets in the plane z = 0 (u = x, v = y): an outer
// loop pinched into two counter-clockwise lobes (two faces, holes going with their lobes, a
// hole outside both kept), a hole touching the boundary (vertices joined only), two lobes
// clockwise (refused, nothing changed), a hole touching the outer loop (one loop through
// the point twice), an inner loop pinched into a hole and an island (a face for the
// island); loops checked against the loops they must become and the topology check silent.
// And whether an edge runs along the next edge of its loop.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "brep/check/topology_check.h"
#include "brep/prep/touching_loops.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/vertex.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/plane_sheet.h"

namespace {

using topofix::loop;

class TouchingLoops : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
};

gco::edge* edge_of(gco_block* b, int id) { return static_cast<gco::edge*>(b->slots[id].record); }
gco::face* face_of(gco_block* b, int id) { return static_cast<gco::face*>(b->slots[id].record); }

int topology(gco_block* b, int solid) {
  testlog::captured_log log;
  const int rc = check_brep_topology(b, solid);
  if (rc != 0) ADD_FAILURE() << log.text();
  return rc;
}

// A closed polygon of new vertices; [out] the edges, used forward.
loop polygon(planesheet::sheet* t, const std::vector<std::pair<double, double>>& pts,
             std::vector<int>* verts = nullptr) {
  std::vector<int> v;
  for (auto [x, y] : pts) v.push_back(t->vertex(x, y));
  loop l;
  for (size_t i = 0; i < v.size(); ++i) l.push_back({t->line(v[i], v[(i + 1) % v.size()]), 1});
  if (verts) *verts = v;
  return l;
}

// Square hole (clockwise) of half-width h about (cx, cy).
loop hole(planesheet::sheet* t, double cx, double cy, double h) {
  return polygon(t, {{cx - h, cy - h}, {cx - h, cy + h}, {cx + h, cy + h}, {cx + h, cy - h}});
}

// Figure of eight: the right diamond from r1 round to P2 (0, 0), the left one from P2 round
// to P1 (0, 0), both counter-clockwise; uses 0-2 and 7 the right lobe, 3-6 the left. Touch
// at the ends of uses 2 and 6. with_stray adds a hole outside both lobes.
struct figure_eight {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  topofix::solid_ids s;
  int P1, P2, face;
  loop outer, right_hole, left_hole, stray;
  // p1_x moves P1 off P2 along x.
  explicit figure_eight(bool clockwise = false, bool with_stray = false, double p1_x = 0.0) {
    planesheet::sheet t(b);
    const int r1 = t.vertex(1, -1), r2 = t.vertex(2, 0), r3 = t.vertex(1, 1);
    P2 = t.vertex(0, 0);
    const int l1 = t.vertex(-1, 1), l2 = t.vertex(-2, 0), l3 = t.vertex(-1, -1);
    P1 = t.vertex(p1_x, 0);
    const int v[8] = {r1, r2, r3, P2, l1, l2, l3, P1};
    for (int i = 0; i < 8; ++i) outer.push_back({t.line(v[i], v[(i + 1) % 8]), 1});
    right_hole = hole(&t, 1, 0, 0.2);
    left_hole = hole(&t, -1, 0, 0.2);
    std::vector<loop> loops{outer, left_hole, right_hole};
    if (with_stray) {
      stray = hole(&t, 5, 5, 0.2);
      loops.push_back(stray);
    }
    if (clockwise)
      for (loop& l : loops) {
        loop r;
        for (auto it = l.rbegin(); it != l.rend(); ++it) r.push_back({it->first, -it->second});
        l = r;
      }
    t.face(loops);
    s = t.build(GCO_OSOLID);
    face = s.faces[0];
  }
};

loop uses_of(const loop& l, std::vector<int> idx) {
  loop out;
  for (int i : idx) out.push_back(l[i]);
  return out;
}

TEST_F(TouchingLoops, OuterLoopOfTwoLobesBecomesTwoFaces) {
  for (int with_stray = 0; with_stray < 2; ++with_stray) {
    SCOPED_TRACE(with_stray);
    figure_eight f(false, with_stray);
    const int count = f.b->count;
    const int surf = face_of(f.b, f.face)->surfid;
    ASSERT_EQ(split_face_at_outer_touch(f.b, f.s.solid, f.face, f.outer[2].first,
                                        f.outer[6].first, 2, 6, 1e-6),
              0);
    ASSERT_EQ(f.b->count, count + 2);
    const int nf = count + 1;
    // Part 1 (the right lobe) and the holes inside it move to the new face; an inner loop
    // that lies in neither lobe goes there too rather than being lost.
    std::vector<loop> moved{uses_of(f.outer, {0, 1, 2, 7}), f.right_hole};
    if (with_stray) moved.push_back(f.stray);
    EXPECT_EQ(planesheet::face_loops(f.b, nf), planesheet::loops_text(moved));
    EXPECT_EQ(planesheet::face_loops(f.b, f.face),
              planesheet::loops_text({uses_of(f.outer, {3, 4, 5, 6}), f.left_hole}));
    EXPECT_TRUE(planesheet::slot_empty(f.b, f.P1));
    gco::face* g = face_of(f.b, nf);
    EXPECT_EQ(g->solid, f.s.solid);
    EXPECT_EQ(g->surfid, count);
    EXPECT_NE(g->surfid, surf);
    EXPECT_EQ(f.b->slots[count].header->type, GCO_PLANE);
    // The copy is the same surface.
    const double uv[6] = {0, 0, 1.5, -0.5, -2, 3};
    double p[9], q[9];
    ASSERT_EQ(eval_surface_points(f.b, surf, 3, uv, p), 0);
    ASSERT_EQ(eval_surface_points(f.b, g->surfid, 3, uv, q), 0);
    for (int k = 0; k < 9; ++k) EXPECT_EQ(p[k], q[k]);
    EXPECT_LT(planesheet::uv_vertex_gap(f.b, nf), 1e-9);
    EXPECT_LT(planesheet::uv_vertex_gap(f.b, f.face), 1e-9);
    EXPECT_EQ(f.b->slots[nf].id, f.b->slots[f.face].id);
    for (const loop& l : moved)
      for (auto [e, d] : l) EXPECT_EQ(edge_of(f.b, e)->faceid[0], nf) << e;
    for (auto [e, d] : f.left_hole) EXPECT_EQ(edge_of(f.b, e)->faceid[0], f.face) << e;
    auto* solid = static_cast<gco::bsolid*>(f.b->slots[f.s.solid].record);
    ASSERT_EQ(solid->nfaces[0], 2);
    EXPECT_EQ(solid->faceid[0], f.face);
    EXPECT_EQ(solid->faceid[1], nf);
    EXPECT_EQ(topology(f.b, f.s.solid), 0);
  }
}

TEST_F(TouchingLoops, TwoClockwiseLobesAreRefused) {
  figure_eight f(true);
  const std::string before = planesheet::brep_image(f.b);
  // Reversed, the touching uses are 0 and 3 (they end at P1 and P2).
  EXPECT_EQ(split_face_at_outer_touch(f.b, f.s.solid, f.face, f.outer[7].first, f.outer[4].first,
                                      0, 3, 1e-6),
            -1);
  EXPECT_EQ(planesheet::brep_image(f.b), before);
}

TEST_F(TouchingLoops, SplitRefusalsChangeNothing) {
  struct row {
    const char* what;
    double p1_x;
    int i1, i2, edge2_from;  // edge2_from: the use whose edge is passed as edge2
  } rows[] = {
      {"vertices too far apart to join", 0.01, 2, 6, 6},
      {"positions in the wrong order", 0.0, 6, 2, 2},
      {"edge not at its position", 0.0, 2, 6, 5},
      {"position beyond the loop", 0.0, 2, 8, 6},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    figure_eight f(false, false, r.p1_x);
    const std::string before = planesheet::brep_image(f.b);
    const int count = f.b->count;
    const int e1 = f.outer[r.i1 % 8].first, e2 = f.outer[r.edge2_from].first;
    EXPECT_EQ(split_face_at_outer_touch(f.b, f.s.solid, f.face, e1, e2, r.i1, r.i2, 1e-6), -1);
    EXPECT_EQ(f.b->count, count);
    EXPECT_EQ(planesheet::brep_image(f.b), before);
  }
  // An inner loop pinched into two islands, and an inner split asked of the outer loop.
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  planesheet::sheet t(b);
  loop outer = polygon(&t, {{-3, -3}, {3, -3}, {3, 3}, {-3, 3}});
  loop inner = polygon(&t, {{1, -1}, {2, 0}, {1, 1}, {0, 0}, {-1, 1}, {-2, 0}, {-1, -1}, {0, 0}});
  t.face({outer, inner});
  topofix::solid_ids s = t.build(GCO_OSOLID);
  const std::string before = planesheet::brep_image(b);
  EXPECT_EQ(split_face_at_inner_touch(b, s.solid, s.faces[0], 1, inner[2].first, inner[6].first,
                                      2, 6, 1e-6),
            -1);
  EXPECT_EQ(split_face_at_inner_touch(b, s.solid, s.faces[0], 0, outer[0].first, outer[2].first,
                                      0, 2, 1e-6),
            -1);
  EXPECT_EQ(planesheet::brep_image(b), before);
}

// Square [-2, 2]^2 whose right side runs up to P1 (2, 0), round a clockwise hole back to P2
// (2, 0) and on up.
TEST_F(TouchingLoops, HoleTouchingTheBoundaryOnlyJoinsTheVertices) {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  planesheet::sheet t(b);
  std::vector<int> v;
  loop outer = polygon(&t,
                       {{-2, -2}, {2, -2}, {2, 0}, {1, -0.5}, {0.5, 0}, {1, 0.5}, {2, 0}, {2, 2},
                        {-2, 2}},
                       &v);
  t.face({outer});
  topofix::solid_ids s = t.build(GCO_OSOLID);
  const int count = b->count;
  ASSERT_EQ(split_face_at_outer_touch(b, s.solid, s.faces[0], outer[1].first, outer[5].first, 1,
                                      5, 1e-6),
            0);
  EXPECT_EQ(b->count, count);
  EXPECT_EQ(planesheet::face_loops(b, s.faces[0]), planesheet::loops_text({outer}));
  EXPECT_LT(planesheet::uv_vertex_gap(b, s.faces[0]), 1e-9);
  EXPECT_TRUE(planesheet::slot_empty(b, v[6]));
  EXPECT_EQ(edge_of(b, outer[5].first)->vertid[1], v[2]);
  EXPECT_EQ(edge_of(b, outer[6].first)->vertid[0], v[2]);
  EXPECT_EQ(topology(b, s.solid), 0);
}

// Square [-3, 3]^2 with a far hole, a hole touching the outer loop's vertex Q1 (2, 0) at its
// own Q2 (2, 0), and one more hole after it.
TEST_F(TouchingLoops, TwoLoopsTouchingBecomeOne) {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  planesheet::sheet t(b);
  std::vector<int> ov, iv;
  loop outer = polygon(&t, {{-3, -3}, {2, -3}, {2, 0}, {2, 3}, {-3, 3}}, &ov);
  loop far = hole(&t, -2, -2, 0.3);
  // Clockwise: k1 -> k2 -> k3 -> Q2 -> k1.
  loop touching = polygon(&t, {{1, -0.5}, {0.5, 0}, {1, 0.5}, {2, 0}}, &iv);
  loop last = hole(&t, -2, 2, 0.3);
  t.face({outer, far, touching, last});
  topofix::solid_ids s = t.build(GCO_OSOLID);
  // Outer use 1 ends at Q1 (ov[2]); the touching loop's use 2 ends at Q2 (iv[3]).
  const int x_list = 1, y_list = 5 + 4 + 2;
  ASSERT_EQ(join_face_loops_at_touch(b, s.faces[0], 0, 2, outer[1].first, 1, x_list,
                                     touching[2].first, 2, y_list, 1e-6),
            0);
  loop joined = uses_of(outer, {0, 1});
  for (int i : {3, 0, 1, 2}) joined.push_back(touching[i]);
  for (int i : {2, 3, 4}) joined.push_back(outer[i]);
  EXPECT_EQ(planesheet::face_loops(b, s.faces[0]), planesheet::loops_text({joined, far, last}));
  EXPECT_LT(planesheet::uv_vertex_gap(b, s.faces[0]), 1e-9);
  EXPECT_TRUE(planesheet::slot_empty(b, iv[3]));
  EXPECT_EQ(edge_of(b, touching[3].first)->vertid[0], ov[2]);
  EXPECT_EQ(topology(b, s.solid), 0);
}

TEST_F(TouchingLoops, JoinRefusalsChangeNothing) {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  planesheet::sheet t(b);
  loop outer = polygon(&t, {{-3, -3}, {2, -3}, {2, 0}, {2, 3}, {-3, 3}});
  loop touching = polygon(&t, {{1, -0.5}, {0.5, 0}, {1, 0.5}, {2.5, 0}});  // 0.5 away
  t.face({outer, touching});
  topofix::solid_ids s = t.build(GCO_OSOLID);
  struct row {
    const char* what;
    int a, bl, x_pos, x_list, y_pos, y_list;
    double tol;
  } rows[] = {
      {"vertices farther apart than tol", 0, 1, 1, 1, 2, 7, 0.1},
      {"loops in the wrong order", 1, 0, 2, 7, 1, 1, 1.0},
      {"list position not the loop's", 0, 1, 1, 2, 2, 7, 1.0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string before = planesheet::brep_image(b);
    const int x_edge = face_of(b, s.faces[0])->edgeptr[r.x_list];
    const int y_edge = face_of(b, s.faces[0])->edgeptr[r.y_list];
    EXPECT_EQ(join_face_loops_at_touch(b, s.faces[0], r.a, r.bl, x_edge, r.x_pos, r.x_list,
                                       y_edge, r.y_pos, r.y_list, r.tol),
              -1);
    EXPECT_EQ(planesheet::brep_image(b), before);
  }
}

// Square [-3, 3]^2 with one inner loop: the island diamond b2 -> b3 -> Q1 (2, 0), the square
// hole [-2, 2]^2 clockwise from Q1 round to Q2 (2, 0), and the island on from Q2 -> b1 -> b2.
TEST_F(TouchingLoops, InnerLoopPinchedIntoHoleAndIsland) {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  planesheet::sheet t(b);
  loop outer = polygon(&t, {{-3, -3}, {3, -3}, {3, 3}, {-3, 3}});
  std::vector<int> v;
  loop inner = polygon(&t,
                       {{0.5, 0}, {1, -0.5}, {2, 0}, {2, -2}, {-2, -2}, {-2, 2}, {2, 2}, {2, 0},
                        {1, 0.5}},
                       &v);
  t.face({outer, inner});
  topofix::solid_ids s = t.build(GCO_OSOLID);
  const int count = b->count;
  ASSERT_EQ(split_face_at_inner_touch(b, s.solid, s.faces[0], 1, inner[1].first, inner[6].first,
                                      1, 6, 1e-6),
            0);
  const int nf = count + 1;
  EXPECT_EQ(planesheet::face_loops(b, s.faces[0]),
            planesheet::loops_text({outer, uses_of(inner, {2, 3, 4, 5, 6})}));
  EXPECT_EQ(planesheet::face_loops(b, nf), planesheet::loops_text({uses_of(inner, {0, 1, 7, 8})}));
  for (int i : {0, 1, 7, 8}) EXPECT_EQ(edge_of(b, inner[i].first)->faceid[0], nf);
  EXPECT_LT(planesheet::uv_vertex_gap(b, nf), 1e-9);
  EXPECT_LT(planesheet::uv_vertex_gap(b, s.faces[0]), 1e-9);
  for (int i : {2, 3, 4, 5, 6}) EXPECT_EQ(edge_of(b, inner[i].first)->faceid[0], s.faces[0]);
  EXPECT_TRUE(planesheet::slot_empty(b, v[7]));
  auto* solid = static_cast<gco::bsolid*>(b->slots[s.solid].record);
  ASSERT_EQ(solid->nfaces[0], 2);
  EXPECT_EQ(solid->faceid[1], nf);
  EXPECT_EQ(topology(b, s.solid), 0);
}

// The loop E (0, 0) -> (2, 0), then N from (2, 0) back along the x axis to (x, y), closed by
// two more edges.
TEST_F(TouchingLoops, EdgeRunningAlongTheNextEdge) {
  struct row {
    const char* what;
    double x, y, tol;
    int expected;
  } rows[] = {
      {"N covers E", -1, 0, 1e-6, 1},
      {"N stops a third of the way along", 1.4, 0, 1e-6, 0},
      {"N leaves E at a slant", -1, 0.3, 0.01, 0},
      {"N leaves E at a slant, tol wide", -1, 0.3, 0.5, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    facefix::fixture_block fb;
    gco_block* b = &fb.b;
    planesheet::sheet t(b);
    const int v0 = t.vertex(0, 0), v1 = t.vertex(2, 0), v2 = t.vertex(r.x, r.y);
    const int v3 = t.vertex(r.x, 1);
    loop l = {{t.line(v0, v1), 1}, {t.line(v1, v2), 1}, {t.line(v2, v3), 1}, {t.line(v3, v0), 1}};
    t.face({l});
    topofix::solid_ids s = t.build(GCO_OSOLID);
    EXPECT_EQ(edge_runs_along_next(b, s.faces[0], 0, r.tol), r.expected);
    if (r.expected == 1 && r.tol < 0.1) {  // the next use turns away from its neighbour
      EXPECT_EQ(edge_runs_along_next(b, s.faces[0], 2, r.tol), 0);
    }
  }
  facefix::fixture_block fb;
  planesheet::sheet t(&fb.b);
  const int v0 = t.vertex(0, 0), v1 = t.vertex(1, 0), v2 = t.vertex(0, 1);
  t.face({{{t.line(v0, v1), 1}, {t.line(v1, v2), 1}, {t.line(v2, v0), 1}}});
  topofix::solid_ids s = t.build(GCO_OSOLID);
  EXPECT_EQ(edge_runs_along_next(&fb.b, s.faces[0], -1, 1e-6), 0);
  EXPECT_EQ(edge_runs_along_next(&fb.b, s.faces[0], 3, 1e-6), -1);
  EXPECT_EQ(edge_runs_along_next(&fb.b, v0, 0, 1e-6), -1);
}

}  // namespace
