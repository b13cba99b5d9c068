#pragma once
// Exploded placements of dittos: per exploded model view, a ditto's QV_ATTR_EXPLODED holds the
// view name and the ditto's transform in that view's explosion (3 x 3 by rows, then the
// translation; p M + T).

#include <string>
#include <vector>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// One ditto of the explosion pass: its gco id, whether it has its attribute for the current
// view, its TAG text.
struct ug_exploded_ditto {
  int gco_id = 0;
  int done = 0;
  std::string name;
};

// Adds the ditto's QV_ATTR_EXPLODED for the view from the part occurrence's position in the
// explosion (scaled by 1 / e[3][3]; e[3][3] = 0 adds nothing). The NX status of the position
// query (0 on success), or -1 when the scale is 0 or the attribute cannot be made.
int add_exploded_transform(gco_block* block, int view_id, int ditto_id, tag_t explosion,
                           const char* name, tag_t part_occ);

// Gives the leaf dittos below ditto_id (itself when it holds none) their QV_ATTR_EXPLODED for
// the view, marking them done in the list; an erased or done ditto gets none. The last NX
// status.
int add_nested_exploded_transforms(gco_block* block, int view_id, int ditto_id, tag_t explosion,
                                   std::vector<ug_exploded_ditto>& dittos);

// 0 when the explosion leaves the component where the assembly places it (the identity), else
// 1 (also when NX cannot give the position).
int comp_moved_in_explosion(tag_t explosion, tag_t part_occ);
