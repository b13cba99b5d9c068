// The record reader of each type code: one row per type, as the writer's layout table.
#include <string>

#include "gco/file_reader_records.h"

namespace {

constexpr gco_read_row kNone = {nullptr, nullptr, GCO_STEP_NONE};

// Types 26 and 27 share one reader, as do 35 and 45. A row with a word and no reader is
// a type whose record reader is not built yet: reading one fails.
const gco_read_row kRows[GCO_MAX_TYPE + 1] = {
    /*  0 */ {"redundant", nullptr, GCO_STEP_NONE},
    /*  1 */ {"point", read_point_record, GCO_STEP_NONE},
    /*  2 */ {"conic", read_conic_record, GCO_STEP_NONE},
    /*  3 */ {"string", read_string_record, GCO_STEP_NONE},
    /*  4 */ {"text", nullptr, GCO_STEP_NONE},
    /*  5 */ kNone,
    /*  6 */ {"pcurve", read_pcurve_record, GCO_STEP_NONE},
    /*  7 */ {"psurface", nullptr, GCO_STEP_NONE},
    /*  8 */ {"tcylinder", nullptr, GCO_STEP_NONE},
    /*  9 */ {"srevolution", nullptr, GCO_STEP_NONE},
    /* 10 */ {"rsurface", nullptr, GCO_STEP_NONE},
    /* 11 */ {"dimension", nullptr, GCO_STEP_NONE},
    /* 12 */ kNone,
    /* 13 */ {"design", nullptr, GCO_STEP_DESIGN},
    /* 14 */ {"drawing", nullptr, GCO_STEP_NONE},
    /* 15 */ {"view", nullptr, GCO_STEP_NONE},
    /* 16 */ {"espace", nullptr, GCO_STEP_NONE},
    /* 17 */ kNone,
    /* 18 */ kNone,
    /* 19 */ kNone,
    /* 20 */ kNone,
    /* 21 */ kNone,
    /* 22 */ {"plane", nullptr, GCO_STEP_NONE},
    /* 23 */ {"vertex", nullptr, GCO_STEP_NONE},
    /* 24 */ {"edge", nullptr, GCO_STEP_NONE},
    /* 25 */ {"face", nullptr, GCO_STEP_NONE},
    /* 26 */ {"brep", nullptr, GCO_STEP_BREP},
    /* 27 */ {"brep", nullptr, GCO_STEP_NONE},
    /* 28 */ {"fsol", nullptr, GCO_STEP_FSOL},
    /* 29 */ {"psol", nullptr, GCO_STEP_NONE},
    /* 30 */ {"csol", nullptr, GCO_STEP_NONE},
    /* 31 */ {"cylinder", nullptr, GCO_STEP_NONE},
    /* 32 */ {"cone", nullptr, GCO_STEP_NONE},
    /* 33 */ {"sphere", nullptr, GCO_STEP_NONE},
    /* 34 */ {"torus", nullptr, GCO_STEP_NONE},
    /* 35 */ {"detail", nullptr, GCO_STEP_NONE},
    /* 36 */ {"ditto", nullptr, GCO_STEP_NONE},
    /* 37 */ {"dimension2", nullptr, GCO_STEP_NONE},
    /* 38 */ {"xhatch", nullptr, GCO_STEP_NONE},
    /* 39 */ {"cst", nullptr, GCO_STEP_NONE},
    /* 40 */ {"constraint", nullptr, GCO_STEP_NONE},
    /* 41 */ {"sketch", nullptr, GCO_STEP_NONE},
    /* 42 */ {"expression", nullptr, GCO_STEP_NONE},
    /* 43 */ kNone,
    /* 44 */ {"comp_crv", read_comp_crv_record, GCO_STEP_NONE},
    /* 45 */ {"group", nullptr, GCO_STEP_GROUP},
    /* 46 */ {"3d view", nullptr, GCO_STEP_NONE},
    /* 47 */ {"fsol2", nullptr, GCO_STEP_NONE},
    /* 48 */ {"material", nullptr, GCO_STEP_MATERIAL},
};

}  // namespace

const gco_read_row* find_gco_read_row(int type) {
  if (type < 0 || type > GCO_MAX_TYPE || !kRows[type].word) return nullptr;
  return &kRows[type];
}

std::string gco_type_word(int type) {
  const gco_read_row* row = find_gco_read_row(type);
  return row ? row->word : "type " + std::to_string(type);
}
