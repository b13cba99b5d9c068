// The common prefix of every slot: entity header, relations and attributes.
#include <cstring>

#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/file_writer.h"

namespace {

constexpr int32_t kHeaderLayout = 2;
constexpr int32_t kRelationsLayout = 10;
constexpr int32_t kAttributesLayout = 1;
constexpr int32_t kBitSetCode = 1;
constexpr int32_t kEightFieldCode = 2;

int wrong_value_count(gco_writer* w, const attribute* a, int expected, int* status) {
  progress_error("Error - attribute %d of entity %d holds %d values, the file needs %d\n",
                 a->code, w->slot, a->count, expected);
  *status = -1;
  return *status;
}

// Code 1: the bit count n, then the (n + 8) / 8 bytes of the set as ints of signed bytes.
int put_bit_set(gco_writer* w, const attribute* a, int* status) {
  if (a->count != 2 || !a->values) return wrong_value_count(w, a, 2, status);
  const int32_t nbits = a->values[0].i;
  if (nbits < 0) {
    progress_error("Error - bit set of entity %d has a negative bit count %d\n", w->slot, nbits);
    *status = -1;
    return *status;
  }
  const unsigned char* bits = a->values[1].bits;
  const int nbytes = (int)(((int64_t)nbits + 8) / 8);
  if (!bits) return report_missing_gco_data(w, "bit set mask", status);
  put_gco_int(w, nbits, status);
  for (int k = 0; k < nbytes && *status == 0; ++k)
    put_gco_int(w, (int32_t)(signed char)bits[k], status);
  return *status;
}

// Code 2: int, int, double, int, double, int, int, int.
int put_eight_fields(gco_writer* w, const attribute* a, int* status) {
  if (a->count != 8 || !a->values) return wrong_value_count(w, a, 8, status);
  for (int k = 0; k < 8; ++k) {
    if (k == 2 || k == 4)
      put_gco_double(w, a->values[k].d, status);
    else
      put_gco_int(w, a->values[k].i, status);
  }
  return *status;
}

int put_cell(gco_writer* w, char kind, const attribute_value& v, int* status) {
  switch (kind) {
    case 'c': return put_gco_char(w, v.c, status);
    case 's': return put_gco_short(w, v.s, status);
    case 'i': return put_gco_int(w, v.i, status);
    case 'f': return put_gco_double(w, (double)v.f, status);
    case 'd': return put_gco_double(w, v.d, status);
    case 't': return put_gco_string(w, v.t, status);  // a cell never filled is ""
    default: return *status;  // a kind without values: only the count is written
  }
}

}  // namespace

int put_slot_header(gco_writer* w, const entity_header* h, int* status) {
  if (*status != 0) return *status;
  if (!h) return report_missing_gco_data(w, "entity header", status);
  put_gco_int(w, kHeaderLayout, status);
  put_gco_char(w, (char)h->type, status);
  put_gco_int(w, h->layer, status);
  put_gco_char(w, h->realm, status);
  put_gco_int(w, h->realm_id, status);
  put_gco_char(w, h->status_flag, status);
  put_gco_char(w, h->visible, status);
  put_gco_char(w, h->subordinate, status);
  return *status;
}

int put_slot_relations(gco_writer* w, const relations* rels, int* status) {
  put_gco_int(w, kRelationsLayout, status);
  if (!rels || rels->count == 0 || !rels->entries) return put_gco_int(w, 0, status);
  put_gco_count16(w, rels->count, "relation", status);
  for (int k = 0; k < rels->count && *status == 0; ++k) {
    const relation_entry& e = rels->entries[k];
    put_gco_char(w, e.flag, status);
    put_gco_int(w, e.code, status);
    put_gco_int(w, e.id, status);
  }
  return *status;
}

int put_slot_attribute(gco_writer* w, const attribute* a, int* status) {
  if (*status != 0) return *status;
  put_gco_char(w, a->flag, status);
  put_gco_int(w, a->code, status);
  if (*status == 0) *status = put_gco_string_n(w, a->name, (int)strnlen(a->name, sizeof a->name));
  put_gco_char(w, a->kind, status);
  put_gco_count16(w, a->count, "attribute value", status);
  if (*status != 0) return *status;
  if (a->code == kBitSetCode) return put_bit_set(w, a, status);
  if (a->code == kEightFieldCode) return put_eight_fields(w, a, status);
  if (a->count > 0 && !a->values) return report_missing_gco_data(w, "attribute values", status);
  for (int k = 0; k < a->count && *status == 0; ++k) put_cell(w, a->kind, a->values[k], status);
  return *status;
}

int put_slot_attributes(gco_writer* w, const attributes* attrs, int* status) {
  put_gco_int(w, kAttributesLayout, status);
  if (!attrs || attrs->count == 0 || !attrs->items) return put_gco_int(w, 0, status);
  put_gco_count16(w, attrs->count, "attribute", status);
  for (int k = 0; k < attrs->count && *status == 0; ++k)
    put_slot_attribute(w, &attrs->items[k], status);
  return *status;
}
