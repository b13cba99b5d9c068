/*
 * Completes JT PMI entities from dimension2 records: each entry picks the record, obtains the
 * entity, hands both to the writer of its kind and returns the running PMI id. The stroked writer
 * has to run first, because an entity is accepted when it is the part's latest of its type and
 * carries jt_run.running_pmi_id. Notes are the exception and can be created here. The sub-text
 * helpers turn stored characters into GCO codes, then into text, then into styled JT text items,
 * and the kind writers build on them.
 */
#include "jt/pmi/pmi_kind_writers.h"

#include <cstring>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/char_codes.h"
#include "gco/records/dimension2.h"
#include "gco/slot_access.h"
#include "jt/geometry/jt_run_tables.h"
#include "jt/geometry/jt_writers.h"
#include "jt/pmi/pmi_kind_frame.h"
#include "jt/pmi/pmi_text.h"
#include "jt/pmi/utf8_code_points.h"
#include "platform/jt/jtk.h"

namespace {

constexpr int kToleranceClassAttr = 44500;

// The record a kind writer takes: the linked semantic dimension2 when there is one, else
// the annotation's own. Null (info line) when the id names no dimension2.
const gco::dimension2* chosen_record(gco_block* block, int gco_id, int link) {
  // A link that is 0, negative or equal to gco_id selects the annotation itself. With id 7, link
  // 12 reads slot 12 and link 0 reads slot 7. If slot 12 holds no dimension2, slot 7 is not tried
  // instead.
  const int id = link > 0 && link != gco_id ? link : gco_id;
  const auto* d = gco_record_of<gco::dimension2>(block, id, GCO_DIMENSION2);
  if (!d) progress_info("PMI %d - no dimension2 at GCO_ID = %d, nothing completed\n", gco_id, id);
  return d;
}

// The shared frame of the entries that fill the stroked entity.
template <typename Writer>
int kind_entry(JtkUnitHierarchy* part, gco_block* block, int gco_id, int link, attributes* attrs, int type,
               Writer write) {
  // The record is looked up before the option is tested, so a wrong id is reported even when
  // extended PMI is off. The running id is returned whether or not anything was written, so the
  // result does not tell a caller that the entity was filled.
  const gco::dimension2* d = chosen_record(block, gco_id, link);
  if (!d || !jt_options.extended_pmi) return jt_run.running_pmi_id;
  PMIKindWriter w = makePMIKindWriter(part, type, gco_id);
  if (w.entity) write(&w, d, attrs);
  releasePMIKindWriter(&w);
  return jt_run.running_pmi_id;
}

}  // namespace

PMIKindWriter makePMIKindWriter(JtkUnitHierarchy* part, int type, int gco_id) {
  PMIKindWriter w;
  w.part = part;
  w.type = type;
  JtkPMIEntity* e = findLastPMIEntityOfType(part, type);
  // The id comparison matters because the latest entity of the type may belong to an earlier
  // annotation when this one got no entity of its own.
  if (e && e->getId() == jt_run.running_pmi_id) {
    w.entity = e;
  } else {
    progress_info("PMI %d - no JT PMI entity of type %d made for it (PMI id %d), nothing completed\n", gco_id, type,
                  jt_run.running_pmi_id);
  }
  return w;
}

void releasePMIKindWriter(PMIKindWriter* w) {
  // Accepts a writer without an entity, so entries can call it without testing what
  // makePMIKindWriter found.
  if (!w || !w->entity || w->type != JtkPMI_NOTE) return;
  (void)w->entity->getCadType();
  (void)w->entity->validate();
}

int getToleranceClass(gco_block* block, int gco_id) {
  int index = 0;
  if (find_attr_by_code(block, gco_id, kToleranceClassAttr, &index) != 0) return 0;
  const attribute& a = slot_attributes(block, gco_id)->items[index];
  if (a.kind != 't' || a.count < 1 || !a.values || !a.values[0].t) return 0;
  const char* t = a.values[0].t;
  // Just the given number of characters is compared, so a longer text such as "LIM_TOL_X" still
  // gives 3. Case counts.
  if (std::strncmp(t, "TOL_RES1", 8) == 0) return 1;
  if (std::strncmp(t, "DIN_NUM2", 8) == 0) return 2;
  if (std::strncmp(t, "LIM_TOL", 7) == 0) return 3;
  if (std::strncmp(t, "TOL_RES2", 8) == 0) return 4;
  return 0;
}

std::vector<int> kindSubTextCodes(const gco::dimension2* d, int t, int s) {
  std::vector<int> codes;
  // Every index and pointer on the way to the characters is tested here, which is why the kind
  // writers can pass t and s without repeating the checks.
  if (!d || !d->text || t < 0 || t >= d->ntext || !d->text[t]) return codes;
  const gco::Gco_char_block2* block = d->text[t];
  if (!block->stxt || s < 0 || s >= block->nstxt || !block->stxt[s]) return codes;
  const gco::stxt* st = block->stxt[s];
  if (!st->string || !st->string->gco_chars || st->string->nchars < 1) return codes;
  // Font id -2 marks a sub-text that has to be decoded into code points first; a failed decode
  // gives an empty list. Other sub-texts already hold GCO codes and are copied as they are.
  if (st->params.font_id == -2) {
    int count = 0;
    std::vector<int> points;
    if (getSubTextCodePoints(d, t, s, &count, points) != 0) return codes;
    for (int p : points) {
      // One code is pushed per code point, so the order and number of characters are kept.
      int code = 0;
      unicodeToGcoChar(p, &code);
      codes.push_back(code);
    }
    return codes;
  }
  codes.assign(st->string->gco_chars, st->string->gco_chars + st->string->nchars);
  return codes;
}

bool kindSubTextText(const gco::dimension2* d, int t, int s, std::string& text) {
  const std::vector<int> codes = kindSubTextCodes(d, t, s);
  // text is overwritten even when the result is false, so a caller must not expect its former
  // content to survive.
  text = gcoCharsToText(codes.data(), static_cast<int>(codes.size()));
  return !codes.empty();
}

void addPMITextItem(JtkPMIText* T, const std::string& text, const gco::stxt* sub) {
  if (!T || !sub) return;
  JtkPMITextItem* item = nullptr;
  // The item is added empty and filled afterwards. On failure the function returns silently, so a
  // caller that needs the new item has to compare the item count before and after.
  if (T->addItem(item, JtkString(), 0) != 1 || !item) return;
  const gco::stxt_params& p = sub->params;
  item->setString(JtkString(text.c_str()), 0);
  item->setFormat(6, 1);
  item->setTextHeight(p.height, 1);
  if (p.font_id != 0) {
    // strnlen bounds the read to the array, so a name that fills it without a terminator is still
    // copied correctly.
    const std::string font(p.font_name, strnlen(p.font_name, sizeof p.font_name));
    item->setFont(JtkString(font.c_str()), 1);
  }
  if (p.text_density == 2) item->setBold(1, 1);
  item->setSpaceFactor(p.inter_char_spacing, 1);
  item->setLineFactor(p.line_spacing, 1);
  if (p.slant != 0) {
    item->setItalic(1, 1);
    item->setItalicAngle(p.slant, 1);
  }
  item->setTextColour(JtkString(formatColourHex(p.colour).c_str()), 1);
  // The aspect is height over width: 3.5 by 2.5 gives 1.4. The test keeps a zero or tiny width out
  // of the division and leaves the aspect unset.
  if (p.width > 1e-6) item->setTextAspect(p.height / p.width, 1);
}

int putPMIDimension(JtkUnitHierarchy* part, gco_block* block, int id, int link, attributes* attrs) {
  return kind_entry(part, block, id, link, attrs, JtkPMI_DIMENSION,
                    [&](PMIKindWriter* w, const gco::dimension2* d, attributes* a) {
                      // Wrapped in a lambda because this writer takes a tolerance class as well,
                      // which has to be read from the block, and kind_entry passes no block on.
                      writePMIDimension(w, d, a, getToleranceClass(block, link));
                    });
}

int putPMIFeatureControlFrame(JtkUnitHierarchy* part, gco_block* block, int id, int link, attributes* attrs) {
  // Does not go through kind_entry: a frame needs linked data, so there is no falling back to the
  // annotation's own record, and the writer looks up the linked record itself.
  if (!jt_options.extended_pmi) return jt_run.running_pmi_id;
  if (link <= 0) {
    progress_debug("PMI %d - feature control frame without linked semantic data\n", id);
    return jt_run.running_pmi_id;
  }
  PMIKindWriter w = makePMIKindWriter(part, JtkPMI_FEATURE_CONTROL_FRAME, id);
  if (w.entity) writePMIFeatureControlFrame(&w, block, link, attrs);
  releasePMIKindWriter(&w);
  return jt_run.running_pmi_id;
}

int putPMINote(JtkUnitHierarchy* part, gco_block* block, int id, int link, attributes* attrs) {
  const gco::dimension2* d = chosen_record(block, id, link);
  // Unlike the other kinds, a note is also written when semantic PMI alone is switched on.
  if (!d || (!jt_options.extended_pmi && !jt_options.semantic_pmi)) return jt_run.running_pmi_id;
  // Without a stroked entity (semantic-only mode, or an annotation without graphics) the
  // note is made here, so it never fills the note of another annotation.
  const auto* own = gco_record_of<gco::dimension2>(block, id, GCO_DIMENSION2);
  PMIKindWriter w;
  // The test looks at the annotation's own graphics, not at those of the linked record d, since
  // strokes are what would have led to an existing entity.
  if (jt_options.semantic_pmi || (own && own->ngraphics < 1)) {
    w.part = part;
    w.type = JtkPMI_NOTE;
    w.entity = JtkEntityFactory::createPMI(JtkPMI_NOTE, part);
    if (!w.entity) {
      progress_error("PMI %d - the note could not be made\n", id);
      // The one case in which an entry reports -1; a missing stroked entity still returns the
      // running id.
      return -1;
    }
  } else {
    w = makePMIKindWriter(part, JtkPMI_NOTE, id);
  }
  if (w.entity) writePMINote(&w, d, attrs);
  releasePMIKindWriter(&w);
  return jt_run.running_pmi_id;
}

int putPMIDatumFeatureSymbol(JtkUnitHierarchy* part, gco_block* block, int id, int link, attributes* attrs) {
  return kind_entry(part, block, id, link, attrs, JtkPMI_DATUM_FEATURE_SYMBOL, writePMIDatumFeatureSymbol);
}
int putPMIDatumTarget(JtkUnitHierarchy* part, gco_block* block, int id, int link, attributes* attrs) {
  return kind_entry(part, block, id, link, attrs, JtkPMI_DATUM_TARGET, writePMIDatumTarget);
}
int putPMISurfaceFinish(JtkUnitHierarchy* part, gco_block* block, int id, int link, attributes* attrs) {
  return kind_entry(part, block, id, link, attrs, JtkPMI_SURFACE_FINISH, writePMISurfaceFinish);
}
