#pragma once
// Open CASCADE parts that more than one test or benchmark models: test input only.

#include <TopoDS_Shape.hxx>

namespace occtparts {

// A spur gear of z teeth (module 2, pressure angle 20 degrees), 6 thick, with a bore of 3:
// involute flanks as splines through points of the involute, radial lines below the base
// circle, tip and root arcs, extruded along z.
TopoDS_Shape spur_gear(int z);

// A loft from a 24 x 16 ellipse to a circle of radius 6 20 higher, each a wire of four
// quarter arcs (four smooth B-spline sides), with a bore of radius 3 along z, offset outward
// by 1 with its edges intersected: seven faces, four of them offset faces on the B-spline
// sides, two planes and a cylinder. A solid.
TopoDS_Shape offset_bored_loft();

}  // namespace occtparts
