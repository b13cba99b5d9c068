#pragma once
// Cross-hatch record (type 38): boundaries as graphic elements and entity ids, the hatch
// pattern and the computed hatch lines. Boundary i is the next nbnd_graphics[i] graphic
// elements and the same number of ent_list entries.

#include <cstdint>

#include "gco/block.h"
#include "gco/records/graphics.h"

namespace gco {
struct xhatch_line {
  drafting_xy start;
  drafting_xy end;
};

struct xhatch {
  int32_t rec_type = GCO_XHATCH;
  int32_t hatch_type = -1;          // pattern: 1 "Iron/General Use" ... 19 "Dot"; -1 unset
  int32_t nbnds = 0;
  int32_t* nbnd_graphics = nullptr;  // owned, nbnds element counts
  int32_t ngraphics = 0;
  ::gco::graphics** graphics = nullptr;  // owned, ngraphics owned elements
  int32_t nents = 0;
  int32_t* ent_list = nullptr;       // owned, nents GCO ids
  double angle = 0.0;
  double offset = 0.0;
  double tolerance = 0.0;
  int32_t nlines = 0;
  xhatch_line** lines = nullptr;     // owned, nlines owned hatch lines
};
}  // namespace gco

// Mode -1: hatch_type 1; mode 0: hatch_type -1; every count 0, no lists. The mode is read
// as 16 bits. Other modes: GCO error 2, null. No memory: GCO error 6, null.
gco::xhatch* create_xhatch(int mode);
// [in] address of an xhatch pointer. A deep copy, or null for a null source (no report).
// When the copy cannot be made: GCO error 1 "copy_xhatch" and null (nothing half-made).
gco::xhatch* copy_xhatch(gco::xhatch** src);
// [in/out] releases every list and element and the record, nulls the pointer. Null:
// nothing.
void free_xhatch(gco::xhatch** x);
// Object dump through progress_info; the record is not changed. Nothing for null.
void dump_gco_xhatch(const gco::xhatch* x);
