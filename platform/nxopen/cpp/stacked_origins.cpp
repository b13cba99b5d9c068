// Stacked associative origins: what the fixture set, answered through the annotation
// classes' associative origin (origin type 8).

#include "platform/nxopen/cpp/stacked_origins.h"

#include <map>
#include <utility>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"

namespace {

// Tags are never reused, so entries of a closed part reach no later part.
std::map<tag_t, std::pair<tag_t, int>>& stacked_table() {
  // Maps an annotation's tag to the tag it is stacked on and the alignment. The setter and the
  // query below share it, and an annotation has at most one entry.
  static std::map<tag_t, std::pair<tag_t, int>> table;
  return table;
}

// Accepts live drafting entities and dimensions. o and p may have been set even when the answer is
// false.
bool annotation_object(tag_t tag, nxk_object** o, nxk_part** p) {
  return nxk_object_of(tag, o, p) == 0 && (*o)->alive &&
         ((*o)->type == UF_drafting_entity_type || (*o)->type == UF_dimension_type);
}

}  // namespace

int nxk_set_stacked_origin(tag_t annotation, tag_t on, int alignment) {
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  // Resolved separately so that an unknown tag and an object of the wrong type give different
  // statuses.
  if (nxk_object_of(annotation, &o, &p)) return NXK_ERR_BAD_TAG;
  if (!annotation_object(annotation, &o, &p)) return NXK_ERR_WRONG_TYPE;
  // A null target removes the link, and succeeds even if there was none.
  if (on == NULL_TAG) {
    stacked_table().erase(annotation);
    return 0;
  }
  nxk_object* other = nullptr;
  nxk_part* other_part = nullptr;
  // An annotation cannot stack on itself or on one in another part.
  if (on == annotation || !annotation_object(on, &other, &other_part) || other_part != p)
    return NXK_ERR_INVALID_ARG;
  stacked_table()[annotation] = {on, alignment};
  return 0;
}

bool nxk_stacked_origin_of(tag_t annotation, tag_t* on, int* alignment) {
  const auto it = stacked_table().find(annotation);
  if (it == stacked_table().end()) return false;
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  // Entries are not removed when an object dies, so both ends are checked again here. If either is
  // gone, the answer is false and the outputs stay untouched.
  if (!annotation_object(annotation, &o, &p) || !annotation_object(it->second.first, &o, &p)) return false;
  *on = it->second.first;
  *alignment = it->second.second;
  return true;
}
