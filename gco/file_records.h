#pragma once
// Per-type record layouts of the GCO file: what follows a slot's prefix, type by type.
//
// One row per type code in the table of gco/file_records_table.cpp. A layout of another
// group lives in its own file_records_<group>.cpp; adding it is defining its slot writer
// there and putting the writer in its type's row. A type whose row is empty but that has
// a file layout is refused by write_gco_file ("not available in this build").
//
// Every writer takes the write's status word: it checks the status before each value and
// leaves at once when it is not 0, so a record cut short is never completed. A missing
// record or sub-record sets the status to -1 with a run-log error and writes nothing more.

#include "gco/block.h"
#include "gco/file_encoding.h"
#include "gco/records/comp_crv.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/string.h"

// Writes the record of the slot (its header says the type). Returns the status.
using gco_record_writer = int (*)(gco_writer* w, const gco_slot* slot, int* status);

// Non-zero when the type code has a record layout in the file (1-4, 6-11, 13-16, 22-42,
// 44-48); 0 for type 0, 5, 12, 17-21, 43 and codes outside 0-48.
int gco_type_has_layout(int type);
// The writer of the type's record, or null when the type has no layout or its layout is
// not built yet.
gco_record_writer find_gco_record_writer(int type);

// Record writers by record, also used for records nested in others (the generator's
// curve, a string inside a surface, a face's parameter-space curves).
// point: 1; x, y, z.
int put_gco_point_record(gco_writer* w, const gco::point* p, int* status);
// conic: 1; kind as int; vertex; theta, hmajor, hminor, start and end angle; orient.
int put_gco_conic_record(gco_writer* w, const gco::conic* c, int* status);
// string: 1; nsections as short; each section.
int put_gco_string_record(gco_writer* w, const gco::string* s, int* status);
// pcurve: 1; kind as int; degree, npoints; weighted points; NURBS only: knots, origin,
// trim flag, extents, five flags. A null pcurve sets the status to -1.
int put_gco_pcurve_record(gco_writer* w, const gco::pcurve* pc, int* status);
// comp_crv: 9; ncurves; ids, directions, continuity; closed, tolerance. A null record
// sets the status to -1.
int put_gco_comp_crv_record(gco_writer* w, const gco::comp_crv* cc, int* status);

// Slot writers of the curve types (rows 1, 2, 3, 6 and 44).
int put_gco_point_slot(gco_writer* w, const gco_slot* slot, int* status);
int put_gco_conic_slot(gco_writer* w, const gco_slot* slot, int* status);
int put_gco_string_slot(gco_writer* w, const gco_slot* slot, int* status);
int put_gco_pcurve_slot(gco_writer* w, const gco_slot* slot, int* status);
int put_gco_comp_crv_slot(gco_writer* w, const gco_slot* slot, int* status);

// The slot's record when it is there and leads with one of the expected type codes
// (type_b 0: only type_a); otherwise the status becomes -1 with a message and the result
// is null. Reading a record as another type would read past it.
const void* gco_slot_record_of(gco_writer* w, const gco_slot* slot, int32_t type_a,
                               int32_t type_b, const char* name, int* status);
