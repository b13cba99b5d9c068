#pragma once
// The text stages of the record check: the roles of a true dimension's texts, the
// tolerance settings, each text's and sub-text's parameters, line numbers, orientation,
// colours, absolute origins and character codes, and the split of sub-texts at line feeds.
// Each stage works on the check's working copy and records what it learns in the text's
// tparam entry.

#include "gco/records/dimension2.h"
#include "pmi/check/dim2_check.h"

// Stages, in the order the record check runs them.
// Roles of the texts of a dimension of dim_type 0, 1, 2 or 10; prefix texts merged into the
// first; limit tolerances; a value text made from the simple one when there is none.
void check_dim2_text_roles(dim2_check& c);
// One tparam entry per text: the tolerance settings (text 0 of a true dimension), the
// sub-text parameters, the text parameters.
void check_dim2_tparams(dim2_check& c);
// A text's nlines at least 1 and at least every sub-text's nline; nline 0 becomes 1.
void check_dim2_line_counts(dim2_check& c);
// Per text with sub-texts: orientation matrix, sub-text order and numbering, colours, line
// count, absolute origins, negative and line-feed character codes.
void check_dim2_texts(dim2_check& c);
// Every text with line feeds goes through split_stxt_at_newlines.
void split_dim2_line_feeds(dim2_check& c);

// Characters sub-text s of text t holds: nchars for character codes; for UTF-8 the number
// of sequences by the lead-byte rule (a lone byte 0x80-0xBF counts as one).
int count_stxt_chars(int gco_id, gco::dimension2* dim2, int t, int s);
// The GD&T characteristic the sub-text names: the last code 151-164 of a code string; the
// code point of a UTF-8 string of at most 3 bytes in a text of several sub-texts; else 0.
int get_stxt_characteristic(int gco_id, gco::dimension2* dim2, int t, int s);
// The code point of the length-byte UTF-8 sequence when it is one of the 14 characteristic
// symbols, else 0 (also when it does not decode).
int utf8_is_gdt_characteristic(const unsigned char* bytes, int length);
// Records sub-text s of text t in tparam entry t and repairs its sizes, spacings and font
// name. Always 0.
int check_stxt_params(dim2_check& c, int t, int s);
// Records text a's six characters, base angle and frame in its entry and repairs them.
// Always 0.
int check_text_params(dim2_check& c, int a);
// Splits every code sub-text of text t at its line feeds (10 or 13) into one sub-text per
// line, the later sub-texts moving down; the lists grow as needed. UTF-8 sub-texts are left
// whole (their ints are packed bytes, not codes). Always 0.
int split_stxt_at_newlines(dim2_check& c, int t);
