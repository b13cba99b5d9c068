#pragma once
// Primitive solid record (type 29): one node of a solid's construction history, a kind
// 1-31 and the sub-record of that kind (psol_subrecords.h). Kind 10 holds a plane record;
// kinds 14 and 15 hold no sub-record but the gco_id of a B-rep or open solid (14) or of a
// facetted solid (15).

#include <cstdint>

#include "gco/block.h"

namespace gco {
struct psol {
  int32_t rec_type = GCO_PSOL;
  int32_t kind = 0;       // 1-31; 0 in an empty record
  void* prim = nullptr;   // owned sub-record of the kind; null for kinds 14 and 15
  int32_t prim_id = 0;    // kinds 14 and 15: the referenced solid's gco_id
};
}  // namespace gco

// The word the CSG history dump prints for a kind ("sphere", "parallelpiped", ...);
// "unknown" for kind 10 and for kinds outside 1-31.
const char* psol_kind_word(int kind);

// Mode 0 or -1 (low 16 bits): the empty record (kind 0, no sub-record). Mode 2600: the
// kind set; the caller makes the sub-record and stores it in prim (or the gco_id in
// prim_id for kinds 14 and 15). Other modes: GCO error 2 under "create_psol", the empty
// record. Null only when memory runs out (GCO error 6).
gco::psol* create_psol(int mode, int kind = 0);
// [in] address of a psol pointer: a copy with the same kind and a deep copy of the
// sub-record through the kind's copy routine (kinds 14 and 15: the gco_id). A kind outside
// 1-31: "ERROR: Primitive not set\n" on the screen and the copy without sub-record. Null
// with GCO error 1 under "copy_psol" for a null source or when the sub-record copy failed.
gco::psol* copy_psol(gco::psol** src);
// [in/out] releases the sub-record through the kind's free routine, then the record, and
// nulls the pointer; nothing for a null pointer.
void free_psol(gco::psol** p);
// Debug listing through progress_info: the kind and every field of the sub-record.
void dump_gco_psol(const gco::psol* p);
