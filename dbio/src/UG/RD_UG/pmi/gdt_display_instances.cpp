#include "dbio/src/UG/RD_UG/pmi/gdt_display_instances.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "dbio/src/UG/RD_UG/drafting/dim2_graphics.h"
#include "dbio/src/UG/RD_UG/ug_colour_table.h"
#include "dbio/src/UG/RD_UG/ug_curve_records.h"
#include "dbio/src/UG/RD_UG/ug_object_list.h"
#include "dbio/src/UG/RD_UG/ug_read_state.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf_fonts.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_session.h"

namespace {

// The first text block when its orientation is set (absolute sum above 1), else null.
const gco::Gco_char_block2* oriented_text(const gco::dimension2* d) {
  if (!d || d->ntext <= 0 || !d->text || !d->text[0]) return nullptr;
  double sum = 0.0;
  for (const auto& row : d->text[0]->orient)
    for (double v : row) sum += std::fabs(v);
  return sum > 1.0 ? d->text[0] : nullptr;
}

int fail(const char* what, int status) {
  char message[NXK_TEXT_BUFSIZE] = "";
  if (UF_get_fail_message(status, message) != 0 || !message[0])
    std::snprintf(message, sizeof message, "%s", "Unable to obtain UF error message");
  progress_error("Error %d asking %s - %s \n", status, what, message);
  ug_read_state.error_flag = 1;
  return -1;
}

struct display {
  int colour = 0, font = 0, width = 0;
};

display display_of(tag_t t) {
  int type = 0, subtype = 0, layer = 0, shown = 0;
  display d;
  ask_ug_object_display_info(t, &type, &subtype, &layer, &shown, &d.colour, &d.font, &d.width);
  return d;
}

double plane_coord(const double o[3][3], const double p[3], int axis) {
  return o[0][axis] * p[0] + o[1][axis] * p[1] + o[2][axis] * p[2];
}

}  // namespace

void add_gdt_symbol_lines_to_dim2(gco::dimension2* d, const nx_drf_line_group* group) {
  if (!d || !group) return;
  for (int i = 0; group->segments && i < group->num_segments; ++i) {
    const double* s = group->segments + 6 * i;
    dr_ug_dim2_add_line(d, 2, s[0], s[1], s[3], s[4], 0, 1, 1, -1.0);
  }
  if (group->num_objects <= 0 || !group->objects) return;
  d->associative = 'y';
  for (int i = 0; i < group->num_objects; ++i) {
    const int tag = static_cast<int>(group->objects[i]);
    bool known = false;
    for (int k = 0; k < d->ndatum && !known; ++k) known = d->datum[k] && d->datum[k]->he_id == tag;
    if (known) continue;
    gco::dim_datum* e = new (std::nothrow) gco::dim_datum();
    gco::dim_datum** list = e ? new (std::nothrow) gco::dim_datum*[d->ndatum + 1] : nullptr;
    if (!list) {
      delete e;
      return;
    }
    e->he_id = tag;
    e->picture = 0;
    e->type = 2;
    e->dim_point = 1;
    for (int k = 0; k < d->ndatum; ++k) list[k] = d->datum[k];
    list[d->ndatum] = e;
    delete[] d->datum;
    d->datum = list;
    ++d->ndatum;
  }
}

int add_fcf_line_to_dim2(tag_t line, gco::dimension2* d) {
  nx_curve_line l;
  if (const int s = UF_CURVE_ask_line_data(line, &l)) return fail("fcf line data", s);
  const double f = ug_part_to_run_factor();
  for (int k = 0; k < 3; ++k) {
    l.start_point[k] *= f;
    l.end_point[k] *= f;
  }
  progress_debug("FCF line %.3f %.3f %.3f, %.3f %.3f %.3f\n", l.start_point[0], l.start_point[1], l.start_point[2],
                 l.end_point[0], l.end_point[1], l.end_point[2]);
  double x0 = l.start_point[0], y0 = l.start_point[1], x1 = l.end_point[0], y1 = l.end_point[1];
  if (const gco::Gco_char_block2* t = oriented_text(d)) {
    x0 = plane_coord(t->orient, l.start_point, 0);
    y0 = plane_coord(t->orient, l.start_point, 1);
    x1 = plane_coord(t->orient, l.end_point, 0);
    y1 = plane_coord(t->orient, l.end_point, 1);
  }
  progress_debug("FCF dim2 oriented line %.3f %.3f,  %.3f %.3f\n", x0, y0, x1, y1);
  const display disp = display_of(line);
  dr_ug_dim2_add_line(d, -1, x0, y0, x1, y1, get_ug_colour_rgb(disp.colour), disp.font, 1,
                      static_cast<double>(disp.width));
  return 0;
}

int add_fcf_arc_to_dim2(tag_t arc, gco::dimension2* d) {
  nx_curve_arc a;
  if (const int s = UF_CURVE_ask_arc_data(arc, &a)) return fail("fcf arc data", s);
  const double f = ug_part_to_run_factor();
  for (double& c : a.arc_center) c *= f;
  a.radius *= f;
  progress_debug("FCF arc center %.3f %.3f %.3f, radius %.3f, angles %.3f, %.3f\n", a.arc_center[0],
                 a.arc_center[1], a.arc_center[2], a.radius, a.start_angle, a.end_angle);
  double m[9];
  if (const int s = UF_CSYS_ask_matrix_values(a.matrix_tag, m)) return fail("arc matrix data", s);
  double x = a.arc_center[0], y = a.arc_center[1];
  double start = a.start_angle, end = a.end_angle;
  double cm[3] = {0.0, 0.0, 0.0};
  if (const gco::Gco_char_block2* t = oriented_text(d)) {
    double trace = 0.0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) trace += t->orient[i][j] * m[3 * j + i];
    if (std::fabs(trace - 3.0) > 1e-8) {
      for (int j = 0; j < 3; ++j)
        cm[j] = a.arc_center[0] * m[j] + a.arc_center[1] * m[3 + j] + a.arc_center[2] * m[6 + j];
      x = plane_coord(t->orient, cm, 0);
      y = plane_coord(t->orient, cm, 1);
      const double axis[3] = {m[0], m[1], m[2]};
      const double turn = std::atan2(plane_coord(t->orient, axis, 1), plane_coord(t->orient, axis, 0));
      start += turn;
      end += turn;
    }
  }
  progress_debug("FCF dim2 arc %.3f %.3f %.3f\n", cm[0], cm[1], cm[2]);
  const display disp = display_of(arc);
  dr_ug_dim2_add_arc(d, -1, x, y, a.radius, start, end, get_ug_colour_rgb(disp.colour), disp.font, 1,
                     static_cast<double>(disp.width));
  return 0;
}

void gdt_font_name(tag_t font_table, int index, char name[16]) {
  char* nx = nullptr;
  if (UF_UGFONT_ask_font_name(font_table, index, &nx) != 0 || !nx || !nx[0]) {
    std::snprintf(name, 16, "%s", "0");
  } else if (std::strcmp(nx, "kanji") == 0) {
    std::snprintf(name, 16, "%s", "KANJ");
  } else {
    std::snprintf(name, 16, "%.15s", nx);
  }
  UF_free(nx);
}

void sort_gdt_text_entries(int n, nx_drf_draft_aid_text_info* entries) {
  for (int q = 0; entries && q + 1 < n; ++q) {
    int best = q;
    for (int i = q + 1; i < n; ++i)
      if (entries[i].origin[0] < entries[best].origin[0]) best = i;
    if (best != q) std::swap(entries[q], entries[best]);
  }
}
