/*
 * Brings an NX feature into a state in which it can be asked and fills its feat_struc record from
 * the answers. get_feature_info may swap an instance for its master: suppression, type and
 * references then come from the master, while direction, location and relatives come from the tag
 * passed in. unsuppress_previous_features works on a record whose num_parents and parent_tags are
 * already filled, and asks NX for the suppression state again after each step instead of relying
 * on status codes. The other functions are small lookups of a boolean code, a META child and the
 * first member of an instance set.
 */
#include "dbio/src/UG/RD_UG/csol/feature_summary.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dbio/src/UG/RD_UG/features/parent_strings.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_objects.h"


namespace {

bool debug_on() { return std::getenv("QVL_DEBUG") != nullptr; }
// Holds for the exact value 2, which adds the before and after state lines; debug_on() holds for
// whatever value the variable has.
bool debug2_on() {
  const char* d = std::getenv("QVL_DEBUG");
  return d && std::strcmp(d, "2") == 0;
}

// A failed query reads as not suppressed, so true means that NX answered and gave a non-zero flag.
bool is_suppressed(tag_t f) {
  int s = 0;
  return UF_MODL_ask_suppress_feature(f, &s) == 0 && s;
}

// Asks NX again for each record before index instead of printing feat[i].suppressed, so the trace
// shows the state in the part and not the state on record.
void state_lines(const feat_struc* feat, int index, const char* when) {
  for (int i = 0; i < index; ++i)
    progress_debug("<FEAT> - feat %d '%s' is %s (%s)\n", static_cast<int>(feat[i].ug_tag),
                   feat[i].fname, is_suppressed(feat[i].ug_tag) ? "suppressed" : "unsuppressed",
                   when);
}

// Copies the NX text before freeing it. A failed query gives an empty string, which matches no
// type name in a comparison.
std::string type_of(tag_t f) {
  char* t = nullptr;
  const int st = UF_MODL_ask_feat_type(f, &t);
  std::string out = st == 0 && t ? t : "";
  UF_free(t);
  return out;
}

}  // namespace

// Takes over `list` on one path: when the feature is still suppressed after the earlier features
// and the parents were handled, the list is deleted here and the caller's pointer is stale. On the
// other path the caller still owns it. A caller can tell the two apart by whether the feature was
// suppressed at that point, not by the returned status.
int unsuppress_previous_features(feat_struc* feat, int index, nx_list_p list) {
  const bool debug2 = debug2_on();
  int status = 0;
  nx_list_p earlier = nullptr;
  for (int i = 0; i < index; ++i) {
    int s = 0;
    status = UF_MODL_ask_suppress_feature(feat[i].ug_tag, &s);
    if (status == 0 && s) {
      // The list is made at the first suppressed feature, so a null `earlier` below means there is
      // nothing to unsuppress and the NX call is skipped.
      if (!earlier) UF_MODL_create_list(&earlier);
      UF_MODL_put_list_item(earlier, feat[i].ug_tag);
    }
    if (debug2)
      progress_debug("<FEAT> - feat %d '%s' is %s (before)\n", static_cast<int>(feat[i].ug_tag),
                     feat[i].fname, status == 0 && s ? "suppressed" : "unsuppressed");
  }
  if (earlier) {
    status = report_uf_error("Failure to Unsuppress Previous feat(s)", UF_MODL_unsuppress_feature(earlier));
    UF_MODL_delete_list(&earlier);
    if (debug_on())
      for (int i = 0; i < index; ++i)
        if (is_suppressed(feat[i].ug_tag))
          progress_debug("<FEAT> - feat %d '%s' is still suppressed (before)\n",
                         static_cast<int>(feat[i].ug_tag), feat[i].fname);
  }
  feat_struc& f = feat[index];
  // Runs after the earlier features are back and before the feature itself is asked, because an NX
  // feature can not be active while a parent of it is suppressed.
  status = unsuppress_parent_features(feat, f.num_parents, f.parent_tags.data());
  // Asked at this point, not at the start, since the two steps above may already have brought the
  // feature back; `list` is then left alone.
  f.suppressed = is_suppressed(f.ug_tag) ? 1 : 0;
  if (f.suppressed) {
    if (debug_on()) {
      progress_debug("\n\n");
      progress_debug("<FEAT> -  Unsuppressing previously suppressed feature (%d)\n", index);
    }
    status = report_uf_error("Failure to unsuppress feat", UF_MODL_unsuppress_feature(list));
    // The state decides, not the status of the call above: a feature that is still suppressed goes
    // to its mirror set, and that result replaces status while suppressed stays 1.
    if (is_suppressed(f.ug_tag)) {
      progress_debug("<FEAT> - ERROR - unsuppressing feature %d\n", index);
      status = unsuppress_mirror_set(f.ug_tag);
    } else {
      f.suppressed = 0;
    }
    UF_MODL_delete_list(&list);
  }
  if (debug2) state_lines(feat, index, "after");
  return status;
}

// For META the name decides and ug_boolean is ignored: fname "SUBTRACT(12)" gives 3 even when
// ug_boolean is UF_UNITE. The prefix compare lets a numbered name match, and a META name with none
// of the three prefixes leaves 0. The codes do not follow the order of the tests: subtract is 3
// and intersect is 2.
int get_feature_boolean_type(const char* ftype, const char* fname, int ug_boolean, int* code) {
  *code = 0;
  if (ftype && std::strcmp(ftype, "META") == 0) {
    const char* n = fname ? fname : "";
    if (std::strncmp(n, "UNITE", 5) == 0) *code = 1;
    else if (std::strncmp(n, "SUBTRACT", 8) == 0) *code = 3;
    else if (std::strncmp(n, "INTERSECT", 9) == 0) *code = 2;
    return 0;
  }
  if (ug_boolean == UF_UNITE) *code = 1;
  else if (ug_boolean == UF_SUBTRACT) *code = 3;
  else if (ug_boolean == UF_INTERSECT) *code = 2;
  return 0;
}

namespace {

void relative_lines(int np, const tag_t* parents, int nc, const tag_t* children) {
  progress_debug("<FEAT> -  No.of parents= %d No.of children= %d\n", np, nc);
  for (int i = 0; i < nc; ++i)
    progress_debug("<FEAT> - Child (%d) Tag %d\n", i, static_cast<int>(children[i]));
  for (int i = 0; i < np; ++i)
    progress_debug("<FEAT> - Parent (%d) Tag %d\n", i, static_cast<int>(parents[i]));
}

// The target and tool references of feature f: appended to the lists, the last of each kept.
void references_of(tag_t f, bool keep, int* target, int* tool, std::vector<tag_t>* targets,
                   std::vector<tag_t>* tools) {
  tag_t* refs = nullptr;
  char** names = nullptr;
  int n = 0;
  // NX takes an array of features, so f is passed as an array of one.
  tag_t one = f;
  if (report_uf_error("Failure to ask references_of_features",
                      UF_MODL_ask_references_of_features(&one, 1, &refs, &names, &n)))
    return;
  const bool debug = debug_on();
  if (debug) progress_debug("<FEAT> -  No of ref_parents = %d\n", n);
  for (int i = 0; i < n; ++i) {
    // A missing name becomes an empty text, so the trace and the classification below have a
    // string to work on.
    const char* name = names && names[i] ? names[i] : "";
    if (debug) progress_debug("<FEAT> -   parent[%d] = %d, name '%s'\n", i, static_cast<int>(refs[i]), name);
    // With keep false the references are traced and nothing is stored; get_feature_info uses this
    // to show an instance's own references without mixing them with the master's.
    if (!keep) continue;
    const int kind = classify_parent_string(name);
    // For references 10, 11, 12 of kinds 2, 1, 2 the result is targets {10, 12} with *target 12,
    // and tools {11} with *tool 11. Other kinds are passed over.
    if (kind == 2) {
      *target = static_cast<int>(refs[i]);
      targets->push_back(refs[i]);
    } else if (kind == 1) {
      *tool = static_cast<int>(refs[i]);
      tools->push_back(refs[i]);
    }
  }
  UF_free(refs);
  UF_free_string_array(n, names);
}

}  // namespace

// Reads ftype, ftype_id, fname and ug_boolean from the record, so these must be set before the
// call. target_ref and tool_ref must hold -1 if they are to be filled here.
int get_feature_info(tag_t* tag, int index, feat_struc* feat, int next_gco_id, double dir_x[3],
                     double dir_y[3], double location[3], int* boolean_code) {
  feat_struc& rec = feat[index];
  const bool debug = debug_on();
  // Kept apart because *tag may be changed just below; the frame and the relatives are asked with
  // this tag.
  const tag_t own = *tag;
  tag_t master = own;
  if (std::strcmp(rec.ftype, "INSTANCE") == 0 && replace_first_instance_by_master(tag, feat, index) == 1)
    master = *tag;
  // 0 is active and 2 is found suppressed. A 2 is turned into the result of
  // unsuppress_suppressed_relatives before it is stored, so the record does not receive the 2.
  int local = 0;
  int s = 0;
  const int sst = UF_MODL_ask_suppress_feature(master, &s);
  // When the query fails, local stays 0: the feature is handled as active and no unsuppress is
  // tried.
  if (sst) {
    report_uf_error("Failure to ask body feature suppressed", sst);
  } else if (s) {
    if (debug) progress_debug("<FEAT> - feature %d is suppressed\n", static_cast<int>(master));
    local = 2;
  } else {
    rec.suppressed = 0;
    if (debug) {
      progress_debug("<FEAT> - feature %d is NOT suppressed\n", static_cast<int>(master));
      progress_debug("<FEAT> - feat[%d].suppressed = %d\n", index, rec.suppressed);
    }
  }
  char* type = nullptr;
  report_uf_error("Failure to ask feature type", UF_MODL_ask_feat_type(master, &type));
  if (debug) {
    progress_debug("\n");
    progress_debug("<FEAT> -Feature %d  Tag = %d Type = %s Name = %s Boolean = %d Suppressed = %d\n",
                   index, static_cast<int>(master), type ? type : "", rec.fname, rec.ug_boolean, local);
    progress_debug("<FEAT> --------------------------------------------------------------------\n");
  }
  get_feature_boolean_type(type ? type : "", rec.fname, rec.ug_boolean, boolean_code);
  UF_free(type);

  int st = UF_MODL_ask_feat_direction(own, dir_x, dir_y);
  // Having no direction, or no location further down, is an ordinary answer for some features, so
  // these two codes are not reported as failures.
  if (st && st != NXK_ERR_FEAT_NO_DIRECTION) report_uf_error("calling UF_MODL_ask_feat_direction", st);
  if (st == 0 && debug) {
    progress_debug("<FEAT> -  Feature direction vectors : X %f %f %f\n", dir_x[0], dir_x[1], dir_x[2]);
    progress_debug("<FEAT> -  Feature direction vectors : Y %f %f %f\n", dir_y[0], dir_y[1], dir_y[2]);
  }
  st = UF_MODL_ask_feat_location(own, location);
  if (st && st != NXK_ERR_FEAT_NO_LOCATION) report_uf_error("calling UF_MODL_ask_feat_location", st);
  if (debug) {
    if (st == 0)
      progress_debug("<FEAT> -  Feature location : X: %f Y: %f Z: %f\n", location[0], location[1],
                     location[2]);
    progress_debug("\n");
  }

  int np = 0, nc = 0;
  tag_t *parents = nullptr, *children = nullptr;
  // Zero counts make the loops and the assigns below work on empty ranges after a failure.
  if (UF_MODL_ask_feat_relatives(own, &np, &parents, &nc, &children)) np = nc = 0;
  if (debug) progress_debug("<FEAT> -  No.of parents= %d No.of children= %d\n", np, nc);
  for (int i = 0; i < nc; ++i) {
    if (debug) progress_debug("<FEAT> - Child (%d) Tag %d\n", i, static_cast<int>(children[i]));
    // Called for every child, traced or not, so this loop must stay even if the trace lines go.
    add_mirror_set(children[i]);
  }
  if (debug)
    for (int i = 0; i < np; ++i)
      progress_debug("<FEAT> - Parent (%d) Tag %d\n", i, static_cast<int>(parents[i]));
  if (master != own && debug) {
    int mp = 0, mc = 0;
    tag_t *mparents = nullptr, *mchildren = nullptr;
    if (UF_MODL_ask_feat_relatives(master, &mp, &mparents, &mc, &mchildren) == 0) {
      progress_debug("<FEAT> - Master Tag %d\n", static_cast<int>(master));
      relative_lines(mp, mparents, mc, mchildren);
    }
    UF_free(mparents);
    UF_free(mchildren);
  }
  // Needs the parents array, so it must come before the UF_free below. It also comes before
  // references_of, so that the master is asked for its references once it is active again, if that
  // succeeded.
  if (local != 0) local = unsuppress_suppressed_relatives(master, np, parents);

  int target = 0, tool = 0;
  std::vector<tag_t> targets, tools;
  // Features of other classes keep target and tool 0 and both reference lists empty.
  if (rec.ftype_id == FEAT_PRIM || rec.ftype_id == FEAT_BOOL) {
    references_of(master, true, &target, &tool, &targets, &tools);
    if (master != own && debug) references_of(own, false, &target, &tool, &targets, &tools);
  }

  // The arrays are copied into the record's own vectors, after which the NX memory can be freed.
  rec.parent_tags.assign(parents, parents + np);
  rec.child_tags.assign(children, children + nc);
  UF_free(parents);
  UF_free(children);
  rec.ug_tag = master;
  rec.gco_id = next_gco_id;
  rec.work_id = -1;
  rec.num_parents = np;
  rec.num_childs = nc;
  rec.hist_proc_no = 1;
  // -1 marks a reference not yet set; a value from an earlier step is kept. When no reference was
  // found the -1 becomes 0, so -1 does not remain after this call.
  if (rec.target_ref == -1) rec.target_ref = target;
  if (rec.tool_ref == -1) rec.tool_ref = tool;
  rec.target_ref_feats = std::move(targets);
  // Counted from the record's vector, because the local one has just been moved from.
  rec.num_target_ref_feats = static_cast<int>(rec.target_ref_feats.size());
  rec.tool_ref_feats = std::move(tools);
  rec.num_tool_ref_feats = static_cast<int>(rec.tool_ref_feats.size());
  rec.suppressed = local;
  return 0;
}

// Takes the first META child in the order NX lists them. A failure to get the relatives is
// reported and also gives 0, so 0 does not prove that there is no such child.
int find_meta_child_feature(tag_t feature, tag_t* child) {
  *child = 0;
  int np = 0, nc = 0;
  tag_t *parents = nullptr, *children = nullptr;
  if (report_uf_error("UF_MODL_ask_feat_relatives",
                      UF_MODL_ask_feat_relatives(feature, &np, &parents, &nc, &children)))
    return 0;
  int found = 0;
  for (int i = 0; i < nc && !found; ++i)
    if (type_of(children[i]) == "META") {
      *child = children[i];
      found = 1;
    }
  UF_free(parents);
  UF_free(children);
  return found;
}

// Goes from the feature to its instance set, from the set to the list of its members, and takes
// item 0 of that list.
int get_first_instance_tag(tag_t feature, tag_t* first) {
  *first = 0;
  tag_t set = 0;
  if (report_uf_error("Error calling UF_MODL_ask_instance_iset", UF_MODL_ask_instance_iset(feature, &set)))
    return 1;
  nx_list_p list = nullptr;
  if (report_uf_error("Error calling UF_MODL_ask_instance", UF_MODL_ask_instance(set, &list)))
    return 1;
  int count = 0;
  int result = 0;
  // The count itself serves the trace, but failing to get it makes the result 1, and item 0 is
  // asked all the same.
  if (report_uf_error("Error calling UF_MODL_ask_list_count", UF_MODL_ask_list_count(list, &count))) {
    result = 1;
  } else if (debug_on()) {
    progress_debug("\n\n");
    progress_debug("<FEAT> - %d items in instance list\n", count);
  }
  if (report_uf_error("Error calling UF_MODL_ask_list_item", UF_MODL_ask_list_item(list, 0, first)))
    result = 1;
  UF_MODL_delete_list(&list);
  return result;
}
