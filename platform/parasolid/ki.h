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
// Conventions: a circle's (and an ellipse's) parameter is the angle from its reference
// direction (for a circle: the world axis least aligned with the normal, orthogonalised);
// a line's parameter is the distance along its unit direction from its point, its range
// +-1000 m; B-curves and SP-curves run over knots[order-1] .. knots[n]; a trimmed curve
// over its interval. Directions are read back as unit vectors (bit for bit when given unit).
// A point from three coordinates. [out] point tag.
void CRCAPO(const double* x, const double* y, const double* z, int* point, int* ifail);
// A line through `point` along `direction` (any non-zero length). [out] curve tag.
void CRLICU(const double point[3], const double direction[3], int* curve, int* ifail);
// A circle: centre, normal (non-zero), radius > 0 (else 925). [out] curve tag.
void CRCICU(const double centre[3], const double normal[3], const double* radius, int* curve,
            int* ifail);
// An ellipse: centre, normal, major radius, major direction (not along the normal), minor
// radius; parameter 0 at centre + major radius * major direction. [out] curve tag.
void CRELCU(const double centre[3], const double normal[3], const double* major_radius,
            const double major_direction[3], const double* minor_radius, int* curve,
            int* ifail);
// A B-curve: dimension 3 (x, y, z) or 4 (x, y, z Euclidean, then weight > 0), order >= 2,
// n >= order points, n + order knots; `zero` must be 0. 131 for an interior knot of
// multiplicity >= degree where the tangent turns. [out] *result 0, curve tag.
void CRBSPC(const int* dim, const int* order, const int* n, const double* points,
            const double* knots, const int* zero, int* result, int* curve, int* ifail);
// The curve over t0 < t1, inside the range of a bounded curve, at most one turn of a circle
// or ellipse (1060 otherwise); a trimmed curve is trimmed on its basis, inside its own
// interval. [out] trimmed curve tag (3009).
void CRTRCU(const int* curve, const double* t0, const double* t1, int* trimmed, int* ifail);
// The curve between `count` (= 2) points on it, x y z each, in the curve's direction (a
// circle or ellipse from the first point on round to the second). 941 when a point is off
// the curve or the points run against it. [out] trimmed curve tag (3009).
void CRCUPC(const int* curve, const double* points, const int* count, int* bounded,
            int* ifail);
// An SP-curve on `surface`: dimension 2 (u, v) or 3 (u, v, weight), order, n points, n + order
// knots; the fixed inputs must be 0 and 1. [out] curve tag (3006).
void CRSPCU(const int* surface, const int* dim, const int* order, const int* n,
            const double* points, const double* knots, const int* zero, const int* one,
            int* curve, int* ifail);
// Parameter of a point within 1e-8 m of the curve (periodic curves: in [0, 2 pi)); 1013 off it.
void ENPAPC(const int* curve, const double point[3], double* t, int* ifail);
// The curve's parameter interval.
void ENCUPA(const int* curve, double* t0, double* t1, int* ifail);
// The point at parameter t.
void ENPOPC(const int* curve, const double* t, double point[3], int* ifail);
// Coordinates of a point.
void OUTPOI(const int* point, double coords[3], int* ifail);
// Type and data of a curve: line (point, unit direction); circle (centre, unit normal,
// reference direction, radius); ellipse (centre, major and minor direction, major and minor
// radius); other types (start point, end point, -, t0, t1). Types forced for tests reported.
void OUTCUR(const int* curve, int* type, double point[3], double dir1[3], double dir2[3],
            double* value1, double* value2, int* ifail);
// A trimmed curve: [out] basis curve, start and end point (six reals), t0 and t1.
void OUTRCU(const int* curve, int* basis, double points[6], double params[2], int* ifail);
// An SP-curve: [out] basis surface, dimension, order, count and new real lists of the
// control points and of the n + order knots, as created.
void OUSPCU(const int* curve, int* surface, int* dim, int* order, int* n, int* points,
            int* knots, int* ifail);
// A B-curve as created: [out] dimension, order, count, new real lists of the points and
// knots, and a new integer list of properties (13701 periodic: then n - degree points and
// n - degree + 1 knots, the kernel's wrapped form).
void OUBSPC(const int* curve, int* dim, int* order, int* n, int* points, int* knots,
            int* props, int* ifail);
// A curve as a B-curve over its interval, knots spanning that interval: exact for lines,
// conics, B-curves and trimmed ones; other curves (SP-curves) approximated within `tol`
// metres (9003 for tol 0, 993 when no fit is found). `zero` must be 0.
void OUBSCU(const int* curve, const double* tol, const int* zero, int* dim, int* order, int* n,
            int* points, int* knots, int* props, int* ifail);
// An edge's curve between its vertices, from the first to the second, as OUBSCU gives it;
// 914 for an edge without a curve.
void OUBSED(const int* edge, const double* tol, const int* zero, int* dim, int* order, int* n,
            int* points, int* knots, int* props, int* ifail);
// Geometry of an edge or a fin (`which` 1): its curve (a fin's SP-curve when it has one),
// the curve's type, the start and end points and parameters in the entity's direction, and
// the sense (1 along the curve). 96 when it has no curve.
void OUGEEF(const int* entity, const int* which, int* curve, int* type, double start[3],
            double* t_start, double end[3], double* t_end, int* sense, int* ifail);
// Nearest point of a point, curve, surface, vertex, edge, face or body, or of the items of
// a list of them, to `point` (`option` 0). [out] distance, the point, its parameters (curve
// or edge t, 0; surface or face u, v; others 0, 0) and the 1-based list position of the
// nearest item (the first of equals).
void CLPTEN(const double point[3], const int* entity, const int* option, double* distance,
            double closest[3], double params[2], int* nearest, int* ifail);

// Transforms (4 x 4, rotation part a rotation or reflection times a uniform scale).
// Translation by distance along the unit of `direction`. [out] transform tag.
void CRETRA(const double direction[3], const double* distance, int* transform, int* ifail);
// Rotation by `angle` about the axis through `point` along `direction`; 32 (no transform)
// when the angle is a whole number of turns.
void CREROT(const double point[3], const double direction[3], const double* angle,
            int* transform, int* ifail);
// The transform of a row-major 4 x 4 matrix (last row 0 0 0 1; else 962).
void CRETFM(const double matrix[16], int* transform, int* ifail);
// Uniform scaling by `scale` > 0 about `centre`.
void CREQSC(const double centre[3], const double* scale, int* transform, int* ifail);
// Moves a point, curve or surface in place, each entity of a list, or a body (its geometry
// replaced by moved copies).
void APPTRA(const int* entity, const int* transform, int* ifail);
// Points along a curve from the point nearest `start` to the point nearest `end` (both
// within 1e-6 m of it), the chord within `tol` (metres) of the curve, turning at most
// `angle` radians and at most `step` metres apart. [out] a new real list of x y z per point
// and its count of values. 961 when `end` comes before `start` on a curve that does not
// close, 1064 when more than 10000 points are needed, 1013 for an end off the curve.
void OUCOCU(const int* curve, const double start[3], const double end[3], const double* tol,
            const double* angle, const double* step, int* points, int* count, int* ifail);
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
// of multiplicity >= degree where the surface breaks or turns, 983 for one repeated more
// than order times. [out] *result 0, tag.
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
// Parameter box of a face: [out] range {u0, u1, v0, v1} spanned by its edges (and lone
// vertices) on its surface, as PK_FACE_find_uvbox; the surface's box for a face without
// loops. 96 for a face without a surface, 9002 for an entity that is not a face.
void ENPBEN(const int* face, double range[4], int* ifail);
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
// sense). `zero` must be 0. Where no exact form exists the surface is approximated within
// `tol` metres (> 0); 993 when that fails or for blend and offset surfaces.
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
// Whole topology of one body from three lists of equal length: classes (integers 5001-5006),
// identifiers (integers), children (tags of integer lists, 0 for none; loops: signed edge
// identifiers in order, or one vertex). option 15201 solid (every edge used twice), 15202
// closed by extra faces (a body with an edge used once is a sheet), 15203 wire (each edge
// run once each way). [out] a tag list with the tag made per identifier position, state
// 15101 or the first failing check (15102-15116, nothing made) and its identifier.
void CRTOBY(const int* option, const int* classes, const int* ids, const int* childs,
            int* result, int* state, int* bad_id, int* ifail);
// Attaches a surface to a face (sense 1 along the surface normal, 0 against), a curve to an
// edge or a point to a vertex (sense 1). With interface parameter 12 at 0 (and 10 at 1,
// its default), 999 when the surface normal or the curve derivative vanishes at samples
// over the face or edge range, or a vertex point misses the curves and surfaces around it
// (whichever is attached second) beyond the tolerance; 105 when the entity has geometry
// already.
void ATTGEO(const int* entity, const int* geometry, const int* sense, int* ifail);
// Takes the geometry off a face, edge or vertex (96 when it has none).
void DETGEO(const int* entity, int* ifail);
// Removes a face (with its loops; edges and vertices left unused go too): a solid body
// becomes a sheet. 969 for the last face of a shell.
void PIERCE(const int* face, int* ifail);
// A body on one piece of geometry: a surface gives a sheet of one face without loops; a
// curve a wire of one edge with a vertex at each end (one when they meet), over the curve's
// interval or the range of option 15801 (optdata: a real list of two values). [out] body.
void CRBYGE(const int* geometry, const int* nopts, const int* options, const int* optdata,
            int* body, int* ifail);
// A minimum body on the point in *point (0: a new point at the origin); *point becomes the
// body's tag (-1 on failure).
void CRMINO(int* point, int* ifail);
// An empty assembly of type 5051. [out] assembly tag.
void CREASS(const int* type, int* assembly, int* ifail);
// An instance of type 5071 of `part` (a body or an assembly not holding `assembly`) in
// `assembly`, moved by `transform` (0: none). [out] instance tag.
void CREINS(const int* assembly, const int* part, const int* transform, const int* type,
            int* instance, int* ifail);
// Type words of an entity, at most *max_types: group (1001 geometry, 5000 topology, 6000
// list, 5800 attribute), class (5006 body, 5008 assembly, 6002 list, 2003 surface ...),
// then its kind where it has one (body type, geometry type, list type). [out] count.
void ENENTY(const int* entity, const int* max_types, int* types, int* ntypes, int* ifail);
// Body type: 5601 solid, 5602 sheet, 5603 minimum, 5604 wire.
void ENBYTY(const int* body, int* type, int* ifail);
// The components of class `cls` (5001-5007, 5010, 2001, 2002, 2004) of a topological entity,
// an assembly or an instance: below it or above it, each once, in walk order (a loop gives
// an edge per fin, an edge a loop per fin; an edge with fins gives two: its forward fin,
// then its backward one, 0 for one it lacks); the entity itself for its own class. For a
// tag list of such entities (a boolean's result list), the components of every item.
// [out] a new tag list and its count.
void IDCOEN(const int* entity, const int* cls, int* list, int* count, int* ifail);
// Curve of an edge, or of a fin (its SP-curve, else its edge's curve); 96 when none.
void IDCOFE(const int* entity, int* curve, int* ifail);
// Point of a vertex; 96 when none.
void IDPOFV(const int* vertex, int* point, int* ifail);
// Surface of a face and the face sense (1 along the surface normal); 96 for a face without
// a surface (a rubber face).
void IDSOFF(const int* face, int* surface, int* sense, int* ifail);
// The entity's identifier (per partition, from 1 in creation order).
void OUIDEN(const int* entity, int* identifier, int* ifail);
// A sheet of one face on `surface` (sense `orientation`: 1 along the surface normal, 0
// against) from a tag list of loops, each a tag list of SP-curves (or trimmed SP-curves) of
// that surface in order round the loop: an edge per curve, curve ends within etol merged
// into a vertex (tolerance the gap when above the session precision). `one` must be 1 and
// option 16303. [out] body, face and state: 16401 made; 16402 no usable loop (error 0);
// 16403 ends miss by more than etol, 16405 an edge shorter than etol or uv loops that cross
// or nest wrongly (both error 9007, nothing made). 914 for a tag that is not a surface.
void CRTSFA(const int* surface, const int* orientation, const int* loops, const double* etol,
            const double* ftol, const int* one, const int* option, int* body, int* face,
            int* state, int* ifail);
// Ends the kernel call in progress (a signal handler calls it while the call runs; input
// 2): the call stops at its next checkpoint, changes nothing and answers 9006; the session
// goes on. 0, also with no call to end; 120 for another input.
void KABORT(const int* input, int* ifail);
// SP-curves of a bounded 3D curve projected onto `surface`, on the curve's parameter: 1063
// when the curve strays from the surface by more than tol (metres) or cannot be projected.
// tol bounds the SP-curves, it is not their accuracy: they follow the curve as closely as the
// projection makes them (a curve on the surface to the session precision). The orientation
// word is kept as given (the SP-curves run along the curve). [out] count and a new tag list
// of the SP-curves.
void CRSPTC(const int* surface, const int* curve, const double* tol, int* orientation,
            int* count, int* list, int* ifail);
// Subtracts the bodies of tag list `tools` from solid `target` (a sheet tool splits it along
// the sheet). The target and tools are used up; [out] a new tag list of the result bodies
// (solids by their smallest source-face tag) and their count. 547 when the result is not a
// valid manifold body, 9003 when it cannot be computed (nothing changed on an error).
void SUBBYS(const int* target, const int* tools, int* bodies, int* count, int* ifail);
// Sweeps a body in place along `vector` (metres): a sheet becomes a solid, a wire a sheet,
// a minimum body a wire; the body keeps its tag. [out] a new tag list of the lateral
// entities (faces made by the edges; for a minimum body the edge made by its vertex), 0
// when none.
void SWEENT(const int* body, const double vector[3], int* lateral, int* ifail);
// Spins a body in place about the axis through `point` along `direction` by `angle` radians
// (0 < |angle| <= 2 pi, right-handed), as SWEENT. [out] the lateral list.
void SWIENT(const int* body, const double point[3], const double direction[3],
            const double* angle, int* lateral, int* ifail);
// A solid from the faces of tag list `faces` (option 13301), sewn within 1e-6 m, copied (the
// faces' bodies are left as they are). [out] a new tag list of bodies, their count and an
// integer list of states: 13401 for a solid, 13402 (ours) when the faces do not close.
void CRSOFA(const int* faces, const int* option, int* bodies, int* count, int* states,
            int* ifail);
// A solid cylinder: base centre, unit axis, radius > 0 and height > 0 (925 / 120 else).
// Lateral face, two discs, a ring edge on one vertex at each end. [out] body.
void CRCYSO(const double base[3], const double axis[3], const double* radius,
            const double* height, int* body, int* ifail);
// A solid sphere: centre, radius > 0 (925 else). One face without loops. [out] body.
void CRSPSO(const double centre[3], const double* radius, int* body, int* ifail);
// A solid torus: centre, axis (non-zero), major radius > minor radius > 0 (925 for a radius
// not above 0, 120 for a tube that reaches the axis). One face without loops. [out] body.
void CRTOSO(const double centre[3], const double axis[3], const double* major_radius,
            const double* minor_radius, int* body, int* ifail);
// A solid cone: base centre, axis (non-zero), radius at the base and at the top (>= 0, not
// both 0: 925), height > 0 (120 else). Lateral face (a cylinder for equal radii), a disc and
// a ring edge on one vertex at each end of non-zero radius; no vertex at an apex. [out] body.
void CRCOSO(const double base[3], const double axis[3], const double* base_radius,
            const double* top_radius, const double* height, int* body, int* ifail);
// Adds the stretch of `curve` from `start` to `end` (points on it within 1e-6 m; equal for a
// whole closed curve) as an edge of a minimum or wire body. The edge joins vertices it meets
// at its ends; when its edges close one planar loop, the body becomes a sheet of two faces
// without surfaces on that loop (the first runs along the edges). 942 when it crosses an
// edge, 943 when it passes through a vertex, 941 for ends off the curve, 9002 for another
// body type.
void SCRIBE(const int* body, const int* curve, const double start[3], const double end[3],
            int* ifail);
// Offsets the faces of a solid or sheet body in place by `offset` metres (outwards when
// positive); `one` must be 1, the next three 0, `tol` > 0 the offset tolerance, `max` >= 1.
// [out] state 0 when done (the body keeps its tag), 13501 (ours) when no offset was made.
void OFFABY(const int* body, const double* offset, const int* one, const int* zero1,
            const int* zero2, const int* zero3, const double* tol, const int* max, int* state,
            int* ifail);
// ---- end topology ----

// ---- tolerances, checks, healing, attributes ----
// Gives an edge or vertex the tolerance `tol` (metres, at least the session precision 1e-8,
// else 1043). [out] a new tag list of the replacement entities: the entity itself.
void SETLEN(const int* entity, const double* tol, int* list, int* ifail);
// Tolerance of an edge or vertex (metres): the session precision 1e-8 for an exact one.
void OUTLEN(const int* entity, double* tol, int* ifail);
// Checks a body (or one face, edge or vertex of it; `nopts` must be 0). [out] fault count
// and, when faults were found, three new lists: states (ints), the entity at fault (tags)
// and per fault the tag of a list of three reals, its position (metres); else the lists 0.
void CHCKEN(const int* entity, const int* nopts, const int* opts, int* count, int* states,
            int* entities, int* positions, int* ifail);
// Mends a body by raising tolerances just past its distance faults (13818, 13822, 13823;
// option values are not read). [out] retcode 15501 when CHCKEN would find no fault
// afterwards, 15502 when faults of other kinds remain (the tolerances stay raised).
void MENDEN(const int* body, const int* nopts, const int* opts, int* retcode, int* ifail);
// Reverses a body (every face, fin and loop) or one face.
void NEGENT(const int* entity, int* ifail);
// Replaces flat B-surfaces and straight or circular B-curves of a body (or one face or edge),
// within 1e-8 m, by planes, lines and circles running the same way; options: the one
// option 13681. [out] count of geometry replaced.
void SIMPEN(const int* entity, const int* nopts, const int* opts, int* count, int* ifail);
// Merges faces across an edge that lie on one surface with one sense, and edges meeting at
// a vertex of their own on one curve. 0 when something merged, 48 when nothing did.
void MERGEN(const int* body, int* ifail);
// Splits the faces and edges of a body at discontinuities: nothing to split here.
void SPLTEN(const int* body, int* ifail);

// Attribute definition named by `length` characters of `name`: [out] its tag, 0 when none.
void ENDFNM(const char* name, const int* length, int* attdef, int* ifail);
// Defines an attribute: options keys[i] with the integer list lists[i]: 14203 the class
// (one of 5801, 5806, 5807), 14201 owner classes, 14202 field types (5901 int, 5902 real,
// 5903 string; may be absent). 1059 when the name is defined already. [out] the definition.
void CRATDF(const char* name, const int* length, const int* nopts, const int* keys,
            const int* lists, int* attdef, int* ifail);
// Attaches an attribute of `attdef` to `entity`: the integer, real and string fields' values
// in field order per type; strings[i] has lengths[i] characters, one after another in
// `chars`. 120 for an owner class or value counts the definition does not allow.
void CREATT(const int* entity, const int* attdef, const int* nints, const int* ints,
            const int* nreals, const double* reals, const int* nstrings, const int* lengths,
            const char* chars, int* ifail);
// The first attribute of `attdef` on `entity`: [out] its tag, 0 when none.
void IDATEN(const int* entity, const int* attdef, int* attrib, int* ifail);
// Values of an attribute into an integer, a real and a string list: each argument holding a
// live list of its type is refilled from position 1, any other value is replaced by a new
// list. Strings longer than `max_chars` give 9004.
void OUTATT(const int* attrib, const int* max_chars, int* int_list, int* real_list,
            int* string_list, int* ifail);
// ---- end checks ----

// ---- part files ----
// Receives the part filed under `key` (`key_length` characters, 1-256): the registered file
// interface's transmit file of the key, or with none registered the file key + ".x_t"
// (".x_b" while interface parameter 6 is 2, the binary form). A header before the body text
// is skipped. [out] part: the body or assembly, or for a text of several roots a new
// assembly with an instance of each. 58 no such file, 922 a corrupt file, 936 a part of a
// kernel newer than 371 unless parameter 8 is (0, 0.0); nothing is received then.
void GETMOD(const char* key, const int* key_length, int* part, int* ifail);
// ---- end part files ----

// ---- tier 2: mass properties, boxes (occt/) ----
// Mass properties of `nents` bodies or assemblies (instances moved by their transforms),
// density 1: selector 14002, 14003 or 14004, accuracy in (0, 1] (the integration works to
// 1e-7 whatever it is). [out] five new real lists: area; volume (0 for sheets); mass (the
// volume of solids, the area of sheets); centre of gravity (3); inertia about the centre of
// gravity (9, row by row), metres. 505 for solids and sheets together, 9003 for wire and
// minimum bodies.
void MASSPR(const int* nents, const int* entities, const int* selector, const double* accuracy,
            int* area, int* volume, int* mass, int* centre, int* inertia, int* ifail);
// The box of a body, assembly, face, edge or vertex: [out] low x, y, z, high x, y, z (m).
void ENBXEN(const int* entity, double box[6], int* ifail);
// ---- end tier 2: mass properties, boxes ----

// ---- kernel sessions, model size, copies, orphans ----
// Starts the modeller with the file interface registered by PK_SESSION_register_frustrum
// (9005 without one): its start callback, then with *journal 1 the journal of `name`
// (`length` characters) opened for writing through it, a line per kernel call after this
// one (27 when it cannot be opened; nothing is left running). `zero` must be 0; `work` is
// the host's and is not read. The roll-back file is opened through the interface at the
// first ROLSMK, and gets one record per mark. [out] version 371. 932 when running.
void STAMOD(const int* journal, const int* length, const char* name, const int* zero,
            void* work, int* version, int* ifail);
// Stops the modeller: closes the journal (kept) and the roll-back file (which the
// interface removes), calls the stop callback and frees every entity. 931 when not started.
void STOMOD(int* ifail);
// A status value of the session: 13204 the bytes the model has taken, 13205 those it has
// given back (both times the size scale of standin.h); their difference is the model size.
// 120 for other tokens.
void OUSTAT(const int* token, double* value, int* ifail);
// A copy of a body (all its topology, geometry and attributes; new identifiers), of a
// point, curve or surface (with the geometry it is built on), or of a list (the same items:
// a shallow copy). [out] copy; 9003 for other classes.
void COPYEN(const int* entity, int* copy, int* ifail);
// Deletes the orphans of a class: 1001 points, curves, surfaces and transforms that no
// topology, instance or other live geometry uses (lists do not hold geometry); 6002 every
// list. 120 for other classes.
void DLORPH(const int* cls, int* ifail);
// ---- end kernel sessions ----

// ---- tier 2: booleans on body sets, clashes, containment (occt/) ----
// Unites solid `target` with the solids of tag list `tools`: [out] a new tag list of the
// result bodies (one per piece that does not touch another: bodies apart stay apart, newly
// made) and their count. The inputs are used up. 547 when the result is not a valid
// manifold body (solids meeting at an edge or vertex), 9003 when it cannot be computed;
// nothing changes on an error.
void UNIBYS(const int* target, const int* tools, int* bodies, int* count, int* ifail);
// The common volume of solid `target` and the solids of `tools`, as UNIBYS: [out] count 0
// (and an empty list) when they share no volume.
void INTBYS(const int* target, const int* tools, int* bodies, int* count, int* ifail);
// Cuts the solids of tag list `targets` by the plane `plane` (a 4001 surface): [out] two new
// tag lists, the pieces on the side the plane's normal points to and those behind it, each
// in tag order, and their counts. A target the plane misses goes whole to its side (as a
// new body). The targets are used up. Errors as UNIBYS.
void SECTBY(const int* targets, const int* plane, int* front, int* nfront, int* back,
            int* nback, int* ifail);
// Clashes of solid `target` with `tools` (a solid, or a tag list of solids): a tool clashes
// when its boundary meets the target's (within 1e-8 m); a tool inside the target, or the
// target inside it, without boundaries meeting does not (ENCONT tells). [out] the count of
// clashing tools and two new lists, kinds (5711 shared volume, 5712 touching only) and the
// tools, in tool order; both 0 when nothing clashes.
void CLABYS(const int* target, const int* tools, int* nclash, int* kinds, int* clashing,
            int* ifail);
// Containment of point entity `point` in solid `body`: 5701 inside, 5702 outside, 5703 on
// its boundary (within 1e-8 m).
void ENCONT(const int* point, const int* body, int* containment, int* ifail);
// ---- end tier 2: booleans on body sets ----
