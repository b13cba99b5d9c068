#pragma once
// The run's table of distinct JT materials: the material pass of the structure writer asks
// findOrAddMaterial for the index of each entity's appearance; equal appearances share one
// entry. The material writer later makes one JT material per entry.

#include <array>
#include <optional>
#include <string>
#include <vector>

// A material description and a table entry. Colour components lie in 0..1; a colour whose
// first component is -1 is unset.
struct jt_material_desc {
  void* handle = nullptr;  // cleared when the entry is added
  std::optional<std::string> name;
  double colour[3] = {-1, 0, 0};
  double ambient[3] = {-1, 0, 0};
  double diffuse[3] = {-1, 0, 0};
  double emission[3] = {-1, 0, 0};
  double specular[3] = {-1, 0, 0};
  double diffuse_alpha = 0;
  double shininess = 0;
  double ambient_alpha = 0;
  double colour_alpha = 0;
  double emission_alpha = 0;
  double specular_alpha = 0;
  // Ambient, diffuse, specular, emissive, transparency and normal images; each may be absent.
  std::array<std::optional<std::string>, 6> textures;
  int material_id = -1;  // GCO id of the GCO material entity; -1 none
};

// Run-wide: entries never removed or reordered, so an index holds for the whole run. Room
// grows by 100 entries at a time.
struct jt_material_table_rec {
  std::vector<jt_material_desc> entries;
  int capacity = 0;
};
extern jt_material_table_rec jt_material_table;

// The index of the entry equal to desc (every colour component and alpha and the
// shininess within 1e-4, the same material id, the same six texture names), or of a new
// entry appended for it; with the colour override mode 2 always a new one. A new entry takes
// the description's name and textures (moved out of desc), or the name "mat<index>"; a
// found entry still named "mat<index>" takes the description's name when it has one.
int findOrAddMaterial(jt_material_desc& desc);

// Empties the table (tests).
void reset_material_table();
