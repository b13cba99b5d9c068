#pragma once
// Edges and vertices that a list of B-rep faces uses, marked per slot.

#include <cstdint>
#include <vector>

#include "gco/block.h"

// Flag values of util_gco_flags.
constexpr int GCO_FLAG_UNUSED = -10;
constexpr int GCO_FLAG_EDGE = -1;
constexpr int GCO_FLAG_VERTEX = -2;

// [in] face_ids: nfaces gco ids of faces; count: the slots the caller writes (at most the
// block's count). [out] flags: count entries, GCO_FLAG_UNUSED, then GCO_FLAG_EDGE for every
// edge that a positive edge use of the faces names and GCO_FLAG_VERTEX for its two vertices
// and for every lone vertex (a negative use); *nedges, *nverts: how many of each. Every
// face, edge and vertex id is checked (inside count, header and record present, of its
// type) before it is followed. Returns 0; -1 with an error line naming the first id that
// is not what its link says (outputs then unspecified).
int util_gco_flags(gco_block* block, int count, const int32_t* face_ids, int nfaces,
                   std::vector<int>* flags, int* nedges, int* nverts);
