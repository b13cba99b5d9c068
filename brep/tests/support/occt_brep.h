#pragma once
// Test oracle: a GCO B-rep solid (type 26) or open solid (27) as an Open CASCADE shape, for
// the validity (BRepCheck_Analyzer) and mass-property checks of the brep tests. Test targets
// only.
//
// Vertices become vertices, edges edges on their 3D curves over get_edge_param_range (conic:
// its circle or ellipse, string: a degree-1 B-spline on the segment-index parameter, pcurve:
// its B-spline), uses without edge geometry degenerated edges at the vertex where their loop
// meets them (as does a loop's pass along a pole line at a vertex: a gap between two uv
// curves whose surface points all lie at that vertex), faces faces on their surfaces (plane,
// psurface, srevolution of a conic, string or NURBS generator, cylinder, cone, sphere,
// torus) with one wire per loop and the uses' uv curves as pcurves. The parameter maps: a
// plane's (u, v) becomes coordinates in its own frame; a cylinder, cone, sphere, torus or
// srevolution's (u, v) is Open CASCADE's (v, u); a psurface's is kept. Open CASCADE wants
// every wire counter-clockwise on its surface and the face reversed where its normal is the
// surface's opposite: our loops run counter-clockwise in our (u, v) and dirn tells the side,
// so a use's edge is reversed in its wire when direction x (sign of the map) is negative and
// a face when dirn x (sign of the map) is. Pcurves are reparameterised linearly onto the
// edge's range, then BRepLib::SameParameter settles them and the tolerances.

#include <string>

#include <Geom_BSplineCurve.hxx>
#include <TopoDS_Shape.hxx>

#include "gco/block.h"

namespace occtbrep {

// [out] *shape: a solid of the shells of a type 26 solid; for type 27 the shell (a
// compound of shells when there are several). tol: tolerance given to vertices, edges and
// faces before SameParameter (at least 1e-7). Returns 0; -1 with the reason in *why (may
// be null) when an entity cannot be converted (unsupported surface or curve, a use without
// uv curve, a vertex loop, a broken id); *shape is then untouched.
int to_occt_shape(gco_block* block, int solid_id, double tol, TopoDS_Shape* shape,
                  std::string* why = nullptr);

// Volume of the shape (BRepGProp::VolumeProperties, adaptive to a relative 1e-9; on the
// shape's B-spline form when a face lies on a surface of linear extrusion); negative when it
// is inside out.
double occt_volume(const TopoDS_Shape& shape);
// Largest edge tolerance: SameParameter widens an edge's tolerance to cover its pcurves'
// distance from its 3D curve, so this shows how well they agree.
double occt_max_edge_tolerance(const TopoDS_Shape& shape);
// BRepCheck_Analyzer's verdict.
bool occt_valid(const TopoDS_Shape& shape);

// Distinct sub-shapes of a shape: faces, edges other than degenerated ones, degenerated
// edges, vertices, and free edges (non-degenerated edges that only one face uses; a seam's
// two uses in its face count as two).
struct occt_counts {
  int faces = 0, edges = 0, degenerated = 0, vertices = 0, free_edges = 0;
};
occt_counts occt_count_topology(const TopoDS_Shape& shape);
// Area of the shape's faces (BRepGProp::SurfaceProperties, adaptive to a relative 1e-9; on
// the B-spline form as occt_volume).
double occt_area(const TopoDS_Shape& shape);

// A vase's profile: a cubic B-spline in the xz plane from the axis at z = 0 out and up to
// (5, 0, 18), with one inner knot.
Handle(Geom_BSplineCurve) vase_profile_curve();

}  // namespace occtbrep
