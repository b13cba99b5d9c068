#pragma once
// The solids a boolean leaves and the checks that make them bodies. Names Open CASCADE types:
// included only by platform/parasolid/occt/*.cpp.

#include <BRepTools_History.hxx>
#include <TopoDS_Shape.hxx>

#include <vector>

// 1 when every edge of the shape's solids bounds at most two of a solid's faces.
int psk_occt_manifold(const TopoDS_Shape& s);

// True when two of the solids share a vertex (one body that is not a manifold).
bool psk_occt_touching(const std::vector<TopoDS_Shape>& solids);

// The solids of a shape, in exploration order.
std::vector<TopoDS_Shape> psk_occt_solids_of(const TopoDS_Shape& s);

// Each solid on its own topology, recorded in the history. [out] the compound of them.
TopoDS_Shape psk_occt_separate(const std::vector<TopoDS_Shape>& solids,
                               const Handle(BRepTools_History)& history);
