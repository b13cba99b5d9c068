// Reading curves back: the payload each create routine kept, in part units.

#include <algorithm>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/uf_geometry.h"

namespace {

// An alive object of the part with payload `kind`: 0, or a status.
int curve_arg(nxk_call& c, tag_t t, const char* kind, nxk_object** o, nxk_part** p) {
  // The tag goes to the call record before nxk_begin runs, and the payload kind is compared last,
  // so a dead or unknown tag gives nxk_object_of's status rather than the wrong-type one. Readers
  // index the reals without a size check after this, relying on the kind to fix the layout.
  c.tag(t);
  if (int s = nxk_begin(c)) return s;
  if (int s = nxk_object_of(t, o, p)) return s;
  return (*o)->geom.kind == kind ? 0 : NXK_ERR_WRONG_TYPE;
}

// The tag of the matrix a payload stands on (0 when it is gone).
tag_t matrix_tag(const nxk_part& p, const nxk_object& o) {
  // The map is searched by pid, as payload references hold pids and not tags; at(0) needs a
  // payload with at least one reference, which ARC and CONIC have.
  auto it = p.objects.find(o.geom.refs.at(0));
  return it == p.objects.end() ? 0 : it->second->tag;
}

}  // namespace

int UF_CURVE_ask_point_data(tag_t point, double point_coords[3]) {
  std::fill(point_coords, point_coords + 3, 0.0);
  nxk_call c("UF_CURVE_ask_point_data", point);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = curve_arg(c, point, "POINT", &o, &p)) return c.done(s);
  std::copy(o->geom.reals.begin(), o->geom.reals.begin() + 3, point_coords);
  return c.done(0);
}

int UF_CURVE_ask_line_data(tag_t line, nx_curve_line* data) {
  *data = nx_curve_line();
  nxk_call c("UF_CURVE_ask_line_data", line);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = curve_arg(c, line, "LINE", &o, &p)) return c.done(s);
  // Six reals: the start point, then the end point, as UF_CURVE_create_line stores them.
  const double* r = o->geom.reals.data();
  std::copy(r, r + 3, data->start_point);
  std::copy(r + 3, r + 6, data->end_point);
  return c.done(0);
}

int UF_CURVE_ask_arc_data(tag_t arc, nx_curve_arc* data) {
  *data = nx_curve_arc();
  nxk_call c("UF_CURVE_ask_arc_data", arc);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = curve_arg(c, arc, "ARC", &o, &p)) return c.done(s);
  const double* r = o->geom.reals.data();
  data->matrix_tag = matrix_tag(*p, *o);
  // The angles come back as stored, which may differ by whole turns from those given to
  // UF_CURVE_create_arc.
  data->start_angle = r[0];
  data->end_angle = r[1];
  std::copy(r + 2, r + 5, data->arc_center);
  data->radius = r[5];
  return c.done(0);
}

int UF_CURVE_ask_conic_data(tag_t conic, nx_curve_conic* data) {
  *data = nx_curve_conic();
  nxk_call c("UF_CURVE_ask_conic_data", conic);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = curve_arg(c, conic, "CONIC", &o, &p)) return c.done(s);
  // The conic kind is not among the reals: it is kept as the object's subtype.
  const double* r = o->geom.reals.data();
  data->conic_type = o->subtype;
  data->matrix_tag = matrix_tag(*p, *o);
  data->rotation_angle = r[0];
  data->start_param = r[1];
  data->end_param = r[2];
  std::copy(r + 3, r + 6, data->center);
  data->k1 = r[6];
  data->k2 = r[7];
  return c.done(0);
}

int UF_CURVE_ask_spline_data(tag_t spline, nx_curve_spline* data) {
  *data = nx_curve_spline();
  nxk_call c("UF_CURVE_ask_spline_data", spline);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = curve_arg(c, spline, "SPLINE", &o, &p)) return c.done(s);
  // The reals hold n + order knots, then four values a pole. With n = 4 and order = 4 the knots
  // are reals 0-7 and pole 2 is reals 16-19.
  const int n = o->geom.ints[0], order = o->geom.ints[1];
  const size_t nk = static_cast<size_t>(n + order);
  const double* r = o->geom.reals.data();
  data->num_poles = n;
  data->order = order;
  // Knots and poles are copied into two separate blocks, so the result does not point into the
  // object's payload.
  data->knots = static_cast<double*>(nxk_alloc(sizeof(double) * nk));
  std::copy(r, r + nk, data->knots);
  data->poles = static_cast<double(*)[4]>(nxk_alloc(sizeof(double) * 4 * static_cast<size_t>(n)));
  for (int i = 0; i < n; ++i) {
    std::copy(r + nk + 4 * static_cast<size_t>(i), r + nk + 4 * static_cast<size_t>(i) + 4, data->poles[i]);
    // One weight other than exactly 1 makes the whole spline rational.
    if (data->poles[i][3] != 1.0) data->is_rational = 1;
  }
  // The curve runs from knot order - 1 to knot n, not over the whole knot vector: knots 3 and 4 of
  // the eight in a four-pole cubic.
  data->start_param = r[order - 1];
  data->end_param = r[n];
  return c.done(0);
}
