#pragma once
// The part read's list of EXTRACT_BODY, PROMOTION and LINKED_BODY features: one entry per
// copy feature met, kept for the whole read of the part. The copy feature readers read an
// entry's detail and set its ditto.

#include <string>
#include <vector>

#include "platform/nxopen/uf_types.h"

struct Feature_extract_body_list {
  tag_t extract_tag = 0;       // the copy feature
  std::string extract_name;    // its name
  int detail_id = -1;          // gco id of the detail built for the parent body
  int ditto_id = -1;           // gco id of the ditto placed for the copy
  int parent_body_id = -1;     // the parent body the copy was taken from; -1 not found
  int body_id = 0;             // the body that holds the feature
  int num_feat = 0;            // parent features taken into the copy
  std::vector<tag_t> feat_tags;
  std::vector<std::string> feat_names;
};
extern std::vector<Feature_extract_body_list> feature_extract_bodies;

// Empties the list.
void reset_feature_extract_bodies();
// The entry whose extract tag is `feature`, null when none.
Feature_extract_body_list* find_extract_body_entry(tag_t feature);
// Debug dump: the entry (when given) under "EXTRACT_BODY info", then every entry of the list.
void print_extract_body_list(const Feature_extract_body_list* entry);
