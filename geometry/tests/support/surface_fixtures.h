#pragma once
// Surface records of every GCO surface type for the surface tests, held in a block of their
// own, and small helpers to evaluate curve records. Test targets only.

#include <string>
#include <vector>

#include "gco/block.h"
#include "gco/records/conic.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"

namespace surftest {

// A block that owns what is added to it and frees it all (by type) at the end.
struct surface_block {
  gco_block b;
  surface_block() = default;
  surface_block(const surface_block&) = delete;
  surface_block& operator=(const surface_block&) = delete;
  ~surface_block();
  // Adds a record of that entity type under slot id 1000 + its GCO id; returns its GCO id.
  int add(int type, void* record);
  // As add, with the header's realm, realm id and subordinate mark set.
  int put(int type, void* record, char realm = 'm', int owner = 0, char sub = 'n');
  void* record(int id) { return b.slots[id].record; }
};

// Curve records (free them by type, or hand them to a generator with gen()).
gco::string* line(const double* a, const double* b);
gco::string* polyline(const std::vector<double>& xyz);
// Arc of radius r centred at c in the plane spanned by the unit vectors x and y.
gco::conic* arc(const double* c, double r, const double* x, const double* y, double a0,
                double a1);
// A kind 'n' pcurve; xyzw 4 doubles a point, stored knots npoints + degree - 1.
gco::pcurve* nurbs(int degree, const std::vector<double>& xyzw, const std::vector<double>& knots,
                   int rational, const double* origin = nullptr);
// A generator holding the curve (the curve record is taken over and freed).
gco::generator* gen(int type, void* curve);

// The surfaces, each added to the block; returns the GCO id.
int add_cylinder(surface_block& sb, double r, const double* c, const double* x, const double* z);
int add_cone(surface_block& sb, double r, double angle, const double* c, const double* x,
             const double* z);
int add_sphere(surface_block& sb, double r, const double* c, const double* x, const double* z);
int add_torus(surface_block& sb, double R, double r, const double* c, const double* x,
              const double* z);
int add_plane(surface_block& sb, const double* org, const double* u, const double* v);
int add_tcylinder(surface_block& sb, double low, double high, const double* d0, const double* d1,
                  gco::generator* curve);
int add_srevolution(surface_block& sb, double a0, double a1, const double* A, const double* B,
                    gco::generator* curve);
int add_rsurface(surface_block& sb, int jdir, gco::generator* c1, gco::generator* c2);
// Takes the psurface over (made by oracle::make_psurface or random_nurbs_psurface).
int add_psurface(surface_block& sb, gco::psurface* s);

// A cylinder (radius 2), a cone (radius 1.5, half-angle 0.4), a sphere (radius 3) and a
// torus (radii 4 and 1) on one frame, and a second such torus whose reference axis is a
// little off square to its axis (its circles about the axis leave its iso lines).
struct analytic_family {
  double C[3] = {1.0, -2.0, 0.5}, X[3] = {0.6, 0.8, 0.0}, Z[3] = {0.0, 0.0, 1.0};
  double Y[3] = {-0.8, 0.6, 0.0};  // Z x X
  int cyl = -1, cone = -1, sph = -1, tor = -1, skew = -1;
};
analytic_family add_analytic_family(surface_block& sb);

// The rational biquadratic patch of a quarter of the minor circle (u) swept a quarter turn
// about z (v) of the torus of radii R and r centred at the origin (caller frees it).
gco::psurface* quarter_torus_patch(double R, double r);

// A curve record of type 2, 3 or 6 evaluated at one parameter (its own, or normalised).
// Returns 0 or -1.
int curve_point(int type, void* curve, double t, int normalised, double* p);
// Frees a curve record by type.
void free_curve(int type, void** curve);

double distance(const double* a, const double* b);

}  // namespace surftest
