// The face transform.

#include "brep/faces/face_transform.h"

#include <cmath>

#include "brep/faces/face_boundary.h"
#include "gco/entity_header.h"
#include "gco/records/pcurve.h"
#include "geometry/transforms/transform_dispatch.h"

int transform_face(gco_block* block, int gco_id, const gco_transform& /*M*/,
                   const gco_transform& /*R*/, double s, double d) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->header || slot->header->type != GCO_FACE || !slot->record) return -1;
  auto** f = reinterpret_cast<gco::face**>(&slot->record);
  gco_slot* surf = gco_slot_at(block, (*f)->surfid);
  const int surf_type = surf && surf->header ? surf->header->type : -1;
  if (d < 0.0) {
    if (surf_type >= GCO_CYLINDER && surf_type <= GCO_TORUS) {
      // The reversal negates dirn once more: dirn ends as it was, the loops run backwards.
      if (reverse_face(f) != 0) return -1;
      (*f)->dirn = -(*f)->dirn;
    } else {
      // Every other surface (planes and surfaces of revolution included) is mirrored point
      // for point at every (u, v): the uv curves and the loops stay, only the side turns.
      (*f)->dirn = -(*f)->dirn;
    }
  }
  if (std::fabs(s - 1.0) > 1e-6) {
    if (surf_type == GCO_PLANE) scale_face_uv_curves(*f, s, s);
    else if (surf_type == GCO_CYLINDER || surf_type == GCO_CONE) scale_face_uv_curves(*f, s, 1.0);
  }
  return 0;
}

int scale_face_uv_curves(gco::face* f, double fu, double fv) {
  if (!f || !f->edgecurve) return 0;
  const int uses = face_edge_use_count(f);
  for (int u = 0; u < uses; ++u) {
    gco::pcurve* pc = f->edgecurve[u];
    if (!pc) continue;
    free_pcurve_data(&pc->cache);
    pc->origin[0] *= fu;
    pc->origin[1] *= fv;
    for (int i = 0; pc->points && i < pc->npoints; ++i) {
      pc->points[4 * i] *= fu;
      pc->points[4 * i + 1] *= fv;
    }
  }
  return 0;
}

void install_brep_transform_hooks() {
  face_transform_hooks hooks;
  hooks.transform_face = transform_face;
  hooks.generate_face_edge_data = generate_face_edge_data;
  set_face_transform_hooks(hooks);
}
