#pragma once
// The look of a GCO dimension2 as the NX part's drafting preferences, set just before a
// writer creates the NX annotation (NX gives the next object the part's current defaults).
// The defaults are changed and never restored: what one annotation leaves in a slot that
// no rule writes is what the next one gets. The *_prefs routines do the slot work on plain
// arrays; the *_ug routines read the part's (or an object's) arrays, apply and write back.

#include "dbio/src/UG/drafting/dimensions/drafting_prefs_seams.h"
#include "dbio/src/UG/drafting/dimensions/drafting_seams.h"
#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "gco/records/text.h"

// One text group from a text block: colour slot c (MPI 79, 82, 85 or 88; font and density
// follow) and size slot s (MPR 33, 37, 41 or 45; aspect, gap factor and line spacing
// follow), MPR 4 (text angle) and the lettering slant. tolerance_type is the dimension's
// first value's (0 or -1 without). In KWQ mode the first call of the run adds the fonts 17,
// 1, 2, 14, 28 and 29 to the part and raises the mode to 2. 0; -99 in KWQ mode when no
// sub-text reached QVL_MIN_TEXT0_ASPECT (written from the first); -1 with nothing written
// when the block has no sub-texts or the group's slots lie outside the arrays; 0 at once
// for a null block.
int text_group_prefs(const gco::Gco_char_block2* block, int colour_slot, int size_slot,
                     int tolerance_type, ug_drf_pref_arrays* prefs, ug_lettering_values* lettering);

// The same on the part's defaults: read, apply, write. A failed read ("Error in getting
// drafting parameters for dimension ") or write ("Error in setting ...") sets the run's
// error flag and returns -1.
int change_drafting_text2_ug(const gco::Gco_char_block2* block, int colour_slot, int size_slot,
                             int tolerance_type);

// Every preference of one dimension: the text groups from its blocks, then the slot rules
// from its graphics, terminator symbols and appearance. d is the record (changed in place:
// KWQ arrow directions and lengths, a C R radius text taken out); block gives the arc of
// arc_id (-1 none). value_index picks the tolerance values
// (used when 0 <= value_index < nvals); appended_site is 0 or the MPI 9 site 1-6. 0.
int dimension_prefs(gco_block* block, gco::dimension2* d, int gco_id, int value_index, int arc_id,
                    int appended_site, ug_drf_pref_arrays* prefs, ug_lettering_values* lettering);

// The same on the part's defaults, in the run-wide arrays ug_drf_prefs; the record is
// `record` or else the dimension2 of slot gco_id. A failed read or write: "Error in
// getting (setting) drafting parameters for dimension %d", error flag, -1; no record: -1.
int change_drafting_dimension2_ug(gco_block* block, int gco_id, int value_index, int arc_id,
                                  int appended_site, gco::dimension2* record);

// Line font and density into MPI font_slot and font_slot + 1 of prefs: fonts 2-7 as they
// are, others 1; density 2 or 3 as is, 0 by line_width (< 0.2 3, < 0.5 1, else 2), else 1.
// A slot pair outside MPI 1-100 writes nothing.
void set_line_style_prefs(ug_drf_pref_arrays* prefs, int font_slot, int line_font, int line_density,
                          double line_width);
// The same in ug_drf_prefs.
void set_line_style_prefs_ug(int font_slot, int line_font, int line_density, double line_width);

// The drafting-aid style group from a GCO text entity into prefs: entity site MPI 31, the
// font slot (colour_slot + 1), size, aspect, gap, spacing, MPR 4 and the slant. 0; 0 for a
// null text; -1 (nothing written) when the group's slots lie outside the arrays.
int text_entity_prefs(const gco::text* t, int colour_slot, int size_slot, ug_drf_pref_arrays* prefs,
                      ug_lettering_values* lettering);
// The same through the older read and write of the defaults. 0, or -1 (error line, flag).
int change_drafting_text_ug(const gco::text* t, int colour_slot, int size_slot);

// MPI 39 of the defaults (object 0) or of the object after setting it to value (1 or 2;
// other values only ask). The slot's value, or -1 after an NX error line.
int radius_to_centre_pref_ug(int object, int value);
// [out] angle: MPR 4 of the defaults (object 0) or of the object. 0 or -1.
int ask_text_angle_pref_ug(int object, double* angle);
// Writes the object's preferences back unchanged. -1 with "Error in regenerating drafting
// parameters for dimension %d" and the error flag when the write fails; else 0.
int regenerate_drf_preferences_ug(int object);
// Redraws the object's extension lines: unless MPI 3 is already 4, writes the object once
// with MPI 3 = 4 and once with its own value. Object 0 only reads the defaults. 0 or -1.
int reapply_extension_display_ug(int object);

// The text placement slots (MPI 10, MPR 4 and 7) of a text along (orientation 1) or across
// (2) the dimension line; other orientations change nothing.
void text_line_orientation_slots(const gco::Gco_char_block2* text, int* mpi, double* mpr);

// Tests: the dimension writer's run-wide state back to its start: the preference arrays to
// zeros (the writers never reset them, and nothing restores the part's defaults between
// entities) and the appended-text writer's font and flag.
void reset_dimension_writer_state();
