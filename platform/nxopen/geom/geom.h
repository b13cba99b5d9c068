#pragma once
// Geometry of the NX stand-in's objects: GCO copies of curve payloads for geometry/'s
// evaluators, and kernel copies of curves and surfaces. Internal to platform/nxopen.

#include <string>
#include <vector>

#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "platform/nxopen/core/state.h"

// A curve of a part as a GCO record (a line as a one-segment string, an arc or conic as a
// conic, a spline as a NURBS pcurve) and its parameter limits.
struct nxk_curve_rec {
  gco::string* line = nullptr;
  gco::conic* conic = nullptr;
  gco::pcurve* spline = nullptr;
  double lo = 0.0, hi = 0.0;
  nxk_curve_rec() = default;
  nxk_curve_rec(const nxk_curve_rec&) = delete;
  nxk_curve_rec& operator=(const nxk_curve_rec&) = delete;
  ~nxk_curve_rec();
};

// 1 for the curve types the stand-in evaluates (line, arc, conic, spline).
int nxk_is_curve(const nxk_object& o);
// The record of curve `o` of part `p`: 0, or 990002 for an object that is not a curve.
int nxk_curve_of(const nxk_part& p, const nxk_object& o, nxk_curve_rec* rec);
// The point (and, deriv non-null, the first derivative) at t. 0 or 990008.
int nxk_curve_eval(nxk_curve_rec* rec, double t, double point[3], double deriv[3]);
// The point of the curve within its limits nearest `point`: 0 with its parameter and foot.
int nxk_curve_closest(nxk_curve_rec* rec, const double point[3], double* t, double foot[3]);

// Matrix rows of a matrix object (nine values), or null.
const double* nxk_matrix_of(const nxk_part& p, int pid);
// Rows X = x/|x|, Y = y less its part along X, normalised, Z = X x Y: 0, or 990008 when x
// is 0 or y lies along it.
int nxk_orthonormal_rows(const double x[3], const double y[3], double rows[9]);
// Whether nine values are an orthonormal right-handed matrix within 1e-9.
bool nxk_matrix_valid(const double m[9]);

// A kernel curve (metres) of curve `o`, running as the curve does over rec's limits: 0, or
// the kernel's error. *t0, *t1: the kernel parameters of the limits.
int nxk_kernel_curve(const nxk_part& p, const nxk_object& o, nxk_curve_rec* rec, int* curve,
                     double* t0, double* t1);
// A kernel B-surface (metres) of B-surface payload `g`: 0 or the kernel's error.
int nxk_kernel_bsurf(const nxk_part& p, const nxk_geom& g, int* surface);
// A wire body of curve `o` over its limits: 0 or the kernel's error.
int nxk_kernel_wire(const nxk_part& p, const nxk_object& o, int* body);
// Deletes a kernel body with its geometry.
void nxk_delete_body(int body);
// Deletes kernel entities (0 entries passed over).
void nxk_kernel_delete(const std::vector<int>& tags);

// Makes a feature object (205) of `kind` whose objects are `objects` and inputs `inputs`.
nxk_object* nxk_add_feature(nxk_part* p, int kind, const std::vector<int>& objects,
                            const std::vector<int>& inputs, const std::vector<double>& reals);
// Makes a matrix object of nine values (assumed valid).
nxk_object* nxk_add_matrix(nxk_part* p, const double m[9]);
// Makes a csys object at origin on matrix object `matrix`.
nxk_object* nxk_add_csys(nxk_part* p, const double origin[3], int matrix_pid, int subtype);

// Sets every facet's adjacencies of a FACETS payload from the edges facets share (equal end
// points, opposite ways).
void nxk_rebuild_adjacencies(nxk_geom* g);

// Whether a smart object's payload (SCALAR, XFORM) is well formed (*why says what is not).
int nxk_smart_valid(const nxk_object& o, std::string* why);

// ---- facet reads (facet_reads.cpp) ----
// Appends to a FACETS payload made from kernel body `body`'s mesh (faces, and each face's
// first triangle, one facet per triangle) the face id of each facet: its face's place in the
// body's face order (UF_MODL_ask_body_faces).
void nxk_facet_face_ids(int body, const std::vector<int>& faces, const std::vector<int>& face_first,
                        nxk_geom* g);
// The part occurrence of p's assembly tree after `after` (0: the first), depth first, into
// *occ (0 at the end). 0, or 990001 when `after` is no occurrence of the tree.
int nxk_next_part_occ(nxk_part* p, tag_t after, tag_t* occ);
// A datum axis's (196) box, from its point to its end: true with box, false for another
// object.
bool nxk_datum_axis_box(const nxk_object& o, double box[6]);
