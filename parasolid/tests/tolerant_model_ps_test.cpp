// Tolerant modelling of a GCO copy and of kernel edges and vertices: a vertex tolerance
// raised over the gap where two edge curves cross short of their shared vertex, a short edge
// deleted with the two-edge face it leaves, and the SETLEN tries of an edge whose tolerance
// the kernel keeps refusing, on both sides of pstolmin. Fixture slots have ids 100 + gco id.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/curve_projection.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/bridge/tolerant_model_ps.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "support/face_fixtures.h"
#include "support/fresh_run.h"
#include "support/topo_fixtures.h"
#include "testsupport/run_log_capture.h"

namespace {

double first_double(gco_block* b, int id, int code) {
  gco_slot* s = gco_slot_at(b, id);
  if (!s || !s->attrs) return -1.0;
  for (int i = 0; i < s->attrs->count; ++i)
    if (s->attrs->items[i].code == code) return s->attrs->items[i].values[0].d;
  return -1.0;
}

int string_edge(topofix::builder& t, const std::vector<double>& pts, int v0, int v1) {
  gco::string* s = create_string(
      {gco::string_item{301, static_cast<int>(pts.size() / 3), pts.data()}, gco::string_item{304, 0, nullptr}});
  return t.curve_edge(GCO_STRING, s, v0, v1);
}

struct tolerant_model : ::testing::Test {
  facefix::fixture_block fb;
  gco_block* b = &fb.b;
  void SetUp() override {
    freshrun::reset_run();
    reset_ps_interface_state();
  }
  void TearDown() override {
    psk_clear_faults();
    if (psk_session_running()) psk_stop_session();
    reset_ps_interface_state();
    freshrun::reset_run();
  }
};

// The triangle V0 (0,0) - V (10,0) - V2 (0, 10 - g) on z = 0: the curve into V runs along the
// x axis and ends there, the curve out of V starts at (10 - g/2, -g/2) and runs along (-1, 1),
// so the two cross at (10 - g, 0), g short of V. Every vertex has VERTEX_TOL 0.01 mm.
TEST_F(tolerant_model, curve_gap_at_a_vertex_raises_its_tolerance_by_the_gap) {
  struct row {
    double gap;
    double mult;      // expected VERTEX_TOL_MULT, -1 none
    double vertex_tol;
  };
  const row rows[] = {{0.05, 5.05, 0.0505}, {0.15, -1.0, 0.01}, {5e-7, -1.0, 0.01}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.gap);
    facefix::fixture_block local;
    gco_block* lb = &local.b;
    topofix::builder t(lb);
    const double g = r.gap;
    const int v0 = t.vertex(0, 0, 0), v = t.vertex(10, 0, 0), v2 = t.vertex(0, 10 - g, 0);
    const int c = t.line(v0, v);
    const int d = string_edge(t, {10 - g / 2, -g / 2, 0, 0, 10 - g, 0}, v, v2);
    const int e = t.line(v2, v0);
    const double org[3] = {0, 0, 0}, ux[3] = {1, 0, 0}, vy[3] = {0, 1, 0};
    t.face(t.plane(org, ux, vy), {{{c, 1}, {d, 1}, {e, 1}}});
    const topofix::solid_ids s = t.build(GCO_OSOLID);
    for (int id : {v0, v, v2}) attach_double_attr(lb, id, PS_ATTR_VERTEX_TOL, "VERTEX_TOL", 0.01);
    ASSERT_EQ(check_vertex_edge_curve_tols(lb, s.solid), 0);
    if (r.mult > 0) {
      EXPECT_NEAR(first_double(lb, v, PS_ATTR_VERTEX_TOL_MULT), r.mult, 1e-6);
    } else {
      EXPECT_LT(first_double(lb, v, PS_ATTR_VERTEX_TOL_MULT), 0.0);
    }
    EXPECT_NEAR(first_double(lb, v, PS_ATTR_VERTEX_TOL), r.vertex_tol, 1e-8);
    EXPECT_DOUBLE_EQ(first_double(lb, v0, PS_ATTR_VERTEX_TOL), 0.01);
    EXPECT_DOUBLE_EQ(first_double(lb, v2, PS_ATTR_VERTEX_TOL), 0.01);
  }
}

// The sliver G and the triangle H below, with their tolerances, in block.
struct sliver_ids {
  int a, bv, bp, cv, e1, s, e2;
  topofix::solid_ids sol;
};
sliver_ids build_sliver(gco_block* block) {
  topofix::builder t(block);
  sliver_ids ids{};
  ids.a = t.vertex(0, 0, 0), ids.bv = t.vertex(1, 0, 0), ids.bp = t.vertex(1, 0.005, 0);
  ids.cv = t.vertex(0.5, -0.5, 0);
  ids.e1 = t.line(ids.a, ids.bv), ids.s = t.line(ids.bv, ids.bp), ids.e2 = t.line(ids.bp, ids.a);
  const int ac = t.line(ids.a, ids.cv), cb = t.line(ids.cv, ids.bv);
  const double org[3] = {0, 0, 0}, ux[3] = {1, 0, 0}, vy[3] = {0, 1, 0};
  t.face(t.plane(org, ux, vy), {{{ids.e1, 1}, {ids.s, 1}, {ids.e2, 1}}});
  t.face(t.plane(org, ux, vy), {{{ids.e1, -1}, {ac, 1}, {cb, 1}}});
  ids.sol = t.build(GCO_OSOLID);
  for (int id : {ids.a, ids.bv, ids.bp, ids.cv})
    attach_double_attr(block, id, PS_ATTR_VERTEX_TOL, "VERTEX_TOL", 0.002);
  for (int id : {ids.e1, ids.e2}) attach_double_attr(block, id, PS_ATTR_EDGE_TOL, "EDGE_TOL", 0.002);
  return ids;
}

// An open solid of the sliver G (A -> B along x, the short edge S B -> B' 0.005 mm up, the
// line E2 back from B' to A) and the triangle H on A, B, C sharing the edge A -> B. With
// VERTEX_TOL 0.002 mm at B and B' and factor 3 (F = 0.012 > 0.005) S goes, B' joins B, and G,
// left with two nearly coincident edges, is collapsed: H takes E2 in place of A -> B.
TEST_F(tolerant_model, short_edge_goes_and_its_two_edge_face_is_collapsed) {
  const sliver_ids ids = build_sliver(b);
  const int bv = ids.bv, bp = ids.bp, e1 = ids.e1, s = ids.s, e2 = ids.e2;
  const topofix::solid_ids& sol = ids.sol;
  const int g = sol.faces[0], h = sol.faces[1];

  ASSERT_EQ(remove_short_edges(b, sol.solid, 3), 0);

  EXPECT_EQ(gco_record_of<gco::edge>(b, s, GCO_EDGE), nullptr);
  EXPECT_EQ(gco_record_of<gco::vertex>(b, bp, GCO_VERTEX), nullptr);
  const gco::bsolid* rec = gco_record_of<gco::bsolid>(b, sol.solid, GCO_OSOLID);
  ASSERT_NE(rec, nullptr);
  ASSERT_EQ(rec->nfaces[0], 1);
  EXPECT_EQ(rec->faceid[0], h);
  (void)g;
  const gco::face* hf = gco_record_of<gco::face>(b, h, GCO_FACE);
  ASSERT_NE(hf, nullptr);
  ASSERT_EQ(hf->nedges[0], 3);
  EXPECT_EQ(hf->edgeptr[0], e2);
  const gco::edge* e2r = gco_record_of<gco::edge>(b, e2, GCO_EDGE);
  ASSERT_NE(e2r, nullptr);
  EXPECT_TRUE(e2r->faceid[0] == h || e2r->faceid[1] == h);
  // The surviving edge runs from B to A: its use in H (B -> A) agrees with its direction.
  const int bstart = hf->direction[0] > 0 ? e2r->vertid[0] : e2r->vertid[1];
  EXPECT_EQ(bstart, bv);
  // B's tolerance: 1.1 x its largest distance to the curves of its edges.
  const gco::vertex* bvr = gco_record_of<gco::vertex>(b, bv, GCO_VERTEX);
  ASSERT_NE(bvr, nullptr);
  double worst = 0.0;
  for (int i = 0; i < bvr->ncurves; ++i) {
    const gco::edge* e = gco_record_of<gco::edge>(b, bvr->edgelist[i], GCO_EDGE);
    ASSERT_NE(e, nullptr);
    EXPECT_NE(bvr->edgelist[i], e1);
    double foot[3], tt = 0, dd = 0;
    ASSERT_EQ(project_point_to_curve(b, e->curvid, bvr->org, foot, &tt, &dd), 0);
    worst = std::max(worst, dd);
  }
  EXPECT_NEAR(first_double(b, bv, PS_ATTR_VERTEX_TOL), 1.1 * worst, 1e-12);
  EXPECT_NEAR(bvr->org[1], 0.0, 0.0051);
}

// G collapses while it is walked, and H moves up into its place in the solid's face list:
// H is still walked, so a short edge of its own (C -> C' 0.005 mm along x) goes too.
TEST_F(tolerant_model, the_face_after_a_collapsed_one_is_still_walked) {
  topofix::builder t(b);
  const int a = t.vertex(0, 0, 0), bv = t.vertex(1, 0, 0), bp = t.vertex(1, 0.005, 0);
  const int cv = t.vertex(0.5, -0.5, 0), c2 = t.vertex(0.505, -0.5, 0);
  const int e1 = t.line(a, bv), s = t.line(bv, bp), e2 = t.line(bp, a);
  const int ac = t.line(a, cv), cc = t.line(cv, c2), cb = t.line(c2, bv);
  const double org[3] = {0, 0, 0}, ux[3] = {1, 0, 0}, vy[3] = {0, 1, 0};
  t.face(t.plane(org, ux, vy), {{{e1, 1}, {s, 1}, {e2, 1}}});
  t.face(t.plane(org, ux, vy), {{{e1, -1}, {ac, 1}, {cc, 1}, {cb, 1}}});
  const topofix::solid_ids sol = t.build(GCO_OSOLID);
  for (int id : {a, bv, bp, cv, c2}) attach_double_attr(b, id, PS_ATTR_VERTEX_TOL, "VERTEX_TOL", 0.002);
  for (int id : {e1, e2}) attach_double_attr(b, id, PS_ATTR_EDGE_TOL, "EDGE_TOL", 0.002);

  ASSERT_EQ(remove_short_edges(b, sol.solid, 3), 0);
  EXPECT_EQ(gco_record_of<gco::edge>(b, s, GCO_EDGE), nullptr);
  const gco::bsolid* rec = gco_record_of<gco::bsolid>(b, sol.solid, GCO_OSOLID);
  ASSERT_NE(rec, nullptr);
  ASSERT_EQ(rec->nfaces[0], 1);
  EXPECT_EQ(rec->faceid[0], sol.faces[1]);
  EXPECT_EQ(gco_record_of<gco::edge>(b, cc, GCO_EDGE), nullptr);
  const gco::face* hf = gco_record_of<gco::face>(b, sol.faces[1], GCO_FACE);
  ASSERT_NE(hf, nullptr);
  EXPECT_EQ(hf->nedges[0], 3);
}

// The same two faces with G's use of E2 naming no slot (past the block's count, far past its
// capacity): S still goes, the walk passes the bad use over, and G, whose other edge is not
// an edge, stays.
TEST_F(tolerant_model, a_use_naming_no_slot_is_passed_over) {
  for (const int past : {7, 1 << 30, INT32_MAX}) {
    SCOPED_TRACE(past);
    facefix::fixture_block local;
    gco_block* lb = &local.b;
    const sliver_ids ids = build_sliver(lb);
    const int s = ids.s, e2 = ids.e2;
    const topofix::solid_ids& sol = ids.sol;
    const int bad = past == 7 ? lb->count + 7 : past;
    gco::face* g = gco_record_of<gco::face>(lb, sol.faces[0], GCO_FACE);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->edgeptr[2], e2);
    g->edgeptr[2] = bad;
    testsupport::run_log_capture log;
    EXPECT_EQ(remove_short_edges(lb, sol.solid, 3), 0);
    EXPECT_EQ(gco_record_of<gco::edge>(lb, s, GCO_EDGE), nullptr);
    const gco::bsolid* rec = gco_record_of<gco::bsolid>(lb, sol.solid, GCO_OSOLID);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->nfaces[0], 2);
  }
}

// SETLEN tolerances from the call log, in metres.
std::vector<double> setlen_tolerances() {
  std::vector<double> out;
  for (const psk_call_record& c : psk_calls()) {
    if (c.routine != "SETLEN") continue;
    int ent = 0;
    double tol = 0.0;
    if (std::sscanf(c.args.c_str(), "entity %d tol %lg", &ent, &tol) == 2) out.push_back(tol);
  }
  return out;
}

// With factor 3 and every SETLEN refused: pstolmin below 3c gives 3c, c, then 1.05c .. 3.50c;
// pstolmin above 3c gives pstolmin, four values lowered toward 3c, c, 3c, then the ramp.
// An edge tolerance of 1e-9 m gets no SETLEN at all.
TEST_F(tolerant_model, setlen_tries_of_a_refused_edge_tolerance) {
  struct row {
    double edge_tol_mm;
    std::vector<double> head;  // tolerances before the 1.05c .. 3.50c ramp
    bool ramp;
  };
  const double p = 5e-6;
  const row rows[] = {
      {0.01, {3e-5, 1e-5}, true},
      {0.001,
       {p, 0.25 * 3e-6 + 0.75 * p, 0.25 * 3e-6 + 0.75 * (0.25 * 3e-6 + 0.75 * p),
        0.25 * 3e-6 + 0.75 * (0.25 * 3e-6 + 0.75 * (0.25 * 3e-6 + 0.75 * p)),
        0.25 * 3e-6 + 0.75 * (0.25 * 3e-6 + 0.75 * (0.25 * 3e-6 + 0.75 * (0.25 * 3e-6 + 0.75 * p))),
        1e-6, 3e-6},
       true},
      {1e-6, {}, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.edge_tol_mm);
    facefix::fixture_block local;
    topofix::builder t(&local.b);
    const int e = t.line(t.vertex(0, 0, 0), t.vertex(1, 0, 0));
    attach_double_attr(&local.b, e, PS_ATTR_EDGE_TOL, "EDGE_TOL", r.edge_tol_mm);
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
    ASSERT_EQ(psk_fault("SETLEN", 1, PSK_ERR_BAD_TOLERANCE, 0, 1), 0);
    int tag = 4321;
    const int rc = set_edge_tolerance_ps(&local.b, e, &tag, 3);
    std::vector<double> want = r.head;
    const double c = r.edge_tol_mm / 1000.0;
    if (r.ramp)
      for (int k = 1; k <= 50; ++k) want.push_back((1.0 + 0.05 * k) * c);
    const std::vector<double> got = setlen_tolerances();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-15) << i;
    EXPECT_EQ(rc, r.ramp ? -1 : 0);
    EXPECT_EQ(tag, 4321);
    psk_clear_faults();
    psk_stop_session();
  }
}

// A refused vertex tolerance: the larger of VERTEX_TOL and pstolmin first, then up to four
// values lowered a quarter of the way toward the smaller each time, on both sides of
// pstolmin (5e-6 m).
TEST_F(tolerant_model, setlen_tries_of_a_refused_vertex_tolerance) {
  const double p = 5e-6;
  auto lowered = [](double t, double low) { return 0.25 * low + 0.75 * t; };
  struct row {
    double vertex_tol_mm;
    double high, low;
  };
  const row rows[] = {{0.02, 2e-5, p}, {0.001, p, 1e-6}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.vertex_tol_mm);
    facefix::fixture_block local;
    topofix::builder t(&local.b);
    const int v = t.vertex(0, 0, 0);
    attach_double_attr(&local.b, v, PS_ATTR_VERTEX_TOL, "VERTEX_TOL", r.vertex_tol_mm);
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
    ASSERT_EQ(psk_fault("SETLEN", 1, PSK_ERR_BAD_TOLERANCE, 0, 1), 0);
    int tag = 4321;
    EXPECT_EQ(set_vertex_tolerance_ps(&local.b, v, &tag), -1);
    std::vector<double> want = {r.high};
    for (int i = 0; i < 4; ++i) want.push_back(lowered(want.back(), r.low));
    const std::vector<double> got = setlen_tolerances();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-15) << i;
    psk_clear_faults();
    psk_stop_session();
  }
}

}  // namespace
