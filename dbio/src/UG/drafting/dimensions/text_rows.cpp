/*
 * Turns GCO text blocks into rows of NX drafting text, each with an origin. layout_text_block_ug
 * walks the sub-texts in order and gathers codes, characters, row heights and widths in one
 * block_layout, whose add writes through append_fixed_text_row. Rows with relative text collect
 * until the block ends or an absolute sub-text arrives, while an absolute sub-text goes out at
 * once as a row of its own. Either way place_text_rows_ug supplies the origins, and rows and
 * origins must be appended together so that they stay in step. append_dim_text_row and
 * count_line_steps stand apart from this path.
 */
#include "dbio/src/UG/drafting/dimensions/text_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "dbio/src/UG/drafting/dimensions/text_codes.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/run_log.h"
#include "gco/char_codes.h"

namespace {

void too_many_rows() {
  progress_warn("Warning : GCO Dimension Text has too many Rows\n");
  progress_warn("Text will be truncated\n");
}

size_t row_length(const text_row_table& t, int row) {
  return row >= 0 && row < static_cast<int>(t.size()) ? t[row].size() : 0;
}

}  // namespace

int append_fixed_text_row(text_row_table* table, int nrows, const std::string& text, int row) {
  if (row < 0 || row >= nrows) {
    too_many_rows();
    return 1;
  }
  // Only rows 0 to row count towards the limit; text already in later rows does not.
  size_t total = text.size();
  for (int i = 0; i <= row; ++i) total += row_length(*table, i);
  if (total > UG_TEXT_TOTAL_CHARS) {
    progress_warn("Warning : GCO Dimension Text has > 600 Characters\n");
    progress_warn("Text will be truncated\n");
    return 2;
  }
  const size_t have = row_length(*table, row);
  if (have + text.size() > UG_TEXT_ROW_CHARS) {
    progress_warn("Warning : GCO Dimension Text has > 132 Characters in line %d\n", row);
    progress_warn("Line will be truncated\n");
    progress_debug("<DEBUG> - row '%s' (%d) text '%s' (%d)\n", (*table)[row].c_str(),
                   static_cast<int>(have), text.c_str(), static_cast<int>(text.size()));
    return 3;
  }
  // The table grows only after every check has passed, so a refused text leaves it unchanged.
  if (static_cast<int>(table->size()) <= row) table->resize(row + 1);
  (*table)[row] += text;
  return 0;
}

int append_dim_text_row(dim_text_rows* rows, int nrows, const std::string& text, int row) {
  if (row < 0 || row >= nrows) {
    too_many_rows();
    return 1;
  }
  if (static_cast<int>(rows->size()) <= row) rows->resize(row + 1);
  std::optional<std::string>& r = (*rows)[row];
  if (r)
    *r += text;
  else
    r = text;
  return 0;
}

int count_line_steps(const gco::stxt* s, int row, const gco::Gco_char_block2* block, double ref,
                     char axis) {
  if (!s || !block) return 0;
  const double height = s->params.height;
  // The tolerance lets an origin slightly short of a full line still count: with height 2, line
  // spacing 1.5 and a distance of 5.9, (5.9 + 0.2) / 3 truncates to 2.
  double t = 0.1 * height;
  if (const char* v = std::getenv("QV_LINE_DEPTH_INCR")) {
    t = height * std::atof(v);
    progress_debug("INFO : Line depth incr set to %f\n", std::atof(v));
  }
  if (axis == 'n') return 0;
  if (s->origin_in_use == 0 && s->nline > row + 1) return 1;
  double c;
  if (axis == 'x')
    c = s->origin_in_use == 1 ? s->origin.x : block->origin[0];
  else
    c = s->origin_in_use == 1 ? s->origin.y : block->origin[1];
  const double step = height * s->params.line_spacing;
  // Written as a negation so that a step that is not a number also ends here, before the division.
  if (!(step > 0.0)) return 0;
  const double n = (std::fabs(ref - c) + t) / step;
  // Also catches a result that is not a number; converting that or a huge value to int would be
  // undefined.
  if (!(n < 1e6)) return 1000000;  // far beyond any row table
  return static_cast<int>(n);
}

int place_text_rows_ug(const gco::Gco_char_block2* block, const text_row_table& table, int n,
                       double x, double y, double width, const std::vector<double>& heights,
                       double total_height, double ref_x, double ref_y,
                       std::vector<double>* origins) {
  if (!block || n < 0 || n > static_cast<int>(heights.size())) return -1;
  const double a = block->params.base_angle;
  const char hj = block->params.justification;
  const char vj = block->params.vjustification;
  const double h = hj == 'c' ? 0.5 : hj == 'r' ? 1.0 : 0.0;
  const double v = vj == 'm' ? 0.5 : vj == 't' ? 1.0 : 0.0;
  const double ca = std::cos(a), sa = std::sin(a);
  // The anchor less h of the width along the base line and v of the height across it.
  const double bx = x - ref_x - h * width * ca + v * total_height * sa;
  const double by = y - ref_y - h * width * sa - v * total_height * ca;
  double c = 0.0;
  for (int i = 0; i < n; ++i) {
    // c runs down from the top of the block to the bottom of row i. With heights 3 and 2 and a
    // total of 5, the rows lie 2 and 0 above the base point.
    c += heights[i];
    double ci = c;
    const std::string row = i < static_cast<int>(table.size()) ? table[i] : std::string();
    // A smaller ci raises the origin: for a first row of height 4 in a total of 6, r is 2 for
    // plain text, 4 with the composite code and 6 with the compartment code.
    if (row.find("<&60>") != std::string::npos)
      ci -= heights[i] / 2.0;
    else if (row.find("<&80>") != std::string::npos)
      ci -= heights[i];
    const double r = total_height - ci;
    // The step away from the base line follows its normal (-sin, cos), so the rows stay stacked
    // when the block is turned.
    origins->push_back(bx - r * sa);
    origins->push_back(by + r * ca);
  }
  return 0;
}

namespace {

enum frame_state { FRAME_NONE = 0, FRAME_SINGLE = 1, FRAME_COMPOSITE = 2 };

bool nx_frame_type(int type) { return type == 0 || type == 12 || type == 20; }

// The running state of one block's layout. j is the current row, w its width so far, W the widest
// row and H the height of the rows already finished. F is the height factor of the frame last
// opened, twice k for a composite one. u is set from a "<T" or "!" piece until the line changes,
// and p carries it over to the next row.
struct block_layout {
  text_row_table table;
  std::vector<double> heights = std::vector<double>(UG_TEXT_ROWS, 0.0);
  int j = 0;
  double w = 0.0, W = 0.0, H = 0.0;
  int block_frame = FRAME_NONE;
  bool block_score = false;
  int block_score_type = 0;
  int stxt_frame = FRAME_NONE;
  bool stxt_score = false;
  int stxt_score_type = 0;
  bool u = false, p = false;
  bool prev_in_frame = false;
  double F = 1.0;
  double k = 2.0;
  int d = 0;
  int line = 0;

  // Past the last row or a length limit the text is dropped with a warning; most callers go on
  // regardless.
  int add(const std::string& text) { return append_fixed_text_row(&table, UG_TEXT_ROWS, text, j); }
  // Row j's height, 0 past the table.
  double height() const { return j >= 0 && j < UG_TEXT_ROWS ? heights[j] : 0.0; }
  void set_height(double h) {
    if (j >= 0 && j < UG_TEXT_ROWS) heights[j] = h;
  }
  std::string row(int i) const { return i < static_cast<int>(table.size()) ? table[i] : ""; }
  // Opens a frame of a GCO frame type: "<&70><+>" single, "<&60><+>" composite.
  int open_frame(int type) {
    if (type == 0 || type == 12) {
      add("<&70><+>");
      F = k;
      return FRAME_SINGLE;
    }
    if (type == 20) {
      add("<&60><+>");
      F = 2.0 * k;
      return FRAME_COMPOSITE;
    }
    return FRAME_NONE;
  }
};

// Null stands for a score without an NX code. Callers test for it before storing the type, because
// the closing code is later built into a string without a test.
const char* score_code(int type) { return type == 0 ? "<U>" : type == 2 ? "<A>" : nullptr; }

bool kanji_font(const gco::stxt* s) { return std::strncmp(s->params.font_name, "KAN", 3) == 0; }

bool dsus_font(const gco::stxt* s) {
  // Bounded by the field size, so a name that fills the field without a terminator is not read
  // past its end.
  return std::strncmp(s->params.font_name, "DSUS", sizeof s->params.font_name) == 0;
}

}  // namespace

int layout_text_block_ug(const gco::Gco_char_block2* block, double ref_x, double ref_y,
                         std::vector<double>* origins, int* norigins, int* nrows,
                         dim_text_rows* rows) {
  *norigins = 0;
  *nrows = 0;
  if (!block) return -1;
  block_layout L;
  if (const char* v = std::getenv("QV_FRAME_HT_FAC")) {
    L.k = std::atof(v);
    progress_debug("INFO : Frame fac (set by env) = %f\n", L.k);
  }
  const int nstxt = block->stxt ? block->nstxt : 0;
  // Starting from the first sub-text's line number keeps that sub-text from opening a new row.
  if (nstxt > 0 && block->stxt[0]) L.line = block->stxt[0]->nline;

  if (block->frame) L.block_frame = L.open_frame(block->frame->type);
  if (block->score) {
    if (const char* code = score_code(block->score->type)) {
      L.add(code);
      L.block_score = true;
      L.block_score_type = block->score->type;
    } else {
      progress_warn("Warning - Score type not available \n");
    }
  }

  const gco::stxt* last = nullptr;
  for (int i = 0; i < nstxt; ++i) {
    const gco::stxt* s = block->stxt[i];
    if (!s) continue;
    last = s;
    // The sub-texts gathered so far are still closed and written after the loop.
    if (kanji_font(s)) break;
    const gco::stxt_params& sp = s->params;
    switch (s->origin_in_use) {
      case 1:
        // With a block frame open, the table is kept, because row 0 holds the frame's opening
        // codes and the absolute text must follow them.
        if (L.block_frame == FRAME_NONE) {
          // The rows start again at row 0: the relative rows filled before are laid out at
          // the block's origin first, so that no text is lost.
          bool filled = false;
          for (int r = 0; r <= L.j && r < UG_TEXT_ROWS; ++r) filled = filled || !L.row(r).empty();
          if (filled) {
            if (L.stxt_frame != FRAME_NONE) {
              L.add("<&90>");
              L.stxt_frame = FRAME_NONE;
            }
            const int last_row = L.j < UG_TEXT_ROWS ? L.j : UG_TEXT_ROWS - 1;
            // H holds only finished rows, so the height of the current one is added for the
            // placement.
            const double H = L.H + L.height();
            place_text_rows_ug(block, L.table, last_row + 1, block->origin[0], block->origin[1],
                               L.W, L.heights, H, ref_x, ref_y, origins);
            for (int r = 0; r <= last_row; ++r) rows->push_back(L.row(r));
            *nrows += last_row + 1;
            *norigins += 2 * (last_row + 1);
            // Cleared because a row takes its height only while that is still about 0; old values
            // would otherwise carry over to the new rows.
            std::fill(L.heights.begin(), L.heights.end(), 0.0);
          }
          L.table.clear();
        }
        L.j = 0;
        L.W = L.H = L.w = 0.0;
        break;
      case 2:
        L.add("<T");
        // Stacked pieces need one more text height. A row without a height yet gets it further
        // down, where its height is first set.
        if (!L.u && L.height() > 0.0001) L.set_height(L.height() + sp.height);
        L.u = true;
        break;
      case 3:
        L.add("!");
        L.u = true;
        break;
      default:
        if (s->origin_in_use == 0 && s->nline != L.line) {
          L.line = s->nline;
          if (L.stxt_frame != FRAME_NONE) {
            if (s->frame) {
              // The next framed line stays in the same row behind a compartment code; j moves on
              // only when the frame ends.
              L.add(L.stxt_frame == FRAME_SINGLE ? "<&80><+>" : "<&80>");
            } else {
              L.add("<&90>");
              L.H += L.height();
              ++L.j;
              L.stxt_frame = FRAME_NONE;
              L.w = 0.0;
            }
          } else {
            L.H += L.height();
            ++L.j;
            L.w = 0.0;
          }
          L.p = L.u;
          L.u = false;
        }
        break;
    }
    if (L.stxt_frame != FRAME_NONE && (!s->frame || !nx_frame_type(s->frame->type))) {
      L.add("<&90>");
      L.stxt_frame = FRAME_NONE;
    }
    // A frame opened by an earlier sub-text stays open, so successive framed sub-texts share it.
    if (L.stxt_frame == FRAME_NONE && s->frame) L.stxt_frame = L.open_frame(s->frame->type);
    if (!L.stxt_score && s->score) {
      if (const char* code = score_code(s->score->type)) {
        L.add(code);
        L.stxt_score = true;
        L.stxt_score_type = s->score->type;
      } else {
        progress_warn("Warning - Score type not available \n");
      }
    }
    std::string prefix;
    // Inside a "<T" group no control codes are written; the pieces follow the codes in force
    // before it.
    if (!L.u) text_control_codes_ug(s, 0, &prefix);
    // The first sub-text of a row sets its height. With text height 3, line spacing 1.5, a single
    // frame and k 2, that is 3 * 2 + 1.5 = 7.5, and 8.5 when the row before was framed, since 3 /
    // 6 is added ahead of the factor.
    if (L.height() < 0.0001) {
      double h = sp.height;
      const double e = sp.line_spacing > 1.0 ? h * sp.line_spacing - h : 0.0;
      if (L.prev_in_frame) h += sp.height / 6.0;
      if (L.block_frame != FRAME_NONE || L.stxt_frame != FRAME_NONE) {
        h *= L.F;
        L.prev_in_frame = true;
      } else {
        L.prev_in_frame = false;
      }
      if (L.p) {
        h += sp.height;
        L.p = false;
      }
      if (L.u) h += sp.height;
      h += e;
      L.set_height(h);
    }
    L.add(prefix);
    // b gathers the characters that take no width: all that stands in the row so far, then the
    // control characters of each converted code. For three plain letters n becomes 2, the number
    // of steps between them.
    int b = static_cast<int>(L.row(L.j).size());
    const bool count_points = ug_write_state.block_source == 1 || dsus_font(s);
    const int nchars = s->string && s->string->gco_chars ? s->string->nchars : 0;
    for (int c = 0; c < nchars; ++c) {
      const int code = s->string->gco_chars[c];
      if (count_points && (code == '.' || code == ',')) ++L.d;
      char text[16];
      gco_char_to_ug_text(code, text);
      if (code != 131) b += count_control_chars(text);
      if (L.add(text) != 0) break;
    }
    int n = static_cast<int>(L.row(L.j).size()) - b - 1;
    if (n < 0) n = 0;
    L.w += n * sp.inter_char_spacing * sp.width + sp.width - sp.width * L.d;
    if (L.w > L.W) L.W = L.w;
    if (L.stxt_frame != FRAME_NONE) L.add("<+>");
    if (L.stxt_score) {
      // The same code that opened the score also ends it, so each scored sub-text has its own
      // pair.
      L.add(score_code(L.stxt_score_type));
      L.stxt_score = false;
    }
    if (s->origin_in_use == 1) {
      if (L.stxt_frame != FRAME_NONE) {
        L.add("<&90>");
        L.stxt_frame = FRAME_NONE;
      } else if (L.block_frame != FRAME_NONE) {
        L.add("<+><&90>");
        L.block_frame = FRAME_NONE;
      }
      const std::vector<double> one(1, sp.height);
      place_text_rows_ug(block, L.table, 1, s->origin.x, s->origin.y, L.w, one, sp.height, ref_x,
                         ref_y, origins);
      const std::string r0 = L.row(0);
      // An empty row is still appended and counted, because its origin is already in the list.
      if (r0.empty())
        rows->push_back(std::nullopt);
      else
        rows->push_back(r0);
      ++*nrows;
      *norigins += 2;
      // Emptied so that the closing step after the loop does not write this row a second time.
      if (!L.table.empty()) L.table[0].clear();
    } else if (s->origin_in_use == 3) {
      L.add(">");
    }
  }
  // Earlier rows were added to H at each line change; the last one has no change after it.
  if (last && last->params.line_spacing > 0.0) L.H += L.height();
  if (!L.row(0).empty()) {
    if (L.block_frame != FRAME_NONE) L.add("<+><&90>");
    if (L.stxt_frame != FRAME_NONE) L.add("<&90>");
    if (L.block_score) L.add(score_code(L.block_score_type));
    const int last_row = L.j < UG_TEXT_ROWS ? L.j : UG_TEXT_ROWS - 1;
    // One call for all remaining rows, since their origins depend on the full height and the
    // widest row.
    place_text_rows_ug(block, L.table, last_row + 1, block->origin[0], block->origin[1], L.W,
                       L.heights, L.H, ref_x, ref_y, origins);
    for (int r = 0; r <= last_row; ++r) rows->push_back(L.row(r));
    *nrows += last_row + 1;
    *norigins += 2 * (last_row + 1);
  }
  return 0;
}
