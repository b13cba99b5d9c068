/*
 * Decodes frame matrices and several small sub-records of REZUR parts, and attaches results to GCO
 * data as font attributes, text entities and set names. The decoders with a find argument work on
 * the record already open, whereas the font readers open the entity themselves in the model realm
 * and close it again before they return. Frame matrices bypass the record layer and are read
 * straight from a segment of the part file. Set names come from the open record and reach the
 * members' slots through the caller's map from entity numbers.
 */
#include "dbio/src/rezur/read/rezur_frames.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "dbio/src/rezur/read/rezur_names.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/text/text_reader.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"

namespace {

constexpr int SET_NAME_CODE = 11001;
constexpr int SET_MEMBER_LIST_CODE = 0xD000;
// Counts every list that is read, not just the member lists, so a member list after the fiftieth
// list is not applied.
constexpr int SET_MAX_PROPERTY_LISTS = 50;

void set_identity(double m[9]) {
  for (int k = 0; k < 9; ++k) m[k] = (k % 4 == 0) ? 1.0 : 0.0;
}

// The raw data words of the sub-record (the next of its type for find 1, the current one
// from its read position for find 0). 0, or -1 when absent or empty.
int read_words(int find, int type, std::vector<unsigned char>& bytes, int* words) {
  if (find) {
    int found = 0, length = 0, status = 0;
    if (rd_find_record_4x(type, &found, &length, &status) != 0) return -1;
  } else if (rezur_cursor.state != 2 || rezur_cursor.sub_type != type) {
    return -1;
  }
  const long long left = rezur_cursor.data_end - rezur_cursor.read_pos;
  if (left <= 0) return -1;
  bytes.assign((size_t)left * 2, 0);
  int count = 0;
  if (read_subrecord(0, type, &count, bytes.data(), (int)left) != 0 || count <= 0) return -1;
  *words = count;
  return 0;
}

// Opens the entity's record in the model realm with buffers for it and finds its first
// sub-record: 0, or -1 with nothing left open.
int open_attribute_record(int entity) {
  // On success the caller has to free the buffers and close the record. The model realm stays
  // selected afterwards.
  int length = 0, status = 0;
  if (select_model_realm() != 0) return -1;
  if (open_entity_record(entity, &length, &status) != 0 || status != 0) return -1;
  // The record length is in 16-bit words, hence the factor 2; a negative length is taken as 0.
  if (alloc_record_buffers(2LL * (length > 0 ? length : 0)) != 0) {
    close_entity_record();
    return -1;
  }
  int found = 0, data_length = 0;
  // The result is not tested: a record without sub-records still counts as open, and the caller's
  // own search then reports the absence.
  rd_find_record_4x(-1, &found, &data_length, &status);
  return 0;
}

// A new list of one known integer attribute in *list: 0, or -1 (*list untouched).
int font_attribute(int code, const char* name, int32_t font, attributes** list) {
  // *list is replaced, not extended, so a list it pointed to before must be held elsewhere by the
  // caller.
  attribute_group group;
  group.code = code;
  group.flag = ATTR_KNOWN;
  group.name = name;
  group.kind = 'i';
  group.count = 1;
  group.values = &font;
  attributes* made = create_attributes(1902, 1, &group);
  if (!made) return -1;
  *list = made;
  return 0;
}

}  // namespace

int rd_frame_matrix_4x(int frame, double m[9]) {
  set_identity(m);
  const rezur_part* part = current_rezur_part();
  if (frame < 1 || !part) return -1;
  const int precision = part->precision == 2 ? 2 : 1;
  // A record takes 56 bytes in single and 112 in double precision, the size of the buffer below.
  // Frames are numbered from 1, so frame 3 of a double-precision part starts at byte 224 of the
  // segment.
  const long long record_bytes = 56LL * precision;
  const long long offset = (long long)(frame - 1) * record_bytes;
  // Frame numbers come from index entries: only records wholly inside the segment count.
  if (offset + record_bytes > part->seg_bytes[3]) return -1;
  unsigned char record[112];
  if (read_rezur_bytes(part->seg_offset[3] + offset, (int)record_bytes, record) != 0) return -1;
  double v[9];
  for (int k = 0; k < 9; ++k) {
    v[k] = decode_rezur_real(record + k * 4 * precision, precision);
    // The values are gathered in v first, so one that is not finite leaves m as the identity and
    // not half filled.
    if (!std::isfinite(v[k])) return -1;
  }
  // Stored column by column.
  for (int k = 0; k < 9; ++k) m[(k % 3) * 3 + k / 3] = v[k];
  return 0;
}

int rd_first_real_992_4x(int find, double* value) {
  std::vector<double> reals;
  int count = 0;
  if (read_subrecord_reals(find, 992, &count, reals) != 0 || count < 1) {
    *value = 0.0;
    return -1;
  }
  *value = reals[0];
  return 0;
}

int rd_point_list_4x(int find, int* count, std::vector<double>* reals) {
  int n = 0;
  // A list without points is a failure too; count and reals are then both emptied so that they
  // agree.
  if (read_points_subrecord(find, 1056, 0, &n, *reals) != 0 || n < 1) {
    *count = 0;
    reals->clear();
    return -1;
  }
  *count = n;
  return 0;
}

int rd_word_and_real_4x(int find, int* word, double* value) {
  std::vector<unsigned char> bytes;
  int words = 0;
  if (read_words(find, 288, bytes, &words) != 0) return -1;
  const int precision = rezur_precision == 2 ? 2 : 1;
  // One word plus a real of two words, or four in double precision, makes 3 or 5 words. The real
  // follows the word directly, at byte 2. A shorter sub-record leaves both outputs untouched.
  if (words < 1 + 2 * precision) return -1;
  *word = rezur_be16(bytes.data());
  *value = decode_rezur_real(bytes.data() + 2, precision);
  return 0;
}

int rd_one_or_two_words_4x(int find, int* first, int* second) {
  std::vector<unsigned char> bytes;
  int words = 0;
  *first = -1;
  *second = -1;
  if (read_words(find, 512, bytes, &words) != 0) return -1;
  *first = rezur_be16(bytes.data());
  // A lone word is still handed over in *first although the call returns -1.
  if (words < 2) return -1;
  *second = rezur_be16(bytes.data() + 2);
  return 0;
}

int rd_first_word_608_4x(int find, int* word) {
  std::vector<unsigned char> bytes;
  int words = 0;
  if (read_words(find, 608, bytes, &words) != 0) return -1;
  *word = rezur_be16(bytes.data());
  return 0;
}

int rd_line_font_attr_4x(int entity, attributes** list) {
  if (open_attribute_record(entity) != 0) return -1;
  // Stays -1 when the first 96 is absent, too short or does not start with 1. Later ones are not
  // tried, and *list is left alone.
  int rc = -1;
  std::vector<unsigned char> bytes;
  int words = 0;
  // Parts of kind 4 put a 1 before the font word.
  if (read_words(1, 96, bytes, &words) == 0 && words >= 2 && rezur_be16(bytes.data()) == 1) {
    const int32_t font = util_get_bits((unsigned)rezur_be16u(bytes.data() + 2), 7, 8);
    rc = font_attribute(1110, "Line Font Attribute", font, list);
  }
  free_record_buffers();
  close_entity_record();
  return rc;
}

int rd_text_font_attr_4x(int entity, attributes** list) {
  if (open_attribute_record(entity) != 0) return -1;
  int flags = 0, spacing_a = 0, spacing_b = 0, font = 0, just = 0, vjust = 0, mirror = 0;
  double height = 0.0, second = 0.0, angle = 0.0, slant = 0.0, width = 0.0;
  int rc = -1;
  // The font comes out of the full parameter set; the other values decoded with it are dropped.
  if (rd_text_params_4x(1, &flags, &spacing_a, &spacing_b, &font, &just, &vjust, &mirror, &height,
                        &second, &angle, &slant, &width) == 0) {
    rc = font_attribute(1120, "Text font attribute", font, list);
  }
  free_record_buffers();
  close_entity_record();
  return rc;
}

// An existing set name is overwritten in place, so a member of several sets ends up with the name
// written last.
int set_member_name_attr(gco_block* block, int gco_id, const char* name) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !name) return -1;
  attributes* list = slot->attrs;
  for (int i = 0; list && list->items && i < list->count; ++i) {
    attribute& a = list->items[i];
    if (a.code != SET_NAME_CODE || a.kind != 't') continue;
    const size_t n = std::strlen(name);
    // The copy is made before the old text is freed, so running out of memory leaves the old name
    // intact.
    char* text = new (std::nothrow) char[n + 1];
    if (!text) return -1;
    std::memcpy(text, name, n + 1);
    // An attribute without values first needs an array of one cell to hold the text.
    if (a.count < 1 || !a.values) {
      attribute_value* cell = new (std::nothrow) attribute_value[1];
      if (!cell) {
        delete[] text;
        return -1;
      }
      delete[] a.values;
      a.values = cell;
      a.count = 1;
    } else {
      delete[] a.values[0].t;
    }
    a.values[0].t = text;
    return 0;
  }
  return add_text_attribute_k_u(block, gco_id, SET_NAME_CODE, "set", name, ATTR_KNOWN);
}

int add_property_text_4x(gco_block* block, const char* text, const double point[3], int layer,
                         int entity) {
  if (!block || !text || !point) return -1;
  gco::dimension2* dim = create_dimension2(0);
  gco::Gco_char_block2* block2 = dim ? create_dim2_char_block(0) : nullptr;
  gco::stxt* sub = block2 ? create_dim2_text(0) : nullptr;
  std::vector<int32_t> codes;
  // Read as unsigned bytes, so characters above 127 give codes 128 to 255 and not negative ones.
  for (const unsigned char* c = (const unsigned char*)text; *c; ++c) codes.push_back(*c);
  bool ok = sub != nullptr && set_stxt_codes(sub, (int)codes.size(), codes.data()) == 0;
  if (ok) {
    sub->nline = 1;
    sub->origin_in_use = 1;
    sub->radius = 0.0;
    sub->params.height = 1.0;
    sub->params.inter_char_spacing = 1.2;
    sub->params.colour = 0xFFFFFF;
    sub->params.text_density = 1;
    sub->params.text_width = 0.0;
    block2->text_type = 1;
    block2->nlines = 1;
    for (int k = 0; k < 3; ++k) {
      block2->origin[k] = point[k];
      for (int j = 0; j < 3; ++j) block2->orient[k][j] = k == j ? 1.0 : 0.0;
    }
    block2->orientation_relative_to = 1;
    block2->text_orientation = 3;
    ok = append_dim2_stxt(block2, sub) == 0;
    // The text now belongs to block2; clearing the pointer keeps the clean-up below from freeing
    // it twice. The same holds for block2 once dim has it.
    if (ok) sub = nullptr;
  }
  if (ok) {
    ok = append_dim2_text(dim, block2) == 0;
    if (ok) block2 = nullptr;
  }
  entity_header* header = nullptr;
  if (ok) {
    dim->dim_type = 9;
    header = create_entity_header(600, GCO_DIMENSION2, layer, 'm', 'y', 'y', 'n');
    ok = header != nullptr;
  }
  // Growing is the last step that can fail and comes before the slot is addressed, so a failure
  // adds no entry to the block.
  if (ok && block->count >= block->capacity) ok = grow_gco_block(block, 20) == 0;
  if (!ok) {
    if (sub) free_dim2_stxt(&sub);
    if (block2) free_dim2_texts(&block2);
    if (dim) free_dimension2(&dim);
    if (header) free_entity_header(&header);
    progress_error("Memory allocation error\n");
    return -1;
  }
  gco_slot& slot = block->slots[block->count];
  slot.id = entity;
  slot.header = header;
  slot.record = dim;
  ++block->count;
  return 0;
}

int rd_set_members_4x(const int* map, int map_size, gco_block* block, int slot_limit) {
  int found = 0, length = 0, status = 0;
  rd_find_record_4x(-1, &found, &length, &status);
  std::string name;
  if (read_text_subrecord(1, name) != 0) return -1;
  std::string path;
  rezur_name_to_path(name.c_str(), path);
  // Without a block the call just tells whether the set's name can be read.
  if (!block) return 0;
  if (slot_limit > block->count) slot_limit = block->count;
  // The name search has moved the cursor on, so the lists are searched from the first sub-record
  // again.
  rd_find_record_4x(-1, &found, &length, &status);
  for (int taken = 0; taken < SET_MAX_PROPERTY_LISTS; ++taken) {
    int code = 0, second = 0;
    std::vector<int> values;
    if (read_entity_list_subrecord(1, &code, &second, values) != 0) break;
    if ((code & 0xFFFF) != SET_MEMBER_LIST_CODE) continue;
    for (int v : values) {
      if (!map || v < 1 || v >= map_size) continue;
      const int c = map[v];
      // With map[17] = 4 and a slot_limit of 10, member 17 gives id 4 the path form of the set's
      // name. A 0 in the map means no target, and a failure for one member does not stop the rest.
      if (c > 0 && c < slot_limit) set_member_name_attr(block, c, path.c_str());
    }
  }
  return 0;
}
