#pragma once
// B-rep vertex record (type 23): a position and the edges that meet there.

#include <cstdint>

#include "gco/block.h"

namespace gco {
struct vertex {
  int32_t rec_type = GCO_VERTEX;
  double org[3] = {0.0, 0.0, 0.0};
  int32_t solid = 0;             // GCO id of the solid, 0 when not set
  int32_t ncurves = 0;
  int32_t* edgelist = nullptr;   // owned, ncurves edge GCO ids; null when ncurves is 0
};
}  // namespace gco

// Mode 0 or -1: a vertex at the origin without edges. Other modes of this form: GCO error
// 2, the default vertex. Null only when memory runs out (GCO error 6).
gco::vertex* create_vertex(int mode);
// Mode 2300: the position, the solid and ncurves edge ids (copied). A null org, or null
// edges with ncurves above 0: GCO error 7, null; a negative ncurves: GCO error 2, null.
// Mode 0/-1 and other modes as above.
gco::vertex* create_vertex(int mode, const double* org, int solid, int ncurves,
                           const int32_t* edges);
// [in] address of a vertex pointer: mode 2300 from its fields. Null with GCO error 1 when
// either is null or the record's type code is not 23.
gco::vertex* copy_vertex(gco::vertex** src);
// [in/out] frees the edge list and the record and nulls the pointer; nothing for null.
void free_vertex(gco::vertex** v);
// Object dump ("GCO VERTEX OBJECT STRUCTURE": position, solid and edge list) through
// progress_info; the record is not changed. Nothing for null.
void dump_gco_vertex(const gco::vertex* v);
