#pragma once
// The model box of a part after its entities are written, and what the part-closing code
// derives from it: the model centre, the largest coordinate (c4x_max_coord, c4x_part.h) and
// the default view's window size.

#include <vector>

struct gco_block;

namespace rezur_write {

extern double model_centre[3];
extern double view_size;

// Box from +-100000 grown by every slot in use (id >= 0, header) whose usage is not 'g';
// an empty box becomes -1000..1000. Sets model_centre, c4x_max_coord and view_size. Slots
// marked in refused (the writer refused their reals), and slots whose own box the part's
// precision cannot store, add nothing.
void calc_model_extents_4x(gco_block* block, int count, const std::vector<char>* refused = nullptr);
// Grows the box (xmin, ymin, zmin, xmax, ymax, zmax) by the primitive solid at gco_id;
// nothing for another entity or an id outside the block.
void extent_psol(gco_block* block, int gco_id, double box[6]);
// Grows the box by every positive operand of the CSG history that is a primitive solid.
void extent_csol(gco_block* block, int gco_id, double box[6]);

}  // namespace rezur_write
