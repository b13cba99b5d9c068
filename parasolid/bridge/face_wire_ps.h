#pragma once
// The geometry of a face the kernel would not make: an assembly holding the face's surface
// as an untrimmed sheet body (none for a plane) and every edge of its loops as a one-edge
// wire body with its two vertices.

#include "gco/block.h"

// [out] *assembly, -1 until the assembly exists. -1 when it cannot be made, else 0 whatever
// happened to the bodies inside (each failure is reported and sets the write status).
// Interface parameters 12 and 10 are as before on every return.
int create_face_wire_assembly_ps(gco_block* block, int face_id, int* assembly);
