// NX Open C++: annotations, custom symbols and their smash builder.

#include <cmath>
#include <memory>
#include <numbers>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/cpp/wrappers.h"
#include "platform/nxopen/drafting/drafting.h"
#include "platform/nxopen/nxopen_pmi.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_assemblies.h"

namespace NXOpen {

namespace {

// Picks wrappers for annotation objects, hands out the annotation and PMI managers, and builds
// from custom symbols. The smash builder works on one selected symbol: the_symbol finds it for
// both Validate and Build, and Build replays the strokes in the symbol's record as line curves.
// The PMI symbol builder takes only text colour and size from the symbol's preferences. Managers
// and colours are kept alive in nxk_state().values, while builders are plain new objects that
// nothing here keeps.
bool is_custom_symbol(const nxk_object& o) {
  return o.type == UF_drafting_entity_type && o.drf && o.drf->kind == NXK_DRF_UD_SYMBOL;
}

}  // namespace

std::shared_ptr<TaggedObject> nxk_make_annotation_wrapper(const nxk_object& o) {
  if (is_custom_symbol(o)) return std::make_shared<Annotations::PmiCustomSymbol>(o.tag);
  if (o.drf && o.drf->kind == NXK_PMI_REGION) return std::make_shared<Annotations::Region>(o.tag);
  return nxk_make_drafting_wrapper(o);
}

// Each call makes a new manager, so two calls give different pointers that serve the same part.
Annotations::AnnotationManager* Part::Annotations() {
  nxk_member m("Part::Annotations", Tag());
  m.ok();
  auto v = std::make_shared<NXOpen::Annotations::AnnotationManager>(Tag());
  nxk_state().values.push_back(v);
  return v.get();
}

namespace Annotations {

SmashCustomSymbolBuilder* CustomSymbolCollection::CreateSmashCustomSymbolBuilder(CustomSymbol* existing) {
  nxk_member m("CustomSymbolCollection::CreateSmashCustomSymbolBuilder", part_);
  if (existing) m.fail(NXK_ERR_NOT_AVAILABLE);
  if (!nxk_part_of_tag(part_)) m.fail(NXK_ERR_BAD_TAG);
  m.ok();
  return new SmashCustomSymbolBuilder(part_);
}

namespace {
// The one alive custom symbol of part `part` the list holds, else null.
nxk_object* the_symbol(const SelectDisplayableObjectList& list, tag_t part) {
  // Two selected objects count as no symbol, just like an empty list or a null entry.
  if (list.Size() != 1 || !list.GetArray()[0]) return nullptr;
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (nxk_object_of(list.GetArray()[0]->Tag(), &o, &p) || p->tag != part || !is_custom_symbol(*o))
    return nullptr;
  return o;
}
}  // namespace

// Answers false for a bad selection instead of throwing, by the same test Build begins with. The
// work part is checked only in Build.
bool SmashCustomSymbolBuilder::Validate() {
  nxk_member m("SmashCustomSymbolBuilder::Validate", part_);
  const bool ok = the_symbol(symbols_, part_) != nullptr;
  m.c.num(ok ? 1 : 0);
  m.ok();
  return ok;
}

int SmashCustomSymbolBuilder::Build(std::vector<tag_t>* made) {
  const nxk_object* o = the_symbol(symbols_, part_);
  if (!o) return NXK_ERR_INVALID_ARG;
  // The lines go to the symbol's part: it must be the work part.
  tag_t work = UF_ASSEM_ask_work_part();
  if (work != part_) return NXK_ERR_INVALID_ARG;
  const nxk_drf& d = *o->drf;
  const std::vector<int>& v = d.ints;
  // Reals 0 to 2 are the anchor, 3 the angle in degrees, 4 the length and 5 the height. The ints
  // hold the character count, then for each character one int not used here, its point count, and
  // three ints per point: a pen flag, x and y.
  const double* anchor = d.reals.data();
  const double angle = d.reals[3] * std::numbers::pi / 180.0, length = d.reals[4], height = d.reals[5];
  const double c = std::cos(angle), s = std::sin(angle);
  const int n = v[0];
  // Characters share the length equally; a count of 0 makes no lines.
  const double cell = n > 0 ? length / n : 0.0;
  // Scales a point of character k, where 127 spans the full cell or height, then turns it about
  // the anchor in the XY plane. With cell 10, height 5 and angle 0, character 1 at x = y = 127 has
  // u = 20 and w = 5, so it lands at the anchor plus (20, 5, 0).
  auto place = [&](int k, int x, int y, double out[3]) {
    const double u = (k + x / 127.0) * cell, w = y / 127.0 * height;
    out[0] = anchor[0] + c * u - s * w;
    out[1] = anchor[1] + s * u + c * w;
    out[2] = anchor[2];
  };
  const int layer = o->layer, color = o->color;
  size_t at = 1;
  for (int k = 0; k < n; ++k) {
    const int points = v[at + 1];
    double last[3] = {0, 0, 0};
    bool have = false;
    for (int i = 0; i < points; ++i) {
      const size_t q = at + 2 + 3 * static_cast<size_t>(i);
      double pt[3];
      place(k, v[q + 1], v[q + 2], pt);
      // A line needs pen flag 0, an earlier point in the same character and a changed position.
      // Any other flag moves without drawing, and the comparison avoids zero-length lines.
      if (v[q] == 0 && have && (pt[0] != last[0] || pt[1] != last[1])) {
        nx_curve_line line;
        for (int j = 0; j < 3; ++j) line.start_point[j] = last[j], line.end_point[j] = pt[j];
        tag_t t = 0;
        if (int st = UF_CURVE_create_line(&line, &t)) return st;
        nxk_object* lo = nullptr;
        if (!nxk_object_of(t, &lo, nullptr)) lo->layer = layer, lo->color = color;
        made->push_back(t);
      }
      // Updated even when nothing was drawn, so the next stroke starts from where the pen moved
      // to.
      for (int j = 0; j < 3; ++j) last[j] = pt[j];
      have = true;
    }
    // Steps to the next character: from at = 1, one with 4 points takes 14 ints and leaves at =
    // 15.
    at += 2 + 3 * static_cast<size_t>(points);
  }
  // NX smashes notes, drafting aids and sketches of a symbol too: an answer gives them.
  std::vector<double> more;
  if (nxk_take_answer("SmashCustomSymbolBuilder::Commit", &more))
    for (double t : more) made->push_back(static_cast<tag_t>(t));
  return 0;
}

}  // namespace Annotations
}  // namespace NXOpen

// ---- custom symbol settings ----

namespace NXOpen {
namespace Annotations {

LeaderData* LeaderDataList::FindItem(int index) {
  nxk_member m("LeaderDataList::FindItem");
  m.c.num(index);
  if (index < 0 || index >= Length()) m.fail(NXK_ERR_INVALID_ARG);
  m.ok();
  // Points at the stored item, so changes made through it stay in the list.
  return &items_[static_cast<size_t>(index)];
}

NXColor* LetteringStyleBuilder::GeneralTextColor() {
  nxk_member m("LetteringStyleBuilder::GeneralTextColor");
  const char* name = nullptr;
  double rgb[3] = {0, 0, 0};
  if (int s = UF_DISP_ask_color(color_, UF_DISP_rgb_model, &name, rgb)) m.fail(s);
  m.c.num(color_);
  m.ok();
  auto v = std::make_shared<NXColor>(color_, NXColor::Rgb{rgb[0], rgb[1], rgb[2]});
  nxk_state().values.push_back(v);
  return v.get();
}

PmiCustomSymbolBuilder* CustomSymbolCollection::CreatePmiCustomSymbolBuilder(CustomSymbol* symbol) {
  nxk_member m("CustomSymbolCollection::CreatePmiCustomSymbolBuilder", part_);
  if (!symbol) m.fail(NXK_ERR_BAD_TAG);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(symbol->Tag(), &o, &p)) m.fail(s);
  if (!is_custom_symbol(*o)) m.fail(NXK_ERR_WRONG_TYPE);
  if (p->tag != part_) m.fail(NXK_ERR_INVALID_ARG);
  // General text: colour at MPI 88, size at MPR 45 of the snapshot (as the lettering
  // preferences give them).
  const nxk_drf_prefs& prefs = o->drf->prefs;
  m.ok();
  // Parameter numbers count from 1 and the arrays from 0, hence 87 and 44.
  return new PmiCustomSymbolBuilder(prefs.mpi[87], prefs.mpr[44]);
}

}  // namespace Annotations
}  // namespace NXOpen

// ---- PMI manager ----

namespace NXOpen {

NXOpen::PmiManager* Part::PmiManager() {
  nxk_member m("Part::PmiManager", Tag());
  m.ok();
  auto v = std::make_shared<NXOpen::PmiManager>(Tag());
  nxk_state().values.push_back(v);
  return v.get();
}

PmiLightweightSectionCollection* PmiManager::PmiLightweightSections() {
  nxk_member m("PmiManager::PmiLightweightSections", part_);
  // Goes through the part's wrapper so that the answer is whatever Part::PmiLightweightSections
  // gives; no Part wrapper for the tag means a bad tag.
  auto* part = dynamic_cast<Part*>(nxk_wrapper_of(part_));
  if (!part) m.fail(NXK_ERR_BAD_TAG);
  m.ok();
  return part->PmiLightweightSections();
}

}  // namespace NXOpen
