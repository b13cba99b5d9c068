#pragma once
// The kernel's interface routines, as the bridge calls them: every argument by address, the
// error word last (0 success, else the kernel's code). Tags are ints, 0 the null tag; lists
// are 1-based; lengths are in metres. A routine whose error word is non-zero leaves its
// outputs null (tags 0, bodies -1) and changes nothing in the session.

// ---- session, interface parameters, roll marks ----
// Interface parameter `param`: integer and real value.
void OUINTP(const int* param, int* ivalue, double* rvalue, int* ifail);
void SEINTP(const int* param, const int* ivalue, const double* rvalue, int* ifail);
// Sets an interface roll mark; fails (9003) in the NX and JT environments.
void ROLSMK(int* ifail);
// Rolls the session back to the last interface mark, which stays set. 9003 when none.
void ROLBLM(int* ifail);

// ---- lists ----
// A new empty list of type 10001 (integers), 10002 (reals), 10003 (tags) or 10004 (strings).
void CRLIST(const int* type, int* list, int* ifail);
// Put `count` values into the list from position `first` (1-based, at most one past the
// end), growing it as needed.
void PTINLI(const int* list, const int* first, const int* count, const int* values, int* ifail);
void PTTGLI(const int* list, const int* first, const int* count, const int* values, int* ifail);
void PTRLLI(const int* list, const int* first, const int* count, const double* values,
            int* ifail);
// Read `count` values from position `first`.
void GTINLI(const int* list, const int* first, const int* count, int* values, int* ifail);
void GTTGLI(const int* list, const int* first, const int* count, int* values, int* ifail);
void GTRLLI(const int* list, const int* first, const int* count, double* values, int* ifail);
// Number of items of a list.
void COLIST(const int* list, int* count, int* ifail);
// Appends the items of `second` to `first` (same type).
void CCLIST(const int* first, const int* second, int* ifail);
// Deletes an entity: a list, a body (with its topology), geometry, a transform, an attribute.
void DELENT(const int* entity, int* ifail);

// ---- points, curves, transforms: creation, enquiry, read-out ----
// ---- end points and curves ----

// ---- surfaces: creation, enquiry, read-out ----
// Conventions: lengths in metres; a surface keeps its definition as given (read back bit
// for bit by OUTSUR/OUBSPS). Its uv: plane (u, v) metres along a reference direction X and
// N x X; cylinder (height along the axis in metres, angle from X); cone (slant distance in
// metres from the circle of the given radius, angle); sphere (latitude, longitude about z
// from x); torus (angle round the tube, angle about the axis); B-surface its knots; swept
// (curve parameter, metres along the vector); spun (curve parameter, angle). X is the world
// axis least aligned with the normal or axis, made perpendicular. Normals: cylinder, cone,
// sphere and torus away from the axis or centre; plane the given normal; others Su x Sv.
// Unbounded directions span +-1000 m.
// A plane through `point` with normal `normal` (any non-zero length). [out] surface tag.
void CRPLSU(const double point[3], const double normal[3], int* surface, int* ifail);
// A cylinder: a point of its axis, axis direction (non-zero), radius > 0 (else 925).
void CRCYSU(const double point[3], const double axis[3], const double* radius, int* surface,
            int* ifail);
// A cone: axis point, axis direction, radius >= 0 there, and the angle, 0 < |angle| < pi/2
// (else 1): the radius shrinks along the axis for a positive angle. One nappe.
void CRCOSU(const double point[3], const double axis[3], const double* radius,
            const double* angle, int* surface, int* ifail);
// A sphere: centre, radius > 0.
void CRSPSU(const double centre[3], const double* radius, int* surface, int* ifail);
// A torus: centre, axis, major and minor radius, both > 0 (3 when both are 0, else 925).
void CRTOSU(const double centre[3], const double axis[3], const double* major_radius,
            const double* minor_radius, int* surface, int* ifail);
// A B-surface: dimension 3 (x, y, z) or 4 (x, y, z Euclidean, then weight > 0), orders
// >= 2 (132), ncols points in u by nrows in v, u fastest; ncols + uorder u knots and
// nrows + vorder v knots, not decreasing (978); `zero` must be 0. 129 for an interior knot
// of multiplicity >= degree where the surface breaks or turns. [out] *result 0, tag.
void CRBSPS(const int* dim, const int* uorder, const int* vorder, const int* ncols,
            const int* nrows, const double* points, const double* uknots, const double* vknots,
            const int* zero, int* result, int* surface, int* ifail);
// The swept surface of `curve` moved along `vector` (type 4009; v in metres along it).
void CRSEPS(const int* curve, const double vector[3], int* surface, int* ifail);
// The spun surface of `curve` turned about the line (point, direction), right-handed,
// by `angle` (type 4010; v the angle from 0).
void CRSIPS(const int* curve, const double point[3], const double direction[3],
            const double* angle, int* surface, int* ifail);
// The ruled surface between curves[0] and curves[1], made as an exact B-surface (u along
// the curves, v 0 at the first, 1 at the second): count 2, then 1, 13711, 0 as given.
void CRLFPS(const int* count, const int* curves, const int* one, const int* token,
            const int* zero, int* surface, int* ifail);
// Parameter box of a surface: [out] range {u0, u1, v0, v1}.
void ENSUPA(const int* surface, double range[4], int* ifail);
// The point and the unit normal (the kernel's, above) at uv.
void ENPOPS(const int* surface, const double uv[2], double point[3], double normal[3],
            int* ifail);
// Parameters of a point within 1e-8 m of the surface (915 off it), inside its box.
void ENPAPS(const int* surface, const double point[3], double uv[2], int* ifail);
// Type and data of a surface as created: plane (point, normal); cylinder (point, axis,
// radius); cone (point, axis, radius, angle); sphere (centre, -, radius); torus (centre,
// axis, major, minor); swept (-, vector); spun (point, direction, angle); B-surface nothing.
// Unused outputs 0. Sense 0 for every surface. Types forced for tests are reported.
void OUTSUR(const int* surface, int* type, double point[3], double direction[3],
            double* value1, double* value2, int* sense, int* ifail);
// A B-surface as created: [out] dimension, ncols, nrows, u and v order, new real lists of
// the points (u fastest) and the full u and v knots, and a new integer list of properties
// (13701 with 13717 and/or 13718 when periodic; only ever forced for tests).
void OUBSPS(const int* surface, int* dim, int* ncols, int* nrows, int* uorder, int* vorder,
            int* points, int* uknots, int* vknots, int* props, int* ifail);
// The surface over u in urange, v in vrange as an exact rational B-surface (outputs as
// OUBSPS). Its Su x Sv is against the surface normal (the reader turns it by the face
// sense). `zero` must be 0; tol is not needed. 993 where no exact form exists.
void OUBSSU(const int* surface, const double urange[2], const double vrange[2],
            const double* tol, const int* zero, int* dim, int* ncols, int* nrows, int* uorder,
            int* vorder, int* points, int* uknots, int* vknots, int* props, int* ifail);
// A face's surface over the face's uv box as an exact B-surface whose Su x Sv is along the
// face normal (outputs as OUBSPS). 914 for a face without a surface, 993 as OUBSSU.
void OUBSFA(const int* face, const double* tol, const int* zero, int* dim, int* ncols,
            int* nrows, int* uorder, int* vorder, int* points, int* uknots, int* vknots,
            int* props, int* ifail);
// ---- end surfaces ----

// ---- topology and bodies ----
// ---- end topology ----

// ---- tolerances, checks, healing, attributes ----
// ---- end checks ----
