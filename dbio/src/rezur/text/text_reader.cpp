/*
 * Turns one text entity into a dimension2 record with a single text block. create_text_4x walks
 * the sub-records in stored order and keeps the latest parameters, point and line spacing in a
 * text_state; a string met on the way takes a snapshot of that state as a text_4x, so a parameter
 * record affects only the strings after it. create_gco_text_from_4x_text then splits the collected
 * strings into lines and sub-texts and maps their characters to font codes. The KWQ option, read
 * from read_options, changes the font field, the font 10 handling and the final turn by the frame.
 * Unsupported font 10 characters do not stop the read but set run_status.read_status.
 */
#include "dbio/src/rezur/text/text_reader.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "dbio/src/rezur/read/rezur_frames.h"
#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/text/font_maps.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "geometry/drafting/drawing_scale.h"

namespace {

constexpr int SUB_TEXT = 32;
constexpr int SUB_TEXT_PARAMS = 480;
constexpr int SUB_XYZ_LIST = 1056;
constexpr int SUB_TEXT_SPACING = 2464;
constexpr int REZUR_FONTS = 4;
constexpr char CR = 13;

// Falls back to 1.0 without a current part or with a factor that is not positive, because callers
// divide the default size 0.4 by the result.
double part_unit_factor() {
  const rezur_part* part = current_rezur_part();
  return part && part->unit_factor > 0.0 ? part->unit_factor : 1.0;
}

// The parameters in force while the sub-records are walked; all zero before the first 480.
struct text_state {
  int font = 0;
  char justification = 0, vjustification = 0, mirror = 0;
  int spacing_a = 0, spacing_b = 0;
  double height = 0.0, second_size = 0.0, angle = 0.0, slant = 0.0, width = 0.0;
  // 0.0 means that no spacing was read, and the advance is then 1.2 heights. Once read, a spacing
  // stays in force for all later strings.
  double line_spacing = 0.0;
  // Strings without a point list of their own share the last point read.
  double point[3] = {0.0, 0.0, 0.0};
};

// Frees the collected strings on every way out of create_text_4x, the early error returns
// included; the block builder only borrows them.
struct owned_strings {
  std::vector<text_4x*> list;
  ~owned_strings() {
    for (text_4x* t : list) delete t;
  }
};

bool kwq() { return read_options.kwq != 0; }

// KWQ font 10 draws "<=" and ">=" from 'C' and 'D': a new string with each replaced.
std::string kwq_font10_replaced(const std::string& s) {
  std::string out;
  out.reserve(s.size() + 8);
  for (char c : s) {
    if (c == 'C' || c == 'c') {
      progress_info(" Kwq - Font 10 '<=' char mapping\n");
      out += "<=";
    } else if (c == 'D' || c == 'd') {
      progress_info(" Kwq - Font 10 '>=' char mapping\n");
      out += ">=";
    } else {
      out += c;
    }
  }
  return out;
}

// The test for 0 is needed because strchr also finds the terminating null of the set.
bool in_kwq_font10_set(int c) {
  static const char set[] = "\"(./3;<=>?BEFGMPQRTWYacdfghpqry";
  return c != 0 && std::strchr(set, c) != nullptr;
}

// Only reports; the character is left unchanged and its code comes from the caller's table lookup.
// Under KWQ, 'a' gives a warning and passes, while 'x', outside the set, gives the error and marks
// the read status. Without KWQ only '/' and 'R' pass, so 'a' is an error there.
void font10_checks(int c) {
  if (kwq()) {
    switch (c) {
      case 'a':
        progress_warn("Warning/Error - font 10 - char %d (upper sigma) replaced with ascii '91' ([)\n", c);
        break;
      case 'F':
        progress_warn("Warning/Error - font 10 - char %d (F) replaced with ascii '91' ([)\n", c);
        break;
      case 'G':
        progress_warn("Warning/Error - font 10 - char %d (G) replaced with ascii '93' (])\n", c);
        break;
      case 'E':
        progress_warn("Warning/Error - font 10 - char %d (triangle) replaced with ascii '94' (^)\n", c);
        break;
      case 'B':
        progress_warn("Warning/Error - font 10 - char %d (divide symbol) replaced with ascii '47' (/)\n", c);
        break;
      case 'Y':
      case 'y':
        progress_warn("Warning/Error - font 10 - char %d (alpha) replaced with ascii '38' (&)\n", c);
        break;
      default:
        break;
    }
    if (in_kwq_font10_set(c)) return;
  } else if (c == '/' || c == 'R') {
    return;
  }
  progress_error("Error - font 10 - char %d not supported\n", c);
  run_status.read_status = 1;
}

// The caller owns the result until append_dim2_stxt accepts it, and must free it when that call
// fails. Null when the record cannot be made.
gco::stxt* new_subtext(const text_4x& t, int line, double x, double y) {
  gco::stxt* s = create_dim2_text(0);
  if (!s) return nullptr;
  s->nline = line;
  s->origin_in_use = 1;
  s->origin = {x, y};
  s->radius = 0.0;
  s->params.height = t.height;
  s->params.slant = t.slant;
  s->params.width = t.width;
  s->params.line_spacing = t.line_spacing;
  s->params.inter_char_spacing = 1.2;
  s->params.colour = 0xFFFFFF;
  s->params.font_id = t.font;
  // Font numbers 96 to 127 need the 7-bit font field read under KWQ; the 5-bit field ends at 31.
  const char* name = kwq() && t.font >= 96 && t.font <= 127 ? "chinese" : rezur_font_name(t.font);
  std::strncpy(s->params.font_name, name, sizeof s->params.font_name - 1);
  s->params.text_density = 1;
  s->params.text_width = 0.0;
  return s;
}

}  // namespace

// Decodes the words in order: flags, height count, second size count, angle, slant, width count,
// size unit. The sizes are counts whose unit is stored last, so they are kept raw and scaled at
// the end.
int rd_text_params_4x(int find, int* flag_nibble, int* spacing_a, int* spacing_b, int* font,
                      int* justification, int* vjustification, int* mirror, double* height,
                      double* second_size, double* angle, double* slant, double* width) {
  const int p = rezur_precision == 2 ? 2 : 1;
  // Room for 32 words of 16 bits; the reader is given the capacity in words, not bytes.
  unsigned char buffer[64] = {0};
  int count = 0;
  if (read_subrecord(find, SUB_TEXT_PARAMS, &count, buffer, (int)sizeof buffer / 2) != 0 || count < 1) {
    const double factor = part_unit_factor();
    *flag_nibble = 15;
    *spacing_a = *spacing_b = 0;
    *font = -1;
    *justification = 'l';
    *vjustification = 'b';
    *mirror = 'n';
    *height = *width = 0.4 / factor;
    *second_size = *angle = *slant = 0.0;
    return 0;
  }
  // The whole length decides which optional fields are there, not the words copied.
  const int length = rezur_cursor.state == 2 ? rezur_cursor.sub_length : count;
  // A word past the copied ones reads as -1, which the code below takes as not given, so a short
  // sub-record needs no branch of its own.
  auto word = [&](int w) { return w < count ? rezur_be16(buffer + 2 * w) : -1; };
  // Example: 0x1149 gives nibble 1, both spacing bits 0, font 10, justification code 1 ('c') and
  // low bits 1 (mirror 'x', vertical 'b'). Under KWQ the font field also covers the two spacing
  // bits, so font 74 (64 + 10) reads with spacing_a 1.
  const int flags = rezur_be16u(buffer);
  *flag_nibble = (flags >> 12) & 15;
  *spacing_a = (flags >> 11) & 1;
  *spacing_b = (flags >> 10) & 1;
  *font = kwq() ? (flags >> 5) & 127 : (flags >> 5) & 31;
  static const char just[4] = {'l', 'c', 'r', 'l'};
  static const char mir[8] = {'n', 'x', 'y', 'b', 'n', 'x', 'y', 'n'};
  // The same three low bits choose mirror and vertical justification: 4, 5 and 6 are 'm' with
  // mirror 'n', 'x' and 'y', and 3 is the only code for mirror 'b'.
  static const char vj[8] = {'b', 'b', 'b', 'b', 'm', 'm', 'm', 'b'};
  *justification = just[(flags >> 3) & 3];
  *mirror = mir[flags & 7];
  *vjustification = vj[flags & 7];

  const int real_words = 2 * p;
  const int height_count = word(1);
  const int second_count = word(2);
  // The angle starts at word 3 and takes 2 words in single or 4 in double precision. Slant, width
  // and unit therefore sit at words 5, 6 and 7, or at 7, 8 and 9.
  int w = 3;
  *angle = 0.0;
  if (w + real_words <= count) {
    if (rezur_be16u(buffer + 2 * w) == 0xFFFF && rezur_be16u(buffer + 2 * w + 2) == 0xFFFF)
      *angle = -1.0;
    else
      *angle = decode_rezur_real(buffer + 2 * w, p);
  }
  w += real_words;
  // Example: code 2500 is a slope of 0.25, a slant of about 0.245 radians.
  const int slant_code = word(w);
  *slant = slant_code == -1 ? -1.0 : std::atan(slant_code / 10000.0);
  ++w;
  // A sub-record too short for a width copies the height, whereas a stored width of -1 comes out
  // as -1.0.
  const bool has_width = length >= w + 1 && w < count;
  const int width_count = has_width ? word(w) : -1;
  ++w;
  double unit = 0.001;
  if (length >= w + 1 && w + real_words <= count && rezur_be16u(buffer + 2 * w) != 0xFFFF)
    unit = decode_rezur_real(buffer + 2 * w, p);
  // The marker -1 must not be multiplied, or callers could no longer recognise it. A count of 125
  // at the default unit 0.001 gives 0.125.
  auto scaled = [unit](int c) { return c == -1 ? -1.0 : c * unit; };
  *height = scaled(height_count);
  *second_size = scaled(second_count);
  *width = has_width ? scaled(width_count) : *height;
  return 0;
}

int rd_text_spacing_4x(int find, double* factor) {
  *factor = 1.5;
  std::vector<double> reals;
  int count = 0;
  const int r = read_subrecord_reals(find, SUB_TEXT_SPACING, &count, reals);
  // A sub-record that reads but holds no real keeps 1.5 and still counts as success.
  if (r == 0 && count >= 1) *factor = reals[0];
  return r;
}

// The caller owns the result and fills breaks_before and break_advance itself. Sizes are stored as
// given, so "not given" values of -1.0 have to be replaced before the call.
text_4x* create_text_4x_struct(const std::string& string, int font, char justification,
                               char vjustification, int spacing_a, char mirror, double height,
                               double second_size, double slant, double width, double angle,
                               double line_spacing, int spacing_b, const double point[3],
                               int* status) {
  if ((int)string.size() > TEXT_4X_MAX_CHARS) {
    *status = -1;
    return nullptr;
  }
  text_4x* t = new (std::nothrow) text_4x;
  if (!t) {
    progress_error("Error in create-text_4x,malloc space for Text_4x_struct\n");
    *status = -1;
    return nullptr;
  }
  t->string = string;
  t->font = font;
  t->justification = justification;
  t->vjustification = vjustification;
  // Either spacing bit alone is enough to make the text not proportional.
  t->proportional = spacing_a == 0 && spacing_b == 0 ? 1 : 0;
  t->mirror = mirror;
  t->height = height;
  t->second_size = second_size;
  t->slant = slant;
  t->width = width;
  t->angle = angle;
  t->line_spacing = line_spacing;
  t->kind = -1.0;
  for (int k = 0; k < 3; ++k) t->point[k] = point[k];
  *status = 0;
  return t;
}

// Works in two passes: the first counts lines and sub-texts so that the limit is checked before
// anything is allocated, the second builds them. Both must treat carriage returns alike, or the
// block's line count would not match its sub-texts. The strings stay the caller's but are changed
// in place.
int create_gco_text_from_4x_text(std::vector<text_4x*>& strings, const double orient[9],
                                 gco::Gco_char_block2** block, double origin[3], char entity_class) {
  *block = nullptr;
  if (strings.empty()) return 1;
  const text_4x& t0 = *strings[0];

  // Done before the count and the lookup, so both see the replaced characters.
  if (kwq())
    for (text_4x* s : strings)
      if (s->font == 10 || s->font == 74) s->string = kwq_font10_replaced(s->string);

  // Line analysis: a trailing carriage return goes, a leading one only starts a new line,
  // every other one starts a new sub-text too.
  int nlines = 1;
  // Each string makes at least one sub-text. "A\rB" gives two lines and two sub-texts, "\rA" two
  // lines but one sub-text.
  int nstxt = (int)strings.size();
  for (text_4x* s : strings) {
    nlines += s->breaks_before;
    // Only one trailing return is dropped: "A\r\r" still ends with an empty sub-text on a second
    // line.
    if (!s->string.empty() && s->string.back() == CR) s->string.pop_back();
    for (size_t i = 0; i < s->string.size(); ++i) {
      if (s->string[i] != CR) continue;
      ++nlines;
      if (i > 0) ++nstxt;
    }
  }
  if (nstxt > TEXT_4X_MAX_SUBTEXTS) {
    progress_error("Error - text has more than 256 sub-texts\n");
    return 2;
  }

  // Holds the block until the end, so that each early return frees it.
  std::unique_ptr<gco::Gco_char_block2, void (*)(gco::Gco_char_block2*)> b(
      create_dim2_char_block(0), [](gco::Gco_char_block2* p) { free_dim2_texts(&p); });
  if (!b) {
    progress_error("Error 8870 : Failed to malloc space for Gco_char_block2\n");
    return 1;
  }
  b->text_type = 0;
  b->nlines = nlines;
  // The block has one set of justification, mirror and angle values, taken from the first string;
  // height, slant, width, spacing and font stay with each sub-text.
  b->params.justification = t0.justification;
  b->params.vjustification = t0.vjustification;
  b->params.horiz_just = 'l';
  b->params.proportional = t0.proportional ? 'y' : 'n';
  b->params.mirror = t0.mirror;
  b->params.direction = 'l';
  // Angles from 270 degrees up become negative: 300 degrees is stored as -60.
  b->params.base_angle = t0.angle >= 1.5 * M_PI ? t0.angle - 2.0 * M_PI : t0.angle;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) b->orient[r][c] = orient[3 * r + c];
  b->orientation_relative_to = 1;
  b->text_orientation = 3;
  b->text_to_dim_line_dist = 0.0;

  const bool one_string = strings.size() == 1;
  int line = 1;
  double breaks = 0.0;
  // Each font 17 message appears at most once per text, not once per character.
  bool null17_said = false, high17_said = false;
  for (const text_4x* sp : strings) {
    const text_4x& s = *sp;
    const int f = s.font;
    // Example: height 0.2 with spacing 1.5 advances 0.3; without a spacing it advances 0.24.
    const double advance = s.line_spacing > 0.0 ? s.line_spacing * s.height : 1.2 * s.height;
    // The step is the text direction turned a quarter clockwise, so at angle 0 it goes straight
    // down by the advance.
    const double dx = std::sin(s.angle) * advance, dy = -std::cos(s.angle) * advance;
    // Lone breaks before the string start its line; its own point already places it.
    line += s.breaks_before;
    breaks += s.break_advance;
    double x = s.point[0], y = s.point[1];
    gco::stxt* cur = new_subtext(s, line, x, y);
    if (!cur || append_dim2_stxt(b.get(), cur) != 0) {
      free_dim2_stxt(&cur);
      progress_error("Error 8870 : Failed to malloc space for Gco_char_block2\n");
      return 1;
    }
    const bool kwq_row = kwq() && (f == 10 || f == 74);
    std::vector<int32_t> codes;
    int first_char = 0;
    // Closes the current sub-text. It captures cur and codes by reference, so it has to run before
    // cur is replaced or codes is cleared.
    auto finish = [&]() {
      if (kwq_row && codes.size() == 1 && first_char == '"') {
        // A lone double quote sits a third of the height lower.
        cur->origin.y -= s.height / 3.0;
        // The block origin is computed from origin after the loop, so this lowering reaches it
        // too.
        if (one_string) origin[1] -= s.height / 3.0;
      }
      return set_stxt_codes(cur, (int)codes.size(), codes.data());
    };
    for (size_t i = 0; i < s.string.size(); ++i) {
      // Read as unsigned so that characters above 127 do not become negative codes.
      const int original = (unsigned char)s.string[i];
      if (original == CR) {
        ++line;
        // Each break of a string puts the next line one advance further below its point.
        x += dx;
        y += dy;
        breaks += advance;
        // A leading return has no characters before it, so the sub-text just made is moved to the
        // new line instead of leaving an empty one behind.
        if (i == 0) {
          cur->nline = line;
        } else {
          if (finish() != 0) return 1;
          codes.clear();
          cur = new_subtext(s, line, x, y);
          if (!cur || append_dim2_stxt(b.get(), cur) != 0) {
            free_dim2_stxt(&cur);
            return 1;
          }
        }
        cur->origin = {x, y};
        continue;
      }
      int c = original;
      // Changes c for the lookup but not original, so the fixed code for a literal '[' below is
      // not applied to a font 9 'G'.
      if (f == 9) {
        if (c == 'G') c = '[';
        else if (c == 'J') c = ']';
      }
      if (f == 10) font10_checks(c);
      int code = c;
      if (codes.empty()) first_char = c;
      // Fonts below 1, such as the -1 of an unreadable parameter record, skip the lookup and keep
      // the character as its own code.
      if (kwq_row) {
        lookup_font_char(REZUR_FONTS, c, 0, "KWQ_GREEK", &code);
      } else if (f >= 1) {
        lookup_font_char(REZUR_FONTS, c, f, nullptr, &code);
      }
      // Looks at the table's code, before the fixed codes below replace it.
      if (f == 17) {
        if (code == 0 && !null17_said) {
          progress_info("Font 17 null char %d\n", original);
          null17_said = true;
        } else if (code > 191 && !high17_said) {
          progress_info("Font 17 char %d\n", code);
          high17_said = true;
        }
      }
      // These tests use the character as read and override the table: '[' becomes 130 in any font,
      // '@' 132 in fonts 17 and 19, '#' 196 and '<' 130 in font 17 only.
      if (original == '[') code = 130;
      else if (original == '@' && (f == 17 || f == 19)) code = 132;
      else if (original == '#' && f == 17) code = 196;
      else if (original == '<' && f == 17) code = 130;
      codes.push_back(code);
    }
    if (finish() != 0) return 1;
  }

  // The block origin moves down by the advances of all breaks (half of them when the text
  // is centred vertically), along the first string's direction turned by the frame.
  double e = b->params.vjustification == 'm' ? breaks / 2.0 : breaks;
  // Example: two breaks of 0.3 with an unrotated frame and angle 0 lower the origin's y by 0.6, or
  // by 0.3 when centred.
  const double down[3] = {std::sin(t0.angle), -std::cos(t0.angle), 0.0};
  for (int r = 0; r < 3; ++r) {
    const double v = orient[3 * r] * down[0] + orient[3 * r + 1] * down[1] + orient[3 * r + 2] * down[2];
    b->origin[r] = origin[r] + v * e;
  }

  if (kwq() && entity_class != 'm') {
    static const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    bool rotated = false;
    for (int k = 0; k < 9; ++k)
      if (std::fabs(orient[k] - identity[k]) > 1e-6) rotated = true;
    if (rotated) {
      // Both results are computed before either is stored, since y needs the old x. With a
      // quarter-turn frame, rows (0,-1,0) and (1,0,0), the point (2,1) becomes (-1,2).
      auto turn = [orient](double& px, double& py) {
        const double nx = orient[0] * px + orient[1] * py, ny = orient[3] * px + orient[4] * py;
        px = nx;
        py = ny;
      };
      turn(b->origin[0], b->origin[1]);
      for (int k = 0; k < b->nstxt; ++k) turn(b->stxt[k]->origin.x, b->stxt[k]->origin.y);
    }
  }
  *block = b.release();
  return 0;
}

// The scale is fetched before the walk because each parameter record met in it multiplies its
// sizes by scale[0]. The walk ends at the first search that does not return 0.
int create_text_4x(gco::dimension2** out, char entity_class) {
  int found = 0, length = 0, status = 0;
  double scale[3] = {1.0, 1.0, 1.0};
  rd_find_record_4x(-1, &found, &length, &status);
  read_scale_subrecord(1, scale);
  rd_find_record_4x(-1, &found, &length, &status);
  const double factor = part_unit_factor();

  owned_strings kept;
  text_state cur;
  // Lone line breaks not yet followed by a kept string; trailing ones start no line.
  int breaks = 0;
  double break_advance = 0.0;
  double origin[3] = {0.0, 0.0, 0.0};
  bool have_origin = false;
  int r = rd_find_record_4x(0, &found, &length, &status);
  while (r == 0) {
    switch (found) {
      case SUB_TEXT: {
        std::string text;
        if (length > 0 && read_text_subrecord(0, text) != 0) {
          progress_error("Error reading TEXT_SREC\n");
          return -1;
        }
        if (text.size() == 1 && text[0] == CR) {
          ++breaks;
          // The advance uses the parameters in force at the break, which may differ from those of
          // the string that follows.
          break_advance += cur.line_spacing > 0.0 ? cur.line_spacing * cur.height : 1.2 * cur.height;
          break;
        }
        // An empty string is dropped, and the pending breaks wait for the next kept one.
        if (text.empty()) break;
        int st = 0;
        text_4x* t = create_text_4x_struct(text, cur.font, cur.justification, cur.vjustification, cur.spacing_a,
                                           cur.mirror, cur.height, cur.second_size, cur.slant, cur.width, cur.angle,
                                           cur.line_spacing, cur.spacing_b, cur.point, &st);
        if (!t) {
          progress_error("Error in create_text_4x\n");
          return -1;
        }
        t->breaks_before = breaks;
        t->break_advance = break_advance;
        // Reset once handed over, or the next string would count the same breaks again.
        breaks = 0;
        break_advance = 0.0;
        kept.list.push_back(t);
        break;
      }
      case SUB_TEXT_PARAMS: {
        int nibble = 0, font = 0, just = 0, vjust = 0, mirror = 0;
        rd_text_params_4x(0, &nibble, &cur.spacing_a, &cur.spacing_b, &font, &just, &vjust, &mirror, &cur.height,
                          &cur.second_size, &cur.angle, &cur.slant, &cur.width);
        cur.font = font;
        cur.justification = (char)just;
        cur.vjustification = (char)vjust;
        cur.mirror = (char)mirror;
        // Must come before the scaling, which would otherwise turn the marker -1.0 into some other
        // negative size. The defaults are scaled as well; second_size is not.
        if (cur.height < 0.0) cur.height = 0.4 / factor;
        if (cur.second_size < 0.0) cur.second_size = 0.0;
        if (cur.slant < 0.0) cur.slant = 0.0;
        if (cur.width < 0.0) cur.width = 0.4 / factor;
        cur.height *= scale[0];
        cur.width *= scale[0];
        break;
      }
      case SUB_XYZ_LIST: {
        std::vector<double> reals;
        int count = 0;
        if (read_points_subrecord(0, SUB_XYZ_LIST, 1, &count, reals) != 0 || count < 1 || reals.size() < 3) {
          progress_error("Error reading XYZ_LIST_SREC\n");
          return -1;
        }
        for (int k = 0; k < 3; ++k) cur.point[k] = reals[k];
        // The first point list also gives the origin of the whole text; later ones only place the
        // strings after them.
        if (!have_origin) {
          for (int k = 0; k < 3; ++k) origin[k] = reals[k];
          have_origin = true;
        }
        break;
      }
      case SUB_TEXT_SPACING:
        if (rd_text_spacing_4x(0, &cur.line_spacing) != 0) {
          progress_error("Error reading TEXT_SPACING_SREC\n");
          return -1;
        }
        break;
      default:
        break;
    }
    r = rd_find_record_4x(0, &found, &length, &status);
  }

  double orient[9];
  rd_frame_matrix_4x(rezur_cursor.entry.frame_number, orient);
  gco::dimension2* d = create_dimension2(0);
  if (!d) return -1;
  int result = 0;
  if (!kept.list.empty()) {
    d->dim_type = 9;
    progress_debug("DEBUG: origin = (%f %f %f)\n", origin[0], origin[1], origin[2]);
    gco::Gco_char_block2* block = nullptr;
    result = create_gco_text_from_4x_text(kept.list, orient, &block, origin, entity_class);
    if (result != 0) progress_error("Error in create_gco_text_from_4x_text ier = %d\n", result);
    // Too many sub-texts drops the whole record and leaves *out untouched. Any other failure still
    // hands out the record, without text.
    if (result == 2) {
      free_dimension2(&d);
      return -1;
    }
    // An accepted block belongs to the record; a refused one is still owned here.
    if (block && append_dim2_text(d, block) != 0) {
      free_dim2_texts(&block);
      result = 1;
    }
  }
  *out = d;
  return result;
}
