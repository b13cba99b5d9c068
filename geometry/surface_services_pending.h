#pragma once
// Surface-library routines that the recognition calls and that are not in this build yet.
// Each reports "not available in this build" through the error printer and fails; the file
// goes once the real routines are in.

#include "gco/records/plane.h"
#include "gco/records/psurface.h"

// Moves the axis (point, unit direction; in/out) onto the poles of the surface given its
// boundary codes and parameter box. 0, or -1 when a pole lies off the axis.
int align_srev_axis_to_poles(gco::psurface* s, double tol, int ucode, int vcode,
                             double* axis_point, double* axis_dir, const double* box);
// [out] *out: the plane of a flat control net within tol. 0, or -1.
int psurface_to_plane_general(const gco::psurface* s, gco::plane** out, double tol);
