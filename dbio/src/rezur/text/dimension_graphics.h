#pragma once
// Graphic elements and terminator symbols of a REZUR dimension: one builder per family of
// dimension types turns the work record's graphics entries, arrowheads and arrow
// positions into the dimension2 record's graphics and term_symbols and sets its sub_type,
// dim_angle and proj_angle; the text graphics step appends the stroked text graphics as
// frame elements of the first text.
//
// Element defaults: visible 'y', colour 0xffffff, line font 1 (2 for a dashed leader),
// density 1, width 0. Symbols refer to arrowheads by id; a leader's arrow byte that names
// no arrowhead makes no symbol.

#include "dbio/src/rezur/text/dimension_reader.h"
#include "gco/records/dimension2.h"

// Each builder: [in/out] work (arrowhead sizes of shapes 1 to 3 become length / third
// value), d (sub_type, dim_angle, proj_angle, graphics and term_symbols replaced; its
// previous lists released). 0, or -1 for a null argument (nothing changed).
int build_label_dimension_graphics(dimension_work_4x* work, gco::dimension2* d);     // 3, 4, 6
int build_linear_dimension_graphics(dimension_work_4x* work, gco::dimension2* d);    // 7, 8, 12
int build_angular_dimension_graphics(dimension_work_4x* work, gco::dimension2* d);   // 9
int build_radial_dimension_graphics(dimension_work_4x* work, gco::dimension2* d);    // 10
int build_diameter_dimension_graphics(dimension_work_4x* work, gco::dimension2* d);  // 11

// The builder of the REZUR dimension type; -1 for a type without one (nothing changed).
int build_dimension_graphics(dimension_work_4x* work, gco::dimension2* d);

// Terminator symbol type and sub-type of an arrowhead shape (kwq_label: the label builder
// under the KWQ option, whose unknown shapes get no symbol shape).
void arrowhead_symbol_shape(int shape, bool kwq_label, int* type, int* sub_type);

// Appends the work record's text graphics to d as frame elements (type 4) of its first
// text, rotated by the first text block's angle and moved to the text origin; makes a
// text when d has none and there are graphics. 0, or -1 when storage cannot be had (d
// unchanged).
int append_dimension_text_graphics(const dimension_work_4x& work, gco::dimension2* d);
