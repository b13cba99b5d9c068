/*
 * Links a dimension to its datum entities in both directions. dw_datum_links_4x writes their ids
 * into the dimension's record; link_datum_targets_4x needs the dimension's own id and overwrites
 * places reserved in the entities' records. Those places are tracked per slot by
 * next_target_rel_addr and datum_target_end, which the hatch writer also uses.
 */
#include "dbio/src/rezur/write/drafting/datum_links_4x.h"

#include <algorithm>
#include <vector>

#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/drafting/datum_targets_4x.h"
#include "dbio/src/rezur/write/point_writer.h"
#include "dbio/src/rezur/write/record_buffer.h"
#include "dbio/src/rezur/write/subrecords.h"
#include "dbio/src/rezur/write/writer_main.h"
#include "framework/run_log.h"
#include "gco/records/dimension2.h"

namespace rezur_write {

namespace {

int at(const std::vector<int>& v, int i) {
  return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<size_t>(i)] : 0;
}

}  // namespace

// Positions count two-byte words, so word 50 is byte 100. The id fills four bytes in a
// double-precision part and two in a single one, matching the c4x_precision words callers advance
// by.
int patch_datum_target_4x(int word_position, int c4x_id) {
  if (!c4x_current_part || word_position < 0) return -1;
  unsigned char bytes[4];
  int pos = 0;
  if (c4x_precision == 2) put_be32(c4x_id, bytes, &pos);
  else put_be16(c4x_id, bytes, &pos);
  return c4x_write_at(c4x_current_part, kLfRecords, 2LL * word_position, bytes, pos);
}

int dw_datum_links_4x(const gco::dimension2* d, gco_block* block, int count) {
  if (!d) return -1;
  std::vector<int> ids;
  for (int i = 0; d->datum && i < d->ndatum; ++i) {
    const gco::dim_datum* r = d->datum[i];
    if (!r || r->he_id < 0) continue;
    const int slot = find_datum_slot_4x(block, count, r->he_id);
    const int id = slot < 0 ? -1 : slot < static_cast<int>(c4x_run.gco_miptrs.size())
                                       ? c4x_run.gco_miptrs[static_cast<size_t>(slot)]
                                       : -1;
    if (id < 0) {
      progress_error("Error 6857 datum entity id %d does not exist\n", r->he_id);
      return -1;
    }
    ids.push_back(id);
  }
  // Repeated datums stay repeated here, and with none usable the call still goes out with a count
  // of 0.
  return dw_srec2304(kDatumTargetCode, 0, static_cast<int>(ids.size()), ids.data());
}

int link_datum_targets_4x(const gco::dimension2* d, gco_block* block, int count, int c4x_id) {
  if (!d) return -1;
  std::vector<int> done;
  for (int i = 0; d->datum && i < d->ndatum; ++i) {
    const gco::dim_datum* r = d->datum[i];
    if (!r || r->he_id < 0) continue;
    const int slot = find_datum_slot_4x(block, count, r->he_id);
    // An entity named by several datums gets one back-pointer per dimension.
    if (slot < 0 || std::find(done.begin(), done.end(), slot) != done.end()) continue;
    done.push_back(slot);
    const int position = at(next_target_rel_addr, slot);
    if (position == 0) continue;
    // Unlike the hatch writer, a full range ends the whole linking; entities patched earlier keep
    // their pointers.
    if (position + c4x_precision > at(datum_target_end, slot)) {
      progress_error("Error: entity gco id %d has no free datum target for dimension C4X id %d\n", slot,
                     c4x_id);
      return -1;
    }
    if (patch_datum_target_4x(position, c4x_id) != 0) return -1;
    // Moved on only after a successful patch, so the next dimension takes the following place.
    next_target_rel_addr[static_cast<size_t>(slot)] = position + c4x_precision;
  }
  return 0;
}

}  // namespace rezur_write
