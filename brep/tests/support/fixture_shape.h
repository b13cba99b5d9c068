#pragma once
// A fixture solid built and handed to Open CASCADE, for benchmarks that run both sides on
// the same body. Test targets only.

#include <string>

#include <TopoDS_Shape.hxx>

#include "support/face_fixtures.h"
#include "support/solid_fixtures.h"

namespace occtbrep {

// Builds ns into fb (*fx: what it made) and converts the solid to *shape at the
// converter's least tolerance, 1e-7 (the library's same-parameter step raises each edge's
// and vertex's to what its geometry needs, so they read as measured gaps). Returns "", or
// why not: "fixture not built" or "not converted: " and the converter's reason (*shape as
// the converter leaves it).
std::string fixture_shape(const solidfix::named_solid& ns, facefix::fixture_block* fb, solidfix::solid_fixture* fx,
                          TopoDS_Shape* shape);

}  // namespace occtbrep
