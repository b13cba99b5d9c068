#pragma once
// Kept answers of the iso-curve start search of the psurface projection. A caller that
// projects the same points onto the same surface twice (the solid facetter makes a face's uv
// curves at two tolerances, and the start search does not depend on the tolerance) opens a
// scope around both; within it psurface_projection_start answers a query it has answered
// before from what it kept, with the same bits. A query is the same when the point's
// coordinates, the record (every value that defines it, compared in full), its iso-curve
// cache, its closure and degenerate-end codes and box and the run's unit factor are.

#include <vector>

#include "gco/records/psurface.h"

// While one lives on this thread, start searches keep their answers; the outermost scope
// forgets them when it ends. Nested scopes share the outer one's answers.
class projection_start_memo_scope {
 public:
  projection_start_memo_scope();
  ~projection_start_memo_scope();
  projection_start_memo_scope(const projection_start_memo_scope&) = delete;
  projection_start_memo_scope& operator=(const projection_start_memo_scope&) = delete;
};

// 1 (the default): scopes keep answers; 0: every search is made. Returns the previous value.
int set_projection_start_memo(int on);

// The search itself, never through kept answers (nurbs_projection_start.cpp); its contract
// is psurface_projection_start's.
int psurface_projection_start_search(const double point[3], gco::psurface* s, double* u,
                                     double* v, double* dist);

