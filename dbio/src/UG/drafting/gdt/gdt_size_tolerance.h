#pragma once
// Size tolerances of GD&T annotations on written faces.

#include <vector>

#include "gco/block.h"

// The size tolerance of annotation list[position] (its row-1 type 5020-5023, its first
// value and tolerances), with the directed dimension of its second feature (1026
// relations). Added to the tolerance feature of exactly its attached faces, else made on a
// new one named "#" and the reference face's gco id ("#" and the annotation's gco id
// without faces). Without a new size tolerance the attachments become datum entries. 0.
int create_gdt_size_tolerance_ug(gco_block* block, const std::vector<int>& list, int position);
