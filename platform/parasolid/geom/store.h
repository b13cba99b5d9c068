#pragma once
// The geometry store: every point, curve and surface keeps its kernel definition exactly as
// it was received (metres, read back bit for bit) and a derived GCO record in millimetres
// (kernel value x 1000), which geometry/ evaluates. Internal to platform/parasolid.
//
// Units at this interface: every routine below takes and gives metres and kernel
// parameters; the millimetre scaling stays inside the store.

#include <memory>
#include <vector>

#include "gco/block.h"

constexpr double PSK_MM_PER_M = 1000.0;

struct psk_geom {
  int cls = 0;                 // PSK_CLASS_POINT, _CURVE, _SURFACE
  int type = 0;                // PSK_POINT_TYPE, PSK_CURVE_*, PSK_SURF_*
  std::vector<int> ints;       // the definition's integers (orders, counts, dimension, flags)
  std::vector<double> reals;   // the definition's reals, as received (metres, radians)
  std::vector<int> refs;       // tags of the geometry it is built on (basis surface, curve)
  // Derived, built by psk_geom_derive from the fields above and the referenced geometry.
  gco_block block{};           // the derived GCO records; slot `gco_id` is this geometry's
  int gco_id = -1;
  std::vector<std::shared_ptr<const psk_geom>> basis;  // kept alive for the derived records
  psk_geom() = default;
  psk_geom(const psk_geom&) = delete;
  psk_geom& operator=(const psk_geom&) = delete;
  ~psk_geom();
};

// Checks a definition and builds its derived record. 0, or the kernel code of the fault
// (9004 for counts that do not match, 129/131 for a knot fault, 9001 for a bad reference).
int psk_geom_derive(psk_geom* g);
// Makes a geometry entity from a definition: derives it and stores it. [out] tag.
// 0 or the code of psk_geom_derive (no entity made).
int psk_geom_create(int cls, int type, std::vector<int> ints, std::vector<double> reals,
                    std::vector<int> refs, int* tag);
// The geometry of a point, curve or surface entity, or null (then *error 9001/9002).
const psk_geom* psk_geom_of(int tag, int* error);

// Appends a derived record (with a header) to g's block; its gco id, or -1.
int psk_store_record(psk_geom* g, int gco_type, void* record);

// Per-kind hooks of psk_geom_derive, one per file of geom/.
int psk_derive_point(psk_geom* g);
int psk_derive_curve(psk_geom* g);
int psk_derive_surface(psk_geom* g);

// Definition of the surface g moved by the 4 x 4 row-major transform m (metres; rotation
// part orthonormal times a uniform scale): [out] ints, reals, refs of the moved surface
// (refs: the tags of moved basis geometry, made by psk_transform_curve_def's caller). 0 or a code.
int psk_transform_surface_def(const psk_geom& g, const double m[16], std::vector<int>* ints,
                              std::vector<double>* reals);
// The same for a curve or point.
int psk_transform_curve_def(const psk_geom& g, const double m[16], std::vector<int>* ints,
                            std::vector<double>* reals);

// ---- evaluation (metres) ----
// Point coordinates of a point entity. 0 or a code.
int psk_point_coords(int tag, double p[3]);
// Curve parameter interval (unbounded curves: +-1000 m of length). 0 or a code.
int psk_curve_interval(int tag, double* t0, double* t1);
// Point and first derivative at t (d1 may be null). 0 or a code.
int psk_curve_eval(int tag, double t, double p[3], double d1[3]);
// Nearest point of the curve to p: parameter, foot, distance. 0 or a code.
int psk_curve_project(int tag, const double p[3], double* t, double foot[3], double* dist);
// Surface parameter box {u0, u1, v0, v1} (unbounded directions: +-1000 m). 0 or a code.
int psk_surface_box(int tag, double box[4]);
// Point, first derivatives and unit normal (kernel convention, see geom/surfaces.cpp) at
// (u, v); any output may be null. 0 or a code.
int psk_surface_eval(int tag, double u, double v, double p[3], double du[3], double dv[3],
                     double normal[3]);
// Nearest point of the surface to p: uv, foot, distance. 0 or a code.
int psk_surface_project(int tag, const double p[3], double uv[2], double foot[3],
                        double* dist);
