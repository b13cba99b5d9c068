#pragma once
// The transform of a face entity (type 25). A face has no geometry of its own (its
// surface, edges and vertices move as entities); it keeps its orientation right under a
// mirror and its uv edge curves right under a scale.

#include "gco/block.h"
#include "gco/records/face.h"
#include "geometry/transforms/gco_transform.h"

// Under a mirror (d < 0) the face is turned back: on a cylinder, cone, sphere or torus
// (whose frames stay right-handed) its loops are reversed and dirn kept; on any other
// surface, a surface of revolution included (mirrored point for point at every (u, v), so
// its uv curves stay valid), dirn is negated and the loops stay. When s differs from 1 by
// more than 1e-6 the uv curves scale where a parameter measures length: both on a plane, u
// on a cylinder or cone. Returns 0, or -1 for an id outside the block, a slot that is not
// a face with a record, or a reversal that failed (the face is then unchanged).
int transform_face(gco_block* block, int gco_id, const gco_transform& M, const gco_transform& R,
                   double s, double d);

// Multiplies the first coordinate of every uv curve's origin and control points by fu and
// the second by fv (third coordinates and weights stay; caches dropped). Returns 0.
int scale_face_uv_curves(gco::face* f, double fu, double fv);

// Installs transform_face and generate_face_edge_data into the geometry dispatcher. Every
// program that transforms B-reps calls it once at start-up.
void install_brep_transform_hooks();
