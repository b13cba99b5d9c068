/*
 * Settles which body tag each record holds (work_id) and what each operation acts on (target_ref),
 * the values process_history later looks operands up by. process_feature_references first marks
 * the record that stands for the body itself, then scans in order, handing body tags from
 * booleans, primbools and operations to earlier records still without one. In these references a
 * positive value is a body tag, a negative one a negated feature tag, and 0 means none was found.
 * adjust_primbool_booleans is a separate pass that needs the references and alters the operation
 * codes.
 */
#include "dbio/src/UG/RD_UG/csol/csg_references.h"

#include <cstdlib>
#include <cstring>

#include "dbio/src/UG/RD_UG/csol/boolean_history.h"
#include "dbio/src/UG/RD_UG/csol/reference_bodies.h"
#include "dbio/src/UG/RD_UG/features/parent_strings.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_features.h"

namespace {

bool debug_on() { return std::getenv("QVL_DEBUG") != nullptr; }

int count_waiting_prims(const feat_struc* feat, int count) {
  int n = 0;
  for (int i = 0; i < count; ++i)
    if (feat[i].ftype_id == FEAT_PRIM && feat[i].work_id == 0) ++n;
  return n;
}

// An earlier primitive one of whose children is named like feat[i] takes the reference tag.
// true when such a primitive was found.
bool give_to_parent_prim(feat_struc* feat, int count, int i, int ref, int* unset, int* assigned, bool debug) {
  for (int j = 0; j < i; ++j) {
    feat_struc& p = feat[j];
    if (p.ftype_id != FEAT_PRIM) continue;
    if (p.num_childs == 0) {
      if (debug) {
        progress_debug("<FEAT> -  ???????? - num_childs = 0 for feat %d\n", j);
        progress_debug("          feat[%d].work_id = %d\n", j, p.work_id);
      }
      continue;
    }
    // The names are compared, not the tags, so a child matches feat[i] even when it is a different
    // record of the same name. Children without a record are skipped.
    for (tag_t c : p.child_tags) {
      const int k = get_feat_index_by_tag(c, feat, count);
      if (k < 0 || std::strcmp(feat[k].fname, feat[i].fname) != 0) continue;
      // A primitive that already holds a body keeps it and the counters stay put, yet the answer
      // is still true, so the caller stops looking.
      if (p.work_id == 0) {
        p.work_id = ref;
        --*unset;
        ++*assigned;
      }
      return true;
    }
  }
  return false;
}

// The target of operation feat[i]: its target body reference, else an earlier parent, else
// an EXTRACT_BODY holding a parent; an instance set with its master counts as found.
void operation_references(feat_struc* feat, int count, int i, int* unprocessed, int* unset, int* assigned,
                          bool debug) {
  feat_struc& op = feat[i];
  if (op.work_id == 0) ++*unprocessed;
  tag_t one = op.ug_tag;
  tag_t* refs = nullptr;
  char** names = nullptr;
  int n = 0;
  // On failure n becomes 0, which skips both loops and leaves the search to the parent tags.
  if (report_uf_error("Failure to ask references_of_features",
                      UF_MODL_ask_references_of_features(&one, 1, &refs, &names, &n)))
    n = 0;
  if (debug) progress_debug("<FEAT> - num_parents for feature %d = %d\n", i, n);
  for (int r = 0; r < n; ++r) {
    const char* name = names && names[r] ? names[r] : "";
    if (debug) progress_debug("<FEAT> - parent_names %d (%d) = %s\n", r, static_cast<int>(refs[r]), name);
  }
  // Each reference of class 2 overwrites target_ref, and the loop stops at the first one an
  // earlier parent primitive answers to. If none does, the last such reference remains the target.
  for (int r = 0; r < n; ++r) {
    if (classify_parent_string(names && names[r] ? names[r] : "") != 2) continue;
    op.target_ref = static_cast<int>(refs[r]);
    if (give_to_parent_prim(feat, count, i, op.target_ref, unset, assigned, debug)) {
      --*unprocessed;
      break;
    }
  }
  UF_free(refs);
  UF_free_string_array(n, names);
  // A target found in an earlier pass of the caller's scan also ends the search here, so a restart
  // does not look through the parents again.
  if (op.target_ref != 0) return;

  if (debug) {
    progress_debug("<FEAT> - NUM_unprocessed_feats = %d\n", *unprocessed);
    progress_debug("<FEAT> -   No of parent tags for OPER %d = %d\n", i, op.num_parents);
  }
  // Passing i as the count limits the search to earlier records. The tag is negated to tell it
  // from a body tag: parent 512 gives -512. With several recorded parents the last in the list
  // wins.
  bool found = false;
  for (tag_t p : op.parent_tags)
    if (get_feat_index_by_tag(p, feat, i) >= 0) {
      op.target_ref = -static_cast<int>(p);
      found = true;
    }
  if (found) {
    --*unprocessed;
    return;
  }
  if (ug_extract_body_count != 0) {
    if (locate_extract_body_target(feat, i) == 1) {
      --*unprocessed;
      if (debug) progress_debug("<FEAT> - Success - locating EXTRACT_BODY target\n");
      return;
    }
    if (debug) progress_debug("<FEAT> - Error locating EXTRACT_BODY target\n");
  }
  // target_ref stays 0 here; process_history takes the first operand from the master in tool_ref.
  if (std::strstr(op.ftype, "_ISET") && op.tool_ref > 0) {
    --*unprocessed;
    if (debug) progress_debug("<FEAT> - Success - locating %s target\n", op.ftype);
    return;
  }
  if (debug) progress_debug("<FEAT> - Error locating target\n");
}

// A positive body reference that no record holds yet goes to one earlier record waiting.
void give_reference(int ref, feat_struc* feat, int count, int i, int kind, int* unprocessed, int* unset,
                    int* assigned) {
  // Zero and negated feature tags name no body to hand out, and a body that is already held must
  // not go to a second record.
  if (ref <= 0 || find_feat_by_work_id(ref, feat, count) >= 0) return;
  if (assign_ref_work_id(ref, feat, i, kind) >= 0) {
    --*unprocessed;
    --*unset;
    ++*assigned;
  }
}

}  // namespace

int process_feature_references(tag_t body, int ref_body, feat_struc* feat, int count, int prim_ops) {
  const bool debug = debug_on();
  const bool code_debug = std::getenv("QVL_CODE_DEBUG") != nullptr;
  const int target = get_target_id(feat, count, prim_ops);
  if (target < 0) {
    progress_debug("<FEAT> - Error from get_target_id\n");
    return 1;
  }
  // Set before the scan, or a target primitive would count as waiting and could be handed some
  // other body.
  feat[target].work_id = ref_body > 0 ? ref_body : static_cast<int>(body);
  if (debug) {
    progress_debug("<FEAT> - target id = %d\n", target);
    progress_debug("<FEAT> - feat[%d].work_id set to %d\n", target, feat[target].work_id);
  }
  if (debug) progress_debug("<FEAT> - num_work_ids to assign = %d\n", count_waiting_prims(feat, count));
  get_reference_body_lists(feat, count, target);
  if (code_debug) {
    progress_debug("\n");
    progress_debug("<FEAT> - feat struc after get_reference_body_lists\n");
    dump_feat_struc(feat, count);
  }

  // unset decides about restarts, while unprocessed only feeds the debug messages.
  int unprocessed = 0, unset = 0;
  for (int i = 0; i < count; ++i) {
    feat_struc& f = feat[i];
    int assigned = 0;
    if (f.ftype_id == FEAT_BOOL) {
      give_reference(f.target_ref, feat, count, i, 2, &unprocessed, &unset, &assigned);
      give_reference(f.tool_ref, feat, count, i, 1, &unprocessed, &unset, &assigned);
    } else if (f.ftype_id == FEAT_PRIMBOOL) {
      give_reference(f.target_ref, feat, count, i, 2, &unprocessed, &unset, &assigned);
      if (f.tool_ref > 0) {
        if (debug) progress_debug("<FEAT> - WARNING - tool_ref > 0 for FEAT_PRIMBOOL\n");
        if (!std::strstr(f.fname, "INSTANCE[0]"))
          give_reference(f.tool_ref, feat, count, i, 1, &unprocessed, &unset, &assigned);
      }
    } else if (f.ftype_id == FEAT_PRIM) {
      if (f.work_id == 0) {
        ++unset;
        if (i != target) ++unprocessed;
      }
    } else if (f.ftype_id == FEAT_OPER) {
      operation_references(feat, count, i, &unprocessed, &unset, &assigned, debug);
    }
    if (debug) {
      progress_debug("<FEAT> - No of unprocessed features = %d, features read = %d\n", unprocessed, i + 1);
      progress_debug("<FEAT> - cum_work_ids_unset = %d\n", unset);
    }
    // Each restart follows a work_id that went from 0 to a body tag, so the scan ends.
    if (unset > 0 && assigned > 0) {
      if (debug) progress_debug("<FEAT> - reprocessing work_id at i = %d\n", i);
      // The counters start afresh because the new pass counts the primitives again; the loop's
      // increment turns -1 into record 0.
      unprocessed = unset = 0;
      i = -1;
    }
  }
  if (debug) {
    progress_debug("<FEAT> - final num_unprocessed_feats = %d\n", unprocessed);
    progress_debug("<FEAT> - final cum_work_ids_unset = %d\n", unset);
  }
  int waiting = count_waiting_prims(feat, count);
  if (debug) progress_debug("<FEAT> - num_prims_with_no_work_id = %d\n", waiting);
  // Last attempt for primitives that no reference reached. Any still waiting afterwards are
  // reported in debug mode but do not make the function fail.
  if (waiting > 0) {
    process_unset_work_ids(feat, count, &waiting);
    if (debug) progress_debug("<FEAT> - num_prims_with_no_work_id (after process_unset_work_ids) = %d\n", waiting);
  }
  return 0;
}

// Returns how many primbools have no target_ref; those keep their code. Run it once per set of
// records, since a second run can turn the same booleans over again.
int adjust_primbool_booleans(feat_struc* feat, int count, int, int* codes) {
  int untargeted = 0;
  for (int i = 0; i < count; ++i) {
    feat_struc& f = feat[i];
    if (f.ftype_id != FEAT_PRIMBOOL) continue;
    if (f.target_ref == 0) {
      ++untargeted;
      continue;
    }
    for (int j = 0; j < i; ++j) {
      // The target's record must itself be a subtract for the primbool to change: unite becomes
      // subtract (code 3) and subtract becomes unite (code 1). Records are handled in order, so a
      // primbool turned over here is seen with its new ug_boolean by later ones that target its
      // body.
      if (feat[j].work_id != f.target_ref || feat[j].ug_boolean != UF_SUBTRACT) continue;
      // Turned over once: a second record of the same body must not turn it back.
      if (f.ug_boolean == UF_SUBTRACT) {
        f.ug_boolean = UF_UNITE;
        codes[i] = 1;
      } else if (f.ug_boolean == UF_UNITE) {
        f.ug_boolean = UF_SUBTRACT;
        codes[i] = 3;
      }
      if (debug_on()) progress_debug("<FEAT> - primbool %s boolean adjusted\n", f.fname);
      break;
    }
  }
  return untargeted;
}
