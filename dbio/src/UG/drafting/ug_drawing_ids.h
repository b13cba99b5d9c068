#pragma once
// Drawing numbers and ids of the drawing parts made from a master part, the drawing prefix
// map and the layer visibility map that steer them, and the renaming of the exported
// sheet's drawing to "SHT1".

#include <array>
#include <string>
#include <vector>

#include "platform/nxopen/uf_types.h"

constexpr size_t kDwgPrefixMax = 23;
constexpr size_t kDwgSourcePrefixMax = 15;
constexpr size_t kDrawingIdMax = 11;
constexpr int kDrawingLayers = 256;

// One map line: the drawing prefix and the source prefixes it takes, all lower case.
struct dwg_prefix_rec {
  std::string prefix;                // at most kDwgPrefixMax characters
  std::vector<std::string> sources;  // each at most kDwgSourcePrefixMax characters
};
using dwg_prefix_map = std::vector<dwg_prefix_rec>;

// One drawing of a part, in NX's cycle order.
struct drawing_id_entry {
  tag_t tag = 0;
  std::string name;
  int number = -1;  // -1 while unassigned
  std::string id;   // empty while unassigned; at most kDrawingIdMax characters
};

// Layer n is entry n-1. Visibility: 0 hides the layer on drawings, 1 (default) leaves it.
using layer_table = std::array<int, kDrawingLayers>;

// [out] map: the records of the file (QV_DWG_PREFIX_MAP_FILE), in file order. 0, or -1 when
// the file cannot be opened (map left empty).
int read_dwg_prefix_map(const char* file, dwg_prefix_map* map);
// [out] prefix: the prefix of the first source prefix the name begins with (compared in
// lower or upper case), else "dr". 0.
int map_dwg_prefix(const std::string& name, const dwg_prefix_map& map, std::string* prefix);
// [out] table: one entry per drawing of the part with its number and id. `map` null: every
// id takes `prefix`. The last NX status (0 when the cycle ended normally).
int assign_drawing_ids(tag_t part, std::vector<drawing_id_entry>* table, int* count,
                       const dwg_prefix_map* map, const std::string& prefix);
// [out] table: the drawings of the part, each with `prefix` as id (numbers stay -1).
int read_drawing_ids(tag_t part, std::vector<drawing_id_entry>* table, int* count,
                     const std::string& prefix);
// The smallest positive number no entry holds.
int first_free_drawing_number(const std::vector<drawing_id_entry>& table, int count);
// [out] vis: from the file (QV_LAY_VIS_FILE), all 1 otherwise. 0, or -1 when the file is
// missing or cannot be opened.
int read_layer_vis_map(const char* file, layer_table* vis);
// [out] statuses: the NX status of each layer in the work part. 0.
int ask_layer_statuses(layer_table* statuses);
// Hides the layers whose value is 0 in every drawing of the display part. 0, or the failing
// NX status (drawings done before it keep their changes).
int set_drawing_layer_visibility(const layer_table& vis);
// Renames the drawing to "SHT1" unless it is already so named. 0 or the NX status.
int rename_drawing_sht1(tag_t part, const std::string& name, tag_t drawing);
