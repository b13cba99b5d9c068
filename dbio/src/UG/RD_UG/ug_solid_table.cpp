/*
 * Builds the table of solid bodies of a part, each with a required flag and, for an occurrence,
 * its prototype. The build gathers the objects, filters them by type, layer, visibility and
 * status, and only then screens promotions, because the screening searches the finished table.
 * With smart on, each entry is then examined for promotion, linked-body or extract features. Those
 * checks add records to ug_solid_lists and may suppress features in the NX part, so the records
 * keep what was active before. Failures inside the checks are logged and do not stop the build.
 */
#include "dbio/src/UG/RD_UG/ug_solid_table.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>

#include "dbio/src/UG/RD_UG/csol/extract_body_list.h"
#include "dbio/src/UG/RD_UG/features/parent_strings.h"
#include "dbio/src/UG/RD_UG/assembly/ug_detail_members.h"
#include "dbio/src/UG/RD_UG/objects/ug_entity_count.h"
#include "dbio/src/UG/RD_UG/csol/body_features.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "platform/nxopen/nxopen_assemblies.h"
#include "platform/nxopen/uf.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"

namespace {

constexpr int kSolidType = 70;
constexpr int kBodySubtype = 0;
constexpr int kAlive = 3;
constexpr int kPartOccType = 63;

// Tests only that the variable exists, so even an empty value turns the extra output on.
bool debugging() { return std::getenv("QVL_DEBUG") != nullptr; }

int id_of(tag_t t) { return static_cast<int>(t); }

// The feature's type text; NX's status.
int feature_type(tag_t feature, std::string* type) {
  char* text = nullptr;
  const int s = UF_MODL_ask_feat_type(feature, &text);
  *type = s == 0 && text ? text : "";
  // NX allocates the text, so it is freed here once the copy in type is made, whatever the status
  // was.
  if (text) UF_free(text);
  return s;
}

// The body's feature list and its count, failures reported under the given texts. 0 or
// NX's status (no list then).
int body_features(tag_t body, const char* list_text, const char* count_text, nx_list_p* list,
                  int* count) {
  *list = nullptr;
  *count = 0;
  int s = report_uf_error(list_text, UF_MODL_ask_body_feats(body, list));
  // The count is asked only when the list was obtained. If either call fails the list is deleted
  // here, so callers delete it only after a 0.
  if (s == 0) s = report_uf_error(count_text, UF_MODL_ask_list_count(*list, count));
  if (s != 0 && *list) UF_MODL_delete_list(list);
  return s;
}

// Copying the tags out lets callers delete the NX list at once and return early later without
// leaking it. A negative count gives an empty vector.
std::vector<tag_t> list_items(nx_list_p list, int count) {
  std::vector<tag_t> out(static_cast<size_t>(count > 0 ? count : 0));
  for (int i = 0; i < count; ++i) UF_MODL_ask_list_item(list, i, &out[static_cast<size_t>(i)]);
  return out;
}

// The first parent of `feature` that names a tool body, 0 when none; -1 when NX fails.
tag_t tool_body_of(tag_t feature) {
  tag_t f = feature;
  tag_t* parents = nullptr;
  char** roles = nullptr;
  int n = 0;
  if (report_uf_error("Failure to ask references_of_features",
                      UF_MODL_ask_references_of_features(&f, 1, &parents, &roles, &n)) != 0)
    return -1;
  if (debugging()) progress_debug("<FEAT> -   num_ref_parents = %d\n", n);
  tag_t tool = 0;
  // Stops at the first parent whose role text classifies as a tool body; later ones are not looked
  // at. Without a roles array the classifier is given null.
  for (int r = 0; r < n && !tool; ++r)
    if (classify_parent_string(roles ? roles[r] : nullptr) == PARENT_TOOL_BODY) tool = parents[r];
  // Both arrays belong to the caller of the NX routine and are freed whether or not a tool was
  // found; the tag itself was copied out.
  if (roles) UF_free_string_array(n, roles);
  if (parents) UF_free(parents);
  return tool;
}

// Finds the record by body tag and returns the list's own element, not a copy; null means the body
// has not been recorded yet.
ug_promote_body* promote_record(tag_t body) {
  for (ug_promote_body& r : ug_solid_lists.promote_bodies)
    if (r.body == body) return &r;
  return nullptr;
}

// Appends a record for `body`; null after the allocation message.
ug_promote_body* append_promote_record(tag_t body) {
  try {
    ug_solid_lists.promote_bodies.emplace_back();
  } catch (const std::bad_alloc&) {
    progress_debug("<FEAT> - Error - unable to malloc Feature_promote_body_list\n");
    return nullptr;
  }
  ug_promote_body* r = &ug_solid_lists.promote_bodies.back();
  r->body = body;
  return r;
}

// Feature and body must both match, so the same feature tag under another body still counts as
// new.
bool extract_listed(tag_t feature, tag_t body) {
  for (const ug_extract_body& e : ug_solid_lists.extract_bodies)
    if (e.extract_tag == feature && e.body_id == id_of(body)) return true;
  return false;
}

void print_promote_list_when_debugging() {
  if (debugging()) print_promote_body_list();
}

}  // namespace

// Works in two passes: the first records each feature's tag, type and state and collects the
// active ones, the second suppresses those in one NX call and asks their states again. States are
// 0 active, 1 suppressed here, 2 suppressed beforehand. With three features of which the second
// was already off, the states go from 0, 2, 0 to 1, 2, 1. An error in the first pass returns -1
// before anything in the part is changed.
int suppress_body_features_ug(tag_t body, const std::vector<std::string>& tool_types,
                              ug_promote_body* record, tag_t* tool_body) {
  nx_list_p feats = nullptr;
  int n = 0;
  if (body_features(body, "calling UF_MODL_ask_body_feats", "calling UF_MODL_ask_list_count",
                    &feats, &n) != 0)
    return -1;
  const std::vector<tag_t> tags = list_items(feats, n);
  UF_MODL_delete_list(&feats);
  // Sized at once so a record left by an early failure reads as zeroed, not unset.
  const size_t len = tags.size();
  record->num_feat = static_cast<int>(len);
  record->feat_tags.assign(len, 0);
  record->feat_types.assign(len, std::string());
  record->suppress_states.assign(len, 0);
  nx_list_p to_suppress = nullptr;
  if (report_uf_error("calling UF_MODL_create_list", UF_MODL_create_list(&to_suppress)) != 0)
    return -1;
  // Indexes of the features put on the NX list, so the second pass revisits only those and leaves
  // the 2 states alone.
  std::vector<size_t> listed;
  int result = 0;
  for (size_t i = 0; i < len && result == 0; ++i) {
    std::string type;
    if (report_uf_error("calling UF_MODL_ask_feat_type", feature_type(tags[i], &type)) != 0) {
      result = -1;
      break;
    }
    record->feat_tags[i] = tags[i];
    record->feat_types[i] = type;
    bool looked_up = false;
    for (const std::string& t : tool_types) looked_up = looked_up || t == type;
    if (looked_up) {
      // A feature of one of the given types must have a tool body. Finding none is treated like an
      // NX failure and ends the pass.
      const tag_t tool = tool_body_of(tags[i]);
      if (tool == -1) {
        result = -1;
        break;
      }
      if (tool == 0) {
        if (debugging())
          progress_debug("<FEAT> - Error - Can't find tool body for solid '%d'\n", id_of(body));
        result = -1;
        break;
      }
      // Each matching feature overwrites this, so with several the tool of the last one stays.
      if (tool_body) *tool_body = tool;
    }
    int suppressed = 0;
    UF_MODL_ask_suppress_feature(tags[i], &suppressed);
    progress_debug("<FEAT> - feat %d, type '%s', suppress ind=%d\n", id_of(tags[i]), type.c_str(),
                   suppressed);
    if (suppressed) {
      // Keeps features that were off before apart from those turned off here, so that undoing the
      // change need not wake them.
      record->suppress_states[i] = 2;
    } else {
      record->suppress_states[i] = 0;
      UF_MODL_put_list_item(to_suppress, tags[i]);
      listed.push_back(i);
    }
  }
  if (result == 0 && !listed.empty() &&
      report_uf_error("calling UF_MODL_suppress_feature", UF_MODL_suppress_feature(to_suppress)) == 0) {
    for (size_t i : listed) {
      // NX is asked again because a successful call need not have turned every feature off; one
      // that is still active goes back to 0.
      int suppressed = 0;
      UF_MODL_ask_suppress_feature(tags[i], &suppressed);
      if (suppressed && record->suppress_states[i] == 0) record->suppress_states[i] = 1;
      if (!suppressed) record->suppress_states[i] = 0;
    }
    record->suppress_flag = 1;
  }
  // Reached on the error paths too, since the loop leaves by break and not by return; the NX list
  // is therefore freed once in each case.
  UF_MODL_delete_list(&to_suppress);
  return result;
}

// For each promoted prototype, counts the table entries whose own body is that prototype. Exactly
// one leaves things as they are; otherwise one occurrence of it loses its required flag. If
// prototype 500 is not in the table as a body, listed is 0 and the first required entry with
// prototype 500 is set to 0.
void screen_promoted_solids() {
  std::vector<ug_solid_entry>& table = solid_table.entries;
  for (tag_t proto : ug_solid_lists.promotions) {
    int listed = 0;
    for (const ug_solid_entry& e : table) listed += e.body == proto;
    if (listed == 1) continue;
    for (ug_solid_entry& e : table)
      if (e.prototype == proto && e.required) {
        progress_debug("INFO : Body proto %d, sol tag %d (req=%d) is NOT required\n", id_of(proto),
                       id_of(e.body), listed);
        e.required = 0;
        // One entry is cleared per element of the promotions list. The build adds a prototype once
        // for each occurrence, so two occurrences of 500 give two passes, and the second finds the
        // next entry still required.
        break;
      }
  }
  if (ug_solid_lists.promotions.empty()) return;
  progress_debug("INFO : revised solid processing requirements :-\n");
  for (const ug_solid_entry& e : table)
    progress_debug("INFO : solid tag '%d', sol_occ = %d, required = %d\n", id_of(e.body),
                   id_of(e.prototype), e.required);
}

// The return value is 0 in every case, so the component tells the result: it stays 0 for a body
// that is no occurrence, an object of another type, or an exception on the way.
int ask_component_of_body_occ(tag_t body, tag_t* component) {
  *component = 0;
  progress_debug("INFO : Body tag %d ", id_of(body));
  try {
    if (UF_ASSEM_is_occurrence(body) != 1) return 0;
    int type = 0, subtype = 0;
    UF_OBJ_ask_type_and_subtype(body, &type, &subtype);
    if (type != kSolidType) return 0;
    const tag_t proto = UF_ASSEM_ask_prototype_of_occ(body);
    const tag_t owner = UF_ASSEM_ask_part_occurrence(body);
    NXOpen::Assemblies::Component comp(owner);
    const std::string name = comp.DisplayName().GetText();
    int ctype = 0, csubtype = 0;
    UF_OBJ_ask_type_and_subtype(owner, &ctype, &csubtype);
    // The instance is asked only of a part occurrence (type 63, subtype 1) and serves the log line
    // alone; otherwise 0 is printed.
    const tag_t inst =
        ctype == kPartOccType && csubtype == 1 ? UF_ASSEM_ask_inst_of_part_occ(owner) : 0;
    const int layer_option = comp.GetLayerOption();
    progress_debug(
        "     : is a Body Occurrence (occ Tag = %d) - component owner = '%s', tag %d (%d %d), "
        "inst_tag = %d, LayerOption = %d\n",
        id_of(proto), name.c_str(), id_of(owner), ctype, csubtype, id_of(inst), layer_option);
    *component = owner;
  } catch (const NXOpen::NXException& ex) {
    std::printf("ERROR : Exception thrown in 'ask_component_of_body_occ' for view tag %d Message : "
                "%s Code : %d\n",
                id_of(body), ex.Message(), ex.ErrorCode());
  } catch (...) {
    std::printf("ERROR : Unknown Exception thrown for Body Tag %d\n", id_of(body));
  }
  return 0;
}

// Returns 1 for a linked body or a promotion, 0 for neither, -1 on failure or when the body is not
// alive. The table build goes on to the extract check only after a 0. With smart on, a 1 may also
// mean that features of the body were suppressed.
int check_promoted_body(tag_t prototype, tag_t body) {
  if (UF_OBJ_ask_status(body) != kAlive) return -1;
  if (debugging())
    progress_debug("<FEAT> - PROMOTE body check - occ_tag '%d', sol_tag '%d'\n", id_of(prototype),
                   id_of(body));
  nx_list_p feats = nullptr;
  int n = 0;
  if (body_features(body, "calling UF_MODL_ask_body_feats", "calling UF_MODL_ask_list_count",
                    &feats, &n) != 0)
    return -1;
  const std::vector<tag_t> tags = list_items(feats, n);
  UF_MODL_delete_list(&feats);
  tag_t found = 0;
  // The first LINKED_BODY feature settles the matter, and the rest of the history is not read.
  for (tag_t f : tags) {
    std::string type;
    if (report_uf_error("calling UF_MODL_ask_feat_type", feature_type(f, &type)) != 0) return -1;
    if (type == "LINKED_BODY") {
      found = f;
      progress_debug("<FEAT> - linked solid '%d has LINKED_BODY tag %d\n", id_of(body), id_of(f));
      break;
    }
  }
  int promotion = 0;
  int result = 0;
  if (!found) {
    UF_OBJ_is_object_a_promotion(prototype, &promotion);
    if (promotion) {
      report_uf_error("calling UF_MODL_ask_prom_feat_of_solid",
                      UF_MODL_ask_prom_feat_of_solid(prototype, &found));
      progress_debug("<FEAT> - promoted solid '%d has PROMOTION tag %d\n", id_of(prototype),
                     id_of(found));
    }
    // Rests on the promotion flag alone, not on whether the promotion feature was obtained;
    // without that feature no record is made below.
    result = promotion ? 1 : 0;
  }
  // A linked body leaves the promotion test unmade: it is read as a promotion would be.
  if (found) result = 1;
  if (write_options.smart && found) {
    tag_t feat_body = 0;
    // The record is kept under the body NX names for the feature, which need not be the tag passed
    // in.
    if (report_uf_error("calling UF_MODL_ask_feat_body", UF_MODL_ask_feat_body(found, &feat_body)) != 0)
      return -1;
    progress_debug("<FEAT> - feat_body is %d\n", id_of(feat_body));
    // Suppressing twice must be avoided: a second run would find the features already off and note
    // them as 2, losing which ones were turned off here.
    if (promote_record(feat_body)) return 1;
    ug_promote_body* rec = append_promote_record(feat_body);
    if (!rec) return -1;
    tag_t tool = 0;
    const int s = suppress_body_features_ug(feat_body, {"PROMOTION", "LINKED_BODY"}, rec, &tool);
    // Stored before the status is tested, so the record keeps a tool body found ahead of a later
    // failure; it is 0 if none was found.
    rec->parent = tool;
    print_promote_list_when_debugging();
    if (s != 0) return -1;
  } else if (!promotion && debugging()) {
    progress_debug("<FEAT> - solid '%d' is not a promotion\n", id_of(prototype));
  }
  return result;
}

// Lists the EXTRACT_BODY features of the prototype and suppresses nothing. An unreadable feature
// list counts as no extracts and gives 0; -1 is left for a body that is not alive and for a failed
// allocation.
int check_extract_body(tag_t prototype, tag_t occurrence) {
  if (debugging())
    progress_debug("<FEAT> - EXTRACT_BODY check - occ_tag '%d', sol_tag '%d'\n", id_of(occurrence),
                   id_of(prototype));
  int body_type = 0;
  // Both conditions are needed to give up: a failed type query on a body that is still alive is
  // only reported.
  if (report_uf_error("calling UF_MODL_ask_body_type", UF_MODL_ask_body_type(prototype, &body_type)) != 0 &&
      UF_OBJ_ask_status(prototype) != kAlive) {
    progress_debug("<FEAT> - Body tag %d is not alive\n", id_of(prototype));
    return -1;
  }
  nx_list_p feats = nullptr;
  int n = 0;
  if (body_features(prototype, "Failure to get body feature list", "Failure to ask body feature count",
                    &feats, &n) != 0)
    return 0;
  std::vector<tag_t> extracts;
  const int count = get_body_type_features(feats, extracts, "EXTRACT_BODY");
  UF_MODL_delete_list(&feats);
  if (count <= 0) return 0;
  if (debugging())
    progress_debug("<FEAT> - %d EXTRACT_BODY types in sol %d\n", count, id_of(prototype));
  if (count > 1)
    progress_debug("<FEAT> - INFO -- %d EXTRACT_BODY types in sol %d\n", count, id_of(occurrence));
  if (write_options.smart) {
    for (tag_t f : extracts) {
      // Several occurrences can share one prototype, so the same feature may come by again; it is
      // listed once.
      if (extract_listed(f, prototype)) continue;
      ug_extract_body e;
      e.feature_type = "EXTRACT_BODY";
      e.extract_tag = f;
      char* name = nullptr;
      if (report_uf_error("UF_MODL_ask_feat_name for extract_body", UF_MODL_ask_feat_name(f, &name)) == 0 &&
          name)
        e.extract_name = name;
      if (name) UF_free(name);
      e.body = prototype;
      e.body_id = id_of(prototype);
      const tag_t tool = tool_body_of(f);
      // The parent id is stored negated: tool body 1234 becomes -1234. When no tool body is found
      // the field keeps its default.
      if (tool > 0) e.parent_body_id = -id_of(tool);
      try {
        ug_solid_lists.extract_bodies.push_back(std::move(e));
      } catch (const std::bad_alloc&) {
        progress_debug("<FEAT> - Error - unable to malloc Feature_extract_body_list\n");
        return -1;
      }
    }
  }
  if (debugging()) print_extract_body_list(nullptr);
  return 0;
}

// Returns the number of LINKED_BODY features, 0 when there are none or a link source cannot be
// asked, and -1 on other failures. With smart off it only logs what it finds.
int check_linked_body(tag_t prototype, tag_t body) {
  if (UF_OBJ_ask_status(body) != kAlive) return -1;
  if (debugging())
    progress_debug("<FEAT> - LINK_BODY check - occ_tag '%d', sol_tag '%d'\n", id_of(prototype),
                   id_of(body));
  int body_type = 0;
  if (report_uf_error("calling UF_MODL_ask_body_type", UF_MODL_ask_body_type(body, &body_type)) != 0)
    return -1;
  nx_list_p feats = nullptr;
  int n = 0;
  if (body_features(body, "Failure to get body feature list", "Failure to ask body feature count",
                    &feats, &n) != 0)
    return -1;
  std::vector<tag_t> links;
  const int count = get_body_type_features(feats, links, "LINKED_BODY");
  UF_MODL_delete_list(&feats);
  if (count <= 0) return 0;
  if (debugging()) progress_debug("<FEAT> - %d LINKED_BODY types in sol %d\n", count, id_of(body));
  if (count > 1)
    progress_debug("<FEAT> - Warning -- contact Corvane -- %d LINKED_BODY types in sol %d\n", count,
                   id_of(body));
  for (tag_t f : links) {
    tag_t source = 0;
    if (report_uf_error("calling UF_WAVE_ask_link_source", UF_WAVE_ask_link_source(f, 1, &source)) != 0)
      return 0;
    int broken = 0;
    UF_WAVE_is_link_broken(f, &broken);
    if (broken && debugging())
      progress_debug("<FEAT> - Warning BROKEN - - - LINK to LINKED_BODY tag %d\n", id_of(f));
    if (debugging())
      progress_debug("<FEAT> - link body src tag = %d for body %d\n", id_of(source), id_of(body));
    // The record is per body, not per link. With two links the first creates it and the second is
    // only logged, which also prevents a second suppression.
    if (!write_options.smart || promote_record(body)) continue;
    ug_promote_body* rec = append_promote_record(body);
    if (!rec) return -1;
    // The parent is the source of the WAVE link, so no tool body is taken back from the
    // suppression call, hence its null argument.
    rec->parent = source;
    if (suppress_body_features_ug(body, {"LINKED_BODY"}, rec, nullptr) != 0) {
      print_promote_list_when_debugging();
      return -1;
    }
    progress_debug("<FEAT> - BODY tag %d contains the following features: \n", id_of(body));
    // Shows only the features turned off by this call; those in state 2 were off already.
    for (size_t i = 0; i < rec->feat_tags.size(); ++i)
      if (rec->suppress_states[i] == 1)
        progress_debug("\t\t<FEAT> - feat %d, feat_tag %d, type '%s', suppressed status =%d\n",
                       static_cast<int>(i), id_of(rec->feat_tags[i]), rec->feat_types[i].c_str(),
                       rec->suppress_states[i]);
  }
  print_promote_list_when_debugging();
  return count;
}

// Replaces the table with the solids of the part and returns 0, or -1 when the space cannot be
// reserved. The count n is added to, not reset, so the caller must initialise it.
int build_ug_solid_table(tag_t part, int listed_solids, int* n) {
  const bool debug = debugging();
  // The stand-in's UF_OBJ_cycle_all walks the part's own objects only; the walk by type adds
  // the body occurrences of its assembly tree after them, as NX lists them.
  std::vector<tag_t> bodies;
  // The walk starts from tag 0 and ends when NX hands back 0 or an error. Type and subtype are
  // tested again so that only subtype 0 is kept.
  for (tag_t obj = 0; UF_OBJ_cycle_objs_in_part(part, kSolidType, &obj) == 0 && obj;) {
    int type = 0, subtype = 0;
    if (report_uf_error("ask_type_and_subtype", UF_OBJ_ask_type_and_subtype(obj, &type, &subtype)) == 0 &&
        type == kSolidType && subtype == kBodySubtype)
      bodies.push_back(obj);
  }
  const int counted = static_cast<int>(bodies.size());
  // The larger count wins: with 5 bodies walked and 8 listed, room is made for 8. The same number
  // caps the entries further down.
  const int size = std::max(counted, listed_solids);
  // Table and promotions start afresh with each build, while the promote and extract records are
  // kept; the checks look them up to avoid duplicates.
  solid_table = ug_solid_table_rec{};
  ug_solid_lists.promotions.clear();
  if (size > 0) {
    try {
      solid_table.entries.reserve(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
      return -1;
    } catch (const std::length_error&) {
      return -1;
    }
    if (debug) progress_debug("<FEAT> - %d solids\n", size);
  }
  std::vector<tag_t> objects;
  for (tag_t obj = 0; UF_OBJ_cycle_all(part, &obj) == 0 && obj;) objects.push_back(obj);
  for (tag_t b : bodies)
    if (UF_ASSEM_is_occurrence(b) == 1) objects.push_back(b);
  for (tag_t obj : objects) {
    // Counts every object visited, before any filter and even when its type cannot be asked.
    ++*n;
    int type = 0, subtype = 0;
    const int s =
        report_uf_error("ask_type_and_subtype", UF_OBJ_ask_type_and_subtype(obj, &type, &subtype));
    if (s == 0 && nx_read_options.ugdiags) {
      char name[NXK_TEXT_BUFSIZE] = "";
      int length = 0;
      get_ug_object_name(obj, name, &length);
      progress_debug("Object %d ('%s') is type %d, subtype %d\n", id_of(obj), name, type, subtype);
    }
    if (s != 0 || type != kSolidType || subtype != kBodySubtype) continue;
    // Entries past the sized table would be read by no one: the filter reads that many.
    if (static_cast<int>(solid_table.entries.size()) >= size) continue;
    nx_obj_disp_props props;
    UF_OBJ_ask_display_properties(obj, &props);
    const int layer = props.layer;
    int req_type = type;
    // The last argument turns the blank flag into a visible flag: blank status 0 passes 1, and 1
    // passes 0.
    int required = is_ug_object_required(obj, &req_type, layer, 1 - props.blank_status) != 0 ? 1 : 0;
    // Applied after the filter, so a body it accepted is still dropped when its layer is outside 1
    // to NXK_MAX_LAYER; layer 0, for example, fails.
    if (required && (layer < 1 || layer > NXK_MAX_LAYER)) {
      progress_info("INFO : solid tag %d is NOT required (invalid layer %d)\n", id_of(obj), layer);
      required = 0;
    }
    const int status = UF_OBJ_ask_status(obj);
    if (required && status != kAlive) {
      progress_info("INFO : solid tag %d has status = %d\n", id_of(obj), status);
      required = 0;
    }
    // Bodies that are not required get an entry as well, because the promotion screening counts
    // entries by body tag whatever their flag.
    ug_solid_entry e;
    e.body = obj;
    e.required = required;
    const bool occurrence = UF_ASSEM_is_occurrence(obj) == 1;
    if (occurrence) {
      // Set for occurrences only; the last loop relies on a prototype of 0 to recognise a body of
      // the part itself.
      e.prototype = UF_ASSEM_ask_prototype_of_occ(obj);
      if (debug) progress_debug("INFO: body_proto for body %d = %d\n", id_of(obj), id_of(e.prototype));
      tag_t component = 0;
      ask_component_of_body_occ(obj, &component);
      ++solid_table.occurrence_count;
      int promotion = 0;
      UF_OBJ_is_object_a_promotion(e.prototype, &promotion);
      if (promotion) {
        // Repeated prototypes are kept on purpose of the count: the screening clears at most one
        // entry for each element.
        ug_solid_lists.promotions.push_back(e.prototype);
        if (debug) {
          tag_t down = 0;
          report_uf_error("calling UF_MODL_prom_map_object_down",
                          UF_MODL_prom_map_object_down(e.prototype, &down));
          progress_debug("INFO : prom map obj down is tag %d\n", id_of(down));
        }
        progress_debug("INFO : solid tag %d body proto %d is a promotion - may not be required\n",
                       id_of(obj), id_of(e.prototype));
      }
    }
    solid_table.entries.push_back(e);
    ++solid_table.solid_count;
    if (debug)
      progress_debug("<FEAT> - solid tag '%d', iocc = %d, sol_occ = %d, required = %d\n", id_of(obj),
                     occurrence ? 1 : 0, id_of(e.prototype), e.required);
  }
  progress_debug("num_promos = %d\n", static_cast<int>(ug_solid_lists.promotions.size()));
  // Has to wait for the full table, since a prototype's own entry may come after the occurrence
  // that refers to it.
  screen_promoted_solids();
  if (write_options.smart) {
    // The required flag is not consulted, so bodies that will not be read are examined too. The
    // results of the checks do not change the table or the return value.
    for (size_t i = 0; i < solid_table.entries.size(); ++i) {
      const ug_solid_entry e = solid_table.entries[i];
      if (e.prototype != 0) {
        // Extract features are looked for only when the body is neither linked nor promoted and
        // the first check did not fail.
        if (check_promoted_body(e.prototype, e.body) == 0) check_extract_body(e.prototype, e.body);
      } else {
        check_linked_body(0, e.body);
      }
    }
  }
  return 0;
}
