#pragma once
// GCO CSG solids (type 30): REZUR has no CSG entity, so every operand is written as an
// entity of its own (psurface, plane, open solid, primitive solid) and the operations go
// as text lines into the part's CSG history file, each operand named by its C4X id:
// "SOLID", one "OPER" line per operation, "END SOLID". Each operand occurrence is written
// anew, so an entity named twice becomes two REZUR entities.

#include <string>

#include "gco/block.h"

namespace rezur_write {

// Name of an operation code in the history: nine characters, blanks kept; codes outside
// 1-6 are "UNKNOWN  ".
std::string csg_operation_name(int code);

// One history line: "OPER %5d %5d %5d          %s\n".
std::string csg_oper_line(int code, int operand1, int operand2);

// Entry writer of type 30. [out] *c4x_id: the C4X id of each operand as it is written.
// Operands of operations with codes below 7 are written; an operand that is no psurface,
// plane, open solid or primitive solid, or whose primitive write fails, gets three error
// lines, sets the run's error flag and C4X id 0; an operand whose writer fails part way has
// its records taken back, the error flag set and C4X id 0. History lines only while the
// file is open and the first operation's code is above 0. Always 0.
int WR_csg_solid_4x(int gco_id, gco_block* block, int count, int* c4x_id);

}  // namespace rezur_write
