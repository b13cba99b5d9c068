#pragma once
// The feature record of the body feature list, built elsewhere at the same time; this copy
// (its fields as the feature readers use them) goes when that one is merged.

#include "platform/nxopen/uf_types.h"

struct feat_struc {
  char ftype[388] = "";  // NX feature type text
  int ftype_id = 0;
  char fname[772] = "";  // NX feature name
  tag_t ug_tag = 0;
  int gco_id = 0;
  int work_id = -1;
  int num_parents = 0;
  tag_t* parent_tags = nullptr;
  int num_childs = 0;
  tag_t* child_tags = nullptr;
  int hist_proc_no = 1;
  int target_ref = -1;
  int tool_ref = -1;
  int num_target_ref_feats = 0;
  tag_t* target_ref_feats = nullptr;
  int num_tool_ref_feats = 0;
  tag_t* tool_ref_feats = nullptr;
  int ug_boolean = -2;
  int suppressed = 0;
};
