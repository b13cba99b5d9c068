#pragma once
// What the note writers share: the temporary WCS in a text's plane, the note's name, its
// colour and its view independence, and the justification factors.

#include <string>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// A coordinate system made the WCS for the notes of one text, and the WCS it replaced.
struct note_wcs {
  tag_t csys = 0;
  tag_t saved = 0;
};

// Makes a coordinate system at the model origin with the axes of orient (by rows; X and Y
// its first two columns) the WCS and keeps the current one. 0; -1 after the error line
// ("Error %d asking WCS - %s", "Error %d setting WCS - %s", the run's error flag), nothing
// left made.
int begin_note_wcs(const double orient[3][3], note_wcs* w);

// Makes the kept WCS current again and deletes the coordinate system ("Error %d deleting
// coordinate system <word> tag %d" on failure). Nothing for a w without a system. 0, or -1
// with the run's error flag.
int end_note_wcs(note_wcs* w, const char* word);

// The text of entity gco_id's TAG attribute cleaned for NX. False when it has none.
bool note_tag_text(gco_block* block, int gco_id, std::string* text);

// The note's name: tag_text followed by "#<number>", cut to 128 characters keeping the
// suffix; "ENT<tag>" when has_tag is false or NX refuses the name.
void name_note_ug(tag_t note, const std::string& tag_text, bool has_tag, int number);

// Removes the note's view dependency. 0; -1 after "Error %d removing view dependency from
// <word> entity %d" (the note's tag) with the run's error flag.
int make_note_model_ug(tag_t note, const char* word);

// The NX colour of a COLOUR attribute (scheme, value) set on the note; nothing when the
// colour maps to none.
void colour_note_ug(tag_t note, int scheme, int value);

// 0.5 for `middle`, 1 for `last`, else 0 ('c' 'r' of 'l' 'c' 'r'; 'm' 't' of 'b' 'm' 't').
double justification_factor(char c, char middle, char last);

// A note's origin for its first row moved to where NX wants it. NX puts the point of the
// text box that the current site names at the origin: for a middle or bottom site that is
// the box's middle or bottom, not the first row's. origin is the first row's point on the site's row
// (its top, middle or base line); for a note of `rows` rows it moves down by half or all of
// the rows after the first at NX's row pitch (size x (1 + line spacing)), along the text
// angle. Nothing for one row or when the preferences cannot be read.
void note_origin_for_site_ug(int rows, double origin[3]);

// NX's text alignment (MPI 11) of the notes made next from a text's line alignment
// (`horiz_just` 'l', 'c' or 'r'; nothing for another value): the rows of a note align as the
// text's lines do, whatever point of the box anchors it.
void note_alignment_ug(char horiz_just);

// The drawing's minimum extent (x, y) for a drawing gco id, else (0, 0).
void drawing_offset(gco_block* block, int drawing_id, double* dx, double* dy);
