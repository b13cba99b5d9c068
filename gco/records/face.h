#pragma once
// B-rep face record (type 25): its solid, its surface, its sense and its loops of edge
// uses, each with a direction flag and a curve in the surface's parameter space.

#include <cstdint>

#include "gco/block.h"
#include "gco/records/pcurve.h"

namespace gco {
struct face {
  int32_t rec_type = GCO_FACE;
  int32_t solid = 0;          // GCO id of the owning solid, 0 when unset
  int32_t surfid = 0;         // GCO id of the surface
  int32_t ndom = 0;           // loops
  int32_t* nedges = nullptr;  // owned, ndom edge-use counts (at least one element)
  // Edge uses of all loops, loop after loop: an edge GCO id; -v the lone vertex v; 0 an
  // edge use without geometry. The three arrays are parallel and owned.
  int32_t* edgeptr = nullptr;
  int32_t* direction = nullptr;  // 1 by default
  pcurve** edgecurve = nullptr;  // owned (u, v) curve of each use, or null
  int32_t dirn = 1;              // sense relative to the surface
};
}  // namespace gco

// Number of edge uses of the face (the sum of its nedges); -1 when a count is negative or
// the array is missing while ndom is above 0.
int face_edge_use_count(const gco::face* f);

// The vertex id of a lone-vertex use (use below 0): -use, and -1, which names no slot, for
// the one use a file may hold that has no negation (INT32_MIN).
inline int lone_vertex_id(int32_t use) { return use == INT32_MIN ? -1 : -use; }

// Mode 0 or -1: an empty face (no arrays, dirn 1). Other modes of this form: GCO error 2,
// the empty face. Null only when memory runs out (GCO error 6).
gco::face* create_face(int mode);
// Mode 2100: solid, surfid, ndom, the number of edge uses and dirn. nedges gets ndom
// zeros (at least one), the use arrays that many uses (at least one) with edge 0,
// direction 1 and no curve; the caller fills them. A negative count: GCO error 2, null.
// Mode 0/-1 and other modes as above.
gco::face* create_face(int mode, int solid, int surfid, int ndom, int nuses, int dirn);
// [in] address of a face pointer. Deep copy (each parameter-space curve through
// copy_pcurve); null with GCO error 1 for a null source, GCO error 4 for inconsistent
// counts, and null when a curve could not be copied.
gco::face* copy_face(gco::face** src);
// [in/out] frees every curve, the four arrays and the record; nulls the pointer. Nothing
// for null.
void free_face(gco::face** f);
// Debug listing through progress_info; nothing for a null record.
void dump_face(const gco::face* f);
