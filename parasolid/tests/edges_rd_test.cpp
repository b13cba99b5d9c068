// Kernel edges read into GCO edges: shared edges read once, curves on their vertices and on
// the kernel curves, closed edges, vertex lists, the fall-backs to the edge's own curve
// (straight between near vertices, trimmed, or fitted through OUCOCU points).
#include "parasolid/reader/edges_rd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "framework/options.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/pcurve.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_eval.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/tests/reader_support.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "platform/parasolid/tokens.h"
#include "testsupport/run_log_capture.h"

namespace {

class EdgesRd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
    reset_ps_interface_state();
    ps_reader_options = ps_reader_options_rec{};
  }
  void TearDown() override {
    psk_clear_faults();
    psk_stop_session();
    reset_ps_interface_state();
    ps_reader_options = ps_reader_options_rec{};
  }
};

std::vector<int> comps(int entity, int cls) {
  int list = 0, n = 0, e = 0;
  IDCOEN(&entity, &cls, &list, &n, &e);
  std::vector<int> out(static_cast<size_t>(n));
  const int first = 1;
  if (n) GTTGLI(&list, &first, &n, out.data(), &e);
  return out;
}

std::array<double, 3> vertex_point(int vertex) {
  int pt = 0, e = 0;
  double c[3];
  IDPOFV(&vertex, &pt, &e);
  OUTPOI(&pt, c, &e);
  return {c[0] * ps_length_scale, c[1] * ps_length_scale, c[2] * ps_length_scale};
}

double dist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// Largest distance of GCO curve samples from the edge's kernel curve (model units).
double curve_gap(rdtest::read_slots& rs, int curve_id, int kernel_curve, int n = 33) {
  gco_block b = rs.block();
  std::vector<double> t, p(3 * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) t.push_back(static_cast<double>(i) / (n - 1));
  if (eval_gco_curve(&b, curve_id, n, t.data(), 1, p.data())) return 1e9;
  double worst = 0;
  for (int i = 0; i < n; ++i) {
    double q[3] = {p[3 * i] / ps_length_scale, p[3 * i + 1] / ps_length_scale,
                   p[3 * i + 2] / ps_length_scale};
    double d = 0, cl[3], par[2];
    int zero = 0, near = 0, e = 0;
    CLPTEN(q, &kernel_curve, &zero, &d, cl, par, &near, &e);
    if (e) return 1e9;
    worst = std::max(worst, d * ps_length_scale);
  }
  return worst;
}

// Ends of the edge's GCO curve against its GCO vertices.
void expect_curve_on_vertices(rdtest::read_slots& rs, int edge_id, double tol) {
  const auto* e = static_cast<const gco::edge*>(rs.at(edge_id).record);
  gco_block b = rs.block();
  const double t[2] = {0, 1};
  double p[6];
  ASSERT_EQ(eval_gco_curve(&b, e->curvid, 2, t, 1, p), 0);
  const auto* v0 = static_cast<const gco::vertex*>(rs.at(e->vertid[0]).record);
  const auto* v1 = static_cast<const gco::vertex*>(rs.at(e->vertid[1]).record);
  ASSERT_EQ(rs.at(e->vertid[0]).header->type, GCO_VERTEX);
  EXPECT_LE(dist(p, v0->org), tol);
  EXPECT_LE(dist(p + 3, v1->org), tol);
}

// Every edge of the cube through its faces' loops: twelve edges, each read once, eight
// vertices of three edges each at the kernel's points, curves on the kernel's lines.
TEST_F(EdgesRd, CubeEdgesSharedAndOnTheirVertices) {
  fx_body cube = fx_unit_cube();
  ASSERT_EQ(cube.ifail, 0);
  rdtest::read_slots rs(80, 3);
  const int start = rs.top;
  std::vector<int> ids;
  for (int face : cube.faces)
    for (int loop : comps(face, PSK_CLASS_LOOP))
      for (int edge : comps(loop, PSK_CLASS_EDGE)) {
        int id = -1;
        const int before = rs.top;
        ASSERT_EQ(rd_edge_ps(edge, rs.data(), &rs.top, start, &id), 0);
        if (std::find(ids.begin(), ids.end(), id) != ids.end()) {
          EXPECT_EQ(rs.top, before);  // found again: nothing new
        } else {
          ids.push_back(id);
        }
        EXPECT_EQ(rs.at(id).id, edge);
        EXPECT_EQ(rs.at(id).header->subordinate, 'g');
      }
  EXPECT_EQ(ids.size(), 12u);
  EXPECT_EQ(rs.top, start + 12 * 2 + 8);
  int vertices = 0;
  for (int i = start; i < rs.top; ++i) {
    if (rs.at(i).header->type != GCO_VERTEX) continue;
    ++vertices;
    const auto* v = static_cast<const gco::vertex*>(rs.at(i).record);
    EXPECT_EQ(v->ncurves, 3);
    EXPECT_NE(rs.at(i).id, i);
  }
  EXPECT_EQ(vertices, 8);
  for (int id : ids) {
    SCOPED_TRACE(id);
    const int edge = rs.at(id).id;
    const auto* e = static_cast<const gco::edge*>(rs.at(id).record);
    EXPECT_EQ(e->nface, 0);
    std::vector<int> kv = comps(edge, PSK_CLASS_VERTEX);
    ASSERT_EQ(kv.size(), 2u);
    for (int k = 0; k < 2; ++k) {
      const auto* v = static_cast<const gco::vertex*>(rs.at(e->vertid[k]).record);
      const std::array<double, 3> kp = vertex_point(kv[static_cast<size_t>(k)]);
      EXPECT_LE(dist(v->org, kp.data()), 1e-9);
    }
    expect_curve_on_vertices(rs, id, 1e-9);
    int curve = 0, err = 0;
    IDCOFE(&edge, &curve, &err);
    EXPECT_LE(curve_gap(rs, e->curvid, curve), 1e-9 * ps_length_scale);
  }
}

// A cylinder's ring edges have one vertex each: it lists the edge twice and both ends are it;
// the closed curve runs on the kernel circle.
TEST_F(EdgesRd, ClosedEdgeVertexListedTwice) {
  fx_body cyl = fx_cylinder(0.3, 0.5);
  rdtest::read_slots rs(40, 2);
  const int start = rs.top;
  const std::vector<int> loops = comps(cyl.faces[1], PSK_CLASS_LOOP);
  const int edge = comps(loops.at(0), PSK_CLASS_EDGE).at(0);
  int id = -1;
  ASSERT_EQ(rd_edge_ps(edge, rs.data(), &rs.top, start, &id), 0);
  const auto* e = static_cast<const gco::edge*>(rs.at(id).record);
  EXPECT_EQ(e->vertid[0], e->vertid[1]);
  const auto* v = static_cast<const gco::vertex*>(rs.at(e->vertid[0]).record);
  ASSERT_EQ(v->ncurves, 2);
  EXPECT_EQ(v->edgelist[0], id);
  EXPECT_EQ(v->edgelist[1], id);
  expect_curve_on_vertices(rs, id, 1e-9);
  int curve = 0, err = 0;
  IDCOFE(&edge, &curve, &err);
  EXPECT_LE(curve_gap(rs, e->curvid, curve), 1e-9 * ps_length_scale);
}

// Eleven edges at one vertex: the list grows past its ten entries. A vertex whose point
// IDPOFV cannot give takes the point handed in.
TEST_F(EdgesRd, VertexListsAndMissingPoints) {
  fx_body cube = fx_unit_cube();
  const int vertex = comps(cube.body, PSK_CLASS_VERTEX).at(0);
  rdtest::read_slots rs(20, 4);
  int first = -1;
  for (int k = 0; k < 11; ++k) {
    double p[3] = {0, 0, 0};
    int id = -1;
    ASSERT_EQ(rd_vert_ps(vertex, 100 + k, rs.data(), &rs.top, 4, p, &id), 0);
    if (k == 0) first = id;
    EXPECT_EQ(id, first);
  }
  EXPECT_EQ(rs.top, 5);
  const auto* v = static_cast<const gco::vertex*>(rs.at(first).record);
  ASSERT_EQ(v->ncurves, 11);
  for (int k = 0; k < 11; ++k) EXPECT_EQ(v->edgelist[k], 100 + k);
  const std::array<double, 3> kp = vertex_point(vertex);
  EXPECT_LE(dist(v->org, kp.data()), 1e-12);

  const int other = comps(cube.body, PSK_CLASS_VERTEX).at(1);
  psk_fault("IDPOFV", 1, 96, 0, 0);
  double p[3] = {7, 8, 9};
  int id = -1;
  ASSERT_EQ(rd_vert_ps(other, 200, rs.data(), &rs.top, 4, p, &id), 0);
  const auto* w = static_cast<const gco::vertex*>(rs.at(id).record);
  EXPECT_EQ(w->org[0], 7);
  EXPECT_EQ(w->org[2], 9);
  EXPECT_EQ(w->ncurves, 1);
}

// A wire edge on `curve` between points p and q (metres), the vertices in that order.
int wire_edge(int curve, const std::array<double, 3>& p, const std::array<double, 3>& q) {
  const fx_topology t = fx_seam_loop_topology();
  fx_crtoby_result r = fx_crtoby(t, PSK_CRTOBY_WIRE);
  if (r.ifail || r.tags.empty()) return 0;
  const int edge = r.tags[static_cast<size_t>(t.at(5))];
  int e = 0, one = 1, a = 0, b = 0;
  ATTGEO(&edge, &curve, &one, &e);
  CRCAPO(&p[0], &p[1], &p[2], &a, &e);
  CRCAPO(&q[0], &q[1], &q[2], &b, &e);
  ATTGEO(&r.tags[static_cast<size_t>(t.at(6))], &a, &one, &e);
  ATTGEO(&r.tags[static_cast<size_t>(t.at(7))], &b, &one, &e);
  return e ? 0 : edge;
}

// Vertices closer than 5e-6 kernel units get a straight two-point curve; farther apart the
// edge's own curve is read and trimmed to them. (OUBSED refused to reach the own-curve path.)
TEST_F(EdgesRd, NearVerticesStraightElseOwnCurveTrimmed) {
  for (double gap : {4e-6, 6e-6}) {
    SCOPED_TRACE(gap);
    const std::array<double, 3> p = {0.1, 0.2, 0.3}, q = {0.1 + gap * 0.6, 0.2 + gap * 0.8, 0.3};
    fx_body w = fx_line_wire(p, q);
    ASSERT_EQ(w.ifail, 0);
    const int edge = comps(w.body, PSK_CLASS_EDGE).at(0);
    rdtest::read_slots rs(20, 3);
    psk_fault("OUBSED", 1, 9003, 0, 0);
    int id = -1;
    ASSERT_EQ(rd_edge_ps(edge, rs.data(), &rs.top, 3, &id), 0);
    const auto* e = static_cast<const gco::edge*>(rs.at(id).record);
    const gco_slot& cs = rs.at(e->curvid);
    if (gap < 5e-6) {
      ASSERT_EQ(cs.header->type, GCO_PCURVE);
      EXPECT_EQ(static_cast<const gco::pcurve*>(cs.record)->degree, 1);
      EXPECT_EQ(cs.id, 0);
    } else {
      EXPECT_EQ(cs.header->type, GCO_STRING);
      EXPECT_NE(cs.id, 0);  // the line's identifier
    }
    expect_curve_on_vertices(rs, id, 1e-9);
    psk_clear_faults();
  }
}

std::vector<double> oucocu_tolerances() {
  std::vector<double> out;
  for (const psk_call_record& c : psk_calls())
    if (c.routine == "OUCOCU" && !c.injected) {
      const size_t at = c.args.find("tol ");
      out.push_back(at == std::string::npos ? -1 : std::stod(c.args.substr(at + 4)));
    }
  return out;
}

// An intersection curve (a B-curve reported as type 3004) is fitted through OUCOCU's points
// within 5 x the tolerance; vertices against the curve's direction (961) fit from the second
// end and reverse; 1064 retries at 50 times the tolerance.
TEST_F(EdgesRd, IntersectionCurveFittedFromPoints) {
  struct row {
    const char* name;
    bool backwards;
    bool too_many;
  };
  for (const row& r : {row{"forward", false, false}, row{"backwards", true, false},
                       row{"1064", false, true}}) {
    SCOPED_TRACE(r.name);
    const int curve = rdtest::bcurve(3, 4, {0, 0, 0, 0.05, 0.1, 0, 0.15, -0.05, 0.02, 0.2, 0.05, 0.0},
                                     {0, 0, 0, 0, 1, 1, 1, 1});
    double a[3], b[3];
    int err = 0;
    const double t0 = 0, t1 = 1;
    ENPOPC(&curve, &t0, a, &err);
    ENPOPC(&curve, &t1, b, &err);
    const std::array<double, 3> A = {a[0], a[1], a[2]}, B = {b[0], b[1], b[2]};
    const int edge = r.backwards ? wire_edge(curve, B, A) : wire_edge(curve, A, B);
    ASSERT_NE(edge, 0);
    ASSERT_EQ(psk_force_type(curve, PSK_CURVE_INTERSECTION), 0);
    rdtest::read_slots rs(20, 3);
    psk_fault("OUBSED", 1, 9003, 0, 0);
    if (r.too_many) psk_fault("OUCOCU", 1, 1064, 0, 0);
    testsupport::run_log_capture log;
    psk_clear_calls();
    int id = -1;
    ASSERT_EQ(rd_edge_ps(edge, rs.data(), &rs.top, 3, &id), 0) << log.str();
    const auto* e = static_cast<const gco::edge*>(rs.at(id).record);
    const gco_slot& cs = rs.at(e->curvid);
    ASSERT_EQ(cs.header->type, GCO_PCURVE);
    EXPECT_EQ(cs.id, 0);
    const std::vector<double> tols = oucocu_tolerances();
    ASSERT_FALSE(tols.empty());
    if (r.too_many) {
      EXPECT_NEAR(tols[0], 50 * 1e-5, 1e-12);  // vertices 0.2 m apart: 1e-5 first
    }
    const double tol = tols.back();
    EXPECT_LE(curve_gap(rs, e->curvid, curve), 5 * tol * ps_length_scale);
    expect_curve_on_vertices(rs, id, 5 * tol * ps_length_scale);
    if (r.backwards) {
      int n961 = 0;
      for (const psk_call_record& c : psk_calls()) n961 += c.routine == "OUCOCU" && c.error == 961;
      EXPECT_EQ(n961, 1);
    }
    psk_clear_faults();
  }
}

// The fit keeps the ends and passes through the points it keeps, with a C1 cubic.
TEST_F(EdgesRd, FitIntersectionCurveThroughKeptPoints) {
  std::vector<double> pts;
  for (int i = 0; i <= 20; ++i) {
    const double a = 0.1 * i;
    pts.insert(pts.end(), {100 * std::cos(a), 100 * std::sin(a), 5.0 * i});
  }
  gco::pcurve* pc = nullptr;
  ASSERT_EQ(fit_intersection_curve(pts.data(), 21, 0.01, &pc), 0);
  EXPECT_EQ(pc->degree, 3);
  EXPECT_EQ(pc->npoints, 2 * 21);
  gco_slot slot;
  slot.id = 0;
  slot.header = create_entity_header(600, GCO_PCURVE, 1, 'm', 'y', 'y', 'g');
  slot.record = pc;
  gco_block b{&slot, 1, 1, 0};
  const double t[2] = {0, 1};
  double ends[6];
  ASSERT_EQ(eval_gco_curve(&b, 0, 2, t, 1, ends), 0);
  EXPECT_LE(dist(ends, &pts[0]), 1e-9);
  EXPECT_LE(dist(ends + 3, &pts[60]), 1e-9);
  // The helix between the kept points: within a small fraction of their 11 mm spacing, the
  // end spans (their inner tangents from the half chord) a little farther.
  for (int i = 0; i < 20; ++i) {
    const double s = (i + 0.5) / 20.0, a = 2.0 * s;
    const double on[3] = {100 * std::cos(a), 100 * std::sin(a), 100.0 * s};
    double p[3];
    ASSERT_EQ(eval_gco_curve(&b, 0, 1, &s, 1, p), 0);
    EXPECT_LE(dist(p, on), i == 0 || i == 19 ? 1.0 : 0.5) << i;
  }
  free_entity_header(&slot.header);
  free_pcurve(&pc);
  gco::pcurve* none = nullptr;
  EXPECT_EQ(fit_intersection_curve(pts.data(), 2, 0.01, &none), -1);
  EXPECT_EQ(none, nullptr);
}

}  // namespace
