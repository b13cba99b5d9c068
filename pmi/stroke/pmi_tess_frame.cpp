/*
 * Turns note text into planar polylines by copying glyph strokes out of font tables.
 * createPolylines first works out the start column, base line and line gap from the note's
 * settings and the frame attributes, then walks the text with a pen position and passes characters
 * to a glyph stroker. The strokers differ in how they choose font and glyph, but they share
 * draw_glyph, which appends to the caller's two buffers and moves the pen. Fonts, default font id
 * and character map come from the global stroke_fonts, so they must be loaded before stroking.
 */
#include "pmi/stroke/pmi_tess_frame.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/generic_buffers.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/char_codes.h"
#include "pmi/stroke/builtin_glyphs.h"
#include "pmi/stroke/stroke_fonts.h"
#include "pmi/stroke/utf8_text.h"

namespace {

constexpr int kMaxStrokedPoints = 32767;

// One glyph in either kind of table: its coordinates and its stroke ends (the entries
// after its leading 0).
struct glyph_ref {
  const double* coords = nullptr;
  int ncoords = 0;
  const int* stroke_ends = nullptr;
  int nstrokes = 0;
  int is_glyph0 = 0;
};

glyph_ref loaded_glyph(const stroke_font& f, int i) {
  glyph_ref g;
  const int i0 = f.indexStartPerSymbol[i], i1 = f.indexStartPerSymbol[i + 1];
  const int p0 = f.pointStartPerSymbol[i], p1 = f.pointStartPerSymbol[i + 1];
  g.coords = f.fontPoints.data() + p0;
  g.ncoords = p1 - p0;
  g.stroke_ends = f.fontIndices.data() + i0 + 1;
  // One less than the span because the leading 0 is skipped: index starts 4 and 7 mean three
  // entries, 0 and two stroke ends, so nstrokes is 2.
  g.nstrokes = i1 - i0 - 1;
  g.is_glyph0 = i == 0;
  return g;
}

// The built-in fonts lie one after another in shared tables, starting at code 32, so font 1 with
// 'A' (65) is entry 33. Nothing is range-checked here; the caller must do it.
glyph_ref builtin_glyph(int font, int code) {
  const builtin_glyph_tables& t = builtin_glyphs();
  const int i = (font - 1) * builtin_glyphs_per_font + code - 32;
  glyph_ref g;
  g.coords = t.coords.data() + t.point_start[i];
  g.ncoords = t.point_start[i + 1] - t.point_start[i];
  g.stroke_ends = t.stroke_ends.data() + t.index_start[i] + 1;
  g.nstrokes = t.index_start[i + 1] - t.index_start[i] - 1;
  g.is_glyph0 = code == 32;
  return g;
}

int glyph_count(const stroke_font& f) { return static_cast<int>(f.indexStartPerSymbol.size()) - 1; }

// The first match decides. A code listed beyond the glyphs that have table entries counts as
// missing, which keeps loaded_glyph from reading past the start tables.
int symbol_index(const stroke_font& f, int code) {
  for (size_t i = 0; i < f.symbols.size(); ++i)
    if (f.symbols[i] == code) return i < static_cast<size_t>(glyph_count(f)) ? static_cast<int>(i) : -1;
  return -1;
}

int last_end(const Generic_Short_Buffer& ends) { return ends.getCount() > 0 ? ends.getItem(ends.getCount() - 1) : 0; }

// W / H, 0 for a zero height.
double width_ratio(float height, float width) { return height != 0.0f ? static_cast<double>(width) / height : 0.0; }

// Asked before anything is appended, so a refused shape leaves ends and points in step. After a
// last end of 32760, 7 more points fit and 8 do not.
int room_for(const Generic_Short_Buffer& ends, int npoints, int code) {
  if (last_end(ends) + npoints <= kMaxStrokedPoints) return 1;
  progress_error("ERROR : more than 32767 stroked points - character %d not drawn\n", code);
  return 0;
}

const char* attr_value(const pmi_attr_pair& p) { return p.value ? p.value : ""; }

// Rotation asked for by the frame's attributes: ORIENTATION VERTICAL or ANGLE with no
// ORIENTATION_REF of VIEW or SCREEN.
int frame_rotation(const PMIAttrGeneric* attrs, double* angle) {
  // Reference 2 means neither VIEW nor SCREEN was named, the one case in which text is turned
  // here. Later pairs override earlier ones. The angle comes from TEXT_ANGLE alone, in radians,
  // and stays 0 without it.
  int mode = 0, reference = 2;
  *angle = 0.0;
  if (!attrs || !attrs->pairs) return 0;
  for (int i = 0; i < attrs->npairs; ++i) {
    const pmi_attr_pair& p = attrs->pairs[i];
    if (!p.key) continue;
    const char* v = attr_value(p);
    if (std::strcmp(p.key, "ORIENTATION") == 0) {
      if (std::strcmp(v, "VERTICAL") == 0) mode = 1;
      if (std::strcmp(v, "ANGLE") == 0) mode = 2;
    } else if (std::strcmp(p.key, "ORIENTATION_REF") == 0) {
      if (std::strcmp(v, "VIEW") == 0) reference = 0;
      if (std::strcmp(v, "SCREEN") == 0) reference = 1;
    } else if (std::strcmp(p.key, "TEXT_ANGLE") == 0) {
      *angle = std::atof(v);
    }
  }
  return reference == 2 && (mode == 1 || mode == 2);
}

int draw_glyph(const glyph_ref& g, int code, const PMIAttrGeneric* attrs, float& pos, float height, float width,
               Generic_Short_Buffer& ends, Generic_Float_Buffer& points, float yoff, float scale) {
  if (!room_for(ends, g.ncoords / 2, code)) return -1;
  // Stroke ends count from the glyph's own first point, so the count so far is added: after 10,
  // ends 4 and 7 become 14 and 17. It is read before the loop because addTo changes the last
  // entry.
  const int e = last_end(ends);
  for (int k = 0; k < g.nstrokes; ++k) ends.addTo(static_cast<int16_t>(e + g.stroke_ends[k]));
  double angle = 0.0;
  const int rotate = frame_rotation(attrs, &angle);
  const double c = std::cos(angle), s = std::sin(angle);
  // Scale 0.7 gives a shift of 0.15, so glyph position 0.5 becomes 0.2. With the 0.2 pen step and
  // 0.25 raise that follow a circle, the glyph's middle lands at (0.4, 0.45), near the circle's
  // centre at about 0.43. Scale 1 changes nothing.
  const double Z = scale, shift = (1.0 - Z) / 2.0;
  double largest = 0.0;
  for (int k = 0; k + 1 < g.ncoords; k += 2) {
    const double gx = g.coords[k], gy = g.coords[k + 1];
    double x = (Z * gx - shift + pos) * width;
    double y = (Z * gy - shift + yoff) * height;
    // Turns the finished position about the origin of the note's plane, clockwise for a positive
    // angle, so a line of text turns as a whole and not character by character.
    if (rotate) {
      const double xr = x * c + y * s;
      y = y * c - x * s;
      x = xr;
    }
    points.addTo(static_cast<float>(x));
    points.addTo(static_cast<float>(y));
    if (gx > largest) largest = gx;
  }
  // The rightmost x is taken unscaled, so a shrunk character moves the pen as far as a full one.
  // An empty glyph 0 is a blank: height 10 and width 6 give 0.6 + 0.2 = 0.8.
  const double advance = g.ncoords == 0 && g.is_glyph0 ? width_ratio(height, width) : largest;
  pos = static_cast<float>(pos + advance + 0.2);
  return 1;
}

// The loaded font of the id, else of the run's default font id; -1 after the error line.
int font_or_default(int font) {
  int idx = find_loaded_font(font);
  if (idx < 0 && stroke_fonts.default_font_id != -1) idx = find_loaded_font(stroke_fonts.default_font_id);
  if (idx < 0) progress_error("ERROR: Font id %d not found in stroking data files\n", font);
  return idx;
}

// The unfilled square in place of a missing glyph; -1 when the font lacks it too.
int unfilled_square_glyph(const stroke_font& f) {
  const int glyph = symbol_index(f, unfilled_square_code);
  if (glyph < 0) {
    progress_error("Error - unable to find default 'unfilled square' symbol '%d' in font file\n", unfilled_square_code);
    return -1;
  }
  progress_error("      - using default 'unfilled square' symbol '%d' instead\n", unfilled_square_code);
  return glyph;
}

const double kCircle[13][2] = {
    {0.568182, 0.977273},  {0.295454, 0.977273},  {0.022727, 0.840909}, {-0.113636, 0.568182},
    {-0.113636, 0.295454}, {0.022727, 0.022727},  {0.295454, -0.113636}, {0.568182, -0.113636},
    {0.840909, 0.022727},  {0.977273, 0.295454},  {0.977273, 0.568182},  {0.840909, 0.840909},
    {0.568182, 0.977273}};
const double kSymbolFrame[7][2] = {{0, 0.4}, {0.5, -0.2}, {1.8, -0.2}, {2.3, 0.4}, {1.8, 1.0}, {0.5, 1.0}, {0, 0.4}};

const char* pair_value(const PMIAttrGeneric* attrs, const char* key, const char* current) {
  const char* found = current;
  if (!attrs || !attrs->pairs) return found;
  for (int i = 0; i < attrs->npairs; ++i)
    if (attrs->pairs[i].key && attrs->pairs[i].value && std::strcmp(attrs->pairs[i].key, key) == 0)
      found = attrs->pairs[i].value;
  return found;
}

}  // namespace

PMITessFrame_GCO::PMITessFrame_GCO() = default;
PMITessFrame_GCO::PMITessFrame_GCO(const PMIAttrGeneric* a) : attributes(a) {}
PMITessFrame_GCO::PMITessFrame_GCO(const PMITessFrame_GCO& other) = default;
PMITessFrame_GCO::~PMITessFrame_GCO() = default;
PMITessFrame_GCO& PMITessFrame_GCO::operator=(const PMITessFrame_GCO& other) = default;

// The font is settled first, so without one even a blank returns -1 and the pen stays. A blank
// then needs no glyph in the font.
int PMITessFrame_GCO::_getPolylineForGcoChar(int code, int font, float& pos, float height, float width,
                                             Generic_Short_Buffer& ends, Generic_Float_Buffer& points, float yoff,
                                             float scale) {
  const int idx = font_or_default(font);
  if (idx < 0) return -1;
  if (code == 32) {
    pos = static_cast<float>(pos + width_ratio(height, width) + 0.2);
    return 0;
  }
  const stroke_font& f = stroke_fonts.fonts[idx];
  int u = 0;
  gco_char_to_unicode(code, &u);
  progress_debug("INFO : unicode value for gcochar %d is %d (%x)\n", code, u, u);
  int glyph = symbol_index(f, u);
  if (glyph < 0) {
    progress_error("Error - unable to find unicode '%d' in font file\n", u);
    glyph = unfilled_square_glyph(f);
    if (glyph < 0) return -1;
  }
  return draw_glyph(loaded_glyph(f, glyph), code, attributes, pos, height, width, ends, points, yoff, scale);
}

int PMITessFrame_GCO::_getPolylineForSymbol2(int code, int font, float& pos, float height, float width,
                                             Generic_Short_Buffer& ends, Generic_Float_Buffer& points, float yoff,
                                             float scale) {
  const int idx = find_loaded_font(font);
  if (idx >= 0) {
    const stroke_font& f = stroke_fonts.fonts[idx];
    int glyph = -1;
    // A font with a symbol list is searched by code; one without is indexed from its offset, so
    // code 65 with offset 32 is glyph 33. The check below catches differences that are negative or
    // too large.
    if (!f.symbols.empty())
      glyph = symbol_index(f, code);
    else if (f.symbol_offset >= 0)
      glyph = code - f.symbol_offset;
    if (glyph < 0 || glyph >= glyph_count(f)) {
      progress_error("Error - unable to find symbol '%d' in font file\n", code);
      return -1;
    }
    return draw_glyph(loaded_glyph(f, glyph), code, attributes, pos, height, width, ends, points, yoff, scale);
  }
  if (code < 32 || code > 127) {
    progress_error("Error - unable to find symbol '%d' in font file\n", code);
    return -1;
  }
  return draw_glyph(builtin_glyph(font == 9 ? 9 : 1, code), code, attributes, pos, height, width, ends, points, yoff,
                    scale);
}

int PMITessFrame_GCO::_getPolylineForUTF8(const char* text, int font, float& pos, float height, float width,
                                          Generic_Short_Buffer& ends, Generic_Float_Buffer& points, float yoff,
                                          float scale) {
  if (!text || !text[0]) return -1;
  const int idx = font_or_default(font);
  if (idx < 0) return -1;
  const stroke_font& f = stroke_fonts.fonts[idx];
  const unsigned char b = static_cast<unsigned char>(text[0]);
  int u = b, glyph = -1;
  if (b <= 127) {
    if (!f.symbols.empty())
      glyph = symbol_index(f, b);
    else if (f.symbol_offset >= 0 && b - f.symbol_offset < glyph_count(f))
      glyph = b - f.symbol_offset;
  } else {
    const int n = utf8_sequence_length(b);
    const std::string seq(text, strnlen(text, n));
    // A sequence cut short by the end of the text has no value.
    if (static_cast<int>(seq.size()) == n &&
        utf8_to_unicode(reinterpret_cast<const unsigned char*>(seq.data()), n, &u) == 0) {
      progress_debug("INFO : unicode value for utf8 %d-char (%s) is %d (%x)\n", n, seq.c_str(), u, u);
    } else {
      progress_info("INFO : No unicode value for utf8 %d-char (%s) in lookup table\n", n, seq.c_str());
      // Looking up the square's own code draws it for an undecodable sequence without the error
      // line below, provided the font has it.
      u = unfilled_square_code;
    }
    glyph = symbol_index(f, u);
  }
  if (glyph < 0) {
    // Tested only after the lookup, so a font's own blank glyph sets the advance when there is
    // one.
    if (b == ' ') {
      pos = static_cast<float>(pos + width_ratio(height, width) + 0.2);
      return 0;
    }
    progress_error("Error - unable to find unicode '%d' in font file\n", u);
    glyph = unfilled_square_glyph(f);
    if (glyph < 0) return -1;
  }
  return draw_glyph(loaded_glyph(f, glyph), u, attributes, pos, height, width, ends, points, yoff, scale);
}

// Only the address is kept, and copies of the frame share it, so the note must outlive them.
PMITessNoteFrame_GCO::PMITessNoteFrame_GCO(const PMIAttrNote& n) : note(&n) {}
PMITessNoteFrame_GCO::PMITessNoteFrame_GCO(const PMIAttrNote& n, const PMIAttrGeneric* a)
    : PMITessFrame_GCO(a), note(&n) {}
PMITessNoteFrame_GCO::PMITessNoteFrame_GCO(const PMITessNoteFrame_GCO& other) = default;
PMITessNoteFrame_GCO::~PMITessNoteFrame_GCO() = default;
PMITessNoteFrame_GCO& PMITessNoteFrame_GCO::operator=(const PMITessNoteFrame_GCO& other) = default;

int PMITessNoteFrame_GCO::createPolylines(Generic_Short_Buffer& ends, Generic_Float_Buffer& points) {
  if (!note || !note->text) return 1;
  const unsigned char* text = reinterpret_cast<const unsigned char*>(note->text);
  const size_t length = std::strlen(note->text);
  const double H = note->settings.char_height;
  const double W = H * note->settings.width_factor;
  double S = note->settings.line_spacing_factor > 0.0f ? note->settings.line_spacing_factor : 0.5;
  // Seeded only when empty, so further text can go into the same buffers and continue the point
  // count.
  if (ends.getCount() == 0) ends.addTo(0);

  // Without attributes the frame is one character in size; the comparison for negative alignments
  // below relies on these defaults.
  double FR = H, FH = H, FW = W;
  if (const char* v = pair_value(attributes, "FRAME_RADIUS", nullptr)) FR = std::atof(v);
  if (const char* v = pair_value(attributes, "FRAME_HEIGHT", nullptr)) FH = std::atof(v);
  if (const char* v = pair_value(attributes, "FRAME_WIDTH", nullptr)) FW = std::atof(v);

  int L = 1, C = 0, run = 0;
  for (size_t i = 0; i < length; ++i) {
    if (text[i] == '\n') {
      ++L;
      run = 0;
    } else if (++run > C) {
      C = run;
    }
  }
  double Y0 = L > 1 ? FH / H - 1 - S : 0.0;
  double X0 = 0.2;
  const int A = note->alignment;
  // Start column in character units. With frame width 40, height 5 and a longest line of 4 bytes,
  // alignment 1 starts at 8 - 4 = 4, alignment 3 keeps 0.2 and the others start at 4 - 2 = 2. C /
  // 2 is an integer division, so 5 counts as 2.
  if (A >= 0) {
    if (note->circular)
      X0 = -(C / 2);
    else if (A == 1)
      X0 = FW / H - C;
    else if (A != 3)
      X0 = (FW / H) * 0.5 - (C / 2);
  } else {
    // With no frame size given, the height is built from the lines and the gaps around and between
    // them: 2 lines of height 10 with gap 0.5 give 15 + 20 = 35.
    if (FW == W && FH == H) FH = (L + 1) * S * H + L * H;
    if (identity_read_format() == 'i') {
      Y0 = FH / H - 1 - S;
    } else {
      FH = S * H;
      Y0 = -(H / FH);
    }
  }
  // Spreads several lines over the frame, replacing S and Y0; a single line would divide by zero.
  // Height 10, gap 0.5, frame height 40 and 2 lines outside a balloon give U = 30 and V = 10, so S
  // = 1, Y0 = -0.25 and the second base line is at -2.25.
  if (L > 1) {
    const double D = 2 * S * H;
    double U = FH;
    // The usable height in a balloon is that of a box C * H wide inside the circle: radius 25 and
    // text width 40 give 2 * sqrt(625 - 400) = 30. Wider text keeps the full diameter, so the
    // root's argument cannot go negative.
    if (note->circular) {
      U = 2 * FR;
      if (U > C * H) U = 2 * std::sqrt(FR * FR - (C * H / 2) * (C * H / 2));
    }
    U = U - D;
    double V = (U - L * H) / (L - 1);
    // When a margin of two gaps leaves no space between the lines, the margin is given up and FH
    // is shared out instead.
    if (V <= 0) V = (FH - L * H) / (L - 1);
    S = V / H;
    Y0 = note->circular ? U * 0.5 / H - 1 : -(H / FH);
  }
  // A zero height or frame gives no layout; drawing it would spread NaNs.
  if (!(H > 0.0) || !std::isfinite(W) || !std::isfinite(X0) || !std::isfinite(Y0) || !std::isfinite(S)) {
    progress_error("ERROR : note character height %f gives no text layout - nothing stroked\n", H);
    return 1;
  }

  // With a character map loaded the bytes go through it one by one, and the tags below are stroked
  // as ordinary text.
  const int map_in_force = !stroke_fonts.map.entries.empty();
  const float h = static_cast<float>(H), w = static_cast<float>(W);
  float P = static_cast<float>(X0);
  double Yb = Y0, T = 0.0, Z = 1.0;
  int switched_font = 0, next_font = font_id;
  size_t p = 0;
  while (p < length) {
    // A font tag holds for one turn of the loop, as the flag is cleared before the byte is looked
    // at. A circle tag placed after it therefore uses up the font, while one placed before it
    // still shrinks the character that follows.
    const int font = switched_font ? next_font : font_id;
    switched_font = 0;
    const unsigned char b = text[p];
    if (font <= -2) {
      _getPolylineForUTF8(note->text, font, P, h, w, ends, points, static_cast<float>(Yb + T), static_cast<float>(Z));
      break;
    }
    if (b == '\n') {
      P = static_cast<float>(X0);
      Yb = Yb - 1 - S;
      ++p;
      continue;
    }
    if (map_in_force) {
      _getPolylineForGcoChar(b, font, P, h, w, ends, points, static_cast<float>(Yb + T), static_cast<float>(Z));
      T = 0.0;
      Z = 1.0;
      ++p;
      continue;
    }
    const size_t left = length - p;
    // The font number is the raw byte value 1 to 9, not a digit character.
    if (b == '<' && left >= 4 && text[p + 1] == 'F' && text[p + 2] >= 1 && text[p + 2] <= 9 && text[p + 3] == '>') {
      next_font = text[p + 2];
      switched_font = 1;
      p += 4;
      continue;
    }
    if (b == '<' && left >= 3 && text[p + 1] == 'c' && text[p + 2] == '>') {
      if (room_for(ends, 13, 'c')) {
        ends.addTo(static_cast<int16_t>(last_end(ends) + 13));
        for (const auto& c : kCircle) {
          points.addTo(static_cast<float>((P + c[0]) * W));
          points.addTo(static_cast<float>((Yb + c[1]) * H));
        }
      }
      P = static_cast<float>(P + 0.2);
      T = 0.25;
      Z = 0.7;
      p += 3;
      continue;
    }
    // Recognised only while font 9 is in force, for instance right after a font tag. The S is part
    // of the tag and is skipped with it, as both letters are drawn here.
    if (b == '<' && left >= 4 && text[p + 1] == 's' && text[p + 2] == '>' && text[p + 3] == 'S' && font == 9) {
      P = static_cast<float>(P + 0.5);
      if (room_for(ends, 7, 's')) {
        ends.addTo(static_cast<int16_t>(last_end(ends) + 7));
        for (const auto& c : kSymbolFrame) {
          points.addTo(static_cast<float>((P + c[0]) * H));
          points.addTo(static_cast<float>((Yb + c[1]) * H));
        }
      }
      P = static_cast<float>(P + 1.5);
      _getPolylineForSymbol2('S', 9, P, h, w, ends, points, static_cast<float>(Yb + 0.25), 0.7f);
      _getPolylineForSymbol2('T', 9, P, h, w, ends, points, static_cast<float>(Yb + 0.25), 0.7f);
      p += 4;
      continue;
    }
    _getPolylineForSymbol2(b, font, P, h, w, ends, points, static_cast<float>(Yb + T), static_cast<float>(Z));
    // Reset even if nothing was drawn, so raise and shrink do not reach the character after this
    // one.
    T = 0.0;
    Z = 1.0;
    ++p;
  }
  return 1;
}
