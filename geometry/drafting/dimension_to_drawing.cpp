// Dimensions moved onto drawings through their views; dimension2 axis scaling.
#include "geometry/drafting/dimension_to_drawing.h"

#include <cmath>

#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/dimension.h"
#include "gco/records/text.h"
#include "gco/records/view.h"
#include "gco/vector_algebra.h"

namespace {

const double kPi = 4 * std::atan(1.0);

struct placement {
  double sx = 1, sy = 1, tx = 0, ty = 0, theta = 0;
  void point(double& x, double& y) const {
    const double a = sx * x, b = sy * y;
    x = a * std::cos(theta) - b * std::sin(theta) + tx;
    y = a * std::sin(theta) + b * std::cos(theta) + ty;
  }
  void point(gco::drafting_xy& p) const { point(p.x, p.y); }
  // Text origin and angle (radians).
  void text(double* origin, double* angle) const {
    point(origin[0], origin[1]);
    if (theta == 0.0) return;
    double a = *angle + theta;
    if (a > 2 * kPi) a -= 2 * kPi;
    if (std::fabs(a - kPi) < 0.01) a = 0;
    if (std::fabs(a - 1.5 * kPi) < 0.01) a = kPi / 2;
    *angle = a;
  }
  void degrees(double& a) const {
    a += theta * 180.0 / kPi;
    if (a > 360) a -= 360;
  }
  void arc(gco::drafting_xy& centre, double& start, double& end, double& radius) const {
    point(centre);
    start += theta;
    end += theta;
    radius *= sx;
  }
};

void move_text_list(const placement& v, gco::text** list, int n) {
  for (int i = 0; list && i < n; ++i)
    if (list[i]) v.text(list[i]->origin, &list[i]->params.base_angle);
}

void move_dimension(const placement& v, gco::dimension* d) {
  const int n = dimension_text_list_size(d->nvals);
  for (gco::text** list : {d->value_text, d->upper_tol_text, d->lower_tol_text, d->prefix, d->suffix})
    move_text_list(v, list, n);
  move_text_list(v, d->text, DIMENSION_FREE_TEXTS);
  v.degrees(d->dim_angle);
  v.degrees(d->proj_angle);
  for (int i = 0; d->dimline && i < d->ndimline; ++i)
    if (d->dimline[i]) {
      v.point(d->dimline[i]->start);
      v.point(d->dimline[i]->end);
    }
  for (int i = 0; d->extline && i < d->nextline; ++i)
    if (d->extline[i]) {
      v.point(d->extline[i]->start);
      v.point(d->extline[i]->end);
    }
  for (int i = 0; d->dimarc && i < d->ndimarc; ++i)
    if (gco::dimension_arc* a = d->dimarc[i]) v.arc(a->origin, a->start_angle, a->end_angle, a->radius);
}

void move_dimension2(const placement& v, gco::dimension2* d) {
  static const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int t = 0; d->text && t < d->ntext; ++t) {
    gco::Gco_char_block2* b = d->text[t];
    if (!b) continue;
    double old[3][3];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) old[r][c] = b->orient[r][c];
    const bool identity = mat3_equal(&old[0][0], kIdentity) != 0;
    double a = b->params.base_angle;
    const bool absolute_at_zero = b->nstxt > 0 && b->stxt && b->stxt[0] &&
                                  b->stxt[0]->origin_in_use == 1 && b->origin[0] == 0.0 &&
                                  b->origin[1] == 0.0;
    if (!absolute_at_zero) {
      if (!identity) {
        progress_debug("INFO : transforming model realm dim2 with non unit matrix to draw realm\n");
        a = 0;
        b->params.base_angle = 0;
        double q[3];
        for (int r = 0; r < 3; ++r) q[r] = old[r][0] * b->origin[0] + old[r][1] * b->origin[1] + old[r][2] * b->origin[2];
        for (int r = 0; r < 3; ++r) b->origin[r] = q[r];
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 3; ++c) b->orient[r][c] = r == c ? 1 : 0;
      }
      v.text(b->origin, &a);
    }
    if (b->orientation_relative_to != 2) b->params.base_angle = a;
    b->orientation_relative_to = 2;
    for (int s = 0; b->stxt && s < b->nstxt; ++s) {
      gco::stxt* st = b->stxt[s];
      if (!st) continue;
      if (!identity) {
        const double x = st->origin.x, y = st->origin.y;
        st->origin.x = old[0][0] * x + old[0][1] * y;
        st->origin.y = old[1][0] * x + old[1][1] * y;
      }
      v.point(st->origin);
      st->params.height *= v.sx;
      st->params.width *= v.sx;
    }
  }
  v.degrees(d->dim_angle);
  v.degrees(d->proj_angle);
  for (int i = 0; d->graphics && i < d->ngraphics; ++i) {
    gco::graphics* g = d->graphics[i];
    if (!g) continue;
    switch (g->sub_type) {
      case 0:
        v.point(g->dim_graphics.dim_line.start);
        v.point(g->dim_graphics.dim_line.end);
        break;
      case 1: {
        gco::graphics_arc& arc = g->dim_graphics.dim_arc;
        v.arc(arc.origin, arc.start_angle, arc.end_angle, arc.radius);
        break;
      }
      case 2: progress_warn("Warning dim2 conic not moved to drawing\n"); break;
      case 3: progress_warn("Warning dim2 pcurve not moved to drawing\n"); break;
      case 4:
      case 5: progress_warn("Warning dim2 fsol not moved to drawing\n"); break;
      default: break;
    }
  }
  for (int i = 0; d->term_symbols && i < d->nsymbols; ++i) {
    gco::dim2_symbol* s = d->term_symbols[i];
    if (!s) continue;
    v.point(s->position);
    v.degrees(s->angle);
    s->length *= v.sx;
    s->diam *= v.sx;
  }
}

void scale_frame(gco::dim2_frame* f, double fx, double fy) {
  if (!f) return;
  f->length *= fx;
  f->height *= fy;
  f->end_size *= fx;
}

}  // namespace

int move_dimension_to_drawing(gco_block* block, int, int view_id, int dim_id) {
  gco_slot* s = gco_slot_at(block, dim_id);
  if (!s || !s->header || !s->record ||
      (s->header->type != GCO_DIMENSION && s->header->type != GCO_DIMENSION2)) {
    progress_error("Error GCO object is not a dimension \n");
    return -1;
  }
  if (s->header->realm != 'd') return 0;
  gco_slot* vs = gco_slot_at(block, view_id);
  if (!vs || !vs->header || vs->header->type != GCO_VIEW || !vs->record) {
    progress_error("Error - gco id %d is not a view\n", view_id);
    return -1;
  }
  const auto* view = static_cast<const gco::view*>(vs->record);
  placement v;
  v.sx = view->scale.x;
  v.sy = view->scale.y;
  if (view->draw_data == 1) {
    v.tx = view->draw_tr[0];
    v.ty = view->draw_tr[1];
    v.theta = view->draw_angle;
  } else {
    progress_warn("Warning - No draw_data for view (gco id %d)\n", view_id);
    v.tx = view->model_origin.x;
    v.ty = view->model_origin.y;
  }
  if (s->header->type == GCO_DIMENSION)
    move_dimension(v, static_cast<gco::dimension*>(s->record));
  else
    move_dimension2(v, static_cast<gco::dimension2*>(s->record));
  return 0;
}

int scale_dimension2(double fx, double fy, double fz, gco::dimension2* d) {
  if (!d) return 0;
  for (int t = 0; d->text && t < d->ntext; ++t) {
    gco::Gco_char_block2* b = d->text[t];
    if (!b) continue;
    for (int s = 0; b->stxt && s < b->nstxt; ++s) {
      gco::stxt* st = b->stxt[s];
      if (!st) continue;
      st->origin.x *= fx;
      st->origin.y *= fy;
      st->radius *= fx;
      st->params.height *= fx;
      st->params.width *= fx;
      scale_frame(st->frame, fx, fy);
    }
    b->origin[0] *= fx;
    b->origin[1] *= fy;
    b->origin[2] *= fz;
    scale_frame(b->frame, fx, fy);
  }
  for (int i = 0; d->graphics && i < d->ngraphics; ++i) {
    gco::graphics* g = d->graphics[i];
    if (!g) continue;
    if (g->sub_type == 0) {
      g->dim_graphics.dim_line.start.x *= fx;
      g->dim_graphics.dim_line.start.y *= fy;
      g->dim_graphics.dim_line.end.x *= fx;
      g->dim_graphics.dim_line.end.y *= fy;
    } else if (g->sub_type == 1) {
      g->dim_graphics.dim_arc.origin.x *= fx;
      g->dim_graphics.dim_arc.origin.y *= fy;
      g->dim_graphics.dim_arc.radius *= fx;
    } else {
      progress_error("Error dimension2 graphics not scaled to drawing\n");
    }
  }
  return 0;
}
