#pragma once
// NX curves, sketches and splines brought into an annotation's dimension2: as graphics of
// their own in the plane of the record's first text (a point p becomes p . orient, x and y
// kept), or as pcurve entities of the block that pcurve graphics name by GCO id. Graphics
// made here are visible, line font 1, density 1, width -1 and carry no terminators.

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_types.h"

// Reads NX curve `curve` (line, arc, conic, spline) into slot *count of the block (grown
// when full): id the tag, header mode 600 of its GCO type with its layer, 'm', 'y', 'n'
// when blanked, last flag 'n'; COLOUR (100, RGB, 'k') when its colour has an RGB value, and
// the colour's name as MATERIAL_NAME (an existing one kept). The block's count covers the
// slot. 0 with *count incremented; -1 (nothing added) when NX gives no display properties
// or the curve cannot be read.
int add_nx_curve_to_block(tag_t curve, gco_block* block, int* count);

// Sends NX curve `curve` of NX type `type` to the graphic routine of its type (3 line, 5
// arc, 9 spline) and returns its result; 0 and nothing added for another type; -1 when the
// record has no text.
int add_ug_curve_to_dim2(gco::dimension2* d, tag_t curve, int type, int subtype);

// One graphic of type 0 (dimension) for an NX line, arc or spline (a spline only when it is
// straight or circular within 0.01 / units_factor, a straight one within ten times that on
// a second try), coloured by the curve's NX colour (0 when NX cannot say). An arc of a
// millimetre part in an inch run or the reverse has its centre and radius scaled; its
// angles stay. 0, or -1 (nothing added) when the record has no text or NX or the
// conversion fails.
int add_line_to_dim2(tag_t curve, gco::dimension2* d);
int add_arc_to_dim2(tag_t curve, gco::dimension2* d);
int add_spline_to_dim2(tag_t curve, gco::dimension2* d);

// A line graphic (type 0) per two-point section of every string of sketch `sketch`;
// circular arcs add nothing, other conics and types are logged and passed over. The
// sketch's entities are read into a scratch block, released at the end. 0, -1 without a
// text, or the status of the sketch query.
int add_sketch_to_dim2(tag_t sketch, gco::dimension2* d);

// Reads NX curve `curve` into slot *running_index + 1 as a pcurve entity (header mark 'g')
// and appends a pcurve graphic (type 2) naming it. 0 with *running_index on the new slot;
// -1 for tag 0 or an entity that is no pcurve (deleted again), -2 when the curve cannot be
// read; *running_index unchanged on failure.
int add_curve_pcurves_data_to_dim2(tag_t curve, gco::dimension2* d, gco_block* block,
                                   int* running_index);
// The entities of sketch `sketch` as pcurves (mark 'g') copied into the block at the
// running index (moved past a slot in use first) with a pcurve graphic (type 2) each. The
// status of the last step; -1 without a text.
int add_sketch_pcurves_to_dim2(tag_t sketch, gco::dimension2* d, gco_block* block,
                               int* running_index);
// Each consecutive pair of the n points (x, y, z each) becomes a pcurve entity (mark 'g')
// at the running index, made through an NX line that is deleted again, and a pcurve graphic
// of type -1 naming it, coloured as the record's first graphic, else its first sub-text,
// else 0. 0.
int add_points_as_pcurves_to_dim2(gco_block* block, int* running_index, gco::dimension2* d,
                                  const double* points, int n);
