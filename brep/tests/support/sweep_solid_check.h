#pragma once
// Whole-solid checks of the sweep builders' scratch arrays: the topology check, Euler's
// formula per shell, every use's uv curve mapped through its surface onto its edge curve
// and between its vertices, every face's normal against Open CASCADE's classification of
// the converted solid, its validity and its volume.
#include <functional>
#include <string>

#include "gco/block.h"

namespace sweepcheck {

struct solid_report {
  int topology = -99;       // check_brep_topology
  int euler = -99;          // V - E + F of the solid's one shell
  double uv_gap = 1e9;      // largest distance of a sampled use point from its edge curve
  double vertex_gap = 1e9;  // largest distance of a use's end from its vertex
  int inward_faces = -1;    // faces whose dirn-side normal points into the solid
  bool converted = false;
  std::string why;          // converter's reason when not converted
  bool valid = false;       // BRepCheck_Analyzer
  double volume = 0;        // BRepGProp
};

// Checks the solid whose bsolid is at slot solid of b. size: a length of the solid, for
// the step across faces. inside: the solid's closed-form inside, used for the face normals
// in place of Open CASCADE's classification when given (surfaces it cannot take). occt
// false: no conversion (geometry it cannot take, such as arcs of radius 0).
solid_report check_solid(gco_block* b, int solid, double size,
                         const std::function<bool(const double*)>& inside = nullptr,
                         bool occt = true);

}  // namespace sweepcheck
