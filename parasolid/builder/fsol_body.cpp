/*
 * Writes one facetted solid as kernel bodies in three stages: an optional massage of the record in
 * place, a B-rep built into a local scratch block, and a writer that takes slot 0 of that block. A
 * failed massage is only logged, so the work goes on with the record as it came. The heal option
 * is shared state, so nothing may return between saving it and setting it back.
 */
#include "parasolid/builder/fsol_body.h"

#include "brep/shapes/fsol_brep.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/fsol.h"
#include "gco/solid_summary.h"
#include "parasolid/bridge/open_solid_ps.h"
#include "parasolid/bridge/solid_ps.h"
#include "parasolid/builder/fsol_massage.h"

int isolated_fsol_to_ps(gco_slot* fsol_slot, int* count, std::vector<int>* bodies) {
  *count = 0;
  bodies->clear();
  if (!fsol_slot || !fsol_slot->record || !fsol_slot->header ||
      *static_cast<const int32_t*>(fsol_slot->record) != GCO_FSOL)
    return -1;
  if (ps_bridge_options.fsol_fix) {
    // The massage renumbers and appends points, which would scramble vertex normals or
    // texture coordinates stored after the positions: such a solid is written unmassaged.
    const int r = get_fsol_vertex_layout(fsol_slot) != 0
                      ? -1
                      : massage_fsol(static_cast<gco::fsol*>(fsol_slot->record));
    progress_write("Solid massage process returns %d\n", r);
  }
  gco_block scratch;
  if (build_brep_from_fsol(fsol_slot, &scratch) != 0) return -1;
  int rc = -1;
  if (ps_bridge_options.split_brep) {
    rc = wr_open_solid_ps(&scratch, 0, bodies, &open_solid_counts);
  } else {
    const int heal = ps_bridge_options.heal;
    ps_bridge_options.heal = 0;
    int body = -1;
    rc = wr_brep_solid_ps(&scratch, 0, &body);
    // Status 0 without a body counts as a refusal too; the fallback then replaces rc with its own
    // status.
    if (rc == 0 && body > 0) {
      bodies->push_back(body);
    } else {
      rc = wr_open_solid_ps(&scratch, 0, bodies, &open_solid_counts);
    }
    ps_bridge_options.heal = heal;
  }
  *count = static_cast<int>(bodies->size());
  release_scratch_block(&scratch);
  return rc;
}
