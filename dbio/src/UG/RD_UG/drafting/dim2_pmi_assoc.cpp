/*
 * Finds the PMI annotation with a given tag in the display part and lists the NX objects it is
 * associated with as an array of tags. The search goes through the display instances of the PMI
 * objects, then the datums, then the feature control frames, and ends at the first match. Without
 * unique_occ an occurrence is simply replaced by its prototype. With it, one pass collects the
 * associated part occurrences and a second files the prototypes of other occurrences under the
 * part occurrence they belong to. The search function returns 0 in every case, so callers must
 * look at the count and the tags.
 */
#include "dbio/src/UG/RD_UG/drafting/dim2_pmi_assoc.h"

#include <algorithm>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/dim2_assoc.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "platform/nxopen/nxopen_assemblies.h"
#include "platform/nxopen/uf.h"

namespace {

// Object type numbers of the NX Open C API, compared with what UF_OBJ_ask_type_and_subtype gives.
constexpr int kComponent = 63, kSolid = 70;

// The defaults remain for whatever info_of could not find out, so a NULL_TAG prototype means there
// is none to list.
struct occ_info {
  int type = 0, subtype = 0;
  tag_t proto = NULL_TAG, inst = NULL_TAG;
  std::string name;
};

occ_info info_of(tag_t t) {
  occ_info i;
  UF_OBJ_ask_type_and_subtype(t, &i.type, &i.subtype);
  i.proto = UF_ASSEM_ask_prototype_of_occ(t);
  i.inst = UF_ASSEM_ask_inst_of_part_occ(t);
  char name[NXK_TEXT_BUFSIZE] = "";
  if (UF_OBJ_ask_name(t, name) == 0) i.name = name;
  return i;
}

// A part occurrence's name for the log: its component's.
std::string occ_name(tag_t occ) {
  // The name is only for the log, so an object that is not a component and an NX exception both
  // end in an empty string instead of stopping the listing.
  try {
    if (auto* c = dynamic_cast<NXOpen::Assemblies::Component*>(NXOpen::NXObjectManager::Get(occ)))
      return c->DisplayName().Text();
  } catch (const NXOpen::NXException&) {
  }
  return "";
}

bool is_part_occ(const occ_info& i) { return i.type == kComponent && (i.subtype == 1 || i.subtype == 2); }

// The list in the caller's form: new[] with room for twice the objects (or more when needed).
void give(const std::vector<tag_t>& list, size_t objects, int* count, tag_t** tags) {
  // The caller has already set the count to 0 and the tags to null, so an empty list or a failed
  // allocation leaves a valid empty result.
  if (list.empty()) return;
  // With 3 objects, a list of 4 tags gets room for 6, and a list of 8 tags gets room for 8.
  auto* out = new (std::nothrow) tag_t[std::max(2 * objects, list.size())];
  if (!out) return;
  std::copy(list.begin(), list.end(), out);
  *tags = out;
  *count = static_cast<int>(list.size());
}

}  // namespace

void list_pmi_assoc_objects(NXOpen::Annotations::AssociatedObject* assoc, int* count, tag_t** tags,
                            int* occurrences) {
  *count = 0;
  *tags = nullptr;
  // The outputs are cleared before this test, so every early return reports an empty list.
  if (!assoc) return;
  const bool debug = ug_read_state.debug != 0;
  const bool unique = nx_read_options.unique_occ != 0;
  const std::vector<NXOpen::NXObject*> objects = assoc->GetObjects();
  if (objects.empty()) return;
  std::vector<tag_t> objs;
  objs.reserve(objects.size());
  // A null object keeps its place as NULL_TAG and is skipped by both passes.
  for (const NXOpen::NXObject* o : objects) objs.push_back(o ? o->Tag() : NULL_TAG);

  std::vector<tag_t> components;
  int bodies = 0;
  // This pass has to finish before the next one starts: the second needs the full set of
  // associated part occurrences and must know whether any body is present, wherever they stand in
  // the list.
  if (unique) {
    for (tag_t t : objs) {
      if (t == NULL_TAG || !UF_ASSEM_is_occurrence(t)) continue;
      ++*occurrences;
      const occ_info i = info_of(t);
      if (debug)
        progress_debug("INFO : Occurrence Objtag %d '%s' is type, stype (%d, %d), proto_tag = %d, inst_tag = %d\n",
                       static_cast<int>(t), i.name.c_str(), i.type, i.subtype, static_cast<int>(i.proto),
                       static_cast<int>(i.inst));
      if (is_part_occ(i)) {
        // Each part occurrence is kept once, because each entry starts a group of its own.
        if (std::find(components.begin(), components.end(), t) == components.end()) components.push_back(t);
      } else if (i.type == kSolid && i.subtype == 0) {
        ++bodies;
      }
    }
  }
  if (debug) progress_debug("INFO : there %d associated component types\n", static_cast<int>(components.size()));
  std::vector<std::vector<tag_t>> groups;
  // The first tag of a group is its part occurrence, and the lookup further down relies on that; a
  // group is therefore never empty.
  for (tag_t c : components) groups.push_back({c});

  std::vector<tag_t> list;
  const int n = static_cast<int>(objs.size());
  for (int k = 0; k < n; ++k) {
    const tag_t t = objs[static_cast<size_t>(k)];
    if (t == NULL_TAG) continue;
    if (!UF_ASSEM_is_occurrence(t)) {
      list.push_back(t);
      continue;
    }
    if (!unique) {
      // An occurrence without a prototype is left out.
      if (const tag_t p = UF_ASSEM_ask_prototype_of_occ(t)) list.push_back(p);
      continue;
    }
    ++*occurrences;
    const occ_info i = info_of(t);
    if (debug)
      progress_debug("INFO : Occurrence objtag %d '%s' is type, stype (%d, %d), proto_tag = %d, inst_tag = %d\n",
                     static_cast<int>(t), i.name.c_str(), i.type, i.subtype, static_cast<int>(i.proto),
                     static_cast<int>(i.inst));
    // Already the head of a group from the first pass, so its prototype is not listed as well.
    if (i.type == kComponent && i.subtype == 1) continue;
    // In the NX Open C API solid subtype 0 is a body, 2 a face and 3 an edge. With the option on,
    // one associated body drops all face and edge occurrences, not just those of that body.
    if (nx_read_options.pmi_assoc_body_prefer && bodies > 0 && i.type == kSolid &&
        (i.subtype == 2 || i.subtype == 3))
      continue;
    // A zero prototype would become a datum of no object.
    if (i.proto == NULL_TAG) continue;
    tag_t occ = UF_ASSEM_ask_part_occurrence(t);
    // The object lies in no part occurrence, so its prototype joins the direct tags.
    if (occ == NULL_TAG) {
      list.push_back(i.proto);
      continue;
    }
    int ot = 0, os = 0;
    UF_OBJ_ask_type_and_subtype(occ, &ot, &os);
    if (debug)
      progress_debug("INFO : Assoc obj %d (%d of %d) type, stype %d, %d is in part occ %d '%s'\n",
                     static_cast<int>(t), k, n, ot, os, static_cast<int>(occ), occ_name(occ).c_str());
    // A component of subtype 2 is replaced by the occurrence it stands for. When the query fails
    // or gives nothing, the original tag is kept.
    if (ot == kComponent && os == 2) {
      tag_t exploded = NULL_TAG;
      if (const int st = UF_ASSEM_ask_exploded_object(occ, &exploded)) {
        report_uf_error("UF_ASSEM_ask_exploded_object for shadow occ", st);
      } else if (exploded != NULL_TAG) {
        if (debug) {
          progress_debug("INFO : shadow part occ %d has associated part occ tag %d\n", static_cast<int>(occ),
                         static_cast<int>(exploded));
          int et = 0, es = 0;
          UF_OBJ_ask_type_and_subtype(exploded, &et, &es);
          progress_debug("INFO : assoc part occ (tag %d) is type %d, %d\n", static_cast<int>(exploded), et, es);
        }
        occ = exploded;
      }
    }
    // The part occurrence is itself associated, so its group alone stands for the objects inside
    // it. The test must come after the replacement above, as it compares the final tag.
    if (std::find(components.begin(), components.end(), occ) != components.end()) continue;
    auto g = std::find_if(groups.begin(), groups.end(),
                          [occ](const std::vector<tag_t>& grp) { return grp.front() == occ; });
    if (g != groups.end())
      g->push_back(i.proto);
    else
      groups.push_back({occ, i.proto});
  }
  // Direct tags come first, then the groups. A direct object d and two occurrences in part
  // occurrence C with prototypes p1 and p2 give d, C, p1, p2.
  if (*occurrences > 0)
    for (const std::vector<tag_t>& g : groups) list.insert(list.end(), g.begin(), g.end());
  give(list, objs.size(), count, tags);
}

int append_pmi_assoc_tag(int* count, tag_t** tags, tag_t t) {
  // A null list counts as empty whatever the count says, and a negative count is taken as 0.
  const int n = *tags ? std::max(*count, 0) : 0;
  auto* grown = new (std::nothrow) tag_t[static_cast<size_t>(n) + 1];
  // The old list is released only after the copy, so a failed allocation leaves it usable. The new
  // one has room for exactly one more tag, and pointers to the old array no longer hold.
  if (!grown) return -1;
  if (*tags) std::copy(*tags, *tags + n, grown);
  grown[n] = t;
  delete[] *tags;
  *tags = grown;
  *count = n + 1;
  return 0;
}

int read_tag_pmi_assoc_object(tag_t tag, int* count, tag_t** tags, int* occurrences) {
  *count = 0;
  *tags = nullptr;
  // Callers may pass null for occurrences, but the list functions write through the pointer, so a
  // local counter takes its place.
  int occs_here = 0;
  int* occs = occurrences ? occurrences : &occs_here;
  const bool debug = ug_read_state.debug != 0;
  try {
    NXOpen::Part* display = NXOpen::Session::GetSession()->Parts()->Display();
    if (!display) return 0;
    for (NXOpen::Annotations::Pmi* pmi : *display->PmiManager()->Pmis()) {
      for (const NXOpen::NXObject* instance : pmi->GetDisplayInstances()) {
        // The tag is compared with the display instances, not with the PMI object itself. The
        // first match ends the search even if its list turns out empty.
        if (!instance || instance->Tag() != tag) continue;
        list_pmi_assoc_objects(pmi->GetAssociatedObject(), count, tags, occs);
        if (debug && *count > 0) progress_debug("Pmi Tag %d, Assocs %d \n", static_cast<int>(tag), *count);
        return 0;
      }
    }
    // The result tells whether the datum was found, not whether it has associations, so a datum
    // with none also ends the search here.
    if (read_datum_pmi_assoc(display, tag, count, tags, occs)) return 0;
    read_fcf_pmi_assoc(display, tag, count, tags, occs);
  } catch (const NXOpen::NXException& e) {
    std::cout << "ERROR : Exception thrown in 'read_tag_pmi_assoc_object' for tag " << tag << " Message : "
              << e.Message() << " Code : " << e.ErrorCode() << "\n";
    e.AssertErrorCode(e.ErrorCode());
  } catch (...) {
    std::cout << "ERROR : Unknown Exception thrown for (assoc) PMI Tag " << tag << "\n";
  }
  return 0;
}
