#pragma once
// Design record (type 13): the header entity of a part, with its name, dates and unit
// factor.

#include <cstdint>

#include "gco/block.h"

namespace gco {
struct design {
  int32_t rec_type = GCO_DESIGN;
  char* name = nullptr;  // owned (new[]); null in an empty record
  char source_code = 0;  // 4 REZUR part, 5 NX, 100 a REZUR assembly's own, 0 its parts
  int32_t creation_date = 0;           // seconds since 1970
  int32_t last_modification_date = 0;
  double unit_factor = 0.0;
};
}  // namespace gco

// Mode -1: "GCODESIGN", source 0, both dates now, unit factor 1. Mode 0: all zero, no
// name. The mode is read as 16 bits; others: GCO error 2, null. No memory: GCO error 6,
// null.
gco::design* create_design(int mode);
// Mode 900: a copy of name (null gives an empty record's null name) and the other fields.
gco::design* create_design(int mode, const char* name, int source_code, int32_t creation_date,
                           int32_t last_modification_date, double unit_factor);
// [in] address of a design pointer. A deep copy (an empty copy for a record without a
// name), or null with GCO error 1 "copy_design".
gco::design* copy_design(gco::design** src);
// [in/out] releases the name and the record, nulls the pointer. GCO error 1 "free_design"
// and nothing released when either is null.
void free_design(gco::design** d);

// Gives the first design entity (type 13) of the block the integer attribute
// QV_ATTR_READ_LEG_CODE (code 30313, flag 'k') holding code, or sets the first value of
// the one it has. Without a design entity one is appended first (id 1, the default
// design record), growing the block when it is full. 0, or -1 with a run-log error.
int set_gco_read_leg_code(gco_block* block, int code);
