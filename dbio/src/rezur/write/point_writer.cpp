/*
 * Builds point entities in the current part and supplies the steps that entity writers share. A
 * writer opens an entity, adds sub-records one after another and closes it, which yields the
 * entity's number. Datum values are reserved as zeros on the way, and their word addresses are
 * kept in per-slot arrays indexed by gco id, so that they can be filled in later. The save and
 * restore pair lets a caller drop everything written since a saved position by moving the counters
 * and file offsets back.
 */
#include "dbio/src/rezur/write/point_writer.h"

#include <unistd.h>

#include <cstring>

#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/entity_records.h"
#include "dbio/src/rezur/write/subrecords.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/espace.h"
#include "gco/records/point.h"
#include "gco/typed_attributes.h"

namespace rezur_write {

std::vector<int> datum_target;
std::vector<int> next_target_rel_addr;
std::vector<int> datum_target_end;

namespace {

// An id has to lie below both the caller's count and the block's own, so a count that is too large
// cannot lead past the slot array.
const gco_slot* slot_at(gco_block* block, int gco_id, int count) {
  if (!block || !block->slots || gco_id < 0 || gco_id >= count || gco_id >= block->count)
    return nullptr;
  return &block->slots[gco_id];
}

int targets_of(int gco_id) {
  if (gco_id < 0 || gco_id >= static_cast<int>(datum_target.size())) return 0;
  return datum_target[gco_id];
}

}  // namespace

int dw_colour_4x(int gco_id, gco_block* block, int count) {
  if (!slot_at(block, gco_id, count)) return 0;
  int32_t system = 0, number = 0;
  // Only scheme 0 holds a REZUR number. A colour still in another scheme is left out without an
  // error, so map_colours_4x has to run before the entities are written.
  if (get_colour_attr(block, gco_id, &system, &number) != 0 || system != 0) return 0;
  const int word = number;
  return dw_srec96(6, 1, &word);
}

int subordinate_mark(int gco_id, gco_block* block, int count, int code) {
  const gco_slot* s = slot_at(block, gco_id, count);
  if (!s || !s->header || s->header->subordinate != 'g' || wrc4x_sol != 1) return 0;
  if (!c4x_current_part) return -1;
  // The solid writers write the face or edge that uses this entity right after it.
  const int next = c4x_current_part->index_count + 1;
  return dw_srec2304(code, 0, 1, &next);
}

int datum_target_reserve(int gco_id, int count) {
  if (!wrc4x_dim) return 0;
  if (gco_id < 0 || gco_id >= count ||
      gco_id >= static_cast<int>(next_target_rel_addr.size()))
    return -1;
  const int n = targets_of(gco_id);
  if (n < 0) return -1;
  const int position = dw_record_position();
  if (position < 0) return -1;
  // Body length in bytes: two 2-byte words for the code and the 0, then c4x_precision words per
  // value. From 64 bytes on the header takes a second word. With precision 2, 14 values give 60
  // bytes and one header word; 15 give 64 bytes and two.
  const long long body = 4 + 2LL * c4x_precision * n;
  const int header_words = body < 64 ? 1 : 2;
  std::vector<int> zeros;
  try {
    zeros.assign(static_cast<size_t>(n), 0);
  } catch (...) {
    return -1;
  }
  // The old address comes back if the sub-record fails, so the slot never points at values that
  // were not written.
  const int saved = next_target_rel_addr[gco_id];
  next_target_rel_addr[gco_id] = position + header_words + 2;
  if (dw_srec2304(kDatumTargetCode, 0, n, zeros.data()) != 0) {
    next_target_rel_addr[gco_id] = saved;
    return -1;
  }
  if (datum_target_end.size() < next_target_rel_addr.size()) datum_target_end.resize(next_target_rel_addr.size(), 0);
  // With precision 2, three values and a record position of 100, the values start at 103 and this
  // end is 109. With no targets, start and end are equal.
  datum_target_end[gco_id] = next_target_rel_addr[gco_id] + c4x_precision * n;
  return 0;
}

int close_entity_tagged_4x(int kind, int gco_id, gco_block* block, int count, int matrix_record,
                           int* c4x_id) {
  const gco_slot* s = slot_at(block, gco_id, count);
  if (!s || !s->header) return -1;
  char tag[256];
  const bool tagged = copy_tag_attr(block, gco_id, tag, sizeof tag) == 0;
  const int number = dw_close_entity_4x(kind, s->header, matrix_record, tagged ? tag : nullptr);
  if (number < 0) return -1;
  if (c4x_id) *c4x_id = number;
  return 0;
}

// The entity must be open before the first sub-record, and the datum reserve must come before the
// close because it takes its address from the record position at that moment. *c4x_id is set only
// after a successful close.
int dw_point_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  const gco_slot* s = slot_at(block, gco_id, count);
  if (!s || !s->header || !s->record || s->header->type != GCO_POINT) return -1;
  const auto* p = static_cast<const gco::point*>(s->record);
  dw_open_entity_4x();
  if (dw_realm_4x(gco_id, block, count) != 0) return -1;
  if (dw_vis_4x(gco_id, block, count) != 0) return -1;
  if (dw_colour_4x(gco_id, block, count) != 0) return -1;
  const double xyz[3] = {p->x, p->y, p->z};
  if (dw_srec1056(1, xyz) != 0) return -1;
  if (datum_target_reserve(gco_id, count) != 0) return -1;
  return close_entity_tagged_4x(2, gco_id, block, count, 1, c4x_id);
}

int WR_point_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  return dw_point_4x(gco_id, block, count, c4x_id) == 0 ? 0 : -1;
}

int add_cpl_4x(const gco::espace* axis, int* count, std::vector<double>* matrices,
               std::vector<unsigned char>* names) {
  if (!axis || !count || *count < 0 || !matrices || !names) return -1;
  const size_t k = static_cast<size_t>(*count);
  try {
    if (matrices->size() < 12 * (k + 1)) matrices->resize(12 * (k + 1), 0.0);
    if (names->size() < 21 * (k + 1)) names->resize(21 * (k + 1), 0);
  } catch (...) {
    return -1;
  }
  const double* o = axis->origin;
  double* row = matrices->data() + 12 * k;
  for (int r = 0; r < 3; ++r) {
    const double* R = axis->matrix[r];
    row[4 * r + 0] = R[0];
    row[4 * r + 1] = R[1];
    row[4 * r + 2] = R[2];
    // The row maps a point x to R.(x - o), so the origin itself becomes 0. With an identity matrix
    // and origin (10, 0, 0) the first row is 1 0 0 -10.
    row[4 * r + 3] = -(R[0] * o[0] + R[1] * o[1] + R[2] * o[2]);
  }
  unsigned char* name = names->data() + 21 * k;
  // Cleared explicitly because arrays that were already long enough are not resized and may hold
  // an older name here; byte 21 stays 0 as terminator.
  std::memset(name, 0, 21);
  if (axis->name) {
    size_t n = std::strlen(axis->name);
    if (n > 20) n = 20;
    std::memcpy(name, axis->name, n);
  }
  *count += 1;
  return 0;
}

void save_write_position_4x(int* index_count, int* record_words, int* matrix_count) {
  const c4x_part* part = c4x_current_part;
  if (index_count) *index_count = part ? part->index_count : 0;
  if (record_words) *record_words = part ? part->record_words : 0;
  if (matrix_count) *matrix_count = part ? part->matrix_count : 0;
}

namespace {
void reposition(const c4x_part* part, int slot, long long offset) {
  const int fd = part->handles[slot];
  if (fd >= 0 && offset >= 0) ::lseek(fd, static_cast<off_t>(offset), SEEK_SET);
}
}  // namespace

// Offsets are in bytes: 16 per index entry, 2 per record word, 56 * c4x_precision per matrix.
// Index count 5 goes to byte 64, and 100 record words to byte 200. The files are not shortened;
// later writes go over the dropped data.
void restore_write_position_4x(int index_count, int record_words, int matrix_count) {
  c4x_part* part = c4x_current_part;
  if (!part) return;
  if (part->index_count != index_count) {
    part->index_count = index_count;
    reposition(part, kLfIndex, (index_count - 1LL) * 16);
  }
  if (part->record_words != record_words) {
    part->record_words = record_words;
    reposition(part, kLfRecords, record_words * 2LL);
  }
  if (part->matrix_count != matrix_count) {
    part->matrix_count = matrix_count;
    reposition(part, kLfMatrices, (matrix_count - 1LL) * 56 * c4x_precision);
  }
}

}  // namespace rezur_write
