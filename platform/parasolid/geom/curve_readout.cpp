// Read-out of points and curves: definitions as created, exact B-curve forms, and the
// geometry of edges and fins.

#include <cmath>
#include <vector>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/curve_math.h"
#include "platform/parasolid/occt/approximate.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"

// Answers enquiries about points and curves: the stored definition, a B-curve form, or the stretch
// of curve that an edge or fin covers. Each routine opens a call context, zeroes its outputs, and
// returns at once if psk_fired says so; the other paths end in psk_leave with a code. The curve
// routines work in locals and copy to the caller only when the code is 0, so a failed call leaves
// zeros. Tags become definitions through curve_or_error, B-curves travel as psk_bcurve and go out
// as new list entities through bcurve_out, and span_of finds the parameters for both the edge and
// the fin enquiries.
void OUTPOI(const int* point, double coords[3], int* ifail) {
  psk_call_ctx c = psk_enter("OUTPOI", "point %d", *point);
  for (int k = 0; k < 3; ++k) coords[k] = 0.0;
  if (psk_fired(c, ifail)) return;
  int err = 0;
  if (!psk_get_class(*point, PSK_CLASS_POINT, &err)) {
    *ifail = psk_leave(c, err);
    return;
  }
  *ifail = psk_leave(c, psk_point_coords(*point, coords));
}

namespace {

// A non-null result is sure to be a curve; on null, err holds the code to leave with. Callers rely
// on this pairing: they test either the pointer or err and then read g freely.
const psk_geom* curve_or_error(int tag, int* err) {
  const psk_geom* g = psk_geom_of(tag, err);
  if (g && g->cls != PSK_CLASS_CURVE) {
    *err = PSK_ERR_WRONG_CLASS;
    return nullptr;
  }
  return g;
}

// A new list of `type` holding ints or reals; its tag.
int new_list(int type, const std::vector<int>& ints, const std::vector<double>& reals) {
  int tag = psk_new(PSK_CLASS_LIST);
  psk_entity* e = psk_modify(tag);
  e->type = type;
  e->ints = ints;
  e->reals = reals;
  return tag;
}

// Bundles the caller's output addresses so that the four B-curve routines clear and fill them
// alike. It owns nothing; props may be null, as in OUSPCU, which has no property list to answer.
struct bcurve_out {
  int* dim;
  int* order;
  int* n;
  int* points;
  int* knots;
  int* props;
  void clear() const {
    *dim = *order = *n = 0;
    *points = *knots = 0;
    if (props) *props = 0;
  }
  // Answers b through new lists; `periodic` gives the kernel's wrapped form.
  void give(const psk_bcurve& b, bool periodic) const {
    // The degree p is also the number of points that the wrapped form leaves out.
    const int p = b.order - 1;
    *dim = b.dim;
    *order = b.order;
    std::vector<double> pts = b.points, kn = b.knots;
    std::vector<int> pr;
    // The wrapped form drops the last p points and keeps only knots p to n, both included. With
    // order 4 and n = 7, p is 3: 4 points remain, and knots 3 to 7 give 5 of the original 11. A
    // curve with n no greater than p would have no points left, so it goes out in the plain form
    // without the periodic property.
    if (periodic && b.n > p) {
      pts.resize(static_cast<size_t>(b.dim) * static_cast<size_t>(b.n - p));
      kn.assign(b.knots.begin() + p, b.knots.begin() + b.n + 1);
      pr.push_back(PSK_BCURVE_PERIODIC);
      *n = b.n - p;
    } else {
      *n = b.n;
    }
    *points = new_list(PSK_LIST_REAL, {}, pts);
    *knots = new_list(PSK_LIST_REAL, {}, kn);
    // A curve that is not periodic still gets a property list, only an empty one, so a caller that
    // asked for props receives a tag either way.
    if (props) *props = new_list(PSK_LIST_INT, pr, {});
  }
};

// The B-curve as it was created (or wrapped periodic when forced so for tests).
void bcurve_def(const psk_geom& g, psk_bcurve* b) {
  // Relies on the layout set at creation: ints are dim, order, n; reals are dim * n point values
  // followed by the knots. With dim 3, order 4 and n = 5, the first 15 reals are points and the
  // remaining 9 are knots. SP curves use the same layout, so OUSPCU shares this helper.
  b->dim = g.ints[0];
  b->order = g.ints[1];
  b->n = g.ints[2];
  const size_t np = static_cast<size_t>(b->dim) * static_cast<size_t>(b->n);
  b->points.assign(g.reals.begin(), g.reals.begin() + static_cast<long>(np));
  b->knots.assign(g.reals.begin() + static_cast<long>(np), g.reals.end());
}

}  // namespace

void OUTCUR(const int* curve, int* type, double point[3], double dir1[3], double dir2[3],
            double* value1, double* value2, int* ifail) {
  psk_call_ctx c = psk_enter("OUTCUR", "curve %d", *curve);
  *type = 0;
  // Cleared before psk_fired, because that path returns without touching the outputs again.
  for (int k = 0; k < 3; ++k) point[k] = dir1[k] = dir2[k] = 0.0;
  *value1 = *value2 = 0.0;
  if (psk_fired(c, ifail)) return;
  int err = 0;
  const psk_geom* g = curve_or_error(*curve, &err);
  if (!g) {
    *ifail = psk_leave(c, err);
    return;
  }
  double p[3] = {0, 0, 0}, a[3] = {0, 0, 0}, b[3] = {0, 0, 0}, v1 = 0, v2 = 0;
  const std::vector<double>& r = g->reals;
  switch (g->type) {
    case PSK_CURVE_LINE:
      for (int k = 0; k < 3; ++k) p[k] = r[static_cast<size_t>(k)];
      // The direction is stored from index 3 as it was given, so it is brought to unit length
      // here.
      psk_unit_form(&r[3], a);
      break;
    case PSK_CURVE_CIRCLE: {
      double y[3];
      for (int k = 0; k < 3; ++k) p[k] = r[static_cast<size_t>(k)];
      // The frame's normal goes into a and its x axis into b, so a circle answers dir1 = normal
      // and dir2 = the direction of parameter 0. The ellipse below orders them differently: dir1 =
      // x axis, dir2 = y axis, with the normal not returned.
      psk_conic_frame(*g, b, y, a);
      v1 = r[6];
      break;
    }
    case PSK_CURVE_ELLIPSE: {
      double n[3];
      for (int k = 0; k < 3; ++k) p[k] = r[static_cast<size_t>(k)];
      psk_conic_frame(*g, a, b, n);
      v1 = r[6];
      // The reals of an ellipse are centre 0-2, normal 3-5, major radius 6, major direction 7-9
      // and minor radius 10.
      v2 = r[10];
      break;
    }
    default: {
      // Ends and interval.
      psk_geom_interval(*g, &v1, &v2);
      err = psk_geom_eval(*g, v1, p, nullptr);
      if (!err) err = psk_geom_eval(*g, v2, a, nullptr);
      break;
    }
  }
  if (!err) {
    // The reported type may differ from the stored one, but it is used only when it lies in the
    // range of curve types; otherwise the stored type is answered. The geometry above always
    // follows the stored type.
    const int forced = psk_reported_type(*curve, g->type);
    *type = forced >= PSK_CURVE_LINE && forced <= PSK_CURVE_TRIMMED ? forced : g->type;
    for (int k = 0; k < 3; ++k) {
      point[k] = p[k];
      dir1[k] = a[k];
      dir2[k] = b[k];
    }
    *value1 = v1;
    *value2 = v2;
  }
  *ifail = psk_leave(c, err);
}

void OUTRCU(const int* curve, int* basis, double points[6], double params[2], int* ifail) {
  psk_call_ctx c = psk_enter("OUTRCU", "curve %d", *curve);
  *basis = 0;
  for (int k = 0; k < 6; ++k) points[k] = 0.0;
  params[0] = params[1] = 0.0;
  if (psk_fired(c, ifail)) return;
  int err = 0;
  const psk_geom* g = curve_or_error(*curve, &err);
  // The type must be checked before reals and refs are read, since only a trimmed curve holds its
  // two parameters and its basis there.
  if (g && g->type != PSK_CURVE_TRIMMED) err = PSK_ERR_WRONG_CLASS;
  double p[6] = {0, 0, 0, 0, 0, 0};
  if (!err) err = psk_geom_eval(*g, g->reals[0], p, nullptr);
  if (!err) err = psk_geom_eval(*g, g->reals[1], p + 3, nullptr);
  if (!err) {
    *basis = g->refs[0];
    for (int k = 0; k < 6; ++k) points[k] = p[k];
    params[0] = g->reals[0];
    params[1] = g->reals[1];
  }
  *ifail = psk_leave(c, err);
}

void OUSPCU(const int* curve, int* surface, int* dim, int* order, int* n, int* points, int* knots,
            int* ifail) {
  psk_call_ctx c = psk_enter("OUSPCU", "curve %d", *curve);
  *surface = 0;
  // The null props makes clear and give skip the property list.
  const bcurve_out out{dim, order, n, points, knots, nullptr};
  out.clear();
  if (psk_fired(c, ifail)) return;
  int err = 0;
  const psk_geom* g = curve_or_error(*curve, &err);
  if (g && g->type != PSK_CURVE_SP) err = PSK_ERR_WRONG_CLASS;
  if (!err) {
    psk_bcurve b;
    bcurve_def(*g, &b);
    out.give(b, false);
    *surface = g->refs[0];
  }
  *ifail = psk_leave(c, err);
}

void OUBSPC(const int* curve, int* dim, int* order, int* n, int* points, int* knots, int* props,
            int* ifail) {
  psk_call_ctx c = psk_enter("OUBSPC", "curve %d", *curve);
  const bcurve_out out{dim, order, n, points, knots, props};
  out.clear();
  if (psk_fired(c, ifail)) return;
  int err = 0;
  const psk_geom* g = curve_or_error(*curve, &err);
  if (g && g->type != PSK_CURVE_BSPLINE) err = PSK_ERR_WRONG_CLASS;
  if (!err) {
    psk_bcurve b;
    bcurve_def(*g, &b);
    // Only a reported type of PSK_BCURVE_PERIODIC selects the wrapped form; the stored definition
    // itself is not altered.
    out.give(b, psk_reported_type(*curve, g->type) == PSK_BCURVE_PERIODIC);
  }
  *ifail = psk_leave(c, err);
}

void OUBSCU(const int* curve, const double* tol, const int* zero, int* dim, int* order, int* n,
            int* points, int* knots, int* props, int* ifail) {
  psk_call_ctx c = psk_enter("OUBSCU", "curve %d tol %g", *curve, *tol);
  const bcurve_out out{dim, order, n, points, knots, props};
  out.clear();
  if (psk_fired(c, ifail)) return;
  // Written as a negated comparison so that a NaN tolerance is refused along with negative ones.
  if (*zero != 0 || !(*tol >= 0.0)) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TOKEN);
    return;
  }
  int err = 0;
  const psk_geom* g = curve_or_error(*curve, &err);
  psk_bcurve b;
  if (g) {
    double t0, t1;
    psk_geom_interval(*g, &t0, &t1);
    err = psk_geom_to_bcurve(*g, t0, t1, &b);
    // The exact form is tried first and tol plays no part in it. Only the unsupported code leads
    // to approximation; another error is passed on as it is.
    if (err == PSK_ERR_UNSUPPORTED) err = psk_occt_approx_curve(*g, t0, t1, *tol, &b);
  }
  if (!err) out.give(b, false);
  *ifail = psk_leave(c, err);
}

namespace {

// Point of a vertex, 0 or a code.
int vertex_point(int vertex, double p[3]) {
  int err = 0;
  const psk_entity* v = psk_get_class(vertex, PSK_CLASS_VERTEX, &err);
  if (!v) return err;
  if (!v->geom) return PSK_ERR_NO_CURVE;
  return psk_point_coords(v->geom, p);
}

// The stretch of a curve an edge covers, in the edge's direction: parameters ta (start
// vertex) and tb (end vertex); `sense` 1 when the edge runs with the curve (then ta < tb).
struct edge_span {
  const psk_geom* g = nullptr;
  int curve = 0;
  double ta = 0, tb = 0;
  double pa[3] = {0, 0, 0}, pb[3] = {0, 0, 0};
  int sense = 1;
};

// `v0`, `v1`: the entity's start and end vertex (0 none); `along`: the sense to take on a
// wrapping curve, whose vertices alone cannot say.
int span_of(int curve, int v0, int v1, int along, edge_span* s) {
  // Finds ta and tb by projecting the vertices onto the curve. A missing vertex is replaced by the
  // other one, and with neither the whole interval is taken in the curve's direction.
  int err = 0;
  s->g = curve_or_error(curve, &err);
  if (!s->g) return err;
  s->curve = curve;
  double lo, hi;
  psk_geom_interval(*s->g, &lo, &hi);
  const bool wrap = psk_curve_periodic(*s->g);
  if (!v0 && !v1) {
    s->ta = lo;
    s->tb = hi;
    s->sense = 1;
  } else {
    double a[3], b[3], f[3], d;
    if ((err = vertex_point(v0 ? v0 : v1, a))) return err;
    if ((err = vertex_point(v1 ? v1 : v0, b))) return err;
    if ((err = psk_geom_project(*s->g, a, &s->ta, f, &d))) return err;
    if ((err = psk_geom_project(*s->g, b, &s->tb, f, &d))) return err;
    // On a wrapping curve the span is made positive in the curve's direction, by one added turn if
    // needed. Vertices at 5 and 1 with along 1 give ta = 5, tb = 7.283. Vertices at 1 and 5 with
    // along 0 are swapped, become 5 to 7.283, and are swapped back to ta = 7.283, tb = 5. Equal
    // parameters give a full turn.
    if (wrap) {
      s->sense = along ? 1 : 0;
      if (!s->sense) std::swap(s->ta, s->tb);
      if (s->tb <= s->ta) s->tb += PSK_TWO_PI;
      if (!s->sense) std::swap(s->ta, s->tb);
    } else if (v0 == v1 || s->ta == s->tb) {
      s->ta = lo;
      s->tb = hi;
      s->sense = 1;
    } else {
      s->sense = s->ta < s->tb ? 1 : 0;
    }
  }
  // The end points are evaluated on the curve rather than copied from the vertices, so they match
  // t_start and t_end even where a vertex lies slightly off the curve.
  if ((err = psk_geom_eval(*s->g, s->ta, s->pa, nullptr))) return err;
  return psk_geom_eval(*s->g, s->tb, s->pb, nullptr);
}

}  // namespace

void OUBSED(const int* edge, const double* tol, const int* zero, int* dim, int* order, int* n,
            int* points, int* knots, int* props, int* ifail) {
  psk_call_ctx c = psk_enter("OUBSED", "edge %d tol %g", *edge, *tol);
  const bcurve_out out{dim, order, n, points, knots, props};
  out.clear();
  if (psk_fired(c, ifail)) return;
  if (*zero != 0 || !(*tol >= 0.0)) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TOKEN);
    return;
  }
  int err = 0;
  const psk_entity* e = psk_get_class(*edge, PSK_CLASS_EDGE, &err);
  if (e && !e->geom) err = PSK_ERR_OUBSED_NO_CURVE;
  edge_span s;
  if (!err) err = span_of(e->geom, e->link[0], e->link[1], e->sense, &s);
  psk_bcurve b;
  if (!err) {
    // The conversion needs ascending parameters. For ta = 5, tb = 2 the curve is converted over 2
    // to 5 and then reversed, so the B-curve still runs from the edge's start to its end.
    const bool with = s.ta < s.tb;
    err = psk_geom_to_bcurve(*s.g, with ? s.ta : s.tb, with ? s.tb : s.ta, &b);
    if (err == PSK_ERR_UNSUPPORTED)
      err = psk_occt_approx_curve(*s.g, with ? s.ta : s.tb, with ? s.tb : s.ta, *tol, &b);
    if (!err && !with) psk_reverse_bcurve(&b);
  }
  if (!err) out.give(b, false);
  *ifail = psk_leave(c, err);
}

void OUGEEF(const int* entity, const int* which, int* curve, int* type, double start[3],
            double* t_start, double end[3], double* t_end, int* sense, int* ifail) {
  psk_call_ctx c = psk_enter("OUGEEF", "entity %d which %d", *entity, *which);
  *curve = 0;
  *type = 0;
  for (int k = 0; k < 3; ++k) start[k] = end[k] = 0.0;
  *t_start = *t_end = 0.0;
  *sense = 0;
  if (psk_fired(c, ifail)) return;
  if (*which != 1) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TOKEN);
    return;
  }
  const psk_entity* e = psk_get(*entity);
  int err = e ? 0 : PSK_ERR_BAD_TAG;
  int cv = 0, v0 = 0, v1 = 0, along = 1;
  if (e && e->cls == PSK_CLASS_EDGE) {
    cv = e->geom;
    v0 = e->link[0];
    v1 = e->link[1];
    along = e->sense;
  } else if (e && e->cls == PSK_CLASS_FIN) {
    const psk_entity* ed = psk_get_class(e->link[0], PSK_CLASS_EDGE, &err);
    if (ed) {
      // A fin's own curve takes precedence over that of its edge.
      cv = e->geom ? e->geom : ed->geom;
      // A fin with sense 0 runs against its edge, so its start is the edge's end vertex and the
      // direction flag is inverted: fin sense 0 on an edge with sense 0 gives along 1.
      v0 = e->sense ? ed->link[0] : ed->link[1];
      v1 = e->sense ? ed->link[1] : ed->link[0];
      along = e->sense ? ed->sense : !ed->sense;
    }
  } else if (e) {
    err = PSK_ERR_WRONG_CLASS;
  }
  if (!err && !cv) err = PSK_ERR_NO_CURVE;
  edge_span s;
  if (!err) err = span_of(cv, v0, v1, along, &s);
  if (!err) {
    *curve = cv;
    const int forced = psk_reported_type(cv, s.g->type);
    *type = forced >= PSK_CURVE_LINE && forced <= PSK_CURVE_TRIMMED ? forced : s.g->type;
    for (int k = 0; k < 3; ++k) {
      start[k] = s.pa[k];
      end[k] = s.pb[k];
    }
    *t_start = s.ta;
    *t_end = s.tb;
    *sense = s.sense;
  }
  *ifail = psk_leave(c, err);
}
