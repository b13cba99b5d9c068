#pragma once
// Diagnostic report on a NURBS psurface in the run log: knot list checks, the point and
// derivatives at the four corners of every Bezier patch, and where derivatives of
// neighbouring patches differ by more than a tolerance. The degree reduction writes it
// while DEG_RED_PSURF is set.

#include "gco/records/psurface.h"

// Writes the report (information lines; the U knot check's tightening warning as a warning;
// "Unable to continue due to knotlist error\n" as an error, ending the report, when a knot
// list stays invalid or the corner data cannot be had). Returns 0; the surface is not
// changed.
int report_psurface_derivatives(const gco::psurface* s, double tol);
