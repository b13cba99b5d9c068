/*
 * Prints one slot: its two ids, then its header, then its record through the dump routine that
 * matches the header's type code. The record is an untyped pointer, so the case label alone
 * decides which struct it is read as. Printing stops early when a part is absent: after the ids
 * without a header, and after the header without a record.
 */
#include "gco/slot_dump.h"

#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/comp_crv.h"
#include "gco/records/cone.h"
#include "gco/records/conic.h"
#include "gco/records/cst.h"
#include "gco/records/cylinder.h"
#include "gco/records/detail.h"
#include "gco/records/dimension.h"
#include "gco/records/dimension2.h"
#include "gco/records/ditto.h"
#include "gco/records/drawing.h"
#include "gco/records/edge.h"
#include "gco/records/espace.h"
#include "gco/records/face.h"
#include "gco/records/fsol.h"
#include "gco/records/fsol2.h"
#include "gco/records/material.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/psurface.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/records/text.h"
#include "gco/records/torus.h"
#include "gco/records/vertex.h"
#include "gco/records/view.h"
#include "gco/records/view_3d.h"
#include "gco/records/xhatch.h"

namespace {
// The cast is not checked at run time, so T must be the struct that belongs to the case label; a
// wrong pairing compiles and reads the memory with the wrong layout.
template <class T>
const T* as(const gco_slot& s) {
  return static_cast<const T*>(s.record);
}
}  // namespace

// The slot is passed by value, so its address, used for one case below, is that of a local that
// ends with this call.
void dump_gco_data(gco_slot slot) {
  progress_info("----------- GCO_DATA OBJECT ----------- \n");
  progress_info(" \n<int>     he_id  %d\n \n", slot.id);
  progress_info(" \n<int>     tg_id  %d\n \n", slot.second_id);
  // Without a header there is no type code to choose a dump by, so even an existing record is not
  // mentioned.
  if (!slot.header) return;
  dump_gco_header(slot.header);
  if (!slot.record) {
    progress_info("gco_data.entity = NULL\n");
    return;
  }
  // The header's code is used, not the one at the start of the record. A new record type needs its
  // own case here to have its contents printed.
  switch (slot.header->type) {
    case GCO_POINT: dump_gco_point(as<gco::point>(slot)); break;
    case GCO_CONIC: dump_gco_conic(as<gco::conic>(slot)); break;
    case GCO_STRING: dump_gco_string(as<gco::string>(slot)); break;
    case GCO_TEXT: dump_gco_text(as<gco::text>(slot)); break;
    case GCO_PCURVE: dump_gco_pcurve(as<gco::pcurve>(slot)); break;
    case GCO_PSURFACE: dump_psurface(as<gco::psurface>(slot)); break;
    case GCO_TCYLINDER: dump_gco_tcyl(as<gco::tcylinder>(slot)); break;
    case GCO_SREVOLUTION: dump_gco_srev(as<gco::srevolution>(slot)); break;
    case GCO_DIMENSION: dump_gco_dimension(as<gco::dimension>(slot)); break;
    case GCO_DRAWING: dump_gco_drawing(as<gco::drawing>(slot)); break;
    case GCO_VIEW: dump_gco_view(as<gco::view>(slot)); break;
    case GCO_ESPACE: dump_gco_espace(as<gco::espace>(slot)); break;
    case GCO_PLANE: dump_gco_plane(as<gco::plane>(slot)); break;
    case GCO_VERTEX: dump_gco_vertex(as<gco::vertex>(slot)); break;
    case GCO_EDGE: dump_gco_edge(as<gco::edge>(slot)); break;
    case GCO_FACE: dump_face(as<gco::face>(slot)); break;
    // Both solid codes share one record struct and one dump.
    case GCO_BSOLID:
    case GCO_OSOLID: dump_gco_brep(as<gco::bsolid>(slot)); break;
    // Receives the whole slot, with no cast made here: as gco_slot_record_kind shows, a slot of
    // this type can hold a B-rep record instead of a facetted one.
    case GCO_FSOL: dump_gco_fsol(&slot); break;
    case GCO_CYLINDER: dump_gco_cylinder(as<gco::cylinder>(slot)); break;
    case GCO_CONE: dump_gco_cone(as<gco::cone>(slot)); break;
    case GCO_SPHERE: dump_gco_sphere(as<gco::sphere>(slot)); break;
    case GCO_TORUS: dump_gco_torus(as<gco::torus>(slot)); break;
    case GCO_DETAIL: dump_gco_detail(as<gco::detail>(slot)); break;
    case GCO_DITTO: dump_gco_ditto(as<gco::ditto>(slot)); break;
    case GCO_DIMENSION2: dump_gco_dimension2(as<gco::dimension2>(slot)); break;
    case GCO_XHATCH: dump_gco_xhatch(as<gco::xhatch>(slot)); break;
    case GCO_CST: dump_gco_cst(as<gco::cst>(slot)); break;
    case GCO_COMP_CRV: dump_gco_comp_crv(as<gco::comp_crv>(slot)); break;
    case GCO_VIEW_3D: dump_gco_view_3d(as<gco::view_3d>(slot)); break;
    case GCO_FSOL2: dump_gco_fsol2(as<gco::fsol2>(slot)); break;
    case GCO_MATERIAL: dump_gco_material(as<gco::material>(slot)); break;
    // An unlisted type ends quietly: the ids and the header have been printed, and the record is
    // skipped without an error.
    default: break;
  }
}
