#pragma once
// Routines of neighbouring parts of the library that the conversions call and that are not
// in this build yet. Each reports "not available in this build" through the error printer
// and fails; the file goes once the real routines are in.

#include "gco/block.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/face.h"

// One rational cubic span of an arc or ellipse of sweep up to 3.14; other conics through
// conic_to_nurbs_pcurve. [out] *out. 0, or -1.
int conic_to_cubic_pcurve(const gco::conic* c, gco::pcurve** out);
// Moves the axis (point, unit direction; in/out) onto the poles of the surface. 0, or -1.
int psurface_align_axis_to_poles(gco::psurface* s, double tol, int ucode, int vcode,
                                 double* axis_point, double* axis_dir, const double* box);
// [out] *out: the plane of a flat control net within tol. 0, or -1.
int psurface_general_to_plane(const gco::psurface* s, gco::plane** out, double tol);
// Sampled fit of the 3D curve of a uv curve on the surface of a slot. [out] *out. 0 or -1.
int uv_pcurve_to_3d_fit(gco::pcurve* uv, gco_slot* surface_slot, double tol, gco::pcurve** out);
// Rebuilds the parameter-space curves of a face's edge uses. 0, or non-zero on failure.
int generate_face_edge_data_unit(gco_block* block, int face_id);
// Reverses a face's sense with its loops. 0, or -1 when it could not be done.
int reverse_face(gco::face** f);
