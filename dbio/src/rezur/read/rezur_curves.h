#pragma once
// Points, conics, strings, splines and cross-hatches from REZUR part records.
//
// Every reader works on the entity record that the caller opened in the record layer
// (rezur_part_file.h), with its buffers provided. It returns 0 and a new record in *out,
// or -1 and leaves *out untouched; nothing is reported except where stated. Circles and
// conics take the 3x3 matrix of their frame record as orientation (the identity when it
// cannot be read); nsplines of a frame other than 1 are turned by it; everything else is
// taken as stored. A sub-record 96 widens a circle or conic ('l' adds half the width to
// its radius or half-axes, 'r' takes it off) and offsets a line or string to its side.

#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/records/xhatch.h"

// Type code that rd_string_pd_4x gives the empty string of a toolpath entity; the loop
// frees such a record and makes no entity.
constexpr int REZUR_TOOLPATH_STRING = 5088;

// [out] x, y, z: the first 3D point (1056) of the record, or a 2D point (1024) at the
// depth of the first 992 (0 when none), whichever the record holds first. 0, or -1 when it
// holds neither (outputs untouched). The record is rewound afterwards.
int read_point_data_4x(double* x, double* y, double* z);

// REZUR types 2 and 81: a point (mode 101).
int rd_point_pd_4x(gco::point** out);
// Type 5: an arc (mode 200) from the centre, radius (2400) and angles (2432). -1 when one
// is missing or the radius, widened by the line width, is not positive.
int rd_circle_pd_4x(gco::conic** out);
// Type 6: an ellipse, hyperbola or parabola (kind 2496: 2, 3, 4) from the angles (2432),
// vertex, half-axes (2528) and rotation (2560). -1 when one is missing, the kind is another
// or a half-axis that the kind uses is not positive.
int rd_conic_pd_4x(gco::conic** out);
// Type 3: a string of one section, the first two points of the first 1056.
int rd_line_pd_4x(gco::string** out);
// Types 10, 11, 70, 71: one section per 1056 (each of two or more points), up to the
// first whose length is not positive. A toolpath string (5088 present with data, the
// toolpath option off) gives an empty string of type REZUR_TOOLPATH_STRING and the
// "CVNC ..." information lines.
int rd_string_pd_4x(gco::string** out);
// Types 24, 25: the points of 1216 closed by the first point again.
int rd_polygon_pd_4x(gco::string** out);
// Type 31: boundaries (2304, when associative), style (2720), spacing and angle (4512,
// else 6.0 and 0.7853981634) and hatch lines (1024, first four reals each).
int rd_xhatch_pd_4x(gco::xhatch** out);
// Types 8 (mode 700) and 9 (mode 701): degree and count from 1664, at most that many
// homogeneous points of 1120. -1 for another type, a degree below 1, or fewer than
// degree + 1 points.
int rd_spline_pd_4x(int rezur_type, gco::pcurve** out);
// Type 12 (mode 702): header 2784, origin 1056, poles 1120, knots 3104, range 3040. Too
// many poles or knots: an error line "... warning only" (the read leg marked as failed)
// and the declared number used; too few, a zero weight of a rational curve: -1.
int rd_nspline_pd_4x(gco::pcurve** out);
