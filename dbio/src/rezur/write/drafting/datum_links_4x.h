#pragma once
// Links between a dimension and the entities it measures: the dimension's list of their
// C4X ids, and its own C4X id written into each entity's reserved back-pointer list.

struct gco_block;
namespace gco {
struct dimension2;
}

namespace rezur_write {

// Writes the C4X id into the entity data at the word position (a word in a single part, a
// 32-bit integer in a double one). 0, or -1 when there is no part or the write fails.
int patch_datum_target_4x(int word_position, int c4x_id);

// Sub-record 2304 (40963, 0, then the C4X id of each datum entity). 0, or -1 with "Error
// 6857 datum entity id %d does not exist" when an entity has no C4X id yet.
int dw_datum_links_4x(const gco::dimension2* d, gco_block* block, int count);

// After the dimension's record is closed as c4x_id: the id into the next free slot of each
// datum entity's reserved list (an entity named twice gets it once). An entity without a
// list gets nothing; one whose list is full is an error (-1) and nothing passes its end.
int link_datum_targets_4x(const gco::dimension2* d, gco_block* block, int count, int c4x_id);

}  // namespace rezur_write
