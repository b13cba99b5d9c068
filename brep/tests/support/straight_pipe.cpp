/*
 * Converts a one-segment pipe primitive, along the line from (1, 2, 3) to (4, 6, 3) of length 5,
 * into a B-rep in the caller's block and returns the conversion's result code.
 */
#include "support/straight_pipe.h"

#include <cstdint>

#include "brep/shapes/pipe_brep.h"
#include "gco/entity_header.h"
#include "gco/records/feature_info.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/string.h"
#include "support/face_fixtures.h"

namespace pipefix {

int build_straight_pipe(gco_block* out) {
  facefix::fixture_block lines;
  const double pts[6] = {1, 2, 3, 4, 6, 3};
  const int32_t line = facefix::add_entity(&lines.b, GCO_STRING, 'g', create_string({{302, 2, pts}}));
  gco_slot s;
  s.id = 77;
  s.header = create_entity_header(600, GCO_PSOL, 7, 'm', 'y', 'n', 'n');
  gco::feature_info* fi = create_feature_info(0);
  gco::psol* p = create_psol(2600, 7);
  p->prim = create_ppipe(2600, fi, 1, &line, 0.5, "ro", 0.0, "ri", 1e-4);
  free_feature_info(&fi);
  s.record = p;
  const int rc = convert_pipe_to_brep(&s, &lines.b, out);
  // Freed only after the conversion, which reads the primitive through s; the line's block lasts
  // until return.
  free_psol(&p);
  free_entity_header(&s.header);
  return rc;
}

}  // namespace pipefix
