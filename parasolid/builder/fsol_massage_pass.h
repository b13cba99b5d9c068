#pragma once
// One massage pass over a facetted solid's mesh: the parallel-facet phase, then each point
// that lies off a facet plane moved onto the planes of its facets (or its three- and
// four-point facets re-planed), four-point facets that are not flat split, and points whose
// facets meet in four or more directions split. Tolerances with s the run's scale:
// off-plane a = s*1e-11, normals parallel for the choice of fixes at |N.N| >= 0.99, a
// many-facet point's move limited to a square of 0.01 (model units).
//
// The per-point fixes take the work and the point and move only its working position;
// they return 0 or -1.

#include "parasolid/builder/fsol_massage.h"

// Returns 1 when a point was snapped onto a neighbour (a merge and another pass follow), 0
// otherwise (also when every facet is flat within s*2e-10: "Facetted solid massage - no
// points to adjust\n"). Warnings do not change the result. Facet normals and point
// positions the parallel phase changed reach the mesh on every path.
int massage_fsol_pass(fsol_mesh* m, double s);

// On two facets: onto the nearest point of the planes' common line; onto the first plane
// when the two are parallel.
int fix_point_2_facets(fsol_massage_work* w, int p);
// On three facets: the three-plane solution, or re-planing, whichever fits the normals
// first.
int fix_point_3_facets(fsol_massage_work* w, int p);
// Common point of facets c, b, d (in that order) from P (in/out), falling back to a line of
// two of them when a pair is parallel (the three-point member of the pair, or the later
// one, dropped: state 3). p: the moving point.
int solve_point_3_facets(fsol_massage_work* w, int c, int b, int d, double* P, int p);
// Re-planes the flagged three- and four-point facets of the point (state 3 or 4) instead
// of moving it; or, when exactly one facet has more than four points, projects it onto that
// one and re-planes the rest.
int replane_point_facets(fsol_massage_work* w, int p);
// Many facets: up to three constraining facets chosen, the point solved onto them (a move
// whose square reaches 0.01 refused), the others re-planed.
int fix_point_n_facets(fsol_massage_work* w, int p);
// Distinct directions of the point's facets: one -1; two or three solved; four or more
// mark the point for splitting (state 5, 0).
int classify_point_normals(fsol_massage_work* w, int p);
// A four-point facet flat within 2a keeps one plane; else it is split along the diagonal
// through its flattest corner into two triangles (one appended). 0 or -1.
int fix_4pt_facet(fsol_massage_work* w, int f, double a);
