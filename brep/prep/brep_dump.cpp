#include "brep/prep/brep_dump.h"

#include "framework/run_log.h"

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
