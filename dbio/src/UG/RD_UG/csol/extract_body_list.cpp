/*
 * Looks up the copy entries that the whole read shares, by copy feature or by a copied parent
 * feature. The second way lets an operation on copied geometry work on the copy feature in the
 * body's own history, where the parent's features do not appear.
 */
#include "dbio/src/UG/RD_UG/csol/extract_body_list.h"

#include <cstdlib>

#include "dbio/src/UG/RD_UG/csol/boolean_history.h"
#include "framework/run_log.h"

ug_extract_body* find_extract_body_entry(tag_t feature) {
  // Zero means no feature, and would otherwise match an entry whose extract tag is unset.
  if (!feature) return nullptr;
  for (ug_extract_body& e : ug_solid_lists.extract_bodies)
    if (e.extract_tag == feature) return &e;
  return nullptr;
}

namespace {

void print_entry(const ug_extract_body& e) {
  progress_debug("<FEAT> -  extract tag = %d\n", static_cast<int>(e.extract_tag));
  if (!e.extract_name.empty()) progress_debug("<FEAT> -  extract_name = %s\n", e.extract_name.c_str());
  progress_debug("<FEAT> -  detail id = %d\n", e.detail_id);
  progress_debug("<FEAT> -  ditto id = %d\n", e.ditto_id);
  progress_debug("<FEAT> -  parent_body_id = %d\n", e.parent_body_id);
  progress_debug("<FEAT> -  body_id = %d\n", e.body_id);
  progress_debug("<FEAT> -  num_feat = %d\n", e.num_feat);
  for (size_t i = 0; i < e.feat_tags.size(); ++i)
    progress_debug("<FEAT> -  feat %d - Tag %d '%s'\n", static_cast<int>(i), static_cast<int>(e.feat_tags[i]),
                   i < e.feat_names.size() ? e.feat_names[i].c_str() : "");
}

}  // namespace

void print_extract_body_list(const ug_extract_body* entry) {
  if (entry) {
    progress_debug("<FEAT> - EXTRACT_BODY info :\n");
    print_entry(*entry);
  }
  progress_debug("<FEAT> - Total EXTRACT_BODY info :\n");
  for (const ug_extract_body& e : ug_solid_lists.extract_bodies) print_entry(e);
}

// Goes from the operation's parent tags to the first entry that holds one of them, then looks for
// that entry's copy feature in the table. Returns 1 when target_ref was set, 0 when it was left
// alone.
int locate_extract_body_target(feat_struc* feat, int current) {
  if (std::getenv("QVL_CODE_DEBUG")) print_extract_body_list(nullptr);
  if (!feat || current < 0) return 0;
  const feat_struc& c = feat[current];
  tag_t extract = 0;
  for (size_t p = 0; p < c.parent_tags.size() && !extract; ++p)
    for (const ug_extract_body& e : ug_solid_lists.extract_bodies) {
      if (!e.extract_tag) continue;
      bool holds = false;
      for (tag_t t : e.feat_tags) holds = holds || t == c.parent_tags[p];
      if (holds) {
        extract = e.extract_tag;
        break;
      }
    }
  if (!extract) return 0;
  // Only features before the current one qualify, since a target must exist before the operation
  // works on it.
  for (int i = 0; i < current; ++i)
    if (feat[i].ug_tag == extract) {
      // The minus sign marks a feature's tag; a positive value would be read as a work_id.
      feat[current].target_ref = -static_cast<int>(extract);
      return 1;
    }
  return 0;
}
