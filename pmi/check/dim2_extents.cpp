#include "pmi/check/dim2_extents.h"

#include <cmath>

#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/typed_attributes.h"
#include "gco/dimension2_ops.h"
#include "gco/vector_algebra.h"
#include "geometry/drafting/dim2_graphics_ops.h"
#include "geometry/transforms/transform_solids.h"

namespace {

constexpr int32_t kDimExtentsRot = 444446;
constexpr double kHalfPi = 1.5707963267948966;

void set_xy(double* p, double x, double y) {
  p[0] = x;
  p[1] = y;
}

}  // namespace

int set_dim_extents_rot_attr(gco_block* block, int gco_id, const double extents[9]) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot) {
    progress_error("Error: in malloc/realloc for QV_ATTR_DIM_EXTENTS_ROT attr\n");
    return -1;
  }
  if (!slot->attrs) slot->attrs = create_attributes(0);
  if (!slot->attrs) {
    progress_error("Error: in malloc/realloc for QV_ATTR_DIM_EXTENTS_ROT attr\n");
    return -1;
  }
  for (int i = 0; i < slot->attrs->count; ++i) {
    const attribute& a = slot->attrs->items[i];
    if (a.code == kDimExtentsRot && a.kind == 'd')
      return set_attribute_doubles(block, gco_id, i, 9, extents);
  }
  if (add_double_arr_attribute_k_u(block, gco_id, kDimExtentsRot, "QV_ATTR_DIM_EXTENTS_ROT", 9, extents, 'k') != 0) {
    progress_error("Error: in malloc/realloc for QV_ATTR_DIM_EXTENTS_ROT attr\n");
    return -1;
  }
  return 0;
}

int rotate_dim_extents(gco_block* block, int gco_id, double angle, double extents[9]) {
  double m[9];
  make_z_rotation_matrix(angle, m);
  progress_debug("INFO : Rot matrix for angle %f\n", angle);
  for (int col = 0; col < 3; ++col)
    progress_debug("     : %f %f %f\n", m[col], m[3 + col], m[6 + col]);
  for (int k = 0; k < 4; ++k) {
    double v[3] = {extents[2 * k], extents[2 * k + 1], 0.0};
    rotate_vector(m, v);
    set_xy(extents + 2 * k, v[0], v[1]);
  }
  extents[8] = angle;
  return set_dim_extents_rot_attr(block, gco_id, extents);
}

int rotate_dim2_by_angle(gco::dimension2* d, double angle) {
  gco::Gco_char_block2* x0 = dim2_text_at(d, 0);
  if (!x0) return 0;
  if (std::fabs(std::fabs(x0->params.base_angle) - std::fabs(angle)) > 0.001) {
    progress_error("INFO : dim2->base_angle (%f) differs in magnitude from rotate_angle supplied (%f)\n",
                   x0->params.base_angle, angle);
    return 0;
  }
  double m[9];
  make_z_rotation_matrix(angle, m);
  for (int t = 0; t < d->ntext; ++t) {
    gco::Gco_char_block2* x = dim2_text_at(d, t);
    if (!x) continue;
    for (int s = 0; s < x->nstxt; ++s) {
      gco::stxt* st = dim2_stxt_at(x, s);
      if (!st || st->origin_in_use != 1) continue;
      if (std::fabs(st->origin.x) <= 0.001 && std::fabs(st->origin.y) <= 0.001) continue;
      double v[3] = {st->origin.x, st->origin.y, 0.0};
      rotate_vector(m, v);
      st->origin.x = v[0];
      st->origin.y = v[1];
    }
    double v[3] = {x->origin[0], x->origin[1], 0.0};
    rotate_vector(m, v);
    x->origin[0] = v[0];
    x->origin[1] = v[1];
    x->params.base_angle = 0.0;
  }
  rotate_dim2_graphics(d, 0, angle);
  rotate_dim2_term_symbols(d, 0, angle);
  return 1;
}

void check_dim2_extents(dim2_check& c) {
  gco::dimension2* d = c.dim2;
  dim2_check_context& x = c.ctx;
  x.frame_extents_found = get_frame_extents_attr(c.block, c.gco_id, x.box_min, x.box_max) ? 1 : 0;
  double* e = x.extents;
  x.dim_extents_found = get_dim_extents_attr(slot_attributes(c.block, c.gco_id), e) ? 1 : 0;
  gco::Gco_char_block2* x0 = dim2_text_at(d, 0);
  if (x.dim_extents_found) {
    progress_debug("INFO : dim_extent pts (%f, %f), (%f, %f), (%f, %f), (%f, %f)\n", e[0], e[1], e[2],
                   e[3], e[4], e[5], e[6], e[7]);
    double dx = e[2] - e[0], dy = e[3] - e[1];
    if (std::fabs(dx) < 0.0001) dx = 0.0;
    if (std::fabs(dy) < 0.0001) dy = 0.0;
    const bool formed = dx != 0.0 || dy != 0.0;
    x.base_angle_calc = formed ? (dx == 0.0 ? std::copysign(kHalfPi, dy) : std::atan(dy / dx)) : 0.0;
    progress_debug("INFO : base_angle_calc (abs) = %f (%f, %f)\n", x.base_angle_calc, dx, dy);
    progress_debug("INFO : base_angle_calc = %f\n", x.base_angle_calc);
    if (formed && std::fabs(x.base_angle_calc) > 0.001) {
      ++c.count;
      x0->params.base_angle = x.base_angle_calc;
      x.rotated = rotate_dim2_by_angle(d, -x.base_angle_calc);
      rotate_dim_extents(c.block, c.gco_id, -x.base_angle_calc, e);
      progress_debug("INFO : New dim_extent (rot) pts (%f, %f), (%f, %f), (%f, %f), (%f, %f)\n", e[0],
                     e[1], e[2], e[3], e[4], e[5], e[6], e[7]);
      for (int t = 0; t < d->ntext; ++t) d->text[t]->params.base_angle = 0.0;
    }
    x.box_min[0] = e[0];
    x.box_min[1] = e[1];
    x.box_min[2] = x0->origin[2];
    x.box_max[0] = e[6];
    x.box_max[1] = e[7];
    x.box_max[2] = x0->origin[2];

    for (int t = 0; t < d->ntext; ++t) {
      gco::Gco_char_block2* xt = d->text[t];
      gco::stxt* s0 = dim2_stxt_at(xt, 0);
      if (!s0 || s0->origin_in_use != 1) continue;
      const double px = s0->origin.x, py = s0->origin.y;
      const bool inside = px + 0.001 >= x.box_min[0] && px <= x.box_max[0] &&
                          py + 0.001 >= x.box_min[1] && py <= x.box_max[1];
      if (inside) continue;
      dim2_report(c, "GCO_ID=%d, dim2->text[%d]->stxt[0]->origin.xy outside dim_extents", c.gco_id, t);
      for (int s = 0; s < xt->nstxt; ++s) {
        xt->stxt[s]->origin.x = x.box_min[0];
        xt->stxt[s]->origin.y = x.box_min[1];
      }
      xt->origin[0] = x.box_min[0];
      xt->origin[1] = x.box_min[1];
    }
    if (d->ntext == 1) {
      for (int s = 0; s < x0->nstxt; ++s) {
        x0->stxt[s]->origin.x = 0.0;
        x0->stxt[s]->origin.y = 0.0;
        if (d->dim_type != 14) x0->stxt[s]->origin_in_use = 1;
      }
      if (d->dim_type != 14) {
        x0->origin[0] = x.box_min[0];
        x0->origin[1] = x.box_min[1];
      }
    }
  } else if (!x.frame_extents_found) {
    for (int i = 0; i < 3; ++i) x.box_min[i] = x0->origin[i];
  }
}
