// The writers of the mostly textual kinds: notes, datum feature symbols, datum targets and
// surface finish.
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/dimension2.h"
#include "jt/pmi/pmi_kind_frame.h"
#include "jt/pmi/pmi_text.h"
#include "platform/jt/jtk.h"

namespace {

constexpr size_t kMaxLine = 255;
constexpr int kDiameter = 131;

// A template, so that the four entity types written below can share it; each needs these same four
// setters.
template <typename T>
void plain_style(T* a, const gco::dimension2* d) {
  a->setBlanked(0, 1);
  a->setBold(0, 1);
  a->setItalic(0, 1);
  a->setFont(JtkString(getBlockFontName(d).c_str()), 0);
}

// An item of one line feed: the break between two lines of a note.
void add_line_break(JtkPMIText* T) {
  // The empty item is created first and then given its string, the same order as in
  // addPMITextItem. If it cannot be made, the two lines simply run together.
  JtkPMITextItem* item = nullptr;
  if (T->addItem(item, JtkString(), 0) != 1 || !item) return;
  item->setString(JtkString("\n"), 0);
  item->setFormat(6, 1);
}

}  // namespace

// Gathers the sub-texts of all texts into one JT text, an item per sub-text with line-feed items
// between lines. Style, properties and leaders are applied to the note afterwards, so they are set
// even when the record has no text.
void writePMINote(PMIKindWriter* w, const gco::dimension2* d, const attributes* attrs) {
  auto* N = static_cast<JtkPMINote*>(w->entity);
  setPMIUnits(d, N);
  N->setIdentifier(JtkString("note identifier"), 0);
  N->setRevision(JtkString("note revision ..."), 0);
  JtkPMIText* T = nullptr;
  N->addText(T);
  if (T) T->setName(JtkString("note text"), 0);
  if (T && d->ntext > 0 && d->text) {
    // -1 means no sub-text has been seen yet, which keeps a break from being put before the first
    // one.
    int previous_line = -1;
    bool outlined = false;
    for (int t = 0; t < d->ntext; ++t) {
      const gco::Gco_char_block2* text = d->text[t];
      if (!text) continue;
      // Passes the texts from t to the end, not just this one: with three texts and t = 1, the
      // call gets two.
      setPMIOutline(d->text + t, d->ntext - t, N);
      for (int s = 0; s < text->nstxt && text->stxt; ++s) {
        const gco::stxt* S = text->stxt[s];
        if (!S) continue;
        if (previous_line >= 0 && S->nline > previous_line) add_line_break(T);
        std::string item_text;
        if (kindSubTextText(d, t, s, item_text)) {
          // In semantic mode the entry made this note itself, without strokes. The block runs once
          // per sub-text: the frame, height and name are the same constants each time, while the
          // text data is added anew.
          if (jt_options.semantic_pmi) {
            const double origin[3] = {0, 0, 0}, x[3] = {4, 0, 0}, y[3] = {3, 1, 0};
            const double box[6] = {5, 0, 0, 0, 1, 1};
            N->setVisualFrame(origin, x, y);
            N->setVisualTextHeight(1.0);
            N->addVisualTextData(1, JtkString(item_text.c_str()), box, 0, nullptr, 0, 0);
            N->setName(JtkString("Note_NAME"));
          }
          // addPMITextItem returns nothing, so the count shows whether it added an item. Without
          // this test a failed add would restyle the previous item, or ask for index -1 in an
          // empty text.
          const int before = T->numItems();
          addPMITextItem(T, item_text, S);
          if (T->numItems() > before) {
            JtkPMITextItem* item = T->getItem(T->numItems() - 1);
            item->setSymbol(0, 0);
            // The flag lives outside both loops, so one item of the whole note gets an outline:
            // the first one added.
            if (!outlined) {
              JtkPMIAnnotationOutline* outline = nullptr;
              item->addOutline(outline);
              outlined = true;
            }
            item->setLanguage(JtkString("English"), 1);
            item->setTextThickness(1, 1);
            item->setUnderline(1, 1);
          }
        }
        // Updated for sub-texts without characters too, so the next comparison is made against the
        // line really passed.
        previous_line = S->nline;
      }
    }
  }
  if (T) N->addText(T);
  plain_style(N, d);
  setPMITextProperties(d, attrs, N);
  setPMILeaders(d, N);
  progress_debug("PMI NOTE entity validity %d\n", N->validate());
}

// Only the first text is read for the label. Each of its sub-texts that has characters sets the
// label again, so the last such sub-text decides it.
void writePMIDatumFeatureSymbol(PMIKindWriter* w, const gco::dimension2* d, const attributes* attrs) {
  auto* D = static_cast<JtkPMIDatumFeatureSymbol*>(w->entity);
  setPMIUnits(d, D);
  D->setIndividuallyApplied(1, 0);
  plain_style(D, d);
  if (d->ntext > 0 && d->text && d->text[0]) {
    for (int s = 0; s < d->text[0]->nstxt && d->text[0]->stxt; ++s) {
      std::string label;
      if (kindSubTextText(d, 0, s, label)) D->setLabel(JtkString(label.c_str()), 0);
    }
  }
  setPMITextProperties(d, attrs, D);
  setPMILeaders(d, D);
  progress_debug("PMI FCF entity validity %d\n", D->validate());
}

void writePMIDatumTarget(PMIKindWriter* w, const gco::dimension2* d, const attributes* attrs) {
  auto* G = static_cast<JtkPMIDatumTarget*>(w->entity);
  setPMIUnits(d, G);
  plain_style(G, d);
  G->setMovable(0, 0);
  // Neither variable is reset between texts, so a diameter symbol or size found in one text still
  // counts for the next.
  bool diameter_found = false;
  std::string size_line;
  for (int t = 0; t < d->ntext && d->text; ++t) {
    const gco::Gco_char_block2* text = d->text[t];
    if (!text) continue;
    for (int s = 0; s < text->nstxt && text->stxt; ++s) {
      const gco::stxt* S = text->stxt[s];
      if (!S) continue;
      if (S->nline == 2) {
        std::string line;
        if (!kindSubTextText(d, t, s, line)) continue;
        if (line.size() > kMaxLine) line.resize(kMaxLine);
        // "A12" splits into label "A" and index 12. Without a digit, find_first_of returns npos
        // and substr takes the whole line as the label, with index 0.
        const size_t first_digit = line.find_first_of("0123456789");
        const std::string label = line.substr(0, first_digit);
        std::string digits;
        for (char c : line)
          if (c >= '0' && c <= '9') digits += c;
        // Too many digits for a long: the largest one (strtol's clamp), not an overflow.
        const long index = digits.empty() ? 0 : std::strtol(digits.c_str(), nullptr, 10);
        G->setLabel(JtkString(label.c_str()), 0);
        G->setIndex(index, 0);
      } else if (S->nline == 1) {
        size_line.clear();
        for (int c : kindSubTextCodes(d, t, s)) {
          if (size_line.size() >= kMaxLine) break;
          // The symbol is replaced by a blank because sscanf skips leading blanks: codes 131, '1',
          // '0' become " 10" and read as 10.0. The raw code would make the conversion fail and the
          // diameter 0.
          if ((c & 0xFF) == kDiameter) {
            size_line += ' ';
            diameter_found = true;
          } else {
            size_line += static_cast<char>(c & 0xFF);
          }
        }
      }
    }
    G->setInnerDiameter(0.0, 0);
    if (diameter_found) {
      double diameter = 0.0;
      if (std::sscanf(size_line.c_str(), "%lf", &diameter) != 1) diameter = 0.0;
      G->setType(3, 0);
      G->setDiameter(diameter, 0);
    } else {
      G->setType(4, 0);
    }
    if (text->frame) {
      G->setLength(text->frame->length, 0);
      // The frame's height becomes the JT width.
      G->setWidth(text->frame->height, 0);
    }
  }
  setPMITextProperties(d, attrs, G);
  setPMILeaders(d, G);
  progress_debug("PMI Datum Target entity validity %d\n", G->validate());
}

// Fixed display settings come first, then type and modifier from sub_type, then the values from
// the texts, chosen by the position of each sub-text.
void writePMISurfaceFinish(PMIKindWriter* w, const gco::dimension2* d, const attributes* attrs) {
  auto* R = static_cast<JtkPMISurfaceFinish*>(w->entity);
  setPMIUnits(d, R);
  if (d->appearance) {
    // Maps the record's standard to the JT one: 1 gives 0, 4 gives 4 and 5 gives 3. Anything
    // outside 0-5 gets 2, the same as 0 and 3. Without an appearance the standard is left unset.
    static const int kStandards[6] = {2, 0, 1, 2, 4, 3};
    const int s = d->appearance->standard;
    R->setStandard(s >= 0 && s < 6 ? kStandards[s] : 2, 0);
  }
  plain_style(R, d);
  R->setPrecision(2, 0);
  R->setZeroToleranceDisplay(3, 1);
  R->setToleranceLeadingZero(0, 1);
  R->setToleranceTrailingZero(0, 1);
  R->setLowerDelta(0.0, 0);
  R->setUpperDelta(0.0, 0);
  R->setBottomExtensionLine(0, 1);
  R->setInvertText(0, 1);
  // sub_type packs two choices into its decimal digits: 21 gives tens 2 and units 1, hence type 0,
  // modifier 1 and all-around 1. A units digit of 0 or above 3 leaves the type unset, and tens
  // above 3 leave the modifier and all-around unset.
  const int tens = d->sub_type / 10, units = d->sub_type % 10;
  if (units >= 1 && units <= 3) R->setType(units - 1, 0);
  static const int kModifier[4] = {0, 1, 1, 0}, kAllAround[4] = {1, 0, 1, 0};
  if (tens >= 0 && tens <= 3) {
    R->setModifier(kModifier[tens], 0);
    R->setAllAround(kAllAround[tens], 0);
  }
  for (int t = 0; t < d->ntext && d->text; ++t) {
    const gco::Gco_char_block2* text = d->text[t];
    if (!text) continue;
    for (int p = 0; p < text->nstxt && text->stxt; ++p) {
      std::string value;
      const bool exists = kindSubTextText(d, t, p, value);
      progress_debug("Surface Finish stxt[%d] : %s\n", p, value.c_str());
      // An empty sub-text is skipped but keeps its place, so an absent minimum roughness at
      // position 1 does not shift the allowance at position 2.
      if (!exists) continue;
      const JtkString v(value.c_str());
      // Positions start again at 0 in every text, so a second text overwrites the values it also
      // supplies.
      switch (p) {
        case 0:
          R->setMaxRoughness(v, 0);
          break;
        case 1:
          R->setMinRoughness(v, 0);
          break;
        case 2:
          R->setMachiningAllowance(v, 0);
          break;
        case 3:
          R->setWavinessHeight(v, 0);
          break;
        case 4:
          R->setRoughnessCutoff(v, 0);
          break;
        case 5:
          R->setRoughnessSpacing(v, 0);
          break;
        case 6: {
          const std::vector<int> codes = kindSubTextCodes(d, t, p);
          // Just the first code selects the lay: 'M' gives 1 and 158 gives 2. This needs the codes
          // and not the converted string, because 158 is not plain text. An unknown code leaves
          // the lay unset.
          const int c = codes.empty() ? -1 : codes[0];
          const int lay = c == '=' ? 0 : c == 'M' ? 1 : c == 158 ? 2 : c == 'C' ? 3 : c == 'P' ? 4 : c == 'X' ? 5
                          : c == 'R' ? 6 : -1;
          if (lay >= 0) R->setLay(lay, 0);
          break;
        }
        default:
          break;
      }
    }
  }
  setPMITextProperties(d, attrs, R);
  setPMILeaders(d, R);
  progress_debug("PMI FCF entity validity %d\n", R->validate());
}
