/*
 * Carries the look of a GCO dimension record over to a JT PMI annotation, and holds small helpers
 * for colours, fonts, number text and stroke glyphs. The setters for units, leaders, outline and
 * text properties can each be called alone: each tests its pointers and returns early without its
 * source data. Leaders and text properties both need text 0 and its first sub-text, because text
 * 0's matrix and origin place their points in space. A GCO code without a JT counterpart mostly
 * becomes -1, and the matching toolkit call is then skipped. The number reader and the glyph
 * writer work on character codes and plain vectors instead of an annotation.
 */
#include "jt/pmi/pmi_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/char_codes.h"
#include "gco/dimension2_ops.h"
#include "gco/records/dimension2.h"
#include "jt/pmi/utf8_code_points.h"
#include "platform/jt/jtk.h"
#include "pmi/stroke/builtin_glyphs.h"

namespace {

constexpr double kDefaultArrowAngle = 0.5235867;
constexpr double kDefaultArrowLength = 3.5;

// The count, the list and the entry can each be missing, so callers need to test only the returned
// pointer; subtext0 works the same way one level down.
const gco::Gco_char_block2* text0(const gco::dimension2* d) {
  return d && d->ntext > 0 && d->text ? d->text[0] : nullptr;
}
const gco::stxt* subtext0(const gco::dimension2* d) {
  const gco::Gco_char_block2* t = text0(d);
  return t && t->nstxt > 0 && t->stxt ? t->stxt[0] : nullptr;
}

// A sub-text with an absolute origin stands at that origin, not off text 0's.
double text_offset(const gco::Gco_char_block2* t, const gco::stxt* st, int axis) {
  // This is only the base the sub-text is relative to; the callers add st->origin themselves.
  return st->origin_in_use == 1 ? 0.0 : t->origin[axis];
}

// Text-plane mapping.
void map_point(const gco::Gco_char_block2* t, double x, double y, double out[3]) {
  // Text 0's z is used for each point, which keeps lines, text and frame in one plane. With an
  // identity matrix and origin z 5, the point (2, 3) maps to (2, 3, 5).
  const double z = t->origin[2];
  for (int k = 0; k < 3; ++k) out[k] = t->orient[k][0] * x + t->orient[k][1] * y + t->orient[k][2] * z;
}

// Early ends of the leader and text setters: the info lines.
bool has_subtext(const gco::dimension2* d) {
  if (!text0(d)) {
    progress_info("No text block in dimension2 entity\n");
    return false;
  }
  if (!subtext0(d)) {
    progress_info("No sub-text block in dimension2 entity\n");
    return false;
  }
  return true;
}

// Types other than 1 and 5 all give 3, whatever their sub_type. Only type 1 looks at the sub_type,
// so type 1 with sub_type 3 gives 2; the -1 for an unlisted sub_type makes setPMILeaders leave the
// arrow type unset.
int arrow_type(const gco::dim2_symbol& s) {
  if (s.type == 5) return 19;
  if (s.type != 1) return 3;
  switch (s.sub_type) {
    case 1:
      return 1;
    case 2:
      return 0;
    case 3:
      return 2;
    default:
      return -1;
  }
}

bool is_end_code(int code) {
  switch (code) {
    case 167:
    case 168:
    case 169:
    case 170:
    case 173:
    case 174:
    case 175:
    case 188:
      return true;
    default:
      return false;
  }
}

// The codes of a sub-text: UTF-8 sub-texts as GCO codes.
std::vector<int> subtext_codes(const gco::dimension2* d, int t, int s) {
  std::vector<int> codes;
  const gco::stxt* st = d->text[t]->stxt[s];
  if (!st) return codes;
  if (st->params.font_id == -2) {
    int count = 0;
    std::vector<int> points;
    // When the code points cannot be read the list stays empty, which scan_number then reports as
    // no number.
    if (getSubTextCodePoints(d, t, s, &count, points) != 0) return codes;
    for (int p : points) {
      int code = 0;
      unicodeToGcoChar(p, &code);
      codes.push_back(code);
    }
    return codes;
  }
  if (st->string && st->string->gco_chars)
    codes.assign(st->string->gco_chars, st->string->gco_chars + std::max(0, st->string->nchars));
  return codes;
}

// [out] text: the number the codes begin with. True when it counts as a number.
bool scan_number(const std::vector<int>& codes, std::string& text) {
  // For the codes of "12,5" followed by 167 the text becomes "12.5" and the result is true. For
  // "12X" the text is "12" but the result is false, because X is neither part of a number nor an
  // end code.
  text.clear();
  size_t k = 0;
  for (; k < codes.size(); ++k) {
    const int c = codes[k];
    if (c == ',' || c == '.') {
      text += '.';
    } else if (c >= '0' && c <= '9') {
      text += static_cast<char>(c);
    } else if (c == 131 || c == 150) {
      continue;
    } else if (c == 'S' && k + 1 < codes.size() && codes[k + 1] == 131) {
      // Only the S is passed over here; the 131 behind it is skipped by the branch above on the
      // next round.
      continue;
    } else {
      break;
    }
  }
  // The size test has to come first, since codes[k] does not exist once all codes are used up.
  return !text.empty() && (k == codes.size() || is_end_code(codes[k]));
}

// A property's key and value, logged when they are not UTF-8.
std::string property_text(const JtkString& s, const char* line) {
  if (!s.isUTF8Encoded()) progress_info("%s", line);
  // The toolkit hands out memory that must go back through deleteMemory, so the text is copied
  // before it is released.
  char* text = s.getString();
  std::string out = text ? text : "";
  JtkEntityFactory::deleteMemory(text);
  return out;
}

}  // namespace

int pmiLineThickness(int line_density) {
  switch (line_density) {
    case 1:
      return 0;
    case 2:
      return 1;
    case 3:
      return 2;
    default:
      // A negative result tells the callers to skip the toolkit call; 0 is a real thickness, so
      // they test for >= 0. pmiLineStyle follows the same convention.
      return -1;
  }
}

int pmiLineStyle(int line_font) {
  switch (line_font) {
    case -1:
    case 0:
    case 8:
      return 0;
    case 1:
      return 6;
    case 2:
      return 5;
    case 3:
      return 4;
    case 4:
      return 7;
    case 5:
      return 2;
    case 6:
      return 1;
    case 7:
      return 3;
    default:
      return -1;
  }
}

void setPMIUnits(const gco::dimension2* d, JtkPMIAnnotation* a) {
  if (!d || !a) return;
  // Set before the value block is looked for, so an annotation without one still gets its
  // accountability id.
  a->setAccountabilityId(a->getId(), 1);
  if (!d->appearance || !d->appearance->first_value) return;
  const gco::dim2_value_block* v = d->appearance->first_value;
  // Any separator other than a point counts as a comma.
  a->setCommaAsDecimal(v->decimal_separator == '.' ? 0 : 1, 1);
  int units = -1;
  if (std::strcmp(v->units, "MM") == 0) {
    units = 1;
  } else if (std::strcmp(v->units, "IN") == 0) {
    units = 2;
  } else {
    // The units text names neither MM nor IN, so the part's factor decides. Each comparison has
    // its own tolerance, wider for the larger factors: 25.4004 still gives 2, and 999.95 still
    // gives 0.
    const double f = run_options.units_factor;
    progress_info("INFO : Units not set for PMI - using part units (%f)\n", f);
    if (std::fabs(f - 25.4) <= 0.001)
      units = 2;
    else if (std::fabs(f - 1000.0) <= 0.1)
      units = 0;
    else if (std::fabs(f - 1.0) <= 0.0001)
      units = 1;
    else
      progress_error("ERROR: Part units (%f) invalid for JT PMI\n", f);
  }
  // 0 is a valid unit (factor 1000), so only the untouched -1 suppresses the call.
  if (units >= 0) a->setUnits(units, 0);
}

void setPMILeaders(const gco::dimension2* d, JtkPMIAnnotation* a) {
  if (!d || !a || !has_subtext(d)) return;
  const gco::Gco_char_block2* t = text0(d);
  const gco::stxt* st = subtext0(d);
  // Tests the list and the entry for null, so graphics that pass it can be dereferenced below
  // without another test.
  auto leader_line = [&](int e) {
    const gco::graphics* g = d->graphics ? d->graphics[e] : nullptr;
    return g && g->type == 2 && g->sub_type == 0;
  };
  // A first pass counts the leader lines, because the second must know which one is the last. With
  // three lines, the first two become leaders 0 and 1 and the third only supplies the stub length
  // of leader 0; a single line becomes leader 0 itself.
  int count = 0, last = -1;
  for (int e = 0; e < d->ngraphics; ++e)
    if (leader_line(e)) {
      ++count;
      last = e;
    }
  // Kept across the loop: a line or symbol with a negative colour takes the last colour set, which
  // may come from the previous leader's arrow.
  std::string colour;
  // k counts leader lines only, not graphics, and serves both as the JT leader index and as the
  // index into term_symbols.
  int k = 0;
  for (int e = 0; e < d->ngraphics; ++e) {
    if (!leader_line(e)) continue;
    const gco::graphics* g = d->graphics[e];
    double S[3], E[3];
    map_point(t, g->dim_graphics.dim_line.start.x, g->dim_graphics.dim_line.start.y, S);
    map_point(t, g->dim_graphics.dim_line.end.x, g->dim_graphics.dim_line.end.y, E);
    if (k == 0 || k < count - 1) {
      a->addLeader();
      if (g->colour >= 0) colour = formatColourHex(g->colour);
      if (!colour.empty()) a->setLeaderColour(k, JtkString(colour.c_str()), 1);
      a->setLeaderTerminator(k, S[0], S[1], S[2], 1);
      if (pmiLineThickness(g->line_density) >= 0) a->setLeaderLineThickness(k, pmiLineThickness(g->line_density), 1);
      if (pmiLineStyle(g->line_font) >= 0) a->setLeaderLineType(k, pmiLineStyle(g->line_font), 1);
      double angle = kDefaultArrowAngle, length = kDefaultArrowLength;
      if (k < d->nsymbols && d->term_symbols && d->term_symbols[k]) {
        const gco::dim2_symbol& s = *d->term_symbols[k];
        if (s.length > 0) {
          // The full opening angle of an arrow head with base s.diam and height s.length: a diam
          // of 2 and a length of 1 give 2 * atan2(2, 2), or about 1.571. A symbol without length
          // keeps the default angle and length.
          angle = 2.0 * std::atan2(s.diam, 2.0 * s.length);
          length = s.length;
        }
        a->setLeaderArrowPlacement(k, s.symbol_in == 0 ? 1 : 0, 1);
        if (pmiLineThickness(s.line_density) >= 0)
          a->setLeaderArrowLineThickness(k, pmiLineThickness(s.line_density), 1);
        if (pmiLineStyle(s.line_font) >= 0) a->setLeaderArrowLineType(k, pmiLineStyle(s.line_font), 1);
        if (s.colour >= 0) colour = formatColourHex(s.colour);
        a->setLeaderArrowColour(k, JtkString(colour.c_str()), 1);
        if (arrow_type(s) >= 0) a->setLeaderArrowType(k, arrow_type(s), 1);
      }
      a->setLeaderArrowAngle(k, angle, 1);
      a->setLeaderArrowLength(k, length, 1);
      // This looks at all graphics, not just leader lines, so a lone leader line beside other
      // graphics gets no stub length here.
      if (d->ngraphics == 1) a->setLeaderStubLength(k, 0.0, 1);
    } else {
      // Measured between the mapped points, so the stub length is in the same space as the
      // terminators.
      const double dx = E[0] - S[0], dy = E[1] - S[1], dz = E[2] - S[2];
      a->setLeaderStubLength(0, std::sqrt(dx * dx + dy * dy + dz * dz), 1);
    }
    ++k;
  }
  // Without a leader line `last` is still -1, so the function must end before the stub direction
  // reads graphics[last].
  if (count == 0) {
    a->setAttachmentType(8, 1);
    return;
  }
  a->setAttachmentType(3, 1);
  // Both sides of the comparison are unmapped text-plane x values. With a text offset of 10, a
  // sub-text origin of 0 and a width of 4 the middle is 12: a line ending at x 9 gives direction
  // 0, one ending at 15 gives 1.
  const double text_mid = text_offset(t, st, 0) + st->origin.x + st->params.width / 2.0;
  a->setLeaderStubDirection(0, text_mid > d->graphics[last]->dim_graphics.dim_line.end.x ? 0 : 1, 1);
}

void setPMIOutline(const gco::Gco_char_block2* const* texts, int ntext, JtkPMIAnnotation* a) {
  const gco::Gco_char_block2* t = texts && ntext > 0 ? texts[0] : nullptr;
  if (!a || !t || !t->frame || t->frame->type < 0) return;
  struct row {
    int type, visibility;
  };
  // Indexed by the GCO frame type, so the order of the rows matters. Different frame types may
  // share an outline type: 7 and 18 both give type 2 and differ only in the second value, 0
  // against 1.
  static const row kOutlines[20] = {{11, 0}, {8, 1},  {10, 1}, {9, 1}, {12, 1}, {12, 1}, {13, 1},
                                    {2, 0},  {1, 1},  {1, 1},  {1, 1}, {1, 1},  {5, 1},  {7, 1},
                                    {12, 1}, {6, 1},  {20, 1}, {12, 1}, {2, 1}, {5, 1}};
  const int frame_type = t->frame->type;
  // Together with the test for a negative type above, this keeps the index within the 20 rows; a
  // longer table needs this limit raised as well.
  if (frame_type >= 20) return;
  JtkPMIAnnotationOutline* outline = nullptr;
  if (a->addOutline(outline) != 1 || !outline) return;
  outline->setType(kOutlines[frame_type].type, kOutlines[frame_type].visibility);
  // The fixed style, colour and width below are set only for semantic PMI; otherwise the outline
  // carries just its type.
  if (!jt_options.semantic_pmi) return;
  outline->setStyle(6, 0);
  outline->setThickness(0, 0);
  outline->setColour(JtkString("0x00FF0000"), 0);
  outline->setVisible(0, 1);
  outline->setWidth(1, 10.0, 0);
}

void setPMITextProperties(const gco::dimension2* d, const attributes* attrs, JtkPMIAnnotation* a) {
  if (!d || !a || !has_subtext(d)) return;
  const gco::Gco_char_block2* t = text0(d);
  const gco::stxt* st = subtext0(d);
  const double h = st->params.height, w = st->params.width;
  // A sub-text without width has no aspect.
  if (w != 0) a->setTextAspect(h / w, 1);
  a->setTextHeight(h, 1);
  // For dim_type 12 the record's own spacing is ignored. For the others the stored spacing is an
  // addition to 1, so a line_spacing of 0.5 gives a factor of 1.5.
  if (d->dim_type == 12) {
    a->setLineFactor(1, 1);
    a->setSpaceFactor(1, 1);
  } else {
    a->setLineFactor(1 + st->params.line_spacing, 1);
    a->setSpaceFactor(1 + st->params.inter_char_spacing, 1);
  }
  a->setTextColour(JtkString(formatColourHex(st->params.colour).c_str()), 0);
  switch (st->params.text_density) {
    case 1:
      a->setTextThickness(0, 1);
      break;
    case 2:
      a->setTextThickness(1, 1);
      break;
    case 3:
      a->setTextThickness(2, 1);
      break;
    default:
      break;
  }
  // Justification is stored as a lower-case letter; any other value leaves the annotation's
  // justification unset.
  switch (t->params.justification) {
    case 'l':
      a->setJustification(2, 1);
      break;
    case 'r':
      a->setJustification(0, 1);
      break;
    case 'c':
      a->setJustification(1, 1);
      break;
    default:
      break;
  }
  double dx = text_offset(t, st, 0), dy = text_offset(t, st, 1);
  // For these dimension types text 0's offset is dropped, and the origin comes from the sub-text's
  // own origin and the extents alone.
  switch (d->dim_type) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
    case 11:
    case 12:
      dx = dy = 0;
      break;
    default:
      break;
  }
  // Four text-plane points as x, y pairs. The first two give the text's angle, the first and the
  // last its middle, and the first three the visual frame. They count only when
  // get_dim_extents_attr returns 1.
  double b[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  const bool extents = get_dim_extents_attr(attrs, b) == 1;
  double angle = 0, fx = 0, fy = 0;
  if (extents) {
    angle = std::atan2(b[3] - b[1], b[2] - b[0]);
    // Half the way from the first point to the last moves the origin to the middle of the extents:
    // from (0, 0) to (10, 4) the shift is (5, 2). Without extents the shift is 0.
    fx = (b[6] - b[0]) / 2.0;
    fy = (b[7] - b[1]) / 2.0;
  }
  double O[3];
  map_point(t, dx + st->origin.x + fx, dy + st->origin.y + fy, O);
  a->setTextOrigin(O[0], O[1], O[2], 1);
  if (jt_options.semantic_pmi) {
    double X[3], Y[3];
    // setVisualFrame is given points rather than directions, which is why the branch without
    // extents adds each axis to O.
    if (extents) {
      map_point(t, b[2], b[3], X);
      map_point(t, b[4], b[5], Y);
    } else {
      // Without the extents the frame stands on the text origin along the text axes.
      for (int k = 0; k < 3; ++k) {
        X[k] = O[k] + t->orient[k][0];
        Y[k] = O[k] + t->orient[k][1];
      }
    }
    a->setVisualFrame(O, X, Y);
    a->setVisualTextHeight(8.0);
  }
  // The sources are tried in order: the extents' angle, the text's base angle, then the x column
  // of the matrix; if none applies the direction stays (1, 0, 0). The first two leave dir[2] at 0,
  // while the matrix column can fill all three values.
  double dir[3] = {1, 0, 0};
  if (extents) {
    const double turn = std::fabs(angle) > 0.001 ? angle + M_PI : angle;
    dir[0] = std::cos(turn);
    dir[1] = std::sin(turn);
  } else if (std::fabs(t->params.base_angle) > 0.001) {
    dir[0] = std::cos(t->params.base_angle + M_PI);
    dir[1] = std::sin(t->params.base_angle + M_PI);
  } else if (std::fabs(t->orient[0][0]) > 0.001 && std::fabs(t->orient[0][0]) < 0.999) {
    for (int k = 0; k < 3; ++k) dir[k] = t->orient[k][0];
  }
  a->setTextDirection(dir[0], dir[1], dir[2], 1);
}

std::string formatColourHex(int packed) {
  int rgb[3];
  util_unpack_rgb(packed, rgb);
  char text[16];
  // Masking each part to a byte keeps it at two digits, so the result is ten characters and fits
  // the buffer. With red 0xFF, green 0x80 and blue 0 the text is "0x000080FF".
  std::snprintf(text, sizeof text, "0x00%02X%02X%02X", rgb[2] & 0xFF, rgb[1] & 0xFF, rgb[0] & 0xFF);
  return text;
}

std::string getBlockFontName(const gco::dimension2* d) {
  const gco::stxt* st = subtext0(d);
  if (!st) return "blockfont";
  // The length is bounded by the array, so a name that fills it without a terminator is still read
  // correctly.
  return std::string(st->params.font_name, strnlen(st->params.font_name, sizeof st->params.font_name));
}

std::string gcoCharsToText(const int32_t* codes, int count) {
  std::string out;
  for (int k = 0; codes && k < count; ++k) {
    // Cleared for each code, so a code that writes nothing adds nothing instead of repeating the
    // text before it.
    char text[16] = {0};
    gco_char_to_ug_text(codes[k], text);
    out += text;
  }
  return out;
}

JtkPMIEntity* findLastPMIEntityOfType(JtkUnitHierarchy* part, int type) {
  if (!part) return nullptr;
  // The loop runs to the end instead of stopping at the first hit, because the match with the
  // highest index is wanted.
  JtkPMIEntity* found = nullptr;
  const int n = part->numPMIEntities(JtkPMI_ENTITY);
  for (int i = 0; i < n; ++i) {
    JtkPMIEntity* e = part->getPMIEntity(JtkPMI_ENTITY, i);
    if (!e) {
      progress_debug("Cant get PMI entity from PMI index [%d]\n", i);
      continue;
    }
    const int id = e->getId(), t = e->getCadType();
    progress_debug("PMI index [%d] id %d type id [%d]\n", i, id, t);
    // Each message takes the index, id and type in this order, so one call below prints whichever
    // was chosen. The switch affects only the log, not which entity is returned.
    const char* line = nullptr;
    switch (t) {
      case 119:
        line = "Found JtkPMI_DIMENSION index [%d] id %d type id [%d]\n";
        break;
      case 121:
        line = "Found JtkPMI_SURFACE_FINISH index [%d] id %d type id [%d]\n";
        break;
      case 122:
        line = "Found JtkPMI_FEATURE_CONTROL_FRAME index [%d] id %d type id [%d]\n";
        break;
      case 123:
        line = "Found JtkPMI_DATUM_FEATURE_SYMBOL index [%d] id %d type id [%d]\n";
        break;
      case 124:
        line = "Found JtkPMI_DATUM_TARGET index [%d] id %d type id [%d]\n";
        break;
      case 131:
        line = "Found JtkPMI_NOTE index [%d] id %d type id [%d]\n";
        break;
      case 143:
        line = "Found JtkPMI_MODEL_VIEW index [%d] id %d type id [%d]\n";
        break;
      case 147:
        line = "Found JtkPMI_VIEW_SET index [%d] id %d type id [%d]\n";
        break;
      case 154:
        line = "Found JtkPMI_SECTION index [%d] id %d type id [%d]\n";
        break;
      default: {
        const bool quiet = t == 111 || t == 117 || t == 118 || t == 120 || (t >= 125 && t <= 130) ||
                           (t >= 132 && t <= 142) || t == 146 || (t >= 149 && t <= 153) || (t >= 155 && t <= 157);
        if (!quiet) line = "Found unknown PMI type index [%d] id %d type id [%d]\n";
      }
    }
    if (line) progress_debug(line, i, id, t);
    if (t == type) found = e;
  }
  if (found) progress_debug("Returning PMI id %d type id [%d]\n", found->getId(), found->getCadType());
  return found;
}

std::string getDimensionValueText(const gco::dimension2* d, int text_index, int sub_index, int* is_number) {
  if (!d || !d->text) return "0.0";
  // A negative index widens the range to all texts. The loop also stops at ntext, so an index past
  // the end visits nothing and the result is "0.0".
  const int first = text_index < 0 ? 0 : text_index, end = text_index < 0 ? d->ntext : text_index + 1;
  struct candidate {
    int text_type;
    std::string value;
  };
  std::vector<candidate> candidates;
  for (int t = first; t < end && t < d->ntext; ++t) {
    const gco::Gco_char_block2* block = d->text[t];
    if (!block || !block->stxt) continue;
    const int s_first = sub_index < 0 ? 0 : sub_index, s_end = sub_index < 0 ? block->nstxt : sub_index + 1;
    bool found = false;
    std::string value;
    for (int s = s_first; s < s_end && s < block->nstxt; ++s) {
      const std::vector<int> codes = subtext_codes(d, t, s);
      std::string number;
      if (scan_number(codes, number)) {
        // With one text asked for, both outcomes return at once, so only the first sub-text in
        // range is read. With all texts, a later number in the same block replaces an earlier one.
        if (text_index >= 0) {
          if (is_number) *is_number = 1;
          return number;
        }
        value = number;
        found = true;
      } else if (text_index >= 0) {
        if (is_number) *is_number = 0;
        std::string bytes;
        for (int c : codes) bytes += static_cast<char>(c);
        return bytes;
      }
    }
    if (found) candidates.push_back({block->text_type, value});
  }
  // Text type outranks position: with "10" from a type 0 text and "12.5" from a later type 1 text,
  // "12.5" is returned.
  for (int wanted : {1, 0})
    for (const candidate& c : candidates)
      if (c.text_type == wanted) return c.value;
  return candidates.empty() ? "0.0" : candidates.front().value;
}

int addStrokeFontGlyph(JtkPMIGenericEntity* entity, int code, int font, double* pen_x, double height,
                       std::vector<int>& ends, std::vector<double>& coords, double pen_y, double f) {
  if (code < 0 || code >= builtin_glyphs_per_font || font < 1 || font > builtin_font_count || !pen_x) return 0;
  const builtin_glyph_tables& tables = builtin_glyphs();
  // Fonts count from 1 but lie end to end in the tables, so code 5 of font 2 is entry
  // builtin_glyphs_per_font + 5. Entry g + 1 marks where glyph g ends.
  const int g = (font - 1) * builtin_glyphs_per_font + code;
  // Taken before anything is appended: ends count points over all glyphs drawn so far. If the last
  // end is 7 and the glyph has a stroke ending at its point 3, 10 is added.
  const int base = ends.empty() ? 0 : ends.back();
  // The glyph's ends follow its leading 0.
  for (int k = tables.index_start[g] + 1; k < tables.index_start[g + 1]; ++k) ends.push_back(tables.stroke_ends[k] + base);

  std::string orientation, reference;
  double angle = 0;
  for (int i = 0; entity && i < entity->numProperties(); ++i) {
    JtkString key, value;
    if (entity->getAttrProperty(i, key, value) != 1) continue;
    const std::string k = property_text(key, "PMI Property Key is NOT UTF8 encoded \n");
    const std::string v = property_text(value, "PMI Property value is NOT UTF8 encoded \n");
    if (k == "ORIENTATION" && (v == "VERTICAL" || v == "ANGLE")) orientation = v;
    if (k == "ORIENTATION_REF" && (v == "VIEW" || v == "SCREEN")) reference = v;
    if (k == "TEXT_ANGLE") angle = std::atof(v.c_str());
  }
  // A null entity or one without an ORIENTATION leaves the text unrotated, even if a TEXT_ANGLE is
  // present.
  const bool rotate = !orientation.empty() && reference.empty();
  double largest = 0;
  bool any = false;
  for (int k = tables.point_start[g]; k + 1 < tables.point_start[g + 1]; k += 2) {
    const double x = tables.coords[k], y = tables.coords[k + 1];
    largest = any ? std::max(largest, x) : x;
    any = true;
    // The pen is in glyph units and is scaled by the height together with the point. For x 0.5, f
    // 0.8, pen 2 and height 10: 0.4 - 0.1 + 2 = 2.3, giving 23.
    double xp = (x * f - (1 - f) / 2 + *pen_x) * height;
    double yp = (y * f - (1 - f) / 2 + pen_y) * height;
    if (rotate) {
      // Turns about the coordinate origin, not the pen, so the glyphs of a string stay on one line
      // while pen_x advances unrotated. The angle is in radians and turns clockwise: a quarter
      // turn takes (1, 0) to (0, -1).
      const double rx = xp * std::cos(angle) + yp * std::sin(angle);
      const double ry = -xp * std::sin(angle) + yp * std::cos(angle);
      xp = rx;
      yp = ry;
    }
    coords.push_back(xp);
    coords.push_back(yp);
  }
  *pen_x += (any ? largest : 1.0) + 0.2;
  return 1;
}
