#pragma once
// A small assembly for the round-trip tests: the part "bolt" (a line on layer 3, a point on
// layer 7) placed twice, the second turned a quarter about z and moved to (0, 20, 5).

#include <cstdint>

#include "gco/block.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/tests/support/fixtures.h"
#include "gco/typed_attributes.h"

namespace fixtures {

struct bolt_ids {
  int detail = 0;
  int ditto1 = 0;
  int ditto2 = 0;
};

// Slot ids 601 (line), 603 (point), 605 (detail), 607 and 609 (the dittos, TAGs "bolt_1" and
// "bolt_2"); the dittos are left on the default layer.
inline bolt_ids add_bolt_placed_twice(gco_block* b) {
  const double line[6] = {0, 0, 0, 4, 0, 0};
  const int l = add_entity(b, GCO_STRING, 'g', create_string({{302, 2, line}, {304, 0, nullptr}}), 601);
  b->slots[l].header->layer = 3;
  const double p[3] = {1, 2, 0};
  const int pt = add_entity(b, GCO_POINT, 'g', create_point(101, p), 603);
  b->slots[pt].header->layer = 7;
  const int32_t members[2] = {l, pt};  // gco ids: slot indices
  bolt_ids ids;
  ids.detail = add_entity(b, GCO_DETAIL, 'g', create_detail(2700, 2, members), 605);
  add_tag_attr(b, ids.detail, "bolt");
  const double at1[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0};
  const double at2[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 20, 5};
  ids.ditto1 = add_entity(b, GCO_DITTO, 'n', create_ditto(2710, ids.detail, 1.0, at1), 607);
  ids.ditto2 = add_entity(b, GCO_DITTO, 'n', create_ditto(2710, ids.detail, 1.0, at2), 609);
  add_tag_attr(b, ids.ditto1, "bolt_1");
  add_tag_attr(b, ids.ditto2, "bolt_2");
  return ids;
}

}  // namespace fixtures
