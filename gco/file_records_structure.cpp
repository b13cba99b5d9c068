// Record layouts of the structure types: axis system, detail and group, ditto.
#include "gco/file_records_shapes.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/espace.h"

namespace {
constexpr int32_t kStructureLayout = 3;
}

int put_gco_espace_slot(gco_writer* w, const gco_slot* slot, int* status) {
  auto* e = static_cast<const gco::espace*>(
      gco_slot_record_of(w, slot, GCO_ESPACE, 0, "axis system record", status));
  if (!e) return *status;
  put_gco_int(w, kStructureLayout, status);
  put_gco_string(w, e->name, status);
  put_gco_point(w, e->origin, status);
  put_gco_point(w, e->scale, status);
  put_gco_matrix(w, e->matrix, status);
  return *status;
}

int put_gco_detail_slot(gco_writer* w, const gco_slot* slot, int* status) {
  if (*status != 0) return *status;
  put_gco_int(w, kStructureLayout, status);
  if (!slot || !slot->record) return put_gco_int(w, 0, status);
  auto* d = static_cast<const gco::detail*>(
      gco_slot_record_of(w, slot, GCO_DETAIL, GCO_GROUP, "detail record", status));
  if (!d) return *status;
  if (d->num_ents < 0 || (d->num_ents > 0 && !d->ent_ids))
    return report_missing_gco_data(w, "detail member list", status);
  put_gco_int(w, d->num_ents, status);
  for (int i = 0; i < d->num_ents && *status == 0; ++i) put_gco_int(w, d->ent_ids[i], status);
  return *status;
}

int put_gco_ditto_slot(gco_writer* w, const gco_slot* slot, int* status) {
  if (*status != 0) return *status;
  put_gco_int(w, kStructureLayout, status);
  const gco::ditto* d = nullptr;
  if (slot && slot->record) {
    d = static_cast<const gco::ditto*>(
        gco_slot_record_of(w, slot, GCO_DITTO, 0, "ditto record", status));
    if (!d) return *status;
  }
  if (!d || d->detail_id < 0) return put_gco_int(w, -1, status);
  put_gco_int(w, d->detail_id, status);
  put_gco_double(w, d->scale, status);
  for (int i = 0; i < 12 && *status == 0; ++i) put_gco_double(w, d->transform[i], status);
  return *status;
}
