#pragma once
// What the kind writers share: the entity one of them completes, the tolerance class of a
// dimension, the text of a sub-text and its JT text item, and the writers themselves (the
// entries in pmi_kind_writers.h choose the record and call them).

#include <string>
#include <vector>

#include "gco/block.h"

namespace gco {
struct dimension2;
struct stxt;
}  // namespace gco
struct attributes;
class JtkPMIDimension;
class JtkPMIEntity;
class JtkPMIText;
class JtkUnitHierarchy;

// The entity a kind writer fills and the part that owns it (never freed by the writer).
struct PMIKindWriter {
  JtkPMIEntity* entity = nullptr;  // null: nothing to fill
  JtkUnitHierarchy* part = nullptr;
  int type = 0;
};

// The part's latest PMI entity of `type` when its PMI id is the running PMI id, i.e. the
// entity the stroked writer made for this annotation. Otherwise no entity (info line naming
// gco_id): the writer then fills nothing, so it never completes another annotation's entity.
PMIKindWriter makePMIKindWriter(JtkUnitHierarchy* part, int type, int gco_id);
// Nothing, except for a note: its CAD type and validation are asked once more.
void releasePMIKindWriter(PMIKindWriter* writer);

// 1 "TOL_RES1", 2 "DIN_NUM2", 3 "LIM_TOL", 4 "TOL_RES2" by prefix of the text of the first
// attribute 44500 of slot gco_id; 0 for anything else, no text or no such attribute.
int getToleranceClass(gco_block* block, int gco_id);

// The GCO codes of sub-text s of text t: a UTF-8 sub-text's code points mapped to GCO
// codes. Empty for a sub-text without characters or indices that name none.
std::vector<int> kindSubTextCodes(const gco::dimension2* record, int t, int s);
// [out] text: the JT text of those codes. False when the sub-text has no characters.
bool kindSubTextText(const gco::dimension2* record, int t, int s, std::string& text);
// A JT text item of `text` on T with the sub-text's height, font, weight, factors, slant,
// colour and aspect.
void addPMITextItem(JtkPMIText* T, const std::string& text, const gco::stxt* sub);

void writePMIDimension(PMIKindWriter* writer, const gco::dimension2* record, const attributes* attrs, int tol_class);
void writeDimensionTexts(PMIKindWriter* writer, const gco::dimension2* record, const attributes* attrs,
                         JtkPMIDimension* D, int first_dual);
// [out] text: dual tolerance `which` (0 lower, 1 upper) by the dual block's precision and
// trailing zeros and the first block's decimal sign. False when that array is absent.
bool formatDualTolerance(const gco::dimension2* record, int which, std::string& text);
// [out] text: the UTF-8 sub-texts of text `index`, a byte per code point. False when no
// sub-text has characters.
bool collectDualText(const gco::dimension2* record, int index, std::string& text);

// The record is that of link (the linked semantic dimension2).
void writePMIFeatureControlFrame(PMIKindWriter* writer, gco_block* block, int link, const attributes* attrs);
void writePMINote(PMIKindWriter* writer, const gco::dimension2* record, const attributes* attrs);
void writePMIDatumFeatureSymbol(PMIKindWriter* writer, const gco::dimension2* record, const attributes* attrs);
void writePMIDatumTarget(PMIKindWriter* writer, const gco::dimension2* record, const attributes* attrs);
void writePMISurfaceFinish(PMIKindWriter* writer, const gco::dimension2* record, const attributes* attrs);
