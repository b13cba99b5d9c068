/*
 * Prepares a GCO block for the REZUR writer and passes it on to wr_part_4x. put_4x_gco_block
 * clears the warning word, makes room, settles the draft mode, runs the data preparation and
 * copies the keywords into the shared precision and REZUR 5 globals, in that order. Trouble on the
 * way is left in run_status, which wr_part_4x reads for its report. count_3d_views_left_out_4x
 * stands apart and changes nothing in the block.
 */
#include "dbio/src/rezur/write/write_leg_4x.h"

#include <string>

#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/part_file.h"
#include "dbio/src/rezur/write/prep/fix_gco_data.h"
#include "dbio/src/rezur/write/writer_main.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/entity_header.h"

namespace rezur_write {

namespace {

// 1 when a standalone drawing, dimension2 or cross hatch is among the first count slots.
bool holds_drafting(const gco_block* block) {
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.id < 0 || !s.header || s.header->subordinate == 'g') continue;
    const int t = s.header->type;
    if (t == GCO_DRAWING || t == GCO_DIMENSION2 || t == GCO_XHATCH) return true;
  }
  return false;
}

}  // namespace

int count_3d_views_left_out_4x(const gco_block* block) {
  if (!block || !block->slots) return 0;
  int n = 0;
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.id >= 0 && s.header && s.record && s.header->type == GCO_VIEW_3D && s.header->subordinate != 'g') ++n;
  }
  if (n > 0) progress_warn("WARNING : %d 3D views not written (a REZUR part holds no 3D views)\n", n);
  return n;
}

int put_4x_gco_block(const char* output, gco_block* block) {
  run_status.write_warning = 0;
  if (!block || !output) return -1;

  const long long count = block->count;
  // Worked in long long so that a large count cannot overflow before the limit test. With 100
  // slots and a capacity of 600, 600 is below 700, so 500 more are asked for.
  if (block->capacity < 5 * count + 200) {
    const long long request = 4 * count + 100;
    if (request > 0x3fffffff || grow_gco_block(block, static_cast<int>(request)) != 0) {
      screen_message("Error - No further memory available - Aborting\n");
      progress_error("Error - No further memory available - Aborting\n");
      return -1;
    }
  }

  if (read_options.draft_mode <= 0 && holds_drafting(block)) read_options.draft_mode = 1;

  int flagged = 0;
  // A failed preparation is logged, and the write still goes ahead.
  if (fix_gco_data_4x(block, flagged) != 0) progress_error("Error in processing of data for REZUR write\n");
  if (flagged > 0) run_status.write_status = 1;

  // The writer main forces its own copy to double for a REZUR 5 part; the keywords stay.
  c4x_precision = rezur_write_options.c4x_precision;
  c4x_rezur5 = rezur_write_options.c4x_rezur5;
  return wr_part_4x(output, block, block->count);
}

}  // namespace rezur_write
