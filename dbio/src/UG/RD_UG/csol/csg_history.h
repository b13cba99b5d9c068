#pragma once
// The history table of a body's CSG solid, from its feature records after every feature was
// read and the references resolved: one line per boolean, operation and primbool, each an
// operation code and two operands (a gco id, -k the result of line k counted from 1, 0 none).

#include <vector>

#include "dbio/src/UG/RD_UG/session/feat_struc.h"

// Fills *table three ints per line (grown as lines are made, so nothing is written past it)
// and tracks in each record's hist_proc_no which operand stands for its body. codes: the
// operation code per feature (count entries). *lhis in: the expected line count (0: a body of
// one primitive, line (0, its gco id, 0)); out: the lines made. 0; 1 when the table can not be
// built: other than one primitive for a one-line body, a boolean without target or tool (or
// one that matches no record), a consumed tool, or a consumed target whose chain matches no
// earlier record or meets a record twice ("<FEAT> - Error processing history\n").
int process_history(feat_struc* feat, int count, int* lhis, std::vector<int>* table, const int* codes,
                    int prim_ops);
