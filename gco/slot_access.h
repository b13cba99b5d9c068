#pragma once
// Typed access to a slot's record by the type its header names.

#include "gco/block.h"
#include "gco/entity_header.h"

// The record of slot `id` when the id is valid, the slot has a header of type `type` and a
// record; else null.
template <class T>
T* gco_record_of(gco_block* block, int id, int type) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->header || s->header->type != type || !s->record) return nullptr;
  return static_cast<T*>(s->record);
}

// The header type of a slot that has a header and a record; -1 otherwise.
inline int gco_slot_type(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  return (s && s->header && s->record) ? s->header->type : -1;
}

// As gco_record_of, keyed by the record's own leading type code instead of the header's.
template <class T>
T* gco_record_by_rec_type(gco_block* block, int id, int type) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->record || *static_cast<int32_t*>(s->record) != type) return nullptr;
  return static_cast<T*>(s->record);
}

// The record's leading type code; -1 for a slot without a record.
inline int gco_record_rec_type(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  return s && s->record ? *static_cast<int32_t*>(s->record) : -1;
}

// The type by which a slot's record is copied, freed and measured: the header's, except
// for a facetted-solid slot (28) whose record is a B-rep record (a solid retyped for
// tessellated output), which goes as the B-rep solid it holds; -1 without header or record.
inline int gco_slot_record_kind(const gco_slot* s) {
  if (!s || !s->header || !s->record) return -1;
  const int t = (signed char)s->header->type;
  if (t == GCO_FSOL && *static_cast<const int32_t*>(s->record) == GCO_BSOLID) return GCO_BSOLID;
  return t;
}
