#pragma once
// Entity readers for figures (details and instances), relations, the links of routed
// systems (CNODE points, NLINE strings, nodal texts and their text nodes), coordinate planes
// and an entity's REZUR colour number.
//
// Conventions shared by the readers here (every one takes the entity's MIPTR, its number in
// the part):
// - A drawing-realm number (classify_entity_number 5) is opened in the drawing realm, by its
//   place there, and the model realm is the active one again when the reader returns; any
//   other number is opened in the active realm.
// - The entity is opened with the record layer, its buffer readied for its length, decoded
//   (rezur_figure_records.h) and closed again; no record is left open.
// - They return 0, or -1 when the entity cannot be opened, has no data (length 0 or less),
//   has the wrong REZUR type or its buffer cannot be readied; outputs are then untouched.
// - Link attributes are integer attributes with flag 'u', appended to *list (made when it
//   is null): PARENT_NFIG_MIPTR 160309, CNODE_NLINE_MIPTRS 7032009, NLINE_CNODE_MIPTRS 170209,
//   NLINE_NTEXT_MIPTR 120309, NLINE_NFIG_MIPTR 120111; the first four add one attribute per
//   qualifying sub-record.

#include <string>

#include "dbio/src/rezur/kwq/frame_definitions.h"

#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/records/detail.h"
#include "gco/records/dimension2.h"
#include "gco/records/ditto.h"
#include "gco/records/espace.h"

// ---- routed-system links ------------------------------------------------------------------

// PARENT_NFIG_MIPTR for each 128 whose parent value is above 0.
int RD_cnode_parent_4x(int miptr, attributes** list);
// CNODE_NLINE_MIPTRS (all values) for each 672 whose cut list is not empty.
int RD_cnode_nlines_4x(int miptr, attributes** list);
// NLINE_CNODE_MIPTRS for each 704: its values above 0 in order (none: no attribute).
int RD_nline_cnodes_4x(int miptr, attributes** list);
// NLINE_NTEXT_MIPTR for each 544 whose first value is above 0.
int RD_nline_ntext_4x(int miptr, attributes** list);
// One NLINE_NFIG_MIPTR: the last value above 0 of the 2304 lists of kind -17151 (none: no
// attribute).
int RD_nline_nfig_4x(int miptr, attributes** list);

// ---- texts --------------------------------------------------------------------------------

// 1 when a character of the text counts (code 33 to 185, or in kwq mode any character of a
// string whose font is 96 to 127); else 0 after "<INFO> - Warning, text entity (miptr %d)
// ignored, since no printable characters\n" (warning). A null text counts as none.
int has_printable_text(int miptr, const gco::dimension2* text);
// A nodal text (REZUR type 86) in slot `slot`: the first value of its 544 names its text
// node; when that is above 0 and the node is not an entity of another type than 82, the
// node's properties join the slot's attributes (add_rezur_properties), the node's MIPTR
// becomes the TNODE attribute (20120615) and minus it the slot's second id.
// Debug lines tell which. Returns 0 (a slot outside the block changes nothing).
int check_nodal_text_4x(int miptr, gco_block* block, int slot);

// ---- figures and relations ----------------------------------------------------------------

// Figure definition (REZUR type 80 or 83, not hybrid: "RD_figure_detail_4x hybrid ent NOT
// IMPLEMENTED\n"). [out] *detail (null when the figure makes none) and name
// (read_figure_detail). 0, or -1 (also when the name cannot be read).
int RD_figure_detail_4x(int miptr, gco::detail** detail, std::string& name);
// 1 when none of the first count slots (clipped to the block) is a detail whose TAG is name.
int is_new_figure_name(const char* name, gco_block* block, int count);
// Figure instance (types 80 and 83, not hybrid: "RD_figure_instance_4x hybrid ent NOT
// IMPLEMENTED\n"). [out] *ditto (null when the figure makes none) and name
// (read_figure_instance). 0, or -1.
int RD_figure_instance_4x(int miptr, gco::ditto** ditto, std::string& name);
// [out] *detail: the first slot before `instance` that is a detail with the instance's id.
// 0, or -1 when none or the index is outside the block (untouched).
int find_detail_by_miptr(gco_block* block, int instance, int* detail);
// The instance's NFIG report line: "NFIG MIPTR %d " (report open) and write_nfig_report_line.
// [out] name. Types 80 and 83; 0, or -1 (also when the name cannot be read).
int report_figure_instance_4x(int miptr, std::string& name);
// Relation (type 87; a hybrid one is refused, with "RD_Relation_4x hybrid ent type %d NOT
// IMPLEMENTED\n" when its parametric entity is found):
// "RELATION MIPTR %d\n" (report open) and read_relation_detail. [out] *detail: the members
// as entity numbers. 0, or -1.
int RD_Relation_4x(int miptr, gco::detail** detail);

// ---- coordinate planes and colours ----------------------------------------------------------

// The axis system of rows (r0 | t0), (r1 | t1), (r2 | t2) of a plane's twelve values:
// "CPL_" + name, axes r0 r1 r2, scales 1, origin -(t0 r0 + t1 r1 + t2 r2). [out] *axis.
// 0, or -1 when it cannot be made (untouched).
int cpl_axis_system(const char* name, const double values[12], gco::espace** axis);
// Coordinate plane miptr (a frame number of REZUR type 112): the last 5056 of value kind
// 1121 with its name (get_cpl_name) gives *axis. -1 when the entity is no plane, holds no
// such values or has no name, which in this build is always (no plane table is read).
int RD_cpl_4x(int miptr, gco::espace** axis);
// [out] *colour: the entity's REZUR colour number (read_entity_colour_number; 0 when none).
// 0 once the entity is read, -1 when it cannot be.
int RD_entity_colour_4x(int miptr, int* colour);

// ---- drawing frames -----------------------------------------------------------------------

// The kwq frame pass: loose drawing texts (type 37, dim_type 9), single-segment lines and
// arcs that match a frame definition (kwq/frame_definitions.h) become a detail of the definition
// (made once, TAG its name) and an instance of it at the anchor text's offset; the matched
// slots are cleared. view_miptr names the view whose model-realm texts may anchor (-1:
// none). 0; the loader's code when the definitions cannot be loaded (-2 when
// QV_FRAME_DEFN_FILE is not set); -1 when the block cannot grow or a detail, an instance or
// a header cannot be made (with its message).
int recognise_drawing_frames(gco_block* block, int view_miptr);

// p = M p, M a 3x3 matrix by rows.
void mat3_rows_times_point(const double m[9], double p[3]);
