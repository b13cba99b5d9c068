/*
 * Turns an entity's colour attribute into a JT material, and writes such an attribute. The colour
 * becomes an index in the run's material table, and that index selects a JT material cached here,
 * so entities with the same index share one object. The cache is only meaningful together with the
 * table it is indexed by, so both are reset when a run starts.
 */
#include "jt/structure/jt_materials.h"

#include <cmath>
#include <vector>

#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/colour.h"
#include "gco/typed_attributes.h"
#include "jt/pmi/material_table.h"
#include "platform/jt/jtk.h"

namespace {
// Null where no material was made yet for that index.
std::vector<JtkMaterial*> made;  // by table index
}

int entity_material_index(gco_block* block, int gco_id) {
  int32_t system = 0, number = 0;
  if (!gco_slot_at(block, gco_id) || get_colour_attr(block, gco_id, &system, &number) != 0) return -1;
  double r = 0, g = 0, b = 0;
  if (convert_colour(system, number, &r, &g, &b) < 0) return -1;
  jt_material_desc desc;
  desc.colour[0] = desc.diffuse[0] = r;
  desc.colour[1] = desc.diffuse[1] = g;
  desc.colour[2] = desc.diffuse[2] = b;
  desc.colour_alpha = desc.diffuse_alpha = 1.0;
  return findOrAddMaterial(desc);
}

int get_entity_material(gco_block* block, int gco_id, JtkMaterial** material, const void*, int, int* index) {
  *material = nullptr;
  const int i = entity_material_index(block, gco_id);
  if (index) *index = i;
  // An entity without a valid colour is no error: the result is 0 and material stays null.
  if (i < 0) return 0;
  // Indexes may arrive out of order: index 4 with two entries grows the cache to five, the new
  // ones null.
  if (static_cast<int>(made.size()) <= i) made.resize(i + 1, nullptr);
  if (!made[i]) {
    const jt_material_desc& e = jt_material_table.entries[i];
    progress_debug("Material Index %d Entity GCO id %d he_id %d\n", i, gco_id, block->slots[gco_id].id);
    JtkMaterial* m = JtkEntityFactory::createMaterial();
    if (!m) return -1;
    const float rgba[4] = {static_cast<float>(e.diffuse[0]), static_cast<float>(e.diffuse[1]),
                           static_cast<float>(e.diffuse[2]), static_cast<float>(e.diffuse_alpha)};
    m->setDiffuseColour(rgba);
    m->setAmbientColour(rgba);
    made[i] = m;
  }
  *material = made[i];
  return 0;
}

int get_shape_material(gco_block* block, int gco_id, JtkMaterial** material) {
  return get_entity_material(block, gco_id, material, nullptr, 0, nullptr);
}

int add_rgb_colour_attr(gco_block* block, int gco_id, double red, double green, double blue) {
  // One component above 1 switches all three to the 0-255 reading: (1, 1, 1) is white, while (1,
  // 1, 2) is nearly black.
  const bool bytes = red > 1 || green > 1 || blue > 1;
  auto part = [bytes](double c) {
    const double v = bytes ? c : c * 255.0;
    return static_cast<int32_t>(std::lround(v < 0 ? 0 : (v > 255 ? 255 : v)));
  };
  // For example (1, 0.5, 0) gives the parts 255, 128 and 0, packed as 16744448.
  const int32_t packed = part(red) * 65536 + part(green) * 256 + part(blue);
  // Sets the colour there is, else adds one; what the entity then holds tells.
  int32_t s = 0, n = 0;
  if (gco_slot_at(block, gco_id)) set_colour_attr_k_u(block, gco_id, 100, packed, 'k');
  if (!gco_slot_at(block, gco_id) || get_colour_attr(block, gco_id, &s, &n) != 0 || s != 100 || n != packed) {
    progress_warn("Failed to add colour to gco id [%d]\n", gco_id);
    ++run_status.write_warning;
    return -1;
  }
  return 0;
}

void reset_jt_materials() { made.clear(); }
