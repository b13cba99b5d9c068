#pragma once
// Parametric surface record (type 7): Bezier, B-spline or NURBS tensor-product surface.
// The geometry evaluators read these fields by name; keep them. Arrays are allocated with
// new[] like those of the curve records (the knot routines replace uknots and vknots that
// way).

#include <cstdint>

#include "gco/block.h"
#include "gco/records/pcurve.h"

namespace gco {
// Iso-curve cache of a psurface, built by the surface routines and owned by the record.
// It keeps its own counts, so releasing it never has to guess how many iso-curves the
// sample arrays hold. Every array is allocated with new[].
struct psurface_iso_cache {
  int32_t nu = 0;                  // distinct u knots
  double* u_knots = nullptr;       // nu values
  int32_t* u_mults = nullptr;      // nu multiplicities
  int32_t nv = 0;
  double* v_knots = nullptr;
  int32_t* v_mults = nullptr;
  int32_t nu_iso = 0;              // nu, or 2 nu - 1 when densified
  double* u_iso_params = nullptr;  // nu_iso values
  pcurve** u_iso = nullptr;        // nu_iso iso-curves (u fixed), each owned or null
  int32_t nv_iso = 0;
  double* v_iso_params = nullptr;
  pcurve** v_iso = nullptr;
};

struct psurface {
  int32_t rec_type = GCO_PSURFACE;
  char kind = 0;            // 's' B-spline, 'z' Bezier, 'n' NURBS; 0 when empty
  int16_t degree_u = 0;
  int16_t degree_v = 0;
  int16_t ncols = 0;        // control points per row (u direction)
  int16_t nrows = 0;        // rows (v direction)
  double spare_value = 0.0; // kept and written, never interpreted
  // nrows row pointers into one block of nrows * ncols points (x, y, z, w) relative to
  // origin, row after row; the block is owned through rows[0]. Null: empty record.
  double** rows = nullptr;
  double* uknots = nullptr;  // NURBS: ncols + degree_u - 1 (outermost knots left out)
  double* vknots = nullptr;  // NURBS: nrows + degree_v - 1
  double origin[3] = {0.0, 0.0, 0.0};
  int16_t uniform_u = 0;
  int16_t uniform_v = 0;
  int16_t rational = 0;      // > 0: the weights matter
  int16_t uclosed = 0;
  int16_t vclosed = 0;
  int16_t iges_type = 0;
  int16_t planar = 0;
  int16_t closure_cache = 0; // 0 not computed, else 1 + u code + 4 * v code
  int16_t reserved1 = 0;
  int16_t reserved2 = 0;
  psurface_iso_cache* cache = nullptr;  // owned
};
}  // namespace gco

// Mode 0: empty record. Mode -1: a Bezier of degree 3 in u and 1 in v, rows
// (0,0,0) (1,1,0) (1,0,0) (1,-1,0) and the same at z = 1, weights 1. Other modes of this
// form: GCO error 2, a record with only its type code. Null only when memory runs out.
gco::psurface* create_psurface(int mode);
// Mode 800 ('s') or 801 ('z'): nrows x ncols x 4 doubles row after row; no knots, origin 0,
// flags 0. Null points: GCO error 7, null. Degrees or sizes outside 0..32,767 or a size
// below 1: GCO error 2, null. Other modes: GCO error 2, a record with only its type code.
gco::psurface* create_psurface(int mode, int degree_u, int degree_v, int ncols, int nrows,
                               const double* points, double spare_value);
// Mode 802 ('n'): as 800, then ncols + degree_u - 1 u knots, nrows + degree_v - 1 v
// knots, the origin and the seven flags in record order. Any null array: GCO error 7, null.
gco::psurface* create_psurface(int mode, int degree_u, int degree_v, int ncols, int nrows,
                               const double* points, double spare_value, const double* uknots,
                               const double* vknots, const double* origin, int uniform_u,
                               int uniform_v, int rational, int uclosed, int vclosed,
                               int iges_type, int planar);
// Arrays are copied; the caller keeps its own.

// [in] address of a psurface pointer. Empty source: empty copy. NURBS: every field,
// closure_cache and the reserved words too; B-spline and Bezier: kind, degrees, sizes,
// points and spare_value (flags 0). No cache. Null on a null pointer (GCO error 1) or an
// unknown kind (GCO error 4).
gco::psurface* copy_psurface(gco::psurface** src);
// [in/out] frees points, knots, row table, cache and record, nulls the pointer; GCO error 1
// and nothing freed when either is null.
void free_psurface(gco::psurface** ps);
// [in/out] releases the cache (its recorded number of iso-curves per direction) and nulls
// the pointer; nothing for a null cache.
void free_psurface_iso_cache(gco::psurface_iso_cache** cache);
// Debug listing through progress_info; nothing for a null record.
void dump_psurface(const gco::psurface* ps);
