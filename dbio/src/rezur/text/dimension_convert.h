#pragma once
// Conversion of a read REZUR dimension (its work record) into one GCO dimension2 record:
// the type check and mapping, the appearance block (standard, dual mode, first and dual
// value blocks with units, precisions, separators and tolerance types), values and
// tolerances, datums, the graphics of its builder (dimension_graphics.h) and the GCO texts
// of its prefix, main and suffix lists.

#include "dbio/src/rezur/text/dimension_reader.h"
#include "gco/records/dimension2.h"

// Tolerance type of a first value block for a tolerance kind with its upper and lower
// tolerances (numeric: dimension types 7 to 12, where zero tolerances refine kind 1).
int first_tolerance_type(int tol_kind, bool numeric, double upper, double lower);
// Tolerance type of a dual value block for a tolerance kind.
int dual_tolerance_type(int tol_kind);
// Mapped dual mode (0, 1, 2) and dual position (1 to 4) of the header's codes.
int mapped_dual_mode(int header_mode);
int mapped_dual_position(int header_position);
// [out] first, dual: the unit names ("MM" / "IN") for a drafting standard, the first
// value's units code (-1 without a value entry), whether a dual mode is on and the run's
// unit factor.
void dimension_units(int standard, int units_code, bool dual, double unit_factor, const char** first,
                     const char** dual_units);
// GCO dim_type of a REZUR dimension type and label sub-type (-1 when none).
int gco_dimension_type(int rezur_type, int label_sub_type);

// [in/out] work (its texts are preprocessed and consumed in place). [out] *out the new
// record. 0; -2 (no record, messages) for a type or label sub-type that is not converted;
// -1 for a null argument or when the record cannot be made. *out untouched unless 0.
int dr_process_dimension_4x(dimension_work_4x* work, gco::dimension2** out);
