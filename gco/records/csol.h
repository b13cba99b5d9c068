#pragma once
// CSG solid record (type 30): a construction history, an ordered list of operations whose
// operands are primitive solids, surfaces, faces, planes, analytic solids, dittos or the
// results of earlier operations, with the B-rep solids that represent the result.

#include <cstdint>

#include "gco/block.h"

namespace gco {
struct csol {
  int32_t rec_type = GCO_CSOL;
  int32_t n_opers = 0;
  // Three ints per operation: oper_code, operand1, operand2, in execution order (room for
  // one spare triple). An operand is a gco_id when positive, the result of operation n
  // (counted from 1) when -n, absent when 0.
  int32_t* opers = nullptr;
  int32_t* oper_ids = nullptr;  // one number per operation (room for one spare)
  int32_t n_breps = 0;
  int32_t* brep_ids = nullptr;  // null when n_breps is 0
};
}  // namespace gco

// Mode 0 or -1 (low 16 bits): the empty history (counts 0, arrays null). Other modes of
// this form: GCO error 2 under "create_csol", the empty history. Null only when memory
// runs out (GCO error 6).
gco::csol* create_csol(int mode);
// Mode 2800: n_opers triples and oper_ids copied (each array with room for n_opers + 1),
// brep_ids copied when n_breps is above 0. A negative count, or counted arrays missing:
// GCO error 7, null. Modes 0/-1 and others as above.
gco::csol* create_csol(int mode, int n_opers, const int32_t* opers, const int32_t* oper_ids,
                       int n_breps, const int32_t* brep_ids);
// [in] address of a csol pointer: mode 2800 from its fields; a source without operations
// gives the empty history. Null with GCO error 1 ("copy_csol") for a null source or a
// failed create step.
gco::csol* copy_csol(gco::csol** src);
// [in/out] releases the three arrays and the record and nulls the pointer; nothing for null.
void free_csol(gco::csol** c);
// Prints the history of the slot to the run log (progress_info): its operations with
// their operands described by entity type, then the B-rep ids. A slot that is not a CSG
// solid: "Error - entity is not a CSG solid\n" through progress_error. Operand ids are
// looked up only inside the block.
void dump_gco_csol(gco_block* block, int gco_id);
