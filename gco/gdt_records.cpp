// GD&T annotation records.
#include "gco/gdt_records.h"

#include <new>

#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/record_utils.h"
#include "gco/records/dimension2.h"

namespace {

double* zeros(int n) {
  double* a = new (std::nothrow) double[(size_t)(n > 0 ? n : 1)]();
  return a;
}

}  // namespace

int create_gdt_dimension(gco_block* block, int* next_id, const int* ids, int count, int n,
                         int marker) {
  if (!block || !next_id || *next_id < 0 || *next_id >= block->capacity || count < 0 ||
      (count > 0 && !ids) || n < 0)
    return -1;
  gco::dimension2* d = create_dimension2(0);
  if (!d) return -1;
  d->dim_type = 10;
  d->nvals = 0;
  d->value_factor = 1.0;
  d->value = zeros(n);
  d->lower_tol_value = zeros(n);
  d->upper_tol_value = zeros(n);
  d->dual_lower_tol_value = zeros(n);
  d->dual_upper_tol_value = zeros(n);
  // Room for n texts; each is made when it is counted, so nothing uncounted is owned.
  d->text = new (std::nothrow) gco::Gco_char_block2*[(size_t)(n > 0 ? n : 1)]();
  entity_header* h = create_entity_header(600, GCO_DIMENSION2, 1, 'm', 'y', 'y', 'n');
  relations* r = create_relations(0);
  bool ok = d->value && d->lower_tol_value && d->upper_tol_value && d->dual_lower_tol_value &&
            d->dual_upper_tol_value && d->text && h && r;
  if (ok && marker) {
    relation_entry e{ATTR_KNOWN, 1025, 1};
    r = modify_relations(&r, 1001, &e);
    ok = r != nullptr;
  }
  for (int i = 0; ok && i < count; ++i) {
    relation_entry e{ATTR_KNOWN, 1022, ids[i]};
    r = modify_relations(&r, 1001, &e);
    ok = r != nullptr;
  }
  if (!ok) {
    free_dimension2(&d);
    free_entity_header(&h);
    free_relations(&r);
    return -1;
  }
  const int id = *next_id;
  gco_slot& s = block->slots[id];
  s = gco_slot{};
  s.id = id;
  s.header = h;
  s.rels = r;
  s.record = d;
  if (block->count <= id) block->count = id + 1;
  ++*next_id;
  return id;
}

int add_gdt_relations(gco_block* block, int gco_id, int count, const int* ids) {
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || (count > 0 && !ids)) return -1;
  if (!s->rels && !(s->rels = create_relations(0))) return -1;
  for (int i = 0; i < count; ++i) {
    relation_entry e{ATTR_KNOWN, 1026, ids[i]};
    relations* r = modify_relations(&s->rels, 1001, &e);
    if (!r) return -1;
    s->rels = r;
  }
  return 0;
}

int set_gdt_size_tolerance(gco_block* block, int gco_id, int symbol, double value,
                           double upper, double lower) {
  gco_slot* s = gco_slot_at(block, gco_id);
  auto* d = s && s->header && s->header->type == GCO_DIMENSION2
                ? static_cast<gco::dimension2*>(s->record)
                : nullptr;
  if (!d || (d->dim_type != 0 && d->dim_type != 1 && d->dim_type != 2 && d->dim_type != 10)) {
    progress_error("Error - GCO id %d is not a GDT Feature\n", gco_id);
    return -1;
  }
  if (d->ntext > 0) {
    progress_error("Error - Size tolerance must be entered first\n");
    progress_error("        FCF info already entered\n");
    return -2;
  }
  // Everything is made first, so a failure leaves the record as it was.
  gco::Gco_char_block2* text = create_dim2_char_block(0);
  gco::stxt* sub = create_dim2_text(0);
  int32_t* chars = new (std::nothrow) int32_t[1];
  gco::stxt** subs = new (std::nothrow) gco::stxt*[1];
  double* arrays[3] = {d->value ? nullptr : zeros(1), d->lower_tol_value ? nullptr : zeros(1),
                       d->upper_tol_value ? nullptr : zeros(1)};
  // With no text counted the array's room is not known; a fresh one-entry array replaces it.
  gco::Gco_char_block2** room = new (std::nothrow) gco::Gco_char_block2*[1]();
  const bool ok = text && sub && chars && subs && (d->value || arrays[0]) &&
                  (d->lower_tol_value || arrays[1]) && (d->upper_tol_value || arrays[2]) &&
                  room;
  if (!ok) {
    free_dim2_texts(&text);
    free_dim2_stxt(&sub);
    delete[] chars;
    delete[] subs;
    for (double* a : arrays) delete[] a;
    delete[] room;
    return -1;
  }
  if (!d->value) d->value = arrays[0];
  if (!d->lower_tol_value) d->lower_tol_value = arrays[1];
  if (!d->upper_tol_value) d->upper_tol_value = arrays[2];
  delete[] d->text;
  d->text = room;
  d->nvals = 1;
  d->value_factor = 1.0;
  d->value[0] = value;
  d->lower_tol_value[0] = lower;
  d->upper_tol_value[0] = upper;
  chars[0] = gdt_symbol_char(symbol);
  sub->nline = 1;
  sub->string->nchars = 1;
  sub->string->gco_chars = chars;
  subs[0] = sub;
  text->nstxt = 1;
  text->stxt = subs;
  for (int k = 0; k < 3; ++k) text->orient[k][k] = 1.0;
  d->text[0] = text;
  d->ntext = 1;
  return 0;
}
