// NX Open C++ cutting-plane symbols of lightweight sections: settings per (part, section)
// from the fixture, the clip switch and the section's datum plane.

#include <map>
#include <string>
#include <utility>

#include "platform/nxopen/cpp/wrappers.h"
#include "platform/nxopen/drafting/views_internal.h"
#include "platform/nxopen/nxopen_features.h"
#include "platform/nxopen/nxopen_section_symbols.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"

namespace {

// Tags are never reused, so a part's entries cannot reach a later part.
std::map<std::pair<tag_t, std::string>, nxk_section_symbol>& symbol_table() {
  // This table is the state the file's functions share: nxk_set_section_symbol writes it and the
  // symbol builder reads it by part tag and section name. It is a function-local static, created
  // on first use and kept until the program ends.
  static std::map<std::pair<tag_t, std::string>, nxk_section_symbol> table;
  return table;
}

// A section without an entry gets a default-constructed symbol, so readers need no separate
// not-found case. The result is a copy, and changing it does not touch the table.
nxk_section_symbol symbol_of(tag_t part, const std::string& section) {
  auto it = symbol_table().find({part, section});
  return it == symbol_table().end() ? nxk_section_symbol() : it->second;
}

}  // namespace

// Replaces the whole symbol of a named section. The section must already exist in the part's view
// data, otherwise the table is left alone and NXK_ERR_INVALID_ARG comes back.
int nxk_set_section_symbol(tag_t part, const char* section, const nxk_section_symbol& symbol) {
  nxk_part* p = nxk_part_of_tag(part);
  if (!p) return NXK_ERR_BAD_TAG;
  if (!section) return NXK_ERR_INVALID_ARG;
  for (nxk_lw_section& s : nxk_views(p).sections)
    if (s.name == section) {
      symbol_table()[{part, s.name}] = symbol;
      // Any nonzero value is stored as 1.
      s.show_clip = symbol.show_clip != 0 ? 1 : 0;  // the clip is the section's own
      return 0;
    }
  return NXK_ERR_INVALID_ARG;
}

namespace NXOpen {

// Creates a fixed datum plane from the builder's origin and normal, and returns the datum plane
// object and not the feature that holds it.
DatumPlane* LightweightSectionBuilder::CreateDatumPlane() {
  tag_t part = 0;
  std::string name;
  double o[3], n[3];
  // Runs before the nxk_member is opened, because it supplies the part tag passed there.
  SectionOfBuilder(&part, &name, o, n);
  nxk_member m("LightweightSectionBuilder::CreateDatumPlane", part);
  // The plane goes into the section's part, whichever part is the work part.
  const tag_t work = UF_ASSEM_ask_work_part();
  // The create call works on the work part, so the section's part is made the work part for its
  // duration. Nothing is switched when they already agree.
  if (work != part)
    if (int s = UF_ASSEM_set_work_part(part)) m.fail(s);
  tag_t feature = 0;
  const int made = UF_MODL_create_fixed_dplane(o, n, &feature);
  // The old work part is put back before the create status is examined. Checking first would leave
  // the session on the section's part after a failure.
  if (work != part) UF_ASSEM_set_work_part(work);
  if (made) m.fail(made);
  int count = 0;
  tag_t* objects = nullptr;
  if (int s = UF_MODL_ask_feat_object(feature, &count, &objects)) m.fail(s);
  tag_t plane = 0;
  // Picks the datum plane out of the feature's objects by type. Objects whose type query fails are
  // passed over, and plane stays 0 if none fits.
  for (int i = 0; i < count; ++i) {
    int type = 0, subtype = 0;
    if (UF_OBJ_ask_type_and_subtype(objects[i], &type, &subtype) == 0 && type == UF_datum_plane_type) plane = objects[i];
  }
  // The tag has been copied into plane, so the array can be freed before the result is checked.
  UF_free(objects);
  if (!plane) m.fail(NXK_ERR_WRONG_TYPE);
  m.ok();
  return dynamic_cast<DatumPlane*>(nxk_wrapper_of(plane));
}

// Hands out the builder's part, section name, origin and normal as plain values, in the double[3]
// form the UF calls take.
void LightweightSectionBuilder::SectionOfBuilder(tag_t* part, std::string* name, double origin[3],
                                                 double normal[3]) const {
  *part = part_;
  *name = existing_;
  const Point3d o = Origin();
  const Vector3d n = Normal();
  origin[0] = o.X, origin[1] = o.Y, origin[2] = o.Z;
  normal[0] = n.X, normal[1] = n.Y, normal[2] = n.Z;
}

Annotations::CuttingPlaneSymbolBuilder* LightweightSectionBuilder::CuttingPlaneSymbol() {
  nxk_member m("LightweightSectionBuilder::CuttingPlaneSymbol", part_);
  auto b = std::make_shared<Annotations::CuttingPlaneSymbolBuilder>(part_, existing_);
  // The session's values list shares ownership, so the returned raw pointer outlives the local b.
  // Each call makes a new builder.
  nxk_state().values.push_back(b);
  m.ok();
  return b.get();
}

namespace Annotations {

// Text size, font and arrowhead length are copied into style_ at construction. The other getters
// look the symbol up again on each call, so a later nxk_set_section_symbol shows in them but not
// in the style of an existing builder.
CuttingPlaneSymbolBuilder::CuttingPlaneSymbolBuilder(tag_t part, const std::string& section)
    : TaggedObject(0), part_(part), section_(section), style_(0, symbol_of(part, section).text_size) {
  const nxk_section_symbol s = symbol_of(part, section);
  style_.LetteringStyle()->SetGeneralText(s.text_font, 0.0, 0.0);
  style_.LineArrowStyle()->SetArrowheadLength(s.arrowhead_length);
}

bool CuttingPlaneSymbolBuilder::DisplayCuttingPlaneSymbol() {
  nxk_member m("CuttingPlaneSymbolBuilder::DisplayCuttingPlaneSymbol", part_);
  m.ok();
  return symbol_of(part_, section_).display != 0;
}

StyleBuilder* CuttingPlaneSymbolBuilder::Style() {
  nxk_member m("CuttingPlaneSymbolBuilder::Style", part_);
  m.ok();
  // Points into this builder, so it is valid no longer than the builder itself.
  return &style_;
}

NXString CuttingPlaneSymbolBuilder::CuttingPlaneSymbolText() {
  nxk_member m("CuttingPlaneSymbolBuilder::CuttingPlaneSymbolText", part_);
  m.ok();
  return NXString(symbol_of(part_, section_).text);
}

CuttingPlaneSymbolBuilder::ArrowDirectionType CuttingPlaneSymbolBuilder::ArrowDirection() {
  nxk_member m("CuttingPlaneSymbolBuilder::ArrowDirection", part_);
  m.ok();
  // The value 1 means towards the plane, and any other value reads as away from it.
  return symbol_of(part_, section_).arrow_direction == 1 ? ArrowDirectionTypeTowardsPlane
                                                           : ArrowDirectionTypeAwayFromPlane;
}

bool CuttingPlaneSymbolBuilder::UseTwoArrows() {
  nxk_member m("CuttingPlaneSymbolBuilder::UseTwoArrows", part_);
  m.ok();
  return symbol_of(part_, section_).two_arrows != 0;
}

}  // namespace Annotations
}  // namespace NXOpen
