/*
 * Adds summary properties to JT entities: for an annotation, the total area and length of the
 * geometry it names and its PMI string; for a view, the number of visible annotations per kind.
 * Both are governed by jt_options.pmi_if_level: the annotation's properties need exactly 2, the
 * view's counts any level above 0. Each of the two returns the sum of the addAttrProperty results,
 * which is 0 when the level or an argument rules the work out.
 */
#include "jt/pmi/pmi_properties.h"

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/facet/mass_properties.h"
#include "brep/facet/solid_facet.h"
#include "framework/options.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/facet_services.h"
#include "gco/records/dimension2.h"
#include "gco/records/graphics.h"
#include "gco/slot_access.h"
#include "jt/pmi/jt_pmi_writers.h"
#include "jt/pmi/pmi_associations.h"
#include "platform/jt/jtk.h"

namespace {

constexpr int kViewVisiblePmi = 30301;
// Must contain every word pmi_kind_word can return, because a word missing here would be dropped
// from the counts without notice. The order is also the order in which the count properties are
// added.
const char* const kKinds[] = {"DIM", "TXT", "FCF", "DTM", "TGT", "SRF", "WLD"};

// The GCO id of the live slot of `type` with the he_id, or -1.
int slot_of(gco_block* block, int he_id, int type) {
  // A scan over all slots for each name, ending at the first match. The s.id >= 0 test keeps a
  // negative id in the text from matching a slot with a negative id.
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.id == he_id && s.id >= 0 && s.header && s.header->type == type) return i;
  }
  return -1;
}

// The faces and edges (GCO ids) the annotation names, each once.
void named_geometry(gco_block* block, int gco_id, std::set<int>& faces, std::set<int>& edges) {
  // Two sources feed the sets: text attributes with FACE and EDGE pairs, and the datums of the
  // record. Geometry named by both is kept once, so its area or length is not added twice.
  attributes* list = slot_attributes(block, gco_id);
  for (int i = 0; list && list->items && i < list->count; ++i) {
    const attribute& a = list->items[i];
    if (a.code != AT_TYPE_ATTR_CODE || a.kind != 't' || a.count < 1 || !a.values || !a.values[0].t) continue;
    for (const at_type_pair& p : split_at_type_pairs(a.values[0].t)) {
      const int type = p.kind == "FACE" ? GCO_FACE : p.kind == "EDGE" ? GCO_EDGE : 0;
      // The id in the text is not a slot number, so slot_of translates it; names of other kinds
      // and ids without a live slot are dropped.
      const int id = type ? slot_of(block, p.id, type) : -1;
      if (id >= 0) (type == GCO_FACE ? faces : edges).insert(id);
    }
  }
  auto* dim = gco_record_of<gco::dimension2>(block, gco_id, GCO_DIMENSION2);
  for (int k = 0; dim && dim->datum && k < dim->ndatum; ++k) {
    const gco::dim_datum* d = dim->datum[k];
    if (!d) continue;
    // Datum types 9 and 8 stand for a face and an edge. The datum's he_id is used directly as a
    // slot number, and counts only if that slot has the matching type.
    const int type = d->type == 9 ? GCO_FACE : d->type == 8 ? GCO_EDGE : 0;
    if (type && gco_slot_type(block, d->he_id) == type) (type == GCO_FACE ? faces : edges).insert(d->he_id);
  }
}

// The area is that of the facets, so for a curved face it is an approximation. A face that cannot
// be faceted adds 0 and the total goes on without it.
double face_area(gco_block* block, int face) {
  std::vector<face_facet_data> facets(1);
  if (facet_brep_face(block, face, &facets[0]) != 0) return 0.0;
  facet_mass_props props;
  facet_mass_properties(facets, &props);
  return props.area;
}

std::string number(const char* format, double v) {
  // Room enough for the two formats used here, a 16-digit number and its unit. format must take
  // exactly one double.
  char text[64];
  std::snprintf(text, sizeof text, format, v);
  return text;
}

}  // namespace

int add_pmi_fidelity_properties(gco_block* block, int gco_id, JtkPMIGenericEntity* entity) {
  if (jt_options.pmi_if_level != 2 || !block || !entity || !gco_slot_at(block, gco_id)) return 0;
  std::set<int> faces, edges;
  named_geometry(block, gco_id, faces, edges);
  const double f = run_options.units_factor;
  double area = 0.0, length = 0.0;
  for (int face : faces) area += face_area(block, face);
  for (int edge : edges) {
    double l = 0.0;
    // An edge whose length cannot be found is left out of the sum.
    if (get_edge_curve_length(block, edge, &l) == 0) length += l;
  }
  int added = 0;
  // units_factor turns model lengths into millimetres, so the area needs it twice: at 25.4, an
  // area of 2 becomes 1290.32 mm2 and a length of 2 becomes 50.8 mm. Both properties are written
  // even when nothing was named, with the value 0.
  added += entity->addAttrProperty("CAD_PMI_ASSOCIATED_GEOM_AREA", number("%.16g mm2", area * f * f).c_str(), 0);
  added += entity->addAttrProperty("CAD_PMI_ASSOCIATED_GEOM_LENGTH", number("%.16g mm", length * f).c_str(), 0);
  JtkString text;
  if (getCadPmiString(block, gco_id, text) == 0) added += entity->addAttrProperty("CAD_PMI_STRING", text, 0);
  return added;
}

// The default makes this total: a dim_type not listed counts as text, so the result is never null.
const char* pmi_kind_word(int dim_type) {
  switch (dim_type) {
    case 0:
    case 1:
    case 2:
    case 24:
      return "DIM";
    case 10:
      return "FCF";
    case 11:
      return "DTM";
    case 12:
      return "TGT";
    case 14:
      return "SRF";
    case 15:
    case 26:
      return "WLD";
    default:
      return "TXT";
  }
}

int add_pmi_count_properties(gco_block* block, int view_gco_id, JtkPMIGenericEntity* view) {
  if (jt_options.pmi_if_level <= 0 || !block || !view) return 0;
  attributes* list = slot_attributes(block, view_gco_id);
  int counts[sizeof kKinds / sizeof kKinds[0]] = {};
  for (int i = 0; list && list->items && i < list->count; ++i) {
    const attribute& a = list->items[i];
    // Each such attribute names one visible annotation through its first value. There is no check
    // for repeats, so an annotation listed twice is counted twice.
    if (a.code != kViewVisiblePmi || a.kind != 'i' || a.count < 1 || !a.values) continue;
    gco_slot* s = gco_slot_at(block, a.values[0].i);
    // Slots with a negative id are passed over before their record is read, so the count covers
    // live dimension2 annotations.
    auto* dim = s && s->id >= 0 ? gco_record_of<gco::dimension2>(block, a.values[0].i, GCO_DIMENSION2) : nullptr;
    if (!dim) continue;
    const std::string kind = pmi_kind_word(dim->dim_type);
    for (size_t k = 0; k < sizeof kKinds / sizeof kKinds[0]; ++k)
      if (kind == kKinds[k]) ++counts[k];
  }
  int added = 0;
  for (size_t k = 0; k < sizeof kKinds / sizeof kKinds[0]; ++k) {
    // Kinds that do not occur get no property: three dimensions and one weld give
    // CAD_PMI_DIM_COUNT "3" and CAD_PMI_WLD_COUNT "1" and nothing else.
    if (!counts[k]) continue;
    const std::string key = std::string("CAD_PMI_") + kKinds[k] + "_COUNT";
    added += view->addAttrProperty(key.c_str(), std::to_string(counts[k]).c_str(), 0);
  }
  return added;
}
