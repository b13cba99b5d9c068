/*
 * Gives a datum feature's text that has no orientation the axes and origin of its attached face,
 * then shifts it clear of that face. A chain of checks first leaves other annotations untouched.
 * The text is changed in place, and so is the face's surface slot when its surface proves flat.
 */
#include "dbio/src/UG/drafting/gdt/gdt_datum_label.h"

#include <cmath>

#include "brep/faces/face_boundary.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/slot_access.h"
#include "gco/vector_algebra.h"
#include "geometry/surfaces/surface_recognition.h"

int prepare_gdt_datum_label_ug(gco_block* block, int gco_id) {
  const gco_slot* slot = gco_slot_at(block, gco_id);
  auto* d = gco_record_of<gco::dimension2>(block, gco_id, GCO_DIMENSION2);
  if (!slot || !d || d->dim_type != 11 || d->ntext != 1 || !d->text || !d->text[0] ||
      d->text[0]->nstxt != 1 || d->ngraphics != 0)
    return 0;
  gco::Gco_char_block2* t = d->text[0];
  // The axes of a real rotation are unit vectors, so its absolute entries sum to at least 3; a sum
  // under 0.0001 therefore means the orientation was not set.
  double sum = 0.0;
  for (const auto& row : t->orient)
    for (double v : row) sum += std::fabs(v);
  if (sum > 0.0001 || !slot->rels || !slot->rels->entries) return 0;
  int face_id = -1;
  for (int i = 0; i < slot->rels->count; ++i) {
    const relation_entry& e = slot->rels->entries[i];
    if (e.code != 1022) continue;
    if (!gco_record_of<gco::face>(block, e.id, GCO_FACE)) return 0;
    face_id = e.id;
  }
  if (face_id < 0) return 0;
  auto* face = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  gco_slot* surf = gco_slot_at(block, face->surfid);
  if (!surf || surf->id < 0 || !surf->header || !surf->record) return 0;
  if (surf->header->type == GCO_PSURFACE) {
    gco::plane* flat = nullptr;
    if (psurface_to_plane(static_cast<gco::psurface*>(surf->record), &flat, 0.00001) == 0 &&
        flat) {
      // The old surface is freed only once the plane exists. Record and header type must change
      // together, because the type decides how the record is cast, here and below.
      auto* ps = static_cast<gco::psurface*>(surf->record);
      free_psurface(&ps);
      surf->record = flat;
      surf->header->type = GCO_PLANE;
      generate_face_edge_data_unit(block, face_id);
    }
  }
  if (surf->header->type == GCO_PLANE) {
    const auto* pl = static_cast<const gco::plane*>(surf->record);
    double n[3];
    if (vec_unit_cross(pl->uvec, pl->vvec, n, 1e-7) != 0) return -1;
    for (int i = 0; i < 3; ++i) {
      t->orient[i][0] = pl->uvec[i];
      t->orient[i][1] = pl->vvec[i];
      t->orient[i][2] = n[i];
    }
    auto dot = [](const double* a, const double* b) {
      return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    };
    // The origin is stored in the text's own axes: for u (0,1,0), v (0,0,1) and normal (1,0,0),
    // the plane point (10,20,5) becomes (20,5,10).
    t->origin[0] = dot(pl->org, pl->uvec);
    t->origin[1] = dot(pl->org, pl->vvec);
    t->origin[2] = dot(pl->org, n);
  } else {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) t->orient[i][j] = i == j ? 1.0 : 0.0;
  }
  double box[4];  // u min, v min, u max, v max
  if (get_face_loop_uv_box(face, 0, box) != 0) return 0;
  // A box of u 0 to 100 and v 0 to 40 moves the text by (50,45); u 0 to 20 and v 0 to 60 moves it
  // by (25,30). A square box counts as tall.
  if (box[2] - box[0] > box[3] - box[1]) {
    t->origin[0] += (box[0] + box[2]) / 2.0;
    t->origin[1] += box[3] + 5.0;
  } else {
    t->origin[0] += box[2] + 5.0;
    t->origin[1] += (box[1] + box[3]) / 2.0;
  }
  return 0;
}
