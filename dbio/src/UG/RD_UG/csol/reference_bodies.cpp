/*
 * Suppresses a body's features in NX, brings them back in list order and, at each boolean, reads
 * which primitives its tool and target bodies hold at that moment. get_reference_body_lists drives
 * this and hands the booleans to body_reference_list and find_primbool_target. The suppressed
 * field of the records is the shared state: 1 marks an entry still to be brought back, 0 one that
 * is active or already dealt with. When NX refuses to restore a feature,
 * unsuppress_suppressed_relatives works on its parents and their children, then tries again. The
 * remaining functions give feature readers single suppression steps on the same records.
 */
#include "dbio/src/UG/RD_UG/csol/reference_bodies.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/boolean_history.h"
#include "dbio/src/UG/RD_UG/csol/feature_classes.h"
#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "dbio/src/UG/RD_UG/csol/mirror_sets.h"
#include "dbio/src/UG/RD_UG/csol/prim_target.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"

namespace {

bool debug_on() { return std::getenv("QVL_DEBUG") != nullptr; }

// A failed query counts as not suppressed, so the callers here treat such a feature as active.
int is_suppressed(tag_t f) {
  int s = 0;
  return UF_MODL_ask_suppress_feature(f, &s) == 0 && s ? 1 : 0;
}

// Copies the NX string and frees it, so the caller has nothing to release; a failed query is
// reported under label and gives an empty name.
std::string name_of(tag_t f, const char* label) {
  char* n = nullptr;
  const int st = report_uf_error(label, UF_MODL_ask_feat_name(f, &n));
  std::string out = st == 0 && n ? n : "";
  UF_free(n);
  return out;
}

// A type that cannot be read comes back empty and without a report; it is then taken neither for
// an _ISET nor for an INSTANCE.
std::string type_of(tag_t f) {
  char* t = nullptr;
  const int st = UF_MODL_ask_feat_type(f, &t);
  std::string out = st == 0 && t ? t : "";
  UF_free(t);
  return out;
}

int list_count(nx_list_p l) {
  int n = 0;
  if (l) UF_MODL_ask_list_count(l, &n);
  return n;
}

// Unsuppresses one feature on its own.
int unsuppress_one(tag_t f, const char* label) {
  // NX takes features through a list, so a list of one is built and freed here. The result is the
  // status of the call, not the state the feature ends up in.
  nx_list_p l = nullptr;
  UF_MODL_create_list(&l);
  UF_MODL_put_list_item(l, f);
  const int st = report_uf_error(label, UF_MODL_unsuppress_feature(l));
  UF_MODL_delete_list(&l);
  return st;
}

// The primitives of the NX body `ref` that stand before feat[s]: the reference list of the
// tool (ug_tags) or the target (working tags).
void body_reference_list(feat_struc* feat, int n, int s, int ref, bool tool, const std::vector<tag_t>& work) {
  const char* what = tool ? "tool" : "target";
  progress_debug("<FEAT> -   processing %s parent ref %d\n", what, ref);
  if (tool) progress_debug("<FEAT> -   ALIVE = %d\n", UF_OBJ_ask_status(static_cast<tag_t>(ref)));
  int type = 0, subtype = 0;
  // Only a solid body is read; a reference that is a feature tag, or that NX cannot identify,
  // leaves the record as it was.
  if (UF_OBJ_ask_type_and_subtype(static_cast<tag_t>(ref), &type, &subtype) || type != UF_solid_type ||
      subtype != UF_solid_body_subtype)
    return;
  nx_list_p feats = nullptr;
  if (report_uf_error("UF_MODL_ask_body_feats", UF_MODL_ask_body_feats(static_cast<tag_t>(ref), &feats))) return;
  const int total = list_count(feats);
  if (tool) progress_debug("<FEAT> -   Initial body feature count for %d = %d\n", ref, total);
  else progress_debug("<FEAT> -       Initial body feature count for %d = %d\n", ref, total);
  // Both hold indices into feat, not tags: taken has every matched feature, for the log, and prims
  // the subset that goes into the reference list.
  std::vector<int> taken, prims;
  for (int k = 0; k < total; ++k) {
    tag_t f = 0;
    if (UF_MODL_ask_list_item(feats, k, &f)) break;
    // NX features are tied to records by name. An unknown name ends the walk instead of being
    // skipped, and what was collected before it is still used.
    const std::string name = name_of(f, "Failure to ask feature name");
    const int idx = get_name_index(name.c_str(), feat, n);
    if (idx < 0) {
      progress_debug("<FEAT> -    Unable to get_name_index for '%s'\n", name.c_str());
      break;
    }
    // The walk stops at the first feature that is not before s. With s = 5 and body features at
    // indices 0, 2, 4, 5, 7, taken becomes 0, 2, 4.
    if (idx >= s) break;
    taken.push_back(idx);
    if (feat[idx].ftype_id == FEAT_PRIM) {
      prims.push_back(idx);
      progress_debug("<FEAT> -   adding name (%s) at indx=%d, work_id = %d\n", name.c_str(), idx, feat[idx].work_id);
    }
  }
  UF_MODL_delete_list(&feats);
  feat_struc& cur = feat[s];
  // With no primitive found, a reference list from earlier stays in place and is not emptied.
  if (!prims.empty()) {
    std::vector<tag_t>& list = tool ? cur.tool_ref_feats : cur.target_ref_feats;
    list.clear();
    for (int k : prims) list.push_back(tool ? feat[k].ug_tag : work[static_cast<size_t>(k)]);
    (tool ? cur.num_tool_ref_feats : cur.num_target_ref_feats) = static_cast<int>(list.size());
    if (tool) progress_debug("<FEAT> -      Tool feature body list tags are \n");
    else progress_debug("<FEAT> -      Target feature body list tags are \n");
    std::string line;
    for (size_t k = 0; k < taken.size(); ++k) {
      const feat_struc& f = feat[taken[k]];
      char item[FEAT_NAME_BUFSIZE + 40];
      if (f.ftype_id == FEAT_PRIM)
        std::snprintf(item, sizeof item, "%d(%s) ", static_cast<int>(f.ug_tag), f.fname);
      else
        std::snprintf(item, sizeof item, "<indx=%d(%s)> ", taken[k], f.fname);
      line += item;
      // Four items to a log line: six features give a line of four and a line of two.
      if (k % 4 == 3 || k + 1 == taken.size()) {
        progress_debug("%s\n", line.c_str());
        line.clear();
      }
    }
  }
  if (tool) progress_debug("<FEAT> -   Final Tool body feature count for %d = %d\n", ref, static_cast<int>(prims.size()));
  else progress_debug("<FEAT> -   Final Target body feature count for %d = %d\n", ref, static_cast<int>(prims.size()));
  // With exactly one primitive the body can be tied to it; with two or more the owner would be
  // ambiguous. find_primbool_target prefers this work_id when it later picks the primitive as a
  // target.
  if (prims.size() == 1 && feat[prims[0]].work_id == 0) {
    feat[prims[0]].work_id = ref;
    progress_debug("<FEAT> - work_id (%d) assigned to feat[%d]\n", ref, prims[0]);
  }
}

// Asks check_for_previous_prim_target, then find_last_history_feat, then, with a warning on
// screen, find_previous_prim. A negative index passes the question on to the next one; if all
// three give one, target_ref stays as it was.
void find_primbool_target(feat_struc* feat, int n, int s, const std::vector<tag_t>& work) {
  feat_struc& cur = feat[s];
  progress_debug("<FEAT> - check prim_feats before pos '%d\n", s);
  dump_feat_struc(feat, n);
  int t = check_for_previous_prim_target(feat, s, n);
  if (t < 0) t = find_last_history_feat(feat, s);
  if (t >= 0) {
    // The sign tells two kinds of reference apart: a positive value is the target's work_id, a
    // negative one a feature tag for a target that has no work_id yet, so tag 5120 is stored as
    // -5120. Body lookups are made for positive values only.
    cur.target_ref = feat[t].work_id >= 1 ? feat[t].work_id : -static_cast<int>(work[static_cast<size_t>(t)]);
    return;
  }
  t = find_previous_prim(feat, s);
  if (t < 0) {
    progress_debug("<FEAT> - Error - target_ref = 0, and unable to determine\n");
    return;
  }
  screen_message("<FEAT> - Warning - Unable to determine target for Primitive '%s' booleaned at create time,\n"
                 "                     assuming last operation '%s'\n",
                 cur.fname, feat[t].fname);
  progress_debug("<FEAT> -   Primitive '%s' target_ref = 0, assuming target '%s'\n", cur.fname, feat[t].fname);
  cur.target_ref = feat[t].work_id >= 1 ? feat[t].work_id : -static_cast<int>(feat[t].ug_tag);
}

void list_states(nx_list_p l) {
  for (int i = 0; i < list_count(l); ++i) {
    tag_t f = 0;
    UF_MODL_ask_list_item(l, i, &f);
    progress_debug("<FEAT> - list item %d = Tag %d\n", i, static_cast<int>(f));
    progress_debug("<FEAT> - feature (%d) suppress flag = %d\n", static_cast<int>(f), is_suppressed(f));
  }
}

}  // namespace

// The outputs are cleared before any test, so each return of 0 leaves them null or zero. The
// record's relatives are written only after both NX queries have succeeded, and an empty parent or
// child set leaves the earlier one in place.
int get_first_instance_refs(int, feat_struc* feat, int index, tag_t* feature, tag_t** refs, char*** names,
                            int* n_refs) {
  if (feature) *feature = 0;
  if (refs) *refs = nullptr;
  if (names) *names = nullptr;
  if (n_refs) *n_refs = 0;
  feat_struc& rec = feat[index];
  const tag_t t = static_cast<tag_t>(rec.tool_ref);
  int type = 0, subtype = 0;
  if (rec.tool_ref <= 0 || UF_OBJ_ask_type_and_subtype(t, &type, &subtype) || type != UF_feature_type) return 0;
  tag_t one = t;
  tag_t* r = nullptr;
  char** nm = nullptr;
  int nr = 0;
  if (report_uf_error("UF_MODL_ask_references_of_features", UF_MODL_ask_references_of_features(&one, 1, &r, &nm, &nr)))
    return 0;
  int np = 0, nc = 0;
  tag_t *parents = nullptr, *children = nullptr;
  if (report_uf_error("UF_MODL_ask_feat_relatives", UF_MODL_ask_feat_relatives(t, &np, &parents, &nc, &children))) {
    // Nothing has been handed out yet, so the results of the first query must be freed here.
    UF_free(r);
    UF_free_string_array(nr, nm);
    return 0;
  }
  if (np > 0) {
    rec.parent_tags.assign(parents, parents + np);
    rec.num_parents = np;
  }
  if (nc > 0) {
    rec.child_tags.assign(children, children + nc);
    rec.num_childs = nc;
  }
  UF_free(parents);
  UF_free(children);
  if (feature) *feature = t;
  // The caller owns the arrays it asked for and the others are freed here, which lets callers that
  // need just the tag pass null for the rest.
  if (refs) *refs = r;
  else UF_free(r);
  if (names) *names = nm;
  else UF_free_string_array(nr, nm);
  if (n_refs) *n_refs = nr;
  return 1;
}

// Works in three stages: suppress the features, walk the list so that the entries before s are
// active when entry s is read, then restore the last entry and whatever is still down. Later steps
// overwrite status, so an early refusal can still end in a return of 0.
int get_reference_body_lists(feat_struc* feat, int n, int) {
  int status = 0;
  // The tag through which each entry is suppressed and restored: its own ug_tag, unless the entry
  // turns out to stand for another feature. The count is clamped because a negative one would
  // convert to a huge size.
  std::vector<tag_t> work(static_cast<size_t>(n > 0 ? n : 0));
  for (int i = 0; i < n; ++i) work[static_cast<size_t>(i)] = feat[i].ug_tag;
  bool linked = false;
  // One PROMOTION or LINKED_BODY anywhere turns the suppression stage off for the whole list; the
  // walk then restores only entries that came in with suppressed at 1.
  for (int i = 0; i < n; ++i)
    if (std::strcmp(feat[i].ftype, "PROMOTION") == 0 || std::strcmp(feat[i].ftype, "LINKED_BODY") == 0) linked = true;

  std::vector<tag_t> put;  // what this routine suppressed: active again at its end
  if (n > 1 && !linked) {
    nx_list_p list = nullptr;
    UF_MODL_create_list(&list);
    for (int i = 0; i < n; ++i) {
      tag_t inst = 0;
      if (get_first_instance_refs(0, feat, i, &inst, nullptr, nullptr, nullptr) == 1) {
        progress_debug("<FEAT> - feature tag id %d is a master instance, using %d instead\n",
                       static_cast<int>(feat[i].ug_tag), static_cast<int>(inst));
        work[static_cast<size_t>(i)] = inst;
      }
      const tag_t w = work[static_cast<size_t>(i)];
      if (is_suppressed(w)) {
        progress_debug("<FEAT> - feature tag id %d already suppressed\n", static_cast<int>(w));
      } else {
        progress_debug("<FEAT> - suppressing feature tag id %d\n", static_cast<int>(w));
        UF_MODL_put_list_item(list, w);
        // Only features found active are remembered, so the closing step cannot bring back one
        // that was already suppressed before this call.
        put.push_back(w);
      }
      // A 2 is kept, and the walk below passes over that entry because it looks for 1.
      if (feat[i].suppressed == 0) feat[i].suppressed = 1;
    }
    if (list_count(list) > 0) {
      status = report_uf_error("Failure to suppress feature list", UF_MODL_suppress_feature(list));
      if (status) {
        progress_debug("<FEAT> - ERROR - suppressing features in 'get_reference_body_lists'\n");
        tag_t first = 0;
        UF_MODL_ask_list_item(list, 0, &first);
        // There is one retry, without the first item: after a refused list of six, five are tried.
        // A list of one becomes empty and its feature stays active.
        UF_MODL_delete_list_item(&list, first);
        progress_debug("<FEAT> - feature tag id %d removed from suppress list\n", static_cast<int>(first));
        if (list_count(list) > 0) {
          status = report_uf_error("Failure to suppress feature list", UF_MODL_suppress_feature(list));
          if (status) progress_debug("<FEAT> - ERROR - Suppressing features in 'get_reference_body_lists'\n");
        }
      }
    }
    // After a refusal the flags may claim more than NX did. Entries that NX shows as active go
    // back to 0, so the walk has nothing to restore for them.
    for (int i = 0; i < n; ++i)
      if (feat[i].suppressed == 1 && !is_suppressed(work[static_cast<size_t>(i)])) feat[i].suppressed = 0;
    UF_MODL_delete_list(&list);
  }

  progress_debug("<FEAT> - Processing reference_body_lists for %d features\n", n);
  for (int s = 0; s < n; ++s) {
    if (n > 1) {
      nx_list_p list = nullptr;
      UF_MODL_create_list(&list);
      // After a full suppression each round restores one more entry: s = 1 brings back entry 0, s
      // = 2 entry 1, s = 3 entry 2. Entry s itself is still down while it is read, so its bodies
      // show the state just before it.
      for (int p = 0; p < s; ++p) {
        const tag_t w = work[static_cast<size_t>(p)];
        if (feat[p].suppressed == 1) {
          if (is_suppressed(w)) {
            progress_debug("<FEAT> - unsuppressing feature tag id %d (%s)\n", static_cast<int>(w), feat[p].fname);
            UF_MODL_put_list_item(list, w);
          }
          // Cleared before the call below and whatever its result, so later rounds do not list
          // this entry again; if it stays down, the closing step picks it up.
          feat[p].suppressed = 0;
        }
        if (list_count(list) < 1) continue;
        status = report_uf_error("Failure to UNsuppress feature list", UF_MODL_unsuppress_feature(list));
        if (!status) continue;
        progress_debug("<FEAT> - ERROR - unsuppressing Features to feat %d\n", s);
        progress_debug("<FEAT> -         - No in unsuppress list = %d\n", list_count(list));
        list_states(list);
        tag_t last = 0;
        UF_MODL_ask_list_item(list, list_count(list) - 1, &last);
        // An error alone does not start the repair; the feature must also still be down. The
        // result of the repair is not kept, so status holds the refusal until a later step
        // replaces it.
        if (is_suppressed(last))
          unsuppress_suppressed_relatives(w, feat[p].num_parents, feat[p].parent_tags.data());
      }
      UF_MODL_delete_list(&list);
    }
    feat_struc& cur = feat[s];
    if (cur.ftype_id != FEAT_BOOL && cur.ftype_id != FEAT_PRIMBOOL) continue;
    progress_debug("<FEAT> - <DIAGS> - processing feat %d (%s)\n", s, cur.fname);
    // A reference of zero or less names no body and is not looked up. A target that
    // find_primbool_target supplies is stored after these lookups, so its primitives are not
    // listed in this round.
    if (cur.tool_ref > 0) body_reference_list(feat, n, s, cur.tool_ref, true, work);
    if (cur.target_ref > 0) body_reference_list(feat, n, s, cur.target_ref, false, work);
    if (cur.ftype_id == FEAT_PRIMBOOL && cur.target_ref <= 0) find_primbool_target(feat, n, s, work);
  }

  // The walk restores only entries before s and so gets no further than n - 2; the last entry
  // needs its own step.
  if (n > 0 && feat[n - 1].suppressed == 1) {
    const tag_t w = work[static_cast<size_t>(n - 1)];
    if (is_suppressed(w)) {
      progress_debug("<FEAT> - unsuppressing feature tag id %d (%s)\n", static_cast<int>(w), feat[n - 1].fname);
      status = unsuppress_one(w, "Failure to UNsuppress last feature ");
      if (status) progress_debug("<FEAT> - ERROR - unsuppressing last features \n");
    }
    feat[n - 1].suppressed = 0;
  }
  // A refusal nothing repaired must not leave the part changed: whatever was suppressed here
  // and is still suppressed comes back in one call.
  nx_list_p left = nullptr;
  for (tag_t w : put)
    if (is_suppressed(w)) {
      if (!left) UF_MODL_create_list(&left);
      UF_MODL_put_list_item(left, w);
    }
  if (left) {
    progress_debug("<FEAT> - %d features still suppressed after the reference body lists\n", list_count(left));
    const int st = report_uf_error("Failure to restore feature suppression", UF_MODL_unsuppress_feature(left));
    // Only a failure replaces status, so a successful restore does not wipe out an earlier error.
    if (st) status = st;
    UF_MODL_delete_list(&left);
  }
  return status;
}

// The tag goes on *list even when the feature is already down or NX refuses, so the caller has a
// list to delete in those cases too.
int suppress_feature_for_read(feat_struc* feat, int index, nx_list_p* list) {
  const bool debug = debug_on();
  if (debug)
    for (int i = 0; i < index; ++i)
      if (is_suppressed(feat[i].ug_tag))
        progress_debug("<FEAT> - feat %d '%s' is suppressed (before)\n", static_cast<int>(feat[i].ug_tag), feat[i].fname);
  feat_struc& rec = feat[index];
  tag_t tag = rec.ug_tag, inst = 0;
  if (get_first_instance_refs(0, feat, index, &inst, nullptr, nullptr, nullptr) == 1) tag = inst;
  *list = nullptr;
  int status = report_uf_error("Failure 1 to create feature list", UF_MODL_create_list(list));
  UF_MODL_put_list_item(*list, tag);
  if (is_suppressed(tag)) {
    rec.suppressed = 1;
    progress_debug("<FEAT> -   feature %d is already suppressed\n", index);
  }
  // The flag was set to 1 just above if NX showed the feature down, so the call is made only for
  // an active feature whose flag is 0.
  if (rec.suppressed == 0) {
    progress_debug("<FEAT> -  Suppressing previously unsuppressed feature (%d)\n", index);
    status = report_uf_error("Failure to suppress feature list", UF_MODL_suppress_feature(*list));
    // Success is judged by asking NX again, not by status. If the feature is still active the flag
    // stays 0, which tells the caller not to unsuppress it, and the status of
    // suppress_mirror_set_parents is returned.
    if (is_suppressed(tag)) {
      rec.suppressed = 1;
    } else {
      progress_debug("<FEAT> - ERROR - suppressing feature %d\n", index);
      status = suppress_mirror_set_parents(tag);
    }
  }
  if (debug)
    for (int i = 0; i < index; ++i)
      if (is_suppressed(feat[i].ug_tag))
        progress_debug("<FEAT> - feat %d '%s' is suppressed (after)\n", static_cast<int>(feat[i].ug_tag), feat[i].fname);
  return status;
}

// Gathers the suppressed parents first and restores them in one call. A null array or a count of
// zero returns 0 and leaves the part alone.
int unsuppress_parent_features(feat_struc*, int n_parents, const tag_t* parents) {
  const bool debug = debug_on();
  nx_list_p list = nullptr;
  int status = 0;
  for (int i = 0; i < n_parents && parents; ++i) {
    int s = 0;
    const int st = UF_MODL_ask_suppress_feature(parents[i], &s);
    if (st) {
      // A parent that cannot be queried is left out and the others go on. Its error is returned
      // only if no parent had to be restored, since the list call below sets status anew.
      status = report_uf_error("UF_MODL_ask_suppress_feature", st);
      continue;
    }
    if (debug) {
      const std::string name = name_of(parents[i], "Failure to ask feature name");
      progress_debug("<FEAT> - parent feature %d (%s) \n", static_cast<int>(parents[i]), name.c_str());
      progress_debug("%s", s ? "is suppressed\n" : "is NOT suppressed\n");
    }
    if (!s) continue;
    if (!list) UF_MODL_create_list(&list);
    UF_MODL_put_list_item(list, parents[i]);
    if (debug) progress_debug("<FEAT> - parent tag %d added to list\n", static_cast<int>(parents[i]));
  }
  if (list) {
    status = report_uf_error("Failure to unsuppress feature list", UF_MODL_unsuppress_feature(list));
    if (status == 0 && debug) progress_debug("<FEAT> - parent tag(s) successfully unsuppressed\n");
    UF_MODL_delete_list(&list);
  }
  return status;
}

namespace {

// Children of a feature, empty when NX cannot give them (reported under `label`).
std::vector<tag_t> children_of(tag_t f, const char* label) {
  int np = 0, nc = 0;
  tag_t *parents = nullptr, *children = nullptr;
  std::vector<tag_t> out;
  if (report_uf_error(label, UF_MODL_ask_feat_relatives(f, &np, &parents, &nc, &children)) == 0)
    out.assign(children, children + nc);
  UF_free(parents);
  UF_free(children);
  return out;
}

// Unsuppresses every feature of `body` that NX reports suppressed, in one call: 1 on success.
int unsuppress_body_features(tag_t body) {
  nx_list_p feats = nullptr;
  if (report_uf_error("UF_MODL_ask_body_feats", UF_MODL_ask_body_feats(body, &feats))) return 0;
  nx_list_p list = nullptr;
  for (int k = 0; k < list_count(feats); ++k) {
    tag_t f = 0;
    UF_MODL_ask_list_item(feats, k, &f);
    int s = 0;
    if (report_uf_error("Failure to ask suppress", UF_MODL_ask_suppress_feature(f, &s)) || !s) continue;
    progress_debug("<FEAT> - unsuppressing feature tag %d ('%s')\n", static_cast<int>(f),
                   name_of(f, "Failure to ask feature name").c_str());
    if (!list) UF_MODL_create_list(&list);
    UF_MODL_put_list_item(list, f);
  }
  UF_MODL_delete_list(&feats);
  // Nothing suppressed also gives 0: the caller adds this result to its count of repairs, and an
  // unchanged body is no reason for another attempt.
  if (!list) return 0;
  const int st = report_uf_error("Failure to unsuppress feature list", UF_MODL_unsuppress_feature(list));
  UF_MODL_delete_list(&list);
  return st == 0 ? 1 : 0;
}

}  // namespace

// Returns 0 only when the final attempt on the feature itself succeeds. For each parent it
// restores the features of the parent's body when that is a different one, then the parent, then
// selected children of that parent.
int unsuppress_suppressed_relatives(tag_t feature, int n_parents, const tag_t* parents) {
  tag_t body = 0;
  UF_MODL_ask_feat_body(feature, &body);
  progress_debug("<FEAT> -  feature %d belongs to body %d\n", static_cast<int>(feature), static_cast<int>(body));
  const std::string fname = name_of(feature, "Failure to ask feature name");
  const int seq = get_feature_seq_no(fname.c_str());
  progress_debug("<FEAT> - feature name '%s' seq_no = %d\n", fname.c_str(), seq);
  if (seq < 0) progress_debug("<FEAT> - Error processing suppressed relatives\n");
  // A null array or a count of zero or less gives an empty list; no repair is then made and the
  // result is 1.
  const std::vector<tag_t> own_parents(parents, parents + (parents && n_parents > 0 ? n_parents : 0));
  int repairs = 0;
  for (tag_t p : own_parents) {
    const std::string pname = name_of(p, "Failure to ask feature name");
    tag_t pbody = 0;
    report_uf_error("UF_MODL_ask_feat_body", UF_MODL_ask_feat_body(p, &pbody));
    int type = 0, subtype = 0;
    if (pbody) UF_OBJ_ask_type_and_subtype(pbody, &type, &subtype);
    progress_debug("<FEAT> - parent feature (tag %d) name '%s' ", static_cast<int>(p), pname.c_str());
    progress_debug("<FEAT> -  belongs to body %d (type %d, stype %d)\n", static_cast<int>(pbody), type, subtype);
    if (pbody != body) {
      progress_debug("<FEAT> - checking feature status in other body\n");
      repairs += unsuppress_body_features(pbody);
    }
    // Asked only now because restoring the other body may already have brought this parent back.
    // An active parent ends its turn here and its children are not looked at.
    if (!is_suppressed(p)) {
      progress_debug("is NOT suppressed\n");
      continue;
    }
    progress_debug("is suppressed\n");
    if (unsuppress_one(p, "Failure to unsuppress feature list") == 0) {
      progress_debug("<FEAT> - parent tag %d successfully unsuppressed\n", static_cast<int>(p));
      ++repairs;
    }
    // The children are gone through even when the parent's own restore failed.
    for (tag_t c : children_of(p, "asking children of feature")) {
      const std::string cname = name_of(c, "Failure to ask feature name");
      const int cseq = get_feature_seq_no(cname.c_str());
      if (cseq < 0) progress_debug("<FEAT> - Error processing suppressed child relatives\n");
      const std::string ctype = type_of(c);
      progress_debug("<FEAT> - child feature tag %d name '%s' type '%s' seq_no = %d\n", static_cast<int>(c),
                     cname.c_str(), ctype.c_str(), cseq);
      // A child that is also a parent of the feature gets its own turn in the outer loop.
      if (std::find(own_parents.begin(), own_parents.end(), c) != own_parents.end()) continue;
      // Sequence numbers decide what belongs before the feature. For a feature at 12, a child at 9
      // is restored on its own, while one at 12 or 15 stays down unless its type contains _ISET.
      if (cseq < seq) {
        if (is_suppressed(c) && unsuppress_one(c, "Failure to unsuppress feature list") == 0)
          progress_debug("<FEAT> - child tag %d successfully unsuppressed\n", static_cast<int>(c));
      } else if (ctype.find("_ISET") != std::string::npos && is_suppressed(c)) {
        nx_list_p list = nullptr;
        UF_MODL_create_list(&list);
        UF_MODL_put_list_item(list, c);
        // Suppressed dependents share the list with their set so that NX restores them in the same
        // call; INSTANCE features are left out.
        for (tag_t g : children_of(c, "asking children of ISET feature"))
          if (is_suppressed(g) && type_of(g) != "INSTANCE") UF_MODL_put_list_item(list, g);
        if (report_uf_error("Failure to unsuppress feature list", UF_MODL_unsuppress_feature(list)) == 0)
          progress_debug("<FEAT> - ISET child tag %d and dependents successfully unsuppressed\n", static_cast<int>(c));
        UF_MODL_delete_list(&list);
      }
    }
  }
  // Restored children are not counted, so without a restored parent or body the retry is skipped.
  if (repairs == 0) return 1;
  if (unsuppress_one(feature, "Failure re-trying to unsuppress feature after parent unsuppression")) return 1;
  progress_debug("<FEAT> - feature tag %d successfully unsuppressed\n", static_cast<int>(feature));
  return 0;
}
