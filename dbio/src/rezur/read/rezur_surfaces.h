#pragma once
// Surfaces, generator curves and planes from REZUR part records.
//
// Every reader works on the entity record that the caller opened in the record layer
// (rezur_part_file.h), with its buffers provided. It returns 0 and a new record in *out,
// or -1 with *out untouched and no message. The generators of tabulated cylinders,
// surfaces of revolution and ruled surfaces are read in record order: each is introduced
// by a 4672 and a 4704 (REZUR curve type, frame record), its own sub-records follow, and
// it is defined in that frame (the frame's matrix turns it; no translation).

#include "gco/records/generator.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"

// REZUR types 19 (mode 800) and 20 (mode 801): sizes from 2368, one 1120 row of exactly
// the declared columns per row, all declared rows; the value of 1184 (0 when absent).
int rd_psurface_pd_4x(int rezur_type, gco::psurface** out);
// Type 14 (mode 802): header 2816, origin 1056, u and v knots (3104, exact counts), rows
// (1120), rational poles divided by their weight (a zero weight: -1).
int rd_nsurface_pd_4x(gco::psurface** out);
// Type 16 (mode 1100): range 1504, directrix (P0, P1) of 1056 after a 4672 of value 1; the
// directrix becomes the two-point string (P1 - P0) lo, (P1 - P0) hi.
int rd_tcyl_pd_4x(gco::tcylinder** out);
// Type 17 (mode 1300): angles 2432, axis (two points of 1056) after a 4672 of value 3.
int rd_srev_pd_4x(gco::srevolution** out);
// Type 18 (mode 1400): jdir 4640 (0 when absent), v range 3616, two generators; corners
// A1, B1, A2, B2 with B taken end first when jdir is not 0.
int rd_rsurf_pd_4x(gco::rsurface** out);
// Any type (mode 2500): 4416 present, a b c d from 4320, origin, u and v from 1472; the
// record keeps u and v exactly as read.
int rd_plane_pd_4x(gco::plane** out);

// Reads the sub-records of a generator curve of REZUR type rezur_type (3 line, 5 circle,
// 6 conic, 8 B-spline, 9 Bezier, 12 nspline) that follow the sub-record `position`
// (0-based index in the record; the next one to look at) and builds it in the frame `m`
// (by rows). [in/out] *position: past the last sub-record used. [out] *out: a new
// generator. 0, or -1 for another type or a missing or short sub-record (*out untouched,
// *position unchanged).
int rd_generator_curve_4x(int rezur_type, int* position, const double m[9],
                          gco::generator** out);
// [out] start, end: the end points of the generator's curve as it evaluates. Always-0
// form of the original replaced: 0, or -1 for a curve that cannot be evaluated at its
// ends or a parabola whose end has tan 0 (outputs untouched).
int generator_end_points(double start[3], double end[3], gco::generator* gen);
