// The real-model checks of real_model_checks.h: the facetting half (mesh borders, gaps,
// facets without area, deviation, mass properties), kept out of the test files, which
// compile unoptimised, since it measures every facet of a part.

#include "support/real_model_checks.h"
#include "support/fresh_run.h"

#include <gtest/gtest.h>

#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Extrema_GenLocateExtPS.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <BRepTools.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Pnt.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "brep/check/topology_check.h"
#include "brep/check/validate_faces.h"
#include "brep/facet/mass_properties.h"
#include "brep/facet/solid_facet.h"
#include "brep/layer_services.h"
#include "framework/options.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "support/block_builders.h"
#include "support/log_capture.h"
#include "support/mesh_borders.h"
#include "support/occt_brep.h"
#include "support/sample_parts.h"
#include "support/surface_distance.h"
#include "testsupport/occt_import.h"

namespace {

using blocks::owned_block;
using realmodels::kAreaRel;

// Exact area of an Open CASCADE face.
double occt_face_area(const TopoDS_Face& f) { return occtbrep::occt_area(f); }

// The topology check's findings on every solid of the model: its worst status and its first
// fault line ("#TMSG<class>", class above 0).
struct topology_findings {
  int status = 0;
  int faults = 0;
  std::string first;
};

topology_findings check_model_topology(gco_block* b, const std::vector<int>& solids) {
  topology_findings t;
  testlog::captured_log log;
  for (int s : solids) t.status = std::min(t.status, check_brep_topology(b, s));
  const std::string text = log.text();
  std::size_t at = 0;
  while ((at = text.find("#TMSG", at)) != std::string::npos) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, end - at);
    at = end;
    if (line.size() < 6 || line[5] == '0') continue;
    if (t.faults++ == 0) t.first = line;
  }
  return t;
}

// Gaps between neighbouring faces' meshes. Each face is facetted on its own; a border side
// is a triangle side its face's mesh uses once after welding points within 1e-9 (a seam's
// two sides weld into one used twice, so seams make no border). For an edge between two
// faces, each face's polyline along it is a chain of its border sides from a mesh point
// near one vertex to one near the other, every point within `near` (tol plus the edge's
// tolerance) of the edge's curve (densely sampled): a border point where the boundary
// crosses a grid line lies on the surface over the boundary's uv chord, so it may sit off
// the edge by up to the facet tolerance, and so may a mesh corner. The gap is the widest
// distance from a point of one polyline (side ends and middles) to the other polyline; the
// edge's samples must also lie within `near` of both (no stretch of the edge left out), and
// so must the vertices of the polylines' nearest points. No chain (the border leaves the
// edge between its vertices) is a gap fault.
constexpr int kEdgeSamples = 512;        // at least, doubled up to kEdgeSamplesMax while the
constexpr int kEdgeSamplesMax = 1 << 16;  // polyline through them sags past kEdgeSampleSag x tol
constexpr double kEdgeSampleSag = 0.01;
constexpr double kWeld = 0.02;
constexpr double kLengthCost = 1e-3;  // of `near`: ties between chains on the edge go to the shorter

using meshfix::point3;
using meshfix::segment_distance;
using meshfix::segment_distance2;

double point_distance(const point3& a, const point3& b) {
  return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

using realmodels::polyline_sides;

// Sides are ruled out by their squared distance: only one within rounding of the nearest
// squared distance so far can give the nearest distance, so the result is that of every side.
constexpr double kSquareMargin = 1.0 + 1e-9;

// A polyline's sides with the boxes of runs of kBoxRun of them: a search passes over a run
// whose box lies farther than the margin allows, as it would pass over each of its sides.
constexpr std::size_t kBoxRun = 16;

struct boxed_polyline {
  const polyline_sides* sides = nullptr;
  std::vector<std::pair<point3, point3>> boxes;  // per run: its low and high corners
};

boxed_polyline box_polyline(const polyline_sides& sides) {
  boxed_polyline b;
  b.sides = &sides;
  // Grown by far more than the rounding of a side's computed foot, which can lie an ulp
  // beyond the side's ends (a point on the side then has no distance from its foot).
  double reach = 0.0;
  for (const auto& s : sides)
    for (int k = 0; k < 3; ++k) reach = std::max({reach, std::fabs(s.first[k]), std::fabs(s.second[k])});
  const double grow = 1e-12 * (1.0 + reach);
  for (std::size_t r = 0; r < sides.size(); r += kBoxRun) {
    point3 lo = sides[r].first, hi = sides[r].first;
    for (std::size_t i = r; i < std::min(sides.size(), r + kBoxRun); ++i)
      for (const point3& q : {sides[i].first, sides[i].second})
        for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], q[k]), hi[k] = std::max(hi[k], q[k]);
    for (int k = 0; k < 3; ++k) lo[k] -= grow, hi[k] += grow;
    b.boxes.push_back({lo, hi});
  }
  return b;
}

// Squared distance of p from the box: never above that of a side's computed foot in it,
// but for the rounding of the two sums.
double box_distance2(const point3& p, const std::pair<point3, point3>& box) {
  double d2 = 0.0;
  for (int k = 0; k < 3; ++k) {
    const double d = std::max({box.first[k] - p[k], 0.0, p[k] - box.second[k]});
    d2 += d * d;
  }
  return d2;
}

double polyline_distance(const point3& p, const boxed_polyline& line) {
  const polyline_sides& sides = *line.sides;
  double best = 1e300, best2 = 1e300;
  for (std::size_t r = 0; r < line.boxes.size(); ++r) {
    if (box_distance2(p, line.boxes[r]) > kSquareMargin * kSquareMargin * best2) continue;
    for (std::size_t i = r * kBoxRun; i < std::min(sides.size(), (r + 1) * kBoxRun); ++i) {
      const double d2 = segment_distance2(p, sides[i].first, sides[i].second);
      if (d2 > kSquareMargin * best2) continue;
      best2 = std::min(best2, d2);
      best = std::min(best, segment_distance(p, sides[i].first, sides[i].second));
    }
  }
  return best;
}

// Whether a and b may lie within r: false only when one coordinate differs by more, which
// puts their distance (never below its largest coordinate difference) past r.
bool within_box(const point3& a, const point3& b, double r) {
  return std::fabs(a[0] - b[0]) <= r && std::fabs(a[1] - b[1]) <= r && std::fabs(a[2] - b[2]) <= r;
}

}  // namespace

namespace realmodels {

// The border sides of one face's mesh.
polyline_sides mesh_border(const face_facet_data& d) {
  auto P = [&](int i) { return meshfix::mesh_point(d, i); };
  std::vector<int> order(static_cast<std::size_t>(d.npts)), weld(order.size());
  for (int i = 0; i < d.npts; ++i) order[static_cast<std::size_t>(i)] = weld[static_cast<std::size_t>(i)] = i;
  std::sort(order.begin(), order.end(), [&](int a, int b) { return P(a)[0] < P(b)[0]; });
  for (std::size_t i = 0; i < order.size(); ++i)
    for (std::size_t j = i + 1; j < order.size() && P(order[j])[0] - P(order[i])[0] <= 1e-9; ++j)
      if (point_distance(P(order[i]), P(order[j])) <= 1e-9) {
        const int a = order[i], b = order[j];
        weld[static_cast<std::size_t>(std::max(a, b))] =
            std::min(weld[static_cast<std::size_t>(a)], weld[static_cast<std::size_t>(b)]);
      }
  std::map<std::pair<int, int>, std::pair<int, std::pair<int, int>>> uses;  // count, raw ends
  for (int f = 0; f < d.nfacets; ++f) {
    const std::vector<int>& l = d.facets[static_cast<std::size_t>(f)].loops;
    if (l.empty()) continue;
    const int c = l[0];
    if (c < 3 || static_cast<int>(l.size()) < c + 1) continue;
    for (int k = 0; k < c; ++k) {
      const int a = l[static_cast<std::size_t>(1 + k)], b = l[static_cast<std::size_t>(1 + (k + 1) % c)];
      if (a < 0 || b < 0 || a >= d.npts || b >= d.npts) continue;
      const int wa = weld[static_cast<std::size_t>(a)], wb = weld[static_cast<std::size_t>(b)];
      if (wa == wb) continue;
      auto& u = uses[{std::min(wa, wb), std::max(wa, wb)}];
      if (u.first++ == 0) u.second = {a, b};
    }
  }
  polyline_sides border;
  for (const auto& [ends, u] : uses)
    if (u.first == 1) border.push_back({P(u.second.first), P(u.second.second)});
  return border;
}

edge_gap measure_edge_gap(const TopoDS_Edge& e, const polyline_sides& a, const polyline_sides& b,
                          double tol) {
  const double near = tol + BRep_Tool::Tolerance(e);
  edge_gap g;
  double f, l;
  Handle(Geom_Curve) c = BRep_Tool::Curve(e, f, l);
  polyline_sides curve;
  std::vector<point3> samples;
  // Samples dense enough that the polyline through them lies within a hundredth of tol of
  // the curve (at each side's middle): on a helix of ten turns 512 samples left it 0.008
  // off, half the tolerance, which read as border points off the edge.
  int n = kEdgeSamples;
  for (; n < kEdgeSamplesMax; n *= 2) {
    double worst = 0.0;
    gp_Pnt a = c->Value(f);
    for (int i = 1; i <= n && worst <= kEdgeSampleSag * tol; ++i) {
      const gp_Pnt b = c->Value(f + (l - f) * i / n);
      const gp_Pnt m = c->Value(f + (l - f) * (i - 0.5) / n);
      worst = std::max(worst, m.Distance(gp_Pnt((a.XYZ() + b.XYZ()) / 2)));
      a = b;
    }
    if (worst <= kEdgeSampleSag * tol) break;
  }
  for (int i = 0; i <= n; ++i) {
    const gp_Pnt q = c->Value(f + (l - f) * i / n);
    samples.push_back({q.X(), q.Y(), q.Z()});
    if (i > 0) curve.push_back({samples[samples.size() - 2], samples.back()});
  }
  const boxed_polyline curve_boxed = box_polyline(curve);
  point3 lo = samples[0], hi = samples[0];
  for (const point3& q : samples)
    for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], q[k] - near), hi[k] = std::max(hi[k], q[k] + near);
  // Boxes of runs of kRun curve sides, so that a point is measured only against runs near it.
  constexpr std::size_t kRun = 16;
  std::vector<std::pair<point3, point3>> run_box;
  for (std::size_t r = 0; r < curve.size(); r += kRun) {
    point3 rl = curve[r].first, rh = curve[r].first;
    for (std::size_t i = r; i < std::min(curve.size(), r + kRun); ++i)
      for (int k = 0; k < 3; ++k)
        rl[k] = std::min(rl[k], curve[i].second[k] - near),
        rh[k] = std::max(rh[k], curve[i].second[k] + near),
        rl[k] = std::min(rl[k], curve[i].first[k] - near),
        rh[k] = std::max(rh[k], curve[i].first[k] + near);
    run_box.push_back({rl, rh});
  }
  auto inside = [](const point3& q, const point3& l, const point3& h) {
    for (int k = 0; k < 3; ++k)
      if (q[k] < l[k] || q[k] > h[k]) return false;
    return true;
  };
  auto on_edge = [&](const point3& q) {
    if (!inside(q, lo, hi)) return false;
    for (std::size_t r = 0; r < run_box.size(); ++r) {
      if (!inside(q, run_box[r].first, run_box[r].second)) continue;
      for (std::size_t i = r * kRun; i < std::min(curve.size(), (r + 1) * kRun); ++i)
        if (segment_distance2(q, curve[i].first, curve[i].second) <= kSquareMargin * near * near &&
            segment_distance(q, curve[i].first, curve[i].second) <= near)
          return true;
    }
    return false;
  };
  // The face's polyline along the edge: the chain of border sides (ends and middle within
  // `near` of the edge) from its node nearest one vertex to the one nearest the other, found
  // as the chain of least summed sides' length x their ends' mean distance from the edge
  // (plus a little of the length). Its own boundary has its points on the edge but where it
  // crosses a grid line; a face narrower than the tolerance has its other boundary in the
  // band too, every point off the edge (its sides, finer, may sag less than the edge's
  // own), and a neighbouring edge leaving at a small angle, or a seam whose points do not
  // weld, leaves the edge and comes to no far vertex. A closed edge's chain, and an open
  // one's whose least chain passes the curve's middle by, runs to a node nearest the middle
  // and on without a side of the way out (a closed edge's not out and back along a seam at
  // the vertex; of the four nodes nearest the middle, the least such chain). Nodes: points within the weld distance, at most a tenth of the edge's length, so
  // that an edge shorter than kWeld x tol keeps its side; a mesh with one point on an edge
  // far shorter than the tolerance (its other vertex left out) has that point as its
  // polyline, and the edge's samples tell whether it is near enough.
  TopoDS_Vertex v0, v1;
  TopExp::Vertices(e, v0, v1);
  const bool closed = !v0.IsNull() && v0.IsSame(v1);
  double length = 0.0;
  for (const auto& s : curve) length += point_distance(s.first, s.second);
  const double weld = std::min(kWeld * tol, 0.1 * length);
  const double lean = kLengthCost * near;
  auto along = [&](const polyline_sides& border) {
    std::vector<point3> nodes;
    std::vector<std::vector<std::pair<int, int>>> links;  // per node: (side, other node)
    std::vector<double> cost(border.size(), 0.0);
    std::vector<std::pair<int, int>> side_nodes(border.size(), {-1, -1});
    auto node_of = [&](const point3& q) {
      for (std::size_t i = 0; i < nodes.size(); ++i)
        if (within_box(nodes[i], q, weld) && point_distance(nodes[i], q) <= weld)
          return static_cast<int>(i);
      nodes.push_back(q);
      links.emplace_back();
      return static_cast<int>(nodes.size() - 1);
    };
    for (std::size_t k = 0; k < border.size(); ++k) {
      const auto& [p, q] = border[k];
      const bool pon = on_edge(p), qon = on_edge(q);
      // A point on the edge is a node even when its sides leave the band: a face whose
      // mesh drops an edge shorter than the tolerance has the one point there.
      const int i = pon ? node_of(p) : -1, j = qon ? node_of(q) : -1;
      if (i < 0 || j < 0 || i == j) continue;
      // Not a side between the vertices along another edge (a ruling of a cylinder beside
      // an arc): its middle leaves the band.
      if (!on_edge({(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2})) continue;
      const double mean = (polyline_distance(p, curve_boxed) + polyline_distance(q, curve_boxed)) / 2;
      cost[k] = point_distance(p, q) * (mean + lean);
      side_nodes[k] = {i, j};
      links[static_cast<std::size_t>(i)].push_back({static_cast<int>(k), j});
      links[static_cast<std::size_t>(j)].push_back({static_cast<int>(k), i});
    }
    // Nodes within r of q, nearest first.
    auto nodes_near = [&](const point3& q, double r) {
      std::vector<std::pair<double, int>> by;
      for (std::size_t i = 0; i < nodes.size(); ++i)
        if (within_box(nodes[i], q, r) && point_distance(nodes[i], q) <= r)
          by.push_back({point_distance(nodes[i], q), static_cast<int>(i)});
      std::sort(by.begin(), by.end());
      return by;
    };
    // Least chain from node `from` to node `to` without the banned sides and not through node
    // `avoid`: its sides in order and its sum; no sides and 1e300 when there is none.
    auto least_chain = [&](int from, int to, const std::vector<char>& banned, int avoid = -1) {
      std::vector<double> sum(nodes.size(), 1e300);
      std::vector<int> via(nodes.size(), -1);
      std::priority_queue<std::pair<double, int>, std::vector<std::pair<double, int>>,
                          std::greater<>> open;
      sum[static_cast<std::size_t>(from)] = 0.0;
      open.push({0.0, from});
      while (!open.empty()) {
        const auto [c, n] = open.top();
        open.pop();
        if (c > sum[static_cast<std::size_t>(n)]) continue;
        if (n == to) break;
        for (const auto& [side, other] : links[static_cast<std::size_t>(n)]) {
          if (banned[static_cast<std::size_t>(side)] || other == avoid) continue;
          const double s = c + cost[static_cast<std::size_t>(side)];
          if (s < sum[static_cast<std::size_t>(other)]) {
            sum[static_cast<std::size_t>(other)] = s, via[static_cast<std::size_t>(other)] = side;
            open.push({s, other});
          }
        }
      }
      std::vector<int> sides;
      if (sum[static_cast<std::size_t>(to)] >= 1e300) return std::make_pair(sides, 1e300);
      for (int n = to; n != from;) {
        const int side = via[static_cast<std::size_t>(n)];
        sides.push_back(side);
        const auto [i, j] = side_nodes[static_cast<std::size_t>(side)];
        n = i == n ? j : i;
      }
      std::reverse(sides.begin(), sides.end());
      return std::make_pair(sides, sum[static_cast<std::size_t>(to)]);
    };
    polyline_sides best;
    const auto starts = nodes_near(samples.front(), near), ends = nodes_near(samples.back(), near);
    if (starts.empty() || ends.empty()) return best;
    const int start = starts.front().second, end = ends.front().second;
    std::vector<char> banned(border.size(), 0);
    const point3& middle = samples[samples.size() / 2];
    // The least chain from `from` to `to` through one of the four nodes nearest the curve's
    // middle, however far (a fine mesh's points along the edge lie farther apart than the
    // tolerance), the way on without a side of the way out and neither leg through the other
    // leg's far end; none when no such node joins them.
    auto through_middle = [&](int from, int to) {
      std::vector<int> sides;
      double least = 1e300;
      const auto middles = nodes_near(middle, 1e300);
      for (std::size_t k = 0; k < std::min<std::size_t>(middles.size(), 4); ++k) {
        const int mid = middles[k].second;
        if (mid == from || mid == to) continue;
        auto out = least_chain(from, mid, banned, to == from ? -1 : to);
        if (out.second >= least) continue;
        std::vector<char> used(border.size(), 0);
        for (int s : out.first) used[static_cast<std::size_t>(s)] = 1;
        const auto back = least_chain(mid, to, used, to == from ? -1 : from);
        if (out.second + back.second >= least) continue;
        least = out.second + back.second;
        sides = out.first;
        sides.insert(sides.end(), back.first.begin(), back.first.end());
      }
      return sides;
    };
    auto near_middle = [&](const std::vector<int>& chain) {
      for (int s : chain) {
        const auto& [p, q] = border[static_cast<std::size_t>(s)];
        if (segment_distance(middle, p, q) <= near) return true;
      }
      return false;
    };
    std::vector<int> sides;
    if (closed) {
      sides = through_middle(start, start);
    } else {
      // An open edge whose ends lie within `near` of each other (a rim cut open by a short
      // edge) has its vertices' nodes joined by the border along the short edge: a least
      // chain that passes the edge's middle by is taken through it instead.
      if (start != end) sides = least_chain(start, end, banned).first;
      if (!near_middle(sides) && point_distance(middle, nodes[static_cast<std::size_t>(start)]) > near) {
        std::vector<int> round = through_middle(start, end);
        if (!round.empty()) sides = std::move(round);
      }
      if (sides.empty() && start == end) {
        // One node at both vertices: the polyline is that point (the samples' distance
        // from it tells whether the edge is short enough for one).
        best.push_back({nodes[static_cast<std::size_t>(start)], nodes[static_cast<std::size_t>(start)]});
        return best;
      }
      if (sides.empty()) {
        // No chain between them: a mesh may drop the side of an edge shorter than its
        // tolerance (ends closer than the mesh's weld, or a side of two faces). The two
        // points stand for the polyline; the edge's samples still have to lie within
        // `near` of one of them, which a longer edge's middle does not.
        for (const int n : {start, end})
          best.push_back({nodes[static_cast<std::size_t>(n)], nodes[static_cast<std::size_t>(n)]});
        return best;
      }
    }
    for (int s : sides) best.push_back(border[static_cast<std::size_t>(s)]);
    return best;
  };
  const polyline_sides pa = along(a), pb = along(b);
  const boxed_polyline pa_boxed = box_polyline(pa), pb_boxed = box_polyline(pb);
  auto widest = [&](const polyline_sides& from, const boxed_polyline& to) {
    double w = 0.0;
    for (const auto& s : from) {
      const point3 mid{(s.first[0] + s.second[0]) / 2, (s.first[1] + s.second[1]) / 2,
                       (s.first[2] + s.second[2]) / 2};
      for (const point3& q : {s.first, s.second, mid}) w = std::max(w, polyline_distance(q, to));
    }
    return w;
  };
  if (pa.empty() || pb.empty()) {
    g.gap = g.missed = 1e300;
    return g;
  }
  g.gap = std::max(widest(pa, pb_boxed), widest(pb, pa_boxed));
  for (const point3& q : samples)
    g.missed = std::max({g.missed, polyline_distance(q, pa_boxed), polyline_distance(q, pb_boxed)});
  auto nearest_point = [](const point3& q, const polyline_sides& sides) {
    double best = 1e300;
    for (const auto& s : sides)
      best = std::min({best, point_distance(q, s.first), point_distance(q, s.second)});
    return best;
  };
  for (const point3& q : {samples.front(), samples.back()})
    g.vertex = std::max({g.vertex, nearest_point(q, pa), nearest_point(q, pb)});
  return g;
}

bool edge_gap_fault(const edge_gap& g, const TopoDS_Edge& e, double tol) {
  const double allowed = tol + BRep_Tool::Tolerance(e);
  return g.gap > allowed || g.missed > allowed || g.vertex > allowed;
}

}  // namespace realmodels

namespace {

using realmodels::edge_gap;
using realmodels::mesh_border;

// Facets with no area: a zero cross product of two sides from the first point, against the
// square of the longest side (a repeated point makes it exactly zero).
int zero_area_facets(const face_facet_data& d) {
  int n = 0;
  for (int f = 0; f < d.nfacets; ++f) {
    const std::vector<int>& l = d.facets[static_cast<std::size_t>(f)].loops;
    if (l.empty() || l[0] < 3 || static_cast<int>(l.size()) < l[0] + 1) continue;
    const int c = l[0];
    const point3 a = meshfix::mesh_point(d, l[1]);
    double cross[3] = {0, 0, 0}, side2 = 0.0;
    for (int k = 1; k + 1 < c; ++k) {
      const point3 p = meshfix::mesh_point(d, l[static_cast<std::size_t>(1 + k)]);
      const point3 q = meshfix::mesh_point(d, l[static_cast<std::size_t>(2 + k)]);
      const double u[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
      const double w[3] = {q[0] - a[0], q[1] - a[1], q[2] - a[2]};
      cross[0] += u[1] * w[2] - u[2] * w[1];
      cross[1] += u[2] * w[0] - u[0] * w[2];
      cross[2] += u[0] * w[1] - u[1] * w[0];
    }
    for (int k = 0; k < c; ++k) {
      const point3 p = meshfix::mesh_point(d, l[static_cast<std::size_t>(1 + k)]);
      const point3 q = meshfix::mesh_point(d, l[static_cast<std::size_t>(1 + (k + 1) % c)]);
      side2 = std::max(side2, (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) +
                                  (p[2] - q[2]) * (p[2] - q[2]));
    }
    if (std::hypot(cross[0], cross[1], cross[2]) <= 1e-12 * side2) ++n;
  }
  return n;
}

// How far the face's edges lie off its surface at the edge point nearest p, the largest over
// the edges within tol of p (0 when none is): a mesh follows an edge, where its neighbour's
// mesh meets it, even where the edge lies off the surface within its own tolerance.
double edge_offset_at(const TopoDS_Face& F, const gp_Pnt& p, double tol,
                      surfdist::surface_distance* sd) {
  double off = 0.0;
  for (TopExp_Explorer ex(F, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge& E = TopoDS::Edge(ex.Current());
    double a, z;
    Handle(Geom_Curve) c = BRep_Tool::Curve(E, a, z);
    if (c.IsNull()) continue;
    GeomAPI_ProjectPointOnCurve pc(p, c, a, z);
    double near = pc.NbPoints() > 0 ? pc.LowerDistance() : 1e300;
    gp_Pnt foot = near < 1e300 ? pc.NearestPoint() : gp_Pnt();
    for (const double t : {a, z})
      if (p.Distance(c->Value(t)) < near) near = p.Distance(c->Value(t)), foot = c->Value(t);
    if (near > tol) continue;
    const double e = sd->distance(foot);
    if (e > off) off = e;
  }
  return off;
}

}  // namespace

namespace realmodels {

// Largest distance of the face's facet centroids and side middles from the face's exact
// surface, the whole of it (surface_distance.h: a box-bounded projection reads points near a
// pole, a seam or the surface's border far), every facet: a sample of them missed the worst
// on very large faces. A facet corner on an edge lies off the surface as far as the edge does
// there (edge_offset_at; 0 for a corner on no edge), and the facet carries that linearly to
// its side middles and centroid: each counts less its corners' mean offset, as the gap check
// allows an edge's tolerance. Only points beyond tol are looked at so.
double mesh_deviation(const TopoDS_Face& F, const face_facet_data& d, double tol) {
  surfdist::surface_distance sd(F);
  sd.check_above = 0.25 * tol;
  double worst = 0.0;
  for (int f = 0; f < d.nfacets; ++f) {
    const std::vector<int>& l = d.facets[static_cast<std::size_t>(f)].loops;
    if (l.empty() || l[0] < 3 || static_cast<int>(l.size()) < l[0] + 1) continue;
    const int c = l[0];
    std::vector<point3> q;
    point3 centre{0, 0, 0};
    for (int k = 0; k < c; ++k) {
      const point3 a = meshfix::mesh_point(d, l[static_cast<std::size_t>(1 + k)]);
      const point3 b = meshfix::mesh_point(d, l[static_cast<std::size_t>(1 + (k + 1) % c)]);
      q.push_back({(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2});
      for (int j = 0; j < 3; ++j) centre[j] += a[j] / c;
    }
    q.push_back(centre);
    std::vector<double> corner_off;  // found when a point of the facet is beyond tol
    for (std::size_t k = 0; k < q.size(); ++k) {
      const gp_Pnt P(q[k][0], q[k][1], q[k][2]);
      double e = sd.distance(P, worst);
      if (e > tol && e > worst) {
        if (corner_off.empty())
          for (int m = 0; m < c; ++m) {
            const point3 a = meshfix::mesh_point(d, l[static_cast<std::size_t>(1 + m)]);
            corner_off.push_back(edge_offset_at(F, gp_Pnt(a[0], a[1], a[2]), tol, &sd));
          }
        double allowed = 0.0;
        if (k + 1 < q.size()) {
          allowed = 0.5 * (corner_off[k] + corner_off[(k + 1) % static_cast<std::size_t>(c)]);
        } else {
          for (const double o : corner_off) allowed += o / c;
        }
        e = std::max(0.0, e - allowed);
      }
      if (e >= 0.0) worst = std::max(worst, e);
    }
  }
  return worst;
}

}  // namespace realmodels

namespace {

// How far a face's facetted area may lie from its exact area: kAreaRel of it, or twice its
// boundary's length x tol, the larger. Facets within tol of a surface cut its curvature
// (a chord of an arc sagging tol shortens it by a third of tol over the radius) and its
// boundary (by up to tol along each edge): a face much larger than tol must keep about its
// area; one narrower than tol may lose most of it.
double area_bound(const TopoDS_Face& F, double exact, double tol) {
  GProp_GProps g;
  BRepGProp::LinearProperties(F, g);
  return std::max(kAreaRel * exact, 2.0 * g.Mass() * tol);
}

}  // namespace

namespace realmodels {

// Largest distance from the whole surface (not bounded by the face) of points inside each
// triangle: its centroid and the points halfway from it to each corner. Each point goes to
// the library's local descent from two starts, the uv the facetting gave the triangle there
// (its corners' uv interpolated) and the nearest point of a grid over the face's uv box
// widened by a tenth; on an analytic surface also to the library's global projection; and
// to the whole-surface measure of surface_distance.h. The nearest foot counts: each is a
// point of the surface. On the helical face of twelve turns the descents found no near foot and
// the grid's nearest point lay a fifth of a turn away, which read a triangle 0.01 off its
// surface as 1.07 x the tolerance (1.9 x at 5e-3).
double triangle_deviation(const TopoDS_Face& F, const face_facet_data& d) {
  Handle(Geom_Surface) S = BRep_Tool::Surface(F);
  double su0, su1, sv0, sv1, u0, u1, v0, v1;
  S->Bounds(su0, su1, sv0, sv1);
  BRepTools::UVBounds(F, u0, u1, v0, v1);
  const double wu = 0.1 * (u1 - u0), wv = 0.1 * (v1 - v0);
  u0 = std::max(su0, u0 - wu), u1 = std::min(su1, u1 + wu);
  v0 = std::max(sv0, v0 - wv), v1 = std::min(sv1, v1 + wv);
  constexpr int n = 40;
  std::vector<gp_Pnt> grid;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) grid.push_back(S->Value(u0 + (u1 - u0) * i / n, v0 + (v1 - v0) * j / n));
  GeomAdaptor_Surface gs(S);
  const bool analytic = gs.GetType() == GeomAbs_Plane || gs.GetType() == GeomAbs_Cylinder ||
                        gs.GetType() == GeomAbs_Cone || gs.GetType() == GeomAbs_Sphere ||
                        gs.GetType() == GeomAbs_Torus;
  Extrema_GenLocateExtPS local(gs, 1e-9, 1e-9);
  GeomAPI_ProjectPointOnSurf pr;
  surfdist::surface_distance whole(F);
  double worst = 0.0;
  for (int f = 0; f < d.nfacets; ++f) {
    const std::vector<int>& l = d.facets[static_cast<std::size_t>(f)].loops;
    if (l.size() < 4 || l[0] != 3) continue;
    gp_XYZ c[3];
    gp_XY w[3];
    for (int k = 0; k < 3; ++k) {
      const std::size_t i = static_cast<std::size_t>(l[static_cast<std::size_t>(1 + k)]);
      c[k] = gp_XYZ(d.points[3 * i], d.points[3 * i + 1], d.points[3 * i + 2]);
      w[k] = gp_XY(d.uv[2 * i], d.uv[2 * i + 1]);
    }
    const gp_XYZ m = (c[0] + c[1] + c[2]) / 3.0;
    const gp_XY mw = (w[0] + w[1] + w[2]) / 3.0;
    for (int k = -1; k < 3; ++k) {
      const gp_Pnt P(k < 0 ? m : (c[k] + m) / 2.0);
      const gp_XY uv = k < 0 ? mw : (w[k] + mw) / 2.0;
      double best = 1e300;
      if (analytic) {
        pr.Init(P, S, su0, su1, sv0, sv1);
        if (pr.NbPoints() > 0) best = pr.LowerDistance();
      }
      local.Perform(P, uv.X(), uv.Y());
      if (local.IsDone()) best = std::min(best, std::sqrt(local.SquareDistance()));
      std::size_t near = 0;
      double near2 = grid[0].SquareDistance(P);
      for (std::size_t g = 1; g < grid.size(); ++g) {
        const double g2 = grid[g].SquareDistance(P);
        if (g2 < near2) near = g, near2 = g2;
      }
      best = std::min(best, grid[near].Distance(P));
      local.Perform(P, u0 + (u1 - u0) * static_cast<double>(near / (n + 1)) / n,
                    v0 + (v1 - v0) * static_cast<double>(near % (n + 1)) / n);
      if (local.IsDone()) best = std::min(best, std::sqrt(local.SquareDistance()));
      if (best > worst) {
        const double e = whole.distance(P, worst);
        if (e >= 0.0) best = std::min(best, e);
      }
      worst = std::max(worst, best);
    }
  }
  return worst;
}

int check_facetting(const TopoDS_Shape& shape, const std::string& name, facet_figures* out,
                    std::string* why_out) {
  const struct {
    const char* file;
  } mc{name.c_str()};
  std::string why;
  install_layer_services();
  owned_block ob;
  occtimport::imported_model m;
  if (occtimport::import_occt_shape(&ob.b, shape, &m, &why) != 0 || m.solids.empty()) {
    if (why_out) *why_out = why.empty() ? "no solid or sheet" : why;
    return -1;
  }
  const double tol = out->facet_rel * sampleparts::vertex_box_size(shape);
  brep_options.surface_facet_tol = tol;
  const bool model_valid = occtbrep::occt_valid(shape);

  const topology_findings before = check_model_topology(&ob.b, m.solids);

  // Facets face by face (the model is only read); the areas of faces that fail are left out
  // on both sides. Then each B-rep solid's volume, which needs every face.
  double area = 0.0, occt_area = 0.0;
  int facetted = 0;
  std::map<int, polyline_sides> borders;  // facetted faces' mesh borders
  std::map<int, std::string> kind_of;
  for (const occtimport::imported_face& F : m.faces) kind_of[F.gco_id] = F.kind;
  int no_area = 0;
  for (const occtimport::imported_face& F : m.faces) {
    const double exact = occt_face_area(F.face);
    if (!model_valid && !(exact > 0.0)) {
      // Its area cannot be checked, nor can it tell whether the face should mesh; but facets
      // of it may hold no more area than its boundary allows a mesh within tol.
      ++no_area;
      face_facet_data d;
      int unfacetted = 0;
      facet_mass_props p;
      const double bound = area_bound(F.face, 0.0, tol);
      if (facet_brep_face(&ob.b, F.gco_id, &d, &unfacetted) == 0 && d.nfacets > 0 &&
          facet_mass_properties({d}, &p) == 0 && p.area > bound) {
        ++out->area_faults;
        std::printf("  %s face %d (%s): facetted area %.6g of a face of no area, beyond the "
                    "bound %.3g\n",
                    mc.file, F.gco_id, F.kind.c_str(), p.area, bound);
      }
      std::printf("  %s face %d (%s): no area by the library (model invalid): only its facets' "
                  "area bound checked\n",
                  mc.file, F.gco_id, F.kind.c_str());
      continue;
    }
    face_facet_data d;
    int unfacetted = 0;
    const int rc = facet_brep_face(&ob.b, F.gco_id, &d, &unfacetted);
    facet_mass_props p;
    facet_mass_properties({d}, &p);
    const bool ok = rc == 0 && unfacetted == 0 && d.nfacets > 0;
    if (ok) {
      borders[F.gco_id] = mesh_border(d);
      const int flat = zero_area_facets(d);
      if (flat > 0)
        std::printf("  %s face %d (%s): %d of %d facets without area\n", mc.file, F.gco_id,
                    F.kind.c_str(), flat, d.nfacets);
      out->zero_area_facets += flat;
      if (out->measure_deviation) out->deviation = std::max(out->deviation, mesh_deviation(F.face, d, tol));
      ++facetted;
      area += p.area;
      occt_area += exact;
    }
    if (ok && exact > 0.0) out->worst_area_rel = std::max(out->worst_area_rel, std::fabs(p.area - exact) / exact);
    const double bound = area_bound(F.face, exact, tol);
    if (ok) out->area_bound += bound;
    if (ok && std::fabs(p.area - exact) > bound) {
      ++out->area_faults;
      std::printf("  %s face %d (%s): facetted area %.6g, library %.6g, beyond the bound %.3g\n",
                  mc.file, F.gco_id, F.kind.c_str(), p.area, exact, bound);
    }
    if (!ok || std::fabs(p.area - exact) > kAreaRel * exact)
      std::printf("  %s face %d (%s): rc %d, %d records unfacetted, %d facets, area %.6g, "
                  "library %.6g\n",
                  mc.file, F.gco_id, F.kind.c_str(), rc, unfacetted, d.nfacets, p.area, exact);
  }
  // Every edge between two facetted faces (seams, one face's, have no border).
  double widest_gap = 0.0;
  int gap_edges = 0, gap_faults = 0;
  for (const auto& [eid, edge] : m.edges) {
    if (!out->measure_gaps) break;
    const auto* e = static_cast<gco::edge*>(ob.b.slots[eid].record);
    if (e->nface != 2 || e->faceid[0] == e->faceid[1]) continue;
    const auto a = borders.find(e->faceid[0]), z = borders.find(e->faceid[1]);
    if (a == borders.end() || z == borders.end()) continue;
    ++gap_edges;
    const double allowed = tol + BRep_Tool::Tolerance(edge);
    const edge_gap g = measure_edge_gap(edge, a->second, z->second, tol);
    widest_gap = std::max({widest_gap, g.gap, g.missed});
    if (edge_gap_fault(g, edge, tol)) {
      if (gap_faults++ < 20)
        std::printf("  %s edge %d (faces %d %s, %d %s): gap %.3g, edge missed by %.3g, vertex off "
                    "%.3g, allowed %.3g\n",
                    mc.file, eid, e->faceid[0], kind_of[e->faceid[0]].c_str(), e->faceid[1],
                    kind_of[e->faceid[1]].c_str(), g.gap, g.missed, g.vertex, allowed);
    }
  }
  std::printf("  %s: %d edges between facetted faces, widest mesh gap %.3g (tol %.3g), %d over\n",
              mc.file, gap_edges, widest_gap, tol, gap_faults);

  double volume = 0.0, occt_vol = 0.0;
  int nsolids = 0, volume_failed = 0;
  for (int s : m.solids) {
    if (ob.b.slots[s].header->type != GCO_BSOLID) continue;
    ++nsolids;
    facet_mass_props p;
    if (facetted_mass_properties(&ob.b, s, &p) == 0)
      volume += p.volume;
    else
      ++volume_failed;
  }
  for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next())
    occt_vol += occtbrep::occt_volume(ex.Current());

  int validated = 0;
  for (int s : m.solids)
    if (validate_solid_faces_block(&ob.b, s) == 0) ++validated;
  const topology_findings after = check_model_topology(&ob.b, m.solids);

  char vol[64] = "-";
  if (nsolids > 0 && volume_failed == 0)
    std::snprintf(vol, sizeof vol, "%.6g / %.6g", volume, occt_vol);
  else if (nsolids > 0)
    std::snprintf(vol, sizeof vol, "- / %.6g", occt_vol);
  if (no_area > 0)
    std::printf("  %s: %d faces with no area by the library left unchecked\n", mc.file, no_area);
  std::printf("| %s | %zu | %d / %d | %d of %zu | %s | %.6g / %.6g | %d of %zu |%s\n",
              mc.file, m.faces.size(), before.faults, after.faults, validated, m.solids.size(),
              vol, area, occt_area, facetted, m.faces.size() - static_cast<std::size_t>(no_area),
              model_valid ? "" : " (library: model invalid)");
  out->faces = static_cast<int>(m.faces.size()) - no_area, out->facetted = facetted;
  out->no_area_faces = no_area;
  out->status_before = before.status, out->faults_before = before.faults;
  out->status_after = after.status, out->faults_after = after.faults;
  out->first_fault = before.first.empty() ? after.first : before.first;
  out->solids = static_cast<int>(m.solids.size()), out->validated = validated;
  out->bsolids = nsolids, out->volume_failed = volume_failed;
  out->volume = volume, out->occt_volume = occt_vol, out->area = area, out->occt_area = occt_area;
  out->gap_edges = gap_edges, out->gap_faults = gap_faults, out->widest_gap = widest_gap;
  out->tol = tol;
  return 0;
}

void expect_face_facetted_within_tolerance(const TopoDS_Face& face, const std::string& name, double rel) {
  freshrun::reset_facet_run();
  facet_figures r;
  r.facet_rel = rel;
  r.measure_deviation = true;
  std::string why;
  ASSERT_EQ(check_facetting(face, name, &r, &why), 0) << why;
  EXPECT_EQ(r.facetted, r.faces);
  EXPECT_LE(r.deviation, r.tol);
  EXPECT_EQ(r.gap_faults, 0) << "widest " << r.widest_gap << " at tol " << r.tol;
  EXPECT_EQ(r.zero_area_facets, 0);
  EXPECT_EQ(r.area_faults, 0);
  EXPECT_NEAR(r.area, r.occt_area, r.area_bound);
}

}  // namespace realmodels
