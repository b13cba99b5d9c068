// Small builders for the block operation tests.
#include "gco/tests/support/fixtures_blockops.h"

#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/point.h"
#include "gco/tests/support/fixtures.h"
#include "gco/typed_attributes.h"

namespace blockops {

int add_removed_slot(gco_block* block) {
  if (block->count >= block->capacity) grow_gco_block(block, 16);
  const int id = block->count++;
  // Resetting the whole slot first makes sure it holds no header, record or attributes; the
  // deleted mark then goes into both ids.
  block->slots[id] = gco_slot{};
  block->slots[id].id = GCO_SLOT_DELETED;
  block->slots[id].second_id = GCO_SLOT_DELETED;
  return id;
}

gco::string* make_line(double x0, double y0, double z0, double x1, double y1, double z1) {
  const double pts[6] = {x0, y0, z0, x1, y1, z1};
  // The 302 entry carries the two points, six numbers in all; the 304 entry after it carries none.
  return create_string({{302, 2, pts}, {304, 0, nullptr}});
}

int add_point(gco_block* block, double x, double y, double z, char subordinate) {
  return fixtures::add_entity(block, GCO_POINT, subordinate, create_point(100, x, y, z));
}

int add_detail(gco_block* block, const int* members, int n, const char* tag) {
  const int id = fixtures::add_entity(block, GCO_DETAIL, 'n', create_detail(2700, n, members));
  // A null tag leaves the detail without a TAG attribute.
  if (tag) add_tag_attr(block, id, tag);
  return id;
}

int add_ditto(gco_block* block, int detail, double s, double tx, double ty, double tz,
              char subordinate) {
  // The scale is handed over separately and is not multiplied into the matrix, which stays the
  // identity ahead of the translation.
  const double t[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, tx, ty, tz};
  return fixtures::add_entity(block, GCO_DITTO, subordinate, create_ditto(2710, detail, s, t));
}

}  // namespace blockops
