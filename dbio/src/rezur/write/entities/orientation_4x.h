#pragma once
// The matrix record of an orientation in the current part's matrix table.

namespace rezur_write {

// [out] *number: the record holding the nine values (by rows), appended when none does.
// 0, or -1 when the table is not open or the append fails (*number untouched).
int orientation_record_4x(const double orient[9], int* number);

}  // namespace rezur_write
