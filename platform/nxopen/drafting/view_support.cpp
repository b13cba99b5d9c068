// Routines the view writers lean on: a coordinate system's matrix and origin, and the object
// under a promotion.

#include <algorithm>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"

// refs[0] of the coordinate system is the pid of its matrix object and the first three reals are
// its origin. Both outputs are cleared first, so a failure leaves 0 and a zero origin.
int UF_CSYS_ask_csys_info(tag_t csys, tag_t* matrix, double origin[3]) {
  *matrix = 0;
  std::fill(origin, origin + 3, 0.0);
  nxk_call c("UF_CSYS_ask_csys_info", csys);
  c.tag(csys);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(csys, &o, &p)) return c.done(s);
  // The sizes are checked with the type because refs[0] and three reals are read below.
  if (o->type != UF_coordinate_system_type || o->geom.kind != "CSYS" || o->geom.refs.empty() ||
      o->geom.reals.size() < 3)
    return c.done(NXK_ERR_WRONG_TYPE);
  auto it = p->objects.find(o->geom.refs[0]);
  if (it == p->objects.end() || !it->second->alive) return c.done(NXK_ERR_NOT_ALIVE);
  *matrix = it->second->tag;
  std::copy(o->geom.reals.begin(), o->geom.reals.begin() + 3, origin);
  return c.done(0);
}

// The answer is the tag of the object passed in, unless nxk_take_answer supplies another one,
// whose first value then replaces it. The tag must resolve in either case.
int UF_MODL_prom_map_object_down(tag_t promotion, tag_t* object) {
  *object = 0;
  nxk_call c("UF_MODL_prom_map_object_down", promotion);
  c.tag(promotion);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(promotion, &o, &p)) return c.done(s);
  *object = o->tag;
  std::vector<double> answer;
  if (nxk_take_answer("UF_MODL_prom_map_object_down", &answer)) *object = static_cast<tag_t>(answer[0]);
  return c.done(0);
}
