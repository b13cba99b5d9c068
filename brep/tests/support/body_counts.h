#pragma once
// What a B-rep body is made of, to compare a sewn body with another's. Test targets only.

#include "gco/block.h"

namespace bodyfix {

struct body_counts {
  int faces = 0, edges = 0, vertices = 0, open_edges = 0;
};

// Distinct faces, edges and end vertices of the body (open solid or solid) at gco id
// `body` of b (only read), and its edges with other than two faces. All 0 when body is not
// a solid; faces and edges that do not resolve are passed over.
body_counts count_body(gco_block* b, int body);

}  // namespace bodyfix
