/*
 * Turns two kinds of NX drafting object met in drawing views into data for the read. A Kanji note
 * becomes a finished record at once: its code list is cut into groups, each row/cell code becomes
 * a byte pair, and each group becomes one line of text. A pattern instance is only noted down, in
 * a list that lives as long as the program, so that its part can be read in a later step.
 */
#include "dbio/src/UG/RD_UG/drawings/ug_kanji_patterns.h"

#include <cstdio>
#include <cstring>

#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf.h"

// Two rows share one first byte: an odd row takes the lower part of the second-byte range and an
// even row the upper part. First bytes jump from 159 to 224 after row 62, and the second bytes of
// odd rows skip 127. Row 16, cell 1 gives j1 = 48 and j2 = 33, so the bytes are 24 + 112 = 136 and
// 33 + 126 = 159.
void kuten_to_sjis(int* row, int* cell) {
  const int r = *row;
  const int j1 = r + 32, j2 = *cell + 32;
  const int first = (j1 + 1) / 2 + (j1 <= 94 ? 112 : 176);
  int second = 0;
  if (r % 2 == 0) second = j2 + 126;
  else second = j2 >= 96 ? j2 + 32 : j2 + 31;
  *row = first;
  *cell = second;
}

// {2, 1601, 1602, 1, 1603, 0} gives {1601, 1602} and {1603}. The 700 limit is tested at a group's
// count only, so a group that starts below it is still taken whole.
std::vector<std::vector<int>> kanji_code_groups(const int* codes, int n_codes) {
  constexpr int kEnd = 700;
  std::vector<std::vector<int>> groups;
  int p = 0;
  while (codes && p < n_codes && p < kEnd) {
    const int n = codes[p];
    if (n <= 0 || n > n_codes - p - 1) break;
    groups.emplace_back(codes + p + 1, codes + p + 1 + n);
    p += n + 1;
  }
  return groups;
}

int RD_kanji_note_UG(tag_t note, int colour, gco_slot* slot) {
  if (!slot || slot->record) return -1;
  // Zero filled, so a query that writes nothing leaves a count of 0 and thus no groups.
  std::vector<int> codes(NXK_KANJI_CODES, 0);
  int density = 0;
  double scale = 0, angle = 0, origin[3] = {0, 0, 0}, unused = 0, height = 0, width = 0, gap = 0;
  uf5506(note, codes.data(), &density, &scale, &angle, origin, &unused, &height, &width, &gap);
  const std::vector<std::vector<int>> groups = kanji_code_groups(codes.data(), NXK_KANJI_CODES);

  gco::dimension2* d = create_dimension2(0);
  gco::Gco_char_block2* t = d ? create_dim2_char_block(0) : nullptr;
  // Until the append succeeds the text does not belong to d, so both are freed here; later
  // failures free only d.
  if (!t || append_dim2_text(d, t) != 0) {
    if (t) free_dim2_texts(&t);
    if (d) free_dimension2(&d);
    return -1;
  }
  d->dim_type = 9;
  d->sub_type = -1;
  t->text_type = 0;
  t->origin[0] = origin[0];
  t->origin[1] = origin[1] + 0.25 * height;
  t->origin[2] = origin[2];
  t->params = {'l', 'b', 'l', 'n', 'n', 'l', angle};
  t->orientation_relative_to = 2;
  t->text_orientation = 1;

  gco::stxt* first = create_dim2_text(0);
  bool ok = first != nullptr;
  if (ok) {
    gco::stxt_params& p = first->params;
    // Height and width must be set before the spacings, which divide by them. With scale 1, height
    // 5 and gap 1 the stored height is 4 and the line spacing 1.25 / 4 + 1.25 = 1.5625.
    p.height = scale * height / 1.25;
    p.slant = 0;
    p.width = scale * width / 1.25;
    p.line_spacing = gap * 1.25 / p.height + 1.25;
    p.inter_char_spacing = gap * 1.25 / p.width + 1.25;
    p.colour = colour > 0 ? colour : 65280;
    p.font_id = -1;
    std::snprintf(p.font_name, sizeof p.font_name, "KANJ");
    p.text_density = density >= 1 && density <= 3 ? density : 1;
    p.text_width = 0.0;
  }
  // Every further line copies the first line's parameters.
  std::vector<gco::stxt*> lines;
  for (size_t g = 0; ok && g < groups.size(); ++g) {
    gco::stxt* s = g == 0 ? first : copy_dim2_text(first);
    if (!s) {
      ok = false;
      break;
    }
    lines.push_back(s);
    s->nline = static_cast<int>(g) + 1;
    std::vector<int32_t> bytes;
    for (int code : groups[g]) {
      // A code packs the pair in decimal: 1601 is row 16, cell 1.
      int row = code / 100, cell = code % 100;
      kuten_to_sjis(&row, &cell);
      bytes.push_back(row);
      bytes.push_back(cell);
    }
    ok = set_stxt_codes(s, static_cast<int>(bytes.size()), bytes.data()) == 0;
  }
  if (first && (groups.empty() || lines.empty())) free_dim2_stxt(&first);
  // The text owns the lines appended; the rest are freed here on a failure.
  size_t owned = 0;
  while (ok && owned < lines.size()) {
    ok = append_dim2_stxt(t, lines[owned]) == 0;
    if (ok) ++owned;
  }
  if (!ok) {
    // Lines from `owned` on were not taken by the text, including the one whose append failed;
    // those before it go with d.
    for (size_t i = owned; i < lines.size(); ++i) free_dim2_stxt(&lines[i]);
    free_dimension2(&d);
    return -1;
  }
  t->nlines = t->nstxt;
  slot->record = d;
  return 0;
}

std::vector<pattern_record>& ug_drafting_patterns() {
  static std::vector<pattern_record> list;
  return list;
}

namespace {
void copy_bounded(char* to, size_t size, const char* from) {
  std::snprintf(to, size, "%s", from ? from : "");
}
}  // namespace

int RD_drafting_pattern_UG(tag_t pattern, const char* view_name, tag_t view, tag_t drawing, int units_code) {
  char name[NXK_TEXT_BUFSIZE] = "", part_name[NXK_PART_NAME_BUFSIZE] = "";
  int view_dep = 0, layer = 0, status = 0;
  double params[13] = {};
  const int st = uc5822(pattern, name, part_name, &view_dep, &layer, &status, params);
  if (st != 0) {
    progress_error("Error %d trying to obtain pattern information tag= %d\n", st, static_cast<int>(pattern));
    ug_read_state.error_flag = 1;
    return st;
  }
  if (nx_read_options.rddim_diags) {
    progress_debug("Pattern name = %s\n", name);
    progress_debug("Pattern part = %s\n", part_name);
    progress_debug("View Dep     = %d\n", view_dep);
    progress_debug("Layer        = %d\n", layer);
    progress_debug("Status       = %d\n", status);
    progress_debug("Pattern Orientation = %f %f %f \n", params[0], params[1], params[2]);
    progress_debug("                    = %f %f %f \n", params[3], params[4], params[5]);
    progress_debug("                    = %f %f %f \n", params[6], params[7], params[8]);
    progress_debug("Pattern Origin      = %f %f %f \n", params[9], params[10], params[11]);
    progress_debug("Pattern Scale       = %f \n", params[12]);
  }
  pattern_record r;
  copy_bounded(r.name, sizeof r.name, name);
  r.part_name = part_name;
  r.view_dep = view_dep;
  r.status = status;
  // The query returns one flat array: 0-8 the matrix, 9-11 the origin, 12 the scale.
  std::memcpy(r.orientation, params, sizeof r.orientation);
  std::memcpy(r.origin, params + 9, sizeof r.origin);
  r.scale = params[12];
  r.view = view;
  copy_bounded(r.view_name, sizeof r.view_name, view_name);
  r.drawing = drawing;
  r.units_code = units_code;
  ug_drafting_patterns().push_back(r);
  return 0;
}
