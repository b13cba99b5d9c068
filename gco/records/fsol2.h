#pragma once
// Second facetted solid record (type 47): a mesh with a normal per point, per-facet face
// references and groups of facets by B-rep face. Loop lists as in fsol.h.

#include <cstdint>

#include "gco/block.h"
#include "gco/records/fsol.h"

namespace gco {
struct fsol2_facet {
  int32_t shape = -1;            // 2 three vertices, 3 more
  int32_t nloops = 0;            // 1 as the NX reader makes it
  int32_t face_id = -1;          // B-rep face of the facet, -1 when none
  int32_t facet_ref = -1;        // -1 when unset
  int32_t* loops = nullptr;      // owned, as in fsol_facet
  int32_t loops_len = 0;
  int32_t colour = 0x01000000;   // the face's colour number as the NX reader stores it
};

struct fsol2_group {
  int32_t face_id = 0;           // gco_id of the B-rep face
  int32_t n_facets = 0;
  int32_t* facet_ids = nullptr;  // owned facet indices from 0; null when n_facets is 0
};

struct fsol2 {
  int32_t rec_type = GCO_FSOL2;
  int32_t npts = 0;
  int32_t nfac = 0;
  double* points = nullptr;       // owned, 3 * npts
  double* normals = nullptr;      // owned, 3 * npts
  fsol2_facet* facets = nullptr;  // owned, nfac
  int32_t n_groups = 0;
  fsol2_group* groups = nullptr;  // owned, n_groups
};
}  // namespace gco

// Modes as for create_fsol.
// Mode 2861: npts zero points and normals and nfac facets (shape -1, nloops 0, face_id
// -1, facet_ref -1, no loops, colour 0x01000000); no groups.
gco::fsol2* create_fsol2(int mode, int npts = 0, int nfac = 0);
// [out] replaces the groups of f by n_groups empty groups. 0, or -1 (unchanged) for a
// null record, a negative count or no memory.
int create_fsol2_groups(gco::fsol2* f, int n_groups);
// [in] address of an fsol2 pointer: mode 2861, then points, normals, every facet field
// with its loop list (bounded as for fsol) and every group with its facet list. Null with
// GCO error 1 ("copy_fsol2") as for copy_fsol.
gco::fsol2* copy_fsol2(gco::fsol2** src);
// [in/out] releases every loop list, the facets, points, normals, every group's facet
// list, the groups and the record and nulls the pointer. A null address: GCO error 1
// ("free_fsol2"); a null pointer: nothing.
void free_fsol2(gco::fsol2** f);
// Object dump ("GCO FSOL2 OBJECT STRUCTURE": the counts, and "Allocated" or "NULL" for the
// points, normals, facets and face groups) through progress_info; the record is not changed.
// Nothing for null.
void dump_gco_fsol2(const gco::fsol2* f);
