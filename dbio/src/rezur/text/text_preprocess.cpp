/*
 * Rewrites a dimension's main texts in place, in four passes whose order matters. Font 9 is first
 * carried over into the texts that follow its start. A character scan then applies the size
 * factors, splits texts at controls and records in one shared state where hidden ranges and
 * plus/minus signs lie. The third pass uses those places to blank, move or join the hidden ranges,
 * and the last splits texts at the signs, but only when no hidden range was recorded. The places
 * are plain indices into the list and its strings, so an edit between the passes must keep them
 * true.
 */
#include "dbio/src/rezur/text/text_preprocess.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "dbio/src/rezur/text/bracket_controls.h"
#include "framework/run_log.h"

namespace {

// Widths of the codes 32-126.
constexpr double WIDTHS[95] = {
    0.599, 0.296, 0.412, 0.611, 0.599, 1.202, 0.704, 0.097,                      // 32-39
    0.296, 0.354, 0.599, 0.706, 0.296, 0.692, 0.307, 0.599,                      // 40-47
    0.785, 0.494, 0.796, 0.796, 0.796, 0.796, 0.796, 0.808, 0.808, 0.808,        // 48-57
    0.296, 0.307, 0.599, 0.704, 0.599, 0.692, 0.901,                             // 58-64
    1.006, 0.901, 0.901, 0.901, 0.901, 0.901, 0.901, 0.89, 0.203, 0.704, 0.901, 0.797, 1.006,  // A-M
    0.901, 0.901, 0.901, 0.89, 0.901, 0.901, 0.901, 0.901, 0.901, 1.296, 0.901, 0.901, 0.89,   // N-Z
    1.006, 0.901, 1.006, 0.901, 0.599, 0.796,                                    // 91-96
    0.796, 0.796, 0.796, 0.808, 0.808, 0.4, 0.797, 0.796, 0.237, 0.435, 0.796, 0.296, 1.097,   // a-m
    0.808, 0.796, 0.796, 0.796, 0.599, 0.796, 0.494, 0.796, 0.808, 1.097, 0.796, 0.796, 0.796,  // n-z
    0.796, 0.796, 0.796, 0.796};                                                 // 123-126

// Index of a text in the main list and of a character in its string; -1 means not set.
struct place {
  int text = -1;
  int at = -1;
};

// A hidden range: start is the '[' of the Z1 control and end the ']' of the Z0 control, so both
// controls lie inside it. chars counts only the characters outside controls, over every text the
// range crosses, and gives the number of blanks that replace them.
struct z_pair {
  place start, end;
  int chars = 0;
};

// A primary or secondary value: whether it is open, and where its plus/minus sign lies
// with the advance and character count from the value's first character in that text.
struct value_marker {
  bool open = false;
  bool sign_found = false;
  int text = -1;
  int sign = -1;
  double advance = 0.0;
  int chars = 0;
};

// Puts s in front of the text, or logs an error and leaves the text as it was when the result
// would pass the character limit. Success shifts every index into the string, so call it only
// before places in that text are recorded.
bool prepend(text_4x* t, const char* s) {
  if (t->string.size() + std::char_traits<char>::length(s) > (size_t)TEXT_4X_MAX_CHARS) {
    progress_error("Error - dimension text would pass %d characters - '%s' not put in front\n", TEXT_4X_MAX_CHARS, s);
    return false;
  }
  t->string.insert(0, s);
  return true;
}

// Makes each text readable by itself: when font 9 is still on at the end of one text, the next
// gets its own control, so "[F9]ab", "cd" becomes "[F9]ab", "[F9]cd". font and f9 live outside the
// loop because the font runs on from text to text.
void phase_font9(std::vector<text_4x*>& main) {
  progress_debug("<DEBUG> - Preprocessing text for F9 \n");
  int font = -1;
  bool f9 = false;
  place f9_start, f9_end;
  for (size_t i = 0; i < main.size(); ++i) {
    text_4x* t = main[i];
    progress_debug("INFO : dim_4x->main_text[%d]->string = '%s'\n", (int)i, t->string.c_str());
    if (main.size() > 1) {
      const size_t before = t->string.size();
      int length = 0;
      // May lengthen the string, so it has to run before the scan below takes any positions.
      normalise_bracket_controls(t, &length);
      if (t->string.size() > before) {
        progress_debug("<DEBUG> -    %d extra brackets inserted into control chars\n", (int)(t->string.size() - before));
        progress_debug("<DEBUG     '%s'", t->string.c_str());
      }
    }
    // Taken before the scan, which changes f9: what counts further down is whether font 9 was on
    // when this text began, not whether it is on at its end.
    const bool in_force = f9;
    const std::string& s = t->string;
    for (size_t j = 0; j + 1 < s.size(); ++j) {
      if (s[j] != '[' || s[j + 1] != 'F') continue;
      const size_t close = s.find(']', j + 2);
      if (close == std::string::npos) break;
      const std::string number = s.substr(j + 2, close - j - 2);
      if (number.empty()) {
        font = -1;
        if (f9) f9_end = {(int)i, (int)close};
        f9 = false;
      } else {
        const int n = std::atoi(number.c_str());
        progress_debug("<DEBUG>      Font num = %d\n", n);
        // Leaving font 9 for another number ends it just as an empty [F] does. A repeated [F9]
        // ends nothing and only moves the recorded start.
        if (font != -1 && font != n) {
          progress_error("INFO : font change (%d to %d)\n", font, n);
          if (font == 9 && f9) {
            f9_end = {(int)i, (int)close};
            f9 = false;
          }
        }
        font = n;
        if (n == 9) {
          f9_start = {(int)i, (int)close};
          f9 = true;
        }
      }
      j = close;
    }
    progress_debug("INFO : nmain[%d], f9_start %d %d, f9_end %d %d, current_(fontnum) %d (%d), f9_started = %d\n",
                   (int)i, f9_start.text, f9_start.at, f9_end.text, f9_end.at, font, (int)i, f9 ? 1 : 0);
    if (!in_force) continue;
    // A ']' at index 3 or less means the ending control opens the text, as "[F]" (index 2) or
    // "[F1]" (index 3) does, so no character is left for font 9 to cover.
    if (f9_end.text == (int)i && f9_end.at <= 3) {
      progress_debug("INFO : No change to string - Font 9 ends on main_text[%d]\n", (int)i);
    } else if (prepend(t, "[F9]")) {
      progress_debug("INFO : dim_4x->main_text[%d]->string = '%s' (after)\n", (int)i, t->string.c_str());
    }
  }
}

// Phase 2 state carried from one main text to the next.
struct control_state {
  value_marker primary, secondary;
  z_pair pairs[DIM_TEXT_Z_PAIRS];
  int pair_count = 0;
  z_pair secondary_pair;
  bool secondary_pair_set = false;
  // Points at one of this struct's own pairs, so a copy of the struct would still point into the
  // original; the passes hand it on by reference.
  z_pair* open_pair = nullptr;
  // v_open runs on from text to text until another V or an E control, while upper and lower are
  // cleared at the start of each text.
  bool v_open = false, upper = false, lower = false;
  bool stacked = false;
  double stacked_point[2] = {0.0, 0.0};
  int h_in_text0 = 0, w_in_text0 = 0;
  // '[' of the last stacked-tolerance and value control past the start of main text 0
  // while the primary value was open (-1: none); a pair leaving text 0 moves from there.
  int caret_in_text0 = -1, value_in_text0 = -1;
};

// Moves the text at right angles to its baseline; at angle 0 a positive d simply raises y by d.
void move_across_baseline(text_4x* t, double d) {
  t->point[0] -= std::sin(t->angle) * d;
  t->point[1] += std::cos(t->angle) * d;
}

// Scans every character once, including those of texts it creates: a split puts the rest of the
// string into main[i + 1], which the outer loop visits next. Places recorded so far lie before the
// cursor, so neither a split nor an erased size control shifts them.
void phase_controls(std::vector<text_4x*>& main, control_state& st) {
  progress_debug("<DEBUG> - Preprocessing text\n");
  // Text ahead of any P or S control counts as the primary value.
  st.primary.open = true;
  // o and a are the height and width the text came with, g and v the height and width factors now
  // in force. A text made by a split keeps all four from its source, so a later factor applies to
  // the original size and does not multiply with an earlier one.
  double o = 0.0, a = 0.0, g = 1.0, v = 1.0;
  bool from_split = false, control_carried = false;
  for (size_t i = 0; i < main.size(); ++i) {
    text_4x* t = main[i];
    if (!from_split) {
      o = t->height;
      a = t->width;
      g = v = 1.0;
      // The previous text ended inside a control, so a '[' is added to make the scan read the rest
      // of it here as control characters and not as visible text.
      if (control_carried) prepend(t, "[");
    }
    const bool made_by_split = from_split;
    from_split = false;
    // A stacked-tolerance marker offsets the text whose control set it.
    st.upper = st.lower = false;
    control_carried = false;
    std::string& s = t->string;
    int count = 0, cstart = -1, value_first = -1, value_chars = 0, z_kind = -1;
    double w = 0.0, value_advance = 0.0;
    bool in_control = false, caret = false, vmark = false, emark = false;
    char pmark = 0;
    // Splits at the '[' of the current control and hands over the characters and advance that stay
    // in front. Setting from_split ends the scan of this text; on failure the scan simply goes on
    // in the unsplit text.
    auto split_here = [&](double height, double width) {
      if (split_main_text_line(&main, (int)i, cstart, height, width, count, w) != 0) return false;
      from_split = true;
      return true;
    };
    for (size_t j = 0; j < s.size() && !from_split; ++j) {
      const char c = s[j];
      if (!in_control) {
        if (c == '[') {
          in_control = true;
          cstart = (int)j;
          caret = vmark = emark = false;
          pmark = 0;
          z_kind = -1;
          continue;
        }
        // The cast keeps codes above 127 from turning into negative values where char is signed.
        const double advance = a * v * dim_char_width((unsigned char)c);
        ++count;
        w += advance;
        value_marker* m = st.primary.open ? &st.primary : st.secondary.open ? &st.secondary : nullptr;
        if (m) {
          if (value_first < 0) {
            value_first = (int)j;
            value_advance = 0.0;
            value_chars = 0;
          }
          // Only the first sign of a value is kept, with the advance and count of what precedes
          // it, since both are added to after this test.
          if (c == '@' && !m->sign_found) {
            m->sign_found = true;
            m->text = (int)i;
            m->sign = (int)j;
            m->advance = value_advance;
            m->chars = value_chars;
          }
          value_advance += advance;
          ++value_chars;
        }
        if (st.open_pair) ++st.open_pair->chars;
        continue;
      }
      // H and W count as size controls only directly after the '['; deeper in a control they are
      // ordinary characters.
      if ((c == 'H' || c == 'W') && (int)j == cstart + 1) {
        const size_t close = s.find(']', j);
        if (close == std::string::npos) continue;
        const std::string number = s.substr(j + 1, close - j - 1);
        const double f = number.empty() ? 1.0 : (double)std::strtof(number.c_str(), nullptr);
        if (c == 'H') {
          progress_debug("<DEBUG>    H found, i=%d,j=%d, char_count = %d, modifier_search=%d, mod_start[0]=%d, "
                         "mod_start[1]=%d\n",
                         (int)i, (int)j, count, 1, (int)i, cstart);
          progress_debug("<DEBUG>      Ht fac = %f\n", f);
        } else {
          progress_debug("<DEBUG>    W found, i=%d,j=%d, modifier_search=%d, mod_start[0]=%d, mod_start[1]=%d\n",
                         (int)i, (int)j, 1, (int)i, cstart);
          progress_debug("<DEBUG>      Width fac = %f\n", f);
        }
        if (i == 0) ++(c == 'H' ? st.h_in_text0 : st.w_in_text0);
        in_control = false;
        // A number that cannot be read gives 0 and ends up here too, so such a control is stepped
        // over unchanged and no text gets a size near zero.
        if (f <= 0.001) {
          j = close;  // the control stays in the text
          continue;
        }
        // The control goes before the split, so the new text starts with the first character after
        // it. With height 2, "AB[H0.5]CD" becomes "AB" at height 2 and "CD" at height 1.
        s.erase(cstart, close - cstart + 1);
        if (count > 0) {
          const bool split = c == 'H' ? split_here(o * f, a * v) : split_here(o * g, a * f);
          (c == 'H' ? g : v) = f;
          if (split) break;
          j = cstart - 1;
          continue;
        }
        // At the text's start the factor sizes the text itself.
        if (c == 'H') {
          g = f;
          t->height = o * f;
        } else {
          v = f;
          t->width = i == 1 && st.w_in_text0 == 1 ? f * t->height : a * f;
        }
        // With the control at index 0 this wraps to the largest size_t, and the loop's ++j brings
        // it back to 0, so the scan resumes at the character that moved into the gap.
        j = (size_t)cstart - 1;
        continue;
      }
      if (c == 'V') {
        vmark = true;
        if (i == 0 && cstart > 0 && st.primary.open) st.value_in_text0 = cstart;
        // A split leaves this control at index 0 of the new text, where it is read again; the
        // cstart > 0 test stops it from splitting there once more. v_open is toggled only on that
        // second reading, because the break comes first.
        if (cstart > 0 && (count > 0 || (int)j == cstart + 1)) {
          const bool at_stack = st.stacked;
          if (split_here(o * g, a * v)) {
            if (at_stack) {
              text_4x* n = main[i + 1];
              // Sets the new text one line below the stacked point: at angle 0, with line spacing
              // 1.5 and height 2, y drops by 3.
              n->point[0] = st.stacked_point[0] + std::sin(n->angle) * n->line_spacing * n->height;
              n->point[1] = st.stacked_point[1] - std::cos(n->angle) * n->line_spacing * n->height;
            }
            break;
          }
        }
        st.v_open = !st.v_open;
        continue;
      }
      if (c == '^') {
        caret = true;
        if (i == 0 && cstart > 0 && st.primary.open) st.caret_in_text0 = cstart;
        // Nothing visible stands before the control, either from the start or because a split has
        // just put it at the front, so this text's origin becomes the point a later V text is
        // placed from.
        if (count == 0) {
          st.stacked = true;
          st.stacked_point[0] = t->point[0];
          st.stacked_point[1] = t->point[1];
          g = v = 1.0;
        } else if (split_here(o * g, a * v)) {
          break;
        }
        continue;
      }
      if (c == 'P' || c == 'S') pmark = c;
      if (c == 'E') emark = true;
      if (c == 'Z' && j + 1 < s.size() && (s[j + 1] == '1' || s[j + 1] == '0')) {
        z_kind = s[j + 1] - '0';
        progress_debug("<DEBUG>    Z[%c] found (i=%d,j=%d), modifier_search=%d, z_found=%d, char_count=%d\n", s[j + 1],
                       (int)i, (int)j, 1, st.pair_count, count);
      }
      if (c != ']') continue;
      in_control = false;
      if (caret) st.upper = true;
      else if (vmark && st.v_open) st.lower = true;
      // Opening one value closes the other, and the advance and count start again at the next
      // visible character.
      if (pmark == 'P' || pmark == 'S') {
        (pmark == 'P' ? st.primary : st.secondary).open = true;
        (pmark == 'P' ? st.secondary : st.primary).open = false;
        value_first = -1;
      }
      // E closes the innermost thing open: a V section if there is one, otherwise the primary or
      // secondary value.
      if (emark) {
        if (st.v_open) {
          st.v_open = false;
          st.upper = st.lower = st.stacked = false;
        } else {
          st.primary.open = st.secondary.open = false;
        }
      }
      if (z_kind == 1) {
        progress_debug("<DEBUG>   z_started set to 1,(p_started = %d) mod_start[0] = %d, mod_start[1] = %d\n",
                       st.primary.open ? 1 : 0, (int)i, cstart);
        z_pair* p = &st.secondary_pair;
        if (st.primary.open) {
          if (st.pair_count >= DIM_TEXT_Z_PAIRS) progress_error("Error - too many Z1 control chars (max 5 Z pairs)\n");
          p = &st.pairs[st.pair_count < DIM_TEXT_Z_PAIRS ? st.pair_count : DIM_TEXT_Z_PAIRS - 1];
        }
        *p = z_pair();
        p->start = {(int)i, cstart};
        st.open_pair = p;
      } else if (z_kind == 0 && st.open_pair) {
        st.open_pair->end = {(int)i, (int)j};
        if (st.open_pair == &st.secondary_pair) {
          st.secondary_pair_set = true;
        } else if (st.pair_count >= DIM_TEXT_Z_PAIRS) {
          progress_error("Error - too many Z0 control chars (max 5 Z pairs)\n");
        } else {
          ++st.pair_count;
        }
        st.open_pair = nullptr;
      }
      if (z_kind >= 0) progress_debug("<DEBUG>    z_started=%d\n", st.open_pair ? 1 : 0);
    }
    if (!from_split && in_control) control_carried = true;
    // Only split texts are moved, as they still lie on their source's baseline. With original
    // height 2, spacing 1.5 and height 1, an upper text moves by 0.25 + 1 = 1.25 and a lower one
    // by 1 - 1.25 = -0.25. A lower text in a stack was already placed from the stacked point.
    if (made_by_split) {
      if (st.upper) {
        move_across_baseline(t, (t->line_spacing - 1.0) * t->height * 0.5 + o * 0.5);
      } else if (st.lower && !st.stacked) {
        move_across_baseline(t, o * 0.5 - (t->line_spacing + 1.0) * t->height * 0.5);
      }
    }
  }
  if (st.h_in_text0 == 1 || st.w_in_text0 == 1)
    progress_debug("<DEBUG>    Single Height/width control chars on main text[0]\n");
}

// Sizes may differ by 0.01 and y by a fifth of the first text's height, so 0.5 at height 2.5. x
// and the angle are not compared.
bool texts_match(const text_4x& k, const text_4x& e) {
  return std::fabs(k.height - e.height) <= 0.01 && std::fabs(k.width - e.width) <= 0.01 &&
         std::fabs(k.point[1] - e.point[1]) <= k.height / 5.0;
}

// q: the '[' of the control in main text 0 that a pair leaving it moves from (-1: none).
// later: the pairs handled after this one; those inside the moved characters follow them.
void blank_pair(std::vector<text_4x*>& main, const z_pair& p, int q, const std::vector<z_pair*>& later) {
  const int k = p.start.text, m = p.end.text;
  if (k < 0 || m < k || m >= (int)main.size()) return;
  std::string& sk = main[k]->string;
  const size_t ps = (size_t)p.start.at, pe = (size_t)p.end.at;
  if (k == m) {
    // "A[Z1]BC[Z0]D" has start 1, end 10 and two hidden characters, and becomes "A", two blanks,
    // "D".
    if (ps > sk.size() || pe < ps || pe >= sk.size()) return;
    // The characters after the end control are kept.
    sk = sk.substr(0, ps) + std::string((size_t)p.chars, ' ') + sk.substr(pe + 1);
    return;
  }
  if (m - k > 1) progress_warn("Warning - Z1 Z0 delimiters not on consecutive lines (lines %d, %d)\n", k, m);
  std::string& sm = main[m]->string;
  if (ps > sk.size() || pe >= sm.size()) return;
  if (k == 0 && q > 0 && (size_t)q <= ps) {
    // The tolerance after q goes to the end text in place of its Z0 control (wherever that
    // text lies); the hidden characters go, nothing is blanked.
    std::string moved = sk.substr((size_t)q, ps - (size_t)q) + sm.substr(pe + 1);
    if (moved.size() <= (size_t)TEXT_4X_MAX_CHARS) {
      sk.resize((size_t)q);
      sm = std::move(moved);
      for (z_pair* r : later) {
        // Only a pair lying wholly between q and the Z1 control has moved; its indices now count
        // from q in text m.
        if (r->start.text != 0 || r->end.text != 0 || r->start.at < q || r->end.at >= p.start.at) continue;
        r->start = {m, r->start.at - q};
        r->end = {m, r->end.at - q};
      }
      return;
    }
    progress_error("Error - dimension text would pass %d characters - text from Z1 not moved to line %d\n",
                   TEXT_4X_MAX_CHARS, m);
  }
  if (m == k + 1 && texts_match(*main[k], *main[m])) {
    const std::string joined = sk.substr(0, ps) + std::string((size_t)p.chars, ' ') + sm.substr(pe + 1);
    if (joined.size() <= (size_t)TEXT_4X_MAX_CHARS) {
      main[k]->string = joined;
      // The joined text ends where the second one did, so it takes over that one's segment type.
      // The second is deleted here and leaves the list, which moves the texts after it down by
      // one.
      main[k]->segment_type = main[m]->segment_type;
      delete main[m];
      main.erase(main.begin() + m);
      return;
    }
  }
  progress_debug("<DEBUG>     No join of Z1 Z0 lines since params/origin differ\n");
  progress_debug("<DEBUG>     len of string '%s' = %d\n", sk.c_str(), (int)sk.size());
  // Both texts stay: the first keeps what precedes Z1, the second what follows Z0. The blanks are
  // counted from the string lengths here, since p.chars covers both texts together.
  const size_t len = sk.size();
  sk = ps + 3 < len ? sk.substr(0, ps) + std::string(len - 3 - ps, ' ') : sk.substr(0, ps);
  sm = std::string(pe >= 3 ? pe - 3 : 0, ' ') + sm.substr(pe + 1);
}

void phase_invisible(std::vector<text_4x*>& main, control_state& st) {
  progress_debug("<DEBUG>    Preprocessing text done (z=%d)\n", st.pair_count);
  progress_debug("<DEBUG>    before Z removed (nmain = %d)\n", (int)main.size());
  for (size_t i = 0; i < main.size(); ++i)
    progress_debug("<DEBUG>    string[%d]='%s', ht=%f, wdth=%f, origin (%f, %f)\n", (int)i, main[i]->string.c_str(),
                   main[i]->height, main[i]->width, main[i]->point[0], main[i]->point[1]);
  // Last pair first, so the places recorded for the earlier ones still hold.
  std::vector<z_pair*> order;
  if (st.secondary_pair_set) order.push_back(&st.secondary_pair);
  for (int k = st.pair_count - 1; k >= 0; --k) order.push_back(&st.pairs[k]);
  // The stacked-tolerance control wins over the value control. Both are recorded only at an index
  // above 0, so a q of 0 or less means there is none.
  const int q = st.caret_in_text0 > 0 ? st.caret_in_text0 : st.value_in_text0;
  for (size_t n = 0; n < order.size(); ++n)
    blank_pair(main, *order[n], q, std::vector<z_pair*>(order.begin() + (std::ptrdiff_t)n + 1, order.end()));
  progress_debug("<DEBUG>     after Z removed (nmain = %d)\n", (int)main.size());
  for (size_t i = 0; i < main.size(); ++i)
    progress_debug("<DEBUG>     string[%d]='%s', ht=%f, wdth=%f, origin (%f, %f)\n", (int)i, main[i]->string.c_str(),
                   main[i]->height, main[i]->width, main[i]->point[0], main[i]->point[1]);
}

// Splits the texts at the recorded signs. Returns -1 without splitting when a hidden range was
// recorded, because blanking has by then changed the strings the sign indices refer to.
int phase_plus_minus(std::vector<text_4x*>& main, control_state& st) {
  if (!st.primary.sign_found && !st.secondary.sign_found) return 0;
  if (st.pair_count > 0 || st.secondary_pair_set) {
    progress_warn("Warning: Plus_minus tol used with invisible text\n");
    return -1;
  }
  int shift_text = -1, shift_at = 0;
  for (value_marker* m : {&st.primary, &st.secondary}) {
    if (!m->sign_found) continue;
    int text = m->text, at = m->sign;
    // The first split moves the second sign. With signs at 4 and 11 of text 0, the split at 4
    // leaves the second at index 7 of text 1; a sign in a later text only has its text index
    // raised by one.
    if (shift_text >= 0 && text == shift_text && at >= shift_at) {
      ++text;
      at -= shift_at;
    } else if (shift_text >= 0 && text > shift_text) {
      ++text;
    }
    if (text < 0 || text >= (int)main.size() || at < 0 || at > (int)main[text]->string.size()) continue;
    const text_4x& t = *main[text];
    if (split_main_text_line(&main, text, at, t.height, t.width, m->chars, m->advance) == 0) {
      shift_text = text;
      shift_at = at;
    }
  }
  return 0;
}

}  // namespace

// Returns a factor to be multiplied by the text width; codes outside 32 to 126 count as 1.0.
double dim_char_width(unsigned char c) { return c >= 32 && c <= 126 ? WIDTHS[c - 32] : 1.0; }

// Returns 0 on success or for an empty list, and -1 for a null argument, a null entry or signs
// combined with hidden ranges. In that last case the changes of the first three passes remain.
int preprocess_dimension_text_4x(dimension_texts_4x* work) {
  if (!work) return -1;
  std::vector<text_4x*>& main = work->main;
  for (size_t i = 0; i < main.size(); ++i) {
    if (!main[i]) {
      // Cuts the list at the first null entry, so it holds no null afterwards, and returns before
      // any pass has run.
      main.resize(i);
      return -1;
    }
  }
  if (main.empty()) return 0;
  phase_font9(main);
  control_state st;
  phase_controls(main, st);
  phase_invisible(main, st);
  return phase_plus_minus(main, st);
}
