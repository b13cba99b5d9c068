#pragma once
// The part's GD&T set-up before the drawings are written, the drafting preferences the
// dimension text layout reads, dimension line widths, and the face, characteristic and
// datum-reference services of the feature control frame writer.

#include "dbio/src/UG/drafting/dimensions/drafting_prefs_seams.h"
#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Sets tolerancing standard 2 and edge selection 3, gives the used dimension2 slots that
// are not rendered (sub_type 99) their face datums and preparations, and hands the GD&T
// ones to the frame, size tolerance and datum writers. 0, or -1 when the annotation list
// cannot be had ("Error - Memory Allocation error in wr_true_GDT_UG\n", write status set).
int wr_true_GDT_UG(gco_block* block, tag_t part);

// Reads the work part's drafting preferences into ug_drf_prefs and its lettering values
// into ug_drf_lettering. A failed preference query reports, sets the write status and
// leaves the arrays as they were; the lettering is still read.
void read_drafting_prefs_ug();

// The lettering values (uf5523) kept with the drafting preferences.
extern ug_lettering_values ug_drf_lettering;

// Creation width of dimensions and drafting entities, and the width entries of the part's
// drafting preferences (width + 1). Each failing NX call is reported and the next one
// made. The status of the last NX call.
int set_dim2_width_ug(int width);

// [out] kind, code: the GD&T feature kind and code of the written face at gco id face_id
// (cylinder 1 with 4 outward, 3 a hole; sphere 2 with 6 or 5; torus 1, 18; plane 0, 8;
// other NX types from the GCO surface). 0, or -1 (not a face, no NX tag, NX failure, kind
// unknown: reported).
int ask_gdt_face_feature_ug(gco_block* block, int face_id, int* kind, int* code);

// NX characteristic number of a frame characteristic code 5001-5014, else -1.
int gdt_characteristic_to_ug(int characteristic);

// A datum reference of a frame row: the datum's tag and at most one material modifier.
struct gdt_datum_ref_ug {
  tag_t datum = NULL_TAG;
  int num_modifiers = 0;
  int modifier = 0;  // NX number: 0 maximum, 1 least, 2 regardless of feature size
};

// [out] *ref: the datum at gco id datum_id (a group: a multiple datum) written or found,
// with the material condition of position 5201-5203 in text `frame` (from 1) of the
// annotation. 0, or -1 when the datum cannot be written (*ref untouched).
int make_gdt_datum_ref_ug(gco_block* block, int datum_id, int position, int frame,
                          int annotation_id, gdt_datum_ref_ug* ref);

// NX GD&T type of frame row `row` (from 1) of a gdt, linear or radius annotation: 5001-5014
// frame characteristics, 5020-5023 size tolerances. -1 another kind or not an annotation,
// -2 no texts or a row without sub-texts, -4 an unlisted symbol, -5 no such row.
int get_gdt_tolerance_type_ug(gco_block* block, int gco_id, int row);
