#pragma once
// Loose geometry of JT parts: curves (conics, strings, pcurves) as wires of the part's B-rep
// wireframe or as line strip sets sampled from the curve, points as one point set, and the
// cylinder and cone primitive solids as cylinder sets. The part-level writers and the
// selection rules are declared in jt_writers.h; the single-entity ones here.

#include "gco/block.h"

class JtkHierarchy;
class JtkWire;
class JtkLineStripSet;
class JtkPointSet;
class JtkCylinderSet;

// The property writer of the parts made here: connected by the structure writer (the
// properties live above this layer). Unconnected: no properties.
extern int (*jt_part_properties_writer)(gco_block* block, int gco_id, JtkHierarchy* node);

// A curve (type 2, 3 or 6) as a wire with its JT curve, material and line style; null (no
// wire) for another type, a conic too short to keep or a curve that cannot be converted.
// An arc's angles are put in order in the record first. [out] *wire (may be null): the same.
JtkWire* WR_Curve_to_Wire(gco_block* block, int gco_id, JtkWire** wire);
// A curve as one line strip of the points that follow it within 0.001 (a string: all points
// of its first section, as its wire), its colour (black without one) and line style. Null
// when no segment count can be had ("in determining segments for Wireframe GCO Id %d").
JtkLineStripSet* WR_Curve_to_LineStrip(gco_block* block, int gco_id, JtkLineStripSet** shape);
// One point (type 1) as a primitive of the set, coloured when the set binds colours.
void add_point_to_set(gco_block* block, int gco_id, JtkPointSet* set);
// A cylinder (primitive kind 3) or cone (kind 4) as a new cylinder set; null for another
// kind or when the set cannot be made.
JtkCylinderSet* prim_cylinder_set(gco_block* block, int gco_id);
// The name of the entity's type (" Point ", " Conic ", ...) through the plain printer;
// " Unknown GCO Type %d " for a type without one.
void print_gco_type_name(const gco_slot* slot);
