// The record reader of each type code: one row per type, as the writer's layout table.
#include <string>

#include "gco/file_reader_records.h"

namespace {

// Maps a numeric type code to the word, reader function and step of its record. A lookup checks
// the code against the table's range and then the row's word, so a code without a word and a code
// outside the range both give null. The word lookup goes through the same function and makes up a
// text when there is no row. The rows are found by position alone, so their order must follow the
// type codes.
constexpr gco_read_row kNone = {nullptr, nullptr, GCO_STEP_NONE};

// Types 26 and 27 share one reader, as do 35 and 45. A row with a word and no reader is
// the empty slot (type 0), or a type whose record reader is missing: reading one fails.
const gco_read_row kRows[GCO_MAX_TYPE + 1] = {
    /*  0 */ {"redundant", nullptr, GCO_STEP_NONE},
    /*  1 */ {"point", read_point_record, GCO_STEP_NONE},
    /*  2 */ {"conic", read_conic_record, GCO_STEP_NONE},
    /*  3 */ {"string", read_string_record, GCO_STEP_NONE},
    /*  4 */ {"text", read_text_record, GCO_STEP_NONE},
    /*  5 */ kNone,
    /*  6 */ {"pcurve", read_pcurve_record, GCO_STEP_NONE},
    /*  7 */ {"psurface", read_psurface_record, GCO_STEP_NONE},
    /*  8 */ {"tcylinder", read_tcylinder_record, GCO_STEP_NONE},
    /*  9 */ {"srevolution", read_srevolution_record, GCO_STEP_NONE},
    /* 10 */ {"rsurface", read_rsurface_record, GCO_STEP_NONE},
    /* 11 */ {"dimension", read_dimension_record, GCO_STEP_NONE},
    /* 12 */ kNone,
    /* 13 */ {"design", read_design_record, GCO_STEP_DESIGN},
    /* 14 */ {"drawing", read_drawing_record, GCO_STEP_NONE},
    /* 15 */ {"view", read_view_record, GCO_STEP_NONE},
    /* 16 */ {"espace", read_espace_record, GCO_STEP_NONE},
    /* 17 */ kNone,
    /* 18 */ kNone,
    /* 19 */ kNone,
    /* 20 */ kNone,
    /* 21 */ kNone,
    /* 22 */ {"plane", read_plane_record, GCO_STEP_NONE},
    /* 23 */ {"vertex", read_vertex_record, GCO_STEP_NONE},
    /* 24 */ {"edge", read_edge_record, GCO_STEP_NONE},
    /* 25 */ {"face", read_face_record, GCO_STEP_NONE},
    /* 26 */ {"brep", read_brep_record, GCO_STEP_BREP},
    /* 27 */ {"brep", read_brep_record, GCO_STEP_NONE},
    /* 28 */ {"fsol", read_fsol_record, GCO_STEP_FSOL},
    /* 29 */ {"psol", read_psol_record, GCO_STEP_NONE},
    /* 30 */ {"csol", read_csol_record, GCO_STEP_NONE},
    /* 31 */ {"cylinder", read_cylinder_record, GCO_STEP_NONE},
    /* 32 */ {"cone", read_cone_record, GCO_STEP_NONE},
    /* 33 */ {"sphere", read_sphere_record, GCO_STEP_NONE},
    /* 34 */ {"torus", read_torus_record, GCO_STEP_NONE},
    /* 35 */ {"detail", read_detail_record, GCO_STEP_NONE},
    /* 36 */ {"ditto", read_ditto_record, GCO_STEP_NONE},
    /* 37 */ {"dimension2", read_dimension2_record, GCO_STEP_NONE},
    /* 38 */ {"xhatch", read_xhatch_record, GCO_STEP_NONE},
    /* 39 */ {"cst", get_cst, GCO_STEP_NONE},
    /* 40 */ {"constraint", read_constraint_record, GCO_STEP_NONE},
    /* 41 */ {"sketch", read_sketch_record, GCO_STEP_NONE},
    /* 42 */ {"expression", read_expression_record, GCO_STEP_NONE},
    /* 43 */ kNone,
    /* 44 */ {"comp_crv", read_comp_crv_record, GCO_STEP_NONE},
    /* 45 */ {"group", read_detail_record, GCO_STEP_GROUP},
    /* 46 */ {"3d view", read_view_3d_record, GCO_STEP_NONE},
    /* 47 */ {"fsol2", read_fsol2_record, GCO_STEP_NONE},
    /* 48 */ {"material", read_material_record, GCO_STEP_MATERIAL},
};

}  // namespace

// The result points into the constant table, so it stays valid for the whole run and must not be
// freed.
const gco_read_row* find_gco_read_row(int type) {
  // The range test has to come first, as it guards the index into kRows. Type 5 is in range but
  // has no word and gives null; type 0 gives a row whose reader is null, so callers must test the
  // reader too.
  if (type < 0 || type > GCO_MAX_TYPE || !kRows[type].word) return nullptr;
  return &kRows[type];
}

// Gives a printable word for any int: 45 gives "group", 5 gives "type 5" and -1 gives "type -1".
std::string gco_type_word(int type) {
  const gco_read_row* row = find_gco_read_row(type);
  return row ? row->word : "type " + std::to_string(type);
}
