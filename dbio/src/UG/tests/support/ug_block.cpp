/*
 * Fills GCO blocks with simple entities and puts logging writers into the ug_writers table. A test
 * adds entities, calls install_test_writers, and then reads test_writers, the global log that the
 * writers share. Each writer goes through make, which logs the call before it creates an object or
 * fails.
 */
#include "ug_block.h"

#include "gco/entity_header.h"
#include "gco/records/detail.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/records/text.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"

test_writer_log test_writers;

ug_block::ug_block() { grow_gco_block(&block, 16); }
ug_block::~ug_block() { free_gco_block(&block); }

int ug_block::add(int type, void* record, int layer, char realm, char usage, char visible) {
  // Growth comes before the slot reference is taken, since growing could replace the array the
  // reference points into. The first entity gets gco id 0 and slot id 1000.
  if (block.count >= block.capacity) grow_gco_block(&block, 16);
  const int id = block.count++;
  gco_slot& s = block.slots[id];
  s.id = 1000 + id;
  s.second_id = -1;
  // The header takes visible before usage, the reverse of this function's own parameter order.
  s.header = create_entity_header(600, type, layer, realm, 'y', visible, usage);
  s.record = record;
  return id;
}

int ug_block::point(double x, double y, double z, int layer) {
  return add(GCO_POINT, create_point(100, x, y, z), layer);
}

int ug_block::line(int layer) {
  const double p[6] = {0, 0, 0, 1, 0, 0};
  return add(GCO_STRING, create_string({{302, 2, p}, {304, 0, nullptr}}), layer);
}

int ug_block::text(char realm) { return add(GCO_TEXT, create_text(0), 1, realm); }

namespace {

int make(const char* kind, int nx_type, const ug_entity_call& call, tag_t* tag) {
  *tag = 0;
  // Logged before the failure test, so written and kinds also hold the calls that fail.
  test_writers.written.push_back(call.gco_id);
  test_writers.kinds.push_back(kind);
  if (test_writers.fail.count(call.gco_id)) return -1;
  return nxk_make_object(UF_PART_ask_display_part(), nx_type, 0, tag);
}

#define TEST_WRITER(member, nx_type) \
  ug_writers.member = [](const ug_entity_call& c, tag_t* t) { return make(#member, nx_type, c, t); }

// Members are written even when the group's own object failed, and they follow the group in the
// log. A nonzero sum clears the tag, even if make had created an object. A null record counts as a
// group without members.
int group_writer(const ug_entity_call& c, tag_t* tag) {
  const int s = make("group", UF_group_type, c, tag);
  const auto* g = static_cast<const gco::detail*>(c.block->slots[c.gco_id].record);
  int result = s;
  for (int i = 0; g && i < g->num_ents; ++i)
    result += process_entity(c.output_name, c.block, c.count, g->ent_ids[i], c.scale, c.transform);
  if (result != 0) *tag = 0;
  return result;
}

}  // namespace

void install_test_writers() {
  // This also empties the fail set, so a test names its failing ids after installing the writers.
  test_writers = test_writer_log();
  TEST_WRITER(point, UF_point_type);
  TEST_WRITER(arc, UF_circle_type);
  TEST_WRITER(ellipse, UF_conic_type);
  TEST_WRITER(hyperbola, UF_conic_type);
  TEST_WRITER(parabola, UF_conic_type);
  TEST_WRITER(string, UF_line_type);
  TEST_WRITER(pcurve, UF_spline_type);
  TEST_WRITER(psurface, UF_bsurface_type);
  TEST_WRITER(tcylinder, UF_bsurface_type);
  TEST_WRITER(srevolution, UF_bsurface_type);
  TEST_WRITER(text, UF_drafting_entity_type);
  TEST_WRITER(drawing, UF_drawing_type);
  TEST_WRITER(view, UF_view_type);
  TEST_WRITER(espace, UF_coordinate_system_type);
  TEST_WRITER(plane, UF_plane_type);
  TEST_WRITER(trimmed_face, UF_solid_type);
  TEST_WRITER(solid, UF_solid_type);
  TEST_WRITER(open_solid, UF_solid_type);
  TEST_WRITER(fsol, UF_solid_type);
  TEST_WRITER(fsol2, UF_solid_type);
  TEST_WRITER(csg_features, UF_solid_type);
  TEST_WRITER(ditto_component, UF_component_type);
  TEST_WRITER(drawing_pattern, UF_drafting_entity_type);
  TEST_WRITER(dimension, UF_dimension_type);
  TEST_WRITER(xhatch, UF_drafting_entity_type);
  ug_writers.group = group_writer;
}
