#pragma once
// NX annotation text codes ("<#b>", "<&5>", "<C1.5>", "<T..!..>", "$s" ...) into GCO text:
// one flat text with ISO 10303-21 "\X2\...\X0\" groups for the symbols, or the sub-texts
// of a GD&T text block with one sub-text per change of size, font, frame or score.

#include <string>

#include "gco/records/dimension2.h"

// [out] out: texts[0..count-1] as one new NUL-terminated text (delete[] by the caller);
// symbols as "\X2\hhhh\X0\" groups (neighbours share a group), stacked parts and fractions
// as the markers "\u", "\n", "\v", "\w". keys, key_index and total serve the log only.
// Every scan is bounded by the string's terminator; the result grows as needed. 0, or -1
// (out null) for a null out.
int convert_nx_text_codes(char** texts, int count, char** keys, int key_index, int total, char** out);

// Appends the character code c to text: 32..127 as itself, a mapped special character as
// hexadecimal digits in the "\X2\" group that text ends with (or a new one), anything else
// as its byte with a debug line.
void append_gco_char(std::string& text, int c);

// Turns the len characters of s into GCO character codes in t's last sub-text and in the
// sub-texts it appends (one per change of attribute, line, compartment or score). a, b,
// d, e are the caller's height, width, inter-character and line spacing; font, density
// and slant (degrees) stand in for codes given without a value. 0, or -1 (t unchanged)
// for a block without a sub-text or a null string with a positive length.
int parse_gdt_text_codes(gco::Gco_char_block2* t, const char* s, int len, int font, int density, double slant,
                         double a, double b, double d, double e);
