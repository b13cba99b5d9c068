/*
 * Turns the text blocks of a label into rows of NX text with control codes for frames, scores and
 * fonts, and works out an origin for the rows. Two entry points share one routine and differ in
 * the row container and in how far a frame line sets the origin. The routine walks blocks and
 * sub-texts in order, carrying the current row, the open-frame state and the last line position. A
 * failed append ends it with -1 and leaves last_row unset, with rows and origins possibly part
 * filled.
 */
#include "dbio/src/UG/drafting/dimensions/frame_text.h"

#include <algorithm>
#include <string>

#include "dbio/src/UG/drafting/dimensions/text_codes.h"
#include "framework/run_log.h"
#include "gco/char_codes.h"

namespace {

// Hides which container is in use: table is taken when set, otherwise list must be. Rows out of
// range or null read as empty text.
struct frame_rows {
  text_row_table* table = nullptr;  // the first form
  dim_text_rows* list = nullptr;    // the second form

  int add(const std::string& text, int row) {
    if (table) return append_fixed_text_row(table, UG_TEXT_ROWS, text, row) == 0 ? 0 : -1;
    return append_dim_text_row(list, UG_TEXT_ROWS, text, row) == 0 ? 0 : -1;
  }
  std::string row(int r) const {
    if (r < 0) return {};
    if (table) return r < static_cast<int>(table->size()) ? (*table)[r] : std::string();
    if (r < static_cast<int>(list->size()) && (*list)[r]) return *(*list)[r];
    return {};
  }
  // The row ends with the separator "<+>" after some text.
  bool ends_with_separator(int r) const {
    const std::string s = row(r);
    return s.size() > 3 && s.compare(s.size() - 3, 3, "<+>") == 0;
  }
};

// The same code opens and closes a score; null means the type has no code.
const char* score_code(int type) { return type == 0 ? "<U>" : type == 2 ? "<A>" : nullptr; }

double along(const gco::drafting_xy& p, char axis) { return axis == 'x' ? p.x : p.y; }

int frame_text(const gco::dimension2* dim, char axis, int kind, int frame_lines, frame_rows out,
               bool first_form, int* last_row, text_row_origins* origins) {
  const gco::Gco_char_block2* first =
      dim && dim->text && dim->ntext > 0 ? dim->text[0] : nullptr;
  const gco::stxt* s0 = first && first->stxt && first->nstxt > 0 ? first->stxt[0] : nullptr;
  if (!s0) {
    progress_error("Error processing label, no text in text[0]\n");
    return -1;
  }
  if (s0->origin_in_use == 0) {
    progress_error("Error processing label, expecting absolute origins\n");
    return -1;
  }
  if (static_cast<int>(origins->size()) < UG_TEXT_ROWS)
    origins->resize(UG_TEXT_ROWS, std::array<double, 3>{0.0, 0.0, 0.0});
  // Writes x and y and leaves z alone; a row past the array is ignored, which matters once r has
  // reached UG_TEXT_ROWS.
  auto set_origin = [&](int r, double x, double y) {
    if (r >= 0 && r < static_cast<int>(origins->size())) {
      (*origins)[r][0] = x;
      (*origins)[r][1] = y;
    }
  };
  // Any kind but 2 is handled as a single frame, including the unrecognised ones reported further
  // down.
  const bool single = kind != 2;
  int r = 0;
  bool in_frame = false;
  int lines_seen = 0;
  int prev_type = first->text_type;
  double bx = s0->origin.x, by = s0->origin.y;
  double ref = along(s0->origin, axis);
  int start_row = -1;
  bool pending_line = false;
  double f1 = 0.0, f2 = 0.0;
  bool score = false;
  set_origin(0, bx, by);

  for (int b = 0; b < dim->ntext; ++b) {
    const gco::Gco_char_block2* block = dim->text[b];
    if (!block) continue;
    // A frame does not continue into a block of another text type, so it is closed on the current
    // row before that block's text is added.
    if (in_frame && block->text_type != prev_type) {
      if (out.add("<&90>", r) != 0) return -1;
      in_frame = false;
    }
    for (int i = 0; block->stxt && i < block->nstxt; ++i) {
      const gco::stxt* s = block->stxt[i];
      if (!s) continue;
      if (s->origin_in_use == 1) {
        // Keeps the smallest x and y met so far: (30,40) followed by (20,50) gives (20,40). A zero
        // in either counts as not yet set, and the next origin is then taken whole.
        if (bx != 0.0 && by != 0.0) {
          bx = std::min(bx, s->origin.x);
          by = std::min(by, s->origin.y);
        } else {
          bx = s->origin.x;
          by = s->origin.y;
        }
      }
      const int n = count_line_steps(s, r, block, ref, axis);
      // The reference moves only on a line step, so later sub-texts of one line are measured from
      // the sub-text that began it.
      if (n != 0) ref = along(s->origin, axis);
      // Outside a frame a line step moves to a new row. Inside one the row stays, and the step
      // becomes a code in the same row's text.
      if (!in_frame && n > 0) {
        // Past the table the next append fails and ends the label.
        const int from = r;
        r = std::min(r + n, UG_TEXT_ROWS);
        set_origin(r, bx, by);
        if (r < UG_TEXT_ROWS) {
          const std::array<double, 3> a = (*origins)[from];
          // Spreads the skipped rows evenly between both origins: from row 1 at y 30 to row 4 at y
          // 0, rows 2 and 3 get y 20 and 10.
          for (int k = 1; k < r - from; ++k) {
            const double t = static_cast<double>(k) / (r - from);
            set_origin(from + k, a[0] + (bx - a[0]) * t, a[1] + (by - a[1]) * t);
          }
        }
      }
      if (s->frame) {
        if (!in_frame) {
          const char* open = kind == 2 ? "<&60><+>" : "<&70><+>";
          if (kind != 1 && kind != 2)
            progress_error("Possible error - frame type %d unrecognised, assuming single \n",
                           kind);
          if (out.add(open, r) != 0) return -1;
          in_frame = true;
          ++lines_seen;
          if (start_row < 0) {
            start_row = r;
            const gco::dim2_frame* f = s->frame;
            // Takes the graphics index only from a frame of type -1 with one graphic; -1 means
            // there is no line to place the row by.
            const int g = f->type == -1 && f->ngraphics == 1 && f->graphics ? f->graphics[0] : -1;
            if (g >= 0 && g < dim->ngraphics && dim->graphics && dim->graphics[g] &&
                dim->graphics[g]->type == 4) {
              const gco::graphics_line& l = dim->graphics[g]->dim_graphics.dim_line;
              pending_line = true;
              // f1 is the line's position across the axis, f2 its far end along it. For axis x, a
              // line from (10,5) to (40,5) gives f1 = 5 and f2 = 40.
              if (axis == 'x') {
                f1 = l.start.y;
                if (first_form) f2 = std::max(l.start.x, l.end.x);
              } else {
                f1 = l.start.x;
                if (first_form) f2 = std::min(l.start.y, l.end.y);
              }
            }
          }
        } else if (n == 0) {
          // Another framed sub-text on the same line starts a new cell; the check avoids a doubled
          // separator.
          if (!out.ends_with_separator(r) && out.add("<+>", r) != 0) return -1;
          // Happens once per recorded start: the second cell on a line places the row, then the
          // start is cleared. A single frame with the line above gets (40,5) in the first form,
          // while the second form changes y alone.
          if (start_row >= 0 && r < static_cast<int>(origins->size())) {
            double& x = (*origins)[r][0];
            double& y = (*origins)[r][1];
            if (!single) {
              if (axis == 'x') {
                x = s->origin.x;
                // f2 is a position only when a frame line gave it.
                if (first_form && start_row == 0 && pending_line) x = f2;
                if (pending_line) y = f1;
              } else {
                y = s->origin.y;
                if (first_form && start_row == 0 && pending_line) y = f2;
                if (pending_line) x = f1;
              }
            } else if (pending_line) {
              if (axis == 'x') {
                y = f1;
                if (first_form) x = f2;
              } else {
                x = f1;
                if (first_form) y = f2;
              }
            }
            start_row = -1;
            pending_line = false;
          }
        } else if (n > 0) {
          ++lines_seen;
          const bool sep = out.ends_with_separator(r);
          std::string text;
          if (lines_seen <= frame_lines) {
            text = sep ? "<&80>" : "<+><&80>";
            if (single) text += "<+>";
          } else {
            text = sep ? "<&90>" : "<+><&90>";
            in_frame = false;
          }
          if (out.add(text, r) != 0) return -1;
        }
      }
      // The flag is cleared at the end of the same sub-text, so a score wraps one sub-text and
      // does not run into the next.
      if (!score && s->score) {
        if (const char* code = score_code(s->score->type)) {
          if (out.add(code, r) != 0) return -1;
          score = true;
        } else {
          progress_warn("Warning - Score type not available \n");
        }
      }
      std::string prefix;
      // Framed text goes in without font codes; leaving out the prefix here and the closing <C><F>
      // below must stay paired.
      if (!in_frame) text_control_codes_ug(s, 0, &prefix);
      if (out.add(prefix, r) != 0) return -1;
      const int nchars = s->string && s->string->gco_chars ? s->string->nchars : 0;
      for (int c = 0; c < nchars; ++c) {
        char text[16];
        gco_char_to_ug_text(s->string->gco_chars[c], text);
        if (out.add(text, r) != 0) return -1;
      }
      if (!in_frame && out.add("<C><F>", r) != 0) return -1;
      if (score && s->score) {
        if (const char* code = score_code(s->score->type))
          if (out.add(code, r) != 0) return -1;
        score = false;
      }
    }
    if (block->frame) {
      std::string text = out.ends_with_separator(r) ? "" : "<+>";
      // The count of frame graphics picks the ending: 2 goes on to another frame line, 1 adds at
      // most a separator, and other counts close the frame.
      if (block->frame->ngraphics == 2) {
        text += "<&80>";
        if (single) text += "<+>";
      } else if (block->frame->ngraphics != 1) {
        text += "<&90>";
        in_frame = false;
      }
      if (out.add(text, r) != 0) return -1;
    }
    prev_type = block->text_type;
  }
  *last_row = r;
  return 0;
}

}  // namespace

int process_frame_text_ug(const gco::dimension2* dim, char axis, int kind, int frame_lines,
                          text_row_table* table, int* last_row, text_row_origins* origins) {
  frame_rows out;
  out.table = table;
  // The true lets the frame line also set the position along the axis; the second form passes
  // false and takes only the position across it.
  return frame_text(dim, axis, kind, frame_lines, out, true, last_row, origins);
}

int process_frame_text2_ug(const gco::dimension2* dim, char axis, int kind, int frame_lines,
                           dim_text_rows* rows, int* last_row, text_row_origins* origins) {
  frame_rows out;
  out.list = rows;
  return frame_text(dim, axis, kind, frame_lines, out, false, last_row, origins);
}
