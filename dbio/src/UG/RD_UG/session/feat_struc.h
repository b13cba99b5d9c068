#pragma once
// The per-feature record of one solid body's CSG rebuild and the part reader's list of
// bodies to rebuild from features.

#include <vector>

#include "platform/nxopen/uf_types.h"

// Feature classes (ftype_id).
constexpr int FEAT_PRIM = 1;
constexpr int FEAT_BOOL = 2;
constexpr int FEAT_OPER = 0;
constexpr int FEAT_PRIMBOOL = 3;
constexpr int FEAT_UNSUPPORTED = -1;
constexpr int FEAT_SUPPRESSED = -2;
constexpr int FEAT_NOPROCESS = -3;

constexpr int FEAT_TYPE_BUFSIZE = 388;
constexpr int FEAT_NAME_BUFSIZE = 772;

// One feature of a body feature list, in list order.
struct feat_struc {
  char ftype[FEAT_TYPE_BUFSIZE] = {};  // as UF_MODL_ask_feat_type gives it, cut to fit
  int ftype_id = 0;
  char fname[FEAT_NAME_BUFSIZE] = {};  // as UF_MODL_ask_feat_name gives it, cut to fit
  tag_t ug_tag = 0;
  int gco_id = 0;
  int work_id = -1;
  int num_parents = 0;
  std::vector<tag_t> parent_tags;
  int num_childs = 0;
  std::vector<tag_t> child_tags;
  int hist_proc_no = 1;
  int target_ref = -1;
  int tool_ref = -1;
  int num_target_ref_feats = 0;
  std::vector<tag_t> target_ref_feats;
  int num_tool_ref_feats = 0;
  std::vector<tag_t> tool_ref_feats;
  int ug_boolean = -2;
  int suppressed = 0;
};

// One solid body the part reader may rebuild from features.
struct Feature_process_list {
  int body_tag = 0;  // negated once the body holds an EXTRACT_BODY, PROMOTION or LINKED_BODY
  int num_feat = 0;
  std::vector<tag_t> feat_tags;
  double mass_props[5] = {};  // volume, area, centre of gravity x, y, z; NaN: not known
  int num_prim = 0;
  int num_bool = 0;
  int num_oper = 0;
  int num_unsupported = 0;
  int num_suppressed = 0;
  int num_referenced_unsupported = 0;
  int num_failed = 0;
  int num_part_read = 0;
  int outcome = 0;
  Feature_process_list* next = nullptr;
};

// Bodies of the part being read that hold EXTRACT_BODY features (set by the part reader).
extern int ug_extract_body_count;

// Every record back to its initial values; ftype_id is left as it is.
void init_feat_struc(feat_struc* feat, int count);
// Copies text into a fixed buffer of size bytes, cut to fit; null gives an empty text.
void copy_feat_text(char* buffer, int size, const char* text);
// Writes every record through progress_debug, a blank line at the end.
void dump_feat_struc(const feat_struc* feat, int count);

// 1 while one feature is read outside the history walk (no feature array, no index).
extern int single_feature_mode;
