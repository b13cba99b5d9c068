/*
 * Rebuilds one body as a CSG solid: it classifies the features, reserves a slot for the solid, has
 * the readers add primitives behind it, and finally fills the solid with the history table. The
 * array of feat_struc records is the state the stages share; reading may change a feature's class,
 * so the line count is made before reading and again after it. A body whose classes do not balance
 * is given up with -99. Reading also changes suppression states in the NX part, so a guard puts
 * them back on the way out, and the slots of a failed build are released after that.
 */
#include "dbio/src/UG/RD_UG/csol/csg_builder.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/csg_dispatch.h"
#include "dbio/src/UG/RD_UG/csol/csg_history.h"
#include "dbio/src/UG/RD_UG/csol/csg_references.h"
#include "dbio/src/UG/RD_UG/csol/feature_summary.h"
#include "dbio/src/UG/RD_UG/csol/feature_suppression.h"
#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/csol.h"
#include "gco/typed_attributes.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_features.h"

namespace {

bool debug_on() { return std::getenv("QVL_DEBUG") != nullptr; }

// These features are left out of the rollback, and a body that has even one of them is not rolled
// back at all.
bool is_promotion(const char* type) {
  return std::strcmp(type, "PROMOTION") == 0 || std::strcmp(type, "LINKED_BODY") == 0;
}

// Lines of a body from its class counts.
int lines_from_counts(int prims, int bools, int opers, int* prim_ops, const char* booleans_line) {
  if (debug_on()) progress_debug("<FEAT> - nfeat_prim = %d, nfeat_bool = %d, nfeat_oper = %d\n", prims, bools, opers);
  int lines = 0;
  // Joining N primitives takes N - 1 booleans, so a difference of 1 means that each join has its
  // own feature. With 3 primitives, 2 booleans and 1 operation there are 3 lines and prim_ops is
  // 0.
  if (prims - bools == 1) {
    lines = bools + opers;
    *prim_ops = 0;
  } else {
    // The joins without a boolean feature were made when a primitive was created, but still need a
    // line. With 3 primitives, 1 boolean and 1 operation, prim_ops is 1 and there are 3 lines. No
    // primitives and no operations give -1, which prepare_records refuses.
    lines = opers + prims - 1;
    *prim_ops = prims - bools - 1;
    if (debug_on()) {
      progress_debug("\n");
      progress_debug(booleans_line, *prim_ops);
    }
  }
  if (debug_on()) progress_debug("<FEAT> - No of lines in history table = %d\n", lines);
  return lines;
}

Feature_process_list* entry_of(Feature_process_list* head, tag_t body) {
  // The sign of body_tag is ignored, so an entry stored with a negated tag is found too. The
  // result is null for a body that is not in the list.
  for (Feature_process_list* e = head; e; e = e->next)
    if (std::abs(e->body_tag) == static_cast<int>(body)) return e;
  return nullptr;
}

int ask_suppressed(tag_t f, int* s) {
  *s = 0;
  return UF_MODL_ask_suppress_feature(f, s);
}

// Every feature but the first suppressed, so that each can be read as NX made it.
void roll_back(feat_struc* feat, int count) {
  const bool debug = debug_on();
  nx_list_p list = nullptr;
  UF_MODL_create_list(&list);
  int listed = 0;
  // Runs from the last feature to the second, so that features which build on earlier ones are
  // listed before them.
  for (int i = count - 1; i >= 1; --i) {
    if (feat[i].suppressed != 0 || is_promotion(feat[i].ftype)) continue;
    UF_MODL_put_list_item(list, feat[i].ug_tag);
    // Set before NX has done anything; the last loop of this function clears the mark of a feature
    // that NX reports as active.
    feat[i].suppressed = 1;
    ++listed;
    if (debug)
      progress_debug("<FEAT> - suppressing feature tag id %d (%s)\n", static_cast<int>(feat[i].ug_tag), feat[i].fname);
  }
  // With nothing listed NX is not called, and the step counts as done.
  const int st = listed ? report_uf_error("Failure to suppress feature list", UF_MODL_suppress_feature(list)) : 0;
  UF_MODL_delete_list(&list);
  if (st != 0) {
    if (debug) progress_debug("<FEAT> - ERROR suppressing features\n");
    // Suppressing the whole list failed, so the features are now suppressed one at a time, which
    // lets the others go through when one is refused.
    UF_MODL_create_list(&list);
    tag_t last = 0;
    for (int i = count - 1; i >= 1; --i) {
      const tag_t t = feat[i].ug_tag;
      report_uf_error("UF_MODL_put_list_item", UF_MODL_put_list_item(list, t));
      // The new tag goes in before the previous one comes out, so the list holds just the current
      // feature when it is suppressed.
      if (last) report_uf_error("UF_MODL_delete_list_item (last_tag)", UF_MODL_delete_list_item(&list, last));
      last = t;
      progress_debug("<FEAT> - Individual suppressing feature tag %d (%s)", static_cast<int>(t), feat[i].fname);
      if (report_uf_error("Failure to suppress feature list", UF_MODL_suppress_feature(list)) == 0) {
        progress_debug("OK\n");
        continue;
      }
      progress_debug("failed\n");
      // A feature can be refused because its children are still active. It gets one more try, and
      // only if at least one child was suppressed here.
      if (suppress_unsuppressed_children(feat, i) > 0) {
        progress_debug("<FEAT> - Retry - Individual suppressing feature tag %d", static_cast<int>(t));
        const int again = report_uf_error("Failure to suppress feature list", UF_MODL_suppress_feature(list));
        progress_debug(again ? "failed\n" : "OK\n");
      }
    }
  }
  for (int i = count - 1; i >= 0; --i) {
    int s = 0;
    if (ask_suppressed(feat[i].ug_tag, &s) != 0) continue;
    if (debug)
      progress_debug("<FEAT> - feat[%d] tag %d suppress flag = %d, suppress = %d\n", i,
                     static_cast<int>(feat[i].ug_tag), feat[i].suppressed, s);
    // Only a mark of 1 is corrected here. A feature whose state cannot be asked keeps the mark it
    // has.
    if (feat[i].suppressed == 1 && !s) feat[i].suppressed = 0;
  }
  if (list) UF_MODL_delete_list(&list);
}

void note_suppression_states(feat_struc* feat, int count) {
  const bool debug = debug_on();
  for (int i = 0; i < count; ++i) {
    int s = 0;
    if (report_uf_error("Failure enquiring if feature suppressed", ask_suppressed(feat[i].ug_tag, &s))) continue;
    // Unlike the loop at the end of roll_back, this sets the mark both ways, so features
    // suppressed before the rebuild began are marked as well. recheck_suppressed_features later
    // asks only about marked records. A failed query leaves the mark as it was.
    feat[i].suppressed = s ? 1 : 0;
    if (!debug) continue;
    if (s) progress_debug("<FEAT> feature %d (Tag %d) is suppressed\n", i, static_cast<int>(feat[i].ug_tag));
    else progress_debug("<FEAT> feature %d (Tag %d) is *not* suppressed\n", i, static_cast<int>(feat[i].ug_tag));
    progress_debug("<FEAT> feat[%d].suppressed = %d\n", i, feat[i].suppressed);
  }
}

// Step 1-3: the records and the expected lines; -99 when the body can not be rebuilt.
int prepare_records(std::vector<feat_struc>* feat, int n_feat, nx_list_p features, int* lhis, int* prim_ops) {
  init_feat_struc(feat->data(), n_feat);
  *lhis = count_history_lines(n_feat, feat->data(), features, prim_ops);
  if (*lhis < 0) return -99;
  for (int i = 0; i < n_feat; ++i) {
    feat_struc& f = (*feat)[static_cast<size_t>(i)];
    // An unsupported feature is tolerated only while no other feature refers to it. Once it has
    // children, their geometry depends on something that cannot be read, and the body is given up.
    if (f.ftype_id != FEAT_UNSUPPORTED) continue;
    if (debug_on())
      progress_debug("<FEAT>  - feat_type = '%s', feat_name = '%s' not supported\n", f.ftype, f.fname);
    int np = 0, nc = 0;
    tag_t *parents = nullptr, *children = nullptr;
    const int st = UF_MODL_ask_feat_relatives(f.ug_tag, &np, &parents, &nc, &children);
    UF_free(parents);
    UF_free(children);
    if (st == 0 && nc > 0) {
      progress_error("        - and is referenced by other features\n");
      progress_error("<FATAL ERROR> - aborting\n");
      screen_message("        - and is referenced by other features\n");
      screen_message("<FATAL ERROR> - aborting\n");
      return -99;
    }
  }
  return 0;
}

// Steps 5-14 on the prepared records; the suppression guard is the caller's.
int build_csol(tag_t body, int ref_body, gco_slot* slots, int capacity, int* next, int layer, int colour_index,
               int n_feat, nx_list_p features, Feature_process_list* head, int* state, int* csg_id,
               std::vector<feat_struc>& records, int lhis, int prim_ops) {
  const bool debug = debug_on();
  const bool code_debug = std::getenv("QVL_CODE_DEBUG") != nullptr;
  feat_struc* feat = records.data();
  // prepare_records has refused a negative lhis, so this size cannot wrap. Even with lhis 0 there
  // are 3 entries, enough for the single line made further down.
  std::vector<int> table(static_cast<size_t>(5 * lhis + 3), 0);
  // One operation code per feature, in record order: written by read_feature_primitives, and
  // passed on to adjust_primbool_booleans and process_history.
  std::vector<int> codes(static_cast<size_t>(n_feat), 0);

  const int csg = *next;
  if (csg < 0 || csg >= capacity) {
    progress_error("<FEAT> - ERROR - no slot left for the CSG solid (%d slots)\n", capacity);
    return -99;
  }
  if (debug) progress_debug("<FEAT> - creating CSG structure at gco id %d\n", csg);
  gco_slot& slot = slots[csg];
  // The solid takes its slot before any primitive does, with an empty record and id -1. Both are
  // replaced only when the history has been built.
  slot.header = create_entity_header(600, GCO_CSOL, layer, 'm', 'y', 'y', 'n');
  slot.id = -1;
  slot.record = create_csol(-1);
  const int rgb = get_ug_colour_rgb(colour_index);
  if (rgb >= 0) {
    if (debug) progress_debug("adding colour attribute (%d) to CSG solid\n", rgb);
    // The view counts csg + 1 entities, so that it includes the new slot, which the caller's own
    // count does not cover yet.
    gco_block view{slots, csg + 1, capacity, 0, 1};
    add_colour_attr(&view, csg, 100, rgb);
  }
  // From here on the readers fill the slots behind the solid, and the solid's slot falls in the
  // range that is released if the build fails.
  ++*next;

  unsuppress_read_time_features(feat, n_feat, entry_of(head, body));
  bool promoted = false;
  for (int i = 0; i < n_feat; ++i) promoted = promoted || is_promotion(feat[i].ftype);
  // A body with one feature has nothing to roll back.
  if (n_feat >= 2 && !promoted) roll_back(feat, n_feat);
  note_suppression_states(feat, n_feat);

  int processed = 0;
  if (read_feature_primitives(body, features, n_feat, feat, colour_index, layer, &lhis, state, entry_of(head, body),
                              prim_ops, &processed, codes.data(), slots, capacity, next) == -99)
    return -99;

  // Readers can change a feature's class, so the lines and prim_ops are worked out again from the
  // records. This count replaces the one kept up to date during reading.
  const int recount = recount_history_lines(n_feat, feat, &prim_ops);
  if (recount != lhis) {
    if (debug) progress_debug("<FEAT> - lhis change from %d to %d\n", lhis, recount);
    lhis = recount;
  }
  if (prim_ops != 0 && processed != prim_ops) {
    if (debug) progress_debug("<FEAT> - prim_ops inconsistency (calc = %d, processed = %d)\n", prim_ops, processed);
    // The result needs no test. prim_ops is the number of primitives of both classes, less the
    // booleans, less 1; if the primbools left differ from it, check_feature_counts finds that
    // primitives less booleans is not 1 and stops the build.
    resolve_primbool_mismatch(feat, n_feat, prim_ops, &processed);
  }
  // Checked whatever prim_ops is: a body whose counts do not add up makes no history.
  if (check_feature_counts(feat, n_feat, lhis) != 0) {
    progress_debug("<FEAT> - ERROR - feature body processing inconsistent\n");
    progress_debug("                 Solid processing aborted\n\n");
    screen_message("<FEAT - ERROR> - feature body processing inconsistent\n");
    screen_message("                 Solid processing aborted\n\n");
    return -99;
  }

  int still = 0;
  if (recheck_suppressed_features(feat, n_feat, &still) != 0) {
    // Without the states the history can not be trusted: the body goes to Parasolid.
    progress_debug("<FEAT> - ERROR - suppression state of a feature can not be had\n");
    return -99;
  }

  const int refs = process_feature_references(body, ref_body, feat, n_feat, prim_ops);
  // A failure with the references is logged and the build goes on, unlike a failure in
  // process_history below.
  if (refs != 0) progress_debug("<FEAT> - ERROR %d processing references\n", refs);
  if (code_debug) {
    progress_debug("<FEAT> - before process_history\n");
    dump_feat_struc(feat, n_feat);
  }
  // Must come before process_history, which takes the same codes to make the table.
  if (prim_ops != 0) adjust_primbool_booleans(feat, n_feat, prim_ops, codes.data());
  const int hist = process_history(feat, n_feat, &lhis, &table, codes.data(), prim_ops);
  if (hist != 0) {
    progress_debug("<FEAT> - ERROR %d processing history\n", hist);
    slot.id = -1;
    return -99;
  }

  // A body made of one primitive has no operations, so lhis is 0, but its record still gets one
  // line, taken from the first three entries of the table.
  if (lhis == 0) lhis = 1;
  // process_history is handed both lhis and the table and may change either, so the size is
  // checked again before 3 entries per line are copied.
  if (table.size() < static_cast<size_t>(3 * lhis)) table.resize(static_cast<size_t>(3 * lhis), 0);
  const std::vector<int32_t> opers(table.begin(), table.begin() + 3 * lhis);
  const std::vector<int32_t> ids(static_cast<size_t>(lhis), 0);
  gco::csol* filled = create_csol(2800, lhis, opers.data(), ids.data(), 0, nullptr);
  if (!filled) {
    progress_error("<FEAT> - ERROR - CSG solid record can not be made\n");
    return -99;
  }
  // The empty record is freed only once the filled one exists. If that cannot be made, the slot
  // still holds a valid record for the release in process_features_into_csg.
  auto* empty = static_cast<gco::csol*>(slot.record);
  free_csol(&empty);
  slot.record = filled;
  slot.id = ref_body > 0 ? ref_body : static_cast<int>(body);
  *csg_id = csg;
  if (code_debug) dump_feat_struc(feat, n_feat);
  return 0;
}

}  // namespace

csg_suppression_guard::~csg_suppression_guard() {
  // A guard with no records does nothing.
  if (!feat || count <= 0) return;
  reset_feature_suppression(feat, count);
  unsuppress_suppressed_children(feat, count);
}

int count_history_lines(int n, feat_struc* feat, nx_list_p features, int* prim_ops) {
  const bool debug = debug_on();
  int bools = 0, opers = 0, unsupported = 0, suppressed = 0, noprocess = 0;
  for (int i = 0; i < n; ++i) {
    feat_struc& f = feat[i];
    tag_t tag = 0;
    // Record i describes list item i. read_feature_primitives walks the list by the same index, so
    // this order must be kept.
    report_uf_error("Failure to ask body feature list item", UF_MODL_ask_list_item(features, i, &tag));
    char *type = nullptr, *name = nullptr;
    report_uf_error("Failure to ask feature type", UF_MODL_ask_feat_type(tag, &type));
    report_uf_error("Failure to ask feature name", UF_MODL_ask_feat_name(tag, &name));
    const int cls = classify_feature_type(tag, type ? type : "", name ? name : "");
    if (cls == FEAT_UNSUPPORTED) progress_debug("<FEAT> - Warning - feature type (%s) not recognised\n", type ? type : "");
    // The texts are copied into the fixed buffers of the record before NX's own strings are freed.
    copy_feat_text(f.ftype, FEAT_TYPE_BUFSIZE, type);
    copy_feat_text(f.fname, FEAT_NAME_BUFSIZE, name);
    UF_free(type);
    UF_free(name);
    f.ftype_id = cls;
    f.ug_tag = tag;
    if (cls == FEAT_BOOL) ++bools;
    else if (cls == FEAT_OPER) ++opers;
    else if (cls == FEAT_UNSUPPORTED) ++unsupported;
    else if (cls == FEAT_SUPPRESSED) ++suppressed;
    else if (cls == FEAT_NOPROCESS) ++noprocess;
    // An instance set counts as one operation, through its member INSTANCE[0]; the other members
    // make no line. INSTANCE[0], INSTANCE[1] and INSTANCE[2] add 1 to opers and 2 to noprocess.
    // Only the counters move, as ftype_id stays FEAT_OPER until the feature is read.
    if (cls == FEAT_OPER && std::strcmp(f.ftype, "INSTANCE") == 0 && std::strncmp(f.fname, "INSTANCE[0]", 11) != 0) {
      --opers;
      ++noprocess;
    }
    if (std::strcmp(f.ftype, "MIRROR") == 0) {
      tag_t meta = 0;
      if (find_meta_child_feature(tag, &meta) == 1) {
        // Relies on MIRROR being classed as FEAT_BOOL, so that it was added to bools just above.
        // Moving it to noprocess keeps the total, and so the number of primitives, unchanged.
        --bools;
        ++noprocess;
      } else {
        progress_debug("<FEAT> - Warning - Mirror feature (Tag %d) is not booleaned\n", static_cast<int>(tag));
      }
    }
  }
  if (debug) {
    progress_debug("<FEAT> - nfeat_unsupported = %d\n", unsupported);
    progress_debug("<FEAT> - nfeat_suppressed = %d\n", suppressed);
    progress_debug("<FEAT> - nfeat_noprocess = %d\n", noprocess);
  }
  // Whatever is in no other class counts as a primitive: 6 features with 2 booleans and 1
  // operation leave 3.
  const int prims = n - bools - opers - unsupported - suppressed - noprocess;
  return lines_from_counts(prims, bools, opers, prim_ops,
                           "<FEAT> - %d boolean operations performed at primary creation time\n");
}

int recount_history_lines(int n, feat_struc* feat, int* prim_ops) {
  int prims = 0, bools = 0, opers = 0, unsupported = 0, suppressed = 0, noprocess = 0;
  for (int i = 0; i < n; ++i) {
    const int c = feat[i].ftype_id;
    // Primitives are counted directly here, not as the remainder, so a class that is not listed is
    // left out of the result.
    if (c == FEAT_PRIM || c == FEAT_PRIMBOOL) ++prims;
    else if (c == FEAT_BOOL) ++bools;
    else if (c == FEAT_OPER) ++opers;
    else if (c == FEAT_UNSUPPORTED) ++unsupported;
    else if (c == FEAT_SUPPRESSED) ++suppressed;
    else if (c == FEAT_NOPROCESS) ++noprocess;
  }
  if (debug_on()) {
    progress_debug("<FEAT> - nfeat_unsupported = %d\n", unsupported);
    progress_debug("<FEAT> - nfeat_suppressed = %d\n", suppressed);
    progress_debug("<FEAT> - nfeat_noprocess = %d\n", noprocess);
  }
  return lines_from_counts(prims, bools, opers, prim_ops,
                           "<FEAT> - <INFO> - %d boolean operations performed at primary creation time\n");
}

int resolve_primbool_mismatch(feat_struc* feat, int count, int prim_ops, int* processed) {
  std::vector<int> primbools;
  for (int i = 0; i < count; ++i)
    if (feat[i].ftype_id == FEAT_PRIMBOOL) primbools.push_back(i);
  if (debug_on()) dump_feat_struc(feat, count);
  int np = static_cast<int>(primbools.size());
  for (int i : primbools) {
    for (tag_t c : feat[i].child_tags) {
      // Gives -1 for a child that is not among this body's records; such a child cannot be one of
      // its booleans.
      const int k = [&] {
        for (int j = 0; j < count; ++j)
          if (feat[j].ug_tag == c) return j;
        return -1;
      }();
      if (k >= 0 && feat[k].ftype_id == FEAT_BOOL) {
        feat[i].ftype_id = FEAT_PRIM;
        --np;
        // One boolean child is enough. Going on could take the same feature off np twice.
        break;
      }
    }
  }
  // processed is written only when the numbers agree, but the classes changed above stay changed
  // in both cases.
  if (np == prim_ops) {
    *processed = np;
    return 0;
  }
  progress_debug("<FEAT> - Unable to resolve primitive boolean mis-match\n");
  progress_debug("<FEAT> - prim_ops = %d, np = %d\n", prim_ops, np);
  return 1;
}

int check_feature_counts(feat_struc* feat, int count, int lhis) {
  int opers = 0, prims = 0, bools = 0, primbools = 0;
  for (int i = 0; i < count; ++i) {
    switch (feat[i].ftype_id) {
      case FEAT_OPER: ++opers; break;
      case FEAT_PRIM: ++prims; break;
      case FEAT_BOOL: ++bools; break;
      case FEAT_PRIMBOOL: ++primbools; break;
      case FEAT_UNSUPPORTED:
      case FEAT_SUPPRESSED:
      case FEAT_NOPROCESS: break;
      default: progress_debug("<FEAT> - ERROR - unrecognised ftype_id (%d)\n", feat[i].ftype_id); break;
    }
  }
  // Each boolean merges two bodies into one, so k booleans need k + 1 separate primitives. A
  // FEAT_PRIMBOOL brings its own join and stays out of both sides. With 2 primitives, 1 primbool,
  // 1 boolean and 1 operation, 2 - 1 is 1 and lhis must be 3.
  if (prims - bools != 1) {
    progress_debug("<FEAT> - ERROR - nprims = %d, nbools = %d\n", prims, bools);
    if (std::getenv("QVL_CODE_DEBUG")) dump_feat_struc(feat, count);
    return 1;
  }
  if (lhis != bools + primbools + opers) {
    progress_debug("<FEAT> - ERROR - nbools = %d, nfeatbools = %d, nops = %d\n", bools, primbools, opers);
    return 2;
  }
  return 0;
}

int recheck_suppressed_features(feat_struc* feat, int count, int* n_suppressed) {
  const bool debug = debug_on();
  int last = 0, n = 0;
  for (int i = 0; i < count; ++i) {
    if (feat[i].suppressed != 1) continue;
    int s = 0;
    last = ask_suppressed(feat[i].ug_tag, &s);
    // A record that cannot be asked keeps its mark and is not counted as suppressed.
    if (last != 0) continue;
    if (s) {
      ++n;
      if (debug) progress_debug("<FEAT> - feat[%d] tag %d is suppressed\n", i, static_cast<int>(feat[i].ug_tag));
    } else {
      feat[i].suppressed = 0;
      if (debug) progress_debug("<FEAT> - feat[%d] tag %d is NOT suppressed\n", i, static_cast<int>(feat[i].ug_tag));
    }
  }
  if (n != 0) progress_debug("<FEAT> - ERROR - no of suppressed features = %d\n", n);
  *n_suppressed = n;
  return last;
}

int process_features_into_csg(tag_t body, int ref_body, gco_slot* slots, int capacity, int* next_gco_id,
                              int layer, int colour_index, int n_feat, nx_list_p features,
                              Feature_process_list* head, int* state, int* csg_id) {
  if (n_feat < 1 || !slots || !next_gco_id) {
    progress_debug("<FEAT> - no features to rebuild - aborting\n");
    return -99;
  }
  std::vector<feat_struc> records(static_cast<size_t>(n_feat));
  int lhis = 0, prim_ops = 0;
  // The guard does not exist yet, so prepare_records must not change any suppression state.
  if (prepare_records(&records, n_feat, features, &lhis, &prim_ops) != 0) return -99;
  // The build advances this copy, so *next_gco_id keeps marking where the slots of a failed build
  // begin.
  int next = *next_gco_id;
  int result = -99;
  try {
    // Declared inside the try block, so the states are put back before a handler runs. It points
    // into records, which therefore has to be declared outside and outlive it.
    csg_suppression_guard guard(records.data(), n_feat);
    result = build_csol(body, ref_body, slots, capacity, &next, layer, colour_index, n_feat, features, head, state,
                        csg_id, records, lhis, prim_ops);
  } catch (const std::exception& e) {
    progress_error("<FEAT> - ERROR - CSG rebuild of body %d stopped: %s\n", static_cast<int>(body), e.what());
    result = -99;
  } catch (...) {
    progress_error("<FEAT> - ERROR - CSG rebuild of body %d stopped\n", static_cast<int>(body));
    result = -99;
  }
  // If the build started at slot 10 and failed with next at 14, slots 10 to 13 are released below.
  if (result == 0) {
    *next_gco_id = next;
    return 0;
  }
  // Nothing past the next free id is the block's: what this build made there is released,
  // so the entities read next for the body take clean slots.
  for (int i = *next_gco_id; i < next && i < capacity; ++i) delete_gco_entity(slots, i);
  return -99;
}
