/*
 * Picks the earlier primitive that a feature's boolean works on, by trying rules from the simplest
 * to the most specific and accepting a result only when exactly one primitive fits. The evidence
 * is the position of the features in the list and their META children, whose types are asked from
 * NX on each call. The feature list is only read, so the searches can be repeated in any order.
 * Lookups by position and by name serve callers that need a feature's index directly.
 */
#include "dbio/src/UG/RD_UG/csol/prim_target.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/boolean_history.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/uf_features.h"

namespace {

// 1 META, 0 another type, -1 the query failed.
int is_meta(tag_t feature) {
  char* type = nullptr;
  if (report_uf_error("UF_MODL_ask_feat_type", UF_MODL_ask_feat_type(feature, &type))) return -1;
  const int meta = type && std::strcmp(type, "META") == 0 ? 1 : 0;
  UF_free(type);
  return meta;
}

int logged(int pos) {
  progress_debug("<FEAT> - target pos '%d' from 'check_for_previous_prim_target'\n", pos);
  return pos;
}

}  // namespace

// The first META child settles the answer and later children are not looked at. With current at 5,
// a META child at index 3 or 5 gives 0, while one at index 7 gives 1.
int is_prim_target_candidate(feat_struc* feat, int j, int current, int count) {
  for (tag_t c : feat[j].child_tags) {
    const int meta = is_meta(c);
    if (meta < 0) return 1;
    if (meta == 0) continue;
    const int k = get_feat_index_by_tag(c, feat, count);
    return k < 0 || k > current ? 1 : 0;
  }
  return 1;
}

int check_for_previous_prim_target(feat_struc* feat, int current, int count) {
  int n = 0, last = -1;
  for (int j = 0; j < current; ++j)
    if (feat[j].ftype_id == FEAT_PRIM) {
      ++n;
      last = j;
    }
  if (n == 1) return logged(last);
  if (n > 1) {
    // last is overwritten as candidates turn up, so it is used only when m ends at 1; otherwise
    // the child rules below start counting afresh.
    int m = 0;
    for (int j = 0; j < current; ++j)
      if (feat[j].ftype_id == FEAT_PRIM && is_prim_target_candidate(feat, j, current, count)) {
        ++m;
        last = j;
      }
    if (m == 1) return logged(last);
  }
  const feat_struc& cur = feat[current];
  n = 0;
  if (!cur.child_tags.empty()) {
    std::vector<tag_t> metas;
    bool failed = false;
    for (tag_t c : cur.child_tags) {
      const int meta = is_meta(c);
      if (meta < 0) {
        failed = true;
        break;
      }
      if (meta) metas.push_back(c);
    }
    // An incomplete list of META children could single out the wrong primitive, so a failed query
    // gives no target.
    if (failed) return logged(-1);
    for (int j = 0; j < current; ++j) {
      if (feat[j].ftype_id != FEAT_PRIM) continue;
      bool counts = false;
      if (!metas.empty()) {
        counts = !feat[j].child_tags.empty() &&
                 std::find(metas.begin(), metas.end(), feat[j].child_tags[0]) != metas.end();
      } else {
        counts = true;
        for (tag_t c : feat[j].child_tags) {
          const int meta = is_meta(c);
          // A failed query ends the scan with counts still true, so the primitive stays in the
          // running.
          if (meta < 0) break;
          if (meta) {
            counts = false;
            break;
          }
        }
      }
      if (counts) {
        ++n;
        last = j;
      }
    }
  } else {
    for (int j = 0; j < current; ++j)
      if (feat[j].ftype_id == FEAT_PRIM && feat[j].child_tags.empty()) {
        ++n;
        last = j;
      }
  }
  return logged(n == 1 ? last : -1);
}

int find_previous_prim(const feat_struc* feat, int current) {
  for (int j = current - 1; j >= 0; --j)
    if (feat[j].ftype_id == FEAT_PRIM) return j;
  return -1;
}

int get_name_index(const char* name, const feat_struc* feat, int count) {
  if (!name) return -1;
  for (int i = 0; i < count; ++i)
    if (std::strcmp(feat[i].fname, name) == 0) return i;
  // A name such as INSTANCE[0](4)/HOLE(3) is split at its first slash and looked up again as
  // HOLE(3)/INSTANCE[0](4).
  const std::string n = name;
  const size_t slash = n.find('/');
  if (n.find("INSTANCE[0]") == std::string::npos || slash == std::string::npos) return -1;
  const std::string reversed = n.substr(slash + 1) + "/" + n.substr(0, slash);
  progress_debug("<FEAT> - reversed name '%s'\n", reversed.c_str());
  for (int i = 0; i < count; ++i)
    if (reversed == feat[i].fname) return i;
  return -1;
}
