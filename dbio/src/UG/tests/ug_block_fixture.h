#pragma once
// A small GCO block for the write leg's pure-GCO tests: entities placed at chosen gco ids,
// with slot ids that differ from them.

#include <gtest/gtest.h>

#include "gco/block.h"
#include "gco/entity_header.h"

namespace ugtest {

struct fixture_block {
  gco_block b;
  explicit fixture_block(int capacity = 64) { EXPECT_EQ(grow_gco_block(&b, capacity), 0); }
  ~fixture_block() { free_gco_block(&b); }
  fixture_block(const fixture_block&) = delete;
  fixture_block& operator=(const fixture_block&) = delete;

  // Puts the record into slot gco_id (count grows to cover it): slot id id, a header of
  // the type, realm and owner number. Returns the slot.
  gco_slot& put(int gco_id, int id, int type, void* record, char realm = 'm', int owner = 0) {
    EXPECT_LT(gco_id, b.capacity);
    gco_slot& s = b.slots[gco_id];
    s.id = id;
    s.header = create_entity_header(600, type, 1, realm, 'y', 'y', 'n');
    s.header->realm_id = owner;
    s.record = record;
    if (gco_id >= b.count) b.count = gco_id + 1;
    return s;
  }
  template <class T>
  T* rec(int gco_id) {
    return static_cast<T*>(b.slots[gco_id].record);
  }
  entity_header* hdr(int gco_id) { return b.slots[gco_id].header; }
};

}  // namespace ugtest
