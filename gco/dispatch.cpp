/*
 * Copies and frees entity records of differing types through one table indexed by type code. Small
 * template adapters give each typed routine a common void** signature, make_rows fills the table
 * at compile time, and row_of is the bounds-checked way in. free_gco_data looks up the row from
 * the record itself and releases only the record. copy_gco_data builds a complete slot in a local,
 * then assigns it to the destination in one step. The block overload validates the source id first
 * and then hands over to the slot-array one.
 */
#include "gco/dispatch.h"

#include <array>

#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/slot_access.h"
#include "gco/records/comp_crv.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/records/bsolid.h"
#include "gco/records/cone.h"
#include "gco/records/cylinder.h"
#include "gco/records/design_instance.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/edge.h"
#include "gco/records/espace.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"
#include "gco/records/torus.h"
#include "gco/records/vertex.h"
#include "gco/records/complex.h"
#include "gco/records/design.h"
#include "gco/records/dimension.h"
#include "gco/records/dimension2.h"
#include "gco/records/drawing.h"
#include "gco/records/material.h"
#include "gco/records/text.h"
#include "gco/records/view.h"
#include "gco/records/view_3d.h"
#include "gco/records/xhatch.h"
#include "gco/records/constraint.h"
#include "gco/records/csol.h"
#include "gco/records/cst.h"
#include "gco/records/expression.h"
#include "gco/records/fsol.h"
#include "gco/records/fsol2.h"
#include "gco/records/psol.h"
#include "gco/records/sketch.h"

namespace {
using free_fn = void (*)(void** record);
using copy_fn = void* (*)(void** record);
// Copies the record of src into dst itself (the group: its copy also sets NUM_ALLOC).
// 0, or -1 with nothing stored.
using copy_slot_fn = int (*)(gco_slot* src, gco_slot* dst);

// A null field means the operation is unsupported for that type. When both copy fields could
// apply, copy_gco_data prefers copy_into_slot.
struct dispatch_row {
  free_fn free_record = nullptr;
  copy_fn copy_record = nullptr;
  copy_slot_fn copy_into_slot = nullptr;
};

// Each instance is a real function of the free_fn signature with the typed routine F bound at
// compile time. Storing F itself through a cast would mean calling it by the wrong function type,
// which is undefined behaviour.
template <typename T, auto F>
void free_as(void** record) {
  // Passes the address of the caller's own record pointer, not of a local copy, so F works on the
  // slot's field directly.
  F(reinterpret_cast<T**>(record));
}

// The same adapter for copy routines; the typed pointer F returns converts to void*, and a null
// result is what copy_gco_data reads as failure.
template <typename T, auto F>
void* copy_as(void** record) {
  return F(reinterpret_cast<T**>(record));
}

// One row per type code. A row left empty frees nothing and copies nothing (the copy then
// fails as unsupported).
constexpr std::array<dispatch_row, GCO_MAX_TYPE + 1> make_rows() {
  // Value-initialised, so index 0 and every code not assigned below keep three null pointers.
  std::array<dispatch_row, GCO_MAX_TYPE + 1> r{};
  // Rows with two initialisers leave copy_into_slot at its default of null.
  r[GCO_POINT] = {free_as<gco::point, free_point>, copy_as<gco::point, qv_copy_point>};
  r[GCO_CONIC] = {free_as<gco::conic, free_conic>, copy_as<gco::conic, copy_conic>};
  r[GCO_STRING] = {free_as<gco::string, free_string>, copy_as<gco::string, copy_string>};
  r[GCO_PCURVE] = {free_as<gco::pcurve, free_pcurve>, copy_as<gco::pcurve, copy_pcurve>};
  r[GCO_COMP_CRV] = {free_as<gco::comp_crv, free_comp_crv>,
                     copy_as<gco::comp_crv, copy_comp_crv>};
  // Surfaces, B-rep and structure records. B-rep and open solids have no copy here: the
  // block copies make them, renumbering the ids inside.
  r[GCO_DESIGN_INSTANCE] = {free_as<gco::design_instance, free_design_instance>, nullptr};
  r[GCO_PSURFACE] = {free_as<gco::psurface, free_psurface>,
                     copy_as<gco::psurface, copy_psurface>};
  r[GCO_TCYLINDER] = {free_as<gco::tcylinder, free_tcylinder>,
                      copy_as<gco::tcylinder, copy_tcylinder>};
  r[GCO_SREVOLUTION] = {free_as<gco::srevolution, free_srevolution>,
                        copy_as<gco::srevolution, copy_srevolution>};
  r[GCO_RSURFACE] = {free_as<gco::rsurface, free_rsurface>,
                     copy_as<gco::rsurface, copy_rsurface>};
  r[GCO_ESPACE] = {free_as<gco::espace, free_espace>, copy_as<gco::espace, copy_espace>};
  r[GCO_PLANE] = {free_as<gco::plane, free_plane>, copy_as<gco::plane, copy_plane>};
  r[GCO_VERTEX] = {free_as<gco::vertex, free_vertex>, copy_as<gco::vertex, copy_vertex>};
  r[GCO_EDGE] = {free_as<gco::edge, free_edge>, copy_as<gco::edge, copy_edge>};
  r[GCO_FACE] = {free_as<gco::face, free_face>, copy_as<gco::face, copy_face>};
  r[GCO_BSOLID] = {free_as<gco::bsolid, free_bsolid>, nullptr};
  // Open solids use the same record type and free routine as GCO_BSOLID, so a change to
  // gco::bsolid affects both codes.
  r[GCO_OSOLID] = {free_as<gco::bsolid, free_bsolid>, nullptr};
  r[GCO_CYLINDER] = {free_as<gco::cylinder, free_cylinder>,
                     copy_as<gco::cylinder, copy_cylinder>};
  r[GCO_CONE] = {free_as<gco::cone, free_cone>, copy_as<gco::cone, copy_cone>};
  r[GCO_SPHERE] = {free_as<gco::sphere, free_sphere>, copy_as<gco::sphere, copy_sphere>};
  r[GCO_TORUS] = {free_as<gco::torus, free_torus>, copy_as<gco::torus, copy_torus>};
  r[GCO_DETAIL] = {free_as<gco::detail, free_detail>, copy_as<gco::detail, copy_detail>};
  r[GCO_DITTO] = {free_as<gco::ditto, free_ditto>, copy_as<gco::ditto, copy_ditto>};
  // A group is held in a detail record and freed as one, but it is copied by slot: copy_record
  // stays null and the third field is set, so copy_gco_data takes the copy_into_slot branch.
  r[GCO_GROUP] = {free_as<gco::detail, free_detail>, nullptr, copy_group};
  // Drafting, design, drawing, view and material records. Drawings and views have no copy
  // here (the block copies make them); neither have the older dimension and the complex.
  r[GCO_TEXT] = {free_as<gco::text, free_char_block>, copy_as<gco::text, copy_text>};
  r[GCO_DIMENSION] = {free_as<gco::dimension, free_dimension>, nullptr};
  r[GCO_COMPLEX] = {free_as<gco::complex, free_complex>, nullptr};
  r[GCO_DESIGN] = {free_as<gco::design, free_design>, copy_as<gco::design, copy_design>};
  r[GCO_DRAWING] = {free_as<gco::drawing, free_drawing>, nullptr};
  r[GCO_VIEW] = {free_as<gco::view, free_view>, nullptr};
  r[GCO_DIMENSION2] = {free_as<gco::dimension2, free_dimension2>,
                       copy_as<gco::dimension2, copy_dimension2>};
  r[GCO_XHATCH] = {free_as<gco::xhatch, free_xhatch>, copy_as<gco::xhatch, copy_xhatch>};
  r[GCO_VIEW_3D] = {free_as<gco::view_3d, free_view_3d>, copy_as<gco::view_3d, copy_view_3d>};
  r[GCO_MATERIAL] = {free_as<gco::material, free_material>, copy_as<gco::material, copy_material>};
  // Solid, history and sketch records. The CSG solid has no copy here: the block copies
  // make it, renumbering its operands.
  r[GCO_FSOL] = {free_as<gco::fsol, free_fsol>, copy_as<gco::fsol, copy_fsol>};
  r[GCO_PSOL] = {free_as<gco::psol, free_psol>, copy_as<gco::psol, copy_psol>};
  r[GCO_CSOL] = {free_as<gco::csol, free_csol>, nullptr};
  r[GCO_CST] = {free_as<gco::cst, free_cst>, copy_as<gco::cst, copy_cst>};
  r[GCO_CONSTRAINT] = {free_as<gco::constraint, free_constraint>,
                       copy_as<gco::constraint, copy_constraint>};
  r[GCO_SKETCH] = {free_as<gco::sketch, free_sketch>, copy_as<gco::sketch, copy_sketch>};
  r[GCO_EXPRESSION] = {free_as<gco::expression, free_expression>,
                       copy_as<gco::expression, copy_expression>};
  r[GCO_FSOL2] = {free_as<gco::fsol2, free_fsol2>, copy_as<gco::fsol2, copy_fsol2>};
  return r;
}

// A constant expression, so the table is ready before any run-time initialisation and can be used
// from static constructors.
constexpr std::array<dispatch_row, GCO_MAX_TYPE + 1> kRows = make_rows();

// Codes below 1 and above GCO_MAX_TYPE give null. GCO_MAX_TYPE itself is valid because the array
// has one element more than that. A non-null result may still be an empty row, so callers test the
// fields as well.
const dispatch_row* row_of(int type) {
  if (type < 1 || type > GCO_MAX_TYPE) return nullptr;
  return &kRows[type];
}
}  // namespace

// Header, relations and attributes stay with the slot; the caller releases those separately, and
// after this call, since a slot without a header is skipped here.
void free_gco_data(gco_slot* slots, int gco_id) {
  if (!slots || gco_id < 0) return;
  gco_slot& s = slots[gco_id];
  if (!s.header || !s.record) return;
  const dispatch_row* row = row_of(gco_slot_record_kind(&s));
  if (!row || !row->free_record) return;
  row->free_record(&s.record);
}

int copy_gco_data(gco_slot* src_slots, int src_id, gco_slot* dst_slots, int dst_id) {
  if (!src_slots || !dst_slots || src_id < 0 || dst_id < 0) return -1;
  gco_slot& src = src_slots[src_id];
  // The kind found from the record wins over the header's type. The header type is used only when
  // there is no record, and a slot with no header gives 0, which row_of rejects.
  int type = src.header ? (src.record ? gco_slot_record_kind(&src) : (signed char)src.header->type) : 0;
  const dispatch_row* row = row_of(type);
  // Tested before anything is allocated, so this exit has nothing to release.
  if (!row || (!row->copy_record && !row->copy_into_slot)) {
    progress_error("Error in copy gco_data entity - unsupported type %d\n", type);
    return -1;
  }
  // Everything is built aside and stored only when all of it succeeded, so a failed copy
  // leaves the destination slot as it was.
  gco_slot copy;
  // The failure path below decides what to release by testing the pointers of this local, so it
  // depends on a new gco_slot starting with null ones.
  copy.id = src.id;
  copy.second_id = src.second_id;
  bool ok = (copy.header = copy_entity_header(&src.header)) != nullptr;
  // Relations and attributes are optional: when check_gco_pointer returns non-zero the list is
  // passed over and ok stays true. Only a copy that was tried and returned null counts as a
  // failure.
  if (ok && check_gco_pointer(GCO_KIND_RELATIONS, &src.rels) == 0)
    ok = (copy.rels = copy_relations(&src.rels)) != nullptr;
  if (ok && check_gco_pointer(GCO_KIND_ATTRIBUTES, &src.attrs) == 0)
    ok = (copy.attrs = copy_attributes(&src.attrs)) != nullptr;
  if (ok) {
    // The record comes last, so copy_into_slot receives a destination whose ids, header and lists
    // are already filled in.
    if (row->copy_into_slot)
      ok = row->copy_into_slot(&src, &copy) == 0;
    else
      ok = (copy.record = row->copy_record(&src.record)) != nullptr;
  }
  if (!ok) {
    if (copy.record) {
      // free_gco_data takes an array and an index, hence the one-element array. It needs the
      // header to accept the slot, so this must run before free_entity_header below. The array
      // holds the same pointers as copy, so the record must not be released again through copy.
      gco_slot tmp[1] = {copy};
      free_gco_data(tmp, 0);
    }
    if (copy.attrs) free_attributes(&copy.attrs);
    if (copy.rels) free_relations(&copy.rels);
    if (copy.header) free_entity_header(&copy.header);
    progress_error("Error in copy gco_data entity - copy of type %d failed\n", type);
    return -1;
  }
  // Plain member assignment hands the new pointers to the destination. Whatever the slot held
  // before is overwritten without being freed, which is why the caller must supply an empty one.
  dst_slots[dst_id] = copy;
  return 0;
}

int copy_gco_data(gco_block* src, int src_id, gco_slot* dst_slots, int dst_id) {
  // The slot-array overload can reject only negative ids because it has no slot count; an id
  // beyond the block has to be caught here, before the array is indexed.
  if (!gco_slot_at(src, src_id)) {
    progress_error("Error in copy gco_data entity - gco id %d is not in the block\n", src_id);
    return -1;
  }
  return copy_gco_data(src->slots, src_id, dst_slots, dst_id);
}
