#pragma once
// Splitting the uses of a face where their uv curves cross the seam lines of a closed
// surface: the split parameters of every use of a face in one closed direction, and the
// split of one use at given parameters together with its edge's 3D curve, the edge (a new
// edge and vertex), and the mating use in the other face (or in the same face for a seam
// edge), so that each piece lies in one period.
//
// Seam array: umin, vmin, umid, vmid, umax, vmax of the surface's parameter box; the seam
// values of direction d (1 u, 2 v) are entries d - 1 (low), d + 1 (middle), d + 3 (high).
// Split point: u, v, z of the uv point, then the uv curve's derivative (6 doubles).
// Uses are addressed by their position in the face's whole use list. New entities of one
// split take the ids T = *top (edge), T + 1 (vertex), T + 2 (second part of the 3D curve);
// the block's count grows to cover them, and *top grows by 3 with each split made. A use
// without an edge is split in the face only and takes no ids.

#include <vector>

#include "gco/block.h"
#include "gco/records/pcurve.h"

// Moves the first (end 0) or last (end 1) control point of pc to point (absolute u, v, z).
// Returns set_pcurve_end_control_point's result (0; -1 for another end).
int set_pcurve_end_point(gco::pcurve* pc, int end, const double point[3]);

// The split point's coordinate in d becomes the low, middle or high seam value (tested in
// that order) when within 1e-5 P of it. [in/out] sp. Returns the last distance computed.
double snap_split_point_to_seam(double sp[6], int d, const double seam[6]);

// The split point of a rational uv curve onto the nearest seam value: set directly within
// 5e-6 P; within 0.1 P of a value, at most five Newton evaluations on the curve parameter.
// [in/out] *t, sp (u and v of the accepted evaluation); both untouched when no step is
// accepted or nearer.
void refine_split_point_on_seam(gco::pcurve* pc, double* t, double sp[6], int d,
                                const double seam[6]);

// Moves each of the uv curves of uses i and i + 1 of the face by a whole period in every
// closed direction where the curve lies wholly outside the box (within 2.5e-6 P). Returns
// 0; -1 after "Error in check for closed surface for edge split\n" (nothing moved) when the
// closure of the face's surface cannot be had, or for a bad face.
int shift_split_uv_parts_into_box(gco_block* block, int face_id, int i);

// Splits use `pos` (in domain `domain`) of face face_id at the ascending uv parameters
// given (absolute, of its uv curve), from the last to the first: the uv curve, the edge's
// 3D curve, the edge (new edge and vertex) and the mating use. A parameter at an end of the
// 3D curve or of the mating curve gives no split: the uv curve's nearer end and the
// neighbouring use's end move onto the crossing. Each split is settled before anything is
// cut and undone on a late failure. [in/out] *count: the parameters given, then the splits
// made (the uses added after the split use); *top. Returns 0; -1 after one of the messages
// "Error in evaluation of edge curve split point", "Error in evaluation of edge curve
// surface point", "Error in evaluation of geometry curve split point", "Failure to identify
// matching edgelist edge in split process", "Failure in splitting of seam edge next edge",
// "Failure in splitting of face edge", "Failure in splitting of edge geometry curve",
// "Failure in splitting of seam edge face" (followed by "Shared edge curve sorting problem"
// for a seam edge whose mating use is lost), "Error in check for closed surface for edge
// split" (each with a line feed): the use, edge, curves, vertices and mating use of the
// failed split are as they were and its slots empty again, earlier splits stay, *top covers
// them and *count is the splits made so far. The mating use is the other use of the edge
// that the use names when the parameter is taken (its pieces name the new edges).
int split_edge_use_at_params(gco_block* block, int face_id, int* top, const double seam[6],
                             int* count, const double* params, int domain, int pos, int d,
                             double C);

// The split parameters of one uv curve against the seam lines of direction d (seam array):
// control points within 4 C of a line (C = 5e-6 P) are snapped onto it, the curve is brought
// into the period, and when it reaches a seam value the crossings are found span by span
// (at breakpoints, inside spans, touches and double crossings) and filtered at the curve's
// ends (an end crossing trims *pc and moves its end and prev's end, or next's start, onto
// the line). [in/out] *pc (may be replaced by its trimmed form), prev, next; [out] params,
// ascending. Returns 0 (params empty when nothing crosses); -1 for bad arguments.
int collect_seam_split_params(gco::pcurve** pc, gco::pcurve* prev, gco::pcurve* next, int d,
                              const double seam[6], std::vector<double>* params);

// Splits every use of the face whose uv curve crosses a seam line of direction d (box:
// the surface's parameter box, umin, vmin, umax, vmax): control points near a line are
// snapped onto it, curves brought into the period, crossings found span by span and
// filtered at the curve ends, and each use split with split_edge_use_at_params. The uses
// a split adds are not looked at again. Returns 0; -1 when a split fails (earlier splits
// stay) or the face is not usable.
int split_face_seam_edges(gco_block* block, int face_id, int* top, int d, const double box[4]);

// Rules that tell the seam split from the iso-line split (shared core of
// split_edge_use_at_params and split_iso_edge_use_at_params).
struct use_split_rules {
  int iso = 0;                   // 0 seam lines (seam, C), 1 the iso line u or v = a
  const double* seam = nullptr;  // seam array
  double C = 0.0;                // seam tolerance
  double a = 0.0;                // iso value
};

// The shared split; with rules.iso 1 the whole call is undone on failure (faces, edges,
// curves, vertices and the new slots) and check_iso_split_param decides each parameter.
// [out] *first_piece (when given): the position of the use's first piece afterwards (it
// moves on when the mating use of a seam edge stood before it).
int split_use_at_params(gco_block* block, int face_id, int* top, int* count,
                        const double* params, int domain, int pos, int d,
                        const use_split_rules& rules, int* first_piece);
