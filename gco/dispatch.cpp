#include "gco/dispatch.h"

#include <array>

#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/comp_crv.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/string.h"

namespace {
using free_fn = void (*)(void** record);
using copy_fn = void* (*)(void** record);
// Copies the record of src into dst itself (the group: its copy also sets NUM_ALLOC).
// 0, or -1 with nothing stored.
using copy_slot_fn = int (*)(gco_slot* src, gco_slot* dst);

struct dispatch_row {
  free_fn free_record = nullptr;
  copy_fn copy_record = nullptr;
  copy_slot_fn copy_into_slot = nullptr;
};

template <typename T, auto F>
void free_as(void** record) {
  F(reinterpret_cast<T**>(record));
}

template <typename T, auto F>
void* copy_as(void** record) {
  return F(reinterpret_cast<T**>(record));
}

// One row per type code. A row left empty frees nothing and copies nothing (the copy then
// fails as unsupported). Rows still to come with their records: 4 text, 5 design instance
// (free_design_instance), 7-10 surfaces, 11 dimension, 12 complex (free_complex), 13-16,
// 22-42, 45 group (copy_into_slot: copy_group and NUM_ALLOC), 46-48.
constexpr std::array<dispatch_row, GCO_MAX_TYPE + 1> make_rows() {
  std::array<dispatch_row, GCO_MAX_TYPE + 1> r{};
  r[GCO_POINT] = {free_as<gco::point, free_point>, copy_as<gco::point, qv_copy_point>};
  r[GCO_CONIC] = {free_as<gco::conic, free_conic>, copy_as<gco::conic, copy_conic>};
  r[GCO_STRING] = {free_as<gco::string, free_string>, copy_as<gco::string, copy_string>};
  r[GCO_PCURVE] = {free_as<gco::pcurve, free_pcurve>, copy_as<gco::pcurve, copy_pcurve>};
  r[GCO_COMP_CRV] = {free_as<gco::comp_crv, free_comp_crv>,
                     copy_as<gco::comp_crv, copy_comp_crv>};
  return r;
}

constexpr std::array<dispatch_row, GCO_MAX_TYPE + 1> kRows = make_rows();

const dispatch_row* row_of(int type) {
  if (type < 1 || type > GCO_MAX_TYPE) return nullptr;
  return &kRows[type];
}
}  // namespace

void free_gco_data(gco_slot* slots, int gco_id) {
  if (!slots || gco_id < 0) return;
  gco_slot& s = slots[gco_id];
  if (!s.header || !s.record) return;
  const dispatch_row* row = row_of((signed char)s.header->type);
  if (!row || !row->free_record) return;
  row->free_record(&s.record);
}

int copy_gco_data(gco_slot* src_slots, int src_id, gco_slot* dst_slots, int dst_id) {
  if (!src_slots || !dst_slots || src_id < 0 || dst_id < 0) return -1;
  gco_slot& src = src_slots[src_id];
  int type = src.header ? (signed char)src.header->type : 0;
  const dispatch_row* row = row_of(type);
  if (!row || (!row->copy_record && !row->copy_into_slot)) {
    progress_error("Error in copy gco_data entity - unsupported type %d\n", type);
    return -1;
  }
  // Everything is built aside and stored only when all of it succeeded, so a failed copy
  // leaves the destination slot as it was.
  gco_slot copy;
  copy.id = src.id;
  copy.second_id = src.second_id;
  bool ok = (copy.header = copy_entity_header(&src.header)) != nullptr;
  if (ok && check_gco_pointer(GCO_KIND_RELATIONS, &src.rels) == 0)
    ok = (copy.rels = copy_relations(&src.rels)) != nullptr;
  if (ok && check_gco_pointer(GCO_KIND_ATTRIBUTES, &src.attrs) == 0)
    ok = (copy.attrs = copy_attributes(&src.attrs)) != nullptr;
  if (ok) {
    if (row->copy_into_slot)
      ok = row->copy_into_slot(&src, &copy) == 0;
    else
      ok = (copy.record = row->copy_record(&src.record)) != nullptr;
  }
  if (!ok) {
    if (copy.record) {
      gco_slot tmp[1] = {copy};
      free_gco_data(tmp, 0);
    }
    if (copy.attrs) free_attributes(&copy.attrs);
    if (copy.rels) free_relations(&copy.rels);
    if (copy.header) free_entity_header(&copy.header);
    progress_error("Error in copy gco_data entity - copy of type %d failed\n", type);
    return -1;
  }
  dst_slots[dst_id] = copy;
  return 0;
}
