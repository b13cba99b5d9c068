#pragma once
// Detail (type 35) and group (type 45) record: a collection of member entities. A detail
// can be instanced by dittos; a group only gathers its members.

#include <cstdint>

#include "gco/block.h"

namespace gco {
struct detail {
  int32_t rec_type = GCO_DETAIL;   // 35 detail, 45 group
  int32_t num_ents = 0;
  int32_t* ent_ids = nullptr;      // owned, num_ents member GCO ids; null when none
};
}  // namespace gco

// Mode 0 or -1: an empty detail; -2 or 2: an empty group. Other modes: GCO error 2, a
// detail with only its type code. Null only when memory runs out (GCO error 6).
gco::detail* create_detail(int mode);
// Mode 2700 (detail) or 2701 (group): count members, the ids copied (none when the count
// is 0 or less). Null ids for a positive count: GCO error 7, null. Other modes as above.
gco::detail* create_detail(int mode, int count, const int32_t* ids);
// [in] address of a detail or group pointer: a detail (type 35, mode 2700) with the same
// members. GCO error 1 and null for a null source or a failed copy.
gco::detail* copy_detail(gco::detail** src);
// The group row of the copy dispatch: a group (mode 2701) with the source slot's members
// stored as dst's record, and dst's NUM_ALLOC attribute set to the member count (added
// when dst's list has none). 0, or -1 with dst's record untouched.
int copy_group(gco_slot* src, gco_slot* dst);
// [in/out] frees the member ids and the record, nulls the pointer; nothing for null.
void free_detail(gco::detail** d);
// Lists the members through progress_info; nothing for a null record.
void dump_gco_detail(const gco::detail* d);
