// The feature-control-frame writer: the frame's text, symbol line by symbol line, parsed
// into its characteristic, tolerance compartments and datum references.
#include <strings.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/dimension2.h"
#include "gco/slot_access.h"
#include "jt/pmi/pmi_kind_frame.h"
#include "jt/pmi/pmi_text.h"
#include "platform/jt/jtk.h"

namespace {

// Bounds both the digit runs of number_run and the datum labels of write_datum.
constexpr size_t kMaxRun = 255;
// The limit holds for the whole frame, across its texts, since extras is not set back to 0 when a
// new text starts.
constexpr int kMaxExtraTexts = 4;
constexpr int kDiameter = 131;

using Compartment = JtkPMIFeatureControlFrameToleranceCompartment;
using Datum = JtkPMIFeatureControlFrameDatumReference;
using DatumGroup = JtkPMIFeatureControlFrameDatumGroup;

// The characteristic of a symbol code 151-164.
int characteristic_of(int code) {
  // Indexed by code - 151, so 151 gives 13, 155 gives 0 and 164 gives 4. There is no range check
  // here: the caller tests for 151-164 first, because any other code would index outside the
  // table.
  static const int kCharacteristic[14] = {13, 11, 12, 6, 0, 5, 8, 2, 9, 3, 10, 7, 1, 4};
  return kCharacteristic[code - 151];
}

// The digits, points and commas from codes[k] on, at most 255 kept; k moves past them.
std::string number_run(const std::vector<int>& codes, size_t* k) {
  std::string run;
  while (*k < codes.size()) {
    const int c = codes[*k];
    if (!((c >= '0' && c <= '9') || c == '.' || c == ',')) break;
    // Past the limit the run stops growing but k still moves, so the caller resumes after the
    // whole number and not in the middle of it.
    if (run.size() < kMaxRun) run += static_cast<char>(c);
    ++*k;
  }
  return run;
}

// The tolerance value of sub-text s of text t and its symbols.
void write_value(const gco::dimension2* d, int t, int s, JtkPMIFeatureControlFrame* F, Compartment* C) {
  // The sub-text is read twice: once as value text for the number and its precision, then as codes
  // for the symbols around it. In the second pass the digits of the value fall through to the
  // default case.
  int numeric = 0;
  const std::string text = getDimensionValueText(d, t, s, &numeric);
  if (numeric) {
    // The decimals of the text become the precision: "0.10" has its point at index 1, so 4 - 1 - 1
    // = 2 decimals, and the value is printed back as "0.10". Without a point the precision is 0.
    const size_t dot = text.rfind('.');
    const int decimals = dot == std::string::npos ? 0 : static_cast<int>(text.size() - dot - 1);
    double value = 0.0;
    if (std::sscanf(text.c_str(), "%lf", &value) != 1) value = 0.0;
    // Factors near 25.4, 1 and 1000 have a JT unit of their own and leave the number alone. Any
    // other factor is multiplied in and stored under the same unit as factor 1: with a factor of
    // 10, "0.10" becomes "1.00".
    const double f = run_options.units_factor;
    if (std::fabs(f - 25.4) < 0.001) {
      F->setUnits(2, 0);
    } else if (std::fabs(f - 1.0) < 1e-4) {
      F->setUnits(1, 0);
    } else if (std::fabs(f - 1000.0) < 0.1) {
      F->setUnits(0, 0);
    } else {
      F->setUnits(1, 0);
      value *= f;
    }
    const std::string printed = [&] {
      // The first call measures and the second prints. The size passed has one more for the
      // terminator, which lands on the string's own closing null.
      const int n = std::snprintf(nullptr, 0, "%.*f", decimals, value);
      std::string out(n > 0 ? n : 0, '\0');
      std::snprintf(out.data(), out.size() + 1, "%.*f", decimals, value);
      return out;
    }();
    C->setValue(JtkString(printed.c_str()), 0);
    C->setPrecision(decimals, 0);
  } else {
    C->setValue(JtkString(text.c_str()), 0);
    C->setPrecision(0, 0);
  }
  // Both flags start as false; codes 170 and 174 in the loop below turn them on.
  C->setProjected(false, 0);
  C->setTangentPlane(false, 0);
  const std::vector<int> codes = kindSubTextCodes(d, t, s);
  size_t k = 0;
  while (k < codes.size()) {
    const int c = codes[k++];
    // The pair must be tested before the switch: 'S' followed by the diameter code is zone shape
    // 1, while the diameter code alone is 0. An 'S' followed by anything else is ignored.
    if (c == 'S' && k < codes.size() && codes[k] == kDiameter) {
      C->setZoneShape(1, 0);
      ++k;
      continue;
    }
    switch (c) {
      case kDiameter:
        C->setZoneShape(0, 0);
        break;
      case 150:
        C->setZoneShape(2, 0);
        break;
      case 167:
        C->setModifier(1, 0);
        break;
      case 168:
        C->setModifier(2, 0);
        break;
      case 169:
        C->setModifier(0, 0);
        break;
      // k already stands behind the symbol, so number_run takes the digits that follow it: codes
      // 170, '1', '0' give a projected value of "10". Without digits the flag is set and no value
      // is stored. Code 188 works the same way.
      case 170: {
        C->setProjected(true, 0);
        const std::string run = number_run(codes, &k);
        if (!run.empty()) C->setProjectedValue(JtkString(run.c_str()), 0);
        break;
      }
      case 173:
        C->addStatistical(0);
        break;
      case 174:
        C->setTangentPlane(true, 0);
        break;
      case 175:
        C->addFreeState(0);
        break;
      case 188: {
        C->setUnequal(true, 0);
        const std::string run = number_run(codes, &k);
        if (!run.empty()) C->setUnequalValue(JtkString(run.c_str()), 0);
        break;
      }
      default:
        break;
    }
  }
}

// A datum sub-text: its capital letters and hyphens as the label, its modifiers.
void write_datum(const gco::dimension2* d, int t, int s, Datum* R) {
  // Null when the compartment, its group or the datum could not be made; the caller still steps
  // over the sub-text.
  if (!R) return;
  std::string label;
  for (int c : kindSubTextCodes(d, t, s)) {
    // Modifier codes lie outside the letter range, so the codes 'A', 167 give label "A" and
    // modifier 1.
    if (((c >= 'A' && c <= 'Z') || c == '-') && label.size() < kMaxRun) label += static_cast<char>(c);
    if (c == 167) R->setModifier(1, 0);
    if (c == 168) R->setModifier(2, 0);
    if (c == 169) R->setModifier(0, 0);
    if (c == 175) R->addFreeState(0);
  }
  if (!label.empty()) R->setLabel(JtkString(label.c_str()), 0);
}

}  // namespace

// Reads each text as rows of cells: a single-code cell opens a row, the next cell on the same line
// is the tolerance value, and up to three more are datums. The first cell that cannot open a row
// ends this part, and the rest of the text becomes extra texts. The cast relies on the caller
// having asked for an entity of the frame type.
void writePMIFeatureControlFrame(PMIKindWriter* w, gco_block* block, int link, const attributes* attrs) {
  const auto* d = gco_record_of<gco::dimension2>(block, link, GCO_DIMENSION2);
  if (!d) {
    progress_info("PMI FCF - no dimension2 at linked GCO_ID = %d, nothing completed\n", link);
    return;
  }
  auto* F = static_cast<JtkPMIFeatureControlFrame*>(w->entity);
  setPMIUnits(d, F);
  F->setBlanked(0, 1);
  F->setBold(0, 1);
  F->setItalic(0, 1);
  F->setAllAround(0, 0);
  F->setMaxBonus(0, 0);
  F->setProfileType(0, 0);
  F->setProfileValue(0.0, 0);
  F->setFont(JtkString(getBlockFontName(d).c_str()), 0);
  // characteristic 3 is the default when the first cell's code is outside 151-164.
  // characteristic_line ends up as the line of the last characteristic symbol met.
  int characteristic = 3, characteristic_line = -1, extras = 0;
  for (int t = 0; t < d->ntext && d->text; ++t) {
    const gco::Gco_char_block2* text = d->text[t];
    if (!text || text->nstxt < 1 || !text->stxt) continue;
    const int n = text->nstxt;
    auto on_line = [&](int s, int line) { return s < n && text->stxt[s] && text->stxt[s]->nline == line; };
    int j = 0;
    while (j < n) {
      const gco::stxt* S = text->stxt[j];
      const std::vector<int> codes = kindSubTextCodes(d, t, j);
      if (!S || codes.size() != 1) break;  // the extra texts begin here
      const int code = codes[0];
      if (code >= 151 && code <= 164) {
        characteristic_line = S->nline;
        characteristic = characteristic_of(code);
      }
      // The frame takes its characteristic from the first cell of a text; symbols on later rows
      // move characteristic_line alone.
      if (j == 0) {
        F->setCharacteristic(characteristic, 0);
        setPMITextProperties(d, attrs, F);
      }
      const int L = S->nline;
      Compartment* C = nullptr;
      F->addToleranceCompartment(C);
      Datum* datums[3] = {nullptr, nullptr, nullptr};
      // The three datums are made before it is known how many datum cells follow, so one without a
      // cell stays unlabelled. If no compartment was made, the cells below are still consumed,
      // keeping the rows in step.
      if (C) {
        DatumGroup* groups[3] = {nullptr, nullptr, nullptr};
        C->addPrimary(groups[0]);
        C->addSecondary(groups[1]);
        C->addTertiary(groups[2]);
        for (int k = 0; k < 3; ++k)
          if (groups[k]) groups[k]->addDatum(datums[k]);
      }
      int next = j + 1;
      if (on_line(next, L)) {
        if (C) write_value(d, t, next, F, C);
        ++next;
        for (int k = 0; k < 3 && on_line(next, L); ++k, ++next) write_datum(d, t, next, datums[k]);
      }
      // next is at least j + 1, so each pass moves forward and the loop ends.
      j = next;
    }
    // Extra texts: every sub-text from j to the end of the text.
    for (int s = j; s < n; ++s) {
      std::string item;
      if (!text->stxt[s] || !kindSubTextText(d, t, s, item) || extras >= kMaxExtraTexts) continue;
      F->addFCFText();
      JtkPMIText* T = nullptr;
      // extras is the index of the text item and grows after a successful add, so a sub-text
      // skipped earlier uses up none of the four places.
      if (F->addFCFTextText(extras, T) != 1 || !T) continue;
      addPMITextItem(T, item, text->stxt[s]);
      const int line = text->stxt[s]->nline;
      F->setFCFTextPosition(extras, line < characteristic_line ? 1 : line > characteristic_line ? 2 : 0, 0);
      ++extras;
    }
  }
  const gco::dim2_value_block* first = d->appearance ? d->appearance->first_value : nullptr;
  // Must stay after the compartments: write_value sets units from the run's factor, and this call
  // replaces them when the record itself names inches, in either case of letters.
  if (first && strncasecmp(first->units, "IN", sizeof first->units) == 0) F->setUnits(2, 0);
  setPMILeaders(d, F);
  progress_debug("PMI FCF entity validity %d\n", F->validate());
}
