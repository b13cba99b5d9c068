#pragma once
// Transforms of annotation: dimension2 records (type 37), the older dimension record
// (type 11) and cross-hatches (type 38). Their graphics live in drawing coordinates or, for
// a model dimension2, in the plane of its first text block. The scale s is the length of
// M's first column; a scale below 1e-12 is refused (-1, reported, nothing changed).

#include "gco/block.h"
#include "geometry/transforms/gco_transform.h"
#include "gco/records/dimension2.h"

// A model dimension2 (realm 'm') under a transform that does not scale moves only its text
// block 0 and its extents attribute (compact mode); otherwise lines, arcs, referenced
// curves, facetted graphics, symbols, all text blocks and the angles follow (full mode),
// and a linked dimension2 (attribute 30311) is transformed with it, each once. Returns 0,
// or -1 for an id outside the block, a slot that is not a dimension2 with a record, or the
// refused scale.
int transform_dimension2(const gco_transform& M, gco_block* block, int gco_id);
// The older transform: type 11 texts by origin and angle, lines and arcs as drawing points;
// type 37 text blocks by their frames (placed correctly under a scale), lines, arcs and
// symbols as drawing points. Returns 0, or -1 as above.
int transform_dimension(const gco_transform& M, gco_block* block, int gco_id);
// The hatch angle turned with the transform, boundary lines, arcs and hatch lines as
// drawing points. Returns 0, or -1 as above.
int transform_xhatch(const gco_transform& M, gco_block* block, int gco_id);
// The entity's first double attribute of code 444445: when it holds exactly 8 values, its
// four (x, y) corners as drawing points; returns 1, else 0 (nothing changed).
int transform_dim_extents_attr(const gco_transform& M, gco_block* block, int gco_id);

// An angle in degrees brought into range: plus offset, less 360 when above 360, less 180
// when above 180, 0 when then above 179.
double add_dim_angle_offset(double angle, double offset);
// A direction angle in degrees after the transform (0..360).
double transform_dim_angle(const gco_transform& M, double angle);
