/*
 * Turns the NX lines and arcs of a GD&T display instance into graphics on a dimension2 that
 * already sits in a block slot. The first text block's orient and origin define the plane: line
 * ends are turned into it, and an arc's normal is compared with it to choose between a plane arc
 * and a separate conic entity. Each graphic is filled, given its display properties and then
 * handed to the record. Conics go into the same block, so its count can rise and its slots can
 * grow while the curves are walked.
 */
#include "dbio/src/UG/RD_UG/pmi/gdt_render_curves.h"

#include <cmath>
#include <new>

#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/curves/ug_curve_records.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"

namespace {

constexpr int kRender = 11;

// The point as a row vector times orient.
void to_plane(const double o[3][3], const double p[3], double out[3]) {
  // The columns of orient act as the plane's axes, so out[2] is the height along the normal: with
  // column 2 equal to (0, 1, 0), the point (3, 7, 2) gets out[2] = 7.
  for (int j = 0; j < 3; ++j) out[j] = p[0] * o[0][j] + p[1] * o[1][j] + p[2] * o[2][j];
}

// Appends g to d's graphics; false (g not taken) when memory runs out.
bool push_graphic(gco::dimension2* d, gco::graphics* g) {
  // Only the pointer array is rebuilt. The old one is deleted after the new one is complete, so a
  // failed allocation leaves d as it was and g with the caller.
  gco::graphics** list = new (std::nothrow) gco::graphics*[d->ngraphics + 1];
  if (!list) return false;
  for (int i = 0; i < d->ngraphics; ++i) list[i] = d->graphics[i];
  list[d->ngraphics] = g;
  delete[] d->graphics;
  d->graphics = list;
  ++d->ngraphics;
  return true;
}

int display_of(tag_t curve, gco::graphics* g) {
  nx_obj_disp_props props;
  const int s = UF_OBJ_ask_display_properties(curve, &props);
  report_uf_error("UF_OBJ_ask_display_properties", s);
  g->type = kRender;
  g->visible = 'y';
  g->colour = get_ug_colour_rgb(props.color);
  g->line_font = props.font;
  g->line_density = 1;
  g->line_width = static_cast<double>(props.line_width);
  g->nsymbols = 0;
  return s;
}

// Puts the conic into the first free slot after gco_id; its slot, or -1.
int add_conic_entity(gco_block* block, int gco_id, gco::conic* c) {
  // The dimension2 may sit at the block's count without being counted yet, so gco_id + 1 is the
  // lower bound. With count 5 and gco_id 5 the conic goes to slot 6 and count becomes 7, covering
  // both.
  const int at = block->count > gco_id + 1 ? block->count : gco_id + 1;
  if (at >= block->capacity && grow_gco_block(block, at + 1 - block->capacity) != 0) return -1;
  if (at >= block->capacity) return -1;
  entity_header* h = create_entity_header(600, GCO_CONIC, 1, 'm', 'y', 'y', 'g');
  if (!h) return -1;
  gco_slot& s = block->slots[at];
  s.id = at;
  s.second_id = -1;
  s.header = h;
  s.record = c;
  block->count = at + 1;
  return at;
}

}  // namespace

int add_curve_annotations_to_dim2(gco_block* block, int gco_id, int n, const tag_t* curves) {
  if (!block || gco_id < 0 || gco_id > block->count || gco_id >= block->capacity) return -1;
  gco::dimension2* d = static_cast<gco::dimension2*>(block->slots[gco_id].record);
  if (!d || d->rec_type != GCO_DIMENSION2) return -1;
  if (d->ntext <= 0 || !d->text || !d->text[0]) return 0;
  const gco::Gco_char_block2* t = d->text[0];
  int status = 0;
  for (int i = 0; curves && i < n; ++i) {
    int type = 0, subtype = 0;
    status = UF_OBJ_ask_type_and_subtype(curves[i], &type, &subtype);
    progress_debug("Curve annot %d of type %d %d\n", i, type, subtype);
    if (type == UF_line_type) {
      nx_curve_line l;
      status = UF_CURVE_ask_line_data(curves[i], &l);
      report_uf_error("UF_CURVE_ask_line_data", status);
      if (status) continue;
      progress_debug("line start/end pts (%f %f %f) (%f %f %f)\n", l.start_point[0], l.start_point[1],
                     l.start_point[2], l.end_point[0], l.end_point[1], l.end_point[2]);
      double a[3], b[3];
      to_plane(t->orient, l.start_point, a);
      to_plane(t->orient, l.end_point, b);
      progress_debug("Re-oriented line start/end pts (%f %f %f) (%f %f %f)\n", a[0], a[1], a[2], b[0], b[1], b[2]);
      // The start point decides for both ends. With origin z 5, a line at z 5.4 is kept as it is,
      // one at -5 is negated in y and z to land on 5, and one at 9 is dropped.
      if (std::fabs(a[2] - t->origin[2]) > 1.0) {
        if (std::fabs(a[2] + t->origin[2]) > 1e-5) continue;
        progress_debug("Re-oriented line values inconsistent with previous plane\n");
        a[1] = -a[1];
        a[2] = -a[2];
        b[1] = -b[1];
        b[2] = -b[2];
      }
      gco::graphics* g = new (std::nothrow) gco::graphics();
      if (!g) return -1;
      g->sub_type = 0;
      g->dim_graphics.dim_line.start = {a[0], a[1]};
      g->dim_graphics.dim_line.end = {b[0], b[1]};
      status = display_of(curves[i], g);
      if (!push_graphic(d, g)) delete g;
    } else if (type == UF_circle_type) {
      nx_curve_arc arc;
      status = UF_CURVE_ask_arc_data(curves[i], &arc);
      report_uf_error("UF_CURVE_ask_arc_data", status);
      if (status) continue;
      progress_debug("arc centre (%f %f %f) radius (%f) start/end angle (%f %f)\n", arc.arc_center[0],
                     arc.arc_center[1], arc.arc_center[2], arc.radius, arc.start_angle, arc.end_angle);
      double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
      status = UF_CSYS_ask_matrix_values(arc.matrix_tag, m);
      report_uf_error("UF_CSYS_ask_matrix_values", status);
      // Dot product of the plane normal (column 2 of orient) and the arc's normal (row 2 of m):
      // about 1 for the same sense, about -1 for the opposite one, and between them for a tilted
      // arc.
      const double dz = t->orient[0][2] * m[6] + t->orient[1][2] * m[7] + t->orient[2][2] * m[8];
      gco::graphics* g = new (std::nothrow) gco::graphics();
      if (!g) return -1;
      if (std::fabs(dz - 1.0) <= 1e-4 || std::fabs(dz + 1.0) <= 1e-4) {
        g->sub_type = 1;
        g->dim_graphics.dim_arc.origin = {arc.arc_center[0], arc.arc_center[1]};
        g->dim_graphics.dim_arc.radius = arc.radius;
        const bool opposite = std::fabs(dz + 1.0) <= 1e-4;
        // Seen from the other side the sweep runs backwards, so the ends swap as well as change
        // sign: 0.5 to 1.0 becomes -1.0 to -0.5, and start stays below end.
        g->dim_graphics.dim_arc.start_angle = opposite ? -arc.end_angle : arc.start_angle;
        g->dim_graphics.dim_arc.end_angle = opposite ? -arc.start_angle : arc.end_angle;
      } else {
        gco::conic* c = nullptr;
        int slot = -1;
        // The conic belongs to this function until a slot adopts it, so it is freed here when no
        // slot is found.
        if (make_gco_arc(arc.start_angle, arc.end_angle, arc.arc_center, arc.radius, m, &c) == 0 && c) {
          slot = add_conic_entity(block, gco_id, c);
          if (slot < 0) free_conic(&c);
        }
        if (slot < 0) {
          delete g;
          continue;
        }
        g->sub_type = 2;
        // The graphic refers to the conic by slot number, so moving that entity within the block
        // means renumbering this field.
        g->dim_graphics.dim_conic = slot;
      }
      status = display_of(curves[i], g);
      if (!push_graphic(d, g)) delete g;
    } else {
      progress_debug("Unsupported curve type %d\n", type);
    }
  }
  return status;
}
