// Collecting the characters that one annotation's sub-texts need from each stroke font.
#include <cstring>
#include <string>

#include "framework/run_log.h"
#include "gco/char_codes.h"
#include "gco/records/dimension2.h"
#include "pmi/stroke/stroke_fonts.h"
#include "pmi/stroke/utf8_text.h"

namespace {

// Keeps one set per font id. The pointer leads into the vector and a later push_back may
// invalidate it, so callers fetch it anew for each sub-text.
font_char_set* find_or_add_set(std::vector<font_char_set>& sets, int font_id) {
  for (font_char_set& s : sets)
    if (s.font_id == font_id) return &s;
  sets.push_back(font_char_set{font_id, {}});
  return &sets.back();
}

// The sub-text's font id; an unknown name is noted and the default font taken.
int sub_text_font(const gco::stxt* s, std::vector<std::string>& unknown_names) {
  int id = get_stroke_font_id(s);
  if (id != -1) return id;
  // The length is bounded by the array, so a name that fills it without a terminator is read
  // correctly.
  std::string name(s->params.font_name, strnlen(s->params.font_name, sizeof s->params.font_name));
  if (name.empty()) name = "No Fontname";
  int known = 0;
  // Each unknown name is listed once, however many sub-texts use it.
  for (const std::string& n : unknown_names) known |= n == name;
  if (!known) unknown_names.push_back(name);
  std::string language;
  get_default_font(&language, &id);
  return id;
}

// The UTF-8 bytes of a font -2 sub-text: up to its NUL within the 4 * nchars bytes.
std::string utf8_bytes(const gco::dim2_string* str) {
  if (!str || !str->gco_chars || str->nchars <= 0) return std::string();
  const char* bytes = reinterpret_cast<const char*>(str->gco_chars);
  return std::string(bytes, strnlen(bytes, 4 * static_cast<size_t>(str->nchars)));
}

// Appends one code per character and keeps duplicates. The text holds no zero byte, as utf8_bytes
// stops at the first.
void add_utf8_codes(const std::string& text, font_char_set* set) {
  size_t p = 0;
  while (p < text.size()) {
    const unsigned char b = static_cast<unsigned char>(text[p]);
    if (b >= 1 && b <= 127) {
      progress_debug("INFO : First byte = %d %c - normal ascii char ?\n", b, b);
      set->codes.push_back(b);
      ++p;
      continue;
    }
    const int n = utf8_sequence_length(b);
    // substr shortens a sequence that runs past the end, which the size test then detects. With a
    // length of 3 and only 2 bytes left, the placeholder is recorded and p moves beyond the end,
    // finishing the loop.
    const std::string seq = text.substr(p, n);
    int code = 0;
    // A sequence cut short by the end of the text has no value.
    if (static_cast<int>(seq.size()) == n &&
        utf8_to_unicode(reinterpret_cast<const unsigned char*>(seq.data()), n, &code) == 0) {
      progress_debug("INFO : unicode value for utf8 %d-char (%s) is %d (%x)\n", n, seq.c_str(), code, code);
    } else {
      progress_info("INFO : No unicode value for utf8 %d-char (%s) in lookup table\n", n, seq.c_str());
      code = unfilled_square_code;
    }
    set->codes.push_back(code);
    // The whole sequence is passed over even when it did not decode, so it yields one placeholder
    // and not one per byte.
    p += n;
  }
}

// Serves both entry points: utf8_form selects the sub-texts with font id -2, or else all the
// others, so a sub-text belongs to exactly one of the two passes. Results are added to what the
// vectors already hold.
int collect_font_chars(const gco::dimension2* d, int utf8_form, std::vector<font_char_set>& sets,
                       std::vector<std::string>& unknown_names) {
  if (!d || !d->text) return 0;
  for (int t = 0; t < d->ntext; ++t) {
    const gco::Gco_char_block2* text = d->text[t];
    progress_debug("INFO : Processing text[%d]\n", t);
    if (!text || !text->stxt) continue;
    for (int i = 0; i < text->nstxt; ++i) {
      const gco::stxt* s = text->stxt[i];
      if (!s || (s->params.font_id == -2) != (utf8_form != 0)) continue;
      progress_debug("INFO :    Processing stxt[%d] of %d\n", i, text->nstxt);
      // This test comes before the font lookup, so a UTF-8 sub-text without characters neither
      // creates a set nor notes a name. In the other pass the lookup comes first and does both.
      if (utf8_form && (!s->string || !s->string->gco_chars)) {
        progress_debug("     : - no text, skipping\n");
        continue;
      }
      const int font_id = sub_text_font(s, unknown_names);
      font_char_set* set = find_or_add_set(sets, font_id);
      if (utf8_form) {
        add_utf8_codes(utf8_bytes(s->string), set);
        continue;
      }
      if (!s->string || !s->string->gco_chars) continue;
      for (int k = 0; k < s->string->nchars; ++k) {
        // The conversion's result is not tested; 0 is what gets recorded if it sets no value.
        int code = 0;
        gco_char_to_unicode(s->string->gco_chars[k], &code);
        progress_debug("INFO : unicode value for gco_char %d is %d (%x)\n", s->string->gco_chars[k], code, code);
        set->codes.push_back(code);
      }
    }
  }
  return 0;
}

}  // namespace

int collect_utf8_font_chars(const gco::dimension2* d, std::vector<font_char_set>& sets,
                            std::vector<std::string>& unknown_names) {
  return collect_font_chars(d, 1, sets, unknown_names);
}

int collect_gco_font_chars(const gco::dimension2* d, std::vector<font_char_set>& sets,
                           std::vector<std::string>& unknown_names) {
  return collect_font_chars(d, 0, sets, unknown_names);
}
