/*
 * Gives dimension2 slots the names of their PMI objects in the displayed NX part, stored as tag
 * attributes. get_pmi_instance_names pairs slot indices with slot ids, which serve as NX tags,
 * then walks the part's PMI display instances and table sections. For an instance, pmi_tree_name
 * finds the kind by a chain of dynamic casts in which the first match wins, and assign writes the
 * result to the slots with that tag. The walk runs inside an undo mark that is taken back at the
 * end, and exceptions are reported without failing the call.
 */
#include "dbio/src/UG/RD_UG/pmi/pmi_tree_names.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/pmi_nx_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/nxopen_annotations.h"
#include "platform/nxopen/nxopen_pmi_kinds.h"
#include "platform/nxopen/uf.h"

namespace A = NXOpen::Annotations;

namespace {

// Attribute code by which assign finds a slot's existing tag.
constexpr int32_t kTagCode = 1001;

// A kind test in the form of a plain function, so that its address can stand in the tables below.
// False for a null object.
template <class T>
bool is(NXOpen::NXObject* o) {
  return dynamic_cast<T*>(o) != nullptr;
}

// fmt must take the string first and the number second. Output beyond 511 characters is cut, so a
// very long label can lose the number behind it.
std::string format(const char* fmt, const std::string& s, int a) {
  char buf[512];
  std::snprintf(buf, sizeof buf, fmt, s.c_str(), a);
  return buf;
}
std::string format(const char* fmt, int a) {
  char buf[256];
  std::snprintf(buf, sizeof buf, fmt, a);
  return buf;
}

std::string dimension_name(NXOpen::NXObject* o, int q) {
  if (is<A::BaseHorizontalDimension>(o)) return format("Horizontal Dimension (%d)", q);
  if (is<A::BaseAngularDimension>(o)) {
    progress_debug(" angular dim\n");
    const char* prefix = nullptr;
    // The prefix stays null for an angular dimension that is neither minor nor major, which then
    // gets the name without one.
    if (is<A::MinorAngularDimension>(o) || is<A::PmiMinorAngularDimension>(o)) prefix = "Minor ";
    if (is<A::MajorAngularDimension>(o) || is<A::PmiMajorAngularDimension>(o)) prefix = "Major ";
    return prefix ? format("%s Angular Dimension (%d)", prefix, q) : format("Angular Dimension (%d)", q);
  }
  static const std::pair<bool (*)(NXOpen::NXObject*), const char*> rows[] = {
      {is<A::HoleDimension>, "Hole Dimension (%d)"},
      {is<A::PerpendicularDimension>, "Perpendicular Dimension (%d)"},
      {is<A::ParallelDimension>, "Parallel Dimension (%d)"},
      {is<A::PmiPerpendicularDimension>, "Linear Dimension (%d)"},
      {is<A::ArcLengthDimension>, "Arc Length Dimension (%d)"},
      {is<A::RadiusDimension>, "Radius Dimension (%d)"},
      {is<A::DiameterDimension>, "Diameter Dimension (%d)"},
      {is<A::VerticalDimension>, "Vertical Dimension (%d)"},
      {is<A::ConcentricCircleDimension>, "Concentric Circle Dimension (%d)"},
      {is<A::FoldedRadiusDimension>, "Folded Radius Dimension (%d)"},
      {is<A::BaseHoleDimension>, "Hole Dimension (%d)"},
      {is<A::BasePerpendicularDimension>, "Perpendicular Dimension (%d)"},
      {is<A::BaseParallelDimension>, "Parallel Dimension (%d)"},
      {is<A::BaseArcLengthDimension>, "Arc Length Dimension (%d)"},
      {is<A::BaseRadiusDimension>, "Radius Dimension (%d)"},
      {is<A::BaseDiameterDimension>, "Diameter Dimension (%d)"},
      {is<A::BaseVerticalDimension>, "Vertical Dimension (%d)"},
      {is<A::BaseConcentricCircleDimension>, "Concentric Circle Dimension (%d)"},
      {is<A::BaseFoldedRadiusDimension>, "Folded Radius Dimension (%d)"},
  };
  // The first matching row wins, so order matters: the Base rows come last as a catch for kinds
  // not matched above. PmiPerpendicularDimension must stay ahead of BasePerpendicularDimension to
  // be named "Linear".
  for (const auto& r : rows)
    if (r.first(o)) return format(r.second, q);
  progress_debug("Unknown dim type\n");
  return format("Dimension (%d)", q);
}

// The upper text of a datum target's ID symbol ("" when none).
std::string target_label(tag_t t) {
  int type = 0;
  double origin[2] = {0, 0};
  nx_drf_id_symbol_info* info = nullptr;
  std::string label;
  if (UF_DRF_ask_id_symbol_info(t, &type, origin, &info) == 0 && info) {
    // The text is copied before the info is freed, because upper belongs to info. An upper text
    // that is null leaves the label empty, as a failed query does.
    if (info->upper) label = info->upper;
    UF_DRF_free_idsymbol(&info);
  }
  return label;
}

std::string region_name(A::Region* region, NXOpen::Part* part, int q) {
  if (!part) return format("Region (%d)", q);
  // The region's type is read through a builder, which is destroyed without a commit, so the
  // region is not edited. Without a part there is no manager to make one, hence the general name
  // above.
  A::RegionBuilder* b = part->PmiManager()->PmiRegions()->CreateRegionBuilder(region);
  const int type = b->Type();
  b->Destroy();
  static const char* names[] = {"Rectangular Region (%d)", "Circular Region (%d)", "Annular Region (%d)",
                                "Cylindrical Region (%d)", "Arbitrary Region (%d)"};
  // The type indexes the table directly, so its order must follow the builder's numbering; a value
  // outside 0 to 4 gets the general name.
  return type >= 0 && type < 5 ? format(names[type], q) : format("Region (%d)", q);
}

// One kind named by its class alone. trace must take the tag and then the sequence number, name
// only the sequence number.
struct plain_row {
  bool (*test)(NXOpen::NXObject*);
  const char* trace;
  const char* name;
};

// Rows 6-25 of the naming that take nothing from NX but their kind.
const plain_row kPlainRows[] = {
    {is<A::Fcf>, "This tag (%d) is a FCF (%d)\n", "Feature Control Frame (%d)"},
    {is<A::DatumReference>, "This tag (%d) is a Datum Reference (%d)\n", "Datum Reference (%d)"},
    {is<A::Label>, "This tag (%d) is a Label (%d)\n", "Label (%d)"},
    {is<A::Note>, "This tag (%d) is a Note (%d)\n", "Note (%d)"},
    {is<A::PmiNote>, "This tag (%d) is a Note (%d)\n", "Note (%d)"},
    {is<A::BalloonNote>, "This tag (%d) is a Balloon Note (%d)\n", "Balloon Note (%d)"},
    {is<A::SpecificNote>, "This tag (%d) is a Specific Note (%d)\n", "Specific Note (%d)"},
    {is<A::PmiUrlNote>, "This tag (%d) is a Url Note (%d)\n", "Url Note (%d)"},
    {is<A::PmiUserDefined>, "This tag (%d) is a User Defined (%d)\n", "User Defined (%d)"},
    {is<A::CustomSymbol>, "This tag (%d) is a Custom Symbol (%d)\n", "Custom Symbol (%d)"},
    {is<A::CompanyProprietaryInformation>, "This tag (%d) is Company Proprietary Information (%d)\n",
     "Company Proprietary Information (%d)"},
    {is<A::GovernmentSecurityInformation>, "This tag (%d) is Government Security Information (%d)\n",
     "Government Security Information (%d)"},
    {is<A::ExportControl>, "This tag (%d) is Export Control (%d)\n", "Export Control (%d)"},
    {is<A::CenterMark>, "This tag (%d) is a Center Mark Symbol (%d)\n", "Center Mark (%d)"},
    {is<A::BaseCenterMark>, "This tag (%d) is a Center Mark Symbol (%d)\n", "Center Mark (%d)"},
    {is<A::PmiCenterline3d>, "This tag (%d) is a CenterLine (%d)\n", "CenterLine (%d)"},
    {is<A::BaseCenterline3d>, "This tag (%d) is a CenterLine (%d)\n", "CenterLine (%d)"},
    {is<A::PmiCustomSymbol>, "This tag (%d) is a Custom Symbol (%d)\n", "Custom Symbol (%d)"},
    {is<A::CoordinateNote>, "This tag (%d) is a CoordinateNote Symbol (%d)\n", "Coordinate Note (%d)"},
    {is<A::CuttingPlaneSymbol>, "This tag (%d) is a PMI Cutting Plane Symbol (%d)\n", "Cutting Plane Symbol (%d)"},
};

// Gives the name to every paired dimension2 of tag t.
void assign(gco_block* block, const std::vector<std::pair<int, tag_t>>& pairs, tag_t t, std::string name) {
  if (name.empty()) return;
  // The number is removed before an old tag is added, so parentheses inside the old tag are not
  // touched.
  if (nx_read_options.blank_pmi_numbers) name = blank_pmi_number(name);
  // There is no stop at the first match, since several slots may carry the same tag.
  for (const auto& [index, tag] : pairs) {
    if (tag != t) continue;
    const gco_slot* slot = gco_slot_at(block, index);
    if (!slot || !slot->header || slot->header->type != GCO_DIMENSION2) continue;
    int at = -1;
    // A slot without a tag attribute gets a new one. Otherwise the old text is kept in quotes
    // behind the name, so "A1" becomes "Note (3) 'A1'". A tag that is empty or cannot be read
    // stays as it is.
    if (find_attr_by_code(block, index, kTagCode, &at) != 0) {
      add_tag_attr(block, index, name.c_str());
      continue;
    }
    std::string old;
    if (get_tag_attr(block, index, old) == 0 && !old.empty()) {
      name += " '" + old + "'";
      const char* texts[] = {name.c_str()};
      modify_text_attr_values(block, index, at, 1, texts);
    }
  }
}

// Takes the session's "Start" mark back however the naming ends.
struct undo_start {
  NXOpen::Session* session;
  explicit undo_start(NXOpen::Session* s) : session(s) {
    session->SetUndoMark(NXOpen::Session::MarkVisibilityVisible, "Start");
  }
  // Runs on normal return and on an exception alike. Nothing may escape from here: an exception
  // leaving a destructor ends the program.
  ~undo_start() {
    try {
      session->UndoLastNVisibleMarks(1);
    } catch (...) {
    }
  }
};

}  // namespace

// 1 when tag is in list, else 0, also for a null list. The list must ascend as unsigned numbers,
// because the search stops at the first larger entry: looking for 5 in 3, 7, 9 ends at 7.
int tag_in_sorted_list(tag_t tag, const tag_t* list, int count) {
  for (int i = 0; list && i < count; ++i) {
    if (list[i] == tag) return 1;
    if (static_cast<unsigned>(list[i]) > static_cast<unsigned>(tag)) return 0;
  }
  return 0;
}

// Cuts from the first '(' through the first ')', so "Note (12)" becomes "Note " with its blank
// kept. A name lacking either one comes back unchanged.
std::string blank_pmi_number(const std::string& name) {
  const size_t open = name.find('(');
  const size_t close = name.find(')');
  if (open == std::string::npos || close == std::string::npos) return name;
  return name.substr(0, open) + (close + 1 < name.size() ? name.substr(close + 1) : "");
}

// Builds the name of o, with q as the number in parentheses. part may be null: a region then gets
// its general name and a datum target the index 0. The specific tests come first, and an object
// that passes none is named "PMI Annotation".
std::string pmi_tree_name(NXOpen::NXObject* o, tag_t t, int q, NXOpen::Part* part) {
  const int ti = static_cast<int>(t);
  std::string name;
  if (is<A::Dimension>(o)) {
    progress_debug("This tag (%d) is a dimension (%d)\n", ti, q);
    name = dimension_name(o, q);
  } else if (auto* datum = dynamic_cast<A::Datum*>(o)) {
    progress_debug("This tag (%d) is a Datum Feature (%d)\n", ti, q);
    const std::string label = datum->Label().GetLocaleText();
    progress_debug("This tag (%d) is a Datum Feature (%d) label '%s'\n", ti, q, label.c_str());
    name = label.empty() ? format("Datum Feature Symbol (%d)", q) : format("Datum Feature Symbol %s (%d)", label, q);
  } else if (is<A::SurfaceFinish>(o)) {
    progress_debug("This tag (%d) is a SurfaceFinish (%d)\n", ti, q);
    name = format("Surface Finish (%d)", q);
  } else if (is<A::PmiLineWeld>(o)) {
    progress_debug("This tag (%d) is a Weld (%d)\n", ti, q);
    name = format("Weld (%d)", q);
  } else if (auto* target = dynamic_cast<A::DatumTarget*>(o)) {
    progress_debug("This tag (%d) is a DatumTarget (%d)\n", ti, q);
    int index = 0;
    if (part) {
      A::PmiDatumTargetBuilder* b = part->Annotations()->CreatePmiDatumTargetBuilder(target);
      // The index is available only through a builder, which is destroyed once it is read.
      index = b->Index();
      b->Destroy();
    }
    const std::string label = target_label(t);
    if (label.empty()) {
      name = format("Datum Target (%d)", q);
    } else {
      char buf[512];
      // Label "A" with index 1 and q 4 gives "Datum Target A1 (4)"; without a label the index is
      // left out.
      std::snprintf(buf, sizeof buf, "Datum Target %s%d (%d)", label.c_str(), index, q);
      name = buf;
    }
  } else {
    const plain_row* row = nullptr;
    for (const plain_row& r : kPlainRows)
      if (r.test(o)) {
        row = &r;
        break;
      }
    if (row) {
      progress_debug(row->trace, ti, q);
      name = format(row->name, q);
    } else if (auto* region = dynamic_cast<A::Region*>(o)) {
      progress_debug("This tag (%d) is a Region Symbol (%d)\n", ti, q);
      name = region_name(region, part, q);
    } else if (is<A::BoltCircleCenterline>(o)) {
      return format("Bolt Circle Centerline (%d)", q);
    } else {
      progress_debug("Unknown tag (%d) seq (%d)\n", ti, q);
      name = format("PMI Annotation (%d)", q);
    }
  }
  progress_debug(" => '%s'\n", name.c_str());
  return name;
}

int get_pmi_instance_names(gco_block* block, int count, const tag_t* skip, int nskip) {
  std::vector<std::pair<int, tag_t>> pairs;
  pairs.reserve(100);
  // Bounded by both count and the block's own count; a null block gives no pairs and so ends
  // before the NX session is used.
  for (int i = 0; block && i < count && i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.id >= 0 && s.header && s.header->type == GCO_DIMENSION2) pairs.emplace_back(i, static_cast<tag_t>(s.id));
  }
  if (pairs.empty()) {
    progress_debug("INFO : No PMI tree names read, no PMI \n");
    return 0;
  }
  // Declared outside the try block so that the handlers can report which tag was being worked on.
  tag_t t = NULL_TAG;
  try {
    NXOpen::Session* session = NXOpen::Session::GetSession();
    NXOpen::Part* part = session->Parts()->Display();
    if (!part) return 0;
    // Must be a named object: a temporary would take the mark back at once instead of after both
    // loops.
    undo_start mark(session);
    int q = 0;
    for (A::Pmi* pmi : *part->PmiManager()->Pmis()) {
      // Counts PMI objects, not instances, and before the skip test. All instances of one object
      // share a number, and skipping the second object still leaves the third with (3).
      ++q;
      for (NXOpen::NXObject* instance : pmi->GetDisplayInstances()) {
        t = instance->Tag();
        if (tag_in_sorted_list(t, skip, nskip)) continue;
        assign(block, pairs, t, pmi_tree_name(instance, t, q, part));
      }
    }
    // Table sections are walked separately from the PMI objects and share one name without a
    // number.
    for (A::TableSection* section : *part->Annotations()->TableSections()) {
      t = section->Tag();
      if (tag_in_sorted_list(t, skip, nskip)) continue;
      const std::string name = "Tabular Note";
      progress_debug("This tag (%d) is a Tabular Note\n", static_cast<int>(t));
      progress_debug(" => '%s'\n", name.c_str());
      assign(block, pairs, t, name);
    }
  } catch (const NXOpen::NXException& e) {
    // The undo has already run when a handler is reached, since mark is destroyed on leaving the
    // try block. Names given so far stay, the remaining objects get none, and the result is still
    // 0.
    pmi_report_nx_exception("ERROR : Exception thrown in PMI Tag (tree name) for tag ", static_cast<long long>(t), e);
  } catch (...) {
    pmi_report_unknown_exception("ERROR : Unknown Exception thrown for (tree name) PMI Tag ", static_cast<long long>(t));
  }
  return 0;
}
