/*
 * Resets, fills and prints the per-feature records used to rebuild a solid body from its features.
 * Text goes into a record's fixed buffers through a bounded copy, and the reset spares the feature
 * class so that it survives between passes. Reset and dump accept a null array and then touch no
 * record.
 */
#include "dbio/src/UG/RD_UG/session/feat_struc.h"

#include <cstring>

#include "framework/run_log.h"
#include "platform/nxopen/uf.h"

int ug_extract_body_count = 0;

void init_feat_struc(feat_struc* feat, int count) {
  for (int i = 0; feat && i < count; ++i) {
    // A fresh record has class 0, which is FEAT_OPER and so a real class. Without this copy, each
    // reset feature would turn into an operation.
    const int id = feat[i].ftype_id;
    feat[i] = feat_struc{};
    feat[i].ftype_id = id;
  }
}

void copy_feat_text(char* buffer, int size, const char* text) {
  if (size <= 0) return;
  // At most size - 1 characters are taken, which leaves room for the terminator: with size 4,
  // "BLOCK" is stored as "BLO".
  const size_t n = text ? strnlen(text, static_cast<size_t>(size - 1)) : 0;
  if (n) std::memcpy(buffer, text, n);
  buffer[n] = '\0';
}

namespace {
void dump_tags(int i, const char* field, const std::vector<tag_t>& tags, bool named) {
  // Runs over the vector's own size and not the record's separate counter, so a dump shows when
  // the two disagree.
  for (size_t k = 0; k < tags.size(); ++k) {
    if (!named) {
      progress_debug("<FEAT> - feat[%d].%s[%d] = %d\n", i, field, static_cast<int>(k),
                     static_cast<int>(tags[k]));
      continue;
    }
    // NX allocates the name, so it is freed after printing. Starting from null makes a name that
    // was not delivered print as empty.
    char* name = nullptr;
    UF_MODL_ask_feat_name(tags[k], &name);
    progress_debug("<FEAT> - feat[%d].%s[%d] = %d, Name = '%s'\n", i, field, static_cast<int>(k),
                   static_cast<int>(tags[k]), name ? name : "");
    UF_free(name);
  }
}
}  // namespace

void dump_feat_struc(const feat_struc* feat, int count) {
  for (int i = 0; feat && i < count; ++i) {
    const feat_struc& f = feat[i];
    progress_debug("<FEAT> - feat[%d].ftype = %s\n", i, f.ftype);
    progress_debug("<FEAT> - feat[%d].ftype_id = %d\n", i, f.ftype_id);
    progress_debug("<FEAT> - feat[%d].fname = %s\n", i, f.fname);
    progress_debug("<FEAT> - feat[%d].ug_tag = %d\n", i, static_cast<int>(f.ug_tag));
    progress_debug("<FEAT> - feat[%d].gco_id = %d\n", i, f.gco_id);
    progress_debug("<FEAT> - feat[%d].work_id = %d\n", i, f.work_id);
    progress_debug("<FEAT> - feat[%d].num_parents = %d\n", i, f.num_parents);
    dump_tags(i, "parent_tags", f.parent_tags, true);
    progress_debug("<FEAT> - feat[%d].num_childs = %d\n", i, f.num_childs);
    dump_tags(i, "child_tags", f.child_tags, true);
    progress_debug("<FEAT> - feat[%d].hist_proc_no = %d\n", i, f.hist_proc_no);
    progress_debug("<FEAT> - feat[%d].target_ref = %d\n", i, f.target_ref);
    progress_debug("<FEAT> - feat[%d].tool_ref = %d\n", i, f.tool_ref);
    progress_debug("<FEAT> - feat[%d].ug_boolean = %d\n", i, f.ug_boolean);
    progress_debug("<FEAT> - feat[%d].suppressed = %d\n", i, f.suppressed);
    dump_tags(i, "target_ref_feats", f.target_ref_feats, false);
    dump_tags(i, "tool_ref_feats", f.tool_ref_feats, false);
  }
  progress_debug("\n");
}
