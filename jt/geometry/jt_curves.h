#pragma once
// GCO curves and knot vectors as JT NURBS geometry: the knot and control-point conventions
// of the toolkit's curves and surfaces, one pcurve as a JT XYZ curve (reduced to the JT
// degree limit of 15 first), the JT line style of an entity's line attributes, and the
// knot clean-up of NURBS surfaces before they are written.
//
// Conventions. A GCO knot vector stores count + degree - 1 knots; the toolkit takes count +
// degree + 1: the first stored knot, every stored knot, the last stored knot. The record's
// origin is added to every control point; a rational geometry (kind 'n', rational flag
// set) hands over (x w, y w, z w, w), dimension 4, any other (x, y, z), dimension 3; a UV
// curve always (u, v, w), dimension 3. Surface points go row after row.

#include <vector>

#include "gco/block.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"

class JtkNURBSCurve;
class JtkXYZCurve;

// The line-style attributes (integers, used only when code and name both match).
constexpr int JT_LINE_TYPE_ATTR_CODE = 11111;   // "LINE_TYPE"
constexpr int JT_LINE_WIDTH_ATTR_CODE = 11112;  // "LINE_WIDTH"

// The stored knots a record is evaluated on: its own for kind 'n', else the uniform vector
// of its degree and size (Bezier 0..1). count + degree - 1 values.
std::vector<double> evaluation_stored_knots(const gco::pcurve* pc);
std::vector<double> evaluation_stored_knots(const gco::psurface* s, bool u);
// The JT vector of stored knots (count + 2 values; empty for none).
std::vector<double> jt_knot_vector(const std::vector<double>& stored);
// 1 when the record counts as rational: kind 'n' and its rational flag set.
int jt_pcurve_is_rational(const gco::pcurve* pc);
int jt_psurface_is_rational(const gco::psurface* s);
// Control points in the toolkit's form. [out] *dimension 3 or 4.
std::vector<double> jt_curve_points(const gco::pcurve* pc, int rational, int* dimension);
std::vector<double> jt_uv_curve_points(const gco::pcurve* pc);
std::vector<double> jt_surface_points(const gco::psurface* s, int rational, int* dimension);
// Sets the knot vector and control points of a JT curve made for the pcurve (XYZ form, or
// the UV form when uv is set). 1, or 0 when the toolkit refused either.
int jt_set_curve_geometry(JtkNURBSCurve* curve, const gco::pcurve* pc, int rational, int uv);

// The pcurve as a new JT XYZ curve: given explicit knots (a kind 's' or 'z' record is
// replaced by its kind 'n' copy) and trimmed to its extents in place ("Error trimming gco
// curve \n" and the run's write status 1 when that fails; the curve goes on untrimmed), a
// degree above 15 reduced in place within 0.01 (written unreduced when that fails). Null
// when the toolkit cannot make the curve (no curve, or a record without points).
JtkXYZCurve* WR_Curve_to_JT(gco::pcurve** pc);

// The JT line style of an entity from its LINE_TYPE and LINE_WIDTH attributes: [out]
// pattern (type 2 1, 3 4, 4 6, 5 2, 6 5, 7 and 8 3, else 0), width class (width 0 and 1 2,
// 2 0, 3 1, else 4) and width (the width as a float). Without the attributes: pattern 0,
// width class 0, width 2.0. Always 0.
int get_jt_line_style(gco_block* block, int gco_id, int* pattern, int* width_class, float* width);

// Brings both knot vectors of a kind 'n' psurface to 0..1 (a start further than 1e-7 of the
// range from 0 shifted, an end further than that from 1 scaled). 1 when a vector changed,
// else 0 (also at once for another kind).
int normalise_psurface_knots(gco::psurface* s);
// Snaps the first and last `degree` inner knots of each direction that lie within 1e-7 of
// the range of its end onto that end. 0; -1 for a surface not of kind 'n' (unchanged).
int snap_psurface_end_knots(gco::psurface* s);
