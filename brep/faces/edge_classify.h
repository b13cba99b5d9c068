#pragma once
// Edge steps of the B-rep checks: a normal where a sample's surface normal cannot be
// formed, where an edge lies in its surface's parameter box, repair of reversed edge
// parameter ranges on closed conics and pcurves, and the box tree of a long pcurve.
//
// Position codes of an edge on a surface: 0 none, 1 along u = umin, 2 along u = umax,
// 3 along v = vmin, 4 along v = vmax, 5 along an interior iso-u line, 6 along an interior
// iso-v line; with it the u or v of that line. Edge samples on a surface: 9 doubles each
// (point, dS/du, dS/dv); uv points 2 doubles each; box: umin, vmin, umax, vmax.
// Nothing here prints.

#include "brep/check/segment_tree.h"
#include "gco/block.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"

// For sample i of n whose derivatives give no normal: the nearest neighbour j whose do
// (vec_unit_cross at tol; i = 0 looks forward, every other i backward only), then the
// surface normal at 10 %, 20 %, ... 90 % of the way from uv i to uv j, the first that can
// be formed; else sample j's own. [out] normal (unit). Returns 0; -1 (normal untouched)
// when no neighbour qualifies or the arguments are out of range.
int normal_near_degenerate_sample(gco_block* block, int surface_id, int n, int i,
                                  const double* samples, const double* uv, double tol,
                                  double normal[3]);

// Position code of an edge (3D points and their uv points, count of them) on the surface:
// box sides and iso lines within parameter tolerances (0.001 of the box for psurfaces,
// else the smaller of 0.001 and 1e-4 of the box; 20 times that when nothing is found at
// first), an iso-v line taken as the nearer v side when the points lie on it, and every
// code confirmed in 3D within tol. A plane keeps 0. [out] *code, *value (0 with code 0).
// Returns 0; -5 or -6 when the first or the second classification fails.
int classify_edge_on_surface_domain(gco_block* block, int surface_id, const double* points,
                                    const double* uv, int count, const double box[4],
                                    double tol, int* code, double* value);

// A start parameter not below the end (within 1e-7) on an arc or ellipse: the end moves on
// by pi or the start back by pi, whichever lands in the conic's angle range. [in/out] *t0,
// *t1. Returns 0 when *t0 < *t1 - 1e-7 afterwards, else -1.
int repair_conic_edge_range(const gco::conic* c, double* t0, double* t1);

// The same on a closed pcurve (check_pcurve_closed), shifting by its period. Returns 0 when
// *t0 < *t1 - 1e-9 afterwards, else -1.
int repair_pcurve_edge_range(gco::pcurve* pc, double* t0, double* t1);

// Fills an empty tree (no segments yet) with level-1 segments of the pcurve's sample table
// (built when missing), about eight chunks of samples per millimetre of the sample polygon,
// each chunk at least two sample intervals; each segment's ends are the cached samples.
// Returns 0; -1 when the table cannot be built, the tree is not empty or memory runs out.
int build_long_pcurve_segment_tree(gco::pcurve* pc, curve_box_tree* tree);
