#include "dbio/src/rezur/read/rezur_solids.h"

#include <climits>
#include <string>

#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/read/rezur_topology.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/typed_attributes.h"

namespace {

void rewind_record() {
  int found = 0, length = 0, status = 0;
  rd_find_record_4x(-1, &found, &length, &status);
}

// Values of the current 2304 as limb lists hold them: in single precision every word after
// the code word, in double the 32-bit words after the first two words.
void limb_values(int second, const std::vector<int>& list, std::vector<int>& out) {
  out.clear();
  if (rezur_precision != 2) out.push_back(second);
  out.insert(out.end(), list.begin(), list.end());
}

bool in_map(const std::vector<int>& map, int n) { return n >= 0 && n < static_cast<int>(map.size()); }

const char* limb_kind(int type) {
  switch (type) {
    case 33: return "Linear Dimension";
    case 34: return "Angular Dimension";
    case 35: return "Radial Dimension";
    case 36: return "General Label";
    case 37: return "Diameter Dimension";
    default: return nullptr;
  }
}

}  // namespace

int rd_solid_face_list_4x(std::vector<int>& faces, std::vector<int>& map) {
  faces.clear();
  int w[5];
  double real = 0.0;
  std::vector<int> shells;
  if (rd_solid_header_rec_4x(w, &real, shells) != 0) return -1;
  const size_t n = shells.size() / 3;
  for (size_t s = 0; s < n; ++s) {
    int code = 0, second = 0;
    std::vector<int> list;
    if (read_entity_list_subrecord(1, &code, &second, list) != 0 || code != kListFaces) {
      faces.clear();
      return -1;
    }
    faces.insert(faces.end(), list.begin(), list.end());
  }
  if (!read_options.kwq) return 0;
  int code = 0, second = 0;
  std::vector<int> list, values;
  while (read_entity_list_subrecord(1, &code, &second, list) == 0) {
    if (code != kListLimbs && code != kListLimbs2) continue;
    limb_values(second, list, values);
    for (int e : values)
      if (e > 0 && in_map(map, e)) map[e] = 0;
  }
  return 0;
}

int hlr_limb_removal_4x(int entity, std::vector<int>& map) {
  select_model_realm();
  int length = 0, status = 0;
  if (open_entity_record(entity, &length, &status) != 0 || status != 0) return 0;
  rewind_record();
  int lo = INT_MAX, hi = INT_MIN;
  int code = 0, second = 0;
  std::vector<int> list, values;
  while (read_entity_list_subrecord(1, &code, &second, list) == 0) {
    if (code != kListLimbs) continue;
    limb_values(second, list, values);
    for (int e : values) {
      if (e <= 0 || !in_map(map, e)) continue;
      map[e] = -9999;
      if (e < lo) lo = e;
      if (e > hi) hi = e;
    }
  }
  for (int n = lo; n <= hi; ++n) {
    if (map[n] != -9999) continue;
    select_model_realm();
    if (open_entity_record(n, &length, &status) != 0 || status != 0) {
      map[n] = 0;
      continue;
    }
    const int type = rezur_cursor.entity_type;
    switch (type) {
      case 3: case 5: case 6: case 7: case 8: case 9: case 12: case 70:
        map[n] = read_options.wireframe_edges ? -1 : 0;
        break;
      default: {
        const char* kind = limb_kind(type);
        const std::string text = kind ? kind : "Unknown type " + std::to_string(type);
        progress_error("Error in hlr limb removal for miptr %d (%s)\n", n, text.c_str());
        map[n] = -1;
        run_status.read_status = 1;
        break;
      }
    }
  }
  select_model_realm();
  open_entity_record(entity, &length, &status);
  return 0;
}

int find_mass_props_entity_4x() {
  for (;;) {
    int found = 0, words = 0, status = 0;
    if (rd_find_record_4x(2304, &found, &words, &status) != 0) return -1;
    int code = 0, second = 0;
    std::vector<int> list;
    if (read_entity_list_subrecord(0, &code, &second, list) != 0) continue;
    if (code != kListMassProps && code != kListMassProps2) continue;
    if (rezur_precision == 2 && words != 4 && words != 5) return -1;
    return list.empty() ? -1 : list[0];
  }
}

int rd_mass_props_4x(int entity, double values[5]) {
  if (!values || select_model_realm() != 0) return -1;
  int length = 0, status = 0;
  if (open_entity_record(entity, &length, &status) != 0 || status != 0 || length <= 0 ||
      rezur_cursor.entity_type != 75 || alloc_record_buffers(2LL * length) != 0) {
    close_entity_record();
    return -1;
  }
  int result = -1;
  int found = 0, words = 0;
  if (rd_find_record_4x(-2912, &found, &words, &status) == 0 && words > 0) {
    unsigned char head[2];
    int count = 0;
    if (read_subrecord(0, 2912, &count, head, 1) == 0 && count == 1) {
      result = 0;
      if (rezur_be16(head) > 1) {
        double v[5] = {values[0], values[1], values[2], values[3], values[4]};
        std::vector<double> r;
        int n = 0;
        rewind_record();
        if (read_subrecord_reals(1, 2976, &n, r) == 0 && n >= 1) v[0] = r[0];
        rewind_record();
        if (read_subrecord_reals(1, 3008, &n, r) == 0 && n >= 1) v[1] = r[0];
        rewind_record();
        if (read_points_subrecord(1, 1056, 1, &n, r) == 0 && n >= 1 && r.size() >= 3)
          for (int k = 0; k < 3; ++k) v[2 + k] = r[k];
        for (int k = 0; k < 5; ++k) values[k] = v[k];
      }
    }
  }
  free_record_buffers();
  close_entity_record();
  return result;
}

int add_solid_nfig_miptr_attr(int entity, gco_block* block, int slot) {
  if (!block || slot < 0 || slot >= block->count || select_model_realm() != 0) return -1;
  int length = 0, status = 0;
  if (open_entity_record(entity, &length, &status) != 0 || status != 0) return -1;
  if (alloc_record_buffers(2LL * (length > 0 ? length : 1)) != 0) {
    close_entity_record();
    return -1;
  }
  rewind_record();
  int value = 0;
  int code = 0, second = 0;
  std::vector<int> list;
  while (read_entity_list_subrecord(1, &code, &second, list) == 0)
    if (code == kListFigure && !list.empty() && list[0] > 0) value = list[0];
  free_record_buffers();
  close_entity_record();
  if (value <= 0) return 0;
  return add_int_attribute_u(block, slot, 130111, "SOLID_NFIG_MIPTR", value) == 0 ? 0 : -1;
}
