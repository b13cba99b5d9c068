/*
 * Looks an orientation up in the current part's matrix table and appends it when missing.
 */
#include "dbio/src/rezur/write/entities/orientation_4x.h"

#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/matrix_table.h"

namespace rezur_write {

int orientation_record_4x(const double orient[9], int* number) {
  if (!orient || !number || !c4x_current_part) return -1;
  int found = 0;
  if (find_matrix_record_4x(orient, &found) == 0) {
    *number = found;
    return 0;
  }
  // Read before the append: with a count of 3 the new record is number 3.
  const int next = c4x_current_part->matrix_count;
  if (add_matrix_record_4x(orient) != 0) return -1;
  *number = next;
  return 0;
}

}  // namespace rezur_write
