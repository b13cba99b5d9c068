/*
 * Checks that two datums really lie as far apart as a dimension says, then gives the annotation a
 * text frame and a dimension line along that distance. The helpers supply a point's position or
 * its foot on a curve or face, and the main function ends up with one pair of points to lay out.
 * All checks and allocations come before the first change to the record.
 */
#include "dbio/src/UG/drafting/gdt/gdt_size_dimension.h"

#include <cmath>
#include <new>

#include "gco/entity_header.h"
#include "gco/geometry_services.h"
#include "gco/records/dimension2.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/graphics.h"
#include "gco/records/point.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_projection.h"

namespace {

// Gives -1 for a slot without a usable header or record, which matches no entity type the caller
// asks for.
int type_of(gco_block* block, int id) {
  const gco_slot* s = gco_slot_at(block, id);
  return s && s->id >= 0 && s->header && s->record ? s->header->type : -1;
}

// The position of a point or vertex entity.
bool position_of(gco_block* block, int id, double p[3]) {
  if (const auto* pt = gco_record_of<gco::point>(block, id, GCO_POINT)) {
    p[0] = pt->x, p[1] = pt->y, p[2] = pt->z;
    return true;
  }
  if (const auto* v = gco_record_of<gco::vertex>(block, id, GCO_VERTEX)) {
    for (int i = 0; i < 3; ++i) p[i] = v->org[i];
    return true;
  }
  return false;
}

bool foot_on_curve(gco_block* block, int curve, const double p[3], double foot[3]) {
  double t = 0.0, dist = 0.0;
  return project_point_to_curve(block, curve, p, foot, &t, &dist) == 0;
}

// Evaluates the face's underlying surface; the face's edges are not consulted, so the foot may lie
// outside them.
bool foot_on_face(gco_block* block, int face_id, const double p[3], double foot[3]) {
  const auto* f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  double uv[2] = {0, 0};
  return f && eval_surface_point_normal(p, block, f->surfid, 1e-6, 0, foot, uv) == 0;
}

double distance(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

double dot(const double a[3], const double b[3]) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

}  // namespace

int prepare_gdt_size_dimension_ug(gco_block* block, int gco_id) {
  auto* d = gco_record_of<gco::dimension2>(block, gco_id, GCO_DIMENSION2);
  if (!d || d->dim_type != 0 || d->ntext != 1 || !d->text || !d->text[0] ||
      d->text[0]->nstxt != 1 || !d->text[0]->stxt || !d->text[0]->stxt[0] || d->ndatum != 2 ||
      !d->datum || !d->datum[0] || !d->datum[1] || d->nvals < 1 || !d->value ||
      d->ngraphics != 0)
    return 0;
  const gco::stxt* st = d->text[0]->stxt[0];
  // The symbol must stand alone, though a zero may follow it, so a string that counts its
  // terminator also passes.
  if (!st->string || st->string->nchars < 1 || !st->string->gco_chars ||
      st->string->gco_chars[0] != 145 ||
      (st->string->nchars > 1 && st->string->gco_chars[1] != 0))
    return 0;
  const gco::dim_datum* a = d->datum[0];
  const gco::dim_datum* b = d->datum[1];
  // Puts the lower datum type first, so types 9 and 2 are handled as 2 and 9 and the branches
  // below need only one order. p1 then belongs to the lower type.
  if (b->type < a->type) {
    const gco::dim_datum* t = a;
    a = b;
    b = t;
  }
  const double value = d->value[0];
  double p1[3] = {0, 0, 0}, p2[3] = {0, 0, 0};
  if (a->type == 2) {
    if (!position_of(block, a->he_id, p1)) return -1;
    bool ok = false;
    if (b->type == 2) {
      ok = position_of(block, b->he_id, p2);
    } else if (b->type >= 3 && b->type <= 7) {
      ok = foot_on_curve(block, b->he_id, p1, p2);
    } else if (b->type == 8) {
      const auto* e = gco_record_of<gco::edge>(block, b->he_id, GCO_EDGE);
      ok = e && foot_on_curve(block, e->curvid, p1, p2);
    } else if (b->type == 9) {
      ok = foot_on_face(block, b->he_id, p1, p2);
    }
    if (!ok) return -1;
    const double l = distance(p1, p2);
    // For a value of 25, a measured 25.008 passes and 25.02 gives -1.
    if (l < 0.0001 || std::fabs(l - value) > 0.01) return -1;
  } else if (a->type == 9) {
    const auto* fa = gco_record_of<gco::face>(block, a->he_id, GCO_FACE);
    if (!fa || type_of(block, b->he_id) != GCO_FACE) return -1;
    const int uses = face_edge_use_count(fa);
    bool any = false;
    // Every usable edge contributes its start vertex, and a single vertex off the value rejects
    // the pair. The points of the last vertex checked remain in p1 and p2 and place the dimension
    // line.
    for (int k = 0; k < uses; ++k) {
      const int e_id = fa->edgeptr[k];
      if (e_id <= 0) continue;
      const auto* e = gco_record_of<gco::edge>(block, e_id, GCO_EDGE);
      if (!e) return -1;
      // A direction below 1 means the face runs the edge backwards, so its start is the second
      // vertex. Without a direction array the first is taken.
      const int v = fa->direction && fa->direction[k] < 1 ? e->vertid[1] : e->vertid[0];
      if (!position_of(block, v, p1) || !foot_on_face(block, b->he_id, p1, p2)) return -1;
      if (std::fabs(distance(p1, p2) - value) > 0.01) return -1;
      any = true;
    }
    // A first face without a usable edge gives up.
    if (!any) return -1;
  } else {
    return 0;
  }
  const double l = distance(p1, p2);
  // Also covers the face branch, where a value near zero could let coinciding points through; the
  // division below needs a real length.
  if (l < 0.0001) return -1;
  double x[3], y[3], z[3];
  for (int i = 0; i < 3; ++i) x[i] = (p1[i] - p2[i]) / l;
  const double h1[3] = {0, 0, 1}, h2[3] = {1, 0, 0};
  // The helper axis must not be parallel to x, or the cross product fails. An x of (1,0,0) picks
  // the z axis; (0,1,0) picks the x axis.
  const bool use_z = std::fabs(x[0]) > std::fabs(x[1]) && std::fabs(x[0]) > std::fabs(x[2]);
  if (vec_unit_cross(x, use_z ? h1 : h2, z, 1e-7) != 0) return -1;
  if (vec_unit_cross(z, x, y, 1e-7) != 0) return -1;
  auto* g = new (std::nothrow) gco::graphics;
  auto** list = new (std::nothrow) gco::graphics*[1];
  // Both allocations are tested before the text is touched, so running out of memory leaves the
  // annotation as it was.
  if (!g || !list) {
    delete g;
    delete[] list;
    return -1;
  }
  gco::Gco_char_block2* t = d->text[0];
  for (int i = 0; i < 3; ++i) {
    t->orient[i][0] = x[i];
    t->orient[i][1] = y[i];
    t->orient[i][2] = z[i];
  }
  double o[3];
  for (int i = 0; i < 3; ++i) o[i] = (p1[i] + p2[i]) / 2.0 - 10.0 * y[i];
  // The origin is stored in the text's own axes, hence the dot products. With p1 (20,0,0) and p2
  // (0,0,0) it becomes 10, -10, 0 and the line runs from 20 to 0.
  t->origin[0] = dot(o, x);
  t->origin[1] = dot(o, y);
  t->origin[2] = dot(o, z);
  g->type = 0;
  g->sub_type = 0;
  g->visible = 'y';
  g->colour = st->params.colour;
  g->line_font = 1;
  g->line_density = 1;
  g->line_width = -1.0;
  g->nsymbols = 0;
  g->dim_graphics.dim_line.start = {dot(p1, x), dot(p1, y)};
  g->dim_graphics.dim_line.end = {dot(p2, x), dot(p2, y)};
  list[0] = g;
  // ngraphics is 0 here, so only the array itself is freed. The record then holds the new array
  // and its one entry.
  delete[] d->graphics;
  d->graphics = list;
  d->ngraphics = 1;
  return 0;
}
