// Degenerate surfaces before the kernel: bow-tie knots (found in u only when a later column
// stays open, in v also when every later row collapses) and the trim that keeps the face's
// side, vertices moved onto the apex of a pyramid-like patch or onto the mean of two poles
// (their boundary columns set to it), a vertex near a sphere's pole moved only where the
// plane beside it holds the pole, the topology the pass refuses, and a face whose surface
// collapses along part of a side split there with its uv area kept. Surfaces are
// piecewise bilinear, so every sampled point has a closed form. Fixture slots have ids that
// are not their gco ids (100 + gco id).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "brep/check/face_uv_area.h"
#include "brep/faces/face_boundary.h"
#include "brep/faces/iso_split_faces.h"
#include "brep/prep/degenerate_surfaces.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/psurface.h"
#include "gco/records/sphere.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/planes_lines.h"
#include "geometry/surfaces/psurface_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/uv_lines.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "support/topo_fixtures.h"
#include "testsupport/run_log_capture.h"

namespace {

using pts = std::vector<std::array<double, 3>>;

// A degree-1 NURBS net: rows[r][c] (r the v index, c the u index) and stored knots.
gco::psurface* bilinear_net(const std::vector<pts>& rows, const std::vector<double>& uk,
                            const std::vector<double>& vk) {
  std::vector<double> net;
  for (const pts& r : rows)
    for (const auto& p : r) net.insert(net.end(), {p[0], p[1], p[2], 1.0});
  const double o[3] = {0, 0, 0};
  return create_psurface(802, 1, 1, (int)rows[0].size(), (int)rows.size(), net.data(), 0.0,
                         uk.data(), vk.data(), o, 0, 0, 0, 0, 0, 0, 0);
}

// Columns at u = 0, 0.5, 0.75, 1 of the bow tie S(u, v) = (u, (2v - 1) g(u), 0), g(u) =
// 2 |u - 0.5| on the knots: every row passes through (0.5, 0, 0).
gco::psurface* bow_tie_u() {
  const double us[4] = {0, 0.5, 0.75, 1};
  std::vector<pts> rows(2);
  for (int r = 0; r < 2; ++r)
    for (double u : us) rows[r].push_back({u, (2.0 * r - 1) * 2.0 * std::fabs(u - 0.5), 0});
  return bilinear_net(rows, {0, 0.5, 0.75, 1}, {0, 1});
}
// The same with u and v exchanged, S(u, v) = ((2u - 1) g(v), v, 0), on the rows at v = 0,
// 0.5, 1 (a bow tie in v) or at v = 0, 0.5, 0.75, 1 (rows opening again after 0.5).
gco::psurface* bow_tie_v(bool open_after) {
  const std::vector<double> vs =
      open_after ? std::vector<double>{0, 0.5, 0.75, 1} : std::vector<double>{0, 0.5, 1};
  std::vector<pts> rows;
  for (double v : vs) {
    const double g = 2.0 * std::fabs(v - 0.5);
    rows.push_back({{-g, v, 0}, {g, v, 0}});
  }
  return bilinear_net(rows, {0, 1}, vs);
}

TEST(DegenerateSurfaces, BowTieKnotsAreFoundUnlikeInUAndV) {
  freshrun::reset_run();
  struct row {
    const char* name;
    gco::psurface* s;
    int u, v;
    double knot;
  } rows[] = {
      {"u: collapses at 0.5, open at 0.75", bow_tie_u(), 1, 0, 0.5},
      {"v: collapses at 0.5, open at 0.75", bow_tie_v(true), 0, 0, 0.0},
      // Only interior knot 0.5: in u nothing follows, so no bow tie; in v it is one.
      {"u: the only interior knot", bilinear_net({{{0, -1, 0}, {0.5, 0, 0}, {1, -1, 0}},
                                                  {{0, 1, 0}, {0.5, 0, 0}, {1, 1, 0}}},
                                                 {0, 0.5, 1}, {0, 1}),
       0, 0, 0.0},
      {"v: the only interior knot", bow_tie_v(false), 0, 1, 0.5},
  };
  for (row& r : rows) {
    SCOPED_TRACE(r.name);
    int u = -1, v = -1;
    double k = 0.0;
    find_bow_tie_knot(r.s, 1e-5, &u, &v, &k);
    EXPECT_EQ(u, r.u);
    EXPECT_EQ(v, r.v);
    if (u || v) {
      EXPECT_EQ(k, r.knot);
    }
    free_psurface(&r.s);
  }
}

// A one-face open solid on the surface, bounded by the rectangle box (umin, vmin, umax,
// vmax) as uv lines; its edges are the surface's images of them (strings between corners).
struct box_face {
  facefix::fixture_block fb;
  topofix::solid_ids s;
  int surface = -1;
  box_face(gco::psurface* surf, const double box[4]) {
    topofix::builder t(&fb.b);
    surface = facefix::add_entity(&fb.b, GCO_PSURFACE, 'g', surf);
    const double c[4][2] = {{box[0], box[1]}, {box[2], box[1]}, {box[2], box[3]}, {box[0], box[3]}};
    int v[4];
    for (int i = 0; i < 4; ++i) {
      double p[3];
      const double uv[2] = {c[i][0], c[i][1]};
      eval_psurface_points(surf, 1, uv, p);
      v[i] = t.vertex(p[0], p[1], p[2]);
    }
    int e[4];
    for (int i = 0; i < 4; ++i) e[i] = t.line(v[i], v[(i + 1) % 4]);
    t.face(surface, {{{e[0], 1}, {e[1], 1}, {e[2], 1}, {e[3], 1}}});
    s = t.build(GCO_OSOLID);
    gco::face* f = static_cast<gco::face*>(fb.b.slots[s.faces[0]].record);
    for (int i = 0; i < 4; ++i)
      create_uv_line(c[i][0], c[i][1], c[(i + 1) % 4][0], c[(i + 1) % 4][1], &f->edgecurve[i]);
  }
  gco::psurface* surf() { return static_cast<gco::psurface*>(fb.b.slots[surface].record); }
};

TEST(DegenerateSurfaces, BowTieSurfaceIsTrimmedToTheFaceSide) {
  freshrun::reset_run();
  struct row {
    const char* name;
    bool in_u;
    double box[4];
    double range[2];  // the surface's range afterwards in the bow-tie direction
  } rows[] = {
      {"u: face at u >= 0.6: [0.5, fu1]", true, {0.6, 0.2, 0.9, 0.8}, {0.5, 0.9}},
      {"u: face across the knot: untouched", true, {0.3, 0.2, 0.9, 0.8}, {0.0, 1.0}},
      {"v: face at v <= 0.4: [fv0, 0.5]", false, {0.0, 0.1, 1.0, 0.4}, {0.1, 0.5}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    box_face f(r.in_u ? bow_tie_u() : bow_tie_v(false), r.box);
    EXPECT_EQ(trim_bow_tie_surfaces(&f.fb.b, f.s.solid), 0);
    double pb[4];
    psurface_param_box(f.surf(), pb);
    const int k = r.in_u ? 0 : 1;
    EXPECT_NEAR(pb[k], r.range[0], 1e-12);
    EXPECT_NEAR(pb[k + 2], r.range[1], 1e-12);
    // The kept part is still the bow tie's: sampled against its closed form.
    for (double a : {0.0, 0.3, 0.7, 1.0})
      for (double b : {0.0, 0.5, 1.0}) {
        const double p = r.range[0] + a * (r.range[1] - r.range[0]);
        const double uv[2] = {r.in_u ? p : b, r.in_u ? b : p};
        double q[3];
        ASSERT_EQ(eval_psurface_points(f.surf(), 1, uv, q), 0);
        const double g = 2.0 * std::fabs(p - 0.5);
        if (r.in_u) {
          EXPECT_NEAR(q[0], p, 1e-12);
          EXPECT_NEAR(q[1], (2.0 * b - 1.0) * g, 1e-12);
        } else {
          EXPECT_NEAR(q[0], (2.0 * b - 1.0) * g, 1e-12);
          EXPECT_NEAR(q[1], p, 1e-12);
        }
      }
  }
}

TEST(DegenerateSurfaces, BowTieTrimThatFailsIsReportedAndLeavesTheSurface) {
  freshrun::reset_run();
  // The face reaches only 5e-5 past the knot: too narrow a range to cut to.
  const double box[4] = {0.5, 0.2, 0.50005, 0.8};
  box_face f(bow_tie_u(), box);
  testsupport::run_log_capture log;
  EXPECT_EQ(trim_bow_tie_surfaces(&f.fb.b, f.s.solid), 0);
  EXPECT_TRUE(log.has("Error in trim for bow tie degenerate surface " + std::to_string(f.surface) +
                      " face " + std::to_string(f.s.faces[0]) + "\n"))
      << log.str();
  double pb[4];
  psurface_param_box(f.surf(), pb);
  EXPECT_EQ(pb[0], 0.0);
  EXPECT_EQ(pb[2], 1.0);
  EXPECT_EQ(f.surf()->ncols, 4);
}

// Pyramid-like patch: column 0 (u = 0) is the apex, column 1 the base square's corners
// (rows v = 0 .. 4, the last repeating the first).
constexpr double kBase[5][3] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {1, 0, 0}};
gco::psurface* apex_patch(const double apex[3]) {
  std::vector<pts> rows;
  for (const auto& b : kBase) rows.push_back({{apex[0], apex[1], apex[2]}, {b[0], b[1], b[2]}});
  return bilinear_net(rows, {0, 1}, {0, 1, 2, 3, 4});
}

struct apex_faces {
  facefix::fixture_block fb;
  topofix::solid_ids s;
  int v = -1, surf[2] = {-1, -1}, base[3] = {-1, -1, -1};
  int e[3] = {-1, -1, -1};  // V -> base 0, base 1 -> V (shared), base 2 -> V
  // One face on the patch of apex a0 (V, base 0, base 1) or two faces, the second on the
  // patch of apex a1 (V, base 1, base 2), meeting along the edge from base 1 to V.
  apex_faces(const double a0[3], const double* a1, const double vpos[3]) {
    topofix::builder t(&fb.b);
    v = t.vertex(vpos[0], vpos[1], vpos[2]);
    int b[3];
    for (int i = 0; i < 3; ++i) b[i] = base[i] = t.vertex(kBase[i][0], kBase[i][1], kBase[i][2]);
    surf[0] = facefix::add_entity(&fb.b, GCO_PSURFACE, 'g', apex_patch(a0));
    e[0] = t.line(v, b[0]);
    const int base01 = t.line(b[0], b[1]);
    e[1] = t.line(b[1], v);
    t.face(surf[0], {{{e[0], 1}, {base01, 1}, {e[1], 1}}});
    if (a1) {
      surf[1] = facefix::add_entity(&fb.b, GCO_PSURFACE, 'g', apex_patch(a1));
      const int base12 = t.line(b[1], b[2]);
      e[2] = t.line(b[2], v);
      t.face(surf[1], {{{e[1], -1}, {base12, 1}, {e[2], 1}}});
    }
    s = t.build(GCO_OSOLID);
  }
  const double* org() { return static_cast<gco::vertex*>(fb.b.slots[v].record)->org; }
  void ends(int edge, double out[6]) {
    curve_end_points_by_id(&fb.b, static_cast<gco::edge*>(fb.b.slots[e[edge]].record)->curvid, out);
  }
  gco::psurface* ps(int i) { return static_cast<gco::psurface*>(fb.b.slots[surf[i]].record); }
};

void expect_at(const double* p, const double* q, double tol) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], q[k], tol) << "coordinate " << k;
}

TEST(DegenerateSurfaces, ApexVertexOffByAHundredthMovesOntoTheApex) {
  freshrun::reset_run();
  const double apex[3] = {0, 0, 1}, vpos[3] = {0.01, 0, 1};
  apex_faces f(apex, nullptr, vpos);
  double e1_before[6];
  f.ends(1, e1_before);
  EXPECT_EQ(fix_degenerate_vertices(&f.fb.b, f.s.solid, 0.05), 0);
  expect_at(f.org(), apex, 0.0);
  double e0[6], e1[6];
  f.ends(0, e0);
  f.ends(1, e1);
  expect_at(e0, apex, 1e-12);      // the edge leaving the vertex starts at it
  expect_at(e1 + 3, apex, 1e-12);  // the edge arriving ends at it
  expect_at(e0 + 3, kBase[0], 1e-12);
  expect_at(e1, e1_before, 0.0);
  // The apex lies within 1e-10: nothing to move a second time.
  EXPECT_EQ(fix_degenerate_vertices(&f.fb.b, f.s.solid, 0.05), 0);
  expect_at(f.org(), apex, 0.0);
}

TEST(DegenerateSurfaces, TwoPolesMeetAtTheirMean) {
  freshrun::reset_run();
  const double a0[3] = {0, 0, 1}, a1[3] = {0.02, 0, 1}, vpos[3] = {0.004, 0.003, 1};
  apex_faces f(a0, a1, vpos);
  EXPECT_EQ(fix_degenerate_vertices(&f.fb.b, f.s.solid, 0.05), 0);
  const double mean[3] = {0.01, 0, 1};
  expect_at(f.org(), mean, 1e-15);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    gco::psurface* s = f.ps(i);
    for (int r = 0; r < s->nrows; ++r) {
      double q[3];
      const double uv[2] = {0.0, (double)r};
      ASSERT_EQ(eval_psurface_points(s, 1, uv, q), 0);
      expect_at(q, mean, 1e-15);
      // The base column stays.
      const double base_uv[2] = {1.0, (double)r};
      ASSERT_EQ(eval_psurface_points(s, 1, base_uv, q), 0);
      expect_at(q, kBase[r], 1e-15);
    }
  }
  double ends[6];
  f.ends(0, ends);
  expect_at(ends, mean, 1e-12);
  f.ends(1, ends);
  expect_at(ends + 3, mean, 1e-12);
  f.ends(2, ends);
  expect_at(ends + 3, mean, 1e-12);
}

TEST(DegenerateSurfaces, TopologyThePassRefuses) {
  freshrun::reset_run();
  const double apex[3] = {0, 0, 1}, vpos[3] = {0.01, 0, 1};
  {
    // A vertex that starts more uses than it has edges.
    apex_faces f(apex, nullptr, vpos);
    static_cast<gco::vertex*>(f.fb.b.slots[f.v].record)->ncurves = 0;
    testsupport::run_log_capture log;
    EXPECT_EQ(fix_degenerate_vertices(&f.fb.b, f.s.solid, 0.05), -1);
    EXPECT_TRUE(log.has("Error in vertex gco_id " + std::to_string(f.v) +
                        " x,y,z 0.01, 0, 1 topology check for degenerate surfaces\n"))
        << log.str();
    EXPECT_EQ(f.org()[0], 0.01);
    static_cast<gco::vertex*>(f.fb.b.slots[f.v].record)->ncurves = 2;
  }
  {
    // A lone vertex used by two loops (not gco id 0, which a use cannot name).
    apex_faces f(apex, nullptr, vpos);
    gco::face* fr = static_cast<gco::face*>(f.fb.b.slots[f.s.faces[0]].record);
    gco::face* wider = create_face(2100, fr->solid, fr->surfid, 3, 5, 1);
    for (int k = 0; k < 3; ++k) {
      wider->edgeptr[k] = fr->edgeptr[k];
      wider->direction[k] = fr->direction[k];
    }
    wider->nedges[0] = 3;
    wider->nedges[1] = wider->nedges[2] = 1;
    wider->edgeptr[3] = wider->edgeptr[4] = -f.base[2];
    free_face(&fr);
    f.fb.b.slots[f.s.faces[0]].record = wider;
    testsupport::run_log_capture log;
    EXPECT_EQ(fix_degenerate_vertices(&f.fb.b, f.s.solid, 0.05), -1);
    EXPECT_TRUE(log.has("Error in vertex topology check for degenerate surface\n")) << log.str();
  }
}

// The unit square x = u, y = v except that over the v span [0, 0.5] the side u = 0
// collapses to the origin: rows at v = 0 ((0,0,0), (1,0,0)), 0.5 ((0,0,0), (1,0.5,0)) and 1
// ((0,1,0), (1,1,0)). The face covers the whole surface: bottom, right and top edges, the
// left edge from (0, 1) to (0, 0.5) and a use without edge geometry down the collapsed part.
struct partly_degenerate_face {
  facefix::fixture_block fb;
  topofix::solid_ids s;
  partly_degenerate_face() {
    topofix::builder t(&fb.b);
    const int surf = facefix::add_entity(
        &fb.b, GCO_PSURFACE, 'g',
        bilinear_net({{{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {1, 0.5, 0}}, {{0, 1, 0}, {1, 1, 0}}},
                     {0, 1}, {0, 0.5, 1}));
    const int v0 = t.vertex(0, 0, 0), v1 = t.vertex(1, 0, 0), v2 = t.vertex(1, 1, 0),
              v3 = t.vertex(0, 1, 0);
    const int e0 = t.line(v0, v1), e1 = t.line(v1, v2), e2 = t.line(v2, v3), e3 = t.line(v3, v0);
    t.face(surf, {{{e0, 1}, {e1, 1}, {e2, 1}, {e3, 1}, {0, 1}}});
    s = t.build(GCO_OSOLID);
    gco::face* f = static_cast<gco::face*>(fb.b.slots[s.faces[0]].record);
    const double uv[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0.5}, {0, 0}};
    for (int i = 0; i < 5; ++i)
      create_uv_line(uv[i][0], uv[i][1], uv[i + 1][0], uv[i + 1][1], &f->edgecurve[i]);
  }
  gco::bsolid* solid() { return static_cast<gco::bsolid*>(fb.b.slots[s.solid].record); }
};

TEST(DegenerateSurfaces, PartlyCollapsedSideSplitsTheFaceAtTheSpanKnot) {
  freshrun::reset_run();
  partly_degenerate_face f;
  double area0 = 0.0;
  ASSERT_EQ(face_uv_loop_area(&f.fb.b, f.s.faces[0], &area0), 0);
  ASSERT_NE(area0, 0.0);
  testsupport::run_log_capture log;
  ASSERT_EQ(split_partially_degenerate_face(&f.fb.b, f.s.faces[0], 1e-5), 0) << log.str();
  gco::bsolid* solid = f.solid();
  ASSERT_EQ(solid->nshells, 1);
  ASSERT_EQ(solid->nfaces[0], 2);
  EXPECT_EQ(solid->faceid[0], f.s.faces[0]);
  double sum = 0.0;
  std::vector<std::array<double, 2>> right_sides;  // y at the face's u1 corners
  for (int i = 0; i < 2; ++i) {
    const int id = solid->faceid[i];
    gco::face* face = static_cast<gco::face*>(f.fb.b.slots[id].record);
    EXPECT_EQ(face->solid, f.s.solid);
    double a = 0.0, box[4];
    ASSERT_EQ(face_uv_loop_area(&f.fb.b, id, &a), 0);
    ASSERT_EQ(get_face_uv_box(face, box), 0);
    EXPECT_EQ(std::signbit(a), std::signbit(area0));
    EXPECT_NEAR(a, 0.5 * area0, 1e-9);
    sum += a;
    const double uv[4] = {box[2], box[1], box[2], box[3]};
    double q[6];
    ASSERT_EQ(eval_surface_points(&f.fb.b, face->surfid, 2, uv, q), 0);
    EXPECT_NEAR(q[0], 1.0, 1e-12);
    EXPECT_NEAR(q[3], 1.0, 1e-12);
    right_sides.push_back({q[1], q[4]});
  }
  EXPECT_NEAR(sum, area0, 1e-9);
  // One piece below the knot line v = 0.5 (y = 0.5 at x = 1), one above.
  std::sort(right_sides.begin(), right_sides.end());
  EXPECT_NEAR(right_sides[0][0], 0.0, 1e-12);
  EXPECT_NEAR(right_sides[0][1], 0.5, 1e-12);
  EXPECT_NEAR(right_sides[1][0], 0.5, 1e-12);
  EXPECT_NEAR(right_sides[1][1], 1.0, 1e-12);
  EXPECT_EQ(degenerate_surface_split_mode, 0);
  // A surface that collapses nowhere is not split.
  box_face plain(bow_tie_u(), std::array<double, 4>{0.6, 0.2, 0.9, 0.8}.data());
  EXPECT_EQ(split_partially_degenerate_face(&plain.fb.b, plain.s.faces[0], 1e-5), 0);
  EXPECT_EQ(static_cast<gco::bsolid*>(plain.fb.b.slots[plain.s.solid].record)->nfaces[0], 1);
}

TEST(DegenerateSurfaces, EdgeBetweenTwoVerticesSnappedOntoOnePoleIsDeleted) {
  freshrun::reset_run();
  // The pyramid patch's face from two vertices near its apex (0.02 apart, the short edge
  // between them) down to the base.
  facefix::fixture_block fb;
  topofix::builder t(&fb.b);
  const double apex[3] = {0, 0, 1};
  const int surf = facefix::add_entity(&fb.b, GCO_PSURFACE, 'g', apex_patch(apex));
  const int v1 = t.vertex(0.01, 0, 1), v2 = t.vertex(-0.01, 0, 1);
  const int b0 = t.vertex(kBase[0][0], kBase[0][1], kBase[0][2]);
  const int b1 = t.vertex(kBase[1][0], kBase[1][1], kBase[1][2]);
  const int e0 = t.line(v1, b0), e1 = t.line(b0, b1), e2 = t.line(b1, v2), shrt = t.line(v2, v1);
  t.face(surf, {{{e0, 1}, {e1, 1}, {e2, 1}, {shrt, 1}}});
  const topofix::solid_ids s = t.build(GCO_OSOLID);
  EXPECT_EQ(fix_degenerate_vertices(&fb.b, s.solid, 0.05), 0);
  EXPECT_EQ(topofix::count_live(&fb.b, GCO_EDGE), 3);
  // The short edge's use is gone (a use at the pole without edge geometry may stand in it).
  gco::face* f = static_cast<gco::face*>(fb.b.slots[s.faces[0]].record);
  std::vector<int> edges;
  for (int k = 0; k < face_edge_use_count(f); ++k)
    if (f->edgeptr[k] != 0) edges.push_back(f->edgeptr[k]);
  EXPECT_EQ(edges, (std::vector<int>{e0, e1, e2}));
  // The surviving vertex sits on the apex and both side edges end there.
  double ends[6];
  ASSERT_EQ(curve_end_points_by_id(&fb.b, static_cast<gco::edge*>(fb.b.slots[e0].record)->curvid, ends), 0);
  expect_at(ends, apex, 1e-12);
  ASSERT_EQ(curve_end_points_by_id(&fb.b, static_cast<gco::edge*>(fb.b.slots[e2].record)->curvid, ends), 0);
  expect_at(ends + 3, apex, 1e-12);
}

TEST(DegenerateSurfaces, IdsOutsideTheBlockAreRefusedOrPassedOver) {
  freshrun::reset_run();
  const double apex[3] = {0, 0, 1}, vpos[3] = {0.01, 0, 1};
  struct row {
    const char* name;
    void (*tamper)(apex_faces&);
    int result;
    bool moved;
  } rows[] = {
      // Ids the solid's own records name: the whole solid is refused, nothing changes.
      {"an edge use beyond the block",
       [](apex_faces& f) {
         static_cast<gco::face*>(f.fb.b.slots[f.s.faces[0]].record)->edgeptr[1] = f.fb.b.count + 3;
       },
       -1, false},
      {"an edge's vertex beyond the block",
       [](apex_faces& f) {
         static_cast<gco::edge*>(f.fb.b.slots[f.e[1]].record)->vertid[0] = f.fb.b.count + 7;
       },
       -1, false},
      // A vertex's edge list is only followed: a bad entry is passed over.
      {"a vertex's edge that is no edge",
       [](apex_faces& f) { static_cast<gco::vertex*>(f.fb.b.slots[f.v].record)->edgelist[1] = -4; },
       0, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    apex_faces f(apex, nullptr, vpos);
    r.tamper(f);
    testsupport::run_log_capture log;
    EXPECT_EQ(fix_degenerate_vertices(&f.fb.b, f.s.solid, 0.05), r.result) << log.str();
    EXPECT_EQ(f.org()[0], r.moved ? 0.0 : 0.01);
    EXPECT_EQ(trim_bow_tie_surfaces(&f.fb.b, f.s.solid), 0);
  }
  apex_faces f(apex, nullptr, vpos);
  gco_block* b = &f.fb.b;
  EXPECT_EQ(fix_degenerate_vertices(b, b->count + 1, 0.05), 0);
  EXPECT_EQ(trim_bow_tie_surfaces(b, -3), 0);
  EXPECT_EQ(split_partially_degenerate_face(b, b->count + 2, 1e-5), -1);
  EXPECT_EQ(estimate_split_slots(b, -1, 1, 0.5), -1);
}

}  // namespace

namespace {

constexpr double kPi = 3.14159265358979323846;

// A cap of the sphere of radius 10 about (1, 2, 3) on z, cut by a plane normal to
// (0.6, 0, 0.8) whose circle comes `miss` from the north pole, in two arcs: from a vertex
// `along` the circle from its point nearest the pole, round to the opposite point and back.
struct sphere_cap {
  facefix::fixture_block fb;
  topofix::solid_ids s;
  int v = -1, arcs[2] = {-1, -1};
  double c[3] = {1, 2, 3}, pole[3] = {1, 2, 13}, n[3] = {0.6, 0, 0.8}, h = 0;
  sphere_cap(double miss, double along) {
    const double R = 10.0, rho = std::atan(0.75) - miss / R;
    h = R * std::cos(rho);
    const double r = R * std::sin(rho), e1[3] = {-0.8, 0, 0.6}, e2[3] = {0, 1, 0};
    auto at = [&](double phi, double* p) {
      for (int k = 0; k < 3; ++k) p[k] = c[k] + h * n[k] + r * (std::cos(phi) * e1[k] + std::sin(phi) * e2[k]);
    };
    topofix::builder t(&fb.b);
    double p[3];
    const double phi0 = along / r;
    at(phi0, p);
    v = t.vertex(p[0], p[1], p[2]);
    at(kPi, p);
    const int q = t.vertex(p[0], p[1], p[2]);
    for (int i = 0; i < 2; ++i) {
      double pts[9];
      at(i == 0 ? phi0 : kPi, pts);
      at(i == 0 ? kPi / 2 : 3 * kPi / 2, pts + 3);
      at(i == 0 ? kPi : phi0 + 2 * kPi, pts + 6);
      gco::conic* arc = nullptr;
      EXPECT_EQ(create_arc_3points(pts, &arc), 0);
      arcs[i] = t.curve_edge(GCO_CONIC, arc, i == 0 ? v : q, i == 0 ? q : v);
    }
    const double axis[3] = {0, 0, 1}, ref[3] = {1, 0, 0};
    const int sphere = facefix::add_entity(&fb.b, GCO_SPHERE, 'g', create_sphere(3200, R, c, ref, axis));
    double org[3];
    for (int k = 0; k < 3; ++k) org[k] = c[k] + h * n[k];
    t.face(sphere, {{{arcs[0], 1}, {arcs[1], 1}}});
    t.face(t.plane(org, e1, e2), {{{arcs[1], -1}, {arcs[0], -1}}});
    s = t.build(GCO_BSOLID);
  }
  const double* org() { return static_cast<gco::vertex*>(fb.b.slots[v].record)->org; }
  // The farthest a sample of either arc lies off the plane or the sphere.
  double arcs_off() {
    double worst = 0.0;
    for (int i = 0; i < 2; ++i) {
      const int curve = static_cast<gco::edge*>(fb.b.slots[arcs[i]].record)->curvid;
      for (double f : {0.0, 0.1, 0.37, 0.5, 0.81, 1.0}) {
        double p[3];
        EXPECT_EQ(eval_gco_curve(&fb.b, curve, 1, &f, 1, p), 0);
        double along_n = 0.0, d2 = 0.0;
        for (int k = 0; k < 3; ++k) along_n += (p[k] - c[k]) * n[k], d2 += (p[k] - c[k]) * (p[k] - c[k]);
        worst = std::max({worst, std::fabs(along_n - h), std::fabs(std::sqrt(d2) - 10.0)});
      }
    }
    return worst;
  }
};

}  // namespace

// A vertex within the snap distance of a sphere's pole moves onto it when the pole lies on
// the plane of the other face there (the arcs stay on the plane and the sphere), and stays
// when the pole is off that plane: moved, it took the arcs off the plane by as much.
TEST(DegenerateSurfaces, VertexNearASpherePoleMovesOnlyWhereThePlaneHoldsThePole) {
  freshrun::reset_run();
  {
    SCOPED_TRACE("circle through the pole, vertex 0.02 along it");
    sphere_cap cap(0.0, 0.02);
    EXPECT_EQ(fix_degenerate_vertices(&cap.fb.b, cap.s.solid, 0.05), 0);
    expect_at(cap.org(), cap.pole, 1e-12);
    EXPECT_LT(cap.arcs_off(), 1e-9);
  }
  {
    SCOPED_TRACE("circle passing 0.03 from the pole");
    sphere_cap cap(0.03, 0.0);
    double before[3];
    for (int k = 0; k < 3; ++k) before[k] = cap.org()[k];
    EXPECT_EQ(fix_degenerate_vertices(&cap.fb.b, cap.s.solid, 0.05), 0);
    expect_at(cap.org(), before, 0.0);
    EXPECT_LT(cap.arcs_off(), 1e-9);
  }
}
