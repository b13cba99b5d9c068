/*
 * Turns the extra texts around a dimension's value into coded rows for NX. For an associative
 * dimension, associative_text_site_ug fills one table and picks a single site. The plain and
 * framed writers, set_appended_texts_ug and set_framed_appended_texts_ug, collect up to ten rows
 * for each of four groups and hand the used groups to NX in one call. A block's text_type decides
 * its group, so changes of kind and merges have to be done before rows are built. The plain
 * writer's font and preference mark outlive a dimension until they are reset.
 */
#include "dbio/src/UG/drafting/dimensions/appended_texts.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/text_codes.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/char_codes.h"
#include "platform/nxopen/uf_drafting.h"

namespace {

constexpr int kGroupRows = 10;
constexpr const char* kTextIgnored = "Warning TEXT ignored - for associative Dimension\n";

// The plain writer's main font and whether it wrote a dimension's own appended-text
// preferences: settled once per run.
struct plain_writer_state {
  bool font_set = false;
  int main_font = 0;
  bool prefs_written = false;
} plain_state;

// Names the coordinate that changes from one text line to the next: y for level text, x for text
// turned by a quarter, n for any other angle. The match is within 1e-5 of 0 or 1.570796, so a half
// turn or a negative quarter turn also gives n. A dimension without a first text counts as level.
char line_axis(const gco::dimension2* d) {
  if (!d || d->ntext < 1 || !d->text || !d->text[0]) return 'y';
  const double a = d->text[0]->params.base_angle;
  if (std::fabs(a) < 1e-5) return 'y';
  if (std::fabs(a - 1.570796) < 1e-5) return 'x';
  return 'n';
}

double base_angle(const gco::dimension2* d) {
  return d && d->ntext > 0 && d->text && d->text[0] ? d->text[0]->params.base_angle : 0.0;
}

const gco::stxt* first_stxt(const gco::Gco_char_block2* t) {
  return t && t->nstxt > 0 && t->stxt ? t->stxt[0] : nullptr;
}

// The first sub-text of text[0], or of the first block that has one.
const gco::stxt* leading_stxt(const gco::dimension2* d) {
  for (int i = 0; d && i < d->ntext; ++i)
    if (const gco::stxt* s = first_stxt(d->text[i])) return s;
  return nullptr;
}

int nchars(const gco::stxt* s) {
  return s && s->string && s->string->gco_chars ? s->string->nchars : 0;
}

double line_coord(const gco::stxt* s, char axis) { return axis == 'x' ? s->origin.x : s->origin.y; }

// Group of a text kind for the writers: 0 before, 1 after, 2 above, 3 below, else -1.
int group_of(int type) {
  switch (type) {
    case 4: case 6: case 16: return 0;
    case 5: case 7: case 17: return 1;
    case 9: case 19: return 2;
    case 10: case 20: return 3;
    default: return -1;
  }
}

struct tally {
  int before = 0, after = 0, above = 0, below = 0;
  // Kinds 22 and 23 are counted as after texts here, although group_of gives them no group. They
  // therefore influence the site and the preferences, while the plain and framed writers skip
  // them.
  void add(int type) {
    const int g = type == 22 || type == 23 ? 1 : group_of(type);
    if (g == 0) ++before;
    if (g == 1) ++after;
    if (g == 2) ++above;
    if (g == 3) ++below;
  }
  bool any() const { return before + after + above + below > 0; }
};

// F of the appended-text line spacing: 1.5, or the KWQ setting.
double line_space_factor(const char* var) {
  if (read_options.kwq) {
    if (const char* v = std::getenv(var)) {
      const double f = std::atof(v);
      if (ug_diagnostics_on()) progress_debug("<DIM_INFO> - Line Space fac = %f\n", f);
      // A value that does not parse reads as 0 and falls back to 1.5, so the division by this
      // factor in set_appended_mpr never divides by zero.
      if (f != 0.0) return f;
    }
  }
  return 1.5;
}

// Height and character spacing go in unchanged, width as a ratio to height, and line spacing
// divided by f. A text 3.5 high and 2.8 wide gives the ratio 0.8; a line spacing of 1.5 with the
// default factor gives 1.0. A zero height gives the ratio 0.
void set_appended_mpr(double* mpr, const gco::stxt* s, double f) {
  mpr[40] = s->params.height;
  mpr[41] = s->params.height != 0.0 ? s->params.width / s->params.height : 0.0;
  mpr[42] = s->params.inter_char_spacing;
  mpr[43] = s->params.line_spacing / f;
}

// The appended-text preferences from s: the part's defaults (tag 0) or an object's.
void write_appended_prefs(int tag, const gco::stxt* s, const char* factor_var) {
  int mpi[NXK_DRF_MPI] = {};
  double mpr[NXK_DRF_MPR] = {};
  char radius[NXK_DRF_SYMBOL_BUFSIZE + 1] = {};
  char diameter[NXK_DRF_SYMBOL_BUFSIZE + 1] = {};
  const double f = line_space_factor(factor_var);
  int st = tag ? UF_DRF_ask_object_preferences(tag, mpi, mpr, radius, diameter)
               : UF_DRF_ask_preferences(mpi, mpr, radius, diameter);
  // The set call below writes back whole arrays, so it must start from the values just read. After
  // a failed read the arrays could not stand for the current preferences, and nothing is written.
  if (st != 0) {
    report_uf_error("UF_DRF_ask_preferences", st);
    return;
  }
  set_appended_mpr(mpr, s, f);
  st = tag ? UF_DRF_set_object_preferences(tag, mpi, mpr, radius, diameter)
           : UF_DRF_set_preferences(mpi, mpr, radius, diameter);
  if (st != 0) report_uf_error("UF_DRF_set_preferences", st);
}

// Appends text to one row as a one-row table; 0 or the refusal of append_fixed_text_row.
int add(std::string* row, const std::string& text) {
  text_row_table t{*row};
  const int rc = append_fixed_text_row(&t, 1, text, 0);
  // A refused addition leaves the row exactly as it was, so a code string goes in whole or not at
  // all.
  if (rc == 0) *row = t[0];
  return rc;
}

// The sub-text's characters on row; stops at the first refused addition.
void add_chars(std::string* row, const gco::stxt* s) {
  for (int i = 0; i < nchars(s); ++i) {
    char text[16];
    gco_char_to_ug_text(s->string->gco_chars[i], text);
    if (add(row, text) != 0) return;
  }
}

bool ends_with_separator(const std::string& row) {
  return row.size() > 3 && row.compare(row.size() - 3, 3, "<+>") == 0;
}

std::string& row_at(text_row_table* rows, int r) {
  // Growing the table can move its rows. Fetch the reference again after r has changed instead of
  // keeping an older one.
  if (static_cast<int>(rows->size()) <= r) rows->resize(r + 1);
  return (*rows)[r];
}

// The site's warning for a text kind it cannot keep, or null.
const char* site_warning(int type, int site) {
  // Site numbers come from associative_text_site_ug: 1 below, 2 after, 3 above, 4 before, 5 before
  // and after, 6 above and below or before and below. Insert kinds 8 and 18 fit no site. The
  // warning does not stop the text from being written into the table.
  auto at = [site](std::initializer_list<int> s) {
    for (int v : s)
      if (v == site) return true;
    return false;
  };
  switch (type) {
    case 4: case 6:
      return at({4, 5, 6}) ? nullptr : "Warning BEFORE/PREFIX TEXT ignored - for associative Dimension\n";
    case 5: case 7: case 22: case 23:
      return at({2, 5}) ? nullptr : "Warning AFTER/SUFFIX TEXT ignored - for associative Dimension\n";
    case 8: return "Warning INSERT TEXT ignored - for associative Dimension\n";
    case 9: return at({3, 6}) ? nullptr : "Warning ABOVE TEXT ignored - for associative Dimension\n";
    case 10: return at({1, 6}) ? nullptr : "Warning BELOW TEXT ignored - for associative Dimension\n";
    case 16: return at({4, 5}) ? nullptr : "Warning DUAL_BEFORE TEXT ignored -for associative Dimension\n";
    case 17: return at({2, 5}) ? nullptr : "Warning DUAL_AFTER TEXT ignored -for associative Dimension\n";
    case 18: return "Warning DUAL_INSERT TEXT ignored - for associative Dimension\n";
    case 19: return at({3, 6}) ? nullptr : "Warning DUAL_ABOVE TEXT ignored - for associative Dimension\n";
    case 20: return at({1, 6}) ? nullptr : "Warning DUAL_BELOW TEXT ignored - for associative Dimension\n";
    default: return nullptr;
  }
}

// NX entries of the used groups in entry-index order; lines[g] are the group's lines.
void hand_to_nx(int tag, const std::vector<std::vector<std::string>>& lines, const int entry[4],
                int count) {
  if (count <= 0) return;
  std::vector<std::vector<char*>> ptrs(4);
  std::vector<nx_drf_appended_text> out(count);
  for (int g = 0; g < 4; ++g) {
    if (entry[g] < 0 || entry[g] >= count) continue;
    // The entries hold bare pointers into the strings of lines, so lines and ptrs must stay
    // unchanged until the UF call has returned. Entries are numbered in the order in which groups
    // were first used, while location carries the group number itself.
    for (const std::string& l : lines[g]) ptrs[g].push_back(const_cast<char*>(l.c_str()));
    nx_drf_appended_text& e = out[entry[g]];
    e.location = g;
    e.num_lines = static_cast<int>(ptrs[g].size());
    e.text = ptrs[g].data();
  }
  const int st = UF_DRF_set_appended_text(tag, count, out.data());
  if (st != 0) report_uf_error("UF_DRF_set_appended_text", st);
}

bool upper_stacked(const gco::Gco_char_block2* t) {
  const gco::stxt* s = first_stxt(t);
  return s && s->origin_in_use == 2;
}

}  // namespace

// After this the next set_appended_texts_ug takes the main font from its own dimension again and
// writes the preferences once more.
void reset_appended_texts_state() { plain_state = plain_writer_state(); }

// Works in two passes and changes the blocks in place. The first turns prefixes and suffixes that
// lie off the main value's line into above and below texts; the second renumbers the lines of the
// remaining multi-line ones. The result is 1 only when the second pass joined lines, not when a
// kind changed. Text at an odd angle is left alone.
int arrange_appended_texts_dim2(gco::dimension2* dim) {
  if (!dim || dim->ntext < 1 || !dim->text) return 0;
  const char axis = line_axis(dim);
  if (axis == 'n') return 0;
  const gco::stxt* v = nullptr;
  for (int i = 0; i < dim->ntext && !v; ++i)
    if (dim->text[i] && dim->text[i]->text_type == 1 && first_stxt(dim->text[i])) {
      v = first_stxt(dim->text[i]);
      if (ug_diagnostics_on()) {
        double w = v->params.width;
        if (std::getenv("QV_USE_ALL_MAIN_TEXT_WIDTH")) w *= nchars(v);
        progress_debug("<INFO> - main_txt_xycoord (text[%d]) = (%f,%f), width = %f, height = %f\n",
                       i, v->origin.x, v->origin.y, w, v->params.height);
      }
    }
  if (v) {
    const double h = v->params.height, c0 = line_coord(v, axis);
    for (int i = 0; i < dim->ntext; ++i) {
      gco::Gco_char_block2* t = dim->text[i];
      const gco::stxt* s = first_stxt(t);
      // More than one main text height away counts as another line. With height 3 and the value at
      // y 100, a prefix at 104 becomes kind 9, while one at 102 stays a prefix. The distance has
      // no sign: a prefix becomes above text and a suffix below text on either side.
      if (!s || t->nlines == 0 || std::fabs(c0 - line_coord(s, axis)) <= h) continue;
      if (t->text_type == 4 || t->text_type == 6) {
        t->text_type = 9;
        if (ug_diagnostics_on()) progress_debug("<INFO> - Prefix to Above Text mod\n");
      } else if (t->text_type == 5 || t->text_type == 7) {
        t->text_type = 10;
        if (ug_diagnostics_on()) progress_debug("<INFO> - Suffix to Below Text mod\n");
      }
    }
  }
  int result = 0;
  for (int i = 0; i < dim->ntext; ++i) {
    gco::Gco_char_block2* t = dim->text[i];
    if (!t || t->text_type < 4 || t->text_type > 7 || t->nlines < 2 || t->nstxt < 2 || !t->stxt)
      continue;
    for (int m = 1; m < t->nstxt; ++m) {
      const gco::stxt* a = t->stxt[m - 1];
      const gco::stxt* b = t->stxt[m];
      if (!a || !b) continue;
      if (line_coord(a, axis) > line_coord(b, axis)) progress_warn("<DIM_INFO> - Warning - multi-line appended text - check in UG\n");
    }
    int line = 1;
    bool joined = false;
    for (int m = 1; m < t->nstxt; ++m) {
      gco::stxt* s = t->stxt[m];
      const gco::stxt* p = t->stxt[m - 1];
      if (!s || !p || s->nline <= line) continue;
      // A higher line number is kept as a new line only if the coordinate really moved from the
      // previous sub-text. Numbers 1, 2, 3 at y 10, 10, 5 become 1, 1, 2, and nlines drops from 3
      // to 2.
      if (std::fabs(line_coord(s, axis) - line_coord(p, axis)) > 0.001) {
        s->nline = ++line;
      } else {
        s->nline = line;
        joined = true;
      }
    }
    if (joined) {
      int most = 1;
      for (int m = 0; m < t->nstxt; ++m)
        if (t->stxt[m] && t->stxt[m]->nline > most) most = t->stxt[m]->nline;
      if (ug_diagnostics_on())
        progress_debug("<DIAGS> - Text type '%d' - nlines changed from %d to %d\n", t->text_type,
                       t->nlines, most);
      t->nlines = most;
      result = 1;
    }
  }
  return result;
}

// Builds one table for all blocks, whatever their kind, and reports the rows used and the site.
// The return value is 0 even when rows ran out; only the warning tells of dropped text. origin is
// written only if some block has a sub-text, so the caller should set it beforehand.
int associative_text_site_ug(const gco::dimension2* dim, int row_limit, int* rows, int* site,
                             text_row_table* table, double origin[2]) {
  *rows = 0;
  *site = 0;
  if (!dim || !dim->text || dim->ntext < 1) return 0;
  const char axis = line_axis(dim);
  const double a = base_angle(dim);
  const int kwq = read_options.kwq;
  double xl = 0.0, yl = 0.0;
  int main_font = 0;
  if (const gco::stxt* s0 = leading_stxt(dim)) {
    origin[0] = xl = s0->origin.x;
    origin[1] = yl = s0->origin.y;
    main_font = s0->params.font_id;
  }
  if (kwq) main_font = 17;
  tally n;
  bool prefs_set = false;
  for (int i = 0; i < dim->ntext; ++i) {
    const gco::Gco_char_block2* t = dim->text[i];
    if (!t) continue;
    n.add(t->text_type);
    if (!prefs_set && n.any() && first_stxt(t)) {
      // Tag 0 writes the current defaults rather than one object's preferences. The values come
      // from the first block with a sub-text once a before, after, above or below text has been
      // counted.
      write_appended_prefs(0, first_stxt(t), "QVL_LINE_SPACE_FAC");
      prefs_set = true;
    }
  }
  const int A = n.before + n.after, B = n.above + n.below;
  // The pair with more texts wins, and a tie goes to before and after. One before and one below
  // text tie at 1 to 1, and that mix gives site 6. Two above texts and one before text give site
  // 3, so the before text draws a warning.
  if (A < B)
    *site = n.above && n.below ? 6 : n.above ? 3 : 1;
  else if (A > 0)
    *site = n.before ? (n.after ? 5 : n.below ? 6 : 4) : 2;
  else
    *site = 0;
  if (ug_diagnostics_on())
    progress_debug("INFO : before/after/above/below = %d/%d/%d/%d (text_pos = %d)\n", n.before,
                   n.after, n.above, n.below, *site);
  int r = 0, prev_type = -1000;
  for (int i = 0; i < dim->ntext; ++i) {
    const gco::Gco_char_block2* t = dim->text[i];
    if (!t) continue;
    if (const char* w = site_warning(t->text_type, *site)) progress_warn("%s", w);
    if (r < row_limit) {
      row_at(table, r).clear();
      // Neighbouring blocks of the same prefix or suffix kind share a row. After a first kind 4
      // block r is 1; a second one steps back to row 0 and appends there.
      if (prev_type == t->text_type && t->text_type >= 4 && t->text_type <= 7 && r > 0) --r;
    }
    for (int j = 0; j < t->nstxt && t->stxt; ++j) {
      const gco::stxt* s = t->stxt[j];
      if (!s) continue;
      const double step = s->params.height * s->params.line_spacing;
      // A later sub-text without an origin of its own starts a row by itself when the text is
      // level or upright. Others do so only when they have moved by more than one line step from
      // the start of the current row.
      const bool rel = s->origin_in_use == 0 && j > 0;
      bool new_row = false;
      if (axis == 'y') {
        new_row = rel || std::fabs(yl - s->origin.y) > step;
      } else if (axis == 'x') {
        new_row = rel || std::fabs(xl - s->origin.x) > step;
      } else if (yl - s->origin.y != 0.0 && xl - s->origin.x != 0.0) {
        // At a slant, both coordinates must differ before a row can start, and the shift is
        // signed. With a step of 5 and an angle of 30 degrees, a move of 12 towards smaller x
        // gives 12 * 0.5 = 6 and starts a row; the same move the other way does not.
        new_row = rel || (xl - s->origin.x) * std::sin(a) > step;
      }
      if (new_row) {
        xl = s->origin.x;
        yl = s->origin.y;
        // Under KWQ a row that is still empty is used again; otherwise it stays in the table as a
        // blank row.
        if (!kwq || !row_at(table, r).empty()) ++r;
        if (r >= row_limit) {
          progress_warn("%s", kTextIgnored);
          *rows = r;
          return 0;
        }
        origin[0] = s->origin.x;  // only a row really begun moves the origin
        origin[1] = s->origin.y;
        row_at(table, r).clear();
      }
      std::string& row = row_at(table, r);
      const bool limit = kwq && (t->text_type == 22 || t->text_type == 23);
      std::string prefix;
      if (limit)
        limit_text_codes_ug(s, t->text_type, &prefix);
      else
        text_control_codes_ug(s, 1, &prefix);
      add(&row, prefix);
      add_chars(&row, s);
      if (limit)
        add(&row, t->text_type == 22 ? "<H><C>" : "<L><C>");
      else if (s->params.font_id != main_font)
        add(&row, "<C><F>");
    }
    prev_type = t->text_type;
    // Each block ends its row, so the next one starts on a fresh row unless the same-kind rule
    // above steps back. The warning comes as soon as the last row has been used.
    if (++r >= row_limit) {
      progress_warn("%s", kTextIgnored);
      break;
    }
  }
  *rows = r;
  return 0;
}

// Ends whatever is still open, so that a row is complete by itself. The stacked text is closed
// before the frame because it was opened inside it; the other order would cross the two codes. The
// flags are cleared as well, ready for the next row.
void close_text_row_codes(int* frame, int* upper, int* lower, std::string* row) {
  if (*upper || *lower) {
    add(row, ">");
    *upper = *lower = 0;
  }
  if (*frame != UG_FRAME_NONE) {
    add(row, "<+><&90>");
    *frame = UG_FRAME_NONE;
  }
}

// Appends one block to its group's rows and leaves *row one past the last row used, so it serves
// as a row count. st carries the position of the last row start from block to block, also between
// groups. Frames and stacks never cross a block, as both are closed at the end.
int appended_text_rows_ug(char axis, int* row, int row_limit, const gco::Gco_char_block2* block,
                          text_row_table* rows, appended_line_state* st) {
  int& r = *row;
  if (!block || r >= row_limit) return 0;
  const int kwq = read_options.kwq;
  int upper = 0, lower = 0, frame = UG_FRAME_NONE, frame_line = 0;
  for (int j = 0; j < block->nstxt && block->stxt; ++j) {
    const gco::stxt* s = block->stxt[j];
    if (!s) continue;
    // Inside an open stack or frame, a sub-text without its own origin continues the row. Only a
    // move of more than its height breaks the row there.
    const bool inside = upper || lower || (frame != UG_FRAME_NONE && s->frame);
    const bool rel = s->origin_in_use == 0 && j > 0;
    bool new_row = false;
    if (axis == 'y') {
      new_row = (rel && !inside) || std::fabs(st->yl - s->origin.y) > s->params.height;
      if (new_row) st->yl = s->origin.y;
    } else if (axis == 'x') {
      new_row = (rel && !inside) || std::fabs(st->xl - s->origin.x) > s->params.height;
      if (new_row) st->xl = s->origin.x;
    } else {
      const double dx = st->xl - s->origin.x, dy = st->yl - s->origin.y;
      // At a slant, a sub-text stays on the row if the direction from the row start matches the
      // base angle. At 45 degrees, going from (0,0) to (10,10) has slope 1 and stays; going to
      // (10,4) has slope 0.4 and starts a row. The dx test avoids a division by zero.
      new_row = rel || (dx == 0.0 ? dy != 0.0 : std::fabs(dy / dx - std::tan(st->base_angle)) > 1e-4);
      if (new_row) st->xl = s->origin.x, st->yl = s->origin.y;
    }
    if (new_row) {
      close_text_row_codes(&frame, &upper, &lower, &row_at(rows, r));
      if (!kwq || !row_at(rows, r).empty()) ++r;
      if (r >= row_limit) {
        progress_warn("%s", kTextIgnored);
        return 0;
      }
      row_at(rows, r).clear();
    }
    std::string& text = row_at(rows, r);
    if (!upper && !lower) {
      std::string prefix;
      text_control_codes_ug(s, 1, &prefix);
      add(&text, prefix);
    }
    if (s->frame && frame != UG_FRAME_NONE) {
      add(&text, "<+>");
      if (s->nline != frame_line) {
        add(&text, "<&80><+>");
        frame_line = s->nline;
      }
    } else if (s->frame) {
      frame_line = s->nline;
      if (s->frame->type == 0 || s->frame->type == 12) {
        add(&text, "<&70><+>");
        frame = UG_FRAME_SINGLE;
      } else if (s->frame->type == 20) {
        add(&text, "<&60><+>");
        frame = UG_FRAME_COMPOSITE;
      }
    } else if (frame != UG_FRAME_NONE) {
      add(&text, "<+><&90>");
      frame = UG_FRAME_NONE;
    }
    // origin_in_use 2 marks the upper part of a stack and 3 the lower part. Sub-texts a, b, c with
    // 2, 3, 0 give "<Ta!b>c". A 3 without an open upper part starts no stack.
    if (s->origin_in_use == 2 && !upper) {
      add(&text, "<T");
      upper = 1;
    } else if (s->origin_in_use == 3 && upper) {
      add(&text, "!");
      upper = 0;
      lower = 1;
    } else if (upper) {
      add(&text, ">");
      upper = 0;
    } else if (lower) {
      add(&text, ">");
      lower = 0;
    }
    add_chars(&text, s);
    if (s->params.font_id != st->main_font) add(&text, "<C><F>");
  }
  close_text_row_codes(&frame, &upper, &lower, &row_at(rows, r));
  if (++r >= row_limit) progress_warn("%s", kTextIgnored);
  return 0;
}

// Classifies and merges the blocks first, which may change dim->ntext and the order of the blocks,
// so the leading text is looked up only afterwards. The main font comes from the first dimension
// with text in the run and then holds for later ones; under KWQ it is 17.
int set_appended_texts_ug(int dim_tag, gco::dimension2* dim) {
  if (!dim) return 0;
  appended_line_state st;
  char axis = 'y';
  if (dim->ntext > 0 && dim->text) {
    axis = line_axis(dim);
    st.base_angle = base_angle(dim);
    classify_side_texts_dim2(dim);
  }
  const gco::stxt* s0 = leading_stxt(dim);
  if (s0) {
    st.xl = s0->origin.x;
    st.yl = s0->origin.y;
    if (!plain_state.font_set) {
      plain_state.main_font = read_options.kwq ? 17 : s0->params.font_id;
      plain_state.font_set = true;
    }
  }
  st.main_font = plain_state.main_font;
  tally n;
  for (int i = 0; i < dim->ntext; ++i) {
    const gco::Gco_char_block2* t = dim->text[i];
    if (!t) continue;
    n.add(t->text_type);
    if (!plain_state.prefs_written && n.any() && first_stxt(t)) {
      write_appended_prefs(dim_tag, first_stxt(t), "QVL_APP_LINE_SPACE_FAC");
      plain_state.prefs_written = true;
    }
  }
  std::vector<text_row_table> rows(4, text_row_table(kGroupRows));
  int r[4] = {0, 0, 0, 0}, entry[4] = {-1, -1, -1, -1}, count = 0;
  for (int i = 0; i < dim->ntext; ++i) {
    const gco::Gco_char_block2* t = dim->text[i];
    const int g = t ? group_of(t->text_type) : -1;
    if (g < 0) continue;
    const int before = r[g];
    appended_text_rows_ug(axis, &r[g], kGroupRows, t, &rows[g], &st);
    // A group gets its entry only once a block has advanced its row count, so groups without rows
    // are not sent to NX.
    if (r[g] != before && entry[g] < 0) entry[g] = count++;
  }
  std::vector<std::vector<std::string>> lines(4);
  // r[g] is a count here, because appended_text_rows_ug has already stepped past the last row.
  for (int g = 0; g < 4; ++g)
    for (int k = 0; k < r[g] && k < kGroupRows; ++k) lines[g].push_back(row_at(&rows[g], k));
  hand_to_nx(dim_tag, lines, entry, count);
  return 0;
}

// Appends one block while the frame state lives with the caller, so a frame may run on over
// several blocks of the same kind. Unlike in the plain writer, *row stays on the last row written,
// and a following block continues there unless count_line_steps reports a new line.
int framed_text_rows_ug(char axis, int* row, int row_limit, const gco::Gco_char_block2* block,
                        int block_index, text_row_table* rows, int kind, int nframe_lines,
                        int* in_frame, int* frame_lines, framed_line_state* st) {
  (void)block_index;
  int& r = *row;
  if (!block || r >= row_limit) return 0;
  if (*in_frame && block->text_type != st->last_type) {
    add(&row_at(rows, r), "<&90>");
    *in_frame = 0;
    st->last_type = block->text_type;
  }
  for (int j = 0; j < block->nstxt && block->stxt; ++j) {
    const gco::stxt* s = block->stxt[j];
    if (!s) continue;
    const int c = count_line_steps(s, r, block, st->line_ref, axis);
    if (c > 0) {
      st->line_ref = line_coord(s, axis);
      // Within a frame a new line stays in the same table row and is written as a code below;
      // moving r would split the frame over two rows.
      if (!*in_frame) r += c;
      if (r >= row_limit) {
        // The group has no row left: the rest of the block and later blocks are dropped.
        r = row_limit;
        progress_warn("%s", kTextIgnored);
        return 0;
      }
    }
    std::string& text = row_at(rows, r);
    if (s->frame) {
      if (!*in_frame) {
        if (kind == 2) {
          add(&text, "<&60><+>");
        } else {
          if (kind != 1)
            progress_error("Possible error - frame type %d unrecognised, assuming single \n", kind);
          add(&text, "<&70><+>");
        }
        *in_frame = 1;
        ++*frame_lines;
      } else if (c > 0) {
        // Opening the frame counted its first line. With nframe_lines 2, the next line makes the
        // count 2 and gets a line break; the one after makes it 3 and closes the frame instead.
        // The separator is added only where the row does not already end with one.
        if (++*frame_lines > nframe_lines) {
          add(&text, ends_with_separator(text) ? "<&90>" : "<+><&90>");
          *in_frame = 0;
        } else {
          add(&text, ends_with_separator(text) ? "<&80>" : "<+><&80>");
          if (kind == 1) add(&text, "<+>");
        }
      } else if (!ends_with_separator(text)) {
        add(&text, "<+>");
      }
    }
    std::string prefix;
    text_control_codes_ug(s, 0, &prefix);
    add(&text, prefix);
    add_chars(&text, s);
    if (s->params.font_id != st->current_font) {
      st->current_font = s->params.font_id;
      // Inside a frame the font change is only remembered and no reset code is written. The
      // comparison is with the last font seen, not with a fixed main font.
      if (!*in_frame) add(&text, "<C><F>");
    }
  }
  if (block->frame) {
    std::string& text = row_at(rows, r);
    if (!ends_with_separator(text)) add(&text, "<+>");
    // The block's own frame decides how it ends: 2 adds a line break and 1 only the separator,
    // both leaving the frame open for the next block. Any other count closes the frame.
    if (block->frame->ngraphics == 2) {
      add(&text, "<&80>");
    } else if (block->frame->ngraphics != 1) {
      add(&text, "<&90>");
      *in_frame = 0;
    }
  }
  st->last_type = block->text_type;
  return 0;
}

// Does not reclassify blocks, so their kinds must be final. Text at an odd angle is refused with
// -99 before anything is written. Preferences are written for each dimension with a countable
// text, not once per run.
int set_framed_appended_texts_ug(int dim_tag, const gco::dimension2* dim, int kind,
                                 int nframe_lines) {
  if (!dim || dim->ntext < 1 || !dim->text) return 0;
  const char axis = line_axis(dim);
  if (axis == 'n') {
    progress_error("Error - only horiz/vertical appended text supported\n");
    return -99;
  }
  framed_line_state st;
  const gco::stxt* s0 = leading_stxt(dim);
  st.current_font = s0 ? s0->params.font_id : 0;
  if (read_options.kwq)
    if (const char* v = std::getenv("QV_DEFAULT_FRAME_FONT_ID")) st.current_font = std::atoi(v);
  tally n;
  bool prefs_set = false;
  for (int i = 0; i < dim->ntext; ++i) {
    const gco::Gco_char_block2* t = dim->text[i];
    if (!t) continue;
    n.add(t->text_type);
    if (!prefs_set && n.any() && first_stxt(t)) {
      write_appended_prefs(dim_tag, first_stxt(t), "QVL_APP_LINE_SPACE_FAC");
      prefs_set = true;
    }
  }
  std::vector<text_row_table> rows(4, text_row_table(kGroupRows));
  int r[4] = {0, 0, 0, 0}, entry[4] = {-1, -1, -1, -1}, count = 0;
  bool used[4] = {false, false, false, false};
  st.last_type = dim->text[0] ? dim->text[0]->text_type : 0;
  int in_frame = 0, frame_lines = 0;
  for (int i = 0; i < dim->ntext; ++i) {
    const gco::Gco_char_block2* t = dim->text[i];
    const int g = t && first_stxt(t) ? group_of(t->text_type) : -1;
    if (g < 0) continue;
    // A group's first block sets the line reference to its own start; otherwise its first line
    // would be measured from a text of another group.
    if (!used[g]) st.line_ref = line_coord(first_stxt(t), axis);
    used[g] = true;
    framed_text_rows_ug(axis, &r[g], kGroupRows, t, i, &rows[g], kind, nframe_lines, &in_frame,
                        &frame_lines, &st);
    if (entry[g] < 0) entry[g] = count++;
  }
  std::vector<std::vector<std::string>> lines(4);
  for (int g = 0; g < 4; ++g)
    if (used[g])
      for (int k = 0; k <= r[g] && k < kGroupRows; ++k) lines[g].push_back(row_at(&rows[g], k));
  hand_to_nx(dim_tag, lines, entry, count);
  return 0;
}

// Moves the text of b behind that of a, so the caller must pass the left block first. 0 also
// covers the case of nothing to join. On -1 both blocks are unchanged, and b must be kept or its
// text is lost.
int merge_text_blocks(gco::Gco_char_block2* a, gco::Gco_char_block2* b) {
  if (!a || !b) return 0;
  if (a->nstxt == 0 && b->nstxt > 0) {
    // The swap gives a the filled list and leaves a's old, empty list in b, where it is freed.
    std::swap(a->stxt, b->stxt);
    a->nstxt = b->nstxt;
    b->nstxt = 0;
    delete[] b->stxt;
    b->stxt = nullptr;
    return 0;
  }
  if (a->nstxt == 1 && b->nstxt == 1 && a->stxt[0] && b->stxt[0]) {
    gco::stxt* sa = a->stxt[0];
    const gco::stxt* sb = b->stxt[0];
    const gco::stxt_params& pa = sa->params;
    const gco::stxt_params& pb = sb->params;
    // Two single sub-texts become one string only if they look alike: same colour and font name,
    // height and width within a tenth. Heights 3.0 and 3.2 pass, 3.0 and 3.4 do not. The test is
    // strict, so a zero height or width in a never passes and the lists are joined instead.
    if (std::fabs(pb.height - pa.height) < 0.1 * pa.height &&
        std::fabs(pb.width - pa.width) < 0.1 * pa.width && pa.colour == pb.colour &&
        std::strncmp(pa.font_name, pb.font_name, sizeof pa.font_name) == 0) {
      const int na = nchars(sa), nb = nchars(sb);
      auto* codes = new (std::nothrow) int32_t[na + nb];
      if (!codes) return -1;  // b's text would be lost with b: the caller keeps it
      for (int i = 0; i < na; ++i) codes[i] = sa->string->gco_chars[i];
      for (int i = 0; i < nb; ++i) codes[na + i] = sb->string->gco_chars[i];
      if (!sa->string) sa->string = new (std::nothrow) gco::dim2_string;
      if (!sa->string) {
        delete[] codes;
        return -1;
      }
      // The old characters are freed only now, after they were copied and all allocations
      // succeeded.
      delete[] sa->string->gco_chars;
      sa->string->gco_chars = codes;
      sa->string->nchars = na + nb;
      return 0;
    }
  }
  if (a->nstxt > 0 && b->nstxt > 0) {
    auto** list = new (std::nothrow) gco::stxt*[a->nstxt + b->nstxt];
    if (!list) return -1;
    for (int i = 0; i < a->nstxt; ++i) list[i] = a->stxt[i];
    for (int i = 0; i < b->nstxt; ++i) list[a->nstxt + i] = b->stxt[i];
    delete[] a->stxt;
    delete[] b->stxt;
    a->stxt = list;
    a->nstxt += b->nstxt;
    // The sub-texts now belong to a. Clearing b keeps them from being reached, and freed, through
    // both blocks.
    b->stxt = nullptr;
    b->nstxt = 0;
  }
  return 0;
}

// Sorts side texts by where the block origins lie relative to the main value, overriding the kind
// they came with, then merges neighbours of equal kind. It compares plain x and y and does not
// look at the text angle. Without a main value nothing changes.
int classify_side_texts_dim2(gco::dimension2* dim) {
  if (!dim || dim->ntext < 2 || !dim->text) return 0;
  const gco::Gco_char_block2* v = nullptr;
  for (int i = 0; i < dim->ntext && !v; ++i)
    if (dim->text[i] && dim->text[i]->text_type == 1 && first_stxt(dim->text[i])) v = dim->text[i];
  if (!v) return 0;
  double x0 = v->origin[0], y0 = v->origin[1];
  const double h = first_stxt(v)->params.height;
  double f = 1.0;
  const gco::dim2_value_block* fv = dim->appearance ? dim->appearance->first_value : nullptr;
  if (v->nstxt > 1 && fv && (fv->tolerance_type == 3 || fv->tolerance_type == 4)) {
    // For a value with stacked tolerances the reference drops by one height and the band doubles.
    // With height 3 and the value at y 100, texts between 94 and 100 count as on its line.
    y0 -= h;
    f = 2.0;
  }
  for (int i = 0; i < dim->ntext; ++i) {
    gco::Gco_char_block2* t = dim->text[i];
    const gco::stxt* s = first_stxt(t);
    if (!s) continue;
    const int ty = t->text_type;
    if (ty == 1 || ty == 2 || ty == 3 || ty == 22 || ty == 23) continue;
    const double x = t->origin[0], y = t->origin[1];
    // With height 3 and the reference at y 100, a text at 101 is on the line, and one at 104 only
    // if it is the upper part of a stack. Texts more than one height below become below texts;
    // those in between or higher keep their kind.
    const bool on_line = std::fabs(y - y0) < 0.5 * h * f ||
                         (std::fabs(y - y0) < 1.5 * h && y > y0 && s->origin_in_use == 2);
    if (on_line) {
      if (x < x0)
        t->text_type = nchars(s) == 1 && s->string->gco_chars[0] == 131 ? 11 : 6;
      else if (x > x0)
        t->text_type = 7;
    } else if (y < y0 - h) {
      t->text_type = 10;
    }
  }
  auto join_kind = [dim](int i, int kind) {
    for (int k = i + 1; k < dim->ntext;) {
      if (!dim->text[k] || dim->text[k]->text_type != kind) {
        ++k;
        continue;
      }
      // The left block must be in slot i, since merge_text_blocks appends the second text to the
      // first. After a removal k is not advanced, because another block may now stand in that
      // slot.
      if (dim->text[i]->origin[0] > dim->text[k]->origin[0]) std::swap(dim->text[i], dim->text[k]);
      if (merge_text_blocks(dim->text[i], dim->text[k]) != 0) {
        ++k;  // not joined: the second block keeps its text
        continue;
      }
      remove_dim2_text(dim, k);
    }
  };
  for (int i = 0; i < dim->ntext; ++i) {
    if (!dim->text[i]) continue;
    if (dim->text[i]->text_type == 6) join_kind(i, 6);
    if (dim->text[i]->text_type == 7) join_kind(i, 7);
    // Below texts join their nearest neighbour on the same line, one per round. With blocks at x
    // 0, 30 and 10, taking 30 first would put its text ahead of that at 10. The position is read
    // again each round because a swap may have changed the block in slot i.
    while (dim->text[i]->text_type == 10) {
      const double xi = dim->text[i]->origin[0], yi = dim->text[i]->origin[1];
      int best = -1;
      double dist = 0.0;
      for (int j = i + 1; j < dim->ntext; ++j) {
        const gco::Gco_char_block2* t = dim->text[j];
        if (!t || t->text_type != 10) continue;
        const double dy = std::fabs(t->origin[1] - yi);
        if (!(dy < 0.5 * h || (dy < 1.5 * h && t->origin[1] > yi && upper_stacked(t)))) continue;
        const double dx = std::fabs(t->origin[0] - xi);
        if (best < 0 || dx < dist) best = j, dist = dx;
      }
      if (best < 0) break;
      if (xi > dim->text[best]->origin[0]) std::swap(dim->text[i], dim->text[best]);
      // Stopping here matters: after a failed merge the same pair would be chosen again without
      // end.
      if (merge_text_blocks(dim->text[i], dim->text[best]) != 0) break;
      remove_dim2_text(dim, best);
    }
  }
  return 0;
}
