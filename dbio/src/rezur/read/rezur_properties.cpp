/*
 * Attaches the property values of entities to GCO slots as attributes, and places one chosen text
 * property as model text. read_property_definitions has to run first for add_rezur_properties,
 * which gives up when the table is empty; apply_user_property does not use the table and compares
 * the code alone. Both open entity records through open_any and, once that succeeds, must free the
 * buffers, close the record and select the model realm again. Attributes are built one at a time
 * as single-entry lists and joined to the slot's list by merge_into.
 */
#include "dbio/src/rezur/read/rezur_properties.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "dbio/src/rezur/read/rezur_entity_loop.h"
#include "dbio/src/rezur/read/rezur_figure_records.h"
#include "dbio/src/rezur/read/rezur_frames.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/read/rezur_part_header.h"
#include "dbio/src/rezur/read/rezur_uid_lookup.h"
#include "framework/file_utils.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"

namespace {

constexpr int kSubProperty = 1728;
// Kept apart from the table: a file that was read but defines nothing still counts as loaded,
// although add_rezur_properties then returns -1.
bool g_loaded = false;

// With a path, detail is a format holding one %s; without one it is printed as plain text. The
// fixed result of -1 lets callers return this call directly.
int access_error(const char* detail, const char* path) {
  progress_error("Error in property file access\n");
  if (path)
    progress_error(detail, path);
  else
    progress_error("%s", detail);
  run_status.read_status = 1;
  return -1;
}

// Merges a one-attribute list into the slot's list: '=' when it has none yet, 'c' after.
void merge_into(gco_slot* s, attributes* tmp) {
  // A null list means that the attribute could not be made, and the slot stays as it is. Otherwise
  // this function takes over tmp and frees it, so the caller must not use it afterwards.
  if (!tmp) return;
  void* value = &tmp;
  modify_attributes(&s->attrs, s->attrs ? 'c' : '=', value);
  free_attributes(&tmp);
}

// Undoes the sign extension of a 16-bit word, so that codes compare with the positive ones in the
// definitions: -4095 becomes 61441, hexadecimal F001.
int property_code(int code) { return code < 0 ? code + 65536 : code; }

// The bound is the block's capacity, not the number of slots in use.
gco_slot* slot_of(gco_block* block, int slot) {
  if (!block || !block->slots || slot < 0 || slot >= block->capacity) return nullptr;
  return &block->slots[slot];
}

// Opens entity n in its own realm (model or drawing). 0, or -1 with none open.
int open_any(int n, int* length) {
  int status = 0, entry = 0;
  // entry receives the number within the selected realm, and that number, not n, opens the record.
  if (select_entity_realm(n, false, &entry) < 0) return -1;
  if (open_entity_record(entry, length, &status) != 0 || status != 0 || *length <= 0 ||
      alloc_record_buffers(2LL * *length) != 0) {
    close_entity_record();
    select_model_realm();
    return -1;
  }
  return 0;
}

}  // namespace

int read_property_definitions() {
  const char* path = std::getenv("QVCDATAPROP");
  if (!path) return access_error("QVCDATAPROP not set - no property definitions available\n", nullptr);
  std::FILE* f = std::fopen(path, "r");
  if (!f) return access_error("file %s cannot be opened\n", path);
  // Definitions gather in locals and replace the table only after the file has been read, so a
  // missing file leaves the earlier definitions in force.
  std::vector<int> codes;
  std::vector<std::string> names;
  char line[257];
  while (read_text_line(f, line, sizeof line) == 0) {
    if (line[0] == '*') continue;
    if (std::strncmp(line, "$$$$", 4) == 0) break;
    char name[257], code_text[257];
    // Each buffer is as large as the whole line buffer, so a single field that fills the line
    // still fits.
    if (std::sscanf(line, "%256s %256s", name, code_text) != 2) continue;
    for (char* c = code_text; *c; ++c) *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    char* end = nullptr;
    const long code = std::strtol(code_text, &end, 16);
    // A code that is no number, or out of the property range, defines nothing.
    if (end == code_text || code < 1 || code > INT32_MAX) continue;
    codes.push_back(static_cast<int>(code));
    names.emplace_back(name);
  }
  std::fclose(f);
  // An index is sorted instead of the two lists, so each name stays with its code. The stable sort
  // keeps file order among equal codes: 30, 10, 30 gives the order 1, 0, 2.
  std::vector<size_t> order(codes.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return codes[a] < codes[b]; });
  rezur_property_defs = {};
  for (size_t k : order) {
    rezur_property_defs.codes.push_back(codes[k]);
    rezur_property_defs.names.push_back(names[k]);
  }
  g_loaded = true;
  return 0;
}

int property_definitions_loaded() { return g_loaded ? 1 : 0; }

void free_property_definitions() {
  rezur_property_defs = {};
  g_loaded = false;
}

int add_rezur_properties(gco_block* block, int slot, int n) {
  // Codes and names are parallel lists, so a difference in length is treated like having no
  // definitions.
  if (rezur_property_defs.codes.empty() || rezur_property_defs.names.size() != rezur_property_defs.codes.size()) {
    progress_debug("DEBUG: REZUR property definitions not found\n");
    return -1;
  }
  // Resolved before the record is opened, so this return has nothing to close.
  gco_slot* s = slot_of(block, slot);
  if (!s) return -1;
  int length = 0;
  if (open_any(n, &length) != 0) return -1;

  const int uid = get_miptr_uid(n);
  progress_debug("DEBUG: get_miptr_uid returns %d\n", uid);
  bool has_uid = false;
  // Looks for an existing UID first, so that a repeated call for the same slot does not add a
  // second one.
  for (int k = 0; s->attrs && k < s->attrs->count; ++k) has_uid = has_uid || s->attrs->items[k].code == kAttrUid;
  if (uid > 0 && !has_uid) {
    progress_debug("DEBUG: create_attribute QV_ATTR_UID %d\n", kAttrUid);
    // The attribute group points at v, which therefore has to live until create_attributes has
    // returned.
    const int32_t v = uid;
    const attribute_group g{kAttrUid, ATTR_UNKNOWN, "UID", 'i', 1, nullptr, &v};
    attributes* tmp = create_attributes(1902, 1, &g);
    progress_debug("DEBUG: create_attribute tmp_attr = 0x%x\n",
                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(tmp)));
    if (tmp) {
      progress_info("Property %cUID%c added to entity - value %d\n", '"', '"', uid);
      merge_into(s, tmp);
    }
  }

  int found = 0, words = 0, status = 0;
  // Type 0 steps through sub-records of differing types, so the type is checked here and find 0
  // then reads the one just reached. A property that cannot be read or has no definition is
  // skipped and the walk goes on.
  while (rd_find_record_4x(0, &found, &words, &status) == 0 && status == 0) {
    if (found != kSubProperty) continue;
    int code = 0, count = 0;
    char kind = 'n';
    std::vector<int> ints;
    std::vector<double> reals;
    std::vector<std::string> texts;
    if (read_property_4x(0, &code, &kind, &count, ints, reals, texts) != 0) continue;
    code = property_code(code);
    std::string name;
    if (find_property_definition(code, name) != 0) continue;
    // g only points at its name and values. They are locals of this loop pass and must stay
    // unchanged until create_attributes has used them.
    attribute_group g{code, ATTR_UNKNOWN, name.c_str(), kind, 0, nullptr, nullptr};
    std::vector<int32_t> iv(ints.begin(), ints.end());
    std::vector<const char*> tv;
    switch (kind) {
      case 'd':
        g.count = static_cast<int>(reals.size());
        g.values = reals.data();
        break;
      case 'i':
        g.count = static_cast<int>(iv.size());
        g.values = iv.data();
        break;
      case 'n':
        break;
      case 't':
        if (texts.empty()) {
          progress_error("REZUR DATABASE ERROR - Unable to fully decode value of property %s. NULL value added\n",
                         name.c_str());
          texts.push_back("NULL");
        } else {
          for (char& ch : texts[0])
            if (static_cast<unsigned char>(ch) < 32 || static_cast<unsigned char>(ch) > 127) ch = ' ';
        }
        // Pointers are taken only after the NULL entry and the blanking above, since adding to
        // texts later could move the strings and leave the pointers dangling.
        for (const std::string& t : texts) tv.push_back(t.c_str());
        g.count = static_cast<int>(tv.size());
        g.values = tv.data();
        break;
      default:
        // Inside the switch, continue goes on to the next sub-record, while the breaks above lead
        // on to creating the attribute.
        continue;
    }
    // A property without values needs mode 1900; 1902 is used for those that carry values.
    attributes* tmp = create_attributes(kind == 'n' ? 1900 : 1902, 1, &g);
    if (!tmp) continue;
    merge_into(s, tmp);
    // The value is printed only when there is exactly one; AUTOANN differs only in having its text
    // printed without quotes.
    if (kind == 't' && g.count == 1 && name == "AUTOANN")
      progress_info("Property %c%s%c added to entity - value %s\n", '"', name.c_str(), '"', texts[0].c_str());
    else if (kind == 't' && g.count == 1)
      progress_info("Property %c%s%c added to entity - value %c%s%c\n", '"', name.c_str(), '"', '"', texts[0].c_str(),
                    '"');
    else if (kind == 'i' && g.count == 1)
      progress_info("Property %c%s%c added to entity - value %d\n", '"', name.c_str(), '"', iv[0]);
    else if (kind == 'd' && g.count == 1)
      progress_info("Property %c%s%c added to entity - value %g\n", '"', name.c_str(), '"', reals[0]);
    else
      progress_info("Property %c%s%c added to entity\n", '"', name.c_str(), '"');
  }
  free_record_buffers();
  close_entity_record();
  select_model_realm();
  return 0;
}

int apply_user_property(gco_block* block) {
  if (!block || !read_options.user_prop_name_set) return 0;
  // Base 16 accepts the added prefix: F001 becomes 61441, the same number property_code gives for
  // the stored word -4095.
  const std::string text = "0x" + read_options.user_prop_name;
  const int user_code = static_cast<int>(std::strtol(text.c_str(), nullptr, 16));
  // Taken once before the loop, so the bound stays fixed while texts are being added to the block.
  // Skipped entities use up a step too.
  const int steps = block->capacity;
  rezur_entity_info info;
  int n = 0;
  for (int step = 0; step < steps && (n = next_rezur_entity(n, &info)) >= 0; ++step) {
    if (info.gco_type != 36 || info.parametric) continue;
    int length = 0;
    if (open_any(n, &length) != 0) continue;
    const int type = rezur_cursor.entity_type;
    int found = 0, words = 0, status = 0;
    std::vector<double> position;
    int points = 0;
    rd_find_record_4x(-1, &found, &words, &status);
    // Points are searched for only in the two accepted types, and at least one is required because
    // three coordinates are read from position below.
    const bool placed = (type == 80 || type == 83) && rd_point_list_4x(1, &points, &position) == 0 && points >= 1;
    if (placed) {
      rd_find_record_4x(-1, &found, &words, &status);
      int code = 0, count = 0;
      char kind = 'n';
      std::vector<int> ints;
      std::vector<double> reals;
      std::vector<std::string> texts;
      // Stops at the first match or the first failure.
      while (read_property_4x(1, &code, &kind, &count, ints, reals, texts) == 0) {
        // A property of another kind or code is passed over; the next call with find 1 moves on to
        // the one after it.
        if (kind != 't' || property_code(code) != user_code || texts.empty()) continue;
        const double at[3] = {position[0], position[1], position[2]};
        const int layer = read_options.user_prop_layer >= 0 ? read_options.user_prop_layer : info.layer;
        add_property_text_4x(block, texts[0].c_str(), at, layer, n);
        break;
      }
    }
    // Runs for unplaced entities as well, because open_any has succeeded by now and the walk must
    // go on with no record open.
    free_record_buffers();
    close_entity_record();
    select_model_realm();
  }
  return 0;
}
