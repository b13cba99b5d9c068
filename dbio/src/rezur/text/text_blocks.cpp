/*
 * Sorts the text strings of a dimension into groups and turns a run of strings into one GCO
 * character block with positioned sub-texts. The two count_required functions work out group
 * sizes, one from text positions and the other from bracket controls, which also give it the group
 * types. create_gco_text_from_4x_dimension goes over its strings twice: the counting pass fixes
 * the number of sub-texts and the room in each, and the building pass fills them without exceeding
 * either. Both passes keep the same bracket flags, so a change to a control in one needs its match
 * in the other. Separator lines found on the way are added to the dimension's own graphics.
 */
#include "dbio/src/rezur/text/text_blocks.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "dbio/src/rezur/text/font_maps.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/string_utils.h"
#include "geometry/drafting/drawing_scale.h"

namespace {

constexpr int REZUR_FONTS = 4;

bool kwq() { return read_options.kwq != 0; }

// The main-list grouping: b the last group made, the mode and the bracket flag.
struct main_grouping {
  // Both lists belong to the caller and grow together, so an index names the same group in each.
  std::vector<int>* sizes;
  std::vector<int>* types;
  // Chosen by a bracketed 'S' and dropped by a bracketed 'P'. It outlives the string that set it,
  // so later strings of the same call are typed by it too.
  bool secondary = false;
  int last() const { return (int)sizes->size() - 1; }
  int type(int primary, int dual) const { return secondary ? dual : primary; }
  void make(int t) {
    sizes->push_back(1);
    types->push_back(t);
  }
  // A text that makes no group takes its place in the group before it.
  void join(int t) {
    if (sizes->empty()) {
      // With no group to join, an empty one is opened. Its size 0 is raised to 1 below, and the
      // type -1 marks that the joining text still has to supply the type.
      sizes->push_back(0);
      types->push_back(-1);
    }
    ++sizes->back();
    if (types->back() == -1) types->back() = t;
  }
};

// Examines a text that starts a control (or is met inside one), from position 1. Returns
// the position where it stopped, or -1 at the end of the text.
int examine_controls(const std::string& s, main_grouping& g, int& k) {
  const int n = (int)s.size();
  // The caller has dealt with position 0 and set k to 1, so the scan begins inside the brackets.
  for (int p = 1; p < n; ++p) {
    const char c = s[p];
    if (c == '[') {
      k = 1;
      continue;
    }
    // The first ']' closes the brackets. One met with none open is ordinary text and makes a
    // group.
    if (c == ']') {
      if (k) {
        k = 0;
        continue;
      }
      g.make(g.type(1, 12));
      return p;
    }
    if (c == 'P' || c == 'S') {
      if (k) {
        g.secondary = c == 'S';
        g.make(c == 'P' ? 1 : 12);
      } else {
        g.make(g.type(1, 12));
      }
      return p;
    }
    if (c == 'V') {
      // "VE" is no V control. Within brackets the E is then passed over like other letters;
      // outside them it starts an ordinary group on the next round.
      if (p + 1 < n && s[p + 1] == 'E') continue;
      g.make(k ? g.type(3, 14) : g.type(1, 12));
      return p;
    }
    if (c == '^') {
      if (k) {
        const size_t close = s.find(']', p);
        const size_t v = s.find('V', p);
        // The V counts only if it comes before the closing bracket: "[^V]" gives type 3 or 14,
        // while "[^]V" gives 2 or 13.
        const bool lower = v != std::string::npos && (close == std::string::npos || v < close);
        g.make(lower ? g.type(3, 14) : g.type(2, 13));
      } else {
        g.make(g.type(1, 12));
      }
      return p;
    }
    if (c == '+' || c == '@') {
      // Within brackets '+' and '@' make no group; the scan goes on to what follows.
      if (k) continue;
      g.make(c == '+' ? g.type(2, 13) : g.type(DIM_TEXT_PLUS_MINUS, DIM_TEXT_DUAL_PLUS_MINUS));
      return p;
    }
    if (k) continue;
    g.make(g.type(1, 12));
    // One string can make two groups. In "[X]AB[S]CD" the 'A' makes a type 1 group, the scan jumps
    // to the second '[', and the 'S' makes a type 12 group and stops the scan there.
    const size_t next = s.find('[', p);
    if (next == std::string::npos) return p;
    p = (int)next - 1;  // the '[' sets the flag on the next round
  }
  return -1;
}

void set_font_name(gco::stxt* s, int font) {
  // strncpy fills a short name up with zeros but never writes the last byte, so a name that fills
  // the field needs that byte to be zero already.
  std::strncpy(s->params.font_name, rezur_font_name(font), sizeof s->params.font_name - 1);
}

// Changes the text itself, not just the result: with kwq on, font 35 becomes 17 for good while 29
// stays. Calling it again changes nothing.
int kwq_font(text_4x* t) {
  if (kwq() && t->font > 29) t->font = 17;
  return t->font;
}

// A sub-text with the values of text t, at (x, y) on line `line`.
struct sub_text {
  int line = 1;
  double x = 0.0, y = 0.0;
  double height = 0.0, slant = 0.0, width = 0.0, line_spacing = 0.0;
  int font = 0;
  std::vector<int32_t> codes;
  // The number of codes the counting pass found for this sub-text; keep drops characters beyond
  // it.
  size_t room = 0;
};

sub_text sub_text_of(text_4x* t, int line, double x, double y, size_t room) {
  sub_text s;
  s.line = line;
  s.x = x;
  s.y = y;
  s.height = t->height;
  s.slant = t->slant;
  s.width = t->width;
  s.line_spacing = t->line_spacing;
  s.font = kwq_font(t);
  s.room = room;
  return s;
}

struct count_result {
  std::vector<int> counts;  // per sub-text
  int nlines = 1;
  int frames = 0;
  // Set when separators were found or an empty sub-text at the end was dropped. It lets the
  // building pass take an 'I' in the last sub-text as a separator and not as a letter.
  bool reserved = false;
  bool too_many = false;
};

count_result counting_pass(text_4x* const* texts, int count) {
  count_result r;
  r.counts.assign(1, 0);
  // These flags live across the strings, so brackets opened in one string can be closed in the
  // next. m is the font 9 mode, in which an 'I' outside brackets is a separator.
  bool ctrl = false, a = false, n9 = false, m = false, rflag = false;
  int c = 0;
  // Gives the current sub-text its count and opens an empty one on a new line.
  auto line_break = [&]() {
    ++r.nlines;
    r.counts.back() = c;
    r.counts.push_back(0);
    c = 0;
  };
  for (int i = 0; i < count; ++i) {
    const text_4x& t = *texts[i];
    progress_debug("INFO : text_4x[%d]->string = '%s'\n", i, t.string.c_str());
    for (size_t p = 0; p < t.string.size(); ++p) {
      const char ch = t.string[p];
      if (ch == '[') {
        ctrl = true;
        a = n9 = false;
        // A '[' ends the font 9 mode, except past the first character of a string whose own font
        // is 9.
        if (!(t.font == 9 && p > 0)) m = false;
        continue;
      }
      if (ctrl) {
        switch (ch) {
          case ']':
            ctrl = false;
            // The mode starts at the closing bracket: in "[F9]" the F sets a, the 9 sets n9 and
            // the ']' sets m.
            if (n9) m = true;
            n9 = false;
            if (rflag) {
              rflag = false;
              // The break asked for by 'R' waits for the closing bracket and needs counted
              // characters before it, so "[R]" at the start of a string makes no empty line.
              if (c > 0) line_break();
            }
            break;
          case 'F': a = true; n9 = false; break;
          case '9':
            if (a) {
              n9 = true;
              a = false;
            }
            break;
          case 'R': rflag = true; a = false; break;
          case 'I':
            a = false;
            if (m) ++c;
            break;
          case '@': ++c; break;
          case ' ': break;
          default: a = false; break;
        }
        continue;
      }
      // A separator is no character and splits the sub-text without a new line. "ABIC" in font 9
      // gives the counts 2 and 1, one frame and one line. With nothing counted before it, no
      // further sub-text is opened.
      if (ch == 'I' && (m || t.font == 9)) {
        a = false;
        ++r.frames;
        r.counts.back() = c;
        if (c > 0) {
          r.counts.push_back(0);
          c = 0;
        }
        continue;
      }
      if (ch != ']' && ch != 'F' && ch != '9' && ch != 'R' && ch != '@' && ch != ' ') a = false;
      ++c;
    }
    if (i + 1 < count && c > 0) line_break();
    if ((int)r.counts.size() > DIM_BLOCK_MAX_SUBTEXTS) {
      r.too_many = true;
      return r;
    }
  }
  if (c > 0) {
    // Drops the empty sub-text that a break or separator at the very end leaves behind: "ABI" in
    // font 9 has the counts 2 and 0 and ends with just the 2. One sub-text always remains, even
    // for empty strings.
    r.counts.back() = c;
  } else if (r.counts.size() >= 2) {
    r.counts.pop_back();
    r.nlines = r.nlines > 1 ? r.nlines - 1 : 1;
    r.reserved = true;
  }
  if (r.frames > 0) r.reserved = true;
  return r;
}

gco::graphics* separator_line(double x, double y, double h, double theta) {
  gco::graphics* g = new gco::graphics;
  g->type = 4;
  g->sub_type = 0;
  // The line stands across the text direction, from half a height below the point to one and a
  // half above. At angle 0 with height 2 and the point (10, 5) it runs from (10, 4) to (10, 8).
  g->dim_graphics.dim_line.start = {x + 0.5 * h * std::sin(theta), y - 0.5 * h * std::cos(theta)};
  g->dim_graphics.dim_line.end = {x - 1.5 * h * std::sin(theta), y + 1.5 * h * std::cos(theta)};
  g->visible = 'y';
  g->colour = 0xFFFFFF;
  g->line_font = 1;
  g->line_density = 1;
  g->line_width = 0.0;
  return g;
}

}  // namespace

int count_required_block2s_appended_text(const std::vector<text_4x*>& texts, std::vector<int>* sizes,
                                         double base_angle, int dim_type) {
  sizes->clear();
  progress_debug("<DEBUG> - count_required_block2s_appended_text\n");
  progress_debug("<DEBUG> - ang = %f\n", base_angle);
  if (texts.empty()) return 0;
  const bool across = std::fabs(base_angle) < 1e-5;
  const bool upright = std::fabs(base_angle - 1.570796) < 1e-5;
  // Positions are compared just for texts along x or y; at other angles all the texts form one
  // group.
  if (!across && !upright) {
    sizes->push_back((int)texts.size());
    return 0;
  }
  // Lines run along x at angle 0 and along y upright.
  auto line_of = [across](const text_4x* t) { return across ? t->point[1] : t->point[0]; };
  auto block_of = [across](const text_4x* t) { return across ? t->point[0] : t->point[1]; };
  const text_4x* first = texts[0];
  // The first text's height is the line tolerance for the whole list, whatever the heights of the
  // others.
  const double e = first->height;
  double f = dim_type == 9 || dim_type == 10 ? e / 10.0 : e;
  // The variable replaces the block tolerance for all dimension types. atof turns a value that is
  // no number into 0, and then the smallest shift on a new line starts a block.
  if (const std::optional<std::string> x = util_getenv("QV_XDIFF")) f = std::atof(x->c_str());
  progress_debug("<DEBUG> - string 0 = '%s', org = (%f,%f), height = %f, angle = %f\n", first->string.c_str(),
                 first->point[0], first->point[1], first->height, first->angle);
  double line = line_of(first), block = block_of(first);
  sizes->push_back(1);
  for (size_t i = 1; i < texts.size(); ++i) {
    const text_4x* t = texts[i];
    progress_debug("<DEBUG> - string %d = '%s', org = (%f,%f), height = %f, angle = %f\n", (int)i,
                   t->string.c_str(), t->point[0], t->point[1], t->height, t->angle);
    const double l = line_of(t), h = block_of(t);
    // A block can start only where a line starts, so texts on one line stay together however far
    // apart they are. Along x with height 3 and the default tolerance, the points (0, 0), (20, 0)
    // and (5, -5) give the sizes 2 and 1: the third is 5 away both in line and in block.
    if (std::fabs(l - line) > e) {
      progress_debug("<DEBUG> - new line in app text block started\n");
      // Later texts are measured against the text that started the line, not against their
      // neighbour, so small steps add up until they make a new line.
      line = l;
      if (std::fabs(h - block) > f) {
        progress_debug("<DEBUG> - new app text block started\n");
        sizes->push_back(0);
        block = h;
      }
    }
    ++sizes->back();
  }
  return 0;
}

int count_required_block2s(const std::vector<text_4x*>& texts, std::vector<int>* sizes, std::vector<int>* types) {
  sizes->clear();
  types->clear();
  progress_debug("<DEBUG> - count_required_block2s\n");
  for (size_t i = 0; i < texts.size(); ++i)
    progress_debug("<DEBUG> - string %d = '%s'\n", (int)i, texts[i] ? texts[i]->string.c_str() : "");
  main_grouping g{sizes, types};
  // Carries an open bracket from one string to the next.
  int k = 0;
  for (const text_4x* t : texts) {
    const std::string s = t ? t->string : std::string();
    // The index that the first group made by this text will get; the retyping at the end of the
    // loop starts from it.
    const int m = g.last() + 1;
    if (s.empty()) {
      g.join(g.type(1, 12));
      continue;
    }
    // Outside brackets the first character alone settles the type, and the string makes exactly
    // one group.
    if (s[0] != '[' && !k) {
      const bool appended = t->segment_type == 2;
      if (s[0] == '@')
        g.make(appended ? g.type(11, 21) : g.type(DIM_TEXT_PLUS_MINUS, DIM_TEXT_DUAL_PLUS_MINUS));
      else if (s[0] == '+')
        g.make(appended ? g.type(11, 21) : g.type(2, 13));
      else
        g.make(1);
    } else {
      k = 1;
      const int stop = examine_controls(s, g, k);
      if (stop >= 0) {
        // The scan may stop in mid-string, so the rest is searched for brackets to give the next
        // string the right flag.
        track_text_brackets_4x(s, stop, (int)s.size(), &k);
      } else if (sizes->empty()) {
        g.make(1);
      } else {
        g.join(g.type(1, 12));
      }
    }
    if (t->segment_type == 2) {
      // Appended text turns type 1 into 11 and 12 into 21 in the groups made by this string; other
      // types stay. If the string just joined a group, m lies past the last index and the loop
      // does nothing.
      for (int b = m; b <= g.last(); ++b) {
        if ((*types)[b] == 1) (*types)[b] = 11;
        else if ((*types)[b] == 12) (*types)[b] = 21;
      }
    }
  }
  return 0;
}

void track_text_brackets_4x(const std::string& s, int position, int length, int* flag) {
  const int end = length < (int)s.size() ? length : (int)s.size();
  // Looks at the characters after position, so the last bracket there decides; with none, the flag
  // stays as it was.
  for (int p = position + 1; p < end; ++p) {
    if (p < 0) continue;
    if (s[p] == '[') *flag = 1;
    else if (s[p] == ']') *flag = 0;
  }
}

// Returns 0 with a new block for the caller, or 1 with *block null. frame holds nine values by
// rows. The fonts of the texts may be changed in passing.
int create_gco_text_from_4x_dimension(text_4x* const* texts, int count, const double frame[9], gco::dimension2* d,
                                      gco::Gco_char_block2** block) {
  *block = nullptr;
  if (!texts || count < 1 || !texts[0] || !d) return 1;
  for (int i = 0; i < count; ++i)
    if (!texts[i]) return 1;
  progress_debug("INFO : In create_gco_text_from_4x_dimension\n");
  // Done ahead of both passes so that they see the same font numbers.
  for (int i = 0; i < count; ++i) kwq_font(texts[i]);
  const count_result r = counting_pass(texts, count);
  if (r.too_many) {
    progress_error("Error - dimension text block of more than %d sub-texts\n", DIM_BLOCK_MAX_SUBTEXTS);
    return 1;
  }
  text_4x* t0 = texts[0];
  const int nstxt = (int)r.counts.size();

  std::vector<sub_text> subs;
  subs.push_back(sub_text_of(t0, 1, t0->point[0], t0->point[1], (size_t)r.counts[0]));
  std::vector<gco::graphics*> lines;
  bool ctrl = false, a = false, n9 = false, rflag = false, m = false, stray = false, at_mark = false;
  bool said17 = false;
  int line = 1;
  // Where the next character in font 9 mode would go; separators and the sub-texts after them are
  // placed by it.
  double pen[2] = {t0->point[0], t0->point[1]};
  auto start_sub = [&](text_4x* t, int on_line, double x, double y) {
    // Takes the room from the counts by the index the new sub-text will have, so last_sub must be
    // checked before each call.
    subs.push_back(sub_text_of(t, on_line, x, y, (size_t)r.counts[subs.size()]));
  };
  auto last_sub = [&]() { return (int)subs.size() >= nstxt; };

  for (int i = 0; i < count; ++i) {
    text_4x* t = texts[i];
    const double theta = t->angle;
    auto keep = [&](unsigned char ch) {
      const int font = m ? 9 : t->font;
      // A string in font 9 enters the mode with its first kept character, without needing "[F9]".
      if (!m && t->font == 9) m = true;
      int code = ch;
      if (kwq() && font == 10)
        lookup_font_char(REZUR_FONTS, ch, 0, "KWQ_GREEK", &code);
      else if (font >= 1)
        lookup_font_char(REZUR_FONTS, ch, font, nullptr, &code);
      // Code 0 drops the character: it is not stored and does not move the pen.
      if (code == 0) return;
      sub_text& s = subs.back();
      if (s.codes.size() >= s.room) return;  // never past what the counting pass reserved
      if (font == 17 && code > 191 && !said17) {
        progress_info("Font 17 char %d\n", code);
        said17 = true;
      }
      if (stray) {
        // A ']' outside brackets is stored as code 130 in place of the code looked up for it.
        code = 130;
        stray = false;
      } else if (kwq() && (font == 17 || font == 19) && at_mark && ch == '@') {
        code = 132;
      }
      if (m) {
        // Codes 131 to 176 advance by twice the character width, others by 1.2 times. With width 3
        // at angle 0, code 65 moves the pen by 3.6 and code 140 by 6.
        const double step = (code >= 131 && code <= 176 ? 2.0 : 1.2) * t->width;
        pen[0] += std::cos(theta) * step;
        pen[1] += std::sin(theta) * step;
      }
      s.codes.push_back(code);
    };
    for (size_t p = 0; p < t->string.size(); ++p) {
      const unsigned char ch = (unsigned char)t->string[p];
      const int k = (int)subs.back().codes.size();
      if (ch == '[') {
        ctrl = true;
        a = n9 = false;
        if (!(t->font == 9 && p != 0)) m = false;
        continue;
      }
      if (ctrl) {
        switch (ch) {
          case ']':
            ctrl = false;
            if (n9) {
              // Entering the mode puts the pen back on the string's own point, so advances are
              // measured from there.
              pen[0] = t->point[0];
              pen[1] = t->point[1];
              m = true;
              n9 = false;
            }
            if (rflag) {
              rflag = false;
              if (k > 0 && !last_sub()) start_sub(t, ++line, t->point[0], t->point[1]);
            }
            break;
          case 'F': a = true; m = n9 = false; break;
          case '9':
            if (a) {
              n9 = true;
              a = m = false;
            }
            break;
          case 'R': rflag = true; a = false; break;
          case 'I':
            a = false;
            if (m) keep(ch);
            break;
          // Clearing at_mark first keeps a bracketed '@' from being turned into code 132.
          case '@': at_mark = false; keep(ch); break;
          case ' ': break;
          default: a = false; break;
        }
        continue;
      }
      if (ch == ']') {
        if (!m) stray = true;
        keep(ch);
        continue;
      }
      if (ch == 'I') {
        a = false;
        if (!m) {
          keep(ch);
          continue;
        }
        // The text after a separator goes on at the pen with the same line number, unlike the
        // break for 'R', which takes a new line number and the string's point.
        if (!last_sub() && k > 0) start_sub(t, line, pen[0], pen[1]);
        if (last_sub() && !r.reserved) {
          keep(ch);
          continue;
        }
        if ((int)lines.size() < r.frames) lines.push_back(separator_line(pen[0], pen[1], t->height, theta));
        continue;
      }
      if (ch == '@') at_mark = true;
      else if (ch != 'F' && ch != '9' && ch != ' ') a = false;
      keep(ch);
    }
    if (i + 1 < count) {
      text_4x* next = texts[i + 1];
      if (!subs.back().codes.empty()) {
        if (!last_sub()) start_sub(next, ++line, next->point[0], next->point[1]);
      } else {
        // An empty sub-text is reused for the next string, as the counting pass makes no break
        // there either. Its line number and room stay; position, sizes and font must change to
        // those of the next string.
        sub_text& s = subs.back();
        s.x = next->point[0];
        s.y = next->point[1];
        s.height = next->height;
        s.slant = next->slant;
        s.width = next->width;
        s.line_spacing = next->line_spacing;
        s.font = kwq_font(next);
      }
    }
  }

  gco::Gco_char_block2* b = create_dim2_char_block(0);
  if (!b) {
    // The separator lines belong to no dimension yet, so they have to be released here.
    for (gco::graphics* g : lines) free_dim2_graphic(&g);
    progress_error("Error 8870 : Failed to malloc space for Gco_char_block2\n");
    return 1;
  }
  b->text_type = 0;
  for (int k = 0; k < 3; ++k) b->origin[k] = t0->point[k];
  b->params.justification = t0->justification;
  b->params.vjustification = t0->vjustification;
  b->params.mirror = t0->mirror;
  b->params.horiz_just = 'l';
  b->params.proportional = t0->proportional ? 'y' : 'n';
  b->params.direction = 'l';
  // Angles from three quarters of a turn upwards become negative: 350 degrees is stored as -10,
  // while 180 stays as it is.
  b->params.base_angle = t0->angle >= 1.5 * M_PI ? t0->angle - 2.0 * M_PI : t0->angle;
  for (int k = 0; k < 9; ++k) b->orient[k / 3][k % 3] = frame[k];
  b->orientation_relative_to = 1;
  b->text_orientation = 3;
  b->text_to_dim_line_dist = 0.0;
  int nlines = 1;
  for (const sub_text& s : subs) {
    gco::stxt* st = create_dim2_text(0);
    st->nline = s.line;
    if (s.line > nlines) nlines = s.line;
    set_stxt_codes(st, (int)s.codes.size(), s.codes.data());
    st->origin_in_use = 1;
    st->origin = {s.x, s.y};
    st->radius = 0.0;
    st->params.height = s.height;
    st->params.slant = s.slant;
    st->params.width = s.width;
    st->params.line_spacing = s.line_spacing;
    st->params.inter_char_spacing = 1.2;
    st->params.colour = 0xFFFFFF;
    st->params.font_id = s.font;
    set_font_name(st, s.font);
    st->params.text_density = 1;
    st->params.text_width = 0.0;
    append_dim2_stxt(b, st);
  }
  b->nlines = nlines;

  if (!lines.empty()) {
    // The old entries keep their places, so indexes already held into the list stay right. With 3
    // graphics and 2 new lines, the lines get indexes 3 and 4 in an array of 6.
    const int first = d->ngraphics;
    const int total = first + (int)lines.size();
    // The list keeps an empty entry at its end.
    gco::graphics** grown = new gco::graphics*[total + 1];
    for (int k = 0; k < first; ++k) grown[k] = d->graphics[k];
    for (size_t k = 0; k < lines.size(); ++k) grown[first + (int)k] = lines[k];
    grown[total] = nullptr;
    // Frees just the array of pointers; the graphics themselves have moved to the new one.
    delete[] d->graphics;
    d->graphics = grown;
    d->ngraphics = total;
    gco::dim2_frame* f = new gco::dim2_frame;
    f->type = -1;
    f->colour = f->int_colour = 0xFFFFFF;
    f->line_font = f->line_density = 1;
    f->line_width = 0.0;
    f->ngraphics = (int)lines.size();
    f->graphics = new int32_t[lines.size()];
    // The frame refers to its lines by index into the dimension's list, not by pointer, so
    // reordering that list would break it.
    for (size_t k = 0; k < lines.size(); ++k) f->graphics[k] = first + (int)k;
    b->frame = f;
  }
  *block = b;
  return 0;
}
