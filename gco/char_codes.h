#pragma once
// GCO character codes above 127 (the drafting specials: degree, diameter, GD&T symbols)
// and how the stroke fonts and the JT PMI text reach them. Codes are taken modulo 256, so
// a code read from a signed char (-128..-1) names the same character as its byte.

// [out] unicode: the 16-bit unicode value of the GCO code; 33-126 are themselves, the
// specials their table values, every other code (the blank and control codes included)
// the unfilled square 9633. Returns 0.
int gco_char_to_unicode(int code, int* unicode);

// [out] code: the GCO character code of a unicode code point, the inverse of
// gco_char_to_unicode for its table values above 126: 32-126 stay as they are, every other
// code point gives 150. Returns 0.
int unicodeToGcoChar(int code_point, int* code);

// [out] text: the built-in stroke font text of the GCO code, NUL-terminated, in a buffer
// of at least 12 bytes. In it '<' 'F' n '>' (n the byte 1..9) switches the next character
// to built-in font n, "<c>" circles the next character and "<s>S" draws the framed S T
// symbol. Returns 0 for a known code (also for those drawn as "?"), -1 for one with no
// text (control codes other than line feed, 189-255; text "?").
int gco_char_to_font_escape(int code, char* text);

// Characters of text that belong to control groups "<...>", brackets included. A '<'
// inside a group or a '>' outside one stops the walk with the debug warning "<DIM> -
// Warning - Nested control chars in text string '...'" and gives 0. A null text gives 0.
int count_control_chars(const char* text);

// The character NX drafting text gets for a code it cannot show; process-wide, '$' until
// the NX writer sets it at its start from QV_DEFAULT_CHAR.
extern char ug_substitute_char;

// [out] out: the NX drafting text of the GCO code, NUL-terminated, in a buffer of at least
// 9 bytes: '$', '<' and '>' escaped with '$', the symbols as NX control sequences, 177-200
// as themselves (200 the separator "<+>"), 201-254 as their byte in KWQ mode
// (read_options.kwq). Returns 0 for a code with an NX form, -1 when the substitute
// character or a look-alike letter was written. Codes are taken as they are (no modulo).
int gco_char_to_ug_text(int code, char* out);

// [out] hex: the four upper-case hexadecimal digits of the unicode code point of the GCO
// special character (130-200, or the same byte read as a signed char, -126..-56) and a
// terminator (5 bytes). 1 mapped, 0 not (146, 165, 173 and every code not in the table;
// hex is then an empty string).
int gco_char_to_unicode_hex(int code, char hex[5]);
