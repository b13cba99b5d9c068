/*
 * Turns NX annotation text codes into GCO characters with one scanner that serves two outputs: a
 * flat string with markers, or the sub-texts of a GD&T text block. scan walks the bytes, hands
 * closed <...> sequences other than <T to code, and sends plain characters and $ escapes to emit.
 * In block mode emit only gathers codes in pending; store moves them into the last sub-text, and
 * start_next copies that sub-text so that a change of size, font, frame or score applies from
 * there on. Characters must therefore be stored before the current sub-text changes. Flags in the
 * scanner carry state from one code to later ones.
 */
#include "dbio/src/UG/RD_UG/pmi/pmi_text_codes.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/run_log.h"
#include "framework/string_utils.h"
#include "gco/char_codes.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Longest number of an "<&n>" code and longest user symbol name; longer ones are unknown codes.
constexpr size_t kMaxAmpDigits = 5;
constexpr size_t kMaxSymbolName = 63;
// "<Bn>" never writes more blanks than this, so a huge count cannot exhaust memory.
constexpr double kMaxBlanks = 1000.0;

// Code for the character after a '$', or 0 when the pair is no escape; scan then writes the '$' as
// it is and goes on with the next character. So "$a" gives 152, while "$5" stays "$5".
int escape_of(char c) {
  switch (c) {
    case '$': return '$';
    case '<': return '<';
    case '>': return '>';
    case 'a': return 152;
    case 'b': return 151;
    case 'c': return 153;
    case 'd': return 154;
    case 'e': return 155;
    case 'f': return 156;
    case 'g': return 160;
    case 'h': return 159;
    case 'i': return 158;
    case 'j': return 157;
    case 'k': return 163;
    case 'l': return 161;
    case 'm': return 162;
    case 'n': return 165;
    case 'o': return 167;
    case 'p': return 170;
    case 'q': return 168;
    case 'r': return 131;
    case 's': return 130;
    case 't': return 132;
    case 'u': return 135;
    default: return 0;
  }
}

// A real argument, dflt when absent or not finite.
double real_arg(const std::string& arg, double dflt) {
  if (arg.empty()) return dflt;
  // Text that does not start with a number makes strtod return 0, so it counts as 0 and not as
  // dflt. The finite test keeps "inf" and "nan" out of the products and the rounding done by the
  // callers.
  const double v = std::strtod(arg.c_str(), nullptr);
  return std::isfinite(v) ? v : dflt;
}

// A decimal argument, dflt when absent, clamped to the range of int. strtol saturates at the
// limits of long, so the two tests matter where long is wider than int. Text without a leading
// number counts as 0.
int int_arg(const std::string& arg, int dflt) {
  if (arg.empty()) return dflt;
  const long v = std::strtol(arg.c_str(), nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// One scan of NX text; `gdt` chooses what the codes produce.
struct scanner {
  bool gdt = false;
  std::string* out = nullptr;  // the flat text
  // h_on and l_on tell that an <H> or <L> is open, sep_seen that the current line has had its
  // first <+>; these three serve the flat text. t_mode makes '!' and a bare '>' special to scan.
  bool h_on = false, l_on = false, sep_seen = false, t_mode = false;
  // 0 outside a frame, 1 after <&70>, 2 after <&60>; it decides what <+> does.
  int sep_mode = 0;

  gco::Gco_char_block2* t = nullptr;  // the GD&T text block
  std::vector<int32_t> pending;
  // cur_empty tells that the current sub-text has received no character in this scan; store leaves
  // it alone, so it is not the same as an empty pending. failed ends the scan loop after a failed
  // allocation or append.
  bool cur_empty = true, frame_active = false, score_active = false, failed = false;
  int font = 0, density = 1;
  double slant = 0.0, a = 0.0, b = 0.0, d = 0.0, e = 0.0;

  // The sub-text being filled, the last of the block, which must hold at least one. Fetch it again
  // after start_next, which makes a new one the last.
  gco::stxt* cur() const { return t->stxt[t->nstxt - 1]; }

  void emit(int c) {
    if (gdt) {
      pending.push_back(c);
      cur_empty = false;
    } else {
      append_gco_char(*out, c);
    }
  }
  void emit_text(const std::string& s) {
    // The signed cast turns a byte of 128 or more into a negative number, so it cannot be taken
    // for a symbol code: byte 151 becomes -105.
    for (char ch : s) emit(static_cast<signed char>(ch));
  }
  void marker(const char* m) { out->append(m); }

  // Joins pending to the characters the sub-text already holds and sets the whole list anew.
  void store() {
    if (pending.empty()) return;
    gco::stxt* s = cur();
    std::vector<int32_t> codes;
    if (s->string && s->string->nchars > 0) codes.assign(s->string->gco_chars, s->string->gco_chars + s->string->nchars);
    codes.insert(codes.end(), pending.begin(), pending.end());
    if (set_stxt_codes(s, static_cast<int>(codes.size()), codes.data()) != 0) {
      util_check_alloc(nullptr, "parse_gdt_text_codes");
      failed = true;
    }
    pending.clear();
  }

  // Stores the pending characters and makes a copy of the current sub-text, without
  // characters and score (and frame unless one is active), the current one.
  void start_next() {
    // Must come first: once the copy is appended, cur() is the new sub-text and the pending
    // characters would land there.
    store();
    gco::stxt* n = copy_dim2_text(cur());
    if (util_check_alloc(n, "parse_gdt_text_codes") != 0 || set_stxt_codes(n, 0, nullptr) != 0) {
      free_dim2_stxt(&n);
      failed = true;
      return;
    }
    // Dropping the copied score is what ends a score, since score() itself only clears its flag on
    // the closing code.
    delete n->score;
    n->score = nullptr;
    if (!frame_active) {
      if (n->frame) delete[] n->frame->graphics;
      delete n->frame;
      n->frame = nullptr;
    }
    if (append_dim2_stxt(t, n) != 0) {
      free_dim2_stxt(&n);
      failed = true;
      return;
    }
    cur_empty = true;
  }

  // Call before changing the params of cur(), so that characters already read keep their old
  // values. An empty sub-text is reused: "<C2><F3>AB" puts both changes on one sub-text.
  void attribute() {
    store();
    if (!cur_empty) start_next();
  }

  // Keeps an unknown sequence visible by writing it whole, brackets included.
  void unknown(char letter, const std::string& whole) {
    progress_warn("Warning - Unknown control character <%c> found in Text\n", letter);
    emit_text(whole);
  }

  void line_break_t() {
    if (gdt) {
      if (cur_empty) return;
      store();
      gco::stxt* prev = cur();
      start_next();
      gco::stxt* n = cur();
      // Still the same sub-text means start_next failed; it must not be renumbered or rescaled.
      if (n == prev) return;
      n->nline = ++t->nlines;
      n->params.line_spacing *= 1.5;
      prev->params.line_spacing *= 1.5;
      t->origin[1] += n->params.height * std::cos(t->params.base_angle);
    } else {
      marker("\\n");
    }
  }

  // Handles <+>. Outside a frame it is a plain '|'. In flat text mode 2 writes "\w" each time and
  // mode 1 skips the first of a line, so "<&70><+>A<+>B<+>" gives "A\wB\w".
  void separator() {
    if (sep_mode == 0) {
      emit('|');
      return;
    }
    if (!gdt) {
      if (sep_mode == 2 || sep_seen) marker("\\w");
      sep_seen = true;
      return;
    }
    store();
    if (frame_active || !cur_empty) start_next();
    // With a frame active, start_next has carried it into the new sub-text, so a further <+> only
    // begins the next compartment. The rest runs for the <+> that opens a frame.
    if (frame_active) return;
    gco::stxt* s = cur();
    if (s->frame) delete[] s->frame->graphics;
    delete s->frame;
    s->frame = new (std::nothrow) gco::dim2_frame();
    if (util_check_alloc(s->frame, "parse_gdt_text_codes") != 0) {
      failed = true;
      return;
    }
    s->frame->type = sep_mode == 1 ? 0 : 20;
    s->frame->length = s->frame->height = s->frame->end_size = -1.0;
    s->frame->colour = s->frame->int_colour = s->params.colour;
    s->frame->line_font = s->frame->line_density = 1;
    s->frame->line_width = 0.0;
    frame_active = true;
    // Where an unframed sub-text comes directly before the new frame, both get 4/3 of their line
    // spacing, so 1.5 becomes 2.
    if (t->nstxt > 1 && !t->stxt[t->nstxt - 2]->frame) {
      s->params.line_spacing *= 4.0 / 3.0;
      t->stxt[t->nstxt - 2]->params.line_spacing *= 4.0 / 3.0;
    }
  }

  // <A> and <U> share one flag: the first opens a score and the next, of either letter, closes it.
  // Opening after characters starts a new sub-text, so the text before stays unscored.
  void score(char letter) {
    store();
    if (score_active || !cur_empty) start_next();
    if (score_active) {
      score_active = false;
      return;
    }
    gco::stxt* s = cur();
    delete s->score;
    s->score = new (std::nothrow) gco::dim2_score();
    if (util_check_alloc(s->score, "parse_gdt_text_codes") != 0) {
      failed = true;
      return;
    }
    s->score->type = letter == 'A' ? 2 : 0;
    s->score->colour = s->params.colour;
    s->score->dist = 0.0;
    s->score->line_font = s->score->line_density = 1;
    s->score->line_width = 0.0;
    s->score->graphics = -1;
    score_active = true;
  }

  void amp(const std::string& arg, const std::string& whole) {
    if (arg.empty() || arg.size() > kMaxAmpDigits) {
      unknown('&', whole);
      return;
    }
    if (!std::isdigit(static_cast<unsigned char>(arg[0]))) {
      switch (arg[0]) {
        case 'E': emit(176); return;
        case 'F': emit(175); return;
        case 'S': emit(173); return;
        case 'T': emit(174); return;
        default:
          emit('&');
          progress_warn("Warning - Unknown control character <&%c> found in Text\n", arg[0]);
          return;
      }
    }
    const int n = int_arg(arg, 0);
    // Numbers 1 to 13 map in sequence, so <&5> gives 155. 14 and 15 swap places against that
    // sequence and need branches of their own.
    if (n >= 1 && n <= 13) {
      emit(150 + n);
    } else if (n == 14) {
      emit(165);
    } else if (n == 15) {
      emit(164);
    } else if (n == 60) {
      sep_mode = 2;
    } else if (n == 70) {
      sep_mode = 1;
    } else if (n == 80) {
      // Begins the next line of a frame. frame_active is cleared only after start_next, so a <+>
      // straight after finds an empty sub-text and no active frame, and gives it a fresh frame
      // instead of opening another compartment.
      if (gdt) {
        store();
        if (!cur_empty) start_next();
        cur()->nline = ++t->nlines;
        frame_active = false;
      } else {
        marker("\\n");
        sep_seen = false;
      }
    } else if (n == 90) {
      // Ends the frame. After a closing <+> the current sub-text is the empty one begun for
      // another compartment, so only that one loses its frame.
      if (gdt) {
        gco::stxt* s = cur();
        if (s->frame) delete[] s->frame->graphics;
        delete s->frame;
        s->frame = nullptr;
        frame_active = false;
      } else {
        sep_seen = false;
      }
      sep_mode = 0;
    } else {
      emit('&');
      progress_warn("Warning - Unknown control character <&%d> found in Text\n", n);
    }
  }

  // Writes the rounded number of blanks, at least one: <B> and <B0> give one, <B2.6> gives three
  // and a warning. The limits come before the cast, because converting a double beyond the range
  // of int is undefined.
  void blanks(const std::string& arg) {
    double n = real_arg(arg, 0.0);
    if (n > kMaxBlanks) n = kMaxBlanks;
    if (n < -1.0) n = -1.0;
    if (n - 0.001 > std::trunc(n)) progress_warn("Warning - Non integer in <B> Text\n");
    int count = static_cast<int>(n + 0.5);
    if (count < 1) count = 1;
    for (int k = 0; k < count; ++k) emit(' ');
  }

  // Halves the caller's height and width, not the current ones, so repeated codes do not shrink
  // the text further.
  void half_size() {
    attribute();
    cur()->params.height = a / 2.0;
    cur()->params.width = b / 2.0;
  }

  // The code of letter with argument arg; whole is the sequence from '<' to '>'.
  void code(char letter, const std::string& arg, const std::string& whole, bool is_whole_text) {
    switch (letter) {
      case '#': {
        if (arg.empty()) return unknown(letter, whole);
        static const char kLetters[] = "bcdefgh";
        static const int kCodes[] = {137, 133, 139, 143, 150, 144, 145};
        const char* p = std::strchr(kLetters, arg[0]);
        // strchr also finds the terminator, so a NUL as arg[0] would index one past kCodes without
        // the first test. "<#d>" is index 2 and gives 139.
        if (arg[0] && p) return emit(kCodes[p - kLetters]);
        emit('#');
        progress_warn("Warning - Unknown control character <#%c> found in Text\n", arg[0]);
        return;
      }
      case '$':
        if (arg.empty()) return unknown(letter, whole);
        if (arg[0] == 's') return emit(130);
        if (arg[0] == 't') return emit(132);
        emit('$');
        progress_warn("Warning - Unknown control character <$%c> found in Text\n", arg[0]);
        return;
      case '%':
        if (arg.size() > kMaxSymbolName) return unknown(letter, whole);
        progress_warn("Warning - UD symbol %%%s unsupported \n", arg.c_str());
        emit('%');
        emit_text(arg);
        return;
      case '&': return amp(arg, whole);
      case '(':
      case ')': return emit(letter);
      case '+': return separator();
      case 'A':
      case 'U':
        if (gdt) score(letter);
        return;
      case 'B': return blanks(arg);
      case 'C':
        if (gdt) {
          const double v = real_arg(arg, 1.0);
          attribute();
          // The factor applies to the caller's size: <C2> followed by <C1.5> gives 1.5 times a,
          // not 3 times.
          cur()->params.height = a * v;
          cur()->params.width = b * v;
        }
        return;
      case 'D':
        if (gdt) {
          int v = int_arg(arg, density);
          if (v < 1 || v > 3) v = 1;
          attribute();
          cur()->params.text_density = v;
        }
        return;
      case 'E': return emit(169);
      case 'F':
        if (gdt) {
          const int v = int_arg(arg, font);
          attribute();
          cur()->params.font_id = v;
        }
        return;
      case 'G':
        if (gdt) {
          const double v = real_arg(arg, 1.0);
          attribute();
          cur()->params.inter_char_spacing = d * v;
        }
        return;
      case 'H':
        if (gdt) return half_size();
        if (h_on) marker("\\n\\u");
        else marker("\\u");
        h_on = !h_on;
        return;
      case 'I':
        if (gdt) {
          const double v = real_arg(arg, slant);
          attribute();
          cur()->params.slant = v * kPi / 180.0;
        }
        return;
      case 'J': return emit(146);
      case 'L':
        if (gdt) return half_size();
        if (l_on) marker("\\u");
        else marker("\\u\\n");
        l_on = !l_on;
        return;
      case 'M': return emit(167);
      case 'N': return;
      case 'O': return emit(131);
      case 'P': return emit(170);
      case 'S': return emit(168);
      case 'Q':
      case 'R':
      case 'V':
        progress_warn("Warning - Fraction via <R> or <Q> or <V> \n");
        // "<R1!2>" becomes "\v1\n2\v" in flat text and "1/2" in a block.
        if (!gdt) marker("\\v");
        for (char ch : arg) {
          if (ch != '!') emit(static_cast<signed char>(ch));
          else if (gdt) emit('/');
          else marker("\\n");
        }
        if (!gdt) marker("\\v");
        return;
      case 'Z':
        if (gdt) {
          const double v = real_arg(arg, 1.0);
          // Without this blank, a text that is nothing but this code would leave its sub-text
          // empty, and parse_gdt_text_codes would drop it when others precede it.
          if (is_whole_text) emit(' ');
          attribute();
          // Factors above 1 are divided by 1.5, so 3 gives 2 times e, while 0.5 gives half of e.
          cur()->params.line_spacing = v > 1.0 ? e * v / 1.5 : e * v;
        }
        return;
      default: return unknown(letter, whole);
    }
  }

  void scan(const char* s, size_t len) {
    size_t i = 0;
    while (i < len && !failed) {
      const char ch = s[i];
      if (ch == '<') {
        // The search is bounded by len because s need not be terminated in block mode. A '<' with
        // no '>' behind it is written as a character.
        const void* close = i + 1 < len ? std::memchr(s + i + 1, '>', len - i - 1) : nullptr;
        if (!close) {
          emit('<');
          progress_error("Error - Mismatched <> in text string\n");
          ++i;
          continue;
        }
        const size_t j = static_cast<size_t>(static_cast<const char*>(close) - s);
        const char letter = s[i + 1];
        if (letter == 'T') {
          t_mode = true;
          if (!gdt) marker("\\u");
          i += 2;
          continue;
        }
        const std::string arg = j > i + 2 ? std::string(s + i + 2, j - i - 2) : std::string();
        code(letter, arg, std::string(s + i, j - i + 1), i == 0 && j + 1 == len);
        i = j + 1;
        continue;
      }
      if (t_mode && (ch == '!' || ch == '>')) {
        if (ch == '!') line_break_t();
        else if (!gdt) marker("\\u");
        ++i;
        continue;
      }
      if (ch == '$' && i + 1 < len) {
        const int c = escape_of(s[i + 1]);
        if (c) {
          emit(c);
          i += 2;
          continue;
        }
      }
      emit(static_cast<signed char>(ch));
      ++i;
    }
  }
};

}  // namespace

void append_gco_char(std::string& text, int c) {
  if (c >= 32 && c < 128) {
    text.push_back(static_cast<char>(c));
    return;
  }
  char hex[5];
  if (gco_char_to_unicode_hex(c, hex)) {
    static const char kEnd[] = "\\X0\\";
    // Reopens a group that ends the text by cutting its end mark, so two neighbouring symbols
    // share one pair of marks with eight digits between them.
    if (text.size() > 4 && text.compare(text.size() - 4, 4, kEnd) == 0) {
      text.resize(text.size() - 4);
    } else {
      text.append("\\X2\\");
    }
    text.append(hex);
    text.append(kEnd);
    return;
  }
  progress_debug("INFO : Adding gco_char '%c' (%d) as ordinary char? \n", c, c);
  text.push_back(static_cast<char>(c));
}

int convert_nx_text_codes(char** texts, int count, char** keys, int key_index, int total, char** out) {
  if (!out) return -1;
  *out = nullptr;
  const char* key = keys && key_index >= 0 && key_index < total && keys[key_index] ? keys[key_index] : "";
  progress_debug("INFO : >>> Processing %d of %d texts\n", key_index, total);
  progress_debug("INFO :     Current key = '%s'\n", key);
  std::string result;
  // One scanner serves all the texts, so a frame mode or an open <H> carries over into the next
  // text. The results are joined with nothing between them.
  scanner sc;
  sc.out = &result;
  for (int k = 0; texts && k < count; ++k)
    if (texts[k]) sc.scan(texts[k], std::strlen(texts[k]));
  progress_debug("INFO : Literal = '%s'\n", result.c_str());
  char* copy = new (std::nothrow) char[result.size() + 1];
  if (util_check_alloc(copy, "convert_nx_text_codes") != 0) return -1;
  std::memcpy(copy, result.c_str(), result.size() + 1);
  *out = copy;
  return 0;
}

int parse_gdt_text_codes(gco::Gco_char_block2* t, const char* s, int len, int font, int density, double slant,
                         double a, double b, double d, double e) {
  if (!t || t->nstxt <= 0 || !t->stxt || !t->stxt[t->nstxt - 1] || (len > 0 && !s)) {
    progress_error("Error - No text block to parse GD&T text into\n");
    return -1;
  }
  scanner sc;
  sc.gdt = true;
  sc.t = t;
  sc.font = font;
  sc.density = density;
  sc.slant = slant;
  sc.a = a;
  sc.b = b;
  sc.d = d;
  sc.e = e;
  // Sub-texts before this index do not move the origin in the loop below.
  const int entry = t->nstxt - 1;
  if (len > 0) sc.scan(s, static_cast<size_t>(len));
  // An empty last sub-text, such as one begun by a trailing code, is dropped. The only sub-text
  // stays, since a block without one is refused on entry.
  if (sc.cur_empty && t->nstxt > 1) {
    free_dim2_stxt(&t->stxt[t->nstxt - 1]);
    --t->nstxt;
  } else if (!sc.cur_empty) {
    sc.store();
  }
  if (t->nstxt > 1) {
    const double ba = t->params.base_angle;
    for (int i = entry < 1 ? 1 : entry; i < t->nstxt; ++i) {
      const gco::stxt* cur = t->stxt[i];
      if (cur->nline == t->stxt[i - 1]->nline) continue;
      // Each new line moves the origin at right angles to the base direction. Height 3 with line
      // spacing 1.5 gives 6 + 1.5 = 7.5, straight down when base_angle is 0.
      double step = 2.0 * cur->params.height;
      if (cur->params.line_spacing > 1.0) step += cur->params.height * (cur->params.line_spacing - 1.0);
      t->origin[0] += step * std::sin(ba);
      t->origin[1] -= step * std::cos(ba);
    }
  }
  return 0;
}
