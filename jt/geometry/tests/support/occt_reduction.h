#pragma once
// Open CASCADE fixtures and checks of the degree reduction tests: B-spline curves and
// surfaces built (and degree-elevated) by Open CASCADE, turned into records with a non-zero
// origin, and the one-sided point and first derivatives of a B-spline at a parameter.

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <vector>

#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"

namespace reduction {

// A B-spline curve from poles (3 doubles each), weights (empty: polynomial), distinct knots
// and multiplicities.
Handle(Geom_BSplineCurve)
    occt_curve(int degree, const std::vector<double>& poles, const std::vector<double>& weights,
               const std::vector<double>& knots, const std::vector<int>& mults);
// A B-spline surface from nu x nv poles (3 doubles each, index (i, j) at i + nu j: i along u),
// weights (empty: polynomial), distinct knots and multiplicities of both directions.
Handle(Geom_BSplineSurface)
    occt_surface(int du, int dv, int nu, int nv, const std::vector<double>& poles,
                 const std::vector<double>& weights, const std::vector<double>& uknots,
                 const std::vector<int>& umults, const std::vector<double>& vknots,
                 const std::vector<int>& vmults);

// The curve or surface as a kind 'n' record whose origin is `origin` (control points stored
// relative to it); free with free_pcurve / free_psurface.
gco::pcurve* curve_record(const Handle(Geom_BSplineCurve) & c, const double origin[3]);
gco::psurface* surface_record(const Handle(Geom_BSplineSurface) & s, const double origin[3]);

// Point and first derivative at u from the side given (-1 left, +1 right; taken in the
// knot span on that side of u when u is a knot, the plain derivative otherwise). [out]
// p (3), d (3).
void sided_d1(const Handle(Geom_BSplineCurve) & c, double u, int side, double* p, double* d);
// The same on a surface: sides in u and v. [out] p, su, sv (3 each).
void sided_d1(const Handle(Geom_BSplineSurface) & s, double u, double v, int uside, int vside,
              double* p, double* su, double* sv);

// Distinct knots of the record's stored knots (exact repeats merged).
std::vector<double> distinct(const double* knots, int count);

}  // namespace reduction
