#pragma once
// Conic constructions that surface conversion needs: an arc or ellipse as one exact
// rational cubic Bezier pcurve, and the circle or ellipse in which a plane cuts a surface
// of revolution whose generator is a straight line (a cylinder or a cone).

#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/srevolution.h"

// [out] *out: a new kind 'n' pcurve of degree 3 with 4 control points (rational, knots
// start_angle x3 and end_angle x3, origin the conic's world centre) lying exactly on the
// arc or ellipse of a sweep up to 3.14 rad as eval_conic_points gives it (an arc ignores
// theta; the degree-raised rational quadratic, so it keeps the ends, the end tangents and
// the midpoint). Hyperbolas, parabolas and longer
// sweeps: what conic_to_nurbs_pcurve gives. Returns 0; -1 (nothing made) for another kind
// or when the record cannot be made.
int conic_to_rational_cubic(const gco::conic* c, gco::pcurve** out);

// [out] *out: a new full-turn conic (0 to 2 pi), an ellipse or, when its semi-axes agree
// within 1e-5, an arc, in which the plane cuts the cylinder or cone that the surface of
// revolution (straight string generator) is. Returns 0; -1 (nothing made) for another
// generator, when the surface is neither within 5e-5, or when the cut is not an ellipse.
int intersect_srev_line_plane(const gco::srevolution* s, const gco::plane* p, gco::conic** out);
