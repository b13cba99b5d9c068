#pragma once
// GCO B-rep solids (type 26) and open solids (27) as REZUR solids (91) with their faces
// (92), the faces' surfaces, the edges' curves, the edges (93) and the vertices (94). The
// C4X ids are assigned before anything is written, so that records point at records that
// follow them. Face by face (split_brep): every face a one-face solid of its own.
//
// Every face, surface, edge, curve and vertex id a solid names is checked (slot, record,
// type) before it is used; a solid naming a missing or wrong entity fails with -1 and an
// error line.

#include <vector>

#include "gco/records/face.h"
#include "gco/records/pcurve.h"

struct gco_block;

namespace rezur_write {

// Face extents: per loop its (u, v) box (u min, v min, u max, v max), and the face's
// bounding sphere (centre x, y, z, radius).
struct face_extents {
  std::vector<double> loops;
  double sphere[4] = {0.0, 0.0, 0.0, 0.0};
};

// Surface kinds of the face record.
constexpr int kFaceKindPlane = 1, kFaceKindTcyl = 2, kFaceKindSrev = 3, kFaceKindBezier = 4,
              kFaceKindBspline = 5, kFaceKindNurbs = 9;

// Samples taken along a use's (u, v) curve for the extents: 4n for a rational curve of n
// points, 2n for n of 4 or more, else 8.
int face_use_sample_count(const gco::pcurve* pc);

// Loop boxes from samples of the uses' (u, v) curves (widened at interior extremes of u
// and v), and the sphere round the samples' points on the face's surface (0.55 times the
// box diagonal). Uses without a curve and samples that cannot be evaluated are passed over.
void calc_face_extents_4x(gco_block* block, const gco::face* face, face_extents* out);

// The surface of a face by its type (plane 1, tcylinder 2, srevolution 3, psurface 'z' 4,
// 's' 5, 'n' 9). A plane's rectangle is the first loop box, widened on each side by the
// larger of 0.001 / units_factor and 0.001 of its span unless widen is 0. [out] *kind,
// *c4x_id. 0; -1 for a psurface of another kind, or (with "Unsupported surface type as base
// for face\n" and "Type %d\n") for another surface type, or when the writer fails.
int dw_face_surface_4x(int surface_id, gco_block* block, int count, const face_extents& ext,
                       int widen, int* kind, int* c4x_id);

// The face record. use_c4x: per edge use the C4X id of its edge (0 for a use without one).
// solid_c4x above 0 gives the owning-solid link. Each use's (u, v) curve: an untrimmed one
// gets its first and last knot as its trim extents (the trim flag stays). 0, or -1 (also
// for a use without a curve or knots).
int dw_face_4x(int face_id, gco_block* block, int count, int kind, int surface_c4x,
               const face_extents& ext, const std::vector<int>& use_c4x, int solid_c4x,
               int* c4x_id);

// The solid record: header, sphere, the faces per shell, the geometry list (curves then
// surfaces), the mass properties when the solid carries them. faces: C4X ids in face-list
// order. 0 or -1.
int dw_brep_4x(gco_block* block, int count, int solid_id, const std::vector<int>& face_c4x,
               const std::vector<int>& geometry_c4x, int* c4x_id);

// The face's surface-check points (attributes 241103) to the COPS data file: "%d, %d, %d"
// (surface, point count, solid), then one "   %20.10f, %20.10f, %20.10f" line per point.
// Nothing without points or without an open file. 0.
int dw_face_check_points_4x(gco_block* block, int face_id, int surface_c4x, int solid_c4x);

// Entry writer of types 26 and 27. 0, or -1 at the first failure (records written stay;
// the writer main rolls them back).
int WR_brep_4x(int solid_id, gco_block* block, int count, int* c4x_id);

// Face by face: each face of the solid whose slot is in use as a one-face solid. A failing
// face is reported and passed; past C4X id 63000 the writing ends. [out] *c4x_id: the last
// face's. 0, or -1 when any face failed.
int WR_brep_faces_4x(gco_block* block, int count, int solid_id, int* c4x_id);
// One face as a one-face solid, its edges and vertices written again for it. 0 or -1.
int dw_brep_face_4x(gco_block* block, int count, int face_id, int* c4x_id);
// The one-face solid record. 0 or -1.
int dw_face_solid_4x(gco_block* block, int count, int face_id, int nuses, int face_c4x,
                     const std::vector<int>& geometry_c4x, int* c4x_id);

// Entry of the writer main for types 26 and 27: WR_brep_faces_4x for a B-rep solid with
// split_brep, else WR_brep_4x.
int WR_bsolid_entry_4x(int solid_id, gco_block* block, int count, int* c4x_id);

}  // namespace rezur_write
