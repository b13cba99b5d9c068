#pragma once
// Test oracle: our curve and surface records as Open CASCADE curves and surfaces, and
// generators of test records. Test targets only.
//
// Conventions translated here, once for every geometry test:
// - GCO stores n + p - 1 knots, the clamped vector without its outermost value at each
//   end; Open CASCADE takes distinct knots with multiplicities of the full vector
//   (n + p + 1 values), so the first and last stored knot are repeated once more.
// - GCO control points are Euclidean, relative to `origin`, never multiplied by the
//   weight; Open CASCADE poles are absolute.
// - A psurface's control point (row r, column c) is pole (c + 1, r + 1): columns run along
//   u, rows along v.
// - Kinds 's' and 'z' evaluate on uniform knots made from degree and size (Bezier: 0..1),
//   whatever the record stores.

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>

#include <random>
#include <vector>

#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "platform/parasolid/occt/records.h"

namespace oracle {

// The conversion of records to Open CASCADE lives with the kernel stand-in
// (platform/parasolid/occt/records.h, the one conversion); these names forward to it.

// The full clamped vector (m + 2 values) of a stored one of m values.
inline std::vector<double> full_knots(const double* stored, int m) {
  return psk_occt_full_knots(stored, m);
}

// The knot vector a pcurve is evaluated on by its points evaluator ('n' stored, 's'
// uniform, 'z' Bezier 0..1), in stored form.
inline std::vector<double> evaluation_knots(const gco::pcurve& pc) {
  return psk_occt_evaluation_knots(pc);
}

// The record as a B-spline curve (weights used when `rational` is non-zero).
inline Handle(Geom_BSplineCurve) to_occt_curve(const gco::pcurve& pc) {
  return psk_occt_bspline_curve(pc);
}
// The record as a B-spline surface (weights used when `rational` is non-zero).
inline Handle(Geom_BSplineSurface) to_occt_surface(const gco::psurface& s) {
  return psk_occt_bspline_surface(s);
}

// A NURBS (kind 'n') pcurve made through create_pcurve mode 702; free with free_pcurve.
// xyzw: 4 * npoints doubles; stored knots: npoints + degree - 1 values.
gco::pcurve* make_nurbs_pcurve(int degree, const std::vector<double>& xyzw,
                               const std::vector<double>& stored_knots, const double* origin,
                               int rational);

// A psurface owning copies of the arrays (new[]); free with free_test_psurface. xyzw:
// nrows * ncols * 4 doubles, row after row; knot vectors may be empty for kinds 's', 'z'.
gco::psurface* make_psurface(char kind, int degree_u, int degree_v, int ncols, int nrows,
                             const std::vector<double>& xyzw, const std::vector<double>& uknots,
                             const std::vector<double>& vknots, const double* origin,
                             int rational);
void free_test_psurface(gco::psurface** s);  // its iso-curve cache too

// Frees a test psurface when it goes out of scope.
struct owned_psurface {
  gco::psurface* s;
  explicit owned_psurface(gco::psurface* p) : s(p) {}
  owned_psurface(const owned_psurface&) = delete;
  owned_psurface& operator=(const owned_psurface&) = delete;
  ~owned_psurface() { free_test_psurface(&s); }
};

// Random clamped stored knots for degree p and n points: range [a, b], interior knots at
// random spacing, some repeated up to multiplicity p when `repeats` is true.
std::vector<double> random_stored_knots(std::mt19937& rng, int p, int n, double a, double b,
                                        bool repeats);
// Random control points (x, y, z, w) in a box of half-size `size`; weights in [0.3, 3]
// when rational, else 1.
std::vector<double> random_points(std::mt19937& rng, int n, double size, bool rational);

// A random kind 'n' pcurve of degree p and n points on [a, b] (free with free_pcurve), and a
// random kind 'n' psurface (free with free_test_psurface); origins are non-zero.
gco::pcurve* random_nurbs_pcurve(std::mt19937& rng, int p, int n, double a, double b,
                                 bool rational, bool repeats);
gco::psurface* random_nurbs_psurface(std::mt19937& rng, int pu, int pv, int ncols, int nrows,
                                     bool rational, bool repeats);

// Largest coordinate size of the control points (plus origin), for relative tolerances.
double net_size(const gco::pcurve& pc);
double net_size(const gco::psurface& s);

}  // namespace oracle
