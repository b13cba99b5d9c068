/*
 * Converts the lines of an NX text, with their control codes in angle brackets, into a block of
 * text runs on a dimension2. dr_ug_dim2_text adds the block to the record, loads the base look and
 * passes the lines to read_line, which splits off the codes and leaves them to sequence. Both work
 * on one text_state: characters gather in pending, and flush moves them into the current run
 * before a code opens the next one. When the lines are done, the block origin is moved from the
 * first line down to the last.
 */
#include "dbio/src/UG/RD_UG/dim2/dim2_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/drafting/dimensions/dim_checks.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The state of one text: the block, its current run and what the grammar keeps.
struct text_state {
  gco::dimension2* d = nullptr;
  gco::Gco_char_block2* t = nullptr;
  tag_t tag = NULL_TAG;
  // Index in t->stxt of the run that receives the characters.
  int cur = 0;
  // Codes read but not yet stored. They belong to run cur, so they have to be flushed before cur
  // changes.
  std::vector<int32_t> pending;
  // True until the current run has received a character, counting those still in pending; flush
  // leaves it alone.
  bool run_empty = true;
  // 0 outside frames, 1 after <&70>, 2 after <&60>. It decides whether <+> divides a frame or is a
  // plain bar.
  int frame_mode = 0;
  bool frame_open = false;
  bool score_open = false;
  bool stacked = false;
  // Set by <T: the next ! starts the lower part, later ones start new lines.
  bool lower_next = false;
  // Index of the run that took the bar of a <&90><+><&90>, for its removal at the end.
  int remembered = 0;
  bool close_pattern = false;  // the <+> being read stands in "<&90><+><&90>"
  // One flag per line number, counted from 1, telling whether the line is framed; the shift of the
  // block origin depends on it.
  std::vector<char> f_lines;
  double origin[3] = {0, 0, 0};
  // Base run values.
  double height = 0, width = 0, line_spacing = 0, gap = 0, slant = 0;
  int font_id = 0, density = 1;
  double mpr15 = 0;

  gco::stxt* run() { return t->stxt[cur]; }
  void mark_line(int line, bool on) {
    if (line < 0) return;
    if (static_cast<size_t>(line) >= f_lines.size()) f_lines.resize(static_cast<size_t>(line) * 2 + 2, 0);
    f_lines[static_cast<size_t>(line)] = on ? 1 : 0;
  }
  bool framed(int line) const {
    return line >= 0 && static_cast<size_t>(line) < f_lines.size() && f_lines[static_cast<size_t>(line)];
  }
  void emit(int32_t c) {
    pending.push_back(c);
    run_empty = false;
  }
  // The stored codes are read back and written again with the pending ones behind them, since
  // set_stxt_codes is handed the complete string.
  void flush() {
    if (pending.empty()) return;
    gco::stxt* s = run();
    const int have = s->string ? s->string->nchars : 0;
    std::vector<int32_t> all(static_cast<size_t>(have));
    for (int i = 0; i < have; ++i) all[static_cast<size_t>(i)] = s->string->gco_chars[i];
    all.insert(all.end(), pending.begin(), pending.end());
    set_stxt_codes(s, static_cast<int>(all.size()), all.data());
    pending.clear();
  }
  // A new run: a copy of the current one without codes, score or (unless open) frame.
  bool new_run() {
    // Flushed first, so the pending characters stay with the run they were read for and the copy
    // starts from a settled run.
    flush();
    gco::stxt* prev = run();
    gco::stxt* s = copy_dim2_text(prev);
    if (!s) return false;
    set_stxt_codes(s, 0, nullptr);
    s->origin_in_use = 0;
    delete s->score;
    s->score = nullptr;
    if (!frame_open) {
      free_frame(s);
    }
    // Until this succeeds the copy belongs to no block and has to be freed here; cur then still
    // names the old run.
    if (append_dim2_stxt(t, s) != 0) {
      free_dim2_stxt(&s);
      return false;
    }
    cur = t->nstxt - 1;
    run_empty = true;
    return true;
  }
  // The graphics array hangs on the frame, so it goes first. A run without a frame passes through
  // unchanged.
  static void free_frame(gco::stxt* s) {
    if (s->frame) delete[] s->frame->graphics;
    delete s->frame;
    s->frame = nullptr;
  }
  // An empty run is reused, so codes in a row change one run. In AB<C2><F3>CD the first code opens
  // a second run, the next alters it in place, and CD lands there.
  void new_run_if_needed() {
    flush();
    if (!run_empty) new_run();
  }
};

// On failure out and *cjk stay as they were, so the caller sets them beforehand. With cjk given,
// Japanese, Chinese and Korean font names are mapped to KANJ, chinese and KOHG and flagged 1, 2
// and 3; with a null cjk just the kanji names are mapped.
void font_name_of(int font, char out[16], int* cjk) {
  tag_t table = NULL_TAG;
  char* name = nullptr;
  if (UF_OBJ_cycle_objs_in_part(UF_PART_ask_display_part(), UF_font_table_type, &table) != 0 ||
      table == NULL_TAG || UF_UGFONT_ask_font_name(table, font, &name) != 0 || !name)
    return;
  std::string n(name, std::min<size_t>(std::strlen(name), 47));
  UF_free(name);
  if (cjk) {
    *cjk = 0;
    if (n.rfind("kanji", 0) == 0 || n.rfind("hirag", 0) == 0) n = "KANJ", *cjk = 1;
    else if (n.rfind("chinese", 0) == 0) n = "chinese", *cjk = 2;
    else if (n == "korean" || n == "ko_bok") n = "KOHG", *cjk = 3;
  } else if (n.rfind("kanji", 0) == 0) {
    n = "KANJ";
  }
  // 15 characters leave room for the null in the 16 bytes of out.
  const size_t k = std::min<size_t>(n.size(), 15);
  std::memcpy(out, n.data(), k);
  out[k] = '\0';
}

// True when the whole text is a number. *v is written for non-empty text even when the result is
// false: 2.5x gives false and 2.5, and a caller that ignores the result goes on with 2.5.
bool number_arg(const std::string& s, double* v) {
  if (s.empty()) return false;
  char* end = nullptr;
  *v = std::strtod(s.c_str(), &end);
  return end && *end == '\0';
}

// The value of an attribute reference <W!tag:TITLE> or <W&!tag:TITLE>; 0 with a value.
int attr_ref_text(const std::string& seq, std::string* out) {
  if (seq.size() < 7) return -1;
  // <W!123:NAME> gives at 3 and digits 6, hence object 123. The character after the digits is
  // skipped, and NAME is left once the bracket is dropped.
  size_t at = seq.rfind("<W!", 0) == 0 ? 3 : seq.rfind("<W&!", 0) == 0 ? 4 : std::string::npos;
  if (at == std::string::npos) return -1;
  size_t digits = at;
  while (digits < seq.size() && std::isdigit(static_cast<unsigned char>(seq[digits]))) ++digits;
  const long object = digits > at ? std::strtol(seq.substr(at, digits - at).c_str(), nullptr, 10) : 0;
  if (digits + 1 >= seq.size()) return -1;
  std::string title = seq.substr(digits + 1);
  if (!title.empty()) title.pop_back();  // the closing bracket
  if (ug_read_state.debug) progress_debug("INFO : attr_string is '%s'\n", seq.c_str());
  if (object <= 0) return -1;
  if (ug_read_state.debug)
    progress_debug("INFO : getting value for obj id %ld, attr_title '%s'\n", object, title.c_str());
  nx_attr_value v;
  const int st = UF_ATTR_read_value(static_cast<tag_t>(object), title.c_str(), 5, &v);
  if (st != 0) {
    report_uf_error("UF_ATTR_read_value", st);
    return st;
  }
  if (v.type != 5 || !v.string) {
    UF_free(v.string);
    return -1;
  }
  if (ug_read_state.debug) progress_debug("INFO : attr string value = '%s'\n", v.string);
  *out = v.string;
  UF_free(v.string);
  return 0;
}

// One control sequence; content between the brackets, seq the whole text.
void sequence(text_state& s, const std::string& content, const std::string& seq) {
  // Empty brackets go out literally, as unknown codes do after the switch, so the text shows what
  // was not understood.
  if (content.empty()) {
    progress_warn("Warning - Unknown control character <%c> found in Text\n", ' ');
    for (char c : seq) s.emit(static_cast<signed char>(c));
    return;
  }
  const char c0 = content[0];
  const std::string arg = content.substr(1);
  const bool single = content.size() == 1;
  gco::stxt* r = s.run();
  double x = 0;
  switch (c0) {
    case '#': {
      // keys and codes run in parallel: <#c> is raised to C, found at index 1 and gives 133.
      static const char* keys = "BCDEFGH";
      static const int codes[] = {137, 133, 139, 143, 150, 144, 145};
      const char k = static_cast<char>(std::toupper(static_cast<unsigned char>(arg.empty() ? 0 : arg[0])));
      // strchr also finds the terminating null, so an empty argument has to be kept away from it.
      const char* p = k ? std::strchr(keys, k) : nullptr;
      if (p) {
        s.emit(codes[p - keys]);
      } else {
        s.emit(35);
        progress_warn("Warning - Unknown control character <#%c> found in Text\n", arg.empty() ? ' ' : arg[0]);
      }
      return;
    }
    case '$':
      if (arg == "s") s.emit(130);
      else if (arg == "t") s.emit(132);
      else {
        s.emit(36);
        progress_warn("Warning - Unknown control character <$%c> found in Text\n", arg.empty() ? ' ' : arg[0]);
      }
      return;
    case '%': {
      // The name is cut to 63 characters and follows a percent sign, without the brackets.
      const std::string name = arg.substr(0, 63);
      progress_warn("Warning - UD symbol %%%s unsupported in dim_tag %d \n", name.c_str(), static_cast<int>(s.tag));
      s.emit(37);
      for (char c : name) s.emit(static_cast<signed char>(c));
      return;
    }
    case '&': {
      if (!arg.empty() && std::isalpha(static_cast<unsigned char>(arg[0]))) {
        static const char* keys = "ACEFGNSTX";
        static const int codes[] = {195, 191, 176, 175, 192, 193, 173, 174, 194};
        const char* p = std::strchr(keys, arg[0]);
        if (arg[0] == 'D') {
          if (arg == "DP") s.emit(196);
        } else if (p && arg.size() == 1) {
          s.emit(codes[p - keys]);
        } else {
          s.emit(38);
          progress_warn("Warning - Unknown control character <&%c> found in Text\n", arg[0]);
        }
        return;
      }
      // atoi gives 0 for text that is no number, which ends in the warning below.
      const int n = std::atoi(arg.c_str());
      const int line = s.t->nlines;
      // <&1> to <&13> give 151 to 163; 14 and 15 do not follow that row and are set singly.
      if (n >= 1 && n <= 13) s.emit(150 + n);
      else if (n == 14) s.emit(165);
      else if (n == 15) s.emit(164);
      else if (n == 60 || n == 70) {
        // The frame itself is made by the first <+>; here the mode is set and the line flagged.
        s.frame_mode = n == 60 ? 2 : 1;
        s.mark_line(line, true);
        if (ug_read_state.debug)
          progress_debug(n == 60 ? "setting composite f_lines[%d]\n" : "setting non-composite f_lines[%d]\n", line);
      } else if (n == 80) {
        // The line count goes up before the run takes its number from it. Clearing frame_open
        // makes the next <+> build a fresh frame for this line.
        s.new_run_if_needed();
        s.t->nlines++;
        if (ug_read_state.debug) progress_debug("setting ret f_lines[%d]\n", s.t->nlines);
        s.mark_line(s.t->nlines, true);
        s.run()->nline = s.t->nlines;
        s.frame_open = false;
      } else if (n == 90) {
        // The frame closes: a run still without characters (one a <+> started) loses it; a
        // run that holds framed characters keeps it.
        if (s.run_empty && s.pending.empty()) text_state::free_frame(s.run());
        s.frame_open = false;
        s.frame_mode = 0;
      } else {
        s.emit(38);
        progress_warn("Warning - Unknown control character <&%d> found in Text\n", n);
      }
      return;
    }
    case '(': s.emit(40); return;
    case ')': s.emit(41); return;
    case '+':
      // In <&70><+>A<+>B<+><&90> the first <+> frames the empty run, the second and third start
      // runs with a copy of that frame, and <&90> strips the third, which is still empty. A and B
      // end up framed.
      if (s.frame_mode) {
        s.flush();
        if (s.frame_open) {
          s.new_run();
          return;
        }
        s.new_run_if_needed();
        auto* f = new gco::dim2_frame;
        f->type = s.frame_mode == 1 ? 0 : 20;
        f->length = f->height = f->end_size = -1.0;
        f->colour = f->int_colour = s.run()->params.colour;
        f->line_font = 1, f->line_density = 1, f->line_width = 0;
        // The run may carry a frame copied from the line before, which has to be freed before the
        // new one takes its place.
        text_state::free_frame(s.run());
        s.run()->frame = f;
        s.frame_open = true;
      } else {
        s.emit(124);
        if (s.close_pattern) s.remembered = s.cur;
      }
      return;
    case 'A':
    case 'U':
      if (!single) break;
      // One flag serves both letters, so either of them ends the open score. In <U>AB<U>CD the
      // second code starts the run for CD, which new_run leaves without a score.
      if (s.score_open) {
        s.new_run();
        s.score_open = false;
      } else {
        s.new_run_if_needed();
        auto* sc = new gco::dim2_score;
        sc->type = c0 == 'A' ? 2 : 0;
        sc->colour = s.run()->params.colour;
        sc->dist = 0, sc->line_font = 1, sc->line_density = 1, sc->line_width = 0, sc->graphics = -1;
        delete s.run()->score;
        s.run()->score = sc;
        s.score_open = true;
      }
      return;
    case 'B': {
      double n = 1;
      if (!arg.empty() && number_arg(arg, &n) && n != std::floor(n)) progress_warn("Warning - Non integer in <B> Text\n");
      // <B> and <B0> give one space and <B3> three; <B2.6> warns and is rounded to three.
      const int k = std::max(1, static_cast<int>(std::lround(n)));
      for (int i = 0; i < k; ++i) s.emit(32);
      return;
    }
    case 'C':
      x = 1;
      if (!arg.empty()) number_arg(arg, &x);
      s.new_run_if_needed();
      // The factor applies to the base size, not to the run's present one: <C2> followed by <C0.5>
      // gives half the base size, and a bare <C> returns to it.
      s.run()->params.height = s.height * x, s.run()->params.width = s.width * x;
      return;
    case 'D': {
      s.new_run_if_needed();
      // A bare <D> returns to the base density; numbers outside 1 to 3 give 1.
      const int n = arg.empty() ? s.density : std::atoi(arg.c_str());
      s.run()->params.text_density = n >= 1 && n <= 3 ? n : 1;
      return;
    }
    case 'E':
      if (single) { s.emit(169); return; }
      break;
    case 'F': {
      s.new_run_if_needed();
      // A bare <F> returns to the base font. The name is looked up along with the number so that
      // the two keep matching.
      const int f = arg.empty() ? s.font_id : std::atoi(arg.c_str());
      s.run()->params.font_id = f;
      font_name_of(f, s.run()->params.font_name, nullptr);
      return;
    }
    case 'G':
      x = 1;
      if (!arg.empty()) number_arg(arg, &x);
      s.new_run_if_needed();
      // s.gap carries the factor 1.333 from dr_ug_dim2_text, and the division takes it out again:
      // a preference of 1 is kept as 1.333, and <G0.5> gives 1.333 * 1.5 / 1.333 = 1.5.
      s.run()->params.inter_char_spacing = s.gap * (x + 1) / 1.333;
      return;
    case 'H':
    case 'L':
      if (!single) break;
      s.new_run_if_needed();
      s.run()->params.height = s.height * 0.5, s.run()->params.width = s.width * 0.5;
      return;
    case 'I':
      s.new_run_if_needed();
      // s.slant is kept in degrees like the code's argument, so both go through the same
      // conversion to radians.
      x = s.slant;
      if (!arg.empty()) number_arg(arg, &x);
      s.run()->params.slant = x * kPi / 180.0;
      return;
    case 'J': if (single) { s.emit(146); return; } break;
    case 'M': if (single) { s.emit(167); return; } break;
    case 'O': if (single) { s.emit(131); return; } break;
    case 'P': if (single) { s.emit(170); return; } break;
    case 'S': if (single) { s.emit(168); return; } break;
    case 'N': if (single) return; break;
    case 'Q':
    case 'R':
    case 'V':
      progress_warn("Warning - Fraction via <R> or <Q> or <V> \n");
      // The fraction is flattened to plain text: <R1!2> becomes 1/2.
      for (char c : arg) s.emit(c == '!' ? '/' : static_cast<signed char>(c));
      return;
    case 'Z':
      x = 1;
      if (!arg.empty()) number_arg(arg, &x);
      s.new_run_if_needed();
      // The base value already holds a factor of 1.5, which is divided out for x above 1. From a
      // base of 1.5, <Z2> gives 2.0 and <Z0.8> gives 1.2.
      s.run()->params.line_spacing = x > 1 ? s.line_spacing * x / 1.5 : s.line_spacing * x;
      return;
    case '!':
      // The sequence stays in the text with its brackets, and its line counts as framed in the
      // shift of the origin.
      if (content.size() >= 6 && content.rfind("!FCF", 0) == 0) {
        s.mark_line(s.t->nlines, true);
        for (char c : seq) s.emit(static_cast<signed char>(c));
        return;
      }
      break;
    case 'W':
      if (content.size() >= 6 && (content.rfind("W!", 0) == 0 || content.rfind("W&!", 0) == 0)) {
        std::string value;
        // An unreadable or empty attribute leaves the reference itself in the text. The characters
        // of a value are put out as they are, so codes inside it are not carried out.
        if (attr_ref_text(seq, &value) == 0 && !value.empty()) {
          if (ug_read_state.debug)
            progress_debug("INFO : Adding attr text '%s' for draft ent %d\n", value.c_str(), static_cast<int>(s.tag));
          for (char c : value) s.emit(static_cast<signed char>(c));
        } else {
          for (char c : seq) s.emit(static_cast<signed char>(c));
        }
        return;
      }
      break;
    default: break;
  }
  (void)r;
  progress_warn("Warning - Unknown control character <%c> found in Text\n", c0);
  for (char c : seq) s.emit(static_cast<signed char>(c));
}

// The character after a dollar sign picks the code at the same position: $$ gives 36, $< gives 60
// and $d gives 154. -1 tells read_line that the dollar stands for itself.
int dollar_code(char c) {
  static const char* keys = "$<>abcdefghijklmnopqrstu";
  static const int codes[] = {36,  60,  62,  152, 151, 153, 154, 155, 156, 160, 159, 158,
                              157, 163, 161, 162, 165, 167, 170, 168, 131, 130, 132, 135};
  const char* p = c ? std::strchr(keys, c) : nullptr;
  return p ? codes[p - keys] : -1;
}

// The first test that fits consumes its characters. Bracketed codes come before the ! and > of
// stacked text, so in <T<C0.5>1!2> the bracket of <C0.5> does not end the stack. A<T1!2>B gives
// four runs: A, 1 with origin_in_use 2, 2 with origin_in_use 3, and B.
void read_line(text_state& s, const std::string& line) {
  for (size_t i = 0; i < line.size();) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c == '<') {
      if (i + 1 < line.size() && line[i + 1] == 'T') {
        // Stacked text: reading goes on right after the T.
        const bool had = !s.pending.empty();
        s.flush();
        if (had) s.new_run();
        s.run()->origin_in_use = 2;
        s.stacked = true;
        s.lower_next = true;
        i += 2;
        continue;
      }
      // Without a closing bracket the rest of the line is the code: for <C2 at the end of a line
      // content is C2.
      const size_t close = line.find('>', i + 1);
      const size_t end = close == std::string::npos ? line.size() : close + 1;
      const std::string seq = line.substr(i, end - i);
      const std::string content =
          line.substr(i + 1, (close == std::string::npos ? line.size() : close) - i - 1);
      // The window of 13 characters starts 5 before the <+>, the length of <&90>; the test on i
      // keeps that start inside the line.
      s.close_pattern = seq == "<+>" && i >= 5 && line.compare(i - 5, 13, "<&90><+><&90>") == 0;
      sequence(s, content, seq);
      // A line of only <Z..>: a space in the run that takes the spacing.
      if (!content.empty() && content[0] == 'Z' && seq.size() == line.size()) s.emit(32);
      i = end;
      continue;
    }
    if (s.stacked && c == '!') {
      s.flush();
      // A ! that meets an empty run is swallowed and starts nothing.
      if (!s.run_empty) {
        s.new_run();
        if (s.lower_next) {
          s.run()->origin_in_use = 3;
          s.lower_next = false;
        } else {
          // The lower part exists already, so a further ! opens a line of its own. The count goes
          // up before the run takes its number, and the working origin's y grows by the run height
          // times the cosine of the base angle.
          s.t->nlines++;
          s.run()->nline = s.t->nlines;
          s.mark_line(s.t->nlines, false);
          s.run()->params.line_spacing *= 1.5;
          if (s.cur > 0) s.t->stxt[s.cur - 1]->params.line_spacing *= 1.5;
          s.origin[1] += s.run()->params.height * std::cos(s.t->params.base_angle);
        }
      }
      ++i;
      continue;
    }
    if (s.stacked && c == '>') {
      // Closes the stacked text; at the end of the line nothing follows it.
      if (i + 1 < line.size()) {
        s.flush();
        s.new_run();
      }
      ++i;
      continue;
    }
    if (c == '$' && i + 1 < line.size()) {
      // $< yields a plain bracket, since the pair is used up before < is looked at. For an unknown
      // pair such as $Z the dollar goes out alone and Z is read next.
      const int code = dollar_code(line[i + 1]);
      if (code >= 0) {
        s.emit(code);
        i += 2;
      } else {
        s.emit(36);
        ++i;
      }
      continue;
    }
    if (c == 0xE2 && i + 2 < line.size() && static_cast<unsigned char>(line[i + 1]) == 0x8C) {
      const unsigned char b = static_cast<unsigned char>(line[i + 2]);
      // E2 8C leads the UTF-8 characters U+2300 to U+233F. U+2300, the diameter sign, gives 131,
      // the code that <O> and $r also produce.
      const int code = b == 0x80 ? 131 : b == 0x93 ? 156 : b == 0x96 ? 160 : b == 0xA2 ? 155 : 0;
      if (code) s.emit(code);
      if (s.t->nstxt > 0) {
        s.t->stxt[0]->params.height *= 2;
        s.t->stxt[0]->params.width *= 2;
      }
      i += 3;
      continue;
    }
    if (c == 0xC2 && i + 1 < line.size() && static_cast<unsigned char>(line[i + 1]) == 0xB1) {
      // C2 B1 is the plus-minus sign in UTF-8; <$t> and $t give the same 132.
      s.emit(132);
      i += 2;
      continue;
    }
    // The cast makes bytes from 128 up negative: B0 becomes -80 and cannot collide with the symbol
    // code 176.
    s.emit(static_cast<signed char>(c));
    ++i;
  }
}

// Outside mode 1 the record alone decides, so dim_type and associative have to be set before. In
// mode 1 some forms also depend on site: form 6 gives 10 for site 1, 9 for site 6 and 7 for site
// 2, while form 30 gives 10 for site 6.
int text_type_of(int mode, const gco::dimension2* d, int form, int site) {
  if (mode != 1) return d->dim_type == 9 && d->associative == 'y' ? 1 : 0;
  switch (form) {
    case 1: return 1;
    case 2: return 12;
    case 3: return 2;
    case 4: return 13;
    case 5: return 4;
    case 6: case 7: case 18: case 29: case 42: case 44: case 52:
      return site == 1 ? 10 : site == 3 || site == 6 ? 9 : site == 4 || site == 5 ? 6 : 7;
    case 30: case 41: case 43: case 53: return site == 6 ? 10 : 7;
    default: return 0;
  }
}

// The characters of a line without its NX text codes (<F1>, <C2.5>, ...): the digits of a
// code are no part of the dimension's value.
std::string without_text_codes(const std::string& line) {
  std::string out;
  for (size_t i = 0; i < line.size(); ++i) {
    // An opening bracket without a closing one is kept: <F1>25.4 becomes 25.4, but <5 stays <5.
    const size_t close = line[i] == '<' ? line.find('>', i + 1) : std::string::npos;
    if (close != std::string::npos) {
      i = close;
      continue;
    }
    out += line[i];
  }
  return out;
}

}  // namespace

int dr_ug_dim2_text(int mode, tag_t tag, gco::dimension2* d, const int seg[NXK_ANN_DATA],
                    char** lines, int count, int form, double origin[3], double* value) {
  if (!d || !origin) return -1;
  const bool trace = ug_read_state.trace != 0;
  if (trace) progress_info("DEBG : Begin dr_ug_dim2_text\n");
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  gco::stxt* first = create_dim2_text(0);
  if (!t || !first || append_dim2_stxt(t, first) != 0) {
    free_dim2_stxt(&first);
    free_dim2_texts(&t);
    return -1;
  }
  // Once this succeeds the record owns the block, and the rest of the function fills it in place.
  if (append_dim2_text(d, t) != 0) {
    free_dim2_texts(&t);
    return -1;
  }
  // The arrays start at zero, so slots that NX does not write read as 0.
  int mpi[NXK_DRF_MPI] = {};
  double mpr[NXK_DRF_MPR] = {};
  char rad[NXK_DRF_SYMBOL_BUFSIZE + 1] = {}, dia[NXK_DRF_SYMBOL_BUFSIZE + 1] = {};
  UF_DRF_ask_object_preferences(tag, mpi, mpr, rad, dia);
  int li[NXK_DRF_LETTERING_INTS] = {};
  double lr[NXK_DRF_LETTERING_REALS] = {};
  const double slant = uf5523(li, lr) == 0 ? lr[0] : 0.0;

  text_state s;
  s.d = d, s.t = t, s.tag = tag;
  for (int i = 0; i < 3; ++i) s.origin[i] = origin[i];
  // Sized for twice the expected lines, since <&80> and ! can add lines beyond count; mark_line
  // grows it further when needed.
  s.f_lines.assign(static_cast<size_t>(std::max(count, 1)) * 2 + 2, 0);
  s.mpr15 = mpr[14];
  t->text_type = text_type_of(mode, d, form, mpi[8]);
  t->nlines = 1;
  first->nline = 1;
  first->origin_in_use = 0;
  if (mode == 1 && (mpi[30] < 1 || mpi[30] > 9))
    progress_warn("Warning - Unexpected value %d for Entity Site\n", mpi[30]);
  t->params.justification = 'l';
  t->params.vjustification = 'b';
  t->params.horiz_just = mpi[10] == 2 ? 'c' : mpi[10] == 3 ? 'r' : 'l';
  t->params.proportional = 'n';
  t->params.mirror = 'n';
  t->params.direction = 'l';
  t->params.base_angle = mpr[3] * kPi / 180.0;
  // First slots of the real and integer groups, counted from 1. Form 3 of a dimension takes 37 and
  // 82: size mpr[36], aspect ratio mpr[37], gap mpr[38], line spacing mpr[39], and colour, font
  // and density from mpi[81] to mpi[83].
  int ri = 45, ci = 88;
  if (mode == 1) {
    if (form == 3 || form == 4) ri = 37, ci = 82;
    else if (form == 6 || form == 7 || form == 18 || form == 29 || form == 30 ||
             (form >= 41 && form <= 44) || form == 52 || form == 53)
      ri = 41, ci = 85;
    else ri = 33, ci = 79;
  }
  gco::stxt_params& p = first->params;
  p.height = mpr[ri - 1];
  p.width = mpr[ri - 1] * mpr[ri];
  // <Z> and <G> divide the factors 1.5 and 1.333 out again, so these lines and sequence have to
  // agree on them.
  p.line_spacing = mpr[ri + 2] * 1.5;
  p.inter_char_spacing = mpr[ri + 1] * 1.333;
  p.colour = get_ug_colour_rgb(mpi[ci - 1]);
  p.font_id = mpi[ci];
  p.text_density = mpi[ci + 1];
  if (std::getenv("QV_UG_STEP_GAP_FIX")) p.inter_char_spacing = 1 + mpr[ri + 1] * 0.1;
  int cjk = 0;
  font_name_of(p.font_id, p.font_name, &cjk);
  if (std::strcmp(p.font_name, "full_leroy") == 0) t->params.proportional = 'y';
  s.font_id = p.font_id, s.density = p.text_density, s.slant = slant;
  // Taken before the first line is read, because a code at its start changes the first run itself
  // and the base would be lost.
  s.height = p.height, s.width = p.width, s.line_spacing = p.line_spacing, s.gap = p.inter_char_spacing;
  p.text_density = p.text_density >= 1 && p.text_density <= 3 ? p.text_density : 1;
  s.density = p.text_density;
  p.slant = slant * kPi / 180.0;
  bool utf8 = false;
  // The mode stays switched while the lines are read and is set back near the end, so a return
  // added in between would have to restore it.
  if (cjk) {
    const int st = UF_TEXT_set_text_mode(1);
    if (st != 0) report_uf_error("UF_TEXT_set_text_mode to UTF8", st);
    utf8 = st == 0;
  }

  for (int k = 1; k <= count; ++k) {
    s.pending.clear();
    std::string line;
    if (lines) {
      // Given strings win; lines counts from 0 while k counts from 1. Without them the text is
      // read from seg, with uc5574 and its fixed buffer as second choice. If both fail the line is
      // empty but still counts.
      line = lines[k - 1] ? lines[k - 1] : "";
    } else if (seg) {
      char* whole = nullptr;
      double length = 0, size = 0;
      if (UF_DRF_ask_text_data(k, seg, &whole, &length, &size) == 0 && whole) {
        line = whole;
        UF_free(whole);
      } else {
        char buf[NXK_TEXT_BUFSIZE] = {};
        int len = 0;
        if (uc5574(k, seg, buf, &len) == 0) line = buf;
      }
    }
    if (form == 1 && mode == 1 && value) parse_dim_value_text(without_text_codes(line).c_str(), value);
    // An empty line claims its run, so the next line gets a new one and the clean-up after the
    // last line does not remove it.
    if (line.empty()) s.run_empty = false;
    if (utf8 && !line.empty()) {
      // UTF-8 lines bypass read_line: each becomes one run whose text is stored whole, with codes
      // left uninterpreted.
      if (k > 1) s.new_run();
      set_stxt_utf8(s.run(), line.c_str());
      s.run()->nline = k;
      s.run_empty = false;
      if (k < count) t->nlines++;
      continue;
    }
    read_line(s, line);
    if (k == count) {
      s.flush();
      // A closing code can leave an empty run behind, as <&90> does at the end of a frame. It is
      // taken out of the list before it is freed, and the block keeps at least one run.
      if (s.run_empty && t->nstxt > 1 && !utf8) {
        gco::stxt* gone = t->stxt[s.cur];
        for (int i = s.cur + 1; i < t->nstxt; ++i) t->stxt[i - 1] = t->stxt[i];
        --t->nstxt;
        free_dim2_stxt(&gone);
        s.cur = t->nstxt - 1;
      }
    } else {
      // The next line needs a run of its own; one that is still empty is reused and merely gets
      // the new line number.
      if (!s.run_empty) s.new_run();
      else s.flush();
      t->nlines++;
      s.run()->nline = t->nlines;
    }
  }

  if (ug_read_state.debug) {
    progress_debug("f_lines settings :-\n");
    for (size_t i = 0; i < s.f_lines.size(); ++i)
      progress_debug("%d%c", s.f_lines[i], (i + 1) % 10 == 0 || i + 1 == s.f_lines.size() ? '\n' : ' ');
  }
  // A lone "|" run left by "<&90><+><&90>" goes.
  if (s.cur == t->nstxt - 1 && s.cur == s.remembered && t->nstxt > 1) {
    gco::stxt* r = t->stxt[s.cur];
    if (r->string && r->string->nchars == 1 && r->string->gco_chars[0] == 124) {
      --t->nstxt;
      free_dim2_stxt(&r);
    }
  }
  // The block origin lies on the last line.
  double shift = 0;
  int prev_line = 0;
  bool upper_added = false, lower_added = false;
  const int last_line = t->nstxt > 0 ? t->stxt[t->nstxt - 1]->nline : 1;
  for (int i = 0; i < t->nstxt && prev_line < t->nlines; ++i) {
    const gco::stxt* r = t->stxt[i];
    if (r->nline > prev_line && r->nline > 1) {
      const double h = r->params.height;
      // With height 3 and line spacing 1.5 the gap is 1.5, so a plain line adds 4.5. With mpr15 at
      // 2 the pad is 1.5: two framed neighbours add 3 + 2 * 1.5 = 6, and a framed line next to a
      // plain one adds 3 + 1.5 + 1.5 = 6.
      const double gap = r->params.line_spacing > 1 ? h * (r->params.line_spacing - 1) : 0;
      const double pad = s.mpr15 > 1 ? 0.5 * (s.mpr15 - 1) * h : 0.5 * h;
      const bool a = s.framed(r->nline), b = s.framed(r->nline - 1);
      shift += a && b ? h + 2 * pad : a != b ? h + pad + gap : h + gap;
      upper_added = lower_added = false;
    }
    // Stacked text makes its line taller: the upper part adds its height once, the lower part too
    // unless it stands on the last line, where the origin lies.
    if (r->nline > 1 && r->origin_in_use == 2 && !upper_added) shift += r->params.height, upper_added = true;
    if (r->nline > 1 && r->origin_in_use == 3 && !lower_added && r->nline != last_line)
      shift += r->params.height, lower_added = true;
    prev_line = std::max(prev_line, r->nline);
  }
  const double ba = t->params.base_angle;
  // The shift runs at right angles to the baseline. From (10, 20) a shift of 4.5 leads to (10,
  // 15.5) at base angle 0 and to (14.5, 20) at 90 degrees.
  t->origin[0] = s.origin[0] + shift * std::sin(ba);
  t->origin[1] = s.origin[1] - shift * std::cos(ba);
  t->origin[2] = s.origin[2];
  double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  tag_t mtx = NULL_TAG;
  double v[9];
  // The identity set above stays in force when the matrix cannot be read.
  if (UF_CSYS_ask_matrix_of_object(tag, &mtx) == 0 && mtx != NULL_TAG && UF_CSYS_ask_matrix_values(mtx, v) == 0)
    std::memcpy(m, v, sizeof v);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t->orient[i][j] = m[3 * j + i];
  switch (mpi[9]) {
    case 2: t->orientation_relative_to = 3, t->text_orientation = 1; break;
    case 3: t->orientation_relative_to = 3, t->text_orientation = 1, t->text_to_dim_line_dist = mpr[6]; break;
    case 4: t->orientation_relative_to = 2, t->text_orientation = 3; break;
    case 5: t->orientation_relative_to = 3, t->text_orientation = 2; break;
    default: t->orientation_relative_to = 2, t->text_orientation = 1; break;
  }
  // Undone just when the switch to UTF-8 had succeeded.
  if (cjk && utf8) {
    const int st = UF_TEXT_set_text_mode(0);
    if (st != 0) report_uf_error("UF_TEXT_set_text_mode to LOCALE", st);
  }
  if (trace) progress_info("DEBG : End dr_ug_dim2_text [0]\n");
  return 0;
}
