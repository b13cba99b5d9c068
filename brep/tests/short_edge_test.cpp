// Short-edge deletion on small solids: the split-corner cube back to 8/12/6, faces that
// collapse with their edge, a short edge at a sphere's pole, the -2 rule of two-edge faces,
// merge refusals, and the whole-solid scan with a thin face left behind.

#include "brep/check/short_edge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "brep/check/topology_edit.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_eval.h"
#include "support/face_fixtures.h"
#include "support/log_capture.h"
#include "support/topo_fixtures.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

template <class T>
T* rec(gco_block& b, int id) {
  return static_cast<T*>(b.slots[id].record);
}

// Every use names a live edge that lists the face, every edge's vertices list it and name
// live vertices, every vertex's edges end at it; each edge of a closed solid is used once
// in each direction. Returns "" or the first fault.
std::string topology_fault(gco_block& b, int solid, bool closed) {
  const auto* s = rec<gco::bsolid>(b, solid);
  if (!s) return "no solid";
  const int nf = bsolid_face_count(s);
  std::vector<int> plus(b.count, 0), minus(b.count, 0);
  for (int k = 0; k < nf; ++k) {
    const int fid = s->faceid[k];
    const auto* f = rec<gco::face>(b, fid);
    if (!f) return "face " + std::to_string(fid) + " missing";
    for (int i = 0; i < face_edge_use_count(f); ++i) {
      const int e = f->edgeptr[i];
      if (e <= 0) continue;
      const auto* er = rec<gco::edge>(b, e);
      if (!er || b.slots[e].header->type != GCO_EDGE) return "use of a dead edge " + std::to_string(e);
      if (er->faceid[0] != fid && er->faceid[1] != fid) return "edge does not list its face";
      (f->direction[i] * f->dirn > 0 ? plus : minus)[e] += 1;
    }
  }
  for (int e = 0; e < b.count; ++e) {
    if (!b.slots[e].record || b.slots[e].header->type != GCO_EDGE) continue;
    const auto* er = rec<gco::edge>(b, e);
    if (closed && (plus[e] != 1 || minus[e] != 1)) return "edge " + std::to_string(e) + " used wrongly";
    for (int k = 0; k < 2; ++k) {
      const auto* v = rec<gco::vertex>(b, er->vertid[k]);
      if (!v || b.slots[er->vertid[k]].header->type != GCO_VERTEX) return "edge names a dead vertex";
      if (std::find(v->edgelist, v->edgelist + v->ncurves, e) == v->edgelist + v->ncurves)
        return "vertex does not list edge " + std::to_string(e);
    }
  }
  for (int v = 0; v < b.count; ++v) {
    if (!b.slots[v].record || b.slots[v].header->type != GCO_VERTEX) continue;
    const auto* vr = rec<gco::vertex>(b, v);
    for (int i = 0; i < vr->ncurves; ++i) {
      const auto* er = rec<gco::edge>(b, vr->edgelist[i]);
      if (!er || (er->vertid[0] != v && er->vertid[1] != v)) return "vertex lists a foreign edge";
    }
  }
  return "";
}

// The curve point at normalised t.
std::vector<double> curve_at(gco_block& b, int edge, double t) {
  double p[3];
  if (eval_gco_curve(&b, rec<gco::edge>(b, edge)->curvid, 1, &t, 1, p) != 0) return {};
  return {p[0], p[1], p[2]};
}

double dist(const std::vector<double>& p, const double* q) {
  if (p.size() != 3) return 1e30;
  return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                   (p[2] - q[2]) * (p[2] - q[2]));
}

gco::conic* arc_xy(double cx, double cy, double r, double a0, double a1) {
  const double c[3] = {cx, cy, 0};
  const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  return create_conic(200, c, r, a0, a1, m);
}

const double kOrg[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0};

}  // namespace

TEST(ShortEdgeDelete, SplitCornerCubeBackToEightTwelveSix) {
  facefix::fixture_block fb;
  const double delta = 1e-4, tol = 1e-3;
  const topofix::split_corner_box box = topofix::add_split_corner_box(&fb.b, delta);
  ASSERT_EQ(topology_fault(fb.b, box.s.solid, true), "");
  ASSERT_EQ(topofix::count_live(&fb.b, GCO_VERTEX), 9);
  ASSERT_EQ(topofix::count_live(&fb.b, GCO_EDGE), 13);

  ASSERT_EQ(delete_short_edge(&fb.b, box.short_edge, tol), 0);
  EXPECT_EQ(topofix::count_live(&fb.b, GCO_VERTEX), 8);
  EXPECT_EQ(topofix::count_live(&fb.b, GCO_EDGE), 12);
  EXPECT_EQ(topofix::count_live(&fb.b, GCO_FACE), 6);
  EXPECT_EQ(topology_fault(fb.b, box.s.solid, true), "");
  EXPECT_EQ(fb.b.slots[box.lower].record, nullptr);
  EXPECT_EQ(fb.b.slots[box.short_edge].record, nullptr);
  // The vertical edge now ends at the merged vertex, and its curve does too (sampled).
  const auto* top = rec<gco::vertex>(fb.b, box.top);
  EXPECT_EQ(top->org[2], 1.0);
  EXPECT_EQ(top->ncurves, 3);
  EXPECT_EQ(rec<gco::edge>(fb.b, box.vertical)->vertid[1], box.top);
  EXPECT_LT(dist(curve_at(fb.b, box.vertical, 1.0), top->org), 1e-12);
  EXPECT_LT(dist(curve_at(fb.b, box.vertical, 0.5), std::vector<double>{1, 1, 0.5}.data()), 1e-12);
  // The two faces at the short edge are quadrilaterals again.
  for (int fid : box.s.faces) EXPECT_EQ(rec<gco::face>(fb.b, fid)->nedges[0], 4);
}

TEST(ShortEdgeDelete, ScanOfTheSolidFindsTheSameEdge) {
  facefix::fixture_block fb;
  const topofix::split_corner_box box = topofix::add_split_corner_box(&fb.b, 1e-4);
  EXPECT_EQ(delete_short_edges(&fb.b, box.s.solid, 1e-3), 0);
  EXPECT_EQ(topofix::count_live(&fb.b, GCO_VERTEX), 8);
  EXPECT_EQ(topofix::count_live(&fb.b, GCO_EDGE), 12);
  EXPECT_EQ(topofix::count_live(&fb.b, GCO_FACE), 6);
  EXPECT_EQ(topology_fault(fb.b, box.s.solid, true), "");
  EXPECT_LT(dist(curve_at(fb.b, box.vertical, 1.0), rec<gco::vertex>(fb.b, box.top)->org), 1e-12);
}

// Directions as a file may hold them, far from 1: their signs count, and no product of two
// of them overflows (65536 squared is 2^32).
TEST(ShortEdgeDelete, LargeDirectionsCountByTheirSigns) {
  facefix::fixture_block fb;
  const topofix::split_corner_box box = topofix::add_split_corner_box(&fb.b, 1e-4);
  for (int fid : box.s.faces) {
    gco::face* f = rec<gco::face>(fb.b, fid);
    f->dirn *= 65536;
    for (int u = 0; u < face_edge_use_count(f); ++u) f->direction[u] *= 65536;
  }
  EXPECT_EQ(delete_short_edges(&fb.b, box.s.solid, 1e-3), 0);
  EXPECT_EQ(topofix::count_live(&fb.b, GCO_VERTEX), 8);
  EXPECT_EQ(topofix::count_live(&fb.b, GCO_EDGE), 12);
  EXPECT_EQ(topofix::count_live(&fb.b, GCO_FACE), 6);
}

TEST(ShortEdgeDelete, LongOrBulgingEdgesAreNotShort) {
  facefix::fixture_block fb;
  const topofix::split_corner_box box = topofix::add_split_corner_box(&fb.b, 1e-4);
  topofix::builder t(&fb.b);
  // A nearly full circle between two vertices 0.002 apart.
  const int a = t.vertex(std::cos(0.001), std::sin(0.001), 0);
  const int c = t.vertex(std::cos(-0.001), std::sin(-0.001), 0);
  const int bulge = t.curve_edge(GCO_CONIC, arc_xy(0, 0, 1, 0.001, 2 * kPi - 0.001), a, c);
  t.build(GCO_OSOLID);
  struct short_case {
    const char* what;
    int edge;
    double tol;
    int expected;
  };
  const short_case cases[] = {{"the short edge", box.short_edge, 1e-3, 1},
                              {"the short edge at a smaller tolerance", box.short_edge, 5e-5, 0},
                              {"a cube edge", box.vertical, 1e-3, 0},
                              {"a bulging arc", bulge, 0.01, 0},
                              {"no edge", box.top, 1e-3, -1}};
  for (const short_case& k : cases) EXPECT_EQ(is_short_edge(&fb.b, k.edge, k.tol), k.expected) << k.what;
  EXPECT_EQ(delete_short_edge(&fb.b, box.vertical, 1e-3), -1);
  EXPECT_EQ(delete_short_edge(&fb.b, bulge, 0.01), -1);
  EXPECT_EQ(topofix::count_live(&fb.b, GCO_EDGE), 14);
}

TEST(ShortEdgeDelete, TwoEdgeFaceRules) {
  // Edge E: three quarters of a circle between P and Q (chord 5e-4, sampled length about
  // 1.57e-3); edge O: the straight chord back. At tol 1e-3 only O is short: -2. At 2e-3
  // both are: the face collapses, and the solid whose only face it was goes too.
  struct two_case {
    const char* what;
    double tol;
    int expected;
  };
  const two_case cases[] = {{"only the other edge short", 1e-3, -2},
                            {"both short: the face collapses", 2e-3, 0}};
  for (const two_case& c : cases) {
    facefix::fixture_block fb;
    topofix::builder t(&fb.b);
    const double chord = 5e-4, r = chord / (2 * std::sin(0.75 * kPi));
    const int p = t.vertex(0, 0, 0), q = t.vertex(chord, 0, 0);
    // Centre below the chord; the arc runs the long way round from P to Q.
    const double cy = -r * std::cos(0.75 * kPi);
    const double a0 = std::atan2(-cy, -0.5 * chord);
    const int e = t.curve_edge(GCO_CONIC, arc_xy(0.5 * chord, cy, r, a0, a0 + 1.5 * kPi), p, q);
    const int o = t.line(q, p);
    t.face(t.plane(kOrg, kX, kY), {{{e, 1}, {o, 1}}});
    const topofix::solid_ids s = t.build(GCO_BSOLID);
    ASSERT_EQ(is_short_edge(&fb.b, e, 2 * c.tol), 1) << c.what;
    EXPECT_EQ(delete_short_edge(&fb.b, e, c.tol), c.expected) << c.what;
    if (c.expected == -2) {
      EXPECT_EQ(topofix::count_live(&fb.b, GCO_EDGE), 2) << c.what;
      EXPECT_EQ(topofix::count_live(&fb.b, GCO_FACE), 1) << c.what;
    } else {
      EXPECT_EQ(topofix::count_live(&fb.b, GCO_EDGE), 0) << c.what;
      EXPECT_EQ(topofix::count_live(&fb.b, GCO_VERTEX), 0) << c.what;
      EXPECT_EQ(topofix::count_live(&fb.b, GCO_FACE), 0) << c.what;
      EXPECT_EQ(topofix::count_live(&fb.b, GCO_PLANE), 0) << c.what;
      EXPECT_EQ(fb.b.slots[s.solid].record, nullptr) << c.what;
    }
  }
}

TEST(ShortEdgeDelete, FaceOfASingleShortEdgeGoesWithItsSolid) {
  facefix::fixture_block fb;
  topofix::builder t(&fb.b);
  const int v = t.vertex(1e-4, 0, 0);
  const int e = t.curve_edge(GCO_CONIC, arc_xy(0, 0, 1e-4, 0, 2 * kPi), v, v);
  t.face(t.plane(kOrg, kX, kY), {{{e, 1}}});
  const topofix::solid_ids s = t.build(GCO_OSOLID);
  ASSERT_EQ(delete_short_edge(&fb.b, e, 1e-3), 0);
  EXPECT_EQ(topofix::count_live(&fb.b, GCO_EDGE), 0);
  EXPECT_EQ(topofix::count_live(&fb.b, GCO_VERTEX), 0);
  EXPECT_EQ(topofix::count_live(&fb.b, GCO_CONIC), 0);
  EXPECT_EQ(topofix::count_live(&fb.b, GCO_FACE), 0);
  EXPECT_EQ(fb.b.slots[s.solid].record, nullptr);
}

TEST(ShortEdgeDelete, UseAtASpherePoleBecomesAPoleUse) {
  facefix::fixture_block fb;
  const double eps = 1e-4;
  const topofix::pole_lune lune = topofix::add_pole_lune(&fb.b, eps);
  const gco::face* f = rec<gco::face>(fb.b, lune.s.faces[0]);
  ASSERT_EQ(delete_short_edge(&fb.b, lune.short_edge, 1e-3), 0);
  ASSERT_EQ(f->ndom, 1);
  ASSERT_EQ(f->nedges[0], 4);
  EXPECT_EQ(f->edgeptr[0], lune.meridian0);
  EXPECT_EQ(f->edgeptr[1], 0);
  EXPECT_EQ(f->edgeptr[2], lune.meridian1);
  // The pole use's uv curve is the straight line from the meridian's end to the next start.
  const gco::pcurve* uv = f->edgecurve[1];
  ASSERT_NE(uv, nullptr);
  ASSERT_EQ(uv->npoints, 2);
  EXPECT_NEAR(uv->points[0] + uv->origin[0], kPi / 2 - eps, 1e-12);
  EXPECT_NEAR(uv->points[1] + uv->origin[1], 0.0, 1e-12);
  EXPECT_NEAR(uv->points[4] + uv->origin[0], kPi / 2, 1e-12);
  EXPECT_NEAR(uv->points[5] + uv->origin[1], kPi / 2, 1e-12);
  // The meridian now runs to the pole: its vertex and its curve's end.
  EXPECT_EQ(rec<gco::edge>(fb.b, lune.meridian0)->vertid[1], lune.north);
  EXPECT_EQ(fb.b.slots[lune.near].record, nullptr);
  const double pole[3] = {lune.centre[0], lune.centre[1], lune.centre[2] + lune.radius};
  EXPECT_LT(dist(curve_at(fb.b, lune.meridian0, 1.0), pole), 1e-9);
  const double equator[3] = {lune.centre[0] + lune.radius, lune.centre[1], lune.centre[2]};
  EXPECT_LT(dist(curve_at(fb.b, lune.meridian0, 0.5), equator), 1e-9);
  EXPECT_EQ(topology_fault(fb.b, lune.s.solid, false), "");
}

TEST(ShortEdgeMerge, SeamAloneInFirstDomainMergesOtherEdgesAreRefused) {
  struct merge_case {
    const char* what;
    bool seam;
    int expected;
  };
  const merge_case cases[] = {{"seam used alone in the first domain", true, 0},
                              {"non-seam edge alone in the first domain", false, -1}};
  for (const merge_case& c : cases) {
    facefix::fixture_block fb;
    topofix::builder t(&fb.b);
    const int a = t.vertex(0, 0, 0), b = t.vertex(1e-4, 0, 0), x = t.vertex(1, 1, 0);
    const int e = t.line(a, b);
    const int o1 = t.line(b, x), o2 = t.line(x, a);
    const int pl = t.plane(kOrg, kX, kY);
    if (c.seam)
      t.face(pl, {{{e, 1}}, {{e, -1}, {o1, 1}, {o2, 1}}});
    else
      t.face(pl, {{{e, 1}}, {{o1, 1}, {o2, 1}}});
    const topofix::solid_ids s = t.build(GCO_OSOLID);
    gco::face* f = rec<gco::face>(fb.b, s.faces[0]);
    ASSERT_EQ(rec<gco::edge>(fb.b, e)->nface, c.seam ? 2 : 1);
    EXPECT_EQ(merge_edge_vertices(&fb.b, e, a), c.expected) << c.what;
    if (c.expected == 0) {
      EXPECT_EQ(f->ndom, 1) << c.what;
      ASSERT_EQ(f->nedges[0], 2) << c.what;
      EXPECT_EQ(f->edgeptr[0], o1);
      EXPECT_EQ(f->edgeptr[1], o2);
      EXPECT_EQ(rec<gco::edge>(fb.b, o2)->vertid[1], b);
      EXPECT_EQ(fb.b.slots[a].record, nullptr);
      EXPECT_EQ(rec<gco::vertex>(fb.b, b)->ncurves, 2);
    } else {
      EXPECT_EQ(f->ndom, 2) << c.what;
      EXPECT_NE(fb.b.slots[e].record, nullptr) << c.what;
      EXPECT_NE(fb.b.slots[a].record, nullptr) << c.what;
    }
  }
}

TEST(ShortEdgeMerge, RefusalsComeBeforeAnyFaceIsDeleted) {
  // A tiny circle bounds a disc face alone and is the hole of a square face.
  struct refusal_case {
    const char* what;
    int fault;  // 0 none, 1 v not an end, 2 v's list lacks the edge, 3 the hole face lacks it
    int expected;
  };
  const refusal_case cases[] = {{"disc deleted, hole removed", 0, 0},
                                {"vertex not an end", 1, -1},
                                {"vertex list lacks the edge", 2, -1},
                                {"a face of the edge does not use it", 3, -1}};
  for (const refusal_case& c : cases) {
    facefix::fixture_block fb;
    topofix::builder t(&fb.b);
    const int v = t.vertex(1e-4, 0, 0);
    const int e = t.curve_edge(GCO_CONIC, arc_xy(0, 0, 1e-4, 0, 2 * kPi), v, v);
    const int p[4] = {t.vertex(-1, -1, 0), t.vertex(1, -1, 0), t.vertex(1, 1, 0), t.vertex(-1, 1, 0)};
    int sides[4];
    for (int k = 0; k < 4; ++k) sides[k] = t.line(p[k], p[(k + 1) % 4]);
    const int pl = t.plane(kOrg, kX, kY);
    t.face(pl, {{{e, 1}}});
    t.face(pl, {{{sides[0], 1}, {sides[1], 1}, {sides[2], 1}, {sides[3], 1}}, {{e, -1}}});
    const topofix::solid_ids s = t.build(GCO_BSOLID);
    gco::face* square = rec<gco::face>(fb.b, s.faces[1]);
    int which = v;
    if (c.fault == 1) which = p[0];
    if (c.fault == 2) rec<gco::vertex>(fb.b, v)->edgelist[0] = sides[0];
    if (c.fault == 3) square->edgeptr[4] = sides[0];
    EXPECT_EQ(merge_edge_vertices(&fb.b, e, which), c.expected) << c.what;
    if (c.expected == 0) {
      EXPECT_EQ(fb.b.slots[s.faces[0]].record, nullptr) << c.what;
      EXPECT_EQ(square->ndom, 1) << c.what;
      EXPECT_EQ(fb.b.slots[e].record, nullptr) << c.what;
      EXPECT_EQ(rec<gco::bsolid>(fb.b, s.solid)->nfaces[0], 1) << c.what;
      EXPECT_EQ(fb.b.slots[s.solid].header->type, GCO_OSOLID) << c.what;
    } else {
      EXPECT_NE(fb.b.slots[s.faces[0]].record, nullptr) << c.what;
      EXPECT_EQ(square->ndom, 2) << c.what;
      EXPECT_EQ(rec<gco::edge>(fb.b, e)->nface, 2) << c.what;
      EXPECT_EQ(rec<gco::bsolid>(fb.b, s.solid)->nfaces[0], 2) << c.what;
    }
  }
}

TEST(ShortEdgeDelete, FailedMergeIsReported) {
  facefix::fixture_block fb;
  const topofix::split_corner_box box = topofix::add_split_corner_box(&fb.b, 1e-4);
  // The lower vertex forgets the short edge: the merge refuses.
  auto* lower = rec<gco::vertex>(fb.b, box.lower);
  lower->edgelist[1] = box.vertical;
  testlog::captured_log log;
  EXPECT_EQ(delete_short_edge(&fb.b, box.short_edge, 1e-3), -1);
  EXPECT_NE(log.text().find("Error in deletion of short edge " + std::to_string(box.short_edge) + "\n"),
            std::string::npos)
      << log.text();
  EXPECT_EQ(topofix::count_live(&fb.b, GCO_EDGE), 13);
}

TEST(ShortEdgeCollapsedFace, RefusalsAndAFaceWithoutDomain) {
  facefix::fixture_block fb;
  const topofix::split_corner_box box = topofix::add_split_corner_box(&fb.b, 1e-4);
  // A pentagon, a quadrilateral: not collapsed.
  for (int fid : box.s.faces) EXPECT_EQ(remove_collapsed_face(&fb.b, fid, 1e-3), -1);
  EXPECT_EQ(remove_collapsed_face(&fb.b, box.short_edge, 1e-3), -1);
  EXPECT_EQ(topofix::count_live(&fb.b, GCO_FACE), 6);
  gco::face* f = rec<gco::face>(fb.b, box.s.faces[0]);
  f->ndom = 0;
  testlog::captured_log log;
  EXPECT_EQ(remove_collapsed_face(&fb.b, box.s.faces[0], 1e-3), 0);
  EXPECT_NE(log.text().find("Error : face " + std::to_string(box.s.faces[0]) +
                            " has no domain - removing\n"),
            std::string::npos);
  EXPECT_EQ(topofix::count_live(&fb.b, GCO_FACE), 5);
  EXPECT_EQ(rec<gco::bsolid>(fb.b, box.s.solid)->nfaces[0], 5);
  EXPECT_EQ(fb.b.slots[box.s.solid].header->type, GCO_BSOLID);
}

TEST(ShortEdgeScan, SliverTriangleLeavesOneSharedEdge) {
  // Triangle T (A, B, B') with |BB'| = 1e-5 between triangles N1 (A, C1, B) and
  // N2 (A, B', C2), an open sheet of three faces. The scan deletes BB'; T is left with two
  // edges lying on each other and goes, AB' then joins N1 and N2.
  facefix::fixture_block fb;
  topofix::builder t(&fb.b);
  const int a = t.vertex(0, 0, 0), b = t.vertex(1, 0, 0), b2 = t.vertex(1, 1e-5, 0);
  const int c1 = t.vertex(0.5, -1, 0), c2 = t.vertex(0.5, 1, 0);
  t.polygon_face({a, b, b2});
  t.polygon_face({a, c1, b});
  t.polygon_face({a, b2, c2});
  const topofix::solid_ids s = t.build(GCO_OSOLID);
  const gco::face* tri = rec<gco::face>(fb.b, s.faces[0]);
  const int ab = tri->edgeptr[0], bb2 = tri->edgeptr[1], ab2 = tri->edgeptr[2];
  ASSERT_EQ(rec<gco::edge>(fb.b, bb2)->nface, 1);
  EXPECT_EQ(delete_short_edges(&fb.b, s.solid, 1e-3), 0);
  EXPECT_EQ(fb.b.slots[s.faces[0]].record, nullptr);
  EXPECT_EQ(fb.b.slots[bb2].record, nullptr);
  EXPECT_EQ(fb.b.slots[ab].record, nullptr);
  const gco::edge* shared = rec<gco::edge>(fb.b, ab2);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->nface, 2);
  EXPECT_TRUE((shared->faceid[0] == s.faces[1] && shared->faceid[1] == s.faces[2]) ||
              (shared->faceid[0] == s.faces[2] && shared->faceid[1] == s.faces[1]));
  const gco::face* n1 = rec<gco::face>(fb.b, s.faces[1]);
  int d = -1, pos = 0, lp = 0;
  ASSERT_EQ(find_face_edge(n1, ab2, &d, &pos, &lp), 0);
  // N1 ran B -> A against the old edge (A -> B); the new edge runs B' -> A, so the use now
  // goes with it.
  EXPECT_EQ(n1->direction[lp], 1);
  EXPECT_EQ(rec<gco::bsolid>(fb.b, s.solid)->nfaces[0], 2);
  EXPECT_EQ(topofix::count_live(&fb.b, GCO_EDGE), 5);
  EXPECT_EQ(topofix::count_live(&fb.b, GCO_VERTEX), 4);
  EXPECT_EQ(topology_fault(fb.b, s.solid, false), "");
}

TEST(ShortEdgeRetrim, CurvesRunFromVertexToVertex) {
  facefix::fixture_block fb;
  topofix::builder t(&fb.b);
  const double line[6] = {0, 0, 0, 2, 0, 0};
  const int a = t.vertex(0.5, 0, 0), b = t.vertex(1.5, 0, 0);
  const int part = t.curve_edge(
      GCO_STRING, create_string({gco::string_item{301, 2, line}, gco::string_item{304, 0, nullptr}}), a, b);
  // Across the seam of a full circle, from angle 5 to angle 1.
  const int c5 = t.vertex(std::cos(5.0), std::sin(5.0), 0), c1 = t.vertex(std::cos(1.0), std::sin(1.0), 0);
  const int across = t.curve_edge(GCO_CONIC, arc_xy(0, 0, 1, 0, 2 * kPi), c5, c1);
  // A closed edge starting at the seam stays as it is.
  const int c0 = t.vertex(1, 0, 0);
  const int at_seam = t.curve_edge(GCO_CONIC, arc_xy(0, 0, 1, 0, 2 * kPi), c0, c0);
  // A closed square polygon (degree-1 pcurve, 0..4) from (0, 0.5) round its corner to
  // (0.5, 0): the range leaves the period, so the curve is restarted at the start vertex.
  const double sq[20] = {0, 0, 0, 1, 1, 0, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1};
  const double sk[5] = {0, 1, 2, 3, 4}, sext[2] = {0, 4}, o[3] = {0, 0, 0};
  const int s0 = t.vertex(0, 0.5, 0), s1 = t.vertex(0.5, 0, 0);
  const int corner = t.curve_edge(
      GCO_PCURVE, create_pcurve(702, 1, 5, sq, sk, o, 0, sext, 0, 0, 0, 0, 0), s0, s1);
  // A vertex the arc cannot take.
  const int far = t.curve_edge(GCO_CONIC, arc_xy(0, 10, 1, 0.3, 0.6), a, t.vertex(0, 10, 0));
  t.build(GCO_OSOLID);

  struct retrim_case {
    const char* what;
    int edge;
    int expected;
    std::vector<double> start, mid, end;  // sampled at 0, 0.5, 1
  };
  const retrim_case cases[] = {
      {"part of a line", part, 0, {0.5, 0, 0}, {1, 0, 0}, {1.5, 0, 0}},
      {"across the circle's seam", across, 0, {std::cos(5.0), std::sin(5.0), 0},
       {std::cos(3.0 + kPi), std::sin(3.0 + kPi), 0}, {std::cos(1.0), std::sin(1.0), 0}},
      {"closed edge at the seam", at_seam, 0, {1, 0, 0}, {-1, 0, 0}, {1, 0, 0}},
      {"closed pcurve restarted", corner, 0, {0, 0.5, 0}, {0, 0, 0}, {0.5, 0, 0}},
  };
  for (const retrim_case& c : cases) {
    ASSERT_EQ(retrim_edge_curve(&fb.b, c.edge), c.expected) << c.what;
    EXPECT_LT(dist(curve_at(fb.b, c.edge, 0.0), c.start.data()), 1e-9) << c.what;
    EXPECT_LT(dist(curve_at(fb.b, c.edge, 0.5), c.mid.data()), 1e-9) << c.what;
    EXPECT_LT(dist(curve_at(fb.b, c.edge, 1.0), c.end.data()), 1e-9) << c.what;
  }
  const auto* seam_arc = rec<gco::conic>(fb.b, rec<gco::edge>(fb.b, at_seam)->curvid);
  EXPECT_EQ(seam_arc->start_angle, 0.0);
  EXPECT_EQ(seam_arc->end_angle, 2 * kPi);
  EXPECT_EQ(retrim_edge_curve(&fb.b, far), -1);
  EXPECT_EQ(retrim_edge_curve(&fb.b, a), -1);
}
