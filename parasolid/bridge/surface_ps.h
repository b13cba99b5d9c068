#pragma once
// Kernel surfaces from GCO surface entities. Surfaces the kernel has no direct form for
// (tabulated cylinders, surfaces of revolution, ruled surfaces) are swept, spun or lofted
// from kernel curves. Lengths are divided by ps_length_scale; directions, angles, weights
// and knot values pass unchanged. Every routine sets its tag out-parameter to 0 first, and a
// kernel failure is reported in the run log and returns -1 unless its entry says otherwise;
// kernel entities made before a later failure stay in the session.
//
// Kernel normals against the GCO surface's Su x Sv: the same for B-surfaces, planes and the
// swept, spun and lofted surfaces; the opposite for cylinders, cones, spheres and tori (the
// kernel's point away from the axis or centre, the GCO ones inwards).

#include "gco/block.h"
#include "gco/records/cone.h"
#include "gco/records/conic.h"
#include "gco/records/cylinder.h"
#include "gco/records/generator.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/records/torus.h"

// Code of an origin outside modeller space (every coordinate within -500 .. 500 kernel
// units).
constexpr int PS_ERR_OUTSIDE_MODELLER_SPACE = 911;

// By the slot's type: psurface 7 "psurf" (as a surface of revolution when it is one with
// full-multiplicity interior knots, else a B-surface), tcylinder 8 "tcyl", srevolution 9
// "srev", rsurface 10 "rsurf", plane 22 "plane", cylinder 31 "cylinder", cone 32 "cone",
// sphere 33 "sphere", torus 34 "torus". [out] *kind (static text), *tag. 0, or the
// creator's non-zero result. Any other type: *kind " ", "Error in creation of unsupported
// surface type %d\n" and the type code is returned. An empty slot: -1, no word.
int create_surface_ps(gco_slot* slot, const char** kind, int* tag);

// A NURBS psurface with an interior distinct knot of multiplicity equal to its degree (in
// u or v) that is recognised as a surface of revolution within 1e-5 mm, made by
// create_srev_ps on a temporary record. Its result; -1 (no message of its own) for any
// psurface that does not qualify or is not recognised.
int create_psurf_as_srev_ps(gco::psurface* s, int* tag);
// CRBSPS of the psurface: full knot vectors (kind 'n' the stored ones with each end once
// more, other kinds uniform), points row by row u fastest, scaled, the weight as stored
// when rational. 0, or -1 after "Error %d in creation of surface\n" ("... (out of memory)"
// when the buffers cannot be had; -1 as the code for a record without points or knots).
int create_bspline_surface_ps(const gco::psurface* s, int* tag);

// CRSIPS of the generator about the axis from start to end angle. Changes the record, and
// the changes stay whatever the outcome: an open generator is lengthened by 0.1 % of its
// range at each end that is off the axis, a part turn widened by 0.1 % of its range at
// each end, a start angle in (0, 1e-7) set to 0, a string generator replaced by its
// degree-1 pcurve. A start angle in (-1e-7, 0) is used as -1e-7; a sweep above 6.28318 is
// passed as 6.28318530717958.
int create_srev_ps(gco::srevolution* s, int* tag);
// create_srev_ps without the widening, for a sheet of the whole surface: the spun surface
// over the record's own generator range and angles (ends near the axis still moved onto
// it, a string generator still replaced by its pcurve).
int create_srev_sheet_surface_ps(gco::srevolution* s, int* tag);
// CRSEPS of the generator, moved to the directrix's first point, along the directrix. The
// kernel's swept surface runs on without end along it: a sheet on it needs bounds of its own.
int create_tcyl_ps(gco::tcylinder* t, int* tag);
// CRLFPS of the two generators, curve 1 reversed when its start is joined to the end of
// curve 2 (jdir 1).
int create_rsurf_ps(gco::rsurface* r, int* tag);
// CRPLSU with normal unit(uvec x vvec); an origin outside modeller space is replaced by the
// foot of the world origin on the plane.
int create_plane_ps(const gco::plane* p, int* tag);
// CRCYSU; an origin outside modeller space is replaced by the foot of the world origin on
// the centre line.
int create_cylinder_ps(const gco::cylinder* c, int* tag);
// CRCOSU with the cone angle negated (the kernel's cone narrows along its axis for a
// positive angle, the GCO cone widens).
int create_cone_ps(const gco::cone* c, int* tag);
int create_sphere_ps(const gco::sphere* s, int* tag);
int create_torus_ps(const gco::torus* t, int* tag);

// The kernel curve of a generator in its own direction: conic create_conic_generator_ps,
// string create_string_curve_ps, pcurve create_pcurve_ps. Their result; -1 for another
// curve type or an empty generator.
int create_generator_curve_ps(gco::generator* g, int* tag);
// The generator's kernel curve in a direction of use (1 its own, -1 reversed), moved by
// `offset` (model units). 0, or -1 after "Error in creation of tcyl generator curve\n" or
// the positioning message of create_tcyl_ps.
int create_moved_generator_curve_ps(gco::generator* g, int direction, const double offset[3],
                                    int* tag);
// The string's degree-1 pcurve through create_pcurve_ps (the pcurve is freed).
int create_string_curve_ps(const gco::string* s, int direction, int* tag);
// An arc: its circle bounded at the arc's ends by CRCUPC (end to start for direction -1);
// the result is CRCUPC's error word, no message. Ellipse, hyperbola, parabola: the exact
// rational B-curve. -1 for another kind or a failed circle or conversion.
int create_conic_generator_ps(const gco::conic* c, int direction, int* tag);
