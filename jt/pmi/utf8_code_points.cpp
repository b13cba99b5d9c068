/*
 * Turns UTF-8 bytes into a vector of code points, either from a plain string or from one sub-text
 * of a dimension record. The record route checks its indices and pointers, copies the bytes into a
 * bounded string and hands that to the decoder. Both clear their outputs first, so a failed check
 * leaves no old values behind.
 */
#include "jt/pmi/utf8_code_points.h"

#include <cstring>
#include <string>

#include "framework/run_log.h"
#include "pmi/stroke/utf8_text.h"

int decodeUtf8(const char* text, int* count, std::vector<int>& code_points) {
  code_points.clear();
  if (count) *count = 0;
  if (!text) return -1;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  const size_t length = std::strlen(text);
  for (size_t at = 0; at < length;) {
    const int n = utf8_sequence_length(bytes[at]);
    // A length below 1 would stop the loop from advancing, and one past the end would read beyond
    // the text.
    if (n < 1 || at + static_cast<size_t>(n) > length) {
      progress_error("ERROR: UTF-8 text cut short at byte %d\n", static_cast<int>(at));
      if (count) *count = static_cast<int>(code_points.size());
      return -1;
    }
    int code = 0;
    if (utf8_to_unicode(bytes + at, n, &code) != 0) return -1;
    code_points.push_back(code);
    at += static_cast<size_t>(n);
  }
  if (count) *count = static_cast<int>(code_points.size());
  return 0;
}

int getSubTextCodePoints(const gco::dimension2* record, int text_index, int sub_index, int* count,
                         std::vector<int>& code_points) {
  code_points.clear();
  if (count) *count = 0;
  if (!record || text_index < 0 || text_index >= record->ntext || !record->text || !record->text[text_index])
    return -1;
  const gco::Gco_char_block2* t = record->text[text_index];
  if (sub_index < 0 || sub_index >= t->nstxt || !t->stxt || !t->stxt[sub_index]) return -1;
  const gco::stxt* s = t->stxt[sub_index];
  progress_info("INFO :    Processing stxt[%d] of %d\n", sub_index, t->nstxt);
  if (!s->string || s->string->nchars <= 0 || !s->string->gco_chars) {
    progress_info("     : - no text, skipping\n");
    return -1;
  }
  if (s->params.font_id != -2) return 0;
  // The bytes live in the 4 * nchars bytes of the code buffer; a missing NUL ends them.
  const char* buffer = reinterpret_cast<const char*>(s->string->gco_chars);
  // With nchars 3 at most 12 bytes are read, even if no NUL is among them.
  const std::string text(buffer, strnlen(buffer, 4 * static_cast<size_t>(s->string->nchars)));
  // Decoding into a separate vector keeps code_points empty when the text turns out to be broken.
  std::vector<int> decoded;
  if (decodeUtf8(text.c_str(), nullptr, decoded) != 0) return -1;
  for (int c : decoded) {
    if (c == 0x2265 || c == 0x2264) {
      // One sign becomes two entries, so count can exceed the number of decoded characters.
      code_points.push_back(c == 0x2265 ? '>' : '<');
      code_points.push_back('=');
    } else {
      code_points.push_back(c);
    }
  }
  if (count) *count = static_cast<int>(code_points.size());
  return 0;
}
