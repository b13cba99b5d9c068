#pragma once
// GCO pcurves (type 6) as REZUR B-splines (8), Beziers (9), nsplines (12), chains of
// Beziers (the `asd` option) or strings (70, drawing and view NURBS curves). Record
// writers take (gco id, block, slot count, out C4X id) and return 0 or -1 (*c4x_id
// untouched), dw_nspline_4x also the code of its failed step; none changes the GCO record.
// Control points of B-splines and Beziers are written with the curve's origin added (the
// types hold no origin); homogeneous products are formed for writing only.

#include <vector>

#include "gco/records/pcurve.h"

struct gco_block;

namespace rezur_write {

// Continuity option of the string approximation: 1, a multiple knot of a curve of degree 2
// or more does not end a chord-count run. lumbra sets it from its `force` keywords; the
// default 0 is mavrin's, which has no keyword for it.
extern int force_continuity;

// By kind: 'n' to dw_asd_curve_4x with the `asd` option, else dw_nspline_4x for a model
// entity, else (drawing, view) a write warning, its two lines and dw_2dnspline_4x; 's'
// dw_bspline_4x; 'z' dw_bezier_4x. 0, or -1 for any failure or another kind.
int WR_curve_4x(int gco_id, gco_block* block, int count, int* c4x_id);

int dw_bspline_4x(int gco_id, gco_block* block, int count, int* c4x_id);  // type 8
int dw_bezier_4x(int gco_id, gco_block* block, int count, int* c4x_id);   // type 9
// Type 12. 0, -1 (open, colour, reserve, close, or not a NURBS pcurve), or the step code
// -101 (kind), -102 (header), -103 (zeros), -104 (origin), -105 / -106 (range: extents /
// knots), -107 (knots), -108 (control points), -109 (subordinate mark).
int dw_nspline_4x(int gco_id, gco_block* block, int count, int* c4x_id);
// One type 9 per knot interval: the curve's degree, or 7 for a rational curve (a fit).
// Degree 8 or more: "Curve - degree %d  - cannot convert to ASD" and -1, nothing written.
// [out] *c4x_id: the last segment's. A failure after some segments leaves them written.
int dw_asd_curve_4x(int gco_id, gco_block* block, int count, int* c4x_id);
// A string (70) of chords within 0.01 mm of the curve (trimmed to its extents on a copy):
// the chords of pcurve_string_points_4x.
int dw_2dnspline_4x(int gco_id, gco_block* block, int count, int* c4x_id);

// Chords the curve needs for chord height tol: ceil(last count - 0.01) of the writer's
// chord-count table; -1 when the table cannot be made or would need more than 65535.
int eval_pcurve_nsegs_4x(const gco::pcurve* pc, double tol);
// [out] points (3 doubles each) and params of the n chords spread along the chord-count
// table, each split at its middle parameter until its measured height keeps to tol (n or
// more chords). 0, or -1 (outputs unspecified) for n < 1, a failed table or evaluation, or
// more than 65535 chords.
int pcurve_string_points_4x(gco::pcurve* pc, int n, std::vector<double>* points,
                            std::vector<double>* params, double tol);

}  // namespace rezur_write
