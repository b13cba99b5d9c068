#pragma once
// The JT product structure of a GCO block: the root assembly; an assembly for every detail
// that places dittos, a part for every leaf detail and one for the root's loose entities;
// an instance for every ditto, its node id the ditto's GCO id. A detail's node has the
// detail's GCO id; the root and the loose parts, which stand for no entity, get the ids from
// the block's count on (the root first). Leaf parts get their entities through the part
// writer.

#include <string>
#include <vector>

#include "gco/block.h"

class JtkAssembly;
class JtkPart;

// Builds the tree under a new root assembly named root_name (also jt_run.root). [out]
// failures: the entities and nodes that could not be written. The root, or null when it
// could not be made.
JtkAssembly* build_jt_product(gco_block* block, const std::string& root_name, int* failures);

// The part writer: writes the entities ids (members of detail, or the root's loose entities
// for -1) into part, dispatching each by type, B-rep type and collapse mode; parts the
// writers make go under parent (when not null). The part's node id is the part node id the
// geometry writers get. Returns the number of entities that failed.
int write_jt_leaf_part(gco_block* block, int detail, const std::vector<int>& ids, JtkPart* part,
                       JtkAssembly* parent);

// The name of a detail's node: its MPARTNAME, else its TAG, else "DETAIL_<id>".
std::string jt_detail_name(gco_block* block, int detail);
