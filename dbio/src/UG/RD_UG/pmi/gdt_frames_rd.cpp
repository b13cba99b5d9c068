#include "dbio/src/UG/RD_UG/pmi/gdt_frames_rd.h"

#include <algorithm>
#include <new>

#include "framework/run_log.h"
#include "gco/entity_header.h"

namespace {

constexpr int kRelDatumRef = 1023;
constexpr int kRelComposite = 1024;

void add_relation(gco_slot& slot, char flag, int code, int id) {
  if (!slot.rels) slot.rels = create_relations(0);
  if (!slot.rels) return;
  relation_entry e;
  e.flag = flag;
  e.code = code;
  e.id = id;
  modify_relations(&slot.rels, 1001, &e);
}

// A copy of n entries of old (null: none) in a zeroed array of size entries; null when
// memory runs out.
double* grown(const double* old, int n, int size) {
  double* a = new (std::nothrow) double[size]();
  if (a && old) std::copy(old, old + n, a);
  return a;
}

}  // namespace

int gdt_characteristic_to_tolerance_type(int characteristic) {
  static const int kTypes[14] = {5012, 5006, 5003, 5005, 5010, 5011, 5001,
                                 5008, 5007, 5009, 5004, 5013, 5002, 5014};
  return characteristic >= 0 && characteristic < 14 ? kTypes[characteristic] : -1;
}

int add_fcf_frame_row_to_dim2(gco_block* block, int gco_id, int row, double value, const int datums[3]) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  gco::dimension2* d = slot && slot->header && slot->header->type == GCO_DIMENSION2 && slot->record
                           ? static_cast<gco::dimension2*>(slot->record)
                           : nullptr;
  if (!d || d->rec_type != GCO_DIMENSION2 || d->dim_type != 10) {
    progress_error("Error - GCO id %d is not a Feature Control Frame\n", gco_id);
    return -1;
  }
  if (row < 1) {
    progress_error("Error - Row %d of Feature Control Frame %d is out of range\n", row, gco_id);
    return -1;
  }
  // Every value array keeps nvals entries, also when the frame's maker sized it short.
  const int n = std::max(d->nvals + 1, row);
  const bool tol = d->lower_tol_value || d->upper_tol_value;
  const bool dual = d->dual_lower_tol_value || d->dual_upper_tol_value;
  double* v = grown(d->value, d->nvals, n);
  double* lo = tol ? grown(d->lower_tol_value, d->nvals, n) : nullptr;
  double* up = tol ? grown(d->upper_tol_value, d->nvals, n) : nullptr;
  double* dlo = dual ? grown(d->dual_lower_tol_value, d->nvals, n) : nullptr;
  double* dup = dual ? grown(d->dual_upper_tol_value, d->nvals, n) : nullptr;
  if (!v || (tol && (!lo || !up)) || (dual && (!dlo || !dup))) {
    delete[] v;
    delete[] lo;
    delete[] up;
    delete[] dlo;
    delete[] dup;
    progress_error("Error - No memory for row %d of Feature Control Frame %d\n", row, gco_id);
    return -1;
  }
  delete[] d->value;
  d->value = v;
  if (tol) {
    delete[] d->lower_tol_value;
    delete[] d->upper_tol_value;
    d->lower_tol_value = lo;
    d->upper_tol_value = up;
  }
  if (dual) {
    delete[] d->dual_lower_tol_value;
    delete[] d->dual_upper_tol_value;
    d->dual_lower_tol_value = dlo;
    d->dual_upper_tol_value = dup;
  }
  d->value[row - 1] = value;
  d->nvals = n;
  if (row > 1) add_relation(*slot, 'u', kRelComposite, 1);
  for (int k = 0; datums && k < 3; ++k)
    if (datums[k] >= 0) add_relation(*slot, 'k', kRelDatumRef, datums[k]);
  return 0;
}

void append_dim2_graphics(gco::dimension2* to, gco::dimension2* from) {
  if (!to || !from || from == to || from->ngraphics <= 0 || !from->graphics) return;
  const int n = to->ngraphics + from->ngraphics;
  gco::graphics** list = new (std::nothrow) gco::graphics*[n];
  if (!list) return;
  int k = 0;
  for (int i = 0; i < to->ngraphics; ++i) list[k++] = to->graphics[i];
  for (int i = 0; i < from->ngraphics; ++i) list[k++] = from->graphics[i];
  delete[] to->graphics;
  delete[] from->graphics;
  to->graphics = list;
  to->ngraphics = n;
  from->graphics = nullptr;
  from->ngraphics = 0;
}
