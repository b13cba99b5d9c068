#include "dbio/src/UG/RD_UG/session/ug_read_aids.h"

#include <cstdlib>
#include <cstring>

#include "dbio/src/UG/RD_UG/pmi/dim2_leaders.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/record_utils.h"
#include "gco/records/dimension2.h"

int is_valid_refset(const char* refset, const char* part) {
  int valid = 0;
  if (refset && part)
    for (const ug_valid_refset& v : ug_read_state.valid_refsets)
      if (v.refset_name == refset && v.part_name == part) {
        valid = 1;
        break;
      }
  if (std::getenv("QVL_DEBUG")) {
    progress_debug("<INFO> - Refset '%s' in part '%s is ", refset ? refset : "", part ? part : "");
    if (!valid) progress_blank("NOT ");
    progress_blank("a valid refset\n");
  }
  return valid;
}

int put_dim2_text_extents(tag_t tag, gco_block* block, int gco_id) {
  if (!block || !block->slots || gco_id < 0 || gco_id >= block->count) return -1;
  const gco_slot& s = block->slots[gco_id];
  if (!s.header || s.header->type != GCO_DIMENSION2) return -1;
  const auto* d = static_cast<const gco::dimension2*>(s.record);
  if (!d || d->ntext <= 0 || !d->text) return -1;
  double box[8];
  const int status = get_annotation_extenst(tag, d, box);
  if (status != 0) return status;
  return set_dim_extents_attr(block, gco_id, box);
}
