/*
 * Parses the dump into a tree of regions, shells, faces, loops and coedges, and rebuilds single
 * faces from it. The tree holds curves and surfaces as ordinals, which geometry looks up in a list
 * of nurbs records, so tree and list must come from the same dump. occt_face makes edges from the
 * UV curves, joins them into one wire per loop, orients each wire by the sign of loop_area, and
 * adds the 3D curves last.
 */
#include "support/jt_dump_topology.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Wire.hxx>
#include <cstdlib>
#include <map>
#include <sstream>

namespace jttopo {
namespace {

// Gives the number after " #", so "UVCurve #12" yields 12, or -1 when the head is not in the line.
int ordinal_after(const std::string& line, const std::string& head) {
  const size_t at = line.find(head + " #");
  if (at == std::string::npos) return -1;
  return std::atoi(line.c_str() + at + head.size() + 2);
}

// Reads the first creation or setter argument, not the ordinal: "Face #3 (41)" gives 41. Without a
// parenthesis the result is 0.
int first_arg(const std::string& line) {
  const size_t a = line.find('(');
  return a == std::string::npos ? 0 : std::atoi(line.c_str() + a + 1);
}

bool starts(const std::string& t, const char* p) { return t.rfind(p, 0) == 0; }

// Twice the signed area of the loop's UV polygon (20 samples a curve).
double loop_area(const loop& l, const std::vector<jtdump::nurbs>& all) {
  std::vector<gp_Pnt2d> pts;
  for (const coedge& c : l.coedges) {
    const jtdump::nurbs* n = geometry(all, c.uv);
    if (!n) continue;
    Handle(Geom2d_BSplineCurve) g = jtdump::occt_uv_curve(*n);
    // The samples stop at 19/20 of the range, because the end point is the start of the next
    // curve. This relies on the coedges following each other head to tail.
    for (int i = 0; i < 20; ++i)
      pts.push_back(g->Value(g->FirstParameter() + (g->LastParameter() - g->FirstParameter()) * i / 20.0));
  }
  // Shoelace sum, closed from the last point to the first: a counter-clockwise unit square gives
  // 2, a clockwise one -2.
  double a = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const gp_Pnt2d& p = pts[i];
    const gp_Pnt2d& q = pts[(i + 1) % pts.size()];
    a += p.X() * q.Y() - q.X() * p.Y();
  }
  return a;
}

}  // namespace

// The pointer refers into `all` and is valid only while that vector is left unchanged.
const jtdump::nurbs* geometry(const std::vector<jtdump::nurbs>& all, int ordinal) {
  for (const auto& n : all)
    if (n.ordinal == ordinal) return &n;
  return nullptr;
}

std::vector<region> regions_of(const std::string& dump) {
  std::vector<region> out;
  std::istringstream in(dump);
  std::string line;
  // The entity that the next lines describe. Indentation is dropped, so nesting follows from the
  // order of lines, and new data goes to the last element at each level.
  enum { none, in_face, in_loop, in_coedge, in_edge } at = none;
  while (std::getline(in, line)) {
    const std::string t = line.substr(line.find_first_not_of(' ') == std::string::npos ? 0 : line.find_first_not_of(' '));
    if (starts(t, "Region #")) {
      out.emplace_back();
      at = none;
    } else if (starts(t, "Shell #") && !out.empty()) {
      out.back().shells.emplace_back();
    } else if (starts(t, "Face #") && !out.empty() && !out.back().shells.empty()) {
      face f;
      f.id = first_arg(t);
      out.back().shells.back().faces.push_back(f);
      at = in_face;
    } else if (starts(t, "Loop #") && at != none) {
      // Any state but none will do, since a further loop comes after the coedges and edges of the
      // one before.
      out.back().shells.back().faces.back().loops.emplace_back();
      at = in_loop;
    } else if (starts(t, "Coedge #") && at != none) {
      out.back().shells.back().faces.back().loops.back().coedges.emplace_back();
      at = in_coedge;
    } else if (starts(t, "Edge #") && at != none) {
      out.back().shells.back().faces.back().loops.back().coedges.back().edge_id = first_arg(t);
      at = in_edge;
    } else if (starts(t, "XYZCurve #") && at == in_edge) {
      // A line that refers back to a curve "shown above" still carries its ordinal, so both uses
      // of an edge find the same record.
      out.back().shells.back().faces.back().loops.back().coedges.back().xyz = ordinal_after(t, "XYZCurve");
    } else if (starts(t, "UVCurve #") && at != none) {
      out.back().shells.back().faces.back().loops.back().coedges.back().uv = ordinal_after(t, "UVCurve");
    } else if (starts(t, "NURBSSurface #") && at == in_face) {
      out.back().shells.back().faces.back().surface = ordinal_after(t, "NURBSSurface");
    } else if (t == ".reverse()" && at == in_face) {
      face& f = out.back().shells.back().faces.back();
      // Toggled, not set, so two reversals cancel out.
      f.reversed = !f.reversed;
    } else if (starts(t, ".setType(") && at == in_loop) {
      out.back().shells.back().faces.back().loops.back().type = first_arg(t);
    } else if (starts(t, ".setSense(") && at == in_coedge) {
      out.back().shells.back().faces.back().loops.back().coedges.back().sense = first_arg(t);
    } else if (!starts(t, ".") && !starts(t, "Face") && !starts(t, "Loop") && !starts(t, "Coedge") &&
               !starts(t, "Edge") && !starts(t, "XYZCurve") && !starts(t, "UVCurve") && !starts(t, "NURBSSurface")) {
      // An unknown entity closes the current one, so that its setters are not taken for those of a
      // face, loop or coedge. Material is let through because face data may follow it.
      at = starts(t, "Material") ? at : none;
    }
  }
  return out;
}

// `why` may be null, and `out` is written only on success. Neither the reversal flag nor the
// coedge senses are read here.
bool occt_face(const face& f, const std::vector<jtdump::nurbs>& all, TopoDS_Face* out, std::string* why) {
  const jtdump::nurbs* sn = geometry(all, f.surface);
  if (!sn) {
    if (why) *why = "no surface";
    return false;
  }
  Handle(Geom_BSplineSurface) s = jtdump::occt_surface(*sn);
  const double tol = 1e-7;
  BRep_Builder bb;
  TopoDS_Face face;
  bb.MakeFace(face, s, tol);
  // One edge per JT edge id within the face; a seam's second use adds its curve to it.
  for (const loop& l : f.loops) {
    // A seam: two uses of one edge id whose XYZ curves hold the same points (pieces of a
    // split edge may share their id).
    std::map<int, int> uses;
    std::map<int, std::vector<double>> shape;
    for (const coedge& c : l.coedges) {
      const jtdump::nurbs* x = geometry(all, c.xyz);
      const std::vector<double> pts = x ? x->points : std::vector<double>{};
      // The first use stores the points; a later use with other points is counted back out. Edge
      // id 7 used twice with equal points ends at 2, a seam; with different points it ends at 1,
      // two separate edges.
      if (!uses[c.edge_id]++) {
        shape[c.edge_id] = pts;
      } else if (pts != shape[c.edge_id]) {
        --uses[c.edge_id];
      }
    }
    std::map<int, TopoDS_Edge> made;
    std::map<int, Handle(Geom2d_Curve)> firsts;
    BRepBuilderAPI_MakeWire mw;
    std::vector<TopoDS_Edge> order;
    for (const coedge& c : l.coedges) {
      const jtdump::nurbs* un = geometry(all, c.uv);
      if (!un) {
        if (why) *why = "coedge without uv curve";
        return false;
      }
      Handle(Geom2d_BSplineCurve) g = jtdump::occt_uv_curve(*un);
      const bool seam = c.edge_id > 0 && uses[c.edge_id] == 2;
      if (seam && made.count(c.edge_id)) {
        TopoDS_Edge e = made[c.edge_id];
        Handle(Geom2d_Curve) back = g->Reversed();
        // Both UV curves of an edge must run in the edge's own direction, hence the reversed
        // second curve and the reversed edge in the wire. The copy shares its underlying shape
        // with the edge already in `order`, so that one gains the second curve too.
        bb.UpdateEdge(e, firsts[c.edge_id], back, face, tol);
        order.push_back(TopoDS::Edge(e.Reversed()));
        continue;
      }
      BRepBuilderAPI_MakeEdge me(g, s);
      if (!me.IsDone()) {
        if (why) *why = "edge refused";
        return false;
      }
      TopoDS_Edge e = me.Edge();
      if (seam) {
        made[c.edge_id] = e;
        firsts[c.edge_id] = g;
      }
      order.push_back(e);
    }
    // Added in loop order, because MakeWire takes an edge only if it connects to the wire built so
    // far.
    for (const TopoDS_Edge& e : order) mw.Add(e);
    if (!mw.IsDone()) {
      if (why) *why = "wire refused";
      return false;
    }
    TopoDS_Wire w = mw.Wire();
    const bool ccw = loop_area(l, all) > 0;
    const bool outer = l.type == 1;
    // Type 1 loops must run counter-clockwise and all others clockwise: a hole whose area comes
    // out as +2 is reversed.
    if (ccw != outer) w.Reverse();
    bb.Add(face, w);
  }
  // The edges were made from UV curves alone, so their 3D curves must be built before
  // SameParameter can compare the two.
  BRepLib::BuildCurves3d(face);
  BRepLib::SameParameter(face, tol);
  *out = face;
  return true;
}

}  // namespace jttopo
