#pragma once
// An UNTIL cylinder that cannot become a hole is turned into a Prism (the linear sweep of
// a full circle), so that its limits can be trimmed like those of any other Prism.

#include "gco/block.h"

// Replaces the Cylinder primitive's prot by a plswp: a new full circle of its radius about
// axis point 1 (a conic entity appended at the block's top; the block grows when it has
// no room) in the profile plane through axis point 1 square to the axis, swept along the
// unit axis from distance 0 ("0.0") to the height (text "%g"), start and end planes the
// profile plane and its copy at the height. The slot keeps its header; the circle's header
// takes the primitive's layer. Returns 0; -1 with nothing changed (block, slot and prot
// as they were) for a zero height ("ERROR : in cylinder definition - zero height\n"), a
// failed profile plane ("Error creating plane for extrusion profile\n"), an id that names
// no Cylinder primitive, or no memory.
int convert_cylinder_to_extrusion(gco_block* block, int gco_id);
