/*
 * Translates GCO character codes into the forms other text systems expect: unicode values,
 * built-in font switches, NX drafting text and hexadecimal code points. Each conversion passes
 * plain characters through or escapes them, then looks the specials up in a table of its own and
 * falls back to a fixed answer when no row matches. The conversions are independent of one another
 * and share only small helpers. They differ in how they read a negative code, so check that before
 * passing a signed char.
 */
#include "gco/char_codes.h"

#include <cstdio>
#include <cstring>

#include "framework/options.h"
#include "framework/run_log.h"

namespace {

// The remainder of a negative number is negative in C++, hence the added 256 and second remainder:
// -126 gives 130, and 386 gives 130 too.
int byte_of(int code) { return ((code % 256) + 256) % 256; }

struct unicode_row {
  int code;
  int unicode;
};

// The specials of the drafting systems: degree, diameter, plus-minus, the GD&T
// characteristics and the circled modifiers; the U+F0xx values are the private-use
// glyphs of the stroke fonts.
const unicode_row kUnicodeRows[] = {
    {130, 176},   {131, 8960},  {132, 177},   {133, 61634}, {135, 61601}, {136, 61621},
    {137, 61633}, {139, 61605}, {140, 61602}, {142, 126},   {143, 61636}, {144, 61635},
    {145, 61526}, {147, 40},    {148, 41},    {150, 61655}, {151, 9188},  {152, 9189},
    {153, 9675},  {154, 9005},  {155, 8978},  {156, 8979},  {157, 8736},  {158, 9162},
    {159, 11005}, {160, 8982},  {161, 9678},  {162, 9007},  {163, 8599},  {164, 9008},
    {166, 88},    {167, 9410},  {168, 9416},  {169, 9409},  {170, 9413},  {171, 8853},
    {172, 8854},  {173, 61525}, {174, 9417},  {175, 9403},  {176, 9402},  {188, 9418},
    {189, 63401}, {191, 9400},  {192, 9404},  {193, 9411},  {194, 9421},  {195, 9398},
    {196, 916},
};

// The text is copied with strcpy into the caller's buffer. The longest row, 145, has ten
// characters plus the terminator, so it needs 11 bytes; a longer row would require larger buffers
// at the callers.
struct escape_row {
  int code;
  const char* text;
};

// Built-in font switches: "\x01".."\x09" are the font numbers of '<' 'F' n '>'.
const escape_row kEscapeRows[] = {
    {130, "<F\x01>`"},  {131, "<F\x01>|"},  {132, "<F\x01>\\"}, {133, "<F\x09>w"},
    {134, "<F\x08>c"},  {135, "<F\x09>q"},  {136, "<F\x08>|"},  {137, "<F\x09>v"},
    {138, "<F\x08>d"},  {139, "<F\x09>x"},  {143, "<F\x09>y"},  {144, "<F\x09>z"},
    {145, "<F\x08>s<F\x08>r"},              {149, "<F\x08>e"},  {150, "<F\x09>o"},
    {151, "<F\x09>u"},  {152, "<F\x09>c"},  {153, "<F\x09>e"},  {154, "<F\x09>g"},
    {155, "<F\x09>k"},  {156, "<F\x09>d"},  {157, "<F\x09>a"},  {158, "<F\x09>b"},
    {159, "<F\x09>f"},  {160, "<F\x09>j"},  {161, "<F\x09>r"},  {162, "<F\x09>i"},
    {163, "<F\x09>h"},  {164, "<F\x09>t"},  {165, "<F\x06>D"},  {167, "<c><F\x09>M"},
    {168, "<c><F\x09>S"},                   {169, "<c><F\x09>L"},
    {170, "<c><F\x09>P"},                   {173, "<F\x09><s>S"},
    {174, "<c><F\x09>T"},                   {175, "<c><F\x09>F"},
    {176, "<c><F\x09>E"},                   {187, "(c)"},
    {188, "<c><F\x09>U"},
};

}  // namespace

int gco_char_to_unicode(int code, int* unicode) {
  const int c = byte_of(code);
  int value = 9633;
  if (c >= 33 && c <= 126) {
    value = c;
  } else {
    // Codes outside 33-126 that have no row keep the square set above; 32 is one of them.
    for (const unicode_row& row : kUnicodeRows)
      if (row.code == c) value = row.unicode;
  }
  *unicode = value;
  return 0;
}

int unicodeToGcoChar(int code_point, int* code) {
  int value = 150;
  if (code_point >= 32 && code_point <= 126) {
    value = code_point;
  } else {
    // Rows that map to plain characters work in one direction only: code 166 gives 88, but 88 was
    // already returned as itself above and never comes back as 166.
    for (const unicode_row& row : kUnicodeRows)
      if (row.unicode > 126 && row.unicode == code_point) {
        value = row.code;
        break;
      }
  }
  *code = value;
  return 0;
}

int gco_char_to_font_escape(int code, char* text) {
  const int c = byte_of(code);
  if (c == 10 || (c >= 32 && c <= 127)) {
    // The vertical bar is the one plain character that is replaced, by an exclamation mark.
    text[0] = c == 124 ? '!' : static_cast<char>(c);
    text[1] = '\0';
    return 0;
  }
  for (const escape_row& row : kEscapeRows) {
    if (row.code == c) {
      std::strcpy(text, row.text);
      return 0;
    }
  }
  std::strcpy(text, "?");
  // A code inside 128-188 without a row counts as known though it is drawn as a question mark: 140
  // returns 0, while 200 returns -1 with the same text.
  return c >= 128 && c <= 188 ? 0 : -1;
}

int count_control_chars(const char* text) {
  if (!text) return 0;
  int count = 0;
  bool inside = false;
  // Brackets toggle the state and are counted themselves, so "<c>A" gives 3. A group still open at
  // the end of the text counts up to that end.
  for (const char* p = text; *p; ++p) {
    if (*p == '<') {
      if (inside) {
        progress_debug("<DIM> - Warning - Nested control chars in text string '%s'\n", text);
        return 0;
      }
      inside = true;
      ++count;
    } else if (*p == '>') {
      if (!inside) {
        progress_debug("<DIM> - Warning - Nested control chars in text string '%s'\n", text);
        return 0;
      }
      inside = false;
      ++count;
    } else if (inside) {
      ++count;
    }
  }
  return count;
}

char ug_substitute_char = '$';

namespace {

// The status is returned to the caller unchanged, so a row decides by itself whether its text
// counts as a true NX form.
struct ug_text_row {
  int code;
  const char* text;
  int status;
};

// The symbols below 177 with their NX forms; -1 where NX has no symbol and a look-alike
// character stands in.
const ug_text_row kUgTextRows[] = {
    {128, "C", -1},        {129, "$", -1},         {130, "<$s>", 0},       {131, "<O>", 0},
    {132, "<$t>", 0},      {133, "<#c>", 0},       {134, "<=", -1},        {135, "<%CLINE>", 0},
    {136, "u", -1},        {137, "<#b>", 0},       {138, "=>", -1},        {139, "<#d>", 0},
    {140, "O", -1},        {141, ".", -1},         {142, "~", -1},         {143, "<#e>", 0},
    {144, "<#g>", 0},      {145, "<#h>", 0},       {146, "<J>", 0},        {147, "<(>", 0},
    {148, "<)>", 0},       {150, "<#f>", 0},       {164, "<&15>", 0},      {165, "<&14>", 0},
    {166, "X", -1},        {167, "<M>", 0},        {168, "<S>", 0},        {169, "<E>", 0},
    {170, "<P>", 0},       {171, "<%PLUS>", 0},    {172, "<%MINUS>", 0},   {173, "<&S>", 0},
    {174, "<&T>", 0},      {175, "<&F>", 0},       {176, "<&E>", 0},
};

// Reads the global at each call, so a changed substitute takes effect at once. The -1 lets callers
// return this result directly.
int ug_substitute(char* out) {
  out[0] = ug_substitute_char;
  out[1] = '\0';
  return -1;
}

int ug_byte(int code, char* out) {
  out[0] = static_cast<char>(code);
  out[1] = '\0';
  return 0;
}

}  // namespace

int gco_char_to_ug_text(int code, char* out) {
  // Negative codes end here too, so a special read from a signed char must be turned into its byte
  // first: -126 gives the substitute, 130 gives the degree symbol.
  if (code < 32) return ug_substitute(out);
  // These three must be tested before the plain range below, which would otherwise write them
  // unescaped.
  if (code == 36) return std::strcpy(out, "$$"), 0;
  if (code == 60) return std::strcpy(out, "$<"), 0;
  if (code == 62) return std::strcpy(out, "$>"), 0;
  if (code <= 127) return ug_byte(code, out);
  // The number follows from the code: 151 gives "<&1>" and 163 gives "<&13>". Codes 164 and 165
  // break the sequence, with 15 and 14, and therefore have table rows.
  if (code >= 151 && code <= 163) {
    std::snprintf(out, 9, "<&%d>", code - 150);
    return 0;
  }
  if (code >= 177 && code <= 199) return ug_byte(code, out);
  if (code == 200) return std::strcpy(out, "<+>"), 0;
  if (code >= 201 && code <= 254) return read_options.kwq ? ug_byte(code, out) : ug_substitute(out);
  for (const ug_text_row& row : kUgTextRows) {
    if (row.code == code) {
      // The longest texts, such as "<%MINUS>", have eight characters and fill the 9-byte buffer
      // exactly with their terminator.
      std::strcpy(out, row.text);
      return row.status;
    }
  }
  return ug_substitute(out);  // 149, 255 and above
}

namespace {

// These values are separate from those in kUnicodeRows: code 133 is 2335 here but 61634, a
// private-use glyph, there. Changing one table does not change the other.
struct unicode_hex_row {
  int code;
  const char* hex;
};

// The NX text symbols as ISO 10303-21 code points.
const unicode_hex_row kUnicodeHexRows[] = {
    {130, "00B0"}, {131, "2300"}, {132, "00B1"}, {133, "2335"}, {135, "2104"}, {137, "2334"},
    {139, "21A7"}, {140, "03A9"}, {143, "2332"}, {144, "2333"}, {145, "2194"}, {150, "25A1"},
    {151, "23E4"}, {152, "23E5"}, {153, "25CB"}, {154, "232D"}, {155, "2312"}, {156, "2313"},
    {157, "2220"}, {158, "23CA"}, {159, "2AFD"}, {160, "2316"}, {161, "25CE"}, {162, "232F"},
    {163, "2197"}, {164, "2330"}, {166, "2A09"}, {167, "24C2"}, {168, "24C8"}, {169, "24C1"},
    {170, "24C5"}, {174, "24C9"}, {175, "24BB"}, {176, "24BA"}, {200, "2223"},
};

}  // namespace

int gco_char_to_unicode_hex(int code, char hex[5]) {
  hex[0] = '\0';
  // One added 256 covers the signed char range: -126 becomes 130 and yields "00B0". Anything still
  // outside 130-200 is rejected next.
  const int c = code < 0 ? code + 256 : code;
  if (c < 130 || c > 200) return 0;
  for (const unicode_hex_row& row : kUnicodeHexRows) {
    if (row.code == c) {
      // Five bytes are the four digits and the terminator, so every row must hold exactly four
      // digits.
      std::memcpy(hex, row.hex, 5);
      return 1;
    }
  }
  return 0;
}
