/*
 * Gives the length of a UTF-8 sequence from its lead byte and turns a sequence of that length into
 * a 16-bit code, without testing the continuation bytes.
 */
#include "pmi/stroke/utf8_text.h"

#include <cstdio>

#include "framework/options.h"
#include "framework/run_log.h"

int utf8_sequence_length(unsigned char lead_byte) {
  if (lead_byte >= 0x01 && lead_byte <= 0x7F) return 1;
  if (lead_byte >= 0xE0 && lead_byte <= 0xEF) return 3;
  const int as_signed = static_cast<signed char>(lead_byte);
  if (write_options.stroke_debug)
    std::printf("INFO : First byte = %d %d (Outside 3-byte range)\n", as_signed, as_signed + 256);
  if (lead_byte >= 0xC0 && lead_byte <= 0xDF) return 2;
  if (lead_byte >= 0xF0 && lead_byte <= 0xF7) return 4;
  if (lead_byte >= 0x80 && lead_byte <= 0xBF) {
    if (write_options.stroke_debug) std::printf("INFO : assuming ascii (1-byte) special char\n");
    return 1;
  }
  if (lead_byte >= 0xF8) {
    progress_error("Error - Invalid 1st byte in UTF8 sequence\n");
    return 3;
  }
  return 1;  // the zero byte ends a string; callers never size it
}

int utf8_to_unicode(const unsigned char* b, int n, int* code) {
  int value = 0;
  switch (n) {
    case 1: value = b[0]; break;
    case 2: value = (b[0] - 0xC0) * 64 + (b[1] - 0x80); break;
    // Each continuation byte adds six bits: E2 82 AC gives 2 * 4096 + 2 * 64 + 44 = 8364.
    case 3: value = (b[0] - 0xE0) * 4096 + (b[1] - 0x80) * 64 + (b[2] - 0x80); break;
    // The lead byte only affects bits above the sixteenth, so it is left out: F0 9F 98 80 gives
    // 128512, cut to 62976.
    case 4: value = ((b[1] - 0x80) * 4096 + (b[2] - 0x80) * 64 + (b[3] - 0x80)) & 0xFFFF; break;
    default:
      progress_error("Error - Invalid nbyte value %d for UTF8 to unicode conversion\n", n);
      // *code is left as it was.
      return -1;
  }
  if (write_options.stroke_debug) std::printf(" Unicode out = %d %x\n", value, value);
  *code = value;
  return 0;
}
