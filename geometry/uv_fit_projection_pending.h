#pragma once
// The surface projection dispatcher that the uv fitting calls. Its own implementation is
// not in this build yet: until it is, the weak definition in uv_fit_projection_pending.cpp
// reports "not available in this build" and fails. The real definition replaces it at link
// time; this file and its .cpp go once it is in.

#include "gco/block.h"

// [in] point, block, gco_id, tol, start_given (1: uv holds the start), closure (1: keep uv
// within the periods of a closed surface). [out] result: surface point, dS/du, dS/dv (nine
// doubles); [in/out] uv. Returns 0 when found, -1 otherwise.
int project_point_to_surface(const double point[3], gco_block* block, int gco_id, double tol,
                             int start_given, int closure, double result[9], double uv[2]);
