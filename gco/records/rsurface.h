#pragma once
// Ruled surface record (type 10): the surface between two curves.

#include <cstdint>

#include "gco/block.h"
#include "gco/records/generator.h"
#include "gco/records/string.h"

namespace gco {
struct rsurface {
  int32_t rec_type = GCO_RSURFACE;
  int32_t jdir = 0;    // 0 start 1 joined to start 2; 1 start 1 joined to end 2
  int32_t pform = 0;   // 0 equal relative parameter joined; 1 equal relative distance
  double vstart = 0.0;
  double vend = 0.0;
  // Four points: start of curve 1, start of curve 2, end of curve 1, end of curve 2.
  string* corners = nullptr;        // owned; null: empty record
  generator** generators = nullptr; // owned pair (curve 1, curve 2); null: empty record
};
}  // namespace gco

// Mode 0: empty record. Mode -1: the lines (0,0,0)-(1,0,0) and (0,1,0)-(1,1,0) with their
// corners. Other modes of this form: GCO error 2, a record with its type code and zero
// fields. Null only when memory runs out.
gco::rsurface* create_rsurface(int mode);
// Mode 1400: jdir, pform, vstart, vend, the corners (copied) and the two generators (each
// curve copied into a new generator). A missing corners string or generator: GCO error 7,
// null. Mode 0/-1 as above; other modes: GCO error 2, a record with zero fields.
gco::rsurface* create_rsurface(int mode, int jdir, int pform, double vstart, double vend,
                               gco::string** corners, gco::generator** curve1,
                               gco::generator** curve2);
// [in] address of an rsurface pointer. Empty source: empty copy; else mode 1400 from its
// fields. Null (GCO error 1) on a null pointer.
gco::rsurface* copy_rsurface(gco::rsurface** src);
// [in/out] frees the corners, each generator, the pair and the record; nulls the pointer.
// GCO error 1 and nothing freed when either is null.
void free_rsurface(gco::rsurface** rs);
// Debug listing through progress_info; nothing for a null record.
void dump_gco_rsurface(const gco::rsurface* rs);
