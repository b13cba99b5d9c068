#pragma once
// Surface conversions of the curve library that the surface routines call. Until the
// conversions are built these report "not available in this build" and fail; whoever
// builds them replaces the bodies in surface_conversion.cpp.

#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/tcylinder.h"

// Moves the directrix ends of a tcylinder to the new bound range a..b and sets the bounds.
// Returns 0; -1 when the directrix is not one section of two points (record unchanged).
int trim_tcylinder(gco::tcylinder* t, double a, double b);

// The NURBS surface through the two generator curves of a ruled surface. [out] *out: a
// new psurface the caller frees. Returns 0, or -1 (nothing made).
int rsurface_to_psurface(const gco::rsurface* r, gco::psurface** out);
