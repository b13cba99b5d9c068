#pragma once

#include <vector>

#include "gco/block.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/vector_algebra.h"

// Small pieces the shape builders share: slot appending, 3-vectors, section curves.

// Puts `record` into slot `at` of b as an entity of `type` (level 600, the given subordinate
// flag and layer, id 0), growing the block by `grow` slots when `at` is past its capacity;
// b->count becomes at + 1 when it was less. `at` is at most b->capacity + grow.
// [in,out] b: the block. [in] record: taken over; freed on failure.
// Returns at, or -1 (allocation failed or record null; b->count is left untouched).
int put_shape_slot(gco_block* b, int at, int type, char subordinate, void* record, int layer = 0,
                   int grow = 10);
// Scales v to unit length. Returns false (v untouched) when its length is 1e-12 or less.
bool unit3(double* v);
// [out] d = the unit direction from `from` to `to` (the plain difference when they meet).
void dir3(const double* from, const double* to, double* d);

// Appends a two-point string from p to q. Returns its slot index, or -1.
int put_line_string(gco_block* b, const double* p, const double* q, int grow = 10);

// Owns one pcurve and frees it when it goes out of scope.
struct curve_owner {
  gco::pcurve* pc = nullptr;
  curve_owner() = default;
  curve_owner(const curve_owner&) = delete;
  curve_owner& operator=(const curve_owner&) = delete;
  ~curve_owner() {
    if (pc) free_pcurve(&pc);
  }
};

// Makes a sheet face of surface slot `surface` and drops the sheet's own solid.
// [in,out] b: the block. [out] face: the face's slot index.
// Returns 0, or -1 (b's count may have moved; face untouched).
int sheet_face_of(gco_block* b, int surface, int* face);

// Appends a copy of the pcurve under edge `edge` of face slot `face`; the face needs at least
// `min_edges` edges in its first domain.
// Returns the copy's slot index, -1 when the edge has no pcurve, -2 when allocation failed.
int copy_face_edge_curve(gco_block* b, int face, int edge, int min_edges, int grow = 10);

// What a two-half solid says on each failure.
struct half_solid_messages {
  const char* sheet;       // a half's sheet face failed
  const char* edge_curve;  // a section edge has no pcurve
  const char* planar;      // the end faces failed
  const char* sewn;        // sewing failed: the shape stays as faces
};

// Sews the solid of two curved halves (surface slots sides[0..1]) closed by two end planes
// (surface slots planes[0..1]) whose boundaries are the halves' start and end sections.
// [out] faces_left: set true when only the sewing failed (may be null).
// Returns 0, or -1 after an error message; on any failure but the sewing, b is freed.
int sew_two_half_solid(gco_block* b, const int sides[2], const int planes[2], double unit_factor,
                       const half_solid_messages& say, bool* faces_left);

// The circular arc through the three points pts[0..2], pts[3..5], pts[6..8] as a rational
// pcurve. Returns it (the caller frees it), or null when the points make no arc.
gco::pcurve* arc_pcurve_3points(const double pts[9]);

// The half circle of radius r about c from c + r*a through c + r*b to c - r*a.
// Returns it (the caller frees it), or null.
gco::pcurve* half_circle_about(const double* c, const double* a, const double* b, double r);

// The ruled surface from s to e: u across (degree 1), v along the curves, which must share
// degree, point count (at least 2) and knot vector. Returns it (the caller frees it), or null.
gco::psurface* ruled_across(const gco::pcurve* s, const gco::pcurve* e);

// Says that a shape found no NLINE to follow ("No Nline for <kind> to follow" first when kind
// is not null), and that library parts cannot have one.
void report_missing_nline(const char* kind);

// The arc through the first, middle and last of the points p (x, y, z each; at least one).
// Returns it (the caller frees it), or null after a message naming NLINE slot `gco_id`.
gco::conic* nline_arc(const std::vector<double>& p, int gco_id);
