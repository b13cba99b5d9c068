// The record layout of each type code: one row per type.
#include "gco/file_records.h"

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
    /*  4 text            */ {true, nullptr},
    /*  5 design instance */ {false, nullptr},
    /*  6 pcurve          */ {true, put_gco_pcurve_slot},
    /*  7 psurface        */ {true, nullptr},
    /*  8 tcylinder       */ {true, nullptr},
    /*  9 srevolution     */ {true, nullptr},
    /* 10 rsurface        */ {true, nullptr},
    /* 11 dimension       */ {true, nullptr},
    /* 12 complex         */ {false, nullptr},
    /* 13 design          */ {true, nullptr},
    /* 14 drawing         */ {true, nullptr},
    /* 15 view            */ {true, nullptr},
    /* 16 espace          */ {true, nullptr},
    /* 17                 */ {false, nullptr},
    /* 18                 */ {false, nullptr},
    /* 19                 */ {false, nullptr},
    /* 20                 */ {false, nullptr},
    /* 21                 */ {false, nullptr},
    /* 22 plane           */ {true, nullptr},
    /* 23 vertex          */ {true, nullptr},
    /* 24 edge            */ {true, nullptr},
    /* 25 face            */ {true, nullptr},
    /* 26 bsolid          */ {true, nullptr},
    /* 27 osolid          */ {true, nullptr},
    /* 28 fsol            */ {true, nullptr},
    /* 29 psol            */ {true, nullptr},
    /* 30 csol            */ {true, nullptr},
    /* 31 cylinder        */ {true, nullptr},
    /* 32 cone            */ {true, nullptr},
    /* 33 sphere          */ {true, nullptr},
    /* 34 torus           */ {true, nullptr},
    /* 35 detail          */ {true, nullptr},
    /* 36 ditto           */ {true, nullptr},
    /* 37 dimension2      */ {true, nullptr},
    /* 38 xhatch          */ {true, nullptr},
    /* 39 cst             */ {true, nullptr},
    /* 40 constraint      */ {true, nullptr},
    /* 41 sketch          */ {true, nullptr},
    /* 42 expression      */ {true, nullptr},
    /* 43 analysis        */ {false, nullptr},
    /* 44 comp_crv        */ {true, put_gco_comp_crv_slot},
    /* 45 group           */ {true, nullptr},
    /* 46 view_3d         */ {true, nullptr},
    /* 47 fsol2           */ {true, nullptr},
    /* 48 material        */ {true, nullptr},
};

}  // namespace

int gco_type_has_layout(int type) {
  return type >= 0 && type <= GCO_MAX_TYPE && kRows[type].has_layout ? 1 : 0;
}

gco_record_writer find_gco_record_writer(int type) {
  return gco_type_has_layout(type) ? kRows[type].write : nullptr;
}
