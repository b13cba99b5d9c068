// Drawing-scale routines and view-to-drawing helpers.
#include "geometry/drafting/drawing_scale.h"

#include <cmath>
#include <cstring>

#include "gco/entity_header.h"
#include "gco/records/view.h"
#include "gco/vector_algebra.h"
#include "geometry/drafting/font_char_table.h"

int scale_point(double fx, double fy, double fz, gco::point* p) {
  if (!p) return -1;
  p->x *= fx;
  p->y *= fy;
  p->z *= fz;
  return 0;
}

int scale_string(double fx, double fy, double fz, gco::string* s) {
  if (!s) return -1;
  for (int i = 0; s->sections && i < s->nsections; ++i) {
    gco::string_section& sec = s->sections[i];
    for (int k = 0; sec.points && k < sec.npoints; ++k) {
      sec.points[3 * k] *= fx;
      sec.points[3 * k + 1] *= fy;
      sec.points[3 * k + 2] *= fz;
    }
  }
  return 0;
}

int scale_conic(double fx, double fy, double fz, gco::conic* c) {
  if (!c) return -1;
  c->vertex[0] *= fx;
  c->vertex[1] *= fy;
  c->vertex[2] *= fz;
  c->hmajor *= fx;
  c->hminor *= fy;
  return 0;
}

int scale_pcurve(double fx, double fy, double fz, gco::pcurve* pc) {
  if (!pc) return -1;
  for (int k = 0; pc->points && k < pc->npoints; ++k) {
    pc->points[4 * k] *= fx;
    pc->points[4 * k + 1] *= fy;
    pc->points[4 * k + 2] *= fz;
  }
  pc->origin[0] *= fx;
  pc->origin[1] *= fy;
  pc->origin[2] *= fz;
  free_pcurve_data(&pc->cache);
  return 0;
}

int scale_text(double fx, double fy, double fz, gco::text* t) {
  if (!t) return -1;
  t->origin[0] *= fx;
  t->origin[1] *= fy;
  t->origin[2] *= fz;
  t->params.height *= fy;
  t->params.width *= fx;
  return 0;
}

int scale_xhatch_lines(double fx, double fy, double, gco::xhatch* x) {
  if (!x) return 0;
  for (int i = 0; x->lines && i < x->nlines; ++i) {
    gco::xhatch_line* l = x->lines[i];
    if (!l) continue;
    l->start.x *= fx;
    l->start.y *= fy;
    l->end.x *= fx;
    l->end.y *= fy;
  }
  x->offset *= fx;
  return 0;
}

int list_entities_of_type(gco_block* block, int type, std::vector<int>& ids) {
  ids.clear();
  for (int i = 0; block && i < block->count; ++i)
    if (block->slots[i].header && block->slots[i].header->type == type) ids.push_back(i);
  return 0;
}

int model_point_to_drawing(gco_block* block, int count, int view_number, double p[3]) {
  if (!block || count <= 0 || !p) return -1;
  for (int i = 0; i < count && i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (!s.header || s.header->type != GCO_VIEW || !s.record) continue;
    const auto* v = static_cast<const gco::view*>(s.record);
    if (v->number != view_number) continue;
    double q[3];
    for (int r = 0; r < 3; ++r)
      q[r] = v->model_to_draw[r][0] * p[0] + v->model_to_draw[r][1] * p[1] + v->model_to_draw[r][2] * p[2];
    p[0] = q[0] * v->scale.x + v->model_origin.x;
    p[1] = q[1] * v->scale.x + v->model_origin.y;
    p[2] = q[2];
    return 0;
  }
  return -1;
}

void direction_angle_pair(const double a[3], const double b[3], double* angle, double* opposite) {
  const double pi = 4 * std::atan(1.0);
  double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  double t = 0.0;
  if (vec_norm(d) > 0) {
    unitise_vector(d);
    const double x[3] = {1, 0, 0};
    t = vec_angle(d, x);
    if (d[1] < 0) t = 2 * pi - t;
  }
  if (angle) *angle = t;
  if (opposite) *opposite = t + pi;
}

void move_point_to_drawing(double sx, double sy, double theta, double tx, double ty, double* p) {
  const double x = sx * p[0], y = sy * p[1];
  p[0] = x * std::cos(theta) - y * std::sin(theta) + tx;
  p[1] = x * std::sin(theta) + y * std::cos(theta) + ty;
}

int lookup_font_char(int system, int c, int font, const char* name, int* code) {
  if (!code) return -1;
  const int index = c < 0 ? c + 256 : c;
  // A code the table has no column for takes the no-match path rather than indexing past
  // the row.
  if (index >= 0 && index < FONT_CHAR_CODES) {
    for (const font_char_entry* e = font_char_table(); e->font != -1; ++e) {
      if (e->system != system) continue;
      const bool hit = font >= 1 ? e->font == font : (name && std::strcmp(e->name, name) == 0);
      if (hit) {
        *code = e->codes[index];
        return 0;
      }
    }
  }
  *code = c;
  return -1;
}
