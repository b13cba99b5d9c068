/*
 * Reads one NX solid body as a feature history into the GCO block, and manages the suppression of
 * its features meanwhile. RD_body_features_UG checks the body and lists its features. When the
 * part has extract bodies, it has the copies processed into details and the rest built as CSG;
 * otherwise it builds the CSG directly. The Feature_process_list chain is shared state: the
 * functions here look up the body's entry in it to judge the outcome, find features to unsuppress
 * and write audit counts. Copy features are suppressed while details are made and must be back
 * before the body itself is built.
 */
#include "dbio/src/UG/RD_UG/csol/body_features.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/csg_builder.h"
#include "dbio/src/UG/RD_UG/csol/extract_body_details.h"
#include "dbio/src/UG/RD_UG/csol/extract_body_list.h"
#include "dbio/src/UG/RD_UG/csol/part_structure.h"
#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/solids/ug_solid_bodies.h"
#include "dbio/src/UG/assembly/ug_occurrences.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/record_utils.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_assemblies.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"

// While this is null the system time is used. A function set here supplies the seconds instead,
// which makes the duration in the audit record predictable.
body_features_clock_fn body_features_clock = nullptr;

namespace {

// The one answer of UF_OBJ_ask_status that counts as a usable object; check_body_status_ug tries
// to recover a body with any other status.
constexpr int kAlive = 3;
constexpr int kSolidBodyType = 5601;

bool debugging() { return ug_read_state.debug || std::getenv("QVL_DEBUG") != nullptr; }

long now_seconds() { return body_features_clock ? body_features_clock() : static_cast<long>(std::time(nullptr)); }

// Copies the items so they can be walked without further NX calls; the list stays the caller's to
// delete. A null list or a failed count gives an empty vector, and an item that cannot be fetched
// is left out, so the result may be shorter than the list.
std::vector<tag_t> list_tags(nx_list_p list) {
  std::vector<tag_t> out;
  int n = 0;
  if (!list || UF_MODL_ask_list_count(list, &n) != 0) return out;
  for (int i = 0; i < n; ++i) {
    tag_t t = NULL_TAG;
    if (UF_MODL_ask_list_item(list, i, &t) == 0) out.push_back(t);
  }
  return out;
}

// The flag is cleared before the call, so a caller that merely logs the status sees a failed query
// as "not suppressed" and does not act on it.
int ask_suppressed(tag_t feature, int* suppressed) {
  *suppressed = 0;
  return UF_MODL_ask_suppress_feature(feature, suppressed);
}

// The text is copied before NX's string is released. A failed query gives an empty string, which
// matches none of the type names compared against.
std::string feature_type(tag_t feature) {
  char* t = nullptr;
  std::string out;
  if (UF_MODL_ask_feat_type(feature, &t) == 0 && t) out = t;
  UF_free(t);
  return out;
}

// The text after the last "/", or after the last "\" when the name holds no "/".
std::string base_name(const char* file) {
  // The forward slash has priority: "parts/old\x.prt" gives "old\x.prt", and "old\x.prt" gives
  // "x.prt". A null name gives an empty string.
  const std::string s = file ? file : "";
  size_t at = s.rfind('/');
  if (at == std::string::npos) at = s.rfind('\\');
  return at == std::string::npos ? s : s.substr(at + 1);
}

// The copy features of the body that are still suppressed are brought back in one call;
// ones something else unsuppressed already are left alone.
void restore_extract_features(nx_list_p extracts) {
  // Created at the first suppressed feature, so nothing is sent to NX when the copies are already
  // back. The list passed in remains the caller's.
  nx_list_p still = nullptr;
  int n = 0;
  for (tag_t f : list_tags(extracts)) {
    int suppressed = 0;
    report_uf_error("UF_MODL_ask_suppress_feature", ask_suppressed(f, &suppressed));
    progress_debug("<FEAT> - EXTRACT_BODY tag %d is suppress status = %d\n", static_cast<int>(f), suppressed);
    if (!suppressed) continue;
    if (!still) UF_MODL_create_list(&still);
    UF_MODL_put_list_item(still, f);
    ++n;
  }
  if (n > 0) report_uf_error("unsuppressing EXTRACT_BODY features", UF_MODL_unsuppress_feature(still));
  if (still) UF_MODL_delete_list(&still);
}

void debug_refsets(tag_t body, const std::vector<std::string>& names, bool member) {
  if (!member) {
    progress_debug("<FEAT> - Body tag %d is NOT a refset member\n", static_cast<int>(body));
    return;
  }
  progress_debug("<FEAT> - Body tag %d is a refset member", static_cast<int>(body));
  progress_blank(" of %d refsets\n", static_cast<int>(names.size()));
  for (const std::string& n : names) progress_debug("<FEAT> - Refset Name = %s\n", n.c_str());
}

void write_audit_record(int result, const char* part_file, tag_t body, long started, Feature_process_list* head) {
  if (!progress_log.audit_file) return;
  // The counts come from the body's entry, so a body without one leaves no record, even when its
  // read failed.
  const Feature_process_list* e = find_feature_process_entry(body, head);
  if (!e) return;
  // What remains after the other groups are taken off. With 10 features, 1 failed, 1 partly read,
  // 2 suppressed and 1 unsupported, 5 were processed.
  const int processed = e->num_feat - e->num_failed - e->num_part_read - e->num_suppressed - e->num_unsupported;
  // The order of these six numbers is the record's format. Partly read features are counted with
  // the failed ones, which gives 2 in the example above.
  const int more[6] = {static_cast<int>(now_seconds() - started), e->num_feat, processed,
                       e->num_failed + e->num_part_read, e->num_unsupported, e->num_referenced_unsupported};
  // The leading number is 1 for a result of -99 and 0 for any other result.
  append_body_record(result == -99 ? 1 : 0, base_name(part_file).c_str(), static_cast<int>(body), more);
}

}  // namespace

// Signs are ignored on both sides, so an entry stored under -57 is found for body 57. The first
// match in the chain is returned, and an empty chain gives null.
Feature_process_list* find_feature_process_entry(tag_t body, Feature_process_list* head) {
  const int tag = std::abs(static_cast<int>(body));
  for (Feature_process_list* e = head; e; e = e->next)
    if (std::abs(e->body_tag) == tag) return e;
  return nullptr;
}

// Answers 1 when at least one feature is left to process, 0 when there is none or an unsupported
// feature is referenced, and -1 when there is no usable entry.
int feature_processing_action(tag_t body, const Feature_process_list* head) {
  const Feature_process_list* e = find_feature_process_entry(body, const_cast<Feature_process_list*>(head));
  if (!e) return -1;
  // Tested before the counts, so one referenced unsupported feature gives 0 however many others
  // could be processed.
  if (e->num_referenced_unsupported > 0) return 0;
  if (e->num_unsupported < 0) return -1;
  // With 8 features, 3 of them unsupported and 5 suppressed, nothing is left and the answer is 0;
  // with 4 suppressed one remains and it is 1.
  return e->num_feat - e->num_unsupported - e->num_suppressed > 0 ? 1 : 0;
}

int mark_feature_processing_failed(tag_t body, Feature_process_list* head) {
  Feature_process_list* e = find_feature_process_entry(body, head);
  if (!e) return -1;
  // The mark does not last if set_feature_processing_outcome runs afterwards, because that
  // recomputes the outcome from the counts alone.
  e->outcome = -99;
  return 0;
}

int set_feature_processing_outcome(tag_t body, int* outcome, Feature_process_list* head) {
  Feature_process_list* e = find_feature_process_entry(body, head);
  if (!e) return -1;
  // A failure outranks a partial read: 1 failed and 4 partly read features give -2, and the 4
  // alone give -1. Without an entry the function has already returned and *outcome is unchanged.
  e->outcome = e->num_failed != 0 ? -2 : e->num_part_read != 0 ? -1 : 0;
  if (outcome) *outcome = e->outcome;
  return 0;
}

// Tries to bring back a body that NX no longer reports as alive by unsuppressing the features
// recorded for it. The answer is the body's status, asked again after the attempt, so the caller
// compares it with kAlive.
int check_body_status_ug(tag_t body, Feature_process_list* head, int* body_type) {
  const int tag = static_cast<int>(body);
  const int status = UF_OBJ_ask_status(body);
  // A body that is alive at once leaves *body_type untouched; the type is filled in just after a
  // recovery.
  if (status == kAlive) return status;
  progress_debug("<FEAT> - Warning - Body %d has an invalid status (%d)\n", tag, status);
  progress_debug("<FEAT> - Warning -  checking suppression of body features...\n");
  nx_list_p list = nullptr;
  UF_MODL_create_list(&list);
  int n = 0;
  // The features come from the entry, not from the body, whose own feature list may be out of
  // reach in this state. Without an entry there is nothing to unsuppress.
  if (const Feature_process_list* e = find_feature_process_entry(body, head)) {
    for (tag_t f : e->feat_tags) {
      int suppressed = 0;
      // A feature whose state cannot be asked is left out, so the call below gets just those known
      // to be suppressed.
      if (report_uf_error("Failure enquiring if body feature suppressed", ask_suppressed(f, &suppressed)) != 0) continue;
      progress_debug(suppressed ? "<FEAT> - feature %d is suppressed \n" : "<FEAT> - feature %d is not suppressed \n",
                     static_cast<int>(f));
      if (!suppressed) continue;
      UF_MODL_put_list_item(list, f);
      ++n;
    }
  }
  if (n > 0) report_uf_error("Failure to unsuppress body feature list", UF_MODL_unsuppress_feature(list));
  // Success is judged by the body and not by the status of the unsuppress call, which is merely
  // logged.
  if (UF_OBJ_ask_status(body) == kAlive) {
    progress_debug("<FEAT> - Body %d status OK\n", tag);
    if (body_type) report_uf_error("UF_MODL_ask_body_type", UF_MODL_ask_body_type(body, body_type));
  } else {
    progress_debug("<FEAT> - <ERROR> Body %d still has an invalid status\n", tag);
    progress_debug("<FEAT> - <ERROR>  after unsuppression of features\n");
  }
  UF_MODL_delete_list(&list);
  return UF_OBJ_ask_status(body);
}

int restore_promoted_parent_features(tag_t body) {
  // Every body linked from this one is restored, not only the first: a second copy of the
  // same body left suppressed would be gone from the part.
  int restored = 0;
  for (ug_promote_body& p : ug_solid_lists.promote_bodies) {
    if (p.parent != body || !p.suppress_flag) continue;
    // Set as soon as a flagged copy is found, before NX is asked for anything. A return of 1
    // therefore also covers a copy whose unsuppression was refused.
    restored = 1;
    progress_debug("<FEAT> - solid '%d' is parent of promoted body %d\n", static_cast<int>(body),
                   static_cast<int>(p.body));
    // Gives each feature a state, so the loops below can index both arrays together. States added
    // here are 0, which means the feature is not one to restore.
    p.suppress_states.resize(p.feat_tags.size(), 0);
    for (size_t i = 0; i < p.feat_tags.size(); ++i)
      progress_debug("<FEAT> -  feat %d - Tag %d '%s', suppressed = %d\n", static_cast<int>(i),
                     static_cast<int>(p.feat_tags[i]), i < p.feat_types.size() ? p.feat_types[i].c_str() : "",
                     p.suppress_states[i]);
    nx_list_p list = nullptr;
    // Holds the positions of the features put in the NX list, so the recheck after the call can
    // reach their states.
    std::vector<size_t> listed;
    for (size_t i = 0; i < p.feat_tags.size(); ++i) {
      if (p.suppress_states[i] != 1) continue;
      int suppressed = 0;
      report_uf_error("UF_MODL_ask_suppress_feature", ask_suppressed(p.feat_tags[i], &suppressed));
      if (!suppressed) {
        // Something else has already unsuppressed this feature, so its state is brought up to date
        // and it stays out of the call.
        p.suppress_states[i] = 0;
        continue;
      }
      if (!list) UF_MODL_create_list(&list);
      UF_MODL_put_list_item(list, p.feat_tags[i]);
      listed.push_back(i);
    }
    // A refused unsuppression keeps the flag: the features are still the reader's to restore.
    if (!listed.empty() &&
        report_uf_error("calling UF_MODL_unsuppress_feature", UF_MODL_unsuppress_feature(list)) == 0) {
      for (size_t i : listed) {
        int suppressed = 1;
        // One status answers for the whole list, so each feature is asked again and its state
        // cleared when it really is active. The query's own status matters here, because
        // ask_suppressed also reports 0 when it fails.
        if (ask_suppressed(p.feat_tags[i], &suppressed) == 0 && !suppressed) p.suppress_states[i] = 0;
      }
      p.suppress_flag = 0;
    }
    if (list) UF_MODL_delete_list(&list);
  }
  if (restored && debugging()) print_promote_body_list();
  return restored;
}

void print_promote_body_list() {
  progress_debug("<FEAT> - Total PROMOTE BODY info :\n");
  for (const ug_promote_body& p : ug_solid_lists.promote_bodies) {
    progress_debug("<FEAT> -  body tag = %d\n", static_cast<int>(p.body));
    progress_debug("<FEAT> -  parent body tag = %d\n", static_cast<int>(p.parent));
    progress_debug("<FEAT> -  suppress flag = %d\n", p.suppress_flag);
    progress_debug("<FEAT> -  num_feat = %d\n", static_cast<int>(p.feat_tags.size()));
    // Unlike in restore_promoted_parent_features, the arrays are not brought to equal length here,
    // so a missing type prints as an empty text and a missing state as 0.
    for (size_t i = 0; i < p.feat_tags.size(); ++i)
      progress_debug("<FEAT> -  feat %d - Tag %d '%s', suppressed = %d\n", static_cast<int>(i),
                     static_cast<int>(p.feat_tags[i]), i < p.feat_types.size() ? p.feat_types[i].c_str() : "",
                     i < p.suppress_states.size() ? p.suppress_states[i] : 0);
  }
}

// Returns 0 for a body that was read and also for one that is no solid and needs no history here.
// On -99 the body has to be read as plain geometry instead. The lists fetched from NX are released
// at the end, so a new early return after they are fetched would have to release them too.
int RD_body_features_UG(tag_t body, int layer, gco_slot* slots, int capacity, int* next_gco_id, int* state,
                        Feature_process_list* head, const char* part_file) {
  if (!slots || !next_gco_id) return -99;
  const int tag = static_cast<int>(body);
  // The clock is read just when an audit file is open, since the start time serves nothing else.
  const long started = progress_log.audit_file ? now_seconds() : 0;

  int type = 0, subtype = 0, own_layer = 0, shown = 0, colour = 0, font = 0, width = 0;
  ask_ug_object_display_info(body, &type, &subtype, &own_layer, &shown, &colour, &font, &width);
  progress_debug("body id (%d) layer (%d) has colour (%d), ptype (%d), stype (%d)\n", tag, own_layer, colour, type,
                 subtype);
  get_ug_colour_rgb(colour);
  if (type != UF_solid_type || subtype != UF_solid_body_subtype) return 0;

  int result = 0;
  nx_list_p feats = nullptr, extracts = nullptr;
  int body_type = 0;
  // A failed type query may mean that a suppressed feature has taken the body away, so recovery is
  // tried before giving up. check_body_status_ug then supplies the type as well.
  if (UF_MODL_ask_body_type(body, &body_type) != 0) {
    int status = UF_OBJ_ask_status(body);
    if (status != kAlive) status = check_body_status_ug(body, head, &body_type);
    if (status != kAlive) {
      progress_debug("<FEAT> - FATAL error - Body %d invalid and can not be recovered\n", tag);
      write_audit_record(-99, part_file, body, started, head);
      return -99;
    }
  }
  // Sheets leave here with 0, as does a body whose type is still unknown. No NX list has been
  // fetched yet, so there is nothing to release.
  if (body_type != kSolidBodyType) return 0;

  // If the list or its count is refused, n stays 0 and the read carries on with no features.
  int n = 0;
  if (report_uf_error("Failure to get body feature list", UF_MODL_ask_body_feats(body, &feats)) == 0)
    report_uf_error("Failure to ask body feature count", UF_MODL_ask_list_count(feats, &n));
  if (debugging()) {
    screen_message("%d Features in body %d :-\n", n, tag);
    progress_debug("<FEAT> - %d Features in body %d :-\n", n, tag);
    progress_debug("<FEAT> - ug2file = %s\n", part_file ? part_file : "");
  }

  const int n_extract = get_extract_body_list(feats, n, &extracts);
  progress_debug("<FEAT> - No of EXTRACT_BODY features = %d\n", n_extract);
  const std::vector<tag_t> extract_tags = list_tags(extracts);
  progress_debug("<FEAT> - No of EXTRACT_BODY features in extract_body_list = %d\n",
                 static_cast<int>(extract_tags.size()));
  if (debugging()) {
    progress_debug("<FEAT> - Tags : ");
    for (tag_t t : extract_tags) progress_blank(" %d", static_cast<int>(t));
    progress_blank("\n");
  }
  // The extra element guarantees that body_tags[0] exists for a body without copy features. -1
  // stands for no parent body.
  std::vector<tag_t> body_tags(static_cast<size_t>(n_extract) + 1, -1);
  // One index is handed by address to each build step below, so the copies and the body's own
  // features work on the same value.
  int csg = -1;

  // The count is global and not this body's, so a body without copy features also takes this
  // branch; an extract elsewhere may refer to it.
  if (ug_extract_body_count != 0) {
    bool whole = false, abandoned = false;
    tag_t ref_body = body;
    const ug_extract_body* last = nullptr;
    if (n_extract == 0) {
      tag_t taken = NULL_TAG;
      check_referenced_extract_body(body, feats, &taken);
      whole = taken == body;
      // Taken whole only when an extract's detail carries it; else it is built on its own.
      if (whole) {
        bool carried = false;
        // Being referenced is not enough: some part structure entry must hold this body with a
        // detail id of 0 or more. Without that check a body whose detail was never made would be
        // skipped and missing from the result.
        for (const ug_part_struc& p : ug_read_state.part_struc)
          carried = carried || (p.body_tag == tag && p.gco_detail_id >= 0);
        whole = carried;
      }
      if (!whole) {
        body_tags[0] = body;
        rebuild_body_feature_list(body, n, &feats);
      }
    } else {
      // The copies are suppressed together, before the first parent is worked on, and stay so
      // until the restore after the loop.
      if (extracts) report_uf_error("suppressing EXTRACT_BODY features", UF_MODL_suppress_feature(extracts));
      // Kept outside the loop, because get_next_extract_body receives it on each pass to carry its
      // place in the feature list from one copy to the next.
      int position = 0;
      for (int i = 0; i < n_extract; ++i) {
        // Each pass has its own list, and both breaks below delete it before leaving.
        nx_list_p parent_feats = nullptr;
        UF_MODL_create_list(&parent_feats);
        tag_t parent = -1, extract = -1;
        const int s = get_next_extract_body(body, &parent, n, &extract, parent_feats, &position, feats);
        // This stops the search for copies but does not abandon the body: result stays 0, and the
        // body is still built below from what was found.
        if (s != 0) {
          progress_debug("<FEAT> - error processing get_next_extract_body (%d)\n", s);
          UF_MODL_delete_list(&parent_feats);
          break;
        }
        body_tags[static_cast<size_t>(i)] = parent;
        ug_extract_body* entry = find_extract_body_entry(extract);
        const std::string kind = entry ? feature_type(extract) : "";
        if (kind == "PROMOTION" || kind == "LINKED_BODY") {
          // A promoted or linked parent can be an occurrence in an assembly. The geometry belongs
          // to its prototype, so that tag replaces the parent here and also becomes the reference
          // body for the final build.
          if (UF_ASSEM_is_occurrence(parent)) {
            parent = UF_ASSEM_ask_prototype_of_occ(parent);
            body_tags[static_cast<size_t>(i)] = parent;
            ref_body = parent;
          } else {
            progress_debug("<FEAT> - body tag '%d' is not an occurrence\n", static_cast<int>(parent));
          }
        }
        if (!entry) {
          progress_debug("<FEAT> - Error - NULL extract tag\n");
          UF_MODL_delete_list(&parent_feats);
          // Without an entry the copy cannot be tied to a detail, so the body is given up. The
          // break still leads to the restore below, which a direct return would miss.
          result = -99;
          abandoned = true;
          break;
        }
        if (debugging()) {
          progress_debug("<FEAT> - extract_feature_list :\n");
          for (tag_t t : list_tags(parent_feats)) progress_debug("<FEAT> -   tag %d\n", static_cast<int>(t));
          progress_debug("<FEAT> - calling process_extract_body_into_detail for body %d\n", tag);
        }
        const int made = process_extract_body_into_detail(body, parent, entry, slots, capacity, next_gco_id, layer,
                                                          colour, parent_feats, head, state, &csg, part_file);
        // A copy that fails is logged and the loop goes on to the next one; result is not changed
        // by it.
        if (made != 0) progress_debug("<FEAT> - process_extract_body_into_detail for body %d gave %d\n", tag, made);
        // After the loop this is the entry of the last copy handled, or null if there was none,
        // and the final build receives it.
        last = entry;
        UF_MODL_delete_list(&parent_feats);
      }
      // Put back on every road: a body read through Parasolid after -99 must have its copies.
      restore_extract_features(extracts);
    }
    if (!whole && !abandoned) {
      // Comparing the slot counter before and after shows whether the build made anything. If it
      // is 120 both times and the result is 0, the answer becomes -99.
      const int before = *next_gco_id;
      result = process_body_into_csg(body, ref_body, last, slots, capacity, next_gco_id, layer, colour, feats, head,
                                     state, &csg, part_file);
      // A body in no reference set gets no detail and no CSG: Parasolid reads it, so it is
      // not lost behind a success.
      if (result == 0 && *next_gco_id == before) result = -99;
    }
  } else {
    std::vector<std::string> names;
    const int s = ask_ref_set_membership_ug(body, &names);
    if (s != 0) report_uf_error("ask_ref_set_membership_ug", s);
    // A single name "None" means no reference set, so {"None"} is no member while {"None", "A"} is
    // one. A failed query also counts as no membership.
    const bool member = s == 0 && !names.empty() && !(names.size() == 1 && names[0] == "None");
    debug_refsets(body, names, member);
    if (member) {
      int detail = -1;
      ug_part_struc* entry = nullptr;
      // This comes before the build, so the *next_gco_id handed over is the first slot the body's
      // features may take.
      update_part_struc(part_file, body, *next_gco_id, names, &detail, &entry);
    }
    progress_debug("<FEAT> - calling process_features_into_csg for body %d\n", tag);
    // body_tags[0] is still -1 in this branch, since parents are recorded in the other one alone.
    result = process_features_into_csg(body, static_cast<int>(body_tags[0]), slots, capacity, next_gco_id, layer,
                                       colour, n, feats, head, state, &csg);
  }

  // feats is deleted through the current variable, because rebuild_body_feature_list was given its
  // address and may have changed it.
  if (feats) UF_MODL_delete_list(&feats);
  if (extracts) UF_MODL_delete_list(&extracts);
  write_audit_record(result, part_file, body, started, head);
  return result;
}
