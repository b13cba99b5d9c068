// Look-ups in the built-in code tables.
#include "dbio/src/UG/drafting/notes/code_tables.h"

namespace {

// The character codes of a REZUR Chinese font, in order: 1-255 less the ten that the
// fonts keep for control and syntax characters.
constexpr int kSkipped[] = {10, 13, 32, 34, 36, 39, 60, 64, 91, 128};
constexpr int kCodesPerFont = 245;
// The last 19 characters of GB 2312 (0x776C-0x777E) lie in font 127 at these codes.
constexpr int kTailCodes[19] = {129, 130, 131, 132, 133, 134, 135, 136, 137, 139,
                                140, 142, 143, 144, 145, 146, 147, 148, 149};
constexpr int kTailFirstCell = 80 * 94 + (0x6C - 0x21);

int code_position(int code) {
  if (code < 1 || code > 255) return -1;
  int pos = code - 1;
  for (int s : kSkipped) {
    if (code == s) return -1;
    if (s < code) --pos;
  }
  return pos;
}

}  // namespace

int sjis_unicode_of(int lead, int trail) {
  lead &= 0xFF;
  trail &= 0xFF;
  if (lead == 0) {
    if (trail == 0x5C) return 0x00A5;
    if (trail == 0x7E) return 0x203E;
    if (trail >= 0x20 && trail <= 0x7E) return trail;
    if (trail >= 0xA1 && trail <= 0xDF) return 0xFF61 + (trail - 0xA1);
    return 0;
  }
  if (lead == 0xFA && trail == 0x56) return 0x2032;
  const bool lead_ok = (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEF);
  if (!lead_ok || trail < 0x40 || trail > 0xFC || trail == 0x7F) return 0;
  const int row = (lead - (lead < 0xA0 ? 0x70 : 0xB0)) * 2 - (trail < 0x9F ? 1 : 0) - 0x20;
  const int cell = trail - (trail < 0x9F ? (trail > 0x7F ? 0x20 : 0x1F) : 0x7E) - 0x20;
  if (row < 1 || row > 94 || cell < 1 || cell > 94) return 0;
  return jis_x0208_unicode[(row - 1) * 94 + cell - 1];
}

int rezur_chinese_unicode_of(int font, int code) {
  if (font == 97 && code == 32) return 0x0020;
  if (font == 127)
    for (int k = 0; k < 19; ++k)
      if (kTailCodes[k] == code) return gb2312_unicode[kTailFirstCell + k];
  const int pos = code_position(code);
  if (font < 96 || font > 127 || pos < 0) return 0;
  const int cell = (font - 96) * kCodesPerFont + pos;
  if (cell >= GB_GRID_CELLS || cell >= kTailFirstCell) return 0;
  return gb2312_unicode[cell];
}
