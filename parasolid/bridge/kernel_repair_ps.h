#pragma once
// The kernel's own repairs of single surfaces and curves and of a finished body's edges,
// faces and shells, and the run's list of kernel issues. Repairs never stop the caller: a
// failed repair leaves the tag as it was and is only logged (and, with report_issues,
// recorded in ps_issue_list, framework/options.h).

#include <string>

// Self-intersections, then degeneracies of the surface *surface: each fix that hands back
// exactly one surface replaces *surface. Returns the code of the degeneracy search, or -1
// when degeneracies were found and could not be fixed (the self-intersection stage never
// changes the answer).
int repair_surface_ps(int* surface);
// The same for the curve *curve; failing fixes are recorded as issues with report_issues.
int repair_curve_ps(int* curve);

// PK_EDGE_repair on each of the count edges in turn; returns the code of the last repair,
// -1 for an empty list (no kernel call).
int repair_edges_ps(int count, const int* edges);
// PK_FACE_repair on each face in turn; answers as repair_edges_ps.
int repair_faces_ps(int count, const int* faces);
// PK_BODY_repair_shells on the body; returns its code (the repair status is only logged).
int repair_shells_ps(int body);

// Records an issue when report_issues is on and message is not null: "%s [%s] GCO ID %d PS
// TAG %d" with the name of code (ki_error_name), leaving out the id and the tag where they
// are below 0. The first 255 issues are stored, the 256th is stored as "Max PS Issues Found
// !", later ones are only counted.
void record_ps_issue(const char* message, int gco_id, int tag, int code);

// The kernel's symbolic name of an interface error code ("KI_invalid_geometry" for 999), or
// "PS code <code> - needs mapping to string!" for a code without one.
std::string ki_error_name(int code);
