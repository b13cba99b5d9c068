#pragma once
// Open CASCADE parts that more than one test or benchmark models: test input only.

#include <TopoDS_Shape.hxx>

namespace occtparts {

// A spur gear of z teeth (module 2, pressure angle 20 degrees), 6 thick, with a bore of 3:
// involute flanks as splines through points of the involute, radial lines below the base
// circle, tip and root arcs, extruded along z.
TopoDS_Shape spur_gear(int z);

}  // namespace occtparts
