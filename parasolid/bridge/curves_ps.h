#pragma once
// Kernel curves and points from GCO edge curves, generator curves and vertices.
// Edge curves are made in a direction of use: 1 keeps the GCO curve's direction, -1
// reverses it, so that the kernel curve runs the way the edge is used. Lengths are divided
// by ps_length_scale; weights, angles and knot values pass unchanged. A kernel failure is
// reported in the run log and the routine returns -1 unless its entry says otherwise; kernel
// curves made before a later failure stay in the session.

#include "gco/block.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"

// By the slot's type: a conic through create_conic_curve_ps (*kind "arc" for an arc, else
// "conic"), a string through create_line_ps ("string"), a pcurve through create_pcurve_ps
// ("pcurve"). [out] *kind (static text), *tag. The creator's result; -1 without a word for
// any other type or an empty slot.
int create_curve_ps(gco_slot* slot, int direction, const char** kind, int* tag);

// A B-curve of the pcurve: trimmed to its extents first when its trim flag is set (in place;
// a failed trim is logged, sets the write status and the curve is used as it is); knots
// mirrored and points reversed for direction -1; interior knots of multiplicity degree where
// the curve runs straight on are removed with their middle point. When the kernel refuses
// the curve and "fix_degen" is on, collapsed spans are dropped from the pcurve (in place) and
// the curve is made once more. [out] *tag. 0, or -1 after "Error %d in creation of pcurve\n".
int create_pcurve_ps(gco::pcurve* pc, int direction, int* tag);

// Arc: the full circle, or with "pstrim" the circle trimmed to the arc (a full turn over one
// whole period from its start). Ellipse: the full
// ellipse without "pstrim" (its exact B-curve when that fails), else the exact B-curve, as are
// hyperbolas and parabolas. [out] *tag. 0; the kernel's error word for a failed trim (no
// message; the circle stays in the session); -1 otherwise.
int create_conic_curve_ps(const gco::conic* c, int direction, int* tag);
// CRCICU about the normal times the direction. 0, or -1 after "Error %d in circle creation\n".
int create_circle_ps(const gco::conic* c, int direction, int* tag);
// CRELCU; normal and major direction times the direction. 0, or -1 after "Error %d in ellipse
// creation\n".
int create_ellipse_ps(const gco::conic* c, int direction, int* tag);

// Each section in turn into *tag, stopping at the first non-zero result: a two-point section
// is the unbounded line through its first point towards its second (the direction is not
// applied; CRLICU's error word, no message), any other the string's degree-1 B-curve in the
// given direction. 0 or the first non-zero result.
int create_line_ps(const gco::string* s, int direction, int* tag);

// CRCAPO at the coordinates. [out] *tag. 0, or -1 after "Error %d in creation of point from
// coordinates\n".
int create_point_ps(double x, double y, double z, int* tag);
// CRCAPO at the vertex. [out] *tag. 0, or -1 after "Error %d in creation of vertex point\n".
int create_vertex_point_ps(const gco::vertex* v, int* tag);
// CRMINO on *point (the kernel replaces that word); on success its new value goes to *body,
// which is -1 until then. 0, or -1 after "Error %d in creation of minimum body\n".
int create_minimum_body_ps(int* point, int* body);
