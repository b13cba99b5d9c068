#pragma once
// The GCO file writer: a block's slots written to a file in the binary or the text form,
// the optional facetted-surface section after them, and the outcome report.

#include "gco/block.h"
#include "gco/facet_services.h"
#include "gco/file_encoding.h"

struct attribute;

// Settings of the programs whose output is a GCO file (their keywords force_units_mm,
// force_units_inch, force_units_m and vwr_prep). Process-wide; orvell leaves them 0.
struct gco_write_settings_rec {
  int forced_units = 0;  // 1 millimetres, 2 inches, 3 metres; 0 none
  int facet_output = 0;  // non-zero: write the facetted-surface section
};
extern gco_write_settings_rec gco_write_settings;
void reset_gco_write_settings();

// Writes the first count slots to path (form 1 text, anything else binary), then the
// facetted-surface section when gco_write_settings.facet_output is on, and reports the
// outcome. Returns 0, or -1 with run_status.write_status set to 1. A file that could not
// be begun (no slots, count 0 or less, a failed header) is left empty. An earlier regular
// file of the name is replaced only by a write that succeeds (the new file is written
// beside it); a failed write leaves it as it was, with a warning.
// The block keeps what the write changed: a slot without a header gets a type-0 header,
// and an entity whose type has no file layout gets type 0 (written as an empty slot and
// reported as an omission). The run's unit factor follows the forced-units code.
int write_gco_file(const char* path, int form, gco_slot* slots, int count);

// Non-zero when the slot's type has a file layout. 0 for a slot without a header and for
// type 0; 0 with "Unsupported entity id %d - %s" in the run log for the types without one.
int is_gco_type_writable(gco_slot* slots, int gco_id);

// The common prefix of a slot, without its marker and ids. Each returns the status.
// Header layout 2: type, layer, realm, realm_id, status_flag, visible, subordinate.
int put_slot_header(gco_writer* w, const entity_header* header, int* status);
// 10, then the entry count and (flag, code, id) per entry, or 0 for no relations.
int put_slot_relations(gco_writer* w, const relations* rels, int* status);
// 1, then the attribute count and each attribute, or 0 for no attributes.
int put_slot_attributes(gco_writer* w, const attributes* attrs, int* status);
// One attribute: flag, code, name, kind, value count and the values. A bit set (code 1)
// must hold 2 values and a mask, an eight-field value (code 2) 8 values, any other its
// value cells; otherwise the status becomes -1 with a run-log error.
int put_slot_attribute(gco_writer* w, const attribute* attr, int* status);

// The facetted-surface section: raises the run's surface facet tolerance when it is below
// what the unit factor allows, builds the blocks through facetting and writes the marker
// and the blocks. Returns the status.
int put_facet_surface_section(gco_writer* w, gco_slot* slots, int count, int* status);
// One facetted-surface block. A point index that does not fit 16 bits, or a block whose
// arrays are shorter than its counts, sets the status to -1 with a run-log error.
int put_facet_surface_block(gco_writer* w, const face_facet_data* block, int* status);
// Raises the run's surface facet tolerance to 0.1 / unit factor (0.1 for a factor that is
// not positive) when 1e-8 / unit factor exceeds it.
void raise_surface_facet_tol();

// The outcome on the standard error stream and in the run log: the framed lines with the
// keyword viewer, otherwise the result banner (unless quiet). failed: the write failed;
// reached: slots begun; omitted: entities left out for want of a layout.
void report_gco_write_outcome(const char* path, int failed, int reached, int omitted);

// Check-data passes of the REZUR read leg. Each returns 0.
// Mass properties (code 80001 "MPROPS", five doubles) of every B-rep solid (type 26) with a
// slot id of 0 or more that has none; the caller runs it when mprops is given.
int add_solid_mass_properties(gco_block* block);
// Recomputes the check points of surfaces, faces and detail members that carry them (the
// new points replace the old; a recomputation that fails or adds none keeps them);
// nothing unless surf_check is on.
int add_surface_check_points(gco_block* block);
// Check points of standalone curves, edges and detail members that are curves; the caller
// runs it when edge_check is on.
int add_curve_check_points(gco_block* block);
