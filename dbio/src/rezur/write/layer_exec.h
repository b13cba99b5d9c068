#pragma once
// The layer execute file "layexec" of a part written with drafting output: a comment banner
// and one block per view of the first drawing.

#include <string>

struct gco_block;

namespace rezur_write {

// Creates or truncates <folder>/layexec from the first count slots of the block. A file
// that cannot be opened is reported in the run log and the write goes on.
void write_layer_exec_4x(const std::string& folder, gco_block* block, int count);

}  // namespace rezur_write
