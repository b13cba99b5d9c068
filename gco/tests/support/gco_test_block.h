#pragma once
// A block built slot by slot for the GCO writer's tests, with hand-made attributes whose
// cells are allocated the way the attribute routines free them.

#include <cstring>
#include <vector>

#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/entity_header.h"

namespace gcotest {

struct test_block {
  gco_block b;
  test_block() = default;
  test_block(const test_block&) = delete;
  test_block& operator=(const test_block&) = delete;
  ~test_block() { free_gco_block(&b); }

  gco_slot& add(int id, int second_id, entity_header* header, void* record = nullptr) {
    if (b.count >= b.capacity) grow_gco_block(&b, 1);
    gco_slot& s = b.slots[b.count++];
    s.id = id;
    s.second_id = second_id;
    s.header = header;
    s.record = record;
    return s;
  }
};

inline attribute_value cell_c(char c) { attribute_value v{}; v.c = c; return v; }
inline attribute_value cell_s(int16_t s) { attribute_value v{}; v.s = s; return v; }
inline attribute_value cell_i(int32_t i) { attribute_value v{}; v.i = i; return v; }
inline attribute_value cell_f(float f) { attribute_value v{}; v.f = f; return v; }
inline attribute_value cell_d(double d) { attribute_value v{}; v.d = d; return v; }
// An owned text, or a cell never filled (null).
inline attribute_value cell_t(const char* t) {
  attribute_value v{};
  if (t) {
    v.t = new char[std::strlen(t) + 1];
    std::strcpy(v.t, t);
  }
  return v;
}
inline attribute_value cell_bits(std::vector<unsigned char> bytes) {
  attribute_value v{};
  v.bits = new unsigned char[bytes.size()];
  std::memcpy(v.bits, bytes.data(), bytes.size());
  return v;
}

inline attribute make_attr(char flag, int32_t code, const char* name, char kind,
                           const std::vector<attribute_value>& cells) {
  attribute a;
  a.flag = flag;
  a.code = code;
  std::strncpy(a.name, name, sizeof a.name - 1);
  a.kind = kind;
  a.count = (int16_t)cells.size();
  if (!cells.empty()) {
    a.values = new attribute_value[cells.size()];
    for (size_t k = 0; k < cells.size(); ++k) a.values[k] = cells[k];
  }
  return a;
}

// The list takes over the attributes' cells.
inline attributes* make_list(const std::vector<attribute>& items) {
  attributes* l = new attributes;
  l->count = (int16_t)items.size();
  l->items = new attribute[items.size()];
  for (size_t k = 0; k < items.size(); ++k) l->items[k] = items[k];
  return l;
}

}  // namespace gcotest
