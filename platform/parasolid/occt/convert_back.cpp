// Open CASCADE shapes back as new stand-in bodies (see convert.h).

#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <map>

#include "platform/parasolid/check/check.h"
#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/occt/convert.h"
#include "platform/parasolid/tokens.h"
#include "platform/parasolid/topo/topo.h"

namespace {

// Turns Open CASCADE millimetres into kernel metres. It scales points, poles, radii and
// tolerances; directions, angles, weights and knots are passed on unscaled.
constexpr double kM = 1.0 / PSK_MM_PER_M;

// Thrown from inside to_body with a store code or PSK_ERR_UNSUPPORTED, and caught only in
// psk_occt_to_bodies, which removes what was made so far. The helpers therefore need no clean-up
// of their own.
struct failure {
  int code;
};

void push_point(std::vector<double>* r, const gp_Pnt& p) {
  r->push_back(p.X() * kM);
  r->push_back(p.Y() * kM);
  r->push_back(p.Z() * kM);
}
void push_dir(std::vector<double>* r, const gp_Dir& d) {
  r->push_back(d.X());
  r->push_back(d.Y());
  r->push_back(d.Z());
}

// The kernel definition of a B-surface (full knot vectors, u fastest, metres).
void bsurface_def(const Handle(Geom_BSplineSurface)& in, std::vector<int>* ints,
                  std::vector<double>* reals) {
  // Works on a copy because SetUNotPeriodic and SetVNotPeriodic change the surface in place, and
  // the handle passed in may still be in use by the shape being converted.
  Handle(Geom_BSplineSurface) s = Handle(Geom_BSplineSurface)::DownCast(in->Copy());
  // Must come before the pole counts are read: opening a periodic surface changes its poles and
  // knots, and the knot arrays below are sized for the non-periodic case.
  if (s->IsUPeriodic()) s->SetUNotPeriodic();
  if (s->IsVPeriodic()) s->SetVNotPeriodic();
  // Being rational in one direction is enough to give every pole a weight, so all poles have the
  // same number of reals, four instead of three.
  const bool rational = s->IsURational() || s->IsVRational();
  const int nu = s->NbUPoles(), nv = s->NbVPoles();
  *ints = {rational ? 4 : 3, s->UDegree() + 1, s->VDegree() + 1, nu, nv};
  // The u index runs innermost. With nu = 2 and nv = 3 the poles go out as (1,1), (2,1), (1,2),
  // (2,2), (1,3), (2,3).
  for (int j = 1; j <= nv; ++j)
    for (int i = 1; i <= nu; ++i) {
      // Pole gives plain coordinates, not multiplied by the weight. The weight follows as a
      // separate, unscaled real.
      push_point(reals, s->Pole(i, j));
      if (rational) reals->push_back(s->Weight(i, j));
    }
  // A full knot vector repeats each knot by its multiplicity and holds poles + degree + 1 values:
  // 4 poles of degree 3 need 8. UKnotSequence and VKnotSequence need arrays of exactly this
  // length.
  TColStd_Array1OfReal us(1, nu + s->UDegree() + 1), vs(1, nv + s->VDegree() + 1);
  s->UKnotSequence(us);
  s->VKnotSequence(vs);
  for (int i = us.Lower(); i <= us.Upper(); ++i) reals->push_back(us(i));
  for (int i = vs.Lower(); i <= vs.Upper(); ++i) reals->push_back(vs(i));
}

// Curve counterpart of bsurface_def, with the same copy, the same opening of periodic input before
// counting, and the same layout: poles (each followed by its weight when rational), then the full
// knot vector. A plain cubic with 4 poles gives ints {3, 4, 4} and 12 + 8 reals.
void bcurve_def(const Handle(Geom_BSplineCurve)& in, std::vector<int>* ints,
                std::vector<double>* reals) {
  Handle(Geom_BSplineCurve) c = Handle(Geom_BSplineCurve)::DownCast(in->Copy());
  if (c->IsPeriodic()) c->SetNotPeriodic();
  const bool rational = c->IsRational();
  const int n = c->NbPoles();
  *ints = {rational ? 4 : 3, c->Degree() + 1, n};
  for (int i = 1; i <= n; ++i) {
    push_point(reals, c->Pole(i));
    if (rational) reals->push_back(c->Weight(i));
  }
  TColStd_Array1OfReal seq(1, n + c->Degree() + 1);
  c->KnotSequence(seq);
  for (int i = seq.Lower(); i <= seq.Upper(); ++i) reals->push_back(seq(i));
}

// A new kernel surface for an Open CASCADE one (millimetres): analytic where a type fits,
// else a B-surface. [out] tag. 0 or the store's code.
int new_surface(Handle(Geom_Surface) S, int* tag) {
  // Trims can be nested, so they are peeled off until a basis surface is left. The trim bounds are
  // dropped.
  while (S->IsKind(STANDARD_TYPE(Geom_RectangularTrimmedSurface)))
    S = Handle(Geom_RectangularTrimmedSurface)::DownCast(S)->BasisSurface();
  std::vector<int> ints;
  std::vector<double> r;
  int type = PSK_SURF_BSPLINE;
  // Only location and axis are passed on, not the X direction or the handedness of the Open
  // CASCADE frame. The new surface's normal may thus point the other way, which is why body()
  // measures the face sense with psk_occt_same_side instead of assuming it.
  if (auto p = Handle(Geom_Plane)::DownCast(S)) {
    type = PSK_SURF_PLANE;
    push_point(&r, p->Location());
    push_dir(&r, p->Position().Direction());
  } else if (auto c = Handle(Geom_CylindricalSurface)::DownCast(S)) {
    type = PSK_SURF_CYLINDER;
    push_point(&r, c->Location());
    push_dir(&r, c->Position().Direction());
    r.push_back(c->Radius() * kM);
  } else if (auto k = Handle(Geom_ConicalSurface)::DownCast(S)) {
    // The kernel's cone narrows along its axis for a positive angle.
    type = PSK_SURF_CONE;
    // RefRadius is the radius in the plane through Location, so the two must be passed as a pair.
    push_point(&r, k->Location());
    push_dir(&r, k->Position().Direction());
    r.push_back(k->RefRadius() * kM);
    // Open CASCADE's radius grows along the axis for a positive semi-angle, hence the sign change:
    // 0.3 rad is passed as -0.3.
    r.push_back(-k->SemiAngle());
  } else if (auto s = Handle(Geom_SphericalSurface)::DownCast(S)) {
    type = PSK_SURF_SPHERE;
    push_point(&r, s->Location());
    r.push_back(s->Radius() * kM);
  } else if (auto t = Handle(Geom_ToroidalSurface)::DownCast(S)) {
    type = PSK_SURF_TORUS;
    push_point(&r, t->Location());
    push_dir(&r, t->Position().Direction());
    r.push_back(t->MajorRadius() * kM);
    r.push_back(t->MinorRadius() * kM);
  } else {
    // Surfaces that are already B-splines skip the conversion. A Standard_Failure raised by
    // GeomConvert is not handled here; it travels up to psk_occt_to_bodies and becomes
    // PSK_ERR_UNSUPPORTED.
    Handle(Geom_BSplineSurface) b = Handle(Geom_BSplineSurface)::DownCast(S);
    if (b.IsNull()) b = GeomConvert::SurfaceToBSplineSurface(S);
    bsurface_def(b, &ints, &r);
  }
  // The caller has to add the tag to new_tags, as surface_of does, or undo() would leave the
  // surface behind.
  return psk_geom_create(PSK_CLASS_SURFACE, type, ints, r, {}, tag);
}

// Works like new_surface, and the caller likewise records the tag. Circles and ellipses also pass
// their X direction, because that is where Open CASCADE's parameter starts; for an ellipse it is
// the major axis.
int new_curve(Handle(Geom_Curve) C, int* tag) {
  while (C->IsKind(STANDARD_TYPE(Geom_TrimmedCurve)))
    C = Handle(Geom_TrimmedCurve)::DownCast(C)->BasisCurve();
  std::vector<int> ints;
  std::vector<double> r;
  int type = PSK_CURVE_BSPLINE;
  if (auto l = Handle(Geom_Line)::DownCast(C)) {
    type = PSK_CURVE_LINE;
    push_point(&r, l->Position().Location());
    push_dir(&r, l->Position().Direction());
  } else if (auto c = Handle(Geom_Circle)::DownCast(C)) {
    type = PSK_CURVE_CIRCLE;
    push_point(&r, c->Location());
    push_dir(&r, c->Position().Direction());
    r.push_back(c->Radius() * kM);
    push_dir(&r, c->Position().XDirection());
  } else if (auto e = Handle(Geom_Ellipse)::DownCast(C)) {
    type = PSK_CURVE_ELLIPSE;
    push_point(&r, e->Location());
    push_dir(&r, e->Position().Direction());
    r.push_back(e->MajorRadius() * kM);
    push_dir(&r, e->Position().XDirection());
    // The minor radius goes last, after the axis direction, so the ellipse's reals are not simply
    // the circle's with one radius inserted beside the other.
    r.push_back(e->MinorRadius() * kM);
  } else {
    Handle(Geom_BSplineCurve) b = Handle(Geom_BSplineCurve)::DownCast(C);
    if (b.IsNull()) b = GeomConvert::CurveToBSplineCurve(C);
    bcurve_def(b, &ints, &r);
  }
  return psk_geom_create(PSK_CLASS_CURVE, type, ints, r, {}, tag);
}

// A face waiting to be made. A source of INT_MAX means no source face was found, which sorts such
// faces after those that have one; the centroid (millimetres) only breaks ties.
struct face_item {
  TopoDS_Face face;  // as oriented in its shell
  int shell = 0;     // index into the body's shells
  int source = INT_MAX;
  std::array<double, 3> centroid{};
};

// One future body, fully measured before any entity is made. Wires, lone vertices and bodies made
// wholly of new faces keep key INT_MAX and so come last, in the order they were met.
struct body_item {
  TopoDS_Shape shape;
  int type = 0;
  std::vector<TopoDS_Shape> shells;  // solids and sheets: shells (or lone faces)
  std::vector<face_item> faces;
  int key = INT_MAX;  // smallest source-face tag
};

// State of one conversion. origins() must run first, since item_of, vertex and edge look up
// sources through it; then item_of for each shape, body for each item in sorted order, and
// copy_attributes once all targets exist. The made map is shared by all bodies of the call and
// ties edges and vertices together.
struct to_body {
  const psk_occt_source& src;
  // Both shape maps compare shapes without regard to orientation, so a forward and a reversed use
  // of an edge find the same entry.
  TopTools_DataMapOfShapeInteger origin;  // result sub-shape -> lowest source tag
  TopTools_DataMapOfShapeInteger made;    // result sub-shape -> new entity tag
  std::vector<int> new_tags;              // every entity made, for undoing on a failure
  std::vector<std::pair<int, int>> copies;  // (new entity, source entity) for attributes

  // 0 stands for no source. The tag may belong to another class of entity than the shape, so
  // callers check cls before treating it as a source of their own kind.
  int source_of(const TopoDS_Shape& s) const {
    return origin.IsBound(s) ? origin.Find(s) : 0;
  }

  // Topology and attributes are made through here so that undo() knows about them. Geometry tags
  // are added to new_tags by hand where they are made.
  int make(int cls) {
    int t = psk_new(cls);
    new_tags.push_back(t);
    return t;
  }

  // Fills origin from the converted source shapes and the history. The lowest tag wins whatever
  // the visiting order: if faces 12 and 15 were merged into one, that face gets 12.
  void origins(const Handle(BRepTools_History)& history) {
    auto keep_lowest = [&](const TopoDS_Shape& s, int tag) {
      if (!origin.IsBound(s)) {
        origin.Bind(s, tag);
      } else if (tag < origin.Find(s)) {
        origin.ChangeFind(s) = tag;
      }
    };
    for (int i = 1; i <= src.shapes.Extent(); ++i) {
      const TopoDS_Shape& s = src.shapes(i);
      const int tag = src.shape_tags[(size_t)i - 1];
      // Without a history, only sub-shapes that pass unchanged into the result can be traced, by
      // being the same shape.
      if (history.IsNull()) {
        keep_lowest(s, tag);
        continue;
      }
      // A shape that was not removed also stands for itself, which covers sub-shapes the operation
      // left alone and which have no Modified entry.
      if (!history->IsRemoved(s)) keep_lowest(s, tag);
      for (TopTools_ListOfShape::Iterator it(history->Modified(s)); it.More(); it.Next())
        keep_lowest(it.Value(), tag);
      // Generated shapes can be of another kind than their source, as when an edge yields a face.
      // That is how a face can carry an edge's tag in origin.
      for (TopTools_ListOfShape::Iterator it(history->Generated(s)); it.More(); it.Next())
        keep_lowest(it.Value(), tag);
    }
  }

  // Flattens nested compounds into single shapes. The iterator applies each parent's location and
  // orientation to its children, so nothing is lost with the wrapper. The solids of a compsolid
  // become separate bodies.
  static void collect(const TopoDS_Shape& s, std::vector<TopoDS_Shape>* items) {
    if (s.ShapeType() == TopAbs_COMPOUND || s.ShapeType() == TopAbs_COMPSOLID) {
      for (TopoDS_Iterator it(s); it.More(); it.Next()) collect(it.Value(), items);
    } else {
      items->push_back(s);
    }
  }

  body_item item_of(const TopoDS_Shape& s) {
    body_item b;
    b.shape = s;
    switch (s.ShapeType()) {
      case TopAbs_SOLID:
        b.type = PSK_BODY_SOLID;
        for (TopoDS_Iterator it(s); it.More(); it.Next())
          if (it.Value().ShapeType() == TopAbs_SHELL) b.shells.push_back(it.Value());
        break;
      case TopAbs_SHELL:
      case TopAbs_FACE:
        b.type = PSK_BODY_SHEET;
        // A lone face stands in as its own shell: the explorer below, started on a face, returns
        // that face itself.
        b.shells.push_back(s);
        break;
      case TopAbs_WIRE:
      case TopAbs_EDGE:
        b.type = PSK_BODY_WIRE;
        break;
      default:
        b.type = PSK_BODY_MINIMUM;
        break;
    }
    for (size_t k = 0; k < b.shells.size(); ++k) {
      // A face that occurs twice in one shell is taken once, with the orientation met first. The
      // map is renewed for each shell, so a face shared by two shells counts in both.
      TopTools_IndexedMapOfShape seen;
      for (TopExp_Explorer ex(b.shells[k], TopAbs_FACE); ex.More(); ex.Next()) {
        if (seen.Contains(ex.Current())) continue;
        seen.Add(ex.Current());
        face_item f;
        f.face = TopoDS::Face(ex.Current());
        f.shell = (int)k;
        const int s0 = source_of(f.face);
        if (s0 && psk_get(s0) && psk_get(s0)->cls == PSK_CLASS_FACE) f.source = s0;
        GProp_GProps props;
        BRepGProp::SurfaceProperties(f.face, props);
        const gp_Pnt c = props.CentreOfMass();
        f.centroid = {c.X(), c.Y(), c.Z()};
        b.key = std::min(b.key, f.source);
        b.faces.push_back(f);
      }
    }
    // Orders faces by source tag, then by centroid x, y, z. If source face 12 was cut in two with
    // centroids at x = 5 and x = 9, the piece at 5 comes first. Tags then do not hang on the order
    // in which Open CASCADE lists the faces.
    std::stable_sort(b.faces.begin(), b.faces.end(), [](const face_item& x, const face_item& y) {
      if (x.source != y.source) return x.source < y.source;
      return x.centroid < y.centroid;
    });
    return b;
  }

  // The first call for a vertex makes it and fixes its body and owner; later calls return the same
  // tag and ignore those arguments. Edges that share an Open CASCADE vertex thus meet at one
  // kernel vertex.
  int vertex(const TopoDS_Vertex& V, int body, int owner) {
    if (made.IsBound(V)) return made.Find(V);
    const int t = make(PSK_CLASS_VERTEX);
    made.Bind(V, t);
    const gp_Pnt p = BRep_Tool::Pnt(V);
    const double pm[3] = {p.X() * kM, p.Y() * kM, p.Z() * kM};
    const int s = source_of(V);
    int point = 0;
    const psk_entity* sv = s ? psk_get(s) : nullptr;
    if (sv && sv->cls == PSK_CLASS_VERTEX && sv->geom) {
      // The source's point is kept only when all three coordinates match exactly. A vertex that
      // moved, by however little, gets a new point.
      double q[3];
      if (psk_point_coords(sv->geom, q) == 0 && q[0] == pm[0] && q[1] == pm[1] && q[2] == pm[2])
        point = sv->geom;
    }
    if (!point)
      if (int err = psk_make_point(pm, &point)) throw failure{err};
    // Records the point only if it was made here. Listing the source vertex's own point would let
    // undo() delete geometry that still belongs to the source body.
    if (point != (sv ? sv->geom : 0)) new_tags.push_back(point);
    psk_entity* e = psk_modify(t);
    e->body = body;
    e->owner = owner;
    e->geom = point;
    e->tolerance = tolerance(BRep_Tool::Tolerance(V), sv);
    // Attributes only from a source vertex (a vertex cut out of a face takes none of its).
    if (sv && sv->cls == PSK_CLASS_VERTEX) copies.emplace_back(t, s);
    return t;
  }

  // Kernel tolerance (metres; 0 = the session precision) of an Open CASCADE one.
  static double tolerance(double tol_mm, const psk_entity* source) {
    const double t = tol_mm * kM;
    // A source tolerance of 0 means the session precision, so the comparison uses whichever is
    // larger.
    const double was = source ? std::max(source->tolerance, PSK_SESSION_PRECISION) : 0.0;
    // An unchanged or smaller tolerance returns the source's value exactly, and the 0.1% margin
    // absorbs rounding between millimetres and metres. With a source at 2e-5 m, above the session
    // precision, 0.02 mm is within 2.002e-5 and gives back 2e-5.
    if (source && t <= was * 1.001) return source->tolerance;
    // A tolerance that grew, or has no source, is stored only when clearly above the session
    // precision; otherwise 0 is stored.
    return t > PSK_SESSION_PRECISION * 1.001 ? t : 0.0;
  }

  int edge(const TopoDS_Edge& E0, int body, int owner) {
    // Vertices and curve are read in the forward direction, so link[0] is the start of the curve
    // whichever use of the edge is met first. Direction of use is kept on the fins instead.
    const TopoDS_Edge E = TopoDS::Edge(E0.Oriented(TopAbs_FORWARD));
    if (made.IsBound(E)) return made.Find(E);
    const int t = make(PSK_CLASS_EDGE);
    made.Bind(E, t);
    TopLoc_Location loc;
    double f, l;
    Handle(Geom_Curve) C = BRep_Tool::Curve(E, loc, f, l);
    if (C.IsNull()) {
      // An edge may carry only curves in its faces' parameter space. The 3D curve built here is
      // stored in the edge itself, which the caller's shape shares.
      BRepLib::BuildCurve3d(E);
      C = BRep_Tool::Curve(E, loc, f, l);
    }
    if (C.IsNull()) throw failure{PSK_ERR_UNSUPPORTED};
    // The lookup below goes by handle address and the source map holds basis curves, so trims must
    // come off first. The range f, l is not kept; the vertices mark the ends.
    while (C->IsKind(STANDARD_TYPE(Geom_TrimmedCurve)))
      C = Handle(Geom_TrimmedCurve)::DownCast(C)->BasisCurve();
    int curve = 0;
    // Reuse needs an identity location: the same handle under a location lies elsewhere in space.
    // A reused curve stays out of new_tags so that undo() leaves it alone.
    if (loc.IsIdentity() && src.geom.count(C.get())) {
      curve = src.geom.at(C.get());
    } else {
      if (!loc.IsIdentity()) C = Handle(Geom_Curve)::DownCast(C->Transformed(loc.Transformation()));
      if (int err = new_curve(C, &curve)) throw failure{err};
      new_tags.push_back(curve);
    }
    const int s = source_of(E);
    const psk_entity* se = s ? psk_get(s) : nullptr;
    if (se && se->cls != PSK_CLASS_EDGE) se = nullptr;
    // Vertices of an edge get owner 0, unlike lone vertices, which a shell owns. On a closed edge
    // both calls return the same tag, so link[0] equals link[1].
    const int v0 = vertex(TopExp::FirstVertex(E), body, 0);
    const int v1 = vertex(TopExp::LastVertex(E), body, 0);
    psk_entity* e = psk_modify(t);
    e->body = body;
    e->owner = owner;
    e->geom = curve;
    e->link[0] = v0;
    e->link[1] = v1;
    e->tolerance = tolerance(BRep_Tool::Tolerance(E), se);
    if (se) copies.emplace_back(t, s);
    return t;
  }

  // Follows the same reuse rule as edge(): basis handle, known address and identity location, else
  // a new surface with the location applied. New surfaces are not cached, so two faces on one
  // unknown handle each get their own.
  int surface_of(const TopoDS_Face& F) {
    TopLoc_Location loc;
    Handle(Geom_Surface) S = BRep_Tool::Surface(F, loc);
    while (S->IsKind(STANDARD_TYPE(Geom_RectangularTrimmedSurface)))
      S = Handle(Geom_RectangularTrimmedSurface)::DownCast(S)->BasisSurface();
    if (loc.IsIdentity() && src.geom.count(S.get())) return src.geom.at(S.get());
    if (!loc.IsIdentity()) S = Handle(Geom_Surface)::DownCast(S->Transformed(loc.Transformation()));
    int tag = 0;
    if (int err = new_surface(S, &tag)) throw failure{err};
    new_tags.push_back(tag);
    return tag;
  }

  int body(const body_item& b) {
    const int body = make(PSK_CLASS_BODY);
    const int region = make(PSK_CLASS_REGION);
    psk_modify(region)->body = body;
    psk_modify(region)->owner = body;
    psk_modify(body)->kids = {region};
    psk_modify(body)->type = b.type;
    std::vector<int> shells;
    // Wire and minimum bodies have no shells in the item but still need one to own their edges or
    // vertex.
    const size_t nshells = std::max<size_t>(b.shells.size(), 1);
    for (size_t k = 0; k < nshells; ++k) {
      const int sh = make(PSK_CLASS_SHELL);
      psk_modify(sh)->body = body;
      psk_modify(sh)->owner = region;
      shells.push_back(sh);
    }
    psk_modify(region)->kids = shells;
    std::vector<int> faces;
    // All faces are made before any loop, so the sorted order of b.faces alone settles which face
    // is made first. The shell's kids follow the same order.
    for (const face_item& f : b.faces) {
      const int t = make(PSK_CLASS_FACE);
      faces.push_back(t);
      if (!made.IsBound(f.face)) made.Bind(f.face, t);
      psk_entity* e = psk_modify(t);
      e->body = body;
      e->owner = shells[(size_t)f.shell];
      psk_modify(shells[(size_t)f.shell])->kids.push_back(t);
      if (f.source != INT_MAX) copies.emplace_back(t, f.source);
    }
    // Fins are gathered per edge and attached after the walk, since an edge's fins come from
    // different faces. The ordered maps keep the result independent of shape addresses.
    std::map<int, std::vector<int>> fwd, back;  // edge -> fins
    for (size_t i = 0; i < b.faces.size(); ++i) {
      const TopoDS_Face& F = b.faces[i].face;
      const int ft = faces[i];
      const int surface = surface_of(F);
      // Passing sense 1 compares the surface's natural normal with the face's outward one, so the
      // answer is directly the sense to store. -1 means no probe gave a clear answer, and the
      // whole conversion stops.
      const int same = psk_occt_same_side(F, surface, 1);
      if (same < 0) throw failure{PSK_ERR_UNSUPPORTED};
      psk_modify(ft)->geom = surface;
      psk_modify(ft)->sense = same;
      std::vector<int> loops;
      for (TopoDS_Iterator it(F); it.More(); it.Next()) {
        if (it.Value().ShapeType() != TopAbs_WIRE) continue;
        const int loop = make(PSK_CLASS_LOOP);
        psk_modify(loop)->body = body;
        psk_modify(loop)->owner = ft;
        loops.push_back(loop);
        std::vector<int> fins;
        // Walks the edges in connected order, not storage order, because the fins of a loop must
        // chain. The face is given so that its parameter space can settle which edge comes next.
        for (BRepTools_WireExplorer wex(TopoDS::Wire(it.Value()), F); wex.More(); wex.Next()) {
          const TopoDS_Edge& E = wex.Current();
          if (BRep_Tool::Degenerated(E)) continue;
          const int fin = make(PSK_CLASS_FIN);
          const int et = edge(E, body, 0);
          psk_entity* fe = psk_modify(fin);
          fe->body = body;
          fe->owner = loop;
          fe->link[0] = et;
          // A seam edge occurs twice in its loop, once each way, and edge() returns one tag for
          // both. It thus gets one fin in fwd and one in back.
          fe->sense = E.Orientation() == TopAbs_REVERSED ? 0 : 1;
          (fe->sense ? fwd : back)[et].push_back(fin);
          fins.push_back(fin);
        }
        if (fins.empty()) {
          // A loop of degenerated edges only: its vertex.
          TopExp_Explorer vx(it.Value(), TopAbs_VERTEX);
          if (vx.More()) psk_modify(loop)->link[0] = vertex(TopoDS::Vertex(vx.Current()), body, 0);
        }
        psk_modify(loop)->kids = fins;
      }
      psk_modify(ft)->kids = loops;
    }
    for (auto& [et, fins] : fwd) {
      psk_entity* e = psk_modify(et);
      e->kids = fins;
    }
    // Appended after the forward fins, so an edge between two faces ends with kids {forward fin,
    // reversed fin}.
    for (auto& [et, fins] : back) {
      psk_entity* e = psk_modify(et);
      e->kids.insert(e->kids.end(), fins.begin(), fins.end());
    }
    // Wire edges and lone vertices outside faces.
    TopTools_IndexedMapOfShape in_faces;
    // Sub-shapes of the faces are already handled. For a wire or minimum body the map starts
    // empty, so the loops below pick up everything.
    for (const face_item& f : b.faces) TopExp::MapShapes(f.face, in_faces);
    for (TopExp_Explorer ex(b.shape, TopAbs_EDGE); ex.More(); ex.Next()) {
      if (in_faces.Contains(ex.Current()) || BRep_Tool::Degenerated(TopoDS::Edge(ex.Current())))
        continue;
      const TopoDS_Edge E = TopoDS::Edge(ex.Current().Oriented(TopAbs_FORWARD));
      if (made.IsBound(E)) continue;
      const int et = edge(E, body, shells[0]);
      psk_modify(shells[0])->kids.push_back(et);
      in_faces.Add(E);
      // Adds the edge's end vertices too, or the next loop would look at them again as possible
      // lone vertices.
      TopExp::MapShapes(E, in_faces);
    }
    for (TopExp_Explorer ex(b.shape, TopAbs_VERTEX); ex.More(); ex.Next()) {
      if (in_faces.Contains(ex.Current()) || made.IsBound(ex.Current())) continue;
      const int vt = vertex(TopoDS::Vertex(ex.Current()), body, shells[0]);
      psk_modify(shells[0])->kids.push_back(vt);
    }
    psk_set_body_type(body, b.type);
    // Runs once the body is linked up. A single problem fails the whole call, including bodies
    // finished earlier.
    if (!psk_topology_problems(body).empty()) throw failure{PSK_ERR_UNSUPPORTED};
    // Faces are sorted by source, so the first one holds the lowest tag, and its body supplies the
    // body attributes. A body with no source face copies none.
    if (!b.faces.empty() && b.faces[0].source != INT_MAX) {
      const psk_entity* sf = psk_get(b.faces[0].source);
      if (sf && sf->body) copies.emplace_back(body, sf->body);
    }
    return body;
  }

  // Gives each target its own copies. When face 12 was split, both pieces are paired with 12 and
  // each receives the full set.
  void copy_attributes() {
    for (auto& [to, from] : copies) {
      const psk_entity* s = psk_get(from);
      if (!s) continue;
      // The list, and each attribute below, is copied by value before new entities are made, so
      // the loop does not rely on pointers into the store staying valid.
      const std::vector<int> attribs = s->attribs;
      for (int a : attribs) {
        const psk_entity* src_a = psk_get(a);
        if (!src_a) continue;
        const psk_entity copy = *src_a;
        const int t = make(PSK_CLASS_ATTRIBUTE);
        psk_entity* na = psk_modify(t);
        na->owner = to;
        // A target whose own body field is 0 is taken as the body itself.
        na->body = psk_get(to)->body ? psk_get(to)->body : to;
        na->link[0] = copy.link[0];
        na->ints = copy.ints;
        na->reals = copy.reals;
        na->strings = copy.strings;
        psk_modify(to)->attribs.push_back(t);
      }
    }
  }

  // Removes in reverse order of making, so later entities go before the earlier ones they refer
  // to. The psk_get test skips tags that are already gone.
  void undo() {
    for (auto it = new_tags.rbegin(); it != new_tags.rend(); ++it)
      if (psk_get(*it)) psk_remove(*it);
  }
};

}  // namespace

int psk_occt_to_bodies(const TopoDS_Shape& shape, const psk_occt_source& src,
                       const Handle(BRepTools_History)& history, std::vector<int>* bodies,
                       TopTools_DataMapOfShapeInteger* made) {
  to_body tb{src, {}, {}, {}, {}};
  bodies->clear();
  try {
    tb.origins(history);
    std::vector<TopoDS_Shape> items;
    // A null shape is no error: it gives an empty list and returns 0.
    if (!shape.IsNull()) to_body::collect(shape, &items);
    std::vector<body_item> list;
    for (const TopoDS_Shape& s : items) list.push_back(tb.item_of(s));
    // Sorting happens before the first body is made, so the keys decide the order of tags. Equal
    // keys keep the order of the input shape.
    std::stable_sort(list.begin(), list.end(),
                     [](const body_item& a, const body_item& b) { return a.key < b.key; });
    for (const body_item& b : list) bodies->push_back(tb.body(b));
    tb.copy_attributes();
    // Filled in only on success, so the caller's map never holds tags that undo() removed.
    if (made) *made = tb.made;
    return 0;
  } catch (const failure& f) {
    tb.undo();
    bodies->clear();
    // A failure carrying code 0 must not read as success, so it is reported as
    // PSK_ERR_UNSUPPORTED.
    return f.code ? f.code : PSK_ERR_UNSUPPORTED;
  } catch (const Standard_Failure&) {
    tb.undo();
    bodies->clear();
    return PSK_ERR_UNSUPPORTED;
  }
}

int psk_occt_same_side(const TopoDS_Shape& face, int surface, int sense) {
  try {
    const TopoDS_Face F = TopoDS::Face(face);
    double u0, u1, v0, v1;
    BRepTools::UVBounds(F, u0, u1, v0, v1);
    const Handle(Geom_Surface) S = BRep_Tool::Surface(F);
    // Fractions of the face's uv box, tried in turn until one gives a clear answer. For u in 0..10
    // and v in 0..4 the first probe is (5, 2) and the second (3.7, 1.64). The loops are not
    // consulted, so a probe may fall in a hole; only surface normals are compared.
    static const double fr[5][2] = {{0.5, 0.5}, {0.37, 0.41}, {0.73, 0.29}, {0.21, 0.83}, {0.6, 0.1}};
    for (const auto& f : fr) {
      gp_Pnt P;
      gp_Vec du, dv;
      S->D1(u0 + (u1 - u0) * f[0], v0 + (v1 - v0) * f[1], P, du, dv);
      gp_Vec n = du.Crossed(dv);
      // At a pole or other degenerate point the derivatives give no normal, so the next probe is
      // tried.
      if (n.Magnitude() < 1e-12) continue;
      n.Normalize();
      if (F.Orientation() == TopAbs_REVERSED) n.Reverse();
      const double p[3] = {P.X() * kM, P.Y() * kM, P.Z() * kM};
      double uv[2], foot[3], d, nk[3];
      // The two surfaces may have different parameters, so the kernel's uv is found by projecting
      // the point in metres. A failed projection or evaluation only skips this probe.
      if (psk_surface_project(surface, p, uv, foot, &d) ||
          psk_surface_eval(surface, uv[0], uv[1], nullptr, nullptr, nullptr, nk))
        continue;
      double dot = n.X() * nk[0] + n.Y() * nk[1] + n.Z() * nk[2];
      if (!sense) dot = -dot;
      // Normals at the same point should be nearly parallel. More than 60 degrees away from that
      // is taken as unclear. A dot of 0.98 returns 1 and -0.98 returns 0; with sense 0 the two
      // swap.
      if (std::fabs(dot) < 0.5) continue;
      return dot > 0 ? 1 : 0;
    }
  } catch (const Standard_Failure&) {
  }
  // Reached when no probe was clear or Open CASCADE raised an exception, for instance because the
  // shape is not a face.
  return -1;
}
