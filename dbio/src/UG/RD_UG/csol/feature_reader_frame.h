#pragma once
// What the feature parameter readers share: the refusal code, the references of a suppressed
// feature, the restore after it, and appending the primitive.

#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/session/feat_struc.h"
#include "gco/block.h"
#include "gco/records/feature_info.h"

// -99 when feat[index] has children and single_feature_mode is off, else -2.
int feature_refusal(const feat_struc* feat, int index);

// A feature's references as NX gives them.
struct feature_refs {
  std::vector<tag_t> tags;
  std::vector<std::string> names;
  std::vector<const char*> name_ptrs() const;
};

// A feature suppressed for a read: the list to unsuppress, and the features after it that
// NX suppressed with it (its active descendants), to be brought back too.
struct read_suppression {
  nx_list_p list = nullptr;
  std::vector<tag_t> descendants;
};

// Suppresses feat[index] for the read (suppress_feature_for_read). NX's status.
int suppress_for_read(feat_struc* feat, int index, read_suppression* s);
// suppress_for_read, then refs filled; with try_instance, no references falls back to those
// of the first instance it stands for. The status of the reference query (0 also when none).
int suppress_and_ask_refs(feat_struc* feat, int index, bool try_instance, read_suppression* s,
                          feature_refs* refs);
// Unsuppresses the list when feat[index].suppressed is 1 (0 on success; kept 1 with an error
// line otherwise), then the descendants it took along, and deletes the list. NX's status.
int restore_after_read(feat_struc* feat, int index, read_suppression* s);

// Appends psol `kind` holding `prim` at slots[*next_gco_id] (the creation trace with `word`,
// none for null):
// id tag, header 600 type 29 on layer; feat[index].gco_id set unless single_feature_mode or
// feat is null; *next_gco_id + 1. The psol takes prim.
void append_feature_prim(const char* word, tag_t tag, int layer, int index, feat_struc* feat,
                         int kind, void* prim, gco_slot* slots, int* next_gco_id);

// An empty feature_info with the given faces (and flags), edges, location and direction
// (null: left zero). Free with free_feature_info.
gco::feature_info* make_feature_info(const std::vector<int>& faces, const std::vector<int>& flags,
                                     const std::vector<int>& edges, const double* location,
                                     const double* direction);

// The tags of an NX list in order (empty for a null list or one NX cannot count).
std::vector<tag_t> list_tags(nx_list_p list);

// A text NX returned, else "0.0".
std::string text_or_zero(const char* text);
bool feature_trace_on();
