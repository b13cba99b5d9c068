#pragma once
// Merging the coincident open edges of faces read one by one: two one-face edges that run
// between the same vertices along (nearly) the same curve become one edge shared by both
// faces. The other edge and its curve are deleted (slot id -999), the kept edge gets a
// curve that suits both faces (the simpler of the two when they agree within 0.1 tol,
// else one fitted to both surfaces), and its end vertices are refitted (0.05 tol).
//
// Senses: +1 for the first edge of a group and every edge with the same vertid pair in
// order, -1 for one with the pair swapped. Sample points: 6 doubles each (point, first
// derivative). Status codes: 1003 memory, 1005 a curve that cannot be evaluated, 1008 the
// edges are not to be merged (ends or senses disagree, a merge partner not where it must
// be, more than two closed edges coinciding), 1009 a surface normal that cannot be made.
// Debug lines (progress_info) only while sew_solid_debug is set. Nothing is undone after a
// failure part way through a group; each pair merge checks its refusals before it changes
// anything.

#include <vector>

#include "gco/block.h"

// Walks the open-edge list; every one-face edge (type 24, nface 1) starts a group with the
// later one-face entries between the same vertices, which is merged (closed groups, pairs
// proven to coincide, groups of three or more). Returns 0, or the first code other than
// 1008 that a group gave (the walk stops there). From sew_index_min_count entries on, a
// group's later entries are looked up by their end-vertex pair instead of scanned for.
int merge_coincident_edges(gco_block* block, const std::vector<int>& open_edges, double tol);

// A group of closed edges at one vertex: pairs of edges with matching end tangents whose
// curves lie within tol are merged. 0; 1003, 1005; 1008 when more than two coincide (those
// are left alone).
int merge_closed_edge_group(gco_block* block, const int* group, int size, double tol);

// Whether open edges a and b coincide: their ends (at the vertices' projections) within tol
// with agreeing tangents, and a's samples within tol of b's curve. [out] *deviation: that
// largest distance (100 tol when not measured). 1 coincide; 0 not; 1008 ends or senses
// disagree; 1003, 1005.
int match_edge_pair(gco_block* block, int a, int b, double tol, double* deviation);

// Makes a the shared edge of its face and b's face (b's use there points at a, its
// direction times sense_a * sense_b), gives a its curve (keep_simpler_edge_curve below 0.1
// tol deviation, else fit_edge_curve_to_faces), deletes b and its curve and refits the end
// vertices. 0; 1008 (nothing changed) when a and b are not one-face edges between the same
// vertices, b's face does not use b, or b is missing from a vertex's edge list.
int merge_edge_pair(gco_block* block, int a, int b, int sense_a, int sense_b, double deviation,
                    double tol);

// Three or more open edges between the same vertices: sub-groups of edges with agreeing
// tangents and curves within tol are merged in pairs, or by in-face direction when more
// than two agree. 0, or the first non-zero code of the merges.
int merge_edge_group(gco_block* block, const int* group, const int* senses, int size, double tol);

// Pairs up three or more coincident edges by their in-face directions (unit(normal x
// tangent) at the first edge's midpoint): the first edge with the one whose direction is
// most alike, and so on, two at a time. 0; 1003; 1005; 1009; or a code of merge_edge_pair.
int merge_edges_by_face_side(gco_block* block, const int* edges, const int* senses, int count,
                             double tol);

// Sample points of a curve entity: between distinct knots (pcurves, degree + 1 per span)
// or over its range (10 per curve, conics by sweep), ends pulled in slightly.
// [out] *samples (6 doubles each), *count. 0; 1003; 1005 (samples may be partly written).
int sample_curve_points(gco_block* block, int curve_id, std::vector<double>* samples, int* count);

// 1 when u and v point the same way within an angle whose sine squared is 0.008, else 0.
int same_direction(const double u[3], const double v[3]);

// The largest distance of the sample points from the curve (projections at 0.01 tol; those
// that fail are left out, 0 when none succeeds). [out] *deviation. Returns 0.
int max_curve_deviation(const std::vector<double>& samples, int count, gco_block* block,
                        int curve_id, double tol, double* deviation);

// Gives edge a the simpler of the two curves (strings before conics before pcurves; pcurves
// by degree, then point count): b's curve copied into a's curve slot (reversed when the
// senses differ), or a's kept. a's curve keeps its gco_id. Nothing when the records are
// missing or the copy cannot be made.
void keep_simpler_edge_curve(gco_block* block, int a, int b, int sense_a, int sense_b);

// A new curve for edge a that lies on the surfaces of a's face and b's face: two strings
// get end points on both surfaces; two conics between a plane and a surface of revolution
// get the plane's cut of that surface over a's ends; anything else the refit of a's curve
// (massage_edge_curve, degree 3, 0.1 tol). When nothing better can be made, a copy of a's
// curve. [out] *record (owned by the caller; null when not even the copy could be made),
// *type. Returns 0.
int fit_edge_curve_to_faces(gco_block* block, int a, int b, double tol, void** record, int* type);
