#pragma once
// The parallel-facet phase of a massage pass: neighbouring facets whose normals agree
// within p = 5e-5 stand for one flat face and are made to share one plane, moving shared
// points only as far as the constraints already on them allow (state 0 free, 2 on a line,
// 3 on a plane, 5 fixed). A point that cannot follow a facet's plane is freed from it by
// cutting the facet's corner into new triangles. Tolerances with s the run's scale: point
// move h = s*9e-10, largest move along a constraint s*1e-5, plane divergence s*1e-6,
// facet planarity before re-planing s*5e-10.
//
// Routines return 0 or -1 unless said otherwise; indexes are point or facet indexes.

#include <vector>

#include "parasolid/builder/fsol_massage.h"

// The phase: groups of parallel neighbours made coplanar, flagged point uses freed by
// corner cuts, three-point facets re-planed and four-point ones re-planed or split.
// Returns the sum of the step results (0 when all succeeded).
int process_parallel_facets(fsol_massage_work* w, double x);

// Group building from facet f: edge neighbours (two or more shared points) and vertex
// neighbours (exactly one) parallel within p join the group (three-point ones only f's
// parallel list, state 3).
void collect_parallel_edge_facets(fsol_massage_work* w, int f, std::vector<int>* group,
                                  double p);
void collect_parallel_vertex_facets(fsol_massage_work* w, int f, std::vector<int>* group,
                                    double p);
// Facet f re-planed through three of its points chosen by their constraints; a flat facet
// or one without constrained points is left alone.
int replane_facet_from_points(fsol_massage_work* w, int f);
// The pairs of group member m with its parallel neighbours. Returns the sum of results.
int fix_parallel_neighbours(fsol_massage_work* w, int leader, int m, double p);
// Makes neighbour b coplanar with a at shared point q. [out] *done 1 when they are parallel.
int fix_parallel_pair(fsol_massage_work* w, int leader, int a, int b, int q, int* done,
                      double p);
int fix_parallel_3pt_neighbour(fsol_massage_work* w, int a, int b, int q, double p);
// Points facets a and b share; q first when shared.
void common_facet_points(const fsol_massage_work* w, int a, int b, int q, std::vector<int>* out);

// Moves point q (work record and mesh) onto the plane of normal n it lies e off, as its
// constraint allows; -1 when it cannot and |e| exceeds tol.
int move_point_to_plane(fsol_massage_work* w, int q, const double* n, double e, double tol);
// Moves point q onto the line L0 + t D as its constraint allows (a plane-constrained point
// becomes fixed at the crossing).
int move_point_to_line(fsol_massage_work* w, int q, const double* L0, const double* D,
                       double tol);
// A facet of three or four points is marked for re-planing (state 3 or 4); any other gets
// the point's use flagged to be freed.
void release_facet_point(fsol_massage_work* w, int f, int q);
int refit_facet_plane(fsol_massage_work* w, int f, const std::vector<int>& shared);
// [out] *cls: 0 off the plane by more than d; 2, 3 for a line or plane constraint crossing
// the plane; 5 otherwise.
void classify_point_on_plane(const fsol_massage_work* w, int f, int q, double d, int* cls);

// Pair strategies (b follows a).
int copy_pair_plane(fsol_massage_work* w, int a, int b, int q, const std::vector<int>& shared,
                    double p);
int fit_parallel_pair_plane(fsol_massage_work* w, int a, int b, const std::vector<int>& shared,
                            double tol);
int align_pair_single_point(fsol_massage_work* w, int a, int b, int q);
int adjust_pair_plane(fsol_massage_work* w, int a, int b, int q, const std::vector<int>& shared,
                      double p);

// Frees point q from facet f it lies off: the corner is cut off as a new triangle, or cut
// to a new point X on f's plane with two new triangles.
int free_overconstrained_point(fsol_massage_work* w, int q, int f, double x);
// 0 when the new segment(s) cross no other edge of f in f's plane, else -1.
int check_corner_cut(const fsol_massage_work* w, int f, int prev, int next);
int check_corner_cut_to_point(const fsol_massage_work* w, int f, int prev, int next,
                              const double* X);
int cut_facet_corner(fsol_massage_work* w, int f, int q);
int cut_facet_corner_to_point(fsol_massage_work* w, int f, int q, const double* X);
