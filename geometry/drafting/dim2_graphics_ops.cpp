#include "geometry/drafting/dim2_graphics_ops.h"

#include <cmath>

#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/record_utils.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/curve_length.h"
#include "geometry/transforms/transform_solids.h"

namespace {
constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;

// A radian angle turned by the z rotation, through the degree routine.
double turned(const double* rot, double radians) {
  return rotated_angle_deg(rot, radians * 180.0 / kPi) * kPi / 180.0;
}
}  // namespace

int set_pmi_polyline_attrs(gco_block* block, int gco_id) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->header || !slot->record || slot->header->type != GCO_DIMENSION2) return -1;
  if (static_cast<const gco::dimension2*>(slot->record)->ntext < 1) return -1;
  double length = 0.0, centre[3] = {0.0, 0.0, 0.0};
  if (get_dim2_total_graphics_length(block, gco_id, &length, centre) != 0) return -1;
  bool have_len = false, have_cog = false;
  attributes* list = slot_attributes(block, gco_id);
  for (int i = 0; list && list->items && i < list->count; ++i) {
    attribute& a = list->items[i];
    if (a.code == 201002021) {
      have_len = true;
      if (a.kind == 'd' && a.count >= 1 && a.values)
        a.values[0].d = length;
      else if (set_attribute_doubles(block, gco_id, i, 1, &length) != 0)
        return -1;
    } else if (a.code == 201002022) {
      have_cog = true;
      if (set_attribute_doubles(block, gco_id, i, 3, centre) != 0) return -1;
    }
  }
  if (!have_len && add_double_attribute_u(block, gco_id, 201002021, "PMI_POLYLINE_LEN", 1, &length) != 0)
    return -1;
  if (!have_cog && add_double_attribute_u(block, gco_id, 201002022, "PMI_POLYLINE_COG", 3, centre) != 0)
    return -1;
  return 0;
}

int rotate_dim2_graphics(gco::dimension2* dim, int first, double angle) {
  if (!dim || !dim->graphics || first < 0) return 0;
  double rot[9];
  make_z_rotation_matrix(angle, rot);
  for (int i = first; i < dim->ngraphics; ++i) {
    gco::graphics* g = dim->graphics[i];
    if (!g) continue;
    if (g->sub_type == 0) {
      gco::graphics_line& l = g->dim_graphics.dim_line;
      for (gco::drafting_xy* p : {&l.start, &l.end}) {
        double v[3] = {p->x, p->y, 0.0};
        rotate_point_mat3(rot, v);
        p->x = v[0];
        p->y = v[1];
      }
    } else if (g->sub_type == 1) {
      gco::graphics_arc& a = g->dim_graphics.dim_arc;
      double c[3] = {a.origin.x, a.origin.y, 0.0};
      rotate_point_mat3(rot, c);
      a.origin.x = c[0];
      a.origin.y = c[1];
      if (std::fabs(a.end_angle - (a.start_angle + kTwoPi)) < 0.001) {
        a.start_angle = turned(rot, a.start_angle);
        a.end_angle = a.start_angle + kTwoPi;
      } else {
        // The turned angles come back in 0..2pi; whole turns are put back so that an arc
        // that now crosses 0 keeps its sweep (and direction).
        const double sweep = a.end_angle - a.start_angle;
        a.start_angle = turned(rot, a.start_angle);
        double d = turned(rot, a.end_angle) - a.start_angle;
        d += kTwoPi * std::round((sweep - d) / kTwoPi);
        a.end_angle = a.start_angle + d;
      }
    } else {
      progress_error("INFO : Unsupported dim2 graphics sub_type (%d) for rotation\n", g->sub_type);
    }
  }
  return 0;
}
