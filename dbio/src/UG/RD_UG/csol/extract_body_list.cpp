#include "dbio/src/UG/RD_UG/csol/extract_body_list.h"

std::vector<Feature_extract_body_list> feature_extract_bodies;

void reset_feature_extract_bodies() { feature_extract_bodies.clear(); }

Feature_extract_body_list* find_extract_body_entry(tag_t feature) {
  for (Feature_extract_body_list& e : feature_extract_bodies)
    if (e.extract_tag == feature) return &e;
  return nullptr;
}
