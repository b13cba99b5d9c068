#pragma once
// Stand-in bodies as Open CASCADE shapes (millimetres) and shapes back as new stand-in
// bodies. Names Open CASCADE types: included only by platform/parasolid/occt/*.cpp.
//
// To a shape: surfaces and curves from the geometry store's derived records (records.h),
// kernel uv and curve parameters mapped affinely (geom/surface_internal.h); vertices and
// edges take their SETLEN tolerances (at least the session precision); pcurves come from
// the fins' SP-curves or ShapeFix_Edge::FixAddPCurve; faces whose surface closes or has a
// pole get their seams and natural bounds from ShapeFix_Face; BRepLib::SameParameter last.
// Each face is reversed where its sense is against the Open CASCADE surface normal.
//
// Back: a shape becomes new bodies. Geometry a conversion made (the same handle, no
// location) keeps its tag; other geometry becomes new kernel definitions (analytic where a
// type fits, else B-spline by GeomConvert). Tags are given in this order: bodies by their
// smallest source-face tag, faces by source face tag then centroid, then the rest as met
// walking the faces (loops, fins, edges, vertices). Attributes follow the history: a
// result copies those of its source entity (the lowest source tag when several merged).
// Degenerated edges are left out (the loop still chains at the pole vertex); seams stay.

#include <BRepTools_History.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include <map>
#include <utility>
#include <vector>

// Kernel (u, v) -> Open CASCADE (U, V) = m (u, v) + t; kernel t -> a t + b on curves.
struct psk_occt_uv {
  double m[2][2] = {{1, 0}, {0, 1}};
  double t[2] = {0, 0};
};
struct psk_occt_param {
  double a = 1.0, b = 0.0;
};

// What the conversions to shapes made, for the way back. Lookups only: nothing here is
// iterated but the indexed map.
struct psk_occt_source {
  // Curve and surface handles (kept alive by the maps below) -> geometry tag.
  std::map<const Standard_Transient*, int> geom;
  TopTools_DataMapOfShapeInteger tags;     // sub-shapes (any orientation) -> entity tag
  TopTools_IndexedMapOfShape shapes;       // every converted sub-shape, in making order
  std::vector<int> shape_tags;             // tag of shapes(i + 1)
  // Conversions made, by geometry tag (so that shared geometry stays one handle).
  std::map<int, std::pair<Handle(Geom_Surface), psk_occt_uv>> surfaces;
  std::map<int, std::pair<Handle(Geom_Curve), psk_occt_param>> curves;
  std::vector<Handle(Standard_Transient)> kept;  // handles the healing made for kept geometry
};

// Surface of geometry tag `surface` (millimetres) and its kernel uv map; the surface
// handle is recorded in src (may be null). 0 or a code (9003 for a type not converted).
int psk_occt_surface_of(int surface, psk_occt_source* src, Handle(Geom_Surface)* s,
                        psk_occt_uv* map);
// Curve of geometry tag `curve` (a 3D curve; trimmed curves give their basis) and its
// parameter map. 0 or a code.
int psk_occt_curve_of(int curve, psk_occt_source* src, Handle(Geom_Curve)* c,
                      psk_occt_param* map);

// Body, or list of bodies in one compound, as a shape: a solid per solid body, a shell (a
// compound of shells) per sheet, a wire per wire body, a vertex per minimum body.
// 0, 9001/9002 for a bad tag, 9003 for geometry that cannot be converted or a shape
// Open CASCADE refuses.
int psk_occt_from_body(int body, psk_occt_source* src, TopoDS_Shape* shape);
int psk_occt_from_bodies(const std::vector<int>& bodies, psk_occt_source* src,
                         TopoDS_Shape* shape);

// New bodies from a shape (solids -> solid bodies, shells and faces outside solids -> a
// sheet body per shell, free wires and edges -> wire bodies, free vertices -> minimum
// bodies), in tag order. history may be null. 0 or a code; nothing is made on a code.
// made (may be null) gets the tag made for each sub-shape of the result.
int psk_occt_to_bodies(const TopoDS_Shape& shape, const psk_occt_source& src,
                       const Handle(BRepTools_History)& history, std::vector<int>* bodies,
                       TopTools_DataMapOfShapeInteger* made = nullptr);

// Kernel normal of a face (its sense applied) against the Open CASCADE face's normal
// (orientation applied) at a point inside: 1 same side, 0 opposite, -1 unknown.
int psk_occt_same_side(const TopoDS_Shape& face, int surface, int sense);
