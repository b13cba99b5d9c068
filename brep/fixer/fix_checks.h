#pragma once
// The solid fixer's checks at the end of every pass: edges against their surfaces, vertices
// against their surfaces and edge curves (both widening parameter ranges that a position
// overruns slightly), and the deletion of edges whose two vertices have come together,
// with the work tables shortened to match.
//
// Tables as edge_tolerance.h builds them; gaps are read through read_work_gap, so one too
// large to fix counts as 0. tol is fix_tol (absolute, model units). Trace lines only while
// fix_debug is on.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "gco/block.h"

// Widening of a range [lo, hi] (r = hi - lo) to take in t just outside it: below when
// lo - 0.01 r < t < lo, to min(t, lo - 2e-6 r); above likewise. [out] *bound the new bound.
// 1 when the rule takes t in, else 0 (*bound untouched).
int widen_range_below(double lo, double hi, double t, double* bound);
int widen_range_above(double lo, double hi, double t, double* bound);

// Refills the first nedges records of edges from edge_ids (start and end left alone) and
// widens psurfaces that an edge's projection slightly overruns. -1 when some edge could
// not be evaluated ("Error %d in evaluation of edge for surfaces %d,%d curve %d"), else 1
// when some edge curve lies farther than tol from one of its surfaces, else 0.
int check_fix_edges(gco_block* block, int nedges, double tol, const std::vector<int>& edge_ids,
                    std::vector<edge_data>* edges);

// 1 when some vertex among the first nverts lies farther than tol from one of its surfaces
// or edge curves, else 0. Widens surfaces (not planes) and curves that a vertex slightly
// overruns. Slots of -1 are passed over.
int check_fix_vertices(gco_block* block, double tol, int nverts, std::vector<vertex_data>* vertices,
                       const std::vector<edge_data>& edges);

// Deletes edges whose vertices lie within 100 tol of each other and of the curve's middle
// (never a closed edge, nor one of a face whose first loop has fewer than four uses); the
// vertex on exactly two surfaces goes, else the end vertex. Tables, lists and counts are
// shortened and renumbered. 0; -1 when the tables are out of step with the counts.
int delete_zero_length_edges(gco_block* block, double tol, int* nedges, int* nverts, int nfaces,
                             std::vector<vertex_data>* vertices, std::vector<edge_data>* edges,
                             std::vector<face_data>* faces, std::vector<int>* edge_ids,
                             std::vector<int>* vertex_ids);
