/*
 * Keeps one entry per distinct material, found by a linear search from the front, so that equal
 * appearances get the same index. An index is the entry's position and stays valid until the table
 * is reset.
 */
#include "jt/pmi/material_table.h"

#include <cmath>
#include <utility>

#include "framework/options.h"

jt_material_table_rec jt_material_table;

namespace {

constexpr double kTol = 1e-4;

// The test is negated so that a NaN component counts as different; such a material never matches
// an entry.
bool near3(const double a[3], const double b[3]) {
  for (int k = 0; k < 3; ++k)
    if (!(std::fabs(a[k] - b[k]) < kTol)) return false;
  return true;
}

bool near1(double a, double b) { return std::fabs(a - b) < kTol; }

// Name and handle take no part in the comparison. An absent texture equals only another absent
// one, not an empty text.
bool same_material(const jt_material_desc& a, const jt_material_desc& b) {
  if (!near3(a.colour, b.colour) || !near3(a.ambient, b.ambient) || !near3(a.diffuse, b.diffuse) ||
      !near3(a.emission, b.emission) || !near3(a.specular, b.specular))
    return false;
  if (!near1(a.diffuse_alpha, b.diffuse_alpha) || !near1(a.shininess, b.shininess) ||
      !near1(a.ambient_alpha, b.ambient_alpha) || !near1(a.colour_alpha, b.colour_alpha) ||
      !near1(a.emission_alpha, b.emission_alpha) || !near1(a.specular_alpha, b.specular_alpha))
    return false;
  if (a.material_id != b.material_id) return false;
  return a.textures == b.textures;
}

std::string automatic_name(int index) { return "mat" + std::to_string(index); }

}  // namespace

int findOrAddMaterial(jt_material_desc& desc) {
  jt_material_table_rec& t = jt_material_table;
  if (jt_options.colour_override != 2) {
    // The first match wins, measured against the stored entry: after 0.5, a colour of 0.50008
    // shares its entry, while 0.50016 gets a new one.
    for (size_t k = 0; k < t.entries.size(); ++k) {
      jt_material_desc& e = t.entries[k];
      if (!same_material(e, desc)) continue;
      if (desc.name && e.name == automatic_name(static_cast<int>(k))) {
        e.name = std::move(desc.name);
        desc.name.reset();
      }
      return static_cast<int>(k);
    }
  }
  const int n = static_cast<int>(t.entries.size());
  if (n == t.capacity) {
    t.capacity += 100;
    t.entries.reserve(static_cast<size_t>(t.capacity));
  }
  // The table takes the texts over; the description is left without them.
  jt_material_desc e = std::move(desc);
  // A moved-from optional still counts as holding a value, so it is reset explicitly.
  desc.name.reset();
  for (auto& texture : desc.textures) texture.reset();
  if (!e.name) e.name = automatic_name(n);
  e.handle = nullptr;
  t.entries.push_back(std::move(e));
  return n;
}

void reset_material_table() { jt_material_table = jt_material_table_rec{}; }
