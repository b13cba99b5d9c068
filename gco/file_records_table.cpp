// The record layout of each type code: one row per type.
#include "gco/file_records.h"

#include "framework/run_log.h"
#include "gco/file_records_solids.h"
#include "gco/file_records_drafting.h"
#include "gco/file_records_shapes.h"

namespace {

struct layout_row {
  bool has_layout;           // the file holds a record of this type
  gco_record_writer write;   // null while the layout is not built
};

// Types 26 and 27 share one layout, as do 35 and 45.
const layout_row kRows[GCO_MAX_TYPE + 1] = {
    /*  0 empty slot      */ {false, nullptr},
    /*  1 point           */ {true, put_gco_point_slot},
    /*  2 conic           */ {true, put_gco_conic_slot},
    /*  3 string          */ {true, put_gco_string_slot},
    /*  4 text            */ {true, put_gco_text_slot},
    /*  5 design instance */ {false, nullptr},
    /*  6 pcurve          */ {true, put_gco_pcurve_slot},
    /*  7 psurface        */ {true, put_gco_psurface_slot},
    /*  8 tcylinder       */ {true, put_gco_tcylinder_slot},
    /*  9 srevolution     */ {true, put_gco_srevolution_slot},
    /* 10 rsurface        */ {true, put_gco_rsurface_slot},
    /* 11 dimension       */ {true, put_gco_dimension_slot},
    /* 12 complex         */ {false, nullptr},
    /* 13 design          */ {true, put_gco_design_slot},
    /* 14 drawing         */ {true, put_gco_drawing_slot},
    /* 15 view            */ {true, put_gco_view_slot},
    /* 16 espace          */ {true, put_gco_espace_slot},
    /* 17                 */ {false, nullptr},
    /* 18                 */ {false, nullptr},
    /* 19                 */ {false, nullptr},
    /* 20                 */ {false, nullptr},
    /* 21                 */ {false, nullptr},
    /* 22 plane           */ {true, put_gco_plane_slot},
    /* 23 vertex          */ {true, put_gco_vertex_slot},
    /* 24 edge            */ {true, put_gco_edge_slot},
    /* 25 face            */ {true, put_gco_face_slot},
    /* 26 bsolid          */ {true, put_gco_bsolid_slot},
    /* 27 osolid          */ {true, put_gco_bsolid_slot},
    /* 28 fsol            */ {true, put_gco_fsol_slot},
    /* 29 psol            */ {true, put_gco_psol_slot},
    /* 30 csol            */ {true, put_gco_csol_slot},
    /* 31 cylinder        */ {true, put_gco_cylinder_slot},
    /* 32 cone            */ {true, put_gco_cone_slot},
    /* 33 sphere          */ {true, put_gco_sphere_slot},
    /* 34 torus           */ {true, put_gco_torus_slot},
    /* 35 detail          */ {true, put_gco_detail_slot},
    /* 36 ditto           */ {true, put_gco_ditto_slot},
    /* 37 dimension2      */ {true, put_gco_dimension2_slot},
    /* 38 xhatch          */ {true, put_gco_xhatch_slot},
    /* 39 cst             */ {true, put_gco_cst_slot},
    /* 40 constraint      */ {true, put_gco_constraint_slot},
    /* 41 sketch          */ {true, put_gco_sketch_slot},
    /* 42 expression      */ {true, put_gco_expression_slot},
    /* 43 analysis        */ {false, nullptr},
    /* 44 comp_crv        */ {true, put_gco_comp_crv_slot},
    /* 45 group           */ {true, put_gco_detail_slot},
    /* 46 view_3d         */ {true, put_gco_view_3d_slot},
    /* 47 fsol2           */ {true, put_gco_fsol2_slot},
    /* 48 material        */ {true, put_gco_material_slot},
};

}  // namespace

int gco_type_has_layout(int type) {
  return type >= 0 && type <= GCO_MAX_TYPE && kRows[type].has_layout ? 1 : 0;
}

gco_record_writer find_gco_record_writer(int type) {
  return gco_type_has_layout(type) ? kRows[type].write : nullptr;
}

const void* gco_slot_record_of(gco_writer* w, const gco_slot* slot, int32_t type_a,
                               int32_t type_b, const char* name, int* status) {
  if (*status != 0) return nullptr;
  if (!slot || !slot->record) {
    report_missing_gco_data(w, name, status);
    return nullptr;
  }
  const int32_t rec_type = *static_cast<const int32_t*>(slot->record);
  if (rec_type != type_a && (type_b == 0 || rec_type != type_b)) {
    progress_error("Error - entity %d of type %d holds a record of type %d\n", w->slot, type_a,
                   rec_type);
    *status = -1;
    return nullptr;
  }
  return slot->record;
}

