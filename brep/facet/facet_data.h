#pragma once
// Facet records of faces, surfaces and solids (`face_facet_data`, `facet`; the record is
// defined in gco/facet_services.h, where the GCO writer reads it) and the run-wide
// tolerances that decide how fine facets and check points are. The surface facet
// tolerance is brep_options.surface_facet_tol (model units, -1 until set); the rules below
// store what they settle back into it, so the first default applied holds for the run.
// Messages go to the run log's information printer.

#include "gco/facet_services.h"

// Empties the record: counts, capacities and step 0, no arrays. [out] *d.
void init_facet_data(face_facet_data* d);
// Releases every facet's loop list and vertex normals and the three arrays; leaves the
// record as init_facet_data leaves it. Safe on an empty record.
void free_facet_data(face_facet_data* d);

// Raises the capacities by more_points and more_facets and resizes the arrays to them
// (only the arrays whose capacity changed). Returns 0; -1 after "Memory allocation error -
// cannot allocate additional memory" / " for ogl facetted surface points update\n" when
// memory runs out (the record keeps its contents and former capacities).
int grow_face_facet_data(face_facet_data* d, int more_points, int more_facets);

// Appends the source's points, uv pairs and facets to the target, point indices offset by
// the target's former npts; loop lists and vertex normals are moved out of the source.
// A source without facets appends nothing and returns 0. Returns 0, or -1 when the target
// cannot grow (target and source untouched).
int append_face_facets(face_facet_data* source, face_facet_data* target);
// Appends the source's points and uv pairs only. 0, or -1 when the target cannot grow
// (untouched).
int append_face_points(const face_facet_data* source, face_facet_data* target);
// Writes id into the owner of every facet in use.
void set_facet_owner(face_facet_data* d, int id);

// The surface facet tolerance as the face check points settle it: 1e-5 or more is kept;
// else (with "too small" for a given value below 1e-5) QVL_SURF_FACET_TOL or 0.01 / unit
// factor, followed by the three "<SURF_CHCK>" lines. Stored back and returned.
double settle_face_check_facet_tol();

// Curve check-point tolerances: the chordal tolerance from QVL_SURF_FACET_TOL, else
// QVL_COPTS_TOL, else 0.01 / unit factor when the current one is below 1e-4; stored back
// into the surface facet tolerance for the rest of the run. [out] *span_tol
// (QVL_COPTS_SPAN_TOL or 1000000), *ang_tol (radians: QVL_COPTS_ANG_TOL, else
// QVL_COPTS_ANG_TOL_DEGREES, else 30 degrees). Returns the chordal tolerance.
double copts_tolerances(double* span_tol, double* ang_tol);

// Number of a face's npoints facet points that become check points: npoints, or the
// smaller of it and QVL_MAX_COPTS (else QVL_MAX_FACET); a limit above 32760 becomes 1000;
// 0 or less means none (returned as 0).
int facet_check_point_limit(int npoints);
