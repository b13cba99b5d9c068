// Vertex matching, merging and edge splitting at vertices; vertex fans and edge joining.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <set>
#include <vector>

#include "brep/check/sewing_debug.h"
#include "brep/check/topo_records.h"
#include "brep/check/vertex_disconnect.h"
#include "brep/check/vertex_match.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/vertex.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_range.h"
#include "support/check_fixtures.h"
#include "support/face_fixtures.h"
#include "support/sew_fixtures.h"
#include "support/topo_fixtures.h"

namespace {

class VertexMatch : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    sew_solid_debug = 0;
  }
  void TearDown() override { reset_progress_log(); }
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
};

int add_vertex(gco_block* b, double x, double y, double z) {
  const double p[3] = {x, y, z};
  return facefix::add_entity(b, GCO_VERTEX, 'n', create_vertex(2300, p, 0, 0, nullptr));
}

// The groups as sets of vertex-list positions, for comparing two searches.
std::set<std::set<int>> group_sets(const vertex_groups& g) {
  std::vector<std::set<int>> by_first(g.vertex_match.size());
  for (size_t m = 0; m < g.vertex_match.size(); ++m)
    by_first[g.vertex_match[m] < 0 ? m : (size_t)g.vertex_match[m]].insert((int)m);
  std::set<std::set<int>> out;
  for (const auto& s : by_first)
    if (!s.empty()) out.insert(s);
  return out;
}

// Vertices of the open edges of the sheets, each once, vertid[0] before vertid[1].
std::vector<int> end_vertices(gco_block* b, const std::vector<int>& edges) {
  std::vector<int> out;
  for (int e : edges)
    for (int k = 0; k < 2; ++k) {
      const int v = topo::edge_at(b, e)->vertid[k];
      bool have = false;
      for (int w : out) have = have || w == v;
      if (!have) out.push_back(v);
    }
  return out;
}

}  // namespace

TEST_F(VertexMatch, ToleranceApartMatchesTwiceToleranceApartDoesNot) {
  const double tol = 0.01;
  struct pair_case {
    double dx;
    bool matched;
  } cases[] = {{tol, true}, {0.5 * tol, true}, {2 * tol, false}, {1.01 * tol, false}};
  for (const pair_case& c : cases)
    for (vertex_search_mode mode : {VERTEX_SEARCH_AUTO, VERTEX_SEARCH_LINEAR}) {
      facefix::fixture_block local;
      const int a = add_vertex(&local.b, 3.0, 1.0, 2.0);
      const int v = add_vertex(&local.b, 3.0 + c.dx, 1.0, 2.0);
      vertex_groups g;
      EXPECT_EQ(match_vertices(&local.b, {a, v}, tol, &g, mode), c.matched ? 1 : 2) << c.dx;
      EXPECT_EQ(g.vertex_match[1], c.matched ? 0 : -1) << c.dx;
      if (c.matched) {
        EXPECT_EQ(g.group_count[0], 1);
      }
    }
}

TEST_F(VertexMatch, GridAndLinearSearchFindTheSameGroups) {
  // Clusters of vertices within 0.4 tol of their centre, centres at least 3 tol apart:
  // every pair of one cluster lies within tol, no pair of two clusters does, so the groups
  // are the clusters whatever the search order. Small boxes make cells narrower than 4 tol.
  const double tol = 0.01;
  struct cloud_case {
    int clusters;
    double extent;  // box side
    bool flat;      // all in z = 0
  } cases[] = {{400, 50.0, false}, {300, 10.0, false}, {200, 5.0, true},
               {60, 0.6, false},   {40, 0.2, false},   {25, 40 * tol, false}};
  std::mt19937 rng(12345);
  for (const cloud_case& c : cases) {
    facefix::fixture_block local;
    std::uniform_real_distribution<double> box(0.0, c.extent), off(-0.23 * tol, 0.23 * tol);
    std::vector<std::array<double, 3>> centres;
    while ((int)centres.size() < c.clusters) {
      std::array<double, 3> p = {box(rng), box(rng), c.flat ? 0.0 : box(rng)};
      bool clear = true;
      for (const auto& q : centres)
        clear = clear && std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]) > 3 * tol;
      if (clear) centres.push_back(p);
    }
    std::vector<int> verts;
    std::vector<int> cluster_of;
    for (int k = 0; k < 4; ++k)  // members interleaved, so groups form out of order
      for (int i = 0; i < c.clusters; ++i) {
        if (k > 0 && (i + k) % 3 == 0) continue;
        const auto& q = centres[i];
        verts.push_back(add_vertex(&local.b, q[0] + off(rng), q[1] + off(rng),
                                   c.flat ? 0.0 : q[2] + off(rng)));
        cluster_of.push_back(i);
      }
    vertex_groups grid, linear;
    const int ng = match_vertices(&local.b, verts, tol, &grid, VERTEX_SEARCH_AUTO);
    EXPECT_EQ(ng, c.clusters) << c.extent;
    EXPECT_EQ(match_vertices(&local.b, verts, tol, &linear, VERTEX_SEARCH_LINEAR), c.clusters);
    EXPECT_EQ(group_sets(grid), group_sets(linear)) << c.extent;
    for (size_t m = 0; m < verts.size(); ++m) {
      const int first = grid.vertex_match[m] < 0 ? (int)m : grid.vertex_match[m];
      EXPECT_EQ(cluster_of[first], cluster_of[m]) << c.extent << " " << m;
    }
  }
}

TEST_F(VertexMatch, PairsAcrossCellsOfTheGridAreFound) {
  // Two far vertices span the grid (cells from just over 4 tol wide); pairs 0.9 tol apart
  // straddle cell boundaries along one axis each, down to the first and last boundaries.
  const double tol = 0.01;
  for (double extent : {4.01, 4.5, 7.0}) {
    facefix::fixture_block local;
    std::vector<int> verts = {add_vertex(&local.b, 0, 0, 0),
                              add_vertex(&local.b, extent, extent, extent)};
    const double margin = extent / 10000.0, cell = (extent + 2 * margin) / 100.0;
    ASSERT_GE(cell, 4 * tol);
    int pairs = 0;
    for (int i = 1; i < 100; i += 7, ++pairs) {
      const int axis = pairs % 3;
      double p[3], q[3];
      for (int k = 0; k < 3; ++k) p[k] = q[k] = -margin + (i + 0.5) * cell;
      p[axis] = -margin + i * cell - 0.45 * tol;
      q[axis] = -margin + i * cell + 0.45 * tol;
      verts.push_back(add_vertex(&local.b, p[0], p[1], p[2]));
      verts.push_back(add_vertex(&local.b, q[0], q[1], q[2]));
    }
    vertex_groups g;
    const int n = (int)verts.size();
    EXPECT_EQ(match_vertices(&local.b, verts, tol, &g), n - pairs) << extent;
  }
}

TEST_F(VertexMatch, MergedGroupsShareOneVertexAndLeaveTheList) {
  auto a = checkfix::add_polygon_sheet(b, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  auto s = checkfix::add_polygon_sheet(b, {{1, 0}, {2, 0}, {2, 1}, {1, 1}});
  std::vector<int> edges = a.edges;
  edges.insert(edges.end(), s.edges.begin(), s.edges.end());
  std::vector<int> verts = end_vertices(b, edges);
  ASSERT_EQ(verts.size(), 8u);
  vertex_groups g;
  ASSERT_EQ(match_vertices(b, verts, 1e-3, &g), 6);
  ASSERT_EQ(merge_matched_vertices(b, &verts, (int)edges.size(), g), 0);
  EXPECT_EQ(verts.size(), 6u);
  const int keep = a.verts[1], gone = s.verts[0];  // both at (1, 0)
  EXPECT_EQ(b->slots[gone].id, GCO_SLOT_DELETED);
  EXPECT_EQ(b->slots[gone].header, nullptr);
  gco::vertex* kv = topo::vertex_at(b, keep);
  ASSERT_NE(kv, nullptr);
  EXPECT_EQ(kv->ncurves, 4);
  std::multiset<int> listed(kv->edgelist, kv->edgelist + kv->ncurves);
  EXPECT_EQ(listed, (std::multiset<int>{a.edges[0], a.edges[1], s.edges[0], s.edges[3]}));
  EXPECT_EQ(topo::edge_at(b, s.edges[0])->vertid[0], keep);
  EXPECT_EQ(topo::edge_at(b, s.edges[3])->vertid[1], keep);
}

TEST_F(VertexMatch, OpenEdgeIsSplitAtTheVerticesOnIt) {
  // A square's bottom edge (0,0)-(4,0) with, on it, two vertices of a triangle (at x = 3
  // first in the list, then x = 1), one vertex within tol of its end and one 2 tol off it.
  const double tol = 0.01;
  auto sq = checkfix::add_polygon_sheet(b, {{0, 0}, {4, 0}, {4, 1}, {0, 1}});
  auto tri = checkfix::add_polygon_sheet(b, {{3, 0}, {1, 0}, {2, -1}});
  const int near_end = add_vertex(b, 4 - 0.5 * tol, 0, 0);
  const int off_line = add_vertex(b, 2, -2 * tol, 0);
  std::vector<int> edges = {sq.edges[0]};
  std::vector<int> verts = {tri.verts[0], near_end, tri.verts[1], off_line};
  int cursor = b->count;
  ASSERT_EQ(split_edges_at_vertices(b, &edges, verts, &cursor, tol), 0);
  ASSERT_EQ(edges.size(), 3u);
  // The square's loop now runs (0,0) -> (1,0) -> (3,0) -> (4,0) on six uses that chain.
  gco::face* f = topo::face_at(b, sq.face);
  ASSERT_EQ(f->nedges[0], 6);
  const double xs[4] = {0, 1, 3, 4};
  for (int u = 0; u < 6; ++u) {
    gco::edge* e = topo::edge_at(b, f->edgeptr[u]);
    ASSERT_NE(e, nullptr);
    gco::edge* next = topo::edge_at(b, f->edgeptr[(u + 1) % 6]);
    EXPECT_EQ(e->vertid[1], next->vertid[0]) << u;
    if (u < 3) {
      const double* p = topo::vertex_at(b, e->vertid[0])->org;
      const double* q = topo::vertex_at(b, e->vertid[1])->org;
      EXPECT_NEAR(p[0], xs[u], 1e-12);
      EXPECT_NEAR(q[0], xs[u + 1], 1e-12);
      // The piece's curve runs between its vertices along y = 0.
      double pts[9];
      const double t[3] = {0.0, 0.5, 1.0};
      ASSERT_EQ(eval_gco_curve(b, e->curvid, 3, t, 1, pts), 0);
      EXPECT_NEAR(pts[0], xs[u], 1e-9);
      EXPECT_NEAR(pts[3], 0.5 * (xs[u] + xs[u + 1]), 1e-9);
      EXPECT_NEAR(pts[6], xs[u + 1], 1e-9);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(pts[3 * k + 1], 0.0, 1e-12);
    }
  }
  // The splitting vertices list the pieces on both sides.
  for (int v : {tri.verts[0], tri.verts[1]}) EXPECT_EQ(topo::vertex_at(b, v)->ncurves, 4);
  EXPECT_EQ(topo::vertex_at(b, near_end)->ncurves, 0);
  EXPECT_EQ(topo::vertex_at(b, off_line)->ncurves, 0);
}

TEST_F(VertexMatch, CurveBoxOfEachCurveType) {
  auto sq = checkfix::add_polygon_sheet(b, {{0, 0}, {4, 0}, {4, 1}, {0, 1}});
  double box[6] = {1e308, 1e308, 1e308, -1e308, -1e308, -1e308};
  extent_curve(&b->slots[topo::edge_at(b, sq.edges[1])->curvid], box);
  EXPECT_DOUBLE_EQ(box[0], 4.0);
  EXPECT_DOUBLE_EQ(box[1], 0.0);
  EXPECT_DOUBLE_EQ(box[4], 1.0);
  extent_curve(&b->slots[sq.face], box);  // not a curve: the empty box
  EXPECT_GT(box[0], box[3]);
}

TEST_F(VertexMatch, NeighbourAtASeamsSecondUseIsTheOtherSide) {
  // A cylinder-like face: seam s up (P -> Q), the top split in two (a1: Q -> M, a2: M -> Q),
  // s down (Q -> P), the bottom c (P -> P). At Q the first use of s meets a1, its second use
  // a2.
  const int P = add_vertex(b, 0, 0, 0), Q = add_vertex(b, 0, 0, 1), M = add_vertex(b, 2, 0, 1);
  auto edge = [&](int v0, int v1, int nface) {
    const int32_t fv[2] = {-1, -1}, vv[2] = {v0, v1};
    return facefix::add_entity(b, GCO_EDGE, 'n', create_edge(2200, 0, nface, fv, vv));
  };
  const int s = edge(P, Q, 2), a1 = edge(Q, M, 1), a2 = edge(M, Q, 1), c = edge(P, P, 1);
  gco::face* f = create_face(2100, 0, 0, 1, 5, 1);
  const int face = facefix::add_entity(b, GCO_FACE, 'n', f);
  const int ep[5] = {s, a1, a2, s, c}, dir[5] = {1, 1, 1, -1, 1};
  f->nedges[0] = 5;
  for (int i = 0; i < 5; ++i) {
    f->edgeptr[i] = ep[i];
    f->direction[i] = dir[i];
  }
  struct neighbour_case {
    int edge, vertex, occurrence, pass, want;
  } cases[] = {
      {s, Q, 0, 0, a1}, {s, Q, 1, 0, a2}, {s, P, 0, 0, c}, {s, P, 1, 0, c},
      {c, P, 0, 0, s},  {c, P, 0, 1, s},  {a1, M, 0, 0, a2}, {a2, M, 0, 0, a1},
  };
  for (const neighbour_case& k : cases) {
    int out = 0;
    ASSERT_EQ(next_edge_at_vertex(b, face, k.edge, k.vertex, k.occurrence, k.pass, &out), 0);
    EXPECT_EQ(out, k.want) << k.edge << " " << k.vertex << " " << k.occurrence;
  }
  // A use without edge geometry is stepped over once.
  f->edgeptr[1] = 0;
  int out = 0;
  ASSERT_EQ(next_edge_at_vertex(b, face, s, Q, 0, 0, &out), 0);
  EXPECT_EQ(out, a2);
  EXPECT_EQ(next_edge_at_vertex(b, face, s, M, 0, 0, &out), -1);  // not an end of s
  EXPECT_EQ(next_edge_at_vertex(b, face, a1, Q, 0, 0, &out), -1);  // not in the face now
}

TEST_F(VertexMatch, CollinearEdgesAtATwoEdgeVertexAreJoined) {
  const double tol = 0.01;
  const double bend = 3.0 * M_PI / 180.0;
  struct join_case {
    const char* what;
    std::vector<std::pair<double, double>> xy;
    bool joined;
  } cases[] = {
      {"straight", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}}, true},
      {"bend of 3 degrees, one face", {{0, 0}, {1, 0}, {1 + std::cos(bend), std::sin(bend)},
                                       {2, 1}, {0, 1}}, false},
  };
  for (const join_case& c : cases) {
    facefix::fixture_block local;
    gco_block* lb = &local.b;
    auto sh = checkfix::add_polygon_sheet(lb, c.xy);
    const int v = sh.verts[1];
    const int e1 = sh.edges[1], c1 = topo::edge_at(lb, e1)->curvid;
    ASSERT_EQ(join_edges_at_vertices(lb, {v}, tol), 0);
    gco::face* f = topo::face_at(lb, sh.face);
    EXPECT_EQ(f->nedges[0], c.joined ? 4 : 5) << c.what;
    if (!c.joined) continue;
    EXPECT_EQ(lb->slots[v].id, GCO_SLOT_DELETED);
    EXPECT_EQ(lb->slots[e1].id, GCO_SLOT_DELETED);
    EXPECT_EQ(lb->slots[c1].id, GCO_SLOT_DELETED);
    gco::edge* e0 = topo::edge_at(lb, sh.edges[0]);
    ASSERT_NE(e0, nullptr);
    EXPECT_EQ(e0->vertid[0], sh.verts[0]);
    EXPECT_EQ(e0->vertid[1], sh.verts[2]);
    double pts[6];
    const double t[2] = {0.0, 1.0};
    ASSERT_EQ(eval_gco_curve(lb, e0->curvid, 2, t, 1, pts), 0);
    EXPECT_NEAR(pts[0], 0.0, 1e-12);
    EXPECT_NEAR(pts[3], 2.0, 1e-12);
    EXPECT_NEAR(pts[4], 0.0, 1e-12);
  }
}

TEST_F(VertexMatch, SmoothPcurveHalvesAreJoinedIntoTheWholeCurve) {
  // The bottom of a sheet is one cubic bowing below the chord (0,0,0)-(2,0,0), given as two
  // halves meeting at its middle vertex M. Joined, the edge runs v0 -> v1 on the original
  // curve, in either order of the halves in M's edge list.
  const double p[3] = {0, 0, 0}, q[3] = {2, 0, 0}, side[3] = {0, -1, 0};
  for (bool second_first : {false, true}) {
    facefix::fixture_block local;
    gco_block* lb = &local.b;
    gco::pcurve* whole = static_cast<gco::pcurve*>(sewfix::bowed_pcurve(p, q, side, 0.3));
    auto half = [&](double a, double c) {
      gco::pcurve* h = copy_pcurve(&whole);
      h->trim_flag = 1;
      h->extents[0] = a;
      h->extents[1] = c;
      EXPECT_EQ(trim_pcurve_to_extents(&h), 0);
      return h;
    };
    double mid[3];
    const double t_mid = 0.5;
    ASSERT_EQ(eval_pcurve_points(whole, 1, &t_mid, 0, mid), 0);
    topofix::builder t(lb);
    const int v0 = t.vertex(0, 0, 0), m = t.vertex(mid[0], mid[1], mid[2]);
    const int v1 = t.vertex(2, 0, 0), v2 = t.vertex(2, 1, 0), v3 = t.vertex(0, 1, 0);
    int ea, eb;
    if (second_first) {
      eb = t.curve_edge(GCO_PCURVE, half(0.5, 1.0), m, v1);
      ea = t.curve_edge(GCO_PCURVE, half(0.0, 0.5), v0, m);
    } else {
      ea = t.curve_edge(GCO_PCURVE, half(0.0, 0.5), v0, m);
      eb = t.curve_edge(GCO_PCURVE, half(0.5, 1.0), m, v1);
    }
    const int l1 = t.line(v1, v2), l2 = t.line(v2, v3), l3 = t.line(v3, v0);
    const double o[3] = {0, 0, 0}, u[3] = {1, 0, 0}, w[3] = {0, 1, 0};
    t.face(t.plane(o, u, w), {{{ea, 1}, {eb, 1}, {l1, 1}, {l2, 1}, {l3, 1}}});
    topofix::solid_ids ids = t.build(GCO_OSOLID);
    ASSERT_EQ(topo::vertex_at(lb, m)->edgelist[0], second_first ? eb : ea);
    ASSERT_EQ(join_edges_at_vertices(lb, {m}, 0.01), 0);
    gco::face* f = topo::face_at(lb, ids.faces[0]);
    ASSERT_EQ(f->nedges[0], 4) << second_first;
    const int kept = second_first ? eb : ea, gone = second_first ? ea : eb;
    EXPECT_EQ(lb->slots[m].id, GCO_SLOT_DELETED);
    EXPECT_EQ(lb->slots[gone].id, GCO_SLOT_DELETED);
    gco::edge* e = topo::edge_at(lb, kept);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->vertid[0], v0);
    EXPECT_EQ(e->vertid[1], v1);
    for (int i = 0; i <= 10; ++i) {
      const double s = i / 10.0;
      double pt[3], ref[3];
      ASSERT_EQ(eval_gco_curve(lb, e->curvid, 1, &s, 1, pt), 0);
      ASSERT_EQ(eval_pcurve_points(whole, 1, &s, 0, ref), 0);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(pt[k], ref[k], 1e-9) << s;
    }
    free_pcurve(&whole);
  }
}

TEST_F(VertexMatch, VertexOfThreeFansEndsAsThreeVertices) {
  // Three triangles touching only at the origin, their corner vertices merged into one.
  auto A = checkfix::add_polygon_sheet(b, {{0, 0}, {1, 0}, {1, 1}});
  auto B = checkfix::add_polygon_sheet(b, {{0, 0}, {-1, 1}, {-1, 0}});
  auto C = checkfix::add_polygon_sheet(b, {{0, 0}, {0, -1}, {1, -1}});
  std::vector<int> origin = {A.verts[0], B.verts[0], C.verts[0]};
  vertex_groups g;
  ASSERT_EQ(match_vertices(b, origin, 1e-3, &g), 1);
  ASSERT_EQ(merge_matched_vertices(b, &origin, 6, g), 0);
  ASSERT_EQ(origin, std::vector<int>{A.verts[0]});
  const int v = A.verts[0];
  ASSERT_EQ(topo::vertex_at(b, v)->ncurves, 6);
  // A fan that is the whole vertex is left alone.
  int cursor = b->count;
  const int before = b->count;
  ASSERT_EQ(disconnect_vertex_fans(b, {A.verts[1]}, &cursor), 0);
  EXPECT_EQ(b->count, before);

  ASSERT_EQ(disconnect_vertex_fans(b, origin, &cursor), 0);
  EXPECT_EQ(b->count, before + 2);
  // A's fan and then B's moved to new vertices; C's stayed.
  std::set<int> ends;
  for (const auto* s : {&A, &B, &C}) {
    const int e_in = s->edges[2], e_out = s->edges[0];  // into and out of the origin
    const int at_in = topo::edge_at(b, e_in)->vertid[1], at_out = topo::edge_at(b, e_out)->vertid[0];
    EXPECT_EQ(at_in, at_out);
    ends.insert(at_in);
    gco::vertex* vx = topo::vertex_at(b, at_in);
    ASSERT_NE(vx, nullptr);
    EXPECT_EQ(vx->ncurves, 2);
    EXPECT_EQ(std::multiset<int>(vx->edgelist, vx->edgelist + 2),
              (std::multiset<int>{e_in, e_out}));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(vx->org[k], 0.0);
  }
  EXPECT_EQ(ends.size(), 3u);
  EXPECT_EQ(topo::edge_at(b, C.edges[0])->vertid[0], v);
  EXPECT_NE(topo::edge_at(b, A.edges[0])->vertid[0], v);
  EXPECT_EQ(b->slots[topo::edge_at(b, A.edges[0])->vertid[0]].id, b->slots[v].id);
}

TEST_F(VertexMatch, ClosedEdgeOfAMergedVertexIsListedTwice) {
  // A closed edge at a vertex merged away: listed twice at the kept vertex, both ends on it.
  const int keep = add_vertex(b, 0, 0, 0), drop = add_vertex(b, 0, 0, 1e-4);
  const int32_t fv[2] = {-1, -1}, vv[2] = {drop, drop};
  const int loop = facefix::add_entity(b, GCO_EDGE, 'n', create_edge(2200, 0, 1, fv, vv));
  const int32_t two[2] = {loop, loop};
  gco::vertex* dv = topo::vertex_at(b, drop);
  delete[] dv->edgelist;
  dv->edgelist = new int32_t[2]{two[0], two[1]};
  dv->ncurves = 2;
  std::vector<int> verts = {keep, drop};
  vertex_groups g;
  ASSERT_EQ(match_vertices(b, verts, 1e-3, &g), 1);
  ASSERT_EQ(merge_matched_vertices(b, &verts, 2, g), 0);
  gco::vertex* kv = topo::vertex_at(b, keep);
  ASSERT_EQ(kv->ncurves, 2);
  EXPECT_EQ(kv->edgelist[0], loop);
  EXPECT_EQ(kv->edgelist[1], loop);
  EXPECT_EQ(topo::edge_at(b, loop)->vertid[0], keep);
  EXPECT_EQ(topo::edge_at(b, loop)->vertid[1], keep);
  // An edge of the merged-away vertex that does not end there: 1004.
  const int other = add_vertex(b, 5, 5, 5), stray = add_vertex(b, 5, 5, 5 + 1e-4);
  const int32_t sv[2] = {other, other};
  const int bad = facefix::add_entity(b, GCO_EDGE, 'n', create_edge(2200, 0, 1, fv, sv));
  gco::vertex* st = topo::vertex_at(b, stray);
  st->edgelist = new int32_t[1]{bad};
  st->ncurves = 1;
  std::vector<int> pair = {other, stray};
  ASSERT_EQ(match_vertices(b, pair, 1e-3, &g), 1);
  EXPECT_EQ(merge_matched_vertices(b, &pair, 2, g), 1004);
}
