/*
 * Supplies default text parameters, with sizes scaled to the current part, unless the record has a
 * 480, which is reported as an error before an output is written.
 */
#include "dbio/src/rezur/read/rezur_text_params_thin.h"

#include "dbio/src/rezur/read/rezur_part_file.h"
#include "framework/run_log.h"

namespace {
constexpr int SUB_TEXT_PARAMS = 480;
}  // namespace

int rd_text_params_4x(int find, int* flag_nibble, int* spacing_a, int* spacing_b, int* font,
                      int* justification, int* vjustification, int* mirror, double* height,
                      double* second_size, double* angle, double* slant, double* width) {
  bool present = false;
  if (find) {
    int found = 0, length = 0, status = 0;
    present = rd_find_record_4x(SUB_TEXT_PARAMS, &found, &length, &status) == 0;
  } else {
    // Both conditions count: a sub_type of 480 in any other cursor state is treated as no
    // parameters.
    present = rezur_cursor.state == 2 && rezur_cursor.sub_type == SUB_TEXT_PARAMS;
  }
  if (present) {
    progress_error("rd_text_params_4x - REZUR text parameters not available in this build\n");
    return -1;
  }
  const rezur_part* part = current_rezur_part();
  // Without a part, or with a factor that is not positive, 1 is used, which also avoids a division
  // by zero. A factor of 2 gives a height of 0.2.
  const double factor = part && part->unit_factor > 0.0 ? part->unit_factor : 1.0;
  *flag_nibble = 15;
  *spacing_a = 0;
  *spacing_b = 0;
  *font = -1;
  *justification = 'l';
  *vjustification = 'b';
  *mirror = 'n';
  *height = 0.4 / factor;
  *width = 0.4 / factor;
  *second_size = 0.0;
  *angle = 0.0;
  *slant = 0.0;
  return 0;
}
