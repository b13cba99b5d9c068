#pragma once
// Splitting a point whose facets meet in four or more directions: facets around the point
// retire one by one, each leaving a new vertex where its plane meets its two ring
// neighbours, until three remain, whose common point (or, when they have none near, a new
// small triangle) closes the gap; then every facet's loop is rewritten with its new points.
// Tolerances with s the run's scale: move limit s*1e-4, coincidence s*1e-8.

#include <vector>

#include "parasolid/builder/fsol_massage.h"

// Replaces point p by as many points as its facets' planes need (p itself moves to the first
// of them); new points and the closing triangle are appended to the mesh and the records.
// Returns 0, or -1 after its warning with the mesh and records as they were.
int split_fsol_point(fsol_massage_work* w, int p);

// p's loop neighbours in each of the facets (facet list order). [out] prev, next.
void find_point_loop_neighbours(const fsol_massage_work* w, const std::vector<int>& facets,
                                int p, std::vector<int>* prev, std::vector<int>* next);
// Ring of the facets around the point: right[j] is the facet i whose next neighbour is
// j's previous one (they share the edge from the point to prev[j]); left is its inverse.
// 0, or -1 with "Warning in facet ordering definition\n" when a facet lacks a side.
int order_point_facets(int k, const std::vector<int>& prev, const std::vector<int>& next,
                       std::vector<int>* left, std::vector<int>* right);
