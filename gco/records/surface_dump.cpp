/*
 * Looks up a surface record by its id and hands it to the dump routine for its type.
 */
#include "gco/records/surface_dump.h"

#include <cstdint>

#include "gco/entity_header.h"
#include "gco/records/cone.h"
#include "gco/records/cylinder.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"
#include "gco/records/torus.h"

void dump_surface_entity(gco_block* block, int surface_id) {
  gco_slot* slot = gco_slot_at(block, surface_id);
  if (!slot || !slot->record) return;
  void* r = slot->record;
  // Without a header the type is read from the record's first four bytes, which works because
  // records such as tcylinder and srevolution begin with an int32_t rec_type. A new record type
  // dumped here needs that field first too.
  const int type = slot->header ? slot->header->type : *static_cast<const int32_t*>(r);
  // The casts below are unchecked, so the type found must match the real record.
  switch (type) {
    case GCO_PSURFACE: dump_psurface(static_cast<gco::psurface*>(r)); break;
    case GCO_TCYLINDER: dump_gco_tcyl(static_cast<gco::tcylinder*>(r)); break;
    case GCO_SREVOLUTION: dump_gco_srev(static_cast<gco::srevolution*>(r)); break;
    case GCO_RSURFACE: dump_gco_rsurface(static_cast<gco::rsurface*>(r)); break;
    case GCO_PLANE: dump_gco_plane(static_cast<gco::plane*>(r)); break;
    case GCO_CYLINDER: dump_gco_cylinder(static_cast<gco::cylinder*>(r)); break;
    case GCO_CONE: dump_gco_cone(static_cast<gco::cone*>(r)); break;
    case GCO_SPHERE: dump_gco_sphere(static_cast<gco::sphere*>(r)); break;
    case GCO_TORUS: dump_gco_torus(static_cast<gco::torus*>(r)); break;
    default: break;
  }
}
