// A dimension answering a subtype of its own, for readers meeting kinds the stand-in does not
// make.
#include "platform/nxopen/core/state.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf_types.h"

int nxk_set_dimension_subtype(tag_t dimension, int subtype) {
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(dimension, &o, &p)) return s;
  if (o->type != UF_dimension_type || !o->drf) return NXK_ERR_WRONG_TYPE;
  if (subtype < 0 || subtype > 254) return NXK_ERR_INVALID_ARG;
  o->subtype = subtype;
  return 0;
}
