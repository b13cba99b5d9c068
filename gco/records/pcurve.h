#pragma once
// Parametric curve record (type 6): Bezier, B-spline or NURBS, with its evaluation cache.

#include <cstdint>

#include "gco/block.h"

namespace gco {
// Sample table of a pcurve, built by the curve routines; the pcurve owns it. Every array
// is allocated with new[]. sample_params may be the very same array as distinct_knots;
// params_shared says so, and the free releases it once.
struct pcurve_cache {
  int32_t distinct_count = 0;
  double* distinct_knots = nullptr;   // distinct_count values, ascending
  int32_t* multiplicities = nullptr;  // distinct_count values
  int32_t sample_count = 0;
  double* sample_params = nullptr;    // sample_count values, ascending
  double* samples = nullptr;          // 6 * sample_count: point (origin included), dC/dt
  int32_t params_shared = 0;          // 1 when sample_params is distinct_knots
  // Span polynomials for lone evaluations, one slot of span_stride doubles per knot index,
  // filled as spans are first used (layout: geometry/curves/span_poly.h).
  int32_t span_count = 0;
  int32_t span_stride = 0;
  double* span_polys = nullptr;
  // Allocated lengths of sample_params (samples: six doubles each) and of distinct_knots
  // and multiplicities where a rebuild kept longer arrays; 0: the counts.
  int32_t sample_capacity = 0;
  int32_t distinct_capacity = 0;
};

struct pcurve {
  int32_t rec_type = GCO_PCURVE;
  char kind = 0;            // 's' B-spline, 'z' Bezier, 'n' NURBS; 0 when empty
  int16_t degree = 0;
  int16_t npoints = 0;
  double* points = nullptr;  // owned, 4 * npoints (x, y, z, w) relative to origin
  double* knots = nullptr;   // owned, npoints + degree - 1 (outermost knots left out)
  double origin[3] = {0.0, 0.0, 0.0};
  int16_t trim_flag = 0;     // 1 when extents hold a trimmed range
  double extents[2] = {0.0, 0.0};
  int16_t uniform = 0;
  int16_t rational = 0;      // > 0: the weights matter
  int16_t closed = 0;
  int16_t iges_type = 0;
  int16_t planar = 0;
  pcurve_cache* cache = nullptr;  // owned; dropped by every change of shape
  // Kernel tag of the basis surface of a curve read in a surface's parameter space (the
  // Parasolid reader's); 0 when made, not written to GCO files, not copied.
  int32_t basis_surface = 0;
  // Target surface of a boundary-row fit (a gco id, negative: none; wide enough for any
  // block) and the tag that makes it valid; 0 when made, not written to GCO files.
  int32_t massage_surface = 0;
  int16_t massage_tag = 0;
};
}  // namespace gco

// Number of knots a pcurve of that degree and point count holds (0 when not positive).
int pcurve_knot_count(int degree, int npoints);

// Mode 0: empty record. Mode -1: a degree-2 Bezier of four points (0,0,0), (1,1,0),
// (1,0,0), (1,-1,0), weights 1, no knots. Other modes of this form: GCO error 2, a record
// with only its type code.
gco::pcurve* create_pcurve(int mode);
// Mode 700 ('s') or 701 ('z'): degree, npoints and 4 * npoints doubles; uniform knots,
// extents 0 to the last knot. Null points: GCO error 7, null. Negative degree or npoints:
// GCO error 2, null. Other modes: GCO error 2, a record with only its type code.
gco::pcurve* create_pcurve(int mode, int degree, int npoints, const double* points);
// Mode 702 ('n'): every field given; extents taken from the two given values only when
// trim_flag is 1, else the first and the last knot. Any null array: GCO error 7, null.
gco::pcurve* create_pcurve(int mode, int degree, int npoints, const double* points,
                           const double* knots, const double* origin, int trim_flag,
                           const double* extents, int uniform, int rational, int closed,
                           int iges_type, int planar);
// Arrays are copied; the caller keeps its own. Null when memory runs out (GCO error 6).

// The fields create_pcurve(702, ...) sets from the same arguments, given to a record whose
// points and knots are already allocated for its degree and point count (the points are
// left as they are): knots copied, origin, trim flag and extents, the flags; its cache is
// dropped (parked for the next table build, see below). Returns 0, or -1 (record untouched)
// for a null record, knot array, knots, origin or extents.
int refill_pcurve_fields(gco::pcurve* pc, const double* knots, const double* origin,
                         int trim_flag, const double* extents, int uniform, int rational,
                         int closed, int iges_type, int planar);
// [in/out] takes the cache off its record (*cache null after) and keeps it as this thread's
// spare, its sample and knot arrays allocated, its span polynomials freed; a spare kept
// before is freed. A cache whose sample parameters are its distinct knots is freed.
void park_pcurve_cache(gco::pcurve_cache** cache);
// This thread's spare cache, now the caller's (null when none): the arrays and their
// lengths (counts or capacities) as parked, no span polynomials, not shared.
gco::pcurve_cache* take_parked_pcurve_cache();

// [in] address of a pcurve pointer. NURBS copied field for field; B-spline and Bezier
// made again from degree and points (fresh uniform knots). No cache. Null on a null
// pointer (GCO error 1) or an unknown kind (GCO error 4).
gco::pcurve* copy_pcurve(gco::pcurve** src);
// [in/out] frees points, knots, cache and record, nulls the pointer; GCO error 1 when
// either is null.
void free_pcurve(gco::pcurve** pc);
// [in/out] releases a cache and nulls the pointer; nothing for a null cache.
void free_pcurve_data(gco::pcurve_cache** cache);
// Debug listing through progress_info.
void dump_gco_pcurve(const gco::pcurve* pc);

// [out] *out = a degree-1 NURBS line from (x0,y0,z0) to (x1,y1,z1). 0, or -1 when it
// could not be made (*out null).
int create_line_pcurve(double x0, double y0, double z0, double x1, double y1, double z1,
                       gco::pcurve** out);
// [out] *out = the pcurve projected along direction onto the plane (point, normal).
// 0, or -1 with a run-log error when the direction lies in the plane or the curve could
// not be made (*out untouched).
int project_pcurve_along_vector(const gco::pcurve* pc, const double* plane_point,
                                const double* plane_normal, const double* direction,
                                gco::pcurve** out);
