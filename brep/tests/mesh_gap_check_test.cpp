// The mesh-gap check of the real-model tests on hand-made borders beside an Open CASCADE
// edge: meshes that meet must pass at a coarse tolerance (where a face can be narrower than
// the tolerance and an edge shorter than the weld distance), meshes that do not meet must
// still fail.

#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Line.hxx>
#include <GC_MakeSegment.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>
#include <gp_Pnt.hxx>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/real_model_checks.h"

namespace {

using meshfix::point3;
using realmodels::polyline_sides;

constexpr double kTol = 0.1;  // facet tolerance: coarse beside the edges below

// The sides joining consecutive points.
polyline_sides chain(const std::vector<point3>& p) {
  polyline_sides s;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) s.push_back({p[i], p[i + 1]});
  return s;
}

void append(polyline_sides* to, const polyline_sides& from) { to->insert(to->end(), from.begin(), from.end()); }

// n + 1 points on the circle of radius r about the z axis from angle a0 to a1 (radians).
std::vector<point3> arc(double r, double a0, double a1, int n) {
  std::vector<point3> p;
  for (int i = 0; i <= n; ++i) {
    const double a = a0 + (a1 - a0) * i / n;
    p.push_back({r * std::cos(a), r * std::sin(a), 0.0});
  }
  return p;
}

TopoDS_Edge circle_edge(double r) {
  return BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 0), gp::DZ()), r)).Edge();
}

TopoDS_Edge quarter_arc(double r) {
  return BRepBuilderAPI_MakeEdge(
             GC_MakeArcOfCircle(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 0), gp::DZ()), r), 0.0, M_PI / 2, true).Value())
      .Edge();
}

TopoDS_Edge line_edge(const gp_Pnt& a, const gp_Pnt& b) { return BRepBuilderAPI_MakeEdge(a, b).Edge(); }

// A line edge from the origin along x, L long, built by hand: the library's edge maker
// refuses ends closer than its confusion distance.
TopoDS_Edge short_line_edge(double L) {
  BRep_Builder bb;
  TopoDS_Vertex v0, v1;
  bb.MakeVertex(v0, gp_Pnt(0, 0, 0), 1e-15);
  bb.MakeVertex(v1, gp_Pnt(L, 0, 0), 1e-15);
  TopoDS_Edge e;
  bb.MakeEdge(e, new Geom_Line(gp_Pnt(0, 0, 0), gp::DX()), 1e-15);
  v1.Orientation(TopAbs_REVERSED);
  bb.Add(e, v0);
  bb.Add(e, v1);
  bb.Range(e, 0.0, L);
  return e;
}

std::string figures(const realmodels::edge_gap& g) {
  char text[96];
  std::snprintf(text, sizeof text, "gap %.3g, missed %.3g, vertex %.3g", g.gap, g.missed, g.vertex);
  return text;
}

// A circle of radius 10 closed at (10, 0, 0), 32 sides (sag 0.048). The face below (a
// cylinder) also has its seam down from the vertex, its two sides' points 1e-6 apart (not
// welded as one); the seam's first side ends 0.05 below the circle, inside the band, and
// made an out-and-back chain of two sides at the vertex in place of the circle.
TEST(MeshGapCheck, ClosedEdgeWithASeamAtItsVertexIsFollowedRoundTheCircle) {
  const TopoDS_Edge e = circle_edge(10.0);
  std::vector<point3> ring = arc(10.0, 0.0, 2 * M_PI, 32);
  ring.back() = {10.0, 1e-6, 0.0};  // the seam's other side
  polyline_sides side = chain(ring);
  std::vector<point3> seam0, seam1;
  for (int k = 0; k <= 40; ++k) {
    seam0.push_back({10.0, 0.0, -0.05 * k});
    seam1.push_back({10.0, 1e-6, -0.05 * k});
  }
  append(&side, chain(seam0));
  append(&side, chain(seam1));
  const polyline_sides cap = chain(arc(10.0, 0.0, 2 * M_PI, 32));
  const realmodels::edge_gap g = realmodels::measure_edge_gap(e, side, cap, kTol);
  EXPECT_FALSE(realmodels::edge_gap_fault(g, e, kTol)) << figures(g);
  EXPECT_LT(g.gap, 1e-5) << figures(g);
}

// A circle of radius 10 cut open by a short edge 0.01 long (a rim the cut passes through):
// both faces' borders run round the arc and across the short edge, inside the band about
// the arc's vertices. The chain went the short way, one side across, and read the whole
// arc as missed; a border that covers half the arc must still fail.
TEST(MeshGapCheck, OpenEdgeWithItsEndsCloserThanTheToleranceIsFollowedRoundIt) {
  const double a0 = 0.0005, a1 = 2 * M_PI - 0.0005;
  const TopoDS_Edge e = BRepBuilderAPI_MakeEdge(
      GC_MakeArcOfCircle(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 0), gp::DZ()), 10.0), a0, a1, true).Value()).Edge();
  std::vector<point3> ring = arc(10.0, a0, a1, 64);
  ring.push_back(ring.front());
  const polyline_sides a = chain(ring);
  std::vector<point3> reversed(ring.rbegin(), ring.rend());
  const realmodels::edge_gap g = realmodels::measure_edge_gap(e, a, chain(reversed), kTol);
  EXPECT_FALSE(realmodels::edge_gap_fault(g, e, kTol)) << figures(g);
  EXPECT_LT(g.gap, 1e-9) << figures(g);
  std::vector<point3> half = arc(10.0, a0, M_PI, 32);
  half.push_back(ring.back());
  const realmodels::edge_gap h = realmodels::measure_edge_gap(e, a, chain(half), kTol);
  EXPECT_TRUE(realmodels::edge_gap_fault(h, e, kTol)) << "half: " << figures(h);
}

// An edge 0.001 long, under the weld distance of points at this tolerance: its two ends
// became one node with no side between them.
TEST(MeshGapCheck, EdgeShorterThanTheWeldDistanceHasItsSide) {
  const TopoDS_Edge e = line_edge(gp_Pnt(0, 0, 0), gp_Pnt(0.001, 0, 0));
  const polyline_sides a = chain({{0, -5, 0}, {0, 0, 0}, {0.001, 0, 0}, {0.001, -5, 0}});
  const polyline_sides b = chain({{0.001, 5, 0}, {0.001, 0, 0}, {0, 0, 0}, {0, 5, 0}});
  const realmodels::edge_gap g = realmodels::measure_edge_gap(e, a, b, kTol);
  EXPECT_FALSE(realmodels::edge_gap_fault(g, e, kTol)) << figures(g);
  EXPECT_LT(g.gap, 1e-9) << figures(g);
}

// Edges shorter than the tolerance whose meshes have points at both vertices but no side
// between them: 2e-13 long (the mesh welds its ends, so no side is left) and 1.46 long at a
// tolerance of 1.6 (a mesh side leaving each vertex, none along the edge). No chain joined
// the vertices' nodes and the check read an infinite gap.
TEST(MeshGapCheck, EdgeShorterThanTheToleranceWithoutASideIsMet) {
  const struct {
    double length, tol;
  } rows[] = {{2e-13, kTol}, {1.46, 1.6}};
  for (const auto& r : rows) {
    const double L = r.length;
    const TopoDS_Edge e = short_line_edge(L);
    polyline_sides a = chain({{-5, -5, 0}, {0, 0, 0}});
    append(&a, chain({{L, 0, 0}, {L + 5, -5, 0}}));
    polyline_sides b = chain({{L + 5, 5, 0}, {L, 0, 0}});
    append(&b, chain({{0, 0, 0}, {-5, 5, 0}}));
    const realmodels::edge_gap g = realmodels::measure_edge_gap(e, a, b, r.tol);
    EXPECT_FALSE(realmodels::edge_gap_fault(g, e, r.tol)) << L << ": " << figures(g);
    EXPECT_LE(g.gap, L) << L << ": " << figures(g);
  }
}

// A strip 0.05 wide outside a quarter circle of radius 10, half the tolerance: its whole
// far boundary lies in the band about the edge. The edge's six sides sag 0.086 inwards;
// the far boundary, finer, sags less, and the walk took it (across the strip's ends) as the
// strip's polyline along the edge, 0.136 from the face inside.
TEST(MeshGapCheck, FaceNarrowerThanTheToleranceKeepsToItsOwnSide) {
  const TopoDS_Edge e = quarter_arc(10.0);
  const std::vector<point3> edge = arc(10.0, 0.0, M_PI / 2, 6);
  std::vector<point3> far = arc(10.05, M_PI / 2, 0.0, 24);
  polyline_sides strip = chain(edge);
  append(&strip, chain({edge.back(), far.front()}));
  append(&strip, chain(far));
  append(&strip, chain({far.back(), edge.front()}));
  std::vector<point3> inside(edge.rbegin(), edge.rend());
  inside.push_back({0, 0, 0});
  inside.push_back(edge.back());
  const polyline_sides disc = chain(inside);
  const realmodels::edge_gap g = realmodels::measure_edge_gap(e, strip, disc, kTol);
  EXPECT_FALSE(realmodels::edge_gap_fault(g, e, kTol)) << figures(g);
  EXPECT_LT(g.gap, 1e-9) << figures(g);
}

// Both meshes turn at one point 0.036 off the edge's first vertex (a third of the
// tolerance): no node lay within a tenth of the tolerance of the vertex, so no chain began.
TEST(MeshGapCheck, SharedCornerOffTheVertexWithinTheToleranceStartsTheChain) {
  const TopoDS_Edge e = line_edge(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0));
  const point3 corner{0.03, 0.02, 0.0};
  const polyline_sides a = chain({{0, -5, 0}, corner, {5, 0, 0}, {10, 0, 0}, {10, -5, 0}});
  const polyline_sides b = chain({{10, 5, 0}, {10, 0, 0}, {5, 0, 0}, corner, {0, 5, 0}});
  const realmodels::edge_gap g = realmodels::measure_edge_gap(e, a, b, kTol);
  EXPECT_FALSE(realmodels::edge_gap_fault(g, e, kTol)) << figures(g);
  EXPECT_LT(g.gap, 1e-9) << figures(g);
}

// Meshes that do not meet along the edge: each must stay a fault.
TEST(MeshGapCheck, RealGapsAreFound) {
  const TopoDS_Edge line = line_edge(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0));
  const polyline_sides a = chain({{0, -5, 0}, {0, 0, 0}, {5, 0, 0}, {10, 0, 0}, {10, -5, 0}});
  const struct {
    const char* what;
    polyline_sides a, b;
  } rows[] = {
      // The other face's border leaves the edge in its middle, three tolerances out.
      {"notch", a, chain({{10, 5, 0}, {10, 0, 0}, {5, 0.3, 0}, {0, 0, 0}, {0, 5, 0}})},
      // Both inside the band, on either side of the edge: 0.16 apart.
      {"apart", chain({{0, -5, 0}, {0, 0, 0}, {5, -0.08, 0}, {10, 0, 0}, {10, -5, 0}}),
       chain({{10, 5, 0}, {10, 0, 0}, {5, 0.08, 0}, {0, 0, 0}, {0, 5, 0}})},
      // The other face has points at both vertices and none along the edge between them.
      {"no side", a, [] {
         polyline_sides s = chain({{10, 5, 0}, {10, 0, 0}});
         append(&s, chain({{0, 0, 0}, {0, 5, 0}}));
         return s;
       }()},
      // The other face stops short of the far vertex.
      {"short", a, chain({{6, 5, 0}, {6, 0, 0}, {5, 0, 0}, {0, 0, 0}, {0, 5, 0}})},
  };
  for (const auto& r : rows) {
    const realmodels::edge_gap g = realmodels::measure_edge_gap(line, r.a, r.b, kTol);
    EXPECT_TRUE(realmodels::edge_gap_fault(g, line, kTol)) << r.what << ": " << figures(g);
  }
  // A closed edge the cap meets on only half its length (the cap's border crosses over).
  const TopoDS_Edge circle = circle_edge(10.0);
  const polyline_sides ring = chain(arc(10.0, 0.0, 2 * M_PI, 32));
  std::vector<point3> half = arc(10.0, 0.0, M_PI, 16);
  half.push_back(half.front());
  const realmodels::edge_gap g = realmodels::measure_edge_gap(circle, ring, chain(half), kTol);
  EXPECT_TRUE(realmodels::edge_gap_fault(g, circle, kTol)) << "half cap: " << figures(g);
}

// The deviation measure on hand-made facets of a plane face whose edge along y = 0 lies
// 0.05 above the plane (its tolerance 0.1): a facet with corners on that edge follows it, and
// counts only what it lies off beyond the edge's offset carried from its corners; a facet
// lifted as far inside the face (corners on no edge) still counts whole.
TEST(MeshDeviation, FacetsOnAnEdgeOffTheSurfaceCountOnlyBeyondIt) {
  constexpr double lift = 0.05, tol = 0.01;
  TopoDS_Face F = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 0, 10, 0, 10).Face();
  BRep_Builder B;
  int lifted = 0;
  for (TopExp_Explorer ex(F, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge& E = TopoDS::Edge(ex.Current());
    double a, z;
    const Handle(Geom_Curve) c = BRep_Tool::Curve(E, a, z);
    const gp_Pnt p = c->Value(a), q = c->Value(z);
    if (std::fabs(p.Y()) > 1e-12 || std::fabs(q.Y()) > 1e-12) continue;
    B.UpdateEdge(E, GC_MakeSegment(gp_Pnt(p.X(), 0, lift), gp_Pnt(q.X(), 0, lift)).Value(), 2 * lift);
    ++lifted;
  }
  ASSERT_EQ(lifted, 1);
  struct facet_case {
    const char* name;
    std::vector<point3> corners;
    double deviation;
  } cases[] = {
      {"two corners on the edge", {{2, 0, lift}, {4, 0, lift}, {3, 2, 0}}, 0.0},
      {"one corner on the edge", {{2, 0, lift}, {4, 1, 0}, {3, 2, 0}}, 0.0},
      {"one corner on the edge, one lifted inside", {{2, 0, lift}, {4, 1, lift}, {3, 2, 0}}, lift / 2},
      {"lifted inside the face", {{5, 5, lift}, {7, 5, lift}, {6, 7, lift}}, lift},
  };
  for (const facet_case& fc : cases) {
    SCOPED_TRACE(fc.name);
    face_facet_data d;
    for (const point3& p : fc.corners) d.points.insert(d.points.end(), p.begin(), p.end());
    d.npts = 3;
    d.nfacets = 1;
    d.facets.resize(1);
    d.facets[0].nloops = 1;
    d.facets[0].loops = {3, 0, 1, 2};
    EXPECT_NEAR(realmodels::mesh_deviation(F, d, tol), fc.deviation, 1e-9);
  }
}

}  // namespace
