/*
 * Builds a named fixture and converts it to an Open CASCADE shape, reporting failure as text; *fx
 * is filled even when conversion fails.
 */
#include "support/fixture_shape.h"

#include "support/occt_brep.h"

namespace occtbrep {

std::string fixture_shape(const solidfix::named_solid& ns, facefix::fixture_block* fb, solidfix::solid_fixture* fx,
                          TopoDS_Shape* shape) {
  *fx = ns.build(&fb->b, ns.form);
  if (fx->solid < 0) return "fixture not built";
  std::string why;
  if (to_occt_shape(&fb->b, fx->solid, 1e-7, shape, &why) != 0) return "not converted: " + why;
  return "";
}

}  // namespace occtbrep
