/*
 * Writes a primitive solid by one of three routes chosen by its kind. Kinds 14 and 15 only name
 * another solid in the same block, which is written directly. Any other kind is built as a scratch
 * B-rep, given the primitive's tag and colour, written by the B-rep writer and released. During
 * that write the part's per-slot state is shielded and afterwards restored, since scratch ids
 * would otherwise be taken for ids of the block being written.
 */
#include "dbio/src/rezur/write/entities/primitive_solids_4x.h"

#include <cmath>
#include <string>

#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/entities/brep_solids_4x.h"
#include "dbio/src/rezur/write/entities/fsol_solids_4x.h"
#include "dbio/src/rezur/write/point_writer.h"
#include "dbio/src/rezur/write/writer_main.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/psol.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"

namespace rezur_write {

namespace {

// Null for an id outside the block or the caller's count, and for a slot with a negative id, no
// header or no record.
const gco_slot* slot_of(gco_block* block, int count, int id) {
  if (!block || !block->slots || id < 0 || id >= count || id >= block->count) return nullptr;
  const gco_slot* s = &block->slots[id];
  if (s->id < 0 || !s->header || !s->record) return nullptr;
  return s;
}

// -1 stands for an unusable slot, so a comparison with a real type code simply fails.
int slot_type(gco_block* block, int count, int id) {
  const gco_slot* s = slot_of(block, count, id);
  return s ? s->header->type : -1;
}

// Colour on every face's surface and every edge's curve of the scratch model.
void colour_scratch(gco_block* sb, int32_t system, int32_t number) {
  for (int i = 0; i < sb->count; ++i) {
    const gco_slot& s = sb->slots[i];
    if (!s.header || !s.record) continue;
    // Stays -1 for anything but a face or an edge. Target 0 is skipped as well, because slot 0 is
    // the solid.
    int target = -1;
    if (s.header->type == GCO_FACE) target = static_cast<const gco::face*>(s.record)->surfid;
    if (s.header->type == GCO_EDGE) target = static_cast<const gco::edge*>(s.record)->curvid;
    if (target > 0 && target < sb->count && sb->slots[target].header)
      set_colour_attr(sb, target, system, number);
  }
}

// The scratch model's solid written with the part's per-slot arrays shielded: the marker
// in the first entry of gco_miptrs keeps the B-rep writer from recording ids, and no
// dimension refers to a scratch entity.
int write_scratch_solid(gco_block* sb, int* c4x_id) {
  // With an empty map there is no first entry to mark or restore.
  const bool have_map = !c4x_run.gco_miptrs.empty();
  const int saved = have_map ? c4x_run.gco_miptrs[0] : 0;
  if (have_map) c4x_run.gco_miptrs[0] = kScratchMiptrsMarker;
  const int saved_dim = wrc4x_dim;
  wrc4x_dim = 0;
  const int rc = WR_brep_4x(0, sb, sb->count, c4x_id);
  // Restored whatever the result, so that a failed scratch write leaves the part's state as it
  // was.
  wrc4x_dim = saved_dim;
  if (have_map) c4x_run.gco_miptrs[0] = saved;
  return rc;
}

}  // namespace

double prim_offset_tol_4x() { return prim_offset_tol(); }

int WR_prim_solid_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  *c4x_id = 0;
  const gco_slot* s = slot_of(block, count, gco_id);
  if (!s || s->header->type != GCO_PSOL) return -1;
  const auto* ps = static_cast<const gco::psol*>(s->record);
  if (ps->kind == 15) {
    const c4x_part* part = c4x_current_part;
    const int id = ps->prim_id;
    // The room is counted from kPrimIndexRoom, not from the part's limit: with index_count 101 the
    // last used entry is 100 and 64900 remain.
    if (!part || slot_type(block, count, id) != GCO_FSOL ||
        WR_fsolid_4x(id, block, count, kPrimIndexRoom - (part->index_count - 1), c4x_id) != 0) {
      progress_error("isolated solid entity write failed\n");
      return -1;
    }
    return 0;
  }
  if (ps->kind == 14) {
    const int id = ps->prim_id;
    const int type = slot_type(block, count, id);
    // Here the id belongs to the caller's own block, so the B-rep writer runs without the
    // shielding used for scratch models.
    if ((type != GCO_BSOLID && type != GCO_OSOLID) || WR_brep_4x(id, block, count, c4x_id) != 0) {
      progress_error("volume entity write failed\n");
      return -1;
    }
    return 0;
  }
  gco_block sb;
  // A failed build returns before any entity is written, with *c4x_id still 0.
  if (prim_to_brep_block(block, count, gco_id, &sb) != 0) return -1;
  std::string tag;
  // A primitive without a TAG or COLOUR is still written; the attribute is just left off.
  if (get_tag_attr(block, gco_id, tag) == 0) set_tag_attr(&sb, 0, tag.c_str());
  int32_t system = 0, number = 0;
  if (get_colour_attr(block, gco_id, &system, &number) == 0) colour_scratch(&sb, system, number);
  const int rc = write_scratch_solid(&sb, c4x_id);
  // Released before the result is looked at, so success and failure both free the model.
  release_scratch_block(&sb);
  if (rc != 0) {
    progress_error("Primitive entity creation failed\n");
    *c4x_id = 0;
    return -1;
  }
  return 0;
}

}  // namespace rezur_write
