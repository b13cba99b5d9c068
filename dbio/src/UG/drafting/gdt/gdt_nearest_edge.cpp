/*
 * Finds the edge of a face to which an annotation can be attached. The anchor is taken from text
 * coordinates into model space, projected onto the curve of each written edge, and the closest
 * foot wins. A terminator symbol is then moved to that foot, which changes the annotation record.
 */
#include "dbio/src/UG/drafting/gdt/gdt_nearest_edge.h"

#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/slot_access.h"
#include "geometry/curves/curve_projection.h"

int find_nearest_face_edge_ug(gco_block* block, int face_id, int annotation_id, int* edge_id) {
  const auto* f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  auto* d = gco_record_of<gco::dimension2>(block, annotation_id, GCO_DIMENSION2);
  if (!f || !d || !edge_id) return -1;
  const int uses = face_edge_use_count(f);
  if (uses < 1 || !f->edgeptr) return -1;
  const bool symbol = d->nsymbols > 0 && d->term_symbols && d->term_symbols[0];
  // Without a symbol the first edge use serves, or the second if the first is not positive. Only
  // dim_type 11 goes on to the search.
  if (!symbol) {
    *edge_id = f->edgeptr[0] > 0 || uses < 2 ? f->edgeptr[0] : f->edgeptr[1];
    if (d->dim_type != 11) return 0;
  }
  if (d->ntext < 1 || !d->text || !d->text[0]) return -1;
  const gco::Gco_char_block2* t = d->text[0];
  double p[3] = {t->origin[0], t->origin[1], t->origin[2]};
  if (symbol) {
    p[0] = d->term_symbols[0]->position.x;
    p[1] = d->term_symbols[0]->position.y;
  }
  double q[3];
  // The columns of orient are the text axes, so this product turns text coordinates into model
  // coordinates.
  for (int i = 0; i < 3; ++i) q[i] = t->orient[i][0] * p[0] + t->orient[i][1] * p[1] +
                                     t->orient[i][2] * p[2];
  double best = 1000000.0, nearest[3] = {0, 0, 0};
  int found = -1;
  for (int k = 0; k < uses; ++k) {
    const int e = f->edgeptr[k];
    const gco_slot* s = gco_slot_at(block, e);
    const auto* edge = gco_record_of<gco::edge>(block, e, GCO_EDGE);
    if (e <= 0 || !s || s->second_id <= 0 || !edge) continue;
    double c[3], param = 0.0, dist = 0.0;
    if (project_point_to_curve(block, edge->curvid, q, c, &param, &dist) != 0) continue;
    // The strict test keeps the earlier edge on a tie.
    if (dist < best) {
      best = dist;
      found = e;
      for (int i = 0; i < 3; ++i) nearest[i] = c[i];
    }
  }
  if (found < 0) return -1;
  if (symbol) {
    // The transposed matrix undoes the rotation above. Only x and y are needed, as the symbol has
    // no depth.
    double back[2];
    for (int j = 0; j < 2; ++j)
      back[j] = t->orient[0][j] * nearest[0] + t->orient[1][j] * nearest[1] +
                t->orient[2][j] * nearest[2];
    d->term_symbols[0]->position.x = back[0];
    d->term_symbols[0]->position.y = back[1];
  }
  *edge_id = found;
  return 0;
}
