// Helpers of the tier-2 modelling routines (see shapes.h).

#include "platform/parasolid/occt/shapes.h"

#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/tokens.h"
#include "platform/parasolid/topo/topo.h"

int psk_occt_shape_of(const psk_occt_source& src, int tag, TopoDS_Shape* shape) {
  // Map indices start at 1 and the tag vector at 0, so shape 1 pairs with shape_tags[0]. An
  // unmatched tag leaves the output shape untouched.
  for (int i = 1; i <= src.shapes.Extent(); ++i)
    if (src.shape_tags[(size_t)i - 1] == tag) {
      *shape = src.shapes(i);
      return 0;
    }
  return PSK_ERR_BAD_TAG;
}

void psk_occt_replace_body(int body, int made) {
  // The old topology goes, with its attributes.
  for (int t : psk_body_members(body)) {
    const psk_entity* e = psk_get(t);
    if (t == body || !e) continue;  // an attribute may have gone with its owner
    // Loops over a copy, so removing attributes cannot disturb the iteration.
    for (int a : std::vector<int>(e->attribs)) psk_remove(a);
    psk_remove(t);
  }
  const psk_entity* m = psk_get(made);
  // Regions and type are copied now because `made` is removed before `body` receives them.
  const std::vector<int> regions = m->kids;
  const int type = m->type;
  for (int a : std::vector<int>(m->attribs)) psk_remove(a);
  for (int t : psk_body_members(made)) {
    if (t == made) continue;
    psk_entity* e = psk_modify(t);
    e->body = body;
    // Only entities owned directly by `made` change owner; deeper ones keep theirs and just get
    // the new body tag.
    if (e->owner == made) e->owner = body;
  }
  psk_remove(made);
  psk_entity* b = psk_modify(body);
  b->kids = regions;
  b->type = type;
  psk_topology_debug_check(body);
}

int psk_occt_new_list(int type, const std::vector<int>& values) {
  const int list = psk_new(PSK_CLASS_LIST);
  psk_entity* l = psk_modify(list);
  l->type = type;
  l->ints = values;
  return list;
}

int psk_occt_valid(const TopoDS_Shape& shape) {
  try {
    BRepCheck_Analyzer a(shape);
    return a.IsValid() ? 1 : 0;
  } catch (const Standard_Failure&) {
    // A check that throws counts as invalid, so callers handle one kind of failure.
    return 0;
  }
}

double psk_occt_volume(const TopoDS_Shape& shape) {
  GProp_GProps g;
  BRepGProp::VolumeProperties(shape, g);
  // With unit density the mass is the volume. It is negative when the faces point inwards, which
  // callers use to decide on reversing a solid.
  return g.Mass();
}

void psk_occt_discard(const std::vector<int>& bodies) {
  for (int b : bodies) psk_delete_entity(b);
}
