// Notes from GCO text records.
#include "dbio/src/UG/drafting/notes/gco_text_notes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/drafting_prefs.h"
#include "dbio/src/UG/drafting/dimensions/drafting_shared.h"
#include "dbio/src/UG/drafting/notes/note_common.h"
#include "dbio/src/UG/drafting/drawings/ug_drawings.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/char_codes.h"
#include "gco/entity_header.h"
#include "gco/records/text.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf_drafting.h"

namespace {

constexpr int kMaxNoteLines = 100;
constexpr int kTextLimit = 600;
constexpr int kKanjiLimit = 1300;
constexpr int kRowChars = 132;
constexpr int kKanjiLineBytes = 264;
constexpr int kKanjiLines = 50;

int line_count(const gco::text_line& l) { return l.gco_chars && l.nchars > 0 ? l.nchars : 0; }

// The JIS codes (row x 100 + cell) of a Kanji text's lines, from a copy: the record keeps
// its Shift-JIS bytes, so a text written again (a ditto's) converts the same way.
std::vector<std::vector<int>> kanji_lines(const gco::text& t) {
  std::vector<std::vector<int>> out(t.nlines);
  for (int i = 0; i < t.nlines; ++i) {
    const gco::text_line& l = t.string[i];
    const int n = line_count(l);
    out[i].assign(l.gco_chars, l.gco_chars + n);
    for (int k = 0; k + 1 < n; k += 2) sjis_to_kuten(&out[i][k], &out[i][k + 1]);
  }
  return out;
}

// The note of an ordinary chunk: rows of NX text in 133-byte fields.
int ordinary_note(const gco::text& t, int gco_id, int first, int taken, const double origin[3],
                  tag_t* note) {
  change_drafting_text_ug(&t, 88, 45);
  std::vector<char> rows(static_cast<size_t>(taken) * NXK_DRF_NOTE_ROW, '\0');
  for (int r = 0; r < taken; ++r) {
    const int i = first + r;
    const gco::text_line& l = t.string[i];
    int n = line_count(l);
    bool warned = false;
    if (n > kRowChars) {
      progress_warn("Warning : GCO Text %d has > 132 Characters in line %d\n", gco_id, i);
      progress_warn("Line will be shortened\n");
      n = kRowChars;
      warned = true;
    }
    std::string row;
    for (int k = 0; k < n; ++k) {
      char buf[16] = {0};
      gco_char_to_ug_text(l.gco_chars[k], buf);
      // Escapes and symbol tags lengthen a row: it stops before it would pass the field.
      if (row.size() + std::strlen(buf) > static_cast<size_t>(kRowChars)) {
        if (!warned) {
          progress_warn("Warning : GCO Text %d has > 132 Characters in line %d\n", gco_id, i);
          progress_warn("Line will be shortened\n");
        }
        break;
      }
      row += buf;
    }
    std::memcpy(rows.data() + static_cast<size_t>(r) * NXK_DRF_NOTE_ROW, row.data(), row.size());
  }
  // The text's origin holds its first row by the justification; NX places the box.
  double at[3] = {origin[0], origin[1], origin[2]};
  note_origin_for_site_ug(taken, at);
  using row_field = const char[NXK_DRF_NOTE_ROW];
  return uc5540(taken, reinterpret_cast<row_field*>(rows.data()), at, note);
}

// The note of a Kanji chunk from its lines below 50. No code list: no note (*note 0, 0).
int kanji_note(const gco::text& t, const std::vector<std::vector<int>>& lines, int gco_id,
               int first, int taken, int widest, double origin[3], tag_t* note) {
  *note = 0;
  std::vector<int> codes;
  for (int i = first; i < first + taken && i < kKanjiLines; ++i) {
    int n = static_cast<int>(lines[i].size());
    if (n > kKanjiLineBytes) {
      progress_warn("Warning : GCO Kanji Text %d has > 132 Characters in line %d\n", gco_id, i);
      progress_warn("Line will be shortened\n");
      n = kKanjiLineBytes;
    }
    if (n % 2 != 0) {
      progress_warn("Warning : GCO Kanji Text %d has odd number of bytes\n", gco_id);
      progress_warn("Warning : Kanji Text will be truncated \n");
    }
    if (n / 2 == 0) {
      // A count of 0 ends NX's list: an empty line is one ideographic space (row 1, cell 1)
      // so the lines after it are kept.
      codes.insert(codes.end(), {1, 101});
      continue;
    }
    codes.push_back(n / 2);
    for (int k = 0; k + 1 < n; k += 2) codes.push_back(lines[i][k] * 100 + lines[i][k + 1]);
  }
  if (codes.empty()) return 0;
  codes.push_back(0);
  // NX reads the list as the full 1000 ints.
  if (codes.size() < static_cast<size_t>(NXK_KANJI_CODES)) codes.resize(NXK_KANJI_CODES, 0);
  const double h = t.params.height * 1.25;
  const double w = t.params.width * 1.25;
  const double gap = std::max(0.0, (t.params.inter_char_spacing - 1.25) / 1.25 * w);
  const double hj = justification_factor(t.params.justification, 'c', 'r');
  const double vj = justification_factor(t.params.vjustification, 'm', 't');
  origin[0] -= hj * ((widest / 2 - 1) * (w + gap) + w);
  origin[1] -= vj * taken * h;
  return uf5505(codes.data(), t.params.base_angle, origin, h, w, gap, note);
}

}  // namespace

int wr_text_ug(const ug_entity_call& call, tag_t* tag) {
  *tag = 0;
  gco_block* block = call.block;
  const int gco_id = call.gco_id;
  const gco_slot* s = gco_slot_at(block, gco_id);
  const auto* t = s && s->header && s->header->type == GCO_TEXT
                      ? static_cast<const gco::text*>(s->record) : nullptr;
  if (!t) return -1;
  if (!t->string || t->nlines <= 0) {
    progress_warn("Warning : GCO Text %d has 0 Characters - Cannot Process\n", gco_id);
    return 0;
  }
  if (write_options.dim_diags) dump_gco_text(t);
  int scheme = 0, colour = 0;
  const bool has_colour = get_colour_attr(block, gco_id, &scheme, &colour) == 0;
  std::string tag_text;
  const bool has_tag = note_tag_text(block, gco_id, &tag_text);
  const bool kanji = std::strncmp(t->font_name, "KAN", 3) == 0;
  std::vector<std::vector<int>> jis;
  if (kanji) jis = kanji_lines(*t);

  note_wcs wcs;
  if (begin_note_wcs(t->orient, &wcs) != 0) return -1;
  auto fail = [&]() {
    end_note_wcs(&wcs, "NX");
    return -1;
  };
  const bool drawing = s->header->realm == 'd';
  double dx = 0.0, dy = 0.0;
  if (drawing) {
    int drawing_id = -1;
    if (open_entity_drawing_ug(block, gco_id, &drawing_id) != 0) return fail();
    drawing_offset(block, drawing_id, &dx, &dy);
  }

  const int limit = kanji ? kKanjiLimit : kTextLimit;
  const double h = t->params.height, ls = t->params.line_spacing;
  const double pitch = ls * h + (ls - 1.0) * h;
  int made = 0;
  for (int first = 0; first < t->nlines;) {
    int taken = 0, sum = 0, widest = 0;
    for (int i = first; i < t->nlines && taken < kMaxNoteLines; ++i) {
      const int n = line_count(t->string[i]);
      widest = std::max(widest, n);
      if (sum + n > limit) {
        if (kanji) {
          progress_warn("Warning : GCO Kanji Text %d has > 650 Characters\n", gco_id);
          progress_warn("Text will be shortened\n");
        } else {
          progress_warn("Warning : GCO Text %d has > 600 Characters\n", gco_id);
          progress_warn("Text will be subdivided\n");
        }
        break;
      }
      sum += n;
      ++taken;
    }
    // A line over the limit by itself makes a note alone, cut by the row rules.
    if (taken == 0) taken = 1;

    const double offset = first * pitch;
    double origin[3] = {t->origin[0] + offset * std::sin(t->params.base_angle) - dx,
                        t->origin[1] - offset * std::cos(t->params.base_angle) - dy,
                        t->origin[2]};
    tag_t note = 0;
    const int st = kanji ? kanji_note(*t, jis, gco_id, first, taken, widest, origin, &note)
                         : ordinary_note(*t, gco_id, first, taken, origin, &note);
    first += taken;
    if (kanji && st == 0 && note == 0) continue;  // a chunk past line 50 holds no code
    if (st != 0 || note == 0) {
      progress_error(kanji ? "Error : Failure creating GCO Kanji Text %d\n"
                           : "Error : Failure creating GCO Text %d\n",
                     gco_id);
      run_status.write_status = 1;
      return fail();
    }
    ++made;
    *tag = note;
    if (!drawing && make_note_model_ug(note, "NX") != 0) return fail();
    if (has_colour) colour_note_ug(note, scheme, colour);
    name_note_ug(note, tag_text, has_tag, made);
  }
  if (end_note_wcs(&wcs, "NX") != 0) return -1;
  return 0;
}
