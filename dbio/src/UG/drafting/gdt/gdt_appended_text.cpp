/*
 * Finds the frame row among an annotation's texts, then hands the texts that lie clearly above or
 * below it to NX as appended text of the frame. The search fixes a reference height and a
 * tolerance, and a second pass over the same texts measures each against them, so the frame row
 * itself and texts beside it drop out.
 */
#include "dbio/src/UG/drafting/gdt/gdt_appended_text.h"

#include <cmath>
#include <new>
#include <string>

#include "framework/run_log.h"
#include "gco/char_codes.h"
#include "platform/nxopen/uf_drafting.h"

namespace {

// The sub-text that starts with a characteristic symbol, or null.
const gco::stxt* frame_cell(const gco::Gco_char_block2* t) {
  for (int k = 0; t && t->stxt && k < t->nstxt; ++k) {
    const gco::stxt* s = t->stxt[k];
    if (s && s->string && s->string->gco_chars && s->string->nchars > 0 &&
        s->string->gco_chars[0] >= 150 && s->string->gco_chars[0] <= 165)
      return s;
  }
  return nullptr;
}

std::string nx_text_of(const gco::Gco_char_block2* t) {
  std::string out;
  for (int k = 0; t->stxt && k < t->nstxt; ++k) {
    const gco::stxt* s = t->stxt[k];
    if (!s || !s->string || !s->string->gco_chars) continue;
    for (int i = 0; i < s->string->nchars; ++i) {
      char piece[16] = "";
      gco_char_to_ug_text(s->string->gco_chars[i], piece);
      out += piece;
    }
  }
  return out;
}

}  // namespace

int set_gdt_appended_text_ug(const gco::dimension2* annotation, tag_t fcf) {
  if (!annotation || !annotation->text) return -1;
  const gco::Gco_char_block2* row = nullptr;
  const gco::stxt* cell = nullptr;
  for (int i = 0; i < annotation->ntext && !cell; ++i) {
    row = annotation->text[i];
    cell = frame_cell(row);
  }
  if (!cell) return -1;
  const double reference = row->origin[1];
  const double tolerance = cell->params.height;
  try {
    for (int i = 0; i < annotation->ntext; ++i) {
      const gco::Gco_char_block2* t = annotation->text[i];
      if (!t || !(std::fabs(t->origin[1] - reference) > tolerance)) continue;
      std::string text = nx_text_of(t);
      // An empty text would replace an appended text made before at that side.
      if (text.empty()) continue;
      // The larger y is the higher text: with the frame at y 50 and a symbol height of 5, a text
      // at 40 gives 1, one at 60 gives 0, and one at 53 never gets here.
      const int location = reference > t->origin[1] ? 1 : 0;
      char* lines[1] = {text.data()};
      // A refusal by NX is only logged; the remaining texts are still tried and the result stays
      // 0.
      if (const int s = UF_GDT_set_appended_text(fcf, location, 1, lines))
        progress_error("Error %d trying to append text to fcf %d\n", s, static_cast<int>(fcf));
    }
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return 0;
}
