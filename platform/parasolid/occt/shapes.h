#pragma once
// Helpers of the tier-2 modelling routines (booleans, sweeps, offsets, distances). Names
// Open CASCADE types: included only by platform/parasolid/occt/*.cpp.

#include <TopoDS_Shape.hxx>

#include <vector>

#include "platform/parasolid/occt/convert.h"

// The converted sub-shape of entity `tag` (the first made for it). 0, or 9001 when the
// conversion made none.
int psk_occt_shape_of(const psk_occt_source& src, int tag, TopoDS_Shape* shape);

// Moves the topology of `made` (a body just made) under `body`, which keeps its tag and its
// own attributes; the old topology of `body` and the entity `made` are removed.
void psk_occt_replace_body(int body, int made);

// A new list of `type` (tag or integer list) holding `values`. [out] its tag.
int psk_occt_new_list(int type, const std::vector<int>& values);

// 1 when Open CASCADE finds the shape valid.
int psk_occt_valid(const TopoDS_Shape& shape);

// Signed volume in mm^3 (solids).
double psk_occt_volume(const TopoDS_Shape& shape);

// Deletes bodies made by a conversion back that is not used after all.
void psk_occt_discard(const std::vector<int>& bodies);
