// Vertex fixing of a working solid: a cusp where a parabola comes back along a line and
// crosses it at x = a (the closed form of the crossing tells where the vertex must go),
// vertices the cusp fix must leave alone, a failed cut that must leave both curves exactly
// as they were, and a collapsed pcurve shared by two edges that is repaired once per call.
// Fixture slots have ids that are not their gco ids (100 + gco id).

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_range.h"
#include "parasolid/bridge/vertex_fix_ps.h"
#include "support/face_fixtures.h"
#include "support/topo_fixtures.h"
#include "testsupport/run_log_capture.h"

namespace {

// y = h(x) = k x (1 - x / a): leaves the vertex at slope k, turns back and crosses y = 0
// at x = a.
constexpr double kSlope = 0.05, kCross = 0.2, kFar = 0.6;
double h(double x) { return kSlope * x * (1.0 - x / kCross); }

// The parabola from x = kFar to the vertex at the origin, as the quadratic Bezier over x.
gco::pcurve* parabola_to_origin() {
  const double p[12] = {kFar, h(kFar), 0, 1, kFar / 2, kSlope * kFar / 2, 0, 1, 0, 0, 0, 1};
  const double knots[4] = {0, 0, 1, 1}, origin[3] = {0, 0, 0}, ext[2] = {0, 1};
  return create_pcurve(702, 2, 3, p, knots, origin, 0, ext, 0, 0, 0, 0, 1);
}

struct cusp_fixture {
  facefix::fixture_block fb;
  topofix::solid_ids s;
  int v = -1, start = -1, far = -1, extra = -1;
  int edge_a = -1, edge_b = -1;
  int curve_a = -1, curve_b = -1;
  // b_past_knots: B is the line as a pcurve whose knots stop at x = 0.1 and whose trim range
  // runs on to x = 1 (its end span continued): it evaluates and projects like the plain
  // line, but a cut beyond its last knot leaves too small a piece and fails.
  // third_edge: a further edge at the vertex, outside the face.
  cusp_fixture(bool b_past_knots, bool third_edge) {
    topofix::builder t(&fb.b);
    v = t.vertex(0, 0, 0);
    start = t.vertex(kFar, h(kFar), 0);
    far = t.vertex(1, 0, 0);
    edge_a = t.curve_edge(GCO_PCURVE, parabola_to_origin(), start, v);
    if (b_past_knots) {
      const double p[8] = {0, 0, 0, 1, 0.1, 0, 0, 1}, k[2] = {0, 0.1}, o[3] = {0, 0, 0},
                   ext[2] = {0, 1};
      edge_b = t.curve_edge(GCO_PCURVE, create_pcurve(702, 1, 2, p, k, o, 1, ext, 0, 0, 0, 0, 1),
                            v, far);
    } else {
      const double pts[6] = {0, 0, 0, 1, 0, 0};
      edge_b = t.curve_edge(
          GCO_STRING,
          create_string({gco::string_item{301, 2, pts}, gco::string_item{304, 0, nullptr}}), v,
          far);
    }
    const int closing = t.line(far, start);
    if (third_edge) t.line(v, t.vertex(0, -1, 0));
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    t.face(t.plane(o, x, y), {{{edge_a, 1}, {edge_b, 1}, {closing, 1}}});
    s = t.build(GCO_BSOLID);
    curve_a = static_cast<gco::edge*>(fb.b.slots[edge_a].record)->curvid;
    curve_b = static_cast<gco::edge*>(fb.b.slots[edge_b].record)->curvid;
  }
  gco_block* b() { return &fb.b; }
  const double* org() { return static_cast<gco::vertex*>(fb.b.slots[v].record)->org; }
};

double dist(const double* p, const double* q) {
  return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                   (p[2] - q[2]) * (p[2] - q[2]));
}

// Every double of the curve's record that says where it lies.
std::vector<double> curve_state(gco_block* b, int id) {
  std::vector<double> out;
  gco_slot& s = b->slots[id];
  if (s.header && s.header->type == GCO_PCURVE) {
    auto* pc = static_cast<gco::pcurve*>(s.record);
    out.assign(pc->points, pc->points + 4 * pc->npoints);
    out.insert(out.end(), pc->knots, pc->knots + pcurve_knot_count(pc->degree, pc->npoints));
    out.insert(out.end(), {pc->extents[0], pc->extents[1], (double)pc->trim_flag});
  } else {
    auto* st = static_cast<gco::string*>(s.record);
    for (int i = 0; i < st->nsections; ++i)
      out.insert(out.end(), st->sections[i].points, st->sections[i].points + 3 * st->sections[i].npoints);
  }
  return out;
}

class VertexFixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_options.units_factor = 1.0;
    ps_bridge_options.fix_degen = 1;
  }
};

TEST_F(VertexFixTest, CuspMovesVertexToCrossingAndCutsBothCurvesThere) {
  cusp_fixture f(false, false);
  ASSERT_EQ(fix_vertex_cusp(f.b(), f.s.faces[0], f.v), 0);
  const double* v = f.org();
  // The closest pair found by steps of 0.002 along the line lies at the crossing.
  EXPECT_NEAR(v[0], kCross, 0.004);
  EXPECT_NEAR(v[1], 0.0, 1e-4);
  double a_ends[6], b_ends[6];
  ASSERT_EQ(curve_end_points_by_id(f.b(), f.curve_a, a_ends), 0);
  ASSERT_EQ(curve_end_points_by_id(f.b(), f.curve_b, b_ends), 0);
  // The vertex is the midpoint of the two cut ends.
  const double gap = dist(a_ends + 3, b_ends);
  EXPECT_LT(gap, 1e-3);
  EXPECT_LE(dist(v, a_ends + 3), 0.5 * gap + 1e-12);
  EXPECT_LE(dist(v, b_ends), 0.5 * gap + 1e-12);
  // The far ends stay; the curves keep their shapes: sampled, A is still the parabola from
  // x = kFar back to the crossing, B still the x axis on to x = 1.
  EXPECT_NEAR(dist(a_ends, std::vector<double>{kFar, h(kFar), 0}.data()), 0.0, 1e-12);
  EXPECT_NEAR(dist(b_ends + 3, std::vector<double>{1, 0, 0}.data()), 0.0, 1e-12);
  for (double s : {0.0, 0.25, 0.5, 0.75, 1.0}) {
    double pa[3], pb[3];
    ASSERT_EQ(eval_gco_curve(f.b(), f.curve_a, 1, &s, 1, pa), 0);
    ASSERT_EQ(eval_gco_curve(f.b(), f.curve_b, 1, &s, 1, pb), 0);
    EXPECT_NEAR(pa[1], h(pa[0]), 1e-12);
    EXPECT_GE(pa[0], kCross - 0.004);
    EXPECT_NEAR(pb[1], 0.0, 1e-12);
    EXPECT_GE(pb[0], kCross - 0.004);
  }
}

TEST_F(VertexFixTest, VerticesThatAreNoTwoEdgeCuspAreLeftAlone) {
  {
    // The same cusp with a third edge at the vertex.
    cusp_fixture f(false, true);
    const auto a0 = curve_state(f.b(), f.curve_a), b0 = curve_state(f.b(), f.curve_b);
    EXPECT_EQ(fix_vertex_cusp(f.b(), f.s.faces[0], f.v), 0);
    EXPECT_EQ(f.org()[0], 0.0);
    EXPECT_EQ(f.org()[1], 0.0);
    EXPECT_EQ(curve_state(f.b(), f.curve_a), a0);
    EXPECT_EQ(curve_state(f.b(), f.curve_b), b0);
  }
  // A vertex where the loop runs on smoothly: the start of the parabola meets the closing
  // line at an angle, not back along it.
  cusp_fixture f(false, false);
  EXPECT_EQ(fix_vertex_cusp(f.b(), f.s.faces[0], f.start), 0);
  // Ids that name no vertex, or a vertex no use of the face reaches.
  EXPECT_EQ(fix_vertex_cusp(f.b(), f.s.faces[0], f.edge_a), -1);
  EXPECT_EQ(fix_vertex_cusp(f.b(), f.s.faces[0], f.b()->count + 3), -1);
  EXPECT_EQ(fix_vertex_cusp(f.b(), f.s.faces[0], -2), -1);
}

TEST_F(VertexFixTest, FailedSecondCutLeavesBothCurvesAndTheVertexAsTheyWere) {
  cusp_fixture f(true, false);
  const auto a0 = curve_state(f.b(), f.curve_a), b0 = curve_state(f.b(), f.curve_b);
  const void* rec_a = f.b()->slots[f.curve_a].record;
  const void* rec_b = f.b()->slots[f.curve_b].record;
  testsupport::run_log_capture log;
  EXPECT_LT(fix_vertex_cusp(f.b(), f.s.faces[0], f.v), 0);
  // The first cut was made (on a copy) before the second one refused.
  EXPECT_TRUE(log.has("Error in trim - parametric extent too small")) << log.str();
  EXPECT_EQ(curve_state(f.b(), f.curve_a), a0);
  EXPECT_EQ(curve_state(f.b(), f.curve_b), b0);
  EXPECT_EQ(f.b()->slots[f.curve_a].record, rec_a);
  EXPECT_EQ(f.b()->slots[f.curve_b].record, rec_b);
  EXPECT_EQ(f.org()[0], 0.0);
  EXPECT_EQ(f.org()[1], 0.0);
}

// Two triangles on one side of the segment V0-V1 and the other; both edges along it lie on
// one degree-1 pcurve whose start point is repeated three times (each repair can drop one).
struct shared_pcurve_fixture {
  facefix::fixture_block fb;
  topofix::solid_ids s;
  int curve = -1, edge = -1, twin = -1;
  explicit shared_pcurve_fixture(int solid_type) {
    topofix::builder t(&fb.b);
    const int v0 = t.vertex(0, 0, 0), v1 = t.vertex(1, 0, 0), v2 = t.vertex(0, 1, 0),
              v3 = t.vertex(0, -1, 0);
    const double p[16] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 1};
    const double knots[4] = {0, 0.1, 0.2, 1}, origin[3] = {0, 0, 0}, ext[2] = {0, 1};
    edge = t.curve_edge(GCO_PCURVE, create_pcurve(702, 1, 4, p, knots, origin, 0, ext, 0, 0, 0, 0, 1),
                        v0, v1);
    curve = static_cast<gco::edge*>(fb.b.slots[edge].record)->curvid;
    const int32_t no_faces[2] = {-1, -1}, ends[2] = {v0, v1};
    twin = facefix::add_entity(&fb.b, GCO_EDGE, 'g', create_edge(2200, curve, 0, no_faces, ends));
    t.edges.push_back({twin, v0, v1});
    const int l12 = t.line(v1, v2), l20 = t.line(v2, v0), l03 = t.line(v0, v3),
              l31 = t.line(v3, v1);
    const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    const int plane = t.plane(o, x, y);
    t.face(plane, {{{edge, 1}, {l12, 1}, {l20, 1}}});
    t.face(plane, {{{twin, -1}, {l03, 1}, {l31, 1}}});
    s = t.build(solid_type);
  }
  int npoints() { return static_cast<gco::pcurve*>(fb.b.slots[curve].record)->npoints; }
};

TEST_F(VertexFixTest, SharedPcurveIsRepairedOncePerCall) {
  for (int type : {GCO_BSOLID, GCO_OSOLID}) {
    SCOPED_TRACE(type);
    shared_pcurve_fixture f(type);
    testsupport::run_log_capture log;
    progress_log.debug = 1;
    const int second_id = f.fb.b.slots[f.curve].second_id;
    EXPECT_EQ(fix_solid_vertices(&f.fb.b, f.s.solid), 0);
    EXPECT_EQ(f.npoints(), 3);
    const std::string own = "INFO : degen pcurve " + std::to_string(f.curve) + " (edge " +
                            std::to_string(f.edge) + ") fixed";
    const std::string text = log.str();
    EXPECT_NE(text.find(own), std::string::npos) << text;
    EXPECT_EQ(text.find("INFO : degen pcurve " + std::to_string(f.curve) + " fixed"),
              std::string::npos)
        << text;
    EXPECT_EQ(f.fb.b.slots[f.curve].second_id, second_id);
    // A new call is a new visit: one more repeated point goes.
    EXPECT_EQ(fix_solid_vertices(&f.fb.b, f.s.solid), 0);
    EXPECT_EQ(f.npoints(), 2);
  }
}

TEST_F(VertexFixTest, WithFixDegenOffOnlyRefitsAndCuspFixesRun) {
  ps_bridge_options.fix_degen = 0;
  shared_pcurve_fixture f(GCO_BSOLID);
  EXPECT_EQ(fix_solid_vertices(&f.fb.b, f.s.solid), 0);
  EXPECT_EQ(f.npoints(), 4);
  ps_bridge_options.fix_degen = 1;
  // The cusp of a whole solid is found from its face's loop.
  cusp_fixture c(false, false);
  EXPECT_EQ(fix_solid_vertices(c.b(), c.s.solid), 0);
  EXPECT_NEAR(c.org()[0], kCross, 0.004);
  // Ids that name no solid are passed over.
  EXPECT_EQ(fix_solid_vertices(c.b(), c.v), 0);
  EXPECT_EQ(fix_solid_vertices(c.b(), c.b()->count + 5), 0);
}

}  // namespace
