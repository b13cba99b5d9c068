#pragma once
// Diagnostic listing of one GCO face in the run log, for the person who studies a failed
// face: units and tolerance, owning solid and surface (degeneracy, continuity, closure,
// parameter box), the face's box and surface check points, then loop by loop and use by use
// the consistency of uv curves, surface, 3D edge curves and vertices. Lines that report a
// problem begin with '*'.
//
// Modes: 0 plain; 1 with the detailed surface and pcurve listings (surface_dumps.h); 2 with
// the 20-point lists of every 2D and 3D edge ("INS POI: " lines); 3 both; 4 with the face's
// surface check points. A tolerance of 0 stands for 0.0025 in a millimetre run, else 0.0001.
// Use index: the running index of an edge use over all loops of the face.

#include "gco/block.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"

// With face_id 0 or more the record is that slot's; with a negative id the record passed is
// listed and nothing is looked up by the face's id. Changes no geometry; the evaluators it
// calls may cache a psurface's closure codes and clear a pcurve's rational flag when its
// weights are all equal.
void dump_gco_face(gco_block* block, int face_id, gco::face* record, int mode, double tol);

// [out] flag: 0 when the surface may be only C0 across an interior knot of full
// multiplicity (control points on both sides not in line), else 1. Returns 0.
int check_psurface_c1(gco::psurface* s, int* flag);
// 1 when an interior knot of full multiplicity has a kink wider than tol / 2 between the
// unit legs of its control polygon, else 0.
int check_pcurve_breakpoint_tangency(gco::pcurve* pc, double tol);
// Writes "*    Potential spike in segment [%d]" for each span whose chord runs against the
// curve's tangent at either end, or the invalid-knot-vector lines (straight to the progress
// file). With id 0 or more the record is the block's slot id.
void check_pcurve_spikes(gco_block* block, int id, gco::pcurve* pc);

// Largest distance from the surface image of use n's uv curve to its edge's 3D curve.
// [out] deviation, the 3D point and its parameter, the 2D (normalised) parameter, the
// distance of the 3D point from the surface with the surface's point and (u, v). Returns 0;
// -2 when the use has no uv curve; -1 when an evaluation, inversion or projection fails or
// the 3D curve is not a conic, string or pcurve.
int edge_surface_curve_deviation(gco_block* block, const gco::face* f, int n, double tol,
                                 double* deviation, double point[3], double* param2d,
                                 double* param3d, double* surf_dist, double surf_uv[2],
                                 double surf_point[3]);
// Largest distance from the 3D curve of use n's edge to the surface. [out] the curve point
// and its normalised parameter, the deviation, the surface point and its (u, v). Returns 0;
// -2 when the use has no edge (id below 1); -1 as above.
int edge_surface_deviation(gco_block* block, const gco::face* f, int n, double tol,
                           double point[3], double* param, double* deviation,
                           double surf_uv[2], double surf_point[3]);
