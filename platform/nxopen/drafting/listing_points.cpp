// Which end points a centreline's information listing gives (fixture-set, session only).
#include <map>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/drafting/drafting.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf_types.h"

namespace {

// Tags are never reused, so entries of a closed part reach no later part.
std::map<tag_t, int>& listed_table() {
  static std::map<tag_t, int> table;
  return table;
}

}  // namespace

int nxk_set_centerline_listing(tag_t centerline, int points) {
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(centerline, &o, &p)) return s;
  if (!o->drf || o->drf->kind != NXK_DRF_CENTERLINE) return NXK_ERR_WRONG_TYPE;
  if (points < 0 || points > 3) return NXK_ERR_INVALID_ARG;
  listed_table()[centerline] = points;
  return 0;
}

int nxk_centerline_listed_points(tag_t centerline) {
  const auto it = listed_table().find(centerline);
  return it == listed_table().end() ? 3 : it->second;
}
