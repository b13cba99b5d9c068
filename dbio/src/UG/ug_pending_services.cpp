/*
 * Logs failed NX calls, applies the mask file to an entity and reads the diagnostics switch. For
 * the mask, the entity's type is turned into a class, and the flags of that class and of its layer
 * must both be set.
 */
#include "dbio/src/UG/ug_pending_services.h"

#include <cstdlib>

#include "framework/run_files.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "platform/nxopen/uf_session.h"

int ug_report_uf_error(const char* routine, int status) {
  if (status == 0) return 0;
  char message[NXK_TEXT_BUFSIZE] = {};
  if (UF_get_fail_message(status, message) == 0 && message[0])
    progress_error("ERROR : %s - %s\n", routine, message);
  return status;
}

namespace {
// The mask class of an entity, 0 for a type that passes by class.
int mask_class_of(const gco_slot& s) {
  switch (s.header->type) {
    case GCO_POINT: return MASK_POINT;
    case GCO_CONIC: {
      const auto* c = static_cast<const gco::conic*>(s.record);
      // A conic slot without a record counts as MASK_CONIC, not as an arc.
      return c && c->type == 'a' ? MASK_ARC : MASK_CONIC;
    }
    case GCO_STRING: return MASK_LINE;
    case GCO_TEXT: return MASK_TEXT;
    case GCO_PCURVE: return MASK_CURVE;
    case GCO_PSURFACE: case GCO_TCYLINDER: case GCO_SREVOLUTION: case GCO_PLANE:
      return MASK_SURFACE;
    case GCO_DIMENSION: case GCO_DIMENSION2: case GCO_XHATCH: return MASK_DIMENSION;
    case GCO_ESPACE: return MASK_AXIS;
    case GCO_VERTEX: case GCO_EDGE: case GCO_FACE: case GCO_OSOLID: return MASK_FACE;
    case GCO_BSOLID: return MASK_BREP;
    case GCO_FSOL: return MASK_ISOL;
    case GCO_PSOL: case GCO_CSOL: return MASK_CSG;
    default: return 0;
  }
}
}  // namespace

int ug_entity_in_mask(gco_block* block, int gco_id) {
  const gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || s->id < 0 || !s->header) return 0;
  // The slot is tested first, so an empty one fails even when no mask file was given.
  if (!entity_mask[MASK_FILE_GIVEN]) return 1;
  const int cls = mask_class_of(*s);
  // Class 0 passes by class but still needs its layer flag.
  const int by_class = cls ? entity_mask[cls] : 1;
  const int layer = s->header->layer;
  // A layer outside 0 to kMaskLayers - 1 has no flag and fails, whatever the class says.
  const int by_layer = layer >= 0 && layer < kMaskLayers ? layer_mask[layer] : 0;
  return by_class && by_layer ? 1 : 0;
}

int ug_diagnostics_on() { return std::getenv("QVL_DEBUG") ? 1 : 0; }
