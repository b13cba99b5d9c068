#pragma once
// B-rep edge record (type 24): its 3D curve, its one or two faces and its two vertices.

#include <cstdint>

#include "gco/block.h"

namespace gco {
struct edge {
  int32_t rec_type = GCO_EDGE;
  int32_t curvid = 0;                  // GCO id of the 3D curve
  int32_t nface = 0;                   // faces using the edge: 1 or 2
  int32_t faceid[2] = {-1, -1};        // an entry beyond nface is -1
  int32_t vertid[2] = {0, 0};          // start and end vertex
  int32_t reserved[4] = {0, 0, 0, 0};  // written to the file, never read back
};
}  // namespace gco

// Mode 0 or -1: curvid and nface 0, the rest for the caller. Other modes of this form:
// GCO error 2, the same record. Null only when memory runs out (GCO error 6).
gco::edge* create_edge(int mode);
// Mode 2200: curvid, nface face ids and the two vertex ids; faces beyond nface become -1.
// nface outside 0..2: GCO error 2, null; null faces (nface above 0) or vertices: GCO error
// 7, null. Mode 0/-1 and other modes as above.
gco::edge* create_edge(int mode, int curvid, int nface, const int32_t* faceids,
                       const int32_t* vertids);
// [in] address of an edge pointer: mode 2200 from its fields (reserved becomes 0). Null
// with GCO error 1 when either is null or the record's type code is not 24.
gco::edge* copy_edge(gco::edge** src);
// [in/out] frees the record and nulls the pointer; nothing for null.
void free_edge(gco::edge** e);
// Object dump ("GCO EDGE OBJECT STRUCTURE": curve, face count, both faces and both vertices
// whatever nface says) through progress_info; the record is not changed. Nothing for null.
void dump_gco_edge(const gco::edge* e);
