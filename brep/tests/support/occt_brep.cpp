/*
 * Turns a solid record and the faces, edges and vertices it names into one Open CASCADE shape, and
 * measures, checks and counts such shapes. to_occt_shape walks the shells and calls
 * converter::face for each face; face builds the wires and asks edge and vertex for what they
 * need, and both keep their results by id, so neighbouring faces share the same edges and
 * vertices. An error at any depth is thrown as a failure and becomes a return code only in
 * to_occt_shape. The SameParameter pass comes last, since it needs the pcurves of every face in
 * place. The measuring functions need only a finished shape.
 */
#include "support/occt_brep.h"

#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BSplCLib.hxx>
#include <GProp_GProps.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax1.hxx>
#include <gp_Ax3.hxx>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "brep/check/topology_edit.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/surfaces/surface_eval.h"
#include "platform/parasolid/occt/records.h"

namespace occtbrep {

namespace {

// Open CASCADE (u, v) = m (u, v) + t of ours; sign the sign of det m.
using uv_map = psk_occt_uv_map;

// Thrown by the conversion helpers and caught in to_occt_shape, which hands `why` to its caller;
// the helpers in between need no error paths of their own.
struct failure {
  std::string why;
};

// The header's type is compared before the cast, because the record pointer is untyped. Null means
// no slot, no record or another type, and vertex_before relies on that to skip uses without an
// edge.
template <class T>
T* record_of(gco_block* b, int id, int type) {
  gco_slot* s = gco_slot_at(b, id);
  if (!s || !s->header || !s->record || s->header->type != type) return nullptr;
  return static_cast<T*>(s->record);
}

// 0 for a slot without header or record, which matches neither solid type, so to_occt_shape
// refuses a bad id before it dereferences the slot.
int slot_type(gco_block* b, int id) {
  gco_slot* s = gco_slot_at(b, id);
  return s && s->header && s->record ? s->header->type : 0;
}

// The records' own conversions (platform/parasolid/occt/records.h), failing loudly.
Handle(Geom_Curve) curve_of(int type, const void* rec) {
  Handle(Geom_Curve) c = psk_occt_curve(type, rec);
  if (c.IsNull())
    throw failure{"unsupported curve record of type " + std::to_string(type) +
                  " (conics: arcs and ellipses; strings: one section of two points or more)"};
  return c;
}

// Fills *map together with the surface: the two belong together, as the uv curves and the
// orientations in face() are worked out for this very surface.
Handle(Geom_Surface) surface_of(gco_block* b, int sid, uv_map* map) {
  Handle(Geom_Surface) S = psk_occt_surface(b, sid, map);
  if (S.IsNull()) throw failure{"unsupported surface type " + std::to_string(slot_type(b, sid))};
  return S;
}

Handle(Geom2d_BSplineCurve) curve_2d(const gco::pcurve& pc, const uv_map& m) {
  return psk_occt_uv_curve(pc, m);
}

// The curve moved linearly onto [a, b].
void reparameterise(const Handle(Geom2d_BSplineCurve)& c, double a, double b) {
  // Only the knots move, so the poles and the direction stay as they are: knots 0, 0.5, 1 put onto
  // [2, 6] become 2, 4, 6. A curve that has to run the other way must be reversed separately, as
  // face() does.
  TColStd_Array1OfReal knots(1, c->NbKnots());
  c->Knots(knots);
  BSplCLib::Reparametrize(a, b, knots);
  c->SetKnots(knots);
}

double dist(const gp_Pnt& p, const double* q) {
  return p.Distance(gp_Pnt(q[0], q[1], q[2]));
}

// The state of one conversion. The maps are keyed by entity id and shared by all faces of the
// solid; a converter per face would give each face its own edges and leave every one of them free.
struct converter {
  gco_block* b;
  double tol;
  BRep_Builder B;
  std::map<int, TopoDS_Vertex> vertices;
  std::map<int, TopoDS_Edge> edges;
  // Parameter range of each built edge on the curve it really got, so after a reversal it differs
  // from get_edge_param_range. Filled by edge(), which must run before an entry is read.
  std::map<int, std::pair<double, double>> ranges;

  const gco::vertex& vertex_rec(int id) {
    const auto* v = record_of<gco::vertex>(b, id, GCO_VERTEX);
    if (!v) throw failure{"id " + std::to_string(id) + " is not a vertex"};
    return *v;
  }

  // One TopoDS_Vertex per id. Open CASCADE takes edges as connected when they share the vertex
  // itself, not when two vertices lie at the same point.
  TopoDS_Vertex vertex(int id) {
    auto it = vertices.find(id);
    if (it != vertices.end()) return it->second;
    const gco::vertex& v = vertex_rec(id);
    TopoDS_Vertex V;
    B.MakeVertex(V, gp_Pnt(v.org[0], v.org[1], v.org[2]), tol);
    vertices[id] = V;
    return V;
  }

  // Builds the edge on first request, so that its curve runs from vertid[0] to vertid[1]; face()
  // counts on this direction when it turns the uv curves.
  TopoDS_Edge edge(int id) {
    auto it = edges.find(id);
    if (it != edges.end()) return it->second;
    const auto* e = record_of<gco::edge>(b, id, GCO_EDGE);
    if (!e) throw failure{"id " + std::to_string(id) + " is not an edge"};
    gco_slot* cs = gco_slot_at(b, e->curvid);
    if (!cs || !cs->header || !cs->record) throw failure{"edge without curve"};
    Handle(Geom_Curve) c = curve_of(cs->header->type, cs->record);
    double r[2];
    if (get_edge_param_range(b, id, r) != 0) throw failure{"edge range"};
    const gco::vertex& v0 = vertex_rec(e->vertid[0]);
    const gco::vertex& v1 = vertex_rec(e->vertid[1]);
    // An edge that runs against its curve takes the reversed curve.
    if (e->vertid[0] != e->vertid[1] &&
        dist(c->Value(r[0]), v0.org) > dist(c->Value(r[0]), v1.org)) {
      // Both ends are converted on the old curve and swap places, so the range still ascends: on a
      // B-spline over [0, 10], [2, 5] becomes [5, 8]. An edge with one vertex at both ends never
      // gets here, as distances cannot tell its direction.
      const double a = c->ReversedParameter(r[1]), z = c->ReversedParameter(r[0]);
      c = c->Reversed();
      r[0] = a, r[1] = z;
    }
    TopoDS_Edge E;
    B.MakeEdge(E, c, tol);
    B.Range(E, r[0], r[1]);
    // FORWARD marks the vertex at the start of the range and REVERSED the one at its end; a closed
    // edge gets the same vertex in both roles.
    B.Add(E, vertex(e->vertid[0]).Oriented(TopAbs_FORWARD));
    B.Add(E, vertex(e->vertid[1]).Oriented(TopAbs_REVERSED));
    // The pcurves are fitted to the range only linearly, so equal parameters need not yet give
    // equal points on them and on the 3D curve. The flag says so until the SameParameter pass in
    // to_occt_shape.
    B.SameParameter(E, Standard_False);
    edges[id] = E;
    ranges[id] = {r[0], r[1]};
    return E;
  }

  // The vertex where the loop [first, last] reaches use i from the uses before it.
  int vertex_before(const gco::face& f, int first, int last, int i) {
    // Steps backwards round the loop and skips uses without an edge. Adding n keeps the remainder
    // non-negative: with first = 4, n = 4 and i = 4, k = 1 gives (0 - 1 + 4) % 4 = 3, so j = 7,
    // the loop's last use. The end of the use found depends on its direction.
    const int n = last - first + 1;
    for (int k = 1; k < n; ++k) {
      const int j = first + (i - first - k + n) % n;
      const auto* e = record_of<gco::edge>(b, f.edgeptr[j], GCO_EDGE);
      if (e) return f.direction[j] > 0 ? e->vertid[1] : e->vertid[0];
    }
    throw failure{"loop without edges"};
  }

  // A degenerated edge at V along c2 (the loop's direction) into wire W of face F.
  void add_degenerated(const TopoDS_Face& F, TopoDS_Wire& W, const TopoDS_Vertex& V,
                       const Handle(Geom2d_BSplineCurve)& c2, int sign) {
    // The edge gets no 3D curve, only c2 on this face, and V at both ends. As c2 already runs
    // along the loop, the sign of the map alone decides the orientation in the wire.
    TopoDS_Edge DE;
    B.MakeEdge(DE);
    B.Degenerated(DE, Standard_True);
    B.Add(DE, V.Oriented(TopAbs_FORWARD));
    B.Add(DE, V.Oriented(TopAbs_REVERSED));
    B.UpdateEdge(DE, c2, F, tol);
    B.Range(DE, c2->FirstParameter(), c2->LastParameter());
    B.Add(W, DE.Oriented(sign > 0 ? TopAbs_FORWARD : TopAbs_REVERSED));
  }

  // Builds a face loop by loop. Edges used once get their pcurve at once, while those of seams are
  // collected until all wires are done. Orientations in the wires are relative to the unreversed
  // surface; the side the face shows is settled only at the return.
  TopoDS_Face face(int fid) {
    const auto* f = record_of<gco::face>(b, fid, GCO_FACE);
    if (!f || face_edge_use_count(f) < 0 || !f->edgeptr || !f->direction)
      throw failure{"id " + std::to_string(fid) + " is not a usable face"};
    uv_map map;
    Handle(Geom_Surface) S = surface_of(b, f->surfid, &map);
    TopoDS_Face F;
    B.MakeFace(F, S, tol);
    // Seam edges: the pcurves of their two uses, by wire orientation.
    std::map<int, std::pair<Handle(Geom2d_Curve), Handle(Geom2d_Curve)>> seams;
    // Uses per edge over all loops of the face, counted beforehand because the first use of a seam
    // must already be known as one.
    std::map<int, int> count;
    const int nuses = face_edge_use_count(f);
    for (int i = 0; i < nuses; ++i)
      if (f->edgeptr[i] > 0) ++count[f->edgeptr[i]];
    // The uses of all loops lie in one array: nedges of {4, 3} gives uses 0 to 3 to the first loop
    // and 4 to 6 to the second.
    int first = 0;
    for (int d = 0; d < f->ndom; ++d) {
      const int last = first + f->nedges[d] - 1;
      TopoDS_Wire W;
      B.MakeWire(W);
      // The uv curves of the loop, each along its use, in Open CASCADE's parameters.
      std::vector<Handle(Geom2d_BSplineCurve)> uv;
      for (int i = first; i <= last; ++i) {
        // A negative entry is a loop that is a single vertex, which is refused; 0 is a use without
        // edge geometry and becomes a degenerated edge below.
        if (f->edgeptr[i] < 0) throw failure{"vertex loop"};
        if (!f->edgecurve || !f->edgecurve[i]) throw failure{"use without uv curve"};
        uv.push_back(curve_2d(*f->edgecurve[i], map));
      }
      for (int i = first; i <= last; ++i) {
        const int eid = f->edgeptr[i];
        Handle(Geom2d_BSplineCurve) c2 = uv[i - first];
        // Read before c2 may be reversed in place below, so this is the end in the direction of
        // the loop.
        const gp_Pnt2d uv_end = c2->EndPoint();
        if (eid == 0) {
          // Our uv curve runs along the loop: so does the degenerated edge.
          add_degenerated(F, W, vertex(vertex_before(*f, first, last, i)), c2, map.sign);
        } else {
          const TopoDS_Edge E = edge(eid);
          const int dir = f->direction[i] > 0 ? 1 : -1;
          // A pcurve has to run along its edge, not along the use, so a backward use turns it
          // round.
          if (dir < 0) c2->Reverse();
          // ranges[eid] was filled by the edge() call above; looked up earlier, it would be a new
          // entry of zeros.
          reparameterise(c2, ranges[eid].first, ranges[eid].second);
          // A backward use under a mirroring map comes out forward: -1 x -1 = 1.
          const int ori = dir * map.sign;
          if (count[eid] == 2) {
            // Open CASCADE picks between a seam's two pcurves by the edge's orientation: the first
            // serves the forward use, the second the reversed one.
            auto& s = seams[eid];
            (ori > 0 ? s.first : s.second) = c2;
          } else if (count[eid] == 1) {
            B.UpdateEdge(E, c2, F, tol);
          } else {
            throw failure{"edge used more than twice by one face"};
          }
          B.Add(W, E.Oriented(ori > 0 ? TopAbs_FORWARD : TopAbs_REVERSED));
        }
        // A loop may pass a pole at a vertex without a use of its own: the uv curves leave
        // a gap along the pole line, where Open CASCADE wants a degenerated edge.
        const gp_Pnt2d uv_next = uv[(i - first + 1) % uv.size()]->StartPoint();
        // Null after a use without an edge, so the search for a pole is made only behind real
        // edges.
        const auto* e = record_of<gco::edge>(b, eid, GCO_EDGE);
        if (e && uv_end.Distance(uv_next) > 1e-7) {
          const gco::vertex& v = vertex_rec(f->direction[i] > 0 ? e->vertid[1] : e->vertid[0]);
          const gp_Pnt2d mid((uv_end.XY() + uv_next.XY()) / 2);
          // The end, the middle and the start of the gap must all lie at the vertex, so a gap
          // whose ends meet in space while its middle strays is not taken for a pole.
          const double gap = std::max({dist(S->Value(uv_end.X(), uv_end.Y()), v.org),
                                       dist(S->Value(mid.X(), mid.Y()), v.org),
                                       dist(S->Value(uv_next.X(), uv_next.Y()), v.org)});
          // Along a pole line the surface stays at one point however far (u, v) moves; a
          // small uv gap left by sewing within a tolerance moves it with (u, v).
          const gp_Pnt p_end = S->Value(uv_end.X(), uv_end.Y());
          const gp_Pnt p_mid = S->Value(mid.X(), mid.Y());
          const gp_Pnt p_next = S->Value(uv_next.X(), uv_next.Y());
          const double spread = std::max(p_end.Distance(p_mid), p_mid.Distance(p_next));
          // The spread is judged against the length of the uv gap: a turn of 6.28 round a pole may
          // move the point by up to 0.00628, but a sewing gap of 0.001 on a plane moves it 0.0005
          // per half, far over its limit of 0.000001.
          if (gap < 10 * tol && spread < 1e-3 * uv_end.Distance(uv_next)) {
            // A straight uv line as a degree-1 B-spline: two poles, with both end knots doubled so
            // that it starts and ends on them.
            TColgp_Array1OfPnt2d poles(1, 2);
            poles.SetValue(1, uv_end);
            poles.SetValue(2, uv_next);
            TColStd_Array1OfReal knots(1, 2);
            knots.SetValue(1, 0.0);
            knots.SetValue(2, 1.0);
            TColStd_Array1OfInteger mults(1, 2);
            mults.Init(2);
            add_degenerated(F, W, vertex(f->direction[i] > 0 ? e->vertid[1] : e->vertid[0]),
                            new Geom2d_BSplineCurve(poles, knots, mults, 1), map.sign);
          }
        }
      }
      W.Closed(BRep_Tool::IsClosed(W));
      B.Add(F, W);
      first = last + 1;
    }
    // A seam's pcurves have to be given as a pair, since a second single curve on the same face
    // would replace the first. A missing one means that both uses had the same orientation and
    // filled the same place.
    for (auto& [eid, s] : seams) {
      if (s.first.IsNull() || s.second.IsNull())
        throw failure{"seam edge " + std::to_string(eid) + " used twice in one sense"};
      B.UpdateEdge(edges[eid], s.first, s.second, F, tol);
    }
    // Turns the face as a whole, with its wires and pcurves left as built: dirn 1 with sign -1
    // reverses it, dirn -1 with sign -1 does not.
    return f->dirn * map.sign > 0 ? F : TopoDS::Face(F.Reversed());
  }
};

}  // namespace

// Both exception types end here as -1. *shape is assigned only after the last step that can throw,
// which is what keeps it untouched on failure.
int to_occt_shape(gco_block* block, int solid_id, double tol, TopoDS_Shape* shape,
                  std::string* why) {
  try {
    const int type = slot_type(block, solid_id);
    if (type != GCO_BSOLID && type != GCO_OSOLID) throw failure{"not a B-rep or open solid"};
    const auto* sol = static_cast<const gco::bsolid*>(gco_slot_at(block, solid_id)->record);
    if (bsolid_face_count(sol) < 0) throw failure{"broken face counts"};
    converter cv{block, std::max(tol, 1e-7), BRep_Builder(), {}, {}, {}};
    std::vector<TopoDS_Shell> shells;
    // Runs on across the shells, because faceid is one flat list: with nfaces of {6, 2} the second
    // shell takes entries 6 and 7.
    int pos = 0;
    for (int sh = 0; sh < sol->nshells; ++sh) {
      TopoDS_Shell Sh;
      cv.B.MakeShell(Sh);
      for (int k = 0; k < sol->nfaces[sh]; ++k) cv.B.Add(Sh, cv.face(sol->faceid[pos++]));
      shells.push_back(Sh);
    }
    TopoDS_Shape result;
    if (type == GCO_BSOLID) {
      TopoDS_Solid So;
      cv.B.MakeSolid(So);
      for (TopoDS_Shell& Sh : shells) {
        Sh.Closed(Standard_True);
        cv.B.Add(So, Sh);
      }
      result = So;
    } else if (shells.size() == 1) {
      result = shells[0];
    } else {
      TopoDS_Compound C;
      cv.B.MakeCompound(C);
      for (const TopoDS_Shell& Sh : shells) cv.B.Add(C, Sh);
      result = C;
    }
    // SameParameter may widen edge tolerances; UpdateTolerances then raises those of the vertices
    // to match, as a vertex may not be tighter than its edges. The order matters.
    BRepLib::SameParameter(result, cv.tol, Standard_True);
    BRepLib::UpdateTolerances(result);
    *shape = result;
    return 0;
  } catch (const failure& f) {
    if (why) *why = f.why;
    return -1;
  } catch (const Standard_Failure& f) {
    if (why) *why = std::string("Open CASCADE: ") + f.GetMessageString();
    return -1;
  }
}

namespace {

// The library's adaptive integration over a surface of linear extrusion of a B-spline is
// wrong (a prism of a closed spline: side area 3 % low, volume 11 % high; the fixed rule is
// off too), while the shape's exact B-spline form integrates right: such shapes are
// measured on that form.
TopoDS_Shape integrable(const TopoDS_Shape& shape) {
  // One face on an extrusion is enough to convert the whole shape; otherwise the shape itself
  // comes back.
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
    Handle(Geom_Surface) s = BRep_Tool::Surface(TopoDS::Face(ex.Current()));
    while (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)) s = t->BasisSurface();
    while (auto o = Handle(Geom_OffsetSurface)::DownCast(s)) s = o->BasisSurface();
    if (Handle(Geom_SurfaceOfLinearExtrusion)::DownCast(s))
      return BRepBuilderAPI_NurbsConvert(shape, Standard_True).Shape();
  }
  return shape;
}

}  // namespace

double occt_volume(const TopoDS_Shape& shape) {
  // The adaptive integration: the fixed Gauss rule is not exact on rational patches.
  GProp_GProps props;
  BRepGProp::VolumeProperties(integrable(shape), props, 1e-9);
  return props.Mass();
}

// 0 for a shape without edges. The explorer meets a shared edge once per face, which does not
// alter a maximum.
double occt_max_edge_tolerance(const TopoDS_Shape& shape) {
  double t = 0.0;
  for (TopExp_Explorer ex(shape, TopAbs_EDGE); ex.More(); ex.Next())
    t = std::max(t, BRep_Tool::Tolerance(TopoDS::Edge(ex.Current())));
  return t;
}

bool occt_valid(const TopoDS_Shape& shape) {
  BRepCheck_Analyzer an(shape);
  return an.IsValid();
}

// The maps compare shapes without their orientation, so an edge or vertex reached from two faces
// counts once.
occt_counts occt_count_topology(const TopoDS_Shape& shape) {
  occt_counts c;
  TopTools_IndexedMapOfShape faces, vertices;
  TopExp::MapShapes(shape, TopAbs_FACE, faces);
  TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
  c.faces = faces.Extent();
  c.vertices = vertices.Extent();
  // One ancestor entry per use, so a seam lists its face twice.
  TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
  TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edge_faces);
  for (int i = 1; i <= edge_faces.Extent(); ++i) {
    if (BRep_Tool::Degenerated(TopoDS::Edge(edge_faces.FindKey(i)))) {
      ++c.degenerated;
      continue;
    }
    ++c.edges;
    // An edge between two faces has two entries, a seam two of the same face, an open rim one. An
    // edge outside any face has an empty list and counts as free too.
    if (edge_faces(i).Extent() < 2) ++c.free_edges;
  }
  return c;
}

double occt_area(const TopoDS_Shape& shape) {
  GProp_GProps props;
  BRepGProp::SurfaceProperties(integrable(shape), props, 1e-9);
  return props.Mass();
}

// The multiplicities add up to 4 + 1 + 4 = 9, the 5 poles plus degree 3 plus 1, and the fourfold
// end knots make the curve start and end on its outer poles. The first two poles share z = 0, so
// it leaves the axis at a right angle and a revolved bottom has no tip.
Handle(Geom_BSplineCurve) vase_profile_curve() {
  TColgp_Array1OfPnt poles(1, 5);
  poles.SetValue(1, gp_Pnt(0, 0, 0));
  poles.SetValue(2, gp_Pnt(6, 0, 0));
  poles.SetValue(3, gp_Pnt(9, 0, 6));
  poles.SetValue(4, gp_Pnt(3, 0, 12));
  poles.SetValue(5, gp_Pnt(5, 0, 18));
  TColStd_Array1OfReal knots(1, 3);
  knots.SetValue(1, 0), knots.SetValue(2, 0.5), knots.SetValue(3, 1);
  TColStd_Array1OfInteger mults(1, 3);
  mults.SetValue(1, 4), mults.SetValue(2, 1), mults.SetValue(3, 4);
  return new Geom_BSplineCurve(poles, knots, mults, 3);
}

}  // namespace occtbrep
