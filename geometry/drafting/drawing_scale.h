#pragma once
// Drawing-scale routines (coordinates multiplied by three axis factors) and the small
// view-to-drawing helpers of the drafting translation.

#include <vector>

#include "gco/block.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/records/text.h"
#include "gco/records/xhatch.h"

// Each multiplies the record's coordinates by (fx, fy, fz) as its entity needs; 0, or -1
// for a missing record. The pcurve's evaluation cache is dropped.
int scale_point(double fx, double fy, double fz, gco::point* p);
int scale_string(double fx, double fy, double fz, gco::string* s);
int scale_conic(double fx, double fy, double fz, gco::conic* c);
int scale_pcurve(double fx, double fy, double fz, gco::pcurve* pc);
int scale_text(double fx, double fy, double fz, gco::text* t);
// Hatch line ends (x by fx, y by fy) and the offset by fx. 0.
int scale_xhatch_lines(double fx, double fy, double fz, gco::xhatch* x);

// [out] ids: the GCO ids of every slot whose header has the type, in slot order. 0.
int list_entities_of_type(gco_block* block, int type, std::vector<int>& ids);
// The point by the first view with that number: q = model_to_draw p, then (q.x sx + ox,
// q.y sx + oy, q.z). 0, or -1 (point unchanged) when no view has the number.
int model_point_to_drawing(gco_block* block, int count, int view_number, double p[3]);
// [out] angle: of a - b against the x axis (2 pi minus it below the axis; 0 for a zero
// vector); opposite: angle + pi.
void direction_angle_pair(const double a[3], const double b[3], double* angle, double* opposite);
// A view point (x, y) on the drawing: scaled by (sx, sy), turned by theta, moved by (tx, ty).
void move_point_to_drawing(double sx, double sy, double theta, double tx, double ty, double* p);

// The GCO code of character c in a font, by the font character table (font_char_table.h):
// the first row whose system equals `system` and whose font equals `font` (font 1 or
// more) or whose name equals `name` (font below 1; a null name matches nothing). A
// negative c counts as c + 256. [out] *code: the row's code for c and 0 returned; without
// a matching row, or for a c outside -256..255, *code = c and -1. -1 for a null code.
int lookup_font_char(int system, int c, int font, const char* name, int* code);
