/*
 * Reads one NX point or curve by its tag into a record in run units. The readers that take a slot
 * share one path: ask NX for the data, multiply the lengths by ug_part_to_run_factor, pass the
 * values to a builder, and set slot->record last, so a failure leaves the slot as it was. Angles,
 * axis matrices and spline weights stay unscaled. Tracelines go to get_traceline_data instead,
 * which appends to the block itself.
 */
#include "dbio/src/UG/RD_UG/curves/ug_curve_readers.h"

#include "dbio/src/UG/RD_UG/curves/ug_curve_records.h"
#include "dbio/src/UG/RD_UG/objects/ug_object_list.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "platform/nxopen/uf.h"

int create_line_string(const double start[3], const double end[3], gco::string** out) {
  const double pts[6] = {start[0], start[1], start[2], end[0], end[1], end[2]};
  gco::string* s = create_string({{301, 2, pts}, {304, 0, nullptr}});
  // A string with any other number of sections is freed here, so out is set only on success and
  // then owns the string.
  if (!s || s->nsections != 1) {
    if (s) free_string(&s);
    return -1;
  }
  *out = s;
  return 0;
}

namespace {

// The format must hold a %d and then a %s, for the status and NX's text for it. The result is
// always -1, so a reader can log, flag the read and leave in one return statement.
int nx_failed(const char* format, int status) {
  char buf[NXK_TEXT_BUFSIZE];
  progress_error(format, status, uf_fail_text(status, buf));
  run_status.read_status = 1;
  ug_read_state.error_flag = 1;
  return -1;
}

}  // namespace

int RD_point_UG(tag_t tag, gco_slot* slot) {
  double p[3] = {0, 0, 0};
  // NX's point is taken only when NX gave it.
  const int st = UF_CURVE_ask_point_data(tag, p);
  if (st != 0) {
    report_uf_error("UF_CURVE_ask_point_data", st);
    run_status.read_status = 1;
    ug_read_state.error_flag = 1;
    return -1;
  }
  const double f = ug_part_to_run_factor();
  for (double& v : p) v *= f;
  gco::point* pt = nullptr;
  // The slot is tested before the builder runs; otherwise a record could be made with no place to
  // keep it.
  if (!slot || make_gco_point(p, &pt) != 0) return -1;
  slot->record = pt;
  return 0;
}

int RD_line_UG(tag_t tag, gco_slot* slot) {
  nx_curve_line data;
  const int st = UF_CURVE_ask_line_data(tag, &data);
  if (st != 0) return nx_failed("Error %d asking line data - %s \n", st);
  const double f = ug_part_to_run_factor();
  for (int i = 0; i < 3; ++i) {
    data.start_point[i] *= f;
    data.end_point[i] *= f;
  }
  gco::string* s = nullptr;
  if (!slot || create_line_string(data.start_point, data.end_point, &s) != 0) return -1;
  slot->record = s;
  return 0;
}

int RD_arc_UG(tag_t tag, gco_slot* slot) {
  nx_curve_arc data;
  int st = UF_CURVE_ask_arc_data(tag, &data);
  if (st != 0) return nx_failed("Error %d asking arc data - %s \n", st);
  double m[9] = {};
  st = UF_CSYS_ask_matrix_values(data.matrix_tag, m);
  if (st != 0) return nx_failed("Error %d asking matrix data - %s \n", st);
  const double f = ug_part_to_run_factor();
  for (double& v : data.arc_center) v *= f;
  gco::conic* c = nullptr;
  if (!slot || make_gco_arc(data.start_angle, data.end_angle, data.arc_center, data.radius * f,
                            m, &c) != 0)
    return -1;
  slot->record = c;
  return 0;
}

int RD_conic_UG(tag_t tag, gco_slot* slot) {
  nx_curve_conic data;
  int st = UF_CURVE_ask_conic_data(tag, &data);
  if (st != 0) return nx_failed("Error %d asking conic data - %s \n", st);
  // The arc's data carries its matrix tag, but here the matrix is first looked up from the object
  // and then its values are asked.
  tag_t matrix = NULL_TAG;
  st = UF_CSYS_ask_matrix_of_object(tag, &matrix);
  if (st != 0) return nx_failed("Error %d asking matrix of object - %s \n", st);
  double m[9] = {};
  st = UF_CSYS_ask_matrix_values(matrix, m);
  if (st != 0) return nx_failed("Error %d asking matrix values - %s \n", st);
  int type = 0, subtype = 0, layer = 0, shown = 0, colour = 0, font = 0, width = 0;
  ask_ug_object_display_info(tag, &type, &subtype, &layer, &shown, &colour, &font, &width);
  const double f = ug_part_to_run_factor();
  for (double& v : data.center) v *= f;
  data.k1 *= f;
  data.k2 *= f;
  // A parabola's start and end parameters are lengths and follow the unit factor. For an ellipse
  // or hyperbola they do not depend on the unit and must stay as NX gave them.
  if (data.conic_type == UF_conic_parabola_subtype) {
    data.start_param *= f;
    data.end_param *= f;
  }
  gco::conic* c = nullptr;
  if (!slot || make_gco_conic(data, subtype, m, &c) != 0) return -1;
  slot->record = c;
  return 0;
}

int RD_spline_UG(tag_t tag, gco_slot* slot) {
  nx_curve_spline data;
  const int st = UF_CURVE_ask_spline_data(tag, &data);
  if (st != 0) {
    progress_error("Error (%d) reading spline data for ent id %d\n", st, static_cast<int>(tag));
    UF_free(data.knots);
    UF_free(data.poles);
    return -1;
  }
  const double f = ug_part_to_run_factor();
  // Poles are homogeneous (x w, y w, z w, w), so scaling the first three scales the point. With a
  // factor of 0.5 the pole (20, 0, 0, 2) becomes (10, 0, 0, 2), which moves x from 10 to 5;
  // scaling w too would cancel this.
  for (int i = 0; i < data.num_poles; ++i)
    for (int c = 0; c < 3; ++c) data.poles[i][c] *= f;
  gco::pcurve* pc = nullptr;
  const int r = slot ? spline_to_pcurve(data.num_poles, data.order, data.start_param,
                                        data.end_param, data.knots, &data.poles[0][0], &pc)
                     : -1;
  // Both arrays are released before r is tested, so the failure return cannot leave them behind.
  UF_free(data.knots);
  UF_free(data.poles);
  if (r != 0) return -1;
  slot->record = pc;
  return 0;
}

int RD_traceline_UG(tag_t tag, int /*layer*/, gco_block* block) {
  return get_traceline_data(tag, block);
}
