#pragma once
// Test input only: Open CASCADE models (.brep, .step/.stp, .iges/.igs) as GCO blocks of
// B-rep solids and sheets, so that the B-rep routines can be run on real parts. Linked by
// tests and benchmarks; the product reads none of these formats.
//
// What is made: a vertex per OCCT vertex, an edge per edge with its 3D curve over the
// edge's range (line: a two-point string; circle and ellipse: conics; anything else a
// kind 'n' pcurve, clamped at the ends of its range) naming the face of each of its uses
// (a seam edge its face twice), a use without edge geometry (0) per degenerated edge, and
// a face per face on its surface with one loop per wire, the outer wire first. Surfaces:
// plane, cylinder, cone, sphere and torus as the analytic records, a surface of revolution
// as an srevolution, of linear extrusion as a tcylinder, B-spline and Bezier surfaces as
// psurfaces clamped at their bounds (a periodic one unrolled over one period from the
// face's start when the face runs past the period's end); offset and other surfaces as
// psurfaces of their B-spline form. Uv curves are NOT imported: the faces come without them.
//
// Parameter maps (ours from Open CASCADE's (U, V)): plane, psurface, tcylinder: (U, V);
// cylinder, cone, sphere, torus: (V, U), or (V, -U) when the surface's frame is
// left-handed (ours is built right-handed on the same axis and x direction); srevolution:
// (V, U). Two kinds of face lie where our records do not reach and get a record of their own: a
// cone face past the apex (radius R + V sin a < 0) the same cone seen from there, axis and
// x direction turned round, origin on the axis at the face's middle Vm: (Vm - V, -U); a
// face on the inner part of a self-crossing torus (R < r, R + r cos V < 0) the torus of
// major radius -R with the x direction turned round: (pi - V, U) (U negated as above for
// a left-handed frame). Our loops run counter-clockwise in our (u, v): a wire is taken in
// order when the map keeps orientation and backwards (every use reversed) when it flips
// it. dirn is the sign of the OCCT face normal against our surface's du x dv.

#include <map>
#include <string>
#include <vector>

#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include "gco/block.h"

namespace occtimport {

// One imported face: its gco id, the OCCT face (as found in the shape) and the kind of
// OCCT surface it was made from ("plane", "cylinder", ..., "bspline", "revolution",
// "extrusion", "offset", "other").
struct imported_face {
  int gco_id = -1;
  TopoDS_Face face;
  std::string kind;
};

struct imported_model {
  std::vector<int> solids;  // gco ids of the B-rep solids (26) and sheets (27)
  std::vector<imported_face> faces;
  std::map<int, TopoDS_Edge> edges;  // gco edge id to its OCCT edge (forward)
};

// Reads the file by its extension (.brep; .step, .stp; .iges, .igs; case ignored).
// [out] *shape. Returns 0; -1 with the reason in *why (may be null), *shape untouched.
int read_occt_file(const std::string& path, TopoDS_Shape* shape, std::string* why = nullptr);

// Appends the shape's solids (type 26; one without faces as a solid of no shells), its
// shells outside solids and its faces outside shells (type 27, one sheet per shell, one for
// all loose faces) to the block. Shells without faces are left out. Slots get
// headers of mode 600 and slot id 100 + gco id. [out] *model (appended to). Returns 0; -1
// with the reason in *why when a face cannot be converted (what was appended before
// stays in the block).
int import_occt_shape(gco_block* block, const TopoDS_Shape& shape, imported_model* model,
                      std::string* why = nullptr);

// Triangles of the triangulations the shape's faces hold (after a mesher ran on it).
int occt_triangle_count(const TopoDS_Shape& shape);

}  // namespace occtimport
