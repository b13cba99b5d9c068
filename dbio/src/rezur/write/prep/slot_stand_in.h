#pragma once
// A record that stands in a slot for a while (a conic's pcurve form, a surface's psurface
// form): the slot's own record and type are put back when the stand-in ends, on every path
// out of the routine that made it, and the stand-in is freed.

#include "gco/block.h"
#include "gco/entity_header.h"

namespace rezur_write {

struct slot_stand_in {
  slot_stand_in() = default;
  slot_stand_in(const slot_stand_in&) = delete;
  slot_stand_in& operator=(const slot_stand_in&) = delete;
  ~slot_stand_in() { end(); }

  // Puts record (of type) into the slot; free_record releases it when the stand-in ends.
  void begin(gco_slot* s, void* record, int type, void (*free_record)(void*)) {
    end();
    slot = s;
    own_record = s->record;
    own_type = s->header->type;
    stand_in = record;
    release = free_record;
    s->record = record;
    s->header->type = static_cast<int8_t>(type);
  }
  void end() {
    if (!slot) return;
    slot->record = own_record;
    slot->header->type = static_cast<int8_t>(own_type);
    if (release && stand_in) release(stand_in);
    slot = nullptr;
    stand_in = nullptr;
  }
  bool active() const { return slot != nullptr; }

  gco_slot* slot = nullptr;
  void* own_record = nullptr;
  int own_type = 0;
  void* stand_in = nullptr;
  void (*release)(void*) = nullptr;
};

}  // namespace rezur_write
