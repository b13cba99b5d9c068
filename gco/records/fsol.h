#pragma once
// Facetted solid record (type 28): a mesh of points and polygon facets; with the vertex
// layout and the loop-list helpers that the second facetted form (fsol2.h) shares.
//
// A facet's loops list holds, loop after loop, the loop's vertex count followed by that
// many point indices (counted from 0). loops_len is the number of ints the list holds; it
// is not part of the file, and every walk of the list stays inside it.

#include <cstdint>

#include "gco/block.h"

namespace gco {
struct fsol_facet {
  double normal[3] = {0.0, 0.0, 0.0};
  // Positive: the number of loops. Negative: one loop, its sign marking the facet's form
  // (the NX reader stores -2 for a facet of more than three vertices or a fan).
  int32_t nloops = 0;
  int32_t* loops = nullptr;    // owned
  int32_t loops_len = 0;
  int32_t facet_attr = 0x01000000;
};

// The points hold npts triples in the solid's vertex layout (get_fsol_vertex_layout):
// layout 0 npts positions; 1 npts/2 positions then npts/2 vertex normals; 2 npts/3
// positions, npts/3 normals, npts/3 texture coordinates.
struct fsol {
  int32_t rec_type = GCO_FSOL;
  int32_t npts = 0;
  int32_t nfac = 0;
  double* points = nullptr;      // owned, 3 * npts
  fsol_facet* facets = nullptr;  // owned, nfac
};

}  // namespace gco

// Attribute codes of the vertex layouts (text attributes).
constexpr int32_t FSOL_ATTR_CGR_FLAG = 46238;    // "CGR_FLAG" with the value "CGR"
constexpr int32_t FSOL_ATTR_TEXTURE_UV = 46239;  // "TEXTURE_UV"

// The vertex layout of an fsol slot from its attributes: 2 with a text attribute of code
// 46239 ("TEXTURE_UV", which wins), 1 with a text attribute of code 46238 ("CGR_FLAG")
// whose first value is "CGR", else 0 (also for a null slot or one without attributes).
int get_fsol_vertex_layout(const gco_slot* slot);
// Number of vertex positions among npts triples in that layout (integer quotient).
int fsol_position_count(int layout, int npts);

// Number of ints that the loops of a facet span: nloops loops when positive, one loop
// when negative, none when 0; each loop its count plus one. The walk never leaves the
// list: a loop that runs past loops_len, or a negative vertex count, ends it. [out]
// *complete (may be null): 1 when every loop lay wholly inside the list.
int fsol_facet_loop_ints(int nloops, const int32_t* loops, int loops_len, int* complete);
// [in/out] *loops, *loops_len: replaced by a copy of the n ints (old list released).
// 0, or -1 (unchanged) for a negative n, missing ints or no memory.
int set_facet_loops(int32_t** loops, int32_t* loops_len, int n, const int32_t* ints);

// Modes are compared in their low 16 bits (65535 counts as -1). Mode 0 or -1: the empty
// record; a mode other than 0, -1 and the filled mode: GCO error 2, the empty record;
// negative counts: GCO error 2, null; no memory: GCO error 6, null.

// Mode 2851: npts zero points and nfac facets (nloops 0, facet_attr 0x01000000, no loops).
gco::fsol* create_fsol(int mode, int npts = 0, int nfac = 0);
// [in] address of an fsol pointer: mode 2851 with the source's counts; points, normals,
// loop counts, facet_attr words and the ints the loops span are copied (one loop for a
// negative count, never past the list's end). Null with GCO error 1 ("copy_fsol") for a
// null source, a points or facets array missing for its count, or a failed allocation
// (the part made is released).
gco::fsol* copy_fsol(gco::fsol** src);
// [in/out] releases every loop list, the facets, the points and the record and nulls the
// pointer. A null address: GCO error 1 ("free_fsol"); a null pointer: nothing.
void free_fsol(gco::fsol** f);
// Prints the counts, whether points and facets are allocated, and the vertex layout of
// the slot's fsol through progress_info.
void dump_gco_fsol(const gco_slot* slot);

