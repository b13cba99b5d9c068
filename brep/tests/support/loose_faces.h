#pragma once
// A closed solid taken apart into the bodies a face-by-face reader makes: every face its own
// one-face open solid (type 27) with its own edges, curves and vertices, so that neighbouring
// faces meet only along open edges. Test targets only.

#include <vector>

#include "gco/block.h"

namespace loosefix {

// Copies each face of the B-rep solid `solid` of src (only read) into dst as its own open
// solid: the face, its surface and uv curves, one edge and curve per distinct edge it uses
// (a seam stays one edge used twice) and one vertex per loop junction. With jitter > 0 each
// copied body is translated by its own fixed pseudo-random offset of that length (seeded:
// every call gives the same offsets), so neighbours are up to twice that apart. dst must
// already hold a slot (no vertex may take gco id 0). Installs the face transform hooks.
// [out] *bodies: the new open solids' gco_ids in the solid's face order.
// Returns 0; -1 when a face cannot be copied or moved (dst then keeps what was appended).
int add_loose_faces(gco_block* src, int solid, double jitter, gco_block* dst,
                    std::vector<int>* bodies);

}  // namespace loosefix
