// Dimensions: datum objects, the measured value of each kind, its text by the creation
// snapshot, ordinate sets, assorted parts and appended texts.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/nxopen/drafting/drafting.h"
#include "platform/nxopen/geom/geom.h"
#include "platform/nxopen/uf_session.h"

namespace {

// Measures drafting dimensions and ordinate sets from the objects they refer to, stores them in
// the work part and reads them back. The ordinary dimension creators meet in create_dim, which
// resolves the datums, works out the value and its end points by kind, and makes the object last.
// Ordinate sets are built in order, because a margin needs an existing origin and an ordinate
// dimension needs an existing margin. A record keeps its value as a number beside a copy of the
// preferences, and the text is formatted from the two on reading. What UF_DRF_ask_dim_info
// allocates goes back through UF_DRF_free_dimension.
constexpr double k_pi = 3.14159265358979323846;

double dist(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// An unknown id and an object that is no longer alive both give null, so callers have one case to
// test. The part keeps ownership of the object.
const nxk_object* object_at(const nxk_part& p, int pid) {
  auto it = p.objects.find(pid);
  return it == p.objects.end() || !it->second->alive ? nullptr : it->second.get();
}

// Centre and radius of an arc object.
bool arc_of(const nxk_part& p, const nxk_object* o, double c[3], double* r, double* sweep) {
  if (!o || o->geom.kind != "ARC" || o->geom.refs.empty()) return false;
  const double* m = nxk_matrix_of(p, o->geom.refs[0]);
  if (!m) return false;
  const std::vector<double>& g = o->geom.reals;
  // Arc reals hold start angle, end angle, centre (2 to 4) and radius (5). The centre is stored
  // along the axes of the arc's matrix, so it is carried to absolute coordinates by summing the
  // matrix rows; with an identity matrix it comes out unchanged.
  for (int i = 0; i < 3; ++i) c[i] = g[2] * m[i] + g[3] * m[3 + i] + g[4] * m[6 + i];
  *r = g[5];
  if (sweep) *sweep = g[1] - g[0];
  return true;
}

// The datum's point; a tangency datum gives its arc's centre here (the caller moves it).
int datum_point(const nxk_part& p, const nxk_drf_datum& d, double q[3]) {
  // A drawing position carries its own coordinates and refers to no object, so it is answered
  // before the object lookup, which would otherwise fail.
  if (d.assoc == UF_DRF_dwg_pos) {
    q[0] = d.pos[0], q[1] = d.pos[1], q[2] = 0;
    return 0;
  }
  const nxk_object* o = object_at(p, d.object);
  if (!o) return NXK_ERR_NOT_ALIVE;
  if (d.assoc == UF_DRF_tangency) {
    double r = 0;
    return arc_of(p, o, q, &r, nullptr) ? 0 : NXK_ERR_WRONG_TYPE;
  }
  return nxk_drf_assoc_point(p, *o, d.assoc, d.modifier, q) ? 0 : NXK_ERR_WRONG_TYPE;
}

// Moves a tangency datum's point from its centre to the circle along +-u, away from `other`.
void tangent_point(const nxk_part& p, const nxk_drf_datum& d, const double u[3],
                   const double other[3], double q[3]) {
  if (d.assoc != UF_DRF_tangency) return;
  double c[3], r = 0;
  if (!arc_of(p, object_at(p, d.object), c, &r, nullptr)) return;
  // The sign of this projection tells on which side of the other point the centre lies, and the
  // far side of the circle is taken. With centre (10, 0), radius 2, the other point at (0, 0) and
  // u along X, s is 10 and the point becomes (12, 0). A projection of zero counts as positive.
  double s = 0;
  for (int i = 0; i < 3; ++i) s += (c[i] - other[i]) * u[i];
  const double sign = s < 0 ? -1.0 : 1.0;
  for (int i = 0; i < 3; ++i) q[i] = c[i] + sign * r * u[i];
}

// The direction of a line datum, pointing away from its datum end.
bool line_dir(const nxk_part& p, const nxk_drf_datum& d, double v[3]) {
  const nxk_object* o = object_at(p, d.object);
  if (!o || o->geom.kind != "LINE") return false;
  const std::vector<double>& g = o->geom.reals;
  // A datum at the last end reverses the line: (0, 0) to (10, 0) gives (10, 0) from its first end
  // and (-10, 0) from its last. The length is not normalised, so callers divide by it.
  const double sign = d.modifier == UF_DRF_last_end_point ? -1.0 : 1.0;
  for (int i = 0; i < 3; ++i) v[i] = sign * (g[static_cast<size_t>(3 + i)] - g[static_cast<size_t>(i)]);
  return true;
}

// The value of a two-datum linear dimension.
int linear_value(const nxk_part& p, int kind, const nxk_drf_datum& a, const nxk_drf_datum& b,
                 double* v, double pa[3], double pb[3]) {
  if (int s = datum_point(p, a, pa)) return s;
  if (int s = datum_point(p, b, pb)) return s;
  if (kind == NXK_DRF_PERPENDICULAR) {
    const nxk_object* line = object_at(p, a.object);
    if (!line || line->geom.kind != "LINE") return NXK_ERR_WRONG_TYPE;
    const std::vector<double>& g = line->geom.reals;
    // Here d is the line's direction and w runs from its start to the second point. Taking the
    // part of w along d out of its squared length leaves the squared distance. For the line (0, 0)
    // to (10, 0) and the point (3, 4), ww is 25, wd 30 and dd 100, so the value is sqrt(25 - 9) =
    // 4. The maximum with zero absorbs a slightly negative rounding result.
    double d[3], w[3], dd = 0, wd = 0, ww = 0;
    for (int i = 0; i < 3; ++i) {
      d[i] = g[static_cast<size_t>(3 + i)] - g[static_cast<size_t>(i)];
      w[i] = pb[i] - g[static_cast<size_t>(i)];
      dd += d[i] * d[i], wd += w[i] * d[i], ww += w[i] * w[i];
    }
    *v = std::sqrt(std::max(0.0, ww - wd * wd / dd));
    // The first point moves to the foot of the perpendicular, (3, 0) in that example. The line
    // counts as endless, so the foot may lie beyond its ends.
    for (int i = 0; i < 3; ++i) pa[i] = g[static_cast<size_t>(i)] + d[i] * wd / dd;
    return 0;
  }
  // The measuring direction is X unless the kind changes it. For the kinds measured point to point
  // it is the unit vector between the two points, and X stays in use when they coincide, which
  // avoids dividing by zero.
  double u[3] = {1, 0, 0};
  if (kind == NXK_DRF_VERTICAL) {
    u[0] = 0, u[1] = 1;
  } else if (kind != NXK_DRF_HORIZONTAL) {
    const double l = dist(pa, pb);
    if (l > 0)
      for (int i = 0; i < 3; ++i) u[i] = (pb[i] - pa[i]) / l;
  }
  // Both points are copied before either moves, so each tangency is judged against the other
  // datum's original position and the order of the two calls does not matter.
  const double ca[3] = {pa[0], pa[1], pa[2]}, cb[3] = {pb[0], pb[1], pb[2]};
  tangent_point(p, a, u, cb, pa);
  tangent_point(p, b, u, ca, pb);
  if (kind == NXK_DRF_HORIZONTAL) *v = std::fabs(pb[0] - pa[0]);
  else if (kind == NXK_DRF_VERTICAL) *v = std::fabs(pb[1] - pa[1]);
  else *v = dist(pa, pb);
  return 0;
}

// Value of a one-arc dimension.
int arc_value(const nxk_part& p, int kind, const nxk_drf_datum& a, double* v) {
  // The sweep is in radians, so the arc length is simply radius times sweep: radius 5 over a
  // quarter turn gives about 7.85. Every kind other than radius and arc length gets the diameter.
  double c[3], r = 0, sweep = 0;
  // A datum without an object is a bad argument, while one whose object has gone is reported as
  // not alive.
  if (!object_at(p, a.object)) return a.object ? NXK_ERR_NOT_ALIVE : NXK_ERR_INVALID_ARG;
  if (!arc_of(p, object_at(p, a.object), c, &r, &sweep)) return NXK_ERR_WRONG_TYPE;
  *v = kind == NXK_DRF_RADIUS ? r : kind == NXK_DRF_ARCLENGTH ? r * sweep : 2 * r;
  return 0;
}

// Reads the caller's text into the object: user text and appended lines (after).
int take_text(const nx_drf_text* text, nxk_drf* d) {
  if (!text) return 0;
  // A null or empty user text adds no row, and having no rows is what later makes
  // nxk_drf_value_rows format the measured value instead.
  if (text->user_dim_text && *text->user_dim_text) {
    if (std::strlen(text->user_dim_text) > NXK_DRF_MAX_ROW) return NXK_ERR_INVALID_ARG;
    d->rows.push_back(text->user_dim_text);
  }
  if (text->lines_app_text < 0 || text->lines_app_text > 100) return NXK_ERR_INVALID_ARG;
  if (text->lines_app_text > 0) {
    if (!text->appended_text) return NXK_ERR_INVALID_ARG;
    nxk_drf_appended a;
    a.location = UF_DRF_APPENDED_AFTER;
    // The rows are copied into the record, so the caller's strings need not outlive the call. One
    // null or overlong row refuses the whole text; create_dim has made no object by then.
    for (int i = 0; i < text->lines_app_text; ++i) {
      const char* t = text->appended_text[i];
      if (!t || std::strlen(t) > NXK_DRF_MAX_ROW) return NXK_ERR_INVALID_ARG;
      a.lines.push_back(t);
    }
    d->appended.push_back(std::move(a));
  }
  return 0;
}

// Accepts only a non-null triple of finite numbers; it also checks the point and direction of an
// ordinate margin.
bool origin_ok(const double o[3]) {
  return o && std::isfinite(o[0]) && std::isfinite(o[1]) && std::isfinite(o[2]);
}

// The common road of every dimension creator: checks, measures and makes the object.
int create_dim(const char* routine, int kind, int angle_kind, const nx_drf_object* o1,
               const nx_drf_object* o2, const nx_drf_text* text, const double origin[3],
               tag_t* dim) {
  // The output is cleared before anything can fail, so an error leaves a zero tag and not a stale
  // one.
  if (dim) *dim = 0;
  nxk_call c(routine, o1 ? o1->object_tag : 0);
  if (o1) c.tag(o1->object_tag).num(o1->object_assoc_type).num(o1->object_assoc_modifier);
  if (o2) c.tag(o2->object_tag).num(o2->object_assoc_type).num(o2->object_assoc_modifier);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  if (!dim || !o1 || !origin_ok(origin)) return c.done(NXK_ERR_INVALID_ARG);
  // These four kinds measure a single arc and ignore a second object. The others need two, and the
  // datum list is sized to match.
  const bool two = kind != NXK_DRF_RADIUS && kind != NXK_DRF_DIAMETER && kind != NXK_DRF_HOLE &&
                   kind != NXK_DRF_ARCLENGTH;
  if (two && !o2) return c.done(NXK_ERR_INVALID_ARG);
  // The record is assembled in a local first; errors found on the way simply drop it and leave the
  // part without a half-made dimension.
  nxk_drf d;
  d.datums.resize(two ? 2 : 1);
  if (int s = nxk_drf_datum_of(*p, *o1, &d.datums[0])) return c.done(s);
  if (two)
    if (int s = nxk_drf_datum_of(*p, *o2, &d.datums[1])) return c.done(s);
  double v = 0, pa[3] = {0, 0, 0}, pb[3] = {0, 0, 0}, centre[3] = {0, 0, 0};
  int s = 0;
  // Points on a circle of centre c and radius r towards the text origin and opposite.
  auto circle_points = [&](const double cc[3], double r, double sign) {
    // The direction from the centre to the text origin, in XY only. An origin exactly above the
    // centre has no direction, so X is used.
    double u[2] = {origin[0] - cc[0], origin[1] - cc[1]};
    const double l = std::sqrt(u[0] * u[0] + u[1] * u[1]);
    if (l > 0) u[0] /= l, u[1] /= l;
    else u[0] = 1, u[1] = 0;
    // The sign also selects the output: positive writes pa, negative writes pb on the opposite
    // side. For centre (0, 0), radius 5 and an origin at (20, 0), pa is (5, 0) and pb is (-5, 0).
    double* q = sign > 0 ? pa : pb;
    q[0] = cc[0] + sign * r * u[0], q[1] = cc[1] + sign * r * u[1], q[2] = cc[2];
  };
  switch (kind) {
    case NXK_DRF_RADIUS:
    case NXK_DRF_DIAMETER:
    case NXK_DRF_HOLE:
    case NXK_DRF_ARCLENGTH: {
      s = arc_value(*p, kind, d.datums[0], &v);
      double cc[3], r = 0;
      if (!s && arc_of(*p, object_at(*p, d.datums[0].object), cc, &r, nullptr)) {
        circle_points(cc, r, 1);
        // Radius and arc length run from the circle to its centre; diameter and hole run across to
        // the opposite point.
        if (kind == NXK_DRF_RADIUS || kind == NXK_DRF_ARCLENGTH)
          for (int i = 0; i < 3; ++i) pb[i] = cc[i];
        else
          circle_points(cc, r, -1);
      }
      break;
    }
    case NXK_DRF_CONCIR: {
      double c1[3], c2[3], r1 = 0, r2 = 0;
      if (!arc_of(*p, object_at(*p, d.datums[0].object), c1, &r1, nullptr) ||
          !arc_of(*p, object_at(*p, d.datums[1].object), c2, &r2, nullptr)) {
        s = NXK_ERR_WRONG_TYPE;
        break;
      }
      // The value is the gap between the two radii, so circles of radius 8 and 5 give 3. The
      // centres are not compared.
      v = std::fabs(r1 - r2);
      circle_points(c1, r1, 1);
      // circle_points with a positive sign can write only to pa, so the first circle's point is
      // set aside while the second is computed, and the two are then put in their places.
      double keep[3] = {pa[0], pa[1], pa[2]};
      circle_points(c2, r2, 1);
      for (int i = 0; i < 3; ++i) pb[i] = pa[i], pa[i] = keep[i];
      break;
    }
    case NXK_DRF_ANGULAR: {
      double a[3], b[3];
      if (angle_kind != 1 && angle_kind != 2) {
        s = NXK_ERR_INVALID_ARG;
      } else if (!line_dir(*p, d.datums[0], a) || !line_dir(*p, d.datums[1], b)) {
        s = NXK_ERR_WRONG_TYPE;
      } else {
        const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
        const double lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
        const double cosv = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / (la * lb);
        // Rounding can push the cosine of parallel lines just past 1 or -1, where acos gives no
        // number, hence the clamp. The result lies between 0 and 180 degrees.
        v = std::acos(std::max(-1.0, std::min(1.0, cosv))) * 180.0 / k_pi;
        // Kind 2 takes the other way round: lines at 60 degrees give 300.
        if (angle_kind == 2) v = 360.0 - v;
        double q1[3], q2[3];
        s = datum_point(*p, d.datums[0], q1);
        if (!s) s = datum_point(*p, d.datums[1], q2);
        // The arc's centre: where the lines meet in XY (the first datum point when they are
        // parallel); its radius reaches the text origin; the arrows sit where it meets the
        // lines' directions.
        const double den = a[0] * b[1] - a[1] * b[0];
        for (int i = 0; i < 3; ++i) centre[i] = q1[i];
        // The cross product grows with both lengths, so it is compared with a limit scaled by
        // them; that makes the test for parallel lines depend on the angle and not on the size of
        // the lines.
        if (!s && std::fabs(den) > 1e-12 * la * lb) {
          // Solves for the step along the first line that reaches the second. With q1 (0, 0), a
          // (1, 0), q2 (5, 5) and b (0, 1), den is 1 and t is 5, which puts the centre at (5, 0).
          const double t = ((q2[0] - q1[0]) * b[1] - (q2[1] - q1[1]) * b[0]) / den;
          for (int i = 0; i < 3; ++i) centre[i] = q1[i] + t * a[i];
        }
        const double r = std::hypot(origin[0] - centre[0], origin[1] - centre[1]);
        for (int i = 0; i < 3; ++i) {
          // Dividing by the line's length makes the direction a unit vector, so the point lies r
          // away from the centre.
          pa[i] = centre[i] + r * a[i] / la;
          pb[i] = centre[i] + r * b[i] / lb;
        }
      }
      d.ints.push_back(angle_kind);
      break;
    }
    default: s = linear_value(*p, kind, d.datums[0], d.datums[1], &v, pa, pb);
  }
  // Fixed layout: first point in 0 to 2, second in 3 to 5 and, for angular dimensions only, the
  // arc's centre in 6 to 8.
  d.reals = {pa[0], pa[1], pa[2], pb[0], pb[1], pb[2]};
  if (kind == NXK_DRF_ANGULAR) d.reals.insert(d.reals.end(), {centre[0], centre[1], centre[2]});
  // An error from the switch is returned here, before the object exists, so the points stored just
  // above are dropped with the local record.
  if (s) return c.done(s);
  if (int st = take_text(text, &d)) return c.done(st);
  // From here on nothing returns an error. The object is added first because its new record
  // carries the preference snapshot, which has to be copied into d before d replaces that record.
  nxk_object* o = nxk_drf_add(p, kind);
  // The subtype belongs to the object and not to the drafting record, so it survives the
  // replacement of the record below.
  if (kind == NXK_DRF_ANGULAR && angle_kind == 2) o->subtype = UF_dim_angular_major_subtype;
  d.kind = kind;
  d.prefs = o->drf->prefs;
  d.value = v;
  d.view = d.datums[0].view;
  // The stored origin is the caller's text position, not a measured point; the measured points are
  // in reals.
  for (int i = 0; i < 3; ++i) d.origin[i] = origin[i];
  o->drf = std::make_unique<nxk_drf>(std::move(d));
  *dim = o->tag;
  return c.done(0);
}

// Each row is a separate block, as is the array, and UF_DRF_free_dimension releases them all. At
// least one slot is requested even when there are no rows.
char** copy_rows(const std::vector<std::string>& rows) {
  char** out = static_cast<char**>(nxk_alloc(sizeof(char*) * (rows.empty() ? 1 : rows.size())));
  for (size_t i = 0; i < rows.size(); ++i) out[i] = nxk_strdup(rows[i]);
  return out;
}

// Appends element copies to a kind's ints/reals: counts, then the elements.
int take_assortpart(const nx_drf_assortpart_arc* arcs, const nx_drf_assortpart_arrow* arrows,
                    const nx_drf_assortpart_line* lines, const nx_drf_assortpart_text* texts,
                    nxk_drf* d) {
  // A missing group counts as zero elements, so callers pass only the groups they use; a request
  // with no elements at all is refused further down.
  const int na = arcs ? arcs->num : 0, nw = arrows ? arrows->num : 0, nl = lines ? lines->num : 0,
            nt = texts ? texts->num : 0;
  if (na < 0 || nw < 0 || nl < 0 || nt < 0 || (na && !arcs->arcs) || (nw && !arrows->arrows) ||
      (nl && !lines->lines) || (nt && !texts->texts))
    return NXK_ERR_INVALID_ARG;
  if (na + nw + nl + nt == 0) return NXK_ERR_INVALID_ARG;
  // ints begins with the four counts, followed by one type per arrow and one segment count per
  // line. reals holds 5 numbers per arc, 3 per arrow, 4 per segment and 2 per text, in that order.
  // One arc, one line of 2 segments and one text give ints {1, 0, 1, 1, 2} and 5 + 8 + 2 = 15
  // reals. Readers depend on this order, as nothing else marks the boundaries.
  d->ints = {na, nw, nl, nt};
  auto fin = [](double x) { return std::isfinite(x); };
  for (int i = 0; i < na; ++i) {
    const nx_drf_ap_arc& a = arcs->arcs[i];
    // Written as a negated comparison so that a radius that is not a number is refused along with
    // zero and negative ones.
    if (!fin(a.center[0]) || !fin(a.center[1]) || !(a.radius > 0) || !fin(a.start_angle) ||
        !fin(a.end_angle))
      return NXK_ERR_INVALID_ARG;
    d->reals.insert(d->reals.end(), {a.center[0], a.center[1], a.radius, a.start_angle, a.end_angle});
  }
  for (int i = 0; i < nw; ++i) {
    const nx_drf_ap_arrow& a = arrows->arrows[i];
    if (a.type < 1 || a.type > 7 || !fin(a.origin[0]) || !fin(a.origin[1]) || !fin(a.angle))
      return NXK_ERR_INVALID_ARG;
    d->ints.push_back(a.type);
    d->reals.insert(d->reals.end(), {a.origin[0], a.origin[1], a.angle});
  }
  for (int i = 0; i < nl; ++i) {
    const nx_drf_ap_line& l = lines->lines[i];
    if (l.num_segments < 1 || l.num_segments > 100000 || !l.segments) return NXK_ERR_INVALID_ARG;
    d->ints.push_back(l.num_segments);
    for (int k = 0; k < 4 * l.num_segments; ++k) {
      if (!fin(l.segments[k])) return NXK_ERR_INVALID_ARG;
      d->reals.push_back(l.segments[k]);
    }
  }
  for (int i = 0; i < nt; ++i) {
    const nx_drf_ap_text& t = texts->texts[i];
    if (!t.text || std::strlen(t.text) > NXK_DRF_MAX_ROW || !fin(t.origin[0]) || !fin(t.origin[1]))
      return NXK_ERR_INVALID_ARG;
    // Exactly one row per text, in step with its two coordinates; create_assortpart relies on this
    // to find the first text's position.
    d->rows.push_back(t.text);
    d->reals.insert(d->reals.end(), {t.origin[0], t.origin[1]});
  }
  return 0;
}

int create_assortpart(const char* routine, int kind, const nx_drf_assortpart_arc* arcs,
                      const nx_drf_assortpart_arrow* arrows, const nx_drf_assortpart_line* lines,
                      const nx_drf_assortpart_text* texts, tag_t* out) {
  if (out) *out = 0;
  nxk_call c(routine);
  c.num(arcs ? arcs->num : 0).num(arrows ? arrows->num : 0).num(lines ? lines->num : 0)
      .num(texts ? texts->num : 0);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  if (!out) return c.done(NXK_ERR_INVALID_ARG);
  nxk_drf d;
  // The elements are checked and copied before the object is added, so a bad element leaves the
  // part unchanged.
  if (int s = take_assortpart(arcs, arrows, lines, texts, &d)) return c.done(s);
  nxk_object* o = nxk_drf_add(p, kind);
  d.kind = kind;
  d.prefs = o->drf->prefs;
  // Text positions are the last numbers in reals, two per row, so the first one starts 2 * rows
  // before the end: with 15 reals and one row that is index 13. The comma joins both assignments
  // under the one condition. Without texts the origin is left as the record was built.
  if (!d.rows.empty()) d.origin[0] = d.reals[d.reals.size() - 2 * d.rows.size()],
                       d.origin[1] = d.reals[d.reals.size() - 2 * d.rows.size() + 1];
  o->drf = std::make_unique<nxk_drf>(std::move(d));
  *out = o->tag;
  return c.done(0);
}

}  // namespace

// Finds the absolute point that an association names on an object. False means that the object's
// kind does not offer that association or that its geometry could not be evaluated, and
// datum_point turns it into a wrong type error.
bool nxk_drf_assoc_point(const nxk_part& p, const nxk_object& o, int assoc, int modifier,
                         double q[3]) {
  const std::vector<double>& r = o.geom.reals;
  // A point object has only one position, so the association and modifier are not looked at.
  if (o.geom.kind == "POINT") {
    for (int i = 0; i < 3; ++i) q[i] = r[static_cast<size_t>(i)];
    return true;
  }
  if (o.geom.kind == "LINE" && assoc == UF_DRF_end_point &&
      (modifier == UF_DRF_first_end_point || modifier == UF_DRF_last_end_point)) {
    for (int i = 0; i < 3; ++i)
      q[i] = r[static_cast<size_t>(i + (modifier == UF_DRF_last_end_point ? 3 : 0))];
    return true;
  }
  double c[3], rad = 0;
  if (o.geom.kind == "ARC" && arc_of(p, &o, c, &rad, nullptr)) {
    if (assoc == UF_DRF_arc_center) {
      for (int i = 0; i < 3; ++i) q[i] = c[i];
      return true;
    }
    if (assoc == UF_DRF_end_point &&
        (modifier == UF_DRF_first_end_point || modifier == UF_DRF_last_end_point)) {
      const double* m = nxk_matrix_of(p, o.geom.refs[0]);
      // The end angles are measured in the arc's own plane, so the offset from the centre is built
      // from the first two matrix rows, its X and Y axes. The matrix was already found by arc_of,
      // which would have failed without it.
      const double a = modifier == UF_DRF_last_end_point ? r[1] : r[0];
      for (int i = 0; i < 3; ++i) q[i] = c[i] + rad * (std::cos(a) * m[i] + std::sin(a) * m[3 + i]);
      return true;
    }
  }
  // Conics and splines: their ends.
  if ((o.geom.kind == "CONIC" || o.geom.kind == "SPLINE") && assoc == UF_DRF_end_point &&
      (modifier == UF_DRF_first_end_point || modifier == UF_DRF_last_end_point)) {
    nxk_curve_rec rec;
    // A non-zero result is an error here, so the curve is given up before its record is used.
    // Otherwise lo and hi are the parameters at which the two ends are evaluated.
    if (nxk_curve_of(p, o, &rec)) return false;
    return nxk_curve_eval(&rec, modifier == UF_DRF_last_end_point ? rec.hi : rec.lo, q, nullptr) == 0;
  }
  return false;
}

// Builds the text of a value from the stored preferences. Angles take the degree forms and return
// early, so unit conversion and the radius or diameter symbols apply only to lengths.
std::string nxk_drf_format(const nxk_drf_prefs& s, int kind, double v, int part_units) {
  auto number = [&](double x, int places) {
    places = std::max(0, std::min(9, places));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", places, x);
    std::string t = buf;
    // Trailing zeros go only when there is a decimal point, so 12.500 becomes 12.5 and 12.000
    // becomes 12, while 100 printed without decimals keeps its zeros.
    if (s.mpi[90] == 1 && t.find('.') != std::string::npos) {
      while (t.back() == '0') t.pop_back();
      if (t.back() == '.') t.pop_back();
    }
    // The comma replaces the point last, because the trimming above looks for a point.
    if (s.mpi[16] == 2)
      for (char& ch : t)
        if (ch == '.') ch = ',';
    return t;
  };
  if (kind == NXK_DRF_ANGULAR) {
    const std::string deg = "<$s>";
    switch (s.mpi[15]) {
      case 2: return number(std::round(v), 0) + deg;
      case 3: {
        // Whole degrees, then the remainder in minutes: 30.5 with one decimal place gives
        // 30<$s>30.0'.
        const double d = std::floor(v), m = (v - d) * 60;
        return number(d, 0) + deg + number(m, s.mpi[3]) + "'";
      }
      case 4: {
        // The fraction is split twice, and only the seconds carry decimals. For 30.2625 the
        // remainder is 15.75 minutes, so the text with no decimals is 30<$s>15'45".
        const double d = std::floor(v), m = std::floor((v - d) * 60), sec = ((v - d) * 60 - m) * 60;
        return number(d, 0) + deg + number(m, 0) + "'" + number(sec, s.mpi[3]) + "\"";
      }
      default: return number(v, s.mpi[3]) + deg;
    }
  }
  // Linear values: the part's units to the display units (MPI 14).
  const double mm = part_units == UF_PART_english ? 25.4 : 1.0;
  const int u = s.mpi[13];
  // Every length passes through millimetres first. A value of 2 in an inch part is 50.8 mm, shown
  // as 0.0508 for setting 2, as 2 again for 3 and above, and as 50.8 otherwise.
  const double shown = u == 2 ? v * mm / 1000.0 : (u >= 3 ? v * mm / 25.4 : v * mm);
  std::string t = number(shown, s.mpi[3]);
  std::string sym;
  if (kind == NXK_DRF_RADIUS) {
    // Setting 3 takes the symbol from the preferences' own string; if that string is empty, the
    // number is returned without a symbol.
    sym = s.mpi[17] == 2 ? "RAD" : s.mpi[17] == 3 ? s.radius : s.mpi[17] == 4 ? "SR" : "R";
  } else if (kind == NXK_DRF_DIAMETER || kind == NXK_DRF_HOLE || kind == NXK_DRF_CYLINDRICAL) {
    sym = s.mpi[18] == 1 ? "DIA" : s.mpi[18] == 3 ? s.diameter : s.mpi[18] == 4 ? "S<O>" : "<O>";
  }
  if (sym.empty() || s.mpi[11] == 5) return t;
  // The symbol follows the number for setting 2 and otherwise precedes it, so a radius of 5 reads
  // 5R or R5.
  return s.mpi[11] == 2 ? t + sym : sym + t;
}

std::vector<std::string> nxk_drf_value_rows(const nxk_part& p, const nxk_object& o) {
  const nxk_drf& d = *o.drf;
  // A range test that depends on the order of the kind constants; a new dimension kind has to fall
  // between these two to get its value formatted here.
  const bool dimension = d.kind >= NXK_DRF_HORIZONTAL && d.kind <= NXK_DRF_ANGULAR;
  if (d.kind == NXK_DRF_ORDDIMENSION || dimension) {
    // User text replaces the measured value completely. Appended lines are kept apart from rows
    // and do not have this effect.
    if (!d.rows.empty()) return d.rows;
    return {nxk_drf_format(d.prefs, d.kind, d.value, p.units)};
  }
  if (d.kind == NXK_DRF_ORDORIGIN || d.kind == NXK_DRF_ORDMARGIN) return d.rows;
  return d.rows;
}

int UF_DRF_init_object_structure(nx_drf_object* object) {
  nxk_call c("UF_DRF_init_object_structure");
  if (int s = nxk_begin(c)) return c.done(s);
  if (!object) return c.done(NXK_ERR_INVALID_ARG);
  *object = nx_drf_object{};
  // Set after the reset, so an untouched structure names the first end of whatever object the
  // caller puts in.
  object->object_assoc_type = UF_DRF_end_point;
  object->object_assoc_modifier = UF_DRF_first_end_point;
  return c.done(0);
}

// Each use defines one public routine that hands its own name to create_dim for the call record,
// with 0 as the angle kind, which only angular dimensions read.
#define NXK_TWO_DATUM(name, kind)                                                            \
  int name(const nx_drf_object* object1, const nx_drf_object* object2, const nx_drf_text* text, \
           const double origin[3], tag_t* dim) {                                               \
    return create_dim(#name, kind, 0, object1, object2, text, origin, dim);                    \
  }
// Of these six only the concentric circle kind has its own case in create_dim; the rest are
// measured by linear_value.
NXK_TWO_DATUM(UF_DRF_create_horizontal_dim, NXK_DRF_HORIZONTAL)
NXK_TWO_DATUM(UF_DRF_create_vertical_dim, NXK_DRF_VERTICAL)
NXK_TWO_DATUM(UF_DRF_create_parallel_dim, NXK_DRF_PARALLEL)
NXK_TWO_DATUM(UF_DRF_create_perpendicular_dim, NXK_DRF_PERPENDICULAR)
NXK_TWO_DATUM(UF_DRF_create_cylindrical_dim, NXK_DRF_CYLINDRICAL)
NXK_TWO_DATUM(UF_DRF_create_concir_dim, NXK_DRF_CONCIR)
#undef NXK_TWO_DATUM

#define NXK_ONE_DATUM(name, kind)                                                          \
  int name(const nx_drf_object* object, const nx_drf_text* text, const double origin[3],  \
           tag_t* dim) {                                                                   \
    return create_dim(#name, kind, 0, object, nullptr, text, origin, dim);                 \
  }
NXK_ONE_DATUM(UF_DRF_create_radius_dim, NXK_DRF_RADIUS)
NXK_ONE_DATUM(UF_DRF_create_diameter_dim, NXK_DRF_DIAMETER)
NXK_ONE_DATUM(UF_DRF_create_hole_dim, NXK_DRF_HOLE)
NXK_ONE_DATUM(UF_DRF_create_arclength_dim, NXK_DRF_ARCLENGTH)
#undef NXK_ONE_DATUM

int UF_DRF_create_angular_dim(int kind, const nx_drf_object* object1,
                              const nx_drf_object* object2, const nx_drf_text* text,
                              const double origin[3], tag_t* dim) {
  // The caller's kind, 1 or 2, becomes angle_kind, while the drafting kind is fixed; create_dim
  // refuses other values.
  return create_dim("UF_DRF_create_angular_dim", NXK_DRF_ANGULAR, kind, object1, object2, text,
                    origin, dim);
}

// Makes the zero point of an ordinate set. Its position comes from the datum object and not from
// the caller, and is what ordinate dimensions later measure from.
int UF_DRF_create_ordorigin(const nx_drf_object* object, int quadrant, int unused, int display,
                            const char* name, tag_t* origin) {
  if (origin) *origin = 0;
  nxk_call c("UF_DRF_create_ordorigin", object ? object->object_tag : 0);
  if (object) c.tag(object->object_tag);
  c.num(quadrant).num(unused).num(display).arg(name ? name : "(null)");
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  if (!object || !origin || quadrant < 1 || quadrant > 5 || unused != 1 || display < 1 ||
      display > 2 || (name && std::strlen(name) > NXK_MAX_TEXT))
    return c.done(NXK_ERR_INVALID_ARG);
  nxk_drf d;
  d.datums.resize(1);
  if (int s = nxk_drf_datum_of(*p, *object, &d.datums[0])) return c.done(s);
  double q[3];
  // The point is resolved before the object is added, so a datum that cannot be located leaves
  // nothing in the part.
  if (int s = datum_point(*p, d.datums[0], q)) return c.done(s);
  nxk_object* o = nxk_drf_add(p, NXK_DRF_ORDORIGIN);
  d.kind = NXK_DRF_ORDORIGIN;
  d.prefs = o->drf->prefs;
  d.ints = {quadrant, unused, display};
  if (name && *name) d.rows.push_back(name);
  // The datum's position is copied as coordinates, and UF_DRF_create_orddimension reads this copy
  // and does not resolve the datum again.
  for (int i = 0; i < 3; ++i) d.origin[i] = q[i];
  d.view = d.datums[0].view;
  o->drf = std::make_unique<nxk_drf>(std::move(d));
  *origin = o->tag;
  return c.done(0);
}

int UF_DRF_create_ordmargin(int type, tag_t origin, const nx_drf_object* object,
                            const double point[3], const double direction[3], double offset,
                            tag_t* margin) {
  if (margin) *margin = 0;
  nxk_call c("UF_DRF_create_ordmargin", origin);
  c.num(type).tag(origin).num(offset);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  if (!margin || !object || (type != 1 && type != 2) || !origin_ok(point) ||
      !origin_ok(direction) || !std::isfinite(offset))
    return c.done(NXK_ERR_INVALID_ARG);
  nxk_object* og = nullptr;
  nxk_part* op = nullptr;
  if (int s = nxk_drf_object_of(origin, &og, &op)) return c.done(s);
  // The origin has to be an ordinate origin in the work part itself, since the margin keeps only
  // its id and ids are looked up within one part.
  if (op != p || og->drf->kind != NXK_DRF_ORDORIGIN) return c.done(NXK_ERR_WRONG_TYPE);
  nxk_object* o = nxk_drf_add(p, NXK_DRF_ORDMARGIN);
  nxk_drf d;
  d.kind = NXK_DRF_ORDMARGIN;
  d.prefs = o->drf->prefs;
  d.ints = {type};
  // The link to the origin sits at index 0, where UF_DRF_create_orddimension looks for it.
  d.refs = {og->pid};
  // Layout: point in 0 to 2, direction in 3 to 5, offset in 6.
  d.reals = {point[0], point[1], point[2], direction[0], direction[1], direction[2], offset};
  for (int i = 0; i < 3; ++i) d.origin[i] = point[i];
  d.view = og->drf->view;
  o->drf = std::make_unique<nxk_drf>(std::move(d));
  *margin = o->tag;
  return c.done(0);
}

int UF_DRF_create_orddimension(tag_t margin, int type, const nx_drf_object* object,
                               double angle, double jog, const nx_drf_text* text, int placement,
                               const double origin[3], tag_t* dim) {
  if (dim) *dim = 0;
  nxk_call c("UF_DRF_create_orddimension", margin);
  c.tag(margin).num(type);
  if (object) c.tag(object->object_tag);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_part* p = nxk_work_part();
  if (!p) return c.done(NXK_ERR_NO_PART);
  if (!dim || !object || (type != 1 && type != 2) || (placement != 1 && placement != 2) ||
      !std::isfinite(angle) || !std::isfinite(jog) || !origin_ok(origin))
    return c.done(NXK_ERR_INVALID_ARG);
  nxk_object* mg = nullptr;
  nxk_part* mp = nullptr;
  if (int s = nxk_drf_object_of(margin, &mg, &mp)) return c.done(s);
  if (mp != p || mg->drf->kind != NXK_DRF_ORDMARGIN) return c.done(NXK_ERR_WRONG_TYPE);
  // The margin stores only an id, and the origin may have gone since the margin was made, so it is
  // looked up again and reported as not alive if missing.
  const nxk_object* og = object_at(*p, mg->drf->refs[0]);
  if (!og) return c.done(NXK_ERR_NOT_ALIVE);
  nxk_drf d;
  d.datums.resize(1);
  if (int s = nxk_drf_datum_of(*p, *object, &d.datums[0])) return c.done(s);
  double q[3];
  if (int s = datum_point(*p, d.datums[0], q)) return c.done(s);
  // The text is taken while the record is still local, so a bad row stops the call before an
  // object is added.
  if (int s = take_text(text, &d)) return c.done(s);
  nxk_object* o = nxk_drf_add(p, NXK_DRF_ORDDIMENSION);
  d.kind = NXK_DRF_ORDDIMENSION;
  d.prefs = o->drf->prefs;
  d.ints = {type, placement};
  d.refs = {mg->pid};
  d.reals = {angle, jog};
  // Type 1 measures along X and type 2 along Y, without sign. From an origin at (2, 3) to a point
  // at (10, 7) the values are 8 and 4.
  d.value = std::fabs(q[type == 1 ? 0 : 1] - og->drf->origin[type == 1 ? 0 : 1]);
  for (int i = 0; i < 3; ++i) d.origin[i] = origin[i];
  d.view = d.datums[0].view;
  o->drf = std::make_unique<nxk_drf>(std::move(d));
  *dim = o->tag;
  return c.done(0);
}

int UF_DRF_init_assortpart_arc(nx_drf_assortpart_arc* arcs) {
  nxk_call c("UF_DRF_init_assortpart_arc");
  if (int s = nxk_begin(c)) return c.done(s);
  if (!arcs) return c.done(NXK_ERR_INVALID_ARG);
  *arcs = nx_drf_assortpart_arc{};
  return c.done(0);
}
int UF_DRF_init_assortpart_line(nx_drf_assortpart_line* lines) {
  nxk_call c("UF_DRF_init_assortpart_line");
  if (int s = nxk_begin(c)) return c.done(s);
  if (!lines) return c.done(NXK_ERR_INVALID_ARG);
  *lines = nx_drf_assortpart_line{};
  return c.done(0);
}
int UF_DRF_init_assortpart_arrow(nx_drf_assortpart_arrow* arrows) {
  nxk_call c("UF_DRF_init_assortpart_arrow");
  if (int s = nxk_begin(c)) return c.done(s);
  if (!arrows) return c.done(NXK_ERR_INVALID_ARG);
  *arrows = nx_drf_assortpart_arrow{};
  return c.done(0);
}
int UF_DRF_init_assortpart_text(nx_drf_assortpart_text* texts) {
  nxk_call c("UF_DRF_init_assortpart_text");
  if (int s = nxk_begin(c)) return c.done(s);
  if (!texts) return c.done(NXK_ERR_INVALID_ARG);
  *texts = nx_drf_assortpart_text{};
  return c.done(0);
}

// Differs from the aid routine below only in the kind it stores; checks and data layout are shared
// through create_assortpart.
int UF_DRF_create_assortpart_dim(const nx_drf_assortpart_arc* arcs,
                                 const nx_drf_assortpart_arrow* arrows,
                                 const nx_drf_assortpart_line* lines,
                                 const nx_drf_assortpart_text* texts, tag_t* dim) {
  return create_assortpart("UF_DRF_create_assortpart_dim", NXK_DRF_ASSORTPART_DIM, arcs, arrows,
                           lines, texts, dim);
}

int UF_DRF_create_assortpart_aid(const nx_drf_assortpart_arc* arcs,
                                 const nx_drf_assortpart_arrow* arrows,
                                 const nx_drf_assortpart_line* lines,
                                 const nx_drf_assortpart_text* texts, tag_t* aid) {
  return create_assortpart("UF_DRF_create_assortpart_aid", NXK_DRF_ASSORTPART_AID, arcs, arrows,
                           lines, texts, aid);
}

// Replaces all appended texts of the object with the given ones, so passing none clears them.
// There is room for at most one text at each of the four locations.
int UF_DRF_set_appended_text(tag_t dimension, int n, const nx_drf_appended_text* texts) {
  nxk_call c("UF_DRF_set_appended_text", dimension);
  c.tag(dimension).num(n);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_drf_object_of(dimension, &o, &p)) return c.done(s);
  if (n < 0 || n > 4 || (n && !texts)) return c.done(NXK_ERR_INVALID_ARG);
  std::vector<nxk_drf_appended> out;
  int seen = 0;
  for (int i = 0; i < n; ++i) {
    const nx_drf_appended_text& t = texts[i];
    // seen holds one bit per location: after locations 1 and 3 it is 2 + 8 = 10, and a second text
    // for location 1 finds its bit set and is refused. The range test comes first, which keeps the
    // shift valid.
    if (t.location < 0 || t.location > 3 || (seen & (1 << t.location)) || t.num_lines < 1 ||
        t.num_lines > 100 || !t.text)
      return c.done(NXK_ERR_INVALID_ARG);
    seen |= 1 << t.location;
    nxk_drf_appended a;
    a.location = t.location;
    for (int k = 0; k < t.num_lines; ++k) {
      if (!t.text[k] || std::strlen(t.text[k]) > NXK_DRF_MAX_ROW) return c.done(NXK_ERR_INVALID_ARG);
      a.lines.push_back(t.text[k]);
    }
    out.push_back(std::move(a));
  }
  // The new list is put in place only after every text has passed, so an error leaves the old
  // texts as they were.
  o->drf->appended = std::move(out);
  p->modified = 1;
  return c.done(0);
}

// Gives the caller a newly allocated description of a dimension. The outputs are cleared before
// the checks, so after an error info is null and there is nothing to free.
int UF_DRF_ask_dim_info(tag_t dimension, int* subtype, double origin[3], nx_drf_dim_info** info) {
  if (subtype) *subtype = 0;
  if (origin) origin[0] = origin[1] = origin[2] = 0;
  if (info) *info = nullptr;
  nxk_call c("UF_DRF_ask_dim_info", dimension);
  c.tag(dimension);
  if (int s = nxk_begin(c)) return c.done(s);
  nxk_object* o = nullptr;
  nxk_part* p = nullptr;
  if (int s = nxk_drf_object_of(dimension, &o, &p)) return c.done(s);
  if (o->type != UF_dimension_type) return c.done(NXK_ERR_WRONG_TYPE);
  if (!subtype || !origin || !info) return c.done(NXK_ERR_INVALID_ARG);
  *subtype = o->subtype;
  for (int i = 0; i < 3; ++i) origin[i] = o->drf->origin[i];
  auto* d = static_cast<nx_drf_dim_info*>(nxk_alloc(sizeof(nx_drf_dim_info)));
  *d = nx_drf_dim_info{};
  d->value = o->drf->value;
  d->num_datums = static_cast<int>(o->drf->datums.size());
  // One spare element keeps the request above zero bytes for a dimension without datums, such as
  // one made of assorted parts.
  d->datums = static_cast<nx_drf_object*>(nxk_alloc(sizeof(nx_drf_object) * (d->num_datums + 1)));
  // Id 0 and ids the part does not hold give tag 0. Unlike the associated objects in the layout,
  // datums are all listed, whether or not their objects are alive.
  auto tag_of = [&](int pid) { return pid && p->objects.count(pid) ? p->objects.at(pid)->tag : 0; };
  for (int i = 0; i < d->num_datums; ++i) {
    const nxk_drf_datum& s = o->drf->datums[static_cast<size_t>(i)];
    nx_drf_object& t = d->datums[i];
    t = nx_drf_object{};
    t.object_tag = tag_of(s.object);
    t.object_view_tag = tag_of(s.view);
    t.object_assoc_type = s.assoc;
    t.object_assoc_modifier = s.modifier;
    t.object2_tag = tag_of(s.object2);
    t.assoc_dwg_pos[0] = s.pos[0];
    t.assoc_dwg_pos[1] = s.pos[1];
  }
  // The same rows as the displayed text: the user's own if there are any, otherwise the formatted
  // value.
  const std::vector<std::string> rows = nxk_drf_value_rows(*p, *o);
  d->num_lines = static_cast<int>(rows.size());
  d->text = copy_rows(rows);
  d->inspection = o->drf->prefs.mpi[99];
  // Runs on a structure that was reset after allocation, because it counts its num_ fields up from
  // zero. The caller's pointer is set only once this is done.
  nxk_dim_info_layout(*p, *o, d);
  *info = d;
  return c.done(0);
}

// Releases what UF_DRF_ask_dim_info handed out and nulls the caller's pointer, so a second call
// with the same variable finds nothing to free.
int UF_DRF_free_dimension(nx_drf_dim_info** info) {
  nxk_call c("UF_DRF_free_dimension");
  if (int s = nxk_begin(c)) return c.done(s);
  if (!info) return c.done(NXK_ERR_INVALID_ARG);
  if (nx_drf_dim_info* d = *info) {
    // The rows go before the array that holds their addresses, and the structure goes last because
    // the layout release still reads its counts and pointers.
    for (int i = 0; i < d->num_lines; ++i) UF_free(d->text[i]);
    UF_free(d->text);
    UF_free(d->datums);
    nxk_free_dim_info_layout(d);
    UF_free(d);
  }
  *info = nullptr;
  return c.done(0);
}
