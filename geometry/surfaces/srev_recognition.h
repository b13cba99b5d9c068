#pragma once
// Recognising a NURBS surface that is really a surface of revolution, with the psurface and
// pcurve services the recognition stands on. (The iso-parameter pcurve by surface kind,
// psurface_iso_pcurve_by_kind, is in geometry/surfaces/iso_curves.h.)

#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/srevolution.h"

// Collapsed boundaries (codes 0 none, 1 start, 2 end, 3 both per direction) and the
// parameter box (u start, v start, u end, v end) at tolerance tol per coordinate. The codes
// are cached in the record's closure_cache and taken from it when set.
void get_psurface_pole_codes(gco::psurface* s, double tol, int* ucode, int* vcode, double* box);

// Removes control points at knots of full multiplicity where the curve is tangent-continuous
// (the point lies within tol of the chord of its neighbours, between them), rescaling the
// later knots so the shape is kept. Kinds other than 'n', or degree 1: unchanged. Returns 0.
int pcurve_remove_g1_knots(gco::pcurve* pc, double tol);

// [out] *out: a new surface of revolution (axis, generator, angles 0..sweep) describing the
// psurface within tol. Returns 0; -1 when the surface is not recognised (nothing made).
// The psurface's net and knots are never changed; only its closure_cache may be set.
int psurface_to_srev(gco::psurface* s, gco::srevolution** out, double tol);
