// Curve evaluation: GCO copies of curve payloads evaluated by geometry/, the EVAL routines
// and the trimming of curve ends.

#include <algorithm>
#include <cmath>

#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/parasolid/ki.h"

// Frees whichever GCO copy the record holds. nxk_curve_of sets one of the three pointers at most,
// and an evaluator on an edge holds none of them, so each is tested before it is freed.
nxk_curve_rec::~nxk_curve_rec() {
  if (line) free_string(&line);
  if (conic) free_conic(&conic);
  if (spline) free_pcurve(&spline);
}

// Type and stored kind must agree: the type picks the branch in nxk_curve_of, while the kind
// vouches for the layout of the reals read there.
int nxk_is_curve(const nxk_object& o) {
  return (o.type == UF_line_type && o.geom.kind == "LINE") ||
         (o.type == UF_circle_type && o.geom.kind == "ARC") ||
         (o.type == UF_conic_type && o.geom.kind == "CONIC") ||
         (o.type == UF_spline_type && o.geom.kind == "SPLINE");
}

// Builds a GCO copy of the object's payload in rec and sets the parameter limits. Pass a fresh
// record: the pointers are overwritten without freeing what they held. On success the copy belongs
// to rec and goes with its destructor, so changing it leaves the object as it was.
int nxk_curve_of(const nxk_part& p, const nxk_object& o, nxk_curve_rec* rec) {
  if (!nxk_is_curve(o)) return NXK_ERR_WRONG_TYPE;
  const std::vector<double>& r = o.geom.reals;
  if (o.type == UF_line_type) {
    // A line's reals are its start point then its end point, and it runs from parameter 0 to 1
    // whatever its length.
    rec->line = create_string({gco::string_item{300, 2, r.data()}, gco::string_item{304, 0, nullptr}});
    rec->lo = 0.0;
    rec->hi = 1.0;
    return rec->line ? 0 : NXK_ERR_INVALID_ARG;
  }
  if (o.type == UF_circle_type || o.type == UF_conic_type) {
    // The matrix is looked up before the conic is allocated, so this early return has nothing to
    // free.
    const double* m = nxk_matrix_of(p, o.geom.refs[0]);
    if (!m) return NXK_ERR_WRONG_TYPE;
    auto* c = new gco::conic();
    // The conic's local axes (orient's columns) are the matrix rows, its centre in their
    // terms.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) c->orient[i][j] = m[3 * j + i];
    // An arc stores start angle, end angle, centre (reals 2 to 4) and radius (real 5). Both half
    // axes take the radius.
    if (o.type == UF_circle_type) {
      c->type = 'a';
      c->start_angle = r[0];
      c->end_angle = r[1];
      std::copy(r.begin() + 2, r.begin() + 5, c->vertex);
      c->hmajor = c->hminor = r[5];
    } else {
      // Any subtype other than ellipse and parabola becomes 'h'. These reals are laid out
      // differently from an arc's: theta comes first, which moves the angles and the centre up by
      // one, and two half axes follow.
      c->type = o.subtype == UF_conic_ellipse_subtype ? 'e'
                : o.subtype == UF_conic_parabola_subtype ? 'p' : 'h';
      c->theta = r[0];
      c->start_angle = r[1];
      c->end_angle = r[2];
      std::copy(r.begin() + 3, r.begin() + 6, c->vertex);
      c->hmajor = r[6];
      c->hminor = r[7];
    }
    rec->conic = c;
    rec->lo = c->start_angle;
    rec->hi = c->end_angle;
    return 0;
  }
  // A spline: the NURBS record of its knots and Euclidean poles.
  const int n = o.geom.ints[0], order = o.geom.ints[1];
  // The reals hold n + order knots and then n poles of four values. With n = 4 and order = 4 the
  // poles start at real 8 and fill 16 values.
  const double* knots = r.data();
  const double* poles = r.data() + n + order;
  std::vector<double> pts(4 * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // Stored poles are already multiplied by their weight, while the GCO record wants them divided
    // out: (2, 4, 6, 2) becomes the point (1, 2, 3) with weight 2. The weight must not be zero.
    const double w = poles[4 * i + 3];
    for (int k = 0; k < 3; ++k) pts[4 * static_cast<size_t>(i) + static_cast<size_t>(k)] = poles[4 * i + k] / w;
    pts[4 * static_cast<size_t>(i) + 3] = w;
  }
  int rational = 0;
  // Only weights that differ from the first make the curve rational. A common weight, even one
  // other than 1, cancels out of the quotient.
  for (int i = 1; i < n; ++i)
    if (poles[4 * i + 3] != poles[3]) rational = 1;
  const double origin[3] = {0, 0, 0};
  // The curve is defined between knots[order - 1] and knots[n]. For n = 4, order = 4 and knots 0 0
  // 0 0 1 1 1 1 these are knots[3] = 0 and knots[4] = 1.
  const double extents[2] = {knots[order - 1], knots[n]};
  // The GCO record leaves out the first and last knot, hence knots + 1: 8 full knots become 6
  // stored ones. UF_CURVE_edit_trim_curve puts the two back.
  rec->spline = create_pcurve(702, order - 1, n, pts.data(), knots + 1, origin, 0, extents, 0,
                              rational, 0, 0, 0);
  rec->lo = knots[order - 1];
  rec->hi = knots[n];
  return rec->spline ? 0 : NXK_ERR_INVALID_ARG;
}

// Evaluates through whichever copy the record holds. A null deriv selects the point-only routine.
// On failure point and deriv are left unwritten, and a record without a copy, such as an edge's,
// fails because s stays -1.
int nxk_curve_eval(nxk_curve_rec* rec, double t, double point[3], double deriv[3]) {
  double out[6] = {0, 0, 0, 0, 0, 0};
  int s = -1;
  if (rec->line)
    s = deriv ? eval_string_tangents(rec->line, 1, &t, 0, out) : eval_string_params(rec->line, 1, &t, 0, out);
  else if (rec->conic)
    s = deriv ? eval_conic_tangents(rec->conic, 1, &t, 0, out) : eval_conic_points(rec->conic, 1, &t, 0, out);
  else if (rec->spline)
    s = deriv ? eval_pcurve_tangents(rec->spline, 1, &t, 0, out) : eval_pcurve_points(rec->spline, 1, &t, 0, out);
  if (s != 0) return NXK_ERR_INVALID_ARG;
  std::copy(out, out + 3, point);
  if (deriv) std::copy(out + 3, out + 6, deriv);
  return 0;
}

namespace {
// Squared distance, enough for comparing which of two points is nearer.
double d2(const double a[3], const double b[3]) {
  return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
}
}  // namespace

// Finds the nearest point within the limits. If the projection fails or its foot lies outside
// them, the nearer end is still a valid answer and the call succeeds; it fails only when an end
// can't be evaluated.
int nxk_curve_closest(nxk_curve_rec* rec, const double point[3], double* t, double foot[3]) {
  // The ends first; geometry/'s foot replaces them when it lies within the limits and nearer.
  double best_t = rec->lo, best[3], q[3];
  if (nxk_curve_eval(rec, rec->lo, best, nullptr)) return NXK_ERR_INVALID_ARG;
  if (nxk_curve_eval(rec, rec->hi, q, nullptr)) return NXK_ERR_INVALID_ARG;
  // The comparison is strict, so on a closed curve, where both ends coincide, the low parameter is
  // returned.
  if (d2(q, point) < d2(best, point)) {
    best_t = rec->hi;
    std::copy(q, q + 3, best);
  }
  double f[3], param = 0.0, dist = 0.0;
  int s = -1;
  if (rec->line) s = project_point_to_string(rec->line, point, f, &param, &dist);
  else if (rec->conic) s = project_point_to_conic(rec->conic, point, f, &param, &dist);
  else if (rec->spline) s = project_point_to_pcurve(rec->spline, point, f, &param, &dist);
  // For an arc from 5.5 to 7.0 a returned 0.2 becomes 6.483 and is accepted. For an arc from 0 to
  // 1 a returned 6.2 stays put, since a turn less would fall below the low limit, and the test
  // after this block drops it.
  if (s == 0 && rec->conic) {
    // Angles come back in any turn: bring them into the limits when a turn does.
    const double turn = 8.0 * std::atan(1.0);
    while (param < rec->lo - 1e-12) param += turn;
    while (param > rec->hi + 1e-12 && param - turn >= rec->lo - 1e-12) param -= turn;
  }
  if (s == 0 && param >= rec->lo - 1e-12 && param <= rec->hi + 1e-12) {
    // The limits are tested with a little slack, so clamp before evaluating: the parameter handed
    // back then never leaves them. The point is evaluated anew to match the clamped parameter, and
    // a foot as near as an end wins.
    param = std::clamp(param, rec->lo, rec->hi);
    if (nxk_curve_eval(rec, param, q, nullptr) == 0 && d2(q, point) <= d2(best, point)) {
      best_t = param;
      std::copy(q, q + 3, best);
    }
  }
  *t = best_t;
  std::copy(best, best + 3, foot);
  return 0;
}

// ---- EVAL ----

struct nx_eval {
  // For an edge only lo and hi are used; the points come from the kernel.
  nxk_curve_rec rec;
  // An edge: its kernel edge and curve, the curve's parameters over the edge, metres per
  // part unit.
  int edge = 0, curve = 0;
  // Read by the edge routines only, and replaced with the part's own factor when an edge is
  // opened.
  double f = 0.001;
};

namespace {
// Looks the handle up by address without reading through it, so one already freed or never issued
// gives null.
nx_eval* eval_of(nx_eval_p e) {
  auto& live = nxk_state().evals;
  return live.count(e) ? e : nullptr;
}
}  // namespace

namespace {

// The kernel curve of an edge and its parameters over the edge, in the curve's direction
// (a closed periodic edge once round).
int edge_range(int edge, nx_eval* e) {
  // With sense zero the edge runs against its curve and the two parameters swap: ta = 5 and tb = 2
  // give lo = 2 and hi = 5. A closed edge with both at 0 gets hi = 6.283, one full turn.
  int curve = 0, type = 0, sense = 0, which = 1, err = 0;
  double a[3], b[3], ta = 0, tb = 0;
  OUGEEF(&edge, &which, &curve, &type, a, &ta, b, &tb, &sense, &err);
  if (err || !curve) return NXK_ERR_INVALID_ARG;
  e->edge = edge;
  e->curve = curve;
  e->rec.lo = sense ? ta : tb;
  e->rec.hi = sense ? tb : ta;
  if (e->rec.hi <= e->rec.lo) e->rec.hi = e->rec.lo + 8.0 * std::atan(1.0);
  return 0;
}

// The kernel answers in metres, so dividing by f gives part units: 0.025 at f = 0.001 is 25.
int edge_point(const nx_eval* e, double t, double point[3]) {
  int err = 0;
  double q[3];
  ENPOPC(&e->curve, &t, q, &err);
  if (err) return NXK_ERR_INVALID_ARG;
  for (int i = 0; i < 3; ++i) point[i] = q[i] / e->f;
  return 0;
}

// The point and (deriv non-null) the derivative by a central difference.
int edge_eval(const nx_eval* e, double t, double point[3], double deriv[3]) {
  if (int s = edge_point(e, t, point)) return s;
  if (!deriv) return 0;
  // The step is a millionth of the parameter range, 2e-6 for a range of 2. The floor keeps it
  // above zero, as it is divided by below.
  const double h = 1e-6 * std::max(e->rec.hi - e->rec.lo, 1e-9);
  double a[3], b[3];
  // At a limit one of the samples lies just past the edge, on the underlying curve. The samples
  // are already in part units, so the derivative is in part units per unit of parameter.
  if (edge_point(e, t - h, a) || edge_point(e, t + h, b)) return NXK_ERR_INVALID_ARG;
  for (int i = 0; i < 3; ++i) deriv[i] = (b[i] - a[i]) / (2 * h);
  return 0;
}

int edge_closest(const nx_eval* e, const double point[3], double* t, double foot[3]) {
  const double q[3] = {point[0] * e->f, point[1] * e->f, point[2] * e->f};
  double distance = 0, closest[3], params[2];
  int option = 0, nearest = 0, err = 0;
  CLPTEN(q, &e->edge, &option, &distance, closest, params, &nearest, &err);
  if (err) return NXK_ERR_INVALID_ARG;
  *t = params[0];
  // A periodic curve's parameter into the edge's range.
  const double turn = 8.0 * std::atan(1.0);
  while (*t < e->rec.lo - 1e-12 && *t + turn <= e->rec.hi + 1e-12) *t += turn;
  while (*t > e->rec.hi + 1e-12 && *t - turn >= e->rec.lo - 1e-12) *t -= turn;
  for (int i = 0; i < 3; ++i) foot[i] = closest[i] / e->f;
  return 0;
}

}  // namespace

// Opens an evaluator on a curve or a solid edge. The handle stays null on failure. On success it
// is owned by the session's evals set until UF_EVAL_free or nxk_free_evaluators deletes it.
int UF_EVAL_initialize(tag_t curve, nx_eval_p* evaluator) {
  *evaluator = nullptr;
  nxk_call c("UF_EVAL_initialize", curve);
  c.tag(curve);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(curve, &o, &p)) return c.done(s);
  auto e = std::make_unique<nx_eval>();
  // Edges go to the kernel; every other object must pass nxk_curve_of, which refuses what is not a
  // curve.
  if (o->type == UF_solid_type && o->subtype == UF_solid_edge_subtype && o->ps_topo) {
    if (int s = edge_range(o->ps_topo, e.get())) return c.done(s);
    e->f = nxk_part_metres(p);
  } else if (int s = nxk_curve_of(*p, *o, &e->rec)) {
    return c.done(s);
  }
  *evaluator = e.get();
  // The unique_ptr lets go only here, so each earlier return deletes the evaluator.
  nxk_state().evals.insert(e.release());
  return c.done(0);
}

int UF_EVAL_ask_limits(nx_eval_p evaluator, double limits[2]) {
  limits[0] = limits[1] = 0.0;
  nxk_call c("UF_EVAL_ask_limits");
  if (int s = nxk_begin(c)) return c.done(s);
  nx_eval* e = eval_of(evaluator);
  if (!e) return c.done(NXK_ERR_INVALID_ARG);
  std::vector<double> answer;
  // A supplied answer takes the place of the computed limits, but the handle must still be live.
  // It needs at least two values.
  if (nxk_take_answer("UF_EVAL_ask_limits", &answer)) {
    limits[0] = answer[0];
    limits[1] = answer[1];
    return c.done(0);
  }
  limits[0] = e->rec.lo;
  limits[1] = e->rec.hi;
  return c.done(0);
}

// Supports order 0, the point alone, and order 1, the point with its first derivative. The
// parameter must be finite but is not held to the limits. With order 0 derivatives may be null and
// is not written.
int UF_EVAL_evaluate(nx_eval_p evaluator, int deriv_order, double parm, double point[3],
                     double derivatives[]) {
  point[0] = point[1] = point[2] = 0.0;
  if (deriv_order == 1 && derivatives) derivatives[0] = derivatives[1] = derivatives[2] = 0.0;
  nxk_call c("UF_EVAL_evaluate");
  c.num(deriv_order).num(parm);
  if (int s = nxk_begin(c)) return c.done(s);
  nx_eval* e = eval_of(evaluator);
  if (!e || deriv_order < 0 || deriv_order > 1 || (deriv_order == 1 && !derivatives) ||
      !std::isfinite(parm))
    return c.done(NXK_ERR_INVALID_ARG);
  // A non-zero edge marks an evaluator opened on a solid edge, whose record has no copy to
  // evaluate.
  if (e->edge) return c.done(edge_eval(e, parm, point, deriv_order ? derivatives : nullptr));
  return c.done(nxk_curve_eval(&e->rec, parm, point, deriv_order ? derivatives : nullptr));
}

int UF_EVAL_evaluate_closest_point(nx_eval_p evaluator, const double point[3], double* parm,
                                   double closest[3]) {
  *parm = 0.0;
  closest[0] = closest[1] = closest[2] = 0.0;
  nxk_call c("UF_EVAL_evaluate_closest_point");
  c.num(point[0]).num(point[1]).num(point[2]);
  if (int s = nxk_begin(c)) return c.done(s);
  nx_eval* e = eval_of(evaluator);
  if (!e || !std::isfinite(point[0]) || !std::isfinite(point[1]) || !std::isfinite(point[2]))
    return c.done(NXK_ERR_INVALID_ARG);
  std::vector<double> answer;
  if (nxk_take_answer("UF_EVAL_evaluate_closest_point", &answer)) {
    *parm = answer[0];
    // The answer must hold the parameter and then exactly three coordinates, because everything
    // after the first value is copied into closest.
    std::copy(answer.begin() + 1, answer.end(), closest);
    return c.done(0);
  }
  if (e->edge) return c.done(edge_closest(e, point, parm, closest));
  return c.done(nxk_curve_closest(&e->rec, point, parm, closest));
}

int UF_EVAL_free(nx_eval_p evaluator) {
  nxk_call c("UF_EVAL_free");
  if (int s = nxk_begin(c)) return c.done(s);
  nx_eval* e = eval_of(evaluator);
  if (!e) return c.done(NXK_ERR_INVALID_ARG);
  // Once out of the set the handle is unknown, so freeing it a second time returns an error
  // instead of deleting twice.
  nxk_state().evals.erase(e);
  delete e;
  return c.done(0);
}

// Ends every open evaluator; handles still held by callers are refused from then on.
void nxk_free_evaluators() {
  for (nx_eval* e : nxk_state().evals) delete e;
  nxk_state().evals.clear();
}

// ---- trimming ----

int UF_CURVE_edit_trim_curve(tag_t curve, tag_t bounding_object, const double proj_point[3],
                             const double int_point[3], int curve_end) {
  nxk_call c("UF_CURVE_edit_trim_curve", curve);
  c.tag(curve).tag(bounding_object);
  for (int i = 0; i < 3; ++i) c.num(proj_point[i]);
  for (int i = 0; i < 3; ++i) c.num(int_point[i]);
  c.num(curve_end);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_object* b = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_object_of(curve, &o, &p)) return c.done(s);
  if (int s = nxk_object_of(bounding_object, &b, nullptr)) return c.done(s);
  // The bounding object must be a point, but its coordinates are not read: int_point says where to
  // cut.
  if (b->type != UF_point_type || curve_end != 0) return c.done(NXK_ERR_INVALID_ARG);
  if (o->type != UF_line_type && o->type != UF_spline_type) return c.done(NXK_ERR_WRONG_TYPE);
  nxk_curve_rec rec;
  if (int s = nxk_curve_of(*p, *o, &rec)) return c.done(s);
  double start[3], end[3], t = 0.0, at[3];
  if (nxk_curve_eval(&rec, rec.lo, start, nullptr) || nxk_curve_eval(&rec, rec.hi, end, nullptr) ||
      nxk_curve_closest(&rec, int_point, &t, at))
    return c.done(NXK_ERR_INVALID_ARG);
  // The end nearer the projection point moves.
  const bool first = d2(proj_point, start) <= d2(proj_point, end);
  const double lo = first ? t : rec.lo, hi = first ? rec.hi : t;
  // Refuses a trim that would leave next to nothing, such as moving the start onto the end.
  // Written as a negation so that a NaN is refused too.
  if (!(hi - lo > 1e-9 * std::max(1.0, rec.hi - rec.lo))) return c.done(NXK_ERR_INVALID_ARG);
  if (o->type == UF_line_type) {
    // Stores the foot on the line, not int_point, so the line keeps its direction.
    std::copy(at, at + 3, o->geom.reals.begin() + (first ? 0 : 3));
    p->modified = 1;
    return c.done(0);
  }
  gco::pcurve* pc = rec.spline;
  pc->trim_flag = 1;
  pc->extents[0] = lo;
  pc->extents[1] = hi;
  // The flag and extents must be set before this call. It takes the pointer's address and may
  // replace the record, so pc is read again afterwards.
  if (trim_pcurve_to_extents(&rec.spline) != 0) return c.done(NXK_ERR_INVALID_ARG);
  pc = rec.spline;
  // Back to NX form: full knots (the stored ones with their ends repeated once), weighted
  // poles.
  const int n = pc->npoints, order = pc->degree + 1;
  // Reverses nxk_curve_of: with 4 poles of order 4, the 6 stored knots become 8.
  std::vector<double> r;
  r.push_back(pc->knots[0]);
  r.insert(r.end(), pc->knots, pc->knots + (n + order - 2));
  r.push_back(pc->knots[n + order - 3]);
  for (int i = 0; i < n; ++i) {
    const double w = pc->points[4 * i + 3];
    // The origin is added before weighting, since the poles are held relative to it: (1, 2, 3)
    // with weight 2 is stored as (2, 4, 6, 2).
    for (int k = 0; k < 3; ++k) r.push_back((pc->points[4 * i + k] + pc->origin[k]) * w);
    r.push_back(w);
  }
  // The object changes only now, so a failed trim leaves it whole. Counts and reals must change
  // together, as the pole offset is worked out from n and order.
  o->geom.ints = {n, order};
  o->geom.reals = std::move(r);
  p->modified = 1;
  return c.done(0);
}
