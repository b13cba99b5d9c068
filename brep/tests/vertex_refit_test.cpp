// Refitting the curves at a vertex: curve ends moved to the vertex, the vertex moved to
// where its curves meet, closed edges, lengthened pcurves, VERTEX_TOL, and failures that
// leave every curve as it was.

#include "brep/check/vertex_refit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gco/attributes.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_range.h"
#include "support/face_fixtures.h"
#include "support/topo_fixtures.h"

namespace {

// Exercises refit_vertex_edges on small blocks, and extend_pcurve_to_point and set_curve_end_param
// on single curves. Most tests build edges with the topology builder, place the vertex away from
// where its curves end, run the refit and then sample the curves through the edge records. How far
// the vertex lies from its curves, measured against the tolerance, decides whether it stays or
// moves. Where a call must fail, snapshots taken before it are compared exactly with the curves
// after it.
constexpr double kPi = 3.14159265358979323846;

// A two-point polyline in z = 0. Its points go into the first section, the one that snap reads
// back.
gco::string* seg(double x0, double y0, double x1, double y1) {
  const double pts[6] = {x0, y0, 0, x1, y1, 0};
  return create_string({gco::string_item{301, 2, pts}, gco::string_item{304, 0, nullptr}});
}

// A degree-1 NURBS line from (0, 0, 0) to (len, 0, 0), knots 0 and 1.
gco::pcurve* line_pcurve(double len) {
  // Four numbers per point, the last a weight of 1. With degree 1 and knots 0 and 1, x = len * t,
  // so for length 1 the parameter equals x; ExtendPcurveLimits relies on that.
  const double pts[8] = {0, 0, 0, 1, len, 0, 0, 1};
  const double knots[2] = {0, 1}, o[3] = {0, 0, 0}, ext[2] = {0, 1};
  return create_pcurve(702, 1, 2, pts, knots, o, 0, ext, 0, 0, 0, 0, 0);
}

gco::vertex* vtx(gco_block& b, int id) { return static_cast<gco::vertex*>(b.slots[id].record); }
// Looks the curve up through the edge on each call, so a check after a refit follows whichever
// curve the edge names by then.
int curve_of(gco_block& b, int edge) {
  return static_cast<gco::edge*>(b.slots[edge].record)->curvid;
}

// The curve's start (end 0) or end (1) point, sampled.
std::vector<double> curve_end(gco_block& b, int curve, int end) {
  // The end number doubles as the parameter. A failed evaluation returns an empty vector, which
  // expect_point then reports.
  const double t = end;
  double p[3];
  if (eval_gco_curve(&b, curve, 1, &t, 1, p) != 0) return {};
  return {p[0], p[1], p[2]};
}

void expect_point(const std::vector<double>& p, double x, double y, double z, double tol,
                  const char* what) {
  // A failed ASSERT leaves this helper but not the calling test; it is needed to keep the lines
  // below from reading an empty vector.
  ASSERT_EQ(p.size(), 3u) << what;
  EXPECT_NEAR(p[0], x, tol) << what;
  EXPECT_NEAR(p[1], y, tol) << what;
  EXPECT_NEAR(p[2], z, tol) << what;
}

// The square face (-1, 0)..(0, 1) of z = 0 whose corner at the origin is the vertex v at
// (vx, vy); its two edges there lie on given curves (a: arriving, b: leaving).
struct corner_face {
  int v = -1, arriving = -1, leaving = -1, solid = -1;
};
// The loop runs a, v, c, d and back to a. The vertex goes to (vx, vy) wherever the two given
// curves end, so the caller chooses the gap. The arriving curve meets v at its end and the leaving
// one at its start, hence the samples at end 1 and end 0 in the tests.
corner_face add_corner_face(gco_block* b, double vx, double vy, gco::string* arriving,
                            gco::string* leaving) {
  topofix::builder t(b);
  corner_face out;
  const int a = t.vertex(-1, 0, 0), c = t.vertex(0, 1, 0), d = t.vertex(-1, 1, 0);
  out.v = t.vertex(vx, vy, 0);
  out.arriving = t.curve_edge(GCO_STRING, arriving, a, out.v);
  out.leaving = t.curve_edge(GCO_STRING, leaving, out.v, c);
  const int e3 = t.line(c, d), e4 = t.line(d, a);
  const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, w[3] = {0, 1, 0};
  t.face(t.plane(org, u, w), {{{out.arriving, 1}, {out.leaving, 1}, {e3, 1}, {e4, 1}}});
  out.solid = t.build(GCO_OSOLID).solid;
  return out;
}

// Everything of a curve record that a failed refit must leave alone.
struct curve_snapshot {
  // Compared along with the numbers, so a record swapped for an equal copy also counts as a
  // change.
  void* record;
  std::vector<double> numbers;
};
// Values are copied out because a record can be changed in place. The id must name a pcurve, conic
// or string: what is neither of the first two is read as a string, and just its first section is
// taken.
curve_snapshot snap(gco_block& b, int id) {
  curve_snapshot s{b.slots[id].record, {}};
  if (b.slots[id].header->type == GCO_PCURVE) {
    const auto* pc = static_cast<const gco::pcurve*>(s.record);
    s.numbers.assign(pc->points, pc->points + 4 * pc->npoints);
    s.numbers.insert(s.numbers.end(), pc->knots, pc->knots + pcurve_knot_count(pc->degree, pc->npoints));
    s.numbers.insert(s.numbers.end(), {pc->extents[0], pc->extents[1], (double)pc->trim_flag});
  } else if (b.slots[id].header->type == GCO_CONIC) {
    const auto* c = static_cast<const gco::conic*>(s.record);
    s.numbers = {c->start_angle, c->end_angle, c->hmajor};
  } else {
    const auto* st = static_cast<const gco::string*>(s.record);
    s.numbers.assign(st->sections[0].points, st->sections[0].points + 3 * st->sections[0].npoints);
  }
  return s;
}
// Exact comparison without a tolerance: a failed refit has to leave the same numbers, not close
// ones.
bool same(gco_block& b, int id, const curve_snapshot& s) {
  const curve_snapshot now = snap(b, id);
  return now.record == s.record && now.numbers == s.numbers;
}

}  // namespace

TEST(VertexRefit, NearVertexStaysAndCurveEndsMoveToIt) {
  facefix::fixture_block fb;
  const double tol = 1e-3;
  // The vertex lies 2e-5 off the leaving line and on the arriving line's extension.
  const corner_face cf = add_corner_face(&fb.b, 1e-5, 2e-5, seg(-1, 2e-5, 0, 2e-5), seg(0, 0, 0, 1));
  // The vertex's nearest point on the leaving line x = 0 is (0, 2e-5), 1e-5 away, and on the
  // arriving line's extension it is the vertex itself. Both gaps are below tol, so the vertex
  // stays exactly as it was and each curve end slides along its own line; the leaving curve is not
  // bent to reach the vertex.
  ASSERT_EQ(refit_vertex_edges(&fb.b, cf.v, tol), 0);
  const gco::vertex* v = vtx(fb.b, cf.v);
  EXPECT_EQ(v->org[0], 1e-5);
  EXPECT_EQ(v->org[1], 2e-5);
  EXPECT_EQ(v->org[2], 0.0);
  expect_point(curve_end(fb.b, curve_of(fb.b, cf.arriving), 1), 1e-5, 2e-5, 0, 1e-12, "arriving");
  expect_point(curve_end(fb.b, curve_of(fb.b, cf.leaving), 0), 0, 2e-5, 0, 1e-12, "leaving");
  expect_point(curve_end(fb.b, curve_of(fb.b, cf.leaving), 1), 0, 1, 0, 1e-12, "other end");
}

TEST(VertexRefit, FarVertexMovesToTheCrossingOfPerpendicularCurves) {
  facefix::fixture_block fb;
  const double tol = 1e-3;
  // At (0.002, 0.002) the vertex is 0.002 from both lines, twice tol, so it cannot stay. The lines
  // y = 0 and x = 0 cross at the origin, which becomes its new place.
  const corner_face cf = add_corner_face(&fb.b, 2 * tol, 2 * tol, seg(-1, 0, 0, 0), seg(0, 0, 0, 1));
  ASSERT_EQ(refit_vertex_edges(&fb.b, cf.v, tol), 0);
  const gco::vertex* v = vtx(fb.b, cf.v);
  EXPECT_NEAR(v->org[0], 0.0, 1e-9);
  EXPECT_NEAR(v->org[1], 0.0, 1e-9);
  expect_point(curve_end(fb.b, curve_of(fb.b, cf.arriving), 1), 0, 0, 0, 1e-9, "arriving");
  expect_point(curve_end(fb.b, curve_of(fb.b, cf.leaving), 0), 0, 0, 0, 1e-9, "leaving");
}

TEST(VertexRefit, TangentCurvesGiveTheMidpointAndRaiseVertexTol) {
  struct tol_case {
    const char* what;
    double vertex_tol;
    double expected;
  };
  // Parallel curves have no crossing, so the middle of their ends (0, 0) and (0, 0.004) is taken,
  // which is (0, 0.002). Each curve is then 0.002 from the vertex and VERTEX_TOL must cover that:
  // 1e-4 is raised to 0.002, while 1.0 is already large enough.
  const double tol = 1e-3, h = 4e-3;
  const tol_case cases[] = {{"smaller VERTEX_TOL raised to the gap", 1e-4, 0.5 * h},
                            {"larger VERTEX_TOL kept", 1.0, 1.0}};
  for (const tol_case& c : cases) {
    facefix::fixture_block fb;
    // Both curves run along x: one ends at the origin, the other starts at (0, h).
    const corner_face cf = add_corner_face(&fb.b, 0, 5 * h, seg(-1, 0, 0, 0), seg(0, h, 1, h));
    // The vertex starts at y = 0.02, which is 0.02 and 0.016 from the two lines and far beyond
    // tol.
    attach_double_attr(&fb.b, cf.v, 5002, "VERTEX_TOL", c.vertex_tol);
    ASSERT_EQ(refit_vertex_edges(&fb.b, cf.v, tol), 0) << c.what;
    const gco::vertex* v = vtx(fb.b, cf.v);
    EXPECT_NEAR(v->org[0], 0.0, 1e-12) << c.what;
    EXPECT_NEAR(v->org[1], 0.5 * h, 1e-12) << c.what;
    int index = -1, n = 1;
    double value = 0;
    ASSERT_EQ(find_attr_by_code(&fb.b, cf.v, 5002, &index), 0);
    ASSERT_EQ(get_attr_doubles(&fb.b, cf.v, index, &n, &value), 0);
    EXPECT_NEAR(value, c.expected, 1e-12) << c.what;
  }
}

TEST(VertexRefit, ClosedCircleEdgeTakesAFullPeriodFromTheVertex) {
  facefix::fixture_block fb;
  topofix::builder t(&fb.b);
  const double c[3] = {0, 0, 0};
  const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (double angle : {1.0, 4.0}) {
    const int v = t.vertex(std::cos(angle), std::sin(angle), 0);
    const int e = t.curve_edge(GCO_CONIC, create_conic(200, c, 1.0, 0.0, 2 * kPi, m), v, v);
    t.build(GCO_OSOLID);
    // The closed edge is listed twice at its vertex; the second listing changes nothing.
    ASSERT_EQ(vtx(fb.b, v)->ncurves, 2);
    ASSERT_EQ(refit_vertex_edges(&fb.b, v, 1e-3), 0);
    const auto* arc = static_cast<gco::conic*>(fb.b.slots[curve_of(fb.b, e)].record);
    // The start is expected within half a turn of zero. An angle of 1.0 stays as it is; 4.0
    // becomes 4 - 2 pi, about -2.283, and the arc then ends at 4.0. Start and end must move
    // together or the circle would gain a gap or an overlap.
    const double start = angle > kPi ? angle - 2 * kPi : angle;
    EXPECT_NEAR(arc->start_angle, start, 1e-9) << angle;
    EXPECT_NEAR(arc->end_angle, start + 2 * kPi, 1e-9) << angle;
    // The builder is reused for the second angle, so its lists are emptied to keep the first
    // circle's vertex and edge out of the next build.
    t.vertices.clear();
    t.edges.clear();
  }
}

TEST(VertexRefit, PcurveShortOfTheVertexIsLengthened) {
  facefix::fixture_block fb;
  topofix::builder t(&fb.b);
  const int a = t.vertex(0, 0, 0), v = t.vertex(3, 0, 0);
  const int e = t.curve_edge(GCO_PCURVE, line_pcurve(1.0), a, v);
  t.build(GCO_OSOLID);
  // Two knot spans beyond the end: the projection fails until the curve is lengthened.
  ASSERT_EQ(refit_vertex_edges(&fb.b, v, 1e-3), 0);
  expect_point(curve_end(fb.b, curve_of(fb.b, e), 1), 3, 0, 0, 1e-9, "lengthened end");
  expect_point(curve_end(fb.b, curve_of(fb.b, e), 0), 0, 0, 0, 1e-12, "start");
  // Halfway along must now be x = 1.5, half the new length, which shows that the lengthened curve
  // still runs evenly from 0 to 3.
  double mid[3];
  const double half = 0.5;
  ASSERT_EQ(eval_gco_curve(&fb.b, curve_of(fb.b, e), 1, &half, 1, mid), 0);
  EXPECT_NEAR(mid[0], 1.5, 1e-9);
  EXPECT_NEAR(mid[1], 0.0, 1e-12);
}

TEST(VertexRefit, ExtendPcurveLimits) {
  struct extend_case {
    const char* what;
    double x;
    int expected;
  };
  // The line is one knot span long and x equals the parameter: 2.0 lies one span past the end,
  // -1.5 one and a half before the start, and 4.5 is refused at three and a half past the end. At
  // 0.5 the point is beside the curve and there is nothing to lengthen.
  const extend_case cases[] = {{"a span beyond the end", 2.0, 0},
                               {"beyond the start", -1.5, 0},
                               {"more than three spans beyond", 4.5, -1},
                               {"not beyond an end", 0.5, -1}};
  for (const extend_case& c : cases) {
    facefix::fixture_block fb;
    const int id = facefix::add_entity(&fb.b, GCO_PCURVE, 'g', line_pcurve(1.0));
    const curve_snapshot before = snap(fb.b, id);
    // The point sits 0.0005 to the side of the line, so d must return that offset while t gives
    // the parameter of the foot.
    const double p[3] = {c.x, 0.5 * 1e-3, 0};
    double t = 0, d = -1;
    ASSERT_EQ(extend_pcurve_to_point(&fb.b, id, p, &t, &d), c.expected) << c.what;
    if (c.expected == 0) {
      EXPECT_NEAR(t, c.x, 1e-9) << c.what;
      EXPECT_NEAR(d, 0.5e-3, 1e-9) << c.what;
    } else {
      EXPECT_TRUE(same(fb.b, id, before)) << c.what;
    }
  }
  facefix::fixture_block fb;
  const int arc = facefix::add_entity(&fb.b, GCO_CONIC, 'g', create_conic(-1));
  const double p[3] = {5, 0, 0};
  double t, d;
  // A conic is refused by its type, and the call must return -1.
  EXPECT_EQ(extend_pcurve_to_point(&fb.b, arc, p, &t, &d), -1);
}

TEST(VertexRefit, FailureLeavesEveryCurveAsItWas) {
  facefix::fixture_block fb;
  topofix::builder t(&fb.b);
  const int a = t.vertex(0, 0, 0), v = t.vertex(3, 0, 0), b = t.vertex(0, 10, 0);
  // The first curve needs lengthening (which succeeds), the second, a quarter circle about
  // (0, 10) that the vertex faces neither way, cannot take the vertex.
  const int e1 = t.curve_edge(GCO_PCURVE, line_pcurve(1.0), a, v);
  const double c[3] = {0, 10, 0};
  const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // The arc covers 0.3 to 0.6 radians of a unit circle. Seen from the centre, the vertex (3, 0)
  // lies at about -1.28 radians and 10.4 away, so it is near neither the arc nor the rest of the
  // circle.
  const int e2 = t.curve_edge(GCO_CONIC, create_conic(200, c, 1.0, 0.3, 0.6, m), v, b);
  t.build(GCO_OSOLID);
  const curve_snapshot s1 = snap(fb.b, curve_of(fb.b, e1));
  const curve_snapshot s2 = snap(fb.b, curve_of(fb.b, e2));
  // The refit is all or nothing: the first curve could be lengthened, yet it must show no trace of
  // that once the second one fails, and the vertex keeps its place.
  EXPECT_EQ(refit_vertex_edges(&fb.b, v, 1e-3), -1);
  EXPECT_TRUE(same(fb.b, curve_of(fb.b, e1), s1));
  EXPECT_TRUE(same(fb.b, curve_of(fb.b, e2), s2));
  EXPECT_EQ(vtx(fb.b, v)->org[0], 3.0);

  // Ids that are no vertex, and an edge list naming a non-edge.
  EXPECT_EQ(refit_vertex_edges(&fb.b, e1, 1e-3), -1);
  // The count is one past the last slot, so this id must be turned down by a range check before a
  // slot is read.
  EXPECT_EQ(refit_vertex_edges(&fb.b, fb.b.count, 1e-3), -1);
  // Puts a vertex id where an edge id belongs. It comes last because the block's links are wrong
  // from here on.
  vtx(fb.b, a)->edgelist[0] = b;
  EXPECT_EQ(refit_vertex_edges(&fb.b, a, 1e-3), -1);
}

TEST(VertexRefit, SetCurveEndParamHalves) {
  facefix::fixture_block fb;
  const int id = facefix::add_entity(&fb.b, GCO_CONIC, 'g', create_conic(-1));  // 0..2 pi
  // The middle of the range 0 to 2 pi is pi. A start of 4.0 lies above it and is ignored, as is
  // side 2, yet both calls return 0; that result does not prove that an end moved, so the extents
  // are read back.
  EXPECT_EQ(set_curve_end_param(&fb.b, id, 4.0, 0), 0);  // upper half: no start move
  EXPECT_EQ(set_curve_end_param(&fb.b, id, 1.0, 2), 0);  // no such side
  double s = 0, e = 0;
  get_curve_extents(&fb.b, id, &s, &e);
  EXPECT_EQ(s, 0.0);
  EXPECT_EQ(e, 2 * kPi);
  // 1.0 lies below the middle and is taken as the start, 5.0 above it and is taken as the end. It
  // is also above the middle of the shortened range, (1 + 2 pi) / 2 or about 3.64.
  EXPECT_EQ(set_curve_end_param(&fb.b, id, 1.0, 0), 0);
  EXPECT_EQ(set_curve_end_param(&fb.b, id, 5.0, 1), 0);
  get_curve_extents(&fb.b, id, &s, &e);
  EXPECT_EQ(s, 1.0);
  EXPECT_EQ(e, 5.0);
}
