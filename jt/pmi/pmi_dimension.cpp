// The dimension writer: type, standard, formats, value and deltas, dual dimension, tolerance
// display, texts and up to two leaders of a dimension2 on its JtkPMIDimension.
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/dimension2.h"
#include "jt/pmi/pmi_kind_frame.h"
#include "jt/pmi/pmi_text.h"
#include "jt/pmi/utf8_code_points.h"
#include "platform/jt/jtk.h"

namespace {

// In radians, like the atan2 result that replaces it; about 30 degrees. Both defaults serve a
// terminator symbol that has no positive length.
constexpr double kDefaultArrowAngle = 0.5235867;
constexpr double kDefaultArrowLength = 3.5;
// Applies to the primary and the dual texts separately, so a dimension can carry up to four of
// each.
constexpr int kMaxTexts = 4;

// A value array holds at least one value when it is there.
bool has(const gco::dimension2* d, const double* values) { return values && d->nvals > 0; }

// The comparison ignores case and is bounded by the size of the field. A null block counts as not
// inches, so write_dual then names the unit "mm".
bool inches(const gco::dim2_value_block* v) {
  return v && strncasecmp(v->units, "IN", sizeof v->units) == 0;
}

// The name of a dimension text by its text_type; null for types not written as texts.
const char* text_name(int type, bool* dual) {
  *dual = false;
  switch (type) {
    case 0:
    case 1:
      return "Value";
    case 2:
      return "Upper Tolerance";
    case 3:
      return "Lower Tolerance";
    case 4:
      return "Prefix";
    case 5:
      return "Suffix";
    case 6:
      return "Before";
    case 7:
      return "After";
    case 8:
      return "Insert";
    case 9:
      return "Above";
    case 10:
      return "Below";
    case 11:
      return "Fake";
    case 22:
      return "Upper Limit";
    case 23:
      return "Lower Limit";
    default:
      break;
  }
  *dual = true;
  // Types 15, 19, 20 and 26 are absent on purpose of the lookup: write_dual gathers them into one
  // combined text. For them and for unknown types the result is null while dual is already true,
  // so callers have to test the name first.
  switch (type) {
    case 12:
      return "Dual Value";
    case 13:
      return "Dual Upper Tolerance";
    case 14:
      return "Dual Lower Tolerance";
    case 16:
      return "Dual Before";
    case 17:
      return "Dual After";
    case 18:
      return "Dual Insert";
    case 21:
      return "Dual Fake";
    case 24:
      return "Dual Upper Limit";
    case 25:
      return "Dual Lower Limit";
    default:
      return nullptr;
  }
}

// A new dual text of D in slot `index` holding one item per part, named `name`. 1 when made.
int add_dual_text(JtkPMIDimension* D, int index, const std::vector<std::string>& parts, const std::string& name) {
  JtkPMIText* T = JtkEntityFactory::createPMIText();
  // The add call takes T by reference and may change it. This second pointer keeps hold of the
  // created object, so it can be released when the call fails.
  JtkPMIText* made = T;
  D->addDualDimensionText();
  if (D->addDualDimensionTextText(index, T) != 1 || !T) {
    if (made) made->unref();
    return 0;
  }
  for (const std::string& p : parts) {
    JtkPMITextItem* item = nullptr;
    if (T->addItem(item, JtkString(), 0) == 1 && item) item->setString(JtkString(p.c_str()), 0);
  }
  T->setName(JtkString(name.c_str()), 0);
  return 1;
}

// The dual dimension; the number of dual text objects made (0, 1 or 2).
int write_dual(const gco::dimension2* d, JtkPMIDimension* D) {
  // Both the appearance and its dual_value are used unchecked; writePMIDimension calls this only
  // when both are there.
  const gco::dim2_appearance* a = d->appearance;
  // This value stays in force when dual_mode_position is none of 1 to 4.
  D->setDualPlacement(-1, 1);
  D->setDualType(a->dual_mode_display == 4 ? 2 : a->dual_mode_display == 2 ? 1 : 0, 1);
  switch (a->dual_mode_position) {
    case 1:
      D->setDualPlacement(2, 1);
      break;
    case 2:
      D->setDualPlacement(1, 1);
      break;
    case 3:
      D->setDualPlacement(3, 1);
      break;
    case 4:
      D->setDualPlacement(0, 1);
      break;
    default:
      break;
  }
  int made = 0;
  // Prefix, above, below, suffix: the last text of each type that has characters.
  static const int kTypes[4] = {26, 19, 20, 15};
  static const char* const kWords[4] = {"prefix ", "above ", "below ", "suffix "};
  std::string found[4];
  bool present[4] = {false, false, false, false};
  for (int t = 0; t < d->ntext; ++t) {
    if (!d->text || !d->text[t]) continue;
    for (int k = 0; k < 4; ++k) {
      std::string text;
      // collectDualText can succeed with an empty string, so presence is kept in its own flag and
      // not read from the text.
      if (d->text[t]->text_type == kTypes[k] && collectDualText(d, t, text)) {
        found[k] = text;
        present[k] = true;
      }
    }
  }
  std::vector<std::string> parts;
  std::string name = "Dual Texts: ";
  for (int k = 0; k < 4; ++k)
    if (present[k]) {
      parts.push_back(found[k]);
      name += kWords[k];
    }
  if (!parts.empty()) made += add_dual_text(D, 0, parts, name);
  std::string lower, upper;
  // Two separate initialisers, so both strings get filled; joining the calls with || would skip
  // the upper one whenever a lower one exists.
  const bool has_lower = formatDualTolerance(d, 0, lower), has_upper = formatDualTolerance(d, 1, upper);
  if (has_lower || has_upper) {
    parts.clear();
    name = "Dual Tols: ";
    if (has_lower) {
      parts.push_back(lower);
      name += " lower ";
    }
    if (has_upper) {
      parts.push_back(upper);
      name += " upper ";
    }
    // The tolerances take slot 1 after a combined text and slot 0 without one. A prefix plus an
    // upper tolerance thus fills slots 0 and 1 and returns 2, the slot where writeDimensionTexts
    // goes on.
    made += add_dual_text(D, made > 0 ? 1 : 0, parts, name);
  }
  const gco::dim2_value_block* v = a->dual_value;
  D->setDualPrecision(v->linear_precision, 0);
  D->setDualTolerancePrecision(v->toler_precision, 0);
  D->setDualUnit(JtkString(inches(v) ? "inches" : "mm"), 0);
  return made;
}

// [out] display, zero: the tolerance display of the first value block.
void tolerance_display(const gco::dimension2* d, JtkPMIDimension* D, int tol_class, int* display, int* zero) {
  const int type = d->appearance->first_value->tolerance_type;
  // Deltas of 0.1 and -0.1 are symmetric, 0.2 and -0.1 are not; a missing delta counts as
  // symmetric. Only the table in the else branch uses this.
  const bool symmetric = !has(d, d->upper_tol_value) || !has(d, d->lower_tol_value) ||
                         std::fabs(std::fabs(d->upper_tol_value[0]) - std::fabs(d->lower_tol_value[0])) < 1e-7;
  *display = -1;
  *zero = 0;
  // Two tables map the same tolerance types differently. Type 5, for instance, reaches 4 in both,
  // but type 3 gives 3 here and 4 or 1 below. An unlisted type gives 4 here and stays at -1 below.
  if (jt_options.pmi_second_tol_table == 0) {
    switch (type) {
      case 0:
        break;
      case 1:
        *display = 0;
        break;
      case 2:
        *display = 2;
        break;
      case 3:
        *display = 3;
        break;
      case 4:
        *display = 5;
        break;
      case 6:
      case 7:
      case 8:
        *display = 1;
        break;
      case 9:
      case 10:
      case 11:
      case 12:
        *display = 1;
        *zero = 1;
        break;
      default:
        *display = 4;
        break;
    }
  } else {
    switch (type) {
      case 1:
      case 2:
        *display = symmetric ? 4 : 1;
        // With deltas 0.2 and -0.1 and class 1, the display is 3 when pmi_main_tol is on and 1
        // when it is off.
        if (jt_options.pmi_main_tol && !symmetric && (tol_class == 1 || tol_class == 4)) *display = 3;
        break;
      case 3:
      case 4:
      case 6:
        *display = symmetric ? 4 : 1;
        break;
      case 5:
        *display = 4;
        break;
      case 7:
      case 8:
        *display = 1;
        break;
      case 9:
      case 10:
      case 11:
      case 12:
      case 16:
      case 17:
        *display = 1;
        *zero = 1;
        break;
      default:
        break;
    }
    // Classes 2 and 3 come last because they override whatever the tolerance type chose, even the
    // -1 of an unlisted type.
    if (jt_options.pmi_main_tol && tol_class == 2) *display = 1;
    if (jt_options.pmi_main_tol && tol_class == 3) *display = 3;
  }
  // Independent of the table used. writePMIDimension clears both flags beforehand, so this has to
  // run after that clearing.
  if (type == 9) D->setBasic(1, 0);
  if (type == 10) D->setIsReference(1, 0);
}

// Leaders from the extension and leader lines, at most two.
void dimension_leaders(const gco::dimension2* d, JtkPMIDimension* D) {
  // The first text is required because its orientation and origin place the leader points in
  // space.
  if (d->ntext < 1 || !d->text || !d->text[0] || !d->graphics) return;
  const gco::Gco_char_block2* t = d->text[0];
  const double h = t->origin[2];
  // Index of the latest graphic with type 0 and sub-type 0. The leader takes its colour, thickness
  // and line type from there, while the extension line takes them from g itself. Until such a
  // graphic turns up, the first one in the list serves.
  int last_dim = 0, n = 0;
  for (int i = 0; i < d->ngraphics && n < 2; ++i) {
    const gco::graphics* g = d->graphics[i];
    if (!g) continue;
    if (g->type == 0 && g->sub_type == 0) last_dim = i;
    if ((g->type != 1 && g->type != 2) || g->sub_type != 0) continue;
    const gco::graphics* ref = d->graphics[last_dim];
    D->addLeader();
    if (ref && ref->colour >= 0) D->setLeaderColour(n, JtkString(formatColourHex(ref->colour).c_str()), 1);
    const double x = g->dim_graphics.dim_line.start.x, y = g->dim_graphics.dim_line.start.y;
    double P[3];
    // Rotates the line's start point by the text's orientation, with the third origin component as
    // depth. With an identity matrix, a start of (10, 5) and h = 2 give (10, 5, 2).
    for (int k = 0; k < 3; ++k) P[k] = t->orient[k][0] * x + t->orient[k][1] * y + t->orient[k][2] * h;
    D->setLeaderTerminator(n, P[0], P[1], P[2], 1);
    D->setLeaderRadiusToCentre(n, 0, 1);
    D->setLeaderDotDiameter(n, 1.5, 1);
    D->setLeaderLineTextGap(n, 1.5, 1);
    // A negative result from the thickness or style lookup means there is nothing to set, so the
    // setter is skipped.
    if (ref && pmiLineThickness(ref->line_density) >= 0)
      D->setLeaderLineThickness(n, pmiLineThickness(ref->line_density), 1);
    if (ref && pmiLineStyle(ref->line_font) >= 0) D->setLeaderLineType(n, pmiLineStyle(ref->line_font), 1);
    // Symbols are paired with leaders by count, not by graphic: skipped graphics use up no symbol.
    if (n < d->nsymbols && d->term_symbols && d->term_symbols[n]) {
      const gco::dim2_symbol& s = *d->term_symbols[n];
      double angle = kDefaultArrowAngle, length = kDefaultArrowLength;
      if (s.length > 0) {
        // The full opening angle of an arrowhead diam wide and length long, twice the angle of its
        // half. A diam of 2 and a length of 1 give 2 * atan2(2, 2), or about 1.571 radians (90
        // degrees).
        angle = 2.0 * std::atan2(s.diam, 2.0 * s.length);
        length = s.length;
      }
      D->setLeaderArrowAngle(n, angle, 1);
      D->setLeaderArrowLength(n, length, 1);
      D->setLeaderArrowPlacement(n, s.symbol_in == 0 ? 1 : 0, 1);
      const int thick = pmiLineThickness(s.line_density);
      D->setLeaderArrowLineThickness(n, thick >= 0 ? thick : 0, 1);
      if (pmiLineStyle(s.line_font) >= 0) D->setLeaderArrowLineType(n, pmiLineStyle(s.line_font), 1);
      if (s.colour >= 0) D->setLeaderArrowColour(n, JtkString(formatColourHex(s.colour).c_str()), 1);
      D->setLeaderArrowType(n, s.sub_type == 1 ? 1 : s.sub_type == 2 ? 0 : s.sub_type == 3 ? 2 : 3, 1);
    }
    if (g->colour >= 0) D->setLeaderExtensionLineColour(n, JtkString(formatColourHex(g->colour).c_str()), 1);
    D->setLeaderExtensionLineExtension(n, 0, 1);
    if (pmiLineStyle(g->line_font) >= 0) D->setLeaderExtensionLineType(n, pmiLineStyle(g->line_font), 1);
    D->setLeaderExtensionLineGap(n, 2, 1);
    if (pmiLineThickness(g->line_density) >= 0)
      D->setLeaderExtensionLineThickness(n, pmiLineThickness(g->line_density), 1);
    D->setLeaderStubLength(n, 5, 1);
    D->setLeaderStubDirection(n, 0, 1);
    ++n;
  }
}

}  // namespace

bool formatDualTolerance(const gco::dimension2* d, int which, std::string& text) {
  text.clear();
  // A which of 1 selects the upper value; any other number selects the lower one.
  const double* values = which == 1 ? d->dual_upper_tol_value : d->dual_lower_tol_value;
  if (!has(d, values)) return false;
  const gco::dim2_value_block* dual = d->appearance ? d->appearance->dual_value : nullptr;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%f", values[0]);
  text = buffer;
  const size_t dot = text.find('.');
  if (dot != std::string::npos) {
    // Without a dual value block the precision is 0, which cuts the text at the point. A negative
    // precision, or one reaching past the printed digits, leaves the text uncut.
    const int precision = dual ? dual->toler_precision : 0;
    if (precision >= 0 && dot + precision < text.size()) text.resize(dot + precision);
    // Trailing zeros are decimals only: "20" stays as it is.
    if (dual && dual->suppress_trailing_zeros == 'y' && text.find('.') != std::string::npos) {
      while (!text.empty() && text.back() == '0') text.pop_back();
      // Removing zeros can leave a bare point: "20.00" shrinks to "20." and then to "20".
      if (!text.empty() && text.back() == '.') text.pop_back();
    }
  }
  // The separator comes from the first value block, not from the dual one. With ',' the text
  // "0.25" becomes "0,25".
  const gco::dim2_value_block* first = d->appearance ? d->appearance->first_value : nullptr;
  // An unset separator (NUL) would cut the text: only a real one replaces the point.
  if (first && first->decimal_separator != '.' && first->decimal_separator > ' ')
    for (char& c : text)
      if (c == '.') c = first->decimal_separator;
  return true;
}

bool collectDualText(const gco::dimension2* d, int index, std::string& text) {
  text.clear();
  if (!d || !d->text || index < 0 || index >= d->ntext || !d->text[index]) return false;
  const gco::Gco_char_block2* t = d->text[index];
  bool any = false;
  for (int s = 0; s < t->nstxt && t->stxt; ++s) {
    const gco::stxt* st = t->stxt[s];
    if (!st || !st->string || st->string->nchars < 1 || !st->string->gco_chars) continue;
    // Set before the font check: the result says that the text has characters, even if none of
    // them could be collected.
    any = true;
    if (st->params.font_id != -2) continue;
    int count = 0;
    std::vector<int> points;
    if (getSubTextCodePoints(d, index, s, &count, points) != 0) continue;
    for (int p : points) text += static_cast<char>(p & 0xFF);
  }
  return any;
}

void writeDimensionTexts(PMIKindWriter*, const gco::dimension2* d, const attributes*, JtkPMIDimension* D,
                         int first_dual) {
  if (!d->text) return;
  // Dual slots below first_dual were filled by write_dual. With first_dual at 2, two more dual
  // texts fit before the limit.
  int primary = 0, dual = first_dual;
  for (int t = 0; t < d->ntext; ++t) {
    const gco::Gco_char_block2* block = d->text[t];
    if (!block) continue;
    bool is_dual = false;
    const char* name = text_name(block->text_type, &is_dual);
    if (!name) continue;
    // A reference, so that the limit check and the increment act on the counter of the right kind.
    int& count = is_dual ? dual : primary;
    if (count >= kMaxTexts) {
      progress_debug("Text %d not added - limit of 4 reached\n", t);
      continue;
    }
    JtkPMIText* T = nullptr;
    if (is_dual) {
      D->addDualDimensionText();
      D->addDualDimensionTextText(count, T);
    } else {
      D->addDimensionText();
      D->addDimensionTextText(count, T);
    }
    // Counted even when no text object came back, because the slot itself has been added and the
    // next index must move on.
    ++count;
    if (!T) continue;
    T->setName(JtkString(name), 0);
    for (int s = 0; s < block->nstxt && block->stxt; ++s) {
      std::string text;
      if (kindSubTextText(d, t, s, text) && !text.empty()) addPMITextItem(T, text, block->stxt[s]);
    }
  }
}

void writePMIDimension(PMIKindWriter* w, const gco::dimension2* d, const attributes* attrs, int tol_class) {
  // An unchecked cast: the caller has to supply a writer whose entity is a JtkPMIDimension.
  auto* D = static_cast<JtkPMIDimension*>(w->entity);
  setPMIUnits(d, D);
  D->setBasic(0, 0);
  D->setProjected(0, 0);
  D->setDocumentation(0, 0);
  D->setIsReference(0, 0);
  switch (d->dim_type) {
    case 0:
      D->setType(1, 0);
      D->setAttachmentType(2, 1);
      break;
    case 1:
      D->setType(3, 0);
      D->setAttachmentType(7, 1);
      break;
    case 2:
      D->setType(2, 0);
      break;
    case 3:
      D->setType(0, 0);
      break;
    default:
      break;
  }
  int dual_texts = 0;
  if (const gco::dim2_appearance* a = d->appearance) {
    static const int kStandards[6] = {2, 1, 4, 2, 6, 5};
    // The record's standard is an index into the table, so 2 becomes 4, and 0 and 3 both become 2.
    // A value outside 0 to 5 leaves the standard unset.
    if (a->standard >= 0 && a->standard < 6) D->setStandard(kStandards[a->standard], 0);
    double factor = run_options.units_factor;
    if (const gco::dim2_value_block* v = a->first_value) {
      if (v->angular_precision == 'd') D->setAngleFormat(0, 1);
      if (v->angular_precision == 'm') D->setAngleFormat(2, 1);
      if (v->angular_precision == 's') D->setAngleFormat(1, 1);
      D->setDimensionTrailingZero(v->suppress_trailing_zeros == 'y' ? 1 : 0, 1);
      D->setPrecision(v->linear_precision, 0);
      D->setTolerancePrecision(v->toler_precision, 0);
      // An inch is 25.4 mm: with a units_factor of 1, a value of 2 is written as 50.8.
      if (inches(v)) factor = run_options.units_factor * 25.4;
    }
    if (jt_options.pmi_scale) {
      progress_debug("PMI Scale Factor - %f\n", factor);
    } else {
      progress_debug("PMI Scale Factor - disabled\n");
      // Turns off the inch conversion as well, so values and deltas go out as they stand in the
      // record.
      factor = 1.0;
    }
    // The same option value that selects the first table in tolerance_display. With it, a missing
    // delta is written as -0.1 times the factor; without it, a missing delta is not set.
    const bool second = jt_options.pmi_second_tol_table == 0;
    if (has(d, d->lower_tol_value))
      D->setLowerDelta(d->lower_tol_value[0] * factor, 0);
    else if (second)
      D->setLowerDelta(-0.1 * factor, 0);
    if (has(d, d->upper_tol_value))
      D->setUpperDelta(d->upper_tol_value[0] * factor, 0);
    else if (second)
      D->setUpperDelta(-0.1 * factor, 0);
    if (has(d, d->value)) {
      D->setValue(d->value[0] * factor, 0);
    } else {
      const std::string text = getDimensionValueText(d, -1, -1, nullptr);
      double value = 0.0;
      // The text has to begin with a number, apart from blanks: "12.5 mm" gives 12.5, while "R5"
      // gives 0.
      if (std::sscanf(text.c_str(), "%lf", &value) != 1) value = 0.0;
      D->setValue(value * factor, 0);
    }
    // The count returned has to be known before writeDimensionTexts runs, or that method would
    // start again at dual slot 0.
    if (a->dual_value && a->dual_mode_display != 110) dual_texts = write_dual(d, D);
    if (a->first_value) {
      int display = -1, zero = 0;
      tolerance_display(d, D, tol_class, &display, &zero);
      D->setToleranceDisplay(display, 0);
      D->setZeroToleranceDisplay(zero, 1);
    }
  }
  D->setToleranceLeadingZero(1, 1);
  D->setDimensionLeadingZero(1, 1);
  D->setFont(JtkString(getBlockFontName(d).c_str()), 0);
  D->setBlanked(0, 1);
  D->setBold(0, 1);
  D->setItalic(0, 1);
  setPMITextProperties(d, attrs, D);
  writeDimensionTexts(w, d, attrs, D, dual_texts);
  dimension_leaders(d, D);
  // The validity is just logged; an invalid entity is neither removed nor reported to the caller.
  progress_debug("PMI Dimension entity validity %d\n", D->validate());
}
