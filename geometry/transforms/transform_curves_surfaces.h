#pragma once
// In-place transforms of point, string, conic, pcurve, psurface and plane records and of
// the surfaces built on generator curves. Rotate routines apply only the 3x3 part of a
// transform, translate routines only a translation row, transform routines both (matrix
// first). Every routine takes the address of the record pointer and returns 0, or -1 when
// the record is missing (or a check it names fails); nothing else of the record changes
// then. Routines that move a pcurve, psurface, tabulated cylinder or surface of revolution
// drop its evaluation cache (pointer null) so that it is rebuilt from the moved geometry.

#include "gco/block.h"
#include "geometry/transforms/gco_transform.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"

// (x, y, z) := (x, y, z) G.
int transform_point(const gco_transform& G, gco::point** p);
// (x, y, z) += T.
int translate_point(const double* T, gco::point** p);
// transform_point, then translate_point with G's translation row.
int transform_point_entity(const gco_transform& G, gco::point** p);

// Every point of every section := point G.
int rotate_string(const gco_transform& G, gco::string** s);
// Every point += T.
int translate_string(const double* T, gco::string** s);
// rotate_string, then translate_string with G's translation row.
int transform_string(const gco_transform& G, gco::string** s);

// orient := G^T orient; then vertex += orient^T (G's translation row) with the new orient.
int rotate_conic(const gco_transform& G, gco::conic** c);
// vertex += orient^T T: the model-space centre moves by T for an orthonormal frame.
int translate_conic(const double* T, gco::conic** c);
// orient := G^T orient; vertex unchanged.
int rotate_conic_frame(const gco_transform& G, gco::conic** c);
// Similarity transform (M, R, s, d): the frame turns by R and is rebuilt right-handed
// under a mirror, the centre and the half-axes scale by s (a parabola's parameter range
// too), the centre moves by M's translation. -1 unless the record is a conic.
int transform_conic(gco::conic** c, const gco_transform& M, const gco_transform& R, double s,
                    double d);

// Control points and origin := itself G; cache dropped. Weights untouched.
int rotate_pcurve(const gco_transform& G, gco::pcurve** pc);
// Control points += T (origin stays); cache dropped.
int translate_pcurve(const double* T, gco::pcurve** pc);
// Cache dropped, rotate_pcurve, translate_pcurve with G's translation row.
int transform_pcurve(const gco_transform& G, gco::pcurve** pc);

// The same three for a psurface's ncols x nrows control net; the iso-curve cache dropped.
int rotate_psurface(const gco_transform& G, gco::psurface** ps);
int translate_psurface(const double* T, gco::psurface** ps);
int transform_psurface(const gco_transform& G, gco::psurface** ps);

// org, uvec, vvec and the normal (a, b, c) := itself G; d unchanged.
int rotate_plane(const gco_transform& G, gco::plane** p);
// org += T; d := d - (a, b, c) . T.
int translate_plane(const double* T, gco::plane** p);
// rotate_plane, then translate_plane with G's translation row.
int transform_plane_rigid(const gco_transform& G, gco::plane** p);
// Similarity transform: turned by R, normal and d negated under a mirror (d < 0), org
// scaled by s and moved by T, d recomputed from the new org.
int transform_plane(gco::plane** p, const gco_transform& M, const gco_transform& R, double s,
                    double d);

// Similarity transforms of the generator surfaces. Generator curves move by their type
// (conic by transform_conic, string, pcurve, point and psurface by the whole of M). The
// tabulated cylinder's directrix must be a string (else -1, cache already dropped); it is
// rotated and scaled by M but never translated. Bounds, angles and ruled-surface
// parameters are not lengths and stay. Under a mirror (d < 0) the surface of revolution's
// axis is also reversed (its string run backwards), so that the surface at every (u, v) is
// the mirror image of the old one there: same sweep, uv curves of its faces still valid.
int transform_tcylinder(gco::tcylinder** tc, const gco_transform& M, const gco_transform& R,
                        double s, double d);
int transform_srevolution(gco::srevolution** sr, const gco_transform& M,
                          const gco_transform& R, double s, double d);
int transform_rsurface(gco::rsurface** rs, const gco_transform& M, const gco_transform& R,
                       double s, double d);

// Rigid variants for transforms without scale (conics are rotated, not scaled). The
// surface of revolution's axis is reversed when G mirrors (negative determinant), as above.
int transform_tcylinder_rigid(const gco_transform& G, gco::tcylinder** tc);
int transform_srevolution_rigid(const gco_transform& G, gco::srevolution** sr);
// The ruled surface's string and both generator curves (a conic's frame turns, its centre
// moves; point, string, pcurve and psurface generators move with their points); -1 for a
// generator of another type, or a failing step (later steps still run).
int rotate_rsurface(const gco_transform& G, gco::rsurface** rs);
int translate_rsurface(const double* T, gco::rsurface** rs);
int transform_rsurface_rigid(const gco_transform& G, gco::rsurface** rs);

// By the slot's entity type: conic rotate_conic, string transform_string, pcurve
// transform_pcurve; -1 for any other type, an id outside the block or a missing record.
int transform_curve_rigid(const gco_transform& G, gco_block* block, int gco_id);

// By the slot's entity type, with the similarity rules: conic transform_conic (M, R, s, d),
// string transform_string (M), pcurve transform_pcurve (M); -1 for any other type, an id
// outside the block or a missing record.
int transform_curve_similarity(gco_block* block, int gco_id, const gco_transform& M,
                               const gco_transform& R, double s, double d);
