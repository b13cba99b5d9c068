#pragma once
// Small reads shared by the vertex fixes: the vertex entity of a table entry, projections
// of a point onto a surface with the unit normal at the foot, and the edge counts of a
// vertex's slots.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "gco/block.h"
#include "gco/records/vertex.h"

// The vertex record of gco id, or null.
gco::vertex* fix_vertex_record(gco_block* block, int vertex_id);

// Projects p onto surface surf: fresh 1 searches afresh, 0 starts from uv. [out] foot,
// du, dv (9 doubles), [in/out] uv. Returns 0, non-zero on failure (outputs then undefined).
int fix_project(gco_block* block, int surf, const double p[3], double tol, int fresh,
                double result[9], double uv[2]);
// fix_project with the unit normal at the foot (cross product at tol). 0 or -1.
int fix_foot_normal(gco_block* block, int surf, const double p[3], double tol, int fresh,
                    double foot[3], double n[3], double uv[2]);

// The edge entry of the vertex's slot k when the slot holds one (k < nsurf, below the
// arrays' size, index in range), else null.
const edge_data* vertex_slot_edge(const vertex_data& v, int k, const std::vector<edge_data>& edges);
// Crossing (type 2) and mixed (type 3) edges among the first nsurf slots.
void count_vertex_edge_kinds(const vertex_data& v, const std::vector<edge_data>& edges,
                             int* ninter, int* nmixed);

// 1 when surf is a psurface slot.
int fix_is_psurface(gco_block* block, int surf);
