#pragma once
// B-rep solid record (entity types 26 closed and 27 open; the record's own type code is 26
// for both, the entity header tells them apart): its faces shell by shell.

#include <cstdint>

#include "gco/block.h"

namespace gco {
struct bsolid {
  int32_t rec_type = GCO_BSOLID;
  int32_t complet = 0;           // set by the creator, carried unread
  int32_t nshells = 0;
  int32_t* nfaces = nullptr;     // owned, nshells face counts
  int32_t* faceid = nullptr;     // owned, the sum of nfaces face GCO ids, shell after shell
};
}  // namespace gco

// Number of faces of the solid (the sum of its nfaces); -1 when a count is negative or an
// array is missing while there are shells.
int bsolid_face_count(const gco::bsolid* s);

// Mode 0 or -1: an empty solid. Other modes of this form: GCO error 2, the empty solid.
// Null only when memory runs out (GCO error 6).
gco::bsolid* create_bsolid(int mode);
// Mode 2400: complet, nshells, the face counts and the face ids (both copied). A negative
// count: GCO error 2, null; missing arrays for a count above 0: GCO error 7, null. Mode
// 0/-1 and other modes as above.
gco::bsolid* create_bsolid(int mode, int complet, int nshells, const int32_t* nfaces,
                           const int32_t* faceid);
// [in/out] frees both arrays and the record and nulls the pointer; nothing for null.
void free_bsolid(gco::bsolid** s);

// Debug listing of the record's shell and face structure: complet, nshells, each shell's
// face count and every face gco id (shell after shell) through progress_info, between a
// heading and a closing rule. Nothing for null. The face counts are read only as far as the
// record holds them: no face lines when nfaces or faceid is missing or a count is negative.
void dump_gco_brep(const gco::bsolid* brep);
