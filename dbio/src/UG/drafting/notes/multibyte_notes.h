#pragma once
// Drawing annotations in multi-byte fonts as UTF-8 NX notes: Kanji sub-texts (Shift-JIS
// pairs) in the font "kanji", REZUR Chinese sub-texts (fonts 96-127) in "chinesef" (or
// "kanji" for "chinese_KAN" fonts), and the other sub-texts of a mixed text in kwq_latin.
// Each writer adds its NX font to the part's font table when missing, sets the drafting
// preferences of each note, writes in UTF-8 text mode and gives back the drafting-aid
// font preference and the locale text mode at the end of the record, failed or not.

#include "gco/block.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_types.h"

// The writers take the dimension2 gco_id, the gco id of its drawing (-1 none) and give
// the last note in *tag. 0, or -1 (reported, the run's error flag).
// One note per text of its "KAN" sub-texts: at most 511 characters (a longer text is
// reported and cut), a pair not in the table left out (reported).
int wr_kanji_note_ug(gco_block* block, int count, int gco_id, int drawing_id, tag_t* tag);
// The mixed writer when a text holds a sub-text not in a "chinese" font (warned once a
// text), else the rows writer.
int wr_chinese_note_ug(gco_block* block, int count, int gco_id, int drawing_id, tag_t* tag);
// One note per text of its Chinese sub-texts, rows split where the sub-text positions
// give a new line; at most 132 characters a text ("Warning : GCO Chinese Text %d
// truncated to 132 Characters").
int wr_chinese_rows_note_ug(gco_block* block, int count, int gco_id, int drawing_id, tag_t* tag);
// One note per sub-text: Chinese sub-texts at their origins (132 characters each), the
// others through wr_latin_subtext_note_ug.
int wr_mixed_chinese_note_ug(gco_block* block, int count, int gco_id, int drawing_id, tag_t* tag);
// Sub-text `index` of text `text` as a one-row note of its NX drafting text in the font
// kwq_latin (preference -1 when the part has none), named "ENT<tag>".
int wr_latin_subtext_note_ug(gco_block* block, int count, int gco_id, int drawing_id, int text,
                             int index, tag_t* tag);

// [out] unit: the Unicode value of the Shift-JIS pair (lead 0: the one-byte code trail).
// 0, or 1 with "Error locating unicode for sjis '0x%X%X'" when the table has no entry.
int sjis_to_unicode(int lead, int trail, int* unit);
// [in/out] font, code: a negative value first has 256 added. [out] unit. 0, or 1 with
// "Error locating unicode for REZUR chinese row '%s' col '%s'".
int rezur_chinese_to_unicode(int* font, int* code, int* unit);
// Line pitches from the reference point to s's origin as count_note_newlines without the
// allowance; the reference point then moves to the sub-text origin (y for 'y', x for 'x',
// both otherwise). 0 for a null sub-text or a pitch not above 0.
int count_chinese_newlines(char direction, const gco::stxt* s, double* ref_x, double* ref_y);
