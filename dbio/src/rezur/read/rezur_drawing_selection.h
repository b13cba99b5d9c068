#pragma once
// Drawings left out by name (option exclude_drafts): the excluded-names file, the
// drawings flagged while a part's drawings are read, the views of flagged drawings left
// unread, and the removal of flagged drawings and their entities after the part.
//
// The names are read once per run and held until reset_drawing_selection(); the flagged
// slots belong to one part: they are cleared after exclude_drawings and when a drawing of
// another part is flagged, so an assembly's next part never names a stale slot.

#include <string>
#include <vector>

#include "gco/block.h"

// The names of the file named by QV_EXCLUDE_DRAFTS_FILE (lines cut to 256 characters;
// '*' lines are comments; the first blank-separated word of every other line, upper
// case). Returns their number: 0 when the variable is unset, the file is missing or
// unreadable (with its message), or holds no names.
int read_excluded_drawings_file();
// Names held (0 once exclusion is off).
int excluded_drawing_count();
// The names held, upper case (tests, listings).
const std::vector<std::string>& excluded_drawing_names();
// Slot flagged for name k, -1 for none or k out of range.
int flagged_drawing_slot(int k);

// 1 always. With names held and no figure part being read, the drawing record in `slot`
// is compared with each name (exact); the first equal name flags the slot unless that
// name already has one.
int select_drawing(int entity, gco_block* block, int slot);
// 0 when the entity mask lets no drawings or no views through, or (names held, no figure
// part) when a flagged drawing before `slot` lists view entity n; else 1. A flagged slot
// that holds no drawing or lies at or after `slot` is reported and skipped.
int select_view(int entity, gco_block* block, int slot);
// 1 when number is among the first `count` entries of list.
int is_excluded_number(int number, const std::vector<int>& list, int count);
// Removes the flagged drawings (record freed, type 0, id -1), their unmarked class 'd'
// entities and their views (id -1, header and record kept); with single_draw, details
// follow their figure instances' drawing and excluded drawings' details go too. Without a
// flagged slot the exclusion is switched off for the run. 0, or -1 when a flagged slot
// holds no drawing (nothing removed then). The flagged slots are cleared afterwards.
int exclude_drawings(gco_block* block);

// Forgets names and flags (tests, next run).
void reset_drawing_selection();
