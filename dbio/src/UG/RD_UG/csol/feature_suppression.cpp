/*
 * Gets a body's features from NX and changes their suppression before, during and after the
 * features are read. RD_preprocess_features_UG comes first: it removes suppressed features from
 * the part and leaves tags and class counts in the entry. The other public functions take
 * feat_struc records with ug_tag filled and share one pattern: collect the tags in an NX list,
 * make one suppress or unsuppress call for the whole list, then delete the list. A single call
 * lets NX handle features that depend on each other together.
 */
#include "dbio/src/UG/RD_UG/csol/feature_suppression.h"

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_assemblies.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_parts.h"

namespace {

bool debug_on() { return std::getenv("QVL_DEBUG") != nullptr; }
// When the variable is set, to whatever value, RD_preprocess_features_UG leaves the sign of
// body_tag alone.
bool extract_off() { return std::getenv("QVL_OFF_EXTRACT_BODY") != nullptr; }

// The NX query is passed in, so type and name share the same copying and freeing. A failure is
// reported under the given text and leaves an empty string; *status tells it apart from a name
// that is really empty.
std::string text_of(int (*ask)(tag_t, char**), tag_t feature, const char* failure, int* status) {
  char* s = nullptr;
  *status = report_uf_error(failure, ask(feature, &s));
  std::string out = s ? s : "";
  UF_free(s);
  return out;
}

// The body's feature list; an occurrence body falls back to its prototype's.
int body_feature_list(int body, nx_list_p* list) {
  const tag_t b = static_cast<tag_t>(body);
  if (report_uf_error("Failure to get body feature list", UF_MODL_ask_body_feats(b, list)) == 0)
    return 0;
  const bool debug = debug_on();
  char name[NXK_PART_NAME_BUFSIZE] = {};
  if (debug) {
    const tag_t display = UF_PART_ask_display_part();
    UF_PART_ask_part_name(display, name);
    progress_debug("<FEAT> - display part = %d\n", static_cast<int>(display));
    progress_debug("<FEAT> - part_fspec of disp part = %s\n", name);
    progress_debug("<FEAT> - load status = %d, jadf = %d\n", UF_PART_is_loaded(name), body);
  }
  // A body that is no occurrence has no prototype to turn to, so the first failure is final.
  if (!UF_ASSEM_is_occurrence(b)) return -1;
  // Two walks start here: from the body occurrence to its prototype body, which is asked for
  // features below, and by way of the part occurrence to the part, whose name is needed to ask for
  // its load state.
  const tag_t proto = UF_ASSEM_ask_prototype_of_occ(b);
  const tag_t part_occ = UF_ASSEM_ask_part_occurrence(b);
  const tag_t part = UF_ASSEM_ask_prototype_of_occ(part_occ);
  // The trace above may have left the display part's name in the buffer.
  name[0] = '\0';
  UF_PART_ask_part_name(part, name);
  const int loaded = UF_PART_is_loaded(name);
  if (debug) {
    progress_debug("<FEAT> - body_proto from 'UF_ASSEM_ask_prototype_of_occ' = %d\n",
                   static_cast<int>(proto));
    progress_debug("<FEAT> - part occ = %d\n", static_cast<int>(part_occ));
    progress_debug("<FEAT> - part tag = %d\n", static_cast<int>(part));
    progress_debug("<FEAT> - part_fspec of occurence = %s\n", name);
    progress_debug("<FEAT> - load status = %d\n", loaded);
  }
  // 2 is NX's answer for a partly loaded part. A failure to open is reported, and the prototype is
  // still asked.
  if (loaded == 2) {
    tag_t opened = 0;
    nx_load_status st{};
    report_uf_error("UF_PART_open_quiet", UF_PART_open_quiet(name, &opened, &st));
  }
  *list = nullptr;
  return report_uf_error("Failure to get body feature list", UF_MODL_ask_body_feats(proto, list))
             ? -1
             : 0;
}

}  // namespace

// num_suppressed and the class counters are added to and not reset, so they must be 0 on entry;
// num_feat is overwritten. The first pass finds and deletes suppressed features, the second reads
// the ones that are left.
int RD_preprocess_features_UG(Feature_process_list* entry) {
  if (!entry) return -1;
  nx_list_p list = nullptr;
  if (body_feature_list(entry->body_tag, &list)) return -1;
  const bool debug = debug_on();
  int count = 0;
  if (report_uf_error("Failure to ask body feature count", UF_MODL_ask_list_count(list, &count))) {
    UF_MODL_delete_list(&list);
    return -1;
  }
  entry->num_feat = count;
  int status = 0;
  nx_list_p suppressed = nullptr;
  for (int i = 0; i < count; ++i) {
    tag_t f = 0;
    // An item NX can not give is passed over and does not count as suppressed.
    if (UF_MODL_ask_list_item(list, i, &f)) continue;
    int s = 0;
    status = report_uf_error("Failure to ask suppress", UF_MODL_ask_suppress_feature(f, &s));
    if (status || !s) continue;
    if (!suppressed) UF_MODL_create_list(&suppressed);
    UF_MODL_put_list_item(suppressed, f);
    ++entry->num_suppressed;
    if (debug) {
      int st = 0;
      const std::string name = text_of(UF_MODL_ask_feat_name, f, "Failure to ask feature name", &st);
      progress_debug("<FEAT> - Feature '%d' ('%s') suppressed at read time - deleting\n",
                     static_cast<int>(f), name.c_str());
    }
  }
  if (suppressed) {
    int n = 0;
    UF_MODL_ask_list_count(suppressed, &n);
    for (int i = 0; i < n; ++i) {
      tag_t f = 0;
      // Deleted features must leave `list` before the second pass, which indexes it from 0. With
      // 10 features of which 3 are suppressed, num_feat becomes 7 and items 0 to 6 are the
      // survivors in their old order.
      if (UF_MODL_ask_list_item(suppressed, i, &f) == 0) UF_MODL_delete_list_item(&list, f);
    }
    status = report_uf_error("UF_MODL_delete_feature", UF_MODL_delete_feature(suppressed));
    entry->num_feat -= entry->num_suppressed;
    entry->num_suppressed = 0;
    UF_MODL_delete_list(&suppressed);
  }
  // The test keeps a negative count from turning into a huge size_t.
  entry->feat_tags.assign(static_cast<size_t>(entry->num_feat > 0 ? entry->num_feat : 0), 0);
  const bool off = extract_off();
  for (int i = 0; i < entry->num_feat; ++i) {
    tag_t f = 0;
    status = report_uf_error("Failure to ask body feature list item", UF_MODL_ask_list_item(list, i, &f));
    entry->feat_tags[static_cast<size_t>(i)] = f;
    int st = 0;
    const std::string type = text_of(UF_MODL_ask_feat_type, f, "Failure to ask feature type", &st);
    const std::string name = text_of(UF_MODL_ask_feat_name, f, "Failure to ask feature name", &st);
    // The test on body_tag makes the negation happen once: with two LINKED_BODY features 57
    // becomes -57 at the first and stays so at the second.
    if (!off && (type == "EXTRACT_BODY" || type == "PROMOTION" || type == "LINKED_BODY") &&
        entry->body_tag > 0)
      entry->body_tag = -entry->body_tag;
    const int cls = classify_feature_type(f, type.c_str(), name.c_str());
    if (cls == FEAT_UNSUPPORTED) {
      ++entry->num_unsupported;
      int np = 0, nc = 0;
      tag_t *parents = nullptr, *children = nullptr;
      // An unsupported feature with at least one child is counted a second time here, as one that
      // other features build on.
      if (UF_MODL_ask_feat_relatives(f, &np, &parents, &nc, &children) == 0 && nc > 0)
        ++entry->num_referenced_unsupported;
      UF_free(parents);
      UF_free(children);
    } else if (cls == FEAT_OPER) {
      ++entry->num_oper;
    } else if (cls == FEAT_BOOL) {
      ++entry->num_bool;
    } else {
      // Catches each class not named above, not just FEAT_PRIM.
      ++entry->num_prim;
    }
  }
  UF_MODL_delete_list(&list);
  // After the second pass this is the status of its last list query; earlier failures were
  // reported but are overwritten.
  return status;
}

namespace {

// A null list counts as 0 without asking NX, so callers need no test of their own.
int list_count(nx_list_p l) {
  int n = 0;
  if (l) UF_MODL_ask_list_count(l, &n);
  return n;
}

void report_list_states(nx_list_p l) {
  for (int i = 0; i < list_count(l); ++i) {
    tag_t f = 0;
    if (report_uf_error("Error calling UF_MODL_ask_list_item", UF_MODL_ask_list_item(l, i, &f)))
      continue;
    int s = 0;
    if (report_uf_error("Error calling UF_MODL_ask_suppress_feature",
                        UF_MODL_ask_suppress_feature(f, &s)) == 0)
      progress_debug("<FEAT> - feature (%d) suppress flag = %d\n", static_cast<int>(f), s);
  }
}

}  // namespace

// Keeps two lists because they end differently: features in read_time are suppressed again at the
// end, those in extract_dependent stay active.
int unsuppress_read_time_features(feat_struc* feat, int count, Feature_process_list*) {
  const bool debug = debug_on();
  nx_list_p read_time = nullptr, extract_dependent = nullptr;
  UF_MODL_create_list(&read_time);
  UF_MODL_create_list(&extract_dependent);
  int status = 0;
  for (int i = 0; i < count; ++i) {
    // Set before NX is asked, so the record holds 0 even when the query fails.
    feat[i].suppressed = 0;
    int s = 0;
    status = report_uf_error("Failure enquiring if feature suppressed",
                             UF_MODL_ask_suppress_feature(feat[i].ug_tag, &s));
    if (status || !s) continue;
    // The choice rests on a global count and not on the feature. Nothing in this function changes
    // that count.
    if (ug_extract_body_count != 0) {
      if (debug) {
        progress_debug("<FEAT> - feature %d is suppressed at read time\n", i);
        progress_debug("         but EXTRACT_BODY dependence\n");
      }
      UF_MODL_put_list_item(extract_dependent, feat[i].ug_tag);
    } else {
      UF_MODL_put_list_item(read_time, feat[i].ug_tag);
    }
  }
  // Both lists are handled alike, and an empty one is skipped. A failure is reported and does not
  // stop the work: the booleans are asked and the suppression is restored anyway.
  for (nx_list_p l : {read_time, extract_dependent}) {
    if (!list_count(l)) continue;
    status = report_uf_error("Failure to unsuppress feature list", UF_MODL_unsuppress_feature(l));
    if (status) {
      progress_debug("<FEAT> - ERROR - unsuppressing features To feat %d\n", count);
      progress_debug("               - No in unsuppress list = %d\n", list_count(l));
      if (debug) report_list_states(l);
    } else if (debug) {
      progress_debug("<FEAT> - features unsuppressed OK\n");
    }
  }
  // Must stay between the unsuppress above and the suppress below, so that NX is asked while the
  // features are active. The answer goes straight into the record.
  for (int i = 0; i < count; ++i) {
    const int st = UF_MODL_ask_feature_boolean(feat[i].ug_tag, &feat[i].ug_boolean);
    if (st) {
      // The fixed text has 41 characters and a 32-bit int prints as at most 11, so 53 bytes with
      // the terminator fit into 64.
      char text[64];
      std::snprintf(text, sizeof text, "Failure enquiring boolean status of feat %d",
                    static_cast<int>(feat[i].ug_tag));
      status = report_uf_error(text, st);
    }
  }
  if (list_count(read_time)) {
    status = report_uf_error("Failure to resuppress feature list", UF_MODL_suppress_feature(read_time));
    if (debug) progress_debug("<FEAT> - %d features suppressed initially\n", list_count(read_time));
  }
  UF_MODL_delete_list(&read_time);
  UF_MODL_delete_list(&extract_dependent);
  return status;
}

// Asks NX for the children afresh and does not use child_tags, so it also works on a record whose
// relatives are not filled.
int suppress_unsuppressed_children(feat_struc* feat, int index) {
  int np = 0, nc = 0;
  tag_t *parents = nullptr, *children = nullptr;
  if (report_uf_error("UF_MODL_ask_feat_relatives",
                      UF_MODL_ask_feat_relatives(feat[index].ug_tag, &np, &parents, &nc, &children)))
    return -1;
  nx_list_p l = nullptr;
  int n = 0;
  for (int i = 0; i < nc; ++i) {
    int s = 0;
    // Stops the search, not the work: the children collected up to here are still suppressed
    // below.
    if (report_uf_error("UF_MODL_ask_suppress_feature", UF_MODL_ask_suppress_feature(children[i], &s)))
      break;
    if (s) continue;
    if (!l) UF_MODL_create_list(&l);
    UF_MODL_put_list_item(l, children[i]);
    ++n;
    if (debug_on()) {
      int st = 0;
      const std::string name = text_of(UF_MODL_ask_feat_name, children[i], "UF_MODL_ask_feat_name", &st);
      progress_debug("<FEAT> - Child '%s' is not suppressed\n", name.c_str());
    }
  }
  if (l) {
    report_uf_error("UF_MODL_suppress_feature", UF_MODL_suppress_feature(l));
    UF_MODL_delete_list(&l);
  }
  UF_free(parents);
  UF_free(children);
  return n;
}

// A record's suppressed is cleared when its tag goes into the list, before NX is asked to
// unsuppress it. Records whose feature is active, or whose query fails, keep the value they had.
int reset_feature_suppression(feat_struc* feat, int count) {
  nx_list_p l = nullptr;
  if (report_uf_error("Failure to unsuppress feature list", UF_MODL_create_list(&l))) return 1;
  int status = 0;
  for (int i = 0; i < count; ++i) {
    int s = 0;
    status = report_uf_error("UF_MODL_ask_suppress_feature",
                             UF_MODL_ask_suppress_feature(feat[i].ug_tag, &s));
    if (status || !s) continue;
    UF_MODL_put_list_item(l, feat[i].ug_tag);
    feat[i].suppressed = 0;
    if (debug_on()) progress_error("Feat %d is suppressed\n", i);
  }
  // With nothing to unsuppress the status of the last query is returned.
  if (list_count(l))
    status = report_uf_error("Failure trying to reset feature suppress status",
                             UF_MODL_unsuppress_feature(l));
  UF_MODL_delete_list(&l);
  return status;
}

// Uses the stored child_tags, so get_feature_info must have filled the records first. The result
// counts list entries: a child named by two records adds 2.
int unsuppress_suppressed_children(feat_struc* feat, int count) {
  nx_list_p l = nullptr;
  int n = 0;
  for (int i = 0; i < count; ++i) {
    for (tag_t child : feat[i].child_tags) {
      int s = 0;
      if (report_uf_error("UF_MODL_ask_suppress_feature", UF_MODL_ask_suppress_feature(child, &s)))
        break;
      if (!s) continue;
      if (!l) UF_MODL_create_list(&l);
      UF_MODL_put_list_item(l, child);
      ++n;
      if (debug_on()) {
        int st = 0;
        const std::string name = text_of(UF_MODL_ask_feat_name, child, "UF_MODL_ask_feat_name", &st);
        progress_debug("<FEAT> - Child '%s' is suppressed\n", name.c_str());
      }
    }
  }
  if (l) {
    report_uf_error("UF_MODL_unsuppress_feature", UF_MODL_unsuppress_feature(l));
    UF_MODL_delete_list(&l);
  }
  return n;
}
