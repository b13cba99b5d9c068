// Geometric objects of the work part: points, curves, splines, B-surfaces, planes, datums,
// matrices, coordinate systems and the WCS, features and their objects, object walks.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/nxopen/bodies/kernel.h"
#include "platform/nxopen/drafting/views_internal.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_legacy.h"

namespace {

// Run before the range checks of a create, because a NaN makes comparisons false and could slip
// past a test such as a distance being equal to zero.
bool finite(const double* v, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// Callers compare the result with exactly 0, so there is no modelling tolerance: ends 1e-9 apart
// still make a line. Only differences so small that their squares underflow count as none.
double dist3(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// Opens a create in the work part: the status, or 0 with the part.
int work_part(nxk_call& c, nxk_part** p) {
  // nxk_begin comes first, so its status wins over the one for a missing work part. On failure the
  // callers return before they touch *p.
  if (int s = nxk_begin(c)) return s;
  *p = nxk_work_part();
  return *p ? 0 : NXK_ERR_NO_PART;
}

// Makes the object and fills its payload without checking anything: each caller must have
// validated its values first, since an object added here is not taken back. References are pids in
// the same part, and the order of the reals is the contract with the ask routines and
// nxk_geom_valid.
nxk_object* add_geom(nxk_part* p, int type, int subtype, const char* kind,
                     std::vector<double> reals, std::vector<int> refs = {},
                     std::vector<int> ints = {}) {
  nxk_object* o = nxk_add_object(p, type, subtype);
  o->geom.kind = kind;
  o->geom.reals = std::move(reals);
  o->geom.refs = std::move(refs);
  o->geom.ints = std::move(ints);
  return o;
}

// A point or curve: made while a drawing is displayed, it is on that drawing's sheet, as NX
// puts it.
nxk_object* add_curve(nxk_part* p, int type, int subtype, const char* kind, std::vector<double> reals,
                      std::vector<int> refs = {}, std::vector<int> ints = {}) {
  nxk_object* o = add_geom(p, type, subtype, kind, std::move(reals), std::move(refs), std::move(ints));
  // Done once the object exists, as the call works on its pid. Surfaces, planes, datums, matrices
  // and coordinate systems go through add_geom directly and so are not placed on a sheet.
  nxk_place_on_displayed_sheet(p, o->pid);
  return o;
}

// The matrix object `tag` of part p: its pid, or 0 with *status.
int matrix_pid(nxk_part* p, tag_t tag, int* status) {
  // Callers test the status and not the pid. A matrix of another part is refused because payloads
  // store a bare pid, which would mean a different object, or none, in this part.
  nxk_object* m = nullptr;
  nxk_part* mp = nullptr;
  if ((*status = nxk_object_of(tag, &m, &mp))) return 0;
  if (mp != p || m->type != UF_matrix_type) {
    *status = NXK_ERR_WRONG_TYPE;
    return 0;
  }
  return m->pid;
}

// Equal neighbours pass, since repeated knots are normal: 0 0 0 0 1 1 1 1 is accepted. Zero or one
// value counts as rising.
bool rising(const double* v, int n) {
  for (int i = 1; i < n; ++i)
    if (v[i] < v[i - 1]) return false;
  return true;
}

// The weight is the fourth value of each pole, at 4 * i + 3. The negated comparison also turns
// away a NaN weight, which matters when a part file is checked without a call to finite.
bool weights_positive(const double* poles, int n) {
  for (int i = 0; i < n; ++i)
    if (!(poles[4 * i + 3] > 0)) return false;
  return true;
}

// Divides by the length with no test for zero, so the caller must have shown that v has a positive
// length. The length is taken before out is written.
void unit(const double v[3], double out[3]) {
  const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  for (int i = 0; i < 3; ++i) out[i] = v[i] / n;
}

double norm3(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

// The pointer leads into the object's own payload and holds only while that object and its reals
// stay as they are. Null covers an unknown pid, another type and a payload that is not nine reals;
// whether the object is alive is not looked at.
const double* nxk_matrix_of(const nxk_part& p, int pid) {
  auto it = p.objects.find(pid);
  if (it == p.objects.end() || it->second->type != UF_matrix_type ||
      it->second->geom.reals.size() != 9)
    return nullptr;
  return it->second->geom.reals.data();
}

// Accepts a right-handed orthonormal matrix stored row by row. Both creation and the part-file
// check use this test, so a matrix that can be made can also be read back.
bool nxk_matrix_valid(const double m[9]) {
  if (!finite(m, 9)) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double d = 0;
      for (int k = 0; k < 3; ++k) d += m[3 * i + k] * m[3 * j + k];
      // The dot product of rows i and j must be 1 on the diagonal and 0 elsewhere. A first row of
      // (1.001, 0, 0) gives 1.002001 and fails.
      if (std::fabs(d - (i == j ? 1.0 : 0.0)) > 1e-9) return false;
    }
  // Orthonormal rows still allow a mirror: 1 0 0, 0 1 0, 0 0 -1 passes every dot product but has
  // determinant -1. Its sign is what tells the two apart.
  const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                     m[2] * (m[3] * m[7] - m[4] * m[6]);
  return det > 0;
}

// Does not check m; UF_CSYS_create_matrix calls nxk_matrix_valid before it, and UF_CSYS_ask_wcs
// passes the identity.
nxk_object* nxk_add_matrix(nxk_part* p, const double m[9]) {
  return add_geom(p, UF_matrix_type, 0, "MATRIX", std::vector<double>(m, m + 9));
}

// The origin is held as reals while the axes stay in the matrix object, named by its pid. The
// matrix must therefore exist in the same part before the coordinate system is made.
nxk_object* nxk_add_csys(nxk_part* p, const double origin[3], int matrix_pid, int subtype) {
  return add_geom(p, UF_coordinate_system_type, subtype, "CSYS",
                  std::vector<double>(origin, origin + 3), {matrix_pid});
}

// Objects and inputs share one reference list, objects first, and the second int keeps the number
// of objects so they can be told apart. One object {7} with inputs {3, 4} gives refs {7, 3, 4} and
// ints {kind, 1}. UF_MODL_ask_feat_object and the part-file checks depend on this order.
nxk_object* nxk_add_feature(nxk_part* p, int kind, const std::vector<int>& objects,
                            const std::vector<int>& inputs, const std::vector<double>& reals) {
  std::vector<int> refs = objects;
  refs.insert(refs.end(), inputs.begin(), inputs.end());
  return add_geom(p, UF_feature_type, 0, "FEATURE", reals, refs,
                  {kind, static_cast<int>(objects.size())});
}

// ---- curves ----

int UF_CURVE_create_point(const double point[3], tag_t* point_tag) {
  *point_tag = 0;
  nxk_call c("UF_CURVE_create_point");
  // Arguments go to the call record before work_part, because that is where nxk_begin runs on the
  // record.
  c.num(point[0]).num(point[1]).num(point[2]);
  nxk_part* p = nullptr;
  if (int s = work_part(c, &p)) return c.done(s);
  if (!finite(point, 3)) return c.done(NXK_ERR_INVALID_ARG);
  *point_tag = add_curve(p, UF_point_type, 0, "POINT", {point[0], point[1], point[2]})->tag;
  return c.done(0);
}

int UF_CURVE_create_line(const nx_curve_line* line, tag_t* line_tag) {
  *line_tag = 0;
  nxk_call c("UF_CURVE_create_line");
  for (double v : line->start_point) c.num(v);
  for (double v : line->end_point) c.num(v);
  nxk_part* p = nullptr;
  if (int s = work_part(c, &p)) return c.done(s);
  // Must come before the distance test: with a NaN coordinate the distance is NaN, which is not
  // equal to 0.0, and the line would be stored.
  if (!finite(line->start_point, 3) || !finite(line->end_point, 3))
    return c.done(NXK_ERR_INVALID_ARG);
  if (dist3(line->start_point, line->end_point) == 0.0) return c.done(NXK_CURVE_DEGENERATE);
  // Start then end in one run of six reals, the order UF_CURVE_ask_line_data and the LINE check
  // expect.
  std::vector<double> r(line->start_point, line->start_point + 3);
  r.insert(r.end(), line->end_point, line->end_point + 3);
  *line_tag = add_curve(p, UF_line_type, 0, "LINE", r)->tag;
  return c.done(0);
}

int UF_CURVE_create_arc(const nx_curve_arc* arc, tag_t* arc_tag) {
  *arc_tag = 0;
  nxk_call c("UF_CURVE_create_arc");
  c.tag(arc->matrix_tag).num(arc->start_angle).num(arc->end_angle);
  for (double v : arc->arc_center) c.num(v);
  c.num(arc->radius);
  nxk_part* p = nullptr;
  if (int s = work_part(c, &p)) return c.done(s);
  int s = 0;
  // The matrix is resolved before the numbers are looked at, so a call with both a bad matrix tag
  // and bad angles reports the matrix.
  const int m = matrix_pid(p, arc->matrix_tag, &s);
  if (s) return c.done(s);
  // This order is the stored layout: angles in 0 and 1, centre in 2-4, radius in 5.
  const double r[6] = {arc->start_angle, arc->end_angle, arc->arc_center[0],
                       arc->arc_center[1], arc->arc_center[2], arc->radius};
  // The end must lie strictly beyond the start, so a closed circle is given as 0 to a full turn
  // and not as two equal angles. The sweep has no upper limit here.
  if (!finite(r, 6) || !(arc->end_angle > arc->start_angle)) return c.done(NXK_ERR_INVALID_ARG);
  if (!(arc->radius > 0)) return c.done(NXK_CURVE_DEGENERATE);
  // NX keeps an arc's start angle within the first turn: both angles move by whole turns.
  std::vector<double> stored(r, r + 6);
  // atan(1) is an eighth of a turn, so this is a full turn in radians, about 6.2832.
  const double turn = 8.0 * std::atan(1.0);
  // floor rounds down for negative starts too. A start of 7 gives 1 turn and becomes about 0.717;
  // a start of -1 gives -1 turn and becomes about 5.283.
  const double turns = std::floor(stored[0] / turn);
  if (turns != 0.0) {
    // The same shift is taken from both angles so the sweep stays as given: -1 to 1 becomes about
    // 5.283 to 7.283. The end may thus lie beyond a full turn.
    stored[0] -= turns * turn;
    stored[1] -= turns * turn;
    // A start such as -1e-20 gives -1 turn, and adding a full turn rounds to exactly that turn.
    // Without this step the stored start would fall outside the range, which must stay below a
    // whole turn.
    if (stored[0] >= turn) {  // a start just below a whole turn
      stored[0] -= turn;
      stored[1] -= turn;
    }
  }
  *arc_tag = add_curve(p, UF_circle_type, 0, "ARC", stored, {m})->tag;
  return c.done(0);
}

int UF_CURVE_create_conic(const nx_curve_conic* conic, tag_t* conic_tag) {
  *conic_tag = 0;
  nxk_call c("UF_CURVE_create_conic");
  c.num(conic->conic_type).tag(conic->matrix_tag).num(conic->rotation_angle);
  c.num(conic->start_param).num(conic->end_param);
  for (double v : conic->center) c.num(v);
  c.num(conic->k1).num(conic->k2);
  nxk_part* p = nullptr;
  if (int s = work_part(c, &p)) return c.done(s);
  // The kind is checked first, as it decides below which values are required, and it is then
  // stored as the object's subtype.
  const int kind = conic->conic_type;
  if (kind != UF_conic_ellipse_subtype && kind != UF_conic_parabola_subtype &&
      kind != UF_conic_hyperbola_subtype)
    return c.done(NXK_ERR_INVALID_ARG);
  int s = 0;
  const int m = matrix_pid(p, conic->matrix_tag, &s);
  if (s) return c.done(s);
  // The stored layout: rotation, start and end parameter, centre in 3-5, then k1 and k2, as
  // UF_CURVE_ask_conic_data reads them.
  const double r[8] = {conic->rotation_angle, conic->start_param, conic->end_param,
                       conic->center[0], conic->center[1], conic->center[2], conic->k1,
                       conic->k2};
  if (!finite(r, 8) || !(conic->end_param > conic->start_param))
    return c.done(NXK_ERR_INVALID_ARG);
  // k1 must be positive for each kind, k2 for the ellipse and hyperbola only. A parabola may carry
  // a k2 of 0, but it must still be finite, as the check above covers all eight values.
  if (!(conic->k1 > 0) || (kind != UF_conic_parabola_subtype && !(conic->k2 > 0)))
    return c.done(NXK_CURVE_DEGENERATE);
  *conic_tag = add_curve(p, UF_conic_type, kind, "CONIC", std::vector<double>(r, r + 8), {m})->tag;
  return c.done(0);
}

int UF_MODL_create_spline(int num_poles, int order, const double* knots, const double* poles,
                          tag_t* spline, int* knot_fixup, int* pole_fixup) {
  *spline = 0;
  // Both fixup outputs may be null, and stay 0 because knots and poles are stored exactly as given
  // or the call fails.
  if (knot_fixup) *knot_fixup = 0;
  if (pole_fixup) *pole_fixup = 0;
  nxk_call c("UF_MODL_create_spline");
  c.num(num_poles).num(order);
  nxk_part* p = nullptr;
  if (int s = work_part(c, &p)) return c.done(s);
  // The counts are settled before an array is read, since they set how far the reads go. With at
  // most 100000 poles, and an order no larger than that, the sizes computed below stay well within
  // an int.
  if (order < 2 || num_poles < order || num_poles > 100000 || !knots || !poles)
    return c.done(NXK_ERR_INVALID_ARG);
  const int nk = num_poles + order;
  // Poles are four values each, the last being the weight. Bad numbers give the invalid-argument
  // status, while a knot vector of bad shape gives the degenerate one below.
  if (!finite(knots, static_cast<size_t>(nk)) || !finite(poles, 4 * static_cast<size_t>(num_poles)) ||
      !weights_positive(poles, num_poles))
    return c.done(NXK_ERR_INVALID_ARG);
  // Knots may repeat, but the curve's own range must not be empty. Four poles of order 4 need knot
  // 4 above knot 3: 0 0 0 0 1 1 1 1 passes, while eight equal knots rise and yet fail here.
  if (!rising(knots, nk) || !(knots[num_poles] > knots[order - 1]))
    return c.done(NXK_CURVE_DEGENERATE);
  // Knots first, then the poles, with the counts in ints, so a reader can find where the poles
  // begin: four poles of order 4 give 8 + 16 = 24 reals.
  std::vector<double> r(knots, knots + nk);
  r.insert(r.end(), poles, poles + 4 * num_poles);
  *spline = add_curve(p, UF_spline_type, 0, "SPLINE", r, {}, {num_poles, order})->tag;
  return c.done(0);
}

// ---- surfaces, planes, datums ----

int UF_MODL_create_bsurf(int num_poles_u, int num_poles_v, int order_u, int order_v,
                         const double* knots_u, const double* knots_v, const double* poles,
                         tag_t* bsurf, int* knot_fixup, int* pole_fixup) {
  *bsurf = 0;
  if (knot_fixup) *knot_fixup = 0;
  if (pole_fixup) *pole_fixup = 0;
  nxk_call c("UF_MODL_create_bsurf");
  c.num(num_poles_u).num(num_poles_v).num(order_u).num(order_v);
  nxk_part* p = nullptr;
  if (int s = work_part(c, &p)) return c.done(s);
  // The order of the tests matters: each count is held to 10000 before the two are multiplied, so
  // the product is at most 100 million and cannot overflow an int. An order is no larger than its
  // pole count, which bounds the knot counts as well.
  if (order_u < 2 || order_v < 2 || num_poles_u < order_u || num_poles_v < order_v ||
      num_poles_u > 10000 || num_poles_v > 10000 || num_poles_u * num_poles_v > 1000000 ||
      !knots_u || !knots_v || !poles)
    return c.done(NXK_ERR_INVALID_ARG);
  const int nu = num_poles_u + order_u, nv = num_poles_v + order_v;
  const int npoles = num_poles_u * num_poles_v;
  if (!finite(knots_u, static_cast<size_t>(nu)) || !finite(knots_v, static_cast<size_t>(nv)) ||
      !finite(poles, 4 * static_cast<size_t>(npoles)) || !weights_positive(poles, npoles))
    return c.done(NXK_ERR_INVALID_ARG);
  // The spline's rule, applied to each direction by itself: rising knots and a parameter range
  // that is not empty in both u and v.
  if (!rising(knots_u, nu) || !rising(knots_v, nv) ||
      !(knots_u[num_poles_u] > knots_u[order_u - 1]) ||
      !(knots_v[num_poles_v] > knots_v[order_v - 1]))
    return c.done(NXK_CURVE_DEGENERATE);
  // Stored as u knots, v knots, then the poles in the order received. A 4 by 4 surface of order 4
  // both ways has 8 + 8 + 64 = 80 reals, the size nxk_geom_valid works out again from the four
  // ints.
  std::vector<double> r(knots_u, knots_u + nu);
  r.insert(r.end(), knots_v, knots_v + nv);
  r.insert(r.end(), poles, poles + 4 * npoles);
  *bsurf = add_geom(p, UF_bsurface_type, 0, "BSURF", r, {},
                    {num_poles_u, num_poles_v, order_u, order_v})->tag;
  return c.done(0);
}

// Makes a plane through three points. There is no return value, so a caller learns of a failure
// from the tag left at 0; the status goes to c.done alone.
void uf5374(const double p1[3], const double p2[3], const double p3[3], tag_t* plane) {
  *plane = 0;
  nxk_call c("uf5374");
  for (const double* q : {p1, p2, p3})
    for (int i = 0; i < 3; ++i) c.num(q[i]);
  nxk_part* p = nullptr;
  if (int s = work_part(c, &p)) return void(c.done(s));
  if (!finite(p1, 3) || !finite(p2, 3) || !finite(p3, 3)) return void(c.done(NXK_ERR_INVALID_ARG));
  // The normal is the cross product of the edges p1 to p2 and p1 to p3, so the order of the points
  // sets its side. (0,0,0), (1,0,0), (0,1,0) give (0,0,1); swapping the last two gives (0,0,-1).
  const double a[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  const double b[3] = {p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]};
  const double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                       a[0] * b[1] - a[1] * b[0]};
  const double len = norm3(n);
  // The cross product's length is the edge lengths' product times the sine of their angle, so the
  // limit scales with large edges and is absolute for small ones. Points on one line, or two that
  // coincide, fail here and unit never divides by zero.
  if (!(len > 1e-12 * std::max(1.0, norm3(a) * norm3(b)))) return void(c.done(NXK_ERR_INVALID_ARG));
  double u[3];
  unit(n, u);
  *plane = add_geom(p, UF_plane_type, 0, "PLANE", {p1[0], p1[1], p1[2], u[0], u[1], u[2]})->tag;
  c.done(0);
}

int UF_MODL_create_plane(const double origin[3], const double normal[3], tag_t* plane) {
  *plane = 0;
  nxk_call c("UF_MODL_create_plane");
  for (int i = 0; i < 3; ++i) c.num(origin[i]);
  for (int i = 0; i < 3; ++i) c.num(normal[i]);
  nxk_part* p = nullptr;
  if (int s = work_part(c, &p)) return c.done(s);
  double u[3];
  // The normal may have any positive length, as it is scaled to 1 before it is stored. The test
  // must precede unit, which would divide by a zero length.
  if (!finite(origin, 3) || !finite(normal, 3) || !(norm3(normal) > 0)) return c.done(NXK_ERR_INVALID_ARG);
  unit(normal, u);
  *plane = add_geom(p, UF_plane_type, 0, "PLANE", {origin[0], origin[1], origin[2], u[0], u[1], u[2]})->tag;
  c.tag(*plane);
  return c.done(0);
}

int UF_MODL_create_fixed_daxis(const double point1[3], const double point2[3], tag_t* daxis) {
  *daxis = 0;
  nxk_call c("UF_MODL_create_fixed_daxis");
  for (int i = 0; i < 3; ++i) c.num(point1[i]);
  for (int i = 0; i < 3; ++i) c.num(point2[i]);
  nxk_part* p = nullptr;
  if (int s = work_part(c, &p)) return c.done(s);
  if (!finite(point1, 3) || !finite(point2, 3)) return c.done(NXK_ERR_INVALID_ARG);
  // Points from point1 to point2, so swapping the points turns the axis round.
  const double d[3] = {point2[0] - point1[0], point2[1] - point1[1], point2[2] - point1[2]};
  const double len = norm3(d);
  if (!(len > 0)) return c.done(NXK_ERR_INVALID_ARG);
  double u[3];
  unit(d, u);
  // Two objects are made: the axis, holding origin, unit direction and length, and a feature that
  // owns it. The caller gets the feature's tag and reaches the axis through
  // UF_MODL_ask_feat_object. From (0,0,0) to (0,0,5) the reals are 0 0 0 0 0 1 5.
  nxk_object* axis = add_geom(p, UF_datum_axis_type, 0, "DAXIS",
                              {point1[0], point1[1], point1[2], u[0], u[1], u[2], len});
  *daxis = nxk_add_feature(p, NXK_FEATURE_DATUM_AXIS, {axis->pid}, {}, {})->tag;
  return c.done(0);
}

int UF_MODL_create_fixed_dplane(const double point[3], const double direction[3],
                                tag_t* dplane) {
  *dplane = 0;
  nxk_call c("UF_MODL_create_fixed_dplane");
  for (int i = 0; i < 3; ++i) c.num(point[i]);
  for (int i = 0; i < 3; ++i) c.num(direction[i]);
  nxk_part* p = nullptr;
  if (int s = work_part(c, &p)) return c.done(s);
  if (!finite(point, 3) || !finite(direction, 3) || !(norm3(direction) > 0))
    return c.done(NXK_ERR_INVALID_ARG);
  double u[3];
  unit(direction, u);
  // As with the datum axis, the plane must exist first because the feature refers to its pid, and
  // the tag returned is the feature's.
  nxk_object* plane = add_geom(p, UF_datum_plane_type, 0, "DPLANE",
                               {point[0], point[1], point[2], u[0], u[1], u[2]});
  *dplane = nxk_add_feature(p, NXK_FEATURE_DATUM_PLANE, {plane->pid}, {}, {})->tag;
  return c.done(0);
}

int UF_MODL_ask_feat_object(tag_t feature, int* n_objects, tag_t** objects) {
  *n_objects = 0;
  *objects = nullptr;
  nxk_call c("UF_MODL_ask_feat_object", feature);
  c.tag(feature);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* f = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(feature, &f, &p)) return c.done(s);
  // The size test guards the read of ints[1], the number of objects at the front of refs.
  if (f->type != UF_feature_type || f->geom.ints.size() < 2) return c.done(NXK_ERR_WRONG_TYPE);
  std::vector<tag_t> found;
  // Stops at the object count, so the feature's inputs further along refs are not returned.
  for (int i = 0; i < f->geom.ints[1]; ++i) {
    auto it = p->objects.find(f->geom.refs[static_cast<size_t>(i)]);
    // An object deleted since the feature was made is left out, so the count returned can be
    // smaller than the one stored.
    if (it != p->objects.end() && it->second->alive) found.push_back(it->second->tag);
  }
  // One spare element keeps the request above zero bytes, so a feature with no objects left still
  // goes through the same allocation with a count of 0.
  tag_t* out = static_cast<tag_t*>(nxk_alloc(sizeof(tag_t) * (found.size() + 1)));
  std::copy(found.begin(), found.end(), out);
  *objects = out;
  *n_objects = static_cast<int>(found.size());
  return c.done(0);
}

int UF_MODL_ask_object(int type, int subtype, tag_t* object) {
  // The argument is both input and output: the tag to continue after, 0 to start. It has to be
  // read before it is cleared, and a 0 left on return with status 0 means the walk has ended.
  const tag_t after = *object;
  *object = 0;
  nxk_call c("UF_MODL_ask_object");
  c.num(type).num(subtype).tag(after);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  if (!nxk_type_known(type) || subtype < 0 || subtype > 254) return c.done(NXK_ERR_INVALID_ARG);
  // Component occurrences of subtype 1 have a walk of their own, which takes the same starting tag
  // and fills the same output.
  if (type == UF_component_type && subtype == 1) return c.done(nxk_next_part_occ(p, after, object));
  int from = 0;
  bool in_occurrences = false;
  if (after) {
    nxk_ref ref;
    // The given object must belong to the work part but need not match the type and subtype asked
    // for: it only marks a place. A negative pid marks an occurrence, which sends the walk to the
    // second stage.
    if (nxk_resolve(after, &ref) || !ref.object || ref.part != p) return c.done(NXK_ERR_BAD_TAG);
    from = ref.object->pid;
    in_occurrences = from < 0;
  }
  // Goes through the part's own objects by rising pid, strictly after the given one; from = 0
  // starts at the lowest positive pid. When nothing matches, control falls through to the
  // occurrences, so one series of calls covers both.
  if (!in_occurrences)
    for (auto it = p->objects.upper_bound(from); it != p->objects.end(); ++it) {
      const nxk_object& o = *it->second;
      if (o.alive && o.type == type && o.subtype == subtype) {
        *object = o.tag;
        return c.done(0);
      }
    }
  // Then, as NX does, the object occurrences of the part's components, in tree order, from
  // the place of the one given (none when it is no object occurrence of the tree).
  const nxk_occ_cache& tree = nxk_occ_tree(p);
  // Stays 0 when the walk arrives from the part's own objects, so the whole tree is considered.
  size_t start = 0;
  if (in_occurrences) {
    start = nxk_occ_tree_place(tree, after);
    nxk_ref at;
    // A place equal to the tree's size means the tag is not in it. That ends the walk with no
    // object and status 0, as does a place that is no object occurrence.
    if (start == tree.tree.size() || nxk_resolve(after, &at) || !at.object->occ_proto) return c.done(0);
    ++start;
  }
  auto of_kind = tree.objects_by_kind.find({type, subtype});
  if (of_kind == tree.objects_by_kind.end()) return c.done(0);
  // Each kind lists its places in the tree, and the binary search needs them rising. With places
  // {2, 5, 9} and the walk last at 5, start is 6 and the next is 9.
  auto it = std::lower_bound(of_kind->second.begin(), of_kind->second.end(), start);
  if (it != of_kind->second.end()) *object = tree.tree[*it];
  return c.done(0);
}

// ---- matrices, coordinate systems ----

int UF_CSYS_create_matrix(const double matrix_values[9], tag_t* matrix) {
  *matrix = 0;
  nxk_call c("UF_CSYS_create_matrix");
  for (int i = 0; i < 9; ++i) c.num(matrix_values[i]);
  nxk_part* p = nullptr;
  if (int s = work_part(c, &p)) return c.done(s);
  // Nothing is orthonormalised here: values that are off by more than the tolerance are refused.
  // UF_MTX3_initialize can build rows that fit from two vectors.
  if (!nxk_matrix_valid(matrix_values)) return c.done(NXK_ERR_INVALID_ARG);
  *matrix = nxk_add_matrix(p, matrix_values)->tag;
  return c.done(0);
}

int UF_CSYS_create_csys(const double origin[3], tag_t matrix, tag_t* csys) {
  *csys = 0;
  nxk_call c("UF_CSYS_create_csys", matrix);
  c.num(origin[0]).num(origin[1]).num(origin[2]).tag(matrix);
  nxk_part* p = nullptr;
  if (int s = work_part(c, &p)) return c.done(s);
  int s = 0;
  // Several coordinate systems may name the same matrix, since only its pid is stored.
  const int m = matrix_pid(p, matrix, &s);
  if (s) return c.done(s);
  if (!finite(origin, 3)) return c.done(NXK_ERR_INVALID_ARG);
  *csys = nxk_add_csys(p, origin, m, 0)->tag;
  return c.done(0);
}

int UF_CSYS_ask_wcs(tag_t* wcs) {
  *wcs = 0;
  nxk_call c("UF_CSYS_ask_wcs");
  nxk_part* p = nullptr;
  if (int s = work_part(c, &p)) return c.done(s);
  auto it = p->objects.find(p->wcs);
  // Also taken when the coordinate system set earlier has been deleted, in which case the part
  // falls back to the absolute axes. This ask can therefore add two objects to the part.
  if (!p->wcs || it == p->objects.end() || !it->second->alive) {
    // The absolute axes, made the first time a part is asked.
    const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, origin[3] = {0, 0, 0};
    nxk_object* m = nxk_add_matrix(p, identity);
    // The matrix goes first because the coordinate system stores its pid. The WCS is remembered as
    // a pid on the part, which the next ask finds again.
    p->wcs = nxk_add_csys(p, origin, m->pid, UF_csys_wcs_subtype)->pid;
    // The old iterator was at the end or on a dead object, so the lookup is repeated before its
    // tag is read.
    it = p->objects.find(p->wcs);
  }
  *wcs = it->second->tag;
  return c.done(0);
}

int UF_CSYS_set_wcs(tag_t csys) {
  nxk_call c("UF_CSYS_set_wcs", csys);
  c.tag(csys);
  nxk_part* p = nullptr;
  if (int s = work_part(c, &p)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* op = nullptr;
  if (int s = nxk_object_of(csys, &o, &op)) return c.done(s);
  // It must be in the work part because p->wcs keeps only a pid, which has no meaning in another
  // part.
  if (op != p || o->type != UF_coordinate_system_type) return c.done(NXK_ERR_WRONG_TYPE);
  p->wcs = o->pid;
  // Set by hand, as this call changes only a field of the part and adds no object.
  p->modified = 1;
  return c.done(0);
}

// Turns two vectors into three orthonormal rows: x is scaled, y loses its part along x and is
// scaled, z is x cross y. x (2,0,0) and y (1,3,0) give rows (1,0,0), (0,1,0), (0,0,1). mtx is
// written only on success.
int nxk_orthonormal_rows(const double x_vec[3], const double y_vec[3], double mtx[9]) {
  if (!finite(x_vec, 3) || !finite(y_vec, 3) || !(norm3(x_vec) > 0)) return NXK_ERR_INVALID_ARG;
  double x[3], y[3];
  unit(x_vec, x);
  // The length of y_vec along the unit x; taking that much of x away leaves the part at right
  // angles. This is right only because x is already scaled to 1.
  const double d = y_vec[0] * x[0] + y_vec[1] * x[1] + y_vec[2] * x[2];
  const double yr[3] = {y_vec[0] - d * x[0], y_vec[1] - d * x[1], y_vec[2] - d * x[2]};
  // What remains is near zero when y_vec is parallel to x_vec, or zero itself. The limit grows
  // with a long y_vec, whose rounding error grows too, and keeps unit from scaling up mere noise.
  if (!(norm3(yr) > 1e-10 * std::max(1.0, norm3(y_vec)))) return NXK_ERR_INVALID_ARG;
  unit(yr, y);
  // Taking z as x cross y makes the rows right-handed, which nxk_matrix_valid requires.
  const double z[3] = {x[1] * y[2] - x[2] * y[1], x[2] * y[0] - x[0] * y[2],
                       x[0] * y[1] - x[1] * y[0]};
  for (int i = 0; i < 3; ++i) {
    mtx[i] = x[i];
    mtx[3 + i] = y[i];
    mtx[6 + i] = z[i];
  }
  return 0;
}

int UF_MTX3_initialize(const double x_vec[3], const double y_vec[3], double mtx[9]) {
  // Cleared before the inputs are read, so x_vec and y_vec must not lie inside mtx. After a
  // failure the caller finds nine zeros.
  std::fill(mtx, mtx + 9, 0.0);
  nxk_call c("UF_MTX3_initialize");
  for (int i = 0; i < 3; ++i) c.num(x_vec[i]);
  for (int i = 0; i < 3; ++i) c.num(y_vec[i]);
  // The matrix and vector helpers need no part: they look at c.fired() directly and do not go
  // through nxk_begin or a work part.
  if (c.fired()) return c.done(c.fired());
  double m[9];
  if (int s = nxk_orthonormal_rows(x_vec, y_vec, m)) return c.done(s);
  std::copy(m, m + 9, mtx);
  return c.done(0);
}

int UF_MTX3_z_vec(const double mtx[9], double z_vec[3]) {
  nxk_call c("UF_MTX3_z_vec");
  if (c.fired()) {
    z_vec[0] = z_vec[1] = z_vec[2] = 0.0;
    return c.done(c.fired());
  }
  // Rows are the axes, so z is the third row, values 6-8.
  std::copy(mtx + 6, mtx + 9, z_vec);
  return c.done(0);
}

int UF_MTX3_transpose(const double mtx[9], double transpose[9]) {
  nxk_call c("UF_MTX3_transpose");
  if (c.fired()) return std::fill(transpose, transpose + 9, 0.0), c.done(c.fired());
  // Built in a local array so that transpose may be the same array as mtx; swapping in place
  // element by element would read values already overwritten.
  double t[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t[3 * j + i] = mtx[3 * i + j];
  std::copy(t, t + 9, transpose);
  return c.done(0);
}

int UF_MTX3_vec_multiply(const double vec[3], const double mtx[9], double product[3]) {
  nxk_call c("UF_MTX3_vec_multiply");
  if (c.fired()) return std::fill(product, product + 3, 0.0), c.done(c.fired());
  double r[3];
  // Each result is a row times the vector, which for an orthonormal matrix gives the vector's
  // components along its axes. The local r lets product be the same array as vec.
  for (int i = 0; i < 3; ++i) r[i] = mtx[3 * i] * vec[0] + mtx[3 * i + 1] * vec[1] + mtx[3 * i + 2] * vec[2];
  std::copy(r, r + 3, product);
  return c.done(0);
}

int UF_CSYS_ask_matrix_of_object(tag_t object, tag_t* matrix) {
  *matrix = 0;
  nxk_call c("UF_CSYS_ask_matrix_of_object", object);
  c.tag(object);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(object, &o, &p)) return c.done(s);
  // These three payload kinds keep their matrix as the first reference, which is what lets one
  // lookup below serve them all.
  const bool on_matrix = o->geom.kind == "ARC" || o->geom.kind == "CONIC" || o->geom.kind == "CSYS";
  // Objects with drafting data find their matrix through nxk_drf_matrix, where 0 means there is
  // none. An object whose payload stands on a matrix uses that one even if it has drafting data.
  if (o->drf && !on_matrix) {
    const int m = nxk_drf_matrix(*p, *o);
    if (!m) return c.done(NXK_ERR_WRONG_TYPE);
    *matrix = p->objects.at(m)->tag;
    return c.done(0);
  }
  if (!on_matrix || o->geom.refs.empty()) return c.done(NXK_ERR_WRONG_TYPE);
  auto it = p->objects.find(o->geom.refs[0]);
  // A matrix deleted after its curve was made gives the not-alive status, distinct from the wrong
  // type of an object that has no matrix at all.
  if (it == p->objects.end() || !it->second->alive) return c.done(NXK_ERR_NOT_ALIVE);
  *matrix = it->second->tag;
  return c.done(0);
}

int UF_CSYS_ask_matrix_values(tag_t matrix, double values[9]) {
  std::fill(values, values + 9, 0.0);
  nxk_call c("UF_CSYS_ask_matrix_values", matrix);
  c.tag(matrix);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(matrix, &o, &p)) return c.done(s);
  // The size is checked along with the type because the copy takes as many reals as the payload
  // has, and values has room for nine.
  if (o->type != UF_matrix_type || o->geom.reals.size() != 9) return c.done(NXK_ERR_WRONG_TYPE);
  std::copy(o->geom.reals.begin(), o->geom.reals.end(), values);
  return c.done(0);
}

int UF_VEC3_is_equal(const double vec1[3], const double vec2[3], double tolerance,
                     int* is_equal) {
  *is_equal = 0;
  nxk_call c("UF_VEC3_is_equal");
  c.num(tolerance);
  if (c.fired()) return c.done(c.fired());
  // Compares axis by axis and not by distance: with a tolerance of 0.1, a difference of 0.09 on
  // each axis is equal though the points are about 0.156 apart. The limit itself counts as equal;
  // a NaN or a negative tolerance does not.
  int eq = 1;
  for (int i = 0; i < 3; ++i)
    if (!(std::fabs(vec1[i] - vec2[i]) <= tolerance)) eq = 0;
  *is_equal = eq;
  return c.done(0);
}

// ---- payload checks of the part file ----

namespace {
// The counts are in the order ints, refs, reals.
bool sizes(const nxk_geom& g, size_t ni, size_t nr, size_t nd) {
  return g.ints.size() == ni && g.refs.size() == nr && g.reals.size() == nd;
}
}  // namespace

// Checks a payload against its kind and the object's type: 1, or 0 with the reason in *why. It
// sees the object alone, so it counts references but cannot tell what they point to. Branches are
// tried in turn, and the FEATURE branches for particular kinds must stay ahead of the general one,
// which would otherwise take them.
int nxk_geom_valid(const nxk_object& o, std::string* why) {
  const nxk_geom& g = o.geom;
  auto bad = [&](const char* w) {
    *why = w;
    return 0;
  };
  const std::string& k = g.kind;
  // May be null or too short at this point, so each branch has to check the size of reals before
  // it reads through r.
  const double* r = g.reals.data();
  if (k == "SKETCH" && o.type == UF_sketch_type) {
    if (!g.ints.empty() || g.reals.size() != 9) return bad("a SKETCH holds 9 reals");
  } else if (k == "SKCON" && o.type == UF_sketch_constraint_type) {
    // type, count, then 3 ints a geometry (2 an object for dimensions); refs: the sketch,
    // for dimensions the dimension and expression, then the geometries or objects.
    if (g.ints.size() < 2 || g.ints[1] < 1 || g.ints[1] > 64) return bad("a SKCON holds its type and count");
    // The type decides the layout: a dimension with one object has 4 ints, 4 refs and 3 reals,
    // while a geometric constraint on two geometries has 8 ints, 3 refs and 8 reals. A dimension
    // takes at most two objects.
    const int t = g.ints[0];
    const size_t n = static_cast<size_t>(g.ints[1]);
    const bool dim = (t >= 17 && t <= 23) || t == 36;
    const bool geo = (t >= 1 && t <= 16) || (t >= 30 && t <= 35);
    if (!dim && !geo) return bad("a SKCON's type is not valid");
    if (dim ? (n > 2 || g.ints.size() != 2 + 2 * n || g.refs.size() != 3 + n || g.reals.size() != 3)
            : (g.ints.size() != 2 + 3 * n || g.refs.size() != 1 + n || g.reals.size() != 4 * n))
      return bad("a SKCON's counts do not fit its type");
  } else if (k == "REFSET" && o.type == UF_reference_set_type) {
    // The origin is reals 0-2 and the matrix reals 3-11, held in the payload itself and not as a
    // reference.
    if (!g.ints.empty() || g.reals.size() != 12 || !nxk_matrix_valid(r + 3))
      return bad("a REFSET holds an origin and a matrix");
  } else if (k == "POINT" && o.type == UF_point_type) {
    // A smart point names its three scalars.
    if (!sizes(g, 0, 0, 3) && !sizes(g, 0, 3, 3)) return bad("a POINT holds 3 reals");
  } else if (k == "R4TRACE" && o.type == UF_traceline_type) {
    // A traceline names its shape, a curve (the type is checked where it is read).
    if (!sizes(g, 0, 1, 0)) return bad("an R4TRACE holds its curve");
  } else if (k == "SCALAR" || k == "XFORM") {
    // nxk_smart_valid is given why, so its own reason is passed on instead of one from here.
    if (!nxk_smart_valid(o, why)) return 0;
  } else if (k == "LINE" && o.type == UF_line_type) {
    if (!sizes(g, 0, 0, 6)) return bad("a LINE holds 6 reals");
    if (dist3(r, r + 3) == 0.0) return bad("a LINE of zero length");
  } else if (k == "ARC" && o.type == UF_circle_type) {
    if (!sizes(g, 0, 1, 6)) return bad("an ARC holds a matrix and 6 reals");
    // The same limits as UF_CURVE_create_arc sets, though the start angle is not required to lie
    // in the first turn.
    if (!(r[1] > r[0]) || !(r[5] > 0)) return bad("an ARC's angles or radius are not valid");
  } else if (k == "CONIC" && o.type == UF_conic_type) {
    if (!sizes(g, 0, 1, 8)) return bad("a CONIC holds a matrix and 8 reals");
    // The range test relies on the three conic subtypes being consecutive, 2 to 4.
    if (o.subtype < UF_conic_ellipse_subtype || o.subtype > UF_conic_hyperbola_subtype)
      return bad("a CONIC's subtype is not 2-4");
    if (!(r[2] > r[1]) || !(r[6] > 0) || (o.subtype != UF_conic_parabola_subtype && !(r[7] > 0)))
      return bad("a CONIC's parameters or values are not valid");
  } else if (k == "SPLINE" && o.type == UF_spline_type) {
    if (g.ints.size() != 2 || !g.refs.empty()) return bad("a SPLINE holds 2 ints");
    const int n = g.ints[0], order = g.ints[1];
    if (order < 2 || n < order || n > 100000) return bad("a SPLINE's counts are not valid");
    // Four poles of order 4 need 4 + 4 + 16 = 24 reals. This has to hold before the next test,
    // which reads knots and weights at places worked out from the counts.
    if (g.reals.size() != static_cast<size_t>(n + order + 4 * n)) return bad("a SPLINE's reals do not match its counts");
    if (!rising(r, n + order) || !(r[n] > r[order - 1]) || !weights_positive(r + n + order, n))
      return bad("a SPLINE's knots or weights are not valid");
  } else if (k == "MATRIX" && o.type == UF_matrix_type) {
    if (!sizes(g, 0, 0, 9) || !nxk_matrix_valid(r)) return bad("a MATRIX is not orthonormal");
  } else if (k == "CSYS" && o.type == UF_coordinate_system_type) {
    if (!sizes(g, 0, 1, 3)) return bad("a CSYS holds a matrix and 3 reals");
  } else if (k == "BSURF" && o.type == UF_bsurface_type) {
    if (g.ints.size() != 4 || !g.refs.empty()) return bad("a BSURF holds 4 ints");
    const int nu = g.ints[0], nv = g.ints[1], ou = g.ints[2], ov = g.ints[3];
    // The limits of UF_MODL_create_bsurf, tested in the same order so that the product cannot
    // overflow.
    if (ou < 2 || ov < 2 || nu < ou || nv < ov || nu > 10000 || nv > 10000 || nu * nv > 1000000)
      return bad("a BSURF's counts are not valid");
    if (g.reals.size() != static_cast<size_t>(nu + ou + nv + ov + 4 * nu * nv))
      return bad("a BSURF's reals do not match its counts");
    // The v knots begin at nu + ou and the poles after both knot vectors, so the v range test is
    // the u test moved on by nu + ou.
    if (!rising(r, nu + ou) || !rising(r + nu + ou, nv + ov) || !(r[nu] > r[ou - 1]) ||
        !(r[nu + ou + nv] > r[nu + ou + ov - 1]) || !weights_positive(r + nu + ou + nv + ov, nu * nv))
      return bad("a BSURF's knots or weights are not valid");
  } else if ((k == "PLANE" && o.type == UF_plane_type) ||
             (k == "DPLANE" && o.type == UF_datum_plane_type)) {
    // Only a normal above zero length is asked for; the creates store a unit one, but this does
    // not require it.
    if (!sizes(g, 0, 0, 6) || !(norm3(r + 3) > 0)) return bad("a plane holds 6 reals and a normal");
  } else if (k == "DAXIS" && o.type == UF_datum_axis_type) {
    if (!sizes(g, 0, 0, 7) || !(norm3(r + 3) > 0) || !(r[6] > 0)) return bad("a DAXIS holds 7 reals");
  } else if (k == "FEATURE" && o.type == UF_feature_type && g.ints.size() == 2 &&
             g.ints[0] == NXK_FEATURE_EXTRUDE) {
    // A fixture extrude: at most its body; its section, direction and five expressions; the
    // limit types, offset flag and taper type.
    if (g.ints[1] < 0 || g.ints[1] > 1 || g.refs.size() != static_cast<size_t>(g.ints[1]) + 7 ||
        g.reals.size() != 4 || !(r[0] >= 0 && r[0] <= 9) || !(r[1] >= 0 && r[1] <= 9) ||
        (r[2] != 0 && r[2] != 1) || (r[3] != 0 && r[3] != 1))
      return bad("an EXTRUDE holds its section, direction, five expressions and four settings");
  } else if (k == "FEATURE" && o.type == UF_feature_type && g.ints.size() == 2 &&
             (g.ints[0] == NXK_FEATURE_FACE_BLEND || g.ints[0] == NXK_FEATURE_SUBDIVIDE_FACE)) {
    // Fixtures: at most the body; a face blend's radius expression and its two face sets (the
    // first set's size kept), a subdivided face and its curves (projection type, vector).
    const bool blend = g.ints[0] == NXK_FEATURE_FACE_BLEND;
    // A negative count is raised to 0 before the conversion, as it would otherwise become a huge
    // unsigned number. The count itself is still refused in the test below.
    const size_t objects = static_cast<size_t>(std::max(g.ints[1], 0));
    // The subtraction is unsigned, so it is made only when there are enough refs; otherwise inputs
    // is 0 and the test below fails.
    const size_t inputs = g.refs.size() >= objects ? g.refs.size() - objects : 0;
    // A face blend's inputs are its radius expression and the faces of both sets. With 5 inputs
    // there are 4 faces, so the first set's size may be any whole number from 0 to 4. A subdivided
    // face has a projection type of 1 or 2 and a three-value vector.
    if (g.ints[1] < 0 || g.ints[1] > 1 || inputs < 1 || g.reals.size() != (blend ? 1u : 4u) ||
        (blend ? !(r[0] >= 0 && r[0] <= double(inputs - 1) && std::floor(r[0]) == r[0])
               : !(r[0] == 1 || r[0] == 2)))
      return bad("a FACE_BLEND or SUBDIVIDE_FACE does not hold its inputs and settings");
  } else if (k == "FEATURE" && o.type == UF_feature_type && g.ints.size() == 2 &&
             (g.ints[0] == NXK_FEATURE_FLANGE || g.ints[0] == NXK_FEATURE_THRU_CURVE)) {
    // Fixtures: at most the body; a flange's own faces then its attachment face (the own
    // count kept), a through-curve body's curves.
    const bool flange = g.ints[0] == NXK_FEATURE_FLANGE;
    const size_t objects = static_cast<size_t>(std::max(g.ints[1], 0));
    const size_t inputs = g.refs.size() >= objects ? g.refs.size() - objects : 0;
    // A flange needs at least one face of its own and the attachment face, so with 4 inputs its
    // own count is 1 to 3. A through-curve body needs one curve and keeps no reals.
    if (g.ints[1] < 0 || g.ints[1] > 1 || inputs < (flange ? 2u : 1u) || g.reals.size() != (flange ? 1u : 0u) ||
        (flange && !(r[0] >= 1 && r[0] <= double(inputs - 1) && std::floor(r[0]) == r[0])))
      return bad("a FLANGE or THRU_CURVE does not hold its inputs and settings");
  } else if (k == "FEATURE" && o.type == UF_feature_type && g.ints.size() == 2 &&
             g.ints[0] == NXK_FEATURE_TRIM_SHEET) {
    // Fixture: at most the body; its own faces (the count kept), then its trimming objects.
    const size_t objects = static_cast<size_t>(std::max(g.ints[1], 0));
    const size_t inputs = g.refs.size() >= objects ? g.refs.size() - objects : 0;
    // The count of own faces may equal the number of inputs, so a sheet with no trimming objects
    // is accepted.
    if (g.ints[1] < 0 || g.ints[1] > 1 || g.reals.size() != 1 ||
        !(r[0] >= 1 && r[0] <= double(inputs) && std::floor(r[0]) == r[0]))
      return bad("a TRIM_SHT does not hold its faces and trimming objects");
  } else if (k == "FEATURE" && o.type == UF_feature_type && g.ints.size() == 2 &&
             g.ints[0] == NXK_FEATURE_SKETCH) {
    // Fixture files: the sketch as its one object; no inputs, no settings.
    if (g.ints[1] != 1 || g.refs.size() != 1 || !g.reals.empty())
      return bad("a SKETCH feature holds its sketch alone");
  } else if ((k == "R4SCFACE" || k == "R4SCWIRE") && o.type == UF_smart_container_type) {
    // The kind must agree with the subtype, and ints[0] gives how many ints follow it. The
    // emptiness and sign tests come first, as the size test reads ints[0] and converts it to
    // unsigned.
    if (o.subtype != (k == "R4SCFACE" ? NXK_SC_FACE_SUBTYPE : NXK_SC_WIREFRAME_SUBTYPE) ||
        g.ints.empty() || g.ints[0] < 0 || g.ints.size() != static_cast<size_t>(g.ints[0]) + 1 ||
        !g.reals.empty())
      return bad("a smart container holds its rule types and members");
  } else if (k == "R4SECTION" && o.type == UF_smart_container_type) {
    // n, per rule its type, input and output counts, then whether a starting object follows.
    if (o.subtype != NXK_SC_SECTION_SUBTYPE || g.ints.empty() || g.ints[0] < 0 || g.ints[0] > 1000 ||
        g.ints.size() != 3 * static_cast<size_t>(g.ints[0]) + 2)
      return bad("an R4SECTION holds its rule counts");
    // Adds up the objects the rules claim. Rules with 1 in, 2 out and 3 in, 1 out plus a starting
    // object need 8 refs, 8 ints and 28 reals.
    size_t refs = 0;
    for (int i = 0; i < g.ints[0]; ++i) {
      // Rule i takes three ints from 1 + 3 * i: its type, then these two counts.
      const int kin = g.ints[2 + 3 * static_cast<size_t>(i)], mout = g.ints[3 + 3 * static_cast<size_t>(i)];
      if (kin < 0 || mout < 0 || kin > 100000 || mout > 100000) return bad("an R4SECTION's counts are not valid");
      refs += static_cast<size_t>(kin) + static_cast<size_t>(mout);
    }
    const int start = g.ints.back();
    if ((start != 0 && start != 1) || g.refs.size() != refs + static_cast<size_t>(start) ||
        g.reals.size() != 11 * static_cast<size_t>(g.ints[0]) + 6)
      return bad("an R4SECTION's objects or values do not match its counts");
  } else if (k == "R4DIRR" && o.type == UF_direction_type) {
    if (!sizes(g, 0, 0, 3) || !(norm3(r) > 0)) return bad("an R4DIRR holds a vector");
  } else if (k == "FEATURE" && o.type == UF_feature_type) {
    // Kinds of splits and promotions (bodies/body_splits.cpp).
    const bool split_kinds = g.ints.size() == 2 && (g.ints[0] == NXK_FEATURE_SPLIT_BODY ||
                                                    g.ints[0] == NXK_FEATURE_PROMOTION ||
                                                    g.ints[0] == NXK_FEATURE_MASTER_CUT ||
                                                    g.ints[0] == NXK_FEATURE_SECTION_CUT ||
                                                    g.ints[0] == NXK_FEATURE_COPY_BODY_CUT ||
                                                    g.ints[0] == NXK_FEATURE_HOLE_PACKAGE ||
                                                    g.ints[0] == NXK_FEATURE_EXTRACT_BODY);
    // Kinds whose numbers are accepted by name, in addition to the run from NXK_FEATURE_DATUM_AXIS
    // to NXK_FEATURE_LAST. A new kind outside that run has to be listed here or above, or its part
    // files will not load.
    const bool outside_range =
        g.ints.size() == 2 && (g.ints[0] == NXK_FEATURE_LINKED_BODY || g.ints[0] == NXK_FEATURE_SET ||
                               g.ints[0] == NXK_FEATURE_TUBE || g.ints[0] == NXK_FEATURE_INSTANCE ||
                               g.ints[0] == NXK_FEATURE_MIRROR_SET || g.ints[0] == NXK_FEATURE_EXTRACT_FACE ||
                               g.ints[0] == NXK_FEATURE_THICKEN);
    if (g.ints.size() != 2 ||
        (!outside_range && !split_kinds &&
         (g.ints[0] < NXK_FEATURE_DATUM_AXIS || g.ints[0] > NXK_FEATURE_LAST)) ||
        g.ints[1] < 0 || static_cast<size_t>(g.ints[1]) > g.refs.size())
      return bad("a FEATURE's kind or object count is not valid");
    // The general shape holds by now, so the body check can count on two ints and an object count
    // that fits refs.
    if (!nxk_body_feature_valid(g, why)) return 0;
  } else if (k == "FACETS" && o.type == UF_faceted_model_type) {
    if (g.ints.size() < 2 || g.refs.size() > 1 || g.ints[0] < 0 || (g.ints[1] != 0 && g.ints[1] != 1))
      return bad("a FACETS holds its facet count and state");
    // Facets vary in length, so the ints are walked with at as the cursor and the reals are only
    // added up. One triangle without normals is 3, 0 and three adjacencies after the two leading
    // ints, and 9 reals.
    size_t at = 2, reals = 0;
    for (int f = 0; f < g.ints[0]; ++f) {
      // Both header ints must be there before they are read; the vertex count is then checked
      // against what is left before the adjacencies are read.
      if (at + 2 > g.ints.size()) return bad("a FACETS ends early");
      const int nv = g.ints[at], normals = g.ints[at + 1];
      if (nv < 3 || nv > 1000 || (normals != 0 && normals != 1) || at + 2 + static_cast<size_t>(nv) > g.ints.size())
        return bad("a facet's counts are not valid");
      for (int i = 0; i < nv; ++i) {
        // One neighbour per vertex: the index of a facet in this model or UF_FACET_NULL_FACET_ID.
        const int adj = g.ints[at + 2 + static_cast<size_t>(i)];
        if (adj < UF_FACET_NULL_FACET_ID || adj >= g.ints[0]) return bad("a facet's adjacency is not valid");
      }
      at += 2 + static_cast<size_t>(nv);
      // Three coordinates a vertex, and three more when the facet carries normals.
      reals += static_cast<size_t>(nv) * (normals ? 6 : 3);
    }
    // A model of a solid may end with a face id per facet.
    const size_t tail = g.ints.size() - at;
    if ((tail != 0 && tail != static_cast<size_t>(g.ints[0])) || reals != g.reals.size())
      return bad("a FACETS holds extra values");
    for (size_t i = at; i < g.ints.size(); ++i)
      if (g.ints[i] < 0 || g.ints[i] > 1000000) return bad("a facet's face id is not valid");
  } else if (k == "BODY" && o.type == UF_solid_type && o.subtype == UF_solid_body_subtype) {
    if (g.ints.size() != 1 || !g.refs.empty() || g.ints[0] < 1 ||
        (g.reals.size() != 0 && g.reals.size() != 2))
      return bad("a BODY names its kernel body");
    // The two reals, density and a code from 1 to 4, come together or not at all; a body without
    // them is valid.
    if (g.reals.size() == 2 && (!(r[0] > 0) || (r[1] != 1 && r[1] != 2 && r[1] != 3 && r[1] != 4)))
      return bad("a BODY's density is not valid");
  } else {
    *why = "unknown payload kind " + k.substr(0, 16) + " for type " + std::to_string(o.type);
    // Also reached when a known kind sits on an object of another type, which is why the reason
    // names both. The kind is cut to 16 characters to keep a damaged file's text out of the
    // message.
    return 0;
  }
  return 1;
}
