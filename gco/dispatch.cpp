#include "gco/dispatch.h"

#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"

namespace {
using free_fn = void (*)(void** record);
using copy_fn = void* (*)(void** record);

struct dispatch_row {
  free_fn free_record = nullptr;
  copy_fn copy_record = nullptr;
};

// One row per type code; a record type adds its row here.
const dispatch_row kRows[GCO_MAX_TYPE + 1] = {};
}  // namespace

void free_gco_data(gco_slot* slots, int gco_id) {
  if (!slots || gco_id < 0) return;
  gco_slot& s = slots[gco_id];
  if (!s.header || !s.record) return;
  int type = (signed char)s.header->type;
  if (type < 1 || type > GCO_MAX_TYPE || !kRows[type].free_record) return;
  kRows[type].free_record(&s.record);
}

int copy_gco_data(gco_slot* src_slots, int src_id, gco_slot* dst_slots, int dst_id) {
  (void)src_slots;
  (void)src_id;
  (void)dst_slots;
  (void)dst_id;
  return -1;
}
