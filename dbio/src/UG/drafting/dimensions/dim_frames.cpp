/*
 * Rebuilds the frame markers of boxed dimension or label text from the frame lines drawn around
 * it. adjust_dim_frames and adjust_label_frames work on a copy of the source, handed out through
 * *copy, and keep their lists, row positions and template frame in one frame_work. The drawn lines
 * give row boundaries and separators; separators are sorted into rows, and a walk over the texts
 * then matches text positions to separators and writes the line indexes into the frames. The order
 * is fixed: boundaries first, then the first separator, then the rows, then the walk. A return of
 * 99 means the work was given up, possibly with a partly changed copy already handed out.
 */
#include "dbio/src/UG/drafting/dimensions/dim_frames.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/run_log.h"
#include "gco/block.h"
#include "gco/vector_algebra.h"

namespace {

constexpr int kValue = 1;
constexpr int kPrefix = 4;
constexpr int kSuffix = 5;

// Value, prefix and suffix types are disjoint sets, so the else-if chains over them do not depend
// on their order. A type in none of them lands in no list.
bool prefix_group(int t) { return t == 4 || t == 6 || t == 9; }
bool suffix_group(int t) { return t == 5 || t == 7 || t == 10; }
bool gdt_char(int c) { return c >= 150 && c <= 165; }

void trace(const char* fmt, ...) CAD_PRINTF(1, 2);
void trace(const char* fmt, ...) {
  if (!ug_diagnostics_on()) return;
  char buf[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  // Passed as an argument and not as the format, so a percent sign in the finished message is not
  // read as a conversion.
  progress_debug("%s", buf);
}

// An index out of range gives null, and callers rely on it: they pass i - 1 for the first text,
// and -1 for a list entry to be skipped.
gco::Gco_char_block2* text_at(const gco::dimension2* d, int i) {
  if (!d || !d->text || i < 0 || i >= d->ntext) return nullptr;
  return d->text[i];
}

// Gives 0 for a null text, a missing array or a negative count, so loops bounded by it need no
// check of their own on the text.
int nstxt_of(const gco::Gco_char_block2* t) { return t && t->stxt ? std::max(t->nstxt, 0) : 0; }

gco::stxt* stxt_at(const gco::Gco_char_block2* t, int j) {
  if (j < 0 || j >= nstxt_of(t)) return nullptr;
  return t->stxt[j];
}

int nchars_of(const gco::stxt* s) {
  return s && s->string && s->string->gco_chars ? std::max(s->string->nchars, 0) : 0;
}

int frame_graphics(const gco::dim2_frame* f) { return f ? f->ngraphics : 0; }

void free_frame(gco::dim2_frame** f) {
  if (!*f) return;
  delete[] (*f)->graphics;
  delete *f;
  *f = nullptr;
}

// Sets the marker of f: n entries, all g.
void set_marker(gco::dim2_frame* f, int n, int g) {
  if (!f) return;
  // The new array is allocated before the old one is freed, so a failed allocation leaves the
  // former marker and its count in place.
  auto* list = new (std::nothrow) int32_t[n];
  if (!list) return;
  for (int k = 0; k < n; ++k) list[k] = g;
  delete[] f->graphics;
  f->graphics = list;
  f->ngraphics = n;
}

// A copy of f with the marker (n, g); null for a null f.
gco::dim2_frame* marker_copy(const gco::dim2_frame* f, int n, int g) {
  gco::dim2_frame* c = preprocess_dim_frames(f);
  set_marker(c, n, g);
  return c;
}

// Takes ownership of f, which must not be the frame already in the slot, since that one is freed
// first. A null f just clears the slot.
void replace_frame(gco::dim2_frame** slot, gco::dim2_frame* f) {
  free_frame(slot);
  *slot = f;
}

// line_coord tells text lines apart and along_coord gives the place within a line. Mode 'y' (angle
// 0) reads y for the line and x along it; mode 'x' swaps the two.
double line_coord(const gco::stxt* s, char mode) { return mode == 'x' ? s->origin.x : s->origin.y; }
double along_coord(const gco::stxt* s, char mode) { return mode == 'x' ? s->origin.y : s->origin.x; }

// The same type 4 and sub_type 0 that frame_box_pass asks of dim_graphics_extent; the two have to
// agree, or box and rows would come from different lines.
bool is_frame_line(const gco::graphics* g) { return g && g->type == 4 && g->sub_type == 0; }

// Mode axis from the base angle of text[0]; 0 when none applies.
char mode_axis(const gco::dimension2* d) {
  const gco::Gco_char_block2* t = text_at(d, 0);
  if (!t) return 0;
  const double a = t->params.base_angle;
  // The angle is in radians, and only 0 and a quarter turn are accepted, each within 1e-5. Any
  // other angle, a half turn included, yields 0, and the adjust functions then return without
  // making a copy.
  if (std::fabs(a) < 1e-5) return 'y';
  if (std::fabs(a - 1.570796) < 1e-5) return 'x';
  return 0;
}

void make_template(frame_work* w, const gco::dim2_frame* f) {
  // Copied before the old template is freed, so f may be the current template and a failed copy
  // keeps what was there. The marker (1, 0) is a placeholder that users of the template overwrite.
  gco::dim2_frame* t = marker_copy(f, 1, 0);
  if (!t) return;
  free_frame(&w->tmpl);
  w->tmpl = t;
}

bool blank_text(const gco::Gco_char_block2* t) {
  for (int j = 0; j < nstxt_of(t); ++j) {
    const gco::stxt* s = t->stxt[j];
    for (int c = 0; c < nchars_of(s); ++c)
      if (s->string->gco_chars[c] != 32) return false;
  }
  return true;
}

// Removes every space of s; true when none is left.
bool strip_spaces(gco::stxt* s) {
  // Compacts in place: k trails c, so no character is overwritten before it is read. With the
  // characters A, space, B, space, n is 4 and k ends at 2; the buffer keeps its size and only
  // nchars drops.
  const int n = nchars_of(s);
  int k = 0;
  for (int c = 0; c < n; ++c)
    if (s->string->gco_chars[c] != 32) s->string->gco_chars[k++] = s->string->gco_chars[c];
  if (s && s->string && s->string->gco_chars) s->string->nchars = k;
  return k == 0;
}

// j must be a valid index. The pointers behind it move down one and the vacated last slot is
// nulled, so no entry is pointed to twice. Loops that remove entries must look at j again instead
// of stepping on.
void remove_stxt(gco::Gco_char_block2* t, int j) {
  free_dim2_stxt(&t->stxt[j]);
  for (int k = j; k + 1 < t->nstxt; ++k) t->stxt[k] = t->stxt[k + 1];
  t->stxt[t->nstxt - 1] = nullptr;
  --t->nstxt;
}

// Values closer than 0.001 count as the same, and the first one seen is kept. This makes the size
// of the list usable as a count of text lines or boundaries.
void add_unique(std::vector<double>* v, double c) {
  for (double e : *v)
    if (std::fabs(c - e) < 0.001) return;
  v->push_back(c);
}

// Band k with frame_pos[k] < c < frame_pos[k + 1] whose row differs from row; -1 when none.
int other_band(const frame_work* w, double c, int row) {
  // Bands count up with the coordinate while rows count down: with frame_pos {0, 10, 20}, c = 15
  // lies in band 1, which is row 0, and c = 5 in band 0, which is row 1. A coordinate exactly on a
  // boundary is in no band. frame_pos must be sorted.
  const int n = static_cast<int>(w->frame_pos.size());
  for (int k = 0; k + 1 < n; ++k)
    if (w->frame_pos[k] < c && c < w->frame_pos[k + 1] && n - 2 - k != row) return k;
  return -1;
}

bool in_some_band(const frame_work* w, double c) { return other_band(w, c, -1) >= 0; }

int sep1_graphic(const frame_work* w) {
  // sep1 is an index into seps and has to be translated here, whereas sep2 already holds the index
  // of the graphic.
  return w->sep1 >= 0 && w->sep1 < static_cast<int>(w->seps.size()) ? w->seps[w->sep1].graphic
                                                                      : -1;
}

// Advances the current row to the band of line coordinate c; on each pass mark() writes
// the row marker. Returns true when the row moved.
template <typename Mark>
bool advance_row(frame_work* w, double c, int* row, Mark mark) {
  // Rows only go forward. With frame_pos {0, 10, 20}, row 0 and c = 5, mark(0) is called, the row
  // becomes 1, and the loop stops because 1 is the last row. Texts must therefore come in row
  // order: a coordinate in a row already passed would carry the row on to the last one. The pass
  // count bounds the loop.
  const int last = static_cast<int>(w->frame_pos.size()) - 2;
  bool moved = false;
  for (size_t pass = 0; pass < w->frame_pos.size(); ++pass) {
    if (*row >= last) break;
    if (other_band(w, c, *row) < 0) break;
    mark(*row);
    moved = true;
    ++*row;
  }
  return moved;
}

// A row's entries are sorted by position, so the last one is the separator furthest along. A row
// without entries falls back to the first separator.
int last_entry_graphic(const frame_work* w, int row) {
  if (row >= 0 && row < static_cast<int>(w->rows.size()) && !w->rows[row].empty())
    return w->rows[row].back().graphic;
  return sep1_graphic(w);
}

// The first unused entry of row that lies at most width in front of along; null if none.
frame_row_entry* cell_entry(frame_work* w, int row, double along, double width) {
  if (row < 0 || row >= static_cast<int>(w->rows.size())) return nullptr;
  // An entry at 12 matches a text at 12.5 if the text is at least 0.5 wide, but not a text at
  // 11.9, which starts before it. Used entries are passed over, so one separator marks one place.
  for (frame_row_entry& e : w->rows[row]) {
    const double d = along - e.pos;
    if (!e.used && d >= 0.0 && d <= width) return &e;
  }
  return nullptr;
}

// An estimate from character count times character width; it serves as the search distance in
// cell_entry. s must not be null.
double stxt_width(const gco::stxt* s) { return nchars_of(s) * s->params.width; }

// Counts the framed prefix and suffix texts as they stand now, so it has to run after
// frame_box_pass, which may free frames.
void text_lists(frame_work* w) {
  w->value.clear();
  w->prefix.clear();
  w->suffix.clear();
  w->gdt.clear();
  w->npref_frame = w->nsuff_frame = 0;
  for (int i = 0; i < w->d->ntext; ++i) {
    const gco::Gco_char_block2* t = text_at(w->d, i);
    if (!t) continue;
    for (int j = 0; j < nstxt_of(t); ++j)
      for (int c = 0; c < nchars_of(t->stxt[j]); ++c)
        if (gdt_char(t->stxt[j]->string->gco_chars[c])) w->gdt.push_back(i);
    if (t->text_type == kValue) {
      w->value.push_back(i);
    } else if (prefix_group(t->text_type)) {
      w->prefix.push_back(i);
      if (t->frame) ++w->npref_frame;
    } else if (suffix_group(t->text_type)) {
      w->suffix.push_back(i);
      if (t->frame) ++w->nsuff_frame;
    }
  }
}

int first_framed_text(const gco::dimension2* d) {
  for (int i = 0; d && i < d->ntext; ++i)
    if (const gco::Gco_char_block2* t = text_at(d, i); t && t->frame) return i;
  return -1;
}

// Runs without a template, so it adds no frames: it frees those of texts outside the box and
// records the range of texts inside. *framed therefore ends at 0 or at minus the number of frames
// freed.
void frame_box_pass(frame_work* w, bool* has_box, double box[4], frame_text_range* all,
                    int* framed) {
  *has_box = dim_graphics_extent(w->d, &box[0], &box[1], &box[2], &box[3], 4, 0) == 0;
  if (!*has_box) return;
  std::vector<int> list;
  for (int i = 0; i < w->d->ntext; ++i) list.push_back(i);
  int inside = 0;
  assign_frames_in_box(w->d, nullptr, list, box[0], box[1], box[2], box[3], framed, &inside,
                       all, "all");
}

// Value texts: V, the last one, the first one with a text frame.
void value_marks(const frame_work* w, int* v, int* last, int* first_framed) {
  *v = *last = *first_framed = -1;
  for (int i = 0; i < w->d->ntext; ++i) {
    const gco::Gco_char_block2* t = text_at(w->d, i);
    if (!t || t->text_type != kValue) continue;
    if (*v < 0) *v = i;
    *last = i;
    if (*first_framed < 0 && t->frame) *first_framed = i;
  }
}

// Removes blank value texts, last to first; true when any was removed.
bool remove_blank_values(frame_work* w) {
  bool any = false;
  // Going from the end keeps the indexes still to be visited valid when a removal closes the gap.
  for (int i = w->d->ntext - 1; i >= 0; --i) {
    const gco::Gco_char_block2* t = text_at(w->d, i);
    if (!t || t->text_type != kValue || !blank_text(t)) continue;
    trace("<DEBUG> - removing text[%d]\n", i);
    if (remove_dim2_text(w->d, i) == 0) any = true;
  }
  return any;
}

// GD&T list and V from the texts as they are; with standin, an empty list gets one entry.
void label_gdt_list(frame_work* w, bool standin) {
  w->gdt.clear();
  int last;
  int framed;
  value_marks(w, &w->v, &last, &framed);
  for (int i = 0; i < w->d->ntext; ++i) {
    const gco::Gco_char_block2* t = text_at(w->d, i);
    for (int j = 0; j < nstxt_of(t); ++j)
      for (int c = 0; c < nchars_of(t->stxt[j]); ++c)
        if (gdt_char(t->stxt[j]->string->gco_chars[c])) w->gdt.push_back(i);
  }
  if (standin && w->gdt.empty()) w->gdt.push_back(framed >= 0 ? framed : w->v >= 0 ? w->v : 0);
}

// Frame kind by text lines against frame positions; false when they do not fit.
bool label_kind(frame_work* w, int nv, int* kind, int* nframe_lines) {
  const int nf = static_cast<int>(w->frame_pos.size());
  // Normally n text lines need n + 1 boundaries: 3 lines fit 4 positions. Three lines over 3
  // positions, that is two rows, are taken as kind 2. On a mismatch the outputs keep their values,
  // so the caller can change the texts and try again.
  if (nf == nv + 1) {
    *kind = 1;
    *nframe_lines = nv;
  } else if (nf == 3 && nv == 3) {
    *kind = 2;
    *nframe_lines = 2;
  } else {
    return false;
  }
  w->kind = *kind;
  return true;
}

void set_font_range(frame_work* w, int font) {
  if (font == -1) font = 1;
  int first = -1;
  int last = -1;
  for (int i = 0; i < w->d->ntext; ++i) {
    const gco::Gco_char_block2* t = text_at(w->d, i);
    if (!t) continue;
    bool framed = t->frame != nullptr;
    for (int j = 0; !framed && j < nstxt_of(t); ++j) framed = t->stxt[j] && t->stxt[j]->frame;
    if (!framed) continue;
    if (first < 0) first = i;
    last = i;
  }
  // Covers the whole stretch from the first to the last framed text, including unframed texts in
  // between. With no framed text, first stays -1 and nothing is changed.
  for (int i = first; first >= 0 && i <= last; ++i) {
    gco::Gco_char_block2* t = text_at(w->d, i);
    for (int j = 0; j < nstxt_of(t); ++j)
      if (t->stxt[j] && t->stxt[j]->params.font_id != font) t->stxt[j]->params.font_id = font;
  }
}

}  // namespace

// Only the template is owned here; the working copy d belongs to the caller through *copy.
frame_work::~frame_work() { free_frame(&tmpl); }

// Joins the end points of the matching lines into one box. Returns 0 when a line was found, else 1
// with a box of zeros.
int dim_graphics_extent(const gco::dimension2* d, double* min_x, double* min_y, double* max_x,
                        double* max_y, int type, int sub_type) {
  bool found = false;
  for (int g = 0; d && d->graphics && g < d->ngraphics; ++g) {
    const gco::graphics* e = d->graphics[g];
    if (!e || e->type != type || e->sub_type != sub_type) continue;
    const gco::graphics_line& l = e->dim_graphics.dim_line;
    const double lx = std::min(l.start.x, l.end.x), hx = std::max(l.start.x, l.end.x);
    const double ly = std::min(l.start.y, l.end.y), hy = std::max(l.start.y, l.end.y);
    if (!found) {
      *min_x = lx, *min_y = ly, *max_x = hx, *max_y = hy;
      found = true;
      continue;
    }
    *min_x = std::min(*min_x, lx);
    *min_y = std::min(*min_y, ly);
    *max_x = std::max(*max_x, hx);
    *max_y = std::max(*max_y, hy);
  }
  if (found) return 0;
  *min_x = *min_y = *max_x = *max_y = 0.0;
  return 1;
}

// Makes a deep copy, so the caller owns both the frame and its marker array. If only the array
// cannot be allocated, the frame is still returned, with a marker count of 0.
gco::dim2_frame* preprocess_dim_frames(const gco::dim2_frame* f) {
  if (!f) return nullptr;
  auto* c = new (std::nothrow) gco::dim2_frame;
  if (!c) {
    progress_error("Error from malloc (frame_copy)\n");
    print_gco_error(GCO_ERR_BAD_TYPE, "preprocess_dim_frames");
    return nullptr;
  }
  *c = *f;
  // The struct assignment copied the source's pointer; without this reset an early return would
  // leave two frames owning one array.
  c->graphics = nullptr;
  if (f->ngraphics <= 0) return c;
  c->graphics = new (std::nothrow) int32_t[f->ngraphics];
  if (!c->graphics) {
    progress_error("Error from malloc (frame->graphics)\n");
    print_gco_error(GCO_ERR_BAD_TYPE, "preprocess_dim_frames");
    c->ngraphics = 0;
    return c;
  }
  for (int k = 0; k < f->ngraphics; ++k) c->graphics[k] = f->graphics ? f->graphics[k] : 0;
  return c;
}

int assign_frames_in_box(gco::dimension2* d, const gco::dim2_frame* tmpl,
                         const std::vector<int>& list, double min_x, double min_y, double max_x,
                         double max_y, int* framed, int* inside, frame_text_range* range,
                         const char* group) {
  // One piece of text inside the box is enough to keep or give a frame, and a text with no piece
  // inside loses its frame. *framed is adjusted with each change, so a caller that passes in the
  // present number of framed texts gets the new number back.
  for (int t : list) {
    gco::Gco_char_block2* text = text_at(d, t);
    if (t < 0 || !text) continue;
    // Judged by the marker count, so a frame with no entries counts as missing and is replaced
    // below.
    const bool had = frame_graphics(text->frame) != 0;
    bool any = false;
    for (int j = 0; j < nstxt_of(text); ++j) {
      const gco::stxt* s = text->stxt[j];
      if (!s || s->origin.x < min_x || s->origin.x > max_x || s->origin.y < min_y ||
          s->origin.y > max_y)
        continue;
      trace("<DEBUG> - %s text[%d], stxt[%d] is within frame\n", group, t, j);
      // first_text is set once and last_text on every hit, so the list must be in ascending order
      // for the range to be right. first_stxt belongs to first_text and last_stxt to last_text,
      // not to the texts between them.
      if (range->first_text == -1) {
        range->first_text = t;
        range->first_stxt = j;
      }
      range->last_text = t;
      range->last_stxt = j;
      any = true;
    }
    if (any) {
      *inside = 1;
      if (!had && tmpl) {
        if (gco::dim2_frame* c = preprocess_dim_frames(tmpl)) {
          replace_frame(&text->frame, c);
          ++*framed;
          trace("<DEBUG> - adding frame to %s text[%d]\n", group, t);
        }
      }
    } else {
      trace("<DEBUG> - %s text[%d] is outside frame\n", group, t);
      if (had) {
        free_frame(&text->frame);
        --*framed;
      }
    }
  }
  return 0;
}

// Collects distinct line coordinates, so several texts on one line count once and pos->size() is
// the number of text lines. The list is cleared first; an unknown group leaves it empty.
int find_text_pos(const gco::dimension2* d, char mode, std::vector<double>* pos,
                  const char* group) {
  pos->clear();
  const std::string g = group ? group : "";
  for (int i = 0; d && i < d->ntext; ++i) {
    const gco::Gco_char_block2* t = text_at(d, i);
    if (!t) continue;
    const bool in = g == "value"    ? t->text_type == kValue
                    : g == "before" ? prefix_group(t->text_type)
                    : g == "after"  ? suffix_group(t->text_type)
                                    : false;
    if (!in) continue;
    for (int j = 0; j < nstxt_of(t); ++j)
      if (t->stxt[j]) add_unique(pos, line_coord(t->stxt[j], mode));
  }
  return 0;
}

int find_frame_pos(frame_work* w) {
  const char m = w->mode;
  for (int g = 0; w->d->graphics && g < w->d->ngraphics; ++g) {
    gco::graphics* e = w->d->graphics[g];
    if (!is_frame_line(e)) continue;
    gco::graphics_line& l = e->dim_graphics.dim_line;
    double& s = m == 'x' ? l.start.x : l.start.y;
    double& t = m == 'x' ? l.end.x : l.end.y;
    // Swaps within the working copy's own line, so start holds the lower coordinate from here on.
    // build_sep_rows reads start to find the row a separator begins in.
    if (s > t) std::swap(s, t);
    const double lo = s, hi = t;
    const double a = m == 'x' ? l.start.y : l.start.x;
    const double b = m == 'x' ? l.end.y : l.end.x;
    w->cross_min = std::min(w->cross_min, std::min(a, b));
    w->cross_max = std::max(w->cross_max, std::max(a, b));
    // Both ends at the same place along the text mean a line that crosses it, a separator. The
    // other frame lines only add to the boundaries and the cross range.
    if (std::fabs(a - b) < 1e-4) {
      w->seps.push_back({g, a, hi - lo, false});
      w->max_sep_len = std::max(w->max_sep_len, hi - lo);
      w->min_sep_len = std::min(w->min_sep_len, hi - lo);
    }
    add_unique(&w->frame_pos, lo);
    add_unique(&w->frame_pos, hi);
  }
  // other_band and build_sep_rows take neighbouring entries as the two edges of a band, which
  // needs ascending order.
  if (!w->frame_pos.empty())
    util_sort_doubles(w->frame_pos.data(), static_cast<int>(w->frame_pos.size()));
  return 0;
}

void squeeze_gdt_text(frame_work* w, int text) {
  gco::Gco_char_block2* t = text_at(w->d, text);
  if (!t) return;
  int total = 0;
  for (int j = 0; j < nstxt_of(t); ++j) total += nchars_of(t->stxt[j]);
  // With at most one character there is nothing to squeeze, and a lone space is kept.
  if (total <= 1) return;
  trace("<DEBUG> - No. of chars in gdt text[%d] = %d\n", text, total);
  for (int j = 0; j < nstxt_of(t);) {
    if (t->stxt[j] && strip_spaces(t->stxt[j])) {
      trace("<DEBUG> - no chars now in text[%d], stxt[%d]\n", text, j);
      remove_stxt(t, j);
      // j stays, because the next piece has just moved into this slot.
      continue;
    }
    ++j;
  }
  total = 0;
  for (int j = 0; j < nstxt_of(t); ++j) total += nchars_of(t->stxt[j]);
  if (total > 1)
    progress_warn("Warning - No. of chars in gdt text[%d] after space removal = %d\n", text,
                  total);
}

int choose_first_separators(frame_work* w) {
  const bool two_lengths = std::fabs(w->max_sep_len - w->min_sep_len) > 0.001;
  w->sep1 = -1;
  for (size_t k = 0; k < w->seps.size(); ++k) {
    const frame_separator& s = w->seps[k];
    // The first separator has to lie at the near edge of the frame. When separators differ in
    // length it must also be one of the longest, which rules out the shorter ones of single rows
    // at the same edge.
    if (std::fabs(s.pos - w->cross_min) > 0.001) continue;
    if (two_lengths && std::fabs(s.len - w->max_sep_len) > 0.001) {
      trace("<DEBUG> - Warning - 1st separator is not max height - continue\n");
      continue;
    }
    w->sep1 = static_cast<int>(k);
    w->sep1_pos = s.pos;
    w->sep1_len = s.len;
    break;
  }
  if (w->sep1 < 0) {
    progress_warn("Warning - unable to determine 1st frame separator\n");
    return 99;
  }
  // For kind 2 the first other separator as long as sep1 closes the leading cell. Both are marked
  // used, which keeps them out of the rows; their indexes are written directly by the insert
  // functions.
  if (w->kind == 2) {
    for (size_t k = 0; k < w->seps.size(); ++k) {
      if (static_cast<int>(k) == w->sep1 || std::fabs(w->seps[k].len - w->sep1_len) > 0.001)
        continue;
      w->sep2 = w->seps[k].graphic;
      w->seps[w->sep1].used = true;
      w->seps[k].used = true;
      break;
    }
  }
  return 0;
}

// Needs the sorted frame_pos and the results of choose_first_separators, whose position and used
// flags decide what is left out.
void build_sep_rows(frame_work* w) {
  const int nf = static_cast<int>(w->frame_pos.size());
  w->rows.assign(nf > 1 ? nf - 1 : 0, {});
  for (size_t k = 0; k < w->seps.size(); ++k) {
    const frame_separator& s = w->seps[k];
    if (s.used) continue;
    if (std::fabs(s.pos - w->sep1_pos) <= 1e-4) {
      trace("<DEBUG> - skipping sep %d\n", static_cast<int>(k));
      continue;
    }
    const gco::graphics_line& l = w->d->graphics[s.graphic]->dim_graphics.dim_line;
    const double c = w->mode == 'x' ? l.start.x : l.start.y;
    // A separator goes to the row whose lower edge it starts at. With frame_pos {0, 10, 20}, one
    // starting at 10 gets b = 1 and row 0, and one starting at 0 gets row 1, even if it reaches up
    // to 20.
    for (int b = nf - 2; b >= 0; --b) {
      if (std::fabs(w->frame_pos[b] - c) >= 0.001) continue;
      std::vector<frame_row_entry>& row = w->rows[nf - 2 - b];
      // Inserting before the first larger position keeps the row sorted, as cell_entry and
      // last_entry_graphic expect.
      auto at = std::find_if(row.begin(), row.end(),
                             [&](const frame_row_entry& e) { return e.pos > s.pos; });
      row.insert(at, frame_row_entry{s.pos, s.graphic, false});
    }
  }
  for (auto& row : w->rows)
    for (frame_row_entry& e : row)
      if (std::fabs(e.pos - w->sep1_pos) <= 0.001) e.used = true;
}

// Walks the texts in order while the current row follows their line coordinate. A row change is
// marked on the text before it, a cell separator on the piece of text behind it. Returns the last
// text of the range used last, or -1 if there was none, for complete_frame.
int insert_frame_seps(frame_work* w, int first_framed) {
  const gco::dim2_frame* f_frame = text_at(w->d, first_framed) ? w->d->text[first_framed]->frame
                                                               : nullptr;
  int row = 0;
  bool row_started = false;
  frame_text_range range;
  for (int i = 0; i < w->d->ntext; ++i) {
    gco::Gco_char_block2* t = text_at(w->d, i);
    if (!t) continue;
    if (prefix_group(t->text_type)) {
      // A group without framed texts is skipped whole. Texts of neither group keep the range set
      // by the group text before them.
      if (w->npref_frame == 0) continue;
      range = w->pref_range;
    } else if (suffix_group(t->text_type)) {
      if (w->nsuff_frame == 0) continue;
      range = w->suff_range;
    }
    if (i < range.first_text) continue;
    if (i == range.first_text) {
      row = 0;
      if (!t->frame) {
        progress_warn("Warning - need a frame at 1st frame val\n");
        t->frame = preprocess_dim_frames(f_frame);
      }
    }
    for (int j = 0; j < nstxt_of(t); ++j) {
      gco::stxt* s = t->stxt[j];
      if (!s) continue;
      const double L = line_coord(s, w->mode);
      const double A = along_coord(s, w->mode);
      // Text outside the rows, or exactly on a boundary, must not move the row or use up a
      // separator.
      if (!in_some_band(w, L)) continue;
      // In kind 2 the first text sits in the cell between the two long separators: its first piece
      // gets sep1 and the text's own frame gets sep2. The row walk is skipped, since that cell is
      // not tied to one row.
      if (w->kind == 2 && i == range.first_text) {
        if (j == range.first_stxt) {
          trace("<DEBUG> - inserting sep into txt[%d], stxt[%d]\n", i, j);
          if (t->frame) replace_frame(&s->frame, marker_copy(t->frame, 1, sep1_graphic(w)));
        } else if (j == t->nstxt - 1) {
          set_marker(t->frame, 1, w->sep2);
        }
        continue;
      }
      row_started = false;
      const bool moved = advance_row(w, L, &row, [&](int cur) {
        // At the first piece the row break falls between two texts, so the previous text gets the
        // two-entry row marker. Further on it falls inside this text, and the piece itself gets a
        // single entry with the first separator.
        if (j == 0) {
          gco::Gco_char_block2* prev = text_at(w->d, i - 1);
          if (!prev) return;
          if (!prev->frame) {
            trace("<DEBUG> - No frame on text[%d]\n", i - 1);
            prev->frame = preprocess_dim_frames(w->tmpl);
          }
          set_marker(prev->frame, 2, last_entry_graphic(w, cur));
        } else {
          if (!s->frame) s->frame = preprocess_dim_frames(w->tmpl);
          set_marker(s->frame, 1, sep1_graphic(w));
        }
      });
      if (moved) row_started = true;
      if (frame_row_entry* e = cell_entry(w, row, A, stxt_width(s))) {
        // When a row has just begun with this text, the marker on the previous text already stands
        // for the break, so the entry is only used up.
        if (row_started && j == 0) {
          row_started = false;
        } else {
          if (!s->frame) s->frame = marker_copy(w->tmpl, 1, e->graphic);
          // The separator now hangs on the piece, so the frame of the whole text is dropped. This
          // can leave the last text without one, which complete_frame makes good.
          if (t->frame) {
            trace("<DEBUG> - freeing text[%d]->frame\n", i);
            free_frame(&t->frame);
          }
        }
        e->used = true;
      }
    }
  }
  return range.first_text >= 0 ? range.last_text : -1;
}

// Like insert_frame_seps, but for value texts alone and starting at V. The row can change only at
// the first piece of a later text, so a row is expected to begin with a new text.
void insert_frame_seps_label(frame_work* w) {
  int row = 0;
  bool row_started = false;
  for (int i = 0; i < w->d->ntext; ++i) {
    gco::Gco_char_block2* t = text_at(w->d, i);
    if (!t || t->text_type != kValue) continue;
    if (i == w->v) {
      row = 0;
      if (!t->frame) {
        progress_warn("Warning - need a frame at 1st text val\n");
        t->frame = preprocess_dim_frames(w->tmpl);
      }
    }
    for (int j = 0; j < nstxt_of(t); ++j) {
      gco::stxt* s = t->stxt[j];
      if (!s) continue;
      if (w->kind == 2 && i == w->v) {
        if (j == 0) {
          if (t->frame) replace_frame(&s->frame, marker_copy(t->frame, 1, sep1_graphic(w)));
        } else if (j == t->nstxt - 1) {
          set_marker(t->frame, 1, w->sep2);
        }
        continue;
      }
      if (j == 0 && i > w->v) {
        row_started = false;
        const bool moved = advance_row(w, line_coord(s, w->mode), &row, [&](int cur) {
          // The text before need not be a value text; whichever it is, it receives the row marker,
          // with a frame from the template if it has none.
          gco::Gco_char_block2* prev = text_at(w->d, i - 1);
          if (!prev) return;
          if (!prev->frame) prev->frame = preprocess_dim_frames(w->tmpl);
          set_marker(prev->frame, 2, last_entry_graphic(w, cur));
        });
        if (moved) row_started = true;
      }
      if (frame_row_entry* e = cell_entry(w, row, along_coord(s, w->mode), stxt_width(s))) {
        if (row_started && j == 0) {
          row_started = false;
        } else {
          // An existing frame on the piece is replaced here, whereas insert_frame_seps keeps it.
          replace_frame(&s->frame, marker_copy(w->tmpl, 1, e->graphic));
          free_frame(&t->frame);
        }
        e->used = true;
      }
    }
  }
}

// Closes the frame on its last text with a three-entry marker, against two for a row end and one
// for a cell. A text that still has a frame is left alone, and an index of -1 does nothing.
void complete_frame(frame_work* w, int text) {
  gco::Gco_char_block2* t = text_at(w->d, text);
  if (!t || t->frame) return;
  trace("<DEBUG> - Frame has not been completed\n");
  const frame_row_entry* last = nullptr;
  // Runs through the rows in order without stopping, so last ends on the furthest unused separator
  // of the last row that has one. If none is unused, no frame is added.
  for (const auto& row : w->rows)
    for (const frame_row_entry& e : row)
      if (!e.used) last = &e;
  if (last) t->frame = marker_copy(w->tmpl, 3, last->graphic);
}

void set_frame_font_to_def(frame_work* w) {
  // Opt-in: the variable only has to exist, its value is not looked at.
  if (!std::getenv("QV_SET_FRAME_FONT_TO_DEF")) return;
  const gco::stxt* s = nullptr;
  // The list comes from text_lists, and its indexes still hold because adjust_dim_frames removes
  // pieces of text but no whole texts. If the chosen text has no first piece, the fonts stay as
  // they are.
  if (!w->value.empty()) {
    s = stxt_at(text_at(w->d, w->value[0]), 0);
    if (s) progress_debug("<DEBUG> - Font id at 1st dim text val (%d) is %d\n", w->value[0],
                          s->params.font_id);
  } else {
    s = stxt_at(text_at(w->d, 0), 0);
    if (s) progress_debug("<DEBUG> - Font id set to text[0] font id (%d)\n", s->params.font_id);
  }
  if (s) set_font_range(w, s->params.font_id);
}

void set_frame_font_to_def_label(frame_work* w) {
  if (!std::getenv("QV_SET_FRAME_FONT_TO_DEF")) return;
  if (const gco::stxt* s = stxt_at(text_at(w->d, 0), 0)) set_font_range(w, s->params.font_id);
}

int adjust_dim_frames(const gco::dimension2* src, gco::dimension2** copy, int* kind,
                      int* nframe_lines, int /*frame_lines*/) {
  frame_work w;
  w.mode = mode_axis(src);
  if (!w.mode) return 0;
  gco::dimension2* s = const_cast<gco::dimension2*>(src);
  // Handed out before any step that can fail, so the caller has to deal with *copy on a return of
  // 99 too.
  w.d = *copy = copy_dimension2(&s);
  if (!w.d) return 99;

  double box[4] = {0, 0, 0, 0};
  bool has_box = false;
  frame_text_range all;
  int framed = 0;
  frame_box_pass(&w, &has_box, box, &all, &framed);
  if (has_box)
    progress_debug("<DEBUG> - text within frames from text[%d], stxt[%d] to text[%d], stxt[%d]\n",
                   all.first_text, all.first_stxt, all.last_text, all.last_stxt);

  text_lists(&w);
  int f = first_framed_text(w.d);
  // The template must exist before the group passes below, which give copies of it to texts inside
  // the box that have no frame.
  if (f >= 0) make_template(&w, w.d->text[f]->frame);
  find_frame_pos(&w);
  if (!w.prefix.empty())
    assign_frames_in_box(w.d, w.tmpl, w.prefix, box[0], box[1], box[2], box[3], &w.npref_frame,
                         &w.pref_inside, &w.pref_range, "prefix");
  if (!w.suffix.empty())
    assign_frames_in_box(w.d, w.tmpl, w.suffix, box[0], box[1], box[2], box[3], &w.nsuff_frame,
                         &w.suff_inside, &w.suff_range, "suffix");
  if (!w.pref_inside && !w.suff_inside)
    progress_error("Error - unable to resolve frames into either prefix or suffix text\n");
  if (w.npref_frame != 0 || w.nsuff_frame != 0)
    progress_info("INFO - prefix/suffix text within frame\n");

  // Separators of unequal length mean that some reach over more than one row, which is kind 2 with
  // two frame lines. Otherwise the rows follow from the boundaries: 4 positions give 3 lines.
  if (std::fabs(w.max_sep_len - w.min_sep_len) > 0.001) {
    w.kind = 2;
    *nframe_lines = 2;
  } else {
    w.kind = 1;
    *nframe_lines = static_cast<int>(w.frame_pos.size()) - 1;
  }
  *kind = w.kind;
  if (w.kind == 2)
    for (size_t k = 0; k < w.gdt.size(); ++k) squeeze_gdt_text(&w, w.gdt[k]);
  // Has to come before build_sep_rows, which leaves out the separators chosen here.
  if (choose_first_separators(&w) != 0) return 99;
  build_sep_rows(&w);

  for (int i = 0; i < w.d->ntext; ++i) {
    gco::Gco_char_block2* t = text_at(w.d, i);
    if (!t) continue;
    const frame_text_range* r = nullptr;
    if (prefix_group(t->text_type) && w.npref_frame != 0) r = &w.pref_range;
    if (suffix_group(t->text_type) && w.nsuff_frame != 0) r = &w.suff_range;
    // The range is complete only after the group passes above; texts outside it keep their spaces.
    if (!r || i < r->first_text || i > r->last_text) continue;
    for (int j = 0; j < nstxt_of(t);) {
      if (j >= r->first_stxt && j <= r->last_stxt && t->stxt[j] && strip_spaces(t->stxt[j])) {
        trace("<DEBUG> - removing text[%d]->stxt[%d] - no chars\n", i, j);
        remove_stxt(t, j);
        continue;
      }
      ++j;
    }
  }

  // Looked up again, because the group passes may have framed an earlier text or freed a frame.
  f = first_framed_text(w.d);
  if (!w.tmpl && f >= 0) make_template(&w, w.d->text[f]->frame);
  if (!w.tmpl || f < 0) {
    progress_warn("Warning - no framed text to take the frame from\n");
    return 99;
  }
  // With no group text inside the frame there is no range and nothing to complete.
  const int last = insert_frame_seps(&w, f);
  if (last >= 0) complete_frame(&w, last);
  set_frame_font_to_def(&w);
  return 0;
}

int adjust_label_frames(const gco::dimension2* src, gco::dimension2** copy, int* kind,
                        int* nframe_lines, int /*frame_lines*/) {
  frame_work w;
  w.mode = mode_axis(src);
  if (!w.mode) return 0;
  gco::dimension2* s = const_cast<gco::dimension2*>(src);
  w.d = *copy = copy_dimension2(&s);
  if (!w.d) return 99;
  gco::dimension2* d = w.d;

  double box[4] = {0, 0, 0, 0};
  bool has_box = false;
  frame_text_range all;
  int framed = 0;
  frame_box_pass(&w, &has_box, box, &all, &framed);
  // A nonzero count means that some text outside the box lost its frame. The types are then set by
  // place alone: with values in texts 2 to 4, texts 0 and 1 become prefix and those from 5 on
  // suffix.
  if (framed != 0 && all.first_text >= 0) {
    progress_debug("<DEBUG> - text within frames from text[%d], stxt[%d] to text[%d], stxt[%d]\n",
                   all.first_text, all.first_stxt, all.last_text, all.last_stxt);
    for (int i = 0; i < d->ntext; ++i)
      if (gco::Gco_char_block2* t = text_at(d, i))
        t->text_type = i < all.first_text ? kPrefix : i <= all.last_text ? kValue : kSuffix;
  }

  // Taken from the source, because the box pass may have freed this very frame in the copy.
  const int src_framed = first_framed_text(src);
  if (src_framed >= 0) make_template(&w, src->text[src_framed]->frame);

  int last_prefix = -1;
  label_gdt_list(&w, false);
  for (int i = 0; i < d->ntext; ++i)
    if (const gco::Gco_char_block2* t = text_at(d, i); t && prefix_group(t->text_type))
      last_prefix = i;
  // The later steps need a starting value text, so the last prefix text, or text 0 when there is
  // none, is turned into one.
  if (w.v < 0) {
    w.v = last_prefix >= 0 ? last_prefix : 0;
    if (gco::Gco_char_block2* t = text_at(d, w.v)) {
      t->text_type = kValue;
      trace("<DEBUG> - No VALUE text initially, setting text[%d] to DIM2_TEXT_VALUE\n", w.v);
    }
  }
  for (int g : w.gdt) {
    gco::Gco_char_block2* t = text_at(d, g);
    if (t && t->text_type != kValue) {
      trace("<DEBUG> - changing dim->text[%d] from type '%d' to '%d'\n", g, t->text_type, kValue);
      t->text_type = kValue;
    }
  }

  int last_value = -1;
  int first_framed_value = -1;
  // The type changes above can put a value text before the old V, so the marks are taken again.
  value_marks(&w, &w.v, &last_value, &first_framed_value);
  w.prefix.clear();
  w.suffix.clear();
  for (int i = 0; i < d->ntext; ++i) {
    const gco::Gco_char_block2* t = text_at(d, i);
    if (!t) continue;
    if (prefix_group(t->text_type)) {
      // The -1 for an unframed text makes assign_frames_in_box skip it; its plain index would let
      // the pass give it a frame.
      w.prefix.push_back(t->frame ? i : -1);
      if (t->frame) ++w.npref_frame;
    } else if (suffix_group(t->text_type)) {
      w.suffix.push_back(t->frame ? i : -1);
      if (t->frame) ++w.nsuff_frame;
    }
  }
  if (first_framed_value >= 0) make_template(&w, d->text[first_framed_value]->frame);
  if (w.gdt.empty()) w.gdt.push_back(first_framed_value >= 0 ? first_framed_value
                                     : w.v >= 0               ? w.v
                                                              : 0);

  std::vector<double> text_pos, other;
  find_text_pos(d, w.mode, &text_pos, "value");
  find_text_pos(d, w.mode, &other, "before");
  find_text_pos(d, w.mode, &other, "after");
  find_frame_pos(&w);
  if (!w.prefix.empty() && w.npref_frame != 0)
    assign_frames_in_box(d, w.tmpl, w.prefix, box[0], box[1], box[2], box[3], &w.npref_frame,
                         &w.pref_inside, &w.pref_range, "prefix");
  if (!w.suffix.empty() && w.nsuff_frame != 0)
    assign_frames_in_box(d, w.tmpl, w.suffix, box[0], box[1], box[2], box[3], &w.nsuff_frame,
                         &w.suff_inside, &w.suff_range, "suffix");

  const int nf = static_cast<int>(w.frame_pos.size());
  // Removing blank values shifts the text indexes and may drop a text line, so the line positions,
  // V and the list are all found again.
  if (w.gdt.size() == 1 && std::fabs(w.max_sep_len - w.min_sep_len) > 0.001 && nf >= 3 &&
      w.gdt[0] != w.v && remove_blank_values(&w)) {
    find_text_pos(d, w.mode, &text_pos, "value");
    label_gdt_list(&w, true);
  }

  // The listed text has to lead the value texts, because insert_frame_seps_label treats text V as
  // the leading cell. With V = 2 and g = 4, texts 2 and 3 move to 3 and 4 and the old text 4 goes
  // to 2. Only pointers move, so ownership is unchanged.
  if (w.gdt.size() == 1 && w.gdt[0] > w.v && w.v >= 0 && w.gdt[0] < d->ntext) {
    const int g = w.gdt[0];
    trace("<DEBUG> - moving gdt char at text[%d] to text[%d]\n", g, w.v);
    gco::Gco_char_block2* moved = d->text[g];
    for (int i = g; i > w.v; --i) d->text[i] = d->text[i - 1];
    d->text[w.v] = moved;
    // As the new first value text it must carry a frame. If there is no template either, the
    // source's text 0 provides both.
    if (moved && !moved->frame) {
      if (w.tmpl) {
        moved->frame = preprocess_dim_frames(w.tmpl);
      } else {
        const gco::Gco_char_block2* t0 = text_at(src, 0);
        if (!t0 || !t0->frame) {
          progress_warn("Warning - no framed text to take the frame from\n");
          return 99;
        }
        moved->frame = preprocess_dim_frames(t0->frame);
        make_template(&w, t0->frame);
      }
    }
    w.gdt[0] = w.v;
  }

  if (!text_pos.empty()) util_sort_doubles(text_pos.data(), static_cast<int>(text_pos.size()));
  if (w.npref_frame != 0 || w.nsuff_frame != 0)
    progress_warn("Warning - prefix/suffix text within frame - need to re-assign text type\n");

  // On a misfit two repairs are tried in turn, with the text lines counted again after each: first
  // value texts outside the rows become prefix or suffix, then blank values are removed. If the
  // counts still disagree, the function gives up with 99.
  if (!label_kind(&w, static_cast<int>(text_pos.size()), kind, nframe_lines)) {
    bool retyped = false;
    for (int i = 0; nf >= 2 && i < d->ntext; ++i) {
      gco::Gco_char_block2* t = text_at(d, i);
      const gco::stxt* s0 = stxt_at(t, 0);
      if (!t || t->text_type != kValue || !s0) continue;
      const double c = line_coord(s0, w.mode);
      // A text exactly on the outer boundary counts as outside, in line with the strict test in
      // other_band.
      if (c > w.frame_pos.front() && c < w.frame_pos.back()) continue;
      t->text_type = i < w.v ? kPrefix : kSuffix;
      retyped = true;
    }
    bool fits = false;
    if (retyped) {
      find_text_pos(d, w.mode, &text_pos, "value");
      fits = label_kind(&w, static_cast<int>(text_pos.size()), kind, nframe_lines);
    }
    if (!fits && remove_blank_values(&w)) {
      find_text_pos(d, w.mode, &text_pos, "value");
      label_gdt_list(&w, true);
      fits = label_kind(&w, static_cast<int>(text_pos.size()), kind, nframe_lines);
    }
    if (!fits) {
      progress_warn("Warning - num frame lines vs num lines of text inconsistent\n");
      return 99;
    }
  }

  if (w.kind == 2 && !w.gdt.empty()) squeeze_gdt_text(&w, w.gdt[0]);
  if (choose_first_separators(&w) != 0) return 99;
  build_sep_rows(&w);

  // Moves, type changes and removals above may have changed the indexes; V and last_value must be
  // current for the two calls that follow.
  value_marks(&w, &w.v, &last_value, &first_framed_value);
  if (!w.tmpl && first_framed_value >= 0) make_template(&w, d->text[first_framed_value]->frame);
  if (!w.tmpl) {
    progress_warn("Warning - no framed text to take the frame from\n");
    return 99;
  }
  insert_frame_seps_label(&w);
  complete_frame(&w, last_value);
  set_frame_font_to_def_label(&w);
  return 0;
}
