#pragma once
// GCO surfaces as NX surfaces: psurfaces as B-surfaces, surfaces of revolution as revolved
// sheets of their generator, tabulated cylinders as swept sheets, planes as NX planes; and
// the conversions of a surface of revolution or a tabulated cylinder into a polynomial
// psurface within a tolerance. The generator curve NX needs is deleted once the surface is
// made; on a failure after it was made it stays in the part.

#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"
#include "platform/nxopen/uf_types.h"

// The B-surface of ps. 0, or -1 (reported) when NX made none.
int wr_psurface_ug(const gco::psurface* ps, tag_t* tag);
// The revolved sheet of s's conic or string generator. 0; -1 on failure; -99 for a pcurve
// generator (nothing made: the caller converts the surface).
int wr_srevolution_ug(gco::srevolution* s, tag_t* tag);
// The sheet of t's generator swept along its two-point directrix; a pcurve generator goes
// through the exact psurface of the tabulated cylinder. 0 or -1.
int wr_tcylinder_ug(gco::tcylinder* t, tag_t* tag);
// The NX plane through org, org + uvec, org + vvec. 0, or -1 when NX made none.
int wr_plane_ug(const gco::plane* p, tag_t* tag);

// Non-rational psurfaces within tol (u along the generator, v around the axis or along the
// directrix; weights 1, origin 0). [out] *out, the caller's. 0, or -1 when the generator
// cannot be converted, the axis has no length, or the directrix is not one section of two
// points.
int srev_to_polynomial_psurface(const gco::srevolution* s, double tol, gco::psurface** out);
int tcyl_to_polynomial_psurface(const gco::tcylinder* t, double tol, gco::psurface** out);
// The dispatch's form: the surface of revolution of slot gco_id. [out] *psurface a
// gco::psurface (the caller frees it). 0 or -1.
int srev_to_polynomial_psurface(gco_block* block, int gco_id, double tol, void** psurface);

// The entity writers of the dispatch.
int wr_psurface_ug(const ug_entity_call& call, tag_t* tag);
int wr_srevolution_ug(const ug_entity_call& call, tag_t* tag);
int wr_tcylinder_ug(const ug_entity_call& call, tag_t* tag);
int wr_plane_ug(const ug_entity_call& call, tag_t* tag);
