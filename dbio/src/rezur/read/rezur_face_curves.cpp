/*
 * Brings the uv edge curves of faces into line with the surfaces they lie on, then measures how
 * well they fit. On revolutions and cylinders a coordinate counts evenly along the spans of a
 * rational arc; arc_to_rational_spans builds that arc and rational_span_angle finds the true
 * angle. On planes the coordinates are scaled by the lengths of the plane's vectors. All this
 * changes control points in place, so a second run on the same face would convert it twice. The
 * last functions sample an edge curve and its uv image on the surface and report the distance
 * between them.
 */
#include "dbio/src/rezur/read/rezur_face_curves.h"

#include <cmath>
#include <vector>

#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/design.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/psurface_eval.h"
#include "geometry/surfaces/surface_to_psurface.h"

namespace {

constexpr double kTwoPi = 6.28318530717958647692;

// The gate to the block's slots: it refuses an id out of range, an emptied slot (id below 0) and a
// slot of another type. The matching header type is what justifies the static_cast that callers
// apply to the record.
gco_slot* live(gco_block* block, int id, int type) {
  if (!block || id < 0 || id >= block->count) return nullptr;
  gco_slot& s = block->slots[id];
  if (s.id < 0 || !s.header || !s.record || s.header->type != type) return nullptr;
  return &s;
}

// The arc of a generator, or null.
gco::conic* arc_of(gco::generator* g) {
  if (!g || g->curve_type != 2 || !g->curve) return nullptr;
  auto* c = static_cast<gco::conic*>(g->curve);
  return c->type == 'a' ? c : nullptr;
}

// Filled by arc_to_rational_spans. Neighbouring spans share their joint, so 6 spans need 2 * 6 + 1
// = 13 points of three values (x, y, weight), hence 39.
struct span_table {
  double points[39];  // at most 6 spans: 13 homogeneous points
  int spans = 0;
  double angle = 0.0;
  int degree = 0;
};

// Converts coordinate `axis` (0 u, 1 v) of every control point of every uv curve of the
// face over the spans from `start`. outside(v) is asked first for each point. 0 or -1.
template <typename Outside>
int convert_face(gco::face* f, int axis, const span_table& t, double start, Outside outside) {
  const int uses = face_edge_use_count(f);
  for (int k = 0; k < uses && f->edgecurve; ++k) {
    gco::pcurve* c = f->edgecurve[k];
    if (!c || !c->points) continue;
    for (int i = 0; i < c->npoints; ++i) {
      // Control points are stored relative to the curve's origin, while the spans are laid out in
      // absolute values. The origin is therefore added before the conversion and taken off again
      // when the result is stored.
      const double value = c->points[4 * i + axis] + c->origin[axis];
      // The callback can only report: its result is not used, and a value outside the range is
      // still converted, clamped to the nearer end.
      outside(value);
      double out = 0.0;
      if (rational_span_angle(t.points, t.spans, t.angle, start, value, &out) != 0) return -1;
      c->points[4 * i + axis] = out - c->origin[axis];
    }
    // The cached data was derived from the old control points.
    free_pcurve_data(&c->cache);
  }
  return 0;
}

}  // namespace

// Splits the sweep into equal quadratic spans. The arc is built from angle 0, so a0 counts only
// through the sweep, and whoever evaluates the points must add the start back. The caller's array
// needs room for 39 values.
int arc_to_rational_spans(double a0, double a1, double r, double* points, int* spans, double* angle, int* degree) {
  if (!points || !spans || !angle || !degree) return -1;
  const double s = a1 - a0;
  // Written as negations so that a NaN sweep or radius is refused as well.
  if (!(s > 0.0) || !(r > 0.0) || !std::isfinite(r)) return -1;
  int n = 0;
  // The first five limits lie slightly above multiples of pi/3, so rounding in a sweep of exactly
  // 60 degrees does not cost a second span. A half turn, 3.14159, is under 3.150729498 and gives 3
  // spans of 1.0472 with 7 points. The last limit is just over 2 pi, so callers trim a full turn
  // that runs over before they come here.
  if (s < 1.0563343654358) n = 1;
  else if (s < 2.1035319321) n = 2;
  else if (s <= 3.150729498) n = 3;
  else if (s <= 4.197927065436) n = 4;
  else if (s <= 5.245124465145) n = 5;
  else if (s <= 6.2831854) n = 6;
  else return -1;
  const double h = s / n, w = std::cos(h / 2);
  for (int k = 0; k <= 2 * n; ++k) {
    const double a = k * h / 2;
    // Even points lie on the arc with weight 1; odd ones are the middle points of a span. Their x
    // and y are stored already multiplied by the weight: for h = 1.0472 the weight is 0.8660, and
    // dividing by it puts the point at radius r / 0.8660, where the tangents of the span's two
    // ends meet.
    const double wt = k % 2 ? w : 1.0;
    points[3 * k] = r * std::cos(a);
    points[3 * k + 1] = r * std::sin(a);
    points[3 * k + 2] = wt;
  }
  *spans = n;
  *angle = h;
  *degree = 2;
  return 0;
}

int rational_span_angle(const double* points, int spans, double angle, double start, double value, double* out) {
  if (!points || !out || spans < 1 || !(angle > 0.0) || !std::isfinite(value)) return -1;
  const double q = (value - start) / angle;
  // Catches a quotient that overflows because the span angle is tiny, as well as a start that is
  // not finite.
  if (!std::isfinite(q)) return -1;
  // Below the range the first span, clamped at its start; past it the last. Clamped before
  // the cast, which has no value for a quotient beyond the integer range.
  const long long k = q < 0 ? 0 : q >= spans - 1 ? spans - 1 : static_cast<long long>(q);
  double t = q - static_cast<double>(k);
  t = t < 0.0 ? 0.0 : t > 1.0 ? 1.0 : t;
  // A step of six doubles is two points, because the last point of a span is the first of the
  // next.
  const double* p = points + 6 * k;
  const double b[3] = {(1 - t) * (1 - t), 2 * t * (1 - t), t * t};
  double x = 0, y = 0, w = 0;
  for (int j = 0; j < 3; ++j) {
    x += b[j] * p[3 * j];
    y += b[j] * p[3 * j + 1];
    w += b[j] * p[3 * j + 2];
  }
  if (!(std::fabs(w) > 0.0)) return -1;
  // atan2 gives values from -pi to pi, so the far half of a turn comes out negative, and the
  // candidate nearer to the input is taken. With start 0 and six spans of 1.0472, the value 4.7124
  // yields -1.5708, and adding 2 pi restores 4.7124.
  const double theta = std::atan2(y / w, x / w) + start;
  *out = std::fabs(theta + kTwoPi - value) <= std::fabs(theta - value) ? theta + kTwoPi : theta;
  return 0;
}

// Converts v, the angle of revolution, and after that u, but u only if the generator is an arc;
// other generators leave u as read. Conversion problems return -1, while points outside the
// surface merely cause warnings.
int adjust_srev_face_curves(gco_block* block, int face_id, int surface_id) {
  gco_slot* fs = live(block, face_id, GCO_FACE);
  gco_slot* ss = live(block, surface_id, GCO_SREVOLUTION);
  if (!fs || !ss) return -1;
  auto* f = static_cast<gco::face*>(fs->record);
  auto* sr = static_cast<gco::srevolution*>(ss->record);
  const double sweep = sr->end_angle - sr->start_angle;
  // The sweep is cut to one turn because arc_to_rational_spans refuses more. The message appears
  // only when the excess is above about 3.1e-6; a smaller one is trimmed silently. The surface's
  // cache goes too, since it belongs to the old end angle.
  if (sweep > kTwoPi) {
    if (sweep - kTwoPi > M_PI * 1e-6) {
      progress_error("Error in definition of srev - rotation angle (%f)> 2 pi\n", sweep);
      progress_warn("Warning only - REZUR read continuing with limited angle\n");
    }
    sr->end_angle = sr->start_angle + kTwoPi;
    free_srevolution_cache(&sr->cache);
  }
  span_table t;
  // Radius 1 is enough, because only the angle of a point is used and the radius cancels out in
  // it.
  if (arc_to_rational_spans(sr->start_angle, sr->end_angle, 1.0, t.points, &t.spans, &t.angle, &t.degree) != 0) {
    progress_error("Error in conversion of arc edge to rational nspline\n");
    progress_error("Face id %d miptr %d on srev miptr %d\n", face_id, fs->id, ss->id);
    return -1;
  }
  const double start = sr->start_angle, end = sr->end_angle, h = t.angle;
  if (convert_face(f, 1, t, start, [&](double v) {
        // The tolerance is one hundredth of a span, about 0.0105 for a span of 1.0472. The test
        // sees the value before conversion and speaks once per control point, so one curve can
        // produce many lines.
        if (v < start - 0.01 * h || v > end + 0.01 * h) {
          progress_warn("Warning - edge curve outside revolution surface\n");
          progress_warn("Face id %d miptr %d edge error on srev miptr %d\n", face_id, fs->id, ss->id);
        }
      }) != 0)
    return -1;
  gco::conic* arc = arc_of(sr->curve);
  if (!arc) return 0;
  span_table g;
  if (arc_to_rational_spans(arc->start_angle, arc->end_angle, 1.0, g.points, &g.spans, &g.angle, &g.degree) != 0) {
    progress_error("Error in conversion of arc edge to rational nspline\n");
    progress_error("Face miptr %d error on srev miptr %d\n", fs->id, ss->id);
    return -1;
  }
  const double a0 = arc->start_angle, a1 = arc->end_angle, gh = g.angle;
  return convert_face(f, 0, g, a0, [&](double u) {
    if (u < a0 - 0.01 * gh || u > a1 + 0.01 * gh) {
      progress_warn("Warning - edge curve outside revolution surface\n");
      progress_warn("Face miptr %d error on srev miptr %d\n", fs->id, ss->id);
    }
  });
}

// Converts u along the base arc; a cylinder over any other curve needs no change and returns 0.
// Points outside the arc are clamped without a warning, as the callback is empty.
int adjust_tcyl_face_curves(gco_block* block, int face_id, int surface_id) {
  gco_slot* fs = live(block, face_id, GCO_FACE);
  gco_slot* ts = live(block, surface_id, GCO_TCYLINDER);
  if (!fs || !ts) return -1;
  auto* tc = static_cast<gco::tcylinder*>(ts->record);
  gco::conic* arc = arc_of(tc->curve);
  if (!arc) return 0;
  const double excess = arc->end_angle - arc->start_angle - kTwoPi;
  // Absorbs rounding on a full circle. A larger excess is left alone, and arc_to_rational_spans
  // then refuses the sweep, which ends in the error below.
  if (excess > 0.0 && excess < 1e-7) {
    arc->end_angle = arc->start_angle + kTwoPi;
    free_tcylinder_cache(&tc->cache);
  }
  span_table t;
  if (arc_to_rational_spans(arc->start_angle, arc->end_angle, 1.0, t.points, &t.spans, &t.angle, &t.degree) != 0) {
    progress_error("Error in conversion of arc edge to rational nspline\n");
    progress_error("Face id %d miptr %d error on tcyl miptr %d\n", face_id, fs->id, ts->id);
    return -1;
  }
  return convert_face(static_cast<gco::face*>(fs->record), 0, t, arc->start_angle, [](double) {});
}

// Multiplies uv by the lengths of the plane's vectors so that the curves fit unit vectors: with
// uvec (2, 0, 0), u = 3 becomes 6, and 6 times the unit vector is the same place. The plane itself
// is not changed, so further faces on it still find the original lengths. check_plane_vectors must
// therefore come after the faces; run earlier, it would leave unit vectors here and the scaling
// would be skipped.
int adjust_plane_face_curves(gco_block* block, int face_id, int surface_id) {
  gco_slot* fs = live(block, face_id, GCO_FACE);
  gco_slot* ps = live(block, surface_id, GCO_PLANE);
  if (!fs || !ps) return -1;
  const auto* pl = static_cast<const gco::plane*>(ps->record);
  double a = 0, b = 0;
  for (int k = 0; k < 3; ++k) {
    a += pl->uvec[k] * pl->uvec[k];
    b += pl->vvec[k] * pl->vvec[k];
  }
  // a and b are squared lengths, so the tolerance applies to the square.
  if (std::fabs(a - 1) < 1e-5 && std::fabs(b - 1) < 1e-5) return 0;
  if (a < 1e-4 && b < 1e-4) {
    progress_error("Error - face defined on invalid plane definition\n");
    progress_error("Plane had degenerate vector definition\n");
    progress_error("      face miptr %d on plane miptr %d\n", fs->id, ps->id);
    // Emptied after the messages, which still print both ids. With the plane's id gone, live()
    // refuses it, so another face on the same plane returns -1 at the top without repeating the
    // error.
    fs->id = -1;
    ps->id = -1;
    return -1;
  }
  const double su = std::sqrt(a), sv = std::sqrt(b);
  auto* f = static_cast<gco::face*>(fs->record);
  const int uses = face_edge_use_count(f);
  for (int k = 0; k < uses && f->edgecurve; ++k) {
    gco::pcurve* c = f->edgecurve[k];
    if (!c || !c->points) continue;
    // A coordinate is the sum of origin and point, so both parts must be scaled.
    c->origin[0] *= su;
    c->origin[1] *= sv;
    for (int i = 0; i < c->npoints; ++i) {
      c->points[4 * i] *= su;
      c->points[4 * i + 1] *= sv;
    }
    free_pcurve_data(&c->cache);
  }
  return 0;
}

// Brings the plane's vectors to unit length, or empties the slot and marks the read as failed when
// both are shorter than 0.01. Nothing here adjusts uv curves, so they must already have been
// scaled by the old lengths.
void check_plane_vectors(gco_block* block, int plane_id) {
  gco_slot* ps = live(block, plane_id, GCO_PLANE);
  if (!ps) return;
  auto* pl = static_cast<gco::plane*>(ps->record);
  double h = 0, l = 0;
  for (int k = 0; k < 3; ++k) {
    h += pl->uvec[k] * pl->uvec[k];
    l += pl->vvec[k] * pl->vvec[k];
  }
  if (h < 1e-4 && l < 1e-4) {
    progress_error("Error - invalid plane vectors - miptr %d\n", ps->id);
    progress_error("Plane had degenerate vector definition\n");
    ps->id = -1;
    run_status.read_status = 1;
    return;
  }
  if (std::fabs(h - 1) <= 1e-5 && std::fabs(l - 1) <= 1e-5) return;
  const double sh = std::sqrt(h), sl = std::sqrt(l);
  for (int k = 0; k < 3; ++k) {
    // When just one vector is zero the degenerate test above does not apply; the guard avoids
    // dividing by zero and that vector stays zero.
    if (sh > 0) pl->uvec[k] /= sh;
    if (sl > 0) pl->vvec[k] /= sl;
  }
}

namespace {

// The edge curve of slot id as a pcurve: [out] *owned set when it was converted (caller
// frees). Null when it is neither a pcurve nor a conic.
gco::pcurve* nurbs_curve(gco_block* block, int id, gco::pcurve** owned) {
  *owned = nullptr;
  // A stored pcurve is returned directly and still belongs to the block, so `owned` stays null and
  // the caller must not free it.
  if (gco_slot* s = live(block, id, GCO_PCURVE)) return static_cast<gco::pcurve*>(s->record);
  if (gco_slot* s = live(block, id, GCO_CONIC)) {
    if (conic_to_nurbs_pcurve(static_cast<gco::conic*>(s->record), owned) == 0) return *owned;
    *owned = nullptr;
  }
  return nullptr;
}

// Picks parameters from 0 to 1 at which to compare curves. With more than three distinct knots
// each span gets ten samples, so short spans are not skipped: knots 0, 1, 2, 4 give 31 values, the
// second span starting at 0.25. Otherwise there are 41 fixed values from 0.005 to 0.995, which
// leave out the exact ends.
std::vector<double> check_samples(const gco::pcurve* c) {
  std::vector<double> t;
  int d = 0;
  double* breaks = nullptr;
  if (c->kind == 'n' && c->knots)
    get_distinct_knots(c->knots, pcurve_knot_count(c->degree, c->npoints), c->degree - 1, &d, &breaks);
  if (d > 3 && breaks) {
    const double lo = breaks[0], span = breaks[d - 1] - breaks[0];
    for (int k = 0; k + 1 < d; ++k)
      for (int j = 0; j < 10; ++j) t.push_back((breaks[k] - lo + j * (breaks[k + 1] - breaks[k]) / 10) / span);
    t.push_back(1.0);
  } else {
    t.push_back(0.005);
    for (int k = 1; k <= 39; ++k) t.push_back(0.025 * k);
    t.push_back(0.995);
  }
  // The knot array belongs to this function; deleting it while still null is harmless.
  delete[] breaks;
  return t;
}

}  // namespace

// Returns 1 when the edge curve and its uv image on the surface lie further apart than the
// tolerance, 0 when they do not, and -1 when they cannot be compared. Points are paired by
// parameter, so two curves of the same shape that run at different speeds also count as apart.
int check_edge_use_gap(gco_block* block, int face_id, int use, const gco::psurface* surface) {
  gco_slot* fs = live(block, face_id, GCO_FACE);
  if (!fs || !surface) return -1;
  const auto* f = static_cast<const gco::face*>(fs->record);
  if (use < 0 || use >= face_edge_use_count(f) || !f->edgecurve || !f->edgecurve[use]) return -1;
  gco_slot* es = live(block, f->edgeptr[use], GCO_EDGE);
  if (!es) return -1;
  const int curve_id = static_cast<const gco::edge*>(es->record)->curvid;
  gco::pcurve* owned = nullptr;
  gco::pcurve* curve = nurbs_curve(block, curve_id, &owned);
  if (!curve) return -1;
  const std::vector<double> ts = check_samples(curve);
  const int n = static_cast<int>(ts.size());
  std::vector<double> uvt(ts), uv(3 * static_cast<size_t>(n)), edge(3 * static_cast<size_t>(n));
  // A use that runs against its edge is sampled backwards, so that sample i names the same place
  // on both curves.
  if (f->direction[use] <= 0)
    for (double& t : uvt) t = 1.0 - t;
  std::vector<double> surf(3 * static_cast<size_t>(n)), pairs(2 * static_cast<size_t>(n));
  int result = -1;
  if (eval_pcurve_points(f->edgecurve[use], n, uvt.data(), 1, uv.data()) == 0 &&
      eval_pcurve_points(curve, n, ts.data(), 1, edge.data()) == 0) {
    for (int i = 0; i < n; ++i) {
      // Evaluated points have three values; for a uv curve the first two are the surface
      // parameters.
      pairs[2 * i] = uv[3 * i];
      pairs[2 * i + 1] = uv[3 * i + 1];
    }
    if (eval_psurface_points(surface, n, pairs.data(), surf.data()) == 0) {
      double worst = -1.0;
      int at = 0;
      for (int i = 0; i < n; ++i) {
        const double d = std::sqrt(std::pow(surf[3 * i] - edge[3 * i], 2) + std::pow(surf[3 * i + 1] - edge[3 * i + 1], 2) +
                                   std::pow(surf[3 * i + 2] - edge[3 * i + 2], 2));
        if (d > worst) {
          worst = d;
          at = i;
        }
      }
      // The tolerance is 0.0025 divided by the unit factor of the design in slot 0: a factor of 1
      // gives 0.0025, and 25.4 gives about 0.0000984. A missing design or a factor not above 0
      // counts as 25.4.
      double f0 = 25.4;
      if (gco_slot* ds = live(block, 0, GCO_DESIGN)) f0 = static_cast<const gco::design*>(ds->record)->unit_factor;
      const double tol = f0 > 0 ? 0.0025 / f0 : 0.0025 / 25.4;
      result = 0;
      if (worst > tol) {
        result = 1;
        const double* e = &edge[3 * at];
        const double* g = &surf[3 * at];
        progress_error("Error in validity check curve %d edge %d surf %d\n", curve_id, f->edgeptr[use], f->surfid);
        progress_error("param %f dist %.10f\n    gpoint X%fY%fZ%f   edge X%fY%fZ%f\n", ts[at], worst, e[0], e[1], e[2],
                       g[0], g[1], g[2]);
        double foot[3], param = 0, dist = 0;
        const double point[3] = {g[0], g[1], g[2]};
        // Projects the worst surface point onto the edge curve to find the real gap, free of the
        // pairing by parameter. It affects only this extra line: the result stays 1 and the read
        // status is set even if the projected distance is within tolerance.
        if (project_point_to_pcurve(curve, point, foot, &param, &dist) == 0 && dist > tol)
          progress_error("curve to surface gap %f\n\n", dist);
        run_status.read_status = 1;
      }
    }
  }
  // The one exit once the curve may have been converted; a return added above it would leak the
  // converted copy.
  if (owned) free_pcurve(&owned);
  return result;
}

// Counts the uses of a face whose curves lie apart. A revolution or cylinder is converted to a
// psurface once and shared by all uses, then freed here. Other surfaces, planes among them, are
// not compared, so 0 can also mean that nothing was checked.
int check_face_edge_curves(gco_block* block, int face_id) {
  gco_slot* fs = live(block, face_id, GCO_FACE);
  if (!fs) return 0;
  const auto* f = static_cast<const gco::face*>(fs->record);
  const int sid = f->surfid;
  gco::psurface* owned = nullptr;
  const gco::psurface* surface = nullptr;
  if (gco_slot* s = live(block, sid, GCO_PSURFACE)) {
    surface = static_cast<const gco::psurface*>(s->record);
  } else if (gco_slot* s = live(block, sid, GCO_SREVOLUTION)) {
    if (srev_to_psurface(static_cast<const gco::srevolution*>(s->record), &owned) == 0) surface = owned;
  } else if (gco_slot* s = live(block, sid, GCO_TCYLINDER)) {
    if (tcyl_to_psurface(static_cast<const gco::tcylinder*>(s->record), &owned) == 0) surface = owned;
  }
  int apart = 0;
  const int uses = surface ? face_edge_use_count(f) : 0;
  // Uses without an edge slot above 0 are passed over, and a use that cannot be compared (-1) is
  // not counted as apart.
  for (int k = 0; k < uses; ++k)
    if (f->edgeptr[k] > 0 && check_edge_use_gap(block, face_id, k, surface) == 1) ++apart;
  if (owned) free_psurface(&owned);
  return apart;
}
