/*
 * Creates, counts, frees and lists solids stored as face counts per shell plus one flat list of
 * face ids. Creation checks the counts and arrays before allocating and then copies them, so the
 * record owns its arrays and the caller keeps its own. The listing relies on the face count to
 * know how far the flat list may be read.
 */
#include "gco/records/bsolid.h"

#include <cstddef>
#include <new>

#include "framework/run_log.h"

namespace {
gco::bsolid* new_bsolid() {
  gco::bsolid* s = new (std::nothrow) gco::bsolid();
  if (!s) print_gco_error(GCO_ERR_ALLOC, "create_bsolid");
  return s;
}

// Also takes a half-built record, since deleting a null array does nothing.
void release(gco::bsolid* s) {
  delete[] s->nfaces;
  delete[] s->faceid;
  delete s;
}
}  // namespace

// Adds the shell counts, so nfaces {6, 4} gives 10. No shells gives 0 without looking at either
// array.
int bsolid_face_count(const gco::bsolid* s) {
  if (!s || s->nshells < 0) return -1;
  if (s->nshells == 0) return 0;
  if (!s->nfaces) return -1;
  long long n = 0;
  for (int i = 0; i < s->nshells; ++i) {
    if (s->nfaces[i] < 0) return -1;
    n += s->nfaces[i];
  }
  // The sum is kept in 64 bits so that it cannot wrap before this test against the int range.
  if (n > 0x7fffffff || (n > 0 && !s->faceid)) return -1;
  return (int)n;
}

gco::bsolid* create_bsolid(int mode) {
  if (mode != 0 && mode != -1) print_gco_error(GCO_ERR_CREATE, "create_bsolid");
  return new_bsolid();
}

gco::bsolid* create_bsolid(int mode, int complet, int nshells, const int32_t* nfaces,
                           const int32_t* faceid) {
  if (mode != 2400) return create_bsolid(mode);
  if (nshells < 0) {
    print_gco_error(GCO_ERR_CREATE, "create_bsolid");
    return nullptr;
  }
  if (nshells > 0 && !nfaces) {
    print_gco_error(GCO_ERR_NULL, "create_bsolid");
    return nullptr;
  }
  // Every count is checked before anything is allocated, so these error returns have nothing to
  // release.
  long long total = 0;
  for (int i = 0; i < nshells; ++i) {
    if (nfaces[i] < 0) {
      print_gco_error(GCO_ERR_CREATE, "create_bsolid");
      return nullptr;
    }
    total += nfaces[i];
  }
  if (total > 0x7fffffff) {
    print_gco_error(GCO_ERR_CREATE, "create_bsolid");
    return nullptr;
  }
  if (total > 0 && !faceid) {
    print_gco_error(GCO_ERR_NULL, "create_bsolid");
    return nullptr;
  }
  gco::bsolid* s = new_bsolid();
  if (!s) return nullptr;
  s->complet = complet;
  if (nshells > 0) {
    s->nfaces = new (std::nothrow) int32_t[(size_t)nshells];
    // Shells that are all empty still get a one-element faceid, which is left unset because the
    // total says no entry is in use.
    s->faceid = new (std::nothrow) int32_t[total > 0 ? (size_t)total : 1];
    if (!s->nfaces || !s->faceid) {
      print_gco_error(GCO_ERR_ALLOC, "create_bsolid");
      release(s);
      return nullptr;
    }
    for (int i = 0; i < nshells; ++i) s->nfaces[i] = nfaces[i];
    for (long long i = 0; i < total; ++i) s->faceid[i] = faceid[i];
    // Set only once both arrays are filled; with nshells 0 the record keeps null arrays.
    s->nshells = nshells;
  }
  return s;
}

void free_bsolid(gco::bsolid** s) {
  if (!s || !*s) return;
  release(*s);
  *s = nullptr;
}

void dump_gco_brep(const gco::bsolid* brep) {
  if (!brep) return;
  progress_info("----------- GCO BREP OBJECT STRUCTURE -----------\n");
  progress_info("<int>   brep->complet  = %d\n", brep->complet);
  progress_info("<int>   brep->nshells  = %d\n", brep->nshells);
  if (brep->nfaces)
    for (int s = 0; s < brep->nshells; ++s)
      progress_info("<int>   brep->nfaces[%d]  = %d\n", s, brep->nfaces[s]);
  // A record whose counts do not add up lists no faces rather than read past its array.
  const int nf = bsolid_face_count(brep);
  for (int i = 0; i < nf; ++i)
    progress_info("<int>   brep->faceid[%3d]  = %d\n", i, brep->faceid[i]);
  progress_info("-------------------------------------------------\n");
}
