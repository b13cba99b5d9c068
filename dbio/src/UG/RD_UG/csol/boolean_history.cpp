/*
 * Works on the feat array of one body, tying NX booleans to primitives through two shared fields,
 * ftype_id and work_id. A work_id of -1 is not yet released, 0 is waiting for a body tag, and
 * another value is the tag the entry stands for. check_booleaned_at_create settles the class of a
 * primitive, get_target_id depends on those classes and moves entries from -1 to 0, and
 * assign_ref_work_id and process_unset_work_ids fill just the entries at 0, so they find nothing
 * to do before that release. Links between features are tags, resolved by linear search over the
 * array. The remaining functions ask NX directly about a single feature.
 */
#include "dbio/src/UG/RD_UG/csol/boolean_history.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/mirror_sets.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_features.h"

namespace {

// The variable only has to exist: an empty QVL_DEBUG also switches the extra lines on.
bool debug_on() { return std::getenv("QVL_DEBUG") != nullptr; }

bool has(const std::vector<tag_t>& tags, tag_t t) { return std::find(tags.begin(), tags.end(), t) != tags.end(); }

// A line written to the progress file whatever the debug switch says.
void file_line(const std::string& text) {
  if (!progress_log.file) return;
  std::fputs(text.c_str(), progress_log.file);
  // Flushed line by line, so the text has left the process's buffer if the read ends abnormally
  // later.
  std::fflush(progress_log.file);
}

// The earlier primitive (index below i) that already takes child C, or -1.
int earlier_user(const feat_struc* feat, int count, int i, const feat_struc& c) {
  // Goes from the child's own parent_tags, so it works only when the child has recorded its
  // parents; earlier_parent_of covers the other case by reading the link from the parents' side.
  for (tag_t p : c.parent_tags) {
    const int k = get_feat_index_by_tag(p, feat, count);
    if (k >= 0 && k < i && feat[k].ftype_id == FEAT_PRIM) return k;
  }
  return -1;
}

int earlier_parent_of(const feat_struc* feat, int i, tag_t child) {
  for (int k = 0; k < i; ++k)
    if (feat[k].ftype_id == FEAT_PRIM && feat[k].num_childs > 0 && has(feat[k].child_tags, child)) return k;
  return -1;
}

// The index in the entries before `limit` of each tag of `tags` still waiting (work_id 0).
std::vector<int> waiting_in(const std::vector<tag_t>& tags, const feat_struc* feat, int limit, bool first) {
  // The search stops at limit, so a tag whose entry stands at or after it counts as not found and
  // is logged. A tag listed twice puts its index in the result twice, and the callers, who want a
  // size of exactly 1, then see no unique match.
  std::vector<int> found;
  for (tag_t t : tags) {
    const int k = get_feat_index_by_tag(t, feat, limit);
    if (k < 0) {
      if (first) progress_debug("<FEAT> -   ERROR - CAN'T find feature having ug tag = %d\n", static_cast<int>(t));
      else progress_debug("<FEAT> -   <ERROR> - can't find feature having ug tag = %d\n", static_cast<int>(t));
      continue;
    }
    if (feat[k].work_id == 0) {
      if (first) progress_debug("<FEAT> -   POSSIBLE work_id match at feat pos %d\n", k);
      found.push_back(k);
    }
  }
  return found;
}

// Any kind other than 2 selects the tool list. The result refers into the entry itself, so it
// holds only while the feat array stays in place.
const std::vector<tag_t>& list_for(const feat_struc& f, int kind) {
  return kind == 2 ? f.target_ref_feats : f.tool_ref_feats;
}

}  // namespace

// Works in two stages. A primitive with parents is first tested for a FEAT_BOOL child that is its
// own, which ends the call with the class unchanged. If every such child is ignored, the rules
// below decide, and since num_parents is positive there, rule 1 or 2 then always applies.
int check_booleaned_at_create(feat_struc* feat, int i, int count, int* counter) {
  feat_struc& p = feat[i];
  if (std::strcmp(p.ftype, "OFFSET") == 0 || std::strcmp(p.ftype, "SEW") == 0) return 0;
  const bool debug = debug_on();
  if (p.num_parents > 0) {
    // Boolean children of this entry's FEAT_PRIM parents. A boolean found here as well as among
    // the entry's own children may belong to the parent, so it is no evidence about this entry.
    std::vector<tag_t> parent_bools;
    for (tag_t pt : p.parent_tags) {
      const int k = get_feat_index_by_tag(pt, feat, count);
      if (k < 0 || feat[k].ftype_id != FEAT_PRIM) continue;
      for (tag_t ct : feat[k].child_tags)
        if (get_feat_class_by_tag(ct, feat, count) == FEAT_BOOL) parent_bools.push_back(ct);
    }
    for (tag_t ct : p.child_tags) {
      int c = -1;
      // The search starts at i, so a boolean standing earlier in the list than the primitive is
      // not seen as its child.
      for (int k = i; k < count && c < 0; ++k)
        if (feat[k].ug_tag == ct && feat[k].ftype_id == FEAT_BOOL) c = k;
      if (c < 0) continue;
      const feat_struc& child = feat[c];
      if (has(parent_bools, ct)) {
        if (debug)
          progress_debug("<FEAT> - Boolean child tag %d is also a child of a parent - ignored\n",
                         static_cast<int>(ct));
        continue;
      }
      if (child.num_parents > 0) {
        const int k = earlier_user(feat, count, i, child);
        if (k >= 0) {
          if (debug)
            progress_debug("<FEAT> - '%s' - Boolean child tag %d (%s) has already been used by '%s' - ignored\n",
                           p.fname, static_cast<int>(ct), child.fname, feat[k].fname);
          continue;
        }
      } else {
        // The child has no recorded parents, so the link is looked up in the child_tags of the
        // primitives before i.
        const int k = earlier_parent_of(feat, i, ct);
        if (k >= 0) {
          if (debug)
            file_line(std::string("<FEAT> - '") + p.fname + "' - Boolean child tag " + std::to_string(ct) + " (" +
                      child.fname + ") has already been used by '" + feat[k].fname + "' - ignored\n");
          continue;
        }
      }
      if (debug)
        progress_debug("<FEAT> - feat %d '%s' has child META (feat %d) - assumed NOT booleaned at create time\n", i,
                       p.fname, c);
      // One boolean child that survives the checks is enough; the children after it are not looked
      // at.
      return 0;
    }
  }
  // The order matters: a positive target_ref wins over parents, and the instance test is reached
  // only by an entry with neither. For example, target_ref 0 with two parents gives rule 2.
  int rule = 0;  // 1 target_ref, 2 parents, 3 a first instance's ARRAY child
  if (p.target_ref > 0) {
    rule = 1;
  } else if (p.num_parents > 0) {
    rule = 2;
  } else if (std::strstr(p.fname, "INSTANCE[0]")) {
    for (tag_t ct : p.child_tags) {
      const int k = get_feat_index_by_tag(ct, feat, count);
      if (k >= 0 && std::strstr(feat[k].fname, "ARRAY") && feat[k].ug_boolean != UF_NO_BOOLEAN &&
          feat[k].num_parents > 0) {
        rule = 3;
        break;
      }
    }
    if (!rule) return 0;
  }
  if (!rule) {
    if (debug) progress_debug("<FEAT> - feat %d '%s' - assumed NOT booleaned at create time\n", i, p.fname);
    return 0;
  }
  // From here on the entry no longer matches FEAT_PRIM, so earlier_user, earlier_parent_of and the
  // candidate count in get_target_id pass over it. Testing entries in another order can therefore
  // change the results for later ones.
  p.ftype_id = FEAT_PRIMBOOL;
  if (counter) ++*counter;
  if (!debug) return 0;
  if (rule == 1)
    progress_debug("<FEAT> - feat %d '%s' assumed booleaned at create time (target_ref > 0)\n", i, p.fname);
  else if (rule == 2)
    progress_debug("<FEAT> - feat %d '%s' assumed booleaned at create time (num_parents > 0)\n", i, p.fname);
  else
    progress_debug("<FEAT> - INSTANCE feat %d '%s' assumed booleaned at create time (num_parents > 0)\n", i,
                   p.fname);
  return 0;
}

// Tries the direct answer first: a primitive that feeds no boolean can be the root. With
// primitives A, B and C where only B and C have a FEAT_BOOL child, targets is 1 and A's index is
// returned. With none or several, it works by elimination, releasing the primitives that booleans
// consume.
int get_target_id(feat_struc* feat, int count, int release_primbool) {
  int candidates = 0, targets = 0, last = -1;
  for (int i = 0; i < count; ++i) {
    if (feat[i].ftype_id != FEAT_PRIM) continue;
    tag_t parent = 0;
    if (find_mirror_set_of(feat[i].ug_tag, &parent) != 0) continue;
    ++candidates;
    bool feeds_bool = false;
    for (tag_t ct : feat[i].child_tags)
      if (get_feat_class_by_tag(ct, feat, count) == FEAT_BOOL) feeds_bool = true;
    if (!feeds_bool) {
      ++targets;
      progress_debug("<FEAT> - possible target (%d) - feat[%d]\n", targets, i);
      last = i;
    }
  }
  progress_debug("<FEAT> - targets_found = %d\n", targets);
  if (targets == 1) {
    // The root's own work_id becomes 0 too, so it is also waiting for a tag.
    for (int i = 0; i < count; ++i) feat[i].work_id = 0;
    return last;
  }
  for (int i = 0; i < count; ++i) {
    if (feat[i].ftype_id != FEAT_BOOL) continue;
    for (tag_t pt : feat[i].parent_tags) {
      const int k = get_feat_index_by_tag(pt, feat, count);
      // Testing for -1 keeps a primitive that is parent to two booleans from being counted down
      // twice.
      if (k >= 0 && feat[k].ftype_id == FEAT_PRIM && feat[k].work_id == -1) {
        feat[k].work_id = 0;
        --candidates;
      }
    }
  }
  if (candidates != 1 && release_primbool) {
    for (int i = 0; i < count; ++i)
      if (feat[i].ftype_id == FEAT_PRIMBOOL && feat[i].work_id == -1) {
        feat[i].work_id = 0;
        --candidates;
      }
  }
  // The releases made above stay in place even when no root is found.
  if (candidates != 1) return -1;
  for (int i = 0; i < count; ++i)
    if (feat[i].ftype_id == FEAT_PRIM && feat[i].work_id == -1) return i;
  return -1;
}

// Goes from the strongest evidence to the weakest and changes at most one entry. With current 4
// and work_id values 7, 0, 9, 0 before it, two entries wait, so the first test fails; if the
// current entry's list names only the tag of entry 3, that entry gets ref and 3 is returned.
int assign_ref_work_id(int ref, feat_struc* feat, int current, int kind) {
  progress_debug("<FEAT> - processing ref_id (%d), tool_target = %d, current feat = %d\n", ref, kind, current);
  progress_debug("<FEAT> -   (feat_name = %s)\n", feat[current].fname);
  int unset = 0, only = -1;
  // Booleans are left out of this count, whereas the list steps below look at work_id alone.
  for (int k = 0; k < current; ++k)
    if (feat[k].work_id == 0 && feat[k].ftype_id != FEAT_BOOL) {
      ++unset;
      only = k;
    }
  progress_debug("<FEAT> -   num_work_ids_unset = %d\n", unset);
  if (unset == 1) {
    feat[only].work_id = ref;
    progress_debug("<FEAT> -   SUCCESS ref_id (%d) assigned to feature at pos %d\n", ref, only);
    return only;
  }
  const std::vector<tag_t>& own = list_for(feat[current], kind);
  progress_debug("<FEAT> - num_refs = %d\n", static_cast<int>(own.size()));
  if (!own.empty()) {
    std::string tags = "Ref tags :   ";
    for (tag_t t : own) tags += " " + std::to_string(t);
    progress_debug("%s\n", tags.c_str());
  }
  const std::vector<int> possible = waiting_in(own, feat, current, true);
  if (possible.size() == 1) {
    feat[possible[0]].work_id = ref;
    progress_debug("<FEAT> -   SUCCESS ref_id (%d) assigned to feature at pos %d\n", ref, possible[0]);
    return possible[0];
  }
  progress_debug("<FEAT> -   %d possible matches for ref_id (%d)\n", static_cast<int>(possible.size()), ref);
  progress_debug("<FEAT> -   Processing preceding feat elements for ref_id (%d) match\n", ref);
  // Lists with no waiting match or several are passed over. The limit is current, not j, so an
  // earlier entry's list may also point to entries between j and current.
  for (int j = 0; j < current; ++j) {
    const std::vector<tag_t>& l = list_for(feat[j], kind);
    if (l.empty()) continue;
    const std::vector<int> m = waiting_in(l, feat, current, false);
    if (m.size() == 1) {
      feat[m[0]].work_id = ref;
      progress_debug("<FEAT> -   success ref_id (%d) assigned to feature at pos %d\n", ref, m[0]);
      return m[0];
    }
  }
  return -1;
}

int process_unset_work_ids(feat_struc* feat, int count, int* n_unset) {
  int expected = n_unset ? *n_unset : 0;
  std::vector<int> waiting;
  std::string line = "<FEAT> - index of work_ids to assign = ";
  for (int i = 0; i < count; ++i)
    if (feat[i].ftype_id == FEAT_PRIM && feat[i].work_id == 0) {
      waiting.push_back(i);
      line += " " + std::to_string(i);
    }
  progress_debug("%s\n", line.c_str());
  for (int b = 0; b < count; ++b) {
    const feat_struc& f = feat[b];
    // A tool_ref of 0 could not be told from the waiting mark, and a tag some entry already holds
    // must not be given out again.
    if (f.ftype_id != FEAT_BOOL || f.tool_ref <= 0 || find_feat_by_work_id(f.tool_ref, feat, count) >= 0) continue;
    bool done = false;
    for (tag_t pt : f.parent_tags) {
      for (int k : waiting)
        if (feat[k].ug_tag == pt && feat[k].work_id == 0) {
          feat[k].work_id = f.tool_ref;
          progress_debug("<FEAT> - work_id at pos '%d' set to %d\n", k, f.tool_ref);
          --expected;
          done = true;
          break;
        }
      if (done) break;
    }
  }
  int recount = 0;
  for (int i = 0; i < count; ++i)
    if (feat[i].ftype_id == FEAT_PRIM && feat[i].work_id == 0) ++recount;
  // A mismatch is only logged; the recount is what the caller gets back.
  if (recount != expected) progress_debug("<FEAT> - Error - unset work id mismatch\n");
  if (n_unset) *n_unset = recount;
  return 0;
}

int find_last_history_feat(const feat_struc* feat, int n) {
  int best = -1;
  for (int i = 0; i < n; ++i)
    if (feat[i].hist_proc_no < 0 && (best < 0 || feat[i].hist_proc_no < feat[best].hist_proc_no)) best = i;
  return best;
}

int find_feat_by_work_id(int work_id, const feat_struc* feat, int count) {
  for (int i = 0; i < count; ++i)
    if (feat[i].work_id == work_id) return i;
  return -1;
}

int get_feat_index_by_tag(tag_t tag, const feat_struc* feat, int count) {
  for (int i = 0; i < count; ++i)
    if (feat[i].ug_tag == tag) return i;
  return -1;
}

int get_feat_class_by_tag(tag_t tag, const feat_struc* feat, int count) {
  const int i = get_feat_index_by_tag(tag, feat, count);
  return i < 0 ? -1 : feat[i].ftype_id;
}

void get_feat_name_by_tag(tag_t tag, const feat_struc* feat, int count, char* name) {
  const int i = get_feat_index_by_tag(tag, feat, count);
  if (i >= 0 && name) copy_feat_text(name, FEAT_NAME_BUFSIZE, feat[i].fname);
}

int ask_first_parent_feature(tag_t* feature) {
  int np = 0, nc = 0;
  tag_t *parents = nullptr, *children = nullptr;
  if (report_uf_error("calling UF_MODL_ask_feat_relatives",
                      UF_MODL_ask_feat_relatives(*feature, &np, &parents, &nc, &children)))
    return -1;
  auto tag_line = [](int n, const tag_t* tags) {
    std::string line;
    for (int i = 0; i < n; ++i) line += "  " + std::to_string(tags[i]);
    progress_debug("%s\n", line.c_str());
  };
  progress_debug("<FEAT> -  No.of parents= %d - Tags are\n", np);
  tag_line(np, parents);
  progress_debug("<FEAT> -  No.of children= %d - Tags are\n", nc);
  tag_line(nc, children);
  const int result = np > 0 ? 0 : -1;
  // The tag has to be copied before the array is freed. Without a parent, *feature keeps its
  // value.
  if (np > 0) *feature = parents[0];
  // NX allocates both arrays for the caller, so the children are freed too although only their
  // tags are logged.
  UF_free(parents);
  UF_free(children);
  return result;
}

int dump_feature_header(tag_t feature, char** type, char** name, double dir_x[3], double dir_y[3],
                        double location[3]) {
  *type = nullptr;
  *name = nullptr;
  report_uf_error("Failure to ask feature type", UF_MODL_ask_feat_type(feature, type));
  report_uf_error("Failure to ask feature name", UF_MODL_ask_feat_name(feature, name));
  // A failed ask is reported but does not stop the dump, so a pointer may still be null here, and
  // printing null through %s is undefined.
  progress_debug("<FEAT> : Feature Tag = %d Type = %s Name = %s \n", static_cast<int>(feature),
                 *type ? *type : "", *name ? *name : "");
  progress_debug("<FEAT> --------------------------------------------------------------------\n");
  // NX writes into local arrays, and the caller's are overwritten only after a status of 0.
  double x[3], y[3], at[3];
  int st = UF_MODL_ask_feat_direction(feature, x, y);
  if (st == 0) {
    std::copy(x, x + 3, dir_x);
    std::copy(y, y + 3, dir_y);
    progress_debug("<FEAT> -  Feature direction vectors : X %f %f %f\n", x[0], x[1], x[2]);
    // A feature that keeps no direction is an ordinary case, so that status is not reported; the
    // location below is handled the same way.
    progress_debug("<FEAT> -  Feature direction vectors : Y %f %f %f\n", y[0], y[1], y[2]);
  } else if (st != NXK_ERR_FEAT_NO_DIRECTION) {
    report_uf_error("Failure to ask feature direction", st);
  }
  st = UF_MODL_ask_feat_location(feature, at);
  if (st == 0) {
    std::copy(at, at + 3, location);
    progress_debug("<FEAT> -  Feature location : X: %f Y: %f Z: %f\n", at[0], at[1], at[2]);
  } else if (st != NXK_ERR_FEAT_NO_LOCATION) {
    report_uf_error("Failure to ask feature location", st);
  }
  return 0;
}
