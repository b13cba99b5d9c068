#pragma once
// Projection of a point onto surfaces of revolution (type 9), tabulated cylinders (type 8)
// and ruled surfaces (type 10): damped Newton iterations from a start value, with the
// surfaces' own handling of poles, seams and generator knots. Result: nine doubles, the
// surface point, dS/du, dS/dv. Arguments as project_point_psurface (nurbs_projection.h).

#include "gco/records/rsurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"

// Returns 0, or -1 when not converged or an evaluation fails.
int project_point_srev(const double point[3], gco::srevolution* s, double tol, int start_given,
                       int closure, double result[9], double uv[2]);
// Start value from the record's circle cache (built on first use). [out] *u, *v. 0 or -1.
int srev_projection_start(const double point[3], gco::srevolution* s, double* u, double* v);

int project_point_tcyl(const double point[3], gco::tcylinder* t, double tol, int start_given,
                       int closure, double result[9], double uv[2]);
// Start value from flat strips between the record's cached generator samples. 0 or -1.
int tcyl_projection_start(const double point[3], gco::tcylinder* t, double* u, double* v);

int project_point_rsurface(const double point[3], gco::rsurface* r, double tol, int start_given,
                           int closure, double result[9], double uv[2]);
// Start value from 11 rulings and both curves. [out] *u, *v, *dist. 0, or -1 when a curve
// cannot be evaluated.
int rsurface_projection_start(const double point[3], gco::rsurface* r, double* u, double* v,
                              double* dist);
