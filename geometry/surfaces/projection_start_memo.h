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


// Answers of whole projections onto a psurface (project_point_psurface), kept in the same
// scopes and only while a psurface_setup_scope is open (its records stay as they are). The
// solid facetter projects the same edge samples twice, the second time at a coarser
// tolerance: an answer found at a tolerance no coarser than the one asked for is an answer
// within it. For a walked projection (start given) the kept foot serves only a start that
// lies, to first order, no farther from it than the kept start did plus the tolerance, so
// that Newton steps from it would come to that foot. Never a failure: those are made again.
// Returns 0 and writes result and uv when an answer serves; -1 otherwise (nothing written).
int projection_memo_find(const double point[3], const gco::psurface* s, double tol,
                         int start_given, int closure, double result[9], double uv[2]);
// 1 (the default): scopes keep projection answers; 0: every projection is made (their answers
// differ from the kept ones within the tolerance, so this is no switch of the same bits).
// Returns the previous value.
int set_projection_answer_memo(int on);
// Keeps a successful projection's answer (start: the start it was given, after the wrap
// across seams; read only when start_given is 1).
void projection_memo_keep(const double point[3], const gco::psurface* s, double tol,
                          int start_given, int closure, const double start[2],
                          const double result[9], const double uv[2]);
